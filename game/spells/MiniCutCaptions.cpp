/*
 * Keeps one global set of timed captions and one global camera path, and draws or steps them on
 * request. Captions are copied into gMiniCut and shown by comparing their windows with its clock.
 * The camera setters store a path and wipe that caption record, so captions for a cut must be
 * added after its camera is set. MiniCut_UpdateCamera is then called once a frame: the first call
 * captures the camera's place, later ones move it, and a cleared pair marks the path as finished.
 */
#include "game/spells/MiniCutCaptions.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Hints.h"
#include "game/app/PermData.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

#include <algorithm>
#include <cstring>

MiniCutRecord gMiniCut;

void MiniCut_Clear() { gMiniCut = MiniCutRecord{}; }

void MiniCut_AddCaption(const MiniCutCaptionDef* d)
{
    // Given text wins over a text id, and id 0 without text is refused. Once eight captions are
    // stored, further ones are dropped silently.
    if (!d || (!d->text && d->textId == 0) || gMiniCut.captionCount >= kMiniCutCaptions || gMiniCut.captionCount < 0)
        return;
    MiniCutCaption& c = gMiniCut.captions[gMiniCut.captionCount];
    // Only the pointer is kept, so text given by the caller must outlive the caption.
    c.text = d->text ? d->text : GameText_Get(d->textId);
    std::memcpy(c.style, d->style, sizeof c.style);
    // The clock is added once, here, so a later change of the clock does not move the window. Each
    // end has its own flag and may be absolute while the other is relative.
    c.start = d->start + ((d->flags & kCaptionStartRelative) ? gMiniCut.clock : 0.0f);
    c.end = d->end + ((d->flags & kCaptionEndRelative) ? gMiniCut.clock : 0.0f);
    c.fade = d->fade;
    std::memcpy(c.box, d->box, sizeof c.box);
    std::memcpy(c.layout, d->layout, sizeof c.layout);
    ++gMiniCut.captionCount;
}

float MiniCut_CaptionFactor(const MiniCutCaption& c, float clock)
{
    if (clock < c.start || clock > c.end)
        return 0.0f;
    // A zero fade skips both divisions. The fade-in is tested first, so it wins where a short
    // window makes the two ramps overlap.
    if (c.fade > 0.0f) {
        if (clock < c.start + c.fade)
            return (clock - c.start) / c.fade;
        if (clock > c.end - c.fade)
            return 1.0f - (clock - (c.end - c.fade)) / c.fade;
    }
    return 1.0f;
}

void MiniCut_DrawCaptions()
{
    for (int32_t i = 0; i < gMiniCut.captionCount && i < kMiniCutCaptions; ++i) {
        const MiniCutCaption& c = gMiniCut.captions[i];
        if (gMiniCut.clock < c.start || gMiniCut.clock > c.end)
            continue;
        const float f = MiniCut_CaptionFactor(c, gMiniCut.clock);
        // Style: opacity, red, green, blue, alignment; a box of the fit width with no line limit.
        GUIText_PrintBox(c.text, c.layout[0], c.layout[1], 1.0f, c.layout[2], c.layout[3], 1.0f, c.style[4], c.style[1],
                         c.style[2], c.style[3], c.layout[4], 0, nullptr, false,
                         static_cast<uint8_t>(static_cast<float>(c.style[0]) * f), false);
    }
}

void MiniCut_SetCaptionsOn(int32_t on)
{
    gMiniCut.flags = on ? (gMiniCut.flags | kMiniCutCaptionsOn) : (gMiniCut.flags & ~kMiniCutCaptionsOn);
}

MiniCutCameraTargets gMiniCutCamera;

