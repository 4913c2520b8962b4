#pragma once

// The character load list of an area: which characters an area loads, and
// why, built from the players' choices, the area's own lists, the progress's
// collection and free-play characters and their dependants.

#include <cstdint>

struct AreaRecord;

constexpr int32_t kAreaCharacterCapacity = 150;
constexpr int32_t kPlayerTableCapacity = 8;

// Why a character is listed.
constexpr uint8_t kCharSourceStory = 0;
constexpr uint8_t kCharSourceLowPriority = 1;
constexpr uint8_t kCharSourceDependent = 2;
constexpr uint8_t kCharSourcePlayer = 4;
constexpr uint8_t kCharSourceCollection = 8;
constexpr uint8_t kCharSourceTop = 0x10;

struct AreaCharacterEntry {
    int16_t id = -1;
    uint8_t load = 0; // 1 load, 0 not now, 2 always
    uint8_t source = 0;
};

struct AreaCharacterList {
    AreaCharacterEntry entries[kAreaCharacterCapacity + 1];
    int32_t count = 0;
    int32_t areaEntries = 0;
    int32_t extraEntries = 0;
};
// Changed only through AreaCharacters_Add and _Build (emptying it is fine).
extern AreaCharacterList gAreaCharacters;
// The players' characters, ended by -1.
extern int16_t gPlayerCharacterTable[kPlayerTableCapacity + 1];

// What the list asks of the character records and the progress (null: none,
// false, or nothing to add).
struct AreaCharacterServices {
    // The characters the progress marks as unlocked for free play, into out; their count.
    int32_t (*freePlayUnlocked)(int16_t* out, int32_t capacity);
    // The collection bits the progress has set (57 bits over two words), a
    // bit's character, and whether a character satisfies a bit.
    void (*collectionBits)(uint32_t out[2]);
    int16_t (*collectionCharacter)(int32_t bit);
    bool (*satisfiesBit)(int16_t id, int32_t bit);
    // Character records: the record byte (0x80 hidden, 4 free play) and
    // either model word set.
    uint8_t (*recordByte)(int16_t id);
    bool (*hasModelWords)(int16_t id);
};
extern AreaCharacterServices gAreaCharacterServices;

// Appends the id unless listed or full; a later request with load flag 2
// raises a listed entry's flag. 1 when added.
int32_t AreaCharacters_Add(int16_t id, uint8_t load, uint8_t source);
void AreaCharacters_Build(int16_t player1, int16_t player2, int32_t areaIndex);
