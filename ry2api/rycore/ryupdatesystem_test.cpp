/*
 * Drives whole frames of the system update without real time, on a clock that advances when a test
 * adds to gNow or the code sleeps. The startup double records the engine calls by name, and
 * several tests compare their order and number. The fixture puts the clock and the timing words
 * back after each test, while tests that change other globals, such as RyFrameBufferCount or
 * RyAppActive, reset those themselves. The close queue and scratch memory tests work on local
 * objects and need no fixture.
 */
#include "ry2api/rycore/ryupdatesystem.h"

#include "ry2api/ry3d/ryframewords.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryentry.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rywindowproc.h"
#include "ry2api/rycore/testdata/StartupDouble.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A clock that the test moves by hand; sleeps advance it too.
int64_t gNow;
std::vector<uint32_t> gSleeps;
int64_t Ticks() { return gNow; }
int64_t Frequency() { return 1000000; }
void SleepFor(uint32_t ms)
{
    gSleeps.push_back(ms);
    // At a million ticks a second one millisecond is 1000 ticks.
    gNow += int64_t(ms) * 1000;
}

class SystemUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        const RyFrameClock clock{Ticks, Frequency, SleepFor};
        // The clock in use before is kept so that TearDown can install it again.
        previous = RySetFrameClock(&clock);
        gNow = 1000000;
        gSleeps.clear();
        RySystem = RyFrameTiming{};
        // Without this the first measurement would run from stamp 0 and add a second to what the
        // test put on the clock.
        RySystem.previousStamp = gNow;
        ry::test::StartupDoubleReset();
    }
    void TearDown() override
    {
        RySetFrameClock(&previous);
        RySystem = RyFrameTiming{};
        // RyUpdateSystem lowers this count even when no RyBeginFrame raised it, so tests that call
        // it alone leave it below zero.
        RyInFrameCount = 0;
    }
    RyFrameClock previous;
};

TEST_F(SystemUpdate, FrameTimeIsClampedFixedOrMeasured)
{
    // The counter belongs to the whole process and other tests move it too, so the check below
    // uses the difference.
    const uint32_t counted = RyFrameCounter.load();
    gNow += 5000000; // a 5-second hitch
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 0.1f);
    RySkipFrameTimeClamp(1);
    gNow += 5000000;
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 5.0f);
    gNow += 5000000;
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 0.1f); // the skip lasts one measurement
    RySetFixedFrameTime(1.0f / 30.0f);
    for (int i = 0; i < 3; ++i) {
        // The gaps of 1, 2 and 3 ms differ from each other and from a thirtieth of a second, so a
        // measured time could not pass for the fixed one.
        gNow += 1000 * (i + 1);
        EXPECT_FLOAT_EQ(RyUpdateSystem(), 1.0f / 30.0f);
        // The pads read the frame's time too (their key ramps): the fixed one.
        EXPECT_FLOAT_EQ(ry::test::StartupDouble().padFrameTime, 1.0f / 30.0f);
    }
    // Three measured frames and three fixed ones.
    EXPECT_EQ(RySystem.frameCounter, 6u);
    // The engine's frame counter that once-a-frame steps key on moves with it.
    EXPECT_EQ(RyFrameCounter.load() - counted, 6u);
}

TEST_F(SystemUpdate, ARequestedTimerResetKeepsTheTimeBeforeItOutAndTheLevelStepFollows)
{
    gNow += 20000;
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 0.02f);
    EXPECT_FLOAT_EQ(RyGetLevelStep(), 0.02f);

    RyRequestTimerReset();
    EXPECT_EQ(RyGetTimerResetRequest(), 1u);
    gNow += 500000; // a load well past the clamp
    // The result is 0 and not the clamped 0.1, so the reset discards the half second before the
    // clamp could act on it.
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 0.0f);
    EXPECT_EQ(RyGetTimerResetRequest(), 0u);
    EXPECT_FLOAT_EQ(RyGetLevelStep(), 0.0f);
    gNow += 500000; // one request, one reset
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 0.1f);

    // A fixed frame time still applies, and is the level step.
    RySetFixedFrameTime(1.0f / 30.0f);
    RyRequestTimerReset();
    gNow += 500000;
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(RyGetLevelStep(), 1.0f / 30.0f);
    RySetLevelStep(0.0f);
}

