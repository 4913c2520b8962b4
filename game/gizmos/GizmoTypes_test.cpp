/*
 * Runs registration against a private arena and checks the resulting records, lookups and failure
 * paths. The fixture clears the global registry pointer before each test, since registration does
 * nothing while one is set, and puts the old pointer back afterwards. The zero-filled arena
 * matters too, because some checks read fields that registration leaves unwritten.
 */
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Gives the registry pointer back and hands out a fresh aligned arena.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gGizmoTypes;
        gGizmoTypes = nullptr;
        arena_.assign(1 << 16, 0);
        // Moves up to the next multiple of 16: an address ending in 8 gains 8, and the outer mask
        // turns a gain of 16 into 0 for one already aligned.
        cursor = arena_.data() + ((16 - (reinterpret_cast<uintptr_t>(arena_.data()) & 15)) & 15);
        end = arena_.data() + arena_.size();
    }
    // Runs before arena_ is destroyed, so the global never points into freed memory.
    void TearDown() override { gGizmoTypes = saved_; }
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;

private:
    std::vector<uint8_t> arena_;
    GizmoTypeRegistry* saved_ = nullptr;
};

TEST_F(RegistryTest, GameTableKeepsItsOrderAndTableNames)
{
    RegisterGizmoTypes(&cursor, &end, GameGizmoTypes_Table(), 100);
    ASSERT_NE(gGizmoTypes, nullptr);
    EXPECT_EQ(gGizmoTypes->count, 43);
    EXPECT_EQ(gGizmoTypes->errorTextSize, 100u);
    EXPECT_EQ(GizmoTypes_FindByName("Pushblocks"), 31);
    EXPECT_EQ(GizmoTypes_FindByName("pushblocks"), -1);
    EXPECT_EQ(GizmoTypes_FindByName("PUSHBLOCKS"), -1);
    EXPECT_EQ(GizmoTypes_FindByName("GizItems"), 6);
    EXPECT_EQ(GizmoTypes_FindByName("Small Access (Teleport)"), 40);
    EXPECT_EQ(GizmoTypes_FindByName(nullptr), -1);
    // The group type is built here: it registers under its own name at the last row.
    EXPECT_EQ(GizmoTypes_FindByName("GizmoGroup"), 42);
    EXPECT_EQ(gGizmoTypes->records[42].hooks.flags, 0x680u);
}

TEST_F(RegistryTest, NullFirstRoutineLeavesNoRegistryAndSecondCallChangesNothing)
{
    // The row has a name but no routine, so the table counts as empty.
    const GizmoTypeTableRow empty[] = {{nullptr, "x"}};
    RegisterGizmoTypes(&cursor, &end, empty, 10);
    EXPECT_EQ(gGizmoTypes, nullptr);
    RegisterGizmoTypes(&cursor, &end, nullptr, 10);
    EXPECT_EQ(gGizmoTypes, nullptr);

    RegisterGizmoTypes(&cursor, &end, gizmo_test::kTestTypes, 10);
    GizmoTypeRegistry* first = gGizmoTypes;
    uint8_t* after = cursor;
    RegisterGizmoTypes(&cursor, &end, GameGizmoTypes_Table(), 99);
    EXPECT_EQ(gGizmoTypes, first);
    // An unmoved cursor shows that the second call returned before allocating anything.
    EXPECT_EQ(cursor, after);
    EXPECT_EQ(gGizmoTypes->count, 6);
}

void LongNames(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    d->tag = "tag_longer";
}
// Skips GizmoTypes_Describe, which would set spare to 0, so the default 0xFFFF survives into the
// record.
void Defaults(uint32_t, GizmoTypeDescriptor* d) { *d = kGizmoDefaultDescriptor; }

TEST_F(RegistryTest, NamesAreCutAndDefaultsGiveOneOutputNamedDefault)
{
    const GizmoTypeTableRow table[] = {
        {LongNames, "0123456789012345678901234567890123456789"}, {Defaults, nullptr}, {nullptr, nullptr}};
    RegisterGizmoTypes(&cursor, &end, table, 0);
    ASSERT_NE(gGizmoTypes, nullptr);
    const GizmoTypeRecord& r = gGizmoTypes->records[0];
    // 31 characters and the terminator fill the 32-byte buffers; the 8-byte tag keeps 7.
    EXPECT_STREQ(r.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_STREQ(r.tableName, "0123456789012345678901234567890");
    EXPECT_STREQ(r.tag, "tag_lon");
    const GizmoTypeRecord& d = gGizmoTypes->records[1];
    EXPECT_EQ(d.spare, 0xFFFF);
    for (char c : d.tableName)
        EXPECT_EQ(c, 0);
    GizmoDataEntry entry;
    EXPECT_EQ(d.hooks.getNumOutputs(&entry), 1);
    EXPECT_STREQ(d.hooks.getOutputName(&entry, 0), "default");
    EXPECT_EQ(d.hooks.getOutput(&entry, 0, 0), 0u);
}

TEST_F(RegistryTest, RecordsThatDoNotFitLeaveAnEmptyRegistry)
{
    // One record needs 72 bytes for its three text buffers alone, so the records cannot fit in
    // what is left of 64.
    uint8_t* small = cursor + 64; // room for the registry block only
    RegisterGizmoTypes(&cursor, &small, GameGizmoTypes_Table(), 0);
    ASSERT_NE(gGizmoTypes, nullptr);
    EXPECT_EQ(gGizmoTypes->count, 0);
    EXPECT_EQ(GizmoTypes_FindByName("Pushblocks"), -1);
}

} // namespace
