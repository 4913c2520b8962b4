/*
 * Main-thread event loop built on SDL. SDL input and events posted from any thread travel through
 * SDL's queue; Drain converts them into LoopEvents in a private queue, from which Receive takes
 * the first match, firing due timers before each look. RunApplicationLoop repeats this and hands
 * each event to detail::DeliverLoopEvent, while SendToLoopHandlers offers an event to the handlers
 * installed here. Handlers and timers sit behind their own mutexes, and their procedures run with
 * those unlocked; the queue, loop depth and quit flag have no lock and belong to the main thread.
 */
#include "host/events/EventLoop.h"

#include "host/events/CarbonEvents.h"
#include "host/events/EventDispatch.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <queue>
#include <vector>

#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace host::events {

namespace {

// Infinity lets "no deadline" and "not armed" go through ordinary comparisons, subtraction and
// std::min without special cases.
constexpr double kNever = std::numeric_limits<double>::infinity();
// The longest single wait, so quit requests and timers installed from other
// threads are seen even when no wake-up event arrives.
constexpr double kLongestWait = 0.25;

// Null selects the monotonic clock. Atomic because timers can be installed, and so the time read,
// on any thread.
std::atomic<EventClock> gClock{nullptr};

double MonotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Posted events carry their class in the user code and their kind and
// parameter in the two data words. Code 0 is the wake-up of a waiting loop.
struct SDLEvents {
    // Meaningful only while ready is true; it stays 0 when SDL could not be set up or had no event
    // type left.
    UInt32 postedType = 0;
    bool ready = false;
};

// Sets up SDL events and registers the posted type exactly once, whichever thread comes first. A
// failure is not retried: ready stays false, after which PostEvent refuses and Receive sleeps
// instead of waiting on SDL.
SDLEvents& Events()
{
    static SDLEvents events;
    static std::once_flag once;
    std::call_once(once, [] {
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0 && SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
            return;
        // SDL returns all ones when no user event types are left.
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == Uint32(-1))
            return;
        events.postedType = type;
        events.ready = true;
    });
    return events;
}

// Cuts short a wait in Receive so that it recomputes its timeout. The push result can be ignored:
// a lost wake-up delays the loop by at most kLongestWait.
void WakeLoop()
{
    SDLEvents& ev = Events();
    if (!ev.ready)
        return;
    SDL_Event wake{};
    wake.type = ev.postedType;
    wake.user.code = 0;
    SDL_PushEvent(&wake);
}

// ---- handlers

struct Handler {
    HandlerId id;
    std::vector<EventTypeSpec> types;
    EventHandler proc;
    void* userData;
};

struct Handlers {
    std::mutex lock;
    std::vector<Handler> list;  // oldest first
    // Starts at 1 because InstallEventHandler returns 0 for failure.
    HandlerId nextId = 1;
};

Handlers& TheHandlers()
{
    static Handlers* handlers = new Handlers;  // used until exit
    return *handlers;
}

bool Matches(const std::vector<EventTypeSpec>& types, UInt32 eventClass, UInt32 eventKind)
{
    for (const EventTypeSpec& t : types)
        if (t.eventClass == eventClass && t.eventKind == eventKind)
            return true;
    return false;
}

bool Matches(const EventTypeSpec* types, size_t count, const LoopEvent& event)
{
    // Tested before types is touched, so a null list is fine with count 0.
    if (count == 0)
        return true;
    for (size_t i = 0; i < count; ++i)
        if (types[i].eventClass == event.eventClass && types[i].eventKind == event.eventKind)
            return true;
    return false;
}

// ---- the queue (main thread only)

std::deque<LoopEvent>& Queue()
{
    static std::deque<LoopEvent>* queue = new std::deque<LoopEvent>;
    return *queue;
}

