#pragma once

// Drawing render meshes: the vertex declaration and stream bindings with
// their cache, the draw call, the display-list handlers, the engine's blend
// modes and the per-draw alpha and depth state.

#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>

// The element bits the current pass draws; 1 is a position-only pass.
extern uint32_t m_vbMaskBits;
// The format whose declaration was set last and the mask it was set for.
extern RyMeshVertexFormat* ryMeshCurrentFormat;
extern uint32_t ryMeshCurrentFormatMask;
// The current morph pair is the render core's rySkinBlendWeights: two
// indices into a mesh's morph stream table, held as floats.

struct RyMeshStreamBinding {
    RyVertexBuffer* buffer;
    uint32_t offset;
    const RyVertexBufferData* storage;
};
extern RyMeshStreamBinding ryMeshStreamBindings[16];

// The display list's draw values, set before each draw command.
struct RyMeshDrawValues {
    float alpha = 1.0f;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t frame = 0;
    uint8_t suppress[2] = {};
    uint8_t colourDepthFlag = 0; // the colour command's depth flag
    uint8_t colourWritesOff = 0; // set while depth-only views are drawn
    uint32_t depthMode = 0;      // written by the per-draw state
    // Shader constant 57's cached alpha.
    uint8_t constantCacheOn = 1;
    uint8_t constantValid = 0;
    float constantAlpha = 0.0f;
};
extern RyMeshDrawValues ryMeshDrawValues;

// Declarations, stream bindings and draws RyRenderMeshDraw has asked the device for.
extern uint64_t ryMeshDeviceCalls;

// Forgets the current format, the morph pair and every stream binding.
void RyMeshDrawStateReset();
// Binds the mesh's declaration and streams and draws it once.
void RyRenderMeshDraw(RyRenderMesh* mesh, uint32_t frame);
// Display-list handlers: 179 and 181, and 147 (at full draw alpha).
void RyDListDrawRenderMesh(RyRenderMesh* mesh);
void RyDListDrawRenderMeshOpaque(RyRenderMesh* mesh);

void RySetBlendMode(uint32_t mode, uint32_t alphaRef);
inline void RyBlendModeSet(uint32_t mode, uint32_t alphaRef) { RySetBlendMode(mode, alphaRef); }
void RySetDrawAlphaState(float alpha, const float colour[4]);

// The per-draw material refresh: the set-material handler in force runs
// again for the current material. The draw handlers call it for a material
// whose draw flags have bit value 4.
void RyMtlRefreshForDraw();

// The shadow-map pass's set-material handler (opcode 128 of its handler
// table): the pair of ryShadowPassShaders by textured (0-3) or not (4-7),
// pass-flag bit value 2 (first two of each four) and the colour variant
// (even entries), the diffuse texture on stage 0 with the shadow-pass colour
// as pixel constant 65, opaque blending, colour writes only for the colour
// variant, stencil off and the material's cull mode. An untextured material
// without pass-flag bit value 2 draws positions only.
struct RYMTL;
struct RyShaderPair;
class RyDynamicLight;
extern RyShaderPair ryShadowPassShaders[8];
// 1: the shadow maps hold colours; the light whose shadow views are drawn
// (shadow method 3, a cube map, takes the colour variant too).
extern uint32_t ryColourShadowMapMode;
extern const RyDynamicLight* ryShadowPassLight;
void RyShadowPassSetMaterial(const RYMTL* material);
// Makes the eight pairs from the built-in shadow-pass programs; called once
// with the screen programs. Pairs whose programs fail stay empty.
void RyShadowPassShadersCreate();