namespace {
void SetTimes(const void* pair, float moveTime, int32_t hold, float blendTime, int32_t ease, uintptr_t callback)
{
    // The clock returns to 0 as well, so relative times added afterwards count from there.
    MiniCut_Clear(); // the captions-on bit goes with it
    MiniCutCameraTargets& t = gMiniCutCamera;
    t.pair = pair;
    t.moveTime = moveTime;
    t.hold = hold;
    t.blendTime = blendTime;
    t.ease = ease;
    t.targetCallback = callback;
    // Both setters drop the anchors, so a caller that wants a point to follow a character assigns
    // the anchor after the call.
    t.anchorFrom = t.anchorTo = nullptr;
    // This needs times of exactly zero, while the snap below also takes negative ones: times of -1
    // and -1 snap without touching the factor.
    if (callback && moveTime == 0.0f && blendTime == 0.0f)
        GameCam_SetBlendFactor(gGameCamMain, 1.0f);
    if (moveTime <= 0.0f && blendTime <= 0.0f)
        GameCam_SnapBlend(gGameCamMain);
    Hint_Dismiss();
    t.hintPending = 0;
    t.started = false;
}

const float* AnchoredPoint(const CharacterInstance* anchor, const float* point)
{
    return anchor ? anchor->centre : point;
}
} // namespace

float MiniCut_PathShare(float fraction, int32_t ease)
{
    // A frame that overshoots the move still lands on the end point. Eased, a fraction of 0.75
    // gives 0.5625 * 1.5 = 0.84375.
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    return ease ? f * f * (3.0f - 2.0f * f) : f;
}

void MiniCut_EvalPath(const float* start, const float* end, float share, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = start[i] + (end[i] - start[i]) * share;
}

int32_t MiniCut_UpdateCamera(GameCamera* camera, float dt)
{
    MiniCutCameraTargets& t = gMiniCutCamera;
    if (!camera || !t.pair)
        return 0;
    // The start is captured on the first update rather than in the setter, so the path leaves from
    // wherever the camera is by then.
    if (!t.started) {
        std::memcpy(t.startEye, camera->eye, sizeof t.startEye);
        std::memcpy(t.startTarget, camera->target, sizeof t.startTarget);
        t.time = 0.0f;
        t.started = true;
    }
    t.time += dt;
    // Without a move time the fraction is 1 at once, which avoids dividing by zero and arrives on
    // the first call.
    const float fraction = t.moveTime > 0.0f ? t.time / t.moveTime : 1.0f;
    const float share = MiniCut_PathShare(fraction, t.ease);
    MiniCut_EvalPath(t.startEye, AnchoredPoint(t.anchorFrom, t.from), share, camera->eye);
    MiniCut_EvalPath(t.startTarget, AnchoredPoint(t.anchorTo, t.to), share, camera->target);
    // The last frame has already written the end point and still returns 1; clearing the pair
    // makes the next call return 0.
    if (fraction >= 1.0f && !t.hold) {
        t.pair = nullptr;
        t.started = false;
        if (t.blendTime > 0.0f)
            GameCam_StartBlend(camera, t.blendTime, 0.0f, 0);
    }
    return 1;
}

void MiniCut_SetCameraTargets(const float* from, const float* to, const void* pair, float moveTime, int32_t hold,
                              float blendTime, int32_t ease, uintptr_t targetCallback, int32_t, int32_t)
{
    MiniCutCameraTargets& t = gMiniCutCamera;
    // A null point keeps the one stored earlier.
    if (from)
        std::memcpy(t.from, from, sizeof t.from);
    if (to)
        std::memcpy(t.to, to, sizeof t.to);
    SetTimes(pair, moveTime, hold, blendTime, ease, targetCallback);
    // Which characters the points anchor to is not given, so the anchor flags leave both points where they were set.
}

void MiniCut_SetCameraTimes(const void* pair, float moveTime, int32_t hold, float blendTime, int32_t ease,
                            uintptr_t targetCallback, uint32_t padFlag)
{
    // Returning before SetTimes leaves a running path and its captions untouched.
    if (!pair)
        return;
    SetTimes(pair, moveTime, hold, blendTime, ease, targetCallback);
    gMiniCutCamera.padFlag = padFlag;
}

int32_t MiniCut_IsSplitScreen()
{
    // The game's own flag counts besides the framework's split screen.
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    return (split && VirtualSplitScreen_IsSplit(split)) || gGameSplitScreenFlag ? 1 : 0;
}
