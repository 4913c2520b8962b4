/*
 * Writes quad vertices straight into the open batch of primitive context 0, at the offsets its
 * format gives. Without a format or a write pointer the corner is dropped.
 */
#include "gameapi/gui/GUIQuadVertex.h"

#include "ry2api/ry3d/ryprim.h"

#include <cstring>

void GUIQuad_Corner(const float p[3], uint32_t stored, uint8_t normalByte, float u, float v)
{
    RyPrimContext& c = g_PrimContext[0];
    if (!c.format || !c.write) return;
    uint8_t* out = c.write;
    std::memcpy(out + c.format->position, p, 3 * sizeof(float));
    // Offset 0 means the format lacks the field; position is written regardless. A byte of 0x80
    // becomes the word 0x80000000.
    if (c.format->normal) {
        const uint32_t normal = uint32_t(normalByte) << 24;
        std::memcpy(out + c.format->normal, &normal, 4);
    }
    if (c.format->colour) std::memcpy(out + c.format->colour, &stored, 4);
    if (c.format->texcoord) {
        const float uv[2] = {u, v};
        std::memcpy(out + c.format->texcoord, uv, sizeof uv);
    }
    RyPrimVertexDone(0);
}

void GUIQuad_AlignmentSpan(uint32_t alignment, float* lo, float* hi)
{
    if (alignment == 1) *lo = -1.0f, *hi = 0.0f;
    else if (alignment == 2) *lo = -0.5f, *hi = 0.5f;
    else *lo = 0.0f, *hi = 1.0f;
}
