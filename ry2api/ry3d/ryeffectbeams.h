#pragma once

// Effect beams: straight effect instances between two points, queued during
// the frame and drawn as camera-facing, segmented, jittered strips.

#include <cstdint>

struct RYMTL;

struct RyEffectInstance {
    float start[3];
    float end[3];
    float width;
    float segmentLength;
    float jitter;
    float taper;          // width multiplier reached at the end
    float taperDistance;  // world units before the end where tapering starts
    uint8_t kind;
    uint8_t fade;         // fade the alpha along the strip
    uint8_t spare[2];
    uint32_t colour;      // bits 0-7 red, 8-15 green, 16-23 blue, 24-31 alpha
    uint32_t seed;        // 16 bits; 0: no jitter
};

// A beam style: the material and its texture rectangle.
struct RyBeamStyle {
    RYMTL* material;
    float uEnd;
    float vA;
    float uStart;
    float vB;
};

constexpr int RY_EFFECT_INSTANCES = 64;

// The twin list: start, end, beam parameters and a kind 0-3 selecting the style.
struct RyEffectInstance2 {
    RyEffectInstance beam;
    uint32_t style;
    uint32_t words[2];
};

struct RyEffectBeamBlock {
    RyBeamStyle styles[4];
    RyEffectInstance records[RY_EFFECT_INSTANCES];
    int32_t count;
    int32_t savedCount;
    RyEffectInstance2 records2[RY_EFFECT_INSTANCES];
    int32_t count2;
    int32_t savedCount2;
    uint32_t frameCounter;
    // Set by the view loop while it works through the list: with bit 0 of
    // seedFlags set and the reference record seeded, a new record keeps the
    // seed its slot already holds.
    uint8_t seedFlags;
    int32_t referenceIndex;
};
extern RyEffectBeamBlock ryEffectBeams;

// The jitter generator shared with RyEffectInstanceAdd: s = (s * 9421 + 1) & 0xFFFF.
extern uint16_t ryEffectJitterState;

// Appends one instance (ignored when the list is full): end = start + offset,
// taper = end width / width, fade off, the next jitter seed; the generator
// moves seven steps per record, the first giving the seed.
void RyEffectInstanceAdd(uint8_t kind, float width, float segmentLength, float jitter, const float start[3],
                         const float offset[3], uint32_t colour, float endWidth, float taperDistance);

// One drawn quad: vertex 0 new left, 1 old left, 2 new right, 3 old right;
// positions in screen coordinates (-1 to 1) with the depth as z, before the
// primitive context's 2-D transform; colours before any halving.
struct RyBeamQuad {
    float position[4][3];
    uint32_t colour[4];   // 0xAARRGGBB
    uint32_t colour2[4];  // alpha min(255, 2 x alpha)
    float uv[4][2];
};

// The quads of one record under the view-projection matrix M for a surface
// of the given aspect (width / height), at most max of them; the count.
int32_t RyEffectBeamQuads(const RyEffectInstance* record, const RyBeamStyle* style, const float* M, float aspect,
                          RyBeamQuad* out, int32_t max);

// Draws the list once and empties it; with repeat set the list drawn last
// time is drawn again.
void RyEffectBeamsDraw(uint8_t repeat);
void RyEffectBeams2Draw(uint8_t repeat);
