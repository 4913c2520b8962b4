#pragma once

// The shader manager as materials use it: the shader table with its reference
// counts and the request of a material's shader.

#include <cstdint>

struct RYMTLDESC;
struct RYMTL;

constexpr int32_t RY_SHADER_MAX_ID = 2000;

struct RyShaderEntry {
    int32_t id;             // 1 to 2000
    int32_t refs;
    uint32_t outputFlags;   // bit 1: writes colour target 1, bit 3: target 3
};

struct RyShaderTable {
    RyShaderEntry entries[RY_SHADER_MAX_ID + 1]; // by id; entry 0 unused
};
inline RyShaderTable ryShaderTable;

// The parameter semantic of the environment rotation matrix.
constexpr uint32_t RY_SEMANTIC_MTXENVROTATION = 107;

// The shader for a material description and request flags, with one
// reference added; null when none can be made.
RyShaderEntry* RyShaderRequest(RyShaderTable* table, const RYMTLDESC* desc, RYMTL* mtl, uint32_t flags);
// Whether the shader has a parameter of the semantic.
bool RyShaderHasSemantic(const RyShaderEntry* shader, uint32_t semantic);
