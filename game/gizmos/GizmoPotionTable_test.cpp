/*
 * Loads small potion texts through the loader and checks the records it builds, the lookup and the
 * two cases without a parsed file. Load hands the loader a bump cursor over the fixture's own
 * region, so the global table points into memory that dies with the test; SetUp and TearDown keep
 * and restore the earlier pointer for that reason. The callbacks count through a static, because
 * PotionCallback is a plain function pointer and a lambda must capture nothing to convert to one.
 */
#include "game/gizmos/GizmoPotionTable.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PotionTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gPotionTable;
        calls = 0;
    }
    void TearDown() override { gPotionTable = saved_; }
    bool Load(PotionCallback callback = nullptr)
    {
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        return GizmoInterfaceMixer_InitPotionTable("stuff\\potions.txt", callback, &cursor, &end);
    }
    ry::test::FileLayerRoot root;
    // Filled with 0xCD so that a zero found in an unused record was put there during the load, not
    // left over from the vector.
    std::vector<uint8_t> region = std::vector<uint8_t>(64 * 1024, 0xCD);
    static inline int calls = 0;

private:
    PotionRecord* saved_ = nullptr;
};

TEST_F(PotionTableTest, NoFileGivesTheDefaultRecord)
{
    // The fallback returns before any line is read, so the callback stays uncalled even though a
    // record exists.
    ASSERT_TRUE(Load([](PotionRecord*) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_STREQ(gPotionTable[0].name, "default_potion");
    EXPECT_EQ(gPotionTable[0].ingredientCount, 1);
    EXPECT_STREQ(gPotionTable[0].ingredients[0].itemTypeName, "default_ingredient");
    EXPECT_EQ(gPotionTable[0].ingredients[0].count, 1);
    EXPECT_EQ(gPotionTable[0].time, 30.0f);
    EXPECT_EQ(gPotionTable[0].abilityId, 0);
    EXPECT_EQ(gPotionTable[1].name[0], 0); // the rest zero-filled
}

TEST_F(PotionTableTest, RecordsKeywordsCountsAndTimes)
{
    // The stray ingredient and time stand before the first name and must leave no trace; the
    // keywords vary in case, and 0x10 reads as 16.
    root.Write("stuff\\potions.txt",
               "; recipes\n"
               "ingredient stray 3\n"
               "time 5\n"
               "NAME empty\n"
               "Name strength ; the strong one\n"
               "INGREDIENT mushroom 0x10\n"
               "ingredient feather 0\n"
               "ingredient bone\n"
               "Ingredient eye -0\n"
               "ingredient fifth 2\n"
               "time 12.5\n"
               "bogus line here\n"
               "name slow\n"
               "time 0\n"
               "name a_potion_name_that_is_longer_than_thirty_one\n"
               "time -4\n");
    // Numbers the records in file order: the first gets 40, the fourth 43.
    ASSERT_TRUE(Load([](PotionRecord* r) { r->abilityId = 40 + calls++; }));
    EXPECT_EQ(calls, 4);
    const PotionRecord& empty = gPotionTable[0];
    EXPECT_STREQ(empty.name, "empty");
    EXPECT_EQ(empty.ingredientCount, 0); // two names in a row
    EXPECT_EQ(empty.time, 30.0f);
    EXPECT_EQ(empty.abilityId, 40);
    const PotionRecord& strength = gPotionTable[1];
    EXPECT_STREQ(strength.name, "strength");
    ASSERT_EQ(strength.ingredientCount, 4); // a fifth is ignored
    EXPECT_STREQ(strength.ingredients[0].itemTypeName, "mushroom");
    EXPECT_EQ(strength.ingredients[0].count, 16);
    EXPECT_EQ(strength.ingredients[1].count, 1); // 0 requires 1
    EXPECT_EQ(strength.ingredients[2].count, 1); // no count requires 1
    EXPECT_STREQ(strength.ingredients[3].itemTypeName, "eye");
    EXPECT_EQ(strength.time, 12.5f);
    EXPECT_EQ(gPotionTable[2].time, 30.0f); // 0 keeps the default
    EXPECT_EQ(std::string(gPotionTable[3].name), std::string("a_potion_name_that_is_longer_than_thirty_one").substr(0, 31));
    EXPECT_EQ(gPotionTable[3].time, 30.0f);
    EXPECT_EQ(PotionTable_Find("strength"), &gPotionTable[1]);
    EXPECT_EQ(PotionTable_Find("Strength"), nullptr); // lookups keep the case
    EXPECT_EQ(PotionTable_Find("none"), nullptr);
}

TEST_F(PotionTableTest, AThirteenthNameIsIgnored)
{
    std::string text;
    // Names p0 to p11 fill records 0 to 11 and p12 is one too many; the ingredient after it must
    // not land in record 11, whose count would then be 2.
    for (int i = 0; i < 13; ++i)
        text += "name p" + std::to_string(i) + "\ningredient i" + std::to_string(i) + " 2\n";
    root.Write("stuff\\potions.txt", text);
    ASSERT_TRUE(Load());
    EXPECT_STREQ(gPotionTable[11].name, "p11");
    EXPECT_STREQ(gPotionTable[11].ingredients[0].itemTypeName, "i11"); // not overwritten by the thirteenth
    EXPECT_EQ(gPotionTable[11].ingredientCount, 1);
}

TEST_F(PotionTableTest, ARegionWithoutRoomBuildsNothing)
{
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + 16;
    // Cleared first to show that a failed load leaves the pointer as it was.
    gPotionTable = nullptr;
    EXPECT_FALSE(GizmoInterfaceMixer_InitPotionTable("stuff\\potions.txt", nullptr, &cursor, &end));
    EXPECT_EQ(gPotionTable, nullptr);
    EXPECT_EQ(PotionTable_Find("default_potion"), nullptr);
}
} // namespace
