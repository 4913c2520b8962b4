// Cut-scene animation blocks as a scene load meets them: checked, then
// bound (without a scene) and copied to a second buffer.
#include "gameapi/cutscene/CutsceneBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CutsceneBlock block;
    if (!CutsceneBlock_Load(&block, bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
    const char* sounds[] = {"a", "B"};
    CutsceneBlock_Bind(&block, nullptr, sounds, 2);
    CutsceneBlock copy;
    std::vector<uint8_t> again = bytes;
    if (CutsceneBlock_Load(&copy, again.data(), static_cast<uint32_t>(again.size())))
        Cutscene_CopyInstanceData(&block, &copy);
    return 0;
}
