/*
 * Runs the background worker through its global interface and through private systems that each
 * test starts and stops itself. Posted jobs and completions write what they saw to a Journal, and
 * the test thread polls it with Eventually until the expected number of events has arrived. A Gate
 * can hold the worker inside one job, which keeps later messages queued. The journal and gate are
 * reached through global pointers, because a job function receives only its message. A test
 * therefore sets the pointers before posting and clears them after the last job that uses them has
 * ended.
 */
#include "ry2api/rycore/PC/bgproc_pc.h"

#include "Pellum/CHThread.h"
#include "platform/foundation/threads/CPThread.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The name the system keeps for the thread behind a Win32 thread handle.
std::string SystemThreadName(HANDLE handle)
{
    // The acquired object carries a reference that keeps the thread pointer below usable until
    // Release.
    CHObject* object = AcquireHandle(handle, kHandleThread);
    if (!object)
        return std::string();
    // Linux limits thread names to 16 bytes with the terminator, so "bgprocThread" (12 characters)
    // fits uncut.
    char name[16] = {};
    if (CPThread* thread = static_cast<CHThread*>(object)->GetPThread())
        pthread_getname_np(thread->GetThread(), name, sizeof(name));
    object->Release();
    return name;
}
using ry::test::EnsureMainThread;
using ry::test::Eventually;
using ry::test::Gate;

// What the jobs and completions saw, in order.
struct Journal {
    // Guards events, which the worker appends to while the test thread polls the size.
    std::mutex lock;
    std::vector<std::string> events;
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(event);
    }
    // Polled during a run. Tests index events without the lock only once the count shows that
    // nothing more will be added.
    size_t Size()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events.size();
    }
};

// RecordJob, RecordCompletion and BlockedJob use this without a null check, so it must be set
// before any of them is posted.
Journal* g_journal;

// Reads the payload as a C string, so the poster must include the terminator in the size.
std::string Label(RyBgProcMessage* message)
{
    return std::string(reinterpret_cast<const char*>(message->payload));
}

// The " current" suffix appears only when the global worker reports this very message as the one
// it is running. A private worker's message does not show up there.
void RecordJob(RyBgProcMessage* message)
{
    g_journal->Add("job " + Label(message) + (RyBgProcIsThread() ? " on worker" : " elsewhere") +
                   (RyBgProcGetState() == message ? " current" : ""));
}

// A job that ran gives "done 0 started", and one dropped at shutdown gives "done a cancelled".
void RecordCompletion(RyBgProcMessage* message)
{
    g_journal->Add("done " + Label(message) + ((message->flags & RY_BGPROC_CANCELLED) ? " cancelled" : "") +
                   ((message->flags & RY_BGPROC_STARTED) ? " started" : ""));
}

Gate* g_gate;

// The event is written before the gate blocks, so a journal of size 1 tells the test that the
// worker is now held.
void BlockedJob(RyBgProcMessage* message)
{
    g_journal->Add("job " + Label(message));
    g_gate->Pass();
}

// Owns one worker for the length of a scope. It is usually declared before the gate and journal,
// so it is destroyed after them, and the jobs that use them must be finished by then.
struct PrivateSystem {
    std::unique_ptr<RyBgProcSystem> system = std::make_unique<RyBgProcSystem>();
    PrivateSystem()
    {
        EnsureMainThread();
        EXPECT_TRUE(RyBgProcSystemInit(system.get()));
        EXPECT_NE(system->threadId, 0u);
    }
    ~PrivateSystem()
    {
        RyBgProcSystemShutdown(system.get());
        // The worker still reads the system until it sets workerExited, so the memory may be freed
        // only after this wait.
        EXPECT_TRUE(Eventually([this] { return system->workerExited.load(); }));
    }
    RyBgProcMessage* Post(RyBgProcFn job, RyBgProcFn completion, const char* label)
    {
        // One is added so that the terminator travels with the label, as Label needs.
        return RyBgProcSystemPost(system.get(), job, completion, label, static_cast<uint32_t>(std::strlen(label) + 1));
    }
};

