/*
 * Turns queued beams into strips of textured quads on screen and draws them. RyEffectInstanceAdd
 * fills the first queue in ryEffectBeams; the two draw functions each walk one queue, have
 * RyEffectBeamQuads clip, split and jitter a beam into quads, and pass these to DrawQuad. After
 * drawing, a queue's count is saved and set to zero, so that a repeat call can draw the same
 * records again before new ones overwrite them.
 */
#include "ry2api/ry3d/ryeffectbeams.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

RyEffectBeamBlock ryEffectBeams;
uint16_t ryEffectJitterState = 0;

namespace {

// A 16-bit linear congruential generator: 0 gives 1, and 1 gives 9422. It runs through all 65536
// values, 0 included, before it repeats.
uint16_t Step(uint16_t s)
{
    return static_cast<uint16_t>((uint32_t(s) * 9421u + 1u) & 0xFFFFu);
}

struct Vec4 {
    float x, y, z, w;
};

// Multiplies p as a row vector with w = 1, so the translation sits in m[12] to m[14].
Vec4 Transform(const float p[3], const float* m)
{
    return Vec4{p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14], p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15]};
}

void Lerp(float out[3], const float a[3], const float b[3], float t)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

float Distance(const float a[3], const float b[3])
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Width scale at screen depth w with R world units left to the end.
float WidthScale(float w, float R, const RyEffectInstance& r)
{
    float g = 1.0f / w;
    // Inside the taper distance the width blends towards taper times its normal size, and past the
    // end it stays there. With taper 0.5, taperDistance 10 and R 5, the scale is 0.75 / w.
    if (R < r.taperDistance) {
        if (R < 0.0f)
            g = g * r.taper;
        else if (r.taperDistance > 0.0f)
            g = g + (g * r.taper - g) * (r.taperDistance - R) / r.taperDistance;
    }
    return g;
}

uint32_t Argb(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    // Each channel is capped at 255 so that it cannot spill into its neighbour. Blue ends up in
    // the low byte, whereas a record's colour has red there.
    return (std::min(alpha, 255u) << 24) | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) |
           std::min(blue, 255u);
}

// Strips longer than this many segments are cut short, so a tiny segment
// length cannot make one record draw without end.
constexpr int32_t kMaxSegments = 256;

} // namespace

void RyEffectInstanceAdd(uint8_t kind, float width, float segmentLength, float jitter, const float start[3],
                         const float offset[3], uint32_t colour, float endWidth, float taperDistance)
{
    RyEffectBeamBlock& b = ryEffectBeams;
    // A beam that finds the queue full, or comes without a start or offset, is dropped silently.
    if (b.count < 0 || b.count >= RY_EFFECT_INSTANCES || !start || !offset)
        return;
    RyEffectInstance& r = b.records[b.count++];
    // The slot's old seed must be read before the record is cleared, because a beam that lands in
    // the same slot again may keep its jitter pattern.
    const uint32_t heldSeed = r.seed;
    std::memset(&r, 0, sizeof(r));
    for (int i = 0; i < 3; ++i) {
        r.start[i] = start[i];
        r.end[i] = start[i] + offset[i];
    }
    r.width = width;
    r.segmentLength = segmentLength;
    r.jitter = jitter;
    // The end width is stored as a ratio: width 4 and end width 1 give 0.25. A zero width takes 1
    // to avoid the division.
    r.taper = width != 0.0f ? endWidth / width : 1.0f;
    r.taperDistance = taperDistance;
    r.kind = kind;
    r.fade = 0;
    r.colour = colour;
    const bool reuse = (b.seedFlags & 1u) && b.referenceIndex >= 0 && b.referenceIndex < RY_EFFECT_INSTANCES &&
                       b.records[b.referenceIndex].seed != 0;
    if (reuse) {
        // A held seed of 0 gives a beam without jitter, as RyEffectBeamQuads skips the jitter for
        // it.
        r.seed = heldSeed;
    } else {
        ryEffectJitterState = Step(ryEffectJitterState);
        r.seed = ryEffectJitterState;
    }
    // Spaces the seeds apart. With neighbouring seeds, each beam would show the previous beam's
    // jitter moved along by just one segment.
    for (int i = 0; i < 6; ++i)
        ryEffectJitterState = Step(ryEffectJitterState);
}

