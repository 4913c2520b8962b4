// The terrain section of a saved builder level: the input, cut or padded to
// the section's fixed size, is read into a terrain; an accepted section keeps
// every height in range and writes back byte for byte.
#include "game/builder/terrain/BuilderTerrain.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(kTerrainSectionBytes, 0);
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());
    static BuilderTerrain* t = [] {
        auto* terrain = new BuilderTerrain();
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(terrain, nullptr, kTerrainDefaultGrid, 4, origin);
        return terrain;
    }();
    const uint8_t* cursor = image.data();
    if (!BuilderTerrain_ReadSection(t, &cursor))
        return cursor == image.data() ? 0 : (std::abort(), 0);
    if (cursor != image.data() + kTerrainSectionBytes || t->gridSize < 1 || t->gridSize > kTerrainStore)
        std::abort();
    for (int8_t h : std::vector<int8_t>(&t->shown[0][0][0], &t->shown[0][0][0] + sizeof(TerrainHeights)))
        if (h < kTerrainMinHeight || h > kTerrainMaxHeight)
            std::abort();
    std::vector<uint8_t> out(kTerrainSectionBytes);
    uint8_t* w = out.data();
    BuilderTerrain_WriteSection(t, &w);
    if (out != image)
        std::abort();
    return 0;
}
