/*
 * Drives GUI clips, pages, timeline events and the play engine by hand and checks exactly what
 * their objects receive, in which order. Probes and objects with a callback write "name:code"
 * strings to one global log, and fired time events add their bare names to it. A test builds a
 * small tree, sends it time, play or posted events, then compares the whole log and the state
 * fields. The log and the play engine are shared between tests, so they are reset before a test
 * builds on them, and a test clears the log itself between its phases.
 */
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIClipNotice.h"

#include "gameapi/framework/FrameworkRecorder_test.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the objects of a test received, in order: "name:code".
std::vector<std::string> gLog;
// The record pointers that came with the codes, kept to compare addresses. Fired adds a name to
// gLog but no entry here, so the two lists share indices only while no time event has fired.
std::vector<void*> gLogData;
// What records named; the records themselves live only while delivered.
GUIClip* gFinishedClip = nullptr;
// The toFrame of the last play record logged. The fixture does not reset it, so a test should read
// it only after a play event of its own.
float gToFrame = 0.0f;

// A null record is logged too, but then gFinishedClip and gToFrame keep their old values. The
// record is examined only for the finished and play codes, so other codes may carry any data.
void Log(GUIObject* object, uint32_t code, void* data)
{
    gLog.push_back(std::string(object->Name()) + ":" + std::to_string(code));
    gLogData.push_back(data);
    auto* record = static_cast<EventData*>(data);
    if (code == kGUIEventFinished && record)
        if (auto* finished = dynamic_cast<EventDataFinished*>(record))
            gFinishedClip = finished->clip;
    if (code == kGUIEventPlay && record)
        if (auto* play = dynamic_cast<EventPlayData*>(record))
            gToFrame = play->toFrame;
}

// The answer 1 means accepted: posts that walk a tree or climb the parents go on past an object
// that gives it.
int32_t Record(GUIObject* object, uint32_t code, void* data)
{
    Log(object, code, data);
    return 1;
}

// Fired time events log their own names.
int32_t Fired(GUIObject*, uint32_t, void* data)
{
    gLog.push_back(static_cast<TimelineEventData*>(data)->event->Name());
    return 1;
}

// The length goes in without the terminating null, as the other GUIString_Assign calls here do
// with their literal counts, such as 6 for "Button".
void SetName(ISerialise* object, const char* text)
{
    GUIString_Assign(&object->name, text, uint32_t(strlen(text)));
}

// A group answering as told and logging what it receives (time excepted).
struct Probe : GUIGroup {
    // An answer of 0 makes the probe a refuser, which keeps tree posts from its children. Other
    // values, such as 7, let a test see whose answer a post hands back.
    explicit Probe(const char* text, int32_t answer = 1) : answer(answer) { SetName(this, text); }
    int32_t HandleEvent(uint32_t code, void* data) override
    {
        if (code != kGUIEventTime)
            Log(this, code, data);
        // The group still does its own work, but its answer is dropped so that the probe's fixed
        // one decides. Time events come through here as well, although they are not logged.
        GUIGroup::HandleEvent(code, data);
        return answer;
    }
    int32_t answer;
};

// The parent takes the child over, so tests delete or let go of the root alone. The child comes
// back with its own type, which lets a call build and keep a Probe or GUIClip in one step.
template <class T>
T* Add(GUIDrawObject* parent, T* child)
{
    parent->children.Adopt(child);
    return child;
}

// Makes an ordinary clip or page log what its callback receives, without deriving from it. The
// function pointer is set along with the name, so logging does not wait for a lookup by name.
void Logged(GUIObject* object)
{
    // A function-local static runs its initialiser once per process, so the two names are
    // registered on the first call and not again for later objects or tests.
    static const bool registered = [] {
        GUIEventFunctions_Register("TestRecord", Record);
        GUIEventFunctions_Register("TestFired", Fired);
        return true;
    }();
    (void)registered;
    GUIFixedString_Assign(&object->eventFunction.name, "TestRecord");
    object->eventFunction.function = Record;
}

// The clip's list takes the event over; the returned pointer is for setting a direction or trigger
// afterwards. Without those, the event fires when forward play passes its frame.
GUICallFuncEvent* AddFiring(GUIClip* clip, const char* name, float frame)
{
    auto* event = new GUICallFuncEvent;
    SetName(event, name);
    event->frame = frame;
    event->function.function = Fired;
    clip->timeEvents.Adopt(event);
    return event;
}

// Runs one "time" event with the delta.
void Step(GUIClip* clip, float delta)
{
    // The record lives on the stack for this one call, which is enough because the event is
    // handled at once rather than posted.
    EventData time(delta);
    clip->HandleEvent(kGUIEventTime, &time);
}

// Resets the engine on both sides of a test, so neither earlier leftovers nor the test's own local
// objects carry over in it. gFinishedClip and gToFrame are not part of the reset.
struct GUIEngineTest : testing::Test {
    GUIEngineTest()
    {
        PlayEngine::Reset();
        gLog.clear();
        gLogData.clear();
    }
    ~GUIEngineTest() override
    {
        PlayEngine::Reset();
        // The reporter a test installs writes to a vector local to that test, so it must not
        // outlive it.
        gGUIErrorReporter = nullptr;
    }
};

using GUIClipTest = GUIEngineTest;

// Builds a clip already in mid-play by setting its fields directly, so no play event is handled or
// logged. The caller owns it. Time is kept in seconds: frame 98 at 64 fps becomes 1.53125, which a
// float holds exactly, so tests at 64 fps can count on whole frames.
GUIClip* PlayingClip(uint32_t mode, float fps, float finish, float frame)
{
    auto* clip = new GUIClip;
    SetName(clip, "clip");
    clip->initialPlayMode = mode;
    clip->fps = fps;
    clip->finishFrame = clip->stopFrame = finish;
    clip->time = frame / fps;
    clip->playState = kGUIPlaying;
    return clip;
}

TEST_F(GUIClipTest, LongFramesAreCappedAndAZeroFrameDoesNothing)
{
    GUIClip* clip = PlayingClip(kGUIPlayStopAtEnd, 60, 100, 0);
    Logged(clip);
    Step(clip, 0.0f);
    EXPECT_TRUE(gLog.empty()); // answered without the callback
    EXPECT_EQ(clip->time, 0.0f);
    // A delta of 0.1 s would be 6 frames at 60 fps. The cap of 0.066666 s makes it 3.99996, which
    // is why the frame is also expected to lie strictly below 4.
    Step(clip, 0.1f);
    EXPECT_NEAR(clip->CurrentFrame(), 0.066666 * 60, 1e-4);
    EXPECT_LT(clip->CurrentFrame(), 4.0f);
    delete clip;
}