// Fills event from an SDL event; false means there is nothing to deliver. Posted events are
// unpacked the way PostEvent packed them, known SDL input gets a class and kind, and the rest
// falls through to the SDL class.
bool ConvertKind(const SDL_Event& sdl, LoopEvent& event)
{
    event = LoopEvent();
    event.sdl = sdl;
    event.time = GetCurrentEventTime();
    const SDLEvents& ev = Events();
    if (ev.ready && sdl.type == ev.postedType) {
        if (sdl.user.code == 0)
            return false;  // a wake-up only
        event.sdl = SDL_Event{};
        event.eventClass = UInt32(sdl.user.code);
        if (sdl.user.windowID == detail::kPostedCarbonMark) {
            // PostEvent's retain moves into the event here, so there must be no further retain; it
            // is released when the last copy of the event goes away.
            event.carbon.Adopt(static_cast<EventRef>(sdl.user.data1));
            // With a retained event data1 holds the pointer, so the kind has to come from the
            // event itself.
            event.eventKind = GetEventKind(event.carbon.Get());
            event.time = GetEventTime(event.carbon.Get());
            event.parameter = reinterpret_cast<intptr_t>(sdl.user.data2);
            return true;
        }
        event.eventKind = UInt32(reinterpret_cast<uintptr_t>(sdl.user.data1));
        event.parameter = reinterpret_cast<intptr_t>(sdl.user.data2);
        return true;
    }
    switch (sdl.type) {
    case SDL_KEYDOWN:
        event.eventClass = kEventClassKeyboard;
        event.eventKind = sdl.key.repeat ? kEventRawKeyRepeat : kEventRawKeyDown;
        return true;
    case SDL_KEYUP:
        event.eventClass = kEventClassKeyboard;
        event.eventKind = kEventRawKeyUp;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        event.eventClass = kEventClassMouse;
        event.eventKind = kEventMouseDown;
        return true;
    case SDL_MOUSEBUTTONUP:
        event.eventClass = kEventClassMouse;
        event.eventKind = kEventMouseUp;
        return true;
    case SDL_MOUSEMOTION:
        event.eventClass = kEventClassMouse;
        event.eventKind = kEventMouseMoved;
        return true;
    case SDL_MOUSEWHEEL:
        event.eventClass = kEventClassMouse;
        event.eventKind = kEventMouseWheelMoved;
        return true;
    case SDL_QUIT:
        event.eventClass = kEventClassApplication;
        event.eventKind = kEventAppQuit;
        return true;
    case SDL_WINDOWEVENT:
        // Only the focus changes become application events; other window events leave the switch
        // and are reported as SDL_WINDOWEVENT under the SDL class.
        if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            event.eventClass = kEventClassApplication;
            event.eventKind = kEventAppActivated;
            return true;
        }
        if (sdl.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            event.eventClass = kEventClassApplication;
            event.eventKind = kEventAppDeactivated;
            return true;
        }
        break;
    default:
        break;
    }
    event.eventClass = kEventClassSDL;
    event.eventKind = sdl.type;
    return true;
}

bool Convert(const SDL_Event& sdl, LoopEvent& event)
{
    if (!ConvertKind(sdl, event))
        return false;
    if (event.eventClass == kEventClassMouse || event.eventClass == kEventClassKeyboard)
        detail::AddSDLParameters(event);
    return true;
}

// Moves everything SDL holds into our queue, in order.
void Drain()
{
    if (!Events().ready)
        return;
    SDL_PumpEvents();
    SDL_Event batch[32];
    for (;;) {
        // Takes batches until SDL has none left: 70 waiting events arrive as 32, 32 and 6, and the
        // fourth call ends the loop. An error, returned as a negative count, ends it too.
        const int n = SDL_PeepEvents(batch, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i) {
            LoopEvent event;
            if (Convert(batch[i], event))
                Queue().push_back(event);
        }
    }
}

// Removes the oldest matching event and keeps the order of the others. With a null out the event
// is taken and dropped.
bool TakeMatching(const EventTypeSpec* types, size_t count, LoopEvent* out)
{
    std::deque<LoopEvent>& q = Queue();
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (Matches(types, count, *it)) {
            if (out)
                *out = *it;
            q.erase(it);
            return true;
        }
    }
    return false;
}

// ---- timers

struct Timer {
    TimerProc proc;
    void* userData;
    double interval;
    double fireTime;      // kNever when not armed
    // Arming again leaves the old heap entry in place, since a priority queue cannot remove from
    // its middle. An entry counts only while its seq equals this number.
    UInt64 armSeq;        // the heap entry that is current
    bool firing = false;
    bool removed = false;
    bool dueWhileFiring = false;
};

// Ordered by time, then by seq, so timers due at the same instant fire in the order they were
// armed. With std::greater the earliest entry is on top.
struct HeapEntry {
    double fireTime;
    UInt64 seq;
    TimerId id;
    bool operator>(const HeapEntry& o) const
    {
        return fireTime != o.fireTime ? fireTime > o.fireTime : seq > o.seq;
    }
};

struct Timers {
    std::mutex lock;
    std::map<TimerId, Timer> table;
    std::priority_queue<HeapEntry, std::vector<HeapEntry>, std::greater<HeapEntry>> heap;
    TimerId nextId = 1;
    UInt64 nextSeq = 1;

