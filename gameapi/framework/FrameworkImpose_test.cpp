/*
 * Tests the impose list, the screen grab, the boot thing, the save start, the menu flow and the
 * press-start page on the framework the FrameworkTest fixture provides. Small states and listeners
 * defined here write what they receive into vectors, and the tests compare these with exact
 * sequences, so the order of messages is checked as well as their presence. Much of the engine
 * state involved is global, so tests save what they overwrite and put it back at the end. States,
 * pages and listeners are mostly locals, which is why tests take states out of the list and clear
 * page pointers before they return.
 */
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/FrameworkScreens.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUITestTree_test.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframewords.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include "gameapi/framework/FrameworkWorldDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes "name:code" for a message and "name:deleted" on destruction, so one shared log shows how
// the calls to several states interleave. The log is borrowed and must outlive the state.
class State : public ImposedState {
public:
    State(std::vector<std::string>* log, std::string name, int32_t priority)
        : ImposedState(priority), log(log), name(std::move(name))
    {
    }
    ~State() override { log->push_back(name + ":deleted"); }
    int32_t HandleMessage(int32_t code) override
    {
        log->push_back(name + ":" + std::to_string(code));
        // Answers 1 whatever the removal word says, unlike the base handler.
        return 1;
    }
    std::vector<std::string>* log;
    std::string name;
};

// Collects the shown byte of the system UI events: a push adds 1 and a removal adds 0.
class Shown : public IFrameworkEventListener {
public:
    Shown() : IFrameworkEventListener(0x20000, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        // The cast below is unchecked, so it depends on this test of the type.
        if (type == kEventSystemUI)
            shown.push_back(static_cast<FrameworkEventUserSystemUIData*>(event)->shown);
        return 1;
    }
    std::vector<int> shown;
};

// The current music player with a track playing on its first channel; no
// stream is made in a test, so only the player's own channel states change.
struct PlayingMusic {
    PlayingMusic()
    {
        player.channels[0].state = RY_MUSIC_SLOT_PLAYING;
        player.channels[1].state = RY_MUSIC_SLOT_SPARE;
        rySoundInitialised = 1;
        RyMusicCurrent = &player;
    }
    ~PlayingMusic()
    {
        RyMusicCurrent = savedPlayer;
        rySoundInitialised = savedInitialised;
    }
    // Both signs are required: the playing channel has gone to the cued state and the player has
    // noted that the impose list paused it.
    bool Paused() const { return player.channels[0].state == RY_MUSIC_SLOT_CUED && player.imposePaused == 1; }
    bool Playing() const { return player.channels[0].state == RY_MUSIC_SLOT_PLAYING && player.imposePaused == 0; }

    // Member initialisers run before the constructor body, so these two hold the values from
    // before the body replaces them.
    RyMusicPlayer* const savedPlayer = RyMusicCurrent;
    const int32_t savedInitialised = rySoundInitialised;
    RyMusicPlayer player{};
};

// Music is set playing when the fixture is built and the UI listener joins in SetUp, so a test
// starts with music to pause and an empty log.
class Impose : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        CMListBase::PushBack(&framework->listeners, &shownListener);
    }
    PlayingMusic music;
    // The grab is taken (as the screen grab's render does) so pushes pick a current state.
    void TakeGrab() { framework->screenGrab.state = FrameworkScreenGrabThing::kGrabbed; }
    std::vector<std::string> log;
    Shown shownListener;
};

