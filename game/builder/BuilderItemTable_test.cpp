/*
 * Checks how Builder_PrepareItemTable turns the global row table's keys into texts and fills the
 * world's two icon tables. The fixture swaps in a small string bank and an icon set with two
 * locators, then hands over a WorldInfo whose buffer is a plain byte vector. Because the row table
 * and the string bank are global, each test starts by resetting the rows and ends by putting the
 * saved ones back.
 */
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderSetsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ItemTableFixture : ::testing::Test {
    ry::test::FileLayerRoot files;
    BuilderItemRow savedRows[kBuilderItemRows];
    // Only the plain and highlighted blow-up icons exist, in the builder's one set.
    buildertest::BuilderSets sets;
    // The locators come back in the order of the names, so index 0 is the plain icon and index 1
    // the highlighted one.
    std::vector<RySpecial*> locators = sets.AddLocators("Icons", {"icon_blowup", "icon_blowup1"});
    std::vector<uint8_t> arena = std::vector<uint8_t>(16 * 1024);
    WorldInfo world;

    void SetUp() override
    {
        std::memcpy(savedRows, gBuilderItemTable, sizeof savedRows);
        // Whatever an earlier level load resolved, this bank's texts are asked for.
        Builder_ResetItemTableTexts();
        // The icon tables are carved from the cursor, so an empty arena puts them at or after its
        // first byte.
        world.bufferStart = world.bufferCursor = arena.data();
        world.bufferEnd = arena.data() + arena.size();
        // Only five labels exist here. Any other key has no text, which is how row 1 comes to show
        // its bare key.
        files.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\n"
                                "BUILDER_BLOWUP All builder \"Blow up\"\n"
                                "BUILDER_TEMPITEMHINT All builder \"Pick me\"\n"
                                "BUILDER_HINT_NAME_RETURN All builder \"Finish\"\n"
                                "BUILDER_HINT_NAME_LEFT All builder \"Back\"\n"
                                "BUILDER_HINT_NAME_RIGHT All builder \"On\"\n");
        RyStringBankSetCurrent(0);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    }
    void TearDown() override
    {
        std::memcpy(gBuilderItemTable, savedRows, sizeof savedRows);
        RyStringBankSetCurrent(0);
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        RySetContextName(nullptr);
    }
};

TEST_F(ItemTableFixture, TextsAndHintsResolveOnceWithTheKeyboardRule)
{
    Builder_PrepareItemTable(nullptr, &world);
    const BuilderItemRow* t = gBuilderItemTable;
    EXPECT_STREQ(t[0].text, "Blow up");
    EXPECT_STREQ(t[0].hint, "Pick me"); // a default row
    EXPECT_STREQ(t[1].text, "BUILDER_BUILDIT"); // a key without text stays
    EXPECT_STREQ(t[1].hint, "Pick me");
    EXPECT_STREQ(t[33].itemType, "Spade");
    // Letter and blank rows keep a null hint after preparation, while other rows without a hint of
    // their own get the default text.
    EXPECT_EQ(t[119].key, ' ');
    EXPECT_EQ(t[119].hint, nullptr);
    EXPECT_EQ(t[93].hint, nullptr);
    EXPECT_STREQ(t[93].text, "A");
    EXPECT_STREQ(t[120].hint, "Finish");
    EXPECT_STREQ(t[121].hint, "Back");
    EXPECT_STREQ(t[122].hint, "On");
    for (int32_t r = 160; r <= 163; ++r) {
        EXPECT_STREQ(t[r].text, "") << r;
        EXPECT_STREQ(t[r].hint, "Pick me") << r;
    }
    EXPECT_EQ(kBuilderItemRows, 164);
    EXPECT_EQ(kBuilderKeyboardRows[0], 124);
    EXPECT_EQ(kBuilderKeyboardRows[39], 122);

    // A second builder level: the rows are not resolved again.
    const char* const marker = "changed language";
    // The marker is compared by address below, so even an equal text resolved again would fail the
    // test.
    gBuilderItemTable[0].text = marker;
    WorldInfo second;
    // The second world starts in the arena's upper half, apart from the tables made for the first.
    second.bufferStart = second.bufferCursor = arena.data() + 8 * 1024;
    second.bufferEnd = arena.data() + arena.size();
    Builder_PrepareItemTable(nullptr, &second);
    EXPECT_EQ(gBuilderItemTable[0].text, marker);
}

TEST_F(ItemTableFixture, IconTablesComeFromTheArenaAndMissingLocatorsStayEmpty)
{
    Builder_PrepareItemTable(nullptr, &world);
    ASSERT_NE(world.builderIcons, nullptr);
    ASSERT_NE(world.builderIconsHighlighted, nullptr);
    EXPECT_GE(reinterpret_cast<uint8_t*>(world.builderIcons), arena.data());
    // Both tables lie back to back: the highlighted one begins 164 entries after the plain one.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(world.builderIconsHighlighted),
              reinterpret_cast<uint8_t*>(world.builderIcons + kBuilderItemRows));
    EXPECT_EQ(world.builderIcons[0].special, locators[0]);
    EXPECT_EQ(world.builderIcons[0].scene, sets.SceneOf(0));
    EXPECT_EQ(world.builderIconsHighlighted[0].special, locators[1]);
    EXPECT_EQ(world.builderIcons[1].scene, nullptr);
    EXPECT_EQ(world.builderIcons[1].special, nullptr);

    // An arena without room: no tables, the texts still resolve.
    std::memcpy(gBuilderItemTable, savedRows, sizeof savedRows);
    WorldInfo tight;
    tight.bufferStart = tight.bufferCursor = arena.data();
    // 64 bytes cannot hold two tables of 164 entries. The cursor must then stay where it was, with
    // nothing partly taken.
    tight.bufferEnd = arena.data() + 64;
    Builder_PrepareItemTable(nullptr, &tight);
    EXPECT_EQ(tight.builderIcons, nullptr);
    EXPECT_EQ(tight.bufferCursor, arena.data());
    EXPECT_STREQ(gBuilderItemTable[0].text, "Blow up");
}

} // namespace
