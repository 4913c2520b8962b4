/*
 * Runs the marker's per-frame animation, places its light, draws its model and sparkle, and prints
 * the debug page of tasks and doors. GuideMarker_Animate sets the phases, alpha and visible flag
 * that the light and draw functions read, and GuideMarker_UpdateLight sets the colour and switch
 * that GuideMarker_PlaceLight uses, so they belong in that order within a frame. The sparkle
 * target and light object are made on first need and kept in the GuideMarker until
 * GuideMarker_Release. Models and particles go through gGuideMarkerServices, where a null entry is
 * skipped.
 */
#include "game/levels/GuideMarker.h"

#include "game/progress/StoryYears.h"

#include "gameapi/ai/AIData.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelTable.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/ryviewhelpers.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Cycles per second of the four sparkle phases: one cycle takes 0.6, 1.8, 1.3 and 1.2 seconds, so
// they drift apart instead of repeating together.
const float kMarkerSparkleRates[4] = {1.6666666f, 0.5555556f, 0.7692308f, 0.8333333f};
const float kMarkerLightColour[3] = {0.4f, 0.95f, 0.4f};
namespace {

// The engine's default quick font, in 640 x 224 screen units.
void PrintQuick(float x, float y, float scale, uint32_t colour, const char* text)
{
    RyScreenCoordPush(4);
    RyQFntSetScale2D(nullptr, 1.0f, scale);
    RyQFntSetColour2D(nullptr, colour);
    RyQFntSetPosition2D(nullptr, x, y, 0);
    RyQFontPrint2D(nullptr, text);
    RyScreenCoordPop();
}

// A debug line in the world, colour 0xAARRGGBB.
void DrawLine(const float* a, const float* b, uint32_t colour) { RyDrawLine3D(a[0], a[1], a[2], b[0], b[1], b[2], colour); }

} // namespace

GuideMarkerServices gGuideMarkerServices;

// Both outputs stay untouched when false is returned.
bool GuideMarker_FirstPad(uint32_t* pressed, uint32_t* status)
{
    const RyPadRecord* r = gGamePads ? gGamePads[0].engineRecord : nullptr;
    if (!r)
        return false;
    *pressed = r->pressed;
    *status = r->flags;
    return true;
}
uint8_t gGuideDebugPage = 0;
uint8_t gGuideRenderSparkle = 1;
float gGuideDebugColumnOffset = 0.0f;

namespace {

constexpr float kEaseRate = 4.0f; // of the remaining distance per second
constexpr float kTwoPi = 6.2831853f;

// floor, not truncation, keeps negative input in range too: -0.25 becomes 0.75.
float Wrap(float v) { return v - std::floor(v); }
float Advance(float phase, float rate, float dt) { return Wrap(phase + rate * dt); }
// The cap makes a frame of 0.25 s or longer land on the target instead of overshooting. With dt
// 0.1, a value at 0 heading for 1 moves to 0.4.
float Ease(float v, float target, float dt) { return v + (target - v) * std::min(1.0f, kEaseRate * dt); }

// One line of the debug page in 640 x 224 screen units, colour 0xAARRGGBB,
// over a one-unit dark shadow.
void Line(float x, float y, float scale, uint32_t colour, const char* text)
{
    // The mask keeps the text's alpha and blackens the rest, so the shadow fades with its text. It
    // is printed first to lie underneath.
    PrintQuick(x + 1.0f, y + 1.0f, scale, colour & 0xFF000000u, text);
    PrintQuick(x, y, scale, colour, text);
}

} // namespace

void GuideMarker_Animate(GuideMarker* m, float dt, bool active, bool shown)
{
    if (!m)
        return;
    // Spin and pulse trade places: while active the marker turns and its pulse settles at 0.5,
    // otherwise it pulses and the spin settles. Resting at 0.5 matters, since GuideMarker_Matrix
    // adds another half turn and the marker then lines up with the character.
    m->spin = active ? Advance(m->spin, kMarkerSpinRate, dt) : Ease(m->spin, 0.5f, dt);
    m->pulse = active ? Ease(m->pulse, 0.5f, dt) : Advance(m->pulse, kMarkerPulseRate, dt);
    m->free = Advance(m->free, kMarkerFreeRate, dt);
    if (shown && active) {
        m->alpha = Ease(m->alpha, 1.0f, dt);
        for (int32_t i = 0; i < 4; ++i)
            m->sparkle[i] = Advance(m->sparkle[i], kMarkerSparkleRates[i], dt);
        if (gGuideMarkerServices.emitSparkle)
            gGuideMarkerServices.emitSparkle(kMarkerSparkleParticles);
    } else {
        // The phases ease straight back to 0 without wrapping, so 0.9 runs down through the middle
        // values.
        for (float& s : m->sparkle)
            s = Ease(s, 0.0f, dt);
        // Fading out is linear, from 1 to 0 in half a second, unlike the eased fade in.
        m->alpha = std::max(0.0f, m->alpha - 2.0f * dt);
    }
    m->visible = m->alpha >= kMarkerHideAlpha ? 1 : 0;
}

