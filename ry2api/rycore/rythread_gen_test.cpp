/*
 * Exercises the critical-section table, counted semaphores, tagged queues, the lock-free stack and
 * the thread records, mostly with real threads. Sections and thread records are process-wide, so
 * the tests that fill a table start from the number in use and give back what they took. Where a
 * thread is expected to block, it publishes its kernel id and the test waits until that thread is
 * asleep instead of trusting a fixed pause. Thread creation fails until the main thread has its
 * record, so the test of that failure has to run before those that call EnsureMainThread.
 */
#include "ry2api/rycore/rythread_gen.h"

#include "ry2api/rycore/RyTestSupport_test.h"
#include "Pellum/Win32Sync.h"

#include "Pellum/Win32Thread.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <future>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ry::test::EnsureMainThread;
using ry::test::Eventually;
using ry::test::Gate;

// ---------------------------------------------------------------------------
// Critical sections

TEST(RyCriticalSection, FullTableSharesTheFirstSectionAndDestroyedIdsComeBack)
{
    // Holds just the ids this test created, so the clean-up cannot destroy a section that was in
    // use before.
    std::vector<int> made;
    // Filling up to the limit, not creating a fixed number, keeps the test right when some
    // sections are already taken.
    while (RyCriticalSectionsInUse() < RY_CRITICAL_SECTION_COUNT) {
        int id = RyCriticalSectionCreate();
        ASSERT_GE(id, 1);
        ASSERT_LE(id, RY_CRITICAL_SECTION_COUNT);
        made.push_back(id);
    }
    EXPECT_EQ(RyCriticalSectionCreate(), 1); // the 49th
    RyCriticalSectionDestroy(1);             // its share given back
    // The loop adds nothing if the table was full from the start, and back() on an empty vector is
    // undefined.
    ASSERT_FALSE(made.empty());
    int freed = made.back();
    made.pop_back();
    // This opens a single slot in a full table, so the next create has to return the same id and
    // not the shared 1.
    RyCriticalSectionDestroy(freed);
    EXPECT_EQ(RyCriticalSectionCreate(), freed);
    made.push_back(freed);
    // A table left full would hand later tests the shared first section instead of one of their
    // own.
    for (int id : made)
        RyCriticalSectionDestroy(id);
}

// Destroying id 1 while it is shared drops one holder, not the section itself.
TEST(RyCriticalSection, DestroyingASharedFirstSectionLeavesItToItsOtherHolders)
{
    std::vector<int> made;
    while (RyCriticalSectionsInUse() < RY_CRITICAL_SECTION_COUNT)
        made.push_back(RyCriticalSectionCreate());
    // Two more holders on top of the one that first created section 1; each needs its own destroy.
    ASSERT_EQ(RyCriticalSectionCreate(), 1);
    ASSERT_EQ(RyCriticalSectionCreate(), 1);
    // Two sharers give their id back: the first section is still there and
    // still locks, so the table stays full.
    RyCriticalSectionDestroy(1);
    RyCriticalSectionDestroy(1);
    EXPECT_EQ(RyCriticalSectionsInUse(), RY_CRITICAL_SECTION_COUNT);
    ASSERT_EQ(RyCriticalSectionEnter(1, 0), 1);
    // The owner could re-enter and get 1 anyway, so the try has to come from a second thread to
    // show that section 1 still locks.
    std::thread other([] { EXPECT_EQ(RyCriticalSectionEnter(1, 0), 0); });
    other.join();
    RyCriticalSectionLeave(1);
    for (int id : made)
        RyCriticalSectionDestroy(id);
}

TEST(RyCriticalSection, LowestFreeSlotIsTaken)
{
    int a = RyCriticalSectionCreate();
    int b = RyCriticalSectionCreate();
    int c = RyCriticalSectionCreate();
    RyCriticalSectionDestroy(b);
    // Slots are taken lowest first, so b is the one hole below c; a create that carried on after c
    // would fail here.
    EXPECT_EQ(RyCriticalSectionCreate(), b);
    for (int id : {a, b, c})
        RyCriticalSectionDestroy(id);
}

