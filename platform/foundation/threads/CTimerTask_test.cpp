/*
 * Drives timer tasks with a fake clock, so firing times can be compared exactly and no test waits
 * in real time. Each step moves the clock and then fires what is due, on the calling thread. The
 * fixture resets the clock and the suspension flags around each of its tests, because they are
 * process-wide.
 */
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ev = host::events;

namespace {

double gNow = 0;
double FakeClock()
{
    return gNow;
}

class CountingTask : public CTimerTask {
public:
    void Fire() override
    {
        fired.push_back(gNow);
        // Kept as the last statement because the callback may delete this task.
        if (onFire)
            onFire(this);
    }
    std::vector<double> fired;
    void (*onFire)(CountingTask*) = nullptr;
};

class TimerTaskTest : public testing::Test {
protected:
    void SetUp() override
    {
        gNow = 100.0;
        ev::SetEventClock(&FakeClock);
        SetAppSuspended(false);
        SetPauseTimersOnSuspend(true);
    }
    void TearDown() override
    {
        SetAppSuspended(false);
        SetPauseTimersOnSuspend(true);
        // Drops the fake clock, so that later tests in the process don't run on a frozen time.
        ev::SetEventClock(nullptr);
    }
    // Steps the fake clock in quarters of a second (exact in binary),
    // firing what is due.
    void AdvanceTo(double until)
    {
        while (gNow < until) {
            gNow += 0.25;
            ev::FireDueTimers();
        }
    }
};

} // namespace

TEST_F(TimerTaskTest, InstallRemoveAndKind)
{
    CountingTask task;
    EXPECT_FALSE(task.IsInstalled());
    ASSERT_EQ(task.Install(0.5, 0), noErr);
    EXPECT_TRUE(task.IsInstalled());
    EXPECT_FALSE(task.IsRepeating());
    EXPECT_DOUBLE_EQ(task.GetDelay(), 0.5);
    ASSERT_EQ(task.Install(0.25, 0.25), noErr);  // replaces the first timer
    EXPECT_TRUE(task.IsRepeating());
    // Fires at 100.25, 100.5 and 100.75. The replaced one-shot was due at 100.5 and would have
    // made a fourth.
    AdvanceTo(100.75);
    EXPECT_EQ(task.fired.size(), 3u);
    task.Remove();
    EXPECT_FALSE(task.IsInstalled());
    AdvanceTo(101.5);
    EXPECT_EQ(task.fired.size(), 3u);
    // A null loop is refused, yet the call still counts as a replacement and would remove an
    // installed timer.
    EXPECT_EQ(task.Install(1, 0, nullptr), paramErr);
    EXPECT_FALSE(task.IsInstalled());
    EXPECT_EQ(task.Install(-1, 0), paramErr);
    EXPECT_FALSE(task.IsInstalled());
}

TEST_F(TimerTaskTest, HeldWhileSuspendedWithPauseTimersOn)
{
    CountingTask oneShot;
    CountingTask repeating;
    ASSERT_EQ(oneShot.Install(0.5, 0), noErr);
    ASSERT_EQ(repeating.Install(0.25, 0.5), noErr);
    AdvanceTo(100.25);
    EXPECT_EQ(repeating.fired, (std::vector<double>{100.25}));

    SetAppSuspended(true);
    // Due at 100.5: tried again at 101.5, 102.5, ...
    AdvanceTo(102.25);
    EXPECT_TRUE(oneShot.fired.empty());
    EXPECT_EQ(repeating.fired.size(), 1u);  // the ticks in between are lost
    SetAppSuspended(false);
    AdvanceTo(102.5);
    // Held at 100.5 and again at 101.5, the job gets through at its next retry, 102.5, and not at
    // the moment the suspension ends.
    EXPECT_EQ(oneShot.fired, (std::vector<double>{102.5}));
    EXPECT_EQ(repeating.fired.size(), 1u);
    AdvanceTo(103.75);
    // The repeating timer keeps its rhythm of 0.5 from 100.25 while held, so the first tick after
    // the suspension is 102.75.
    EXPECT_EQ(repeating.fired, (std::vector<double>{100.25, 102.75, 103.25, 103.75}));
}

TEST_F(TimerTaskTest, FireNormallyWhileSuspendedWithPauseTimersOff)
{
    SetPauseTimersOnSuspend(false);
    EXPECT_FALSE(GetPauseTimersOnSuspend());
    SetAppSuspended(true);
    CountingTask oneShot;
    CountingTask repeating;
    oneShot.Install(0.5, 0);
    repeating.Install(0.25, 0.25);
    AdvanceTo(101.0);
    EXPECT_EQ(oneShot.fired, (std::vector<double>{100.5}));
    // Ticks at 100.25, 100.5, 100.75 and 101.0.
    EXPECT_EQ(repeating.fired.size(), 4u);
}

namespace {

CountingTask* gDeleted = nullptr;

void DeleteItself(CountingTask* task)
{
    gDeleted = task;
    delete task;
}

} // namespace

TEST_F(TimerTaskTest, TaskMayDeleteItselfInFire)
{
    auto* task = new CountingTask;
    task->onFire = &DeleteItself;
    // Repeating, so another tick would be due after the deletion; the destructor has to remove the
    // timer from inside its own callback.
    task->Install(0.1, 0.1);
    AdvanceTo(100.5);
    EXPECT_EQ(gDeleted, task);
    EXPECT_NE(gDeleted, nullptr);
}

TEST_F(TimerTaskTest, SuspensionSettings)
{
    struct Flag {
        bool (*get)();
        void (*set)(bool);
    } flags[] = {
        {&GetPauseTimersOnSuspend, &SetPauseTimersOnSuspend},
        {&GetPauseSoundOnSuspend, &SetPauseSoundOnSuspend},
        {&GetPauseMoviesOnSuspend, &SetPauseMoviesOnSuspend},
        {&IsMediaPausedForSuspend, &SetMediaPausedForSuspend},
        {&IsAppSuspended, &SetAppSuspended},
    };
    for (const Flag& f : flags) {
        const bool initial = f.get();
        f.set(!initial);
        EXPECT_EQ(f.get(), !initial);
        // Puts the old value back, so the defaults can still be checked after the loop.
        f.set(initial);
    }
    // Defaults of a fresh process.
    EXPECT_TRUE(GetPauseSoundOnSuspend());
    EXPECT_TRUE(GetPauseMoviesOnSuspend());
    EXPECT_FALSE(IsMediaPausedForSuspend());
}