TEST_F(SystemUpdate, SuspensionIsKeptOutOfTheFrameTime)
{
    RySkipFrameTimeClamp(1); // the clamp would hide a pause that leaked through
    gNow += 7000000;
    // Books the 7 seconds so far as paused, so the update below measures just the 20 ms added
    // afterwards.
    RyFrameTimerSkipPause();
    EXPECT_FLOAT_EQ(RyFrameTimer.pausedTime, 7.0f);
    gNow += 20000;
    EXPECT_FLOAT_EQ(RyUpdateSystem(), 0.02f);
}

TEST_F(SystemUpdate, EachFrameStartsWithWholeScratchAreas)
{
    // 4096 words use up the whole word area, as the refusal of one more shows.
    ASSERT_NE(RyScratchAllocWords(4096), nullptr);
    EXPECT_EQ(RyScratchAllocWords(1), nullptr); // used up
    RyScratchAlloc(RY_SCRATCH_BYTES); // more than the area: it stays used up
    EXPECT_LT(RyScratchRemaining, 0);
    gNow += 20000;
    RyUpdateSystem();
    // The word area and the byte area have separate resets, so both are checked.
    EXPECT_NE(RyScratchAllocWords(4096), nullptr);
    EXPECT_EQ(RyScratchRemaining, RY_SCRATCH_BYTES);
}

TEST_F(SystemUpdate, GameTimeStopsWhilePaused)
{
    gNow += 20000;
    RyUpdateSystem();
    RySystem.enginePaused = 1;
    gNow += 20000;
    RyUpdateSystem();
    // Two frames of 20 ms passed, but the second one ran paused and added nothing.
    EXPECT_NEAR(RySystem.gameTime, 0.02f, 1e-6);
}

TEST_F(SystemUpdate, FrameEndHandsOverUnderTheLocksThenKicks)
{
    // Raises the in-frame count by one, so that the decrement in RyUpdateSystem brings it back to
    // 0.
    RyBeginFrame();
    RyUpdateSystem();
    EXPECT_EQ(RyInFrameCount, 0);
    const std::vector<std::string> order = ry::test::StartupCallsAmong(
        {"RyPadInputLatch", "RyGLContextAcquire", "RyTexResizeRequestsFlush", "RyDisplayListSwap",
         "RySpecialVertexUpdate", "RyDeferredReleaseUpdate", "RyRenderThreadSync", "RyGLContextRelease",
         "RyRenderKick", "RyRenderStateReset", "RyFrameMemorySet", "RyRenderViewRequestsClear", "RyPadUpdate",
         "RyCaptureFrame"});
    // The kick has to come after RyGLContextRelease, when the frame end no longer holds the
    // context, and the pads are updated once the frame end is over.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "RyPadInputLatch", "RyGLContextAcquire", "RyTexResizeRequestsFlush", "RyDisplayListSwap",
                         "RySpecialVertexUpdate", "RyDeferredReleaseUpdate", "RyRenderThreadSync",
                         "RyGLContextRelease", "RyRenderKick", "RyRenderStateReset", "RyFrameMemorySet",
                         "RyRenderViewRequestsClear", "RyPadUpdate", "RyCaptureFrame"}));
}

