#pragma once

#include "Pellum/WinTypes.h"

// Threads, thread-local storage, thread naming and process affinity of the
// Win32 layer.

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004u
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu
// The exception code that names the calling or a given thread.
#define MS_VC_EXCEPTION 0x406D1388u

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
BOOL SetThreadPriority(HANDLE thread, INT priority);
DWORD ResumeThread(HANDLE thread);
[[noreturn]] void ExitThread(DWORD exitCode);
DWORD GetCurrentThreadId();

DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

void RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const ULONG_PTR* arguments);

HANDLE GetCurrentProcess();
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
BOOL SetProcessAffinityMask(HANDLE process, DWORD_PTR mask);
