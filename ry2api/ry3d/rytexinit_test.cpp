/*
 * Checks that RyTexInit builds the global texture tables to the requested capacity, and that the
 * decode queue and the texture lock work between threads. The tests share ryTexSystem, so each
 * begins with its own RyTexInit call and counts from that capacity. Decode progress is read from
 * atomic counters, as another thread advances them.
 */
#include "ry2api/ry3d/rytexinit.h"

#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/rytimer.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <thread>

namespace {

class TexInit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ry::test::EnsureMainThread();
        RyTimerInit();
    }
};

TEST_F(TexInit, CapacityZeroMakesNoRecordsAndAnEmptyJobPool)
{
    RyTexInit(0);
    EXPECT_EQ(ryTexSystem.capacity, 0u);
    EXPECT_EQ(ryTexSystem.handles, nullptr);
    EXPECT_EQ(ryTexSystem.records, nullptr);
    EXPECT_EQ(ryTexSystem.freeRecords, nullptr);
    EXPECT_EQ(RyLockFreePop(&ryTexSystem.jobPool), nullptr);
    EXPECT_GE(ryTexSystem.lock, 1);
    EXPECT_NE(ryTexSystem.decodeThread, 0u);
    RyThreadRecord* record = RyThreadGetRecord(ryTexSystem.decodeThread);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "TextureDecode");
}

TEST_F(TexInit, RecordsAreChainedAndJobsPooledOncePerSlot)
{
    RyTexInit(5);
    ASSERT_NE(ryTexSystem.handles, nullptr);
    ASSERT_NE(ryTexSystem.records, nullptr);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ryTexSystem.handles[i], nullptr);
    int n = 0;
    // Walking the list while counting proves both its length and its order: the first free record
    // is records[0], then records[1], up to the null after the fifth.
    for (RyTexture* t = ryTexSystem.freeRecords; t; t = t->next, ++n)
        EXPECT_EQ(t, &ryTexSystem.records[n]);
    EXPECT_EQ(n, 5);

    std::set<void*> jobs;
    // insert reports false for a pointer already in the set, so a job pooled twice fails here. The
    // loop also empties the pool.
    while (void* job = RyLockFreePop(&ryTexSystem.jobPool))
        EXPECT_TRUE(jobs.insert(job).second);
    EXPECT_EQ(jobs.size(), 5u);

    // A second start-up keeps the one decode thread.
    const uint32_t thread = ryTexSystem.decodeThread;
    RyTexInit(2);
    EXPECT_EQ(ryTexSystem.decodeThread, thread);
    EXPECT_EQ(ryTexSystem.freeRecords->next->next, nullptr);
}

TEST_F(TexInit, FlushReturnsOnceTheDecodeThreadTookEveryPostedTexture)
{
    RyTexInit(16);
    float lastSeconds = ryTexDecodeStats.seconds.load();
    for (int round = 0; round < 3; ++round) {
        const uint32_t before = ryTexDecodeStats.taken.load();
        // The textures live in this round's scope, so the flush has to come before the closing
        // brace ends their lifetime.
        RyTexture textures[10] = {};
        for (RyTexture& t : textures)
            RyTextureDecodePost(&t);
        RyTextureDecodeFlush();
        EXPECT_EQ(ryTexDecodeStats.taken.load(), before + 10);
        const float seconds = ryTexDecodeStats.seconds.load();
        EXPECT_GE(seconds, lastSeconds);
        lastSeconds = seconds;
    }
    // The queue is back to taking ordinary entries.
    EXPECT_EQ(ryTextureDecodeQueue.wantedTag.load(), RY_QUEUE_TAG_ITEM);
}

TEST_F(TexInit, TextureLockExcludesAnotherThread)
{
    RyTexInit(1);
    RyTexLock();
    std::atomic<int> inside{0};
    std::atomic<pid_t> otherId{0};
    std::thread other([&] {
        otherId = gettid();
        RyTexLock();
        inside = 1;
        RyTexUnlock();
    });
    // Waiting until the other thread is blocked gives the next check its meaning: a zero then
    // comes from the lock, not from a thread that has yet to start.
    EXPECT_TRUE(ry::test::WaitUntilBlocked(otherId));
    EXPECT_EQ(inside.load(), 0);
    RyTexUnlock();
    other.join();
    EXPECT_EQ(inside.load(), 1);
}

} // namespace
