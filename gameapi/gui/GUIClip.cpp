/*
 * Moves clips along their timelines, fires the time events they pass and switches screens when a
 * page ends. Almost everything enters through HandleEvent: a time message goes on to Advance,
 * which steps the clip's time, runs the events in between, deals with the end of the range and
 * gives the new frame to the children. Time is kept in seconds and turned into frames by fps, so
 * code that thinks in frames divides by fps before storing. Direction and stop frame belong
 * together, which is why SetForward writes both. Pages run the clip's handling first and then add
 * their own screen change, input focus and handler call.
 */
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIClipNotice.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

uint8_t gGUIApplicationPaused = 0;
uint8_t gGUIQuadCacheOn = 0;
uint32_t gGUIQuadCacheFill = 0;
uint32_t gGUIBackgroundColour = 0;
void (*gGUIErrorReporter)(const char* text, int32_t level) = nullptr; // optional: nothing installs one
CSListHeader<GUIPageHandler> gGUIPageHandlers;
const char* gGUIProjectPath = "";

// The framework event a finished clip announces.
constexpr uint32_t kFrameworkEventGUIClipFinished = 0x20001;

namespace {

// The position of a name is the value stored, so the order must match GUIPlayState and
// GUIPlayMode; the null ends each list. The finished state has no name because it is only reached
// by playing.
const char* const kPlayStateNames[] = {"Play", "Paused", nullptr};
const char* const kPlayModeNames[] = {"StopAtEnd", "Looping", "PingPong", nullptr};

// Just under 1/15 s: a long frame moves a clip no further than this.
float MaxStep()
{
    // The exact bit pattern is copied into a float, so no decimal rounding can shift the limit. At
    // 60 fps it allows just under four frames per step.
    const uint32_t bits = 0x3D88882Fu;
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Time events take part in the walk when they have no trigger and their
// direction allows the clip's.
bool TakesPart(const GUISerialiseEvent* event, bool forward)
{
    // Events with a trigger are left to DispatchToEvents. Of the rest, direction 2 is passed over
    // going forward and direction 1 going backward; other values take part both ways.
    if (event->triggerEvent != 0)
        return false;
    return forward ? event->triggerDirection != 2 : event->triggerDirection != 1;
}

} // namespace

void GUI_ReportError(int32_t level, const char* format, ...)
{
    if (!gGUIErrorReporter)
        return;
    // Longer texts are cut to 255 characters by vsnprintf, which still terminates them.
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gGUIErrorReporter(text, level);
}

// The search starts at the object itself, so a page finds itself; to get the page around a clip,
// pass the clip's parent.
GUIPage* GUIObject_FindPage(ISerialise* object)
{
    // A clipper between a clip and its page is simply climbed through.
    for (; object; object = object->parent)
        if (auto* page = dynamic_cast<GUIPage*>(object))
            return page;
    return nullptr;
}

GUIClip::GUIClip() : GUIDrawObject("clip") {}

GUIClip::GUIClip(const char* typeName) : GUIDrawObject(typeName) {}

GUIClip::GUIClip(CopyShell shell, const char* typeName) : GUIDrawObject(shell, typeName) {}

// Within a constructor the CopyFrom call resolves to this class's version. A derived class
// therefore builds on the CopyShell constructor and calls its own CopyFrom, as GUIPage does, so
// that the clip part is copied once.
GUIClip::GUIClip(const GUIClip& other) : GUIDrawObject(CopyShell{}, "clip")
{
    CopyFrom(other);
}

GUIClip::~GUIClip()
{
    // The clip leaves the focus lists while it is still whole. The time events belong to the clip
    // and go with it.
    PlayEngine::RemoveFromFocusLists(this);
    timeEvents.DeleteAll();
}

// A copy starts paused at time zero whatever its source was doing. Stop frame and direction flag
// are copied together so that they still agree.
void GUIClip::CopyClip(const GUIClip& other)
{
    playState = kGUIPaused;
    time = 0.0f;
    GUIParser::CopyList(&timeEvents, other.timeEvents);
    initialPlayMode = other.initialPlayMode;
    initialPlayState = other.initialPlayState;
    fps = other.fps;
    finishFrame = other.finishFrame;
    stopFrame = other.stopFrame;
    constexpr uint32_t kCopied = GUIClipFlags::kForward | GUIClipFlags::kNoEventCheck | GUIClipFlags::kCacheVerts;
    clipFlags = other.clipFlags & kCopied;
}

void GUIClip::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    CopyClip(static_cast<const GUIClip&>(source));
}

