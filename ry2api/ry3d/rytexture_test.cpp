/*
 * Checks the texture table's bookkeeping: which arguments are turned down, how handles are given
 * out and reused, when records share a hardware texture, and what happens when a pool runs dry.
 * The fixture builds a small table before each test and empties it afterwards, since the table,
 * the pending list and the level mark are globals that outlive a test. Some tests rely on handles
 * coming out in creation order, so an extra Make call early in one of them shifts the numbers it
 * uses later.
 */
#include "ry2api/ry3d/rytexture.h"

#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rytimer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The texture table without a device: records get hardware textures without
// device objects, which is all the table's bookkeeping needs.
class TexTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ry::test::EnsureMainThread();
        RyTimerInit();
        RyTexInit(kSlots);
        // The switch is global and RecordFieldsHandlesAndLevelMark leaves it at 1; without this,
        // records in other tests would carry the bit.
        RyTexSetLevelMark(0);
    }
    void TearDown() override
    {
        // Live records are found through the handle table, so a record with handle 0 is not
        // reached here and the test that makes one has to destroy it itself.
        for (uint32_t i = 0; i < kSlots; ++i)
            if (ryTexSystem.handles[i])
                RyTexDestroy(ryTexSystem.handles[i]);
        // Destroying in slot order can drop a larger record before its smaller sharer and so list
        // a hardware texture; the pass clears what is left.
        RyTexReducePass();
    }
    static uint32_t FreeCount()
    {
        uint32_t n = 0;
        for (RyTexture* t = ryTexSystem.freeRecords; t; t = t->next)
            ++n;
        return n;
    }
    static RyTexture* Make(int32_t type, int32_t w, int32_t h, int32_t levels, const uint8_t* id, bool cube = false)
    {
        return RyTexCreate(type, w, h, 0, levels, cube, false, 0, id, nullptr);
    }
    static constexpr uint32_t kSlots = 8;
    const uint8_t idA[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t idZero[16] = {};
};

TEST_F(TexTable, RejectedArgumentsChangeNothing)
{
    // Each row breaks a single argument, so a failing row points to one check. Types 0 and 116 sit
    // just outside the accepted range.
    struct Case {
        int32_t type, w, h, depth, levels;
    } cases[] = {{0, 8, 8, 0, 1}, {116, 8, 8, 0, 1}, {7, 0, 8, 0, 1}, {7, 8, 0, 0, 1}, {7, 8, 8, 0, -1},
                 {7, 8, 8, -1, 1}, {-3, 8, 8, 0, 1}};
    RyTexture* head = ryTexSystem.freeRecords;
    for (const Case& c : cases) {
        EXPECT_EQ(RyTexCreate(c.type, c.w, c.h, c.depth, c.levels, false, false, 0, idA, nullptr), nullptr)
            << c.type << " " << c.w << "x" << c.h << " levels " << c.levels;
        EXPECT_EQ(ryTexSystem.freeRecords, head);
        EXPECT_EQ(FreeCount(), kSlots);
        for (uint32_t i = 0; i < kSlots; ++i)
            EXPECT_EQ(ryTexSystem.handles[i], nullptr);
        // The texture lock is free: another thread can take it at once.
        EXPECT_EQ(RyCriticalSectionEnter(ryTexSystem.lock, 0), 1);
        RyCriticalSectionLeave(ryTexSystem.lock);
    }
}

