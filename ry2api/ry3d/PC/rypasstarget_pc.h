#pragma once

// Pass targets, sampler pairs and the post-filter chain under the names the
// render core calls them by; each is one of the target-mode, sampler or
// post-filter routines.

#include "Pellum/IUnknown.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"

#include <cstdint>

struct RyTexture;
struct RyLightRenderRecord;

// Modes 1-4 through RyRenderTargetModeSet; mode 5 binds the mode-5 target again.
inline void RySelectPassTarget(int32_t mode) { RyRenderTargetModeSet(mode); }
inline void RyPass5TargetBind(RyTexture* colour, RyTexture* depth, int32_t level, int32_t face)
{
    RyRenderTargetSet(colour, depth, level, face);
}
// Binds a texture's level 0 (or nothing) to a colour slot through the render
// core's colour holder.
inline HRESULT RyBindSlotTarget(int32_t slot, RyTexture* texture, uint32_t)
{
    RYEFFECTSURFACE* holder = nullptr;
    if (texture) {
        holder = &ryEngineEffectSurfaces[0];
        RyEffectSurfaceSet(holder, texture, 0, 0, 0);
    }
    RyRenderTargetSlotSet(&ryDeviceRecord, holder, slot);
    return ryLastResult;
}
// Applies a stage's packed pair unless the stage's applied pair equals it.
inline void RySamplerPairApply(uint32_t stage, const uint32_t pair[2])
{
    if (stage >= RY_PACKED_SAMPLER_STAGES || ryDeviceCache.packedSamplers[stage][0] != pair[0] ||
        ryDeviceCache.packedSamplers[stage][1] != pair[1])
        RyTexApplySamplerState(stage, pair);
}
// The state set-up run before (0) and after (4) the filter chain.
inline void RyPostFilterPhase(int32_t phase) { RyRenderStatePreset(phase); }
inline void RyPostFilterPass(bool lastInChain) { RyPostFiltersRun(lastInChain); }
inline HRESULT RyNvidiaFrameStep() { return RyStaleTargetsClear(); }
// Other names of the same routines.
inline void RyFilterStatePreset(int32_t preset) { RyRenderStatePreset(preset); }
inline void RyPostSetTargets(RyTexture* colour, RyTexture* depth, int32_t level, int32_t face)
{
    RyRenderTargetSet(colour, depth, level, face);
}
inline void RyRenderModeSet(int32_t mode) { RyRenderTargetModeSet(mode); }

// The shadow filter passes of a light, run before its shadow map is bound.
void RyShadowFilterPasses(const RyLightRenderRecord* light);
