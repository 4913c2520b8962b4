#pragma once

#include "Pellum/CHSyncObject.h"

#include <atomic>

class CPThread;

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_ABOVE_NORMAL 1
// The exception code that names the calling or a given thread.
#define MS_VC_EXCEPTION 0x406D1388u
#define STILL_ACTIVE 259u

// A Win32 thread over the foundation's POSIX thread. Thread ids are kernel
// thread ids. The main-thread object stands for the thread that first needed
// one; its wait returns at once.
class CHThread : public CHSyncObject {
public:
    explicit CHThread(const CString& name);
    ~CHThread() override;

    // Creates the thread, held back until Resume unless suspended is false.
    bool Start(SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended);
    void Resume();
    DWORD GetThreadId() const { return fThreadId; }
    CPThread* GetPThread() const { return fThread; }
    DWORD GetExitCode() const { return fExitCode.load(); }
    bool IsMain() const { return fIsMain; }
    // Waits for the thread's end.
    DWORD Acquire(DWORD milliseconds) override;

    // The stack a thread asks for, before the foundation's own rules.
    static SIZE_T RequestedStackSize(SIZE_T stackSize);

private:
    friend CHThread* MainThreadObject();
    friend void ExitThread(DWORD exitCode);
    static UInt32 Trampoline(void* thread);

    CPThread* fThread = nullptr;
    bool fStoreExitCode = false;
    bool fIsMain = false;
    LPTHREAD_START_ROUTINE fStart = nullptr;
    LPVOID fParameter = nullptr;
    std::atomic<DWORD> fExitCode{0};
    DWORD fThreadId = 0;
};

// The main-thread object, made for the calling thread on first need.
CHThread* MainThreadObject();

// Null when the routine is null or the thread cannot be made.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// 0xFFFFFFFF for a handle that is not a thread, else 1.
DWORD ResumeThread(HANDLE thread);
// Ends the calling thread when this layer made it; otherwise returns.
void ExitThread(DWORD exitCode);
// The calling thread's object (no reference added); null for a thread this
// layer neither made nor took as its main thread.
HANDLE GetCurrentThread();
// The calling thread's kernel thread id.
DWORD GetCurrentThreadId();
// STILL_ACTIVE while the thread has not ended.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// TRUE without effect.
BOOL SetThreadPriority(HANDLE thread, INT priority);
// Acts only on the thread-naming code with an argument array: {type, name,
// thread id, flags}; every other call returns at once.
void RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const ULONG_PTR* arguments);