TEST_F(TexTable, RecordFieldsHandlesAndLevelMark)
{
    RyTexture* a = Make(7, 32, 16, 3, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(RyTexFromHandle(1), a);
    EXPECT_EQ(a->created, 1u);
    EXPECT_EQ(a->descVersion, 6u);
    EXPECT_EQ(a->requestedLevels, 3);
    EXPECT_EQ(a->flags & RY_TEX_FLAG_LEVEL_MARK, 0u);
    ASSERT_NE(a->hardwareRecord, nullptr);
    EXPECT_EQ(a->hardwareRecord->referenceCount, 1);
    EXPECT_EQ(a->hardwareSerial, a->hardwareRecord->serial + 1);

    RyTexSetLevelMark(1);
    RyTexture* b = RyTexCreate(7, 8, 8, 0, 1, true, false, 0x800, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->id, 2);
    // Compares the whole word: cube is bit 3 and the mark bit 9, so exactly 0x208, and a stray
    // volume or shared bit would fail.
    EXPECT_EQ(b->flags, RY_TEX_FLAG_CUBE | RY_TEX_FLAG_LEVEL_MARK);
    EXPECT_EQ(b->usage, 0x800u);

    // Lowest slot first after a destroy.
    RyTexDestroy(a);
    EXPECT_EQ(ryTexSystem.handles[0], nullptr);
    EXPECT_EQ(RyTexFromHandle(1), nullptr);
    // Destroying it again leaves the free list as it is.
    RyTexture* head = ryTexSystem.freeRecords;
    const uint32_t free = FreeCount();
    RyTexDestroy(a);
    EXPECT_EQ(ryTexSystem.freeRecords, head);
    EXPECT_EQ(FreeCount(), free);
    RyTexture* c = Make(7, 4, 4, 1, nullptr);
    ASSERT_NE(c, nullptr);
    // Slot 0 was freed while b still holds slot 1, so the new handle is 0 + 1 = 1 and not 3.
    EXPECT_EQ(c->id, 1);
    EXPECT_EQ(RyTexFromHandle(0), nullptr);
    // Handle 9 would mean slot 8, one past the end of the eight-slot table.
    EXPECT_EQ(RyTexFromHandle(int32_t(kSlots) + 1), nullptr);
    RyTexDestroy(nullptr);
}

TEST_F(TexTable, EqualIdentitiesShareOneHardwareTexture)
{
    RyTexture* a = Make(1, 64, 64, 4, idA);
    RyTexture* b = Make(1, 64, 64, 4, idA);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->hardwareRecord, b->hardwareRecord);
    EXPECT_EQ(a->hardwareSerial, b->hardwareSerial);
    EXPECT_EQ(a->hardwareRecord->referenceCount, 2);
    EXPECT_EQ(a->hardwareRecord->kindBits & RY_TEXHW_SHARED_BY_SMALLER, 0);
    // Saved first because the destroy zeroes a, after which its hardwareRecord can no longer be
    // read.
    RyTexHardware* hw = a->hardwareRecord;
    RyTexDestroy(a);
    EXPECT_EQ(hw->referenceCount, 1);
    EXPECT_EQ(b->hardwareRecord, hw);

    // Any difference of type, cube flag, levels or size without the share rule makes a new one.
    RyTexture* others[] = {Make(2, 64, 64, 4, idA), Make(1, 64, 64, 4, idA, true), Make(1, 64, 64, 3, idA),
                           Make(1, 64, 32, 4, idA)};
    // 64x32 has the full width but half the height of 64x64, so the aspect differs and the
    // larger-copy rule does not apply either.
    for (RyTexture* o : others) {
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->hardwareRecord, hw);
    }
    EXPECT_EQ(hw->referenceCount, 1);
}

TEST_F(TexTable, ZeroIdentityNeverShares)
{
    RyTexture* a = Make(7, 16, 16, 1, idZero);
    RyTexture* b = Make(7, 16, 16, 1, idZero);
    RyTexture* c = Make(7, 16, 16, 1, nullptr);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a->hardwareRecord, b->hardwareRecord);
    // The three records agree in type, size and levels, so the identity is what keeps them apart.
    EXPECT_NE(b->hardwareRecord, c->hardwareRecord);
}

