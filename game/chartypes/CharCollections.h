#pragma once

// The character collections the selection screens page through: filtered
// lists of character-list entries, kept in one group, placed in the
// permanent buffer at start-up.

#include <cstdint>

constexpr int32_t kCollectionGroupMax = 15;
constexpr uint32_t kCollectionInGameSelect = 0x20000;
constexpr uint32_t kCollectionPaged = 0x10000;

struct CharListEntry;
using CollectionFilter = bool (*)(const CharListEntry* entry);

struct CharCollectionList {
    const char* name = nullptr;
    int16_t* entries = nullptr; // character-list indices, in list order
    int32_t count = 0;
    int32_t width = 0;
    uint32_t flags = 0;
    float scale = 1.0f;
};

struct CharCollectionGroup {
    const char* name = nullptr;
    CharCollectionList lists[kCollectionGroupMax];
    int32_t count = 0;
    int32_t capacity = 0;
    float itemScale = 1.0f;
    uint8_t built = 0; // set once the "Characters" collection exists
};
extern CharCollectionGroup gCollectionGroup;

void Collection_CreateGroup(const char* name, int32_t capacity, float scale);
// Adds a collection of the character-list entries having every include bit,
// no exclude bit and passing the filter (null: all); fromCharacters 0 gives
// an empty list (one filled elsewhere). Null when the group is full or the
// entries do not fit in {cursor, end}.
CharCollectionList* Collection_Create(const char* name, uint32_t include, uint32_t exclude, int32_t width,
                                      uint8_t** cursor, uint8_t* end, bool fromCharacters,
                                      CollectionFilter filter);
CharCollectionList* Collection_Find(const char* name);
// The game's filters of its own selection collections (null: by mask only).
extern CollectionFilter gGameCollectionFilters[4];
