/*
 * Carries option values between the engine settings, a snapshot that the player edits and the
 * pending fields of RyVideo. Opening a page copies the settings into gOptionsPageSnapshot; left,
 * right and accept then change that snapshot or RyVideo, and the Accept entry compares both with
 * what is in force before anything is written. The video and effects pages run through one handler
 * and share that one snapshot, so each opening takes it afresh. Apart from the brightness preview,
 * an edit reaches the engine once OptionsPage_Leave applies it.
 */
#include "gameapi/framework/OptionsSnapshot.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIObject.h"
#include "gameapi/gui/ImposedStateMessage.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/ryvideomodes.h"

#include <cmath>

OptionsSnapshot gOptionsPageSnapshot = {};
OptionsSnapshot gOptionsMenuSnapshot = {};

namespace {

constexpr uint32_t kSoundSelect = 1u << 0;
constexpr int32_t kFsaaExternal = 6;
constexpr int32_t kShadowMethodWithMultisampling = 1;

// Gives 1 when all three conditions hold, so with the switch on but post-processing unavailable it
// is 0. Taking and comparing a snapshot both use it, which keeps a fresh snapshot equal to the
// settings.
uint8_t SsaoEffective(const RySettings& s)
{
    return ryFrameState.postEffectsAvailable && RyPostEffects.ssaoEnabled && s.ssaoAllowed ? 1 : 0;
}

int32_t IsOn(int32_t slot) { return slot == 1 ? 1 : 0; }

// Swaps 0 and 1, so the slot has to hold one of them beforehand.
void Toggle(int32_t& slot) { slot = 1 - slot; }

bool Named(const char* entry, const char* name) { return GUIName_Equals(entry, name); }

// The page's 0 to 20 becomes 0.0 to 2.0: 10 gives 1.0.
void SetEngineBrightness(float brightness) { RySetBrightness(brightness / 10.0f, 1); }

} // namespace

// Compares the value in use with the pending one, so it has to run after Options_ApplySnapshot has
// written useHiresPending. Without a game framework nothing is shown.
void Options_ImposeRestartWhenNeeded()
{
    const RySettings& s = RyEngineSettings;
    if (s.useHiresPending != s.useHires && gGameFramework)
        ImposedStateMessage_Show(&gGameFramework->impose, "PCSTRING_MUSTRESTART", 0, 1, 0);
}

void Options_RestoreDefaults(OptionsSnapshot* snapshot)
{
    RySettings& s = RyEngineSettings;
    // Set aside because RySettingsDefaults fills the same structure; they are put back right after
    // it.
    const uint8_t useHires = s.useHires, useHiresPending = s.useHiresPending;
    const bool possible = RyIsEnhancedGraphicsAvailable();
    const int32_t forceShaderModel = s.forceShaderModel;
    RySettingsDefaults(&s);
    s.useHires = useHires;
    s.useHiresPending = useHiresPending;
    RySetEnhancedGraphicsAvailable(possible);
    s.forceShaderModel = forceShaderModel;
    Options_TakeSnapshot(snapshot);
    // Overrides the slot just taken. If the feature is possible and useHiresPending was 0, the
    // slot is 1 against a setting of 0, so Options_SnapshotDiffers reports a change. The snapshot
    // must not be null.
    snapshot->hiresPending = possible ? 1 : 0;
    // The display side is only made pending here; OptionsPage_Leave then asks
    // RyVideoOptionsChanged whether it has to be applied.
    RyDisplayFindMode(&RyVideo, uint32_t(s.screenWidth), uint32_t(s.screenHeight), uint32_t(s.screenRefreshRate));
    RyVideo.pendingVerticalSync = s.verticalSync;
    RyVideo.pendingFsaa = s.fsaa;
}

void Options_TakeSnapshot(OptionsSnapshot* o)
{
    if (!o)
        return;
    const RySettings& s = RyEngineSettings;
    o->aspectRatio = s.aspectRatio;
    o->shadows = s.shadowsEnabled;
    o->lightQuality = s.dynamicLightQuality;
    o->bloom = RyRenderBloomEnabled(&s);
    o->depthOfField = RyRenderDoFEnabled(&s);
    o->speedBlur = RyRenderSpeedBlurEnabled(&s);
    o->hiresPending = s.useHiresPending;
    o->textureQuality = s.textureQuality;
    o->edgeAA = RyRenderEdgeAAEnabled(&s);
    o->ambientOcclusion = SsaoEffective(s);
    o->motionBlur = RyRenderMotionBlurEnabled(&s);
    o->brightness = s.brightness;
    SetEngineBrightness(o->brightness);
}

