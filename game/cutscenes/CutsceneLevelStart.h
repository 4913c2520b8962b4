#pragma once

// The cutscene side of a level start: the last play's state goes, and a
// cutscene named for the start is asked for.

#include <cstdint>

struct WorldInfo;

// The cutscene state of the last play goes; the start-up's skip rules and
// special levels, and a cutscene already asked for, stay.
void Cutscenes_LevelReset();
// A cutscene named to play when the level starts (empty: none).
constexpr int32_t kPendingCutsceneChars = 32;
extern char gPendingCutsceneName[kPendingCutsceneChars];
// The pending cutscene, found by name in the world's cutscenes, is asked for; the name is cleared.
void Cutscene_StartPending(struct WorldInfo* world);
