/*
 * Runs threads of two kinds behind one class. The Carbon kind keeps a ready or stopped state per
 * thread in a shared table, and a stopped thread waits there when it stops itself or reaches a
 * yield. The pthread kind is stopped by SIGUSR1, whose handler sleeps until SIGUSR2. Either kind
 * joins the running list before its entry runs and leaves it in Terminate, with the notifier told
 * of the start and the finish. GetCurrent finds its object by searching that list, so a thread's
 * id must be stored before its entry begins.
 */
#include "platform/foundation/threads/CThread.h"

#include "platform/foundation/system/Clock.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <map>
#include <new>
#include <sched.h>

namespace {

// ---- The cooperative kind: threads of their own whose stops take effect
// at their yields (and at once when a thread stops itself). A process-wide
// lock stands for the critical sections, so a wake-up cannot slip in
// between installing a wake timer and stopping.

enum ThreadState { kReady, kStopped };

// The critical lock guards the state table and also spans timer installs and notifications. One
// condition serves all threads; each waiter looks up its own entry again after a broadcast.
struct Cooperative {
    pthread_mutex_t critical;
    pthread_cond_t changed;
    std::map<ThreadID, ThreadState> states;

    Cooperative()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        // Recursive because notifiers are called inside critical sections and may call methods
        // that enter one again.
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&critical, &attributes);
        pthread_mutexattr_destroy(&attributes);
        pthread_cond_init(&changed, nullptr);
    }
};

Cooperative& Coop()
{
    static Cooperative* coop = new Cooperative;  // used until exit
    return *coop;
}

void BeginCritical()
{
    pthread_mutex_lock(&Coop().critical);
}

void EndCritical()
{
    pthread_mutex_unlock(&Coop().critical);
}

// Caller holds the critical lock once; it is released.
void WaitWhileStopped()
{
    Cooperative& c = Coop();
    const ThreadID self = GetCurrentThreadID();
    for (;;) {
        auto it = c.states.find(self);
        // A thread without an entry counts as ready, so a thread that was not started here can
        // yield without blocking.
        if (it == c.states.end() || it->second != kStopped)
            break;
        // The lock is free only during the wait and is held again on return, so the caller must
        // still end the critical section. The wait gives up a single level: held twice, the lock
        // would stay taken and no thread could set kReady.
        pthread_cond_wait(&c.changed, &c.critical);
    }
}

// Caller holds the critical lock. A thread made ready runs on only once
// the lock is released, as a cooperative thread would at the next yield.
void SetThreadState(ThreadID thread, ThreadState state)
{
    Cooperative& c = Coop();
    if (thread == kNoThreadID)
        return;
    // Creates the entry if there is none, which lets the main thread be stopped too.
    c.states[thread] = state;
    pthread_cond_broadcast(&c.changed);
    if (state == kStopped && thread == GetCurrentThreadID())
        WaitWhileStopped();
}

void SetThreadStateEndCritical(ThreadID thread, ThreadState state)
{
    SetThreadState(thread, state);
    EndCritical();
}

// Handshake between Start and the new thread: the thread reports its id, then waits for go while
// Start records that id. Start allocates the block and the trampoline deletes it, except when
// creation fails and Start deletes it itself.
struct CooperativeStart {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    CThread* thread;
    void (*run)(CThread*);
    ThreadID id = kNoThreadID;
    bool go = false;
};

void* CooperativeTrampoline(void* argument)
{
    auto* start = static_cast<CooperativeStart*>(argument);
    pthread_mutex_lock(&start->lock);
    start->id = GetCurrentThreadID();
    pthread_cond_broadcast(&start->condition);
    while (!start->go)
        pthread_cond_wait(&start->condition, &start->lock);
    // Both values are copied out while the block still exists; it is deleted before the run.
    CThread* thread = start->thread;
    void (*run)(CThread*) = start->run;
    pthread_mutex_unlock(&start->lock);
    delete start;
    run(thread);
    BeginCritical();
    // Drops the state, so the table does not grow with finished threads and a reused id would not
    // inherit an old stop.
    Coop().states.erase(GetCurrentThreadID());
    EndCritical();
    return nullptr;
}

// ---- POSIX-kind suspension by signals.

std::atomic<int> gSuspendAcknowledged{0};
// Stays false until both handlers are in place; Resume sends no signal before that.
bool gHandlersInstalled = false;
pthread_once_t gHandlersOnce = PTHREAD_ONCE_INIT;

