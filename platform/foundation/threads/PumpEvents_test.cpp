/*
 * Checks the pump against the real event loop: how often the kinds of work run, how the interval,
 * duration and time-out act, and what changes off the main thread. The fixture installs a handler
 * that counts dispatched events and a movie task that counts its calls, and the tests read both
 * counters after pumping. Queue, clock and movie task are process-wide, so the fixture resets them
 * around each test.
 */
#include "platform/foundation/threads/PumpEvents.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

namespace ev = host::events;

namespace {

constexpr UInt32 kTestClass = FourCharCodeOf("pump");

double gNow = 0;
double FakeClock()
{
    return gNow;
}

// Atomic, because one test runs the movie task on a second thread.
std::atomic<int> gMovieTasks{0};
std::atomic<bool> gMovieTaskOnMain{false};
void CountMovieTask()
{
    ++gMovieTasks;
    gMovieTaskOnMain = ev::IsMainThread();
}

// The data pointer is the fixture's dispatched counter, handed over when the handler is installed.
OSStatus CountEvent(const ev::LoopEvent&, void* data)
{
    ++*static_cast<int*>(data);
    return noErr;
}

class PumpEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Events left in the queue by earlier code would be counted as this test's own.
        ev::FlushEvents();
        const ev::EventTypeSpec spec{kTestClass, 1};
        handler = ev::InstallEventHandler(&spec, 1, &CountEvent, &dispatched);
        gMovieTasks = 0;
        SetMovieTaskProc(&CountMovieTask);
    }
    void TearDown() override
    {
        // The handler points into the fixture and the task is global, so both are removed before
        // the fixture goes.
        SetMovieTaskProc(nullptr);
        ev::RemoveEventHandler(handler);
        ev::SetEventClock(nullptr);
        ev::FlushEvents();
    }
    void Post() { ASSERT_TRUE(ev::PostEvent(ev::MakeEvent(kTestClass, 1))); }

    int dispatched = 0;
    ev::HandlerId handler = 0;
};

} // namespace

TEST_F(PumpEventsTest, DurationZeroRunsEachKindOnce)
{
    Post();
    Post();
    // Both queued events go in the single pass, since the receive loop runs until the queue is
    // empty; the movie task runs once per pass.
    EXPECT_EQ(PumpEvents(kPumpAll, 0, 0, kNoThreadID, 0), noErr);
    EXPECT_EQ(dispatched, 2);
    EXPECT_EQ(gMovieTasks.load(), 1);
    // Only the kinds asked for.
    Post();
    EXPECT_EQ(PumpEvents(kPumpMovies, 0, 0, kNoThreadID, 0), noErr);
    EXPECT_EQ(dispatched, 2);
    EXPECT_EQ(gMovieTasks.load(), 2);
    EXPECT_EQ(PumpEvents(kPumpEvents, 0, 0, kNoThreadID, 0), noErr);
    EXPECT_EQ(dispatched, 3);
    EXPECT_EQ(gMovieTasks.load(), 2);
}

TEST_F(PumpEventsTest, MinimumIntervalSkipsAPumpTooSoon)
{
    // The pump keeps this fake time as its last one after the test ends. The other tests pass a
    // minimum interval of 0, which ignores it.
    gNow = 1e9;  // after any real pump of earlier tests
    ev::SetEventClock(&FakeClock);
    Post();
    EXPECT_EQ(PumpEvents(kPumpAll, 0.5, 0, kNoThreadID, 0), noErr);
    EXPECT_EQ(dispatched, 1);
    Post();
    gNow += 0.25;
    EXPECT_EQ(PumpEvents(kPumpAll, 0.5, 0, kNoThreadID, 0), noErr);
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(gMovieTasks.load(), 1);
    // Now 0.5 s after the first pump, which is no longer less than the interval. The skipped call
    // stored no time, so it did not push this moment back.
    gNow += 0.25;
    EXPECT_EQ(PumpEvents(kPumpAll, 0.5, 0, kNoThreadID, 0), noErr);
    EXPECT_EQ(dispatched, 2);
}

TEST_F(PumpEventsTest, DurationRepeatsTheKindsUntilItHasPassed)
{
    const double start = ev::GetCurrentEventTime();
    EXPECT_EQ(PumpEvents(kPumpMovies | kPumpThreads, 0, 0, kNoThreadID, 0.05), noErr);
    EXPECT_GE(ev::GetCurrentEventTime() - start, 0.05);
    EXPECT_GT(gMovieTasks.load(), 1);
}

TEST_F(PumpEventsTest, OffTheMainThreadTheEventPartIsSkipped)
{
    Post();
    // A value the pump does not return on success, so the check fails if the call never stored its
    // result.
    OSStatus status = -1;
    // The 0.02 s time-out is slept on the second thread, and the movie task still runs there.
    std::thread([&] { status = PumpEvents(kPumpAll, 0, 0.02, kNoThreadID, 0); }).join();
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(dispatched, 0);
    EXPECT_EQ(gMovieTasks.load(), 1);
    EXPECT_FALSE(gMovieTaskOnMain.load());
    // The event waited for the main thread.
    PumpEvents(kPumpEvents, 0, 0, kNoThreadID, 0);
    EXPECT_EQ(dispatched, 1);
}

TEST_F(PumpEventsTest, EventTimeoutWaitsForALateEvent)
{
    // Posted once the main thread waits.
    const std::atomic<pid_t> mainThread{gettid()};
    std::thread poster([&] {
        // Posting only after the main thread blocks makes the event arrive inside the receive
        // wait, not before it.
        EXPECT_TRUE(ry::test::WaitUntilBlocked(mainThread));
        ev::PostEvent(ev::MakeEvent(kTestClass, 1));
    });
    EXPECT_EQ(PumpEvents(kPumpEvents, 0, 0.3, kNoThreadID, 0), noErr);
    poster.join();
    EXPECT_EQ(dispatched, 1);
}

TEST_F(PumpEventsTest, SystemActivityIsReportedThroughTheFrameworkRegistry)
{
    // The first check makes sure the lookup succeeds, since the pump also returns noErr when there
    // is no function to call.
    EXPECT_TRUE(CanUpdateSystemActivity());
    EXPECT_EQ(PumpEvents(kPumpSystemActivity, 0, 0, kNoThreadID, 0), noErr);
}
