#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/system/CMutex.h"
#include "platform/foundation/threads/CTimerTask.h"
#include "platform/foundation/threads/PumpEvents.h"

#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include <vector>

enum : SInt32 {
    kThreadKindCarbon = 0,   // the framework's cooperative kind
    kThreadKindPthread = 1,  // a plain POSIX thread
};

enum : SInt32 {
    kThreadNotifyStarted = 0,     // in the new thread, before the entry
    kThreadNotifyFinished = 1,    // after the entry returned
    kThreadNotifyResumed = 2,
    kThreadNotifySuspending = 3,
    kThreadNotifyWakeTimer = 4,   // the wake timer fired
};

class CThread;

// Fires on the main thread's event loop and wakes its thread.
class CThreadWakeTimer : public CTimerTask {
public:
    explicit CThreadWakeTimer(CThread* owner) : fOwner(owner) {}
    ~CThreadWakeTimer() override;
    void Fire() override;

private:
    CThread* fOwner;
};

// An unordered list of pointer-sized items under a recursive lock.
class CThreadSafeList {
public:
    CThreadSafeList() = default;
    // Pops every item; the items themselves are left alone.
    virtual ~CThreadSafeList();
    CThreadSafeList(const CThreadSafeList&) = delete;
    CThreadSafeList& operator=(const CThreadSafeList&) = delete;

    // 1, or memFullErr when no room could be had.
    SInt32 Add(uintptr_t item);
    // 1 when the first node holding the item was removed, 0 when absent.
    SInt32 Remove(uintptr_t item);
    // The first item, removed; 0 when empty.
    uintptr_t PopFront();
    bool Contains(uintptr_t item);

    // Neither locks nor checks: callers hold Lock and keep the index below
    // the count.
    SInt32 GetCount() const { return SInt32(fItems.size()); }
    uintptr_t GetAt(SInt32 index) const { return fItems[size_t(index)]; }
    void Lock() { fLock.Lock(); }
    void Unlock() { fLock.Unlock(); }

private:
    std::vector<uintptr_t> fItems;
    CMutex fLock{kMutexRecursive};
};

// The framework's thread object, of one kind fixed at construction. It
// outlives its thread and is destroyed by its owner, after the thread ended.
class CThread {
public:
    typedef UInt32 (*Entry)(void* argument);
    typedef void (*Notifier)(CThread* thread, SInt32 code);

    explicit CThread(SInt32 kind);
    // Removes the wake timer; does not stop the thread.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // The main thread's object, made by the first call with its kind.
    static CThread* GetMainThread(SInt32 kind);
    // The running object of the calling thread; null for a thread not
    // started here (other than the main thread).
    static CThread* GetCurrent();

    // 0, or the error of creating the thread; non-zero without effect on
    // the main thread's object. Options and stack size serve the
    // cooperative kind only.
    SInt32 Start(Entry entry, void* argument, UInt32 options, size_t stackSize);
    // The POSIX kind suspends through SIGUSR1 and SIGUSR2, which no other
    // code may use; two suspensions must not run at once.
    SInt32 Suspend(bool stopWakeTimer, ThreadID next = kNoThreadID);
    SInt32 Resume();
    void Sleep(UInt32 milliseconds);
    // Cooperative kind only.
    void SetWakeTimer(UInt32 milliseconds);
    void CancelWakeTimer();
    OSErr Yield(const ThreadID* thread);

    void SetNotifier(Notifier notifier);
    void* GetArgument() const { return fArgument; }
    UInt32 GetResult() const { return fResult; }
    SInt32 GetKind() const { return fKind; }
    ThreadID GetThreadID() const { return fThreadID; }
    pthread_t GetPosixThread() const { return fPosixThread; }
    bool IsRunning() const;
    bool IsSame(const CThread& other) const;
    void SetName(const char*) {}

    // Whether the calling thread is this object's thread.
    bool IsCurrentThread() const;

    // The lists of running and of suspended POSIX-kind threads.
    static CThreadSafeList& RunningList();
    static CThreadSafeList& SuspendedList();

private:
    static void* PosixEntry(void* thread);
    static void CooperativeEntry(CThread* thread);
    void Notify(SInt32 code);
    void Terminate();

    SInt32 fKind;
    CThreadWakeTimer fWakeTimer;
    ThreadID fThreadID = kNoThreadID;
    pthread_t fPosixThread = 0;
    Entry fEntry = nullptr;
    Notifier fNotifier;
    void* fArgument = nullptr;
    UInt32 fResult = 0;

    friend class CThreadWakeTimer;
};

// The calling thread's id in the framework's cooperative kind.
ThreadID GetCurrentThreadID();
// Let other threads run; a stopped cooperative thread waits here until it
// is made ready.
OSErr YieldToThread(ThreadID thread);
OSErr YieldToAnyThread();
