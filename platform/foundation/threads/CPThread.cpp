/*
 * Runs one entry function on a POSIX thread and publishes its end to waiters. The constructor
 * creates the thread at once; StartRoutine reports the kernel id, waits while held back, applies a
 * pending name, calls the entry and marks the end. Object and thread meet only in the shared State
 * block, which has one lock for the start phase and another for the end phase. Wait follows a
 * thread that ended by itself until it has exited, while the destructor detaches one that nobody
 * has claimed to join.
 */
#include "platform/foundation/threads/CPThread.h"

#include "platform/foundation/strings/CString.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

// The start lock guards suspended, started, threadId and the handover of self; the end lock guards
// running, finished, endedBySelf, joinClaimed and result. No method here holds both at once, so
// there is no lock order to keep.
struct CPThread::State {
    pthread_mutex_t startLock;
    pthread_cond_t startCondition;
    pthread_mutex_t endLock;
    pthread_cond_t endCondition;
    Entry entry = nullptr;
    void* argument = nullptr;
    UInt32 result = 0;
    bool running = false;
    bool finished = false;
    bool endedBySelf = false; // the thread left its run itself, so it exits soon
    bool joinClaimed = false; // one waiter joins the kernel thread
    // Atomic because Wait and IsJoined read it without taking the end lock.
    std::atomic<bool> joined{false};
    bool suspended = false;
    bool createdSuspended = false;
    std::atomic<bool> namePending{false};
    pid_t threadId = 0;     // under the start lock
    bool started = false;   // the thread has reported its id (or creation failed)
    pthread_t thread = 0;
    CString name;
    // The thread's own reference while its start routine runs.
    std::shared_ptr<State> self;

