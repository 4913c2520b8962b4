/*
 * Produces the screen effects around the world draw: a frozen copy of the frame, letterbox bars,
 * moving fog colours, backdrop and fog-exclusion objects, along with menu input repeat and the
 * cursor clamp. A still is requested, captured once in one view and drawn only while it is ready;
 * the freeze decision sets the show flag separately, and both flags together mean that it is
 * showing. State is kept in file-level variables, which the update calls move by the frame time
 * and the draw calls read.
 */
#include "game/transitions/FrameFx.h"

#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/transitions/ScreenFade.h"
#include "game/transitions/StillScreenCapture.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/hud/StatusScreenRun.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/rysceneposts.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include <algorithm>
#include <iterator>

StillScreenState gStillScreen;
float gFreezeFade = 0.0f;
float gLetterboxAmount = 0.0f;
FogColours gFogColours;
MenuRepeatState gMenuRepeat[4];
float WorldFadeLevel = 1.0f;
float WorldFadeLevelTarget = 1.0f;

namespace {
FrameFxMaterials gMaterials;
} // namespace

FrameFxMaterials& FrameFx_Materials() { return gMaterials; }

namespace {

// Converts to 156 in the unsigned byte, the same bits as a signed -100.
constexpr uint8_t kStillLayer = static_cast<uint8_t>(-100);

// The fields the overlay attribute word sets: bits 8-13, 16-19 and 22-26.
// The cull field (bits 20-21) keeps creation's "none", so a full-screen quad
// is drawn whichever way it winds.
constexpr uint32_t kOverlayAttributeFields = 0x07CF3F00u;

RYMTL* OverlayMaterial(uint32_t field)
{
    // Listed like the engine's own 2-D overlay material: the immediate 2-D
    // list draws an unlisted material with none of its state.
    RYMTL* m = RyMtlCreateDefault(1);
    if (m) {
        // The listed fields are cleared before they are set, since an OR alone would leave bits
        // from creation mixed into them. Bits outside the mask survive.
        m->stateA = (m->stateA & ~kOverlayAttributeFields) | FrameFx_OverlayAttributes(field);
        // The render core derives the shading from the fields only when told;
        // without it the 2-D draw shades with another material's state.
        RyMtlUpdate(m);
    }
    return m;
}

} // namespace

// Only the low four bits of the field count, and they land in bits 8-11: 0x13 gives the same word
// as 3, 0x06C51300.
uint32_t FrameFx_OverlayAttributes(uint32_t field)
{
    // Bits 22, 23 and 26 set; bit 12; bits 16-17 and 18-19 at 1; bits 24-25 at 2.
    return (1u << 22) | (1u << 23) | (1u << 26) | (1u << 12) | (1u << 16) | (1u << 18) | (2u << 24) |
           ((field & 0xFu) << 8);
}

// May be called again: materials already made are kept, but the request, ready and show flags are
// cleared, so an earlier still must be captured anew.
void StillScreen_Create()
{
    if (!gStillScreen.materialA) {
        gStillScreen.materialA = RyMtlCreateDefault(1);
        if (RYMTL* a = gStillScreen.materialA) {
            a->layer = kStillLayer;
            a->colourScale = 1.0f;
            a->desc.flags[1] |= 1u << 5; // bit 5 of the second flag word
        }
    }
    if (!gStillScreen.materialB) {
        gStillScreen.materialB = RyMtlCreatePlain(1, kStillLayer);
        if (gStillScreen.materialB)
            gStillScreen.materialB->colourScale = 1.0f;
    }
    gStillScreen.requested = 0;
    gStillScreen.ready = 0;
    gStillScreen.show = 0;
}

void FrameFx_CreateOverlayMaterials()
{
    // A material whose creation failed stays null and is tried again at the next call.
    if (!gMaterials.edge)
        gMaterials.edge = OverlayMaterial(3);
    if (!gMaterials.gradient)
        gMaterials.gradient = OverlayMaterial(1);
    if (!gMaterials.plain)
        gMaterials.plain = OverlayMaterial(0);
    if (!gMaterials.fade) {
        gMaterials.fade = OverlayMaterial(1);
        if (gMaterials.fade)
            gMaterials.fade->colourScale = 1.0f;
    }
}