void GUIClip::RegisterProperties(ISerialiser* s)
{
    s->BeginGroup("Basic", 0);
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Playback", 1);
    s->Float("FPS", &fps);
    int32_t value = int32_t(initialPlayState);
    s->Enum("InitialPlayState", &value, kPlayStateNames);
    // The serialiser works on a signed integer, so the value passes through a temporary and must
    // be stored back, or a value read would be lost.
    initialPlayState = uint32_t(value);
    value = int32_t(initialPlayMode);
    s->Enum("InitialPlayMode", &value, kPlayModeNames);
    initialPlayMode = uint32_t(value);
    s->Float("FinishFrame", &finishFrame);
    // The stop frame has no property of its own; it is derived here, after FinishFrame has been
    // handled, as the end of a full forward run.
    stopFrame = finishFrame;
    s->BeginGroup("Advanced", 0);
    ISerialiser_BitBool(s, "NoPlayOnAppPause", &clipFlags, GUIClipFlags::kNoPlayOnAppPause);
    ISerialiser_BitBool(s, "CacheVerts", &clipFlags, GUIClipFlags::kCacheVerts);
}

void GUIClip::Bind(ParseNode* node)
{
    GUIDrawObject::Bind(node);
    // Every loop over timeEvents casts its items to GUISerialiseEvent without a check, so the list
    // must hold nothing else.
    GUIList_Bind(node, "timeevents", &timeEvents, GUIList_Holds<GUISerialiseEvent>);
}

void GUIClip::SetFrame(float frame)
{
    keyframes.currentFrame = frame;
}

// Children are cast unchecked, so each must be a draw object. A child that is a plain clip keeps
// the frame for its own keyframes and does not pass it further down.
void GUIClip::SetChildrenFrame(float frame)
{
    for (ISerialise* child = children.First(); child; child = ISerialiseList::Next(child))
        static_cast<GUIDrawObject*>(child)->SetFrame(frame);
}

// With a finish frame of 120, forward stops at 120 and backward at 0. Any other stop frame must be
// assigned after this call, since it is overwritten here.
void GUIClip::SetForward(bool forward)
{
    clipFlags = forward ? clipFlags | GUIClipFlags::kForward : clipFlags & ~GUIClipFlags::kForward;
    stopFrame = forward ? finishFrame : 0.0f;
}

void GUIClip::Draw(const float*, uint32_t&)
{
    gGUIQuadCacheOn = (clipFlags & GUIClipFlags::kCacheVerts) != 0;
    if (gGUIQuadCacheOn)
        gGUIQuadCacheFill = 0;
}

void GUIClip::DispatchToEvents(uint32_t code, const GUISerialiseEvent* match)
{
    // The frame is taken once, so an event that moves the clip does not change which of the
    // remaining events match.
    const float frame = CurrentFrame();
    for (ISerialise* item = timeEvents.First(); item; item = ISerialiseList::Next(item)) {
        auto* event = static_cast<GUISerialiseEvent*>(item);
        if (TimelineEvent_Triggered(event, code, frame, match))
            TimelineEvent_Execute(this, event);
    }
}

