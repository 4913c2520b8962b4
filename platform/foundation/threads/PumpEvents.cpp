/*
 * Gives waiting code a loop that, as the flags ask, dispatches events, yields to other threads,
 * runs the movie task and reports user activity, in that order on each pass. The time of the last
 * completed pump and the installed movie task are atomics shared by the calling threads, while
 * event dispatch is serialised by a lock of its own.
 */
#include "platform/foundation/threads/PumpEvents.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/threads/CThread.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/foundation/threads/SystemActivity.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <mutex>

namespace {

// The kinds of work the pump may do; nothing changes it.
constexpr UInt32 kPumpMask = kPumpAll;
// The activity kind of the user.
constexpr UInt8 kUserActivity = 1;

std::atomic<double> gLastPumpTime{0.0};
std::atomic<MovieTaskProc> gMovieTask{nullptr};

// Decided on first use and kept.
UpdateSystemActivityProc SystemActivityProc()
{
    static const UpdateSystemActivityProc proc = GetUpdateSystemActivity();
    return proc;
}

void SleepSeconds(double seconds)
{
    // Written this way round so that a NaN returns here along with zero and negative times.
    if (!(seconds > 0))
        return;
    timespec ts{time_t(seconds), long((seconds - std::floor(seconds)) * 1e9)};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps on;
    // 0.25 s starts as 0 s and 250000000 ns.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// Receives and dispatches until reception fails (normally its time-out).
void DispatchPendingEvents(double eventTimeout)
{
    // Recursive, because a handler run by SendEvent may pump again on the same thread.
    static std::recursive_mutex lock;
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (;;) {
        host::events::LoopEvent event;
        if (host::events::ReceiveNextEvent(nullptr, 0, eventTimeout, &event) != noErr)
            break;
        host::events::SendEvent(event);
    }
}

} // namespace

OSStatus PumpEvents(UInt32 flags, double minInterval, double eventTimeout, ThreadID thread, double duration)
{
    if (minInterval != 0 && host::events::GetCurrentEventTime() - gLastPumpTime.load() < minInterval)
        return noErr;
    const double deadline = host::events::GetCurrentEventTime() + duration;
    const bool mainThread = host::events::IsMainThread();
    // The clock is tested last, so a duration of 0 still gives one pass.
    do {
        const UInt32 kinds = flags & kPumpMask;
        if (kinds & kPumpEvents) {
            // Events reach the main thread only; elsewhere the wait stands in.
            if (mainThread)
                DispatchPendingEvents(eventTimeout);
            else
                SleepSeconds(eventTimeout);
        }
        if ((kinds & kPumpThreads) && !IsAppSuspended()) {
            const OSErr status = thread != kNoThreadID ? YieldToThread(thread) : YieldToAnyThread();
            // Returning here skips the store at the end, so a failed pump does not count towards
            // minInterval.
            if (status != noErr)
                return status;
        }
        if (kinds & kPumpMovies) {
            // Read once into a local, as another thread may remove the task between the test and
            // the call.
            if (MovieTaskProc task = gMovieTask.load())
                task();
        }
        if (kinds & kPumpSystemActivity) {
            if (UpdateSystemActivityProc report = SystemActivityProc()) {
                const SInt16 status = report(kUserActivity);
                if (status != 0)
                    return status;
            }
        }
    } while (host::events::GetCurrentEventTime() < deadline);
    gLastPumpTime.store(host::events::GetCurrentEventTime());
    return noErr;
}

void SetMovieTaskProc(MovieTaskProc proc)
{
    gMovieTask.store(proc);
}