TEST(RyCriticalSection, IdsOutsideTheTableDoNothing)
{
    struct Case {
        int id;
        // 1 waits until the section can be had, 0 tries once and returns 0 if another thread holds
        // it.
        int wait;
    } cases[] = {{0, 1}, {-1, 0}, {-1, 1}, {49, 1}, {1000, 0}};
    // Valid ids run from 1 to 48, so 49 is one past the end. Even the waiting enters must return 0
    // at once; a blocked one would hang the test.
    for (const Case& c : cases) {
        EXPECT_EQ(RyCriticalSectionEnter(c.id, c.wait), 0) << c.id;
        RyCriticalSectionLeave(c.id);
        RyCriticalSectionDestroy(c.id);
    }
}

TEST(RyCriticalSection, TryEnterFailsWhileAnotherThreadHoldsIt)
{
    int id = RyCriticalSectionCreate();
    EXPECT_EQ(RyCriticalSectionEnter(id, 1), 1);
    EXPECT_EQ(RyCriticalSectionEnter(id, 0), 1); // the owner re-enters
    // Ownership belongs to a thread, so the try runs on a new one; get() waits for its result
    // before the owner goes on.
    int other = std::async(std::launch::async, [id] { return RyCriticalSectionEnter(id, 0); }).get();
    EXPECT_EQ(other, 0);
    // Two enters need two leaves. After only one, the section would still be held and the next try
    // would return 0.
    RyCriticalSectionLeave(id);
    RyCriticalSectionLeave(id);
    other = std::async(std::launch::async, [id] {
        int got = RyCriticalSectionEnter(id, 0);
        // Left on the thread that entered it, since a leave from the main thread would not release
        // it.
        RyCriticalSectionLeave(id);
        return got;
    }).get();
    EXPECT_EQ(other, 1);
    RyCriticalSectionDestroy(id);
}

TEST(RyCriticalSection, SerialisesThreads)
{
    int id = RyCriticalSectionCreate();
    // Not atomic, so two threads inside the section at once could lose increments and the total
    // would fall short of 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                RyCriticalSectionEnter(id, 1);
                ++counter;
                RyCriticalSectionLeave(id);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
    RyCriticalSectionDestroy(id);
}

// A section that was never created, or was destroyed, is never held; a leave
// by a thread that does not hold a section changes nothing.
TEST(RyCriticalSection, UncreatedSectionsAreNeverHeldAndStrangersCannotLeave)
{
    int id = RyCriticalSectionCreate();
    RyCriticalSectionDestroy(id);
    // On a destroyed id a waiting enter returns 1 without taking anything. Had it taken the
    // section, the try that follows would have re-entered on the same thread and returned 1, not
    // 0.
    EXPECT_EQ(RyCriticalSectionEnter(id, 1), 1);
    EXPECT_EQ(RyCriticalSectionEnter(id, 0), 0);
    RyCriticalSectionLeave(id);

    id = RyCriticalSectionCreate();
    ASSERT_EQ(RyCriticalSectionEnter(id, 1), 1);
    // get() makes sure the stranger's leave is over before the next try, so a 0 there means the
    // owner still holds the section.
    std::async(std::launch::async, [id] { RyCriticalSectionLeave(id); }).get();
    EXPECT_EQ(std::async(std::launch::async, [id] { return RyCriticalSectionEnter(id, 0); }).get(), 0);
    RyCriticalSectionLeave(id);
    // One leave by the owner is enough to free it, which shows that the stranger's leave did not
    // disturb the depth either.
    EXPECT_EQ(std::async(std::launch::async, [id] {
                  int got = RyCriticalSectionEnter(id, 0);
                  RyCriticalSectionLeave(id);
                  return got;
              }).get(),
              1);
    RyCriticalSectionDestroy(id);
}

