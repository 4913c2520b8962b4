/*
 * Exercises the timers, handlers, queue and application loop of host::events with GoogleTest.
 * Timer tests swap in FakeClock and step gFakeNow by hand, so due times are exact and need no
 * sleeping, while the tests of the running loop and of a blocked wait use real time. Callbacks
 * report through their data pointer, which mostly leads to locals of the test body. The fixture
 * records the ids its helpers hand out and uses them to clear the shared event state after each
 * test.
 */
#include "host/events/EventLoop.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ev = host::events;

namespace {

// The time FakeClock reports; it stands still until code here writes to it.
double gFakeNow = 1000.0;
double FakeClock()
{
    return gFakeNow;
}

class EventLoopTest : public testing::Test {
protected:
    void SetUp() override { ev::FlushEvents(); }
    void TearDown() override
    {
        // The fake clock goes first, so that a later test with a real wait is not left on a clock
        // that stands still.
        ev::SetEventClock(nullptr);
        // The data pointers lead to locals of a test body that has already returned, so timers and
        // handlers must be gone before anything can call them. Ids a test has removed itself are
        // still listed; the error from removing them twice is ignored.
        for (ev::TimerId t : timers)
            ev::RemoveTimer(t);
        for (ev::HandlerId h : handlers)
            ev::RemoveEventHandler(h);
        ev::FlushEvents();
    }
    void UseFakeClock(double now)
    {
        gFakeNow = now;
        ev::SetEventClock(&FakeClock);
    }
    // On failure the id stays 0, which RemoveTimer refuses, so recording it does no harm in
    // TearDown.
    ev::TimerId Install(double delay, double interval, ev::TimerProc proc, void* data)
    {
        ev::TimerId t = 0;
        EXPECT_EQ(ev::InstallTimer(delay, interval, proc, data, &t), noErr);
        timers.push_back(t);
        return t;
    }
    ev::HandlerId Handle(UInt32 eventClass, UInt32 kind, ev::EventHandler proc, void* data)
    {
        const ev::EventTypeSpec spec{eventClass, kind};
        const ev::HandlerId h = ev::InstallEventHandler(&spec, 1, proc, data);
        handlers.push_back(h);
        return h;
    }

    std::vector<ev::TimerId> timers;
    std::vector<ev::HandlerId> handlers;
};

void Count(ev::TimerId, void* data)
{
    ++*static_cast<int*>(data);
}

} // namespace

TEST_F(EventLoopTest, OneShotAndRepeatingTimersOnTheFakeClock)
{
    UseFakeClock(50.0);
    int once = 0;
    int repeating = 0;
    const ev::TimerId oneShot = Install(1.0, 0.0, &Count, &once);
    Install(0.5, 0.5, &Count, &repeating);
    // At 50.0 neither timer is due. The repeating one comes first, at 50.5, so the delay is 0.5;
    // the one-shot follows at 51.0.
    EXPECT_FALSE(ev::FireDueTimers());
    EXPECT_DOUBLE_EQ(ev::GetNextTimerDelay(), 0.5);

    // Each row holds the clock and the running totals after one pass. At 52.6 the ticks of 51.5,
    // 52.0 and 52.5 are all overdue, yet the total rises only from 2 to 3.
    struct Step {
        double now;
        int once;
        int repeating;
    } steps[] = {
        {50.5, 0, 1},
        {51.0, 1, 2},
        {51.2, 1, 2},
        // Three intervals late: one tick, the missed ones are lost.
        {52.6, 1, 3},
        {52.7, 1, 3},
        {53.1, 1, 4},
    };
    for (const Step& s : steps) {
        gFakeNow = s.now;
        ev::FireDueTimers();
        EXPECT_EQ(once, s.once) << s.now;
        EXPECT_EQ(repeating, s.repeating) << s.now;
    }
    // A one-shot timer stays installed and can be armed again.
    EXPECT_TRUE(ev::IsTimerInstalled(oneShot));
    // The time is a delay from now, not a point on the clock: set at 53.1, the timer is due at
    // 54.1.
    EXPECT_EQ(ev::SetTimerNextFireTime(oneShot, 1.0), noErr);
    gFakeNow += 1.0;
    ev::FireDueTimers();
    EXPECT_EQ(once, 2);
    EXPECT_EQ(ev::RemoveTimer(oneShot), noErr);
    // The first removal ended the id, so both removing and re-arming it must now fail.
    EXPECT_EQ(ev::RemoveTimer(oneShot), ev::kEventParamErr);
    EXPECT_EQ(ev::SetTimerNextFireTime(oneShot, 0), ev::kEventParamErr);
}

