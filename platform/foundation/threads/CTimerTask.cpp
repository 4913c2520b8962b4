/*
 * Ties a task object to an event-loop timer by passing the object as the timer's context, and
 * gates each firing on process-wide suspension flags. The flags are plain variables without a
 * lock, so they belong to the main thread, where the timers run.
 */
#include "platform/foundation/threads/CTimerTask.h"

namespace {

// Main thread only, like the suspension they describe.
bool gSuspended = false;
bool gMediaPaused = false;
bool gPauseTimers = true;
bool gPauseSound = true;
bool gPauseMovies = true;

// How far a held one-shot job is put off.
constexpr double kSuspendedRetry = 1.0;

} // namespace

CTimerTask::~CTimerTask()
{
    Remove();
}

OSStatus CTimerTask::Install(double delay, double interval, EventLoopRef loop)
{
    // Comes before the loop check, so even a refused or failed call leaves the task without its
    // former timer.
    Remove();
    if (!loop)
        return paramErr;
    host::events::TimerId timer = 0;
    const OSStatus status = host::events::InstallTimer(delay, interval, &TimerTaskCallback, this, &timer);
    fDelay = delay;
    // A zero interval marks the task as one-shot, which later decides whether a held firing is
    // rescheduled or dropped.
    fOneShot = interval == 0;
    if (status == noErr)
        fTimer = timer;
    return status;
}

void CTimerTask::Remove()
{
    if (fTimer) {
        host::events::RemoveTimer(fTimer);
        fTimer = 0;
    }
}

void CTimerTask::TimerTaskCallback(host::events::TimerId timer, void* context)
{
    CTimerTask* task = static_cast<CTimerTask*>(context);
    if (gSuspended && gPauseTimers) {
        // A held one-shot job is tried again later; a repeating one just
        // loses this tick.
        if (task->fOneShot)
            host::events::SetTimerNextFireTime(timer, kSuspendedRetry);
        return;
    }
    // Must stay the last use of task, since Fire may delete the object.
    task->Fire();
}

bool IsAppSuspended() { return gSuspended; }
void SetAppSuspended(bool suspended) { gSuspended = suspended; }
bool GetPauseTimersOnSuspend() { return gPauseTimers; }
void SetPauseTimersOnSuspend(bool pause) { gPauseTimers = pause; }
bool GetPauseSoundOnSuspend() { return gPauseSound; }
void SetPauseSoundOnSuspend(bool pause) { gPauseSound = pause; }
bool GetPauseMoviesOnSuspend() { return gPauseMovies; }
void SetPauseMoviesOnSuspend(bool pause) { gPauseMovies = pause; }
bool IsMediaPausedForSuspend() { return gMediaPaused; }
void SetMediaPausedForSuspend(bool paused) { gMediaPaused = paused; }