int32_t FrameFx_SplitScreenShown()
{
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    return split && VirtualSplitScreen_IsSplit(split) ? 1 : 0;
}
int32_t FrameFx_OneView() { return FrameFx_SplitScreenShown() ? 0 : 1; }

int32_t FrameFx_SpecialLevel()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // Tested before the comparisons, so that with no current level an unset gTitlesLevel, which is
    // null too, cannot match.
    if (!level)
        return 0;
    if (level == gTitlesLevel)
        return 1;
    return level == gStatusLevel ? 2 : 0;
}
int32_t FrameFx_AreaFlag1()
{
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    return area && (area->flags & 0x2u) ? 1 : 0;
}
int32_t FrameFx_LevelFlag24()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return level && (level->flags & (1u << 24)) ? 1 : 0;
}

namespace {

// Takes the rules in order and stops at the first that applies. The one-view test comes after the
// level and fade rules, so those can freeze a single view as well; a split screen that matches
// none of them is still frozen by the last line.
bool Frozen()
{
    const int32_t special = FrameFx_SpecialLevel();
    if (special == 2 && (FrameFx_AreaFlag1() || StatusScreen_GetMode() != 0))
        return true;
    if (special == 3)
        return true;
    if (FrameFx_LevelFlag24() && FrameFx_AreaFlag1())
        return true;
    // Both ends are left out: a world fully shown or fully hidden does not freeze by this rule,
    // one at 0.5 does.
    const float fade = WorldFadeLevel;
    if (fade > 0.0f && fade < 1.0f)
        return true;
    // The game keeps no front-end menu flag or menu frame counter: one view is not frozen.
    if (FrameFx_OneView())
        return false;
    // No freeze-veto hook is installed.
    return true;
}

} // namespace

// A negative time counts as zero, and min and max stop the level on its target: 0.9 moving towards
// 1.0 by 0.25 ends at 1.0, not 1.15.
void WorldFade_Update(float dt)
{
    const float step = dt > 0.0f ? dt : 0.0f;
    if (WorldFadeLevel < WorldFadeLevelTarget)
        WorldFadeLevel = std::min(WorldFadeLevelTarget, WorldFadeLevel + step);
    else
        WorldFadeLevel = std::max(WorldFadeLevelTarget, WorldFadeLevel - step);
}

void FrameFx_UpdateFreeze()
{
    // With forceClear set the freeze rules are not evaluated at all and the flag becomes 0.
    gStillScreen.show = !gStillScreen.forceClear && Frozen() ? 1 : 0;
}

void StillScreen_Request(int32_t on)
{
    // No capture is taken in split screen, so a ready still dropped here could not be replaced
    // until one view returns.
    if (on && FrameFx_SplitScreenShown() && gStillScreen.ready)
        return;
    gStillScreen.requested = on ? 1 : 0;
    // Cleared even when on is 0, so withdrawing a request also drops the still.
    gStillScreen.ready = 0;
}

int32_t StillScreen_IsRequested() { return gStillScreen.requested; }
int32_t StillScreen_IsShowing() { return gStillScreen.show && gStillScreen.ready ? 1 : 0; }

void StillScreen_StoreState()
{
    if (gGameFramework)
        gGameFramework->frame.stillScreenShown = static_cast<uint8_t>(StillScreen_IsShowing());
}

RYMTL* StillScreen_GetMaterial() { return gStillScreen.materialB; }

void StillScreen_Capture()
{
    // In split screen the request is left pending and is taken in the first one-view frame that
    // gets here.
    if (!FrameFx_OneView() || !gStillScreen.requested)
        return;
    // Cleared before the copy is tried, so a failed copy is not repeated every frame; it takes a
    // new request to try again.
    gStillScreen.requested = 0;
    // Without a copy of the frame (no render device) nothing is ready, and
    // the still kinds draw none of it.
    if (!StillScreen_CaptureFrame())
        return;
    gStillScreen.ready = 1;
    // The fade starts from 0 for the new picture, and only once a copy has succeeded.
    gFreezeFade = 0.0f;
}

