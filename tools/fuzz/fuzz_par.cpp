// Timed-effect files (".par") read through the buffered data file's memory
// source as the permanent and as a level file, then played for a few frames.
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    TimedFx_Reset();
    for (int32_t mode : {0, 1}) {
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!BufferedDataFile_Open("par", 0)) return 0;
        TimedFx_ReadStream(mode, nullptr, 0);
        BufferedDataFile_Close();
    }
    TimedFx_SetSlotActive(1, true);
    for (int f = 0; f < 4; ++f) {
        TimedFx_Housekeeping(0.25f);
        TimedFx_UpdateInstances(0.25f);
    }
    for (int32_t d = 0; d < 4; ++d)
        TimedFx_EmitAtRate(d, timedFx.instances[0].position, -1.0f, 0.5f, nullptr);
    TimedFx_ReleaseSlot(1);
    TimedFx_ReleaseSlot(0);
    return 0;
}
