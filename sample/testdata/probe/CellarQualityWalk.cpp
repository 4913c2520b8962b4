// The cellar's deferred lamp at each dynamic-light quality the device
// supports: after the cellar walk the walker stands outside the region, the
// forward lamp's shadow is switched off so that the crate's shadow is the
// deferred lamp's alone, and for each quality from the device's own down to
// 0 the view is read once with the shadows and once without, the camera
// still. The quality is switched between frames; the device's is given back
// at the end.
#include "sample/testdata/probe/Probe.h"

#include "game/levels/GameWorld.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/lights/EffectsManagerT.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rysettings.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

constexpr uint32_t kSteadyFrames = 3;

enum class Step { Start, Shadowed, ShadowedShot, Unshadowed, UnshadowedShot };
Step gStep = Step::Start;
uint32_t gFrom = 0;
uint32_t gSteady = 0;
int32_t gDeviceQuality = -1;
int32_t gQuality = -1;
int32_t gForwardMode = -1;
RyDynamicLight* gForwardLamp = nullptr;
float gLastViewProjection[16] = {};
// What the frame read back made of the lamps, told on the render thread as
// the frame ends (the main thread builds the next one meanwhile): the
// forward lamp's record has full lighting only at the deferred lights' own
// quality.
std::string gShotText;
std::atomic<bool> gShotTold{false};

void QualityShot()
{
    const RyRenderContext* context = PlayerViewContext();
    const int v = context ? int(context - ryRenderContexts) : -1;
    const RyLightRenderRecord* main = v >= 0 && v < 3 ? ryRenderFrame.views[v].mainDirectionalLight : nullptr;
    const int fullLighting = main ? int(main->fullLighting) : -1;
    TakeShot();
    char text[80];
    std::snprintf(text, sizeof text, "quality %d full lighting %d ", RyEngineSettings.dynamicLightQuality,
                  fullLighting);
    gShotText = text + CellarDeferredShadowText();
    gShotTold.store(true, std::memory_order_release);
}

// The cellar's lamp of each view class (0 forward, 1 deferred), null when it has none.
RyDynamicLight* LampOfClass(int32_t viewClass)
{
    const WorldInfo* world = gCurrentWorld;
    auto* m = dynamic_cast<DynamicLightManager*>(
        world && world->container ? LevelContainer_GetManager(world->container, kManagerDynamicLight) : nullptr);
    for (DynamicLightObject* o = m ? m->objects.First() : nullptr; o; o = CSListHeader<DynamicLightObject>::Next(o))
        if (o->light.viewClass == viewClass)
            return &o->light;
    return nullptr;
}

bool CameraStill()
{
    const RyRenderContext* context = PlayerViewContext();
    if (!context)
        return false;
    bool still = true;
    for (int i = 0; i < 16; ++i)
        still = still && std::fabs(context->viewProjection[i] - gLastViewProjection[i]) < 1e-3f;
    std::copy(context->viewProjection, context->viewProjection + 16, gLastViewProjection);
    return still;
}

// Whether a light record handed on for the player view carries a shadow.
bool ViewShadowed()
{
    const RyRenderContext* context = PlayerViewContext();
    const int v = context ? int(context - ryRenderContexts) : -1;
    bool shadowed = false;
    if (v >= 0 && v < 3)
        for (int32_t i = 0; i < ryRenderFrame.views[v].lightCount && i < RY_SNAPSHOT_LIGHTS_MAX; ++i)
            shadowed = shadowed || (ryRenderFrame.views[v].lights[i] && ryRenderFrame.views[v].lights[i]->shadow);
    return shadowed;
}

void Restore()
{
    ryShadowsOffWord = 0;
    if (gDeviceQuality >= 0)
        RyEngineSettings.dynamicLightQuality = gDeviceQuality;
    if (gForwardLamp && gForwardMode >= 0)
        gForwardLamp->shadowMode = gForwardMode;
}

std::string Name(const char* how)
{
    return "cellar deferred quality " + std::to_string(gQuality) + " " + how;
}

} // namespace

bool CellarQualityWalk(uint32_t in)
{
    const uint32_t at = in - gFrom;
    const auto step = [&](Step next) {
        gStep = next;
        gFrom = in;
        gSteady = 0;
    };
    switch (gStep) {
    case Step::Start: {
        gForwardLamp = LampOfClass(0);
        if (!gForwardLamp || !LampOfClass(1)) {
            Saw("cellar deferred qualities", "the cellar's lamps are not there");
            return true;
        }
        gDeviceQuality = RyEngineSettings.dynamicLightQuality;
        gForwardMode = gForwardLamp->shadowMode;
        gForwardLamp->shadowMode = 0; // it lights on, without its shadow
        gQuality = gDeviceQuality;
        char text[80];
        std::snprintf(text, sizeof text, "device %d", gDeviceQuality);
        Saw("cellar deferred qualities", text);
        RyEngineSettings.dynamicLightQuality = gQuality;
        step(Step::Shadowed);
        return false;
    }
    case Step::Shadowed:
    case Step::Unshadowed: {
        const bool with = gStep == Step::Shadowed;
        const bool still = CameraStill();
        gSteady = still && ViewShadowed() == with ? gSteady + 1 : 0;
        if (gSteady >= kSteadyFrames) {
            gShotTold.store(false);
            ryFrameEndCallback = QualityShot;
            step(with ? Step::ShadowedShot : Step::UnshadowedShot);
        } else if (at > 600) {
            Saw(Name(with ? "shadowed" : "unshadowed").c_str(), still ? "the shadow never changed" : "never still");
            Restore();
            return true;
        }
        return false;
    }
    case Step::ShadowedShot:
    case Step::UnshadowedShot: {
        if (!gShotTold.load(std::memory_order_acquire))
            return false;
        gShotTaken.store(false);
        const bool with = gStep == Step::ShadowedShot;
        Saw(Name(with ? "shadowed" : "unshadowed").c_str(), gShotText);
        if (with) {
            ryShadowsOffWord = 1;
            step(Step::Unshadowed);
            return false;
        }
        ryShadowsOffWord = 0;
        if (--gQuality < 0) {
            Restore();
            return true;
        }
        RyEngineSettings.dynamicLightQuality = gQuality;
        step(Step::Shadowed);
        return false;
    }
    }
    return true;
}

} // namespace probe
