#pragma once

#include "Pellum/CHSyncObject.h"

#include <pthread.h>

// A Win32 semaphore: a count of units between its initial value and its
// maximum, taken one at a time by waits.
class CHSemaphore : public CHSyncObject {
public:
    CHSemaphore(const CString& name, LONG initialCount, LONG maximumCount);
    ~CHSemaphore() override;

    // False when its mutex or condition could not be made.
    bool IsValid() const { return fValid; }
    // A release that would pass the maximum leaves the count unchanged and
    // still succeeds; false for an invalid semaphore or a count below 1.
    bool ReleaseUnits(LONG count, LONG* previous);
    bool Wait();
    // With 0 the count is only tested.
    bool TimedWait(DWORD milliseconds);

    DWORD Acquire(DWORD milliseconds) override;


private:
    pthread_mutex_t fMutex;
    pthread_cond_t fCondition;
    LONG fCount;
    LONG fMaximum;
    bool fValid = false;
};

// Null when the semaphore's lock could not be made. A name that finds a live
// semaphore returns it (last error 183).
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCSTR name);
// TRUE also when the maximum would have been passed (the count is then
// unchanged); FALSE for a handle that is not a valid semaphore and for a
// release count below 1.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);
