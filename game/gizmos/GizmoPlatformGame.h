#pragma once

// The game's side of the platforms: the piece models of the level's scene,
// the top special each platform clones from the level's, and the top's
// visibility and matrix through the special system.

void Platforms_InstallGameHooks();
