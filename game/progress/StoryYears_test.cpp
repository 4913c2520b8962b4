/*
 * Checks how the story year follows from completed closing levels, which years are unlocked and
 * which variant of a level a year uses, plus several rules for extras, doors, hubs and ambient
 * sound. One fixture lays out eight levels and an area; the tests then mark levels complete, write
 * progress bytes or set shared story fields before asking a rule for its answer.
 */
#include "game/app/RulesTestSupport_test.h"

#include "game/extras/Extras.h"

namespace {

class StoryYears : public RulesWorld {
protected:
    void SetUp() override
    {
        RulesWorld::SetUp();
        // Later tests use these positions as bare numbers: 0, 1 and 2 are the library of years 1,
        // 3 and 2, 3 to 5 are the closing levels, 6 has no variant for another year and 7 has a
        // one-letter name. Reordering the list changes what they check.
        MakeLevels({{"Y1Library", "LibraryCommon"}, {"Y3Library", "LibraryCommon"}, {"Y2Library", ""},
                    {"Y1End", ""}, {"Y2End", ""}, {"Y3End", ""}, {"Y1Hall", "HallCommon"}, {"Y", "X"}});
        StoryRoleNames names;
        names.closingLevel[0] = "Y1End";
        names.closingLevel[1] = "Y2End";
        names.closingLevel[2] = "Y3End";
        MakeArea("Y1CavernStory", {3});
        Story_BindRoles(names);
        world_.level = &levels_[0];
    }
};

TEST_F(StoryYears, YearFollowsTheClosingLevels)
{
    EXPECT_EQ(Story_GetCurrentYear(&world_, nullptr), 1);
    // In year 1 both lookups return the index unchanged, even for Y3Library at index 1, which goes
    // back to index 0 once the year is 3.
    for (int32_t i = 0; i < gLevelCount; ++i) {
        EXPECT_EQ(Level_ResolveYearVariant(&world_, i), i);
        EXPECT_EQ(Level_ResolveFirstYearVariant(&world_, i), i);
    }
    Complete(5); // only the closing level of year 3
    // The highest completed closing level decides, plus one: year 3 gives 4 although years 1 and 2
    // are not closed.
    EXPECT_EQ(Story_GetCurrentYear(&world_, nullptr), 4);
}

TEST_F(StoryYears, UnlockedYears)
{
    EXPECT_EQ(Story_IsYearUnlocked(1), 1);
    EXPECT_EQ(Story_IsYearUnlocked(2), 0);
    Complete(3);
    EXPECT_EQ(Story_IsYearUnlocked(2), 1);
    // With all levels complete, the zeros below cannot come from missing progress.
    for (int slot = 0; slot < gLevelCount; ++slot)
        Complete(slot);
    EXPECT_EQ(Story_IsYearUnlocked(5), 0);
    EXPECT_EQ(Story_IsYearUnlocked(0), 0);
    EXPECT_EQ(Story_IsYearUnlocked(-3), 0);
    EXPECT_EQ(Story_IsYearUnlocked(3), 0); // its closing area is not named by the data
}

TEST_F(StoryYears, VariantsOfTheCurrentYear)
{
    Complete(4); // year 3
    ASSERT_EQ(Story_GetCurrentYear(&world_, nullptr), 3);
    EXPECT_EQ(Level_ResolveYearVariant(&world_, 0), 1);        // Y1Library -> Y3Library
    EXPECT_EQ(Level_ResolveYearVariant(&world_, 6), 6);        // no Y3Hall
    EXPECT_EQ(Level_ResolveYearVariant(&world_, -1), -1);
    EXPECT_EQ(Level_ResolveYearVariant(&world_, 7), 7);        // name too short for a year prefix
    EXPECT_EQ(Level_ResolveFirstYearVariant(&world_, 1), 0);   // back to Y1Library
    EXPECT_EQ(Level_ResolveFirstYearVariant(&world_, 7), 7);
    // A variant with an empty common file resolves to itself.
    Complete(3);
    // Clearing byte 3 of an entry undoes its completion. With levels 5 and 4 cleared only Y1End
    // still counts, so the year drops to 2.
    progress_[5 * SaveLayout::kLevelEntryBytes + 3] = 0;
    progress_[4 * SaveLayout::kLevelEntryBytes + 3] = 0;
    ASSERT_EQ(Story_GetCurrentYear(&world_, nullptr), 2);
    EXPECT_EQ(Level_ResolveYearVariant(&world_, 0), 0);         // Y2Library has no common file
}

TEST_F(StoryYears, ExtrasAndChristmas)
{
    ExtrasState saved = gExtras;
    gExtras = ExtrasState{};
    int32_t found = -1, total = -1;
    Extras_CountFound(&found, &total);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(total, 0);

    ExtraDefinition christmas{"CHEAT_CHRISTMAS", nullptr, 0};
    ExtraDefinition other{"OTHER", nullptr, 0};
    ExtraRecord list[3];
    list[0].definition = &christmas;
    list[0].level = 2;
    list[1].definition = &other;
    list[1].level = 3;
    gExtras.list = list;
    gExtras.count = 2;
    progress_[2 * SaveLayout::kLevelEntryBytes + 3] = kLevelProgressExtraFound;
    Extras_CountFound(&found, &total);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(total, 2);

    EXPECT_EQ(Area_IsChristmas(-1), 0);
    list[0].on = 1;
    EXPECT_EQ(Area_IsChristmas(-1), 1);
    list[0].on = 0;
    areas_[0].areaBits |= 0x02; // a story hub
    gStory.guideTaskName = "librarystory";
    EXPECT_EQ(Area_IsChristmas(0), 1);
    gStory.guideTaskName = "Other";
    EXPECT_EQ(Area_IsChristmas(0), 0);
    // The list lives on this function's stack, so the global must stop pointing at it before the
    // test returns.
    gExtras = saved;
}

TEST_F(StoryYears, DoorsAndHubs)
{
    int doorToken = 0;
    EXPECT_FLOAT_EQ(Door_GetTimeScale(&world_, &doorToken), 1.0f);
    world_.area = &areas_[0];
    areas_[0].areaBits |= 0x02;
    gStory.guideTargetDoor = &doorToken;
    EXPECT_FLOAT_EQ(Door_GetTimeScale(&world_, &doorToken), 0.35f);

    AreaRecord* hub = MakeArea("Hub1", {0});
    gStory.hubArea[0] = hub;
    world_.area = &areas_[0];
    EXPECT_EQ(Guide_GetYearHubArea(&world_), hub);
    world_.level = &levels_[2];
    EXPECT_EQ(Guide_GetYearHubArea(&world_), &areas_[0]);

    // A lambda without captures cannot reach the fixture's levels_, hence the global gLevels.
    gDoorTargetLevel = [](const void*) -> LevelRecord* { return &gLevels[3]; };
    levels_[3].year = 1;
    levels_[3].areaIndex = 0;
    world_.yearIndex = 0;
    world_.level = &levels_[2];
    EXPECT_EQ(Door_IsTargetOpen(nullptr, &world_), 1); // Y1End is in the current area
    // Hub1 holds level 0 and not the target, level 3, so the area no longer opens the door;
    // raising yearIndex from 0 to 1 does.
    world_.area = hub;
    EXPECT_EQ(Door_IsTargetOpen(nullptr, &world_), 0);
    world_.yearIndex = 1;
    EXPECT_EQ(Door_IsTargetOpen(nullptr, &world_), 1);
    gDoorTargetLevel = nullptr;
}

TEST_F(StoryYears, AmbientSoundAndExtraSpeedUp)
{
    gStory.lobbyLevelY4 = 0;
    gStory.owleryLevelY4 = 1;
    world_.level = &levels_[0];
    const uint8_t modes[] = {0, 1, 2, 3};
    const int32_t lobby[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        gStory.cameraMode = modes[i];
        EXPECT_EQ(Level_AllowAmbientSound(&world_), lobby[i]);
    }
    world_.level = &levels_[1];
    gStory.cameraMode = 0;
    EXPECT_EQ(Level_AllowAmbientSound(&world_), 1);
    gStory.cameraMode = 1;
    EXPECT_EQ(Level_AllowAmbientSound(&world_), 0);

    gStory.shopLevelY2 = 2;
    EXPECT_EQ(Extras_AllowedInLevel(0x800000, 0), 1); // no world
    gCurrentWorld = &world_;
    world_.level = &levels_[2];
    EXPECT_EQ(Extras_AllowedInLevel(0x800000, 0), 0);
    EXPECT_EQ(Extras_AllowedInLevel(0x800000, 1), 1);
    // This value also contains the 0x800000 bit yet is allowed, so the refusal is for the exact
    // value and not for a mask holding that bit.
    EXPECT_EQ(Extras_AllowedInLevel(0x800001, 0), 1);
}

} // namespace
