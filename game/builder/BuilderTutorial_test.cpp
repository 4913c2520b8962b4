/*
 * Checks the tutorial rules one function at a time: a test puts the builder straight on a tutorial
 * and step, sets up pieces, tallies or a position, makes the call and reads back the step, time,
 * counts or hint. The wheel filter and the hint line are run through tables of cases. Completion
 * goes through a real page stack and a progress entry owned by the fixture, so its effects outside
 * the builder can be read as well. The shared tallies and the save data are copied beforehand and
 * restored afterwards.
 */
#include "game/builder/BuilderTutorial.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderTextBank_test.h"
#include "game/front-end/PageStackTestSupport_test.h"

#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"

#include <cstring>
#include <memory>

namespace {

struct TutorialFixture : BuilderLevelFixture {
    BuilderTutorialTallies keptTallies = gBuilderTutorialTallies;
    // The completion screen is a page of the real menu stack.
    std::unique_ptr<game::test::PageStack> pages;
    // The level's progress entry in a save block of the test's own.
    SaveData keptSave = gSaveData;
    LevelRecord levelRecord;
    // Aligned to four bytes because the game treats the start of the entry as a 32-bit flag word.
    alignas(4) uint8_t progress[SaveLayout::kLevelEntryBytes] = {};
    uint32_t Progress() const
    {
        uint32_t word;
        // Copied out rather than read through a cast pointer, which keeps the access valid for a
        // byte array.
        std::memcpy(&word, progress, sizeof word);
        return word;
    }

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        // Starts from zeroed tallies, road slots included, since counting does not clear those.
        gBuilderTutorialTallies = BuilderTutorialTallies{};
        pages = std::make_unique<game::test::PageStack>(std::initializer_list<int32_t>{31});
        // Index 0 selects the first entry, the one that starts at progress. The record is attached
        // to the world only by the test that needs it.
        levelRecord.index = 0;
        gSaveData.levels = progress;
        builder->tutorialActive = 1;
    }
    void TearDown() override
    {
        gBuilderTutorialTallies = keptTallies;
        // The save data points into this fixture, so it has to be put back before the fixture is
        // destroyed.
        gSaveData = keptSave;
        // Released by hand because the member would otherwise live until after the base TearDown
        // has run.
        pages.reset();
        BuilderLevelFixture::TearDown();
    }
    // Writes the fields directly, without the time reset of a real step change, so a test can
    // start with a step time of its choice.
    void Tutorial(int32_t number, int32_t step, float time = 0.0f)
    {
        builder->tutorialNumber = number;
        builder->tutorialStep = step;
        builder->tutorialStepTime = time;
    }
    // Places an ordinary piece and overwrites its name, which is enough for the goal count since
    // that goes by name.
    GizmoBase* Named(const char* name, float x = 0.0f)
    {
        GizmoBase* g = Place(0, x, 0.0f, 0.0f);
        std::snprintf(g->name, sizeof g->name, "%s", name);
        return g;
    }
};

TEST_F(TutorialFixture, WheelFilterKeepsTheStepsCommands)
{
    // Four entries of three bytes; the first of each is the command id: 9, 10, 13 and 17.
    const uint8_t layout[] = {9, 0, 1, 10, 1, 1, 13, 2, 1, 17, 3, 1};
    uint8_t available[kBuilderCommands] = {};
    for (uint8_t id : {9, 10, 13, 17})
        available[id] = 1;
    uint8_t out[12] = {};
    int32_t position = 0;
    struct Case {
        int32_t tutorial, step, find;
        std::vector<uint8_t> kept;
        int32_t position;
    } cases[] = {
        {0, 0, 13, {9, 10, 13, 17}, 2}, {6, 0, 13, {9, 13, 17}, 1}, {7, 0, 9, {13, 17}, -1},
        {7, 2, 10, {10, 17}, 0},        {7, 3, 17, {10, 13, 17}, 2}, {8, 0, 17, {17}, 0},
    };
    for (const Case& k : cases) {
        // Tutorial 0 in the table stands for no tutorial running, where the whole row is kept.
        builder->tutorialActive = k.tutorial != 0;
        Tutorial(k.tutorial, k.step);
        const int32_t n = Builder_FilterWheel(builder.get(), 0, layout, 4, available, k.find, out, &position);
        std::vector<uint8_t> kept;
        // Collects the command ids alone. For tutorial 7 at step 3, command 9 drops out, and 17
        // moves from position 3 to 2.
        for (int32_t i = 0; i < n; ++i)
            kept.push_back(out[3 * i]);
        EXPECT_EQ(kept, k.kept) << k.tutorial << "/" << k.step;
        EXPECT_EQ(position, k.position) << k.tutorial << "/" << k.step;
    }
    // A command the row does not offer is left out; an empty list counts 0.
    builder->tutorialActive = 0;
    available[10] = 0;
    // Command 0 is not in the row, so the search finds nothing while the count still works.
    EXPECT_EQ(Builder_FilterWheel(builder.get(), 0, layout, 4, available, 0, out, &position), 3);
    EXPECT_EQ(Builder_FilterWheel(builder.get(), 0, nullptr, 0, available, 0, out, &position), 0);
    EXPECT_EQ(position, -1);
}