// Events run in list order, not frame order, and the bounds stay as passed even if an event moves
// the clip. Direction is read from the clip, so callers that turn it must do so before walking.
void GUIClip::Walk(float low, bool lowOpen, float high, bool highOpen, bool frameZeroToo)
{
    const bool forward = Forward();
    for (ISerialise* item = timeEvents.First(); item; item = ISerialiseList::Next(item)) {
        auto* event = static_cast<GUISerialiseEvent*>(item);
        if (!TakesPart(event, forward))
            continue;
        const float f = event->frame;
        bool fires = (lowOpen ? f > low : f >= low) && (highOpen ? f < high : f <= high);
        if (!fires && frameZeroToo && f == 0.0f)
            fires = true;
        if (fires)
            TimelineEvent_Execute(this, event);
    }
}

void GUIClip::Finish()
{
    // Set before anything is posted, so whoever receives the news already sees the clip as
    // finished.
    playState = kGUIFinished;
    EventData self(gGUIFrameDelta);
    PlayEngine::PostEvent(this, kGUIEventFinished, &self, 0.0f, false);
    if (auto* page = dynamic_cast<GUIPage*>(this)) {
        PlayEngine::PageFinished(page);
    } else if (GUIPage* holder = GUIObject_FindPage(parent)) {
        // A clip inside a page reports to that page with a record naming itself, which lets the
        // page tell a child's end from its own.
        EventDataFinished finished(this);
        PlayEngine::PostEvent(holder, kGUIEventFinished, &finished, 0.0f, false);
    }
    if (gGameFramework) {
        FrameworkEventGUIData data;
        GUIClip_FillNotice(&data, this);
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kFrameworkEventGUIClipFinished, &data);
    }
}

// A clip that is not playing, or is held by the application pause, only passes the message on. A
// null record counts as a zero step, and a zero step returns 1 without events, child frames or the
// callback.
int32_t GUIClip::Advance(const EventData* record)
{
    if (playState != kGUIPlaying || ((clipFlags & GUIClipFlags::kNoPlayOnAppPause) && gGUIApplicationPaused))
        return Callback(kGUIEventTime, const_cast<EventData*>(record));
    float dt = record ? record->frameDelta : 0.0f;
    dt = std::min(dt, MaxStep());
    if (dt == 0.0f)
        return 1;
    const bool forward = Forward();
    const float old = time * fps;
    time += forward ? dt : -dt;
    float now = time * fps;
    if (!(clipFlags & GUIClipFlags::kNoEventCheck)) {
        for (ISerialise* item = timeEvents.First(); item; item = ISerialiseList::Next(item)) {
            auto* event = static_cast<GUISerialiseEvent*>(item);
            if (!TakesPart(event, forward))
                continue;
            const float f = event->frame;
            // The start of the step is excluded because the previous step already fired it. From
            // time 0.5 at 60 fps, a step of 0.0625 covers frames 30 to 33.75: an event at 31
            // fires, one at 30 does not. Frame 0 needs its own case going forward, since no
            // earlier step could have ended on it.
            const bool fires = forward ? (old < f && f <= now) || (f == 0.0f && old == 0.0f) : (now <= f && f < old);
            if (!fires)
                continue;
            TimelineEvent_Execute(this, event);
            // Later events in the list are tested against the new position. After a jump from
            // frame 31 back to 10, with the step begun at 29, the window is empty and no further
            // event fires.
            now = time * fps; // a jump moves the clip
        }
    }
    const bool reached = forward ? now >= stopFrame : now <= stopFrame;
    // The state is tested again because an event in the loop may have paused the clip.
    if (playState == kGUIPlaying && reached) {
        clipFlags &= ~GUIClipFlags::kNoEventCheck;
        switch (initialPlayMode) {
        case kGUIPlayLooping:
            if (forward) {
                // The overshoot carries into the next round: with a stop frame of 100, frame 103
                // becomes 3, and the walk fires events from 0 to 3, both included.
                now -= stopFrame;
                time = now / fps;
                Walk(0.0f, false, now, false, false);
            } else {
                // Backwards the loop wraps at its start to its end, as forwards.
                now = finishFrame - (stopFrame - now);
                time = now / fps;
                Walk(now, false, finishFrame, false, false);
            }
            break;
        case kGUIPlayPingPong: {
            const float pivot = forward ? stopFrame : 0.0f;
            // The overshoot is mirrored at the turning point: forward with a stop at 100, frame
            // 103 becomes 97; backward, frame -3 becomes 3.
            now = forward ? pivot - (now - pivot) : -now;
            time = now / fps;
            // Turning comes before the walk, so events are chosen for the new direction. It also
            // resets the stop frame, so a target given with a play message lasts only until the
            // first turn.
            SetForward(!forward);
            if (forward)
                Walk(now, false, pivot, true, false);
            else
                Walk(pivot, true, now, false, pivot == 0.0f);
            break;
        }
        default:
            time = std::max(time, 0.0f);
            // The overshoot is dropped: with a stop frame of 120 at 60 fps, time ends at 2
            // seconds. The frame is then recomputed so that the children rest on the stop frame.
            time = forward ? std::min(time, stopFrame / fps) : std::max(time, stopFrame / fps);
            now = time * fps;
            Finish();
            break;
        }
    }
    SetChildrenFrame(now);
    return Callback(kGUIEventTime, const_cast<EventData*>(record));
}

