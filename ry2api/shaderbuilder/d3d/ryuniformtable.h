#pragma once

// The engine's uniform table: one record per uniform id (0 to 148) with its
// names in each stage, type and size, stages and, for uniforms the generated
// source declares at an assigned register, the register in every shader. The
// shader builder fills it once, when it is constructed; render code then sets
// a uniform by id without knowing which shader is bound.

#include "ry2api/ry3d/ryshadermanager.h"

#include <cstdint>

struct RyUniformRecord {
    char vertexName[256]; // empty: the vertex stage does not know the uniform
    char pixelName[256];
    int32_t type;         // declaration type id
    int32_t arrayCount;   // -1 for a single value
    int32_t id;           // -1 for a record that describes no uniform
    char semantic[256];
    uint8_t fixed;        // 1: a fixed-register uniform, never bound per object
    int32_t registerCount;
    int32_t registersPerElement; // 1, 3 or 4
    int32_t scope;               // bit 0 vertex stage, bit 1 pixel stage
    int32_t vertexRegister;      // -1: none
    int32_t pixelRegister;       // -1: none
    int32_t updateClass;         // 0, 1 or 2
};

enum : int32_t {
    RY_UNIFORM_SCOPE_VERTEX = 1,
    RY_UNIFORM_SCOPE_PIXEL = 2,
};

extern RyUniformRecord ryUniformTable[RY_UNIFORM_COUNT];

// The record of a uniform id; null outside 0-148.
inline RyUniformRecord* RyUniformGet(uint32_t id) { return id < uint32_t(RY_UNIFORM_COUNT) ? &ryUniformTable[id] : nullptr; }
