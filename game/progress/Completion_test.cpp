#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/Completion.h"
#include "game/shop/ShopRules.h"
#include "game/front-end/SpellTable.h"
#include "game/extras/Extras.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/app/NeighbourSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <vector>

namespace {

class CompletionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTotals_ = gCompletion;
        savedExtras_ = gExtras;
        savedRules_ = gShopRules;
        std::copy(std::begin(gSpells), std::end(gSpells), savedSpells_);
        savedCollection_ = gCollection.records;
        gCollection.records = nullptr; // no collection: the characters category counts none
        gExtras = ExtrasState{};
        for (SpellRecord& spell : gSpells)
            spell.soldInShop = 0;
        ASSERT_TRUE(saveData_.allocated());
        areas_[0].flags = 0;           // a story area: complete weight 6 with an item
        areas_[1].flags = kAreaBonus;  // timed: weight C (0)
        areas_[1].timeTrialTime = 100;
        areas_[2].flags = 0x80000800u; // true hero; complete without an item
        areas_[3].flags = kAreaEnding; // special: not a story area
        gAreas = areas_;
        gAreaCount = 4;
        levels_.assign(3, LevelRecord{});
        gLevels = levels_.data();
        gLevelCount = 3;
        chars_[0].kindFlags = 8;
        gCharList = chars_;
        gCharListCount = 2;
    }
    void TearDown() override
    {
        gCollection.records = savedCollection_;
        std::copy(std::begin(savedSpells_), std::end(savedSpells_), gSpells);
        gShopRules = savedRules_;
        gExtras = savedExtras_;
        gCompletion = savedTotals_;
        gCompletionWeights = CompletionWeights{};
        gCompletionSums = CompletionSums{};
        gAreas = nullptr;
        gAreaCount = 0;
        gLevels = nullptr;
        gLevelCount = 0;
        gCharList = nullptr;
        gCharListCount = 0;
    }
    // Two units in each category the neighbours count: two unlock extras, bonus levels 0 and 1, counted
    // areas 0 and 1, loose bonus levels 0 and 2 (in area 2, which does not count), vehicle levels 1 and
    // 2, and shop entries 0 and 2.
    void GiveTheNeighboursTwoUnitsEach()
    {
        extras_[0].definition = extras_[1].definition = &unlockable_;
        extras_[2].definition = &always_;
        gExtras.list = extras_;
        gExtras.count = 3;
        areas_[0].completionByte = areas_[1].completionByte = 1;
        levels_[0].bonusFlags = 2 | 1;
        levels_[0].areaIndex = 2;
        levels_[1].bonusFlags = 2;
        levels_[1].areaIndex = 0;
        levels_[2].bonusFlags = 1;
        levels_[2].areaIndex = 2;
        for (int32_t l : {1, 2}) {
            levels_[l].flags2 = 0x2;
            levels_[l].vehicleByte = 1;
        }
        gSpells[0].soldInShop = gSpells[2].soldInShop = 1;
        gShopRules.boughtSpells = bought_;
    }
    // Marks every unit the neighbours count as achieved in the save data.
    void AchieveTheNeighboursUnits()
    {
        using namespace SaveLayout;
        for (int32_t row : {0, 1})
            Extras_Unlock(row, 0);
        for (int32_t l = 0; l < 3; ++l)
            gSaveData.block.SetU8(kLevels + kLevelEntryBytes * l + 3, 0x40); // bonus complete
        gSaveData.block.SetU8(kAreas + kAreaEntryBytes * 2 + 4, 1);          // area 2's true-hero award
        bought_[0] = 0x1 | 0x4;
        gShopRules.entries[0].bit = 0;
        gShopRules.entries[2].bit = 2;
    }

    ScopedSaveData saveData_;
    CompletionTotals savedTotals_;
    ExtrasState savedExtras_;
    ShopRules savedRules_;
    SpellRecord savedSpells_[kSpellCount + 1];
    CollectionRecord* savedCollection_ = nullptr;
    const ExtraDefinition unlockable_{"unlockable", nullptr, 0};
    const ExtraDefinition always_{"always", nullptr, kExtraAlwaysAvailable};
    ExtraRecord extras_[3];
    uint8_t bought_[8] = {};
    AreaRecord areas_[4];
    std::vector<LevelRecord> levels_;
    CharListEntry chars_[2];
};

