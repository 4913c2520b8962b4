/*
 * Drives the Win32-style wait, event, semaphore, mutex and sleep calls from real threads and
 * checks what they answer. Where a test needs a thread that is already asleep, that thread's
 * kernel id sits in an atomic and the waking side holds back until ry::test::WaitUntilBlocked has
 * seen it blocked, so the wake-up itself is tested. Elapsed time is compared only with a lower
 * bound, since a loaded machine can stretch a sleep.
 */
#include "Pellum/Win32Sync.h"

#include "platform/foundation/system/Clock.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The difference is unsigned, so `since` must be an earlier reading: a later one would wrap to a
// huge value and satisfy the lower-bound checks.
UInt64 ElapsedMs(UInt64 since)
{
    return GetMilliseconds() - since;
}

// Times the calling thread has slept in the kernel (voluntary context
// switches); a yield or a preemption does not count.
long SleepsSoFar()
{
    rusage usage{};
    // RUSAGE_THREAD limits the count to the calling thread; sleeps of helper threads would
    // otherwise spoil the comparison.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// True when `call` returns without sleeping in the kernel in one of a few
// tries: a call that blocks sleeps in every try, while a try that slept for
// another reason (a page fault on a loaded machine) is tried again.
template <class Call>
bool ReturnsWithoutSleeping(Call call)
{
    // The call may run up to five times, so it must be repeatable without changing the answer.
    for (int i = 0; i < 5; ++i) {
        const long before = SleepsSoFar();
        call();
        if (SleepsSoFar() == before)
            return true;
    }
    return false;
}

// A handle closed at the end of the test.
struct Handle {
    // Takes over the handle. A copy would close the same value twice, so pass `value` around and
    // not the struct.
    explicit Handle(HANDLE h) : value(h) {}
    ~Handle()
    {
        if (value)
            CloseHandle(value);
    }
    HANDLE value;
};

TEST(Waits, NonWaitableValuesFailAtOnce)
{
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // Created with a free unit, so a wait that still reached the closed semaphore would succeed
    // and be told apart from WAIT_FAILED.
    HANDLE stale = CreateSemaphoreA(nullptr, 1, 1, nullptr);
    CloseHandle(stale);
    // Null, the invalid value, a closed handle and the address of something that is no handle
    // object at all. With INFINITE, a value mistaken for an unsignalled object would hang the test
    // instead of timing out.
    for (HANDLE h : {HANDLE(nullptr), INVALID_HANDLE_VALUE, stale, HANDLE(&event)})
        EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_FAILED);
}

TEST(Events, AutoResetReleasesOneWaitPerSet)
{
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event.value));
    EXPECT_TRUE(SetEvent(event.value)); // already set: no second unit
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);
    // A wait with a real time-out must find the event just as empty as the poll before it did.
    EXPECT_EQ(WaitForSingleObject(event.value, 30), WAIT_TIMEOUT);
}

// Threads that each wait once on a handle and count who got through.
struct Waiters {
    // Returns once the threads have been checked for being blocked, so the handle must start
    // unsignalled. The threads hold `this`, so the object must stay in place, and Join must run
    // before it is destroyed, because destroying a joinable std::thread ends the process.
    Waiters(int count, HANDLE handle, DWORD timeout)
    {
        // Sized before the first thread starts: each thread writes its own element, and growing
        // the container later would race with those writes.
        ids.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this, handle, timeout, i] {
                // Published before the wait, since the constructor needs the id to look the thread
                // up.
                ids[size_t(i)] = gettid();
                if (WaitForSingleObject(handle, timeout) == WAIT_OBJECT_0)
                    ++passed;
            });
        for (const auto& id : ids)
            EXPECT_TRUE(ry::test::WaitUntilBlocked(id));
    }
    // Joins before reading, so the count is final. Call it once only: joining a thread a second
    // time throws.
    int Join()
    {
        for (auto& thread : threads)
            thread.join();
        return passed.load();
    }
    std::atomic<int> passed{0};
    // A deque can be resized with atomics in it; a vector would need to move them, which atomics
    // do not allow.
    std::deque<std::atomic<pid_t>> ids;
    std::vector<std::thread> threads;
};

TEST(Events, ManualResetReleasesEveryWaiterUntilReset)
{
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    Waiters waiters(4, event.value, INFINITE);
    EXPECT_EQ(waiters.passed.load(), 0);
    SetEvent(event.value);
    EXPECT_EQ(waiters.Join(), 4);
    // Two waits in a row succeed because a wait does not use up a manual-reset event; only the
    // reset ends the signal.
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event.value));
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);
}

