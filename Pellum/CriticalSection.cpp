#include "Pellum/CriticalSection.h"

#include <pthread.h>

#include <cstring>
#include <new>

namespace {

// The section's lock: a recursive pthread mutex, so the owner may enter again
// and must leave once per entry.
struct SectionLock {
    pthread_mutex_t mutex;

    SectionLock()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    ~SectionLock() { pthread_mutex_destroy(&mutex); }
};

SectionLock* LockOf(LPCRITICAL_SECTION section)
{
    return section ? static_cast<SectionLock*>(section->LockSemaphore) : nullptr;
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section)
        return;
    std::memset(section, 0, sizeof(*section));
    section->LockSemaphore = new (std::nothrow) SectionLock;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (SectionLock* lock = LockOf(section))
        pthread_mutex_lock(&lock->mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    SectionLock* lock = LockOf(section);
    if (!lock)
        return FALSE;
    return pthread_mutex_trylock(&lock->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (SectionLock* lock = LockOf(section))
        pthread_mutex_unlock(&lock->mutex);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section)
        return;
    delete LockOf(section);
    std::memset(section, 0, sizeof(*section));
}