// The frame a step starts from is not fired again, and the one it ends on is. Frame 0 is the
// exception, since no earlier step could have ended on it: the first step fires 0 and 4, the
// second only 8.
TEST_F(GUIClipTest, ForwardWalkFiresFrameZeroAtTheStartAndTheStopFrameBeforeFinishing)
{
    GUIClip* clip = PlayingClip(kGUIPlayStopAtEnd, 64, 8, 0);
    for (auto [name, frame] : {std::pair{"zero", 0.0f}, {"four", 4.0f}, {"eight", 8.0f}, {"nine", 9.0f}})
        AddFiring(clip, name, frame);
    // Direction 2 restricts the event to backward play, so the forward step from 0 to 4 passes
    // frame 2 without firing it.
    auto* backward = AddFiring(clip, "backward-only", 2.0f);
    backward->triggerDirection = 2;
    auto* triggered = AddFiring(clip, "triggered", 3.0f);
    // An event with a trigger waits for that event code; passing its frame in time does not fire
    // it.
    triggered->triggerEvent = 15;
    // 4/64 is 0.0625 s, just under the cap of 0.066666, so the step really moves four frames. A
    // longer step at this rate would be cut.
    Step(clip, 4.0f / 64);
    EXPECT_EQ(gLog, (std::vector<std::string>{"zero", "four"}));
    gLog.clear();
    Step(clip, 4.0f / 64);
    EXPECT_EQ(gLog, (std::vector<std::string>{"eight"}));
    EXPECT_EQ(clip->playState, uint32_t(kGUIFinished));
    delete clip;
}

TEST_F(GUIClipTest, LoopingWrapsAndFiresTheWrappedPart)
{
    GUIClip* clip = PlayingClip(kGUIPlayLooping, 64, 100, 98);
    for (float frame : {0.0f, 1.0f, 2.0f, 3.0f, 50.0f, 98.0f, 99.0f, 100.0f})
        AddFiring(clip, std::to_string(int(frame)).c_str(), frame);
    Probe* child = Add(clip, new Probe("child"));
    // 98 plus 4 is 102, which wraps at 100 to 2. The step fires the part after 98 up to 100, then
    // the part from 0 to 2 with both ends. The child's keyframes end on the wrapped frame, not on
    // 102.
    Step(clip, 4.0f / 64);
    EXPECT_EQ(gLog, (std::vector<std::string>{"99", "100", "0", "1", "2"}));
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 2.0f);
    EXPECT_FLOAT_EQ(child->keyframes.currentFrame, 2.0f);
    EXPECT_EQ(clip->playState, uint32_t(kGUIPlaying));

    // Backwards the loop wraps at 0 to the end and fires what it wrapped over.
    gLog.clear();
    clip->SetForward(false);
    // From 2 back to -2, which wraps to 98. The starting frame 2 is left out and the arrival frame
    // 98 is fired. Within each part the names come in list order, not in the order the clip passes
    // them, so 0 precedes 1 and 98 precedes 100.
    Step(clip, 4.0f / 64);
    EXPECT_EQ(gLog, (std::vector<std::string>{"0", "1", "98", "99", "100"}));
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 98.0f);
    delete clip;
}

TEST_F(GUIClipTest, PingPongReflectsAtTheEndAndAtZero)
{
    GUIClip* clip = PlayingClip(kGUIPlayPingPong, 64, 100, 98);
    for (float frame : {0.0f, 1.0f, 97.0f, 98.0f, 99.0f, 100.0f})
        AddFiring(clip, std::to_string(int(frame)).c_str(), frame);
    // 98 plus 4 is 102, reflected at 100 to 98. Frames 99 and 100 fire on the way up, then 98 and
    // 99 on the way back; the turning frame 100 is not repeated. Turning also moves the stop frame
    // to 0.
    Step(clip, 4.0f / 64);
    EXPECT_EQ(gLog, (std::vector<std::string>{"99", "100", "98", "99"}));
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 98.0f);
    EXPECT_FALSE(clip->Forward());
    EXPECT_EQ(clip->stopFrame, 0.0f);

    gLog.clear();
    clip->time = 2.0f / 64;
    Step(clip, 4.0f / 64); // 2 -> -2 -> reflected to 2, forwards
    // Frame 0 fires on both sides of the turn, unlike the end frame above, because a forward walk
    // that starts at 0 includes it.
    EXPECT_EQ(gLog, (std::vector<std::string>{"0", "1", "0", "1"}));
    EXPECT_TRUE(clip->Forward());
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 2.0f);
    delete clip;
}

// A time event can change the play state in the middle of a step. The clip must look at its state
// again after firing, or it would overwrite the pause with finished.
TEST_F(GUIClipTest, AFiredPauseStopsTheEndHandlingOfThatFrame)
{
    GUIClip* clip = PlayingClip(kGUIPlayStopAtEnd, 64, 4, 0);
    auto* pause = new GUITimelinePauseEvent;
    pause->frame = 4;
    // With this flag the pause goes to the clip that holds the event, so it takes effect while the
    // step is still running.
    pause->eventFlags |= GUIEventFlags::kToMe;
    clip->timeEvents.Adopt(pause);
    // Twice the distance to the stop frame. Even after the cap about 4.27 frames remain, so the
    // step still reaches frame 4.
    Step(clip, 8.0f / 64);
    EXPECT_EQ(clip->playState, uint32_t(kGUIPaused));
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 4.0f);
    delete clip;
}

using GUIClipFinishTest = FrameworkTest;

// Copies what it needs out of the record during delivery, because the record need not exist
// afterwards. It reads the clip twice, from the raw words and through GUIClip_FromNotice, so that
// writer and reader are checked independently.
struct FinishWatcher : IFrameworkEventListener {
    FinishWatcher() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        gLog.push_back("framework:" + std::to_string(type));
        auto* data = static_cast<FrameworkEventGUIData*>(event);
        // The pointer lies among 32-bit words, so it is copied bytewise; reading it through a cast
        // would break the aliasing rules and could be misaligned.
        memcpy(&clip, &data->words[1], sizeof clip);
        read = GUIClip_FromNotice(event);
        value = data->value;
        first = data->words[0];
        return 1;
    }
    GUIClip* clip = nullptr;
    GUIClip* read = nullptr;
    // Starts at 1, and first at 0, so the expected 0 and -1 can come only from a received record.
    intptr_t value = 1;
    uint32_t first = 0;
};