// Threads that wait longer than their pauses sleep and are woken one by one as
// the section is left; each gets it with the depth it entered with.
TEST(RyCriticalSection, SleepingWaitersAreWokenInTurn)
{
    int id = RyCriticalSectionCreate();
    // Held by the main thread so that all three waiters have to queue up behind it.
    ASSERT_EQ(RyCriticalSectionEnter(id, 1), 1);
    std::atomic<int> inside{0};
    std::atomic<int> done{0};
    // Each waiter stores its kernel id before it enters, which lets the main thread see when it
    // has gone to sleep.
    std::array<std::atomic<pid_t>, 3> waiterIds{};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t) {
        waiters.emplace_back([&, t] {
            waiterIds[size_t(t)] = gettid();
            RyCriticalSectionEnter(id, 1);
            // The second enter brings the depth to two, so the first leave further down must not
            // let another waiter in.
            RyCriticalSectionEnter(id, 1);
            // fetch_add returns the value before the addition; anything but 0 means two waiters
            // were inside together.
            EXPECT_EQ(inside.fetch_add(1), 0);
            std::this_thread::sleep_for(2ms);
            inside.fetch_sub(1);
            RyCriticalSectionLeave(id);
            EXPECT_EQ(RyCriticalSectionEnter(id, 0), 1); // still held once: re-entering works
            RyCriticalSectionLeave(id);
            RyCriticalSectionLeave(id);
            done.fetch_add(1);
        });
    }
    for (const auto& waiter : waiterIds) // past its pauses, asleep
        EXPECT_TRUE(ry::test::WaitUntilBlocked(waiter));
    // The main thread has not left yet, so no waiter can have got through.
    EXPECT_EQ(done.load(), 0);
    RyCriticalSectionLeave(id);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(done.load(), 3);
    // A successful try shows that the last waiter left no depth behind.
    EXPECT_EQ(RyCriticalSectionEnter(id, 0), 1);
    RyCriticalSectionLeave(id);
    RyCriticalSectionDestroy(id);
}

// ---------------------------------------------------------------------------
// Semaphores and queues

TEST(RyThreadSemaphore, CountMirrorsSignalsAndInfiniteWaits)
{
    RyThreadSemaphore semaphore(4);
    ASSERT_NE(semaphore.handle, nullptr);
    // A wait of 0 is a probe: it returns at once, and false when there is no signal to take.
    EXPECT_FALSE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Signal());
    EXPECT_TRUE(semaphore.Signal());
    EXPECT_EQ(semaphore.count.load(), 2);
    EXPECT_TRUE(semaphore.Wait(0)); // a probe leaves the count
    EXPECT_EQ(semaphore.count.load(), 2);
    // An infinite wait lowers the count as well as taking a signal, unlike the probe before it.
    EXPECT_TRUE(semaphore.Wait(INFINITE));
    EXPECT_EQ(semaphore.count.load(), 1);
    // Two signals were given and two taken, one by the probe and one by the infinite wait. The
    // handle is therefore empty although the count still reads 1.
    EXPECT_FALSE(semaphore.Wait(0));
}

TEST(RyThreadSemaphore, DestructorClosesTheHandle)
{
    // The count covers the whole process, so only the difference from this value says anything
    // about the queue.
    size_t before = LiveHandleCount();
    // Declared outside the inner scope so that the handle values are still there after the queue's
    // destructor has run.
    HANDLE handles[5];
    {
        // One queue owns five semaphores, hence five more live handles while it exists.
        RyThreadQueue<8> queue;
        EXPECT_TRUE(queue.IsValid());
        EXPECT_EQ(LiveHandleCount(), before + 5);
        RyThreadSemaphore* semaphores[] = {&queue.free, &queue.filled, &queue.markerPassed, &queue.drained,
                                           &queue.notEmpty};
        for (int i = 0; i < 5; ++i)
            handles[i] = semaphores[i]->handle;
    }
    EXPECT_EQ(LiveHandleCount(), before);
    for (HANDLE h : handles)
        EXPECT_FALSE(IsValidHandle(h));
}

TEST(RyThreadQueue, EightEntriesFitAndTheNinthPostBlocks)
{
    RyThreadQueue<8> queue;
    // Nothing is taking entries yet, so a queue that held fewer than eight would block the test in
    // this loop.
    for (uintptr_t i = 0; i < 8; ++i)
        queue.Post(i, RY_QUEUE_TAG_ITEM);
    std::atomic<bool> posted{false};
    std::atomic<pid_t> producerId{0};
    std::thread producer([&] {
        producerId = gettid();
        queue.Post(8, RY_QUEUE_TAG_ITEM);
        posted = true;
    });
    // Once the producer sleeps after publishing its id, it is stuck in the ninth Post.
    EXPECT_TRUE(ry::test::WaitUntilBlocked(producerId));
    EXPECT_FALSE(posted.load());
    // Taking one entry frees a slot and lets the producer finish; joining it before this would
    // never return.
    EXPECT_EQ(queue.Get(), 0u);
    producer.join();
    EXPECT_TRUE(posted.load());
    for (uintptr_t i = 1; i <= 8; ++i)
        EXPECT_EQ(queue.Get(), i);
}