namespace {

// Keeps the timer's id outside the procedure, so the test can ask about it after the timer has
// removed itself.
struct SelfRemoving {
    ev::TimerId timer = 0;
    int fired = 0;
};

void RemoveSelf(ev::TimerId timer, void* data)
{
    auto* s = static_cast<SelfRemoving*>(data);
    ++s->fired;
    EXPECT_EQ(ev::RemoveTimer(timer), noErr);
}

// Re-arming with delay 0 makes the timer due again during the very pass that is running it.
void RearmAtOnce(ev::TimerId timer, void* data)
{
    ++*static_cast<int*>(data);
    ev::SetTimerNextFireTime(timer, 0);
}

struct Nested {
    int outer = 0;
    int inner = 0;
};

// Pumps the timers from inside a timer procedure. If that pump entered the procedure again, outer
// would already be 2 when it is copied to inner, so inner equal to 1 proves that it did not.
void PumpInside(ev::TimerId, void* data)
{
    auto* n = static_cast<Nested*>(data);
    ++n->outer;
    gFakeNow += 1.0;  // its next tick falls due while it still runs
    ev::FireDueTimers();
    n->inner = n->outer;
}

} // namespace

TEST_F(EventLoopTest, TimersRemovedOrRearmedInsideTheirProcedure)
{
    UseFakeClock(10.0);
    SelfRemoving s;
    // Delay 0 makes it due in the first pass; the 0.1 interval would bring it back if the removal
    // inside the procedure did not hold.
    s.timer = Install(0, 0.1, &RemoveSelf, &s);
    int rearmed = 0;
    Install(0, 0, &RearmAtOnce, &rearmed);
    ev::FireDueTimers();
    EXPECT_EQ(s.fired, 1);
    EXPECT_FALSE(ev::IsTimerInstalled(s.timer));
    // Re-armed for "now": waits for the next pass instead of looping.
    EXPECT_EQ(rearmed, 1);
    ev::FireDueTimers();
    EXPECT_EQ(rearmed, 2);

    // A repeating timer is not entered again from a pump inside it.
    Nested n;
    // Due at 10.5. The procedure moves the clock to 11.5, exactly when its next tick falls due.
    Install(0.5, 1.0, &PumpInside, &n);
    gFakeNow += 0.5;
    ev::FireDueTimers();
    EXPECT_EQ(n.outer, 1);
    EXPECT_EQ(n.inner, 1);
    ev::FireDueTimers();  // the tick held back fires now
    EXPECT_EQ(n.outer, 2);
}

TEST_F(EventLoopTest, InvalidTimerArguments)
{
    ev::TimerId t = 0;
    // Each call spoils one argument and keeps the others valid: a negative delay, a null
    // procedure, then a null place for the id.
    EXPECT_EQ(ev::InstallTimer(-1, 0, &Count, nullptr, &t), ev::kEventParamErr);
    EXPECT_EQ(ev::InstallTimer(0, 0, nullptr, nullptr, &t), ev::kEventParamErr);
    EXPECT_EQ(ev::InstallTimer(0, 0, &Count, nullptr, nullptr), ev::kEventParamErr);
    EXPECT_EQ(ev::RemoveTimer(0), ev::kEventParamErr);
}

TEST_F(EventLoopTest, FilteredReceiveLeavesOtherEventsQueued)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    ASSERT_TRUE(ev::PostEvent(ev::MakeEvent(FourCharCodeOf("Tapp"), FourCharCodeOf("Tapr"), 77)));
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    ASSERT_EQ(SDL_PushEvent(&mouse), 1);

    // The mouse event is listed first but was queued last. The custom event arrives first, so the
    // order of the queue decides, not that of this list.
    const ev::EventTypeSpec wanted[] = {
        {ev::kEventClassMouse, ev::kEventMouseDown},
        {FourCharCodeOf("Tapp"), FourCharCodeOf("Tapr")},
    };
    ev::LoopEvent event;
    ASSERT_EQ(ev::ReceiveNextEvent(wanted, 2, 0, &event), noErr);
    EXPECT_EQ(event.eventClass, FourCharCodeOf("Tapp"));
    EXPECT_EQ(event.parameter, 77);
    ASSERT_EQ(ev::ReceiveNextEvent(wanted, 2, 0, &event), noErr);
    EXPECT_EQ(event.eventKind, ev::kEventMouseDown);
    EXPECT_EQ(event.sdl.type, Uint32(SDL_MOUSEBUTTONDOWN));
    // Only the key press is left and it matches neither type, so a timeout of 0 reports that at
    // once.
    EXPECT_EQ(ev::ReceiveNextEvent(wanted, 2, 0, &event), ev::kEventLoopTimedOutErr);
    // The key press waited in order.
    ASSERT_EQ(ev::ReceiveNextEvent(nullptr, 0, 0, &event), noErr);
    EXPECT_EQ(event.eventClass, ev::kEventClassKeyboard);
    EXPECT_EQ(event.eventKind, ev::kEventRawKeyDown);
    EXPECT_EQ(event.sdl.key.keysym.sym, SDLK_a);
}

