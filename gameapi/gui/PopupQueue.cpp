// The framework thing's queue of popup texts.

#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/GUIString.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/PlayEngine.h"

#include "ry2api/rycore/rystring.h"

#include <cstring>

PopupRecord::~PopupRecord()
{
    GUIString_Free(&text);
}

// The queue takes ownership of the new record. A null text is still queued, with the record's
// string left as it was constructed.
void PopupQueue_Add(FrameworkThing* thing, const char* text, uint8_t alternate)
{
    if (!thing)
        return;
    auto* record = new PopupRecord;
    if (text)
        GUIString_Assign(&record->text, text, uint32_t(strlen(text)));
    record->alternate = alternate;
    thing->popups.Append(record);
}

void PopupQueue_ShowNext(FrameworkThing* thing)
{
    if (!thing || thing->shownPopup)
        return;
    PopupRecord* record = thing->popups.First();
    if (!record)
        return;
    // The record leaves the queue before its clip is looked up, so one that cannot be shown is
    // deleted here and uses up this call; the record behind it waits for the next call.
    thing->popups.Unlink(record);
    GUIDrawObject* clip = record->alternate ? thing->subtitleMessage : thing->popupMessage;
    auto* text = clip ? dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(clip, "PopupText")) : nullptr;
    GUIDrawObject* system = PlayEngine::roots[PlayEngine::kSystemRoot];
    if (!text || !system) {
        delete record;
        return;
    }
    GUIText_SetKey(text, GUIString_Text(record->text));
    // While this is set, further calls return at the top. OnGUIEventSystemPage clears it and
    // deletes the record.
    thing->shownPopup = record;
    GUIDrawObject_MoveUnder(clip, system);
    PlayEngine::StartPlay(clip, true, 1, 0.0f, -1.0f, 1);
}

int32_t OnGUIEventSystemPage(GUIObject*, uint32_t code, void* data)
{
    if (code != kGUIEventTimelineLabel || !data)
        return 1;
    // A void pointer has no type to check, so data must point to an EventData; only then can
    // dynamic_cast tell whether it is a timeline event.
    const auto* label = dynamic_cast<TimelineEventData*>(static_cast<EventData*>(data));
    if (!label || !label->event || RyStrICmp(label->event->Name(), "PopupFinished") != 0)
        return 1;
    FrameworkThing* thing = &gFrameworkThing;
    PopupRecord* record = thing->shownPopup;
    if (!record)
        return 1;
    GUIDrawObject* clip = record->alternate ? thing->subtitleMessage : thing->popupMessage;
    // A clip that has since been moved under another parent is left there.
    if (clip && clip->parent == PlayEngine::roots[PlayEngine::kSystemRoot])
        GUIDrawObject_Detach(clip);
    thing->shownPopup = nullptr;
    delete record;
    return 1;
}
