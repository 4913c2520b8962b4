#pragma once

// The code of the deferred light and shadow programs, for the deferred
// filter's shader creation: per program set (0-4 = sets A-E, chosen by how
// the device stores scene and shadow depth and compares shadows) the 55
// entries of the light table, each a vertex and a pixel code block for
// RyShaderProgramCreate; and the luminance apply program. Entries of one
// vertex program share its code block.

#include <cstdint>

struct RyDeferredProgramCode {
    const uint32_t* vertexCode;
    const uint32_t* pixelCode;
};

constexpr int32_t RY_DEFERRED_PROGRAM_SETS = 5;
constexpr int32_t RY_DEFERRED_LIGHT_PROGRAMS = 55;

extern const RyDeferredProgramCode ryDeferredLightCode[RY_DEFERRED_PROGRAM_SETS][RY_DEFERRED_LIGHT_PROGRAMS];
extern const RyDeferredProgramCode ryDeferredApplyCode;