// Returns the number of quads written to out, which must have room for max. The result is 0 for a
// beam that lies wholly nearer than w = 0.5, beyond one side of the screen, or has no length.
int32_t RyEffectBeamQuads(const RyEffectInstance* record, const RyBeamStyle* style, const float* M, float aspect,
                          RyBeamQuad* out, int32_t max)
{
    if (!record || !style || !M || !out || max <= 0)
        return 0;
    const RyEffectInstance& r = *record;
    Vec4 S = Transform(r.start, M);
    Vec4 E = Transform(r.end, M);
    if (S.w < 0.5f && E.w < 0.5f)
        return 0;

    uint32_t red = r.colour & 0xFF, green = (r.colour >> 8) & 0xFF, blue = (r.colour >> 16) & 0xFF;
    uint32_t alpha = r.colour >> 24;
    float start[3] = {r.start[0], r.start[1], r.start[2]};
    float end[3] = {r.end[0], r.end[1], r.end[2]};
    // Moves the start up to w = 0.5, which keeps the later divisions by w away from zero and
    // negative values. With S.w = -1.5 and E.w = 2.5, t is 0.5, so half the beam is cut off. The
    // divisor is positive because E.w is at least 0.5 here.
    if (S.w < 0.5f) {
        const float t = (0.5f - S.w) / (E.w - S.w);
        if (r.fade) {
            const float k = (E.w - 0.5f) / (E.w - S.w);
            red = uint32_t(float(red) * k);
            green = uint32_t(float(green) * k);
            blue = uint32_t(float(blue) * k);
            alpha = uint32_t(float(alpha) * k);
        }
        Lerp(start, r.start, r.end, t);
    }
    if (E.w < 0.5f) {
        const float t = (0.5f - E.w) / (S.w - E.w);
        if (r.fade) {
            const float k = (S.w - 0.5f) / (S.w - E.w);
            red = uint32_t(float(red) * k);
            green = uint32_t(float(green) * k);
            blue = uint32_t(float(blue) * k);
            alpha = uint32_t(float(alpha) * k);
        }
        Lerp(end, r.end, r.start, t);
    }
    // Measured to the record's own end, not the clipped one, so that clipping the far end does not
    // shift the taper.
    const float D = Distance(start, r.end);

    const Vec4 cs = Transform(start, M);
    const Vec4 ce = Transform(end, M);
    const float xS = cs.x / cs.w, yS = cs.y / cs.w, zS = cs.z / cs.w;
    const float xE = ce.x / ce.w, yE = ce.y / ce.w;
    // Only a beam with both ends beyond the same side is rejected; one that crosses the screen
    // from side to side has both ends outside and is still drawn.
    if ((xS < -1.0f && xE < -1.0f) || (xS > 1.0f && xE > 1.0f) || (yS < -1.0f && yE < -1.0f) ||
        (yS > 1.0f && yE > 1.0f))
        return 0;

    const float px = (yE - yS) * aspect, py = xS - xE;
    const float p2 = px * px + py * py;
    // When both ends project to the same point there is no direction to widen across, so the
    // offsets become 0 instead of dividing by zero.
    const float k = p2 > 0.0f ? 1.0f / std::sqrt(p2) : 0.0f;
    const float ox = r.width * aspect * px * k;
    const float oy = r.width * py * k;

    const float V[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    const float Lt2 = V[0] * V[0] + V[1] * V[1] + V[2] * V[2];
    if (!(Lt2 > 0.0f))
        return 0;
    const float Lt = std::sqrt(Lt2);

    // Jitter runs on a local copy of the seed, so a record gives the same shape each time it is
    // drawn.
    uint16_t state = static_cast<uint16_t>(r.seed & 0xFFFF);
    // The share of the clipped beam that one segment covers: a length of 10 with segments of 3
    // gives 0.3.
    float f = r.segmentLength / Lt;
    float j;
    // A segment length of 0 or less draws the beam as one segment.
    if (f > 1.0f || !(f > 0.0f)) {
        f = 1.0f;
        // Below any t, so a beam of one segment gets no jitter.
        j = -0.5f;
    } else {
        // Jitter stops 1.5 segments before the end, so the final edge always meets the beam's end.
        // With f = 0.3 the limit is 0.55: the edges at 0.3 and 0.6 move, those at 0.9 and 1 do
        // not.
        j = 1.0f - 1.5f * f;
    }

    auto Screen = [&](float x, float y, float z, float* outPos) {
        outPos[0] = x;
        outPos[1] = y;
        outPos[2] = z;
    };

    float g = WidthScale(cs.w, D, r);
    float oldLeft[3], oldRight[3];
    Screen(xS - ox * g, yS - oy * g, zS, oldLeft);
    Screen(xS + ox * g, yS + oy * g, zS, oldRight);

    float t = 0.0f;
    // The world length left at the far edge of the current segment. It can drop below zero on the
    // last one, where WidthScale then applies the full taper.
    float R = D - r.segmentLength;
    uint32_t prevAlpha = alpha;
    int32_t quads = 0;
    for (int32_t segment = 0; segment < kMaxSegments && quads < max; ++segment) {
        const float t2 = t + f;
        float next[3];
        uint32_t newAlpha;
        float u = style->uEnd;
        const bool last = !(t2 < 1.0f);
        if (!last) {
            for (int i = 0; i < 3; ++i)
                next[i] = start[i] + V[i] * t2;
            newAlpha = r.fade ? uint32_t(std::max(0.0f, (1.0f - t - f) * float(alpha))) : alpha;
        } else {
            // Uses the end itself, since start + V * t2 would overshoot it when the last segment
            // is a short one.
            std::memcpy(next, end, sizeof(next));
            newAlpha = r.fade ? 0 : alpha;
            // A short last segment shows only its share of the texture, so the picture is not
            // squeezed: with t = 0.9 and f = 0.3 it covers a third of the span.
            u = style->uStart + (style->uEnd - style->uStart) * (1.0f - t) / f;
        }
        const Vec4 P = Transform(next, M);
        const float x = P.x / P.w, y = P.y / P.w, z = P.z / P.w;
        g = WidthScale(P.w, R, r);
        float jx = 0.0f, jy = 0.0f;
        if (t < j && (r.seed & 0xFFFF) != 0) {
            state = Step(state);
            const float rnd = float(int32_t(state & 0xFF) - 128);
            // Both sides get the same shift along the width direction, so the strip moves sideways
            // without changing its width. A jitter of 0.01 and a random value of 100 move it by
            // one half-width.
            jx = ox * rnd * r.jitter * g;
            jy = oy * rnd * r.jitter * g;
        }
        float newLeft[3], newRight[3];
        Screen(x - ox * g + jx, y - oy * g + jy, z, newLeft);
        Screen(x + ox * g + jx, y + oy * g + jy, z, newRight);

        RyBeamQuad& q = out[quads++];
        std::memcpy(q.position[0], newLeft, sizeof(newLeft));
        std::memcpy(q.position[1], oldLeft, sizeof(oldLeft));
        std::memcpy(q.position[2], newRight, sizeof(newRight));
        std::memcpy(q.position[3], oldRight, sizeof(oldRight));
        const uint32_t cr = red, cg = green, cb = blue;
        const uint32_t alphas[4] = {newAlpha, prevAlpha, newAlpha, prevAlpha};
        for (int v = 0; v < 4; ++v) {
            q.colour[v] = Argb(cr, cg, cb, alphas[v]);
            // The second colour has twice the alpha, capped: 100 becomes 200 and 150 becomes 255.
            q.colour2[v] = Argb(cr, cg, cb, std::min(255u, 2 * alphas[v]));
        }
        q.uv[0][0] = u;
        q.uv[0][1] = style->vA;
        q.uv[1][0] = style->uStart;
        q.uv[1][1] = style->vA;
        q.uv[2][0] = u;
        q.uv[2][1] = style->vB;
        q.uv[3][0] = style->uStart;
        q.uv[3][1] = style->vB;

        // The next quad starts from exactly this edge, jitter included, so no gap opens between
        // segments.
        std::memcpy(oldLeft, newLeft, sizeof(oldLeft));
        std::memcpy(oldRight, newRight, sizeof(oldRight));
        if (last)
            break;
        R -= r.segmentLength;
        t = t2;
        prevAlpha = newAlpha;
    }
    return quads;
}

namespace {

constexpr uint32_t kBeamVertexFormat = 37;

// Red, green and blue halved, alpha kept.
uint32_t Halved(uint32_t argb)
{
    // The mask drops the bit that each channel's shift pushes into the one below: 0xFF804020
    // becomes 0xFF402010.
    return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu);
}

// One quad as a strip of its four vertices (new left, old left, new right,
// old right), in the beam vertex format: position, colour, the second colour
// in the normal word, texture coordinates. The batch's 2-D transform and
// intensity are those the context has once the batch is begun.
void DrawQuad(const RyBeamQuad& q, RYMTL* material)
{
    RyPrimBegin2D(RY_PRIM_TRIANGLESTRIP, kBeamVertexFormat, material, 4, 0);
    RyPrimContext& c = g_PrimContext[0];
    for (int v = 0; v < 4; ++v) {
        // Leaves the loop rather than the function, so the batch begun above is still ended.
        if (!c.format || !c.write)
            break;
        const float position[3] = {q.position[v][0] * c.scaleX + c.offsetX, q.position[v][1] * c.scaleY + c.offsetY,
                                   q.position[v][2]};
        const uint32_t colour = c.halveColours ? Halved(q.colour[v]) : q.colour[v];
        const uint32_t colour2 = c.halveColours ? Halved(q.colour2[v]) : q.colour2[v];
        std::memcpy(c.write + c.format->position, position, sizeof(position));
        // An offset of 0 means that the format lacks this element; the position is written without
        // such a test.
        if (c.format->colour)
            std::memcpy(c.write + c.format->colour, &colour, 4);
        if (c.format->normal)
            std::memcpy(c.write + c.format->normal, &colour2, 4);
        if (c.format->texcoord)
            std::memcpy(c.write + c.format->texcoord, q.uv[v], sizeof(q.uv[v]));
        RyPrimVertexDone(0);
    }
    RyPrimEnd2D(0);
}

} // namespace