void GuideMarker_UpdateLight(GuideMarker* m, bool hasGuideCharacter)
{
    if (!m)
        return;
    float scale = m->alpha;
    // Both sines are 0 at phase 0.5, giving 0.8; the extremes are 0.6 and 1.0. Up to the threshold
    // the brightness is simply alpha.
    if (m->alpha > kMarkerLightAlpha)
        scale = 0.8f + 0.1f * std::sin(kTwoPi * m->spin) + 0.1f * std::sin(kTwoPi * m->pulse);
    for (int32_t i = 0; i < 3; ++i)
        m->light[i] = kMarkerLightColour[i] * scale;
    // This ignores alpha: a fully faded marker with a character keeps its light on, but with a
    // black colour.
    m->lightOn = hasGuideCharacter ? 1 : 0;
}

namespace {
void ReleaseLight(GuideMarker* m)
{
    // The object must be destroyed through the slot it was created in, so lightObject and
    // lightSlot always change together.
    if (m->lightObject)
        DynamicLights_DestroyObject(m->lightSlot, m->lightObject);
    m->lightObject = nullptr;
    m->lightSlot = -1;
}
} // namespace

void GuideMarker_PlaceLight(GuideMarker* m, int32_t sceneSlot, const float* at)
{
    if (!m)
        return;
    if (!m->lightOn || !at) {
        // The object is kept for reuse, just disabled.
        if (m->lightObject)
            m->lightObject->light.enabled = 0;
        return;
    }
    // A light belongs to one scene slot's list, so a change of slot gives up the old object before
    // a new one is made below.
    if (m->lightObject && m->lightSlot != sceneSlot)
        ReleaseLight(m);
    if (!m->lightObject) {
        m->lightObject = DynamicLights_CreatePointLight(sceneSlot);
        m->lightSlot = m->lightObject ? sceneSlot : -1;
    }
    DynamicLights_PlacePointLight(m->lightObject, at, kMarkerLightRadius, m->light);
}

void GuideMarker_Matrix(const float* characterMatrix, float spin, float out[16])
{
    // Spin 0 gives half a turn (c = -1, s = 0); spin 0.5 gives a full turn, which leaves the
    // character's own facing.
    const float angle = kTwoPi * (0.5f + spin);
    const float c = std::cos(angle), s = std::sin(angle);
    float turn[16];
    RyMtxSetIdentity(turn);
    turn[0] = c;
    turn[2] = -s;
    turn[8] = s;
    turn[10] = c;
    RyMtxMul(out, turn, characterMatrix);
}

void GuideMarker_Draw(GuideMarker* m, const CharacterInstance* guide)
{
    if (!m || !m->visible || !guide)
        return;
    float matrix[16];
    GuideMarker_Matrix(guide->model, m->spin, matrix);
    if (gGuideMarkerServices.drawMarker)
        gGuideMarkerServices.drawMarker(matrix, m->alpha);
    if (!gGuideRenderSparkle)
        return;
    // A failed creation leaves the pointer null, so the next draw tries again. The callback holds
    // m itself, so the marker must stay at the same address until it is released.
    if (!m->sparkleTarget) {
        m->sparkleTarget = RyRenderTargetCreate(1, kMarkerSparkleSize, kMarkerSparkleSize);
        RyRenderTargetSetCallback(m->sparkleTarget, GuideMarker_RenderSparkle, m);
    }
    RyRenderTargetDrawQuad(m->sparkleTarget, matrix, m->alpha, 0, 0);
}