TEST(RyBgProc, GlobalWorkerRunsJobsInOrderAndTheRingWraps)
{
    EnsureMainThread();
    EXPECT_EQ(RyBgProcGetState(), nullptr); // before the worker exists
    EXPECT_EQ(RyBgProcPost(RecordJob, RecordCompletion, "x", 2), nullptr); // no queue yet
    RyBgProcInit();
    RyBgProcSystem* global = RyBgProcGlobal();
    ASSERT_TRUE(global->initialised);
    RyThreadRecord* record = RyThreadGetRecord(global->threadId);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "bgprocThread");
    EXPECT_TRUE(Eventually([&] { return SystemThreadName(record->thread) == "bgprocThread"; }));

    Journal journal;
    g_journal = &journal;
    std::vector<RyBgProcMessage*> messages;
    // With 32 slots, 40 posts wrap the ring once, and the last 8 messages land in slots 0 to 7.
    for (int i = 0; i < 40; ++i) {
        std::string label = std::to_string(i);
        messages.push_back(RyBgProcPost(RecordJob, RecordCompletion, label.c_str(), static_cast<uint32_t>(label.size() + 1)));
    }
    EXPECT_EQ(messages[0], &global->ring[0]);
    EXPECT_EQ(messages[32], &global->ring[0]); // the 33rd post reuses slot 0
    EXPECT_EQ(messages[33], &global->ring[1]);
    // Each of the 40 posts yields one job event and one completion event.
    ASSERT_TRUE(Eventually([&] { return journal.Size() == 80; }));
    for (int i = 0; i < 40; ++i) {
        // Message 5 must fill events 10 and 11, which proves that each completion runs before the
        // next job starts.
        EXPECT_EQ(journal.events[2 * i], "job " + std::to_string(i) + " on worker current");
        EXPECT_EQ(journal.events[2 * i + 1], "done " + std::to_string(i) + " started");
    }
    // The worker clears its current message some time after the last completion has been
    // journalled, so this has to be polled.
    EXPECT_TRUE(Eventually([] { return RyBgProcGetState() == nullptr; }));
    EXPECT_EQ(global->pending.load(), 0);
    EXPECT_EQ(RyBgProcIsThread(), 0);

    // The frame stamp is noted on every thread but the worker.
    RyFrameCounter = 41;
    // Leaves the stamp at 41. The counter then moves to 42, so a stamp written by the worker would
    // show as a change.
    RyNoteFrameStamp();
    EXPECT_EQ(RyLastFrameStamp.load(), 41u);
    RyFrameCounter = 42;
    std::atomic<bool> noted{false};
    uintptr_t address = reinterpret_cast<uintptr_t>(&noted);
    // The payload carries the address of noted as plain bytes, since a lambda without captures
    // cannot reach the local. The flag is set in the completion, so by then the job has already
    // made its call.
    RyBgProcPost([](RyBgProcMessage*) { RyNoteFrameStamp(); },
                 [](RyBgProcMessage* m) {
                     uintptr_t flag;
                     std::memcpy(&flag, m->payload, sizeof(flag));
                     reinterpret_cast<std::atomic<bool>*>(flag)->store(true);
                 },
                 &address, sizeof(address));
    ASSERT_TRUE(Eventually([&] { return noted.load(); }));
    EXPECT_EQ(RyLastFrameStamp.load(), 41u);

    // A second initialisation stops the program.
    std::string text = ry::test::FatalText([] { RyBgProcInit(); });
    EXPECT_EQ(text, "rycore/PC/bgproc_pc:54: failed assertion `bgproc_initialised == false'\n");

    RyBgProcShutdown();
    EXPECT_TRUE(Eventually([&] { return global->workerExited.load(); }));
    g_journal = nullptr;
}

// A private worker held inside a first job, so that later messages stay queued
// and can be inspected.
struct HeldWorker : ::testing::Test {
    // Declared first and so destroyed last, after the gate and journal. This is why TearDown must
    // drain the queue itself.
    PrivateSystem bg;
    Gate gate;
    Journal journal;
    RyBgProcMessage* blocker = nullptr;

    void SetUp() override
    {
        g_gate = &gate;
        g_journal = &journal;
        blocker = bg.Post(BlockedJob, nullptr, "blocker");
        // From here the worker sits in the blocker, and messages posted by the test stay in their
        // slots unchanged.
        ASSERT_TRUE(Eventually([&] { return journal.Size() == 1; }));
    }
    void TearDown() override
    {
        // The gate must open before the wait, because the blocker cannot end while it is closed.
        gate.Open();
        EXPECT_TRUE(Eventually([&] { return bg.system->current.load() == nullptr && bg.system->pending.load() == 0; }));
        g_gate = nullptr;
        g_journal = nullptr;
    }
};

