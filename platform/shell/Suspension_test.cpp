/*
 * Drives the suspend wait with real queued events and checks two records: the event kinds a
 * handler saw and the media calls the doubles noted. Most tests queue a waking event first, then
 * enter the wait; the handler resumes the application from inside the dispatch, which ends the
 * wait on the same thread. Both records outlive a single wait, so they are cleared wherever a test
 * needs to count afresh.
 */
#include "platform/shell/Suspension.h"

#include "host/events/EventLoop.h"
#include "platform/shell/SuspensionDoubles.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace ev = host::events;

namespace {

using Calls = std::vector<std::string>;

struct Log {
    std::vector<UInt32> kinds;
    bool resumeOnDispatch = true;
};

OSStatus Observe(const ev::LoopEvent& event, void* data)
{
    auto* log = static_cast<Log*>(data);
    log->kinds.push_back(event.eventKind);
    // The resume sends its own event, which comes back through this handler and calls
    // ResumeFromSuspend again. That nested call finds the application no longer suspended and
    // sends nothing, so the log gains one resumed entry and the recursion stops.
    if (log->resumeOnDispatch && event.eventKind != kEventFrameworkSuspended)
        ResumeFromSuspend();
    return noErr;
}

class SuspensionTest : public testing::Test {
protected:
    void SetUp() override
    {
        ev::FlushEvents();
        // The list is a static shared by the whole test program, so calls from an earlier test
        // would otherwise show up here.
        MediaCalls().clear();
        SetPauseSoundOnSuspend(true);
        SetPauseMoviesOnSuspend(true);
        const ev::EventTypeSpec types[] = {
            {kEventClassFramework, kEventFrameworkSuspended},
            {kEventClassFramework, kEventFrameworkResumed},
            {ev::kEventClassApplication, ev::kEventAppActivated},
            {ev::kEventClassApplication, ev::kEventAppQuit},
            {ev::kEventClassMouse, ev::kEventMouseDown},
            {ev::kEventClassKeyboard, ev::kEventRawKeyDown},
        };
        // The count must match the entries of the array above.
        handler = ev::InstallEventHandler(types, 6, &Observe, &log);
    }
    void TearDown() override
    {
        // The handler goes first, so the resume below is not logged. That resume keeps a test that
        // ended while suspended from handing the state to the next one, and does nothing
        // otherwise.
        ev::RemoveEventHandler(handler);
        ResumeFromSuspend();
        ev::FlushEvents();
    }

    Log log;
    ev::HandlerId handler = 0;
};

void PushSDL(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    // A failed assertion here leaves only this helper; the calling test runs on.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

} // namespace

TEST_F(SuspensionTest, KeyPressStaysQueuedMouseDownIsDispatched)
{
    PushSDL(SDL_KEYDOWN);
    PushSDL(SDL_MOUSEBUTTONDOWN);
    WaitWhileSuspended(nullptr);
    EXPECT_FALSE(IsAppSuspended());
    // 'Tapq' on entry, the mouse-down, then 'Tapr' from the resume.
    EXPECT_EQ(log.kinds, (std::vector<UInt32>{kEventFrameworkSuspended, ev::kEventMouseDown, kEventFrameworkResumed}));
    EXPECT_EQ(MediaCalls(), (Calls{"PauseSoundChannels", "PauseSoundPlayers", "PauseAllMovies", "ResumeSoundChannels",
                                   "ResumeSoundPlayers", "ResumeAllMovies"}));
    ev::LoopEvent event;
    // The zero timeout takes what is already queued, showing that the key press survived the wait.
    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 0, &event), noErr);
    EXPECT_EQ(event.eventClass, ev::kEventClassKeyboard);
}

TEST_F(SuspensionTest, EachWakeEventTypeIsDispatched)
{
    const ev::EventTypeSpec wakers[] = {
        {kEventClassFramework, kEventFrameworkResumed},
        {ev::kEventClassApplication, ev::kEventAppActivated},
        {ev::kEventClassApplication, ev::kEventAppQuit},
        {ev::kEventClassMouse, ev::kEventMouseDown},
    };
    for (const ev::EventTypeSpec& w : wakers) {
        log.kinds.clear();
        ASSERT_TRUE(ev::PostEvent(ev::MakeEvent(w.eventClass, w.eventKind)));
        WaitWhileSuspended(nullptr);
        EXPECT_FALSE(IsAppSuspended());
        ASSERT_GE(log.kinds.size(), 2u);
        // Entry 0 is the suspended notice sent on entry, so the waking event is entry 1.
        EXPECT_EQ(log.kinds[1], w.eventKind);
    }
}

TEST_F(SuspensionTest, TimeoutEndsTheWaitWithoutResuming)
{
    const double timeout = 0.05;
    // Nothing is queued after the flush in SetUp, so only the timeout can end this wait.
    WaitWhileSuspended(&timeout);
    EXPECT_TRUE(IsAppSuspended());
    EXPECT_TRUE(IsMediaPausedForSuspend());
    // Already suspended: returns at once, sends nothing.
    log.kinds.clear();
    WaitWhileSuspended(nullptr);
    EXPECT_TRUE(log.kinds.empty());
    ResumeFromSuspend();
    EXPECT_FALSE(IsAppSuspended());
    EXPECT_FALSE(IsMediaPausedForSuspend());
    EXPECT_EQ(log.kinds, (std::vector<UInt32>{kEventFrameworkResumed}));
    // Not suspended: nothing.
    log.kinds.clear();
    ResumeFromSuspend();
    EXPECT_TRUE(log.kinds.empty());
}

TEST_F(SuspensionTest, PauseSettingsChooseWhatIsPaused)
{
    struct Case {
        bool sound;
        bool movies;
        Calls calls;
    } cases[] = {
        {true, false, {"PauseSoundChannels", "PauseSoundPlayers", "ResumeSoundChannels", "ResumeSoundPlayers"}},
        {false, true, {"PauseAllMovies", "ResumeAllMovies"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        MediaCalls().clear();
        SetPauseSoundOnSuspend(c.sound);
        SetPauseMoviesOnSuspend(c.movies);
        // Queued before the wait so that each round ends resumed and the next case can suspend
        // anew.
        PushSDL(SDL_MOUSEBUTTONDOWN);
        WaitWhileSuspended(nullptr);
        EXPECT_EQ(MediaCalls(), c.calls);
    }
}

TEST_F(SuspensionTest, MediaIsPausedOncePerSuspension)
{
    PauseMediaForSuspend();
    PauseMediaForSuspend();
    EXPECT_EQ(MediaCalls(), (Calls{"PauseSoundChannels", "PauseSoundPlayers", "PauseAllMovies"}));
    // The wait that follows pauses nothing more.
    PushSDL(SDL_MOUSEBUTTONDOWN);
    WaitWhileSuspended(nullptr);
    // Three pauses from the first call plus three resumes; a repeated pause would raise the total.
    EXPECT_EQ(MediaCalls().size(), 6u);
    EXPECT_FALSE(IsMediaPausedForSuspend());
}
