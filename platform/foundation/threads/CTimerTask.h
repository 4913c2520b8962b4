#pragma once

#include "host/cf/MacTypes.h"
#include "host/events/EventLoop.h"

using host::events::EventLoopRef;
using host::events::GetCurrentEventLoop;
using host::events::GetMainEventLoop;

// A job that runs on an event-loop timer of the main thread: once after a
// delay, or repeatedly. While the application is suspended and timers are
// held (SetPauseTimersOnSuspend), a due one-shot job is put off by a second
// at a time and a repeating job loses its ticks.
class CTimerTask {
public:
    CTimerTask() = default;
    // Removes the installed timer.
    virtual ~CTimerTask();
    CTimerTask(const CTimerTask&) = delete;
    CTimerTask& operator=(const CTimerTask&) = delete;

    // The job; runs on the main thread.
    virtual void Fire() = 0;

    // Replaces any installed timer. Delay and interval in seconds; an
    // interval of 0 makes a one-shot timer. On failure the task has no timer.
    OSStatus Install(double delay, double interval, EventLoopRef loop = GetMainEventLoop());
    void Remove();
    bool IsInstalled() const { return fTimer != 0; }
    bool IsRepeating() const { return !fOneShot; }
    double GetDelay() const { return fDelay; }

private:
    static void TimerTaskCallback(host::events::TimerId timer, void* task);

    host::events::TimerId fTimer = 0;
    double fDelay = 0;
    bool fOneShot = false;
};

// The process-wide suspension state (main thread).
bool IsAppSuspended();
// Set by the shell's suspension code only.
void SetAppSuspended(bool suspended);
bool GetPauseTimersOnSuspend();
void SetPauseTimersOnSuspend(bool pause);
bool GetPauseSoundOnSuspend();
void SetPauseSoundOnSuspend(bool pause);
bool GetPauseMoviesOnSuspend();
void SetPauseMoviesOnSuspend(bool pause);
// Whether sound and movies were paused for the current suspension.
bool IsMediaPausedForSuspend();
void SetMediaPausedForSuspend(bool paused);
