/*
 * Checks the HUD, text and overlay steps through the game globals they share: a test sets the
 * globals a step reads, runs the step and looks at the globals it wrote. The fixture records those
 * globals before a test and puts them back afterwards, so a test may point them at its own local
 * records. It also fixes the frame time at 0.1 seconds, which the expected amounts of movement
 * rest on. Globals outside the fixture's list are kept, or put back by hand, in the test that
 * changes them.
 */
#include "game/hud/HudSteps.h"
#include "game/app/NeighbourSteps.h"

#include "game/levels/AreaTable.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/front-end/LangText.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/GameTimers.h"
#include "game/progress/GameData.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/ScreenFade.h"
#include "game/transitions/ScreenDrawsTestSupport_test.h"
#include "game/hud/StatusScreenRun.h"
#include "ry2api/rycore/rylang.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameModes.h"
#include "game/app/KuboGameFramework.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/ry3d/rymaterial.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class HudStepsTest : public ::testing::Test {
protected:
    // Takes the globals by reference; a test that changes another global adds it with a further
    // call before the first write.
    ry::test::KeptGlobals Keep;
    void SetUp() override
    {
        Keep(gStillScreen);
        Keep(gGameFramework);
        Keep(gCurrentWorld);
        Keep(gTitlesLevel);
        Keep(gHudPending);
        Keep(ryMtlPool);
        Keep(FrameFx_Materials());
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
        // Blank still and overlay records give each test the same start: no materials made,
        // nothing ready and nothing shown.
        gStillScreen = StillScreenState{};
        FrameFx_Materials() = FrameFxMaterials{};
        Game_FrameTime = 0.1f;
    }
    void TearDown() override { Keep.Restore(); }
};

TEST_F(HudStepsTest, ThePendingWordIsClearedAfterTheLoad)
{
    gHudPending = 7;
    Hud_ClearPending();
    EXPECT_EQ(gHudPending, 0);
}

TEST_F(HudStepsTest, ThePermanentSetUpMakesTheStillAndOverlayMaterialsOnce)
{
    // Room for the still's two materials and the overlay's edge, gradient, plain and fade. The
    // records are static because the materials are handed out as pointers into them.
    static RYMTL records[8];
    RyMtlPoolSet(records, 8);
    // Set beforehand so that the 0 checked below must come from the set-up itself.
    gStillScreen.ready = 1;
    ScreenDraw_InitPerm();
    ASSERT_NE(gStillScreen.materialA, nullptr);
    ASSERT_NE(gStillScreen.materialB, nullptr);
    EXPECT_NE(gStillScreen.materialA, gStillScreen.materialB);
    // The layer is an unsigned byte, so -100 is stored as 256 - 100 = 156; the cast makes both
    // sides agree.
    EXPECT_EQ(gStillScreen.materialA->layer, static_cast<uint8_t>(-100));
    EXPECT_FLOAT_EQ(gStillScreen.materialB->colourScale, 1.0f);
    EXPECT_EQ(gStillScreen.ready, 0);
    const FrameFxMaterials m = FrameFx_Materials();
    ASSERT_NE(m.edge, nullptr);
    ASSERT_NE(m.fade, nullptr);
    // Bits 8 to 11 of stateA are read as one four-bit value: 3 for the edge, 1 for the gradient
    // and 0 for the plain material. The fade is told by the two bits from 24 up.
    EXPECT_EQ((m.edge->stateA >> 8) & 0xFu, 3u);
    EXPECT_EQ((m.gradient->stateA >> 8) & 0xFu, 1u);
    EXPECT_EQ((m.plain->stateA >> 8) & 0xFu, 0u);
    EXPECT_EQ((m.fade->stateA >> 24) & 3u, 2u);
    EXPECT_NE(m.plain->stateA & RY_MTL_A_INUSE, 0u);
    // A second load keeps what exists.
    RYMTL* a = gStillScreen.materialA;
    ScreenDraw_InitPerm();
    EXPECT_EQ(gStillScreen.materialA, a);
    EXPECT_EQ(FrameFx_Materials().edge, m.edge);
    // Takes the local records out of the pool again; the pointers to them left in the globals go
    // when the fixture restores.
    RyMtlPoolSet(nullptr, 0);
}