TEST_F(CompletionTest, TheMaximaSumEveryCategoryByWeightAndSwitch)
{
    GiveTheNeighboursTwoUnitsEach();
    Completion_ComputeMaxima();
    // Owned 1; level points 3 x (2 + 2); areas 6 + 0 + 6; true hero 4; from the neighbours: unlock 2 x 1,
    // fixed group 12, bonus 2, counted 2, loose 2, vehicle 2 x 3, shop 2 x 2, quartet 4.
    EXPECT_EQ(gCompletion.maximum, 1u + 12u + 12u + 4u + (2u + 12u + 2u + 2u + 2u + 6u + 4u + 4u));
    // Items: 3 story-done; area 0 (area 2 has no item); the true hero; every fixed unit, two each of
    // bonus, counted, loose, vehicle and shop.
    EXPECT_EQ(gCompletion.itemTotal, 3u + 1u + 1u + 16u + 2u * 5u);
}

// The fixed group and quartet name no record that marks them, so a recount after unlocking
// everything counts every other unit and stops that far short of the maximum.
TEST_F(CompletionTest, ARecountAfterUnlockingEverythingCountsEveryMarkedUnit)
{
    GiveTheNeighboursTwoUnitsEach();
    Completion_ComputeMaxima();
    for (int32_t l = 0; l < 3; ++l) {
        gSaveData.block.SetU8(SaveLayout::kLevels + 12 * l + 1, 1);
        gSaveData.block.SetU8(SaveLayout::kLevels + 12 * l + 2, 1);
    }
    AchieveTheNeighboursUnits();
    Completion_UnlockAll(0);
    EXPECT_EQ(Completion_Points(), gCompletion.maximum - 16u);
    EXPECT_EQ(Completion_IsFull(), 0);
    EXPECT_EQ(Completion_Items(), gCompletion.itemTotal - 16u);
    EXPECT_EQ(gCompletionSums.achieved[kCompStoryAreas], 12u);
    EXPECT_EQ(gCompletionSums.possible[kCompStoryAreas], 12u);
    for (int32_t c : {kCompUnlockRecords, kCompBonusLevels, kCompCountedAreas, kCompLooseBonus, kCompVehicleLevels,
                      kCompShopCharacters, kCompTrueHero})
        EXPECT_EQ(gCompletionSums.achieved[c], gCompletionSums.possible[c]) << "category " << c;
    EXPECT_EQ(gCompletionSums.achieved[kCompFixedGroup], 0u);
    EXPECT_EQ(gCompletionSums.possible[kCompFixedGroup], 12u);
}

TEST_F(CompletionTest, ARecountCountsOnlyWhatIsAchieved)
{
    GiveTheNeighboursTwoUnitsEach();
    Completion_ComputeMaxima();
    gSaveData.block.SetU8(SaveLayout::kLevels + 1, 1); // level 0 story done
    gSaveData.block.SetU8(SaveLayout::kAreas + 10, 0x20); // area 0 complete, and counted
    Completion_Recount();
    EXPECT_EQ(Completion_Points(), 1u + 2u + 6u + 1u);
    EXPECT_EQ(Completion_Items(), 3);
    EXPECT_EQ(gCompletion.runningPoints, 10u);
    EXPECT_EQ(gCompletionSums.achieved[kCompCountedAreas], 1u);
    EXPECT_EQ(gCompletionSums.possible[kCompCountedAreas], 2u);
    EXPECT_EQ(Completion_IsFull(), 0);
    EXPECT_EQ(gCompletionSums.possible[kCompLevelPoints], 12u);
    EXPECT_EQ(gCompletionSums.achieved[kCompLevelPoints], 2u);
}