    // Caller holds the lock.
    void Arm(TimerId id, Timer& t, double fireTime)
    {
        t.fireTime = fireTime;
        // A new number is taken even for kNever, which makes any earlier heap entry stale.
        t.armSeq = nextSeq++;
        if (fireTime != kNever)
            heap.push(HeapEntry{fireTime, t.armSeq, id});
    }
    // Drops entries that are no longer current. Caller holds the lock.
    void Prune()
    {
        while (!heap.empty()) {
            const HeapEntry& top = heap.top();
            auto it = table.find(top.id);
            // Stops at the first current entry; stale ones deeper down are dropped when they reach
            // the top.
            if (it != table.end() && !it->second.removed && it->second.armSeq == top.seq)
                return;
            heap.pop();
        }
    }
};

Timers& TheTimers()
{
    static Timers* timers = new Timers;  // used until exit
    return *timers;
}

// ---- loop state (main thread only)

int gLoopDepth = 0;
bool gQuitRequested = false;

// Shared wait of ReceiveNextEvent and RunApplicationLoop. Each round fires timers, checks for
// quit, drains SDL, looks for a match and only then tests the deadline, so a timeout of 0 still
// polls once.
OSStatus Receive(const EventTypeSpec* types, size_t count, double timeout, LoopEvent* event, bool stopOnQuit)
{
    if (!IsMainThread())
        return kEventParamErr;
    const double deadline = timeout < 0 ? kNever : GetCurrentEventTime() + timeout;
    for (;;) {
        // Comes before the quit test so that a quit requested by a timer procedure is seen in the
        // same round.
        FireDueTimers();
        if (stopOnQuit && gQuitRequested)
            return kEventLoopQuitErr;
        Drain();
        if (TakeMatching(types, count, event))
            return noErr;
        const double now = GetCurrentEventTime();
        if (now >= deadline)
            return kEventLoopTimedOutErr;
        // With no deadline the difference is infinite and kLongestWait wins. A timer due in 0.1 s
        // then shortens 0.25 to 0.1.
        double wait = std::min(deadline - now, kLongestWait);
        const double next = GetNextTimerDelay();
        if (next >= 0)
            wait = std::min(wait, next);
        if (!Events().ready) {
            timespec ts{time_t(wait), long((wait - std::floor(wait)) * 1e9)};
            nanosleep(&ts, nullptr);
            continue;
        }
        // Rounded up so that a remaining 0.0004 s waits 1 ms instead of spinning on 0. A timer
        // already due gives 0 and goes straight to the next round.
        const int ms = int(std::ceil(wait * 1000.0));
        // With a null event SDL leaves what arrived in its queue, where the next Drain picks it
        // up.
        if (ms > 0)
            SDL_WaitEventTimeout(nullptr, ms);
    }
}

} // namespace

LoopEvent MakeEvent(UInt32 eventClass, UInt32 eventKind, intptr_t parameter)
{
    LoopEvent event;
    event.eventClass = eventClass;
    event.eventKind = eventKind;
    event.parameter = parameter;
    event.time = GetCurrentEventTime();
    return event;
}

// Copies the type list, so the caller's array need not outlive the call. userData is kept as a
// bare pointer and must stay valid as long as the handler may run.
HandlerId InstallEventHandler(const EventTypeSpec* types, size_t count, EventHandler handler, void* userData)
{
    if (!types || count == 0 || !handler)
        return 0;
    Handlers& h = TheHandlers();
    std::lock_guard<std::mutex> hold(h.lock);
    Handler entry{h.nextId++, std::vector<EventTypeSpec>(types, types + count), handler, userData};
    h.list.push_back(entry);
    return entry.id;
}

void RemoveEventHandler(HandlerId handler)
{
    Handlers& h = TheHandlers();
    std::lock_guard<std::mutex> hold(h.lock);
    h.list.erase(std::remove_if(h.list.begin(), h.list.end(), [&](const Handler& e) { return e.id == handler; }),
                 h.list.end());
}

OSStatus SendEvent(const LoopEvent& event)
{
    return detail::DeliverLoopEvent(event);
}

OSStatus detail::SendToLoopHandlers(const LoopEvent& event)
{
    // Matching handlers are copied under the lock and called after it is released. The mutex is
    // not recursive, so a handler that installs or removes handlers would otherwise deadlock; such
    // changes take effect from the next dispatch.
    std::vector<Handler> candidates;
    {
        Handlers& h = TheHandlers();
        std::lock_guard<std::mutex> hold(h.lock);
        for (auto it = h.list.rbegin(); it != h.list.rend(); ++it)
            if (Matches(it->types, event.eventClass, event.eventKind))
                candidates.push_back(*it);
    }
    for (const Handler& c : candidates) {
        const OSStatus status = c.proc(event, c.userData);
        // Any other status, errors included, ends the search and becomes the result.
        if (status != kEventNotHandledErr)
            return status;
    }
    return kEventNotHandledErr;
}

