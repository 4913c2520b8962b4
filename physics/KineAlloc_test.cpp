#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"
#include "tools/testmain/FreshProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

int g_allocCalls = 0;
int g_freeCalls = 0;
bool g_failNext = false;

void* CountingAlloc(int32_t bytes)
{
    ++g_allocCalls;
    if (g_failNext) {
        g_failNext = false;
        return nullptr;
    }
    void* p = std::aligned_alloc(16, (size_t)((bytes + 15) & ~15));
    std::memset(p, 0, (size_t)bytes);
    return p;
}

void CountingFree(void* p)
{
    ++g_freeCalls;
    std::free(p);
}

class KineAllocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KineAlloc_Trim();
        KineAllocInit(CountingAlloc, CountingFree);
        g_allocCalls = g_freeCalls = 0;
        KineResetStats();
    }
    void TearDown() override
    {
        KineAlloc_Trim();
        KineAllocInit(nullptr, nullptr);
    }
};

TEST_F(KineAllocTest, SixteenByteBlocksFillExactlyOnePage)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i)
        blocks.push_back(KineAlloc(16));
    EXPECT_EQ(g_allocCalls, 1);
    EXPECT_EQ(KineAllocGetInfo().pageCount, 1);
    EXPECT_EQ(KineAllocGetInfo().pageLeft, 0);
    blocks.push_back(KineAlloc(16));
    EXPECT_EQ(g_allocCalls, 2);
    EXPECT_EQ(KineAllocGetInfo().pageCount, 2);
    for (void* b : blocks)
        KineFree(b, 16);
}

TEST_F(KineAllocTest, FreedBlockIsReusedByTheSameClass)
{
    void* a = KineAlloc(48);
    KineFree(a, 48);
    EXPECT_EQ(KineAlloc(48), a);
    KineFree(a, 48);
    // A request of 33..48 bytes uses the same class.
    EXPECT_EQ(KineAlloc(40), a);
    KineFree(a, 40);
}

TEST_F(KineAllocTest, PageRestBecomesOneFreeBlockOfItsSize)
{
    void* big = KineAlloc(4096);
    void* b2 = KineAlloc(4096);
    void* b3 = KineAlloc(4096);
    void* small = KineAlloc(2048);  // 2048 left in the page
    ASSERT_EQ(KineAllocGetInfo().pageLeft, 2048);
    void* next = KineAlloc(4096);   // does not fit: the rest goes to class 2048
    EXPECT_EQ(KineAllocGetInfo().pageCount, 2);
    KineAllocInfo info = KineAllocGetInfo();
    EXPECT_EQ(info.freeBlocks, 1);
    EXPECT_EQ(info.freeBytes, 2048);
    void* rest = KineAlloc(2048);
    EXPECT_EQ((char*)rest, (char*)small + 2048);
    for (void* p : {big, b2, b3, next})
        KineFree(p, 4096);
    KineFree(small, 2048);
    KineFree(rest, 2048);
}

TEST_F(KineAllocTest, CompactMovesFreePagesToSpareAndReusesThem)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(KineAlloc(32));
    int calls = g_allocCalls;
    EXPECT_EQ(calls, 6);  // 512 blocks of 32 bytes per page
    for (void* b : blocks)
        KineFree(b, 32);
    KineAlloc_Compact();
    KineAllocInfo info = KineAllocGetInfo();
    EXPECT_EQ(info.pageCount, 0);
    EXPECT_EQ(info.spareCount, 6);
    EXPECT_EQ(info.freeBlocks, 0);
    void* again = KineAlloc(64);
    EXPECT_EQ(g_allocCalls, calls);  // a spare page, no callback
    KineFree(again, 64);
    KineAlloc_Trim();
    EXPECT_EQ(KineAllocGetInfo().spareCount, 0);
    EXPECT_EQ(g_freeCalls, 6);
}

TEST_F(KineAllocTest, CompactKeepsPagesWithLiveBlocks)
{
    void* keep = KineAlloc(16);
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(KineAlloc(16));
    for (void* b : blocks)
        KineFree(b, 16);
    KineAlloc_Compact();
    KineAllocInfo info = KineAllocGetInfo();
    EXPECT_EQ(info.pageCount, 1);  // the page holding keep
    EXPECT_EQ(info.spareCount, 1);
    // Free blocks of the kept page stay available.
    EXPECT_EQ(info.freeBytes, 1023 * 16);
    KineFree(keep, 16);
}

