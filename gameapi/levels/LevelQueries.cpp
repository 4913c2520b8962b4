/*
 * Moves positions along rail paths, blends their points and angles, sets a segment's length,
 * builds control-glyph texts, edits layer bits and bounds a particle emission. A rail call first
 * resolves its position to a usable path and does no path work when there is none.
 * RailPath_Advance walks from point to point by distance, then hands the new index and fraction to
 * RailPath_Interpolate, which derives the remaining values from them. Results go into memory the
 * caller passes, and nothing is kept between calls.
 */
#include "gameapi/levels/LevelQueries.h"

#include "ry2api/rycore/ryspline.h"

#include <cmath>
#include <cstring>

namespace {

// Gives null for a missing table, a path number outside it, or a path with no points or neither
// point source, so callers need one test before they read the path.
const RailPath* PathOf(const RailPathTable* table, const RailPosition* position)
{
    if (!table || !table->paths || !position || position->path == 255 || position->path >= table->count)
        return nullptr;
    const RailPath* path = &table->paths[position->path];
    return path->pointCount > 0 && (path->points || path->segments) ? path : nullptr;
}

// Point i of a path, with i kept inside the path.
void PointOf(const RailPath* path, int32_t i, float* out)
{
    const int32_t count = path->pointCount;
    if (i < 0)
        i = 0;
    if (i >= count)
        i = count - 1;
    // The spline wins when both sources are present. Without it, a one-point path reads the start
    // of segment 0.
    if (path->points) {
        std::memcpy(out, RySplineGetPoint(path->points, i), 3 * sizeof(float));
        return;
    }
    // The last point is the end of the segment before it.
    if (i > 0 && i == count - 1)
        std::memcpy(out, path->segments[i - 1].end, 3 * sizeof(float));
    else
        std::memcpy(out, path->segments[i].start, 3 * sizeof(float));
}

float Distance(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// With 4 points, index 3 is followed by 0 on a closed path and by 3 itself on an open one, which
// makes the step past the end zero long.
int32_t NextIndex(const RailPath* path, int32_t index)
{
    int32_t next = index + 1;
    if (next >= path->pointCount)
        next = path->loop ? 0 : path->pointCount - 1;
    return next;
}

// Turns the short way round, a full turn being 65536. From 32000 to -32000 the difference -64000
// becomes 1536, so half way is 32768, which wraps to -32768 in 16 bits.
int16_t LerpAngle(int16_t a0, int16_t a1, float fraction)
{
    int32_t difference = static_cast<int32_t>(a1) - static_cast<int32_t>(a0);
    if (difference > 32768)
        difference -= 65536;
    else if (difference < -32768)
        difference += 65536;
    const int32_t value = a0 + static_cast<int32_t>(static_cast<float>(difference) * fraction);
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

} // namespace

void RailPath_Interpolate(const RailPathTable* table, RailPosition* position)
{
    const RailPath* path = PathOf(table, position);
    if (!path)
        return;
    const int32_t i = position->index;
    const int32_t next = NextIndex(path, i);
    position->next = static_cast<int16_t>(next);
    float a[3], b[3];
    PointOf(path, i, a);
    PointOf(path, next, b);
    const float f = position->fraction;
    for (int k = 0; k < 3; ++k)
        position->interpolated[k] = a[k] + (b[k] - a[k]) * f;
    // A missing angle set is skipped, and its two entries in the position keep their earlier
    // values.
    const int16_t(*sets[2])[2] = {path->anglesA, path->anglesB};
    for (int s = 0; s < 2; ++s) {
        if (!sets[s] || i >= path->pointCount || next >= path->pointCount)
            continue;
        for (int k = 0; k < 2; ++k)
            position->angles[s * 2 + k] = LerpAngle(sets[s][i][k], sets[s][next][k], f);
    }
    position->pointPosition = static_cast<float>(i) + f;
    const float span = static_cast<float>(path->pointCount + (path->loop ? 1 : 0));
    position->progress = span > 0.0f ? position->pointPosition / span : 0.0f;
}

// Uses up d point by point, then blends inside the last segment. With points at x = 0, 4 and 8,
// going 5 on from x = 1 spends 3 to reach 4 and the other 2 to reach 6: index 1, fraction 0.5. The
// input is read in full before out gets its new values, so both may be the same object.
void RailPath_Advance(const RailPathTable* table, const RailPosition* in, float d, RailPosition* out)
{
    if (!in || !out)
        return;
    *out = *in;
    const RailPath* path = PathOf(table, in);
    if (!path || d == 0.0f || std::isnan(d))
        return;
    const bool forwards = d > 0.0f;
    d = std::fabs(d);
    const int32_t count = path->pointCount;
    int32_t index = in->index < 0 ? 0 : (in->index >= count ? count - 1 : in->index);
    float position[3];
    std::memcpy(position, in->position, sizeof position);
    bool ended = false;
    float seg = 0.0f;
    float target[3];
    // Bounded: each step passes a point, and the distance shrinks by the segment.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        const int32_t next = NextIndex(path, index);
        // Going backwards, the point to reach is the start of the current segment, so the index
        // drops only after that point is passed.
        PointOf(path, forwards ? next : index, target);
        seg = Distance(position, target);
        // Landing exactly on a point stops here without a step, so going forwards the old index
        // stays, with fraction 1.
        if (d <= seg)
            break;
        std::memcpy(position, target, sizeof position);
        d -= seg;
        if (forwards) {
            ++index;
            if (index >= count - (path->loop ? 0 : 1)) {
                if (path->loop) {
                    index = 0;
                } else {
                    index = count - 1;
                    // At the end of an open path the leftover distance is dropped, and the result
                    // sits on the end point with fraction 0.
                    ended = true;
                    break;
                }
            }
        } else {
            if (index == 0) {
                if (path->loop) {
                    index = count - 1;
                } else {
                    ended = true;
                    break;
                }
            } else {
                --index;
            }
        }
        if (seg == 0.0f && d > 0.0f && count <= 1) {
            ended = true;
            break;
        }
    }
    out->index = static_cast<int16_t>(index);
    out->fraction = 0.0f;
    if (!ended && seg > 0.0f && d > 0.0f) {
        for (int k = 0; k < 3; ++k)
            position[k] += (target[k] - position[k]) * (d / seg);
        float a[3], b[3];
        PointOf(path, index, a);
        PointOf(path, NextIndex(path, index), b);
        // The fraction is measured again from the segment's start, because the last step may have
        // begun in mid-segment or run backwards.
        const float whole = Distance(a, b);
        out->fraction = whole > 0.0f ? Distance(a, position) / whole : 0.0f;
    }
    std::memcpy(out->position, position, sizeof position);
    RailPath_Interpolate(table, out);
    // Taking the interpolated point puts the result on the path even when the input position lay
    // beside it.
    std::memcpy(out->position, out->interpolated, sizeof out->position);
}

void Segment_SetLength(float* a, float* b, float length)
{
    if (!a || !b)
        return;
    // Midpoint and direction are worked out before either end is overwritten. For x = 0 and 4 with
    // length 10 they are 2 and 1, giving -3 and 7. Two equal ends have no direction and both stay
    // at the midpoint.
    float c[3], u[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = (a[k] + b[k]) * 0.5f;
        u[k] = b[k] - a[k];
    }
    const float n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (float& x : u)
        x = n > 0.0f ? x / n : 0.0f;
    for (int k = 0; k < 3; ++k) {
        a[k] = c[k] - u[k] * length * 0.5f;
        b[k] = c[k] + u[k] * length * 0.5f;
    }
}

namespace {

// Writes one or two bytes without a terminator. Two bytes reach up to 0x7FF, enough for the codes
// used here: 0x531 becomes D4 B1.
int32_t PutUtf8(char* out, uint32_t code)
{
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
}

} // namespace

int32_t ControlGlyph_GetText(int32_t code, char* text)
{
    if (!text)
        return 0;
    text[0] = '\0';
    // A zero entry has no glyph, so codes 8 and 9 return 0 with an empty text.
    static const uint32_t kLow[12] = {0x531, 0x532, 0x533, 0x534, 0x535, 0x536,
                                      0x53D, 0x53E, 0,     0,     0x538, 0x537};
    static const uint32_t kHigh[4] = {0x53C, 0x53A, 0x539, 0x53B};
    uint32_t glyph = 0;
    if (code >= 0 && code <= 11)
        glyph = kLow[code];
    else if (code >= 128 && code <= 131)
        glyph = kHigh[code - 128];
    else if (code >= 256 && code <= 259) {
        int32_t n = 0;
        if (code == 256) {
            text[n++] = static_cast<char>(0xD5);
            text[n++] = 0x3F;
        } else {
            n = PutUtf8(text, 0x542 + static_cast<uint32_t>(code - 257));
        }
        text[n] = '\0';
        return n;
    } else {
        return code - 128;
    }
    if (!glyph)
        return 0;
    int32_t n = 0;
    // The glyph's two bytes stand between the marks, making a length of 6 and, with the
    // terminator, 7 bytes.
    text[n++] = '~';
    text[n++] = '0';
    n += PutUtf8(text + n, glyph);
    text[n++] = '~';
    text[n++] = '~';
    text[n] = '\0';
    return n;
}

void TriggerLayers_Apply(uint32_t setMask, uint32_t clearMask, uint32_t* layerWord)
{
    if (!layerWord)
        return;
    // Clearing comes after setting, so a bit in both masks ends up clear: word 1 with set 6 and
    // clear 4 gives 3.
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t b = 1u << bit;
        if (setMask & b)
            *layerWord |= b;
        if (clearMask & b)
            *layerWord &= ~b;
    }
}

