/*
 * Checks how the remote-file device ends a search, with no host or connection involved: the
 * fixture builds by hand the table entry and listing a search would hold, then lets FindClose take
 * them apart. Results are read from the shared slot table, the device's own arrays and the global
 * heap's count of used blocks. That count is compared before and after, so a test must allocate
 * nothing else in between.
 */
#include "ry2api/rycore/ryfile/ryfiletm.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

namespace {

class TMFindCloseTest : public testing::Test {
protected:
    void SetUp() override
    {
        RyMemInit();
        RyThreadInitMain();
        device_ = new RyFileDeviceTM();
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override
    {
        // FindClose keeps listings on the heap while this flag is set, so it is cleared before the
        // leftover searches are closed.
        RyQuitRequested.store(0);
        // Slots start at 1, as 0 means none was taken. Entries still owned by this device must go
        // before it is deleted, or the table would keep a pointer to it.
        for (int slot = 1; slot < RY_FIND_SLOTS; ++slot)
            if (RyFileFindSlotOwner(slot) == device_) device_->FindClose(slot);
        delete device_;
        RyFileTMResetForTests();
    }
    // A search as the device's FindFirst leaves it: a table entry and a listing.
    int Search(bool withListing)
    {
        const int slot = RyFileFindSlotTake(device_, "levels\\*.*");
        if (slot && withListing) {
            device_->m_listing[slot] = static_cast<uint8_t*>(RyMemAlloc(0, 256, 16, "TMListing"));
            device_->m_listingBytes[slot] = 256;
        }
        return slot;
    }
    static uint32_t UsedBlocks()
    {
        RyMemHeapCheck check{};
        RyMemHeapValidate(RyMemGlobalHeap(), &check);
        return check.usedBlocks;
    }
    RyFileDeviceTM* device_ = nullptr;
};

TEST_F(TMFindCloseTest, ASearchWithoutAListingStillFreesItsEntry)
{
    const int slot = Search(false);
    ASSERT_GT(slot, 0);
    device_->FindClose(slot);
    EXPECT_EQ(RyFileFindSlotOwner(slot), nullptr);
}

TEST_F(TMFindCloseTest, TheListingGoesBackToTheGlobalHeap)
{
    const uint32_t before = UsedBlocks();
    const int slot = Search(true);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(UsedBlocks(), before + 2); // the listing and the path copy
    device_->FindClose(slot);
    EXPECT_EQ(device_->m_listing[slot], nullptr);
    EXPECT_EQ(UsedBlocks(), before);
    // With the listing gone, FindNext on the closed slot reports the end of the search.
    RyFileInfo info{};
    EXPECT_EQ(device_->FindNext(slot, &info), 0);
}

TEST_F(TMFindCloseTest, WhileFreesAreDisabledPointersAreClearedAndNothingIsReturned)
{
    const uint32_t before = UsedBlocks();
    const int slot = Search(true);
    ASSERT_GT(slot, 0);
    RyQuitRequested.store(1);
    device_->FindClose(slot);
    RyQuitRequested.store(0);
    EXPECT_EQ(device_->m_listing[slot], nullptr);
    EXPECT_EQ(RyFileFindSlotOwner(slot), nullptr);
    // The path copy stays allocated as well as the listing, hence both blocks are still counted.
    EXPECT_EQ(UsedBlocks(), before + 2);
}

TEST_F(TMFindCloseTest, TheFreedHandleGoesToTheNextSearchOfAnyDevice)
{
    // Getting slot 1 here shows the table was empty, which the reuse check below depends on.
    const int first = Search(true);
    ASSERT_EQ(first, 1);
    device_->FindClose(first);
    RyFileDeviceTM* other = new RyFileDeviceTM();
    const int again = RyFileFindSlotTake(other, "data\\*.*");
    EXPECT_EQ(again, 1);
    EXPECT_EQ(RyFileFindSlotOwner(again), other);
    RyFileFindSlotFree(again);
    delete other;
}

TEST_F(TMFindCloseTest, BeforeAnySearchMadeTheLockNoneIsEntered)
{
    // A fresh process, where no search has run yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs this test anew in a child process, so the lock slot is still -1
    // there. Slot 3 is in range but was never taken; closing it must neither create the lock nor
    // change the number of critical sections in use. The child reports the outcome through its
    // exit code.
    EXPECT_EXIT(
        {
            const bool noLock = RyFileFindLockSlot() == -1;
            const int inUse = RyCriticalSectionsInUse();
            device_->FindClose(3);
            std::exit(noLock && RyFileFindLockSlot() == -1 && RyCriticalSectionsInUse() == inUse ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