TEST_F(HudStepsTest, TheTitlesLevelAndTheAreaFlagsFeedTheFreeze)
{
    LevelRecord titles, other;
    AreaRecord area;
    WorldInfo world;
    world.level = &titles;
    world.area = &area;
    gCurrentWorld = &world;
    gTitlesLevel = &titles;
    // Both level records are plain defaults, so it is the address held in gTitlesLevel that tells
    // the titles from the other level. The answers are 1 for the titles, 2 for the status level
    // and 0 for the rest.
    EXPECT_EQ(FrameFx_SpecialLevel(), 1);
    world.level = &other;
    EXPECT_EQ(FrameFx_SpecialLevel(), 0);
    // The status level stays frozen behind the still while the screen closes.
    LevelRecord status;
    gStatusLevel = &status;
    world.level = &status;
    EXPECT_EQ(FrameFx_SpecialLevel(), 2);
    const int32_t savedMode = StatusScreen_GetMode();
    // Cleared before each step, so a 1 afterwards can only be that step's decision.
    gStillScreen.show = 0;
    StatusScreen_SetMode(2);
    ScreenOverlay_Step();
    EXPECT_EQ(gStillScreen.show, 1);
    // The status mode sits behind a setter and not in the fixture's list, so it goes back by hand,
    // before the flag checks that follow.
    StatusScreen_SetMode(savedMode);
    world.level = &other;
    // Flag 1 means bit 1, hence the value 0x2; the level's flag 24 is likewise the bit 1 << 24.
    area.flags = 0x2u;
    other.flags = 1u << 24;
    EXPECT_EQ(FrameFx_AreaFlag1(), 1);
    EXPECT_EQ(FrameFx_LevelFlag24(), 1);
    // A level with flag 24 in an area with flag 1 freezes; the step is the decision.
    gStillScreen.show = 0;
    ScreenOverlay_Step();
    EXPECT_EQ(gStillScreen.show, 1);
    // With no current world the queries must answer 0 and not follow the pointer.
    gCurrentWorld = nullptr;
    EXPECT_EQ(FrameFx_AreaFlag1(), 0);
    EXPECT_EQ(FrameFx_SpecialLevel(), 0);
    // Without the framework's split screen the frame has one view.
    VirtualSplitScreen* const split = Framework_GetSplitScreen();
    Framework_SetSplitScreen(nullptr);
    EXPECT_EQ(FrameFx_OneView(), 1);
    EXPECT_EQ(FrameFx_SplitScreenShown(), 0);
    // The split screen is also outside the fixture's list, so the pointer read above is handed
    // back here.
    Framework_SetSplitScreen(split);
}

// The overlay steps itself only where no HUD runs: flagged areas, the titles,
// status and credits levels and full-screen text levels.
TEST_F(HudStepsTest, TheOverlayStepsOnlyTheLevelsWithoutAHud)
{
    LevelRecord level, titles, status;
    AreaRecord area;
    WorldInfo world;
    world.level = &level;
    world.area = &area;
    gCurrentWorld = &world;
    gTitlesLevel = &titles;
    gStatusLevel = &status;
    // A frame that would freeze: level flag 24 in an area with flag 1.
    level.flags = 1u << 24;
    area.flags = 0x2u;
    // The flags ask for a freeze, yet nothing marks the level as one without a HUD, so the step
    // must leave the still hidden.
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 0);
    // Bit 6 of the area joins bit 1, giving 0x42, and the same frame now freezes.
    area.flags |= 1u << 6;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 1);
    // The area goes back to 0x2 so that the level's own bit 10, added below, has to open the step
    // alone.
    area.flags = 0x2u;
    gStillScreen.show = 0;
    level.flags |= 1u << 10;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 1);
    gCurrentWorld = nullptr;
    gStillScreen.show = 0;
    ScreenOverlay_TimeStep();
    EXPECT_EQ(gStillScreen.show, 0);
}

TEST_F(HudStepsTest, TheLetterboxClosesInOnlyDuringACutscene)
{
    // One step in a cutscene takes the bars from 0 to 0.2, and one step without it brings them
    // back to 0.
    gLetterboxAmount = 0.0f;
    gCutscenePlaying = 1;
    ScreenOverlay_LevelFlagsStep();
    EXPECT_FLOAT_EQ(gLetterboxAmount, 0.2f);
    gCutscenePlaying = 0;
    ScreenOverlay_LevelFlagsStep();
    EXPECT_FLOAT_EQ(gLetterboxAmount, 0.0f);
}

TEST_F(HudStepsTest, TheFogColoursMoveEveryFrame)
{
    gFogColours = FogColours{};
    // At 10 a second a frame of 0.1 seconds moves the colour by 1, however far off the target of
    // 100 is.
    gFogColours.target[0] = 100.0f;
    ScreenOverlay_FrameStep();
    EXPECT_FLOAT_EQ(gFogColours.current[0], 1.0f); // 10 a second
    // The override does not ease: the colour goes from 1 to 0 in one step although its target is
    // still 100.
    gFogColours.override = 1;
    ScreenOverlay_FrameStep();
    EXPECT_EQ(gFogColours.current[0], 0.0f);
}