TEST_F(Impose, TheFirstPushRequestsTheGrabAndPausesTheMusic)
{
    // A voice still holding a sound (no buffer is made in a test).
    RySoundVoice& voice = rySoundVoices.voices[0];
    // Releasing the sounds changes this global voice, so a copy is kept to put back.
    const RySoundVoice savedVoice = voice;
    voice.soundId = 7;
    State a(&log, "a", 5);
    a.pauseFlag = 1;
    framework->impose.Impose(&a);
    EXPECT_EQ(framework->screenGrab.state, FrameworkScreenGrabThing::kGrabRequested);
    // Copied from the state's pauseFlag at the moment of the request.
    EXPECT_EQ(framework->screenGrab.grabMode, 1);
    EXPECT_TRUE(music.Paused());
    EXPECT_EQ(voice.soundId, 0xFFFFFFFFu) << "every voice is released";
    voice = savedVoice;
    // While the grab is requested the state is not made current.
    EXPECT_EQ(framework->impose.current, nullptr);
    // Code 0 is kImposedStarted; a 1 would follow if the pick had gone through.
    EXPECT_EQ(log, std::vector<std::string>{"a:0"});
    EXPECT_EQ(shownListener.shown, std::vector<int>{1});

    // The second argument is 0 because the state is a local and must not be deleted by the list.
    // As it was the last one, the grab goes from requested back to none.
    framework->impose.Remove(&a, 0);
    EXPECT_EQ(framework->screenGrab.state, FrameworkScreenGrabThing::kNoGrab);
    EXPECT_TRUE(music.Playing());
    EXPECT_EQ(shownListener.shown, (std::vector<int>{1, 0}));
    EXPECT_EQ(log.back(), "a:5");
}

TEST_F(Impose, RumbleStopsOnlyOnActivePadsAndASystemMenuKeepsTheGrab)
{
    // Two of the four ports are active, so the push should stop rumble twice and leave ports 0 and
    // 2 alone.
    recorder.padActive[1] = true;
    recorder.padActive[3] = true;
    const int32_t savedMenu = g_frameworkMenuState;
    // Impose asks for a grab only at menu state -1. With 2 nothing is pending, and the state
    // becomes current within the same push.
    g_frameworkMenuState = 2; // a system menu is up
    State a(&log, "a", 5);
    framework->impose.Impose(&a);
    EXPECT_EQ(recorder.Count("padStopRumble"), 2);
    EXPECT_EQ(framework->screenGrab.state, FrameworkScreenGrabThing::kNoGrab);
    EXPECT_EQ(framework->impose.current, &a); // no grab pending
    framework->impose.Remove(&a, 0);
    g_frameworkMenuState = savedMenu;
}

TEST_F(Impose, OfTwoEqualHighestPrioritiesTheFirstPushedStaysCurrent)
{
    // With the grab already taken, a push picks at once.
    TakeGrab();
    State low(&log, "low", 1), first(&log, "first", 9), second(&log, "second", 9);
    framework->impose.Impose(&low);
    EXPECT_EQ(framework->impose.current, &low);
    framework->impose.Impose(&first);
    EXPECT_EQ(framework->impose.current, &first);
    framework->impose.Impose(&second);
    EXPECT_EQ(framework->impose.current, &first);
    // The push of "first" sends low a 3 (not current) before first gets its 1 (current). The equal
    // "second" gets only its 0, as 9 does not beat 9.
    EXPECT_EQ(log, (std::vector<std::string>{"low:0", "low:1", "first:0", "low:3", "first:1", "second:0"}));
    // The states are locals, so they must leave the list before the test ends.
    for (State* s : {&low, &first, &second})
        framework->impose.Remove(s, 0);
}

TEST_F(Impose, APushWhileAGrabIsRequestedDoesNotChangeTheCurrentState)
{
    TakeGrab();
    State a(&log, "a", 1), b(&log, "b", 9), c(&log, "c", 2);
    framework->impose.Impose(&a);
    // Set by hand, because Impose would not ask for a new grab while a state is current.
    framework->screenGrab.state = FrameworkScreenGrabThing::kGrabRequested;
    framework->impose.Impose(&b);
    EXPECT_EQ(framework->impose.current, &a);
    TakeGrab();
    framework->impose.Impose(&c);
    // The pick looks through the whole list, so the push of c at priority 2 brings up b at 9,
    // which had been waiting since its own push.
    EXPECT_EQ(framework->impose.current, &b);
    for (State* s : {&a, &b, &c})
        framework->impose.Remove(s, 0);
}

