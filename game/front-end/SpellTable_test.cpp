/*
 * Checks the spell table from its fixed records to the price file, the shop list, the known-spell
 * test and the end of a lesson. The fixture points the shop rules at its own bought-spell mask,
 * resets the table's run-time fields around each test and puts back the globals it changed, so a
 * test can edit the mask, the rules and the world freely. Price files are written under the
 * fixture's root and read by the real loader. The last test also borrows the save data, the
 * selector and the prompt word, and restores those itself.
 */
#include "game/front-end/SpellTable.h"

#include "game/front-end/AbilityPrompts.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/SpellShop.h"
#include "game/progress/SaveData.h"
#include "game/shop/ShopRules.h"
#include "game/spells/SpellSelect.h"
#include "game/progress/StoryYears.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class SpellTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRules_ = gShopRules;
        for (int i = 0; i < kSpellCodeCount; ++i)
            savedCodes_[i] = gEnteredCodes.spellCodes[i];
        savedWorld_ = gCurrentWorld;
        savedArea_ = gCurrentAreaIndex;
        // The rules hold a pointer to mask_, so a bit set there counts as a bought spell at once.
        // TearDown must put the saved rules back before the fixture and its mask go away.
        gShopRules.boughtSpells = mask_;
        gShopRules.lesson = -1;
        gShopRules.allSpells = 0;
        gCurrentWorld = nullptr;
        Spells_ResetTable();
        SpellShop_BuildLessonIndex();
    }
    void TearDown() override
    {
        Spells_ResetTable();
        // The reset also undoes the order index, so it is built again for whatever runs next in
        // the same process.
        Spells_BuildOrderIndex();
        gShopRules = savedRules_;
        for (int i = 0; i < kSpellCodeCount; ++i)
            gEnteredCodes.spellCodes[i] = savedCodes_[i];
        gCurrentWorld = savedWorld_;
        gCurrentAreaIndex = savedArea_;
    }
    void Load(const std::string& text)
    {
        root.Write("Stuff\\SpellShop.txt", text);
        SpellShop_LoadFile("SpellShop.txt");
    }
    // Goes through the order index, so the index has to be built before a price is asked for.
    static uint32_t Price(int32_t id) { return gSpells[gSpellOrder[id]].price; }

    ry::test::FileLayerRoot root;
    uint8_t mask_[8] = {};

private:
    ShopRules savedRules_;
    SpellCode savedCodes_[kSpellCodeCount];
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedArea_ = -1;
};

TEST_F(SpellTableTest, TheTableHoldsItsShopLessonAndAlwaysKnownSets)
{
    EXPECT_EQ(static_cast<uint8_t>(gSpells[kSpellCount].id), kSpellEndId);
    int32_t sold = 0;
    for (int32_t id = 0; id < kSpellCount; ++id) {
        EXPECT_EQ(gSpellOrder[id], id);
        sold += gSpells[id].soldInShop;
        EXPECT_EQ(gSpells[id].alwaysKnown, id >= 40 && id <= 42 ? 1 : 0) << id;
        EXPECT_EQ(gSpells[id].kind, id >= 37 ? 8 : 0) << id;
    }
    EXPECT_EQ(sold, 18);
    EXPECT_STREQ(gSpells[20].name, "");
    EXPECT_STREQ(gSpells[7].name, "SPELL_07");
    EXPECT_EQ(Spell_FindByName("SPELL_07"), 7);
    EXPECT_EQ(Spell_FindByName("spell_07"), -1); // case-sensitive
    EXPECT_EQ(Spell_FindByName(nullptr), -1);
    EXPECT_EQ(Spell_FindByName("SPELL_99"), -1);
}

TEST_F(SpellTableTest, TheShopFileSetsPricesOfSoldSpellsAndTheLastOneWins)
{
    // Spell 1 is priced twice, 100 and then 150, and the later line stands. Its lower-case
    // spelling still matches because the file's names are compared without case, unlike in
    // Spell_FindByName.
    Load("; prices\n"
         "spellshop_start\n"
         "spell_01 100\n"
         "SPELL_24 2500\n"
         "SPELL_00 999\n" // a lesson spell: not priced
         "SPELL_01 150\n"
         "spellshop_end\n"
         "SPELL_02 70\n" // outside a block: read all the same
         "SPELL_03\n"
         "unknown_word 5\n");
    EXPECT_EQ(Price(1), 150u);
    EXPECT_EQ(Price(24), 2500u);
    EXPECT_EQ(Price(0), 0u);
    EXPECT_EQ(Price(2), 70u);
    EXPECT_EQ(Price(3), 0u);
}

