// The builder level slots of the progress data: stored byte for byte, read
// and written through explicit loads, bounded on the way in.

#include "game/builder/BuilderModes.h"
#include "game/progress/BuilderSlotRecords.h"
#include "game/progress/SaveData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The bounded fields hold the largest value that Parse lets through, such as state 2 and
// sceneTheme 13, so a round trip must return them unchanged. The group counts run 8, 9, 10.
BuilderLevelRecord FullRecord()
{
    BuilderLevelRecord r;
    std::strcpy(r.firstName, "Maker");
    std::strcpy(r.levelName, "HILLS AND VALLEYS");
    r.state = 2;
    r.setTheme = 7;
    r.sceneTheme = 13;
    r.levelOption = 12;
    std::strcpy(r.player1Name, "Hero");
    std::strcpy(r.player2Name, "Robot");
    r.padding121 = 0x5A;
    // 300 needs both bytes and -2 needs the sign, so a lost high byte or a missing signed cast
    // shows up.
    r.player1Character = 300;
    r.player2Character = -2;
    r.padding126[0] = 1;
    r.padding126[1] = 2;
    r.wallLeftX = -2.4384f;
    r.wallRightX = 1.5f;
    r.wallBackZ = 9.75f;
    r.keptValue = -12345;
    r.flags = kBuilderCustomWalls | 0x80;
    r.sessionOption = 4;
    r.saveSlot = 25;
    r.playable = 1;
    r.premadeIndex = 0x1234;
    r.groupCount = 3;
    for (int g = 0; g < kBuilderRecordGroups; ++g) {
        for (int n = 0; n < kBuilderRecordGroupNames; ++n)
            std::snprintf(r.groups[g].names[n], 32, "Gate%d_%d", g, n);
        r.groups[g].count = uint8_t(8 + g);
    }
    return r;
}

TEST(BuilderSlotRecords, TheStoredFormIsTheRecordsBytesInLittleEndianOrder)
{
    const BuilderLevelRecord r = FullRecord();
    // The 0xEE fill makes a byte that Serialize skips differ from the record in the whole-memory
    // comparison below.
    std::vector<uint8_t> bytes(kBuilderSlotRecordBytes, 0xEE);
    BuilderSlotRecord_Serialize(r, bytes.data());
    // Spot checks at the record's own offsets, independent of the struct.
    EXPECT_EQ(bytes[53], 2);
    EXPECT_EQ(bytes[122], 300 & 0xFF);
    EXPECT_EQ(bytes[123], 300 >> 8);
    // -2 is 0xFFFE in 16 bits, with the low byte stored first.
    EXPECT_EQ(bytes[124], 0xFE);
    EXPECT_EQ(bytes[125], 0xFF);
    EXPECT_EQ(bytes[146], 0x34);
    EXPECT_EQ(bytes[147], 0x12);
    uint32_t bits;
    std::memcpy(&bits, &r.wallBackZ, 4);
    EXPECT_EQ(bytes[136] | bytes[137] << 8 | bytes[138] << 16 | uint32_t(bytes[139]) << 24, bits);
    // Groups start at offset 149 and take 321 bytes, so group 2 starts at 791. The eight compared
    // bytes include the terminator.
    EXPECT_EQ(std::memcmp(bytes.data() + 149 + 2 * 321, "Gate2_0", 8), 0);
    // 791 + 320 = 1111 is the record's last byte, and group 2 was given the count 8 + 2.
    EXPECT_EQ(bytes[149 + 2 * 321 + 320], 10);
    // On this machine the stored form is the record's own memory.
    EXPECT_EQ(std::memcmp(bytes.data(), &r, kBuilderSlotRecordBytes), 0);

    // Read from an odd address, as the progress data holds them.
    std::vector<uint8_t> odd(kBuilderSlotRecordBytes + 1);
    std::memcpy(odd.data() + 1, bytes.data(), kBuilderSlotRecordBytes);
    BuilderLevelRecord back;
    BuilderSlotRecord_Parse(odd.data() + 1, &back);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST(BuilderSlotRecords, OutOfRangeBytesAreBoundedOnTheWayIn)
{
    std::vector<uint8_t> bytes(kBuilderSlotRecordBytes, 0x41); // no terminator anywhere
    struct Case {
        uint32_t offset;
        uint8_t value;
    };
    // Each value is one past the largest accepted. Offset 148 is groupCount, and 149 + 320 is the
    // count of group 0.
    const Case cases[] = {{53, 3}, {54, 8}, {55, 14}, {56, 13}, {143, 5}, {148, 4}, {149 + 320, 11}};
    for (const Case& c : cases)
        bytes[c.offset] = c.value;
    BuilderLevelRecord r;
    BuilderSlotRecord_Parse(bytes.data(), &r);
    EXPECT_EQ(std::strlen(r.firstName), 31u);
    // The level name field runs from offset 32 to the state at 53, so 21 bytes leave room for 20
    // characters.
    EXPECT_EQ(std::strlen(r.levelName), 20u);
    EXPECT_EQ(std::strlen(r.player1Name), 31u);
    EXPECT_EQ(std::strlen(r.player2Name), 31u);
    EXPECT_EQ(std::strlen(r.groups[2].names[9]), 31u);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.setTheme, 0);
    EXPECT_EQ(r.sceneTheme, 0);
    EXPECT_EQ(r.levelOption, 0);
    EXPECT_EQ(r.sessionOption, 0);
    // Counts are clamped to their limit, 4 to 3 here and 11 to 10 below, whereas the indexes above
    // fell back to 0.
    EXPECT_EQ(r.groupCount, 3);
    EXPECT_EQ(r.groups[0].count, 10);
    // The largest values in range pass unchanged.
    const Case edges[] = {{53, 2}, {54, 7}, {55, 13}, {56, 12}, {143, 4}, {148, 3}, {149 + 320, 10}};
    for (const Case& c : edges)
        bytes[c.offset] = c.value;
    BuilderSlotRecord_Parse(bytes.data(), &r);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.setTheme, 7);
    EXPECT_EQ(r.sceneTheme, 13);
    EXPECT_EQ(r.levelOption, 12);
    EXPECT_EQ(r.sessionOption, 4);
    EXPECT_EQ(r.groupCount, 3);
    EXPECT_EQ(r.groups[0].count, 10);
}