TEST_F(Impose, RemovingTheCurrentStateLeavesNoneCurrentUntilTheNextPush)
{
    TakeGrab();
    State a(&log, "a", 1);
    // On the heap, because it is removed with deleteState 1.
    auto* b = new State(&log, "b", 9);
    State c(&log, "c", 0);
    framework->impose.Impose(&a);
    framework->impose.Impose(b);
    ASSERT_EQ(framework->impose.current, b);
    framework->impose.Remove(b, 1);
    EXPECT_EQ(framework->impose.current, nullptr);
    // The entry follows "b:5", since the stopped message goes out while the state still exists.
    EXPECT_EQ(log.back(), "b:deleted");
    EXPECT_EQ(framework->impose.states.count, 1u);
    EXPECT_TRUE(Framework_HasPendingItems());
    EXPECT_TRUE(music.Paused()) << "one state is still there";
    framework->impose.Impose(&c);
    // The push of c starts the pick, but a wins it with priority 1 against 0.
    EXPECT_EQ(framework->impose.current, &a);
    framework->impose.Remove(&a, 0);
    framework->impose.Remove(&c, 0);
    EXPECT_TRUE(music.Playing());
}

TEST_F(Impose, TheScreenGrabCapturesAfterThePagesAndDrawsBeforeThem)
{
    // The capture lands in the current view's capture slot.
    const int32_t savedView = ryCurrentView;
    ryCurrentView = 1;
    uint32_t* const captured = ryViewTable[1].captureTargets;
    const uint32_t savedTargets[2] = {captured[0], captured[1]};
    // Cleared so that a 9 found in a slot can only come from the capture under test.
    captured[0] = captured[1] = 0;
    FrameworkScreenGrabThing& grab = framework->screenGrab;
    grab.captureTarget = 9;
    ThingRenderData data;
    const int32_t before = 5501, after = 5651;
    grab.state = FrameworkScreenGrabThing::kGrabRequested;
    // A requested grab ignores the registration 5501, so the state must not move here.
    grab.Render(&data, &before, 0);
    EXPECT_EQ(grab.state, FrameworkScreenGrabThing::kGrabRequested);
    EXPECT_EQ(captured[0], 0u) << "nothing captured before the pages";
    grab.Render(&data, &after, 0);
    EXPECT_EQ(grab.state, FrameworkScreenGrabThing::kGrabbed);
    EXPECT_EQ(captured[0], 9u);
    // Cleared again, so a second capture for the same request would show as 9.
    captured[0] = 0;
    // The grabbed frame is drawn before the pages, inside the frame's scene:
    // the draw leaves the current view's clear vector set for what follows.
    RYVIEW& view = ryViewTable[1];
    // The draw writes into the view record, so all of it is kept and later restored.
    const RYVIEW savedViewRecord = view;
    view.clearFlags = 0;
    RyDListGlobalInit(0);
    RyDListFrameReset();
    RyRndrBeginScene();
    // The grab is now taken, and this registration acts only on a requested one.
    grab.Render(&data, &after, 0);
    EXPECT_EQ(view.clearFlags, 0u) << "not drawn after the pages";
    grab.Render(&data, &before, 0);
    EXPECT_EQ(captured[0], 0u) << "one capture per request";
    EXPECT_EQ(view.clearFlags, 1280u) << "drawn before the pages";
    EXPECT_EQ(ryFrameScenes.alreadyInScene, 1);
    ryFrameScenes = RyFrameSceneList{};
    RyDListFrameReset();
    view = savedViewRecord;

    grab.state = FrameworkScreenGrabThing::kGrabRequested;
    grab.suppressRequest = 1;
    grab.Render(&data, &after, 0);
    // The combined value is zero only if both slots are, so one check covers the primary and the
    // secondary target.
    EXPECT_EQ(captured[0] | captured[1], 0u) << "a suppressed request captures nothing";
    EXPECT_EQ(grab.state, FrameworkScreenGrabThing::kGrabbed);
    captured[0] = savedTargets[0];
    captured[1] = savedTargets[1];
    ryCurrentView = savedView;
}

