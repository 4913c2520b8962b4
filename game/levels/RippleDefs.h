#pragma once

// The level's ripple kinds (a water effect and a force field), read from the
// "rippleeffects_start" ... "rippleeffects_end" blocks of its configuration
// text into the level's buffer; the character code starts ripples from them.

#include <cstdint>

struct RYMTL;
struct WorldInfo;

constexpr int32_t kRippleDefsMax = 2;
constexpr int32_t kRippleTextureName = 16; // 15 characters and the terminator

struct RippleDef {
    uint8_t startColour[4]; // three channels, then alpha
    uint8_t endColour[4];
    float life;
    float startRadius;
    float endRadius;
    char textureName[kRippleTextureName];
    RYMTL* material; // null until loaded, and when the texture is missing
};

// The material maker ("stuff\" + name; the engine's effect texture by default).
extern void (*gRippleDefsLoadMaterial)(const char* name, RYMTL** out, uint8_t** cursor, int32_t ignored);

// Taken at the world's cursor (aligned to 4, or the record's alignment when
// larger); nothing for an empty text; a block without a texture name is not kept and
// a third block is skipped whole.
void RippleDefs_Load(WorldInfo* world, const char* text);
void RippleDefs_Release(WorldInfo* world);