    State()
    {
        pthread_mutex_init(&startLock, nullptr);
        pthread_cond_init(&startCondition, nullptr);
        pthread_mutex_init(&endLock, nullptr);
        // Timed waits measure on the monotonic clock.
        pthread_condattr_t attributes;
        pthread_condattr_init(&attributes);
        pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
        pthread_cond_init(&endCondition, &attributes);
        pthread_condattr_destroy(&attributes);
    }
    ~State()
    {
        pthread_cond_destroy(&endCondition);
        pthread_mutex_destroy(&endLock);
        pthread_cond_destroy(&startCondition);
        pthread_mutex_destroy(&startLock);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Marks the run ended and wakes every waiter. False when it had already.
    bool End(UInt32 value, bool setResult, bool bySelf)
    {
        pthread_mutex_lock(&endLock);
        // The first end wins. If Terminate(3) came from outside and the entry later returns 0, the
        // result stays 3.
        const bool first = !finished;
        if (first) {
            if (setResult)
                result = value;
            running = false;
            finished = true;
            endedBySelf = bySelf;
        }
        pthread_cond_broadcast(&endCondition);
        pthread_mutex_unlock(&endLock);
        return first;
    }
};

namespace {

pid_t KernelThreadId()
{
    // Cached per thread, so the system call is made once on each thread.
    thread_local const pid_t id = pid_t(syscall(SYS_gettid));
    return id;
}

void ApplyName(const CString& name)
{
    char truncated[CPThread::kMaxNameBytes + 1];
    // pthread_setname_np refuses a name that is too long instead of cutting it, so it is shortened
    // first.
    CPThread::TruncateName(name.GetUTF8(), truncated);
    pthread_setname_np(pthread_self(), truncated);
}

} // namespace

size_t CPThread::GetStackFloor()
{
#ifdef RY_SANITIZED
    return 1024 * 1024;
#else
    return 256 * 1024;
#endif
}

size_t CPThread::RoundStackSize(size_t requested)
{
    if (requested < 8192)
        requested = 8192;
    // Adding 4095 and clearing the low 12 bits rounds up: 70000 becomes 74095, then 73728, while
    // 65536 stays as it is.
    return (requested + 4095) & ~size_t(4095);
}

void CPThread::TruncateName(const char* utf8, char (&out)[kMaxNameBytes + 1])
{
    size_t length = utf8 ? std::strlen(utf8) : 0;
    if (length > kMaxNameBytes) {
        // utf8[length] is the first byte left out. With 14 ASCII bytes followed by C3 A9, it is A9
        // at 15, a continuation byte, so length drops to 14; C3 there starts a character and ends
        // the loop, and both bytes are left out.
        length = kMaxNameBytes;
        // Step back over continuation bytes so no character is cut.
        while (length > 0 && (UInt8(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length)
        std::memcpy(out, utf8, length);
    out[length] = 0;
}

CPThread::CPThread() : fState(std::make_shared<State>())
{
    // No start routine will report an id for this object, so nothing may be left waiting for one.
    fState->started = true;
}

CPThread::CPThread(Entry entry, void* argument, bool startSuspended, size_t stackSize)
    : fState(std::make_shared<State>())
{
    State& s = *fState;
    s.entry = entry;
    s.argument = argument;
    s.suspended = startSuspended;
    s.createdSuspended = startSuspended;

    pthread_attr_t attributes;
    const bool haveAttributes = pthread_attr_init(&attributes) == 0;
    if (haveAttributes && stackSize != 0) {
        size_t size = RoundStackSize(stackSize);
        if (size < GetStackFloor())
            size = GetStackFloor();
        pthread_attr_setstacksize(&attributes, size);  // a refusal keeps the default
    }
    // The new thread gets only a raw pointer to the block. This reference must exist before
    // pthread_create, since the object may be gone before the thread first runs.
    s.self = fState;
    pthread_t thread = 0;
    const int status = pthread_create(&thread, haveAttributes ? &attributes : nullptr, &StartRoutine, &s);
    if (haveAttributes)
        pthread_attr_destroy(&attributes);
    if (status != 0) {
        // No thread will take this reference over; left in place, the block would own itself and
        // never be freed.
        s.self.reset();
        s.started = true;
        return;
    }
    fThread = thread;
    fOwnsThread = true;
    pthread_mutex_lock(&s.startLock);
    s.thread = thread;
    pthread_mutex_unlock(&s.startLock);
}

CPThread::~CPThread()
{
    bool joining = false;
    if (fThread && fOwnsThread) {
        pthread_mutex_lock(&fState->endLock);
        // A waiter that claimed the join reaps the thread itself, and a thread may not be both
        // joined and detached.
        joining = fState->joinClaimed;
        pthread_mutex_unlock(&fState->endLock);
    }
    if (fThread && fOwnsThread && !joining)
        pthread_detach(fThread);
    fThread = 0;
}

void* CPThread::StartRoutine(void* argument)
{
    State& s = *static_cast<State*>(argument);
    std::shared_ptr<State> hold;
    pthread_mutex_lock(&s.startLock);
    // Moving the reference to the stack breaks the block's hold on itself and keeps the block
    // alive until this routine is left.
    hold.swap(s.self);
    // The id is reported before the hold below, so GetThreadId also returns for a thread that is
    // still suspended.
    s.threadId = KernelThreadId();
    s.started = true;
    pthread_cond_broadcast(&s.startCondition);
    // The loop covers spurious wake-ups, and a Suspend that follows a Resume before this thread
    // has woken.
    while (s.suspended)
        pthread_cond_wait(&s.startCondition, &s.startLock);
    pthread_mutex_unlock(&s.startLock);

    pthread_mutex_lock(&s.endLock);
    const bool ended = s.finished;  // terminated from outside before it began
    // Test and set happen under one hold of the end lock, so a Terminate from outside either
    // prevents the entry or finds the run marked as running.
    if (!ended)
        s.running = true;
    pthread_mutex_unlock(&s.endLock);
    if (ended)
        return nullptr;

    if (s.namePending) {
        s.namePending = false;
        ApplyName(s.name);
    }
    UInt32 result = 0;
    if (s.entry)
        result = s.entry(s.argument);
    s.End(result, true, true);
    return reinterpret_cast<void*>(uintptr_t(result));
}

void CPThread::Resume()
{
    State& s = *fState;
    pthread_mutex_lock(&s.startLock);
    s.suspended = false;
    pthread_cond_broadcast(&s.startCondition);
    pthread_mutex_unlock(&s.startLock);
}

void CPThread::Suspend()
{
    State& s = *fState;
    pthread_mutex_lock(&s.startLock);
    // Only StartRoutine's loop ahead of the entry reads this flag, so a run that has begun is not
    // stopped.
    s.suspended = true;
    pthread_cond_broadcast(&s.startCondition);
    pthread_mutex_unlock(&s.startLock);
}

void CPThread::AttachCurrent()
{
    if (fThread)
        return;
    fThread = pthread_self();
    // Not owning the thread means that the destructor does not detach it, Terminate does not exit
    // it and Wait does not block on it.
    fOwnsThread = false;
    State& s = *fState;
    pthread_mutex_lock(&s.startLock);
    s.thread = fThread;
    s.threadId = KernelThreadId();
    s.started = true;
    pthread_mutex_unlock(&s.startLock);
}

bool CPThread::IsCurrent() const
{
    return fThread && pthread_equal(fThread, pthread_self());
}

void CPThread::SetName(const char* name)
{
    if (!fThread || !name)
        return;
    State& s = *fState;
    s.name = CString(name);
    // The name is set through pthread_self, so another thread can only leave it pending;
    // StartRoutine looks for it once, just before the entry.
    if (IsCurrent()) {
        ApplyName(s.name);
        s.namePending = false;
    } else {
        s.namePending = true;
    }
}

void CPThread::Terminate(UInt32 exitValue)
{
    if (!fThread)
        return;
    State& s = *fState;
    pthread_mutex_lock(&s.endLock);
    // A second Terminate returns here and leaves the first result in place.
    const bool live = !s.finished;
    pthread_mutex_unlock(&s.endLock);
    if (!live)
        return;
    // A waiter may destroy the object as soon as the run is marked ended.
    const bool exitHere = IsCurrent() && fOwnsThread;
    s.End(exitValue, true, exitHere);
    // Only locals are used from here on. In glibc pthread_exit unwinds the stack, which also drops
    // StartRoutine's reference to the block.
    if (exitHere)
        pthread_exit(reinterpret_cast<void*>(uintptr_t(exitValue)));
}

UInt32 CPThread::Wait(UInt32 milliseconds)
{
    State& s = *fState;
    // Without a thread this is the initial 0; after a join it is the kept result, whatever the
    // time limit.
    if (s.joined || !fThread)
        return GetResult();
    if (pthread_mutex_lock(&s.endLock) != 0)
        return 0;
    if (!fOwnsThread && !s.finished) {
        // An attached thread has no run of ours to wait for.
        pthread_mutex_unlock(&s.endLock);
        return s.result;
    }
    if (milliseconds == kWaitForever) {
        while (!s.finished)
            if (pthread_cond_wait(&s.endCondition, &s.endLock) != 0)
                break;
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        // With 1500 ms added to 700000000 ns, one second goes to tv_sec and the nanoseconds reach
        // 1200000000; the carry below makes that one more second and 200000000, as timed waits
        // reject values of a full second.
        deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        // The flag is tested before waiting, so a limit of 0 still gets the result of a run that
        // has already ended.
        while (!s.finished)
            if (pthread_cond_timedwait(&s.endCondition, &s.endLock, &deadline) != 0)
                break;
    }
    const bool finished = s.finished;
    const UInt32 result = s.result;
    // A run that ended itself is followed out of the kernel thread, so that
    // nothing of it still runs once a wait has returned (a process exiting
    // right after would otherwise race the thread's own exit).
    const bool join = finished && s.endedBySelf && fOwnsThread && !s.joinClaimed && !IsCurrent();
    // Claimed under the end lock, so that two waiters never join the same thread and the
    // destructor can see the claim.
    if (join)
        s.joinClaimed = true;
    // The join comes after the unlock, so state queries from other threads are not held up while
    // the thread exits.
    if (pthread_mutex_unlock(&s.endLock) == 0 && finished) {
        if (join)
            pthread_join(fThread, nullptr);
        s.joined = true;
    }
    // A 0 can mean a timeout or an entry that returned 0; IsFinished tells them apart.
    return finished ? result : 0;
}

pid_t CPThread::GetThreadId() const
{
    if (!fThread)
        return 0;
    State& s = *fState;
    pthread_mutex_lock(&s.startLock);
    while (!s.started)
        pthread_cond_wait(&s.startCondition, &s.startLock);
    const pid_t id = s.threadId;
    pthread_mutex_unlock(&s.startLock);
    return id;
}

bool CPThread::IsRunning() const
{
    State& s = *fState;
    pthread_mutex_lock(&s.endLock);
    const bool running = s.running;
    pthread_mutex_unlock(&s.endLock);
    return running;
}

bool CPThread::IsFinished() const
{
    State& s = *fState;
    pthread_mutex_lock(&s.endLock);
    const bool finished = s.finished;
    pthread_mutex_unlock(&s.endLock);
    return finished;
}

bool CPThread::IsJoined() const
{
    return fState->joined;
}

UInt32 CPThread::GetResult() const
{
    State& s = *fState;
    pthread_mutex_lock(&s.endLock);
    const UInt32 result = s.result;
    pthread_mutex_unlock(&s.endLock);
    return result;
}

bool CPThread::WasCreatedSuspended() const
{
    return fState->createdSuspended;
}