TEST(RyThreadQueue, GetSkipsMarkersAndSignalsMarkerPassed)
{
    RyThreadQueue<8> queue;
    queue.Post(0xA, RY_QUEUE_TAG_ITEM);
    // An entry whose tag is not RY_QUEUE_TAG_ITEM is a marker: Get consumes it but never returns
    // its value.
    queue.Post(0x77, 0x1234);
    queue.Post(0xB, RY_QUEUE_TAG_ITEM);
    EXPECT_EQ(queue.Get(), 0xAu);
    // The first Get stopped at 0xA, so the marker behind it is still queued.
    EXPECT_FALSE(queue.markerPassed.Wait(0));
    EXPECT_EQ(queue.Get(), 0xBu);
    // The second Get dropped the 0x1234 entry on its way to 0xB and signalled for it, though this
    // test never sets wantedTag. TryGet is stricter and signals only for the wanted tag.
    EXPECT_TRUE(queue.markerPassed.Wait(0));
}

TEST(RyThreadQueue, FirstPostIntoAnEmptyQueueSignalsNotEmptyOnce)
{
    RyThreadQueue<8> queue;
    queue.Post(1, RY_QUEUE_TAG_ITEM);
    queue.Post(2, RY_QUEUE_TAG_ITEM);
    // The second Post found an entry already queued and so added no signal.
    EXPECT_EQ(queue.notEmpty.count.load(), 1);
    EXPECT_EQ(queue.Get(), 1u);
    EXPECT_FALSE(queue.drained.Wait(0)); // one entry still queued
    EXPECT_EQ(queue.Get(), 2u);
    EXPECT_TRUE(queue.drained.Wait(0)); // drained exactly once
    EXPECT_FALSE(queue.drained.Wait(0));
}

TEST(RyThreadQueue, TryGetReturnsAnyTagAndSignalsOnlyTheWantedMarker)
{
    RyThreadQueue<8> queue;
    RyQueueEntry entry{};
    // Returns 0 on an empty queue where Get would block.
    EXPECT_EQ(queue.TryGet(&entry), 0);
    queue.Post(5, 0x42);
    queue.Post(6, RY_QUEUE_TAG_FLUSH);
    // Unlike Get, TryGet hands markers to the caller with their tag instead of skipping them.
    EXPECT_EQ(queue.TryGet(&entry), 1);
    EXPECT_EQ(entry.value, 5u);
    EXPECT_EQ(entry.tag, 0x42u);
    EXPECT_FALSE(queue.markerPassed.Wait(0)); // not the wanted tag
    // Has to be set before the marker is taken, because the signal is given as TryGet removes the
    // entry.
    queue.wantedTag = RY_QUEUE_TAG_FLUSH;
    EXPECT_EQ(queue.TryGet(&entry), 1);
    EXPECT_EQ(entry.value, 6u);
    EXPECT_TRUE(queue.markerPassed.Wait(0));
}

TEST(RyThreadQueue, FlushReturnsAfterTheConsumerTookEverythingBefore)
{
    RyThreadQueue<128> queue;
    std::atomic<int> taken{0};
    std::thread consumer([&] {
        for (;;) {
            uintptr_t value = queue.Get();
            // 0 is the stop value, so the items posted below start at 1.
            if (value == 0)
                return;
            std::this_thread::sleep_for(1ms);
            // Counted before the consumer calls Get again, and only that next Get can pass the
            // flush marker. When Flush returns, all 20 items are therefore counted, however slowly
            // the consumer works.
            taken.fetch_add(1);
        }
    });
    for (uintptr_t i = 1; i <= 20; ++i)
        queue.Post(i, RY_QUEUE_TAG_ITEM);
    queue.Flush();
    EXPECT_EQ(taken.load(), 20);
    // Flush puts the wanted tag back when it is done.
    EXPECT_EQ(queue.wantedTag.load(), RY_QUEUE_TAG_ITEM);
    // The consumer is waiting in Get again; without this entry the join would never return.
    queue.Post(0, RY_QUEUE_TAG_ITEM);
    consumer.join();
}