bool PostEvent(const LoopEvent& event)
{
    SDLEvents& ev = Events();
    // Class 0 is refused because it travels as the user code, where 0 means a bare wake-up.
    if (!ev.ready || event.eventClass == 0)
        return false;
    SDL_Event sdl{};
    sdl.type = ev.postedType;
    sdl.user.code = Sint32(event.eventClass);
    sdl.user.data1 = reinterpret_cast<void*>(uintptr_t(event.eventKind));
    sdl.user.data2 = reinterpret_cast<void*>(event.parameter);
    if (event.carbon) {
        // The queue keeps one retain until the event is received.
        sdl.user.windowID = detail::kPostedCarbonMark;
        sdl.user.data1 = RetainEvent(event.carbon.Get());
        // SDL returns 1 only when the event was queued; 0 means filtered out and a negative value
        // an error. In both cases nobody will adopt the retain, so it is given back here.
        if (SDL_PushEvent(&sdl) == 1)
            return true;
        ReleaseEvent(event.carbon.Get());
        return false;
    }
    return SDL_PushEvent(&sdl) == 1;
}

OSStatus ReceiveNextEvent(const EventTypeSpec* types, size_t count, double timeout, LoopEvent* event)
{
    // Inside a running loop a nested receive, say from a handler, also ends on a quit request.
    // Outside one the flag is ignored.
    return Receive(types, count, timeout, event, gLoopDepth > 0);
}

void RunApplicationLoop()
{
    if (!IsMainThread())
        return;
    ++gLoopDepth;
    while (!gQuitRequested) {
        // Made anew each round, so a retained event is released before the next wait.
        LoopEvent event;
        if (Receive(nullptr, 0, -1.0, &event, true) == noErr)
            SendEvent(event);
    }
    // Cleared on the way out so that an enclosing loop carries on and a later run does not end at
    // once.
    gQuitRequested = false;
    --gLoopDepth;
}

void QuitApplicationLoop()
{
    // Raised only while a loop runs; otherwise the request would linger and end the next run
    // immediately.
    if (IsMainThread() && gLoopDepth > 0)
        gQuitRequested = true;
}

bool IsApplicationLoopRunning()
{
    return gLoopDepth > 0;
}

void FlushEvents()
{
    if (!IsMainThread())
        return;
    // Brings in what SDL still holds first, so those events are dropped too and the retains of
    // posted ones are released through their LoopEvents.
    Drain();
    Queue().clear();
}

EventLoopRef GetMainEventLoop()
{
    // Only the address matters, as a unique non-null token.
    static int loop;
    return reinterpret_cast<EventLoopRef>(&loop);
}

EventLoopRef GetCurrentEventLoop()
{
    return GetMainEventLoop();
}

OSStatus InstallTimer(double delay, double interval, TimerProc proc, void* userData, TimerId* timer)
{
    // Written as !(x >= 0) so that NaN is rejected along with negative values.
    if (!proc || !timer || !(delay >= 0) || !(interval >= 0))
        return kEventParamErr;
    Timers& t = TheTimers();
    {
        // The id is stored before the lock is released, so a timer installed from another thread
        // cannot fire until the caller's variable is set.
        std::lock_guard<std::mutex> hold(t.lock);
        const TimerId id = t.nextId++;
        Timer& entry = t.table[id];
        entry.proc = proc;
        entry.userData = userData;
        entry.interval = interval;
        t.Arm(id, entry, GetCurrentEventTime() + delay);
        *timer = id;
    }
    // The main thread may be waiting on an older, later fire time. On the main thread itself the
    // next round of Receive computes the delay anew.
    if (!IsMainThread())
        WakeLoop();
    return noErr;
}

OSStatus RemoveTimer(TimerId timer)
{
    Timers& t = TheTimers();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.table.find(timer);
    if (it == t.table.end() || it->second.removed)
        return kEventParamErr;
    // While the procedure runs, FireDueTimers still needs the entry to finish up, so it is only
    // marked; the other functions already treat it as unknown.
    if (it->second.firing)
        it->second.removed = true;  // erased when its procedure returns
    else
        t.table.erase(it);
    return noErr;
}