// The overlay's frame step moves the world fade towards its target; while it
// is below 1 the frame stays frozen behind the still.
TEST_F(HudStepsTest, TheWorldFadeMovesEveryFrameAndFreezesTheFrameUntilItIsFull)
{
    Keep(WorldFadeLevel);
    Keep(WorldFadeLevelTarget);
    Keep(Game_FrameTime);
    // A quarter of a second takes the fade from 0.5 to 0.75, values a float holds exactly.
    Game_FrameTime = 0.25f;
    WorldFadeLevel = 0.5f;
    WorldFadeLevelTarget = 1.0f;
    ScreenOverlay_FrameStep();
    EXPECT_FLOAT_EQ(WorldFadeLevel, 0.75f);
    gStillScreen.forceClear = 0;
    ScreenOverlay_Step();
    EXPECT_EQ(gStillScreen.show, 1);
    // The cap of 200 steps ends the loop if the fade never arrives. The check after it is an exact
    // one, so the fade must land on 1 and not merely come close.
    for (int i = 0; i < 200 && WorldFadeLevel < 1.0f; ++i)
        ScreenOverlay_FrameStep();
    EXPECT_EQ(WorldFadeLevel, 1.0f);
}

TEST_F(HudStepsTest, LeavingALevelDropsItsBarsFogAndFreezeButKeepsTheStill)
{
    // The freeze fade and, further down, the backdrop are not in the fixture's list, so this test
    // keeps them itself.
    Keep(gFreezeFade);
    gLetterboxAmount = 0.7f;
    gFreezeFade = 0.5f;
    gFogColours.current[2] = 40.0f;
    gFogColours.target[2] = 60.0f;
    gStillScreen.ready = 1;
    gStillScreen.show = 1;
    Keep(gBackdrop);
    // Gives the backdrop a scene that is not null, so that the null after the reset shows the
    // release has run.
    int backdropScene = 0;
    gBackdrop.scene = &backdropScene;
    ScreenDraw_Reset();
    EXPECT_EQ(gBackdrop.scene, nullptr) << "the backdrop was the level's";
    EXPECT_EQ(gLetterboxAmount, 0.0f);
    EXPECT_EQ(gFreezeFade, 0.0f);
    EXPECT_EQ(gFogColours.current[2], 0.0f);
    EXPECT_EQ(gFogColours.target[2], 0.0f);
    EXPECT_EQ(gStillScreen.ready, 1) << "the still carries the picture into the next level";
    EXPECT_EQ(gStillScreen.show, 1);
}

TEST_F(HudStepsTest, AFrozenFrameDrawsTheStillOnlyWhenOneIsReady)
{
    game::test::ScreenDraws screen;
    gStillScreen.materialA = screen.Material();
    const float keptFade = WorldFadeLevel;
    WorldFadeLevel = 1.0f; // the world fully shown
    // The still has a material but is not ready, and that alone must stop the drawing.
    Overlay_DrawFrozenFrame();
    EXPECT_TRUE(screen.Draws().empty());
    gStillScreen.ready = 1;
    Overlay_DrawFrozenFrame();
    // The still covers the whole view in grey at full alpha.
    const std::vector<game::test::ScreenDraws::Draw> draws = screen.Draws();
    // Ends the test on any other count, because the checks below index the first draw.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].Gradient());
    EXPECT_EQ(draws[0].x, 0);
    EXPECT_EQ(draws[0].y, 0);
    EXPECT_EQ(draws[0].w, 10240);
    EXPECT_EQ(draws[0].h, 3584);
    EXPECT_EQ(draws[0].colour, 0x80808080u);
    WorldFadeLevel = keptFade;
}

TEST_F(HudStepsTest, TextModesComeFromTheGameData)
{
    // One field of the game data feeds two separate globals, each copied by its own step, so both
    // steps have to run.
    gGameData.textMode = 2;
    Hud_SetTextMode();
    ScreenOverlay_SetTextMode();
    EXPECT_EQ(gHudTextMode, 2);
    EXPECT_EQ(gOverlayTextMode, 2);
}

TEST_F(HudStepsTest, TheGameLanguageFollowsTheEngine)
{
    gLanguageChangeHook = nullptr;
    gGameLanguage = 99;
    Text_LanguageStep();
    EXPECT_EQ(gGameLanguage, static_cast<uint32_t>(RyLangGetCurrent()));
    // Put back to 99 because the first step has already corrected the language; otherwise the
    // level step would pass without doing anything.
    gGameLanguage = 99;
    Text_LevelStep();
    EXPECT_EQ(gGameLanguage, static_cast<uint32_t>(RyLangGetCurrent()));
}

