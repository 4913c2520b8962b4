#pragma once

// The neighbours' steps around the game thing's mode loop, in order.

#include "game/app/GameSteps.h"

constexpr size_t kCharacterPassStepCount = 2;
constexpr size_t kUpdateStartStepCount = 4;
constexpr size_t kTitlesLevelStepCount = 1;
constexpr size_t kUpdateEndStepCount = 4;
extern GameStep gCharacterPassSteps[kCharacterPassStepCount];
extern GameStep gUpdateStartSteps[kUpdateStartStepCount];
extern GameStep gTitlesLevelSteps[kTitlesLevelStepCount];
extern GameStep gUpdateEndSteps[kUpdateEndStepCount];