void RyEffectBeamsDraw(uint8_t repeat)
{
    RyEffectBeamBlock& b = ryEffectBeams;
    // The records themselves survive a draw, so restoring the count is enough to show the same
    // beams again, as long as none were added in between.
    if (repeat)
        b.count = b.savedCount;
    b.count = std::clamp(b.count, 0, int32_t(RY_EFFECT_INSTANCES));
    const RyBeamStyle& style = b.styles[0];
    if (style.material && b.count > 0) {
        const uint16_t saved = ryEffectJitterState;
        const float* M = ryFrameState.currentCamera.viewProj;
        const float aspect = ryFrameState.surfaceHeight
                                 ? float(ryFrameState.surfaceWidth) / float(ryFrameState.surfaceHeight)
                                 : 1.0f;
        // One static buffer serves every beam in turn, so each beam's quads must be drawn before
        // the next beam is built, and the function must not be entered twice at once.
        static RyBeamQuad quads[kMaxSegments];
        for (int32_t i = 0; i < b.count; ++i) {
            const int32_t n = RyEffectBeamQuads(&b.records[i], &style, M, aspect, quads, kMaxSegments);
            for (int32_t q = 0; q < n; ++q)
                DrawQuad(quads[q], style.material);
        }
        ryEffectJitterState = saved;
    }
    // Runs even when there is no material, so undrawn beams do not pile up in the queue.
    b.savedCount = b.count;
    b.count = 0;
}

