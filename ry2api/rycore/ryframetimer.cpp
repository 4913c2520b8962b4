/*
 * Measures the time between frames and keeps it in RySystem. Ticks come through the function
 * pointers in gClock, so a test can replace the engine timer and Sleep. The frame measurement and
 * the pause skip both use TakeSinceStamp, which moves the one shared stamp, so a span of time goes
 * to whichever of them runs first and never to both.
 */
#include "ry2api/rycore/ryframetimer.h"

#include "Pellum/CHSyncObject.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/rytimer.h"

#include <algorithm>

RyFrameTiming RySystem;

namespace {

int64_t EngineTicks()
{
    RyTicks t;
    RyGetTicks(&t);
    return (int64_t(t.high) << 32) | t.low;
}

int64_t EngineFrequency()
{
    const RyTicks f = RyTimerFrequency();
    return (int64_t(f.high) << 32) | f.low;
}

void EngineSleep(uint32_t ms)
{
    Sleep(ms);
}

RyFrameClock gClock = {EngineTicks, EngineFrequency, EngineSleep};

// Seconds from the last stamp to now; the stamp becomes now.
float TakeSinceStamp()
{
    const int64_t now = gClock.ticks();
    const int64_t frequency = gClock.frequency();
    // A frequency of 0 gives 0 seconds, but the stamp still moves.
    const float seconds = frequency ? float(double(now - RySystem.previousStamp) / double(frequency)) : 0.0f;
    RySystem.previousStamp = now;
    return seconds;
}

} // namespace

const RyFrameClock& RyFrameClockCurrent()
{
    return gClock;
}

RyFrameClock RySetFrameClock(const RyFrameClock* clock)
{
    const RyFrameClock previous = gClock;
    // The struct is copied, so the caller's may go away, but its functions must stay callable.
    gClock = clock ? *clock : RyFrameClock{EngineTicks, EngineFrequency, EngineSleep};
    return previous;
}

void RyFrameTimeMeasure(bool clamp)
{
    // A requested reset (after a long load, say) restarts the stamp first, so
    // the time before it never counts as one frame.
    if (RyTakeTimerResetRequest())
        RySystem.previousStamp = gClock.ticks();
    float seconds = TakeSinceStamp();
    if (clamp) {
        // Only a clamped measurement spends the skip: a 0.25 s frame gives 0.25 once, then 0.1
        // again.
        if (RySystem.skipClamp)
            RySystem.skipClamp = 0;
        else
            seconds = std::min(seconds, 0.1f);
    }
    RySystem.frameTime = seconds;
}

void RySetFrameHook(void (*hook)())
{
    RySystem.frameHook = hook;
}

void RySetFixedFrameTime(float seconds)
{
    RySystem.fixedFrameTime = seconds;
}

void RyFrameTimerSkipPause()
{
    RySystem.pausedTime = TakeSinceStamp();
}

void RySkipFrameTimeClamp(uint8_t skip)
{
    RySystem.skipClamp = skip;
}
