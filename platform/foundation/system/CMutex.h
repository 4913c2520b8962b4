#pragma once

#include "host/cf/MacTypes.h"

#include <atomic>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

enum : SInt32 {
    kMutexSpin = 0,      // one atomic word; not recursive, no owner
    kMutexRecursive = 1, // one futex word with an owner and a depth
};

// The framework's lock. A spin lock must not be locked again by its holder,
// and only the holder may unlock; debug builds report both misuses through the
// assertion log. A disabled lock, or one of an unknown kind, does nothing.
class CMutex {
public:
    explicit CMutex(SInt32 kind = kMutexRecursive, bool enabled = true);
    // Neither checks nor releases a held lock.
    virtual ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void Lock();
    // Releases one level.
    void Unlock();
    // Takes the lock only when that needs no waiting for another holder.
    bool TryLock();
    bool IsLocked() const;

    SInt32 GetKind() const { return fKind; }

private:
    bool TryTakeWord();
    void TakeWord();
    void GiveWord();

    std::atomic<UInt32> fSpinWord{0};
    UInt32 fEnabled;
    // Touched only by the holder: the word below orders it between holders.
    UInt32 fDepth = 0;
    UInt32 fSpinCount = 0;
    SInt32 fKind;
    std::atomic<bool> fLocked{false};
    // Kind 1's lock word: 0 free, 1 held, 2 held with sleepers in the kernel.
    // A free lock is taken and given back without a system call.
    std::atomic<UInt32> fWord{0};
    // Kernel thread id of the holder, 0 when free.
    std::atomic<pid_t> fOwner{0};
#ifndef NDEBUG
    std::atomic<pid_t> fSpinHolder{0};
#endif
};

// Locks a mutex (when not null) for the lifetime of the guard.
class StMutexLock {
public:
    explicit StMutexLock(CMutex* mutex);
    explicit StMutexLock(CMutex& mutex) : StMutexLock(&mutex) {}
    virtual ~StMutexLock();
    StMutexLock(const StMutexLock&) = delete;
    StMutexLock& operator=(const StMutexLock&) = delete;

private:
    CMutex* fMutex;
};

// The calling thread's kernel thread id.
inline pid_t CurrentThreadId()
{
    thread_local pid_t id = gettid();
    return id;
}