TEST(RyThreadQueue, IndicesWrapWithoutAJump)
{
    RyThreadQueue<8> queue;
    // Equal indices mean an empty queue, wherever they stand. Four posts take the write index from
    // 0xFFFFFFFE past the 32-bit limit to 2. As 8 divides 2^32, the indices modulo 8 run on as 6,
    // 7, 0, 1 with no gap.
    queue.writeIndex = 0xFFFFFFFEu;
    queue.readIndex = 0xFFFFFFFEu;
    for (uintptr_t i = 0; i < 4; ++i)
        queue.Post(i + 10, RY_QUEUE_TAG_ITEM);
    EXPECT_EQ(queue.writeIndex.load(), 2u);
    for (uintptr_t i = 0; i < 4; ++i)
        EXPECT_EQ(queue.Get(), i + 10);
}

TEST(RyThreadQueue, OtherNamesOfTheSameQueue)
{
    RyMsgQueue<8> queue;
    uintptr_t value = 0x1234;
    // These functions take the value through a pointer, unlike Post.
    EXPECT_NE(RyMsgQueuePost(&queue, &value, RY_QUEUE_TAG_ITEM), 0);
    uintptr_t marker = 1;
    RyMailboxSend(&queue, &marker, 0x55);
    value = 0x5678;
    RyMsgQueuePost(&queue, &value, RY_QUEUE_TAG_ITEM);
    uintptr_t out = 0;
    RyMsgQueueTake(&queue, &out);
    EXPECT_EQ(out, 0x1234u);
    // Skips the 0x55 marker just as Get does and so arrives at 0x5678.
    RyMailboxReceive(&queue, &out);
    EXPECT_EQ(out, 0x5678u);
    // Nothing is left, since the marker went together with the second item.
    EXPECT_EQ(RyMailboxTryReceive(&queue, &out), 0);

    // Entries here carry two values under one tag, and the receive call writes both to the array.
    RyMailbox32 pairs;
    pairs.Post(RyQueuePairEntry{7, 8, RY_QUEUE_TAG_ITEM});
    uintptr_t both[2] = {};
    EXPECT_EQ(RyMailboxTryReceivePair(&pairs, both), 1);
    EXPECT_EQ(both[0], 7u);
    EXPECT_EQ(both[1], 8u);
}

TEST(RyThreadQueue, SeveralProducersLoseNothing)
{
    RyThreadQueue<8> queue;
    constexpr int kPerProducer = 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p) {
        producers.emplace_back([&queue, p] {
            // Each producer has its own range: 1 to 2000, 2001 to 4000 and 4001 to 6000. A value
            // seen twice or not at all thus points to a fault in the queue.
            for (int i = 0; i < kPerProducer; ++i)
                queue.Post(static_cast<uintptr_t>(p * kPerProducer + i + 1), RY_QUEUE_TAG_ITEM);
        });
    }
    std::vector<int> seen(3 * kPerProducer + 1, 0);
    // All 6000 entries have to be taken before the joins, because producers blocked on the
    // eight-entry queue could not finish otherwise.
    for (int i = 0; i < 3 * kPerProducer; ++i)
        seen[queue.Get()] += 1;
    for (auto& t : producers)
        t.join();
    for (size_t v = 1; v < seen.size(); ++v)
        ASSERT_EQ(seen[v], 1) << v;
}

// ---------------------------------------------------------------------------
// Lock-free stack