// No view clear is given for the still screen: the still picture covers the view.
void StillScreen_ClearView() {}

void StillScreen_SetOpacity(float opacity)
{
    // The still drawn in layers is material B's.
    if (gStillScreen.materialB)
        gStillScreen.materialB->colourScale = opacity;
}

void StillScreen_DrawFullView(int32_t clear)
{
    if (clear)
        StillScreen_ClearView();
    if (!gStillScreen.ready)
        return;
    const float fade = WorldFadeLevel;
    // Alpha runs up to 0x80: a fade of 0.5 gives 64, and 1.0 or more takes 0x80 directly.
    const uint32_t alpha = fade < 1.0f ? static_cast<uint32_t>(static_cast<int32_t>(fade * 128.0f)) : 0x80u;
    // With tint set only the low colour byte is kept and the other two channels are 0.
    const uint32_t colour = gStillScreen.tint ? ((alpha << 24) | 0x80u) : ((alpha << 24) | 0x808080u);
    const uint32_t c[4] = {colour, colour, colour, colour};
    // The texture covers the whole view exactly.
    RyDrawRectGradientUV(0, 0, 10240, 3584, 0.0f, 0.0f, 1.0f, 1.0f, c, gStillScreen.materialA);
}

// Draws a solid rectangle that grows with the level, plus a strip along its moving edge whose
// corners run from opaque to clear, which softens the wipe. The same fraction gives the screen
// position and the texture coordinate, so the picture is uncovered in place instead of travelling
// with the edge.
void StillScreen_DrawSlide()
{
    FadeBase* t = gScreenFadeCurrent;
    if (!t || !gStillScreen.ready)
        return;
    auto draw = RyDrawRectGradientUV;
    RYMTL* m = gStillScreen.materialB;
    constexpr int32_t kX = -32, kY = -12, kW = 10260, kH = 3592;
    constexpr uint32_t kOpaque = 0x80808080u, kClear = 0x00808080u;
    const uint32_t full[4] = {kOpaque, kOpaque, kOpaque, kOpaque};
    const float t1 = 1.0f - t->level, t2 = t->level;
    switch (t->variant) {
    // At level 0.25, t1 is 0.75 and x is 7695: the solid part runs from 7695 to 10260, and the
    // strip takes the 1026 before it, a tenth of the width.
    case 1: {
        const int32_t x = static_cast<int32_t>(t1 * kW);
        const uint32_t c[4] = {kClear, kOpaque, kOpaque, kClear};
        draw(x - 1026, kY, 1026, kH, t1 - 0.1f, 0.0f, t1, 1.0f, c, m);
        draw(x, kY, kW - x, kH, t1, 0.0f, 1.0f, 1.0f, full, m);
        break;
    }
    // The mirror of case 1: the solid part grows from the low x side and the strip runs to clear
    // beyond it.
    case 2: {
        const int32_t x = static_cast<int32_t>(t2 * kW);
        const uint32_t c[4] = {kOpaque, kClear, kClear, kOpaque};
        draw(x - 32, kY, 1026, kH, t2, 0.0f, t2 + 0.1f, 1.0f, c, m);
        draw(kX, kY, x, kH, 0.0f, 0.0f, t2, 1.0f, full, m);
        break;
    }
    // The same wipe along y: the solid part runs from y to the end of the height, and the strip
    // before it is 359, about a tenth of 3592.
    case 4: {
        const int32_t y = static_cast<int32_t>(t1 * kH);
        const uint32_t c[4] = {kClear, kClear, kOpaque, kOpaque};
        draw(kX, y - 359, kW, 359, 0.0f, t1 - 0.1f, 1.0f, t1, c, m);
        draw(kX, y, kW, kH - y, 0.0f, t1, 1.0f, 1.0f, full, m);
        break;
    }
    // The mirror of case 4, growing from the low y side.
    case 8: {
        const int32_t y = static_cast<int32_t>(t2 * kH);
        const uint32_t c[4] = {kOpaque, kOpaque, kClear, kClear};
        draw(kX, y - 12, kW, 359, 0.0f, t2, 1.0f, t2 + 0.1f, c, m);
        draw(kX, kY, kW, y, 0.0f, 0.0f, 1.0f, t2, full, m);
        break;
    }
    // Any other variant covers the whole view with no moving edge, whatever the level.
    default:
        draw(kX, kY, kW, kH, 0.0f, 0.0f, 1.0f, 1.0f, full, m);
        break;
    }
}