TEST_F(SpellTableTest, ReadingStopsAfterTheSixteenthClosedBlock)
{
    std::string text;
    // Block i sets the price to 10 + i, so the sixteenth and last block read leaves 10 + 15 = 25.
    // The lines after it must change nothing.
    for (int i = 0; i < 16; ++i)
        text += "spellshop_start\nSPELL_05 " + std::to_string(10 + i) + "\nspellshop_end\n";
    text += "SPELL_06 600\nspellshop_start\nspellshop_end\nSPELL_07 700\n";
    Load(text);
    EXPECT_EQ(Price(5), 25u);
    EXPECT_EQ(Price(6), 0u);
    EXPECT_EQ(Price(7), 0u);
}

TEST_F(SpellTableTest, AMissingFileLeavesEveryPriceZeroAndLessonTextsFallBack)
{
    SpellShop_LoadPerm(); // no string bank and no file under the data root
    for (int32_t id = 0; id < kSpellCount; ++id) {
        EXPECT_EQ(gSpells[id].price, 0u) << id;
        EXPECT_STREQ(gSpells[id].lessonText, "Default Lesson Text") << id;
    }
}

TEST_F(SpellTableTest, TheShopListHidesModelsUntilBit23AndStartsAligned)
{
    std::vector<uint8_t> area(1024);
    SpellListRecord list;
    // Starting one byte in forces the builder to round the pointer up to a multiple of 4 before it
    // places the entries.
    uint8_t* bump = area.data() + 1;
    SpellList_Build("Shop Abilities", &list, 0, &bump, 0, 0.6f);
    ASSERT_EQ(list.count, 18);
    EXPECT_EQ(list.kind, kSpellListKind);
    EXPECT_STREQ(list.name, "Shop Abilities");
    EXPECT_FLOAT_EQ(list.parameter, 0.6f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.entries) % 4, 0u);
    EXPECT_EQ(bump, reinterpret_cast<uint8_t*>(list.entries + 18));
    for (int32_t i = 0; i < list.count; ++i)
        EXPECT_EQ(list.entries[i].model, kSpellUnrevealedModel) << i;
    EXPECT_EQ(list.entries[0].position, 1);
    EXPECT_EQ(list.entries[17].position, 24);
    EXPECT_EQ(gEnteredCodes.spellCodes[17].bit, 24);
    EXPECT_EQ(std::strlen(gEnteredCodes.spellCodes[17].code), 6u);

    // 23 / 8 = 2 and 23 % 8 = 7, so this sets the top bit of mask_[2].
    mask_[kSpellRevealBit / 8] |= 1 << (kSpellRevealBit % 8);
    SpellList_Build("Shop Abilities", &list, 14, &bump, 0, 0.6f);
    ASSERT_EQ(list.count, 5); // 15, 16, 17, 19, 24
    EXPECT_EQ(list.entries[0].position, 15);
    EXPECT_EQ(list.entries[0].model, gSpells[15].modelNumber);

    // Starting at 44, one past the last record, is still accepted: the list comes out empty, yet
    // the pointer is rounded up from offset 5 to 8. The calls with 45 and -1 are refused and touch
    // neither the pointer nor the list.
    uint8_t* before = area.data() + 5;
    bump = before;
    SpellList_Build("Shop Abilities", &list, 44, &bump, 0, 0.6f);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(bump, area.data() + 8);

    const SpellListRecord untouched = list;
    bump = before;
    SpellList_Build("x", &list, 45, &bump, 0, 0.6f);
    SpellList_Build("x", &list, -1, &bump, 0, 0.6f);
    EXPECT_EQ(bump, before);
    EXPECT_EQ(list.name, untouched.name);
}