TEST_F(TexTable, SmallerPowerOfTwoCopiesShareAndGoPendingWhenTheLargerGoes)
{
    RyTexture* large = Make(1, 256, 128, 1, idA);
    ASSERT_NE(large, nullptr);
    RyTexHardware* hw = large->hardwareRecord;
    struct Case {
        int32_t w, h;
        bool shares;
    } cases[] = {{64, 32, true}, {128, 64, true}, {96, 48, false}, {512, 128, false}, {256, 64, false}};
    // Against 256x128, 64x32 is a quarter and 128x64 a half, while 96x48 keeps the aspect but
    // would need a factor of 2.67. 256x64 has another aspect than hw; it is half of 512x128, made
    // just before it, so the loop checks no more than that it is not on hw.
    for (const Case& c : cases) {
        RyTexture* t = Make(1, c.w, c.h, 1, idA);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->hardwareRecord == hw, c.shares) << c.w << "x" << c.h;
    }
    EXPECT_NE(hw->kindBits & RY_TEXHW_SHARED_BY_SMALLER, 0);
    // The large record plus its 64x32 and 128x64 copies.
    EXPECT_EQ(hw->referenceCount, 3);

    // A taller-than-wide copy is matched by its height.
    RyTexture* tall = Make(1, 32, 128, 1, idA);
    // 8x32 is a quarter of 32x128 in both directions. This is the eighth record, which fills the
    // table.
    RyTexture* tallSmall = Make(1, 8, 32, 1, idA);
    ASSERT_TRUE(tall && tallSmall);
    EXPECT_EQ(tallSmall->hardwareRecord, tall->hardwareRecord);

    // The large record took handle 1 and the loop went on from 2 in the order of its cases, so 2
    // is the 64x32 copy and 3 the 128x64 one.
    RyTexture* copy64 = RyTexFromHandle(2);
    RyTexture* copy128 = RyTexFromHandle(3);
    ASSERT_EQ(copy64->hardwareRecord, hw);
    // Both copies still hold hw, which is now bigger than its remaining users need, so it is
    // listed instead of released.
    RyTexDestroy(large);
    EXPECT_EQ(ryTexPendingReductions.count, 1u);
    EXPECT_EQ(ryTexPendingReductions.head, hw);
    EXPECT_NE(hw->kindBits & RY_TEXHW_PENDING, 0);
    RyTexDestroy(copy64);
    EXPECT_EQ(ryTexPendingReductions.count, 1u); // listed once
    // The last user gives hw back to its pool, so hw has to leave the list as well; a later pass
    // would otherwise meet a texture that is out of use.
    RyTexDestroy(copy128);
    EXPECT_EQ(ryTexPendingReductions.count, 0u);
    EXPECT_EQ(ryTexPendingReductions.head, nullptr);
    EXPECT_EQ(ryTexPendingReductions.tail, nullptr);
}

TEST_F(TexTable, ReducePassEmptiesThePendingList)
{
    RyTexture* large = Make(7, 64, 64, 1, idA);
    RyTexture* small = Make(7, 16, 16, 1, idA);
    ASSERT_EQ(large->hardwareRecord, small->hardwareRecord);
    RyTexHardware* hw = small->hardwareRecord;
    RyTexDestroy(large);
    ASSERT_EQ(ryTexPendingReductions.count, 1u);
    RyTexReducePass();
    EXPECT_EQ(ryTexPendingReductions.count, 0u);
    EXPECT_EQ(hw->kindBits & RY_TEXHW_PENDING, 0);
    // The pass only takes hw off the list; the small record goes on using it.
    EXPECT_EQ(hw->referenceCount, 1);
}

