// Shader cache files and version files: the bytes are parsed as a cache file
// for an object whose key record is the file's own last 107 bytes (so the
// parser reaches its end), the list it builds is walked, and the same bytes
// are checked as a version file.
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    auto object = std::make_unique<RyShaderObjectPC>();
    std::memset(static_cast<void*>(object.get()), 0, sizeof *object);
    object->keyHash = 1;
    if (size >= RY_SHADER_KEY_BYTES)
        std::memcpy(object->key, bytes.data() + size - RY_SHADER_KEY_BYTES, RY_SHADER_KEY_BYTES);
    std::vector<uint8_t> vertexCode, pixelCode;
    if (RyShaderCacheParse(bytes.data(), bytes.size(), object.get(), &vertexCode, &pixelCode)) {
        int steps = 0;
        for (const RyShaderUniformSlot* s = object->usedUniforms; s; s = s->next)
            if (++steps > RY_UNIFORM_COUNT)
                __builtin_trap();
        if (!vertexCode.empty() && vertexCode.back() != 0)
            __builtin_trap();
        // What was read writes back to the same bytes.
        const std::vector<uint8_t> again = RyShaderCacheSerialise(
            object.get(), vertexCode.empty() ? nullptr : vertexCode.data(), uint32_t(vertexCode.size()),
            pixelCode.empty() ? nullptr : pixelCode.data(), uint32_t(pixelCode.size()));
        if (again != bytes)
            __builtin_trap();
    }
    RyShaderCacheVersionValid(bytes.data(), bytes.size());
    return 0;
}
