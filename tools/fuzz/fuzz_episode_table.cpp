// The episodes file over arbitrary text, with a small area table to name.
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Sets up four areas named a0 to a3, reads the input as an episode table into a small arena, then
// summarises each episode and searches by area. The global tables are cleared at the end, so none
// of them carries over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static AreaRecord areas[4];
    for (int i = 0; i < 4; ++i) {
        areas[i] = AreaRecord{};
        areas[i].index = static_cast<uint8_t>(i);
        // Area 1 is a bonus area and area 2 the hub; 0 and 3 have no flags.
        areas[i].flags = i == 1 ? kAreaBonus : i == 2 ? kAreaHub : 0;
        snprintf(areas[i].name, sizeof areas[i].name, "a%d", i);
    }
    gAreas = areas;
    gAreaCount = 4;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("episodes.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (p) {
        static std::vector<uint8_t> arena(sizeof(EpisodeRecord) * 3 + 16);
        uint8_t* cursor = arena.data();
        int32_t count = 0;
        gEpisodes = EpisodeTable_Read(p, &cursor, arena.data() + arena.size(), kMaxEpisodes, &count);
        // A null table forces the count to zero, so the loop below never indexes it.
        gEpisodeCount = gEpisodes ? count : 0;
        RyParCloseFile(p);
        for (int32_t e = 0; e < gEpisodeCount; ++e)
            Episode_Summarise(e, -1);
        Episode_FindByArea(0, nullptr);
    }
    gEpisodes = nullptr;
    gEpisodeCount = 0;
    gAreas = nullptr;
    gAreaCount = 0;
    return 0;
}