TEST_F(HeldWorker, PayloadCopyRules)
{

    // One byte over the limit, so that the oversized post below still points at a real buffer.
    uint8_t data[RY_BGPROC_PAYLOAD_BYTES + 1];
    std::memset(data, 0x5A, sizeof(data));
    // A pointer without a size, or a size without a pointer, is accepted and leaves the payload
    // starting with zero.
    RyBgProcMessage* noSize = RyBgProcSystemPost(bg.system.get(), nullptr, nullptr, data, 0);
    ASSERT_NE(noSize, nullptr);
    EXPECT_EQ(noSize->payload[0], 0);
    RyBgProcMessage* noPointer = RyBgProcSystemPost(bg.system.get(), nullptr, nullptr, nullptr, 100);
    ASSERT_NE(noPointer, nullptr);
    EXPECT_EQ(noPointer->payload[0], 0);
    RyBgProcMessage* full = RyBgProcSystemPost(bg.system.get(), nullptr, nullptr, data, RY_BGPROC_PAYLOAD_BYTES);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(std::memcmp(full->payload, data, RY_BGPROC_PAYLOAD_BYTES), 0);
    uint32_t written = bg.system->writeIndex.load();
    EXPECT_EQ(RyBgProcSystemPost(bg.system.get(), nullptr, nullptr, data, RY_BGPROC_PAYLOAD_BYTES + 1), nullptr);
    EXPECT_EQ(bg.system->writeIndex.load(), written); // a refused post takes no slot
    EXPECT_EQ(RyBgProcGetState(), nullptr);          // the global worker is not this one
    EXPECT_EQ(bg.system->current.load(), blocker);
}

TEST_F(HeldWorker, ArgumentListPost)
{

    // The arguments are pairs of type and value, ended by type 6. Type 2 takes a string and type 1
    // a number.
    RyBgProcMessage* m = RyBgProcSystemPostArgs(bg.system.get(), nullptr, nullptr, 2, "level", 1, 42u, 6);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->argCount, 2u);
    ASSERT_EQ(static_cast<void*>(m->argList), static_cast<void*>(m->payload));
    EXPECT_EQ(m->argList[0].type, 2u);
    const char* copy = reinterpret_cast<const char*>(m->argList[0].value);
    EXPECT_STREQ(copy, "level");
    // Strings are packed from the end of the payload while the pairs fill it from the start.
    // "level" takes 6 bytes with its terminator, so it ends exactly at the payload's last byte.
    EXPECT_EQ(copy + 6, reinterpret_cast<const char*>(m->payload + RY_BGPROC_PAYLOAD_BYTES));
    EXPECT_EQ(m->argList[1].type, 1u);
    EXPECT_EQ(m->argList[1].value, 42u);

    // A null string and an empty one both arrive as an empty string, never as a null pointer.
    RyBgProcMessage* empty = RyBgProcSystemPostArgs(bg.system.get(), nullptr, nullptr, 2, static_cast<const char*>(nullptr), 2, "", 6);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->argCount, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(empty->argList[0].value), "");
    EXPECT_STREQ(reinterpret_cast<const char*>(empty->argList[1].value), "");

    // Strings that would run into the pairs are refused.
    std::string big(300, 'q');
    // The two strings need 602 bytes with their terminators, besides the space for the pairs.
    EXPECT_EQ(RyBgProcSystemPostArgs(bg.system.get(), nullptr, nullptr, 2, big.c_str(), 2, big.c_str(), 6), nullptr);
    EXPECT_EQ(RyBgProcSystemPostArgs(bg.system.get(), nullptr, nullptr, 9, 6), nullptr); // unknown type
}

TEST(RyBgProc, ShutdownCallsOnlyTheCompletionsOfQueuedJobs)
{
    auto bg = std::make_unique<PrivateSystem>();
    Gate gate;
    Journal journal;
    g_gate = &gate;
    g_journal = &journal;
    bg->Post(BlockedJob, RecordCompletion, "running");
    ASSERT_TRUE(Eventually([&] { return journal.Size() == 1; }));
    for (const char* label : {"a", "b", "c"})
        bg->Post(RecordJob, RecordCompletion, label);
    // Leaves no trace when cancelled, so the count below is 4: the running job and three
    // completions.
    bg->Post(RecordJob, nullptr, "no completion");

    // Shutdown waits for the running job, and only this test can open the gate, so it needs a
    // thread of its own.
    std::thread shutdown([&] { RyBgProcSystemShutdown(bg->system.get()); });
    ASSERT_TRUE(Eventually([&] { return journal.Size() == 4; }));
    {
        std::lock_guard<std::mutex> guard(journal.lock);
        EXPECT_EQ(journal.events[1], "done a cancelled");
        EXPECT_EQ(journal.events[2], "done b cancelled");
        EXPECT_EQ(journal.events[3], "done c cancelled");
    }
    gate.Open(); // the running job ends; shutdown stops waiting for it
    shutdown.join();
    EXPECT_TRUE(Eventually([&] { return bg->system->workerExited.load(); }));
    // A fifth event and no more: the queued jobs themselves never ran.
    EXPECT_EQ(journal.Size(), 5u);
    EXPECT_EQ(journal.events[4], "done running started");
    // Destroyed by hand while the gate and journal still exist. Its destructor calls shutdown a
    // second time, which must be harmless.
    bg.reset();
    g_gate = nullptr;
    g_journal = nullptr;
}

RyBgProcSystem* g_flushed;

