#pragma once

// What the engine's polygon strips (RyPrimDrawPoly) put into the shared
// vertex buffer under a primitive-batch test, read back in the caller's form:
// the vertices of every strip drawn so far in order, and the material of the
// last one. Materials that should keep their colours whole draw unhalved
// (textured, or of kind 168).

#include "ry2api/ry3d/RyPrimBatchTest_test.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"

#include <cstring>
#include <vector>

namespace chartest {

inline std::vector<RyPolyVertex> DrawnPolyVertices()
{
    constexpr uint32_t kStripFormat = 37; // the engine's polygon strips
    const PrimVertexFormat& f = g_PrimVertexFormats[kStripFormat];
    std::vector<RyPolyVertex> out;
    for (uint32_t at = 0; f.stride && at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
        const uint8_t* b = ryDynamicVertexBuffer.base + at;
        RyPolyVertex v{};
        std::memcpy(v.position, b + f.position, sizeof v.position);
        uint32_t stored = 0;
        std::memcpy(&stored, b + f.colour, sizeof stored);
        v.colour = RyPrimColour(stored, 0); // its red and blue swap undoes itself
        std::memcpy(v.uv, b + f.texcoord, sizeof v.uv);
        out.push_back(v);
    }
    return out;
}

// The material the last strip was drawn with; null when nothing was drawn.
inline RYMTL* LastPolyMaterial() { return ryDynamicVertexBuffer.used ? g_PrimContext[0].material : nullptr; }

} // namespace chartest
