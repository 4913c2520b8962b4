/*
 * Turns a list of points into one textured ribbon. RyPrimCurveDrawWithMatrix opens a 2-D batch,
 * runs quadratic arcs between the midpoints of neighbouring points and hands each short piece to
 * RyPrimCurveSegment. That function keeps the latest edge in ryCurveSegment and joins it to the
 * new one with two triangles, so pieces must come in order and each result must be passed back as
 * the next state. What is left of the batch is filled with triangles of no area before it is
 * closed.
 */
#include "ry2api/ry3d/ryprimcurve_gen.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"

#include <cmath>
#include <cstring>

RyPrimCurveState ryPrimCurve;
RyCurveSegmentState ryCurveSegment;

namespace {

constexpr uint32_t kFormatBand = 38; // homogeneous position, colour (with normal), texture coordinates

void BandVertex(const float p[4], float u, float v, uint32_t colour, uint8_t normalByte)
{
    RyPrimContext& c = g_PrimContext[0];
    if (!c.format || !c.write) return;
    uint8_t* out = c.write;
    // The offset is multiplied by w because the position is still homogeneous: after the divide by
    // w it comes out as x / w * scale + offset.
    const float pos[4] = {p[0] * c.scaleX + p[3] * c.offsetX, p[1] * c.scaleY + p[3] * c.offsetY, p[2], p[3]};
    std::memcpy(out + c.format->position, pos, sizeof pos);
    // An offset of 0 in the format means the vertex has no such field.
    if (c.format->normal) {
        const uint32_t normal = uint32_t(normalByte) << 24;
        std::memcpy(out + c.format->normal, &normal, 4);
    }
    if (c.format->colour) std::memcpy(out + c.format->colour, &colour, 4);
    if (c.format->texcoord) {
        const float uv[2] = {u, v};
        std::memcpy(out + c.format->texcoord, uv, sizeof uv);
    }
    RyPrimVertexDone(0);
}

float InverseW(float w) { return w == 0.0f ? 0.0f : 1.0f / std::fabs(w); }

void Clip(float out[4], const float* p, const float* m)
{
    // Only x, y and z of a point are read; the fourth float is taken as 1, whatever the caller
    // stored there.
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    out[2] *= ryPrimCurve.depthScale;
}

float Distance(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

float RyPrimCurveAspect() { return RyGetScreenAspect(); }

// The new edge sits at a, the start of the piece, so each quad covers the piece before it. With
// state 0 there is no earlier edge, and the call only records one.
int32_t RyPrimCurveSegment(int32_t state, uint32_t context, const float a[4], const float b[4], float startWidth,
                           float endWidth, float band, float* v, int32_t lastPiece, float pieceLength, RYMTL* material,
                           uint32_t colour, float runningLength, float distance1, float distance2, float endParameter,
                           int32_t* vertexCount)
{
    (void)context, (void)material;
    RyCurveSegmentState& s = ryCurveSegment;
    const float dv = band != 0.0f ? pieceLength / band : 0.0f;
    const float ia = InverseW(a[3]), ib = InverseW(b[3]);
    // A skipped piece still moves v on by its length, so the texture keeps its place when the
    // ribbon resumes. Returning 0 makes the next piece start a new strip.
    if (a[2] <= 0.0f || b[2] <= 0.0f || pieceLength <= 0.0f) {
        *v += dv;
        return 0;
    }
    float dx = b[0] * ib - a[0] * ia, dy = b[1] * ib - a[1] * ia;
    if (dx == 0.0f && dy == 0.0f) {
        *v += dv;
        return 0;
    }
    float l = std::sqrt(dx * dx + dy * dy);
    dx /= l, dy /= l;
    // The side vector is the perpendicular of the screen direction. It is normalised again after
    // the aspect is applied, so the aspect turns the edge but does not change its width.
    float sx = -dy, sy = RyPrimCurveAspect() * dx;
    l = std::sqrt(sx * sx + sy * sy);
    sx /= l, sy /= l;
    float uPlus, uMinus;
    // The sign of sy picks the edge whose u is pulled in. With endParameter 0.5, a piece running
    // right (sy = 1) gets u 0.5 to 1, one running left (sy = -1) gets 0 to 0.5, and a vertical one
    // 0 to 1.
    if (sy <= 0.0f) {
        uMinus = sy * endParameter + 1.0f;
        uPlus = 0.0f;
    } else {
        uPlus = sy * endParameter;
        uMinus = 1.0f;
    }
    float w = std::fabs(startWidth + (endWidth - startWidth) * runningLength / distance2);
    const float* c = a;
    // The last piece puts its edge at b instead of a, since no later call would close the ribbon
    // there.
    if (lastPiece) {
        w = std::fabs(endWidth);
        *v += dv;
        c = b;
    }
    float plus[4] = {c[0] + sx * w, c[1] + sy * w, c[2], c[3]};
    float minus[4] = {c[0] - sx * w, c[1] - sy * w, c[2], c[3]};
    float vNow = *v;
    if (state) {
        // Fraction of the previous piece that lies within distance1. With distance1 = 1,
        // runningLength = 2 and a stored length of 2, f is 0.5 and the quad stops halfway.
        float f = (distance1 - (runningLength - s.length)) / s.length;
        if (f > 1.0f) f = 1.0f;
        // Written as a negated test so that a NaN is refused too. The stored edge and v stay as
        // they were.
        if (!(f >= 0.0f)) return 0;
        for (int i = 0; i < 4; ++i) {
            plus[i] = s.plus[i] + (plus[i] - s.plus[i]) * f;
            minus[i] = s.minus[i] + (minus[i] - s.minus[i]) * f;
        }
        vNow = s.v + (vNow - s.v) * f;
        *v = vNow;
        const uint32_t alpha = colour >> 24;
        const uint8_t nb = uint8_t(2 * alpha > 255 ? 255 : 2 * alpha);
        BandVertex(s.plus, s.uPlus, s.v, colour, nb);
        BandVertex(plus, uPlus, vNow, colour, nb);
        BandVertex(s.minus, s.uMinus, s.v, colour, nb);
        BandVertex(s.minus, s.uMinus, s.v, colour, nb);
        BandVertex(plus, uPlus, vNow, colour, nb);
        BandVertex(minus, uMinus, vNow, colour, nb);
        if (vertexCount) *vertexCount += 6;
    }
    std::memcpy(s.plus, plus, sizeof plus);
    std::memcpy(s.minus, minus, sizeof minus);
    s.length = pieceLength;
    s.uPlus = uPlus;
    s.uMinus = uMinus;
    s.v = vNow;
    *v = vNow + dv;
    // Both v values drop by 4 together, so the next quad keeps its v span: 3 to 4.5 becomes -1 to
    // 0.5.
    if (*v > 4.0f && !lastPiece) {
        *v -= 4.0f;
        s.v -= 4.0f;
    }
    return 1;
}

int32_t RyPrimCurveDraw(const float* points, int32_t count, int32_t pieces, float startWidth, float endWidth,
                        float band, RYMTL* material, uint32_t colour, float distance1, float distance2,
                        float endParameter)
{
    return RyPrimCurveDrawWithMatrix(ryFrameState.currentCamera.viewProj, ryPrimCurve.context, points, count, pieces,
                                     startWidth, endWidth, band, material, colour, distance1, distance2,
                                     endParameter);
}

int32_t RyPrimCurveDrawWithMatrix(const float* vp, uint32_t context, const float* P, int32_t count, int32_t pieces,
                                  float startWidth, float endWidth, float band, RYMTL* material, uint32_t colour,
                                  float distance1, float distance2, float endParameter)
{
    // Fewer than two points have no piece to draw.
    if (!P || !vp || count < 2) return 0;
    if (!(distance1 > 0.0f)) distance1 = 1e6f;
    if (!(distance2 > 0.0f)) distance2 = distance1;
    // Wireframe mode draws count - 1 separate lines and returns 0, although it has drawn.
    if (ryPrimCurve.wireframe) {
        RyPrimBegin(2, 1, ryPrimDefaultMaterial3D, nullptr, 0, 0, 0, nullptr);
        for (int32_t i = 1; i < count; ++i) {
            RyPrimVertex(0, P + 4 * (i - 1), 0);
            RyPrimVertex(0, P + 4 * i, 0);
        }
        RyPrimEnd(0);
        return 0;
    }
    if (pieces < 1) pieces = 1;
    RyPrimCoordModePush(1, 0);
    const int32_t half = ryScreenWidth / 2;
    if (half != 0) startWidth /= float(half), endWidth /= float(half);
    // An upper bound: 3 points and 3 pieces reserve 12 * 3 + 6 = 42 vertices, while at most (3 -
    // 2) * 3 + 1 = 4 quads, or 24 vertices, are emitted.
    const int32_t maxVerts = (count * 6 - 6) * pieces + 6;
    RyPrimBegin2D(0, kFormatBand, material, uint32_t(maxVerts), 0);
    const uint32_t stored = RyPrimColour(colour, g_PrimContext[0].halveColours);
    const float halfEnd = endParameter * 0.5f;

    float v = 0.0f;
    int32_t totalVerts = 0;
    int32_t state = 0;
    float running = 0.0f;
    auto mid = [&](int32_t i, float out[3]) {
        for (int c = 0; c < 3; ++c) out[c] = (P[4 * i + c] + P[4 * (i + 1) + c]) * 0.5f;
    };
    float a[4], b[4], m0[3];
    mid(0, m0);
    Clip(a, P, vp);
    Clip(b, m0, vp);
    float len = Distance(m0, P);
    state = RyPrimCurveSegment(state, context, a, b, startWidth, endWidth, band, &v, 0, len, material, stored, running,
                               distance1, distance2, halfEnd, &totalVerts);
    running = len;
    float previous[4];
    std::memcpy(previous, b, sizeof b);
    for (int32_t i = 1; i + 1 < count; ++i) {
        float mPrev[3], mNext[3], A[4], C[4], B[4];
        mid(i - 1, mPrev);
        mid(i, mNext);
        Clip(A, mPrev, vp);
        Clip(C, P + 4 * i, vp);
        Clip(B, mNext, vp);
        // Lengths are measured between the untransformed points, along the chord and not the arc,
        // so the distance limits do not depend on the camera.
        const float L = Distance(mNext, mPrev) / float(pieces);
        for (int32_t k = 1; k <= pieces; ++k) {
            // t runs down to exactly 0 at k = pieces, so the arc ends on B, where the next one
            // begins.
            const float t = 1.0f - float(k) / float(pieces);
            float q[4];
            for (int c = 0; c < 4; ++c) q[c] = t * t * A[c] + 2.0f * t * (1.0f - t) * C[c] + (1.0f - t) * (1.0f - t) * B[c];
            state = RyPrimCurveSegment(state, context, previous, q, startWidth, endWidth, band, &v, 0, L, material,
                                       stored, running, distance1, distance2, halfEnd, &totalVerts);
            running += L;
            std::memcpy(previous, q, sizeof q);
        }
    }
    float mLast[3], last[4];
    mid(count - 2, mLast);
    Clip(a, mLast, vp);
    Clip(last, P + 4 * (count - 1), vp);
    RyPrimCurveSegment(state, context, a, last, startWidth, endWidth, band, &v, 1, Distance(P + 4 * (count - 1), mLast),
                       material, stored, running, distance1, distance2, halfEnd, &totalVerts);

    RY_ASSERT_AT("ry3d/ryprimcurve_gen", totalVerts <= maxVerts);
    const float origin[4] = {0, 0, 0, 1};
    // Both counts are multiples of 6, so the padding forms whole triangles with all corners on one
    // point.
    for (int32_t n = totalVerts; n < maxVerts; ++n) BandVertex(origin, 0, 0, 0, 0);
    RyPrimEnd2D(0);
    RyPrimCoordModePop(0);
    return totalVerts > 0 ? 1 : 0;
}
