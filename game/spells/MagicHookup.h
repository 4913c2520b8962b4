#pragma once

// Fills the empty hook entries of the magic targets and casting with the
// game's own services (sounds, pads, camera, sparkles); entries an owner or a
// test installed are kept.
void Magic_InstallGameHooks();

struct CharacterInstance;
// A player's camera eases over the time when a spell or a cast starts or ends.
void Magic_EaseCamera(CharacterInstance* character, float time);
