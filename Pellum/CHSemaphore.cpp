/*
 * Implements the counting semaphore on a pthread mutex and condition, with the create and release
 * calls around it. Waits reach it through Acquire, which picks the unlimited or the timed wait;
 * both take one unit under the mutex. It keeps the default AcquireAtOnce, since testing the count
 * needs the lock.
 */
#include "Pellum/CHSemaphore.h"

#include <cerrno>

CHSemaphore::CHSemaphore(const CString& name, LONG initialCount, LONG maximumCount)
    : CHSyncObject(kHandleSemaphore, name), fCount(initialCount), fMaximum(maximumCount)
{
    bool mutexMade = pthread_mutex_init(&fMutex, nullptr) == 0;
    bool conditionMade = InitMonotonicCondition(&fCondition) == 0;
    fValid = mutexMade && conditionMade;
    if (!fValid) {
        // Undoes whichever half was made, because the destructor skips both when fValid is false.
        if (mutexMade)
            pthread_mutex_destroy(&fMutex);
        if (conditionMade)
            pthread_cond_destroy(&fCondition);
    }
}

CHSemaphore::~CHSemaphore()
{
    if (fValid) {
        pthread_cond_destroy(&fCondition);
        pthread_mutex_destroy(&fMutex);
        fValid = false;
    }
}

bool CHSemaphore::ReleaseUnits(LONG count, LONG* previous)
{
    if (!fValid || count < 1 || pthread_mutex_lock(&fMutex) != 0)
        return false;
    // Reports the count before the release, even when nothing is added: count 1, maximum 2,
    // release 2 gives previous 1 and leaves 1.
    if (previous)
        *previous = fCount;
    // Summed wide, so a large release cannot overflow the count.
    if (static_cast<long long>(fCount) + count <= fMaximum)
        fCount += count;
    pthread_mutex_unlock(&fMutex);
    // Wakes all waiters since one release may add several units; each tests the count again, and
    // those that find none go back to waiting.
    pthread_cond_broadcast(&fCondition);
    return true;
}

bool CHSemaphore::Wait()
{
    if (!fValid)
        return false;
    pthread_mutex_lock(&fMutex);
    while (fCount <= 0)
        pthread_cond_wait(&fCondition, &fMutex);
    --fCount;
    pthread_mutex_unlock(&fMutex);
    return true;
}

bool CHSemaphore::TimedWait(DWORD milliseconds)
{
    if (!fValid)
        return false;
    // Fixed once before the loop, so a wakeup that yields no unit does not lengthen the wait.
    timespec deadline = DeadlineAfter(milliseconds);
    pthread_mutex_lock(&fMutex);
    while (fCount <= 0 && milliseconds != 0) { // zero only looks
        if (pthread_cond_timedwait(&fCondition, &fMutex, &deadline) == ETIMEDOUT)
            break;
    }
    // Tested again after a timeout too, so a unit released just at the deadline is still taken.
    bool taken = fCount > 0;
    if (taken)
        --fCount;
    pthread_mutex_unlock(&fMutex);
    return taken;
}

DWORD CHSemaphore::Acquire(DWORD milliseconds)
{
    bool taken = milliseconds == INFINITE ? Wait() : TimedWait(milliseconds);
    return taken ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

namespace {

HANDLE CreateNamedSemaphore(const CString& text, LONG initialCount, LONG maximumCount)
{
    CHObject* object = OpenOrCreateNamed(kHandleSemaphore, text, [&]() -> CHObject* {
        auto* semaphore = new CHSemaphore(text, initialCount, maximumCount);
        if (semaphore->IsValid())
            return semaphore;
        // Drops the only reference, which destroys the half-made semaphore and removes it from the
        // table.
        semaphore->Release();
        return nullptr;
    });
    return object ? object->GetHandle() : nullptr;
}

} // namespace

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    return CreateNamedSemaphore(HandleNameFromUTF16(name), initialCount, maximumCount);
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name)
{
    return CreateNamedSemaphore(HandleNameFromBytes(name), initialCount, maximumCount);
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount)
{
    THandleRef<CHSemaphore> semaphore(handle, kHandleSemaphore);
    return semaphore && semaphore->ReleaseUnits(releaseCount, previousCount) ? TRUE : FALSE;
}