int32_t GUIClip::Callback(uint32_t code, void* data)
{
    // The qualified call goes straight to the base handler; a virtual call would come back into
    // HandleEvent without end.
    return GUIObject::HandleEvent(code, data);
}

// The record behind data depends on the code, so the timeline cast made up front may only be used
// in the timeline cases. Most cases fall through to Callback; time returns what Advance gives,
// while resume and a pause that takes effect return 0 at once.
int32_t GUIClip::HandleEvent(uint32_t code, void* data)
{
    auto* timeline = static_cast<TimelineEventData*>(data);
    switch (code) {
    case kGUIEventTimelinePause:
        if (timeline && timeline->owner == this && timeline->event) {
            // A step usually lands beyond the pause event, so time is set back to it: a pause at
            // frame 30 reached at 33 holds at 30.
            time = timeline->event->frame / fps;
            HandleEvent(kGUIEventPause, nullptr);
            const float duration = timeline->event->kind == kGUIEventTimelinePause
                                       ? static_cast<GUITimelinePauseEvent*>(timeline->event)->pauseDuration
                                       : 0.0f;
            // A positive duration posts the clip's own resume for later; without one the clip
            // waits until something else resumes it.
            if (duration > 0.0f) {
                EventData resume(gGUIFrameDelta);
                PlayEngine::PostEvent(this, kGUIEventResume, &resume, duration, false);
            }
        }
        break;
    case kGUIEventInit:
        clipFlags &= ~GUIClipFlags::kKeepTime;
        DispatchToEvents(code, nullptr);
        break;
    case kGUIEventTime:
        return Advance(static_cast<EventData*>(data));
    case kGUIEventPlay: {
        auto* play = static_cast<EventPlayData*>(data);
        clipFlags &= ~GUIClipFlags::kNoEventCheck;
        if (play && play->direction == 1)
            SetForward(true);
        else if (play && play->direction == 0)
            SetForward(false);
        // A target of -1, also used when there is no record, means playing to the end of the
        // current direction. Directions other than 0 and 1 leave the clip's own unchanged.
        const float target = play ? play->toFrame : -1.0f;
        if (target == -1.0f) {
            if (!(clipFlags & GUIClipFlags::kKeepTime))
                time = 0.0f;
            stopFrame = Forward() ? finishFrame : 0.0f;
        } else {
            // A target decides the direction, overriding the one requested: from frame 40 a target
            // of 10 plays backward. The target is stored second because SetForward writes the stop
            // frame too.
            SetForward(CurrentFrame() <= target);
            stopFrame = target;
        }
        // A clip whose initial state is "Paused" is set up but not started unless the message
        // forces it.
        if ((play && play->force) || initialPlayState == 0)
            playState = kGUIPlaying;
        DispatchToEvents(code, nullptr);
        break;
    }
    case kGUIEventPause:
        if (playState == kGUIPlaying) {
            playState = kGUIPaused;
            return 0;
        }
        break;
    case kGUIEventResume:
        if (playState == kGUIPaused || playState == kGUIFinished)
            playState = kGUIPlaying;
        return 0;
    case kGUIEventReset:
        time = 0.0f;
        playState = kGUIPaused;
        // A paused clip's Advance hands no frames to its children, so the first frame is given and
        // applied to each child's tree here.
        for (ISerialise* child = children.First(); child; child = ISerialiseList::Next(child)) {
            auto* object = static_cast<GUIDrawObject*>(child);
            object->SetFrame(0.0f);
            GUIKeyframes_UpdateTree(object);
        }
        DispatchToEvents(code, nullptr);
        break;
    case kGUIEventTimelineJump:
        if (timeline && timeline->owner == this && timeline->event && timeline->event->kind == kGUIEventTimelineJump) {
            const char* label = static_cast<GUITimelineJumpEvent*>(timeline->event)->jumpLabel.Text();
            // Labels compare without regard to case, and the last match wins because the loop runs
            // on. Only time changes; Advance picks it up after the event returns and passes the
            // frame to the children.
            for (ISerialise* item = timeEvents.First(); item; item = ISerialiseList::Next(item))
                if (RyStrICmp(item->Name(), label) == 0)
                    time = static_cast<GUISerialiseEvent*>(item)->frame / fps;
        }
        break;
    case kGUIEventTimelineLabel:
        DispatchToEvents(code, timeline ? timeline->event : nullptr);
        break;
    case kGUIEventGoToEvent: {
        const char* wanted = data ? static_cast<EventGoToEventData*>(data)->name : nullptr;
        GUISerialiseEvent* found = nullptr;
        for (ISerialise* item = timeEvents.First(); item && wanted && !found; item = ISerialiseList::Next(item))
            if (RyStrICmp(item->Name(), wanted) == 0)
                found = static_cast<GUISerialiseEvent*>(item);
        if (!found) {
            GUI_ReportError(2, "Error, cannot find time event %s in clip %s", wanted ? wanted : "", Name());
            break;
        }
        // The clip moves only if the event lies between 0 and the current stop frame, but the
        // event is executed either way.
        if (found->frame >= 0.0f && found->frame <= stopFrame) {
            time = found->frame / fps;
            SetChildrenFrame(found->frame);
        }
        TimelineEvent_Execute(this, found);
        break;
    }
    case kGUIEventGoToFrame: {
        // A missing record asks for frame 0. Frames outside 0 to the stop frame are reported and
        // leave the clip where it was.
        const float frame = data ? static_cast<EventGoToFrameData*>(data)->frame : 0.0f;
        if (frame < 0.0f || frame > stopFrame) {
            GUI_ReportError(2, "Error, cannot set clip %s to frame %f, has only %f frames", Name(), double(frame),
                            double(stopFrame));
            break;
        }
        time = frame / fps;
        SetChildrenFrame(frame);
        break;
    }
    case kGUIEventTimelineResume:
        if (timeline && timeline->owner == this && timeline->event) {
            HandleEvent(kGUIEventResume, nullptr);
            // Bit 0 of the event chooses forward. SetForward also replaces the stop frame with the
            // full range's end for that direction.
            if (timeline->event->kind == kGUIEventTimelineResume)
                SetForward((static_cast<GUITimelineResumeEvent*>(timeline->event)->bits & 1) != 0);
        }
        break;
    case kGUIEventDisplayFinished:
        if (PlayEngine::CurrentFocus() == this)
            PlayEngine::RemoveFromFocusLists(this);
        break;
    case kGUIEventSetPlayDirection:
        // There is no owner test here: the clip receiving the record turns, whichever clip holds
        // the event.
        if (timeline && timeline->event && timeline->event->kind == kGUIEventSetPlayDirection)
            SetForward((static_cast<GUITimelineSetPlayDirectionEvent*>(timeline->event)->bits & 1) != 0);
        break;
    case kGUIEventGainedFocus:
    case kGUIEventLostFocus:
        DispatchToEvents(code, nullptr);
        break;
    default:
        if (code >= kGUIEventInputFirst && code <= kGUIEventInputLast)
            DispatchToEvents(code, nullptr);
        break;
    }
    return Callback(code, data);
}