void SuspendingHandler(int)
{
    // The handler may interrupt code that is about to read errno, and sigsuspend always sets it to
    // EINTR.
    const int saved = errno;
    gSuspendAcknowledged.store(1);
    sigset_t mask;
    sigfillset(&mask);
    // sigsuspend swaps in this mask and sleeps in one step, so a pending SIGUSR2 ends the wait at
    // once, while the other signals that can be blocked stay held back.
    sigdelset(&mask, SIGUSR2);
    sigsuspend(&mask);
    errno = saved;
}

// Does nothing, but has to be installed: sigsuspend returns only after a handler has run, and the
// default action of SIGUSR2 ends the process.
void ResumingHandler(int) {}

void InstallSuspendHandlers()
{
    struct sigaction suspend {};
    suspend.sa_handler = &SuspendingHandler;
    sigemptyset(&suspend.sa_mask);
    // A resume that arrives before the handler reaches sigsuspend stays
    // pending instead of being lost.
    sigaddset(&suspend.sa_mask, SIGUSR2);
    // Lets restartable system calls continue after a suspension. nanosleep is not one of them,
    // which is why SleepMilliseconds loops.
    suspend.sa_flags = SA_RESTART;
    struct sigaction resume {};
    resume.sa_handler = &ResumingHandler;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = SA_RESTART;
    const bool first = sigaction(SIGUSR1, &suspend, nullptr) == 0;
    const bool second = sigaction(SIGUSR2, &resume, nullptr) == 0;
    gHandlersInstalled = first && second;
}

void EmptyNotifier(CThread*, SInt32) {}

