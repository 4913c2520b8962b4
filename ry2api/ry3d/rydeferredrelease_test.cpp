/*
 * Drives the deferred release table and the resize-request list by setting the frame counter by
 * hand and calling the frame-end steps directly. The fixture prepares a material that counts as
 * drawn, because only such a material reaches the release queue. The resize test uses a second
 * thread to hold the texture-list section while a flush runs.
 */
#include "ry2api/ry3d/rydeferredrelease.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class DeferredRelease : public ::testing::Test {
protected:
    void SetUp() override
    {
        ry::test::EnsureMainThread();
        // The table is global, so records left by an earlier test would otherwise be processed
        // here.
        std::memset(&ryDeferredReleases, 0, sizeof(ryDeferredReleases));
        RyMtlDisplayInit(8);
        material = std::make_unique<RYMTL>();
        material->stateA = RY_MTL_A_INUSE;
        ASSERT_EQ(RyMtlDListAcquire(material.get()), 1);
        // Without the drawn bit the release functions would skip the queue and Released would stay
        // 0.
        RyDListMarkDrawn(material->dlistRecord);
    }
    // The material dies with the test: leave no registration pointing at it.
    void TearDown() override { RyDListGlobalInit(0); }
    // Counts occurrences rather than testing for presence, so a double listing shows up as 2.
    int32_t Released() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < ryDListGlobal.releasedCount; ++i)
            n += ryDListGlobal.releasedQueue[i] == material.get();
        return n;
    }
    std::unique_ptr<RYMTL> material;
};

TEST_F(DeferredRelease, WaitsTwoFramesAfterItsStamp)
{
    RySystem.frameCounter = 10;
    ASSERT_TRUE(RyDeferredReleaseQueue(material.get(), 10));
    // Frame 10 minus stamp 10 is 0 and frame 11 gives 1, both under the two frames required; frame
    // 12 gives 2.
    EXPECT_EQ(RyDeferredReleaseUpdate(), 1);
    RySystem.frameCounter = 11;
    RyDeferredReleaseUpdate();
    EXPECT_EQ(Released(), 0);
    EXPECT_TRUE(material->stateA & RY_MTL_A_INUSE);
    RySystem.frameCounter = 12;
    RyDeferredReleaseUpdate();
    EXPECT_EQ(Released(), 1);
    EXPECT_FALSE(material->stateA & RY_MTL_A_INUSE);
    EXPECT_EQ(ryDeferredReleases.queued[0], 0);
}

TEST_F(DeferredRelease, StampMinusOneGoesAtTheNextFrameEndAndIsListedOnce)
{
    RySystem.frameCounter = 5;
    ASSERT_TRUE(RyDeferredReleaseQueue(material.get(), RY_DEFERRED_AT_ONCE));
    // The same material takes two records; one update handles both, and the queue scan keeps a
    // single entry.
    ASSERT_TRUE(RyDeferredReleaseQueue(material.get(), RY_DEFERRED_AT_ONCE));
    RyDeferredReleaseUpdate();
    EXPECT_EQ(Released(), 1);
    RyMtlReleaseHeld(material.get(), 1);
    EXPECT_EQ(Released(), 1);
}

TEST_F(DeferredRelease, MaterialNotDrawnThisFrameIsNotListed)
{
    auto other = std::make_unique<RYMTL>();
    // Registered but never marked drawn.
    ASSERT_EQ(RyMtlDListAcquire(other.get()), 1);
    RyMtlReleaseHeld(other.get(), 1);
    for (int32_t i = 0; i < ryDListGlobal.releasedCount; ++i)
        EXPECT_NE(ryDListGlobal.releasedQueue[i], other.get());
    RyMtlReleaseHeld(nullptr, 0);
    // Drops the registration before the local material is destroyed.
    RyDListGlobalInit(0);
}

TEST(TexResizeRequests, DrainedWhenTheTextureListIsFreeAndWaitWhenBusy)
{
    ry::test::EnsureMainThread();
    RyTexInit(4);
    std::memset(&ryTexResizeRequests, 0, sizeof(ryTexResizeRequests));
    RyTexResizeRequest a{nullptr, nullptr, 64, 64};
    RyTexResizeRequest b{nullptr, nullptr, 32, 16};
    RyTexResizeRequestAdd(&a);
    RyTexResizeRequestAdd(&b);
    ryTexSystem.records[0].pendingRequest = &a;
    ryTexSystem.records[0].width = 256;
    // 64 to 256 is a difference of +2, so no resize is attempted, yet the request must still be
    // removed.
    ryTexSystem.records[0].height = 256;
    EXPECT_EQ(ryTexResizeRequests.count, 2);

    // Busy on another thread: the requests wait for the next frame end.
    std::atomic<int> state{0};
    std::thread holder([&] {
        RyTexListLock();
        // 1 says that the holder owns the section, 2 lets it leave.
        state = 1;
        while (state.load() != 2)
            std::this_thread::yield();
        RyTexListUnlock();
    });
    while (state.load() != 1)
        std::this_thread::yield();
    RyTexResizeRequestsFlush();
    EXPECT_EQ(ryTexResizeRequests.count, 2);
    state = 2;
    holder.join();

    RyTexResizeRequestsFlush();
    EXPECT_EQ(ryTexResizeRequests.count, 0);
    EXPECT_EQ(ryTexResizeRequests.first, nullptr);
    EXPECT_EQ(ryTexResizeRequests.last, nullptr);
    EXPECT_EQ(ryTexSystem.records[0].pendingRequest, nullptr);

    // 999 rises to 1000 on the first flush and stays there on the second.
    ryTexResizeRequests.flushes = 999;
    RyTexResizeRequestsFlush();
    RyTexResizeRequestsFlush();
    EXPECT_EQ(ryTexResizeRequests.flushes, 1000);
}

} // namespace
