/*
 * Holds the settings of GUI time events and carries the events out. Settings arrive through
 * RegisterProperties or CopyFrom, and each derived override calls the base one first.
 * TimelineEvent_Triggered decides whether an event fires; TimelineEvent_FireTriggered applies that
 * test to a list and hands the matches to TimelineEvent_Execute. Execute limits nesting with a
 * per-thread counter and calls Run, which switches on the event's kind: some kinds act directly on
 * an object, a function or a sound, the rest are posted by Route. The kind must agree with the
 * event's class, because Run casts on it without a check.
 */
#include "gameapi/gui/GUITimelineEvents.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <string_view>

namespace {

// In these tables a name's position is the number stored in the event, so reordering or inserting
// names changes the meaning of stored values. The null entry marks the end.
const char* const kDirectionNames[] = {"Any", "Forward", "Backward", nullptr};
const char* const kResetNames[] = {"ResetNone", "ResetMe", "ResetAll", nullptr};
// "Unchanged" is position 3, which Run tests for by number. The table below has no such entry
// because its event has no case that leaves the state alone.
const char* const kFocusStateNames[] = {"Disabled", "Queued", "Enabled", "Unchanged", nullptr};
const char* const kInputStateNames[] = {"Disabled", "Queued", "Enabled", nullptr};

// The voice the GUI's sounds share.
uint32_t gGUIVoice = 0;

// Object names are not shown in the editor's property sheet.
bool NamesShown(ISerialiser* s)
{
    // In mode 1 the callers skip the String call, so the field keeps the name it had. The event's
    // own "Name" in the base class is registered without this test.
    return s->mode != 1;
}

} // namespace

GUISerialiseEvent::GUISerialiseEvent() : ISerialise("event") {}

GUISerialiseEvent::GUISerialiseEvent(const char* typeName, int32_t kind, float frame)
    : ISerialise(typeName), frame(frame), kind(kind)
{
}

// The source must be of the same class as this event, since the casts here and in the overrides
// are unchecked. The kind is copied too, so a source of another class would also make Run cast
// this event wrongly. The flags are merged: with own flags 0x21 and source flags 0x14, the result
// is 0x20 | 0x04 = 0x24, so the low four bits come from the source and the rest stay.
void GUISerialiseEvent::CopyFrom(const ISerialise& source)
{
    ISerialise::CopyFrom(source);
    const auto& other = static_cast<const GUISerialiseEvent&>(source);
    frame = other.frame;
    kind = other.kind;
    triggerDirection = other.triggerDirection;
    triggerEvent = other.triggerEvent;
    GUIFixedString_Assign(&triggerEventName, other.triggerEventName.Text());
    // ToMe and NoSend belong to the event they were set on.
    eventFlags = (eventFlags & ~0xFu) | (other.eventFlags & 0xFu);
}

void GUISerialiseEvent::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    s->String("Name", &name);
    // "GlobalEvent" has no field of its own; it is a view of the frame's sign. The value before
    // the call is kept so that a change made by the serialiser can be told from a mere pass over
    // the property.
    uint8_t global = frame < 0.0f;
    const uint8_t before = global;
    s->Bool("GlobalEvent", &global);
    // The flag is raised for "Frame" alone when the event is global and cleared straight after, so
    // later properties don't inherit it.
    s->SetFlag1(global);
    s->Float("Frame", &frame);
    s->SetFlag1(0);
    // Must follow the "Frame" property, which could otherwise overwrite the result. With frame 12,
    // switching global on gives -1 and switching it off again gives 0, not 12. When the switch
    // didn't change, the frame stays as "Frame" left it.
    if (global != before)
        frame = global ? -1.0f : 0.0f;
    s->BeginGroup("Trigger", 1);
    s->Enum("TriggerDirection", &triggerDirection, kDirectionNames);
    s->Enum("TriggerEvent", &triggerEvent, kGUITriggerNames);
    s->FixedString("TriggerEventName", &triggerEventName);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Target Options", 1);
    ISerialiser_BitBool(s, "VisibleObjectsOnly", &eventFlags, GUIEventFlags::kVisibleOnly);
    ISerialiser_BitBool(s, "ParentObjectsOnly", &eventFlags, GUIEventFlags::kParentOnly);
    ISerialiser_BitBool(s, "ToMe", &eventFlags, GUIEventFlags::kToMe);
    ISerialiser_BitBool(s, "NoSend", &eventFlags, GUIEventFlags::kNoSend);
    // Goes back to "Basic" so that a derived class which opens no group of its own, as with
    // PauseDuration and PlaySound, adds its properties there and not under "Target Options".
    s->BeginGroup("Basic", 0);
}

