/*
 * Wraps a recursive pthread mutex as a waitable handle object, leaving ownership and lock counting
 * to pthread. Acquire picks between an endless lock, a single try and a wait with a deadline, and
 * the Win32 functions create and release by handle.
 */
#include "Pellum/CHMutex.h"

CHMutex::CHMutex(const CString& name) : CHSyncObject(kHandleMutex, name)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Lets the owner lock again without blocking; two locks need two unlocks before another thread
    // gets in.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&fMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CHMutex::~CHMutex()
{
    pthread_mutex_destroy(&fMutex);
}

void CHMutex::Lock()
{
    pthread_mutex_lock(&fMutex);
}

bool CHMutex::TryLock(DWORD milliseconds)
{
    if (milliseconds == 0)
        return pthread_mutex_trylock(&fMutex) == 0;
    // Sleeps until the owner lets go or the deadline passes, instead of polling.
    timespec deadline = DeadlineAfter(milliseconds);
    // The deadline is an absolute time on the monotonic clock, so changes to the wall clock
    // neither shorten nor lengthen the wait.
    return pthread_mutex_clocklock(&fMutex, CLOCK_MONOTONIC, &deadline) == 0;
}

bool CHMutex::Unlock()
{
    // A recursive pthread mutex refuses an unlock by a thread that does not own it.
    return pthread_mutex_unlock(&fMutex) == 0;
}

DWORD CHMutex::Acquire(DWORD milliseconds)
{
    // INFINITE is caught first, since TryLock would treat it as a number of milliseconds.
    if (milliseconds == INFINITE) {
        Lock();
        return WAIT_OBJECT_0;
    }
    return TryLock(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

namespace {

HANDLE CreateNamedMutex(const CString& text, BOOL initialOwner)
{
    CHObject* object = OpenOrCreateNamed(kHandleMutex, text, [&]() -> CHObject* {
        auto* mutex = new CHMutex(text);
        // Runs only for a newly made mutex, which then belongs to the creating thread.
        if (initialOwner)
            mutex->Lock();
        return mutex;
    });
    return object->GetHandle();
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    return CreateNamedMutex(HandleNameFromUTF16(name), initialOwner);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    return CreateNamedMutex(HandleNameFromBytes(name), initialOwner);
}

BOOL ReleaseMutex(HANDLE handle)
{
    if (!handle)
        return TRUE;
    THandleRef<CHMutex> mutex(handle, kHandleMutex);
    if (!mutex)
        return FALSE;
    mutex->Unlock();
    return TRUE;
}
