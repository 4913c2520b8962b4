/*
 * Checks the block list byte by byte, then the choice of region and the flag words. The fixture
 * lays region 0 over its own zeroed memory, so those tests need no globals and can compare every
 * byte before and after a call. The two tests outside the fixture swap the game's globals for
 * their own and put them back at the end, because the store, the interface and the save data are
 * shared by the whole process.
 */
#include "game/levels/GameWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayModes.h"
#include "game/progress/ProgressStore.h"
#include "game/progress/SaveData.h"
#include "gameapi/editor/EdStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A record of a counter and a few bytes, moved in the stream's direction.
class CounterRecord : public Serialisable {
public:
    void Serialise(EdStream* stream) override
    {
        stream->Move(&value, 4, 1);
        stream->Move(bytes, 1, static_cast<int32_t>(sizeof bytes));
    }
    int32_t value = 0;
    uint8_t bytes[20] = {};
};
// 4 bytes of value and 20 more, so a whole block takes 48 + 24 = 72.
constexpr uint32_t kRecordBytes = 24;

// Put together from single bytes, low byte first, because the header fields need not be 4-byte
// aligned.
uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void SetU32At(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Region 0 over an odd address, as in the save data; region 1 empty.
class ProgressStoreTest : public ::testing::Test {
protected:
    void Region(size_t bytes)
    {
        // The start is moved on by 2, the same remainder modulo 4 as region 0's offset 0xE0EA in
        // the save data. That leaves one spare byte behind the end, where a write one too far
        // would show up in a compare of memory_.
        memory_.assign(bytes + 3, 0);
        store_.regions[0].start = store_.regions[0].cursor = memory_.data() + 2;
        store_.regions[0].end = memory_.data() + 2 + bytes;
    }
    uint8_t* Start() { return store_.regions[0].start; }

    std::vector<uint8_t> memory_;
    ProgressStore store_;
};

TEST_F(ProgressStoreTest, ALevelEnteredAgainTakesTheStateStoredAtItsDeparture)
{
    Region(1024);
    CounterRecord fresh;
    fresh.value = 7;
    fresh.bytes[19] = 0x42;
    // The list is still empty, so the record is written although the store flag is 0; reading
    // happens only when a block is found.
    uint8_t* block = Progress_FindOrStore(&store_, 0, "Y1Charms", kProgressKindLevel, &fresh, 0);
    ASSERT_EQ(block, Start());
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "Y1Charms");
    EXPECT_EQ(U32At(block + 32), 48 + kRecordBytes);
    EXPECT_EQ(U32At(block + 36), kRecordBytes);
    EXPECT_EQ(U32At(block + 40), 0u);
    EXPECT_EQ(U32At(block + 44), 0u);
    EXPECT_EQ(U32At(block + 48), 7u);
    // Offset 71, the last byte of the 72-byte block, shows that the whole stream arrived.
    EXPECT_EQ(block[48 + 4 + 19], 0x42);

    // Leaving writes the played state into the block.
    fresh.value = 99;
    Progress_WriteBlock(block, &fresh);

    // An area of the same name is another block.
    CounterRecord area;
    area.value = 5;
    // The name matches the first block without regard to case, so only the kind keeps the two
    // apart.
    uint8_t* areaBlock = Progress_FindOrStore(&store_, 0, "y1charms", kProgressKindArea, &area, 0);
    EXPECT_EQ(areaBlock, block + 48 + kRecordBytes);

    // Entering again: found by name without regard to case, and read.
    CounterRecord again;
    EXPECT_EQ(Progress_FindOrStore(&store_, 0, "Y1CHARMS", kProgressKindLevel, &again, 0), block);
    EXPECT_EQ(again.value, 99);
    EXPECT_EQ(again.bytes[19], 0x42);

    // The store flag overwrites the stored state with the fresh one.
    CounterRecord reset;
    reset.value = 1;
    EXPECT_EQ(Progress_FindOrStore(&store_, 0, "Y1Charms", kProgressKindLevel, &reset, 1), block);
    // Still 1 and not the stored 99, so the record was written and not read.
    EXPECT_EQ(reset.value, 1);
    EXPECT_EQ(U32At(block + 48), 1u);
}