// Finishing is announced in a fixed order: the clip's own callback, its page, the framework
// listeners, then code 3 to the clip. 131073 is 0x20001 in decimal.
TEST_F(GUIClipFinishTest, StopAtEndTellsTheClipItsPageAndTheFramework)
{
    // This test runs on the framework's fixture rather than GUIEngineTest, so it resets the engine
    // and the logs by hand, here and at its end.
    PlayEngine::Reset();
    gLog.clear();
    gLogData.clear();
    gGameFramework = framework;
    FinishWatcher watcher;
    CMListBase::PushBack(&framework->listeners, &watcher);

    GUIPage page;
    SetName(&page, "page");
    Logged(&page);
    auto* clipper = Add(&page, new GUIGroup);
    // Places a clipper between page and clip, to show that the page is still found when it is not
    // the direct parent.
    clipper->type = GUITypeTable_Intern("DrawObjectClipper");
    GUIClip* clip = Add(clipper, PlayingClip(kGUIPlayStopAtEnd, 60, 10, 9));
    Logged(clip);
    // 0.05 s is 3 frames at 60 fps, so the clip would go from 9 to 12; it is held at its stop
    // frame 10.
    Step(clip, 0.05f);
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 10.0f);
    EXPECT_EQ(clip->playState, uint32_t(kGUIFinished));
    ASSERT_EQ(gLog, (std::vector<std::string>{"clip:10", "page:10", "framework:131073", "clip:3"}));
    EXPECT_EQ(gFinishedClip, clip);
    EXPECT_EQ(watcher.clip, clip);
    EXPECT_EQ(watcher.value, 0);
    EXPECT_EQ(watcher.first, 0xFFFFFFFFu);
    EXPECT_EQ(watcher.read, clip);
    // A record that does not hold the notice's 0 and -1 names no clip.
    FrameworkEventGUIData other;
    // Any non-zero value will do; the address of a literal is one. The null pointer and the plain
    // base record below must be turned away as well.
    other.value = reinterpret_cast<intptr_t>("page");
    EXPECT_EQ(GUIClip_FromNotice(&other), nullptr);
    EXPECT_EQ(GUIClip_FromNotice(nullptr), nullptr);
    FrameworkEventData plain;
    EXPECT_EQ(GUIClip_FromNotice(&plain), nullptr);

    // Finished: a further frame leaves it where it stopped.
    Step(clip, 0.05f);
    EXPECT_FLOAT_EQ(clip->CurrentFrame(), 10.0f);
    // The watcher is a local object linked into the framework's list, so it has to come out before
    // it goes out of scope.
    FrameworkListenerList_Remove(&framework->listeners, &watcher);
    PlayEngine::Reset();
}

TEST_F(GUIClipTest, PlayEventsSetDirectionStopFrameAndState)
{
    GUIClip clip;
    clip.finishFrame = clip.stopFrame = 100;
    clip.time = 50.0f / 60;
    // The direction follows from the target here: the clip stands at frame 50 and 20 lies behind
    // it, so it turns backward without being told to.
    EventPlayData toTwenty(1, 20.0f, -1);
    clip.HandleEvent(kGUIEventPlay, &toTwenty);
    EXPECT_FALSE(clip.Forward());
    EXPECT_EQ(clip.stopFrame, 20.0f);
    EXPECT_EQ(clip.playState, uint32_t(kGUIPlaying));
    // A step of 1/30 s is two frames at 60 fps, so the 30 frames from 50 to 20 take 15 steps. The
    // other five show that a finished clip stays put.
    for (int i = 0; i < 20; ++i)
        Step(&clip, 1.0f / 30);
    EXPECT_FLOAT_EQ(clip.CurrentFrame(), 20.0f);
    EXPECT_EQ(clip.playState, uint32_t(kGUIFinished));

    // Not forced and initially paused: set up but not started.
    GUIClip held;
    held.finishFrame = 30;
    held.initialPlayState = 1;
    held.time = 0.5f;
    // No force, no target frame (-1), and 0 for backward. With no target, backward play stops at
    // frame 0.
    EventPlayData backward(0, -1.0f, 0);
    held.HandleEvent(kGUIEventPlay, &backward);
    EXPECT_EQ(held.playState, uint32_t(kGUIPaused));
    EXPECT_FALSE(held.Forward());
    EXPECT_EQ(held.stopFrame, 0.0f);
    EXPECT_EQ(held.time, 0.0f); // restarted: keep time is off

    // A plain clip answers 0 to resume and pause although it acts on both, so the answer says
    // nothing about whether the state changed.
    EXPECT_EQ(held.HandleEvent(kGUIEventResume, nullptr), 0);
    EXPECT_EQ(held.playState, uint32_t(kGUIPlaying));
    EXPECT_EQ(held.HandleEvent(kGUIEventPause, nullptr), 0);
    EXPECT_EQ(held.playState, uint32_t(kGUIPaused));
}

TEST_F(GUIClipTest, GoingToAFrameOutsideThePlayFailsWithTheError)
{
    std::vector<std::string> errors;
    // The reporter is a plain function pointer, so the lambda cannot capture the vector and
    // reaches it through a static instead.
    static std::vector<std::string>* sink;
    sink = &errors;
    gGUIErrorReporter = [](const char* text, int32_t level) {
        sink->push_back(std::to_string(level) + " " + text);
    };
    GUIClip clip;
    SetName(&clip, "intro");
    clip.finishFrame = 100;
    // Playing backward, the limit is 0 and not the finish frame of 100, hence the "only 0.000000
    // frames" in the message. The refused request leaves the time at 0.25; after turning forward
    // the same request for frame 50 is accepted.
    clip.SetForward(false);
    clip.time = 0.25f;
    EventGoToFrameData fifty(50);
    clip.HandleEvent(kGUIEventGoToFrame, &fifty);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "2 Error, cannot set clip intro to frame 50.000000, has only 0.000000 frames");
    EXPECT_EQ(clip.time, 0.25f);

    clip.SetForward(true);
    // Going to a frame moves the children's keyframes within the same call; no time event is
    // needed to bring them along.
    Probe* child = Add(&clip, new Probe("child"));
    clip.HandleEvent(kGUIEventGoToFrame, &fifty);
    EXPECT_FLOAT_EQ(clip.CurrentFrame(), 50.0f);
    EXPECT_FLOAT_EQ(child->keyframes.currentFrame, 50.0f);

    EventGoToEventData missing("nowhere");
    clip.HandleEvent(kGUIEventGoToEvent, &missing);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "2 Error, cannot find time event nowhere in clip intro");
}

