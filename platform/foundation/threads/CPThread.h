#pragma once

#include "host/cf/MacTypes.h"

#include <cstddef>
#include <memory>
#include <pthread.h>
#include <sys/types.h>

// One POSIX thread with what Win32-style thread handles need: it can be
// created held back and released later, its end can be awaited with a time
// limit, its entry's result is kept, it can end itself early, and it carries
// a name that the thread applies to itself.
//
// The thread's state lives in a block shared by the object and the running
// thread, so the object may be destroyed at any time: a thread still running
// is detached, never cancelled, and keeps the block until its start routine
// has ended.
class CPThread {
public:
    typedef UInt32 (*Entry)(void* argument);

    static constexpr UInt32 kWaitForever = 0xFFFFFFFFu;
    // Longest name the system keeps, in bytes.
    static constexpr size_t kMaxNameBytes = 15;

    // Creates the thread at once; when startSuspended, the entry waits for
    // Resume. A stack size of 0 takes the system's default. A creation
    // failure leaves the object without a thread.
    CPThread(Entry entry, void* argument, bool startSuspended, size_t stackSize);
    // No entry, no thread; AttachCurrent gives it one.
    CPThread();
    virtual ~CPThread();
    CPThread(const CPThread&) = delete;
    CPThread& operator=(const CPThread&) = delete;

    void Resume();
    // Holds back a thread that has not yet begun its run.
    void Suspend();
    // Records the calling thread when the object has none.
    void AttachCurrent();
    // Name in the default text encoding; ignored without a thread or name.
    void SetName(const char* name);
    // Ends the run: on the object's own thread the thread exits with the
    // value; on another thread only the run is marked ended (waiters
    // return). Either way the value becomes the result.
    void Terminate(UInt32 exitValue);
    // The entry's result once the run has finished within the time (ms;
    // kWaitForever for no limit), else 0.
    UInt32 Wait(UInt32 milliseconds);

    bool HasThread() const { return fThread != 0; }
    pthread_t GetThread() const { return fThread; }
    // Kernel id of the thread (waits until a new thread has reported it);
    // 0 without a thread.
    pid_t GetThreadId() const;
    bool IsRunning() const;
    // True once the run has ended (entry returned or Terminate).
    bool IsFinished() const;
    bool IsJoined() const;
    UInt32 GetResult() const;
    bool WasCreatedSuspended() const;
    // Whether the calling thread is this object's thread.
    bool IsCurrent() const;

    // The stack size the constructor asks the system for: at least 8192
    // bytes, rounded up to 4096, then raised to the project's floor.
    static size_t RoundStackSize(size_t requested);
    static size_t GetStackFloor();
    // The name as the system stores it: at most kMaxNameBytes bytes of
    // UTF-8, not cutting a character.
    static void TruncateName(const char* utf8, char (&out)[kMaxNameBytes + 1]);

    struct State;

private:
    static void* StartRoutine(void* state);

    pthread_t fThread = 0;
    bool fOwnsThread = false;  // created here, not attached
    std::shared_ptr<State> fState;
};
