// The clip list file over arbitrary text, against a small level table and
// cutscene table, into a region of limited room; every clip's labels and
// availability are asked.
#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/MovieTable.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Installs two levels and one cutscene as global catalogues, then reads the same clip text twice,
// first with 1 MiB of room and then with 200 bytes, so the second pass can run out of space. The
// catalogues are cleared before returning because the cutscene region is a local buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static LevelRecord levels[2];
    for (int i = 0; i < 2; ++i) {
        levels[i] = LevelRecord{};
        levels[i].index = static_cast<int16_t>(i);
        // The record was just zeroed, so one character makes a terminated name: "x" for level 0,
        // which the cutscene text below refers to, and "y" for level 1.
        levels[i].name[0] = static_cast<char>('x' + i);
    }
    gLevels = levels;
    gLevelCount = 2;
    static char defs[] = "cutscene_start\ndir d\nfile a\nlevel x\ncutscene_end\n";
    std::vector<uint8_t> table(4096);
    uint8_t* tc = table.data();
    CutsceneDefs_LoadText(defs, sizeof defs - 1, nullptr, 0, &tc, table.data() + table.size());
    Movie_ResetRegistered();
    Movie_Register("movie"); // a registered name besides the built-in ones
    std::vector<char> text(data, data + size);
    for (size_t room : {size_t(1) << 20, size_t(200)}) {
        std::vector<uint8_t> arena(room);
        uint8_t* cursor = arena.data();
        RyParser* p = RyParOpenMem("clips.txt", text.data(), static_cast<uint32_t>(text.size()));
        ClipList_Read(p, &cursor, arena.data() + arena.size(), nullptr);
        if (p)
            RyParCloseFile(p);
        char label[64], description[64];
        // Both ends are one step out of range: with three clips the indices run from -1 to 3.
        for (int32_t i = -1; i <= ClipList_Count(); ++i) {
            ClipList_GetLabels(i, label, description, sizeof label, true);
            ClipList_IsAvailable(i);
        }
        // Clears the list while the arena it was read into still exists.
        ClipList_Clear();
    }
    Movie_ResetRegistered();
    CutsceneTable_Clear();
    LevelsTest_ClearCatalogues();
    return 0;
}