GUIPage::GUIPage() : GUIClip("page")
{
    std::fill(colour, colour + 4, 0.0f);
}

GUIPage::GUIPage(const GUIPage& other) : GUIClip(CopyShell{}, "page")
{
    CopyFrom(other);
}

GUIPage::~GUIPage()
{
    GUIString_Free(&inputFocus);
    GUIString_Free(&nextScreen);
    // Copied pages share the handler pointer, but the handler points back to one page only. The
    // test keeps a dying copy from cutting another page's link.
    if (handler && handler->page == this)
        handler->page = nullptr;
}

void GUIPage::CopyFrom(const ISerialise& source)
{
    GUIClip::CopyFrom(source);
    const auto& other = static_cast<const GUIPage&>(source);
    layer = other.layer;
    defaultLayerPage = other.defaultLayerPage;
    useBackgroundColour = other.useBackgroundColour;
    renderInGame = other.renderInGame;
    // Each page frees its two strings in its destructor, so a copy needs strings of its own rather
    // than the source's pointers.
    GUIString_Copy(&inputFocus, other.inputFocus);
    GUIString_Copy(&nextScreen, other.nextScreen);
    finishEventCode = other.finishEventCode;
    // The handler's link back is left alone, so it still names the page that was bound to it.
    handler = other.handler;
}

