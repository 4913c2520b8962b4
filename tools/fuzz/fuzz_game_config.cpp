// The game configuration file over arbitrary text, with the game's own
// keyword handler installed and a small arena for the super counters.
#include "game/levels/Episodes.h"
#include "game/app/DovanConfig.h"
#include "game/app/GameConfig.h"
#include "game/app/GameRules.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("game.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    static cDovanConfig config;
    DovanConfig_InstallHooks(&config);
    static EpisodeRecord episodes[kMaxEpisodes];
    gEpisodes = episodes;
    gEpisodeCount = 3;
    alignas(16) static uint8_t arena[4096];
    uint8_t* cursor = arena;
    uint8_t* end = arena + sizeof arena;
    GameRules_ResetDefaults();
    GameConfig_Read(p, &cursor, &end, 48);
    RyParCloseFile(p);
    return 0;
}