TEST(Events, AutoResetSetWakesOnlyOneOfSeveralWaiters)
{
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // The time-out has to be finite: a single set releases one thread, and the other two could
    // never be joined if they waited for ever.
    Waiters waiters(3, event.value, 300);
    SetEvent(event.value);
    EXPECT_EQ(waiters.Join(), 1); // the others time out
    // The released waiter consumed the set, so nothing is left for a later wait.
    EXPECT_EQ(WaitForSingleObject(event.value, 0), WAIT_TIMEOUT);
}

// Round trips through pairs of auto-reset events, four pairs at once, all
// started by one manual-reset event: a set that races a waiter going to
// sleep is never lost (a lost one would hang the test).
TEST(Events, RoundTripsBetweenThreadsLoseNoSet)
{
    constexpr int kRounds = 20000;
    // Manual-reset, because one set must let all eight threads through; an auto-reset event would
    // release a single one.
    Handle go(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    std::vector<std::thread> threads;
    std::vector<HANDLE> events;
    std::atomic<int> answered{0};
    for (int pair = 0; pair < 4; ++pair) {
        HANDLE ping = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        HANDLE pong = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        events.push_back(ping);
        events.push_back(pong);
        // `ping` and `pong` are copied because they end with each loop pass, while `go` and
        // `answered` outlive the threads, which are joined below.
        threads.emplace_back([&, ping, pong] {
            WaitForSingleObject(go.value, INFINITE);
            for (int i = 0; i < kRounds; ++i) {
                WaitForSingleObject(ping, INFINITE);
                SetEvent(pong);
            }
        });
        threads.emplace_back([&, ping, pong] {
            WaitForSingleObject(go.value, INFINITE);
            for (int i = 0; i < kRounds; ++i) {
                // The next ping is set only after the pong for the last one has arrived. Each
                // event thus has at most one set outstanding, and two sets never merge into one.
                SetEvent(ping);
                if (WaitForSingleObject(pong, INFINITE) == WAIT_OBJECT_0)
                    answered.fetch_add(1);
            }
        });
    }
    SetEvent(go.value);
    for (auto& thread : threads)
        thread.join();
    // Four pairs of 20000 rounds give 80000 answers.
    EXPECT_EQ(answered.load(), 4 * kRounds);
    for (HANDLE event : events) {
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT); // every set was consumed
        CloseHandle(event);
    }
}

TEST(Events, TimedWaitLastsUntilTheDeadlineOrTheSet)
{
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    UInt64 start = GetMilliseconds();
    EXPECT_EQ(WaitForSingleObject(event.value, 50), WAIT_TIMEOUT);
    EXPECT_GE(ElapsedMs(start), 50u);
    const std::atomic<pid_t> mainThread{gettid()};
    // Sets the event only after the main thread is seen blocked. The 5000 ms below merely bound
    // the test if the wake-up fails.
    auto setter = std::async(std::launch::async, [&] {
        EXPECT_TRUE(ry::test::WaitUntilBlocked(mainThread));
        SetEvent(event.value);
    });
    EXPECT_EQ(WaitForSingleObject(event.value, 5000), WAIT_OBJECT_0);
    setter.get();
}

TEST(Events, SetAndResetAnswerTrueForEveryHandle)
{
    // Starts with count 0 and room for one unit, so a SetEvent that wrongly acted on a semaphore
    // would show up in the last wait.
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 1, nullptr));
    for (HANDLE h : {HANDLE(nullptr), INVALID_HANDLE_VALUE, semaphore.value}) {
        EXPECT_TRUE(SetEvent(h));
        EXPECT_TRUE(ResetEvent(h));
    }
    EXPECT_EQ(WaitForSingleObject(semaphore.value, 0), WAIT_TIMEOUT); // left alone
}

TEST(Events, ClosingWhileAnotherThreadWaitsKeepsTheEventAlive)
{
    // A plain HANDLE, because the close happens in the middle of the test and a Handle would close
    // it again at the end.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<pid_t> waiterId{0};
    auto waiter = std::async(std::launch::async, [event, &waiterId] {
        waiterId = gettid();
        return WaitForSingleObject(event, 200);
    });
    EXPECT_TRUE(ry::test::WaitUntilBlocked(waiterId));
    EXPECT_TRUE(CloseHandle(event));
    // The waiter's own reference keeps the object (and the handle) until it returns.
    EXPECT_TRUE(SetEvent(event));
    // Once this returns, the waiter has left its wait and given up the last reference, which is
    // why the handle is no longer valid on the next line.
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
    EXPECT_FALSE(IsValidHandle(event));
}