void GUIPage::RegisterProperties(ISerialiser* s)
{
    GUIClip::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->Int("Layer", &layer);
    s->Bool("DefaultLayerPage", &defaultLayerPage);
    s->Bool("UseBackgroundCol", &useBackgroundColour);
    s->BeginGroup("Advanced", 0);
    if (s->mode != 1) {
        s->String("InputFocus", &inputFocus);
        s->String("NextScreen", &nextScreen);
    }
    s->Bool("RenderInGame", &renderInGame);
    renderInGame &= 1;
    handler = nullptr;
    // The page's name must be set by now. The match is case-sensitive and the first handler of
    // that name wins; its link back moves to this page, replacing any earlier one.
    for (GUIPageHandler* candidate = gGUIPageHandlers.First(); candidate;
         candidate = CSListHeader<GUIPageHandler>::Next(candidate))
        if (candidate->pageName && strcmp(candidate->pageName, Name()) == 0) {
            handler = candidate;
            candidate->page = this;
            break;
        }
}

// Zero in value and all ones in the first word mark the record as a clip notice, which
// GUIClip_FromNotice checks before trusting the rest. The pointer's bytes span as many words as it
// needs, two when it is 8 bytes long. It owns nothing, so it is only good while the clip exists.
void GUIClip_FillNotice(FrameworkEventGUIData* data, GUIClip* clip)
{
    if (!data)
        return;
    data->value = 0;
    data->words[0] = 0xFFFFFFFFu;
    memcpy(&data->words[1], &clip, sizeof clip); // the clip in the words after the -1
}

GUIClip* GUIClip_FromNotice(const FrameworkEventData* event)
{
    // A null event or one of another type gives null here, so listeners can pass on whatever they
    // receive.
    const auto* data = dynamic_cast<const FrameworkEventGUIData*>(event);
    if (!data || data->value != 0 || data->words[0] != 0xFFFFFFFFu)
        return nullptr;
    GUIClip* clip = nullptr;
    memcpy(&clip, &data->words[1], sizeof clip);
    return clip;
}

