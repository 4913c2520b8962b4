/*
 * Enters both options pages against known engine settings and checks the working block and the
 * brightness that gets applied. The handlers write to global settings, so the fixture saves four
 * globals and restores them after each test.
 */
#include "gameapi/gui/OptionsPages.h"

#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/rydisplaysettings.h"

#include <gtest/gtest.h>

namespace {

struct OptionsPages : ::testing::Test {
    void SetUp() override
    {
        saved = RyEngineSettings;
        savedDisplay = ryDisplaySettings;
        savedWords = ryEngineWords;
        savedBlock = gOptionsPageBlock;
    }
    void TearDown() override
    {
        RyEngineSettings = saved;
        ryDisplaySettings = savedDisplay;
        ryEngineWords = savedWords;
        gOptionsPageBlock = savedBlock;
    }
    RySettings saved;
    RyDisplaySettings savedDisplay;
    decltype(ryEngineWords) savedWords;
    OptionsPageBlock savedBlock;
};

TEST_F(OptionsPages, EnteringTakesTheSettingsAndAppliesTheStoredBrightness)
{
    RyEngineSettings.screenWidth = 1280;
    RyEngineSettings.screenHeight = 720;
    RyEngineSettings.screenRefreshRate = 60;
    RyEngineSettings.fsaa = 4;
    RyEngineSettings.verticalSync = 1;
    RyEngineSettings.textureQuality = 2;
    RyEngineSettings.brightness = 10.0f;
    // A value that entering must replace, which proves the brightness was applied and not just
    // copied.
    ryEngineWords.inverseBrightness = 3.0f;
    OptionsPage_EnterGraphics(nullptr);
    const OptionsPageBlock& b = gOptionsPageBlock;
    EXPECT_EQ(b.width, 1280u);
    EXPECT_EQ(b.height, 720u);
    // The refresh rate reaches the block through the display settings, which the handler refreshes
    // from the engine settings.
    EXPECT_EQ(b.refresh, 60u);
    EXPECT_EQ(b.features[0], 1u);
    EXPECT_EQ(b.features[1], 1u) << "a switch reads 0 or 1";
    EXPECT_EQ(b.textureQuality, 2u);
    EXPECT_EQ(b.brightness, 10.0f);
    EXPECT_EQ(ryEngineWords.inverseBrightness, 1.0f) << "a stored 10 applies 1.0";

    // The render page fills the same block; 15 tenths is 1.5, remapped.
    RyEngineSettings.brightness = 15.0f;
    OptionsPage_EnterRender(nullptr);
    EXPECT_EQ(gOptionsPageBlock.brightness, 15.0f);
    // The applied value is remapped before it is inverted: 1.5 ends as 1 / 1.1, not 1 / 1.5.
    EXPECT_NEAR(ryEngineWords.inverseBrightness, 1.0f / 1.1f, 1e-5);
}

// Reads the registration table as it stands, without registering anything, so the order of the
// built-in pages matters here.
TEST_F(OptionsPages, TheyAreTheEnterHandlersOfTheFirstTwoBuiltInPages)
{
    EXPECT_EQ(gMenuSystem.registrations[0].id, 1000u);
    EXPECT_EQ(gMenuSystem.registrations[0].enter, &OptionsPage_EnterGraphics);
    EXPECT_EQ(gMenuSystem.registrations[1].enter, &OptionsPage_EnterRender);
}

} // namespace