TEST_F(ProgressStoreTest, EmptyOrFullRegionsKeepNothing)
{
    CounterRecord r;
    r.value = 3;
    Region(1024);
    EXPECT_EQ(Progress_FindOrStore(&store_, 1, "Free", kProgressKindLevel, &r, 0), nullptr); // region 1 empty
    EXPECT_EQ(Progress_FindOrStore(&store_, 0, nullptr, kProgressKindLevel, &r, 0), nullptr);
    EXPECT_EQ(Progress_FindOrStore(&store_, 2, "Bad", kProgressKindLevel, &r, 0), nullptr);

    // Room for the header but not for the whole stream: no block, nothing named.
    Region(48 + kRecordBytes);
    // 72 bytes leave exactly 24 behind the header, and an exact fit is refused.
    EXPECT_EQ(Progress_FindOrStore(&store_, 0, "Tight", kProgressKindLevel, &r, 0), nullptr);
    // The stream may already have put bytes behind the header, but without a name the list still
    // ends here.
    EXPECT_EQ(Start()[0], 0);
    EXPECT_EQ(r.value, 3);
    // One byte more is enough. After this block 1 byte is left, too few for another header.
    Region(48 + kRecordBytes + 1);
    EXPECT_NE(Progress_FindOrStore(&store_, 0, "Fits", kProgressKindLevel, &r, 0), nullptr);
    // The region is now full: a second record finds no room.
    EXPECT_EQ(Progress_FindOrStore(&store_, 0, "Second", kProgressKindLevel, &r, 0), nullptr);

    Progress_ClearRegion(&store_, 0);
    EXPECT_EQ(Start()[0], 0);
}

TEST_F(ProgressStoreTest, ADamagedBlockListEndsTheWalkWithNothingWritten)
{
    struct Case {
        const char* what;
        uint32_t total, dataSize;
    };
    // Each row breaks a different check of the walk: 0 is below 48, 40 is more than 64 - 48 = 16,
    // and 4096 is more than the region's 512 while its data size is in order.
    const Case cases[] = {
        {"total below the header", 0, 0},
        {"data larger than the block", 64, 40},
        {"past the region", 4096, 100},
    };
    for (const Case& c : cases) {
        Region(512);
        // A name is needed here: with its first four bytes zero the block would count as free
        // space and be filled.
        std::memcpy(Start(), "Other", 5);
        SetU32At(Start() + 32, c.total);
        SetU32At(Start() + 36, c.dataSize);
        const std::vector<uint8_t> before(memory_);
        CounterRecord r;
        r.value = 11;
        EXPECT_EQ(Progress_FindOrStore(&store_, 0, "Level", kProgressKindLevel, &r, 0), nullptr) << c.what;
        EXPECT_EQ(memory_, before) << c.what;
        EXPECT_EQ(r.value, 11) << c.what;
    }
}