// Both kinds work by name: a jump takes the clip to the frame of the event it names, and a label
// fires events waiting for it.
TEST_F(GUIClipTest, JumpsAndLabelsMatchNamesWithoutCase)
{
    GUIClip clip;
    clip.finishFrame = 100;
    clip.time = 10.0f / 60;
    AddFiring(&clip, "Intro", 30);
    auto* jump = new GUITimelineJumpEvent;
    GUIFixedString_Assign(&jump->jumpLabel, "intro");
    clip.timeEvents.Adopt(jump);
    // The record refers to the event rather than copying its label, so it can be sent again below
    // after the label has changed.
    TimelineEventData record(jump, &clip);
    clip.HandleEvent(kGUIEventTimelineJump, &record);
    EXPECT_FLOAT_EQ(clip.CurrentFrame(), 30.0f);
    EXPECT_TRUE(gLog.empty()); // a jump fires nothing

    GUIFixedString_Assign(&jump->jumpLabel, "missing");
    clip.HandleEvent(kGUIEventTimelineJump, &record);
    EXPECT_FLOAT_EQ(clip.CurrentFrame(), 30.0f);

    // A label fires the events at this frame triggered by it and naming it.
    auto* label = new GUITimelineLabelEvent;
    SetName(label, "GO");
    auto* onLabel = AddFiring(&clip, "on-label", 30);
    onLabel->triggerEvent = kGUIEventTimelineLabel;
    GUIFixedString_Assign(&onLabel->triggerEventName, "go");
    // Frame -1 does not tie the event to a frame, so the name alone holds it back: "go" against
    // "gone" shows that names must match in full. The earlier "Intro" event stays silent too,
    // since it stands at frame 30 but has no trigger.
    auto* otherLabel = AddFiring(&clip, "other-label", -1);
    otherLabel->triggerEvent = kGUIEventTimelineLabel;
    GUIFixedString_Assign(&otherLabel->triggerEventName, "gone");
    TimelineEventData labelled(label, &clip);
    clip.HandleEvent(kGUIEventTimelineLabel, &labelled);
    EXPECT_EQ(gLog, (std::vector<std::string>{"on-label"}));
    // The label was never put in a clip's list, so nothing else frees it.
    delete label;
}

// The name is the project's file name without directory and extension, then "Pages\", the page
// name and ".GIP". The last dot starts the extension, so "x.y.gix" gives "x.y". A dot that comes
// first or follows another dot is kept, as in ".hidden" and "a..b", and an empty file name gives
// just "Pages\".
TEST(GUIPageTest, TheFileNameFollowsTheProject)
{
    struct Case {
        const char* project;
        const char* want;
    } cases[] = {{"GUI\\Frontend.gix", "FrontendPages\\main.GIP"},
                 {"Frontend", "FrontendPages\\main.GIP"},
                 {"GUI\\", "Pages\\main.GIP"},
                 {"GUI\\.hidden", ".hiddenPages\\main.GIP"},
                 {"GUI\\a..b", "a..bPages\\main.GIP"},
                 {"GUI\\x.y.gix", "x.yPages\\main.GIP"}};
    for (const Case& c : cases) {
        char out[512];
        GUIPage_FileName(c.project, "main", out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.project;
    }
    std::string longName(600, 'p');
    char out[512];
    GUIPage_FileName("GUI\\F.gix", longName.c_str(), out, sizeof out);
    // An overlong name is cut to fit: 511 characters and the terminating null fill the 512 bytes.
    EXPECT_EQ(strlen(out), 511u);
}

using GUIPageTestF = GUIEngineTest;

// The focus name is looked up without regard to case and below the direct children: "Button" finds
// "button" inside the row. Playing also turns the page's own input off, while the focused object
// ends up enabled.
TEST_F(GUIPageTestF, PlayGivesTheFocusToTheNamedObjectAndDrawSetsTheBackground)
{
    GUIPage page;
    SetName(&page, "page");
    GUIString_Assign(&page.inputFocus, "Button", 6);
    GUIDrawObject* row = Add(&page, new Probe("row"));
    Probe* button = Add(row, new Probe("button"));
    page.SetInputState(kGUIInputEnabled);
    EventPlayData play(1, -1.0f, -1);
    EXPECT_EQ(page.HandleEvent(kGUIEventPlay, &play), 1);
    EXPECT_EQ(page.InputState(), uint32_t(kGUIInputDisabled));
    EXPECT_EQ(PlayEngine::CurrentFocus(), button);
    EXPECT_EQ(button->InputState(), uint32_t(kGUIInputEnabled));
    EXPECT_EQ(button->PendingInputState(), uint32_t(kGUIInputEnabled));
    // The row is a probe and logs nothing, so the play event itself is not handed down to the
    // children.
    EXPECT_EQ(gLog, (std::vector<std::string>{"button:28"}));

    page.colour[0] = 10;
    page.colour[1] = 20;
    page.colour[2] = 30;
    // Channels are cut to whole numbers, not rounded, so 255.9 becomes 255. The first channel goes
    // into the lowest byte: 10, 20, 30 and 255 are 0A, 14, 1E and FF, giving 0xFF1E140A.
    page.colour[3] = 255.9f;
    uint32_t word = 0;
    page.Draw(nullptr, word);
    EXPECT_EQ(gGUIBackgroundColour, 0xFF1E140Au);
    // The background colour is a global the fixture does not put back by itself.
    gGUIBackgroundColour = 0;
}

TEST_F(GUIPageTestF, PagesBindToTheHandlerOfTheirNameWithCase)
{
    struct Handler : GUIPageHandler {
        Handler() : GUIPageHandler("Main") {}
        void Handle(GUIDrawObject*, uint32_t code, void*) override { codes.push_back(code); }
        std::vector<uint32_t> codes;
    } handler;
    // The handler has to be listed before the file is loaded, since pages look for theirs as they
    // are read.
    gGUIPageHandlers.Append(&handler);
    ry::test::FileLayerRoot files;
    GUIParser parser;
    parser.root.name = GUITypeTable_Intern("gui");
    // Two pages whose names differ only in the first letter. Block types match in either case, so
    // both become pages, but only "Main" gets the handler.
    const std::string page = GUIBlock("Page", {{"Name", "Main"}, {"FinishFrame", "40"}, {"InputFocus", "x"}}) +
                             GUIBlock("page", {{"Name", "main"}});
    files.Write("gui\\pages.gix", "FileVersion 40\nbegin\ngui\n" + page + "end\n");
    ASSERT_EQ(parser.Load("gui\\pages.gix"), 1);
    ParseNode* first = parser.root.children.First();
    ASSERT_NE(first, nullptr);
    auto* main = dynamic_cast<GUIPage*>(first->object);
    ASSERT_NE(main, nullptr);
    auto* other = dynamic_cast<GUIPage*>(CSListHeader<ParseNode>::Next(first)->object);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(main->handler, &handler);
    EXPECT_EQ(handler.page, main);
    EXPECT_EQ(other->handler, nullptr);
    EXPECT_EQ(main->stopFrame, 40.0f);
    EXPECT_STREQ(GUIString_Text(main->inputFocus), "x");
    EXPECT_EQ(main->colour[3], 0.0f);
    main->HandleEvent(kGUIEventUser, nullptr);
    EXPECT_EQ(handler.codes, std::vector<uint32_t>{kGUIEventUser});

    // A copy keeps the handler and the page's fields, not the play state.
    main->playState = kGUIPlaying;
    auto* copy = static_cast<GUIPage*>(GUIParser::Copy(main));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->handler, &handler);
    EXPECT_EQ(copy->playState, uint32_t(kGUIPaused));
    EXPECT_STREQ(GUIString_Text(copy->inputFocus), "x");
    delete copy;
    parser.DeleteUnclaimedObjects();
    // The list links to the local handler, so it is taken out before the handler goes out of
    // scope, and after the pages that point to it are deleted.
    gGUIPageHandlers.Unlink(&handler);
}

