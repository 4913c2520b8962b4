/*
 * Decides whether a box is hidden on screen behind one large quad. Preparing a set projects its
 * quads, marks unusable ones with -1 in the order array and sorts the rest by largest w; testing
 * projects the eight box corners and walks that order. Tests read the stored projections, so a set
 * must be prepared again after its quads or the view change. Where a projection is not possible
 * the box counts as visible, and several quads together never hide a box that no single one
 * covers.
 */
#include "ry2api/ry3d/ryoccluder.h"

#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

RyOccluderSet* ryOccluderCurrent;

namespace {

// Limits the work per box. Occluders past the first 100 in sorted order are ignored, which can
// only leave a hidden box reported as visible.
constexpr int kMostTested = 100;
// The edge margin is measured in projected x and y units, the depth margin in units of w.
constexpr float kEdgeMargin = 0.01f;
constexpr float kDepthMargin = 2.0f;

struct Clip {
    float x, y, z, w;
};

// Row vector (x, y, z, 1) times the matrix.
Clip Project(const float m[16], float x, float y, float z)
{
    const float p[3] = {x, y, z};
    float c[4];
    RyVecMtxMul4(c, p, m);
    return {c[0], c[1], c[2], c[3]};
}

bool ProjectOccluder(RyOccluder& o, const float projection[16])
{
    float* b = o.bounds;
    // The ranges start reversed, so the first corner sets both ends of each.
    b[0] = 1e6f, b[1] = -1e6f, b[2] = 1e6f, b[3] = -1e6f, b[4] = 1e6f, b[5] = -1e6f;
    for (int i = 0; i < 4; ++i) {
        const Clip c = Project(projection, o.corners[i][0], o.corners[i][1], o.corners[i][2]);
        // A corner with w at or below 0 has no usable screen point, so the whole quad is refused.
        // Written as a negation, the test refuses NaN as well.
        if (!(c.w > 0.0f))
            return false;
        const float x = c.x / c.w, y = c.y / c.w;
        o.projected[i][0] = x;
        o.projected[i][1] = y;
        o.projected[i][2] = c.z / c.w;
        o.projected[i][3] = c.w;
        b[0] = std::min(b[0], x), b[1] = std::max(b[1], x);
        b[2] = std::min(b[2], y), b[3] = std::max(b[3], y);
        b[4] = std::min(b[4], c.w), b[5] = std::max(b[5], c.w);
    }
    // Keeps only quads whose rectangle touches the visible range from -1 to 1 in both directions.
    return b[4] >= 0.0f && b[5] >= 0.0f && b[1] >= -1.0f && b[0] <= 1.0f && b[3] >= -1.0f && b[2] <= 1.0f;
}

// True when every corner lies inside every edge of the occluder's outline.
bool Covers(const RyOccluder& o, const float corners[8][2])
{
    const float(*p)[4] = o.projected;
    // The sign tells which way the outline turns on screen. Corners (-0.4, -0.4), (0.4, -0.4),
    // (0.4, 0.4) give -0.64, which selects the backward edges, so that the normals below point
    // inwards for either turn.
    const float s = (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]) - (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]);
    static const int kForward[4][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    static const int kBackward[4][2] = {{3, 2}, {2, 1}, {1, 0}, {0, 3}};
    const int(*edges)[2] = s > 0.0f ? kForward : kBackward;
    for (int e = 0; e < 4; ++e) {
        const float* a = p[edges[e][0]];
        const float* b = p[edges[e][1]];
        float nx = b[1] - a[1], ny = -(b[0] - a[0]);
        const float length = std::sqrt(nx * nx + ny * ny);
        // An edge of length 0 gets a zero normal. Every distance is then 0, below the margin, so a
        // quad with two coinciding neighbouring corners covers nothing.
        if (length > 0.0f)
            nx /= length, ny /= length;
        else
            nx = ny = 0.0f;
        for (int k = 0; k < 8; ++k)
            if (nx * (corners[k][0] - a[0]) + ny * (corners[k][1] - a[1]) < kEdgeMargin)
                return false;
    }
    return true;
}

} // namespace

void RyOccluderPrepare(RyOccluderSet* set, const float second[16], const float projection[16])
{
    if (!set)
        return;
    std::memcpy(set->second, second, sizeof set->second);
    std::memcpy(set->projection, projection, sizeof set->projection);
    ryOccluderCurrent = set;
    // A missing array gives a count of 0, and the clamp keeps the loops inside the allocated
    // entries.
    const int32_t count = set->occluders && set->order ? std::clamp(set->count, 0, set->capacity) : 0;
    for (int32_t i = 0; i < count; ++i)
        set->order[i] = ProjectOccluder(set->occluders[i], set->projection) ? i : -1;
    // Unusable entries last, the rest by ascending largest w.
    const RyOccluder* occluders = set->occluders;
    // Two unusable entries compare as equal, which the sort needs for a consistent order. With
    // largest w 8 for index 1 and 5 for index 2, {-1, 1, 2, -1} becomes {2, 1, -1, -1}.
    std::stable_sort(set->order, set->order + count, [occluders](int32_t a, int32_t b) {
        if (a < 0 || b < 0)
            return b < 0 && a >= 0;
        return occluders[a].bounds[5] < occluders[b].bounds[5];
    });
    int32_t usable = 0;
    while (usable < count && set->order[usable] >= 0)
        ++usable;
    set->usable = usable;
    set->prepared = 1;
}

uint32_t RyOccluderTestBox(const RyOccluderSet* set, const float min[3], const float max[3], const float* world)
{
    if (!set || set->usable == 0 || !set->prepared)
        return 0;
    float combined[16];
    const float* m = set->projection;
    if (world) {
        // With row vectors the world matrix comes first, so the box goes from its own space to
        // world and then to clip.
        RyMtxMulFull(combined, world, set->projection);
        m = combined;
    }
    float corners[8][2];
    float box[4] = {1e30f, -1e30f, 1e30f, -1e30f};
    float wmin = 1e30f;
    for (int k = 0; k < 8; ++k) {
        // The three bits of k pick the corner: k = 5 takes max x, min y and max z.
        const Clip c = Project(m, (k & 1) ? max[0] : min[0], (k & 2) ? max[1] : min[1], (k & 4) ? max[2] : min[2]);
        if (!(c.w > 0.0f))
            return 0;
        corners[k][0] = c.x / c.w;
        corners[k][1] = c.y / c.w;
        box[0] = std::min(box[0], corners[k][0]), box[1] = std::max(box[1], corners[k][0]);
        box[2] = std::min(box[2], corners[k][1]), box[3] = std::max(box[3], corners[k][1]);
        wmin = std::min(wmin, c.w);
    }
    const int32_t entries = std::min(std::min(set->count, set->capacity), kMostTested);
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t index = set->order[i];
        if (index < 0)
            continue;
        const RyOccluder& o = set->occluders[index];
        // Later entries have an equal or larger w, so none of them can pass once this one fails.
        // With largest w 5, a box at 6 ends the search (5 > 4) and a box at 10 goes on.
        if (o.bounds[5] > wmin - kDepthMargin)
            return 0;
        // Rectangles that do not overlap rule out covering, which spares the edge test.
        if (box[0] > o.bounds[1] || box[2] > o.bounds[3] || o.bounds[0] > box[1] || o.bounds[2] > box[3])
            continue;
        if (Covers(o, corners))
            return 1;
    }
    return 0;
}