void FrameFx_UpdateFreezeFade(int32_t captureHold)
{
    if (captureHold || gStillScreen.forceClear)
        return;
    const float step = 2.0f * Game_FrameTime;
    if (FrameFx_OneView() && !gStillScreen.show)
        gFreezeFade = std::max(0.0f, gFreezeFade - step);
    else
        gFreezeFade = std::min(1.0f, gFreezeFade + step);
}

// The amount runs through a quarter turn of the sine, so the bars slow down as they reach full
// height. At 0.5 the angle is 8192 and the sine 0.7071; with a fraction of 0.125 the full 452
// becomes 319.
int32_t FrameFx_LetterboxHeight(float amount, float fraction, int32_t wide)
{
    float f = fraction;
    // Shrinks the fraction for the wide form: 0.21631205 becomes about 0.122, while 0.125 becomes
    // 0 and is lifted by the floor of 0.02 below to a full height of 72.
    if (wide)
        f = (4.0f * f - 0.5f) / 3.0f;
    const float s = Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(amount * 16384.0f)));
    return static_cast<int32_t>(std::max(f, 0.02f) * 3616.0f * s);
}

float FrameFx_LetterboxFraction(const LevelCutscene* running, const LevelCutsceneSet* list)
{
    // The super-wide cutscenes take the taller bars; with none running, a
    // level whose only cutscene is super wide keeps them between its shots.
    const LevelCutscene* wide = running;
    // The list is consulted only when nothing runs, so a running cutscene decides alone.
    if (!wide && list && list->count == 1 && list->objects)
        wide = list->objects[0];
    return wide && (wide->flags & kCutsceneSuperWidescreen) ? 0.21631205f : 0.125f;
}

void FrameFx_DrawLetterbox(int32_t wide)
{
    const LevelCutscene* running = gCutscenes.current;
    if (FrameFx_SpecialLevel() != 1 && gLetterboxAmount > 0.0f) {
        const LevelCutsceneSet* list = gCurrentWorld ? gCurrentWorld->cutscenes : nullptr;
        const int32_t h = FrameFx_LetterboxHeight(gLetterboxAmount, FrameFx_LetterboxFraction(running, list), wide);
        constexpr uint32_t kOpaqueBlack = 0x80000000u;
        // Each bar is 10 taller than h because it reaches 10 past its end of the 0..3616 range; h
        // is the part that remains inside.
        RyDrawRect(-10, -10, 10260, h + 10, kOpaqueBlack, gMaterials.plain);
        RyDrawRect(-10, 3616 - h, 10260, h + 10, kOpaqueBlack, gMaterials.plain);
    }
    // Kept outside the bar test, so captions are drawn even when the amount is 0.
    if (running)
        Cutscene_DrawSubtitles();
}

void FrameFx_UpdateLetterbox(int32_t on)
{
    gLetterboxAmount = Math_Approach(gLetterboxAmount, on ? 1.0f : 0.0f, 2.0f * Game_FrameTime);
}

void FrameFx_ResetFogColours() { gFogColours = FogColours{}; }

