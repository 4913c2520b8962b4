#pragma once

// Recording stand-ins for the shader manager's uniform upload and the shadow
// filter passes, which other modules build; the tests read what was sent.

#include <cstdint>
#include <cstring>
#include <vector>

struct RyTexture;

namespace rytest {

struct UniformUpload {
    uint32_t id;
    uint32_t first;
    uint32_t count;   // elements for arrays, 0 for a single uniform
    float values[16]; // the first 16 floats sent
};

struct RenderDoubles {
    std::vector<UniformUpload> uniforms;
    std::vector<uint32_t> hasUniform; // ids the bound program has
    uint32_t outputFlags = 0;
    int shadowFilterPasses = 0;

    void Reset() { *this = RenderDoubles(); }
    size_t Count(uint32_t id) const
    {
        size_t n = 0;
        for (const UniformUpload& u : uniforms)
            n += u.id == id;
        return n;
    }
    const UniformUpload* Last(uint32_t id) const
    {
        for (auto it = uniforms.rbegin(); it != uniforms.rend(); ++it)
            if (it->id == id)
                return &*it;
        return nullptr;
    }
};

RenderDoubles& Doubles();

} // namespace rytest
