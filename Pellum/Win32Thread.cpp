#include "Pellum/Win32Thread.h"

#include "platform/foundation/system/Pending.h"

#include <pthread.h>

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD)
{
    PENDING("CreateThread");
    return nullptr;
}

BOOL SetThreadPriority(HANDLE, INT)
{
    PENDING("SetThreadPriority");
    return FALSE;
}

DWORD ResumeThread(HANDLE)
{
    PENDING("ResumeThread");
    return 0xFFFFFFFFu;
}

void ExitThread(DWORD)
{
    PENDING("ExitThread");
    pthread_exit(nullptr);
}

DWORD GetCurrentThreadId()
{
    PENDING("GetCurrentThreadId");
    return 0;
}

DWORD TlsAlloc()
{
    PENDING("TlsAlloc");
    return TLS_OUT_OF_INDEXES;
}

LPVOID TlsGetValue(DWORD)
{
    PENDING("TlsGetValue");
    return nullptr;
}

BOOL TlsSetValue(DWORD, LPVOID)
{
    PENDING("TlsSetValue");
    return FALSE;
}

void RaiseException(DWORD, DWORD, DWORD, const ULONG_PTR*)
{
    PENDING("RaiseException");
}

HANDLE GetCurrentProcess()
{
    PENDING("GetCurrentProcess");
    return INVALID_HANDLE_VALUE;
}

BOOL GetProcessAffinityMask(HANDLE, DWORD_PTR*, DWORD_PTR*)
{
    PENDING("GetProcessAffinityMask");
    return FALSE;
}

BOOL SetProcessAffinityMask(HANDLE, DWORD_PTR)
{
    PENDING("SetProcessAffinityMask");
    return FALSE;
}