void GuideMarker_RenderSparkle(void* owner)
{
    const auto* m = static_cast<const GuideMarker*>(owner);
    // Leaving here is before the camera is touched, so nothing needs restoring.
    if (!m || !gGuideMarkerServices.drawSparkle)
        return;
    RYCAMERA camera{};
    RYCAMERA saved{};
    std::memcpy(camera.world, RyMtxIdentity, sizeof camera.world);
    camera.aspect = kMarkerSparkleAspect;
    camera.nearDist = kMarkerSparkleNear;
    camera.farDist = kMarkerSparkleFar;
    RyViewSaveApply(&camera, &saved);
    gGuideMarkerServices.drawSparkle(m);
    // The caller goes on drawing with the frame's camera, so it has to be put back.
    RyViewRestore(&saved);
}

void GuideMarker_Release(GuideMarker* m)
{
    if (!m)
        return;
    RyRenderTargetRelease(m->sparkleTarget);
    // Cleared pointers allow a second release, and a later draw or placement makes new objects.
    m->sparkleTarget = nullptr;
    ReleaseLight(m);
}

void GuideManager_DebugInput(uint32_t pressed, uint32_t status)
{
    // The button must be newly pressed while the status bit is set, so holding it doesn't flicker
    // the page.
    if ((pressed & 0x1000u) && (status & 0x4u))
        gGuideDebugPage ^= 1;
    if (pressed & 0x8000u)
        gGuideDebugColumnOffset -= kGuideDebugColumnStep;
    if (pressed & 0x2000u)
        gGuideDebugColumnOffset += kGuideDebugColumnStep;
}

void GuideManager_DrawDebug(const GuideManager* guide, WorldInfo* world)
{
    if (!guide)
        return;
    AreaRecord* area = Guide_GetYearHubArea(world);
    Line(100.0f, 40.0f, 1.0f, 0xFFFFFFFFu, "---------------Tasks-------------");
    float y = 54.0f;
    for (int32_t i = 0; area && i < area->taskCount && i < kAreaTasks; ++i, y += 14.0f) {
        const AreaTask& t = area->tasks[i];
        uint32_t colour = 0xFF0000FFu;
        // The current task is tested before the done state, so a finished task that is still
        // current shows the current colours. Bit 9 of its guideFlags picks white.
        if (&t == guide->CurrentTask())
            colour = (t.guideFlags & (1u << 9)) ? 0xFFFFFFFFu : 0xFF007FFFu;
        else if (guide->IsDone(&t))
            colour = 0xFF00FF00u;
        Line(100.0f, y, 1.0f, colour, t.name);
    }
    // y continues below the last task: three tasks put this heading at 54 + 3 * 14 = 96.
    Line(100.0f, y, 1.0f, 0xFFFFFFFFu, "---------------Doors-------------");
    y += 14.0f;
    const DoorWebDoor* first = guide->Route().count ? guide->Route().doors[0] : nullptr;
    float x = 100.0f + gGuideDebugColumnOffset;
    for (int32_t list = 0; area && list < kDoorWebLists && list < area->levelCount; ++list) {
        // Levels without doors take no column, because x advances only after a drawn list.
        if (!guide->HasDoors(list) || guide->Doors(list).empty())
            continue;
        const int32_t level = area->levels[list];
        const char* name = gLevels && level >= 0 && level < gLevelCount ? gLevels[level].name : "?";
        Line(x, y, 0.8f, 0xFFFFFFFFu, name);
        float dy = y + 14.0f;
        for (const auto& door : guide->Doors(list)) {
            // The route's first door takes precedence over the colour for doors with a live gizmo;
            // the remaining doors are green.
            const uint32_t colour = door.get() == first ? 0xFF007FFFu : door->gizmo ? 0xFFFFFF00u : 0xFF00FF00u;
            Line(x, dy, 0.65f, colour, door->name);
            dy += 14.0f;
        }
        x += kGuideDebugColumnStep;
    }
    // Lines from the first player to the route's first door and to its marker point.
    const CharacterInstance* p1 = PlayerSlots[0];
    if (p1 && first && first->gizmo) {
        DrawLine(p1->position, first->gizmo->position, 0xFF007FFFu);
        float point[4];
        if (guide->GetDoorMarkerPosition(point, false))
            DrawLine(p1->position, point, 0xFFFFFF00u);
    }
    // The navigation path's links, end to end.
    for (const AStarItem* link : guide->PathLinks())
        DrawLine(link->min, link->max, 0xFF00FF00u);
}
