/*
 * Gives the semaphore, wait, close and sleep calls bodies that run PENDING and then answer
 * failure: null, FALSE or WAIT_FAILED. Sleep has no result to return.
 */
#include "Pellum/Win32Sync.h"

#include "platform/foundation/system/Pending.h"

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCSTR)
{
    PENDING("CreateSemaphoreA");
    return nullptr;
}

BOOL ReleaseSemaphore(HANDLE, LONG, LONG*)
{
    PENDING("ReleaseSemaphore");
    return FALSE;
}

DWORD WaitForSingleObject(HANDLE, DWORD)
{
    PENDING("WaitForSingleObject");
    return WAIT_FAILED;
}

BOOL CloseHandle(HANDLE)
{
    PENDING("CloseHandle");
    return FALSE;
}

void Sleep(DWORD)
{
    PENDING("Sleep");
}