OSStatus SetTimerNextFireTime(TimerId timer, double delay)
{
    if (!(delay >= 0))
        return kEventParamErr;
    Timers& t = TheTimers();
    {
        std::lock_guard<std::mutex> hold(t.lock);
        auto it = t.table.find(timer);
        if (it == t.table.end() || it->second.removed)
            return kEventParamErr;
        // The new fire time replaces a firing held back while the procedure runs; otherwise the
        // timer would be armed for at once when it returns.
        it->second.dueWhileFiring = false;
        t.Arm(timer, it->second, GetCurrentEventTime() + delay);
    }
    if (!IsMainThread())
        WakeLoop();
    return noErr;
}

bool IsTimerInstalled(TimerId timer)
{
    Timers& t = TheTimers();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.table.find(timer);
    return it != t.table.end() && !it->second.removed;
}

// Fires one timer per round: pick and update it under the lock, call its procedure unlocked, then
// lock again to settle what happened meanwhile. Procedures may receive events themselves, so this
// function can be entered again from within a call.
bool FireDueTimers()
{
    if (!IsMainThread())
        return false;
    Timers& t = TheTimers();
    bool fired = false;
    UInt64 passEnd;
    {
        std::lock_guard<std::mutex> hold(t.lock);
        // Bounds the pass. If nextSeq is 8, a procedure that arms its timer again with delay 0
        // gets seq 8 or more and waits for the next pass, so it cannot keep this loop going
        // forever.
        passEnd = t.nextSeq;  // entries armed during this pass wait for the next
    }
    for (;;) {
        TimerId id;
        TimerProc proc;
        void* userData;
        {
            std::lock_guard<std::mutex> hold(t.lock);
            t.Prune();
            if (t.heap.empty())
                break;
            // A copy, because the entry is popped before its values are last used.
            const HeapEntry top = t.heap.top();
            const double now = GetCurrentEventTime();
            if (top.fireTime > now || top.seq >= passEnd)
                break;
            t.heap.pop();
            Timer& timer = t.table[top.id];
            if (timer.firing) {
                // Fires once its running procedure has returned.
                timer.dueWhileFiring = true;
                // Not armed until the outer call returns and arms it again.
                timer.fireTime = kNever;
                continue;
            }
            id = top.id;
            if (timer.interval > 0) {
                // Counts from the planned time, not from now, so small delays do not add up. With
                // interval 1, a tick due at 10 and fired at 10.3 is next due at 11; fired at 12.5,
                // it is next due at 13.5.
                double next = top.fireTime + timer.interval;
                if (next <= now)
                    next = now + timer.interval;  // ticks that fell behind are lost
                t.Arm(id, timer, next);
            } else {
                timer.fireTime = kNever;
            }
            timer.firing = true;
            proc = timer.proc;
            userData = timer.userData;
        }
        // Called without the lock so the procedure can install, remove or re-arm timers, its own
        // included.
        proc(id, userData);
        fired = true;
        std::lock_guard<std::mutex> hold(t.lock);
        auto it = t.table.find(id);
        if (it == t.table.end())
            continue;
        it->second.firing = false;
        if (it->second.removed) {
            t.table.erase(it);
        } else if (it->second.dueWhileFiring) {
            it->second.dueWhileFiring = false;
            // Due at once, but its new seq lies beyond passEnd, so it fires in the next pass.
            t.Arm(id, it->second, GetCurrentEventTime());
        }
    }
    return fired;
}

double GetNextTimerDelay()
{
    Timers& t = TheTimers();
    std::lock_guard<std::mutex> hold(t.lock);
    // A stale entry on top would otherwise report a time at which nothing fires.
    t.Prune();
    if (t.heap.empty())
        return -1.0;
    return std::max(0.0, t.heap.top().fireTime - GetCurrentEventTime());
}

double GetCurrentEventTime()
{
    EventClock clock = gClock.load(std::memory_order_acquire);
    return clock ? clock() : MonotonicSeconds();
}

void SetEventClock(EventClock clock)
{
    // Pairs with the acquire load in GetCurrentEventTime. Fire times already in the heap are not
    // converted, so they are compared with the new clock's readings as they stand.
    gClock.store(clock, std::memory_order_release);
}

bool IsMainThread()
{
    // On Linux the initial thread's id equals the process id. Both are cached, so the system call
    // runs once per thread.
    static const pid_t process = getpid();
    thread_local const pid_t self = pid_t(syscall(SYS_gettid));
    return self == process;
}

bool HasInputFocus()
{
    // Without the video subsystem there are no windows to ask about.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    return SDL_GetKeyboardFocus() != nullptr;
}

UInt32 GetPostedEventType()
{
    // 0 when registration failed.
    return Events().postedType;
}

} // namespace host::events
