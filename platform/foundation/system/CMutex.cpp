/*
 * Provides mutual exclusion in two forms, chosen by fKind at construction. The spin form polls one
 * atomic word with short sleeps; the recursive form joins a three-state futex word to an owner id
 * and a depth, so that its holder can enter again. Lock, TryLock and Unlock keep the owner and
 * depth and leave the word to TakeWord, TryTakeWord and GiveWord. The owner is stored after the
 * word is taken and cleared before it is given back, so a release cannot wipe out the next
 * holder's id.
 */
#include "platform/foundation/system/CMutex.h"

#include "platform/foundation/system/TAssert.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#ifndef NDEBUG
void ReportMisuse(const char* what)
{
    TAssert::LogMessage(__FILE__, __LINE__, "CMutex: %s", what);
}
#endif

} // namespace

CMutex::CMutex(SInt32 kind, bool enabled) : fEnabled(enabled), fKind(kind) {}

CMutex::~CMutex() = default;

namespace {

// The kernel sleeps only if the word still equals expected, so a release just before the call is
// not missed. It may also return early, for instance on a signal; the result is ignored because
// TakeWord tries its exchange again.
void FutexWait(std::atomic<UInt32>* word, UInt32 expected)
{
    syscall(SYS_futex, reinterpret_cast<UInt32*>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeOne(std::atomic<UInt32>* word)
{
    syscall(SYS_futex, reinterpret_cast<UInt32*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Rounds of watching a held word before sleeping: a section held for a few
// hundred cycles is usually free again before a sleep would even start.
constexpr int kSpinRounds = 100;

} // namespace

bool CMutex::TryTakeWord()
{
    UInt32 expected = 0;
    return fWord.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

// Spins briefly, then sleeps. With one waiter: the word is 1, the waiter swaps in 2 and sleeps;
// the holder swaps in 0, sees 2 and wakes it; the waiter swaps in 2, sees 0 and holds the lock.
void CMutex::TakeWord()
{
    if (TryTakeWord())
        return;
    for (int i = 0; i < kSpinRounds; ++i) {
        CpuRelax();
        UInt32 seen = fWord.load(std::memory_order_relaxed);
        if (seen == 0 && TryTakeWord())
            return;
        if (seen == 2)
            break; // others already sleep: join them
    }
    // Marking the word 2 makes the holder's release wake one sleeper; whoever
    // takes it this way keeps the mark, since others may still be asleep.
    while (fWord.exchange(2, std::memory_order_acquire) != 0)
        FutexWait(&fWord, 2);
}

void CMutex::GiveWord()
{
    // The woken thread is not handed the lock: it must win the exchange in TakeWord, and a
    // newcomer may get there first.
    if (fWord.exchange(0, std::memory_order_release) == 2)
        FutexWakeOne(&fWord);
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
            // A failed exchange stores the value it saw, 1, in expected. Without this reset the
            // next try would match a held word and succeed.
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
    // Only the holder can find its own id here: it stores it and clears it.
    if (fOwner.load(std::memory_order_relaxed) == self) {
        ++fDepth;
        return;
    }
    TakeWord();
    fOwner.store(self, std::memory_order_relaxed);
    fDepth = 1;
    fLocked.store(true, std::memory_order_release);
}

void CMutex::Unlock()
{
    if (fKind == kMutexSpin) {
#ifndef NDEBUG
        if (fSpinWord.load() && fSpinHolder.load(std::memory_order_relaxed) != CurrentThreadId())
            ReportMisuse("spin lock unlocked by a thread that does not hold it");
        // Cleared before the word, as afterwards another thread may already have stored its own
        // id.
        fSpinHolder.store(0, std::memory_order_relaxed);
#endif
        fSpinWord.fetch_and(~UInt32(1), std::memory_order_seq_cst);
        return;
    }
    if (fKind != kMutexRecursive || !fEnabled)
        return;
    // Unlocking a free lock ends here, before the owner check and the depth.
    if (!fLocked.load(std::memory_order_acquire))
        return;
#ifndef NDEBUG
    if (fOwner.load(std::memory_order_relaxed) != CurrentThreadId())
        ReportMisuse("recursive lock unlocked by a thread that does not hold it");
#endif
    // Two Lock calls make the depth 2: the first Unlock leaves 1 and keeps the word, the second
    // reaches 0 and gives it back.
    if (fDepth != 0 && --fDepth == 0) {
        fOwner.store(0, std::memory_order_relaxed);
        fLocked.store(false, std::memory_order_relaxed);
        GiveWord();
    }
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
    // Lock returns quietly in this case; here the answer is false, as nothing was taken.
    if (fKind != kMutexRecursive || !fEnabled)
        return false;
    pid_t self = CurrentThreadId();
    if (fOwner.load(std::memory_order_relaxed) == self) {
        ++fDepth;
        return true;
    }
    if (!TryTakeWord())
        return false;
    fOwner.store(self, std::memory_order_relaxed);
    fDepth = 1;
    fLocked.store(true, std::memory_order_release);
    return true;
}

bool CMutex::IsLocked() const
{
    // The answer covers a hold by any thread and may be out of date once returned.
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