TEST_F(EventLoopTest, ReceptionOffTheMainThreadIsRefused)
{
    OSStatus status = 0;
    // Joining before the status is read keeps the two threads from touching it at the same time.
    std::thread([&] { status = ev::ReceiveNextEvent(nullptr, 0, 0, nullptr); }).join();
    EXPECT_EQ(status, ev::kEventParamErr);
    EXPECT_TRUE(ev::IsMainThread());
}

namespace {

struct Seen {
    std::vector<int> order;
};

OSStatus First(const ev::LoopEvent&, void* data)
{
    static_cast<Seen*>(data)->order.push_back(1);
    return noErr;
}

// Declines the event after noting it, which lets the search go on to the next older handler.
OSStatus Passes(const ev::LoopEvent&, void* data)
{
    static_cast<Seen*>(data)->order.push_back(2);
    return ev::kEventNotHandledErr;
}

} // namespace

TEST_F(EventLoopTest, NewestHandlerFirstUntilOneHandlesIt)
{
    const UInt32 cls = FourCharCodeOf("test");
    Seen seen;
    Handle(cls, 1, &First, &seen);
    // Installed last, so it is asked first: it notes 2 and declines, then First notes 1 and
    // handles the event.
    const ev::HandlerId passing = Handle(cls, 1, &Passes, &seen);
    EXPECT_EQ(ev::SendEvent(ev::MakeEvent(cls, 1)), noErr);
    EXPECT_EQ(seen.order, (std::vector<int>{2, 1}));
    ev::RemoveEventHandler(passing);
    seen.order.clear();
    EXPECT_EQ(ev::SendEvent(ev::MakeEvent(cls, 1)), noErr);
    EXPECT_EQ(seen.order, (std::vector<int>{1}));
    // Same class but another kind, so neither handler is asked.
    EXPECT_EQ(ev::SendEvent(ev::MakeEvent(cls, 2)), ev::kEventNotHandledErr);
    // A handler for no event types is refused, and 0 stands for no handler.
    EXPECT_EQ(ev::InstallEventHandler(nullptr, 0, &First, nullptr), 0u);
}

namespace {

void QuitLoop(ev::TimerId, void*)
{
    ev::QuitApplicationLoop();
}

OSStatus Record(const ev::LoopEvent& event, void* data)
{
    static_cast<std::vector<intptr_t>*>(data)->push_back(event.parameter);
    return noErr;
}

} // namespace

TEST_F(EventLoopTest, LoopDispatchesPostedEventsUntilQuit)
{
    const UInt32 cls = FourCharCodeOf("post");
    std::vector<intptr_t> seen;
    Handle(cls, 1, &Record, &seen);
    // Posted from another thread, with a real wait in between.
    std::thread poster([&] {
        ev::PostEvent(ev::MakeEvent(cls, 1, 5));
        ev::PostEvent(ev::MakeEvent(cls, 1, 6));
    });
    poster.join();
    // Ends the loop, which would otherwise not return; both events are already queued by then.
    Install(0.2, 0, &QuitLoop, nullptr);
    EXPECT_FALSE(ev::IsApplicationLoopRunning());
    ev::RunApplicationLoop();
    EXPECT_FALSE(ev::IsApplicationLoopRunning());
    EXPECT_EQ(seen, (std::vector<intptr_t>{5, 6}));
    // Quitting with no loop running is forgotten.
    ev::QuitApplicationLoop();
    // The second loop needs a timer of its own to end it.
    Install(0.01, 0, &QuitLoop, nullptr);
    ev::RunApplicationLoop();
}

namespace {

void PostWake(ev::TimerId, void*)
{
    ev::PostEvent(ev::MakeEvent(FourCharCodeOf("wake"), 1));
}

} // namespace

TEST_F(EventLoopTest, TimerInstalledFromAnotherThreadFiresOnTheMainThread)
{
    // Installed while the main thread already waits; its procedure runs on
    // the main thread and its event ends the wait.
    const std::atomic<pid_t> mainThread{gettid()};
    std::thread installer([&] {
        // Without this the timer could be installed before the wait begins, and the wake-up of a
        // sleeping main thread would go untested.
        EXPECT_TRUE(ry::test::WaitUntilBlocked(mainThread));
        ev::TimerId t = 0;
        ev::InstallTimer(0.02, 0, &PostWake, nullptr, &t);
    });
    const ev::EventTypeSpec wake{FourCharCodeOf("wake"), 1};
    ev::LoopEvent event;
    // The 10.0 is only an upper bound; if the new timer failed to wake the wait, the status would
    // show a timeout instead of a hang.
    const OSStatus status = ev::ReceiveNextEvent(&wake, 1, 10.0, &event);
    installer.join();
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(event.eventClass, FourCharCodeOf("wake"));
}
