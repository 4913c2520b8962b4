#pragma once

// The timed challenge's end screen, the level the hub map offers and the clean-up when a level is
// left.

#include <cstdint>

struct WorldInfo;
struct LevelRecord;
struct AreaRecord;

// The area's level of that index (null past its count or without one).
const LevelRecord* LevelExit_AreaLevel(const AreaRecord* area, int32_t index);

struct LevelExitState {
    int32_t endWord = 0; // set once the end screen has run 5 s
    int32_t playKind = 0;
    const LevelRecord* storedLevel = nullptr;
    int32_t offerWords[2] = {}; // the second and third words of the hub map's choice
    int32_t statusCount = 0;
    uint8_t statusFlags[2] = {};
    int32_t loaded = 0;
    void* scenes[5] = {}; // the level's hub and effect scenes
};
extern LevelExitState gLevelExit;

// Marks the current level finished: in story play bit 24 of its progress and its task handed to
// the guide, otherwise bit 25.
void Level_MarkFinished();
// Marks the current level finished (story play or otherwise) and, when no level is chosen yet or
// free play chose an intro, midtro or outro, chooses the current area's first level.
void Level_MarkFinishedAndChooseNext();
// The level the hub map offers; null when none.
const LevelRecord* HubMap_GetLevelChoice(WorldInfo* world);
// Ends what the loaded level holds; returns the flag (0 when nothing was loaded).
int32_t Level_LeaveCleanup(int32_t restart);

// Where a level left with no other destination goes (replaceable; null
// answers none): by default the front-end level, else the new-game level.
extern LevelRecord* (*gLevelExitHook)(const LevelRecord* level);
LevelRecord* LevelExit_DefaultLevel(const LevelRecord* level);