void ParticleEmission_GetExtent(const ParticleEmissionTerms* terms, const float* matrix, float* min, float* max)
{
    if (!terms || !min || !max)
        return;
    float extent[3];
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(terms->direction[i]) * (terms->speed + terms->speedSpread) +
                    std::fabs(terms->velocity[i]) * terms->lifetime + terms->offset[i];
    float rotated[3] = {extent[0], extent[1], extent[2]};
    if (matrix) {
        for (int j = 0; j < 3; ++j)
            rotated[j] = extent[0] * matrix[0 * 4 + j] + extent[1] * matrix[1 * 4 + j] + extent[2] * matrix[2 * 4 + j];
    }
    // The box is symmetric until gravity stretches one side of it.
    for (int i = 0; i < 3; ++i) {
        const float e = std::fabs(rotated[i]) + 0.0001f * terms->particleSize + 0.2f;
        max[i] = e;
        min[i] = -e;
    }
    // Carries the sign of gravity: -2 over a lifetime of 3 gives -18, which lowers min[1] by 18
    // and leaves max[1] alone.
    const float fall = terms->gravity * terms->lifetime * terms->lifetime;
    if (terms->gravity > 0.0f)
        max[1] += fall;
    else if (terms->gravity < 0.0f)
        min[1] += fall;
}