TEST_F(FrameworkTest, TheFrameworkThingStepsTheGUIOnlyWhileItTakesInput)
{
    RyPadRecord pad{};
    void* pads[4] = {&pad, nullptr, nullptr, nullptr};
    ThingProcessData process;
    process.pads = pads;
    process.frameTime = 0.5f;
    ThingRenderData render;
    render.paused = 1;
    // The menu input step counts its frames down the hold timer; an open menu is not needed for that.
    const MenuInputState savedInput = gMenuInput;
    // A known input state lets the hold timer count the steps: it starts at 100 and drops by the
    // frame time of 0.5 for each one.
    gMenuInput = MenuInputState{};
    gMenuInput.active = 1;
    gMenuInput.holdTimer = 100.0f;
    // After four steps the timer is at 98, so 2 / 0.5 gives 4; the added half guards the cast
    // against rounding down.
    const auto inputSteps = [] { return int((100.0f - gMenuInput.holdTimer) / 0.5f + 0.5f); };
    // A popup without its clip is taken off the queue and dropped.
    ASSERT_EQ(gFrameworkThing.shownPopup, nullptr);
    PopupQueue_Add(&gFrameworkThing, "waiting", 1);
    GUIDrawObject* const savedSubtitle = gFrameworkThing.subtitleMessage;
    // The text was queued for the alternate clip, so with that clip null it cannot be shown.
    gFrameworkThing.subtitleMessage = nullptr;
    const uint32_t queued = gFrameworkThing.popups.count;
    // The screen's draw sets its render stage.
    const RyRenderStageWords savedStage = RyRenderStage;
    // Set to a known value, so any screen draw shows as a change of stage.
    RyRenderStage.current = 0;

    gFrameworkThing.Update(&process, nullptr, 0);
    gFrameworkThing.Render(&render, nullptr, 0);
    EXPECT_EQ(gFrameworkThing.popups.count, queued - 1) << "the popup queue is served every frame";
    EXPECT_EQ(inputSteps(), 0) << "no GUI input";
    EXPECT_EQ(RyRenderStage.current, 0) << "nor a screen drawn";

    framework->frame.guiInput = 1;
    struct BlinkCase {
        float seconds;
        uint8_t blink;
    };
    // The last two times lie past the first period: 1.25 leaves 0.05 of 0.2 s and 1.35 leaves
    // 0.15, so the pattern must repeat.
    for (const BlinkCase& c : {BlinkCase{0.05f, 1}, BlinkCase{0.15f, 0}, BlinkCase{1.25f, 1}, BlinkCase{1.35f, 0}}) {
        recorder.engineSeconds = c.seconds;
        gFrameworkThing.Update(&process, nullptr, 0);
        EXPECT_EQ(gFrameworkBlink, c.blink) << c.seconds;
    }
    EXPECT_EQ(inputSteps(), 4);
    // Update returns before the menu step when the first pad is null, so the count stays at 4;
    // Render does not look at pads and still draws.
    pads[0] = nullptr; // no first pad: no input step
    gFrameworkThing.Update(&process, nullptr, 0);
    EXPECT_EQ(inputSteps(), 4);
    gFrameworkThing.Render(&render, nullptr, 0);
    EXPECT_EQ(RyRenderStage.current, kFrameworkScreenRenderStage);
    RyRenderStage = savedStage;
    gMenuInput = savedInput;
    gFrameworkThing.subtitleMessage = savedSubtitle;
}

