#pragma once

// Small meshes device tests draw to check what reaches the frame.

#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>
#include <cstring>

namespace ry::test {

// The left half of the target in one colour: six clip-space vertices at
// depth z, as the frame's draw takes them.
inline bool LeftHalfMesh(RyVertexBuffer* vb, RyRenderMesh* mesh, float z, uint32_t colour)
{
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
    if (!RyVertexBufferCreate(vb, RYVB_STATIC, 6, desc))
        return false;
    uint8_t* at = RyVertexBufferLock(vb);
    if (!at)
        return false;
    const float corners[6][2] = {{-1, -1}, {-1, 1}, {0, -1}, {0, -1}, {-1, 1}, {0, 1}};
    for (int v = 0; v < 6; ++v) {
        const float p[3] = {corners[v][0], corners[v][1], z};
        std::memcpy(at + v * 16, p, 12);
        std::memcpy(at + v * 16 + 12, &colour, 4);
    }
    RyVertexBufferUnlock(vb);
    RyRenderMeshConstruct(mesh, &ryMeshNeverFreedArena, 0, 1, 0);
    if (!RyRenderMeshAddStream(mesh, vb))
        return false;
    RyRenderMeshUpdateVertexFormat(mesh);
    return mesh->m_vformat != nullptr;
}

} // namespace ry::test
