/*
 * Checks the small per-frame and set-up steps of the HUD and the screen overlay by calling them
 * and reading the globals they change. The fixture copies those globals first, blanks the service
 * tables and fixes the frame time at 0.1 s, so expected values follow from rate times 0.1. A test
 * then arranges the world or flags it needs and steps once or twice, and TearDown puts the copies
 * back.
 */
#include "game/hud/HudSteps.h"

#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/LangText.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/support/GameData.h"
#include "game/support/GameMaths.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"
#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Keeps a list of undo actions, so a test may overwrite a kept global without restoring it by
// hand. A step that writes a further global needs a Keep for it in SetUp, or the change leaks into
// later tests.
class HudFrameStepsTest : public ::testing::Test {
protected:
    template <class T>
    void Keep(T& global)
    {
        // The lambda holds the global by reference and its old value by copy, so T must be
        // copyable and the global must outlive the fixture.
        restore_.push_back([&global, saved = global] { global = saved; });
    }
    void SetUp() override
    {
        Keep(gStillScreen);
        Keep(gFrameFxServices);
        Keep(gFreezeQueries);
        Keep(gScreenFadeServices);
        Keep(gCurrentWorld);
        Keep(gTitlesLevel);
        Keep(gStatusLevel);
        Keep(gCutscenePlaying);
        Keep(gLetterboxAmount);
        Keep(gFogColours);
        Keep(gGameData);
        Keep(gHudTextMode);
        Keep(gOverlayTextMode);
        Keep(gGameTimers);
        Keep(gGameHud);
        Keep(gFramePhases);
        Keep(gGameLanguage);
        Keep(gLanguageChangeHook);
        Keep(Game_FrameTime);
        // Blanking comes after the Keep calls; the other way round, the blank values would be what
        // gets restored.
        gStillScreen = StillScreenState{};
        gFrameFxServices = FrameFxServices{};
        gFreezeQueries = FreezeQueries{};
        gScreenFadeServices = ScreenFadeServices{};
        Game_FrameTime = 0.1f;
    }
    void TearDown() override
    {
        // Undoing in reverse means that a global kept twice ends up with its earliest copy.
        for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
            (*it)();
    }

private:
    std::vector<std::function<void()>> restore_;
};

// The overlay steps itself only where no HUD runs: flagged areas, the titles,
// status and credits levels and full-screen text levels.
TEST_F(HudFrameStepsTest, TheOverlayStepsOnlyTheLevelsWithoutAHud)
{
    // SetUp emptied the freeze queries, so they have to be installed again before a step can ask
    // for a freeze.
    ScreenOverlay_InstallFreezeQueries();
    LevelRecord level, titles, status;
    AreaRecord area;
    WorldInfo world;
    world.level = &level;
    world.area = &area;
    gCurrentWorld = &world;
    // Separate records for titles and status make sure the level under test matches neither,
    // leaving the flags to decide.
    gTitlesLevel = &titles;
    gStatusLevel = &status;
    // A frame that would freeze: level flag 24 in an area with flag 1.
    level.flags = 1u << 24;
    // Area flag 0x2 meets the freeze condition but not the overlay's own test, so the step must do
    // nothing. Adding bit 6 gives 0x42 and the overlay runs.
    area.flags = 0x2u;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 0);
    area.flags |= 1u << 6;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 1);
    area.flags = 0x2u;
    // Cleared by hand, since a 1 left from the previous step would satisfy the next check by
    // itself.
    gStillScreen.show = 0;
    level.flags |= 1u << 10;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 1);
    gCurrentWorld = nullptr;
    gStillScreen.show = 0;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 0);
}

TEST_F(HudFrameStepsTest, TheLetterboxClosesInOnlyDuringACutscene)
{
    gLetterboxAmount = 0.0f;
    gCutscenePlaying = 1;
    ScreenOverlay_LevelFlagsStep();
    EXPECT_FLOAT_EQ(gLetterboxAmount, 0.2f);
    gCutscenePlaying = 0;
    ScreenOverlay_LevelFlagsStep();
    EXPECT_FLOAT_EQ(gLetterboxAmount, 0.0f);
}

TEST_F(HudFrameStepsTest, TheFogColoursMoveEveryFrame)
{
    gFogColours = FogColours{};
    gFogColours.target[0] = 100.0f;
    ScreenOverlay_FrameStep();
    EXPECT_FLOAT_EQ(gFogColours.current[0], 1.0f); // 10 a second
    // With the override set, the colour drops straight to 0 instead of moving on to 2.0.
    gFogColours.override = 1;
    ScreenOverlay_FrameStep();
    EXPECT_EQ(gFogColours.current[0], 0.0f);
}

TEST_F(HudFrameStepsTest, AFrozenFrameDrawsTheStillOnlyWhenOneIsReady)
{
    // Static so that the captureless lambda can reach it, and zeroed below because it outlives a
    // single run.
    static int clears;
    clears = 0;
    gScreenFadeServices.clearView = [] { ++clears; };
    Overlay_DrawFrozenFrame();
    EXPECT_EQ(clears, 0);
    gStillScreen.ready = 1;
    Overlay_DrawFrozenFrame();
    EXPECT_EQ(clears, 1);
}

TEST_F(HudFrameStepsTest, TextModesComeFromTheGameData)
{
    gGameData.textMode = 2;
    Hud_SetTextMode();
    ScreenOverlay_SetTextMode();
    EXPECT_EQ(gHudTextMode, 2);
    EXPECT_EQ(gOverlayTextMode, 2);
}

TEST_F(HudFrameStepsTest, TheGameLanguageFollowsTheEngine)
{
    gLanguageChangeHook = nullptr;
    // A value unlike the engine's language, set again before the second call so that each step has
    // to do the work itself.
    gGameLanguage = 99;
    Text_LanguageStep();
    EXPECT_EQ(gGameLanguage, static_cast<uint32_t>(RyLangGetCurrent()));
    gGameLanguage = 99;
    Text_LevelStep();
    EXPECT_EQ(gGameLanguage, static_cast<uint32_t>(RyLangGetCurrent()));
}

TEST_F(HudFrameStepsTest, TheTextFrameStepAdvancesTheGameTimers)
{
    gGameTimers = GameTimerSet{};
    Text_FrameStep();
    EXPECT_FLOAT_EQ(gGameTimers.play.time, 0.1f);
    Text_FrameStep();
    EXPECT_FLOAT_EQ(gGameTimers.play.time, 0.2f);
}

TEST_F(HudFrameStepsTest, TheNamedMessagesExistAfterThePermanentLoad)
{
    GameMessages_InitPerm();
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    ASSERT_NE(sys, nullptr);
    // A second call must keep the existing message system, not replace it.
    GameMessages_InitPerm();
    EXPECT_EQ(KUBOMessageSys::Get(), sys);
}

} // namespace