void RyEffectBeams2Draw(uint8_t repeat)
{
    RyEffectBeamBlock& b = ryEffectBeams;
    // The counter advances on first draws only; a repeat brings back the saved count instead.
    if (!repeat)
        ++b.frameCounter;
    else
        b.count2 = b.savedCount2;
    b.count2 = std::clamp(b.count2, 0, int32_t(RY_EFFECT_INSTANCES));
    if (b.styles[0].material && b.count2 > 0) {
        const uint16_t saved = ryEffectJitterState;
        const float* M = ryFrameState.currentCamera.screen;
        const float aspect = ryFrameState.surfaceHeight
                                 ? float(ryFrameState.surfaceWidth) / float(ryFrameState.surfaceHeight)
                                 : 1.0f;
        static RyBeamQuad quads[kMaxSegments];
        // The outer loop over kinds draws the beams grouped by style, and in queue order within a
        // style. A record whose style is 4 or more is not drawn.
        for (uint32_t kind = 0; kind < 4; ++kind)
            for (int32_t i = 0; i < b.count2; ++i) {
                if (b.records2[i].style != kind)
                    continue;
                const RyBeamStyle& style = b.styles[kind];
                const int32_t n = RyEffectBeamQuads(&b.records2[i].beam, &style, M, aspect, quads, kMaxSegments);
                // The record's style supplies just the texture coordinates; the material is that
                // of style 0 for all kinds, which is why only that one is tested above.
                for (int32_t q = 0; q < n; ++q)
                    DrawQuad(quads[q], b.styles[0].material);
            }
        ryEffectJitterState = saved;
    }
    b.savedCount2 = b.count2;
    b.count2 = 0;
}