TEST_F(TutorialFixture, BasicsGoFromBalloonsToFruitInOneFrame)
{
    // The time starts at 2 so that the reset made by the step change can be seen.
    Tutorial(7, 0, 2.0f);
    for (int32_t i = 0; i < 5; ++i)
        Named("TreeFruit_Ob");
    GizmoBase* balloon = Named("BalloonBlue_Comp");
    Builder_TutorialCountGoals(builder.get(), &world);
    EXPECT_EQ(builder->tutorialStep, 0) << "a balloon is left";
    EXPECT_EQ(gBuilderTutorialTallies.balloonCount, 1);
    // Taken out of the list before it is deleted, as the next count walks that list.
    managers[0]->gizmos.Unlink(balloon);
    delete balloon;
    Builder_TutorialCountGoals(builder.get(), &world);
    // The same call passes through step 1, because the five fruits were already there when the
    // last balloon went.
    EXPECT_EQ(builder->tutorialStep, 2);
    EXPECT_EQ(builder->tutorialStepTime, 0.0f);
    EXPECT_EQ(gBuilderTutorialTallies.fruitCount, 5);
}

TEST_F(TutorialFixture, VehicleQuadrantsAndTheirBounds)
{
    // Lies exactly on the four bounds of the first box, which shows they are inclusive.
    EXPECT_EQ(Builder_VehicleQuadrant(60, 163, 28, 131), 0);
    EXPECT_EQ(Builder_VehicleQuadrant(100, 164, 40, 50), -1) << "cell 164 in x is in no quadrant";
    EXPECT_EQ(Builder_VehicleQuadrant(60, 100, 156, 259), 1);
    EXPECT_EQ(Builder_VehicleQuadrant(188, 291, 156, 259), 2);
    EXPECT_EQ(Builder_VehicleQuadrant(190, 200, 28, 131), 3);
    // One cell below the lower z bound of 28 is enough to fall out of the quadrant.
    EXPECT_EQ(Builder_VehicleQuadrant(190, 200, 27, 131), -1);
}

TEST_F(TutorialFixture, BasePlateRoadsMoveTheStep)
{
    CharacterInstance* c = Player(0);
    // The point (1, -10) is the middle of the start box, so the position moves nothing until x is
    // changed at the end.
    c->position[0] = 1.0f;
    c->position[2] = -10.0f;
    BuilderTutorialTallies& t = gBuilderTutorialTallies;
    Tutorial(5, 2, 3.0f);
    // Set directly, because the player checks read the tallies without recounting them.
    t.roadDone = 4;
    Builder_TutorialPlayerChecks(builder.get(), c);
    EXPECT_EQ(builder->tutorialStep, 4);
    EXPECT_EQ(builder->tutorialStepTime, 3.0f) << "the jump keeps the step time";
    Tutorial(5, 3, 3.0f);
    // With the two kinds at 0 as well, nothing is left to correct and step 3 goes back to 2.
    t.roadDone = 0;
    Builder_TutorialPlayerChecks(builder.get(), c);
    EXPECT_EQ(builder->tutorialStep, 2);
    Tutorial(5, 0);
    Builder_TutorialPlayerChecks(builder.get(), c);
    EXPECT_EQ(builder->tutorialStep, 0) << "inside the start box";
    c->position[0] = 2.5f;
    Builder_TutorialPlayerChecks(builder.get(), c);
    EXPECT_EQ(builder->tutorialStep, 1);
}

TEST_F(TutorialFixture, LandscapeCompletesOnFiveFishAndFiveChips)
{
    // Step 7 is one before the end, so the completing count must leave the step at 8.
    Tutorial(8, 7);
    const float keptTarget = gBuilderSurface.targetHeight;
    // Five plates plus the small tolerance floor to 5, and 3 less is 2.
    gBuilderSurface.targetHeight = 5.0f * Builder_Plate(); // water line 2
    std::vector<GizmoBase*> all;
    for (int32_t i = 0; i < 5; ++i) {
        all.push_back(Named("iFish_Ob"));
        all.push_back(Named("iChip_Ob"));
    }
    // The update gives the gizmos their placement records; the heights in them are then
    // overwritten, so the result does not depend on where the pieces stand.
    for (GizmoBase* g : all)
        Builder_UpdatePlacement(builder.get(), g, &world);
    for (GizmoBase* g : all) {
        auto* r = static_cast<BuilderPlacement*>(g->builderRecord);
        ASSERT_NE(r, nullptr);
        r->top = r->bottom = 2; // exactly at the line: both count
    }
    // The level is attached for this one call, so that completion finds the progress entry, and
    // detached before the checks.
    world.level = &levelRecord;
    Builder_TutorialCountGoals(builder.get(), &world);
    world.level = nullptr;
    gBuilderSurface.targetHeight = keptTarget;
    EXPECT_EQ(gBuilderTutorialTallies.fishCount, 5);
    EXPECT_EQ(gBuilderTutorialTallies.chipCount, 5);
    EXPECT_EQ(builder->tutorialComplete, 1);
    EXPECT_EQ(builder->tutorialStep, 8);
    EXPECT_EQ(pages->Pages(), std::vector<int32_t>{31});
    EXPECT_EQ(Progress(), 1u << 24) << "the level is marked complete";
    // Bit 1 is the milestone of tutorial 8 and the only one set.
    EXPECT_EQ(builder->milestones, 1u << 1);
}

