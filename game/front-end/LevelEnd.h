#pragma once

// The small level services the rest of the game calls: ending a level,
// the level progress record of the current level (held items and the
// 128-bit switch mask), the effect switches built from it, and the resets
// run when a level or an area starts or is left.

#include <cstdint>

struct LevelRecord;
struct WorldInfo;

constexpr int32_t kLevelHeldItems = 12;
constexpr int32_t kLevelSwitches = 128;

// A level's saved progress as far as these services read it.
struct LevelProgressRecord {
    uint32_t flags = 0;                       // bit 0 the first level's record, bit 1 from the world
    uint8_t* held[kLevelHeldItems] = {};      // the first byte non-zero while held
    uint32_t switches[kLevelSwitches / 32] = {}; // bit n for switch n
};

// The game progress's record of each level of the level table, kept for the
// whole game.
extern LevelProgressRecord gLevelProgressRecords[];
// The record of a level index of the level table; null for any other index.
LevelProgressRecord* LevelProgress_Record(int32_t levelIndex);

// The level counters the level start resets.
struct LevelCounters {
    int32_t counts[4] = {};
    int32_t playerWords[2][2] = {};
    uint32_t flags = 0;
    uint16_t ids[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    int32_t paired[2] = {};
    int32_t gameWords[3] = {};
};
extern LevelCounters gLevelCounters;

// The special run (superstory or a bonus run) the game is in.
struct SpecialRunState {
    uint8_t active = 0;
    uint8_t subFlag = 0;
    uint8_t completed = 0;
    int32_t index = -1;
};
extern SpecialRunState gSpecialRun;

// The level layer's flags and records these services keep.
struct LevelEndState {
    uint8_t exitFlag = 0;   // set while a level is being left
    uint8_t leaving = 0;    // set when it is left unfinished
    uint32_t worldFlags = 0; // bit 0 from the attached record
    LevelProgressRecord* worldProgress = nullptr; // attached to the world
    LevelProgressRecord* tableProgress = nullptr; // the level table's current record
    LevelRecord* returnHub = nullptr;
    int32_t memoryContextsPopped = 0; // the area contexts popped so far
    // The name the next arrival returns by (the door travel's arrival name or
    // the level's own name; null none).
    const char* returnName = nullptr;
};
extern LevelEndState gLevelEnd;

// The two level-name pairs of a special run: finishing the first also
// finishes the second. Game data; empty here.
struct LevelNamePair {
    const char* first;
    const char* second;
};
extern const LevelNamePair* gSpecialRunPairs;
extern int32_t gSpecialRunPairCount;

extern const char* const kDefaultFirstLevelName;

// Ends the level: plays a cutscene, moves to a level or records the
// completion and travels on.
void Level_Exit(const char* cutscene, LevelRecord* target, int32_t completed);
// 1 on success; 0 with no record or a switch of 128 or more.
int32_t LevelProgress_SetSwitch(LevelProgressRecord* record, int32_t n, int32_t clear);
// The effect switches from the record's mask (all on without one).
void Switches_Apply(const LevelProgressRecord* record);
void LevelProgress_Select(WorldInfo* world, int32_t index);
void LevelProgress_ReleaseHeld(LevelProgressRecord* record);
void Scoring_ResetForLevel();
void Items_ResetForArea(int32_t area, int32_t flag);
void Level_FindReturnHub();
void Area_ReleaseBeforeChange();
// The first word of the game object's second memory budget (0 with no game object).
uint32_t Game_GetFirstMemorySize();
// Hands the area loader the game's first-level name.
void Areas_SetFirstLevelName();
