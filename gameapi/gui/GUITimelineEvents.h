#pragma once

// Time events: what a clip's timeline does when the play position passes an
// event's frame, or when the clip receives the event's trigger.

#include "gameapi/gui/GUIObject.h"

#include <cstdint>

class GUIClip;
class GUIDrawObject;

namespace GUIEventFlags {
constexpr uint32_t kVisibleOnly = 1u << 0;
constexpr uint32_t kChildOnly = 1u << 1;
constexpr uint32_t kParentOnly = 1u << 2;
constexpr uint32_t kSuppress = 1u << 3;
constexpr uint32_t kToMe = 1u << 4;
constexpr uint32_t kNoSend = 1u << 5;
} // namespace GUIEventFlags

class GUISerialiseEvent : public ISerialise {
public:
    GUISerialiseEvent();
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;

    bool Global() const { return frame == -1.0f; }

    float frame = 0.0f; // -1.0: fires at any frame
    int32_t kind = 0;
    int32_t triggerDirection = 0; // "Any", "Forward", "Backward"
    int32_t triggerEvent = 0;
    GUIFixedStringN<32> triggerEventName;
    uint32_t eventFlags = GUIEventFlags::kVisibleOnly;

protected:
    GUISerialiseEvent(const char* typeName, int32_t kind, float frame = 0.0f);
};

class GUITimelinePauseEvent : public GUISerialiseEvent {
public:
    GUITimelinePauseEvent();
    GUITimelinePauseEvent(const GUITimelinePauseEvent& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    float pauseDuration = 0.0f;
};

class GUITimelineJumpEvent : public GUISerialiseEvent {
public:
    GUITimelineJumpEvent();
    GUITimelineJumpEvent(const GUITimelineJumpEvent& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIFixedStringN<32> jumpLabel;
};

class GUITimelineLabelEvent : public GUISerialiseEvent {
public:
    GUITimelineLabelEvent();
    GUITimelineLabelEvent(const GUITimelineLabelEvent& other);
    ~GUITimelineLabelEvent() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIString* labelTarget = nullptr;
};

class GUIGoToPageEvent : public GUISerialiseEvent {
public:
    explicit GUIGoToPageEvent(float frame = 0.0f);
    GUIGoToPageEvent(const GUIGoToPageEvent& other);
    ~GUIGoToPageEvent() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIString* pageName = nullptr;
    int32_t resetPage = 2; // "ResetNone", "ResetMe", "ResetAll"
};

class GUISetInputFocusEvent : public GUISerialiseEvent {
public:
    GUISetInputFocusEvent();
    GUISetInputFocusEvent(const GUISetInputFocusEvent& other);
    ~GUISetInputFocusEvent() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIString* focusObject = nullptr;
    int32_t inputState = 3; // "Disabled", "Queued", "Enabled", "Unchanged"
};

namespace GUIPlayClipBits {
constexpr uint32_t kPlayForward = 1u << 0, kPlayAll = 1u << 1, kForce = 1u << 2;
}

class GUIPlayClipEvent : public GUISerialiseEvent {
public:
    GUIPlayClipEvent();
    GUIPlayClipEvent(const GUIPlayClipEvent& other);
    ~GUIPlayClipEvent() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIString* focusObject = nullptr;
    uint32_t bits = GUIPlayClipBits::kPlayForward;
    uint32_t noTimelineEventCheck = 0;
    float toFrame = -1.0f;
    float delay = 0.0f;
};

class GUISetVisibilityEvent : public GUISerialiseEvent {
public:
    GUISetVisibilityEvent();
    GUISetVisibilityEvent(const GUISetVisibilityEvent& other);
    ~GUISetVisibilityEvent() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIString* clip = nullptr;
    uint8_t visible = 1;
};

class GUITimelineResumeEvent : public GUISerialiseEvent {
public:
    GUITimelineResumeEvent();
    GUITimelineResumeEvent(const GUITimelineResumeEvent& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    uint32_t bits = 0; // bit 0 PlayForward
};

class GUICallFuncEvent : public GUISerialiseEvent {
public:
    GUICallFuncEvent();
    GUICallFuncEvent(const GUICallFuncEvent& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    GUIEventFuncRef function;
};

class GUITimelinePlaySoundEvent : public GUISerialiseEvent {
public:
    GUITimelinePlaySoundEvent();
    GUITimelinePlaySoundEvent(const GUITimelinePlaySoundEvent& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    // The sample of that name; -1 when there is none or no sound system.
    void LookUp();
    GUIFixedStringN<32> playSound;
    int32_t sampleIndex = 0; // 0 not looked up yet, -1 not found
};

class GUITimelineSetPlayDirectionEvent : public GUISerialiseEvent {
public:
    GUITimelineSetPlayDirectionEvent();
    GUITimelineSetPlayDirectionEvent(const GUITimelineSetPlayDirectionEvent& other);
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    uint32_t bits = 0; // bit 0 Forward, bit 1 SetAll
};

class GUITimelineSetInputStateEvent : public GUISerialiseEvent {
public:
    GUITimelineSetInputStateEvent();
    GUITimelineSetInputStateEvent(const GUITimelineSetInputStateEvent& other);
    ~GUITimelineSetInputStateEvent() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    int32_t inputState = 0;
    GUIString* drawObject = nullptr;
};

// Runs the event now, as the owner's timeline (a clip, or a menu's own events).
// Executions nested deeper than TimelineEvent_MaxDepth do nothing.
void TimelineEvent_Execute(GUIDrawObject* owner, GUISerialiseEvent* event);
// Runs the owner's time events that the code triggers outside any frame: those
// of frame -1 or global, not suppressed, matched by name when a match is given.
void TimelineEvent_FireTriggered(GUIDrawObject* owner, ISerialiseList& events, uint32_t code,
                                 const GUISerialiseEvent* match);
int32_t TimelineEvent_MaxDepth();
// Whether the event fires for the code at the frame, matched by name when a
// triggering event is given.
bool TimelineEvent_Triggered(const GUISerialiseEvent* event, uint32_t code, float frame,
                             const GUISerialiseEvent* match);
