#include "platform/foundation/threads/CPThread.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the kernel thread has left the process; false past the bound.
bool WaitUntilGone(pid_t thread)
{
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (std::filesystem::exists("/proc/self/task/" + std::to_string(thread))) {
        if (Clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct Probe {
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};
    UInt32 result = 0;
    char name[32] = {};
    size_t stackSize = 0;
    CPThread* self = nullptr;
};

UInt32 CountRun(void* argument)
{
    auto* probe = static_cast<Probe*>(argument);
    probe->runs++;
    return probe->result;
}

UInt32 RunUntilReleased(void* argument)
{
    auto* probe = static_cast<Probe*>(argument);
    probe->runs++;
    while (!probe->release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return probe->result;
}

UInt32 ReadNameAndStack(void* argument)
{
    auto* probe = static_cast<Probe*>(argument);
    pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &probe->stackSize);
        pthread_attr_destroy(&attributes);
    }
    return 7;
}

UInt32 TerminateSelf(void* argument)
{
    auto* probe = static_cast<Probe*>(argument);
    while (!probe->self)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    probe->self->Terminate(55);
    probe->runs = 100;  // never reached
    return 1;
}

// A thread-local whose destructor runs as the kernel thread exits, after
// its run has been marked ended, and takes a while.
std::atomic<bool> gLeft{false};
struct SlowExit {
    ~SlowExit()
    {
        for (int i = 0; i < 20000; ++i)
            std::this_thread::yield();
        gLeft = true;
    }
};
thread_local SlowExit tSlowExit;

UInt32 ReturnLeavingSlowly(void*)
{
    (void)&tSlowExit;
    return 5;
}

UInt32 TerminateLeavingSlowly(void* argument)
{
    (void)&tSlowExit;
    auto* probe = static_cast<Probe*>(argument);
    while (!probe->self)
        std::this_thread::yield();
    probe->self->Terminate(5);
    return 1;
}

} // namespace

TEST(CPThreadTest, SuspendedThreadRunsOnlyAfterResume)
{
    Probe probe;
    probe.result = 42;
    CPThread thread(&CountRun, &probe, true, 0);
    ASSERT_TRUE(thread.HasThread());
    EXPECT_TRUE(thread.WasCreatedSuspended());
    EXPECT_EQ(thread.Wait(0), 0u);
    const std::atomic<pid_t> id = thread.GetThreadId();
    EXPECT_NE(id.load(), 0);
    EXPECT_TRUE(ry::test::WaitUntilBlocked(id)); // held back before its entry
    EXPECT_EQ(probe.runs.load(), 0);
    thread.Resume();
    EXPECT_EQ(thread.Wait(CPThread::kWaitForever), 42u);
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_TRUE(thread.IsJoined());
    EXPECT_TRUE(thread.IsFinished());
    EXPECT_FALSE(thread.IsRunning());
    // Later waits answer from the stored result.
    EXPECT_EQ(thread.Wait(0), 42u);
}

TEST(CPThreadTest, TimedWaitGivesUpThenUnlimitedWaitSeesResult)
{
    Probe probe;
    probe.result = 9;
    CPThread thread(&RunUntilReleased, &probe, false, 0);
    const auto start = Clock::now();
    EXPECT_EQ(thread.Wait(200), 0u);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_FALSE(thread.IsJoined());
    EXPECT_TRUE(thread.IsRunning());
    probe.release = true;
    EXPECT_EQ(thread.Wait(CPThread::kWaitForever), 9u);
}

TEST(CPThreadTest, StackSizeRounding)
{
    struct Case {
        size_t requested;
        size_t rounded;
    } cases[] = {{1000, 8192}, {70000, 73728}, {65536, 65536}, {8192, 8192}, {8193, 12288}};
    for (const Case& c : cases)
        EXPECT_EQ(CPThread::RoundStackSize(c.requested), c.rounded) << c.requested;
}

TEST(CPThreadTest, SmallStackIsRaisedToTheFloorAndNamePendingIsApplied)
{
    Probe probe;
    CPThread thread(&ReadNameAndStack, &probe, true, 1000);
    ASSERT_TRUE(thread.HasThread());
    // Set from another thread before the run: applied when the run begins,
    // cut to what the system keeps.
    thread.SetName("Orvex CGamePadController");
    thread.Resume();
    EXPECT_EQ(thread.Wait(CPThread::kWaitForever), 7u);
    EXPECT_STREQ(probe.name, "Orvex CGamePadC");
    EXPECT_GE(probe.stackSize, CPThread::GetStackFloor());
}

