// The level spline file over arbitrary bytes, read from a temporary data
// root into a small bump region, then queried.
#include "game/levels/GameWorld.h"
#include "game/levels/LevelPaths.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the input out as a spline file, loads it into a fresh world over a 64 KiB region, and
// runs nearest-point and name lookups on the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_splines_XXXXXX");
    FuzzDataRootWrite(root + "/level.spl", data, size);
    PathKinds_Register(kGamePathKinds);
    std::vector<uint8_t> region(1 << 16);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    WorldInfo world;
    RyGScene scene;
    world.levelScene = &scene;
    // The queries run only when the loader returns a positive value, so a rejected or empty file
    // ends here.
    if (Paths_LoadSplineFile(&world, "level.spl", &cursor, &end) > 0) {
        const float point[3] = {1.0f, 2.0f, 3.0f};
        float at[3], d;
        Path_FindNearest(&world, point, &d, at, kPathKindAny, nullptr);
        // Each spline's own name is the lookup key, so names taken from the input reach the
        // search.
        for (int32_t i = 0; i < Paths_Count(&world); ++i)
            Level_FindNamedObject(&world, Paths_GetSpline(&world, i)->name);
    }
    return 0;
}
