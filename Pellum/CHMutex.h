#pragma once

#include "Pellum/CHSyncObject.h"

#include <pthread.h>

// A Win32 mutex: recursive per-thread ownership over a pthread mutex.
class CHMutex : public CHSyncObject {
public:
    explicit CHMutex(const CString& name);
    ~CHMutex() override;

    void Lock();
    // True when acquired within the milliseconds (0: one try).
    bool TryLock(DWORD milliseconds);
    // False (and no change) when the caller does not own it.
    bool Unlock();

    DWORD Acquire(DWORD milliseconds) override;

private:
    pthread_mutex_t fMutex;
};

// Never null. A name that finds a live mutex returns it (last error 183)
// without locking it again.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// TRUE also for a null handle and for a caller that does not own the mutex.
BOOL ReleaseMutex(HANDLE mutex);