// Works as a cycle over many calls: with the wait spent, the current colours approach the targets;
// once equal, a new wait is drawn; when that runs out, the targets become 0 and the approach
// begins again. Override holds the current colours at 0 and leaves targets and wait as they are.
void FrameFx_AnimateFogColours(int32_t)
{
    FogColours& f = gFogColours;
    if (f.override) {
        std::fill(std::begin(f.current), std::end(f.current), 0.0f);
        return;
    }
    if (f.wait <= 0.0f) {
        // The exact comparison relies on Math_Approach landing on the target itself, not merely
        // near it; otherwise no new wait would begin.
        if (std::equal(std::begin(f.current), std::end(f.current), std::begin(f.target))) {
            // The low 16 bits keep r below 1, so the wait lies from 2.5 up to, but not including,
            // 5.
            const float r = static_cast<float>(Game_Random() & 0xFFFFu) / 65536.0f;
            f.wait = 2.5f + 2.5f * r;
            return;
        }
        for (int32_t i = 0; i < 6; ++i)
            f.current[i] = Math_Approach(f.current[i], f.target[i], 10.0f * Game_FrameTime);
        return;
    }
    f.wait -= Game_FrameTime;
    if (f.wait <= 0.0f)
        std::fill(std::begin(f.target), std::end(f.target), 0.0f);
}

void ScreenCursor_ClampToSafeArea(float* position, float* velocity)
{
    if (!position)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        const float clamped = std::clamp(position[i], -0.85f, 0.85f);
        // std::clamp returns a value inside the range unchanged, so a difference marks a
        // coordinate that was outside.
        if (clamped != position[i]) {
            position[i] = clamped;
            if (velocity)
                velocity[i] = 0.0f;
        }
    }
}

// Inputs 0-3 are the directions and 4-7 the buttons, each with its own timer per player. An input
// that is released or freshly pressed rearms its timer; a held one counts down and, on reaching 0,
// is reported as pressed for that call. With delays of 0.4 and 0.1 and frames of 0.05, a press at
// frame 0 repeats at frames 8, 10 and 12.
uint32_t MenuPad_ReadRepeat(uint32_t pressed, uint32_t held, int32_t player, float firstDelay, float repeatDelay)
{
    if (player < 0 || player >= 4)
        return 0;
    MenuRepeatState& s = gMenuRepeat[player];
    // Opposite directions cancel: up/down, left/right.
    auto cancel = [](uint32_t bits) {
        if ((bits & 3u) == 3u)
            bits &= ~3u;
        if ((bits & 0xCu) == 0xCu)
            bits &= ~0xCu;
        return bits;
    };
    // A cancelled pair also leaves dirHeld, so its timers are rearmed below instead of running
    // down while both are held.
    uint32_t dirPressed = cancel(pressed & 0xFu), dirHeld = cancel(held & 0xFu);
    uint32_t buttonsPressed = (pressed >> 4) & 0xFu;
    const uint32_t buttonsHeld = (held >> 4) & 0xFu;
    for (int32_t i = 0; i < 8; ++i) {
        const uint32_t bit = 1u << (i & 3);
        const bool isHeld = ((i < 4 ? dirHeld : buttonsHeld) & bit) != 0;
        if (!isHeld) {
            s.timer[i] = firstDelay;
            s.count[i] = 0;
            continue;
        }
        // Reads the raw pressed bits, so a press that was cancelled above still counts as fresh
        // and rearms the timer.
        const bool fresh = ((i < 4 ? pressed & 0xFu : (pressed >> 4) & 0xFu) & bit) != 0;
        if (fresh) {
            s.timer[i] = firstDelay;
            s.count[i] = 0;
            continue;
        }
        s.timer[i] -= Game_FrameTime;
        if (s.timer[i] <= 0.0f) {
            // The delay is set, not added to the remainder, so a long frame yields one repeat at
            // most and the overshoot is dropped.
            s.timer[i] = repeatDelay;
            ++s.count[i];
            (i < 4 ? dirPressed : buttonsPressed) |= bit;
        }
    }
    return dirPressed | (dirHeld << 4) | (buttonsPressed << 8) | (buttonsHeld << 12);
}

