#include "game/gizmos/RippleEffects.h"

#include "ry2api/ry3d/ryprim_gen.h"

RippleDrawHooks gRippleDraw{nullptr, RyPrimDrawPoly};

void RippleEffects_Draw(const RippleList* list)
{
    if (!list || !list->activeCount || !gRippleDraw.drawPoly)
        return;
    if (!gRippleDraw.renderDetail || gRippleDraw.renderDetail() <= 2)
        return;
    // The texture coordinates are kept as the effects were made with: both
    // triangles of the strip sample the same half of the texture.
    static constexpr float kCorners[4][2] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
    static constexpr float kUv[4][2] = {{1, 0}, {0, 0}, {1, 1}, {1, 0}};
    const RippleEntry* e = list->firstActive;
    for (uint32_t i = 0; e && i < list->activeCount; ++i, e = e->next) {
        RyPolyVertex v[4] = {};
        for (int k = 0; k < 4; ++k) {
            v[k].position[0] = kCorners[k][0] * e->radius;
            v[k].position[1] = kCorners[k][1] * e->radius;
            v[k].colour = e->colour;
            v[k].uv[0] = kUv[k][0];
            v[k].uv[1] = kUv[k][1];
        }
        gRippleDraw.drawPoly(v, 4, e->matrix, e->material);
    }
}
