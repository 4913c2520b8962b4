#pragma once

// The kit pieces the game has collected: the collected-kit list ({kit name,
// level id}, 36 bytes an entry) with its two counters, the loaded level's kit
// count against its total, and the bonus levels' kit counter.

#include <cstdint>

constexpr int32_t kCollectedKitNameMax = 32; // a longer name is kept empty
constexpr int32_t kCollectedKitEntries = 512;
constexpr int32_t kLevelKitPieces = 10;      // the pieces a level hides

struct CollectedKit {
    char name[kCollectedKitNameMax + 2] = {};
    int16_t levelId = -1;
};
static_assert(sizeof(CollectedKit) == 36);

struct CollectedKitList {
    CollectedKit entries[kCollectedKitEntries];
    int32_t count = 0;       // entries in use
    int16_t levelId = -1;    // the loaded level
    int32_t levelPieces = 0; // its entries (its collection entry)
};
extern CollectedKitList gCollectedKits;

// The loaded level's kits whose pop-ups have finished, against its total.
struct LevelKitCount {
    int32_t count = 0;
    int32_t total = kLevelKitPieces;
};
extern LevelKitCount gLevelKits;

// Bonus levels count their kits here instead: the pieces picked up, and those
// whose pop-ups finished, up to the limit that finishes the bonus.
struct BonusKitCounter {
    int32_t collected = 0;
    int32_t count = 0;
    int32_t limit = kLevelKitPieces;
};
extern BonusKitCounter gBonusKits;

// The entries of a level.
int32_t CollectedKits_OfLevel(int16_t levelId);
// Whether the level's piece of that name is in the list.
bool CollectedKits_Has(const char* name, int16_t levelId);
// Appends the piece and advances the counters; false when the level has given
// all its pieces or the list is full. A name over the limit is kept empty.
bool CollectedKits_Add(const char* name, int16_t levelId);
// A level is loaded: its entries so far, and a fresh kit count of its total.
void CollectedKits_EnterLevel(int16_t levelId, int32_t total);
// A new game: nothing collected.
void CollectedKits_Reset();
