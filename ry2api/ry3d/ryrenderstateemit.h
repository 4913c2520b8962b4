#pragma once

// Render-state change encoding for draw submission: before a draw, one
// display-list command per component of the draw's render state that differs
// from the state last written, each pointing at a data block built once per
// render state in the frame memory.

#include "ry2api/ry3d/PC/ryuniforms_pc.h"

#include <cstdint>

struct RyRenderState;
struct RyDListSnapshot;
struct RYDLIST;

// Component opcodes, in the order they are compared.
enum : uint8_t {
    RY_RS_OP_LIGHTS = 148,
    RY_RS_OP_VIEW = 154,
    RY_RS_OP_FOG = 166,
    RY_RS_OP_OVERRIDE = 165,
    RY_RS_OP_FADE = 165,
    RY_RS_OP_WORD = 171,
    RY_RS_OP_TABLE = 169,
    RY_RS_OP_COLOURS = 177,
};

// The lights block.
struct RyRsLightsBlock {
    float lights[3][2][4];   // colour with 1.0, direction with 1.0
    float ambient[4];
    float brightness;        // 0.3 r + 0.59 g + 0.11 b of the largest channels
    uint32_t further[16];
    uint32_t words[3];
    // The same lights as the material shaders take them: the render thread
    // makes this the current light set for the draws after the command.
    // Directions are the world directions the setters were given (the
    // shaders light in world space); the shine matrix is the highlight's.
    RyObjectLightSet set;
};

// The fade block is the tint record the 165 handler uploads
// (RyTintRecord): a the fade's switch, b the bits of its alpha (1.0 while the
// fade is off), c, d, e its colour scales.

// The view block.
// The view command's operand: the render thread's camera record, field for
// field (its camera handler reads it as that record).
struct RyRsViewBlock {
    float projection[16];
    float view[16];
    float viewProjection[16];
    float inverseViewProjection[16];
    float viewportFractions[4]; // x, y, width, height
    float projectionParams[4];  // near, far, far - near, 1 / m22
    float inverseProjection[4]; // 1/m00, 1/m11, -m20/m00, -m21/m11
    float frustumParams[4];     // left, right - left, bottom, top - bottom at the near plane
    float position[4];          // the eye
};

// The state is never null (a null state stops with the assertion
// "local_state"); local is the state last written into list. Does nothing
// when the state ids match.
void RyRenderStateEmit(void* device, RyDListSnapshot* local, RyRenderState* local_state, RYDLIST* list);

// Forgets the blocks built so far (the frame memory they live in is reused);
// the frame's render-state reset calls it.
void RyRenderStateEmitReset();