// Each class: the default and copy constructors, the copy and the properties.
#define GUI_EVENT_CONSTRUCTORS(Class, keyword, code)                                                          \
    Class::Class() : GUISerialiseEvent(keyword, code) {}                                                      \
    Class::Class(const Class& other) : GUISerialiseEvent(keyword, code) { CopyFrom(other); }

// Each line ties a type name to the kind that Run switches on. The copy constructor starts from a
// default event and then calls CopyFrom, so the string pointers are already null when they are
// assigned, and the ToMe and NoSend flags begin clear in the copy whatever the source had.
GUI_EVENT_CONSTRUCTORS(GUITimelinePauseEvent, "timelinepause", kGUIEventTimelinePause)
GUI_EVENT_CONSTRUCTORS(GUITimelineJumpEvent, "timelinejump", kGUIEventTimelineJump)
GUI_EVENT_CONSTRUCTORS(GUITimelineLabelEvent, "timelinelabel", kGUIEventTimelineLabel)
GUI_EVENT_CONSTRUCTORS(GUISetInputFocusEvent, "timesetinputfocus", kGUIEventSetInputFocus)
GUI_EVENT_CONSTRUCTORS(GUIPlayClipEvent, "timelineplayclip", kGUIEventPlayClip)
GUI_EVENT_CONSTRUCTORS(GUISetVisibilityEvent, "timelinesetvisibility", kGUIEventSetVisibility)
GUI_EVENT_CONSTRUCTORS(GUITimelineResumeEvent, "timelineresume", kGUIEventTimelineResume)
GUI_EVENT_CONSTRUCTORS(GUICallFuncEvent, "timelinecallfunction", kGUIEventCallFunction)
GUI_EVENT_CONSTRUCTORS(GUITimelinePlaySoundEvent, "timelineplaysound", kGUIEventPlaySound)
GUI_EVENT_CONSTRUCTORS(GUITimelineSetPlayDirectionEvent, "timelinesetplaydir", kGUIEventSetPlayDirection)
GUI_EVENT_CONSTRUCTORS(GUITimelineSetInputStateEvent, "timelinesetinputstate", kGUIEventSetInputState)
#undef GUI_EVENT_CONSTRUCTORS

GUIGoToPageEvent::GUIGoToPageEvent(float frame) : GUISerialiseEvent("timelinegotopage", kGUIEventGoToPage, frame) {}
// Written out because this class's default constructor also takes a frame, which the macro has no
// room for. The frame starts at 0 here and CopyFrom then replaces it with the source's.
GUIGoToPageEvent::GUIGoToPageEvent(const GUIGoToPageEvent& other)
    : GUISerialiseEvent("timelinegotopage", kGUIEventGoToPage)
{
    CopyFrom(other);
}

// The events that hold a GUIString pointer own it and release it here. Fixed strings are stored
// inside the event and need no such step.
GUITimelineLabelEvent::~GUITimelineLabelEvent() { GUIString_Free(&labelTarget); }
GUIGoToPageEvent::~GUIGoToPageEvent() { GUIString_Free(&pageName); }
GUISetInputFocusEvent::~GUISetInputFocusEvent() { GUIString_Free(&focusObject); }
GUIPlayClipEvent::~GUIPlayClipEvent() { GUIString_Free(&focusObject); }
GUISetVisibilityEvent::~GUISetVisibilityEvent() { GUIString_Free(&clip); }
GUITimelineSetInputStateEvent::~GUITimelineSetInputStateEvent() { GUIString_Free(&drawObject); }

void GUITimelinePauseEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    pauseDuration = static_cast<const GUITimelinePauseEvent&>(source).pauseDuration;
}

void GUITimelinePauseEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->Float("PauseDuration", &pauseDuration);
}

void GUITimelineJumpEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    GUIFixedString_Assign(&jumpLabel, static_cast<const GUITimelineJumpEvent&>(source).jumpLabel.Text());
}

void GUITimelineJumpEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Jump To", 0);
    s->FixedString("JumpLabel", &jumpLabel);
}

void GUITimelineLabelEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    // Goes through GUIString_Copy because a plain pointer assignment would leave two events
    // releasing the same string in their destructors.
    GUIString_Copy(&labelTarget, static_cast<const GUITimelineLabelEvent&>(source).labelTarget);
}

void GUITimelineLabelEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    // Reopens the group the base class used, so the target's name is listed with the base's target
    // flags.
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Target Options", 1);
    if (NamesShown(s))
        s->String("LabelTarget", &labelTarget);
}

void GUIGoToPageEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUIGoToPageEvent&>(source);
    GUIString_Copy(&pageName, other.pageName);
    resetPage = other.resetPage;
}

void GUIGoToPageEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Go To Page", 0);
    if (NamesShown(s))
        s->String("PageName", &pageName);
    s->Enum("ResetPage", &resetPage, kResetNames);
}

void GUISetInputFocusEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUISetInputFocusEvent&>(source);
    GUIString_Copy(&focusObject, other.focusObject);
    inputState = other.inputState;
}

void GUISetInputFocusEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Input Focus", 0);
    if (NamesShown(s))
        s->String("FocusObject", &focusObject);
    s->Enum("InputState", &inputState, kFocusStateNames);
    // ChildObjectsOnly is offered just by the two input events, whose cases in Run are the ones
    // that read it. It sits in eventFlags, so the base CopyFrom already copies it.
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Target Options", 1);
    ISerialiser_BitBool(s, "ChildObjectsOnly", &eventFlags, GUIEventFlags::kChildOnly);
}

void GUIPlayClipEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUIPlayClipEvent&>(source);
    GUIString_Copy(&focusObject, other.focusObject);
    bits = other.bits;
    noTimelineEventCheck = other.noTimelineEventCheck;
    toFrame = other.toFrame;
    delay = other.delay;
}

void GUIPlayClipEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Play Clip", 0);
    if (NamesShown(s))
        s->String("FocusObject", &focusObject);
    ISerialiser_BitBool(s, "PlayForward", &bits, GUIPlayClipBits::kPlayForward);
    ISerialiser_BitBool(s, "PlayAll", &bits, GUIPlayClipBits::kPlayAll);
    ISerialiser_BitBool(s, "Force", &bits, GUIPlayClipBits::kForce);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Play To Frame", 1);
    ISerialiser_BitBool(s, "NoTimelineEventCheck", &noTimelineEventCheck, 1);
    s->Float("ToFrame", &toFrame);
    s->Float("Delay", &delay);
}

void GUISetVisibilityEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUISetVisibilityEvent&>(source);
    GUIString_Copy(&clip, other.clip);
    visible = other.visible;
}

void GUISetVisibilityEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Set Visibility", 0);
    if (NamesShown(s))
        s->String("Clip", &clip);
    s->Bool("Visible", &visible);
}

void GUITimelineResumeEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    bits = static_cast<const GUITimelineResumeEvent&>(source).bits;
}

// Run has no case for this kind and doesn't read the bit itself; the event goes out by Route
// inside the posted record. Pause and jump events take the same path.
void GUITimelineResumeEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Resume Direction", 0);
    ISerialiser_BitBool(s, "PlayForward", &bits, 1);
}

void GUICallFuncEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUICallFuncEvent&>(source);
    // Name and pointer are copied together, so the copy needs no lookup and the two stay in step.
    GUIFixedString_Assign(&function.name, other.function.name.Text());
    function.function = other.function.function;
}

void GUICallFuncEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Call Function", 0);
    // The old name is kept so that the function is looked up only when the name really changes. A
    // pass that leaves the name alone also leaves the pointer alone.
    GUIFixedStringN<32> before;
    GUIFixedString_Assign(&before, function.name.Text());
    s->FixedString("Function", &function.name);
    if (strcmp(before.Text(), function.name.Text()) != 0)
        function.function = GUIEventFunctions_Find(function.name.Text());
}

void GUITimelinePlaySoundEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUITimelinePlaySoundEvent&>(source);
    GUIFixedString_Assign(&playSound, other.playSound.Text());
    sampleIndex = other.sampleIndex;
}

// An empty name or any negative result becomes -1. Without a sound system the index is left as it
// was, so a 0, meaning not looked up yet, survives and Run can try again when the sound is played.
void GUITimelinePlaySoundEvent::LookUp()
{
    if (!gSoundSystem)
        return;
    sampleIndex = playSound.Length() == 0 ? -1 : Sfx_FindSampleIndex(gSoundSystem, playSound.Text());
    if (sampleIndex < 0)
        sampleIndex = -1;
}

void GUITimelinePlaySoundEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->FixedString("PlaySound", &playSound);
    // Runs after the name has been through the serialiser, so the index follows an edited or
    // loaded name.
    LookUp();
}

void GUITimelineSetPlayDirectionEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    bits = static_cast<const GUITimelineSetPlayDirectionEvent&>(source).bits;
}

void GUITimelineSetPlayDirectionEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Play Direction", 0);
    ISerialiser_BitBool(s, "Forward", &bits, 1);
    ISerialiser_BitBool(s, "SetAll", &bits, 2);
}

void GUITimelineSetInputStateEvent::CopyFrom(const ISerialise& source)
{
    GUISerialiseEvent::CopyFrom(source);
    const auto& other = static_cast<const GUITimelineSetInputStateEvent&>(source);
    inputState = other.inputState;
    GUIString_Copy(&drawObject, other.drawObject);
}

void GUITimelineSetInputStateEvent::RegisterProperties(ISerialiser* s)
{
    GUISerialiseEvent::RegisterProperties(s);
    s->BeginGroup("Input State", 0);
    s->Enum("InputState", &inputState, kInputStateNames);
    if (NamesShown(s))
        s->String("DrawObject", &drawObject);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Target Options", 1);
    ISerialiser_BitBool(s, "ChildObjectsOnly", &eventFlags, GUIEventFlags::kChildOnly);
}

// The frame is compared exactly, so the caller must pass the very value stored in the event. For a
// call at frame -1, an event at frame 30 fails and one at -1 passes; a global event passes at any
// frame. An empty trigger name accepts any trigger, but a filled one needs a match that has the
// same name, so a null match then fails. The trigger direction plays no part here.
bool TimelineEvent_Triggered(const GUISerialiseEvent* event, uint32_t code, float frame,
                             const GUISerialiseEvent* match)
{
    if (event->eventFlags & GUIEventFlags::kSuppress)
        return false;
    if (uint32_t(event->triggerEvent) != code || (event->frame != frame && !event->Global()))
        return false;
    if (event->triggerEventName.Length() == 0)
        return true;
    return match && match->name && GUIString_Length(match->name) == event->triggerEventName.Length() &&
           GUIName_Equals(match->Name(), event->triggerEventName.Text());
}

namespace {

bool IsClipper(const ISerialise* object)
{
    // Comparing against a string_view compares the characters; two plain char pointers would be
    // compared by address.
    return object && object->type && object->type->name.Text() == std::string_view("DrawObjectClipper");
}

// The next ancestor up, a clipper passed over to its own parent.
GUIDrawObject* NextAncestor(ISerialise* object)
{
    // One clipper is passed over per step. A missing parent, or one that isn't a draw object,
    // gives null, which ends the walk in Route.
    ISerialise* up = object ? object->parent : nullptr;
    if (IsClipper(up))
        up = up->parent;
    return dynamic_cast<GUIDrawObject*>(up);
}

// With inOwnerTree the search covers the owner's tree, otherwise the play engine's collections. An
// unset or empty name gives null, which the callers take as nothing to do.
GUIDrawObject* FindNamed(GUIDrawObject* owner, const GUIString* name, bool inOwnerTree)
{
    if (!name || GUIString_Length(name) == 0)
        return nullptr;
    return inOwnerTree ? GUIDrawObject_FindInTree(owner, name->text) : PlayEngine::FindInCollections(name->text);
}

// Sets the pending state along with the current one, so that a pending value left from earlier
// can't differ from the new state.
void SetInputStates(GUIDrawObject* object, uint32_t state)
{
    object->SetInputState(state);
    object->SetPendingInputState(state);
}

// The posted kinds: to the ancestors, to the owner's tree or to its page's.
void Route(GUIDrawObject* owner, GUISerialiseEvent* event, TimelineEventData* record)
{
    const uint32_t code = uint32_t(event->kind);
    const bool visibleOnly = (event->eventFlags & GUIEventFlags::kVisibleOnly) != 0;
    // ParentObjectsOnly is tested first and returns, so it overrides ToMe. The walk starts above
    // the owner and ends at the first ancestor whose post returns false.
    if (event->eventFlags & GUIEventFlags::kParentOnly) {
        for (GUIDrawObject* up = NextAncestor(owner); up; up = NextAncestor(up))
            if (!PlayEngine::PostEvent(up, code, record, 0.0f, visibleOnly))
                break;
        return;
    }
    // ToMe keeps the post in the owner's tree; without it the post starts at the owner's page, and
    // an owner with no page posts nothing. The children are reached only if the target's own post
    // succeeds.
    GUIDrawObject* target = (event->eventFlags & GUIEventFlags::kToMe) ? owner : GUIObject_FindPage(owner);
    if (target && PlayEngine::PostEvent(target, code, record, 0.0f, visibleOnly))
        PlayEngine::PostToChildTrees(target, code, record, 0.0f, visibleOnly);
}

} // namespace

