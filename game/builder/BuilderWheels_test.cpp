/*
 * Drives the landscape wheel through Builder_LandscapeWheelPage with a made-up list of 16 rows,
 * then checks the terrain brush, surface record, tutorial step, sounds and page history. Select
 * puts the cursor on a row and runs a single frame with the select button pressed, so each choice
 * also passes the availability test and the closing steps.
 */
#include "game/builder/BuilderWheels.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/terrain/BuilderTerrain.h"

namespace {

// The landscape rows 65-80 on one list column.
struct WheelsFixture : BuilderPageFixture {
    std::unique_ptr<BuilderTerrain> terrain = std::make_unique<BuilderTerrain>();
    BuilderLevelRecord record;
    // Copied when the fixture is built, before a surface row can change the global; TearDown
    // writes it back.
    BuilderSurfaceState keptSurface = gBuilderSurface;
    uint8_t layout[3 * 16] = {};

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        world.builderTerrain = terrain.get();
        world.builderRecord = &record;
        for (int32_t i = 0; i < 16; ++i) {
            layout[3 * i] = static_cast<uint8_t>(65 + i);
            // 255 is none of the eight wheel columns, so these entries are never recorded as a
            // column's row.
            layout[3 * i + 1] = 255;
            layout[3 * i + 2] = 1;
        }
        builder->menuLayout[0] = layout;
        builder->menuCount[0] = 16;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->playerState[0] = kBuilderStateLandscape;
    }
    void TearDown() override
    {
        gBuilderSurface = keptSurface;
        world.builderTerrain = nullptr;
        BuilderPageFixture::TearDown();
    }
    void Select(int32_t row)
    {
        // Set again for each choice, because a brush row leaves the player roaming.
        builder->playerState[0] = kBuilderStateLandscape;
        // The list starts at row 65, so row 68 is cursor 3.
        builder->pageCursor[0] = row - 65;
        pressed = 0x8;
        Builder_LandscapeWheelPage(builder.get(), &world, Player(0));
        pressed = 0;
    }
};

TEST_F(WheelsFixture, BrushRowsSetRadiusAndStepping)
{
    Select(68);
    EXPECT_EQ(terrain->brushRadius[0], 1);
    EXPECT_EQ(terrain->brushStepped[0], 0);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming) << "a brush choice closes the wheel";
    // (72 - 65) % 4 = 3, so the radius is 1 again, this time stepped.
    Select(72);
    EXPECT_EQ(terrain->brushRadius[0], 1);
    EXPECT_EQ(terrain->brushStepped[0], 1);
    Select(65);
    EXPECT_EQ(terrain->brushRadius[0], 4);
    EXPECT_EQ(terrain->brushRadius[1], 3) << "the other player's brush stays";
}

TEST_F(WheelsFixture, SurfaceRowsStayOnTheWheel)
{
    Select(78);
    EXPECT_EQ(record.sessionOption, 4) << "lava";
    EXPECT_EQ(builder->playerState[0], kBuilderStateLandscape);
    Select(80);
    EXPECT_EQ(record.sessionOption, 2) << "water";
    EXPECT_EQ(gBuilderSurface.defaultKind, 2);
}

TEST_F(WheelsFixture, UnavailableRowIsRefused)
{
    builder->available[0][68] = 0;
    // Row 68 would set 1, so a radius still at 3 proves the refusal.
    terrain->brushRadius[0] = 3;
    sounds.clear();
    Select(68);
    EXPECT_EQ(terrain->brushRadius[0], 3);
    EXPECT_EQ(sounds, std::vector<int32_t>{71});
    EXPECT_EQ(builder->playerState[0], kBuilderStateLandscape);
}

TEST_F(WheelsFixture, LandscapeTutorialStepsOnBrushChoices)
{
    builder->tutorialActive = 1;
    builder->tutorialNumber = 8;
    builder->tutorialStep = 3;
    Select(66);
    EXPECT_EQ(builder->tutorialStep, 3) << "step 3 does not advance on a brush choice";
    builder->tutorialStep = 2;
    Select(66);
    EXPECT_EQ(builder->tutorialStep, 3);
    builder->tutorialStep = 4;
    // Starts away from 0 so that the reset can be seen.
    builder->tutorialStepTime = 5.0f;
    Select(70);
    EXPECT_EQ(builder->tutorialStep, 5);
    EXPECT_EQ(builder->tutorialStepTime, 0.0f);
}

TEST_F(WheelsFixture, BackClosesAndRemembersTheCursor)
{
    builder->pageCursor[0] = 5;
    sounds.clear();
    pressed = 0x1;
    Builder_LandscapeWheelPage(builder.get(), &world, Player(0));
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(sounds, std::vector<int32_t>{70});
    // Asserted first, because the checks below read entry 0.
    ASSERT_EQ(builder->historyCount[0], 1);
    EXPECT_EQ(builder->history[0][0].pageId, -102);
    EXPECT_EQ(builder->history[0][0].cursor, 5);
}

} // namespace
