#pragma once

// The level's post-effect thing. In its update pass it blends the level's
// post-effect regions at the camera into the framework's region sets; in
// its render pass it sets the engine fog, blends the regions again, chooses
// per kind between region, script and override sets (or blends two) into
// the post-filter parameters of the view being drawn, and decides whether
// the view's camera blur may keep its history.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/lights/RyPostEffectsBlend.h"
#include "ry2api/ry3d/ryview.h"

#include <cstddef>
#include <cstdint>

// The pass codes the manager acts on.
constexpr int32_t kEffectsManagerUpdateCode = 23;
constexpr int32_t kEffectsManagerRenderCode = 5200;

enum PostEffectKind : int32_t {
    kPostEffectBloom = 0,
    kPostEffectDof = 1,
    kPostEffectExposure = 2,
    kPostEffectColour = 3,
    kPostEffectSsao = 4,
    kPostEffectRing = 5,
    kPostEffectFog = 6,
    kPostEffectLens = 7,
    kPostEffectBlur = 8,
    kPostEffectWater = 9,
};
constexpr uint32_t PostEffectBit(PostEffectKind kind) { return 1u << kind; }

// The framework's post-effect state: the script weights and sets the game
// and the cut scenes write, the override sets (each acts for one render
// pass), the region sets of the last blend, and the frame values the camera
// blur reads.
struct FrameworkPostEffects {
    float exposureWeight = 0.0f, colourWeight = 0.0f, bloomWeight = 0.0f, dofWeight = 0.0f;
    float fogWeight = 0.0f, ringWeight = 0.0f, lensWeight = 0.0f, waterWeight = 0.0f;
    uint32_t regionKindMask = kRyPostEffectAllTypes;
    uint32_t regionKinds = 0;
    RYEXPOSURECONTROLPARAMETERS exposureScript;
    RYPROCESSCOLOURPARAMETERS colourScript;
    RyBloomParameters bloomScript;
    RYDOFPARAMETERS dofScript, dofOverride;
    RYLENSFILTERPARAMETERS lensScript, lensOverride;
    RyRingEffectParams ringScript;
    RYFOGPARAMS fogScript;
    RYACCUMULATIONMOTIONBLURPARAMETERS blurScript;
    RYWATERDISTORTIONPARAMETERS waterScript, waterOverride;
    RYEXPOSURECONTROLPARAMETERS exposureRegion;
    RYPROCESSCOLOURPARAMETERS colourRegion;
    RyBloomParameters bloomRegion;
    RYDOFPARAMETERS dofRegion;
    RyRingEffectParams ringRegion;
    RYFOGPARAMS fogRegion;
    RYLENSFILTERPARAMETERS lensRegion;
    RYACCUMULATIONMOTIONBLURPARAMETERS blurRegion;
    RYWATERDISTORTIONPARAMETERS waterRegion;
    uint8_t keepFocalPlane = 0; // the next render pass leaves dofRegion's focal plane
    // Set each frame by the game's world update, the split-screen set-up and
    // the cut-scene system.
    int32_t modeWord = 0;
    uint8_t splitScreen = 0;
    const void* cutscene = nullptr;
    uint8_t cutsceneHold = 0;
};
extern FrameworkPostEffects gFrameworkPostEffects;

// What the camera blur remembers per view and of the last two frames.
struct CameraBlurHistory {
    struct View {
        float position[3];
        float forward[3];
        const void* cutscene;
        float moveSq;
        float dot;
        uint8_t on;
    } views[RY_VIEW_COUNT];
    uint8_t modeWord[2];
    uint8_t splitScreen[2];
};
extern CameraBlurHistory gCameraBlurHistory;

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
};

// The region blend with the update pass's copies into the region sets.
void EffectsManagerT_UpdateRegionSets(EffectsManagerT* thing);
// The render pass: fog, the region blend again, every kind into the current
// view, the camera blur.
void EffectsManagerT_ApplyPostEffects(EffectsManagerT* thing);
