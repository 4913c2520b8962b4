#pragma once

// The game's hooks of the level-callback record: the ability rules rerun on
// a hub-area change and at level start, the target-list pool and the
// spell-wheel state made at level start and freed at level end, and the
// titles level's music and sequence.

#include "game/front-end/TitlesLevel.h"

#include <cstdint>

struct WorldInfo;

// The spell-wheel state the level start and end keep: a heap-0 block and its open byte.
struct LevelRuleServices {
    void* spellWheel = nullptr;
    uint8_t spellWheelOpen = 0;
};
extern LevelRuleServices gLevelRules;

constexpr int32_t kTargetListCount = 8;
constexpr int32_t kTargetListCapacity = 8;

void Level_OnAreaEntered(WorldInfo* world);
void Level_OnStarted(WorldInfo* world);
void Level_OnEffectsLoaded();
void Level_OnEnding(void* unused, WorldInfo* world);

// Screen-table entry 33, the status screen: its page is the pending status page.
constexpr int32_t kStatusScreenEntry = 33;
void StatusScreen_Update();
void StatusScreen_Draw();
