#pragma once

#include "Pellum/CHObject.h"

#include <pthread.h>
#include <ctime>

// Waitable handle objects (events, mutexes, semaphores, threads), the waits
// on them and the sleeps.

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0u
#define WAIT_ABANDONED 0x80u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu

class CHSyncObject : public CHObject {
public:
    CHSyncObject(UInt32 type, const CString& name) : CHObject(type, name) {}
    ~CHSyncObject() override;

    // One wait of at most the given milliseconds (INFINITE: no limit):
    // WAIT_OBJECT_0 or WAIT_TIMEOUT.
    virtual DWORD Acquire(DWORD milliseconds) = 0;
    // Acquires without waiting where that needs neither a system call nor a
    // lock; false sends the wait through Acquire.
    virtual bool AcquireAtOnce() { return false; }
};

bool IsWaitableType(UInt32 type);

// WAIT_FAILED at once for anything that is not a live waitable handle. The
// wait holds its own reference, so closing the handle meanwhile does not
// destroy the object under it.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
void Sleep(DWORD milliseconds);
// The alertable flag has no effect: nothing is ever queued to a thread.
DWORD SleepEx(DWORD milliseconds, BOOL alertable);

// Deadlines for the condition waits of the waitable objects, measured on the
// monotonic clock that their conditions are created with.
timespec DeadlineAfter(DWORD milliseconds);
// A condition that measures its timed waits on the monotonic clock; the
// pthread result.
int InitMonotonicCondition(pthread_cond_t* condition);
