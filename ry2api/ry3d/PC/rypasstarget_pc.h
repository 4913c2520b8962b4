#pragma once

// Pass targets, sampler pairs and the post-filter chain as the render core
// calls them.

#include "Pellum/IUnknown.h"

#include <cstdint>

struct RyTexture;
struct RyLightRenderRecord;

// Binds the colour and depth targets of a mode (1: colour targets 0-2 and
// depth target 3; 2: colour 0 and depth 3; 3: colour 0; 4: the back buffer;
// 5: the pass-5 texture), stores the mode in ryPassMode and applies the viewport.
void RySelectPassTarget(int32_t mode);
extern int32_t ryPassMode;
// The pass-5 target: colour and depth textures, level and face.
extern RyTexture* ryPass5Colour;
extern RyTexture* ryPass5Depth;
extern int32_t ryPass5Level;
// Binds the pass-5 target, sets the viewport fractions to (0, 0, 1, 1) and applies it.
void RyPass5TargetBind(RyTexture* colour, RyTexture* depth, int32_t level, int32_t face);
// Binds a texture (or null) as the colour target of a slot through an effect surface.
HRESULT RyBindSlotTarget(int32_t slot, RyTexture* texture, uint32_t word);
// Sets a stage's sampler states from a packed pair unless the stage's cached pair equals it.
void RySamplerPairApply(uint32_t stage, const uint32_t pair[2]);
// The filter set-up step run before (0) and after (4) the chain.
void RyPostFilterPhase(int32_t phase);
// Runs the enabled post filters in their fixed order.
void RyPostFiltersRun(bool lastToScreen);
// The shadow filter passes of a light, run before its shadow map is bound.
void RyShadowFilterPasses(const RyLightRenderRecord* light);
// The per-frame texture step on NVIDIA adapters with two or more processors.
HRESULT RyNvidiaFrameStep();

// The same services under the names the other Parts use.
inline void RyPostFilterPass(bool lastToScreen) { RyPostFiltersRun(lastToScreen); }