int32_t Options_SnapshotDiffers(const OptionsSnapshot* o)
{
    if (!o)
        return 0;
    const RySettings& s = RyEngineSettings;
    const bool same = o->aspectRatio == s.aspectRatio && IsOn(o->shadows) == (s.shadowsEnabled ? 1 : 0) &&
                      o->lightQuality == s.dynamicLightQuality && IsOn(o->bloom) == RyRenderBloomEnabled(&s) &&
                      IsOn(o->depthOfField) == RyRenderDoFEnabled(&s) &&
                      IsOn(o->speedBlur) == RyRenderSpeedBlurEnabled(&s) &&
                      IsOn(o->hiresPending) == (s.useHiresPending ? 1 : 0) && o->textureQuality == s.textureQuality &&
                      IsOn(o->edgeAA) == RyRenderEdgeAAEnabled(&s) && IsOn(o->ambientOcclusion) == SsaoEffective(s) &&
                      IsOn(o->motionBlur) == RyRenderMotionBlurEnabled(&s) && o->brightness == s.brightness;
    return same ? 0 : 1; // a brightness that is not a number never compares equal
}

void Options_ApplySnapshot(const OptionsSnapshot* o)
{
    if (!o)
        return;
    RySettings& s = RyEngineSettings;
    RySettingsSetAspectRatio(&s, o->aspectRatio);
    RySaveSettings(&s);
    s.shadowsEnabled = uint8_t(IsOn(o->shadows));
    s.dynamicLightQuality = o->lightQuality;
    RyPostEffects.bloomEnabled = uint8_t(IsOn(o->bloom));
    RyPostEffects.dofEnabled = uint8_t(IsOn(o->depthOfField));
    RyPostEffects.speedBlurEnabled = uint8_t(IsOn(o->speedBlur));
    // useHires stays as it is, and the gap between the two values is what brings up the restart
    // message.
    s.useHiresPending = uint8_t(IsOn(o->hiresPending));
    s.textureQuality = o->textureQuality;
    RyRenderSetEdgeAA(0, uint8_t(IsOn(o->edgeAA)));
    RyPostEffects.ssaoEnabled = uint8_t(IsOn(o->ambientOcclusion));
    RyRenderSetMotionBlur(0, uint8_t(IsOn(o->motionBlur)));
    s.brightness = o->brightness;
    SetEngineBrightness(o->brightness);
    // Saved again at the end, since the save above ran before the other slots were written.
    RySaveSettings(&s);
}

bool Options_FsaaSteppingAllowed(const RyVideoOptions* video)
{
    if (!video || video->pendingFsaa == kFsaaExternal)
        return false;
    const RyDisplayDevice& d = ryDisplayDevice;
    if (!d.multisampleProbed)
        return false;
    // Starts at 1 because level 0 means off. An entry of 0 or more marks a level the display
    // offers, and one is enough.
    for (int32_t level = 1; level < RY_MULTISAMPLE_LEVELS; ++level)
        if (d.multisampleTable[level] >= 0)
            return true;
    return false;
}

// After wrapping at either end, the search for an available level runs upward for both directions:
// with level 2 lacking and 3 present, a step down from 3 reaches 2 and comes back to 3.
bool Options_FsaaStep(RyVideoOptions* video, OptionsSnapshot* snapshot, int32_t direction)
{
    if (!video || !snapshot)
        return false;
    // Looks at the value in use and not the pending one, so switching enhanced graphics on the
    // page does not change what this entry steps.
    if (RyEngineSettings.useHires) {
        if (!RyEngineSettings.edgeAAAllowed)
            return false;
        video->pendingFsaa = 0;
        Toggle(snapshot->edgeAA);
        return true;
    }
    if (!Options_FsaaSteppingAllowed(video))
        return false;
    constexpr int32_t kHighest = RY_MULTISAMPLE_LEVELS - 1;
    int32_t level = video->pendingFsaa + (direction < 0 ? -1 : 1);
    if (level < 0)
        level = kHighest;
    if (level > kHighest)
        level = 0;
    // Off is always available, so this ends.
    while (level != 0 && ryDisplayDevice.multisampleTable[level] < 0)
        level = level == kHighest ? 0 : level + 1;
    video->pendingFsaa = level;
    return true;
}

