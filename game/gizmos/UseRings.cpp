/*
 * Builds a flat ring as a triangle list and sends it to the render core as one primitive.
 * Ring_Draw hands Ring_Vertices a stack buffer sized for a full turn, and begins no primitive when
 * the count comes back 0.
 */
#include "game/gizmos/UseRings.h"

#include "game/basics/GameAngles.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>

namespace {
constexpr float kInner = 0.85f;
} // namespace

int32_t Ring_Vertices(const float* centre, float radius, float fraction, float (*out)[3])
{
    // Written as a negated comparison so that a NaN radius or fraction is refused too.
    if (!centre || !(radius > 0.0f) || !(fraction > 0.0f))
        return 0;
    const float f = std::min(fraction, 1.0f);
    // Rounds up to whole segments: 0.01 gives 1.319, so 1, and a full turn gives 32.999, so 32,
    // which keeps within the caller's buffer.
    const int32_t segments = std::max(1, static_cast<int32_t>(kRingSegments * f + 0.999f));
    const float sweep = 65536.0f * f;
    int32_t n = 0;
    auto point = [&](int32_t edge, float scale) {
        const uint32_t a = static_cast<uint32_t>(sweep * static_cast<float>(edge) / static_cast<float>(segments));
        float* p = out[n++];
        p[0] = centre[0] + radius * scale * Angle_Sin16(a);
        p[1] = centre[1];
        p[2] = centre[2] + radius * scale * Angle_Cos16(a);
    };
    for (int32_t s = 0; s < segments; ++s) {
        point(s, kInner);
        point(s, 1.0f);
        point(s + 1, 1.0f);
        point(s, kInner);
        point(s + 1, 1.0f);
        point(s + 1, kInner);
    }
    return n;
}

void Ring_Draw(const float* centre, float radius, uint32_t colour, float fraction, CharacterInstance*)
{
    float points[6 * kRingSegments][3];
    const int32_t n = Ring_Vertices(centre, radius, fraction, points);
    if (n == 0)
        return;
    RyPrimBegin(0, RY_VERTEX_FORMAT_PC, nullptr, RyMtxIdentity, static_cast<uint32_t>(n), 0, 0, nullptr);
    for (int32_t i = 0; i < n; ++i)
        RyPrimVertex(0, points[i], colour);
    RyPrimEnd(0);
}
