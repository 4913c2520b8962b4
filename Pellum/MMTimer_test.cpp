/*
 * Checks the timer calls against a clock the tests move by hand, so that firings come at known
 * moments. The fixture installs the clock and clears the shared call list; Advance moves time on
 * and fires what has come due, and Record notes the arguments of each callback. The event test
 * adds a real waiting thread, and the last test leaves the fixture out to run timers from the
 * event pump in real time.
 */
#include "Pellum/Win32Sync.h"
#include "Pellum/Win32Time.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace {

struct Call {
    UINT id, message;
    DWORD_PTR user, reserved1, reserved2;
};
std::vector<Call> g_calls;

void Record(UINT id, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2)
{
    g_calls.push_back({id, message, user, reserved1, reserved2});
}

double g_now = 1000.0;
double FakeClock()
{
    return g_now;
}

// The event clock is ours; firings happen when the test lets time pass.
struct MMTimers : ::testing::Test {
    void SetUp() override
    {
        g_calls.clear();
        g_now = 1000.0;
        host::events::SetEventClock(FakeClock);
        SetAppSuspended(false);
    }
    void TearDown() override
    {
        SetAppSuspended(false);
        host::events::SetEventClock(nullptr);
    }
    // Time stands still between calls, and nothing in the fixture fires except through here.
    static void Advance(double seconds)
    {
        g_now += seconds;
        host::events::FireDueTimers();
    }
};

TEST_F(MMTimers, PeriodicCallbacksUntilKilledAndTheIdIsReused)
{
    MMRESULT id = timeSetEvent(100, 10, Record, 0xBEEF, TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    ASSERT_GT(id, MMSYSERR_INVALFLAG); // never 0, 1, 7 or 8
    // Half of the 100 ms period has passed, so nothing is due yet.
    Advance(0.05);
    EXPECT_TRUE(g_calls.empty());
    for (int i = 0; i < 3; ++i)
        Advance(0.1);
    ASSERT_EQ(g_calls.size(), 3u);
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.id, id);
        EXPECT_EQ(call.message, 0u);
        EXPECT_EQ(call.user, 0xBEEFu);
        EXPECT_EQ(call.reserved1, 0u);
        EXPECT_EQ(call.reserved2, 0u);
    }
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Five periods go by without a call, which shows that the kill took hold.
    Advance(0.5);
    EXPECT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOCANDO);
    // The slot freed last is handed out first, hence the same id.
    MMRESULT again = timeSetEvent(50, 0, Record, 0, TIME_ONESHOT);
    EXPECT_EQ(again, id);
    timeKillEvent(again);
}

TEST_F(MMTimers, OneShotFiresOnce)
{
    MMRESULT id = timeSetEvent(20, 0, Record, 7, TIME_ONESHOT);
    Advance(0.02);
    // A second is fifty times the delay, ample for a wrongly repeating timer to show itself.
    Advance(1.0);
    EXPECT_EQ(g_calls.size(), 1u);
    timeKillEvent(id);
}

TEST_F(MMTimers, EventPulseIsRefused)
{
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_CALLBACK_EVENT_PULSE), MMSYSERR_INVALFLAG);
}

TEST_F(MMTimers, SuspensionHoldsTimersWhenPausingIsOn)
{
    SetPauseTimersOnSuspend(true);
    MMRESULT periodic = timeSetEvent(100, 0, Record, 1, TIME_PERIODIC);
    MMRESULT oneShot = timeSetEvent(100, 0, Record, 2, TIME_ONESHOT);
    SetAppSuspended(true);
    // Both timers come due at 0.1 s. The periodic one loses the firing; the one-shot is put off by
    // a second, to 1.1 s.
    Advance(0.1);
    Advance(0.1);
    EXPECT_TRUE(g_calls.empty());
    SetAppSuspended(false);
    Advance(0.1); // the periodic timer ticks again; the one-shot waits for its second
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].user, 1u);
    // The clock now stands at 1.05 s, just short of the one-shot's new time; the next step takes
    // it to 1.11 s.
    Advance(0.75);
    g_calls.clear();
    Advance(0.06); // a second after it was held back
    bool oneShotFired = false;
    // The periodic timer may fire in the same step, so the one-shot is picked out by its user
    // value, 2.
    for (const Call& call : g_calls)
        oneShotFired |= call.user == 2;
    EXPECT_TRUE(oneShotFired);
    timeKillEvent(periodic);
    timeKillEvent(oneShot);

    // With pausing off, suspension changes nothing.
    SetPauseTimersOnSuspend(false);
    g_calls.clear();
    MMRESULT id = timeSetEvent(100, 0, Record, 3, TIME_PERIODIC);
    SetAppSuspended(true);
    Advance(0.1);
    EXPECT_EQ(g_calls.size(), 1u);
    timeKillEvent(id);
    // The fixture resets only the suspended state and the clock, so this setting is put back by
    // hand.
    SetPauseTimersOnSuspend(true);
}

TEST_F(MMTimers, EventTimerReleasesAWaiterOncePerFiring)
{
    // An auto-reset event: each set lets one wait through and then clears itself, so releases can
    // be counted against firings.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // For an event timer the callback argument carries the event handle.
    MMRESULT id = timeSetEvent(100, 0, reinterpret_cast<LPTIMECALLBACK>(event), 0,
                               TIME_PERIODIC | TIME_CALLBACK_EVENT_SET);
    std::atomic<int> released{0};
    auto waiter = std::async(std::launch::async, [&] {
        while (WaitForSingleObject(event, 2000) == WAIT_OBJECT_0)
            if (++released == 2)
                return;
    });
    Advance(0.1);
    // Waits up to about a second of real time for the other thread, less than its own two-second
    // timeout.
    for (int i = 0; i < 200 && released.load() < 1; ++i)
        Sleep(5);
    EXPECT_EQ(released.load(), 1);
    Advance(0.1);
    // The waiter must be finished before the event it waits on is closed.
    waiter.get();
    EXPECT_EQ(released.load(), 2);
    timeKillEvent(id);
    CloseHandle(event);
}

TEST(MMTimerPump, TimersFireFromTheEventPump)
{
    g_calls.clear();
    MMRESULT id = timeSetEvent(20, 0, Record, 9, TIME_PERIODIC);
    // At most 200 pumps of 0.01 s, about two seconds, where three firings need about 60 ms.
    for (int i = 0; i < 200 && g_calls.size() < 3; ++i)
        PumpEvents(kPumpEvents, 0, 0.01, kNoThreadID, 0);
    EXPECT_GE(g_calls.size(), 3u);
    timeKillEvent(id);
}

} // namespace