// Timeline events.

using GUITimelineTest = GUIEngineTest;

// The events are read back in file order, so the casts further down depend on both the order of
// the blocks and the count of four. The group among them is dropped because it is not a timeline
// event.
TEST_F(GUITimelineTest, PropertiesReadFromAFile)
{
    ry::test::FileLayerRoot files;
    GUIParser parser;
    parser.root.name = GUITypeTable_Intern("gui");
    const std::string events =
        GUIBlock("timelinepause", {{"Name", "p"}, {"GlobalEvent", "1"}, {"Frame", "12"},
                                   {"TriggerDirection", "Backward"}, {"TriggerEvent", "inputa"},
                                   {"PauseDuration", "1.5"}}) +
        GUIBlock("timelinejump", {{"Name", "j"}, {"Frame", "7"}, {"TriggerEvent", "lostinputfocus"},
                                  {"JumpLabel", "there"}}) +
        GUIBlock("timelinesetplaydir", {{"Name", "d"}}) +
        GUIBlock("timelineplayclip", {{"Name", "play"}, {"FocusObject", "target"}, {"PlayAll", "1"}, {"ToFrame", "20"}}) +
        GUIBlock("group", {{"Name", "not-an-event"}});
    const std::string clip =
        GUIBlock("clip", {{"Name", "c"}, {"FPS", "30"}, {"InitialPlayMode", "Looping"}, {"FinishFrame", "90"},
                          {"CacheVerts", "1"}},
                 "begin\ntimeevents\n" + events + "end\n");
    files.Write("gui\\clip.gix", "FileVersion 40\nbegin\ngui\n" + clip + "end\n");
    ASSERT_EQ(parser.Load("gui\\clip.gix"), 1);
    auto* c = dynamic_cast<GUIClip*>(parser.root.children.First()->object);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->fps, 30.0f);
    EXPECT_EQ(c->initialPlayMode, uint32_t(kGUIPlayLooping));
    EXPECT_EQ(c->stopFrame, 90.0f);
    EXPECT_NE(c->clipFlags & GUIClipFlags::kCacheVerts, 0u);
    ASSERT_EQ(c->timeEvents.count, 4u);
    auto* pause = static_cast<GUITimelinePauseEvent*>(c->timeEvents.First());
    // GlobalEvent wins over the Frame of 12 given beside it: the event gets -1 and is tied to no
    // frame.
    EXPECT_EQ(pause->frame, -1.0f);
    EXPECT_EQ(pause->triggerDirection, 2);
    EXPECT_EQ(pause->triggerEvent, 17);
    EXPECT_EQ(pause->pauseDuration, 1.5f);
    EXPECT_EQ(pause->parent, c);
    auto* jump = static_cast<GUITimelineJumpEvent*>(ISerialiseList::Next(pause));
    EXPECT_EQ(jump->frame, 7.0f);
    EXPECT_EQ(jump->triggerEvent, int32_t(kGUIEventLostFocus));
    EXPECT_STREQ(jump->jumpLabel.Text(), "there");
    auto* direction = static_cast<GUITimelineSetPlayDirectionEvent*>(ISerialiseList::Next(jump));
    // The block sets no direction, so this is the default: forward, for the owner alone.
    EXPECT_EQ(direction->bits, 1u);
    auto* play = static_cast<GUIPlayClipEvent*>(ISerialiseList::Next(direction));
    EXPECT_STREQ(GUIString_Text(play->focusObject), "target");
    // Forward is on by default, and PlayAll adds its bit rather than replacing it.
    EXPECT_EQ(play->bits, GUIPlayClipBits::kPlayForward | GUIPlayClipBits::kPlayAll);
    EXPECT_EQ(play->toFrame, 20.0f);
    EXPECT_EQ(play->kind, int32_t(kGUIEventPlayClip));

    // A copy of the clip copies its events.
    auto* copy = static_cast<GUIClip*>(GUIParser::Copy(c));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->timeEvents.count, 4u);
    // The copied events must name the copy as their parent; a pointer to the source would dangle
    // once that is deleted.
    EXPECT_EQ(copy->timeEvents.First()->parent, copy);
    EXPECT_NE(copy->clipFlags & GUIClipFlags::kCacheVerts, 0u);
    delete copy;
    parser.DeleteUnclaimedObjects();
}

TEST_F(GUITimelineTest, ACopyClearsToMeAndNoSend)
{
    GUITimelineLabelEvent label;
    SetName(&label, "l");
    label.frame = 5;
    // Six low bits are set, and the copy keeps 0x0F of 0x3F, losing 0x10 and 0x20. Frame, target
    // text and type come across unchanged.
    label.eventFlags = 0x3F;
    GUIString_Assign(&label.labelTarget, "t", 1);
    GUITimelineLabelEvent copy(label);
    EXPECT_EQ(copy.eventFlags, 0x0Fu);
    EXPECT_EQ(copy.frame, 5.0f);
    EXPECT_STREQ(GUIString_Text(copy.labelTarget), "t");
    EXPECT_STREQ(copy.type->name.Text(), "timelinelabel");
}