namespace {

// Events whose posts fire further events (a label sent to a clip whose own
// label event answers it) stop at this depth instead of recursing for ever.
constexpr int32_t kMaxExecuteDepth = 32;
// Counts the Execute calls now open on this thread, so chains on different threads don't use up
// each other's limit.
thread_local int32_t gExecuteDepth = 0;

void Run(GUIDrawObject* owner, GUISerialiseEvent* event);

} // namespace

int32_t TimelineEvent_MaxDepth()
{
    return kMaxExecuteDepth;
}

// Fires the matching events in list order. The next item is read after the event has run, so an
// event must not be removed from the list or destroyed by its own execution. The list must hold
// only time events, as the cast is unchecked.
void TimelineEvent_FireTriggered(GUIDrawObject* owner, ISerialiseList& events, uint32_t code,
                                 const GUISerialiseEvent* match)
{
    for (ISerialise* item = events.First(); item; item = ISerialiseList::Next(item)) {
        auto* event = static_cast<GUISerialiseEvent*>(item);
        if (TimelineEvent_Triggered(event, code, -1.0f, match))
            TimelineEvent_Execute(owner, event);
    }
}

void TimelineEvent_Execute(GUIDrawObject* owner, GUISerialiseEvent* event)
{
    // The outermost call sees depth 0 and the 32nd nested one sees 31, so both run; the 33rd sees
    // 32 and returns without effect.
    if (!owner || !event || gExecuteDepth >= kMaxExecuteDepth)
        return;
    ++gExecuteDepth;
    // Run has many early returns, and keeping the counter out here means each of them still
    // reaches the decrement.
    Run(owner, event);
    --gExecuteDepth;
}

