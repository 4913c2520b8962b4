#include "game/gizmos/RippleEffects.h"

#include "game/levels/Ripples.h"

#include "ry2api/ry3d/ryprim_gen.h"

namespace {
// The port runs the engine at its full render detail; no setting lowers it.
constexpr int32_t kRenderDetail = 3;
} // namespace

bool RippleEffects_Enabled()
{
    return kRenderDetail > 2;
}

void RippleEffects_DrawOne(const float* matrix, float radius, uint32_t colour, RYMTL* material)
{
    // The texture coordinates are kept as the effects were made with: both
    // triangles of the strip sample the same half of the texture.
    static constexpr float kCorners[4][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
    static constexpr float kUv[4][2] = {{1, 0}, {0, 0}, {1, 1}, {1, 0}};
    RyPolyVertex v[4] = {};
    for (int k = 0; k < 4; ++k) {
        v[k].position[0] = kCorners[k][0] * radius;
        v[k].position[1] = kCorners[k][1] * radius;
        v[k].colour = colour;
        v[k].uv[0] = kUv[k][0];
        v[k].uv[1] = kUv[k][1];
    }
    RyPrimDrawPoly(v, 4, matrix, material);
}

void RippleEffects_Draw(const RipplePool* pool)
{
    if (!pool || !pool->activeCount || !RippleEffects_Enabled())
        return;
    const Ripple* r = pool->activeHead;
    for (int32_t i = 0; r && i < pool->activeCount; ++i, r = r->next) {
        const uint32_t colour = uint32_t(r->colour[0]) | uint32_t(r->colour[1]) << 8 | uint32_t(r->colour[2]) << 16 |
                                uint32_t(r->colour[3]) << 24;
        RippleEffects_DrawOne(r->matrix, r->radius, colour, r->material);
    }
}
