/*
 * Checks that the callback runs inside a live loop, that timers fire while it pumps events, and
 * that the loop has ended on return.
 */
#include "platform/shell/MainEventLoop.h"

#include "platform/foundation/threads/CTimerTask.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <gtest/gtest.h>

namespace ev = host::events;

namespace {

class Tick : public CTimerTask {
public:
    void Fire() override { ++fired; }
    int fired = 0;
};

// Global because the callback takes no arguments.
struct GameRun {
    int calls = 0;
    bool loopRunning = false;
    int ticksSeen = 0;
} gRun;

void Game()
{
    ++gRun.calls;
    gRun.loopRunning = ev::IsApplicationLoopRunning();
    // The game keeps the interface alive itself.
    Tick tick;
    tick.Install(0.01, 0.01);
    const double start = ev::GetCurrentEventTime();
    // Three ticks need about 0.03 seconds; the ten-second limit only stops a hang.
    while (tick.fired < 3 && ev::GetCurrentEventTime() - start < 10)
        PumpEvents(kPumpAll, 0, 0.005, kNoThreadID, 0);
    gRun.ticksSeen = tick.fired;
}

} // namespace

TEST(MainEventLoopTest, LoopLivesExactlyAsLongAsTheCallback)
{
    gRun = GameRun();
    RunMainEventLoop(&Game);
    EXPECT_EQ(gRun.calls, 1);
    EXPECT_TRUE(gRun.loopRunning);
    EXPECT_GE(gRun.ticksSeen, 3);
    EXPECT_FALSE(ev::IsApplicationLoopRunning());
    // A second run calls its callback again.
    RunMainEventLoop(&Game);
    EXPECT_EQ(gRun.calls, 2);
}

TEST(MainEventLoopTest, NullCallbackEndsTheLoopAtOnce)
{
    // The timer skips the null callback but still quits the loop.
    RunMainEventLoop(nullptr);
    EXPECT_FALSE(ev::IsApplicationLoopRunning());
}