// A collection with one page holding the tree the test builds.
struct Collection {
    // Timeline events and the engine find objects by name through the listed collections, so the
    // page must be in one. The list holds the address of the member, so this object must not be
    // copied or moved while in use.
    Collection()
    {
        page = new GUIPage;
        SetName(page, "page");
        collection.pages.Adopt(page);
        PlayEngine::collections.push_back(&collection);
    }
    PageCollection collection;
    GUIPage* page;
};

// Played at once with kPlayAll, the whole accepting tree gets code 5 before any of it gets code 6.
// The refuser receives both codes itself but keeps them from its child.
TEST_F(GUITimelineTest, PlayClipPlaysTheTargetAndItsAcceptingChildrenOrLaterOnlyTheTarget)
{
    Collection gui;
    Probe* target = Add(gui.page, new Probe("target"));
    Add(target, new Probe("kid"));
    Probe* refuser = Add(target, new Probe("refuser", 0));
    Add(refuser, new Probe("below-refuser"));
    GUIClip owner;
    auto* event = new GUIPlayClipEvent;
    GUIString_Assign(&event->focusObject, "TARGET", 6);
    event->toFrame = 20;
    event->bits |= GUIPlayClipBits::kPlayAll;
    owner.timeEvents.Adopt(event);
    TimelineEvent_Execute(&owner, event);
    EXPECT_EQ(gLog, (std::vector<std::string>{"target:5", "kid:5", "refuser:5", "target:6", "kid:6", "refuser:6"}));
    EXPECT_EQ(gToFrame, 20.0f);

    gLog.clear();
    // With a delay the two posts wait in the engine and reach only the target, although kPlayAll
    // is still set. They are due at 1.0, so nothing arrives at 0.9, and arriving exactly on time
    // counts as due.
    event->delay = 1.0f;
    TimelineEvent_Execute(&owner, event);
    EXPECT_TRUE(gLog.empty());
    PlayEngine::DeliverDelayed(0.9f, 0.1f);
    EXPECT_TRUE(gLog.empty());
    PlayEngine::DeliverDelayed(1.0f, 0.25f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"target:5", "target:6"}));
    EXPECT_EQ(PlayEngine::DelayedCount(), 0u);

    // Backwards without a frame: set backward and resumed.
    gLog.clear();
    GUIClip* clip = Add(gui.page, new GUIClip);
    SetName(clip, "clip");
    clip->finishFrame = 50;
    GUIString_Assign(&event->focusObject, "clip", 4);
    event->toFrame = -1;
    event->delay = 0;
    // Clears kPlayForward as well as kPlayAll, which is what makes this play backward.
    event->bits = 0;
    TimelineEvent_Execute(&owner, event);
    EXPECT_FALSE(clip->Forward());
    EXPECT_EQ(clip->playState, uint32_t(kGUIPlaying));
}

TEST_F(GUITimelineTest, PostedKindsReachParentsPageOrOwnerAsTheirFlagsSay)
{
    GUIPage page;
    SetName(&page, "page");
    Logged(&page);
    Probe* outer = Add(&page, new Probe("outer"));
    auto* clipper = Add(outer, new Probe("clipper"));
    // The clipper is a probe and would log if it were told; its type name makes the climb through
    // the parents pass over it.
    clipper->type = GUITypeTable_Intern("DrawObjectClipper");
    Probe* inner = Add(clipper, new Probe("inner"));
    GUIClip* owner = Add(inner, new GUIClip);
    SetName(owner, "owner");
    Logged(owner);
    Probe* ownerKid = Add(owner, new Probe("owner-kid"));

    // The event is in no clip's list. Its owner is given with each call, so one event can be run
    // again with different flags.
    GUITimelineResumeEvent event;
    event.eventFlags |= GUIEventFlags::kParentOnly;
    TimelineEvent_Execute(owner, &event);
    EXPECT_EQ(gLog, (std::vector<std::string>{"inner:31", "outer:31", "page:31"}));

    gLog.clear();
    // The refusing parent still receives the event itself, but the climb ends there and the page
    // hears nothing. The answer stays 0 for the rest of the test, which also cuts the walk down
    // from the page short.
    outer->answer = 0;
    TimelineEvent_Execute(owner, &event);
    EXPECT_EQ(gLog, (std::vector<std::string>{"inner:31", "outer:31"}));

    gLog.clear();
    event.eventFlags = GUIEventFlags::kToMe;
    TimelineEvent_Execute(owner, &event);
    EXPECT_EQ(gLog, (std::vector<std::string>{"owner:31", "owner-kid:31"}));

    gLog.clear();
    event.eventFlags = 0;
    TimelineEvent_Execute(owner, &event);
    EXPECT_EQ(gLog, (std::vector<std::string>{"page:31", "outer:31"})); // outer refuses its subtree

    gLog.clear();
    // kNoSend takes precedence: even the owner named by kToMe gets nothing.
    event.eventFlags = GUIEventFlags::kNoSend | GUIEventFlags::kToMe;
    TimelineEvent_Execute(owner, &event);
    EXPECT_TRUE(gLog.empty());

    // Visible only: a hidden receiver gets nothing.
    event.eventFlags = GUIEventFlags::kToMe | GUIEventFlags::kVisibleOnly;
    owner->SetVisibilityOverride(0);
    TimelineEvent_Execute(owner, &event);
    EXPECT_TRUE(gLog.empty());
    (void)ownerKid;
}

TEST_F(GUITimelineTest, FocusVisibilityAndInputStateEvents)
{
    Collection gui;
    Probe* a = Add(gui.page, new Probe("a"));
    Probe* b = Add(gui.page, new Probe("b"));
    GUIClip owner;
    Probe* mine = Add(&owner, new Probe("mine"));
    // Sets both three-bit input states to 0, so any state seen later was put there by an event and
    // is not a starting value.
    for (Probe* probe : {a, b, mine})
        probe->flags &= ~(7u << GUIFlags::kInputShift | 7u << GUIFlags::kPendingInputShift);

    GUISetInputFocusEvent focus;
    GUIString_Assign(&focus.focusObject, "a", 1);
    TimelineEvent_Execute(&owner, &focus);
    EXPECT_EQ(PlayEngine::CurrentFocus(), a);
    EXPECT_EQ(a->InputState(), 0u); // "Unchanged"
    GUIString_Assign(&focus.focusObject, "b", 1);
    focus.inputState = kGUIInputQueued;
    TimelineEvent_Execute(&owner, &focus);
    // On a change of focus the old object is told of its loss (33) before the new one is told of
    // its gain (28).
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:28", "a:33", "b:28"}));
    EXPECT_EQ(b->InputState(), uint32_t(kGUIInputQueued));
    EXPECT_EQ(b->PendingInputState(), uint32_t(kGUIInputQueued));

    // Child objects only searches the owner's tree.
    GUITimelineSetInputStateEvent state;
    state.inputState = kGUIInputEnabled;
    // Object "a" exists in the page but not below the owner, so this event must leave it alone;
    // "mine" is below the owner and in no collection.
    state.eventFlags |= GUIEventFlags::kChildOnly;
    GUIString_Assign(&state.drawObject, "a", 1);
    TimelineEvent_Execute(&owner, &state);
    EXPECT_EQ(a->InputState(), 0u);
    GUIString_Assign(&state.drawObject, "mine", 4);
    TimelineEvent_Execute(&owner, &state);
    EXPECT_EQ(mine->InputState(), uint32_t(kGUIInputEnabled));

    GUISetVisibilityEvent visibility;
    GUIString_Assign(&visibility.clip, "b", 1);
    visibility.visible = 0;
    TimelineEvent_Execute(&owner, &visibility);
    EXPECT_EQ(b->VisibilityOverride(), 0);
    GUIString_Assign(&visibility.clip, "unknown", 7);
    // Nothing is expected of this call beyond returning: an unknown name is passed over.
    TimelineEvent_Execute(&owner, &visibility);
}

