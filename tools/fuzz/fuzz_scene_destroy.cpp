// Scene files loaded with their light chunk and ended by the scene destroy,
// into a heap arena and into a small bump region.
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"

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
    if (RyGScene* scene = RySceneLoadFile(nullptr, nullptr, handle)) RySceneDestroy(scene);
    handle = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    if (!handle) return 0;
    static std::vector<uint8_t> region(1u << 16);
    uint8_t* position = region.data();
    if (RyGScene* scene = RySceneLoadFile(&position, region.data() + region.size(), handle)) RySceneDestroy(scene);
    return 0;
}
