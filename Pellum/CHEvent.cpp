/*
 * Builds events on one atomic word and the Linux futex, with futex calls made only to sleep or to
 * wake sleepers. A wait succeeds only through TryConsume, so waking up merely means trying again.
 * The set that signals the event publishes with release and TryConsume reads with acquire, so what
 * the setter wrote beforehand is visible to the thread that passes. The Win32 functions at the end
 * reach these objects through handles.
 */
#include "Pellum/CHEvent.h"

#include <cerrno>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr uint32_t kSignalled = 1;
constexpr uint32_t kOneWaiter = 2;

// False when the absolute monotonic deadline passed.
bool FutexWait(std::atomic<uint32_t>* word, uint32_t expected, const timespec* deadline)
{
    // The bitset form takes an absolute time, so a loop can sleep again on the same deadline
    // without stretching it. A changed word, a signal and a wake all count as in time, and the
    // caller must look at the word again.
    long rc = syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_BITSET_PRIVATE, expected, deadline,
                      nullptr, FUTEX_BITSET_MATCH_ANY);
    return !(rc != 0 && errno == ETIMEDOUT);
}

void FutexWake(std::atomic<uint32_t>* word, int count)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} // namespace

CHEvent::CHEvent(const CString& name, bool manualReset, bool signalled)
    : CHSyncObject(kHandleEvent, name), fState(signalled ? kSignalled : 0), fManualReset(manualReset)
{
}

CHEvent::~CHEvent() = default;

void CHEvent::Set()
{
    uint32_t state = fState.load(std::memory_order_relaxed);
    do {
        if (state & kSignalled)
            return;
    } while (!fState.compare_exchange_weak(state, state | kSignalled, std::memory_order_release,
                                           std::memory_order_relaxed));
    // Here state is the word before the set: 4 (two waiters) became 5 and needs a wake, while 0
    // became 1 with nobody to wake. One wake is enough for auto reset, since a single thread can
    // clear the bit.
    if (state >= kOneWaiter)
        FutexWake(&fState, fManualReset ? INT_MAX : 1);
}

void CHEvent::Reset()
{
    fState.fetch_and(~kSignalled, std::memory_order_relaxed);
}

bool CHEvent::TryConsume()
{
    uint32_t state = fState.load(std::memory_order_acquire);
    if (fManualReset)
        return state & kSignalled;
    // A failed exchange reloads state, so the loop ends once another thread has taken the signal.
    while (state & kSignalled) {
        if (fState.compare_exchange_weak(state, state & ~kSignalled, std::memory_order_acquire,
                                         std::memory_order_relaxed))
            return true;
    }
    return false;
}

bool CHEvent::WaitUntil(const timespec* deadline)
{
    for (;;) {
        if (TryConsume())
            return true;
        // Counted as a waiter before sleeping, so that a set in between
        // changes the word and the sleep returns at once.
        uint32_t state = fState.fetch_add(kOneWaiter, std::memory_order_acquire) + kOneWaiter;
        bool inTime = (state & kSignalled) || FutexWait(&fState, state, deadline);
        fState.fetch_sub(kOneWaiter, std::memory_order_relaxed);
        // A set may land between the timeout and this last look; taking it here keeps a wake spent
        // on this thread from being lost.
        if (!inTime)
            return TryConsume();
    }
}

void CHEvent::Wait()
{
    WaitUntil(nullptr);
}

bool CHEvent::TimedWait(DWORD milliseconds)
{
    timespec deadline = DeadlineAfter(milliseconds);
    return WaitUntil(&deadline);
}

bool CHEvent::AcquireAtOnce()
{
    return TryConsume();
}

DWORD CHEvent::Acquire(DWORD milliseconds)
{
    if (TryConsume())
        return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
        Wait();
        return WAIT_OBJECT_0;
    }
    if (milliseconds == 0)
        return WAIT_TIMEOUT;
    return TimedWait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

namespace {

HANDLE CreateNamedEvent(const CString& text, BOOL manualReset, BOOL initialState)
{
    CHObject* object = OpenOrCreateNamed(kHandleEvent, text, [&]() -> CHObject* {
        return new CHEvent(text, manualReset != 0, initialState != 0);
    });
    return object->GetHandle();
}

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateNamedEvent(HandleNameFromUTF16(name), manualReset, initialState);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateNamedEvent(HandleNameFromBytes(name), manualReset, initialState);
}

BOOL SetEvent(HANDLE handle)
{
    // Keeps the object from being destroyed during the call without adding a reference; the type
    // check makes the cast valid.
    StHandleInUse event(handle, kHandleEvent);
    if (event.Get())
        static_cast<CHEvent*>(event.Get())->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    StHandleInUse event(handle, kHandleEvent);
    if (event.Get())
        static_cast<CHEvent*>(event.Get())->Reset();
    return TRUE;
}