TEST_F(HudStepsTest, TheTextFrameStepAdvancesTheGameTimers)
{
    // From empty timers the play time is the sum of the frames: 0.1 after one step and 0.2 after
    // two.
    gGameTimers = GameTimerSet{};
    Hud_TextFrameStep();
    EXPECT_FLOAT_EQ(gGameTimers.play.time, 0.1f);
    Hud_TextFrameStep();
    EXPECT_FLOAT_EQ(gGameTimers.play.time, 0.2f);
}

TEST_F(HudStepsTest, TheNamedMessagesExistAfterThePermanentLoad)
{
    GameMessages_InitPerm();
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    ASSERT_NE(sys, nullptr);
    // A second load must keep the message system and not replace it, so the pointer taken above
    // stays good.
    GameMessages_InitPerm();
    EXPECT_EQ(KUBOMessageSys::Get(), sys);
}

} // namespace

namespace {

TEST(ButtonNameAliasTest, ActionWordsBecomeGlyphNamesInAnyCase)
{
    struct Case {
        const char* action;
        const char* out;
    };
    static const Case kCases[] = {{"tag", "triangle"}, {"SPECIAL", "circle"}, {"Action", "square"},
                                  {"jump", "cross"},   {"jumps", "keep"},     {"", "keep"}};
    for (const Case& c : kCases) {
        // The alias is copied with its terminator and no length is passed, so a buffer needs at
        // least 9 bytes for "triangle". The word "keep" shows when nothing was written: "jumps"
        // and the empty word match no whole action word.
        char out[16] = "keep";
        ButtonName_MapAlias(c.action, out);
        EXPECT_STREQ(out, c.out) << c.action;
    }
    ButtonName_MapAlias(nullptr, nullptr);
}

// The black cross-fade holds while the game thing is in the level intro, and
// in the first frames of play by the play timer's frame count.
TEST_F(HudStepsTest, TheBlackCrossFadeWaitsOnTheGameThingsModeAndThePlayTimer)
{
    // Remembers whether this test made the game thing, since only then may it destroy it at the
    // end.
    const bool built = KuboGameThing_Instance() == nullptr;
    if (built)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const int32_t savedMode = thing->mode;
    FadeBase* const savedCurrent = gScreenFadeCurrent;
    ScreenFade_RegisterKinds(&gScreenFadeTable);
    int32_t type = 6;
    ASSERT_EQ(ScreenFade_SetCurrent(&gScreenFadeTable, &type, 0), 1);
    ScreenFade_Start(&gScreenFadeTable, 2);
    // No delay is left, so a fade that stands still is held by the mode or the frame count.
    gScreenFadeDelay = 0;
    Game_FrameTime = 1.0f / 60.0f;
    // The intro holds the fade even after 10 frames. In the play modes it holds at 0 and 2 frames
    // and moves at 3, while loading a level ignores the count and moves at 0.
    struct Case {
        int32_t mode, frames;
        bool moves;
    } cases[] = {{kModeLevelIntro, 10, false}, {kModePlay, 0, false}, {kModePlayEntering, 2, false},
                 {kModePlay, 3, true}, {kModeLoadingLevel, 0, true}};
    for (const Case& c : cases) {
        thing->mode = c.mode;
        // Restarts the count for each case; without it the intro's 10 frames would carry over into
        // the play case that expects 0.
        GameTimer_Set(&gGameTimers.play, 0.0f);
        for (int32_t i = 0; i < c.frames; ++i)
            GameTimer_Advance(&gGameTimers.play, Game_FrameTime);
        const float before = ScreenFade_GetLevel(&gScreenFadeTable);
        gScreenFadeCurrent->Update();
        EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable) > before, c.moves) << c.mode << " " << c.frames;
    }
    // The pointer is taken before the current fade is cleared. The fade object outlives this test,
    // so its level, rate and flags are zeroed by hand for whoever uses it next.
    FadeBase* fade = gScreenFadeCurrent;
    ScreenFade_ClearCurrent();
    fade->level = fade->rate = 0.0f;
    fade->justCovered = fade->direction = 0;
    fade->active = 0;
    gScreenFadeCurrent = savedCurrent;
    thing->mode = savedMode;
    if (built)
        GameThingGlobals_Destroy();
}

// The spin wipe sets the still's opacity layer by layer: it is written into the
// still material the layers are drawn with.
TEST_F(HudStepsTest, TheStillOpacityReachesTheStillMaterial)
{
    RYMTL still{};
    still.colourScale = 1.0f;
    gStillScreen.materialB = &still;
    StillScreen_SetOpacity(0.3f);
    EXPECT_FLOAT_EQ(still.colourScale, 0.3f);
    EXPECT_EQ(StillScreen_GetMaterial(), &still);
    // Drops the pointer to the local material and sets up the last call, which must cope with
    // having none.
    gStillScreen.materialB = nullptr;
    StillScreen_SetOpacity(0.5f); // no still material: nothing
}

} // namespace
