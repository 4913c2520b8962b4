// Quick-font files: the description chunk with its shared-array references,
// read from a memory file.
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryqfnt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t none = 0;
    uint32_t handle = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    RyQFntRead(handle, static_cast<int64_t>(bytes.size()), &RyMemHeapArena);
    RyFileClose(handle);
    return 0;
}