FrameFxBackdrop gBackdrop;

void (*gBackdropOpacityHook)(float* opacity) = nullptr;

void FrameFx_DrawBackdropObjects(float opacity, int32_t skipHook)
{
    // The hook changes the local copy of the opacity, so its effect covers all the objects of this
    // call and does not reach the caller.
    if (!skipHook && gBackdropOpacityHook)
        gBackdropOpacityHook(&opacity);
    constexpr float kGlow = 0.01f;
    const uint32_t angle = Game_Random() & 0xFFFFu;
    for (const RyHSpecial* object : gBackdrop.objects) {
        const float* matrix = object ? RySpecialGetMatrix(object) : nullptr;
        if (!matrix)
            continue;
        RySpecialDrawFaded(object, matrix, opacity, nullptr);
        for (uint32_t k = 0; k < 3; ++k) {
            float aside[16];
            std::copy(matrix, matrix + 16, aside);
            // The steps are 0, 21845 and 43690, thirds of a 65536 turn; the mask wraps sums that
            // pass a full turn.
            const uint32_t a = (angle + k * 65536u / 3u) & 0xFFFFu;
            // Elements 12 and 14 are the x and z of the translation; 13, the height, stays as it
            // is.
            aside[12] += kGlow * Angle_Cos16(a);
            aside[14] += kGlow * Angle_Sin16(a);
            RySpecialDrawFaded(object, aside, opacity, nullptr);
        }
    }
}

void FrameFx_ReleaseBackdrop() { gBackdrop = FrameFxBackdrop{}; }

namespace {
RyHSpecial gFogExclusionHandles[kFogExclusions];
int32_t gFogExclusionCount = 0;
} // namespace

// Starts with the engine's draw but can be replaced. With null, the objects are made visible again
// but not drawn here.
void (*gFogExclusionDraw)(const RyHSpecial* object, const float* matrix) = [](const RyHSpecial* object,
                                                                              const float* matrix) {
    RySpecialDraw(object, matrix, nullptr);
};

void FrameFx_FindFogExclusions(const WorldInfo* world, const char* name)
{
    // Reset before the null tests, so a call without a scene or a name still empties the list.
    gFogExclusionCount = 0;
    RyGScene* scene = world ? world->levelScene : nullptr;
    if (!scene || !name)
        return;
    const int32_t n = RySceneGetSpecialCount(scene);
    for (int32_t i = 0; i < n && gFogExclusionCount < kFogExclusions; ++i) {
        RyHSpecial h{};
        RySpecialFromIndex(&h, scene, i);
        const char* objectName = RySpecialGetName(&h);
        if (objectName && RySceneNameEqual(objectName, name))
            gFogExclusionHandles[gFogExclusionCount++] = h;
    }
}

int32_t FrameFx_FogExclusionCount() { return gFogExclusionCount; }
// Only the count is cleared; the old handles stay in the array but are no longer handed out.
void FrameFx_ForgetFogExclusions() { gFogExclusionCount = 0; }
// The pointer leads into the shared array, so the next search may overwrite what it refers to.
const RyHSpecial* FrameFx_FogExclusion(int32_t i)
{
    return i >= 0 && i < gFogExclusionCount ? &gFogExclusionHandles[i] : nullptr;
}

// Must be paired with FrameFx_DrawFogExclusions, which sets the objects shown again; forgetting
// the list in between would leave them hidden.
void FrameFx_HideFogExclusions(const WorldInfo*)
{
    for (int32_t i = 0; i < gFogExclusionCount; ++i)
        RySpecialSetShown(&gFogExclusionHandles[i], 0);
}

void FrameFx_DrawFogExclusions(const WorldInfo*)
{
    for (int32_t i = 0; i < gFogExclusionCount; ++i) {
        const RyHSpecial* h = &gFogExclusionHandles[i];
        RySpecialSetShown(h, 1);
        if (gFogExclusionDraw)
            gFogExclusionDraw(h, RySpecialGetMatrix(h));
    }
}
