#include "platform/foundation/system/CMutex.h"

#include "platform/foundation/system/TAssert.h"

#include <cerrno>
#include <unistd.h>

namespace {

#ifndef NDEBUG
void ReportMisuse(const char* what)
{
    TAssert::LogMessage(__FILE__, __LINE__, "CMutex: %s", what);
}
#endif

} // namespace

pid_t CurrentThreadId()
{
    thread_local pid_t id = gettid();
    return id;
}

CMutex::CMutex(SInt32 kind, bool enabled) : fEnabled(enabled), fKind(kind)
{
    if (fKind == kMutexRecursive && fEnabled) {
        pthread_mutex_init(&fInner, nullptr);
        pthread_cond_init(&fRelease, nullptr);
    }
}

CMutex::~CMutex()
{
    if (fKind == kMutexRecursive && fEnabled) {
        pthread_cond_destroy(&fRelease);
        pthread_mutex_destroy(&fInner);
    }
}

void CMutex::LockInner()
{
    if (fSpinCount) {
        for (UInt32 i = 0; i < fSpinCount; ++i)
            if (pthread_mutex_trylock(&fInner) != EBUSY)
                return;
    }
    pthread_mutex_lock(&fInner);
}

void CMutex::Lock()
{
    if (fKind == kMutexSpin) {
#ifndef NDEBUG
        if (fSpinHolder.load(std::memory_order_relaxed) == CurrentThreadId())
            ReportMisuse("spin lock locked again by its holder");
#endif
        UInt32 expected = 0;
        while (!fSpinWord.compare_exchange_strong(expected, 1, std::memory_order_seq_cst)) {
            expected = 0;
            usleep(300);
        }
#ifndef NDEBUG
        fSpinHolder.store(CurrentThreadId(), std::memory_order_relaxed);
#endif
        return;
    }
    if (fKind != kMutexRecursive || !fEnabled)
        return;
    pid_t self = CurrentThreadId();
    LockInner();
    if (fOwner.load(std::memory_order_relaxed) == self) {
        ++fDepth;
    } else {
        while (fDepth != 0)
            pthread_cond_wait(&fRelease, &fInner);
        fOwner.store(self, std::memory_order_relaxed);
        fDepth = 1;
    }
    fLocked.store(true, std::memory_order_release);
    pthread_mutex_unlock(&fInner);
}

void CMutex::Unlock()
{
    if (fKind == kMutexSpin) {
#ifndef NDEBUG
        if (fSpinWord.load() && fSpinHolder.load(std::memory_order_relaxed) != CurrentThreadId())
            ReportMisuse("spin lock unlocked by a thread that does not hold it");
        fSpinHolder.store(0, std::memory_order_relaxed);
#endif
        fSpinWord.fetch_and(~UInt32(1), std::memory_order_seq_cst);
        return;
    }
    if (fKind != kMutexRecursive || !fEnabled)
        return;
    if (!fLocked.load(std::memory_order_acquire))
        return;
#ifndef NDEBUG
    if (fOwner.load(std::memory_order_relaxed) != CurrentThreadId())
        ReportMisuse("recursive lock unlocked by a thread that does not hold it");
#endif
    pthread_mutex_lock(&fInner);
    if (fDepth != 0 && --fDepth == 0) {
        fOwner.store(0, std::memory_order_relaxed);
        fLocked.store(false, std::memory_order_release);
        pthread_cond_signal(&fRelease);
    }
    pthread_mutex_unlock(&fInner);
}

bool CMutex::TryLock()
{
    if (fKind == kMutexSpin) {
        UInt32 expected = 0;
        if (!fSpinWord.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
            return false;
#ifndef NDEBUG
        fSpinHolder.store(CurrentThreadId(), std::memory_order_relaxed);
#endif
        return true;
    }
    if (fKind != kMutexRecursive || !fEnabled)
        return false;
    pid_t self = CurrentThreadId();
    bool taken = false;
    LockInner();
    if (fOwner.load(std::memory_order_relaxed) == self) {
        ++fDepth;
        taken = true;
    } else if (fDepth == 0) {
        fOwner.store(self, std::memory_order_relaxed);
        fDepth = 1;
        taken = true;
    }
    if (taken)
        fLocked.store(true, std::memory_order_release);
    pthread_mutex_unlock(&fInner);
    return taken;
}

bool CMutex::IsLocked() const
{
    if (fKind == kMutexSpin)
        return fSpinWord.load(std::memory_order_seq_cst) != 0;
    if (fKind == kMutexRecursive)
        return fEnabled && fOwner.load(std::memory_order_acquire) != 0;
    return false;
}

StMutexLock::StMutexLock(CMutex* mutex) : fMutex(mutex)
{
    if (fMutex)
        fMutex->Lock();
}

StMutexLock::~StMutexLock()
{
    if (fMutex)
        fMutex->Unlock();
}