TEST_F(CompletionTest, TheDefaultSourcesReadTheSaveDataAndTheExtrasList)
{
    using namespace SaveLayout;
    const RyLoadedBlock& b = gSaveData.block;
    // Episodes: the best-result record's flag byte; none past the eight records.
    b.SetU8(kBestResults + 16 + kBestResultBytes * 2, 1);
    const int32_t episodes[][2] = {{0, 0}, {2, 1}, {7, 0}, {8, 0}, {-1, 0}};
    for (const auto& e : episodes)
        EXPECT_EQ(Completion_UnitAchieved(kCompEpisodes, e[0]), e[1]) << "episode " << e[0];
    // True hero: either mode's award of the area; area extras: one unit per award.
    b.SetU8(kAreas + kAreaEntryBytes * 2 + 5, 1);
    b.SetU8(kAreas + kAreaEntryBytes * 3 + 4, 1);
    const int32_t awards[][3] = {{kCompTrueHero, 2, 1}, {kCompTrueHero, 3, 1}, {kCompTrueHero, 1, 0},
                                 {kCompTrueHero, 72, 0},   {kCompAreaExtras, 5, 1}, {kCompAreaExtras, 4, 0},
                                 {kCompAreaExtras, 6, 1},  {kCompAreaExtras, 7, 0}};
    for (const auto& a : awards)
        EXPECT_EQ(Completion_UnitAchieved(a[0], a[1]), a[2]) << "category " << a[0] << " unit " << a[1];
    EXPECT_EQ(Completion_CategoryUnits(kCompFixedGroup), 12);
    EXPECT_EQ(Completion_CategoryUnits(kCompFixedQuartet), 4);
    EXPECT_EQ(Completion_UnitAchieved(kCompFixedGroup, 0), 0);
    EXPECT_EQ(Completion_CategoryUnits(kCompLevelPoints), 0); // walked by the recount itself

    // Unlock records: the extras whose definition is not always available.
    const ExtraDefinition plain{"plain", nullptr, 0}, always{"always", nullptr, kExtraAlwaysAvailable};
    ExtraRecord list[4];
    list[0].definition = &plain;
    list[1].definition = &always;
    list[2].definition = &plain;
    const ExtrasState saved = gExtras;
    gExtras.list = list;
    gExtras.count = 3;
    EXPECT_EQ(Completion_CategoryUnits(kCompUnlockRecords), 2);
    gExtras = saved;

    // Shop entries: the spell records the shop sells, bought by their bit of the bought-spell mask.
    SpellRecord savedSpells[kSpellCount + 1];
    std::copy(std::begin(gSpells), std::end(gSpells), savedSpells);
    const ShopRules savedRules = gShopRules;
    for (SpellRecord& spell : gSpells)
        spell.soldInShop = 0;
    gSpells[0].soldInShop = gSpells[2].soldInShop = 1;
    gShopRules.entries[2].bit = 5;
    uint8_t bought[8] = {0x20};
    gShopRules.boughtSpells = bought;
    EXPECT_EQ(Completion_CategoryUnits(kCompShopCharacters), 2);
    EXPECT_EQ(Completion_UnitAchieved(kCompShopCharacters, 0), 0);
    EXPECT_EQ(Completion_UnitAchieved(kCompShopCharacters, 1), 1) << "the second sold entry is entry 2";
    EXPECT_EQ(Completion_UnitAchieved(kCompShopCharacters, 2), 0);
    gShopRules = savedRules;
    std::copy(std::begin(savedSpells), std::end(savedSpells), gSpells);

    // Without a save block nothing is achieved.
    gSaveData.block.data = nullptr;
    EXPECT_EQ(Completion_UnitAchieved(kCompEpisodes, 2), 0);
}

// The level and area bytes the categories read: bonus levels (bonus bit 1),
// loose bonus levels (bit 0) outside counted areas (completion bit 0), and
// vehicle levels (vehicle byte bit 0 with flag B bit 1, not flag A 0x200).
TEST_F(CompletionTest, TheLevelAndAreaBytesChooseTheirCategoriesUnits)
{
    using namespace SaveLayout;
    const RyLoadedBlock& b = gSaveData.block;
    areas_[1].completionByte = 1;
    levels_[0].bonusFlags = 2 | 1; // a bonus level, and loose: its area does not count
    levels_[0].areaIndex = 0;
    levels_[1].bonusFlags = 1; // in the counted area: not loose
    levels_[1].areaIndex = 1;
    levels_[2].vehicleByte = 1;
    levels_[2].flags2 = 0x2;
    levels_[2].bonusFlags = 1;
    const int32_t units[][2] = {
        {kCompBonusLevels, 1}, {kCompLooseBonus, 2}, {kCompCountedAreas, 1}, {kCompVehicleLevels, 1}};
    for (const auto& u : units)
        EXPECT_EQ(Completion_CategoryUnits(u[0]), u[1]) << "category " << u[0];
    levels_[2].flags |= 0x200;
    EXPECT_EQ(Completion_CategoryUnits(kCompVehicleLevels), 0);

    // Achieved: the loose units are levels 0 and 2 in table order.
    b.SetU8(kLevels + kLevelEntryBytes * 2 + 3, 0x40);
    b.SetU8(kAreas + kAreaEntryBytes * 1 + 10, 0x20);
    const int32_t achieved[][3] = {{kCompLooseBonus, 0, 0}, {kCompLooseBonus, 1, 1}, {kCompBonusLevels, 0, 0},
                                   {kCompCountedAreas, 0, 1}, {kCompLooseBonus, 2, 0}};
    for (const auto& a : achieved)
        EXPECT_EQ(Completion_UnitAchieved(a[0], a[1]), a[2]) << "category " << a[0] << " unit " << a[1];
}

} // namespace
