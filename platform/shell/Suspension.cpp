/*
 * Suspends the application inside a nested event loop and pauses and resumes its media around it.
 * Two shared flags steer this: one says the application is suspended, the other that its media are
 * paused. ResumeFromSuspend clears both, and the loop ends once it sees the first one cleared.
 */
#include "platform/shell/Suspension.h"

#include "Tevra/Source/DirectSound/SoundChannels.h"
#include "host/events/EventLoop.h"
#include "platform/media/movies/SoundPlayers.h"

namespace ev = host::events;

void PauseMediaForSuspend()
{
    if (IsMediaPausedForSuspend())
        return;
    if (GetPauseSoundOnSuspend()) {
        PauseSoundChannels();
        PauseSoundPlayers();
    }
    if (GetPauseMoviesOnSuspend())
        PauseAllMovies();
    SetMediaPausedForSuspend(true);
}

void WaitWhileSuspended(const double* timeout)
{
    if (IsAppSuspended())
        return;
    // Set before the event goes out, so a handler that calls back in returns at once.
    SetAppSuspended(true);
    PauseMediaForSuspend();
    const double wait = timeout ? *timeout : -1.0;
    ev::SendEvent(ev::MakeEvent(kEventClassFramework, kEventFrameworkSuspended));

    static const ev::EventTypeSpec kWakeEvents[] = {
        {kEventClassFramework, kEventFrameworkResumed},
        {ev::kEventClassApplication, ev::kEventAppActivated},
        {ev::kEventClassApplication, ev::kEventAppQuit},
        {ev::kEventClassMouse, ev::kEventMouseDown},
    };
    while (IsAppSuspended()) {
        ev::LoopEvent event;
        // The timeout applies to each wait anew, not to the whole suspension.
        if (ev::ReceiveNextEvent(kWakeEvents, 4, wait, &event) != noErr)
            break;
        ev::SendEvent(event);
    }
}

void ResumeFromSuspend()
{
    if (!IsAppSuspended())
        return;
    // Cleared first, so handlers of the resume event already find the application running.
    SetAppSuspended(false);
    if (IsMediaPausedForSuspend()) {
        if (GetPauseSoundOnSuspend()) {
            ResumeSoundChannels();
            ResumeSoundPlayers();
        }
        if (GetPauseMoviesOnSuspend())
            ResumeAllMovies();
        SetMediaPausedForSuspend(false);
    }
    ev::SendEvent(ev::MakeEvent(kEventClassFramework, kEventFrameworkResumed));
}
