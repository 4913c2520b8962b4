#pragma once

// Render-target modes, the mode-5 texture target, colour slots, scissor,
// render-state presets, the full-screen draws and the packed sampler helpers.
// The post filters, the render core and the shadow passes switch targets and
// states through these; every device call goes through the state caches.
// Render thread only.

#include "Pellum/IUnknown.h"

#include <cstdint>

struct RyTexture;
struct RYDEVICE;
struct RYEFFECTSURFACE;
struct RyRenderMesh;

// The current mode (1 to 5; other values bind nothing) and, for mode 5, the
// bound colour and depth textures and level.
extern int32_t ryPassMode;
extern RyTexture* ryPass5Colour;
extern RyTexture* ryPass5Depth;
extern int32_t ryPass5Level;

// The output size of the current target and half of it (integer division).
struct RyTargetOutput {
    int32_t width;
    int32_t height;
    int32_t halfWidth;
    int32_t halfHeight;
    uint8_t scissorActive;
};
extern RyTargetOutput ryTargetOutput;

// Set when the second scene texture goes to slot 1 and the extra one to slot
// 3 (the default); clear swaps the two.
extern uint8_t ryMrtLayout;

// 1 scene colour and extra outputs; 2 colour plus extra; 3 colour alone; 4
// the back buffer. Records the mode and applies the viewport.
void RyRenderTargetModeSet(int32_t mode);
// The screen-sized scene targets; the back buffer alone when there is no
// scene colour texture.
void RySceneTargetsBind(RYDEVICE* context, bool colourOnly, bool withExtra);
// The device's colour surface alone, slots 1 to 3 cleared, the depth-stencil
// surface, the back-buffer size and a full viewport.
void RyBackBufferBind(RYDEVICE* context);
// Mode 5: level `level` (and cube face) of a colour texture, and a depth
// texture (types 105 and 114 bind their own surface, others the render core's
// depth surface, none unbinds). A null colour texture disables colour writes
// until a holder is bound to slot 0 again.
void RyRenderTargetSet(RyTexture* colour, RyTexture* depth, int32_t level, int32_t face);
// Binds or clears one colour slot; slot 0 also sets the output size and viewport.
void RyRenderTargetSlotSet(RYDEVICE* context, RYEFFECTSURFACE* holder, int32_t slot);
// The scissor rectangle from fractions of the current target.
void RyScissorSet(float x, float y, float width, float height);
// The pixel rectangle RyScissorSet sets (left, top, right, bottom).
void RyScissorRect(float x, float y, float width, float height, int32_t out[4]);
// Render-state presets 0, 1, 2 and 4; others change nothing.
void RyRenderStatePreset(int32_t preset);
// One triangle of the full-screen mesh, chosen by the size of a square viewport.
void RyScreenQuadDraw();
// The same with the current view's screen mesh while per-view meshes are in use.
void RyViewScreenQuadDraw();
// The triangle group a viewport of this size draws (0 to 12); -1 for a
// square of side 0, which draws nothing.
int32_t RyScreenQuadGroup(uint32_t width, uint32_t height);
// Clears every target drawn into since its last clear (alternate-frame
// multi-GPU systems, at frame start).
HRESULT RyStaleTargetsClear();
// Binds a texture record (or none) at a stage, with its packed sampler pair.
void RyTexBindStage(uint32_t stage, RyTexture* texture);

// Sampler states the device types leave unnamed.
constexpr uint32_t RY_SAMP_ADDRESSV = 2;
constexpr uint32_t RY_SAMP_ADDRESSW = 3;

// Packed sampler word fields.
enum : uint32_t {
    RY_SAMPLER_MAXMIP_SHIFT = 0,
    RY_SAMPLER_ADDRESSU_SHIFT = 8,
    RY_SAMPLER_ADDRESSV_SHIFT = 11,
    RY_SAMPLER_ADDRESSW_SHIFT = 14,
    RY_SAMPLER_MAGFILTER_SHIFT = 17,
    RY_SAMPLER_MINFILTER_SHIFT = 20,
    RY_SAMPLER_MIPFILTER_SHIFT = 23,
};
// The word with one 3-bit field replaced.
constexpr uint32_t RySamplerWordWith(uint32_t word, uint32_t shift, uint32_t value)
{
    return (word & ~(7u << shift)) | ((value & 7u) << shift);
}

// Sets the nine sampler states of a stage from a packed pair {word, border
// colour} and records the pair as the stage's applied one.
void RyTexApplySamplerState(uint32_t stage, const uint32_t pair[2]);
// Minification, magnification and mip filters and the mip bias of a stage
// from a material's filter mode (0 to 3) and the texture slot's bias.
void RyMtlApplySamplerState(uint32_t stage, uint32_t filterMode, float materialBias);
// The engine's global mip bias, added to every material bias.
extern float ryGlobalMipBias;
// The device's texture filter capabilities (D3DPTFILTERCAPS_*).
extern uint32_t ryTextureFilterCaps;
