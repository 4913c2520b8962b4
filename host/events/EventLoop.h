#pragma once

#include "host/cf/MacTypes.h"

#include <SDL2/SDL_events.h>

#include <cstddef>
#include <cstdint>

// The application's event loop on the main thread: events from SDL and
// events the program posts itself, handlers per event class and kind,
// filtered reception, and timers kept by the loop (fired only on the main
// thread, from inside event reception).

namespace host::events {

constexpr OSStatus kEventNotHandledErr = -9874;
constexpr OSStatus kEventLoopTimedOutErr = -9875;
constexpr OSStatus kEventLoopQuitErr = -9876;
constexpr OSStatus kEventParamErr = -50;

// Event classes.
constexpr UInt32 kEventClassApplication = FourCharCodeOf("appl");
constexpr UInt32 kEventClassMouse = FourCharCodeOf("mous");
constexpr UInt32 kEventClassKeyboard = FourCharCodeOf("keyb");
// Any other SDL event: its kind is the SDL event type.
constexpr UInt32 kEventClassSDL = FourCharCodeOf("sdl ");

// Application kinds (window focus of the process, and the quit request).
constexpr UInt32 kEventAppActivated = 1;
constexpr UInt32 kEventAppDeactivated = 2;
constexpr UInt32 kEventAppQuit = 3;
// Mouse kinds.
constexpr UInt32 kEventMouseDown = 1;
constexpr UInt32 kEventMouseUp = 2;
constexpr UInt32 kEventMouseMoved = 5;
constexpr UInt32 kEventMouseWheelMoved = 10;
// Keyboard kinds.
constexpr UInt32 kEventRawKeyDown = 1;
constexpr UInt32 kEventRawKeyRepeat = 2;
constexpr UInt32 kEventRawKeyUp = 3;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

// A reference-counted event with typed parameters (host/events/CarbonEvents.h).
struct OpaqueEventRef;
using EventRef = OpaqueEventRef*;
// Both accept null; RetainEvent returns its argument.
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);

// Holds one retain on an event; copies retain it again.
class HeldEvent {
public:
    HeldEvent() = default;
    // Retains the event.
    explicit HeldEvent(EventRef event) : fEvent(RetainEvent(event)) {}
    HeldEvent(const HeldEvent& other) : fEvent(RetainEvent(other.fEvent)) {}
    HeldEvent(HeldEvent&& other) noexcept : fEvent(other.fEvent) { other.fEvent = nullptr; }
    ~HeldEvent() { ReleaseEvent(fEvent); }
    HeldEvent& operator=(const HeldEvent& other)
    {
        if (this != &other) {
            EventRef old = fEvent;
            fEvent = RetainEvent(other.fEvent);
            ReleaseEvent(old);
        }
        return *this;
    }
    HeldEvent& operator=(HeldEvent&& other) noexcept
    {
        if (this != &other) {
            ReleaseEvent(fEvent);
            fEvent = other.fEvent;
            other.fEvent = nullptr;
        }
        return *this;
    }
    EventRef Get() const { return fEvent; }
    explicit operator bool() const { return fEvent != nullptr; }
    // Takes over a reference the caller owns.
    void Adopt(EventRef event)
    {
        ReleaseEvent(fEvent);
        fEvent = event;
    }

private:
    EventRef fEvent = nullptr;
};

struct LoopEvent {
    UInt32 eventClass = 0;
    UInt32 eventKind = 0;
    double time = 0;          // event time when it was made
    intptr_t parameter = 0;   // the poster's own value
    SDL_Event sdl{};          // the SDL event it came from; type 0 for posted events
    HeldEvent carbon;         // its typed parameters and post target, when it has them
};

// An event of the class and kind, stamped now.
LoopEvent MakeEvent(UInt32 eventClass, UInt32 eventKind, intptr_t parameter = 0);

// Handlers return noErr when they handled the event, kEventNotHandledErr to
// pass it on. The newest handler for a type is asked first.
using EventHandler = OSStatus (*)(const LoopEvent& event, void* userData);
using HandlerId = UInt64;
// 0 when the arguments are unusable.
HandlerId InstallEventHandler(const EventTypeSpec* types, size_t count, EventHandler handler, void* userData);
void RemoveEventHandler(HandlerId handler);
// Dispatches at once on the calling thread; kEventNotHandledErr when no
// handler took it. An event with a live post target goes to that target; any
// other goes to the application target, whose chain (when it has handlers)
// comes before the handlers installed here.
OSStatus SendEvent(const LoopEvent& event);
// Queues the event for the main thread; any thread. False when SDL refused.
bool PostEvent(const LoopEvent& event);

// Main thread only. Fires due timers while it waits; takes the first queued
// event of the listed types (count 0: any type) and leaves the others queued.
// Timeout in seconds, negative for none. kEventLoopTimedOutErr when nothing
// came; kEventLoopQuitErr when the running loop was asked to quit; paramErr
// on another thread.
OSStatus ReceiveNextEvent(const EventTypeSpec* types, size_t count, double timeout, LoopEvent* event);
// Receives and dispatches until QuitApplicationLoop.
void RunApplicationLoop();
// Ends the innermost RunApplicationLoop; nothing when none runs.
void QuitApplicationLoop();
bool IsApplicationLoopRunning();
// Drops every queued event (tests start from an empty queue).
void FlushEvents();

// There is one loop; the references exist for the callers' signatures.
using EventLoopRef = struct OpaqueEventLoop*;
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();

// Timers. A one-shot timer (interval 0) stays installed after it fired and
// can be armed again with SetTimerNextFireTime. A timer never fires again
// while its own procedure runs.
using TimerId = UInt64;
using TimerProc = void (*)(TimerId timer, void* userData);
OSStatus InstallTimer(double delay, double interval, TimerProc proc, void* userData, TimerId* timer);
// paramErr for an unknown timer.
OSStatus RemoveTimer(TimerId timer);
OSStatus SetTimerNextFireTime(TimerId timer, double delay);
bool IsTimerInstalled(TimerId timer);
// Fires every timer due now, each at most once; main thread only. True when
// one fired.
bool FireDueTimers();
// Seconds until the next timer is due (0 when one is), negative when none.
double GetNextTimerDelay();

// Seconds of the event clock (monotonic).
double GetCurrentEventTime();
// Replaces the event clock; null restores the monotonic one.
using EventClock = double (*)();
void SetEventClock(EventClock clock);

// The process's initial thread, the only one that receives events.
bool IsMainThread();
// True when one of the process's windows has the keyboard focus.
bool HasInputFocus();

// Fixed event type of posted events, registered with SDL on first use.
UInt32 GetPostedEventType();

} // namespace host::events