namespace {

// Cases that return have done all their work; those that break fall through to the NoSend test and
// Route. NoSend therefore has no effect on the kinds that act directly, such as playing a sound or
// going to a page.
void Run(GUIDrawObject* owner, GUISerialiseEvent* event)
{
    TimelineEventData record(event, owner);
    const bool visibleOnly = (event->eventFlags & GUIEventFlags::kVisibleOnly) != 0;
    const bool childOnly = (event->eventFlags & GUIEventFlags::kChildOnly) != 0;
    switch (event->kind) {
    case kGUIEventGoToPage: {
        auto* e = static_cast<GUIGoToPageEvent*>(event);
        if (GUIDrawObject* page = FindNamed(owner, e->pageName, false))
            PlayEngine::SetDisplay(page, true, e->resetPage, false);
        return;
    }
    case kGUIEventSetInputFocus: {
        auto* e = static_cast<GUISetInputFocusEvent*>(event);
        GUIDrawObject* target = FindNamed(owner, e->focusObject, childOnly);
        if (!target)
            return;
        PlayEngine::SetInputFocus(target);
        // With 3, "Unchanged", the focus still moves but the target's input states stay as they
        // are. The values 0 to 2 are passed on directly.
        if (e->inputState != 3)
            SetInputStates(target, uint32_t(e->inputState));
        return;
    }
    case kGUIEventPlayClip: {
        auto* e = static_cast<GUIPlayClipEvent*>(event);
        GUIDrawObject* target = FindNamed(owner, e->focusObject, false);
        if (!target)
            return;
        const bool all = (e->bits & GUIPlayClipBits::kPlayAll) != 0;
        const uint32_t force = (e->bits & GUIPlayClipBits::kForce) ? 1 : 0;
        auto* clip = dynamic_cast<GUIClip*>(target);
        // Only -1 means that no end frame was given, so 0 is a real frame. With toFrame 40 and
        // delay 0.5, play is started with those two values, and PlayForward isn't looked at.
        if (e->toFrame != -1.0f) {
            PlayEngine::StartPlay(target, all, force, e->delay, e->toFrame, -1);
            // Sets or clears the flag on every such play, so a choice made by an earlier event
            // doesn't linger on the clip.
            if (clip)
                clip->clipFlags = e->noTimelineEventCheck ? clip->clipFlags | GUIClipFlags::kNoEventCheck
                                                          : clip->clipFlags & ~GUIClipFlags::kNoEventCheck;
        } else if (e->bits & GUIPlayClipBits::kPlayForward) {
            if (clip)
                clip->SetForward(true);
            PlayEngine::StartPlay(target, all, force, e->delay, -1.0f, -1);
        } else {
            // Playing backward turns the clip round first and then posts a resume, instead of
            // calling StartPlay; PlayAll and Force aren't used on this path.
            if (clip)
                clip->SetForward(false);
            EventData resume(gGUIFrameDelta);
            PlayEngine::PostEvent(target, kGUIEventResume, &resume, e->delay, false);
        }
        return;
    }
    case kGUIEventSetVisibility: {
        auto* e = static_cast<GUISetVisibilityEvent*>(event);
        if (GUIDrawObject* target = FindNamed(owner, e->clip, false))
            target->SetVisibilityOverride(e->visible ? 1 : 0);
        return;
    }
    case kGUIEventCallFunction: {
        auto* e = static_cast<GUICallFuncEvent*>(event);
        // The function is null when no name was set or the lookup found nothing, and the event
        // then does nothing.
        if (e->function.function)
            e->function.function(owner, kGUIEventCallFunction, &record);
        return;
    }
    case kGUIEventPlaySound: {
        auto* e = static_cast<GUITimelinePlaySoundEvent*>(event);
        if (!gSoundSystem)
            return;
        // Covers an event whose name was set while there was no sound system. A name that isn't
        // found leaves -1, so the search isn't repeated at every play.
        if (e->sampleIndex == 0)
            e->LookUp();
        Sfx_Play(gSoundSystem, e->sampleIndex, nullptr, &gGUIVoice, 1.0f, 1.0f, -1, 0, 8);
        return;
    }
    case kGUIEventSetPlayDirection: {
        auto* e = static_cast<GUITimelineSetPlayDirectionEvent*>(event);
        // Turns the owner itself if it is a clip; the post below is made for any owner. SetAll,
        // bit 1, extends it to the child trees, provided the owner's post succeeds.
        if (auto* clip = dynamic_cast<GUIClip*>(owner))
            clip->SetForward((e->bits & 1) != 0);
        if (PlayEngine::PostEvent(owner, kGUIEventSetPlayDirection, &record, 0.0f, visibleOnly) && (e->bits & 2))
            PlayEngine::PostToChildTrees(owner, kGUIEventSetPlayDirection, &record, 0.0f, visibleOnly);
        return;
    }
    // Changes the input state without moving the focus. ChildObjectsOnly limits the search for the
    // name to the owner's tree.
    case kGUIEventSetInputState: {
        auto* e = static_cast<GUITimelineSetInputStateEvent*>(event);
        if (GUIDrawObject* target = FindNamed(owner, e->drawObject, childOnly))
            SetInputStates(target, uint32_t(e->inputState));
        return;
    }
    case kGUIEventTimelineLabel: {
        auto* e = static_cast<GUITimelineLabelEvent*>(event);
        if (event->eventFlags & GUIEventFlags::kNoSend)
            return;
        // With no target the label breaks out to Route and goes to the ancestors, owner or page as
        // its flags say. With a target it goes only to that object and its child trees, and a name
        // that isn't found posts nothing, with no fallback to Route.
        if (GUIString_Length(e->labelTarget) == 0)
            break;
        if (GUIDrawObject* target = FindNamed(owner, e->labelTarget, false))
            if (PlayEngine::PostEvent(target, kGUIEventTimelineLabel, &record, 0.0f, visibleOnly))
                PlayEngine::PostToChildTrees(target, kGUIEventTimelineLabel, &record, 0.0f, visibleOnly);
        return;
    }
    default:
        break;
    }
    if (event->eventFlags & GUIEventFlags::kNoSend)
        return;
    Route(owner, event, &record);
}

} // namespace