// With a null video the shadow method alone decides. The pending level counts and not the applied
// one, so a step of the FSAA entry has its effect here at once.
bool Options_ShadowsAdjustable(const RyVideoOptions* video)
{
    return (video && video->pendingFsaa == 0) || RyEngineSettings.shadowMethod == kShadowMethodWithMultisampling;
}

// Dispatches on the entry's name. The value choices below test just for left, so on most entries
// accept acts like right and moves to the next value. A refused press returns false and leaves the
// value alone.
bool OptionsPage_Adjust(OptionsSnapshot* o, const char* entry, uint32_t code)
{
    if (!o || !entry)
        return false;
    const bool left = code == kGUIEventInputFirst + 2;
    const bool right = code == kGUIEventInputFirst + 3;
    const bool accept = code == kGUIEventInputFirst + 6;
    if (!left && !right && !accept)
        return false;
    RyVideoOptions* video = &RyVideo;
    const RySettings& s = RyEngineSettings;
    if (Named(entry, "Resolution")) {
        left ? RyVideoModePrevSize(video) : RyVideoModeNextSize(video);
    } else if (Named(entry, "Refresh")) {
        left ? RyVideoModePrevRefresh(video) : RyVideoModeNextRefresh(video);
    } else if (Named(entry, "VerticalSync")) {
        video->pendingVerticalSync = video->pendingVerticalSync ? 0 : 1;
    } else if (Named(entry, "Aspect")) {
        o->aspectRatio = left ? (o->aspectRatio <= 0 ? 3 : o->aspectRatio - 1)
                              : (o->aspectRatio >= 3 ? 0 : o->aspectRatio + 1);
    } else if (Named(entry, "TextureQuality")) {
        o->textureQuality = o->textureQuality ? 0 : 1;
    } else if (Named(entry, "EnhancedGraphics")) {
        if (!RyIsEnhancedGraphicsAvailable())
            return false;
        Toggle(o->hiresPending);
    } else if (Named(entry, "Brightness")) {
        // The comparisons are negated so that a brightness that is not a number is refused as
        // well. At 19 a press to the right gives 20, at 20 it is refused.
        if (accept || (left && !(o->brightness > 0.0f)) || (right && !(o->brightness < 20.0f)))
            return false;
        o->brightness += left ? -1.0f : 1.0f;
        SetEngineBrightness(o->brightness);
    } else if (Named(entry, "FSAA")) {
        return Options_FsaaStep(video, o, left ? -1 : 1);
    } else if (Named(entry, "Shadows")) {
        if (!Options_ShadowsAdjustable(video))
            return false;
        Toggle(o->shadows);
    } else if (Named(entry, "Bloom")) {
        if (!s.bloomAllowed)
            return false;
        Toggle(o->bloom);
    } else if (Named(entry, "DepthOfField")) {
        if (!s.dofAllowed)
            return false;
        Toggle(o->depthOfField);
    } else if (Named(entry, "Ambient")) {
        if (!s.ssaoAllowed)
            return false;
        Toggle(o->ambientOcclusion);
    } else if (Named(entry, "OptionsBlur")) {
        if (!s.motionBlurAllowed)
            return false;
        Toggle(o->motionBlur);
    } else if (Named(entry, "Restore")) {
        if (!accept)
            return false;
        // Works on gOptionsPageSnapshot and not on o, so a different snapshot passed in here would
        // not receive the defaults.
        OptionsPage_Leave(1);
    } else {
        return false;
    }
    return true;
}