TEST_F(SpellTableTest, KnownSpellsFollowLessonAlwaysKnownSwitchMaskAndLevel)
{
    EXPECT_EQ(Spell_IsKnown(3, 0), 0);
    EXPECT_EQ(Spell_IsKnown(41, 0), 1);
    gShopRules.lesson = 3;
    EXPECT_EQ(Spell_IsKnown(3, 0), 1);
    EXPECT_EQ(Spell_IsKnown(3, 1), 0);
    gShopRules.lesson = -1;
    mask_[0] = 1 << 3;
    EXPECT_EQ(Spell_IsKnown(3, 0), 1);
    // No record has position 50, so the answer is 0 until the all-spells switch is on, which says
    // yes without looking at the table.
    EXPECT_EQ(Spell_IsKnown(50, 0), 0);
    gShopRules.allSpells = 1;
    EXPECT_EQ(Spell_IsKnown(50, 0), 1);
    gShopRules.allSpells = 0;
    LevelRecord level;
    // The value 2 is bit 1, the level flag that makes spells known without a purchase. Spell 9 is
    // neither in the mask nor the lesson here.
    level.flags = 2;
    WorldInfo world;
    world.level = &level;
    gCurrentWorld = &world;
    EXPECT_EQ(Spell_IsKnown(9, 0), 1);
    // The local world is gone before TearDown runs, so the global must stop pointing at it here.
    gCurrentWorld = nullptr;
}

// The save data's level progress, the spell selector and the prompt word are the game's own.
TEST_F(SpellTableTest, ACompletedLessonPendsItsSpellAndSetsThePromptOnlyWhenNew)
{
    SpellSelectState* const keptSelect = gSpellSelect;
    uint8_t* const keptLevels = gSaveData.levels;
    const int32_t keptPrompt = gLessonPromptPending;
    std::vector<uint8_t> levels(SaveLayout::kLevelEntryBytes * 8, 0);
    gSaveData.levels = levels.data();
    LevelRecord level;
    level.index = 5;
    WorldInfo world;
    world.level = &level;
    // Bit 24 of an entry is the lowest bit of its fourth byte, hence the + 3. Being a reference,
    // it shows what later calls write.
    const uint8_t& done = levels[5 * SaveLayout::kLevelEntryBytes + 3];

    gSpellSelect = nullptr;
    gLessonPromptPending = 0;
    gCurrentAreaIndex = -1;
    gShopRules.lesson = 23;
    Lesson_Complete(&world, 23, 0);
    EXPECT_EQ(gPendingLessonSpell, 23);
    EXPECT_EQ(gShopRules.lesson, -1);
    EXPECT_EQ(done & kLevelProgressCompleted, kLevelProgressCompleted);
    EXPECT_EQ(gLessonPromptPending, 2);

    // With the selector the same: its wheels are left as they are.
    SpellSelectState select;
    gSpellSelect = &select;
    gLessonPromptPending = 0;
    Lesson_Complete(&world, 23, 1);
    EXPECT_EQ(gLessonPromptPending, 2);
    EXPECT_EQ(select.current[0], -1);

    gLessonPromptPending = 0;
    mask_[3] |= 1 << (26 - 24); // already known: no prompt unless forced
    Lesson_Complete(&world, 26, 0);
    EXPECT_EQ(gLessonPromptPending, 0);
    Lesson_Complete(&world, 26, 1);
    EXPECT_EQ(gLessonPromptPending, 2) << "forced";
    gLessonPromptPending = 0;

    // Assigning the same number of bytes keeps the vector's storage, so the reference and the save
    // data's pointer stay valid.
    levels.assign(levels.size(), 0);
    gLessonPromptPending = 0;
    gCurrentAreaIndex = 4; // inside an area: the mark, no prompt
    Lesson_Complete(&world, 25, 1);
    EXPECT_EQ(done & kLevelProgressCompleted, kLevelProgressCompleted);
    EXPECT_EQ(gLessonPromptPending, 0);
    Lesson_Complete(nullptr, 25, 1); // no world: nothing to mark

    // The fixture does not save these three. The checks above are EXPECT ones, which carry on
    // after a failure, so the restore is still reached.
    gSpellSelect = keptSelect;
    gSaveData.levels = keptLevels;
    gLessonPromptPending = keptPrompt;
}

} // namespace
