#pragma once

// The framework's frame state: the main memory block, the pad records, the
// frame clock, the pass switches, the overlay thing and the post-effect set.

#include "gameapi/framework/BaseThing.h"
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>


// An overlay drawn over the game; its active byte selects it.
class FrameworkOverlay {
public:
    virtual ~FrameworkOverlay() = default;
    virtual void Slot1() {}
    virtual void Slot2() {}
    virtual void Update() {}
    virtual void Render() {}

    uint8_t active = 0;
};

class OverlaySystem : public BaseThing {
public:
    static constexpr int kSlotCount = 16;

    OverlaySystem() = default;
    const char* GetName() const override { return "OverlaySystem"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;

    FrameworkOverlay* overlays[kSlotCount] = {};
    void* cleared = nullptr;
    uint32_t colour = 0x8c8c8c8c;
    float halves[3] = {0.5f, 0.5f, 0.5f};
    uint32_t clearedWord = 0;
};

// The framework's post-effect parameter set, each record with its defaults.
struct FrameworkPostEffectSet {
    FrameworkPostEffectSet();

    uint32_t words[6] = {};
    uint32_t word1007 = 1007;
    RYEXPOSURECONTROLPARAMETERS exposure;
    RYPROCESSCOLOURPARAMETERS colour;
    RyBloomParameters bloom;
    RYDOFPARAMETERS dof[2];
    RYLENSFILTERPARAMETERS lens[2];
    RyRingEffectParams ring;
    RYFOGPARAMS fog;
    RYACCUMULATIONMOTIONBLURPARAMETERS motionBlur;
    RYWATERDISTORTIONPARAMETERS water[2];
    RYEXPOSURECONTROLPARAMETERS exposure2;
    // The second group.
    RYPROCESSCOLOURPARAMETERS colourB;
    RyBloomParameters bloomB;
    RYDOFPARAMETERS dofB;
    RyRingEffectParams ringB;
    RYFOGPARAMS fogB;
    RYLENSFILTERPARAMETERS lensB;
    RYACCUMULATIONMOTIONBLURPARAMETERS motionBlurB;
    RYWATERDISTORTIONPARAMETERS waterB;
};

struct FrameworkFrameState {
    // The main memory block (filled by the start-up).
    uint8_t* memoryStart = nullptr;
    uint8_t* memoryEnd = nullptr;
    uint8_t* memoryCurrent = nullptr;
    uint8_t** memoryStartField = nullptr;
    uint8_t** memoryEndField = nullptr;
    // The pad records of the four pads (the engine start fills them).
    void* pads[4] = {};
    float rawFrameTime = 0.0f;
    float timeScale = 1.0f;
    float frameTime = 0.0f;
    float totalTime = 0.0f;
    float unpausedTime = 0.0f;
    uint32_t frameCount = 0;
    uint32_t unpausedFrameCount = 0;
    float countdown = 0.0f;
    int32_t countdownRestore = 0;
    int32_t updateEnabled = 1;
    int32_t renderEnabled = 1;
    int32_t paused = 0;
    int32_t guiInput = 0;
    uint8_t timerResetRequest = 0;
    // Scene slots and their lock run while paused.
    uint8_t runWhilePaused = 0;
    // The engine render runs in the frame.
    uint8_t renderThings = 1;
    OverlaySystem overlay;
    FrameworkPostEffectSet postEffects;
    // The game's still screen is shown this frame.
    uint8_t stillScreenShown = 0;
};