// Bit 1 stands for forward and bit 2 for including the child clips. The value 1 therefore turns
// the owner forward, with its stop frame back at 40, and leaves the child running backward.
TEST_F(GUITimelineTest, SetPlayDirectionTurnsTheOwnerAndWithSetAllItsChildClips)
{
    GUIClip owner;
    owner.finishFrame = 40;
    GUIClip* child = Add(&owner, new GUIClip);
    child->finishFrame = 10;
    GUITimelineSetPlayDirectionEvent event;
    event.bits = 2; // backward, set all
    TimelineEvent_Execute(&owner, &event);
    EXPECT_FALSE(owner.Forward());
    EXPECT_FALSE(child->Forward());
    event.bits = 1;
    TimelineEvent_Execute(&owner, &event);
    EXPECT_TRUE(owner.Forward());
    EXPECT_EQ(owner.stopFrame, 40.0f);
    EXPECT_FALSE(child->Forward());
}

// The label is aimed at its own clip and triggered by labels, so each run starts another one
// inside itself. The limit has to break this, or the stack would overflow.
TEST_F(GUITimelineTest, ALabelAnsweringItselfStopsAtTheDepthLimit)
{
    Collection gui;
    GUIClip* clip = Add(gui.page, new GUIClip);
    SetName(clip, "echo");
    auto* label = new GUITimelineLabelEvent;
    SetName(label, "ping");
    label->frame = -1;
    label->triggerEvent = kGUIEventTimelineLabel;
    GUIString_Assign(&label->labelTarget, "echo", 4);
    clip->timeEvents.Adopt(label);
    AddFiring(clip, "count", -1)->triggerEvent = kGUIEventTimelineLabel;
    TimelineEvent_Execute(clip, label);
    // The outer call is depth 1. The counting event runs one level below the label that triggers
    // it, at depths 2 to the limit, so a limit of N gives N - 1 entries.
    EXPECT_EQ(int32_t(gLog.size()), TimelineEvent_MaxDepth() - 1);
}

// The play engine.

using PlayEngineTest = GUIEngineTest;

// Without a delay the post returns the object's own answer, here 7. With one it returns 0, as the
// object has not been asked yet. A post made at time 2.0 with a delay of 0.5 is due at 2.5, so it
// is held at 2.4.
TEST_F(PlayEngineTest, PostsAtOnceOrInTheFirstFrameDue)
{
    Probe object("o", 7);
    EventData record(0.02f);
    EXPECT_EQ(PlayEngine::PostEvent(&object, 25, &record, 0.0f, false), 7);
    EXPECT_EQ(gLog.size(), 1u);
    PlayEngine::frameworkTime = 2.0f;
    EXPECT_EQ(PlayEngine::PostEvent(&object, 26, &record, 0.5f, false), 0);
    EXPECT_EQ(PlayEngine::PostEvent(&object, 27, nullptr, 0.5f, false), 0); // no record: nothing queued
    EXPECT_EQ(PlayEngine::DelayedCount(), 1u);
    PlayEngine::DeliverDelayed(2.4f, 0.1f);
    EXPECT_EQ(gLog.size(), 1u);
    PlayEngine::DeliverDelayed(2.5f, 0.125f);
    ASSERT_EQ(gLog, (std::vector<std::string>{"o:25", "o:26"}));
    // A delayed post must carry its own record, because the sender's may be gone by then. The
    // sender's copy keeps its 0.02 although 0.125 is passed on delivery.
    EXPECT_NE(gLogData[1], &record); // a clone
    EXPECT_EQ(record.frameDelta, 0.02f);

    // An object deleted with a post queued takes the post with it.
    auto* doomed = new Probe("doomed");
    PlayEngine::PostEvent(doomed, 25, &record, 1.0f, false);
    delete doomed;
    EXPECT_EQ(PlayEngine::DelayedCount(), 0u);

    // The last argument asks for visible objects only, so this post is dropped and answers 0
    // instead of 7.
    object.visible = 0.0f;
    EXPECT_EQ(PlayEngine::PostEvent(&object, 25, &record, 0.0f, true), 0);
    EXPECT_EQ(gLog.size(), 2u);
}

// A refusal closes off only the refuser's own children; its sibling and the sibling's child are
// still visited, and the call returns 1. A null record is fine here, where it would be dropped
// with a delay.
TEST_F(PlayEngineTest, TreePostsStopBelowARefusalOnly)
{
    Probe root("root");
    Probe* refuser = Add(&root, new Probe("refuser", 0));
    Add(refuser, new Probe("hidden-below"));
    Probe* sibling = Add(&root, new Probe("sibling"));
    Add(sibling, new Probe("nephew"));
    EXPECT_EQ(PlayEngine::PostEventToTree(&root, 25, nullptr, 0.0f, false), 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"root:25", "refuser:25", "sibling:25", "nephew:25"}));
}

