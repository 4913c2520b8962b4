// A level's configuration text over arbitrary bytes: the comment strip into
// the 64 KiB buffer, then the three configuration passes and the "terrain"
// pass over the copy, into one level record and a world.
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelConfig.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "tools/fuzz/FuzzTerrain.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static CharListEntry chars[2];
    chars[0].name[0] = 'a';
    chars[1].name[0] = 'b';
    gCharList = chars;
    gCharListCount = 2;
    FuzzTerrain_SaveDefaultsOnce();
    std::vector<char> text(kLevelConfigTextBytes);
    const uint32_t n = LevelText_StripComments(text.data(), kLevelConfigTextBytes, reinterpret_cast<const char*>(data),
                                               static_cast<uint32_t>(size));
    (void)n;
    LevelRecord level;
    WorldSockSettings sock;
    WorldInfo world;
    world.sockSettings = &sock;
    std::vector<uint8_t> buffer(sizeof(TerrainEntry) * 50);
    world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    gLoadingWorld = &world;
    Level_RunBeforeLoadConfig(&world, &level, text.data(), nullptr, nullptr);
    Level_RunMidLoadConfig(&world, &level, text.data(), kLevelConfigCommands, nullptr);
    Level_RunAfterLoadConfig(&world, &level, text.data(), nullptr, kLevelMidLoadCommands);
    Terrain_ReadLevelOverrides(&world, text.data(), static_cast<uint32_t>(n));
    Terrain_RestoreForWorld(nullptr);
    gLoadingWorld = nullptr;
    gCharList = nullptr;
    gCharListCount = 0;
    return 0;
}
