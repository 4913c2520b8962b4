#include "gameapi/lights/EffectsManagerT.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <bit>

namespace {

RYVIEW* CurrentView()
{
    return ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? &ryViewTable[ryCurrentView] : nullptr;
}

// A type the blend did not reach leaves the view's block switched off.
template <class Block>
void Hand(Block& into, const Block& from, bool reached)
{
    if (reached)
        into = from;
    else
        into.head.enabled = 0;
}

// A ring block the blend reached sets the engine's ring-effect parameters,
// all but the glass scroll speed; otherwise they keep their values.
void HandRing(const RyRingEffectParams& from, bool reached)
{
    if (!reached || !from.head.enabled)
        return;
    RyRingEffectParams& engine = ryRingEffectParams;
    const RyPostEffectParam head = engine.head;
    const float scroll = engine.glassScrollSpeed;
    engine = from;
    engine.head = head;
    engine.glassScrollSpeed = scroll;
}

void CopyInto(RYVIEW& v, const RyPostEffectSet& s, uint32_t types)
{
    HandRing(s.ring, types & (1u << 5));
    Hand(v.bloom, s.bloom, types & (1u << 0));
    Hand(v.dof, s.dof, types & (1u << 1));
    Hand(v.exposure, s.exposure, types & (1u << 2));
    Hand(v.processColour, s.colour, types & (1u << 3));
    Hand(v.ssao, s.ssao, types & (1u << 4));
    Hand(v.lensFilter, s.lens, types & (1u << 7));
    Hand(v.motionBlur[0], s.motionBlur, types & (1u << 8));
    Hand(v.waterDistortion, s.water, types & (1u << 9));
}

} // namespace

void* EffectsManagerT::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, uint32_t(size), alignof(EffectsManagerT), nullptr);
}

void EffectsManagerT::operator delete(void* block)
{
    RyMemFree(0, block);
}

void EffectsManagerT::Update(ThingProcessData*, const int32_t* registration, int32_t)
{
    if (registration && *registration == kEffectsManagerUpdateCode)
        ApplyPostEffects();
}

void EffectsManagerT::Render(ThingRenderData*, const int32_t* registration, int32_t)
{
    if (registration && *registration == kEffectsManagerRenderCode)
        RenderPostEffects();
}

void EffectsManagerT::ApplyPostEffects()
{
    const float* world = ryFrameState.currentCamera.world;
    const float position[3] = {world[12], world[13], world[14]};
    blendedTypes = RyPostEffectsBlend(objects, objectCount, position, &blended);
    if (RYVIEW* v = CurrentView())
        CopyInto(*v, blended, blendedTypes);
}

void EffectsManagerT::RenderPostEffects()
{
    fog = fogOverride ? *fogOverride : blended.fog;
    // The chosen fog goes to the engine; without one the fog is zeroed.
    if (fog.head.enabled)
        RyRndrSetFog(fog.fogNear, fog.fogFar, fog.colour, 0, 0, 1, std::bit_cast<uint32_t>(fog.density),
                     std::bit_cast<uint32_t>(fog.height), std::bit_cast<uint32_t>(fog.multiplier));
    else
        RyRndrSetFog(0.0f, 0.0f, 0, 0, 0, 1, 0, 0, 0);
    if (RYVIEW* v = CurrentView())
        CopyInto(*v, blended, blendedTypes);
}
