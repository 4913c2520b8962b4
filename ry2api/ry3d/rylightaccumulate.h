// Owner: CV
#pragma once

// The accumulation routines of the three kinds of light-list entries: each
// adds the entry's contribution at the point to the three directional
// colours and the ambient colour; non-zero when the entry contributed.
//
// The entries' layouts are the engine's own, minimal ones; the rest of each
// 164-, 188- or 172-byte entry is reserved and zero. Every kind starts with a
// colour and an ambient share. An entry at attenuation a adds, per lane,
// colour × a × max(0, d_i · L) to colour i, d_i being the lighting basis and
// L the unit vector from the point towards the light, and colour × a × share
// to the ambient. An entry with a NaN or negative colour, a NaN share,
// position or direction, a zero direction, an outer radius not above the
// inner one or cone cosines out of order contributes nothing.

#include <cstdint>

// The lighting basis: three orthonormal directions that all rise at 1/sqrt(3).
constexpr float RY_LIGHT_BASIS[3][4] = {{0.8164966f, 0.57735026f, 0.0f, 0.0f},
                                        {-0.40824828f, 0.57735026f, -0.70710677f, 0.0f},
                                        {-0.40824828f, 0.57735026f, 0.70710677f, 0.0f}};

// First kind: a directional light, the same everywhere.
struct RyLightEntryDirectional {
    float colour[4];
    float ambientShare;
    float direction[3]; // the way the light travels
    uint8_t reserved[164 - 32];
};
static_assert(sizeof(RyLightEntryDirectional) == 164);

// Second kind: a point light, full within the inner radius and falling
// linearly to nothing at the outer one.
struct RyLightEntryPoint {
    float colour[4];
    float ambientShare;
    float position[3];
    float innerRadius;
    float outerRadius;
    uint8_t reserved[188 - 40];
};
static_assert(sizeof(RyLightEntryPoint) == 188);

// Third kind: a spot light, the point light's fall-off times a cone's: full
// within the inner cone, falling linearly to nothing at the outer cone (the
// cosines of their half-angles, inner above outer).
struct RyLightEntrySpot {
    float colour[4];
    float ambientShare;
    float position[3];
    float innerRadius;
    float outerRadius;
    float direction[3]; // the way the light points
    float cosInner;
    float cosOuter;
    uint8_t reserved[172 - 60];
};
static_assert(sizeof(RyLightEntrySpot) == 172);

int RyLightAccumulateFirst(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                           float* ambient);
int RyLightAccumulateSecond(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                            float* ambient);
int RyLightAccumulateThird(const void* entry, const float point[4], float* colour0, float* colour1, float* colour2,
                           float* ambient);
