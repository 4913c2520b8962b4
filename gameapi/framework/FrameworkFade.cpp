/*
 * Shows one fade clip at a time by borrowing it from its own GUI page, playing it under the play
 * engine's fade page and handing it back later. When the clip finishes, the fade page's event
 * function uses the countdown to decide whether to take the clip off, start the black fade at
 * once, or arm a wait that time events count down. That function works on the shared
 * gFrameworkFade record. A separate handler resumes the page around an object when accept is
 * pressed.
 */
#include "gameapi/framework/FrameworkFade.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/PlayEngine.h"

FrameworkFadeRecord gFrameworkFade;

namespace {

constexpr uint32_t kAccept = 17; // "inputa"

const char* FadeName(int32_t kind)
{
    switch (kind) {
    case kFadeGradientUp: return "FadeGradientUp";
    case kFadeGradientDown: return "FadeGradientDown";
    case kFadeToBlack: return "FadeToBlack";
    default: return nullptr;
    }
}

} // namespace

void FrameworkFade_TakeOff(FrameworkFadeRecord* record)
{
    GUIClip* object = record ? record->object : nullptr;
    if (!object)
        return;
    // The clip goes home only if it is still on the fade page; one that has been moved elsewhere
    // stays there and is just forgotten.
    if (record->home && object->parent == PlayEngine::roots[PlayEngine::kFadeRoot])
        GUIDrawObject_MoveUnder(object, record->home);
    record->object = nullptr;
    record->home = nullptr;
    record->hold = 0;
}

void FrameworkFade_Show(FrameworkFadeRecord* record, int32_t kind, float duration, bool hold)
{
    if (!record)
        return;
    GUIDrawObject* fadePage = PlayEngine::roots[PlayEngine::kFadeRoot];
    if (kind != kFadeToBlack || !record->object) {
        // The previous clip goes back first, so it is in its own page again before the search by
        // name.
        FrameworkFade_TakeOff(record);
        const char* name = FadeName(kind);
        auto* clip = name ? dynamic_cast<GUIClip*>(PlayEngine::FindInCollections(name)) : nullptr;
        GUIDrawObject* home = clip ? dynamic_cast<GUIDrawObject*>(clip->parent) : nullptr;
        // Without a fade page, or a clip inside one of the GUI's pages to
        // borrow, there is nothing to show.
        if (!home || !fadePage || clip == fadePage) {
            record->armed = 0;
            return;
        }
        record->home = home;
        GUIDrawObject_MoveUnder(clip, fadePage);
        record->object = clip;
    }
    GUIClip* clip = record->object;
    record->hold = hold ? 1 : 0;
    if (hold) {
        clip->stopFrame = clip->finishFrame;
        PlayEngine::StartPlay(clip, true, 1, 0.0f, -1.0f, -1);
    } else {
        clip->stopFrame = 0.0f;
        EventData resume(gGUIFrameDelta);
        PlayEngine::PostEvent(clip, kGUIEventResume, &resume, 0.0f, false);
    }
    // The rate makes 60 frames last the given duration: 0.5 seconds gives 120 frames per second.
    if (duration != 0.0f)
        clip->fps = 60.0f / duration;
    else {
        const float frame = hold ? clip->finishFrame : 0.0f;
        // The time is set to match the frame, so with a finish frame of 60 at 30 fps it becomes 2
        // seconds. A rate of 0 gives time 0 instead of a division by zero.
        clip->time = clip->fps > 0.0f ? frame / clip->fps : 0.0f;
        clip->SetChildrenFrame(frame);
    }
    record->armed = 0;
}

int32_t OnGUIEventFrameworkFade(GUIObject*, uint32_t code, void* data)
{
    FrameworkFadeRecord* record = &gFrameworkFade;
    auto* event = static_cast<EventData*>(data);
    if (code == kGUIEventFinished) {
        const auto* finished = event ? dynamic_cast<const EventDataFinished*>(event) : nullptr;
        // A finish reported by another clip, or after the fade was taken off, is ignored.
        if (!finished || !record->object || finished->clip != record->object)
            return 1;
        if (record->countdown == -1.0f) {
            if (!record->hold)
                FrameworkFade_TakeOff(record);
        } else if (record->countdown == 0.0f) {
            record->countdown = -1.0f;
            FrameworkFade_Show(record, kFadeToBlack, record->duration, false);
        } else {
            record->armed = 1;
        }
    } else if (code == kGUIEventTime && record->armed && event) {
        record->countdown -= event->frameDelta;
        if (record->countdown <= 0.0f)
            FrameworkFade_Show(record, kFadeToBlack, record->duration, false);
    }
    return 1;
}

int32_t PageResumeOnAccept(GUIObject* object, uint32_t code, void*)
{
    if (code != kAccept)
        return 1;
    // The search starts at the parent and stops at the nearest page, so outer pages are not
    // resumed.
    for (ISerialise* up = object ? object->parent : nullptr; up; up = up->parent)
        if (auto* page = dynamic_cast<GUIPage*>(up)) {
            EventData resume(gGUIFrameDelta);
            PlayEngine::PostEvent(page, kGUIEventResume, &resume, 0.0f, false);
            break;
        }
    return 1;
}
