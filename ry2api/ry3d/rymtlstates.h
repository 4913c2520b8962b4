#pragma once

// The depth, alpha-test and culling states a material asks for, sent through
// the render-state cache before the material draws.

#include "ry2api/ry3d/rymaterial.h"

#include <cstdint>

// The material's two alpha-test flag bytes: bit 3 of the first selects the
// fixed test (reference 128, greater or equal), bit 4 of the second the fixed
// test (reference 2, greater).
inline uint8_t RyMtlAlphaFlagByte(const RYMTL& m) { return m.bytes2[0]; }
inline uint8_t RyMtlAlphaFlagByte2(const RYMTL& m) { return m.bytes2[1]; }
inline uint32_t RyMtlAlphaRef(const RYMTL& m) { return m.stateB & RY_MTL_B_ALPHA_MASK; }
inline uint32_t RyMtlCullMode(const RYMTL& m) { return (m.stateA >> 20) & 3u; }

// Set together with a render-target mode other than 5, the alpha reference is
// scaled by 1.1 before clamping.
extern uint8_t ryAlphaRefScaling;
// Non-zero swaps clockwise and counter-clockwise culling.
extern int32_t ryCullReversal;
// The depth mode of the material applied last.
extern uint32_t ryCurrentDepthMode;

void RyMtlApplyDepthAlphaCull(const RYMTL* material);