// Settles the snapshot and the display mode together. Without a display change the snapshot is
// applied only if it differs, which spares a write of the settings file; with one, it is applied
// in either case, before the display changes.
void OptionsPage_Leave(int32_t restoreDefaults)
{
    OptionsSnapshot* o = &gOptionsPageSnapshot;
    // Has to come first, because it sets the pending display values that the next check reads.
    if (restoreDefaults)
        Options_RestoreDefaults(o);
    if (!RyVideoOptionsChanged(&RyVideo)) {
        if (Options_SnapshotDiffers(o)) {
            Options_ApplySnapshot(o);
            Options_ImposeRestartWhenNeeded();
        }
        return;
    }
    Options_ApplySnapshot(o);
    Options_ImposeRestartWhenNeeded();
    RyDisplayApply(&RyVideo, 1);
    FrameworkGUIObject_SetShown(GUI_FindDrawObject("OptionsMenu"), false);
    Menu_Push(1002, 0);
}

namespace {

// The entry the menu's cursor stands on, by name.
const char* CurrentEntry(GUIObject* object)
{
    // A null object or one that is not a menu gives null, as does a cursor with no visible entry
    // under it.
    auto* menu = dynamic_cast<GUIMenu*>(object);
    if (!menu)
        return nullptr;
    GUIDrawObject* visible = menu->VisibleAt(menu->AbsoluteSelection(0));
    return visible ? visible->Name() : nullptr;
}

void PostClosed(uint32_t event)
{
    if (!gGameFramework)
        return;
    ThingEventData data;
    FrameworkListenerList_Dispatch(&gGameFramework->listeners, event, &data);
}

int32_t OnOptionsMenuEvent(GUIObject* object, uint32_t code, uint32_t closeEvent)
{
    OptionsSnapshot* o = &gOptionsPageSnapshot;
    const bool effects = closeEvent == kEventEffectsPageClosed;
    switch (code) {
    case kGUIEventAboutToPlay:
        Options_TakeSnapshot(o);
        gOptionsLabelsWritten[effects ? 1 : 0] = 0;
        FrameworkAPIMenu::ShowPrompts(3);
        return 1;
    case kGUIEventTime:
        OptionsPage_WriteTexts(dynamic_cast<GUIMenu*>(object), effects);
        return 1;
    case kGUIEventInputFirst:     // up
    case kGUIEventInputFirst + 1: // down
    case kGUIEventGainedFocus:
        OptionsPage_UpdatePrompts(dynamic_cast<GUIMenu*>(object), code);
        return 1;
    case kGUIEventInputFirst + 2: // left
    case kGUIEventInputFirst + 3: // right
    case kGUIEventInputFirst + 6: // accept
        break;
    case kGUIEventInputFirst + 7: // back: the pending display settings stay as left
        PostClosed(closeEvent);
        return 1;
    default:
        return 1;
    }
    const char* entry = CurrentEntry(object);
    if (!entry)
        return 1;
    // Handled here because OptionsPage_Adjust does not know this entry. Changes are applied before
    // the close event goes out, and the page closes even when there was nothing to apply.
    if (code == kGUIEventInputFirst + 6 && Named(entry, "Accept")) {
        if (Options_SnapshotDiffers(o) || RyVideoOptionsChanged(&RyVideo))
            OptionsPage_Leave(0);
        PostClosed(closeEvent);
        return 1;
    }
    const bool changed = OptionsPage_Adjust(o, entry, code);
    const bool sideways = code != kGUIEventInputFirst + 6;
    // A sideways press sounds even if the entry refused it, except on Brightness, which stays
    // silent at its ends. The bit is added with an or, so other pending requests survive.
    if (sideways && !Named(entry, "Restore") && !Named(entry, "Accept") && (changed || !Named(entry, "Brightness")))
        PlayEngine::menuSoundRequests |= kSoundSelect;
    return 1;
}

} // namespace

int32_t OnGUIEventVideoMenu(GUIObject* object, uint32_t code, void*)
{
    return OnOptionsMenuEvent(object, code, kEventVideoPageClosed);
}

int32_t OnGUIEventEffectsMenu(GUIObject* object, uint32_t code, void*)
{
    return OnOptionsMenuEvent(object, code, kEventEffectsPageClosed);
}

void Options_RegisterGUICallbacks()
{
    GUIEventFunctions_Register("OnGUIEventVideoMenu", OnGUIEventVideoMenu);
    GUIEventFunctions_Register("OnGUIEventEffectsMenu", OnGUIEventEffectsMenu);
}