// The start brings up the engine's core and waits, in steps of 100 ms, until
// it has worked through what was queued before it ran; then the save listens.
TEST_F(FrameworkTest, SaveStartWaitsForTheCoreAndThenListens)
{
    RyThreadInitMain(); // the save thread is an engine thread
    // The test puts its own core in the global, so the previous pointer is kept for the end.
    RySaveCore* const kept = RySave.core;
    // Equal indices mean an empty queue, so the command added below is the one thing the start has
    // to wait for.
    RySave.readIndex = 0;
    RySave.writeIndex = 0;
    RySave.error = 0;
    RySaveCore* core = RySaveCoreCreate();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(RySaveRequestCommand6()); // waiting for the save thread
    ASSERT_TRUE(RySaveCoreBusy());
    // Start reads this once the core is idle and turns it into kSavingOff, which is checked at the
    // end.
    RySetRefuseSaves(1); // the engine refuses save requests
    const uint32_t before = framework->listeners.count;
    framework->save.Start(3, 4);
    EXPECT_EQ(core->started, 1);
    EXPECT_FALSE(RySaveCoreBusy()) << "the start returns once the core rests";
    EXPECT_EQ(RySave.readIndex.load(), RySave.writeIndex.load());
    // Checks the length of the waits and not their number, which depends on how fast the save
    // thread works; no wait at all also passes.
    for (uint32_t milliseconds : recorder.sleeps)
        EXPECT_EQ(milliseconds, 100u);
    EXPECT_EQ(framework->listeners.count, before + 1);
    EXPECT_EQ(framework->listeners.last->item, static_cast<IFrameworkEventListener*>(&framework->save));
    EXPECT_NE(framework->save.saveFlags & FrameworkSave::kSavingOff, 0u);

    // The thread may not have marked itself running yet, so the test waits for that before it
    // stops and deletes the core.
    ASSERT_TRUE(ry::test::Eventually([&] { return core->running.load() != 0; }));
    RySaveCoreStop(core);
    delete core;
    RySave.core = kept;
}

TEST_F(FrameworkTest, TheMenuFlowBuildsItsFifteenPagesInOrder)
{
    FrameworkAPIMenu::APIMenuFlow& flow = framework->apiMenuFlow;
    // The position in this list is the page's index in the flow, so index 3 is "MainMenuScreen".
    const char* names[] = {"APIMenuPage",      "SaveSlotsPage",    "PressStartScreen", "MainMenuScreen",
                           "NetworkMenuScreen", "AnimatingSaveLogo", "APIMenuFadePage", "LeaderboardPage",
                           "ServerList",       "SplashScreen",     "TrailerPage",      "LevelSelectPage",
                           "PromptsPage",      "APIMenuComposite", "OptionsMenu"};
    for (int i = 0; i < FrameworkAPIMenu::kPageCount; ++i)
        EXPECT_STREQ(flow.Page(i)->pageName, names[i]);
    // One past the last index answers null instead of reading beyond the table.
    EXPECT_EQ(flow.Page(15), nullptr);
    EXPECT_EQ(flow.currentPage, -1);
    EXPECT_EQ(flow.requestedPage, -1);
    EXPECT_EQ(flow.eventMask, 0x1040000u);
    EXPECT_NE(flow.thingFlags & kThingRunsUnderPages, 0u);
    EXPECT_EQ(gAPIMenuFlow, &flow);
    EXPECT_EQ(flow.saveSlotsPage.four, 4);
    EXPECT_EQ(flow.networkMenuScreen.one, 1);

    // A request is only made when none is pending.
    EXPECT_TRUE(flow.RequestPage(3));
    // The refused request must leave the pending 3 in place.
    EXPECT_FALSE(flow.RequestPage(5));
    EXPECT_EQ(flow.requestedPage, 3);
}

// Keeps only the event types, which is enough to count notices and check their order.
class FlowWatcher : public IFrameworkEventListener {
public:
    FlowWatcher() : IFrameworkEventListener(0x40000, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        (void)event;
        types.push_back(type);
        return 1;
    }
    std::vector<uint32_t> types;
};

TEST_F(FrameworkTest, AFlowBuiltBeforeTheFrameworkSendsNoNoticeAndOneBuiltAfterDoes)
{
    FlowWatcher watcher;
    CMListBase::PushBack(&framework->listeners, &watcher);
    // The framework's own flow was built before the framework pointer was set.
    EXPECT_TRUE(watcher.types.empty());
    {
        // Built while gGameFramework is set, so its constructor has listeners to tell.
        FrameworkAPIMenu::APIMenuFlow late;
        EXPECT_EQ(watcher.types, std::vector<uint32_t>{kEventMenuFlowExists});
    }
    GameFramework* saved = gGameFramework;
    // With no framework pointer the constructor has nobody to notify; the pointer returns only
    // after this flow is destroyed.
    gGameFramework = nullptr;
    {
        FrameworkAPIMenu::APIMenuFlow early;
    }
    gGameFramework = saved;
    EXPECT_EQ(watcher.types.size(), 1u);
}