// Points the global save data at a private buffer for the length of a test. SetUp keeps the
// previous value and TearDown puts it back, since region_ goes away with the fixture and the
// global must not keep pointing into it.
class SlotRecordsInSaveData : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSaveData;
        region_.assign(kSaveDataBytes + 64, 0xCD);
        // The cursor starts one byte into the buffer; the 64 extra bytes leave room for the shift.
        uint8_t* cursor = region_.data() + 1;
        ASSERT_TRUE(SaveData_Allocate(&cursor, region_.data() + region_.size()));
    }
    void TearDown() override { gSaveData = saved_; }
    SaveData saved_;
    std::vector<uint8_t> region_;
};

TEST_F(SlotRecordsInSaveData, EachSlotIsAStrideOfTheBlockWithItsStateOnTheNewGameFlag)
{
    EXPECT_EQ(LevelProgress_BuilderRecord(-1), nullptr);
    EXPECT_EQ(LevelProgress_BuilderRecord(kBuilderSlotRecords), nullptr);
    uint8_t* block = gSaveData.block.data;
    for (int32_t slot : {0, 7, 25}) {
        // This is the address of the state byte, 53 bytes into the record. Subtracting 53 gives
        // the record's start, from which the level name is at 32 and wallLeftX at 128.
        const uint32_t at = SaveLayout::kRecordFlags + SaveLayout::kRecordStride * uint32_t(slot);
        block[at] = 1;                          // the state
        std::memcpy(block + at - 53 + 32, "SLOT", 5); // the level name
        // The fetch has to come after the writes to the block, because the record is a copy made
        // at the time of the call.
        BuilderLevelRecord* r = LevelProgress_BuilderRecord(slot);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, 1);
        EXPECT_STREQ(r->levelName, "SLOT");
        r->state = kBuilderRecordValidated;
        r->wallLeftX = -1.25f;
        LevelProgress_StoreBuilderRecord(slot, r);
        // The changed fields appear in the block only because the record was stored just before.
        EXPECT_EQ(block[at], kBuilderRecordValidated);
        EXPECT_FLOAT_EQ(gSaveData.block.F32(at - 53 + 128), -1.25f);
    }
    // The last slot ends where the hub's blocks begin, and nothing past it is written.
    EXPECT_EQ(block[0xE050], 0);
    // The record passed is valid, so it is the slot number 26 alone that must stop the write.
    LevelProgress_StoreBuilderRecord(kBuilderSlotRecords, LevelProgress_BuilderRecord(0));
    EXPECT_EQ(block[0xE050], 0);

    // A new game clears the states.
    Game_ClearSaveData();
    // The loop above left slot 7 validated, so a 0 here can only come from the clearing.
    EXPECT_EQ(LevelProgress_BuilderRecord(7)->state, 0);

    // Without save data there is no slot.
    gSaveData = SaveData{};
    EXPECT_EQ(LevelProgress_BuilderRecord(0), nullptr);
    // Both the slot's bytes and the record are missing here; the call must simply return.
    LevelProgress_StoreBuilderRecord(0, nullptr);
}

} // namespace
