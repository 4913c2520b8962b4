// The cellar walk: the walker walks from the level's start into the region
// whose post effect takes the colour out of the picture, stands there, and
// walks back out; the frames read back at each stand show the effect only
// while the camera following the walker is inside the region. At each stand
// the probe also says what the frame made of the level's shadow lamp.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/lights/EffectsManagerT.h"
#include "gameapi/lights/PostEffectObjects.h"
#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rysettings.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace probe {
namespace {

// Where the walker stops: well inside the region (the camera following it
// then is within the region's inner radius too), and back near the start.
constexpr float kInsideZ = 13.0f;
constexpr float kOutsideZ = -4.0f;
// Probe frames a stand's state must have held before its frame is read, so
// that the frame read was recorded with that state.
constexpr uint32_t kSteadyFrames = 3;

enum class CellarStep { Request, Loading, Stand, Shot, Unshadowed, UnshadowedShot, Reshadowed, ReshadowedShot, WalkIn, WalkOut };
CellarStep gCellarStep = CellarStep::Request;
uint32_t gCellarFrom = 0;
int32_t gCellarLevel = -1;
uint32_t gSteady = 0;
int gStand = 0; // 0 outside, 1 inside, 2 outside again
uint32_t gPostRunsFrom = 0;
// Frames of the stand whose player view was handed to the render thread with
// its colour processing on.
uint32_t gColourFrames = 0;
bool gWantInside = false;

const char* const kStandNames[3] = {"cellar outside", "cellar inside", "cellar outside again"};
// At an outside stand the view is read without the lamp's shadow and then
// with it again, the camera still: the frame without it is kept here.
std::vector<uint32_t> gUnshadowedShot;
float gUnshadowedViewProjection[16] = {};
float gLastViewProjection[16] = {};

// Whether the player view's camera is where it was at the last call (to a
// thousandth in each term of its view projection), and where it is.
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

// The level's post effect manager and its first region.
const PostEffectManager* Regions()
{
    const WorldInfo* world = gCurrentWorld;
    return dynamic_cast<const PostEffectManager*>(
        world && world->container ? LevelContainer_GetManager(world->container, kManagerPostEffect) : nullptr);
}

// The weight of the level's region at the camera (0 outside, 1 within its inner radius).
float RegionWeightAtCamera()
{
    const PostEffectManager* m = Regions();
    const PostEffectObject* o = m ? m->objects.First() : nullptr;
    const float* camera = ryFrameState.currentCamera.world + 12;
    const float at[3] = {camera[0], camera[1], camera[2]};
    return o ? PostEffect_RecordWeight(o->record, at) : -1.0f;
}

// How coloured the lower part of the frame (the floor before the walker) is:
// its pixels whose largest and smallest channel differ by more than 40, the
// mean difference, and the mean brightness (red + green + blue). The rows end
// above the line where the interface shows its prompts over the picture.
std::string Colourfulness()
{
    int coloured = 0, pixels = 0;
    double sum = 0, bright = 0;
    for (UINT y = gShotHeight * 55 / 100; y < gShotHeight * 80 / 100; ++y)
        for (UINT x = 0; x < gShotWidth; ++x) {
            const uint32_t rgb = gShot[size_t(y) * gShotWidth + x];
            const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
            const int chroma = std::max({r, g, b}) - std::min({r, g, b});
            coloured += chroma > 40;
            sum += chroma;
            bright += r + g + b;
            ++pixels;
        }
    char text[120];
    std::snprintf(text, sizeof text, "coloured %d of %d chroma %.1f bright %.1f", coloured, pixels,
                  pixels ? sum / pixels : 0.0, pixels ? bright / pixels : 0.0);
    return text;
}

// The level's shadow lamp, null when the level has none.
RyDynamicLight* Lamp()
{
    const WorldInfo* world = gCurrentWorld;
    auto* m = dynamic_cast<DynamicLightManager*>(
        world && world->container ? LevelContainer_GetManager(world->container, kManagerDynamicLight) : nullptr);
    DynamicLightObject* o = m ? m->objects.First() : nullptr;
    return o ? &o->light : nullptr;
}

// What the last frame made of the lamp in the player's view: its shadow
// passes, the cascades made of them and how many of those have casters, and
// the forward light record the render thread was handed with its shadow byte.
std::string LampText()
{
    RyDynamicLight* l = Lamp();
    const RyRenderContext* context = PlayerViewContext();
    if (!l || !context)
        return l ? "no player view" : "none";
    const int v = int(context - ryRenderContexts);
    if (v < 0 || v >= 3)
        return "no player view";
    int casters = 0;
    for (int32_t k = 0; l->cascades[v] && k < l->cascadeListCounts[v]; ++k)
        casters += !l->cascades[v][k].casters[0].IsEmpty() || !l->cascades[v][k].casters[1].IsEmpty();
    const RyLightRenderRecord* r = ryRenderFrame.views[v].mainDirectionalLight;
    const RySettings& s = RyEngineSettings;
    char text[240];
    std::snprintf(text, sizeof text,
                  "shadows %d method %d quality %d type %d mode %d kind %d sets %u cascades %d with casters %d record %d "
                  "shadow %d",
                  s.shadowsEnabled, s.shadowMethod, s.dynamicLightQuality, l->type, l->shadowMode, l->shadowKind,
                  l->renderSetCounts[v], l->cascadeListCounts[v], casters, r ? 1 : 0, r ? int(r->shadow) : -1);
    return text;
}

// The level's light drawn by the deferred pass, null when it has none.
const RyDynamicLight* DeferredLamp()
{
    const WorldInfo* world = gCurrentWorld;
    auto* m = dynamic_cast<DynamicLightManager*>(
        world && world->container ? LevelContainer_GetManager(world->container, kManagerDynamicLight) : nullptr);
    for (DynamicLightObject* o = m ? m->objects.First() : nullptr; o; o = CSListHeader<DynamicLightObject>::Next(o))
        if (o->light.viewClass == 1)
            return &o->light;
    return nullptr;
}

// The mean red + green + blue of the frame read back about where a floor
// point lands through the view's projection; -1 out of the picture.
double FloorBrightness(float x, float z, const std::vector<uint32_t>& shot = gShot,
                       const float* viewProjection = gShotViewProjection)
{
    const float at[3] = {x, 0.0f, z};
    UINT px = 0, py = 0;
    if (!gShotHasView || shot.size() != size_t(gShotWidth) * gShotHeight ||
        !PixelOf(viewProjection, at, gShotWidth, gShotHeight, &px, &py) || px < 1 || py < 1 ||
        px + 1 >= gShotWidth || py + 1 >= gShotHeight)
        return -1.0;
    double sum = 0;
    for (UINT y = py - 1; y <= py + 1; ++y)
        for (UINT x0 = px - 1; x0 <= px + 1; ++x0) {
            const uint32_t rgb = shot[size_t(y) * gShotWidth + x0];
            sum += double((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
        }
    return sum / 9.0;
}

int Brightness(uint32_t rgb) { return int((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

// The frame read with the lamp's shadow beside the same view read without
// it: the pixels the shadow made darker or brighter (by more than 30 of
// red + green + blue), how far the camera moved between them (the largest
// change of a term of its view projection), and the floor in the crate's
// shadow and beside it in both frames.
std::string ShadowedAgainstUnshadowed()
{
    const std::vector<uint32_t>& lit = gUnshadowedShot;
    float moved = lit.size() == gShot.size() ? 0.0f : 1.0f;
    for (int i = 0; i < 16; ++i)
        moved = std::max(moved, std::fabs(gUnshadowedViewProjection[i] - gShotViewProjection[i]));
    int darker = 0, brighter = 0;
    for (size_t i = 0; lit.size() == gShot.size() && i < lit.size(); ++i) {
        const int d = Brightness(lit[i]) - Brightness(gShot[i]);
        darker += d > 30;
        brighter += d < -30;
    }
    char text[240];
    std::snprintf(text, sizeof text,
                  "camera moved %.4f darker %d brighter %d of %zu shade %.1f unshadowed %.1f beside %.1f %.1f %.1f "
                  "unshadowed %.1f %.1f %.1f",
                  moved, darker, brighter, lit.size(), FloorBrightness(-3.0f, 0.0f),
                  FloorBrightness(-3.0f, 0.0f, lit), FloorBrightness(-3.0f, 1.5f), FloorBrightness(-3.0f, -1.5f),
                  FloorBrightness(-1.75f, 0.0f), FloorBrightness(-3.0f, 1.5f, lit),
                  FloorBrightness(-3.0f, -1.5f, lit), FloorBrightness(-1.75f, 0.0f, lit));
    return text;
}

// What the frame made of the deferred lamp: the player view's listed light
// records and those that only cast shadows with their shadow, what the
// deferred filter counted, and the floor's brightness in the crate's shadow
// (it falls toward +x, from x -3.5 to -2.5 across the crate's width) and on
// the open floor beside it on three sides.
std::string DeferredShadowText()
{
    const RyRenderContext* context = PlayerViewContext();
    const int v = context ? int(context - ryRenderContexts) : -1;
    int listed = 0, shadowOnly = 0;
    if (v >= 0 && v < 3) {
        const RyViewSnapshot& snapshot = ryRenderFrame.views[v];
        for (int32_t i = 0; i < snapshot.lightCount && i < RY_SNAPSHOT_LIGHTS_MAX; ++i) {
            const RyLightRenderRecord* r = snapshot.lights[i];
            listed += r != nullptr;
            shadowOnly += r && !r->lightsScene && r->shadow;
        }
    }
    const RyDeferredFilter* filter = RyDeferredFilterGet();
    char text[240];
    std::snprintf(text, sizeof text,
                  "lamp %d listed %d shadow only %d filter %d shade %.1f beside %.1f %.1f %.1f",
                  DeferredLamp() ? 1 : 0, listed, shadowOnly, filter ? int(filter->shadowOnlyCount) : -1,
                  FloorBrightness(-3.0f, 0.0f), FloorBrightness(-3.0f, 1.5f), FloorBrightness(-3.0f, -1.5f),
                  FloorBrightness(-1.75f, 0.0f));
    return text;
}

} // namespace

std::string CellarDeferredShadowText() { return DeferredShadowText(); }

namespace {

// The stand's frame, read where it ends on the render thread with what the
// frame made of the deferred lamp: by the time the main thread looks, the
// filter may be in the next frame's pass.
std::string gStandDeferredText;
std::atomic<bool> gStandShotTold{false};

void StandShot()
{
    TakeShot();
    gStandDeferredText = DeferredShadowText();
    gStandShotTold.store(true, std::memory_order_release);
}

} // namespace

bool CellarWalk(uint32_t in)
{
    const uint32_t at = in - gCellarFrom;
    const auto step = [&](CellarStep next) {
        gCellarStep = next;
        gCellarFrom = in;
        gSteady = 0;
    };
    const CharacterInstance* c = PlayerSlots[0];
    if (gCellarStep == CellarStep::Stand || gCellarStep == CellarStep::Shot) {
        const RyRenderContext* context = PlayerViewContext();
        const int v = context ? int(context - ryRenderContexts) : -1;
        gColourFrames += v >= 0 && v < 3 && ryRenderFrame.views[v].settings.processColour.head.enabled;
    }
    switch (gCellarStep) {
    case CellarStep::Request:
        gCellarLevel = LevelIndex("cellar");
        if (gCellarLevel < 0) {
            Saw("cellar", "not in the level list");
            return true;
        }
        // The revisit walk leaves the arena for the cellar.
        if (!LevelPlaying(gCellarLevel))
            RequestLevel(gCellarLevel);
        step(CellarStep::Loading);
        return false;
    case CellarStep::Loading:
        if (LevelPlaying(gCellarLevel)) {
            const PostEffectManager* m = Regions();
            char text[128];
            std::snprintf(text, sizeof text, "regions %d player %s", m ? m->GetObjectCount() : -1,
                          PositionText(PlayerSlots[0]->position).c_str());
            Saw("cellar", text);
            gWantInside = false;
            gPostRunsFrom = ryPostFilterFrameCount;
            gColourFrames = 0;
            step(CellarStep::Stand);
        } else if (at > 1500) {
            Saw("cellar", "never played");
            return true;
        }
        return false;
    case CellarStep::Stand: {
        // The walker stands where it stopped; once the region's reach at the
        // camera has been what the stand wants for a few frames, a frame is read.
        if (!c) {
            Saw(kStandNames[gStand], "the player is gone");
            return true;
        }
        const float w = RegionWeightAtCamera();
        const bool reached = (gFrameworkPostEffects.regionKinds & PostEffectBit(kPostEffectColour)) != 0;
        const bool still = std::hypot(c->velocity[0], c->velocity[2]) < 0.05f;
        const bool wanted = gWantInside ? (w == 1.0f && reached) : (w == 0.0f && !reached);
        gSteady = wanted && still ? gSteady + 1 : 0;
        if (gSteady >= kSteadyFrames) {
            gShotTaken.store(false);
            gStandShotTold.store(false);
            ryFrameEndCallback = StandShot;
            step(CellarStep::Shot);
        } else if (at > 900) {
            char text[160];
            std::snprintf(text, sizeof text, "never settled: weight %.2f reached %d at %s camera %s", w,
                          reached ? 1 : 0, PositionText(c->position).c_str(),
                          PositionText(ryFrameState.currentCamera.world + 12).c_str());
            Saw(kStandNames[gStand], text);
            return true;
        }
        return false;
    }
    case CellarStep::Shot: {
        if (!gStandShotTold.load(std::memory_order_acquire))
            return false;
        char text[200];
        std::snprintf(text, sizeof text, "%s post runs %u colour frames %u weight %.2f at %s", Colourfulness().c_str(),
                      ryPostFilterFrameCount - gPostRunsFrom, gColourFrames, RegionWeightAtCamera(),
                      c ? PositionText(c->position).c_str() : "none");
        Saw(kStandNames[gStand], text);
        Saw((std::string(kStandNames[gStand]) + " lamp").c_str(), LampText());
        Saw((std::string(kStandNames[gStand]) + " deferred shadow").c_str(), gStandDeferredText);
        if (gStand != 1) {
            // Outside, the view is read again without the lamp's shadow, and
            // then with it once more.
            ryShadowsOffWord = 1;
            step(CellarStep::Unshadowed);
            return false;
        }
        ++gStand;
        Pad(0.0f, -1.0f, false);
        step(CellarStep::WalkOut);
        return false;
    }
    case CellarStep::Unshadowed:
    case CellarStep::Reshadowed: {
        // Once the view's frames have been handed on as wanted, the camera
        // still, for a few frames, a frame is read.
        const bool without = gCellarStep == CellarStep::Unshadowed;
        const bool still = CameraStill();
        gSteady = still && ViewShadowed() != without ? gSteady + 1 : 0;
        if (gSteady >= kSteadyFrames) {
            gShotTaken.store(false);
            ryFrameEndCallback = TakeShot;
            step(without ? CellarStep::UnshadowedShot : CellarStep::ReshadowedShot);
        } else if (at > 600) {
            ryShadowsOffWord = 0;
            Saw((std::string(kStandNames[gStand]) + " unshadowed").c_str(),
                without ? "the shadow stayed" : "the shadow never came back");
            return true;
        }
        return false;
    }
    case CellarStep::UnshadowedShot:
        if (!gShotTaken.load(std::memory_order_acquire))
            return false;
        gUnshadowedShot = gShot;
        std::copy(gShotViewProjection, gShotViewProjection + 16, gUnshadowedViewProjection);
        ryShadowsOffWord = 0;
        step(CellarStep::Reshadowed);
        return false;
    case CellarStep::ReshadowedShot:
        if (!gShotTaken.load(std::memory_order_acquire))
            return false;
        Saw((std::string(kStandNames[gStand]) + " unshadowed").c_str(), ShadowedAgainstUnshadowed());
        if (++gStand == 3)
            return true;
        Pad(0.0f, 1.0f, false);
        step(CellarStep::WalkIn);
        return false;
    case CellarStep::WalkIn:
    case CellarStep::WalkOut: {
        const bool inward = gCellarStep == CellarStep::WalkIn;
        if (c && (inward ? c->position[2] >= kInsideZ : c->position[2] <= kOutsideZ)) {
            Pad(0.0f, 0.0f, false);
            gWantInside = inward;
            gPostRunsFrom = ryPostFilterFrameCount;
            gColourFrames = 0;
            step(CellarStep::Stand);
        } else if (at > 900) {
            Pad(0.0f, 0.0f, false);
            Saw(kStandNames[gStand], std::string("never got there: ") + (c ? StateText(c) : "none"));
            return true;
        }
        return false;
    }
    }
    return true;
}

} // namespace probe