// Answers NextPage with a number the test can change between calls.
class PageWithNext : public GUIPageHandler {
public:
    explicit PageWithNext(int32_t next) : GUIPageHandler("Next"), next(next) {}
    int32_t NextPage() override { return next; }
    int32_t next;
};

TEST_F(FrameworkTest, ClosingTheControlsMenuRequestsTheNextPageUnlessOneIsPending)
{
    FrameworkAPIMenu::APIMenuFlow& flow = framework->apiMenuFlow;
    FlowWatcher watcher;
    CMListBase::PushBack(&framework->listeners, &watcher);
    PageWithNext page(7);
    // Stands in slot 2 as the current page, so closing the menu asks it what comes next.
    flow.pages[2] = &page;
    flow.currentPage = 2;

    // Opening sends its notice but requests no page.
    FrameworkAPIMenu::SetControlsMenuOpen(&flow, 1);
    EXPECT_EQ(flow.requestedPage, -1);
    FrameworkAPIMenu::SetControlsMenuOpen(&flow, 0);
    EXPECT_EQ(flow.requestedPage, 7);
    EXPECT_EQ(watcher.types, (std::vector<uint32_t>{kEventControlsMenu, kEventControlsMenu}));

    flow.requestedPage = 9;
    FrameworkAPIMenu::SetControlsMenuOpen(&flow, 0);
    EXPECT_EQ(flow.requestedPage, 9); // pending, and the page does not answer 1
    // An answer of 1 both allows the pending 9 to be replaced and is the page requested in its
    // place.
    page.next = 1;
    FrameworkAPIMenu::SetControlsMenuOpen(&flow, 0);
    EXPECT_EQ(flow.requestedPage, 1);
    // The page is a local, so the flow must not keep its address.
    flow.pages[2] = nullptr;
    flow.currentPage = -1;
    flow.requestedPage = -1;
}

TEST_F(FrameworkTest, TheSaveScreenSkinTableHasItsDefaults)
{
    SaveGameUISkinning skinning;
    for (int i = 0; i < SaveGameUISkinning::kSkinCount; ++i) {
        // Entries not named below are expected to hold -2.
        int32_t expected = -2;
        if (i == 4 || i == 5)
            expected = -1;
        else if (i == 16 || i == 20 || i == 21 || i == 29)
            expected = 1;
        else if (i == 23)
            expected = 0;
        else if (i == 24)
            expected = 2;
        else if (i == 25 || i == 28)
            expected = 3;
        else if (i == 26 || i == 27)
            expected = 4;
        EXPECT_EQ(skinning.skins[i], expected) << i;
    }
    EXPECT_EQ(skinning.eventMask, 0x40000u);
}

TEST_F(FrameworkTest, TheEndOfTheFrontEndMovieClearsTheStartRequestAndSetsTheBytes)
{
    FlowWatcher watcher;
    CMListBase::PushBack(&framework->listeners, &watcher);
    // A value other than zero, so the clearing can be seen.
    framework->startRequest[2] = 5;
    framework->save.saveFlags = 0xFF;
    framework->impose.movieByte = 1;
    gPressStartReady = 0;
    PressStartScreen_EndMovie();
    EXPECT_EQ(framework->startRequest[2], 0u);
    // 0x28 is kPlayWithoutSaving (0x08) with kNoDevice (0x20). Starting from 0xFF, the result is
    // 0xD7, which shows that the other flags are left alone.
    EXPECT_EQ(framework->save.saveFlags, 0xFFu & ~0x28u);
    EXPECT_EQ(framework->impose.movieByte, 0);
    EXPECT_EQ(framework->movieEnded, 1);
    EXPECT_EQ(gPressStartReady, 1);
    EXPECT_EQ(watcher.types, std::vector<uint32_t>{kEventFrontEndMovie});
    gPressStartReady = 0;
}

