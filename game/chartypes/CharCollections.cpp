/*
 * Builds filtered lists of character-list indices in one global group and finds them by name.
 * Collections_Create resets the group, then adds its lists one after another, with their index
 * arrays carved from the permanent buffer through a shared cursor. The character list, the game
 * index and the game's filters must be set before it runs, as the lists are not refreshed later.
 * Names are kept by pointer and must outlive the group.
 */
#include "game/chartypes/CharCollections.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/app/GameIdentity.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/rystring.h"

CharCollectionGroup gCollectionGroup;
CollectionFilter gGameCollectionFilters[4] = {};

void Collection_CreateGroup(const char* name, int32_t capacity, float scale)
{
    gCollectionGroup = CharCollectionGroup{};
    gCollectionGroup.name = name;
    // Clamped to the size of the fixed array, as Collection_Create checks only the capacity: 20
    // becomes 15 and -1 becomes 0.
    gCollectionGroup.capacity = capacity < 0 ? 0 : capacity > kCollectionGroupMax ? kCollectionGroupMax : capacity;
    gCollectionGroup.itemScale = scale;
}

CharCollectionList* Collection_Create(const char* name, uint32_t include, uint32_t exclude, int32_t width,
                                      uint8_t** cursor, uint8_t* end, bool fromCharacters,
                                      CollectionFilter filter)
{
    CharCollectionGroup& g = gCollectionGroup;
    if (!name || g.count >= g.capacity)
        return nullptr;
    // Every include bit must be present, but one exclude bit is enough to reject: flags 0x4002000
    // pass include 0x2000 yet fail exclude 0x4000000.
    const auto takes = [&](const CharListEntry& e) {
        return (e.kindFlags & include) == include && !(e.kindFlags & exclude) && (!filter || filter(&e));
    };
    int32_t n = 0;
    // A first pass counts, so that the array is allocated at its exact size. The filter can run
    // twice on an entry and must answer the same both times.
    for (int32_t i = 0; fromCharacters && gCharList && i < gCharListCount; ++i)
        n += takes(gCharList[i]) ? 1 : 0;
    int16_t* entries = nullptr;
    if (n > 0) {
        entries = static_cast<int16_t*>(Game_BumpAlloc(cursor, &end, sizeof(int16_t) * size_t(n)));
        if (!entries)
            return nullptr;
        int32_t k = 0;
        for (int32_t i = 0; i < gCharListCount && k < n; ++i)
            if (takes(gCharList[i]))
                entries[k++] = int16_t(i);
    }
    // The slot is claimed after the allocation has succeeded, so a failure leaves the group
    // unchanged. An empty list still takes a slot, with null entries.
    CharCollectionList& list = g.lists[g.count++];
    list = CharCollectionList{name, entries, n, width, 0, g.itemScale};
    if (RyStrICmp(name, "Characters") == 0)
        g.built = 1;
    return &list;
}

CharCollectionList* Collection_Find(const char* name)
{
    for (int32_t i = 0; name && i < gCollectionGroup.count; ++i)
        if (RyStrICmp(gCollectionGroup.lists[i].name, name) == 0)
            return &gCollectionGroup.lists[i];
    return nullptr;
}

void Collections_Create()
{
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t* end = *PermBuffer_End();
    Collection_CreateGroup("All", 15, 0.8f);
    struct Row {
        const char* name;
        uint32_t include, exclude;
        int32_t width;
        bool fromCharacters;
        uint32_t flags;
    };
    static const Row kRows[] = {
        {"Characters", 0, 0x4002000, 32, true, 0},
        {"CharsWithCats", 0, 0x4002000, 19, true, 0},
        {"Vehicles", 0x2000, 0x4000000, 7, true, kCollectionPaged},
        {"Doravavu", 0x4000000, 0, 12, true, kCollectionPaged},
        {"Shop", 0, 0, 10, false, 0}, // filled from the shop list
    };
    for (const Row& r : kRows)
        if (CharCollectionList* c = Collection_Create(r.name, r.include, r.exclude, r.width, cursor, end,
                                                      r.fromCharacters, nullptr))
            c->flags |= r.flags;
    if (GameId_Index != 1)
        return;
    static const char* const kGame[] = {"InGameSelect", "Quellbrew_Y2Potions", "Quellbrew_Dig", "Quellbrew_Super"};
    static const int32_t kWidths[] = {2, 2, 2, 1};
    for (int32_t i = 0; i < 4; ++i)
        if (CharCollectionList* c = Collection_Create(kGame[i], 0, 0x4002000, kWidths[i], cursor, end, true,
                                                      gGameCollectionFilters[i]);
            c && i == 0)
            c->flags |= kCollectionInGameSelect;
}
