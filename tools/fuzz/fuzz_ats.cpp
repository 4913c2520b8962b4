// Animated-texture scripts: one script compiled from a memory file into an
// arena of fixed size and into a heap record.
#include "ry2api/rycore/ryfile/ryats.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    RyMemInit();
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> arena(4096);
    uint8_t none = 0;
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t handle = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
        if (!handle) return 0;
        uint8_t* cursor = arena.data();
        RyAtsRead(handle, pass ? nullptr : &cursor, arena.data() + arena.size());
        RyFileClose(handle);
    }
    RyAtsReset();
    return 0;
}