TEST(RyLockFree, PushPopIsLastInFirstOut)
{
    // The stack is given only the node's address, so the link has to be the first member.
    struct Node {
        Node* next;
        int value;
    } nodes[3] = {{nullptr, 1}, {nullptr, 2}, {nullptr, 3}};
    RyLockFreeHead head{};
    EXPECT_EQ(RyLockFreePop(&head), nullptr);
    for (Node& n : nodes)
        RyLockFreePush(&head, &n);
    EXPECT_EQ(RyLockFreePop(&head), &nodes[2]);
    EXPECT_EQ(RyLockFreePop(&head), &nodes[1]);
    EXPECT_EQ(RyLockFreePop(&head), &nodes[0]);
    EXPECT_EQ(RyLockFreePop(&head), nullptr);
}

TEST(RyLockFree, ConcurrentPopAndPushKeepEveryNode)
{
    struct Node {
        Node* next;
        std::atomic<int> owners;
    };
    constexpr int kNodes = 64;
    static Node nodes[kNodes];
    RyLockFreeHead head{};
    for (Node& n : nodes) {
        n.owners = 0;
        RyLockFreePush(&head, &n);
    }
    std::atomic<bool> broken{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100000; ++i) {
                auto* node = static_cast<Node*>(RyLockFreePop(&head));
                if (!node)
                    continue;
                // A node popped by two threads at once gives the second of them a 1 here.
                if (node->owners.fetch_add(1) != 0)
                    broken = true; // handed to two threads at once
                // Must come before the push: once the node is back on the stack, another thread
                // may pop it and would find the count still raised.
                node->owners.fetch_sub(1);
                RyLockFreePush(&head, node);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(broken.load());
    // The set drops duplicates, so 64 entries mean 64 different nodes with none lost.
    std::set<void*> left;
    while (void* node = RyLockFreePop(&head))
        left.insert(node);
    EXPECT_EQ(left.size(), static_cast<size_t>(kNodes));
}

// ---------------------------------------------------------------------------
// Threads

void WaitAtGate(uintptr_t argument)
{
    // The entry function gets a single integer, so the gate's address travels in it.
    reinterpret_cast<Gate*>(argument)->Pass();
}

// The thread uses the gate through a bare address, so the gate must outlive it. Tests that start
// such a thread wait for gate.left before the gate goes out of scope.
RyThreadDesc GateThread(Gate* gate, const char* name, uint8_t suspended = 0)
{
    return RyThreadDesc{WaitAtGate, reinterpret_cast<uintptr_t>(gate), 0, name, 0, suspended, 5};
}

TEST(RyThread, CreateBeforeInitMainFails)
{
    // Runs first in a fresh process; afterwards the index exists and the check is moot.
    if (RyThreadGetCurrentId() != 0)
        GTEST_SKIP() << "main thread already initialised";
    Gate gate;
    // Opened beforehand, so a thread that did start would not be stuck at the gate.
    gate.Open();
    RyThreadDesc desc = GateThread(&gate, "early");
    EXPECT_EQ(RyThreadCreate(&desc), 0u);
}

TEST(RyThread, MainThreadTakesARecordNamedMain)
{
    EnsureMainThread();
    uint32_t id = RyThreadGetCurrentId();
    ASSERT_GE(id, RY_THREAD_ID_BASE);
    ASSERT_LT(id, RY_THREAD_ID_BASE + RY_THREAD_RECORD_COUNT);
    RyThreadRecord* record = RyThreadGetRecord(id);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "Main");
    // The main thread was already running when it got its record, so there is no entry function or
    // thread handle to store.
    EXPECT_EQ(record->entry, nullptr);
    EXPECT_EQ(record->thread, nullptr);
}

TEST(RyThread, RunsTheEntryWithItsArgumentAndKnowsItsId)
{
    EnsureMainThread();
    struct Seen {
        std::atomic<uint32_t> id{0};
        std::atomic<DWORD> nativeId{0};
        // 16 bytes is the Linux limit for a thread name, terminator included.
        char name[16] = {};
        std::atomic<bool> done{false};
    } seen;
    // A lambda without captures converts to a plain function pointer, so the result struct comes
    // in through the argument.
    RyThreadDesc desc{[](uintptr_t argument) {
                          auto* s = reinterpret_cast<Seen*>(argument);
                          s->id = RyThreadGetCurrentId();
                          s->nativeId = GetCurrentThreadId();
                          pthread_getname_np(pthread_self(), s->name, sizeof(s->name));
                          // Stored last: a test that reads true here also sees the plain name
                          // array complete, and the thread does not touch the struct again.
                          s->done = true;
                      },
                      reinterpret_cast<uintptr_t>(&seen), 1, "Worker", 64 * 1024, 0, 1};
    uint32_t id = RyThreadCreate(&desc);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(Eventually([&] { return seen.done.load(); }));
    EXPECT_EQ(seen.id.load(), id);
    // Named by the Win32 layer while it was still suspended.
    EXPECT_STREQ(seen.name, "Worker");
    EXPECT_EQ(RyThreadGetRecord(id)->nativeId, seen.nativeId.load());
}