// A project path of "C:\GUI\Main.gui" and the page "Title" give "MainPages\Title.GIP". Only
// backslashes separate folders, and null names count as empty.
void GUIPage_FileName(const char* projectPath, const char* pageName, char* out, uint32_t size)
{
    if (!out || size == 0)
        return;
    const char* path = projectPath ? projectPath : "";
    const char* slash = strrchr(path, '\\');
    std::string base = slash ? slash + 1 : path;
    const size_t dot = base.rfind('.');
    // A dot at the start or right after another dot is not taken as the start of an extension, so
    // ".gui" and "a..b" stay whole.
    if (dot != std::string::npos && dot > 0 && base[dot - 1] != '.')
        base.resize(dot);
    base += "Pages\\";
    base += pageName ? pageName : "";
    base += ".GIP";
    snprintf(out, size, "%s", base.c_str());
}

void GUIPage::Bind(ParseNode* node)
{
    char file[512];
    GUIPage_FileName(gGUIProjectPath, Name(), file, sizeof file);
    // The node gets the page's file name before the clip binds through it; a null node skips only
    // the naming.
    if (node)
        GUIString_Assign(&node->string, file, uint32_t(strlen(file)));
    GUIClip::Bind(node);
}

void GUIPage::Draw(const float* world, uint32_t& word)
{
    GUIClip::Draw(world, word);
    if (!useBackgroundColour)
        return;
    uint32_t background = 0;
    // The first component goes to the lowest byte, each cut to a whole number and its low 8 bits:
    // 255, 128, 0, 255 become 0xFF0080FF.
    for (int i = 0; i < 4; ++i)
        background |= (uint32_t(int32_t(colour[i])) & 255) << (8 * i);
    gGUIBackgroundColour = background;
}

// The clip's handling comes first and its result is dropped; a page answers 1 to every code. For
// the finished code, data must point to an EventData, since its real type is looked up from there.
int32_t GUIPage::HandleEvent(uint32_t code, void* data)
{
    GUIClip::HandleEvent(code, data);
    auto* finished = code == kGUIEventFinished && data ? dynamic_cast<EventDataFinished*>(static_cast<EventData*>(data))
                                                       : nullptr;
    // Clips inside the page report their end here too; only the page's own end may change the
    // screen.
    if (finished && finished->clip == this) {
        // "<NOSCREEN>" empties the page's layer. Any other name shows that page if it is found,
        // and an empty one changes nothing.
        if (GUIString_Length(nextScreen) && GUIName_Equals(GUIString_Text(nextScreen), "<NOSCREEN>"))
            PlayEngine::ClearDisplay(layer);
        else if (GUIString_Length(nextScreen))
            if (GUIPage* next = PlayEngine::FindPage(GUIString_Text(nextScreen)))
                PlayEngine::SetDisplay(next, true, 2, false);
    } else if (code == kGUIEventDisplayFinished) {
        PlayEngine::RemoveFromFocusLists(this);
    } else if (code == kGUIEventPlay) {
        // Both 3-bit input state fields are cleared before the focus object, looked up by name in
        // the page's tree, is enabled.
        flags &= ~(7u << GUIFlags::kInputShift | 7u << GUIFlags::kPendingInputShift);
        if (GUIString_Length(inputFocus))
            if (GUIDrawObject* focus = GUIDrawObject_FindInTree(this, GUIString_Text(inputFocus))) {
                PlayEngine::SetInputFocus(focus);
                focus->SetInputState(kGUIInputEnabled);
                focus->SetPendingInputState(kGUIInputEnabled);
            }
    }
    // The handler runs last, so it sees the page after its own reaction to the event.
    if (handler)
        handler->Handle(this, code, data);
    return 1;
}