TEST_F(KineAllocTest, ReserveZeroOnEmptyPoolMakesOneSparePage)
{
    KineAlloc_Reserve(0);
    EXPECT_EQ(KineAllocGetInfo().spareCount, 1);
    EXPECT_EQ(g_allocCalls, 1);
    KineAlloc_Reserve(40);  // 40 KiB: 2 + 1 pages
    EXPECT_EQ(KineAllocGetInfo().spareCount, 3);
}

TEST_F(KineAllocTest, LargeBlocksGoStraightToTheCallbacks)
{
    void* p = KineAlloc(5000);
    EXPECT_EQ(g_allocCalls, 1);
    EXPECT_EQ(KineAllocGetInfo().pageCount, 0);
    KineFree(p, 5000);
    EXPECT_EQ(g_freeCalls, 1);
}

// The page table keeps the size it has grown to for the process, and earlier tests may
// have grown it: the growth is watched in a freshly started copy of the program.
TEST_F(KineAllocTest, PageTableGrowsPastFiveHundredTwelvePages)
{
    ry::test::ExpectInFreshProcess([] {
        std::vector<void*> blocks;
        for (int i = 0; i < 600 * 4; ++i)
            blocks.push_back(KineAlloc(4096));
        EXPECT_EQ(KineAllocGetInfo().pageCount, 600);
        EXPECT_EQ(KineGetStats().poolTableGrowths, 1u);
        for (void* b : blocks)
            KineFree(b, 4096);
        KineAlloc_Compact();
        EXPECT_EQ(KineAllocGetInfo().spareCount, 600);
    });
}

int g_otherFreeCalls = 0;
void* OtherAlloc(int32_t bytes) { return CountingAlloc(bytes); }
void OtherFree(void* p)
{
    ++g_otherFreeCalls;
    std::free(p);
}

// The callbacks change while blocks are live (the framework installs its heap
// after the library has run on the C library): each block goes back to the
// release routine of the allocator that made it, never to the current one.
TEST_F(KineAllocTest, BlocksGoBackToTheAllocatorThatMadeThem)
{
    g_otherFreeCalls = 0;
    void* early = KineAlloc(5000);
    KineAllocInit(nullptr, nullptr);
    void* fromLibrary = KineAlloc(6000);
    KineAllocInit(OtherAlloc, OtherFree);
    void* late = KineAlloc(5000);

    KineFree(early, 5000);
    EXPECT_EQ(g_freeCalls, 1);
    EXPECT_EQ(g_otherFreeCalls, 0);
    KineFree(fromLibrary, 6000);  // back to the C library
    EXPECT_EQ(g_freeCalls, 1);
    EXPECT_EQ(g_otherFreeCalls, 0);
    KineFree(late, 5000);
    EXPECT_EQ(g_otherFreeCalls, 1);
}

TEST_F(KineAllocTest, FailingCallbackFallsBackAndIsCounted)
{
    g_failNext = true;
    void* p = KineAlloc(5000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(KineGetStats().poolCallbackFailures, 1u);
    std::memset(p, 1, 5000);
    KineFree(p, 5000);
    EXPECT_EQ(g_freeCalls, 0);  // the fallback block goes back to the C library
}

TEST_F(KineAllocTest, ThreadsShareThePoolUnderItsLock)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            std::vector<std::pair<void*, int>> live;
            for (int i = 0; i < 20000; ++i) {
                int size = 16 * (1 + (i * 7 + t) % 40);
                void* p = KineAlloc(size);
                std::memset(p, t, (size_t)size);
                live.push_back({p, size});
                if (i % 3 == 0) {
                    KineFree(live.front().first, live.front().second);
                    live.erase(live.begin());
                }
            }
            for (auto& [p, size] : live)
                KineFree(p, size);
        });
    for (auto& th : threads)
        th.join();
    KineAlloc_Compact();
    EXPECT_EQ(KineAllocGetInfo().pageCount, 0);
}

}  // namespace
