#include "game/spells/MiniCutCaptions.h"

#include "game/support/Hints.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/VirtualSplitScreen.h"
#include "platform/foundation/system/Pending.h"

#include <cstring>

MiniCutRecord gMiniCut;
MiniCutCaptionHooks gMiniCutCaptions;

void MiniCut_Clear() { gMiniCut = MiniCutRecord{}; }

void MiniCut_AddCaption(const MiniCutCaptionDef* d)
{
    if (!d || (!d->text && d->textId == 0) || gMiniCut.captionCount >= kMiniCutCaptions || gMiniCut.captionCount < 0)
        return;
    MiniCutCaption& c = gMiniCut.captions[gMiniCut.captionCount];
    c.text = d->text ? d->text : gMiniCutCaptions.getText ? gMiniCutCaptions.getText(d->textId) : nullptr;
    std::memcpy(c.style, d->style, sizeof c.style);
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
        if (gMiniCutCaptions.printBox)
            gMiniCutCaptions.printBox(c.text, c.style, static_cast<uint8_t>(static_cast<float>(c.style[0]) * f),
                                      c.box);
    }
}

void MiniCut_SetCaptionsOn(int32_t on)
{
    gMiniCut.flags = on ? (gMiniCut.flags | kMiniCutCaptionsOn) : (gMiniCut.flags & ~kMiniCutCaptionsOn);
}

MiniCutCameraTargets gMiniCutCamera;
MiniCutCameraHooks gMiniCutCameraHooks;

namespace {
void SetTimes(const void* pair, float moveTime, int32_t hold, float blendTime, int32_t ease, uintptr_t callback)
{
    const MiniCutCameraHooks& h = gMiniCutCameraHooks;
    MiniCut_Clear(); // the captions-on bit goes with it
    MiniCutCameraTargets& t = gMiniCutCamera;
    t.pair = pair;
    t.moveTime = moveTime;
    t.hold = hold;
    t.blendTime = blendTime;
    t.ease = ease;
    t.targetCallback = callback;
    t.anchorFrom = t.anchorTo = nullptr;
    if (callback && moveTime == 0.0f && blendTime == 0.0f && h.setBlendFactor)
        h.setBlendFactor(1.0f);
    if (moveTime <= 0.0f && blendTime <= 0.0f && h.snapBlend)
        h.snapBlend();
    Hint_Dismiss();
    t.hintPending = 0;
}
} // namespace

void MiniCut_SetCameraTargets(const float* from, const float* to, const void* pair, float moveTime, int32_t hold,
                              float blendTime, int32_t ease, uintptr_t targetCallback, int32_t anchorFrom,
                              int32_t anchorTo)
{
    MiniCutCameraTargets& t = gMiniCutCamera;
    if (from)
        std::memcpy(t.from, from, sizeof t.from);
    if (to)
        std::memcpy(t.to, to, sizeof t.to);
    SetTimes(pair, moveTime, hold, blendTime, ease, targetCallback);
    const MiniCutCameraHooks& h = gMiniCutCameraHooks;
    if (anchorFrom && h.anchor)
        t.anchorFrom = h.anchor(0);
    if (anchorTo && h.anchor)
        t.anchorTo = h.anchor(1);
}

void MiniCut_SetCameraTimes(const void* pair, float moveTime, int32_t hold, float blendTime, int32_t ease,
                            uintptr_t targetCallback, uint32_t padFlag)
{
    if (!pair)
        return;
    SetTimes(pair, moveTime, hold, blendTime, ease, targetCallback);
    gMiniCutCamera.padFlag = padFlag;
}

int32_t MiniCut_IsSplitScreen()
{
    const MiniCutCameraHooks& h = gMiniCutCameraHooks;
    const VirtualSplitScreen* split = Framework_GetSplitScreen();
    return (split && VirtualSplitScreen_IsSplit(split)) || (h.splitFlag && h.splitFlag()) ? 1 : 0;
}

// Neither the level's camera record nor the camera-target path is in yet.
void CameraTargets_LevelStart(WorldInfo*) { PENDING("CameraTargets_LevelStart"); }