TEST_F(TutorialFixture, HintLinePerStep)
{
    CharacterInstance* c = Player(0);
    BuilderTutorialTallies& t = gBuilderTutorialTallies;
    struct Case {
        // The time and position cases sit on the limits: 6.9 against 7.0 seconds, and x at -0.5 or
        // -2.0, where the strict comparisons already choose the other text.
        int32_t tutorial, step;
        float time, x, z;
        int32_t state, mode, fruit;
        const char* hint; // "=" the line is left as it was
    } cases[] = {
        {7, 0, 6.9f, 0, 0, 1, 1, 5, "BUILDER_TUT_BASIC_00"},
        {7, 0, 7.0f, 0, 0, 4, 1, 5, "BUILDER_TUT_BASIC_02"},
        {7, 0, 7.0f, 0, 0, 1, 1, 5, "BUILDER_TUT_BASIC_01"},
        {7, 0, 0.0f, -1.0f, -8.0f, 1, 1, 0, "BUILDER_TUT_BASIC_05"},
        {7, 0, 0.0f, -0.5f, -8.0f, 1, 1, 0, "BUILDER_TUT_BASIC_03"},
        {7, 0, 0.0f, 3.0f, -9.0f, 1, 1, 0, "BUILDER_TUT_BASIC_04"},
        {7, 1, 0.0f, 0, 0, 17, 1, 0, "BUILDER_TUT_BASIC_09"},
        {7, 3, 0.0f, 1.0f, -8.0f, 1, 1, 0, "BUILDER_TUT_BASIC_12"},
        {7, 4, 0.0f, 0, 0, 1, 1, 0, "BUILDER_TUT_BASIC_13"},
        {7, 4, 0.0f, 0, 0, 2, 1, 0, "="},
        {6, 4, 0.0f, 0, 0, 1, 1, 0, "="},
        {6, 4, 0.0f, 0, 0, 1, 2, 0, "BUILDER_TUT_VEHICLE_06"},
        {6, 1, 0.0f, 0, 0, 17, 1, 0, "BUILDER_TUT_VEHICLE_03"},
        {5, 1, 0.0f, 0, 0, 14, 1, 0, "BUILDER_TUT_BASE_03"},
        {5, 3, 0.0f, 0, 0, 1, 1, 0, "="},
        {8, 0, 0.0f, -3.0f, -4.0f, 1, 1, 0, "BUILDER_TUT_LAND_09"},
        {8, 0, 0.0f, -2.0f, -4.0f, 1, 1, 0, "BUILDER_TUT_LAND_02"},
        {4, 0, 0.0f, 0, 0, 1, 1, 0, "="},
    };
    // BUILDER_TUT_BASIC_10 is left out on purpose of the last check, which needs a key that has no
    // text.
    BuilderTextBank bank({"BUILDER_TUT_BASIC_00", "BUILDER_TUT_BASIC_01", "BUILDER_TUT_BASIC_02",
                          "BUILDER_TUT_BASIC_03", "BUILDER_TUT_BASIC_04", "BUILDER_TUT_BASIC_05",
                          "BUILDER_TUT_BASIC_09", "BUILDER_TUT_BASIC_12", "BUILDER_TUT_BASIC_13",
                          "BUILDER_TUT_VEHICLE_03", "BUILDER_TUT_VEHICLE_06", "BUILDER_TUT_BASE_03",
                          "BUILDER_TUT_LAND_02", "BUILDER_TUT_LAND_09"});
    for (const Case& k : cases) {
        Tutorial(k.tutorial, k.step, k.time);
        c->position[0] = k.x;
        c->position[2] = k.z;
        builder->playerState[0] = static_cast<uint8_t>(k.state);
        gBuilderMode = k.mode;
        t.fruitCount = k.fruit;
        // The marker tells a line that was not touched from one that was cleared, which a null
        // start value could not.
        builder->hintText[0] = "=";
        Builder_TutorialHint(builder.get(), c);
        const std::string want = std::string(k.hint) == "=" ? "=" : BuilderTextBank::Lower(k.hint);
        // Stops at a null line, since the comparison after it would read through the pointer.
        ASSERT_NE(builder->hintText[0], nullptr) << k.hint;
        EXPECT_EQ(builder->hintText[0], want) << k.tutorial << "/" << k.step << " " << k.hint;
    }
    // A key without text empties the line.
    Tutorial(7, 2);
    // Step 2 does choose a key, so the marker from the loop's last case is replaced by null
    // instead of staying.
    Builder_TutorialHint(builder.get(), c);
    EXPECT_EQ(builder->hintText[0], nullptr);
}

} // namespace
