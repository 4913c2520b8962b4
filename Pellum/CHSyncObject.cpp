/*
 * Provides the wait on a single handle, the sleeps and the monotonic-clock helpers for timed
 * condition waits. A wait first tries AcquireAtOnce under a short guard and only then takes a
 * reference and calls the object's own Acquire, which may block.
 */
#include "Pellum/CHSyncObject.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>
#include <sched.h>

CHSyncObject::~CHSyncObject() = default;

bool IsWaitableType(UInt32 type)
{
    return type == kHandleEvent || type == kHandleMutex || type == kHandleSemaphore || type == kHandleThread;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    {
        // A signalled object is taken at once, with no reference.
        StHandleInUse locked(handle, kHandleAnyType);
        if (!locked.Get())
            return WAIT_FAILED;
        if (IsWaitableType(locked.Get()->GetType()) && static_cast<CHSyncObject*>(locked.Get())->AcquireAtOnce())
            return WAIT_OBJECT_0;
    }
    // The guard has ended by now, as it must not be held while blocking or using the table. The
    // handle may have been closed in between, so it is looked up afresh.
    CHObject* object = AcquireHandle(handle);
    if (!object)
        return WAIT_FAILED;
    DWORD result = WAIT_FAILED;
    if (IsWaitableType(object->GetType()))
        result = static_cast<CHSyncObject*>(object)->Acquire(milliseconds);
    object->Release();
    return result;
}

void Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

DWORD SleepEx(DWORD milliseconds, BOOL)
{
    if (milliseconds == 0) {
        sched_yield();
        return 0;
    }
    // Split into seconds so large values do not overflow; INFINITE never ends.
    for (;;) {
        timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
        timespec left{};
        // A signal can end nanosleep early; sleeping on for the remainder keeps the full duration.
        while (nanosleep(&delay, &left) != 0 && errno == EINTR)
            delay = left;
        if (milliseconds != INFINITE)
            return 0;
    }
}

timespec DeadlineAfter(DWORD milliseconds)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // May exceed one second, and the excess is carried below: 0.9 s plus 1250 ms gives
    // 1,150,000,000 ns, so tv_sec grows by 1 + 1 and tv_nsec is 150,000,000.
    long long nanoseconds = now.tv_nsec + static_cast<long long>(milliseconds % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(milliseconds / 1000) + static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    return deadline;
}

int InitMonotonicCondition(pthread_cond_t* condition)
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    int result = pthread_cond_init(condition, &attributes);
    pthread_condattr_destroy(&attributes);
    return result;
}
