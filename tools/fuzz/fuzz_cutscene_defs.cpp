// The two cutscene definitions files over arbitrary text (the input as both
// files), against a small level table, into a region of limited room.
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/MovieTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static LevelRecord levels[2];
    for (int i = 0; i < 2; ++i) {
        levels[i] = LevelRecord{};
        levels[i].index = static_cast<int16_t>(i);
        levels[i].name[0] = static_cast<char>('x' + i);
    }
    gLevels = levels;
    gLevelCount = 2;
    std::vector<char> text(data, data + size);
    for (size_t room : {size_t(1) << 20, size_t(300)}) {
        std::vector<uint8_t> arena(room);
        uint8_t* cursor = arena.data();
        CutsceneDefs_LoadText(text.data(), static_cast<uint32_t>(text.size()), text.data(),
                              static_cast<uint32_t>(text.size()), &cursor, arena.data() + arena.size());
        if (cursor < arena.data() || cursor > arena.data() + arena.size())
            __builtin_trap();
        for (int32_t i = 0; i < gCutsceneDefCount; ++i)
            Cutscene_FindByName(gCutsceneDefs[i].name);
        Cutscene_FindByName("x|a");
        CutsceneTable_Clear();
        Movie_ResetRegistered(); // the movie names each definition registers
    }
    LevelsTest_ClearCatalogues();
    return 0;
}
