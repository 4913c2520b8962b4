#pragma once

// Render-core materials and textures as the engine core uses them (quick fonts,
// texture animation). The render core owns the records.

#include <cstdint>

enum : uint8_t {
    RY_MTL_BLEND_FIXED = 1,
};
enum : uint32_t {
    RY_MTL_ATTR_ALPHA = 1u << 0,  // alpha test and blend for text
    RY_MTL_ATTR_FILTER = 1u << 1, // bilinear filtering
};

struct RyMaterial {
    float colour[4];          // colour factors
    float scale;
    uint8_t blend;
    uint8_t alpha;
    uint32_t attributes;
    int16_t textureId[4];     // texture layers 0-3
    int16_t textureIdCopy;    // kept with layer 0's id
    uint16_t params[5];       // 16-bit parameters written by texture animation
    float layerValues[4][2];  // per texture layer: first and second value
};

// The first of count materials from the engine's pool, reset to their defaults.
RyMaterial* RyMtlCreate(int count, uint8_t blend, int kind, int layer);
// Derives a material's render flags, blend class and shaders after its fields were set.
void RyMtlUpdate(RyMaterial* material);
// Reads the texture stored in the rest of an open engine file; its id, or -1.
int RyTexReadFile(void* unused, uint32_t fileHandle, int flags);
