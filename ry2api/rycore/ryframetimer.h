#pragma once

// The engine's frame timer: the frame-time fields of the system block and the
// clock they are measured by.

#include <cstdint>

// The system block's frame fields.
struct RyFrameTiming {
    float frameTime;
    int64_t previousStamp;
    float fixedFrameTime;
    uint8_t skipClamp;
    uint32_t frameCounter;
    float gameTime;
    uint8_t enginePaused;
    int32_t movieMode;
    void (*frameHook)();
    int64_t limiterStamp;
    float pausedTime; // the last suspension's length, in seconds
};
extern RyFrameTiming RySystem;
// The frame timer under the name the platform layer knows.
inline RyFrameTiming& RyFrameTimer = RySystem;
// After the application was suspended: the frame stamp becomes now and the time
// since the last stamp is kept as the paused time, so the pause never counts
// as one long frame.
void RyFrameTimerSkipPause();

void RySetFrameHook(void (*hook)());
void RySetFixedFrameTime(float seconds);
void RySkipFrameTimeClamp(uint8_t skip);
// The next measurement is not held to 0.1 s (a cutscene's frames keep their time).
inline void RySetNoFrameClamp() { RySkipFrameTimeClamp(1); }

// The clock the frame code reads and sleeps by; tests install their own.
struct RyFrameClock {
    int64_t (*ticks)();
    int64_t (*frequency)();
    void (*sleep)(uint32_t milliseconds);
};
// Installs a clock (null: the engine's timer and Sleep); returns the previous one.
RyFrameClock RySetFrameClock(const RyFrameClock* clock);
// The installed clock.
const RyFrameClock& RyFrameClockCurrent();
// Takes the time since the last stamp as the frame time; with clamp, at most
// 0.1 s unless the clamp was skipped for this one measurement.
void RyFrameTimeMeasure(bool clamp);
