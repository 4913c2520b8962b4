#pragma once

// Super counters: sets of collectable pickups spread over levels, defined in
// "supercounter_start" ... "supercounter_end" blocks of the game
// configuration file (global counters) and of an area's text file.

#include <cstdint>

struct RyParser;
struct WorldInfo;

constexpr int32_t kSuperCounterEntries = 10;
constexpr int32_t kSuperCounterEntryLevels = 4;
constexpr int32_t kGlobalSuperCounters = 48;
constexpr int32_t kAreaSuperCounters = 24;

struct SuperCounterEntry {
    void* pickup = nullptr; // resolved when play begins
    void* drawAt = nullptr;
    char name[32] = {};
    char drawAtName[32] = {};
    int16_t levels[kSuperCounterEntryLevels] = {-1, -1, -1, -1};
    int16_t character = -1;
    uint8_t area = 255;
};

struct SuperCounterRecord {
    SuperCounterEntry entries[kSuperCounterEntries];
    uint16_t entryCount = 0;
    uint16_t collected = 0;
    uint8_t colour[3] = {255, 255, 255};
    uint8_t flags = 0;
    int16_t saveId = -1;
};
// Flag bits.
constexpr uint8_t kSuperCounterGlobal = 0x1; // its count is kept in the saved counts
constexpr uint8_t kSuperCounterAllTogether = 0x2;
constexpr uint8_t kSuperCounterNoSave = 0x8;
// The game configuration reader's name for the global mark.
constexpr uint8_t kSuperCounterConfigured = kSuperCounterGlobal;

// The saved state of one counter: entry bits in the first two half-words
// (bit i of half-word i/16), bit 0 of the third marks it complete, the fourth
// holds the collected count.
struct SuperCounterSaved {
    uint16_t words[4];
};

// The global counters the configuration file set up (null: none), their
// count (the table's size, 48), and their saved counts.
extern SuperCounterRecord* gSuperCounters;
extern int32_t gSuperCounterCount;
extern SuperCounterSaved gSuperCounterSaved[kGlobalSuperCounters];
// The global counter last matched by a pickup (-1 none).
extern int32_t gSuperCounterLastGlobal;

// All zero, colour white, no save id.
void SuperCounter_Clear(SuperCounterRecord* record);
void SuperCounter_Init(SuperCounterRecord* record);
// One line of a block, its first word the parser's current word: 0 keeps the
// block open, 2 closes it after at least one entry, 1 closes an empty one.
int32_t SuperCounter_ReadLine(SuperCounterRecord* record, RyParser* parser);
int32_t SuperCounter_ParseLine(RyParser* parser, SuperCounterRecord* record);

void SuperCounters_BindGizmos(WorldInfo* world);
SuperCounterRecord* SuperCounters_FindEntry(const char* pickupName, const WorldInfo* world,
                                            SuperCounterEntry** outEntry);
int32_t SuperCounter_HasListedEntry(const SuperCounterRecord* record, const WorldInfo* world);

// The collected gizmo's record as the counter sees it: its flag word (bit
// 0x20000 set-completing), its completion slot and its position.
struct SuperCounterGizmo {
    uint32_t flags = 0;
    void (*completion)(SuperCounterGizmo* gizmo, int32_t value) = nullptr;
    float position[3] = {};
};
constexpr uint32_t kGizmoSetCompleting = 0x20000;
void SuperCounters_OnPickup(WorldInfo* world, void* pickup, SuperCounterGizmo* gizmo);
int32_t SuperCounters_OnAreaPickup(const float* position, int32_t areaIndex, SuperCounterRecord* counters,
                                   SuperCounterSaved* saved, int32_t count);
int32_t SuperCounters_OnCharacterCollected(int32_t character, const float* position, int32_t levelIndex,
                                           SuperCounterRecord* counters, SuperCounterSaved* saved, int32_t count);
void SuperCounters_CreateMessages(int32_t areaIndex, int32_t levelIndex, const SuperCounterRecord* counters,
                                  const SuperCounterSaved* saved, int32_t count);
void SuperCounters_RemoveCollectedCharacters(const SuperCounterRecord* counters, const SuperCounterSaved* saved,
                                             int32_t count);

// Places the level's super counter of the character type at the position.
void SuperCounter_Place(int32_t characterType, const float* position, WorldInfo* level);