// Sleeps the whole time, also when a signal interrupts.
void SleepMilliseconds(UInt32 milliseconds)
{
    timespec remaining{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep writes the time left back into its argument, so each retry sleeps
    // only the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

} // namespace

ThreadID GetCurrentThreadID()
{
    return ThreadID(CurrentThreadId());
}

OSErr YieldToAnyThread()
{
    // This is where a stop set by another thread takes effect: the caller blocks until its state
    // is ready again, then gives up the processor.
    BeginCritical();
    WaitWhileStopped();
    EndCritical();
    sched_yield();
    return noErr;
}

// The requested thread is not favoured; the call is an ordinary yield.
OSErr YieldToThread(ThreadID)
{
    return YieldToAnyThread();
}

// ---- CThreadWakeTimer

CThreadWakeTimer::~CThreadWakeTimer()
{
    Remove();
}

void CThreadWakeTimer::Fire()
{
    fOwner->Notify(kThreadNotifyWakeTimer);
    if (fOwner->fKind == kThreadKindCarbon) {
        // The timer goes before the thread is made ready. In the other order the woken thread
        // could already have installed a new timer, and this call would remove that one.
        Remove();
        fOwner->Resume();
    }
}

// ---- CThreadSafeList

CThreadSafeList::~CThreadSafeList()
{
    for (;;) {
        Lock();
        const SInt32 count = GetCount();
        Unlock();
        if (count == 0)
            break;
        PopFront();
    }
}

SInt32 CThreadSafeList::Add(uintptr_t item)
{
    // Callers such as PosixEntry and Resume call these methods with the list already locked, so
    // the lock has to allow the same thread to take it again.
    StMutexLock hold(fLock);
    try {
        // Duplicates are not filtered out; an item added twice needs two calls of Remove, which
        // erases the first match only.
        fItems.push_back(item);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return 1;
}

SInt32 CThreadSafeList::Remove(uintptr_t item)
{
    StMutexLock hold(fLock);
    for (auto it = fItems.begin(); it != fItems.end(); ++it) {
        if (*it == item) {
            fItems.erase(it);
            return 1;
        }
    }
    return 0;
}

uintptr_t CThreadSafeList::PopFront()
{
    StMutexLock hold(fLock);
    // 0 stands for an empty list, so a stored 0 could not be told apart from it.
    if (fItems.empty())
        return 0;
    const uintptr_t item = fItems.front();
    fItems.erase(fItems.begin());
    return item;
}

bool CThreadSafeList::Contains(uintptr_t item)
{
    StMutexLock hold(fLock);
    for (uintptr_t i : fItems)
        if (i == item)
            return true;
    return false;
}

// ---- CThread

CThreadSafeList& CThread::RunningList()
{
    static CThreadSafeList list;
    return list;
}

CThreadSafeList& CThread::SuspendedList()
{
    static CThreadSafeList list;
    return list;
}

CThread::CThread(SInt32 kind) : fKind(kind), fWakeTimer(this), fNotifier(&EmptyNotifier) {}

CThread::~CThread()
{
    fWakeTimer.Remove();
}

CThread* CThread::GetMainThread(SInt32 kind)
{
    // Built once, by the first call, from that call's kind and calling thread. Later calls get the
    // same object whatever kind they pass, so the first one has to come from the main thread.
    static CThread* main = [kind] {
        auto* thread = new CThread(kind);  // lives for the whole process
        if (kind == kThreadKindPthread)
            thread->fPosixThread = pthread_self();
        else if (kind == kThreadKindCarbon)
            thread->fThreadID = GetCurrentThreadID();
        RunningList().Add(reinterpret_cast<uintptr_t>(thread));
        return thread;
    }();
    return main;
}

bool CThread::IsCurrentThread() const
{
    if (fKind == kThreadKindCarbon)
        return fThreadID != kNoThreadID && fThreadID == GetCurrentThreadID();
    if (fKind == kThreadKindPthread)
        return fPosixThread != 0 && pthread_equal(fPosixThread, pthread_self());
    return false;
}

CThread* CThread::GetCurrent()
{
    // Puts the main thread's object into the list first, so the search can find it even if nothing
    // has been started yet.
    GetMainThread(kThreadKindCarbon);
    CThreadSafeList& list = RunningList();
    // Held over the whole loop, so that the count and the indexes stay valid while other threads
    // start or finish. A thread with no object in the list gets null.
    list.Lock();
    CThread* found = nullptr;
    for (SInt32 i = 0; i < list.GetCount() && !found; ++i) {
        auto* thread = reinterpret_cast<CThread*>(list.GetAt(i));
        if (thread->IsCurrentThread())
            found = thread;
    }
    list.Unlock();
    return found;
}

void CThread::Notify(SInt32 code)
{
    fNotifier(this, code);
}

void CThread::SetNotifier(Notifier notifier)
{
    // Null becomes the empty notifier, so Notify can call without a test.
    fNotifier = notifier ? notifier : &EmptyNotifier;
}

bool CThread::IsRunning() const
{
    // Running means having an id: a suspended thread still counts, and a finished one does not
    // because Terminate clears the id.
    if (fKind == kThreadKindCarbon)
        return fThreadID != kNoThreadID;
    if (fKind == kThreadKindPthread)
        return fPosixThread != 0;
    return false;
}

bool CThread::IsSame(const CThread& other) const
{
    if (fKind == kThreadKindCarbon)
        return fThreadID == other.fThreadID;
    if (fKind == kThreadKindPthread)
        return pthread_equal(fPosixThread, other.fPosixThread) != 0;
    return false;
}

SInt32 CThread::Start(Entry entry, void* argument, UInt32, size_t stackSize)
{
    CThread* main = GetMainThread(kThreadKindCarbon);
    // An object that stands for the main thread cannot be started again. The result is 0 on
    // success, -1 for a refusal, or the error number from pthread_create.
    if (IsRunning() && main->GetKind() == fKind && IsSame(*main))
        return -1;
    if (fKind == kThreadKindCarbon) {
        fEntry = entry;
        fArgument = argument;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // Created detached, since no code here joins these threads.
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        if (stackSize) {
            // The project's floor: 256 KiB, 1 MiB under the sanitizers.
#ifdef RY_SANITIZED
            const size_t floor = 1024 * 1024;
#else
            const size_t floor = 256 * 1024;
#endif
            pthread_attr_setstacksize(&attributes, stackSize < floor ? floor : stackSize);
        }
        auto* start = new CooperativeStart;
        start->thread = this;
        start->run = &CooperativeEntry;
        pthread_t thread;
        const int status = pthread_create(&thread, &attributes, &CooperativeTrampoline, start);
        pthread_attr_destroy(&attributes);
        if (status != 0) {
            delete start;
            fThreadID = kNoThreadID;
            return SInt32(status);
        }
        pthread_mutex_lock(&start->lock);
        // The new thread is certain to report its id, because it does so before waiting for go.
        while (start->id == kNoThreadID)
            pthread_cond_wait(&start->condition, &start->lock);
        // Stored while the thread is still held back. Its entry can then be found by GetCurrent,
        // and the kNoThreadID that Terminate writes at the end cannot be overwritten by a late
        // store here.
        fThreadID = start->id;
        BeginCritical();
        Coop().states[fThreadID] = kReady;
        EndCritical();
        start->go = true;
        pthread_cond_broadcast(&start->condition);
        // From this unlock on the block belongs to the trampoline, which may delete it at once.
        pthread_mutex_unlock(&start->lock);
        return 0;
    }
    if (fKind == kThreadKindPthread) {
        fEntry = entry;
        fArgument = argument;
        pthread_t thread;
        // The entry sees fPosixThread set: it is written before the thread
        // may read it, under the running list's lock.
        RunningList().Lock();
        const int status = pthread_create(&thread, nullptr, &PosixEntry, this);
        if (status != 0) {
            RunningList().Unlock();
            fPosixThread = 0;
            fEntry = nullptr;
            fArgument = nullptr;
            return SInt32(status);
        }
        fPosixThread = thread;
        RunningList().Unlock();
        return 0;
    }
    return -1;
}

void CThread::CooperativeEntry(CThread* thread)
{
    // Listed before the notification, so GetCurrent already works inside the notifier and the
    // entry.
    RunningList().Add(reinterpret_cast<uintptr_t>(thread));
    thread->Notify(kThreadNotifyStarted);
    // The result is stored before Terminate, so a notifier told of the finish can read it.
    thread->fResult = thread->fEntry(thread->fArgument);
    thread->Terminate();
}

void* CThread::PosixEntry(void* argument)
{
    auto* thread = static_cast<CThread*>(argument);
    RunningList().Lock();  // Start has stored the thread once this is free
    RunningList().Add(reinterpret_cast<uintptr_t>(thread));
    RunningList().Unlock();
    thread->Notify(kThreadNotifyStarted);
    thread->fResult = thread->fEntry(thread->fArgument);
    thread->Terminate();
    return reinterpret_cast<void*>(uintptr_t(thread->fResult));
}

// Ends only the object's record of the thread; the kernel thread itself goes on until its start
// routine returns.
void CThread::Terminate()
{
    if (fKind == kThreadKindCarbon) {
        BeginCritical();
        RunningList().Remove(reinterpret_cast<uintptr_t>(this));
        Notify(kThreadNotifyFinished);
        // Cleared after the notification, so IsRunning is still true inside the notifier although
        // the list no longer holds the object.
        fThreadID = kNoThreadID;
        EndCritical();
        return;
    }
    Notify(kThreadNotifyFinished);
    // The suspender holds the running list while it signals, so the thread
    // cannot vanish under it.
    RunningList().Lock();
    RunningList().Remove(reinterpret_cast<uintptr_t>(this));
    const pthread_t self = fPosixThread;
    // Cleared under the running list's lock, where Suspend tests it, so Suspend never signals a
    // handle that has been given up.
    fPosixThread = 0;
    RunningList().Unlock();
    // Nobody joins these threads.
    if (self)
        pthread_detach(self);
}

SInt32 CThread::Suspend(bool stopWakeTimer, ThreadID next)
{
    (void)next;
    if (fKind == kThreadKindCarbon) {
        BeginCritical();
        if (stopWakeTimer)
            fWakeTimer.Remove();
        // Told before the stop, because a thread that suspends itself does not get past the next
        // call until it is resumed.
        Notify(kThreadNotifySuspending);
        SetThreadStateEndCritical(fThreadID, kStopped);
        return 0;
    }
    if (fKind != kThreadKindPthread)
        return 0;
    Notify(kThreadNotifySuspending);
    pthread_once(&gHandlersOnce, &InstallSuspendHandlers);
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    CThreadSafeList& running = RunningList();
    CThreadSafeList& suspended = SuspendedList();
    // Suspensions do not nest: a second one does nothing, and a single Resume ends them all.
    if (suspended.Contains(self))
        return 0;
    // Start may have stored the handle before PosixEntry has added the thread to the list. The
    // loop lets go of the lock and retries until the thread is listed, and leaves by break with
    // the lock still held.
    for (;;) {
        running.Lock();
        if (fPosixThread == 0) {
            // Finished (or never started): nothing to suspend.
            running.Unlock();
            return 0;
        }
        bool listed = false;
        for (SInt32 i = 0; i < running.GetCount(); ++i)
            if (running.GetAt(i) == self)
                listed = true;
        if (listed)
            break;
        running.Unlock();
        sched_yield();
    }
    // One flag serves all threads. The running list's lock is held until the acknowledgement, so
    // only one suspension uses the flag at a time.
    gSuspendAcknowledged.store(0);
    suspended.Add(self);
    const int status = pthread_kill(fPosixThread, SIGUSR1);
    if (status != 0) {
        suspended.Remove(self);
        running.Unlock();
        return SInt32(status);
    }
    // Returning only after the handler has answered means the thread is no longer executing its
    // own code when the caller goes on.
    while (gSuspendAcknowledged.load() == 0)
        sched_yield();
    running.Unlock();
    return 0;
}

SInt32 CThread::Resume()
{
    if (fKind == kThreadKindCarbon) {
        BeginCritical();
        SetThreadState(fThreadID, kReady);
        // Sent while the critical lock is still held, so the notifier is called before the woken
        // thread can leave its wait.
        Notify(kThreadNotifyResumed);
        EndCritical();
        return 0;
    }
    if (fKind != kThreadKindPthread || !gHandlersInstalled)
        return 0;
    CThreadSafeList& suspended = SuspendedList();
    const uintptr_t self = reinterpret_cast<uintptr_t>(this);
    // Held from the check to the removal, so two concurrent calls cannot both signal the same
    // suspension.
    suspended.Lock();
    if (!suspended.Contains(self)) {
        suspended.Unlock();
        return 0;
    }
    const int status = pthread_kill(fPosixThread, SIGUSR2);
    if (status != 0) {
        suspended.Unlock();
        return SInt32(status);
    }
    suspended.Remove(self);
    suspended.Unlock();
    Notify(kThreadNotifyResumed);
    return 0;
}

void CThread::Sleep(UInt32 milliseconds)
{
    if (fKind == kThreadKindPthread) {
        SleepMilliseconds(milliseconds);
        return;
    }
    if (fKind != kThreadKindCarbon)
        return;
    CThread* main = GetMainThread(kThreadKindCarbon);
    if (main->GetKind() == kThreadKindCarbon && fThreadID != kNoThreadID && fThreadID == main->fThreadID) {
        // The main thread keeps the interface alive instead of stopping.
        const UInt32 deadline = UInt32(GetMilliseconds()) + milliseconds;
        // The body comes before the test, so a sleep of 0 ms on the main thread still pumps events
        // once.
        do {
            // The signed difference survives a wrap of the millisecond counter: a deadline of 0x10
            // and a time of 0xFFFFFFF0 give 32 ms left. It holds for sleeps below 2^31 ms.
            const SInt32 left = SInt32(deadline - UInt32(GetMilliseconds()));
            // Waits in slices of at most 10 ms: 250 ms left gives 0.01 s, 4 ms left gives 0.004 s,
            // and a passed deadline gives 0.
            const double wait = left > 10 ? 0.01 : (left > 0 ? left / 1000.0 : 0.0);
            PumpEvents(kPumpThreads | kPumpEvents | kPumpSystemActivity, 0, wait, kNoThreadID, 0);
        } while (SInt32(UInt32(GetMilliseconds()) - deadline) < 0);
        return;
    }
    // Fire makes the thread ready through Resume, which needs this lock. A timer that fires early
    // therefore waits until the stopped state is set and the wait has released the lock, and its
    // kReady comes last.
    BeginCritical();
    fWakeTimer.Install(milliseconds / 1000.0, 0, GetCurrentEventLoop());
    // Without a timer nothing would wake the thread, so it does not stop and Sleep returns at
    // once.
    if (fWakeTimer.IsInstalled())
        SetThreadStateEndCritical(fThreadID, kStopped);
    else
        EndCritical();
}

void CThread::SetWakeTimer(UInt32 milliseconds)
{
    if (fKind != kThreadKindCarbon)
        return;
    BeginCritical();
    // Sets the wake-up without stopping. A later Suspend that does not ask for the timer's removal
    // is then ended by it.
    fWakeTimer.Install(milliseconds / 1000.0, 0, GetCurrentEventLoop());
    EndCritical();
}

void CThread::CancelWakeTimer()
{
    if (fKind == kThreadKindCarbon)
        fWakeTimer.Remove();
}

OSErr CThread::Yield(const ThreadID* thread)
{
    return thread ? YieldToThread(*thread) : YieldToAnyThread();
}
