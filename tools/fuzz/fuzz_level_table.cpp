// The levels file over arbitrary text, into an arena that holds a few records,
// with the game's own level keywords.
#include "game/front-end/LevelExtraKeywords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    LevelExtraKeywords_Install();
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("levels.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    static std::vector<uint8_t> arena(sizeof(LevelRecord) * 24 + 16);
    uint8_t* cursor = arena.data();
    int32_t count = 0;
    LevelRecord* first = LevelTable_Read(p, &cursor, arena.data() + arena.size(), 420, &count, nullptr);
    RyParCloseFile(p);
    gLevels = first;
    gLevelCount = first ? count : 0;
    int32_t index = 0;
    Level_FindByName("a", &index);
    gLevels = nullptr;
    gLevelCount = 0;
    gTitlesLevel = nullptr;
    return 0;
}