TEST(Semaphores, ReleasePastTheMaximumSucceedsAndLeavesTheCount)
{
    // Deliberately unlike Windows: TRUE, count unchanged.
    Handle semaphore(CreateSemaphoreA(nullptr, 1, 1, nullptr));
    LONG previous = -1;
    // With count 1 of 1 a further unit would make 2, so the count stays 1 and `previous` reports
    // 1. One wait then succeeds, the next times out, and the final release starts from 0.
    EXPECT_TRUE(ReleaseSemaphore(semaphore.value, 1, &previous));
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(WaitForSingleObject(semaphore.value, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore.value, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(semaphore.value, 1, &previous));
    EXPECT_EQ(previous, 0);
}

TEST(Semaphores, ReleaseRefusesBadHandlesAndCounts)
{
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr));
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    EXPECT_FALSE(ReleaseSemaphore(nullptr, 1, nullptr));
    EXPECT_FALSE(ReleaseSemaphore(event.value, 1, nullptr));
    EXPECT_FALSE(ReleaseSemaphore(semaphore.value, 0, nullptr));
    EXPECT_FALSE(ReleaseSemaphore(semaphore.value, -5, nullptr));
    // From 0 this lands exactly on the maximum and is accepted in full; the refused calls before
    // it must have added nothing.
    EXPECT_TRUE(ReleaseSemaphore(semaphore.value, 0x7FFFFFFF, nullptr));
    LONG previous = 0;
    EXPECT_TRUE(ReleaseSemaphore(semaphore.value, 0x7FFFFFFF, &previous)); // would overflow: unchanged
    EXPECT_EQ(previous, 0x7FFFFFFF);
}

TEST(Semaphores, TimedWaitsFailAfterTheirTimeoutUnlessReleased)
{
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 10, nullptr));
    // A zero timeout answers at once: it never sleeps waiting for a release.
    DWORD polled = WAIT_OBJECT_0;
    // Repeating this is harmless: the count stays 0, so each try gives the same time-out.
    EXPECT_TRUE(ReturnsWithoutSleeping([&] { polled = WaitForSingleObject(semaphore.value, 0); }));
    EXPECT_EQ(polled, WAIT_TIMEOUT);
    UInt64 start = GetMilliseconds();
    EXPECT_EQ(WaitForSingleObject(semaphore.value, 100), WAIT_TIMEOUT);
    EXPECT_GE(ElapsedMs(start), 100u);
    const std::atomic<pid_t> mainThread{gettid()};
    auto releaser = std::async(std::launch::async, [&] {
        EXPECT_TRUE(ry::test::WaitUntilBlocked(mainThread));
        ReleaseSemaphore(semaphore.value, 1, nullptr);
    });
    // Released while it waits: the signalled result, not the timeout's.
    EXPECT_EQ(WaitForSingleObject(semaphore.value, 60000), WAIT_OBJECT_0);
    releaser.get();
}

TEST(Semaphores, ProducerAndConsumerHandOffEveryUnit)
{
    constexpr int kUnits = 100000;
    // The maximum must exceed the 100000 units that can pile up. A release past it adds nothing,
    // and the consumer would wait for ever for the missing unit.
    Handle semaphore(CreateSemaphoreA(nullptr, 0, 0x7FFFFFFF, nullptr));
    // Three ways of consuming: 0 polls in a busy loop, 50 may time out and try again, INFINITE
    // returns only with a unit. Only successes are counted, so time-outs do no harm.
    for (DWORD timeout : {DWORD(0), DWORD(50), INFINITE}) {
        SCOPED_TRACE(timeout);
        auto producer = std::async(std::launch::async, [&] {
            for (int i = 0; i < kUnits; ++i)
                ReleaseSemaphore(semaphore.value, 1, nullptr);
        });
        int taken = 0;
        while (taken < kUnits) {
            if (WaitForSingleObject(semaphore.value, timeout) == WAIT_OBJECT_0)
                ++taken;
        }
        // Ends this round's producer before the next one starts on the same semaphore.
        producer.get();
        EXPECT_EQ(WaitForSingleObject(semaphore.value, 0), WAIT_TIMEOUT); // nothing left over
    }
}

