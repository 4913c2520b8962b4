#include "Pellum/CHEvent.h"

#include <cerrno>

CHEvent::CHEvent(const CString& name, bool manualReset, bool signalled)
    : CHSyncObject(kHandleEvent, name), fManualReset(manualReset), fSignalled(signalled)
{
    pthread_mutex_init(&fMutex, nullptr);
    InitMonotonicCondition(&fCondition);
}

CHEvent::~CHEvent()
{
    pthread_cond_destroy(&fCondition);
    pthread_mutex_destroy(&fMutex);
}

void CHEvent::Set()
{
    pthread_mutex_lock(&fMutex);
    if (!fSignalled) {
        fSignalled = true;
        if (fManualReset)
            pthread_cond_broadcast(&fCondition);
        else
            pthread_cond_signal(&fCondition);
    }
    pthread_mutex_unlock(&fMutex);
}

void CHEvent::Reset()
{
    pthread_mutex_lock(&fMutex);
    fSignalled = false;
    pthread_mutex_unlock(&fMutex);
}

bool CHEvent::TryConsume()
{
    pthread_mutex_lock(&fMutex);
    bool was = fSignalled;
    if (was && !fManualReset)
        fSignalled = false;
    pthread_mutex_unlock(&fMutex);
    return was;
}

void CHEvent::Wait()
{
    pthread_mutex_lock(&fMutex);
    while (!fSignalled)
        pthread_cond_wait(&fCondition, &fMutex);
    if (!fManualReset)
        fSignalled = false;
    pthread_mutex_unlock(&fMutex);
}

bool CHEvent::TimedWait(DWORD milliseconds)
{
    timespec deadline = DeadlineAfter(milliseconds);
    pthread_mutex_lock(&fMutex);
    while (!fSignalled) {
        if (pthread_cond_timedwait(&fCondition, &fMutex, &deadline) == ETIMEDOUT && !fSignalled) {
            pthread_mutex_unlock(&fMutex);
            return false;
        }
    }
    if (!fManualReset)
        fSignalled = false;
    pthread_mutex_unlock(&fMutex);
    return true;
}

DWORD CHEvent::Acquire(DWORD milliseconds)
{
    if (TryConsume())
        return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
        Wait();
        return WAIT_OBJECT_0;
    }
    if (milliseconds == 0)
        return WAIT_TIMEOUT;
    return TimedWait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

namespace {

HANDLE CreateNamedEvent(const CString& text, BOOL manualReset, BOOL initialState)
{
    CHObject* object = OpenOrCreateNamed(kHandleEvent, text, [&]() -> CHObject* {
        return new CHEvent(text, manualReset != 0, initialState != 0);
    });
    return object->GetHandle();
}

} // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateNamedEvent(HandleNameFromUTF16(name), manualReset, initialState);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateNamedEvent(HandleNameFromBytes(name), manualReset, initialState);
}

BOOL SetEvent(HANDLE handle)
{
    if (THandleRef<CHEvent> event{handle, kHandleEvent})
        event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle)
{
    if (THandleRef<CHEvent> event{handle, kHandleEvent})
        event->Reset();
    return TRUE;
}
