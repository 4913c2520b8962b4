// Level animation files read through the buffered data file's memory source.
#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/levels/LevelAnimFile.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static ry::test::MemoryScene scene({"Door", "Lift", "Crane"});
    LevelAnimFile_Reset();
    std::vector<uint8_t> bytes(data, data + size);
    // Two loads of one file: the second shares the table with the first.
    for (int load = 0; load < 2; ++load) {
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!BufferedDataFile_Open(nullptr, 0))
            break;
        LevelAnimFile_LoadOpen(&scene.scene, &scene.scene, 0);
    }
    BufferedDataFile_Close();
    return 0;
}
