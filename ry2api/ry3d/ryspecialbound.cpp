/*
 * Keeps a special's row of world bounds in step with its matrix, in scenes whose instance data has
 * the bounds flag. Setting a matrix copies it and then recomputes the row; refreshing recomputes
 * only. The recompute itself checks the table and the index, but not the flag.
 */
#include "ry2api/ry3d/ryspecialbound.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

namespace {

RySceneInstanceData* Maintained(const RyHSpecial* h)
{
    if (!h || !h->scene || !h->special)
        return nullptr;
    RySceneInstanceData* data = h->scene->instanceData;
    return data && (data->flags & RY_SCENE_INSTANCE_BOUNDS) ? data : nullptr;
}

} // namespace

void RySpecialUpdateBound(const RyHSpecial* h)
{
    RySceneInstanceData* data = h && h->scene ? h->scene->instanceData : nullptr;
    if (!data || !data->bounds || !h->special)
        return;
    const RySpecial* s = h->special;
    if (s->instance < 0 || uint32_t(s->instance) >= data->boundCount)
        return;
    // The linked locator's matrix replaces the own one.
    const float* m = RySpecialGetMatrix(h);
    const float* lo = s->extentA;
    const float* hi = s->extentB;
    const float centre[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    const float half[3] = {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f};
    RyInstanceBound& row = data->bounds[s->instance];
    RyVecMtxMul(row.centre, centre, m);
    // Absolute values stop a rotation from cancelling extents: a quarter turn about y takes half
    // (2, 1, 4) to (4, 1, 2).
    for (int c = 0; c < 3; ++c)
        row.half[c] = half[0] * std::fabs(m[c]) + half[1] * std::fabs(m[4 + c]) + half[2] * std::fabs(m[8 + c]);
    const float sum = row.half[0] + row.half[1] + row.half[2];
    // The guard keeps a box with swapped corners, whose sum can be negative, from storing NaN.
    row.radius = sum > 0.0f ? std::sqrt(sum) : 0.0f;
}

void RySpecialSetMatrix(const RyHSpecial* h, const float* matrix)
{
    if (!h || !h->scene || !h->special || !matrix)
        return;
    std::memcpy(&h->special->matrix.m[0][0], matrix, 16 * sizeof(float));
    // The matrix is copied in any scene; only the row and the moved bit depend on the flag.
    if (Maintained(h)) {
        RySpecialUpdateBound(h);
        h->special->flags |= RY_SPECIAL_MOVED;
    }
}

void RySpecialRefreshBound(const RyHSpecial* h)
{
    RySceneInstanceData* data = Maintained(h);
    if (!data || !data->bounds)
        return;
    h->special->flags |= RY_SPECIAL_MOVED;
    RySpecialUpdateBound(h);
}
