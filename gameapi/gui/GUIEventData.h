#pragma once

// The records GUI events carry and the codes they are sent with. Every record
// holds the GUI frame delta of the frame that built it; a delayed post keeps a
// copy made by the record's own Clone.

#include <cstdint>

class GUIClip;
class GUIDrawObject;
class GUISerialiseEvent;
struct GUIString;

enum GUIEventCode : uint32_t {
    kGUIEventNone = 0,
    kGUIEventTimelinePause = 1,
    kGUIEventInit = 2,
    kGUIEventTime = 3,
    kGUIEventTimeReset = 4,
    kGUIEventAboutToPlay = 5,
    kGUIEventPlay = 6,
    kGUIEventPause = 7,
    kGUIEventResume = 8,
    kGUIEventReset = 9,
    kGUIEventFinished = 10,
    kGUIEventInputFirst = 11, // up, down, left, right, select, start, a, b, x, y
    kGUIEventInputLast = 20,
    kGUIEventTimelineJump = 21,
    kGUIEventTimelineLabel = 22,
    kGUIEventGoToEvent = 23,
    kGUIEventGoToFrame = 24,
    kGUIEventUser = 25,
    kGUIEventGoToPage = 26,
    kGUIEventSetInputFocus = 27,
    kGUIEventGainedFocus = 28,
    kGUIEventPlayClip = 29,
    kGUIEventSetVisibility = 30,
    kGUIEventTimelineResume = 31,
    kGUIEventCallFunction = 32,
    kGUIEventLostFocus = 33,
    kGUIEventDisplayFinished = 34,
    kGUIEventPlaySound = 35,
    kGUIEventSetPlayDirection = 36,
    kGUIEventSetInputState = 37,
    kGUIEventRenderCallback = 38,
};

// The trigger names timeline events are read with, by code: "lostinputfocus"
// and "pagedisplayfinished" stand at the codes of focus loss and display
// finished, as their names say. Null-terminated.
extern const char* const kGUITriggerNames[];

struct EventData {
    EventData() = default;
    explicit EventData(float delta) : frameDelta(delta) {}
    virtual ~EventData() = default;
    virtual EventData* Clone() const { return new EventData(*this); }

    float frameDelta = 0.0f;
};

// The GUI frame delta of the frame being run; every record built takes it.
extern float gGUIFrameDelta;

struct EventPlayData : EventData {
    EventPlayData(uint32_t force, float toFrame, int32_t direction)
        : EventData(gGUIFrameDelta), force(force), toFrame(toFrame), direction(direction) {}
    EventData* Clone() const override { return new EventPlayData(*this); }

    uint32_t force;
    float toFrame;     // -1.0: none
    int32_t direction; // -1 unchanged, 0 backward, 1 forward
};

struct EventGoToFrameData : EventData {
    explicit EventGoToFrameData(float frame) : EventData(gGUIFrameDelta), frame(frame) {}
    EventData* Clone() const override { return new EventGoToFrameData(*this); }

    float frame;
};

struct TimelineEventData : EventData {
    TimelineEventData(GUISerialiseEvent* event, GUIDrawObject* owner)
        : EventData(gGUIFrameDelta), event(event), owner(owner) {}
    EventData* Clone() const override { return new TimelineEventData(*this); }

    GUISerialiseEvent* event;
    GUIDrawObject* owner; // a clip, or a menu firing its own events
};

struct EventInputData : EventData {
    explicit EventInputData(int32_t pad) : EventData(gGUIFrameDelta), pad(pad) {}
    EventData* Clone() const override { return new EventInputData(*this); }

    int32_t pad;
};

struct EventDisplayFinished : EventData {
    explicit EventDisplayFinished(GUIDrawObject* next) : EventData(gGUIFrameDelta), next(next) {}
    EventData* Clone() const override { return new EventDisplayFinished(*this); }

    GUIDrawObject* next; // takes the slot over; null when it is emptied
};

struct EventDataFinished : EventData {
    explicit EventDataFinished(GUIClip* clip) : EventData(gGUIFrameDelta), clip(clip) {}
    EventData* Clone() const override { return new EventDataFinished(*this); }

    GUIClip* clip;
};

// The name of the time event to go to; the text is not owned.
struct EventGoToEventData : EventData {
    explicit EventGoToEventData(const char* name) : EventData(gGUIFrameDelta), name(name) {}
    EventData* Clone() const override { return new EventGoToEventData(*this); }

    const char* name;
};

// Sent with a render callback's event: where and in what colour it draws.
struct EventRenderCallbackData : EventData {
    EventRenderCallbackData(const float* world, uint32_t* colourWord) : worldMatrix(world), colour(colourWord) {}
    EventData* Clone() const override { return new EventRenderCallbackData(*this); }

    const float* worldMatrix;
    uint32_t* colour;
};

// Asks the page handler of a menu's page for the menu's entry count, which
// the handler may change.
struct EventMenuGetNumEntriesData : EventData {
    explicit EventMenuGetNumEntriesData(int32_t* entryCount) : EventData(gGUIFrameDelta), count(entryCount) {}

    int32_t* count;
};
