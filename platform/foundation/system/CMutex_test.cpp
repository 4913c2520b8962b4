/*
 * Exercises both kinds of CMutex from one thread and from several: entering again, refusal,
 * hand-over, exclusion and the misuse reports of debug builds. Several tests ask a second thread
 * whether the lock is free, because a recursive lock lets its own holder in again. The contention
 * tests raise a plain shared counter under the lock, so holders that overlap can show up as a
 * total that is too low.
 */
#include "platform/foundation/system/CMutex.h"

#include "platform/foundation/system/CDebugLog.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Joining before the return lets result be a plain bool. A lock that was taken is given back on
// the same thread, so the mutex is left as it was found.
bool TryLockFromOtherThread(CMutex& mutex)
{
    bool result = false;
    std::thread([&] {
        result = mutex.TryLock();
        if (result)
            mutex.Unlock();
    }).join();
    return result;
}

TEST(CMutex, RecursiveLockIsHeldUntilTheLastUnlock)
{
    CMutex mutex(kMutexRecursive, true);
    mutex.Lock();
    mutex.Lock();
    // A successful TryLock by the holder adds a third level, so three Unlock calls are needed
    // below.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.IsLocked());
    EXPECT_FALSE(TryLockFromOtherThread(mutex));

    std::atomic<bool> acquired{false};
    std::atomic<pid_t> waiterId{0};
    std::thread waiter([&] {
        waiterId = gettid();
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    mutex.Unlock();
    mutex.Unlock();
    // Two of the three levels are gone and the depth is 1, so the word is still held and the
    // waiter cannot get past Lock.
    EXPECT_TRUE(ry::test::WaitUntilBlocked(waiterId));
    EXPECT_FALSE(acquired.load());
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(acquired.load());
    EXPECT_FALSE(mutex.IsLocked());
}

TEST(CMutex, UnlockOfAFreeRecursiveLockChangesNothing)
{
    CMutex mutex;
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsLocked());
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
    mutex.Lock();
    mutex.Unlock();
    // The Unlock before this one took the depth from 1 to 0; this one finds the lock free and
    // returns early.
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsLocked());
}

TEST(CMutex, DisabledAndUnknownKindsDoNothing)
{
    CMutex disabled(kMutexRecursive, false);
    disabled.Lock();
    EXPECT_FALSE(disabled.TryLock());
    EXPECT_FALSE(disabled.IsLocked());
    disabled.Unlock();
    // 7 matches neither kind, so each call falls through to its early return.
    CMutex unknown(7, true);
    unknown.Lock();
    EXPECT_FALSE(unknown.TryLock());
    EXPECT_FALSE(unknown.IsLocked());
}

TEST(CMutex, SpinLock)
{
    CMutex spin(kMutexSpin, true);
    EXPECT_TRUE(spin.TryLock());
    EXPECT_TRUE(spin.IsLocked());
    // Unlike the recursive kind, a spin lock refuses its own holder too.
    EXPECT_FALSE(spin.TryLock());
    EXPECT_FALSE(TryLockFromOtherThread(spin));
    spin.Unlock();
    EXPECT_FALSE(spin.IsLocked());
    EXPECT_TRUE(TryLockFromOtherThread(spin));
}

TEST(CMutex, BothKindsExcludeOtherThreads)
{
    for (SInt32 kind : {kMutexSpin, kMutexRecursive}) {
        SCOPED_TRACE(kind);
        CMutex mutex(kind, true);
        long counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 2000; ++i) {
                    StMutexLock lock(&mutex);
                    // Reading and writing in separate steps, with a yield between them in rounds
                    // 0, 500, 1000 and 1500, gives a second holder room to lose an increment. Four
                    // threads of 2000 rounds must reach 8000.
                    long seen = counter;
                    if (i % 500 == 0)
                        std::this_thread::yield();
                    counter = seen + 1;
                }
            });
        }
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(counter, 8000);
    }
}

// Holders that re-enter and sometimes sleep while holding send the waiters
// into the kernel; every hand-over must still wake one of them, and the
// depth must belong to one holder at a time.
TEST(CMutex, RecursiveLockHandsOverBetweenSleepingWaiters)
{
    CMutex mutex(kMutexRecursive, true);
    long counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                StMutexLock outer(&mutex);
                StMutexLock inner(&mutex);
                // fetch_add returns the earlier value, so anything but 0 means another thread is
                // inside as well.
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                // Adding t shifts the sleeps so that threads pause in different rounds: thread 0
                // at i = 0, 50 and so on, thread 3 at i = 47, 97 and so on.
                if ((i + t) % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++counter;
                EXPECT_TRUE(mutex.TryLock());
                mutex.Unlock();
                // Leaves the count while both guards still hold the lock; done after their
                // release, the next holder could see a false overlap.
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(counter, 8 * 300);
    EXPECT_FALSE(mutex.IsLocked());
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
}

TEST(CMutex, ScopedLock)
{
    CMutex mutex;
    {
        StMutexLock lock(&mutex);
        EXPECT_TRUE(mutex.IsLocked());
        EXPECT_FALSE(TryLockFromOtherThread(mutex));
    }
    EXPECT_FALSE(mutex.IsLocked());
    // A guard on null skips both Lock and Unlock.
    StMutexLock none(static_cast<CMutex*>(nullptr));
}

TEST(CMutex, DestroyingAHeldLockWakesNothing)
{
    auto* mutex = new CMutex(kMutexRecursive, true);
    mutex->Lock();
    EXPECT_TRUE(mutex->IsLocked());
    // The destructor does not unlock, so the test passes if the delete simply returns.
    delete mutex;
}

#ifndef NDEBUG
TEST(CMutex, DebugBuildsReportUnlockByAnotherThreadAsAnAssertion)
{
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    CMutex mutex;
    mutex.Lock();
    // The report does not stop the release: the depth goes from 1 to 0, which leaves the mutex
    // free for the Lock further down.
    std::thread([&] { mutex.Unlock(); }).join();
    CMutex spin(kMutexSpin);
    spin.Lock();
    std::thread([&] { spin.Unlock(); }).join();
    std::string report = testing::internal::GetCapturedStderr();
    CDebugLog::GetInstance()->SetOutputs(0);
    EXPECT_NE(report.find(" E: CMutex.cpp, "), std::string::npos) << report;
    EXPECT_NE(report.find("CMutex: recursive lock unlocked by a thread that does not hold it\n"), std::string::npos) << report;
    EXPECT_NE(report.find("CMutex: spin lock unlocked by a thread that does not hold it\n"), std::string::npos) << report;
    // The holder's own unlocks are not reported.
    testing::internal::CaptureStderr();
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    mutex.Lock();
    mutex.Unlock();
    spin.Lock();
    spin.Unlock();
    CDebugLog::GetInstance()->SetOutputs(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
#endif

} // namespace
