// An area's text file over arbitrary text: character lines against a small
// character list, super-counter blocks naming a small level and area table,
// tasks and guides, into a permanent arena that holds a few records; and the
// start-up pre-scan of its character lists.
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/SuperCounter.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static CharListEntry chars[3];
    static LevelRecord levels[2];
    static AreaRecord area;
    for (int i = 0; i < 3; ++i) {
        chars[i] = CharListEntry{};
        chars[i].name[0] = static_cast<char>('a' + i);
    }
    for (int i = 0; i < 2; ++i) {
        levels[i] = LevelRecord{};
        levels[i].index = static_cast<int16_t>(i);
        levels[i].name[0] = static_cast<char>('x' + i);
        levels[i].flags = 1u << 1;
    }
    area = AreaRecord{};
    strcpy(area.name, "z");
    area.levels[0] = 0;
    area.levels[1] = 1;
    area.levelCount = 2;
    gCharList = chars;
    gCharListCount = 3;
    gLevels = levels;
    gLevelCount = 2;
    gAreas = &area;
    gAreaCount = 1;
    gCharAlternativesOn = true;
    static std::vector<uint8_t> arena(sizeof(SuperCounterRecord) * 3 + 64);
    *PermBuffer_Cursor() = arena.data();
    *PermBuffer_End() = arena.data() + arena.size();
    const CharIdEntry match[] = {{0, 1, 0}, {}};
    const CharIdEntry linked[] = {{2, 1, 0}, {}};
    const CharLinkEntry links[] = {{match, 0, linked}, {nullptr, -1, nullptr}};
    const int16_t defaults[2] = {1, 2};

    std::vector<uint8_t> text(data, data + size);
    for (int32_t which : {0, -1}) {
        RyParser* p = RyParOpenMem("area.txt", text.data(), static_cast<uint32_t>(text.size()));
        AreaText_Read(p, which, 0, links, defaults);
        if (p)
            RyParCloseFile(p);
        CharIdList_WithoutUnavailable(gLoadList);
    }
    // The start-up pre-scan of the same text, into a small arena.
    std::vector<uint8_t> lists(48);
    uint8_t* cursor = lists.data();
    CharIdEntry* words[3] = {};
    CharLists_PreScan("area.txt", reinterpret_cast<const char*>(text.data()), static_cast<uint32_t>(text.size()),
                      &cursor, lists.data() + lists.size(), words, 3);
    // The area's counters as the pickups count them.
    SuperCounterSaved saved[kAreaSuperCounters] = {};
    const float at[3] = {};
    SuperCounters_OnAreaPickup(at, 0, area.superCounters, saved, area.superCounterCount);
    SuperCounters_OnCharacterCollected(0, at, 0, area.superCounters, saved, area.superCounterCount);
    SuperCounters_CreateMessages(0, 0, area.superCounters, saved, area.superCounterCount);

    *PermBuffer_Cursor() = nullptr;
    *PermBuffer_End() = nullptr;
    gCharAlternativesOn = false;
    LevelsTest_ClearCatalogues();
    return 0;
}