TEST(CPThreadTest, NameTruncationKeepsWholeCharacters)
{
    char out[CPThread::kMaxNameBytes + 1];
    CPThread::TruncateName("short", out);
    EXPECT_STREQ(out, "short");
    // 14 ASCII bytes then a two-byte character that would straddle the limit.
    CPThread::TruncateName("abcdefghijklmn\xC3\xA9xyz", out);
    EXPECT_STREQ(out, "abcdefghijklmn");
    CPThread::TruncateName(nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST(CPThreadTest, TerminateFromOutsideReleasesWaitersButNotTheThread)
{
    Probe probe;
    CPThread thread(&RunUntilReleased, &probe, false, 0);
    while (probe.runs == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.Terminate(3);
    // The run is held until after the wait: a wait for the thread itself
    // would time out with 0 instead of answering with the given result.
    EXPECT_EQ(thread.Wait(60000), 3u);
    EXPECT_TRUE(thread.IsFinished());
    // The thread itself still runs; its later return changes nothing.
    EXPECT_EQ(pthread_kill(thread.GetThread(), 0), 0);
    const pid_t id = thread.GetThreadId();
    probe.release = true;
    EXPECT_TRUE(WaitUntilGone(id));
    EXPECT_EQ(thread.GetResult(), 3u);
}

TEST(CPThreadTest, TerminateOnOwnThreadEndsItWithTheValue)
{
    Probe probe;
    CPThread thread(&TerminateSelf, &probe, true, 0);
    probe.self = &thread;
    thread.Resume();
    EXPECT_EQ(thread.Wait(CPThread::kWaitForever), 55u);
    EXPECT_NE(probe.runs.load(), 100);
}

// A wait that sees the run end also sees the kernel thread gone: a process
// exiting right after must not race a thread still leaving.
TEST(CPThreadTest, AWaitReturnsOnceTheThreadHasLeft)
{
    for (CPThread::Entry entry : {&ReturnLeavingSlowly, &TerminateLeavingSlowly}) {
        gLeft = false;
        Probe probe;
        CPThread thread(entry, &probe, true, 0);
        probe.self = &thread;
        thread.Resume();
        EXPECT_EQ(thread.Wait(CPThread::kWaitForever), 5u);
        EXPECT_TRUE(gLeft.load()) << "the wait returned while the thread was still leaving";
        EXPECT_TRUE(thread.IsJoined());
    }
}

TEST(CPThreadTest, DestroyingWhileRunningDetachesSafely)
{
    Probe probe;
    auto* thread = new CPThread(&RunUntilReleased, &probe, false, 0);
    while (probe.runs == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t id = thread->GetThreadId();
    delete thread;  // the run goes on with its own state
    probe.release = true;
    EXPECT_TRUE(WaitUntilGone(id));
    // A held-back thread whose object goes never runs its entry.
    Probe held;
    auto* heldBack = new CPThread(&CountRun, &held, true, 0);
    const std::atomic<pid_t> heldId = heldBack->GetThreadId();
    delete heldBack;
    EXPECT_TRUE(ry::test::WaitUntilBlocked(heldId));
    EXPECT_EQ(held.runs.load(), 0);
}

TEST(CPThreadTest, ObjectWithoutThread)
{
    CPThread none;
    EXPECT_FALSE(none.HasThread());
    EXPECT_EQ(none.Wait(CPThread::kWaitForever), 0u);
    none.SetName("ignored");
    none.Terminate(4);
    EXPECT_EQ(none.GetResult(), 0u);
    EXPECT_EQ(none.GetThreadId(), 0);

    CPThread attached;
    attached.AttachCurrent();
    EXPECT_TRUE(attached.HasThread());
    EXPECT_TRUE(attached.IsCurrent());
    EXPECT_EQ(attached.GetThreadId(), pid_t(gettid()));
    // Nothing of ours runs on it, so a wait returns at once.
    EXPECT_EQ(attached.Wait(CPThread::kWaitForever), 0u);
}