TEST(RyThread, NamesAreCutTo31CharactersAndNullIsEmpty)
{
    EnsureMainThread();
    // The 40-digit name keeps its first 31 characters, that is 0 to 9 three times and one more 0.
    struct Case {
        const char* name;
        const char* stored;
    } cases[] = {
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
        {nullptr, ""},
        {"Render", "Render"},
    };
    for (const Case& c : cases) {
        Gate gate;
        RyThreadDesc desc = GateThread(&gate, c.name);
        uint32_t id = RyThreadCreate(&desc);
        ASSERT_NE(id, 0u);
        // Read while the gate is closed: the thread is still in its entry, so its record cannot
        // have been given back.
        EXPECT_STREQ(RyThreadGetRecord(id)->name, c.stored);
        gate.Open();
        // The gate is destroyed at the end of each round, so the thread has to be through it
        // first.
        ASSERT_TRUE(Eventually([&] { return gate.left.load() == 1; }));
    }
}

TEST(RyThread, SuspendedThreadWaitsForResume)
{
    EnsureMainThread();
    Gate gate;
    // With the gate open, suspension is the one thing that can keep the thread from entering it.
    gate.Open();
    RyThreadDesc desc = GateThread(&gate, "Render", 1);
    uint32_t id = RyThreadCreate(&desc);
    ASSERT_NE(id, 0u);
    const std::atomic<pid_t> kernelId = pid_t(RyThreadGetRecord(id)->nativeId);
    EXPECT_TRUE(ry::test::WaitUntilBlocked(kernelId)); // held back before its entry
    EXPECT_EQ(gate.entered.load(), 0);
    // A thread handle becomes signalled when its thread ends, so a timeout here means it has not.
    EXPECT_EQ(WaitForSingleObject(RyThreadGetRecord(id)->thread, 0), WAIT_TIMEOUT);
    ResumeThread(RyThreadGetRecord(id)->thread);
    EXPECT_TRUE(Eventually([&] { return gate.left.load() == 1; }));
}

TEST(RyThread, FullTableRefusesAndAFinishedRecordIsReused)
{
    EnsureMainThread();
    Gate gate;
    std::vector<uint32_t> ids;
    // The main thread already has a record, so fewer fillers than the table size are needed.
    while (RyThreadRecordsInUse() < RY_THREAD_RECORD_COUNT) {
        RyThreadDesc desc = GateThread(&gate, "filler");
        uint32_t id = RyThreadCreate(&desc);
        ASSERT_NE(id, 0u);
        ids.push_back(id);
    }
    std::set<uint32_t> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    RyThreadDesc extra = GateThread(&gate, "extra");
    // A full thread table refuses with 0, where the section table would share its first entry.
    EXPECT_EQ(RyThreadCreate(&extra), 0u);

    // Let every filler finish; their records and ids come back.
    gate.Open();
    // Passing the gate comes before the record is given back, so the record count needs a wait of
    // its own.
    ASSERT_TRUE(Eventually([&] { return gate.left.load() == static_cast<int>(ids.size()); }));
    ASSERT_TRUE(Eventually([&] { return RyThreadRecordsInUse() == RY_THREAD_RECORD_COUNT - static_cast<int>(ids.size()); }));
    Gate second;
    second.Open();
    RyThreadDesc again = GateThread(&second, "again");
    uint32_t reused = RyThreadCreate(&again);
    // With all the fillers gone, the lowest of their ids is handed out first.
    EXPECT_EQ(reused, *std::min_element(ids.begin(), ids.end()));
    EXPECT_TRUE(Eventually([&] { return second.left.load() == 1; }));
}

} // namespace