TEST_F(TexTable, FullHandleTableStillGivesRecordsAndEmptyPoolsGiveNull)
{
    std::vector<RyTexture*> made;
    // The record pool and the handle table both hold kSlots entries, so this loop exhausts them
    // together. Testing the full table by itself takes a record from outside the pool.
    for (uint32_t i = 0; i < kSlots; ++i)
        made.push_back(Make(7, 4, 4, 1, nullptr));
    for (uint32_t i = 0; i < kSlots; ++i)
        ASSERT_EQ(made[i]->id, int32_t(i + 1));
    // No records left: null, nothing changed.
    EXPECT_EQ(Make(7, 4, 4, 1, nullptr), nullptr);

    // A record made from outside the pool (reuse) with every slot taken keeps handle 0.
    RyTexture spare{};
    RyTexDestroy(made[0]);
    RyTexture* again = Make(7, 4, 4, 1, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, 1);
    RyTexHardware* hwSpare = nullptr;
    {
        // Borrow a hardware texture for the outside record by sharing.
        const uint8_t id[16] = {9};
        // Makes room for owner, which takes slot 1 and leaves the table full again for the call
        // after it.
        RyTexDestroy(made[1]);
        RyTexture* owner = Make(7, 4, 4, 1, id);
        ASSERT_NE(owner, nullptr);
        RyTexture* outside = RyTexCreate(7, 4, 4, 0, 1, false, false, 0, id, &spare);
        ASSERT_EQ(outside, &spare);
        EXPECT_EQ(spare.id, 0);
        hwSpare = spare.hardwareRecord;
        EXPECT_EQ(hwSpare, owner->hardwareRecord);
        EXPECT_EQ(hwSpare->referenceCount, 2);
        RyTexture* table[kSlots];
        // The copy shows that destroying a record with handle 0 does not clear some other record's
        // slot.
        std::memcpy(table, ryTexSystem.handles, sizeof table);
        RyTexDestroy(&spare); // touches no slot
        EXPECT_EQ(std::memcmp(table, ryTexSystem.handles, sizeof table), 0);
        EXPECT_EQ(hwSpare->referenceCount, 1);
        // The outside record went onto the free list; take it off again.
        EXPECT_EQ(ryTexSystem.freeRecords, &spare);
        // spare lives on this stack frame, so if it stayed on the list it could be handed out
        // after the test has returned.
        ryTexSystem.freeRecords = spare.next;
    }
}

TEST_F(TexTable, EmptyHardwarePoolGivesNullAndKeepsTheRecord)
{
    std::vector<RyTexHardware*> taken;
    // Drains the hardware pool while records and slots stay free, so the creation below can fail
    // for lack of a hardware texture alone.
    while (RyTexHardware* hw = RyTexHwPoolPop())
        taken.push_back(hw);
    EXPECT_EQ(Make(7, 4, 4, 1, nullptr), nullptr);
    // The failed call must neither lose a record nor leave a half-made one in the table.
    EXPECT_EQ(FreeCount(), kSlots);
    EXPECT_EQ(ryTexSystem.handles[0], nullptr);
    for (RyTexHardware* hw : taken)
        RyTexHwPoolPush(hw);
    EXPECT_NE(Make(7, 4, 4, 1, nullptr), nullptr);
}

TEST_F(TexTable, ShortFormMapsFlagsToCubeAndVolume)
{
    RyTexture* t = RyTexCreate(7u, 8u, 8u, 2u, RY_TEX_FLAG_CUBE, 1u);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->flags & (RY_TEX_FLAG_CUBE | RY_TEX_FLAG_VOLUME), RY_TEX_FLAG_CUBE);
    EXPECT_EQ(t->usage, 1u);
    // One above 0x7FFFFFFF would turn negative as an int32_t, so the short form refuses it before
    // the cast.
    EXPECT_EQ(RyTexCreate(7u, 0x80000000u, 8u, 1u, 0u, 0u), nullptr);
}

TEST_F(TexTable, PostingWithoutTheDecodeThreadNeverBlocks)
{
    const uint32_t thread = ryTexSystem.decodeThread;
    // With no thread to empty the queue, a post that waited for room would hang here. The old
    // value is put back at the end.
    ryTexSystem.decodeThread = 0;
    // The counter is not reset here, so the check is on the difference.
    const uint32_t before = ryTexDecodeStats.taken.load();
    RyTexture t{};
    for (int i = 0; i < 300; ++i) // more than the queue holds
        RyTextureDecodePost(&t);
    RyTextureDecodeFlush();
    EXPECT_EQ(ryTexDecodeStats.taken.load() - before, 300u);
    ryTexSystem.decodeThread = thread;
}

} // namespace