// The press-start page's GUI events: "init" keeps the page, finds its menu
// and tells the listeners no movie plays; "abouttoplay" ends the
// start-screen movie (the front end is up, the page ready for a start); each
// "time" is the start step, which asks for the start-up save check (14) once
// a pad answers the start-pressed request, and never before the movie ended.
TEST_F(FrameworkTest, ThePressStartPagesEventsEndItsMovieAndAskForTheSaveCheckOnceAPadStarts)
{
    // Listens and also answers: a start-pressed request is filled in with the pressed value, which
    // the test switches to play a pad pressing start.
    class Starter : public IFrameworkEventListener {
    public:
        Starter() : IFrameworkEventListener(0x40000, 0) {}
        int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
        {
            types.push_back(type);
            if (auto* request = dynamic_cast<FrameworkEventDataStartPressedRequest*>(event))
                request->answer = pressed;
            if (auto* movie = dynamic_cast<FrameworkEventMovieData*>(event))
                movies.push_back(movie->value);
            return 1;
        }
        std::vector<uint32_t> types;
        std::vector<int32_t> movies;
        int32_t pressed = 0;
    } starter;
    CMListBase::PushBack(&framework->listeners, &starter);
    FrameworkAPIMenu::APIMenuFlow& flow = framework->apiMenuFlow;
    FrameworkAPIMenu::APIMenuFlow* savedFlow = gAPIMenuFlow;
    gAPIMenuFlow = &flow;
    GUIPage page;
    GUITest_SetName(&page, "PressStartScreen");
    GUIMenu* menu = GUITest_Add(&page, new GUIMenu, "StartScreenMenu");
    FrameworkAPIMenu::APIPage_PressStartScreen& screen = flow.pressStartScreen;
    // Zero means the movie has not ended, which holds back the start step.
    gPressStartReady = 0;
    EventData record;

    screen.Handle(&page, kGUIEventInit, &record);
    EXPECT_EQ(screen.page, &page);
    EXPECT_EQ(screen.startScreenMenu, menu);
    EXPECT_EQ(starter.movies, std::vector<int32_t>{0});
    starter.pressed = 1;
    screen.Handle(&page, kGUIEventTime, &record);
    EXPECT_EQ(flow.requestedPage, -1) << "no start before the movie ended";

    // The menu is hidden and the word set to 3 beforehand, so the checks below prove that the
    // event itself resets both.
    FrameworkGUIObject_SetShown(menu, false);
    screen.words[0] = 3;
    screen.Handle(&page, kGUIEventAboutToPlay, &record);
    EXPECT_EQ(framework->movieEnded, 1) << "the front end is up";
    EXPECT_EQ(gPressStartReady, 1);
    EXPECT_EQ(screen.words[0], 0u);
    EXPECT_TRUE(menu->IsVisible());
    bool shown = false;
    for (GUIDrawObject* root : PlayEngine::roots)
        shown |= root == &page;
    EXPECT_TRUE(shown) << "the page holds its display slot";

    // The movie has ended by now, so the missing press is all that stops the request.
    starter.pressed = 0;
    screen.Handle(&page, kGUIEventTime, &record);
    EXPECT_EQ(flow.requestedPage, -1) << "no pad pressed start";
    starter.pressed = 1;
    screen.Handle(&page, kGUIEventTime, &record);
    EXPECT_EQ(flow.requestedPage, 14);
    EXPECT_EQ(flow.saveOperation, 1) << "the start-up check";
    EXPECT_EQ(starter.movies, (std::vector<int32_t>{0, 1, 0, 1, 1}));

    // The page is a local on the display list, so it is taken off, and the handler's pointers to
    // it and its menu are cleared before it goes out of scope.
    PlayEngine::ClearDisplay(-1);
    flow.requestedPage = -1;
    flow.requestedPagePointer = nullptr;
    flow.saveOperation = 0;
    screen.page = nullptr;
    screen.startScreenMenu = nullptr;
    framework->movieEnded = 0;
    gPressStartReady = 0;
    gAPIMenuFlow = savedFlow;
}

} // namespace