TEST_F(PlayEngineTest, SetDisplayAndClearDisplay)
{
    GUIPage page;
    SetName(&page, "page");
    page.layer = 3;
    Logged(&page);
    PlayEngine::SetDisplay(&page, true, 2, false);
    gLog.clear();
    // With the last argument true, a page already on display is left as it is and hears nothing.
    // With false it is taken off (34) and shown afresh with 9, 5 and 6.
    EXPECT_EQ(PlayEngine::SetDisplay(&page, false, 2, true), 3);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(PlayEngine::SetDisplay(&page, false, 2, false), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"page:34", "page:9", "page:5", "page:6"}));

    GUIPage other;
    SetName(&other, "other");
    other.layer = 7;
    Logged(&other);
    PlayEngine::SetDisplay(&other, false, 0, false);
    gLog.clear();
    // -1 stands for every layer: the pages at 3 and 7 are both told, and no root is left.
    PlayEngine::ClearDisplay(-1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"page:34", "other:34"}));
    for (GUIDrawObject* root : PlayEngine::roots)
        EXPECT_EQ(root, nullptr);

    for (int i = 0; i < 70; ++i)
        PlayEngine::SetDisplay(&page, true, 0, false);
    // The history is bounded: seventy more shows leave its count at 63 rather than growing it.
    EXPECT_EQ(PlayEngine::historyCount, 63);
}

TEST_F(PlayEngineTest, TimeEventsPlayAShownPageAndItsNextScreenFollows)
{
    Collection gui;
    GUIPage* first = gui.page;
    first->finishFrame = first->stopFrame = 4;
    first->fps = 64;
    GUIString_Assign(&first->nextScreen, "second", 6);
    auto* second = new GUIPage;
    SetName(second, "second");
    second->finishFrame = second->stopFrame = 100;
    GUIString_Assign(&second->nextScreen, "<noscreen>", 10);
    gui.collection.pages.Adopt(second);

    EXPECT_EQ(PlayEngine::ShowPage("PAGE", true, true, 2, false), first);
    EXPECT_EQ(PlayEngine::roots[0], first);
    EXPECT_EQ(first->playState, uint32_t(kGUIPlaying));
    // 1/32 s is two frames at 64 fps, so the four-frame page needs two updates. The first leaves
    // it on display, and the second finishes it and brings up its next screen.
    gGUIFrameDelta = 1.0f / 32;
    PlayEngine::UpdateTime();
    EXPECT_EQ(PlayEngine::roots[0], first);
    PlayEngine::UpdateTime();
    EXPECT_EQ(PlayEngine::roots[0], second);
    EXPECT_EQ(PlayEngine::ShowPage("nothing", true, true, 2, false), nullptr);

    // Called directly instead of playing the page's 100 frames. "<noscreen>" as the next screen
    // empties the layer.
    PlayEngine::PageFinished(second);
    EXPECT_EQ(PlayEngine::roots[0], nullptr);
    gGUIFrameDelta = 0.0f;
}

// Frames of 1/16 s add up exactly in binary. The half second is reached at frame 8, and since
// 0.0625 is short of a tenth and 0.125 is past it, repeats follow on every second frame: 10 and
// 12.
TEST_F(PlayEngineTest, AHeldDirectionRepeatsAfterHalfASecondThenEveryTenth)
{
    Probe focus("f");
    focus.SetInputState(kGUIInputEnabled);
    focus.SetPendingInputState(kGUIInputEnabled);
    PlayEngine::SetInputFocus(&focus);
    gLog.clear();
    RyPadRecord pad{};
    pad.connected = 1;
    std::vector<int> inputFrames;
    for (int frame = 0; frame < 13; ++frame) {
        pad.buttons = 0x1000;
        // The button stays down throughout but counts as newly pressed only in the first frame;
        // the later inputs come from holding it.
        pad.pressed = frame == 0 ? 0x1000 : 0;
        const size_t before = gLog.size();
        PlayEngine::Update(&pad, 1, 0.0625f);
        if (gLog.size() != before) {
            EXPECT_EQ(gLog.back(), "f:11");
            inputFrames.push_back(frame);
        }
    }
    EXPECT_EQ(inputFrames, (std::vector<int>{0, 8, 10, 12}));

    // A button pressed with a direction wins; a press of no known button is 41.
    gLog.clear();
    pad.pressed = 0x1000 | 0x40;
    PlayEngine::Update(&pad, 1, 0.0625f);
    pad.buttons = pad.pressed = 0x10000;
    PlayEngine::Update(&pad, 1, 0.0625f);
    // A pad that is not connected is ignored, so this press of a known button adds nothing to the
    // log.
    pad.connected = 0;
    pad.pressed = 0x40;
    PlayEngine::Update(&pad, 1, 0.0625f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"f:17", "f:41"}));
}

// There is room for one waiting input: 12 replaces 11. It is held while the focus is queued and
// delivered once, so two updates after enabling give a single entry.
TEST_F(PlayEngineTest, AQueuedInputWaitsForAnEnabledFocusAndTheLastOneWins)
{
    Probe focus("f");
    focus.SetInputState(kGUIInputQueued);
    focus.SetPendingInputState(kGUIInputQueued);
    PlayEngine::SetInputFocus(&focus);
    PlayEngine::SendInput(11, 0);
    PlayEngine::SendInput(12, 1);
    PlayEngine::Update(nullptr, 0, 0.1f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"f:28"}));
    // Only the pending state is set; the engine's update has to carry it over before the input can
    // go out.
    focus.SetPendingInputState(kGUIInputEnabled);
    PlayEngine::Update(nullptr, 0, 0.1f);
    PlayEngine::Update(nullptr, 0, 0.1f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"f:28", "f:12"}));
    focus.SetInputState(kGUIInputDisabled);
    focus.SetPendingInputState(kGUIInputDisabled);
    // For a disabled focus the input does not arrive, unlike the queued case where it is kept for
    // later.
    PlayEngine::SendInput(13, 0);
    PlayEngine::Update(nullptr, 0, 0.1f);
    EXPECT_EQ(gLog.size(), 2u);
}

TEST_F(PlayEngineTest, PageActionsHoldOrRunThePageAtTheirFrames)
{
    GUIPage page;
    SetName(&page, "page");
    Logged(&page);
    page.finishFrame = page.stopFrame = 10;
    page.time = 0.1f;
    // Action 2 sends the page code 7 and leaves its time at 0.1, whereas action 0 further down
    // puts the page on display and starts it again from 0.
    PlayEngine::DoPageAction(&page, 2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"page:7"}));
    EXPECT_EQ(page.time, 0.1f);
    gLog.clear();
    EXPECT_EQ(PlayEngine::DoPageAction(&page, 3), 1); // a page answers 1; the clip part resumed it
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(page.playState, uint32_t(kGUIPlaying));
    gLog.clear();
    PlayEngine::DoPageAction(&page, 0);
    EXPECT_EQ(PlayEngine::roots[0], &page);
    EXPECT_EQ(page.time, 0.0f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"page:9", "page:5", "page:6"}));
    EXPECT_EQ(page.playState, uint32_t(kGUIPaused)); // shown, held at frame 0
}

} // namespace
