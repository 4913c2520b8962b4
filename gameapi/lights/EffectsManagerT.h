#pragma once

// The level's post-effect manager thing: each frame it blends the level's
// post-effect objects for the current camera into the current view's
// post-effect record, from which the render core activates the filters.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/lights/RyPostEffectsBlend.h"

#include <cstddef>
#include <cstdint>

// The pass codes the manager acts on.
constexpr int32_t kEffectsManagerUpdateCode = 23;
constexpr int32_t kEffectsManagerRenderCode = 5200;

class EffectsManagerT : public BaseThing {
public:
    EffectsManagerT() = default;
    ~EffectsManagerT() override = default;
    // Things live in engine memory: the deleting destructor gives the block
    // back to the global heap. A new that cannot be had yields null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    const char* GetName() const override { return "EffectsManager"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    // Blends the objects for the current camera and copies the result into
    // the current view's post-effect record.
    void ApplyPostEffects();
    // The render-time pass: the frame's blend into the view being drawn, and
    // its fog (or the fog override when one is set) into the engine's fog.
    void RenderPostEffects();

    // The level's post-effect objects (the post-effect manager's; at most 32
    // are read) and what the last blend made of them.
    const RyPostEffectSet* objects = nullptr;
    int32_t objectCount = 0;
    RyPostEffectSet blended;
    uint32_t blendedTypes = 0;
    // A fog block that replaces the blended one at render time (null: none),
    // and the fog the last render pass chose.
    const RYFOGPARAMS* fogOverride = nullptr;
    RYFOGPARAMS fog;
};