// With two frame buffers and a screen waiting to show, the frame end draws
// and presents once per buffer on this thread, pumping messages and pads
// before each; otherwise it kicks once.
TEST_F(SystemUpdate, PendingScreenKicksOncePerFrameBuffer)
{
    // The third row has a screen waiting but a single buffer, which still takes the plain path
    // with one kick.
    struct Case {
        uint32_t buffers;
        bool pending;
        size_t kicks;
    } const cases[] = {{2, true, 2}, {2, false, 1}, {1, true, 1}, {3, true, 3}};
    for (const Case& c : cases) {
        ry::test::StartupDoubleReset();
        RyFrameBufferCount = c.buffers;
        // The second word decides whether the screen counts as waiting: 5 does, 0 does not.
        RyRenderScreens[2] = RyRenderScreen{1, {0, c.pending ? 5u : 0u}};
        ryThreadedRender = 1;
        // Marks that differ from the values expected below, so that the reset of the stage words
        // and the copy of the frame state can be seen.
        RyRenderStage.current = 7;
        RyRenderStage.stages[16] = 3;
        RyRenderFrameState.words[23] = 0xABCD;
        RyEndFrame();
        const std::vector<std::string> calls =
            ry::test::StartupCallsAmong({"RyRenderThreadSync", "RyPadUpdate", "RyRenderKick"});
        std::vector<std::string> expected = {"RyRenderThreadSync"};
        for (size_t i = 0; i < c.kicks; ++i) {
            // RyEndFrame is called directly here, without the pad update of RyUpdateSystem, so a
            // pad update in the list can come just from the loop over the buffers.
            if (c.kicks > 1)
                expected.push_back("RyPadUpdate");
            expected.push_back("RyRenderKick");
        }
        EXPECT_EQ(calls, expected) << c.buffers << " buffers";
        EXPECT_EQ(ryThreadedRender, 1) << "the render-thread flag comes back";
        // -1 is what a freshly built RyRenderStageWords holds, and the frame end assigns one after
        // the kicks.
        EXPECT_EQ(RyRenderStage.current, -1);
        EXPECT_EQ(RyRenderStage.stages[16], 0u);
        EXPECT_EQ(RyRenderFrameStatePrevious.words[23], 0xABCDu);
    }
    RyRenderScreens[2] = RyRenderScreen{};
    RyFrameBufferCount = 1;
}

TEST_F(SystemUpdate, FrameLimitSleepsOnlyWithBackgroundJobs)
{
    RySystem.limiterStamp = gNow;
    gNow += 2000;
    RyFrameLimit();
    EXPECT_TRUE(gSleeps.empty());

    RyBgProcSystem* system = RyBgProcGlobal();
    ASSERT_NE(system, nullptr);
    // Raising the count by hand makes the limiter see a pending job without one being run. It is
    // lowered again below because the system is shared by the process.
    system->pending += 1;
    RySystem.limiterStamp = gNow;
    gNow += 2000;
    RyFrameLimit();
    RySystem.limiterStamp = gNow;
    gNow += 30000;
    RyFrameLimit();
    system->pending -= 1;
    // 2 ms into a 16.67 ms frame leaves 14.67, cut to 14; 30 ms is past the end, so the 1 ms
    // minimum applies. The first call, without a job, adds no entry.
    EXPECT_EQ(gSleeps, (std::vector<uint32_t>{14, 1}));
}

TEST_F(SystemUpdate, UnfocusedPauseEndsWhenTheEngineQuits)
{
    // A started engine, an inactive window and no unfocused processing together lead to the wait.
    // Quitting is set beforehand, so its loop ends at the first check without sleeping.
    RyEngineStarted = 1;
    RyAppActive = 0;
    RyProcessWhenUnfocused = 0;
    RyEngineQuitting = 1;
    gNow += 3000000;
    RyEndFrame();
    // previousStamp started 3 seconds behind gNow, so equality shows that the wait moved it.
    EXPECT_EQ(RySystem.previousStamp, gNow); // the paused time is not measured
    const std::vector<std::string> sound = ry::test::StartupCallsAmong({"RySoundPauseAll", "RySoundResumeAll"});
    EXPECT_EQ(sound, (std::vector<std::string>{"RySoundPauseAll", "RySoundResumeAll"}));
    RyEngineQuitting = 0;
    RyAppActive = 1;
    RyProcessWhenUnfocused = 1;
    RyEngineStarted = 0;
}

std::vector<uint8_t> gSent;
int RecordSend(int, const void* data, int size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied because the message is a local buffer of RyTMCloseNotices and is gone
    // when that returns.
    gSent.assign(bytes, bytes + size);
    return size;
}