TEST(ProgressRegions, TheStoreTakesTheSaveDataRegionAndFreePlayTakesTheEmptyOne)
{
    const SaveData savedData = gSaveData;
    ProgressStore* const savedStore = gProgressStore;
    KuboProgressInterface* const savedInterface = gProgressInterface;
    // Cleared so that KuboProgress_InitStore has to supply the default interface, which is checked
    // below.
    gProgressInterface = nullptr;
    // The spare 256 bytes cover aligning the save data to 32 and the store carved after it.
    std::vector<uint8_t> perm(kSaveDataBytes + 256);
    uint8_t* cursor = perm.data();
    uint8_t* end = perm.data() + perm.size();
    ASSERT_TRUE(SaveData_Allocate(&cursor, end));
    ProgressStore* store = KuboProgress_InitStore(&cursor, &end);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->regions[0].start, gSaveData.block.data + 0xE0EA);
    EXPECT_EQ(store->regions[0].end, gSaveData.block.data + 0xE0EA + 0x50000);
    EXPECT_EQ(store->regions[1].start, nullptr);
    EXPECT_NE(gProgressInterface, nullptr);
    // Start and end are the same address, so nothing can be allocated. The call also sets
    // gProgressStore to null, while the local store pointer stays usable.
    uint8_t* small = cursor;
    EXPECT_EQ(KuboProgress_InitStore(&small, &cursor), nullptr); // no room left

    AreaRecord story, other;
    story.flags = 1u << 26;
    LevelRecord level, kept;
    kept.flags2 = 0x1000;
    EXPECT_EQ(Progress_LevelRegion(&level, &story), 0);
    EXPECT_EQ(Progress_LevelRegion(&level, &other), 1);
    EXPECT_EQ(Progress_LevelRegion(&kept, &other), 0);
    // Free play outranks both the level's 0x1000 flag and the area's story bit.
    gPlayState.freePlay = 1;
    EXPECT_EQ(Progress_LevelRegion(&kept, &story), 1);
    EXPECT_EQ(Progress_RecordCounts(nullptr, &story), 0);
    gPlayState.freePlay = 0;
    EXPECT_EQ(Progress_RecordCounts(nullptr, &story), 1);

    gSaveData = savedData;
    gProgressStore = savedStore;
    gProgressInterface = savedInterface;
}

TEST(ProgressFlags, WordsPerOwnerAndBitsBelowSixtyFour)
{
    KuboProgressInterface* saved = gProgressInterface;
    Dovan_KuboProgressInterface dovan;
    dovan.yearHubAreas[0] = 10;
    dovan.yearHubAreas[1] = 11;
    dovan.yearHubAreas[2] = 12;
    gProgressInterface = &dovan;
    uint8_t record[40] = {};
    WorldInfo owner;
    struct Case {
        int32_t area;
        int32_t offset;
    };
    // The hub words stay null, so only the index decides: 10, 11 and 12 give 12 + 8 * year, and
    // the others fall back to 4.
    const Case cases[] = {{10, 12}, {11, 20}, {12, 28}, {9, 4}, {-1, 4}};
    for (const Case& c : cases) {
        owner.areaIndex = c.area;
        EXPECT_EQ(dovan.GetFlagBlock(&owner, record), record + c.offset) << c.area;
    }
    EXPECT_EQ(dovan.GetFlagBlock(nullptr, record), record + 4);

    owner.areaIndex = 11;
    // Area 11 has its word at 20, and bit 33 is bit 1 of byte 33 / 8 = 4 in it, hence the 0x2 at
    // 24.
    Progress_SetFlag(record, &owner, 33);
    EXPECT_EQ(record[20 + 4], 0x2); // word 1, bit 1
    EXPECT_EQ(Progress_TestFlag(record, &owner, 33), 1);
    const std::vector<uint8_t> before(record, record + sizeof record);
    // Bit 64 would be the first bit of the next year's word at 28, so the whole record is
    // compared.
    Progress_SetFlag(record, &owner, 64);
    EXPECT_EQ(std::vector<uint8_t>(record, record + sizeof record), before);
    EXPECT_EQ(Progress_TestFlag(record, &owner, 64), 0);
    Progress_ClearFlags(record, &owner);
    EXPECT_EQ(Progress_TestFlag(record, &owner, 33), 0);

    KuboProgressInterface plain;
    EXPECT_EQ(plain.GetFlagBlock(&owner, record), record + 4);
    gProgressInterface = nullptr;
    Progress_SetFlag(record, &owner, 1); // no interface: nothing
    // Bit 1 of the common word would have shown up in this byte.
    EXPECT_EQ(record[4], 0);
    gProgressInterface = saved;
}

} // namespace
