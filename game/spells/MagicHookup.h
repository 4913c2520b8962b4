#pragma once

// Fills the empty hook entries of the magic targets, casting and the
// character spells with the game's own services (sounds, pads, camera,
// sparkles, bolts); entries an owner or a test installed are kept.
void Magic_InstallGameHooks();
