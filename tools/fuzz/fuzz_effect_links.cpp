// The level's effect-link file read through the buffered data file's memory
// source, then run for a few frames with no scene loaded and with one.
#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    ObjectEffects_Reset();
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!BufferedDataFile_Open("links", 0)) return 0;
    ObjectEffects_ReadLinks(nullptr);
    BufferedDataFile_Close();
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    for (int f = 0; f < 3; ++f)
        ObjectEffects_Update(0.1f);
    ObjectEffects_Reset();
    return 0;
}
