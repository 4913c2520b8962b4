/*
 * Exercises both kinds of CThread from the main thread, through starting, suspending, resuming,
 * sleeping and finishing, and then the locked pointer list on its own. A test that runs an entry
 * shares a Work with it: the plain fields are filled in before Start, and the atomic ones are
 * watched while the thread runs. Notifications gather in one locked list, whose exact order is
 * compared at the end. Waiting for a thread to finish pumps the main event loop, because a
 * cooperative sleeper is woken by a timer there.
 */
#include "platform/foundation/threads/CThread.h"

#include "host/events/EventLoop.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace ev = host::events;
using Clock = std::chrono::steady_clock;

namespace {

// The started code is noted in the new thread while the test body reads or clears the list from
// its own, so gNotes is touched only under this lock.
std::mutex gNoteLock;
std::vector<SInt32> gNotes;

void RecordNote(CThread*, SInt32 code)
{
    std::lock_guard<std::mutex> hold(gNoteLock);
    gNotes.push_back(code);
}

// Returns a copy, so the caller can compare it after the lock is released.
std::vector<SInt32> Notes()
{
    std::lock_guard<std::mutex> hold(gNoteLock);
    return gNotes;
}

void ClearNotes()
{
    std::lock_guard<std::mutex> hold(gNoteLock);
    gNotes.clear();
}

// Shared by a test body and the thread it starts. sleepMs and thread are plain fields, so they
// must be set before Start; what the running thread changes is atomic. The entry holds a bare
// pointer, so the Work has to outlive it.
struct Work {
    std::atomic<long> counter{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> sawItself{false};
    UInt32 sleepMs = 0;
    CThread* thread = nullptr;
    std::atomic<pid_t> tid{0}; // the running thread's kernel id
};

// The stop flag is tested before the first increment: when it is preset to true, the entry returns
// 11 with counter still 0.
UInt32 Spin(void* argument)
{
    auto* w = static_cast<Work*>(argument);
    w->sawItself = CThread::GetCurrent() == w->thread;
    w->tid = gettid();
    while (!w->stop) {
        ++w->counter;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 11;
}

// counter rises only once Sleep has returned, so a count of 1 means the sleep came to an end. tid
// is published just before the sleep, for a test that must catch the thread inside it.
UInt32 SleepSelf(void* argument)
{
    auto* w = static_cast<Work*>(argument);
    CThread* self = CThread::GetCurrent();
    w->sawItself = self == w->thread;
    w->tid = gettid();
    if (self)
        self->Sleep(w->sleepMs);
    ++w->counter;
    return 5;
}

// Pumps events instead of blocking: a cooperative thread's wake timer fires from the main loop,
// and without the pump its sleep would not end. After 20 seconds it returns without reporting the
// timeout, so the thread's state has to be checked afterwards.
void WaitUntilFinished(CThread& thread)
{
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (thread.IsRunning() && Clock::now() < limit)
        PumpEvents(kPumpAll, 0, 0.01, kNoThreadID, 0);
}

class CThreadTest : public testing::Test {
protected:
    void SetUp() override { ClearNotes(); }
};

} // namespace

TEST_F(CThreadTest, MainThreadObjectIsCooperativeAndCannotBeStarted)
{
    CThread* main = CThread::GetMainThread(kThreadKindCarbon);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(CThread::GetMainThread(kThreadKindPthread), main);  // later kinds are ignored
    EXPECT_EQ(main->GetKind(), kThreadKindCarbon);
    EXPECT_EQ(CThread::GetCurrent(), main);
    EXPECT_TRUE(main->IsRunning());
    // Spin would dereference the null argument, so this relies on Start refusing before any entry
    // runs.
    EXPECT_NE(main->Start(&Spin, nullptr, 0, 0), 0);
    // A thread not started here has no object.
    CThread* foreign = main;
    // foreign starts out non-null, so the null expected below can only come from the call.
    std::thread([&] { foreign = CThread::GetCurrent(); }).join();
    EXPECT_EQ(foreign, nullptr);
}

TEST_F(CThreadTest, PosixThreadRunsItsEntryWithNotifications)
{
    Work w;
    w.stop = true;
    CThread thread(kThreadKindPthread);
    w.thread = &thread;
    thread.SetNotifier(&RecordNote);
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_EQ(thread.Start(&Spin, &w, 0, 0), 0);
    EXPECT_EQ(thread.GetArgument(), &w);
    WaitUntilFinished(thread);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(w.sawItself.load());
    EXPECT_EQ(thread.GetResult(), 11u);
    EXPECT_EQ(Notes(), (std::vector<SInt32>{kThreadNotifyStarted, kThreadNotifyFinished}));
    // Finished objects leave the running list.
    EXPECT_FALSE(CThread::RunningList().Contains(reinterpret_cast<uintptr_t>(&thread)));
}

TEST_F(CThreadTest, PosixSuspendAndResumeBySignals)
{
    Work w;
    CThread thread(kThreadKindPthread);
    w.thread = &thread;
    thread.SetNotifier(&RecordNote);
    ASSERT_EQ(thread.Start(&Spin, &w, 0, 0), 0);
    // Resuming a thread that is not suspended does nothing.
    EXPECT_EQ(thread.Resume(), 0);
    // Ten passes show that the entry is in its loop, so the suspension meets running code and not
    // the thread's startup.
    while (w.counter < 10)
        std::this_thread::yield();
    ASSERT_EQ(thread.Suspend(false), 0);
    ASSERT_EQ(thread.Suspend(false), 0);  // already suspended: no second signal
    // The suspension was acknowledged from the thread's signal handler, where
    // it goes on to wait for the resume.
    const long held = w.counter;
    EXPECT_TRUE(ry::test::WaitUntilBlocked(w.tid));
    EXPECT_EQ(w.counter.load(), held);
    // One resume is enough.
    ASSERT_EQ(thread.Resume(), 0);
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (w.counter < held + 10 && Clock::now() < limit)
        std::this_thread::yield();
    EXPECT_GE(w.counter.load(), held + 10);
    w.stop = true;
    WaitUntilFinished(thread);
    const std::vector<SInt32> notes = Notes();
    // Both Suspend calls notify, although the second sends no signal, while the early Resume of a
    // running thread leaves no note. Hence two suspending codes but a single resumed one.
    const std::vector<SInt32> expected{kThreadNotifyStarted, kThreadNotifySuspending, kThreadNotifySuspending,
                                       kThreadNotifyResumed, kThreadNotifyFinished};
    EXPECT_EQ(notes, expected);
    // Suspending a finished thread returns at once.
    EXPECT_EQ(thread.Suspend(false), 0);
}

TEST_F(CThreadTest, PosixSleepLastsThroughASuspension)
{
    Work w;
    w.sleepMs = 300;
    CThread thread(kThreadKindPthread);
    w.thread = &thread;
    const auto start = Clock::now();
    ASSERT_EQ(thread.Start(&SleepSelf, &w, 0, 0), 0);
    // Without this wait the suspension could land before the sleep began, and the test would say
    // nothing about interrupting it.
    ASSERT_TRUE(ry::test::WaitUntilBlocked(w.tid)); // in its sleep
    ASSERT_EQ(thread.Suspend(false), 0);
    ASSERT_EQ(thread.Resume(), 0);
    WaitUntilFinished(thread);
    EXPECT_EQ(w.counter.load(), 1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

namespace {

class Marker : public CTimerTask {
public:
    void Fire() override { ++fired; }
    int fired = 0;
};

} // namespace

TEST_F(CThreadTest, MainThreadSleepPumpsEvents)
{
    CThread* main = CThread::GetMainThread(kThreadKindCarbon);
    const UInt32 cls = FourCharCodeOf("slep");
    int dispatched = 0;
    const ev::EventTypeSpec spec{cls, 1};
    const ev::HandlerId handler = ev::InstallEventHandler(
        &spec, 1,
        [](const ev::LoopEvent&, void* data) -> OSStatus {
            ++*static_cast<int*>(data);
            return noErr;
        },
        &dispatched);
    ev::PostEvent(ev::MakeEvent(cls, 1));
    // Even a sleep of zero makes a pass through the event loop, which is what delivers the event
    // just posted.
    main->Sleep(0);
    EXPECT_EQ(dispatched, 1);
    // Timers run while the main thread sleeps.
    Marker marker;
    // One-shot and due after 30 ms, well inside the 100 ms sleep, so exactly one firing is
    // expected.
    marker.Install(0.03, 0);
    const auto start = Clock::now();
    main->Sleep(100);
    // The deadline is kept in whole milliseconds of another clock, so the
    // sleep may end up to a millisecond or so short of 100 on this one.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(98));
    EXPECT_EQ(marker.fired, 1);
    // The handler holds a pointer to the local dispatched, so it must be gone before this function
    // returns.
    ev::RemoveEventHandler(handler);
}

TEST_F(CThreadTest, CooperativeThreadSleepsOnTheWakeTimer)
{
    Work w;
    w.sleepMs = 50;
    CThread thread(kThreadKindCarbon);
    w.thread = &thread;
    thread.SetNotifier(&RecordNote);
    ASSERT_EQ(thread.Start(&SleepSelf, &w, 0, 64 * 1024), 0);
    EXPECT_NE(thread.GetThreadID(), kNoThreadID);
    // Its wake timer fires from the main thread's pump.
    WaitUntilFinished(thread);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(w.sawItself.load());
    EXPECT_EQ(w.counter.load(), 1);
    EXPECT_EQ(thread.GetResult(), 5u);
    // The wake timer is noted before the resume it causes. Sleeping leaves no suspending note,
    // unlike a call to Suspend.
    const std::vector<SInt32> expected{kThreadNotifyStarted, kThreadNotifyWakeTimer, kThreadNotifyResumed,
                                       kThreadNotifyFinished};
    EXPECT_EQ(Notes(), expected);
}

namespace {

// Never sleeps in the kernel but where a yield stops it.
UInt32 YieldUntilStopped(void* argument)
{
    auto* w = static_cast<Work*>(argument);
    w->tid = gettid();
    while (!w->stop) {
        ++w->counter;
        YieldToAnyThread();
    }
    return 0;
}

} // namespace

TEST_F(CThreadTest, CooperativeSuspendTakesEffectAtTheNextYield)
{
    Work w;
    CThread thread(kThreadKindCarbon);
    ASSERT_EQ(thread.Start(&YieldUntilStopped, &w, 0, 0), 0);
    while (w.counter < 5)
        std::this_thread::yield();
    // The thread may go on counting for a while after this call, so the counter is read only once
    // the thread has blocked.
    thread.Suspend(true);
    ASSERT_TRUE(ry::test::WaitUntilBlocked(w.tid)); // stopped at its yield
    const long held = w.counter;
    EXPECT_TRUE(ry::test::WaitUntilBlocked(w.tid));
    EXPECT_EQ(w.counter.load(), held);
    thread.Resume();
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (w.counter < held + 5 && Clock::now() < limit)
        std::this_thread::yield();
    EXPECT_GE(w.counter.load(), held + 5);
    // Set after the resume: a thread stopped in its yield could not get back to the loop test to
    // see the flag.
    w.stop = true;
    WaitUntilFinished(thread);
}

TEST_F(CThreadTest, UnknownKindDoesNothing)
{
    // 7 matches neither kind. Start reports an error, while Suspend and Resume return 0 as if
    // done.
    CThread odd(7);
    EXPECT_NE(odd.Start(&Spin, nullptr, 0, 0), 0);
    EXPECT_FALSE(odd.IsRunning());
    EXPECT_EQ(odd.Suspend(true), 0);
    EXPECT_EQ(odd.Resume(), 0);
    odd.Sleep(10);
}

TEST(CThreadSafeListTest, ItemsInOrderAndDestructionLeavesThemAlone)
{
    int items[3] = {1, 2, 3};
    {
        CThreadSafeList list;
        for (int& i : items)
            EXPECT_EQ(list.Add(reinterpret_cast<uintptr_t>(&i)), 1);
        list.Add(reinterpret_cast<uintptr_t>(&items[0]));
        list.Lock();
        EXPECT_EQ(list.GetCount(), 4);
        EXPECT_EQ(list.GetAt(1), reinterpret_cast<uintptr_t>(&items[1]));
        list.Unlock();
        // The list holds items 0, 1, 2, 0. Removing the first 0 leaves 1, 2, 0, so the duplicate
        // is still found, PopFront yields item 1, and two entries remain.
        EXPECT_EQ(list.Remove(reinterpret_cast<uintptr_t>(&items[0])), 1);  // the first one only
        EXPECT_TRUE(list.Contains(reinterpret_cast<uintptr_t>(&items[0])));
        EXPECT_EQ(list.Remove(0x10), 0);
        EXPECT_EQ(list.PopFront(), reinterpret_cast<uintptr_t>(&items[1]));
        EXPECT_EQ(list.GetCount(), 2);
    }
    EXPECT_EQ(items[0] + items[1] + items[2], 6);
    CThreadSafeList empty;
    EXPECT_EQ(empty.PopFront(), 0u);
}
