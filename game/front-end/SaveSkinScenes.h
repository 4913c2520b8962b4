#pragma once

// The game's side of the save-screen skin: while the title-tech scene shows,
// the world's level scene is hidden and its running cutscene held.

#include <cstdint>

struct WorldInfo;

// The world's level scene visible exactly when the title is not shown; the
// current cutscene paused while shown and let run again once hidden (only a
// pause the skin made itself is lifted).
void FrontEnd_SaveSkinShowWorldScenes(WorldInfo* world, int32_t titleShown);
// The hooks of the skin in the running game (the current world's scenes and
// the per-frame camera step).
void FrontEnd_InstallSkinHooks();