TEST(TargetManagerCloses, ThreeClosesGoAsOneMessageOnTheThirtyFirstFrame)
{
    // The socket number just has to be non-negative: RecordSend ignores it. State 1 and busy 0
    // meet the remaining conditions for sending.
    RyTMCloseQueue queue{{}, 0, 0, 5, 1, 0, RecordSend};
    gSent.clear();
    RyTMCloseQueued(&queue, 1);
    RyTMCloseQueued(&queue, 2);
    RyTMCloseQueued(&queue, 3);
    // Each of the three closes set the countdown back to 30, so the count of frames runs from the
    // last one.
    for (int frame = 1; frame <= 30; ++frame) {
        RyTMCloseNotices(&queue);
        EXPECT_TRUE(gSent.empty()) << frame;
    }
    RyTMCloseNotices(&queue);
    const uint8_t expected[] = {'C', 'L', 'O', 'S', 1, 'C', 'L', 'O', 'S', 2, 'C', 'L', 'O', 'S', 3};
    EXPECT_EQ(gSent, std::vector<uint8_t>(expected, expected + sizeof expected));
    EXPECT_EQ(queue.count, 0);

    // A closed socket drops the message; a full buffer cuts records.
    RyTMCloseQueue closed{{}, 0, 0, -1, 0, 0, RecordSend};
    gSent.clear();
    RyTMCloseQueued(&closed, 9);
    for (int frame = 0; frame < 31; ++frame)
        RyTMCloseNotices(&closed);
    EXPECT_TRUE(gSent.empty());
    // The queue is emptied although nothing was sent, so these notices do not go out on a later
    // connection.
    EXPECT_EQ(closed.count, 0);
    RyTMCloseQueue many{{}, 0, 0, -1, 0, 0, nullptr};
    for (int i = 0; i < 64; ++i)
        RyTMCloseQueued(&many, uint8_t(i));
    uint8_t out[128];
    // 64 records of 5 bytes would need 320, so the message stops at the 128 bytes the buffer has.
    EXPECT_EQ(RyTMCloseMessage(&many, out, sizeof out), 128);
}

TEST(FrameScratch, HalvesAlternateAndRefuseWhatDoesNotFit)
{
    RyFrameScratch scratch{};
    ASSERT_TRUE(RyFrameScratchCreate(&scratch, 256));
    uint8_t* first = static_cast<uint8_t*>(RyFrameScratchAlloc(&scratch, 100, 16));
    ASSERT_NE(first, nullptr);
    // The next aligned offset after 100 is 112, and 112 + 200 is past 256. The refusal takes
    // nothing, so the 100 bytes asked for next still fit.
    EXPECT_EQ(RyFrameScratchAlloc(&scratch, 200, 16), nullptr);
    EXPECT_NE(RyFrameScratchAlloc(&scratch, 100, 16), nullptr);
    EXPECT_EQ(RyFrameScratchAlloc(&scratch, 1, 3), nullptr); // not a power of two
    RyFrameScratchFlip(&scratch);
    EXPECT_EQ(scratch.half, 1);
    // The first block ends at 100, the second starts at 112 and ends at 212; the padding between
    // them counts as used.
    EXPECT_EQ(scratch.usedLast, 212u);
    uint8_t* second = static_cast<uint8_t*>(RyFrameScratchAlloc(&scratch, 256, 16));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second < first || second >= first + 256); // the other half
    std::memset(second, 0xEE, 256);
    RyFrameScratchFlip(&scratch);
    EXPECT_EQ(scratch.half, 0);
    // The high-water mark moves up from 212 to the 256 of the second half.
    EXPECT_EQ(scratch.mostUsed, 256u);
    EXPECT_EQ(scratch.overruns, 0u);
    // Entering a half starts again at its base, so the first block's address comes back.
    EXPECT_EQ(RyFrameScratchAlloc(&scratch, 100, 16), first);
    RyMemFree(0, scratch.base[0]);
    RyMemFree(0, scratch.base[1]);
}

} // namespace