TEST(Semaphores, NamedSemaphoresAreShared)
{
    Handle first(CreateSemaphoreW(nullptr, 0, 5, u"Work"));
    // Cleared so that the error read below can only come from the second create.
    SetLastError(0);
    Handle second(CreateSemaphoreA(nullptr, 3, 9, "Work"));
    // The wide and the narrow name reach the same object. The second create's count of 3 is
    // ignored, so the wait below still finds 0 units. Each wrapper closes the shared value once,
    // one close per create.
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(first.value, 0), WAIT_TIMEOUT);
}

// Tells whether another thread could take the mutex. The owner cannot test this itself, as its own
// wait would recurse and succeed.
DWORD WaitOnOtherThread(HANDLE h, DWORD timeout)
{
    return std::async(std::launch::async, [h, timeout] {
        DWORD result = WaitForSingleObject(h, timeout);
        // Only the owning thread can let go, so the lock is given back here, before the thread
        // ends, and the mutex is left as it was found.
        if (result == WAIT_OBJECT_0)
            ReleaseMutex(h);
        return result;
    }).get();
}

TEST(Mutexes, InitialOwnerAndTheSecondCreate)
{
    SetLastError(0);
    HANDLE first = CreateMutexA(nullptr, TRUE, "Single");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    // Asks for initial ownership but gets none, because the mutex already exists; hence a single
    // release below frees it.
    HANDLE second = CreateMutexA(nullptr, TRUE, "Single");
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitOnOtherThread(first, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(first)); // one lock only: now free
    EXPECT_EQ(WaitOnOtherThread(first, 0), WAIT_OBJECT_0);
    CloseHandle(second);
    CloseHandle(first);
}

TEST(Mutexes, OwnerWaitsRecurseAndOthersTimeOut)
{
    // The lock depth goes to 2 with the two waits, stays 2 after the foreign release, drops to 1,
    // where others still time out, and reaches 0 with the last release.
    Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
    EXPECT_EQ(WaitForSingleObject(mutex.value, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex.value, 0), WAIT_OBJECT_0); // recursion
    UInt64 start = GetMilliseconds();
    EXPECT_EQ(WaitOnOtherThread(mutex.value, 50), WAIT_TIMEOUT);
    EXPECT_GE(ElapsedMs(start), 50u);
    // A release by a thread that does not own it changes nothing and is TRUE.
    EXPECT_TRUE(std::async(std::launch::async, [&] { return ReleaseMutex(mutex.value); }).get());
    EXPECT_TRUE(ReleaseMutex(mutex.value));
    EXPECT_EQ(WaitOnOtherThread(mutex.value, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex.value));
    EXPECT_EQ(WaitOnOtherThread(mutex.value, 0), WAIT_OBJECT_0);
}

TEST(Mutexes, TimedWaitSucceedsWhenTheOwnerLetsGo)
{
    Handle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    std::atomic<pid_t> waiterId{0};
    auto waiter = std::async(std::launch::async, [&] {
        waiterId = gettid();
        DWORD result = WaitForSingleObject(mutex.value, 5000);
        // Must run on the waiting thread, which owns the mutex after a successful wait.
        ReleaseMutex(mutex.value);
        return result;
    });
    EXPECT_TRUE(ry::test::WaitUntilBlocked(waiterId));
    ReleaseMutex(mutex.value);
    EXPECT_EQ(waiter.get(), WAIT_OBJECT_0);
}

TEST(Mutexes, ReleaseAnswersForNullAndOtherHandles)
{
    Handle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // Null answers TRUE, as does a release by a thread that is not the owner, so TRUE does not
    // prove that a lock was given up.
    EXPECT_TRUE(ReleaseMutex(nullptr));
    EXPECT_FALSE(ReleaseMutex(event.value));
    EXPECT_FALSE(ReleaseMutex(INVALID_HANDLE_VALUE));
}

TEST(Sleeps, ZeroYieldsAndOthersLastAtLeastTheirTime)
{
    // Zero gives up the processor without sleeping.
    DWORD slept = 1;
    // `slept` starts at 1, so the 0 checked below must have come from SleepEx.
    EXPECT_TRUE(ReturnsWithoutSleeping([&] {
        Sleep(0);
        slept = SleepEx(0, TRUE);
    }));
    EXPECT_EQ(slept, 0u);
    UInt64 start = GetMilliseconds();
    Sleep(10);
    EXPECT_GE(ElapsedMs(start), 10u);
    start = GetMilliseconds();
    Sleep(1001); // crosses a whole second
    EXPECT_GE(ElapsedMs(start), 1001u);
}

} // namespace
