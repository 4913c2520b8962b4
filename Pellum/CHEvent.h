#pragma once

#include "Pellum/CHSyncObject.h"

#include <atomic>

// A Win32 event: manual reset (every waiter passes until reset) or auto reset
// (one waiter passes and clears it).
class CHEvent : public CHSyncObject {
public:
    CHEvent(const CString& name, bool manualReset, bool signalled);
    ~CHEvent() override;

    void Set();
    void Reset();
    // The signalled state as it was; an auto-reset event is cleared by it.
    bool TryConsume();
    void Wait();
    // False when the deadline passed unsignalled (the state untouched).
    bool TimedWait(DWORD milliseconds);

    DWORD Acquire(DWORD milliseconds) override;
    bool AcquireAtOnce() override;

private:
    // False when the deadline (null: none) passed unsignalled.
    bool WaitUntil(const timespec* deadline);

    // Bit 0 signalled, the bits above it the number of threads waiting: a set
    // and a consuming wait with nobody waiting are one atomic operation each,
    // and only a set that finds waiters wakes them in the kernel.
    std::atomic<uint32_t> fState;
    bool fManualReset;
};

// Never null. A name that finds a live event returns it (last error 183); the
// other arguments are then ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
// Both return TRUE for every handle; a handle that is not an event is left alone.
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