// If the flush waited here, the worker would block on its own job and "second" would never be
// journalled.
void FlushOnWorker(RyBgProcMessage* message)
{
    RyBgProcSystemFlush(g_flushed); // the worker cannot wait for itself
    RecordJob(message);
}

TEST(RyBgProc, FlushReturnsOnceTheQueuedWorkHasRun)
{
    PrivateSystem bg;
    Gate gate;
    Journal journal;
    g_gate = &gate;
    g_journal = &journal;
    g_flushed = bg.system.get();
    bg.Post(BlockedJob, RecordCompletion, "first");
    ASSERT_TRUE(Eventually([&] { return journal.Size() == 1; }));
    bg.Post(FlushOnWorker, RecordCompletion, "second");
    bg.Post(RecordJob, RecordCompletion, "third");
    // Written by the flusher thread and read only after the join, so it needs no lock.
    size_t seen = 0;
    std::thread flusher([&] {
        RyBgProcSystemFlush(bg.system.get());
        seen = journal.Size();
    });
    // The flush may begin before or after this. Either way it has to cover three jobs and three
    // completions, 6 events.
    gate.Open();
    flusher.join();
    EXPECT_EQ(seen, 6u);
    RyBgProcSystemFlush(bg.system.get()); // idle: returns at once
    g_gate = nullptr;
    g_journal = nullptr;
}

// A job that hands a step to the main thread gets it run by a main thread
// that is waiting in the flush, and the flush then returns.
TEST(RyBgProc, FlushRunsTheStepsTheRunningJobHandsOver)
{
    // Static, so that the lambdas can use these without captures and still convert to plain
    // function pointers.
    static RyBgProcSystem* system;
    static std::thread::id ranOn;
    static std::atomic<int> after{0};
    PrivateSystem bg;
    system = bg.system.get();
    ranOn = std::thread::id();
    after = 0;
    RyBgProcSystemPost(
        system,
        [](RyBgProcMessage*) {
            RyBgProcSystemRunOnMainThread(system, [](void*) { ranOn = std::this_thread::get_id(); }, nullptr);
            after = 1;
        },
        nullptr, nullptr, 0);
    // The job sets after only once its step has run, and the step needs this thread, so a flush
    // that merely slept would never return.
    RyBgProcSystemFlush(system);
    EXPECT_EQ(after.load(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(RyBgProcSystemHandedStepsWaiting(system));
    // Off the worker the step runs at once.
    ranOn = std::thread::id();
    RyBgProcSystemRunOnMainThread(system, [](void*) { ranOn = std::this_thread::get_id(); }, nullptr);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Work posted before the new worker thread has begun still runs before the flush returns.
TEST(RyBgProc, FlushRightAfterStartWaitsForTheWorker)
{
    static std::atomic<int> ran{0};
    // Whether the post beats the thread's start depends on timing, so a fresh system is tried 20
    // times.
    for (int round = 0; round < 20; ++round) {
        ran = 0;
        PrivateSystem bg;
        RyBgProcSystemPost(bg.system.get(), [](RyBgProcMessage*) { ran.fetch_add(1); }, nullptr, nullptr, 0);
        RyBgProcSystemFlush(bg.system.get());
        ASSERT_EQ(ran.load(), 1) << "round " << round;
    }
}

TEST(RyBgProc, IdleWorkerEndsAtShutdown)
{
    EnsureMainThread();
    int before = RyThreadRecordsInUse();
    {
        PrivateSystem bg;
        EXPECT_EQ(RyThreadRecordsInUse(), before + 1);
    }
    // The thread record is given back some time after the worker reports its exit, hence the
    // polling.
    EXPECT_TRUE(Eventually([&] { return RyThreadRecordsInUse() == before; }));
}

TEST(RyBgProc, MovieLockHoldsTheWorkerBetweenJobs)
{
    PrivateSystem bg;
    Journal journal;
    g_journal = &journal;
    // Taken before the post, so the worker cannot slip past the lock and run the job early.
    RyFmvLock(-1, 1); // a full-screen movie takes all three locks
    RyBgProcMessage* m = bg.Post(RecordJob, nullptr, "after movie");
    // The worker has taken the job and sleeps on the movie's lock.
    ASSERT_TRUE(Eventually([&] { return bg.system->current.load() == m; }));
    const std::atomic<pid_t> worker = pid_t(bg.system->workerNativeId.load());
    EXPECT_TRUE(ry::test::WaitUntilBlocked(worker));
    EXPECT_EQ(journal.Size(), 0u);
    // The message becomes current before the worker waits on the lock, and is marked started only
    // after it has the lock.
    EXPECT_EQ(m->flags & RY_BGPROC_STARTED, 0u);
    RyFmvLock(-1, 0);
    EXPECT_TRUE(Eventually([&] { return journal.Size() == 1; }));
    g_journal = nullptr;
}

} // namespace
