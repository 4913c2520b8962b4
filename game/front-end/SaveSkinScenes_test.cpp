/*
 * Tests the show and hide calls on a borrowed slot of the global level editor and a cutscene
 * placed in the global cutscene state, then the same behaviour through the installed hooks. The
 * fixture gives both globals back after each test, while the tests that replace the hooks or the
 * current world restore those themselves. The last test sends controls menu events through the
 * framework's front end and reads the overlay's state.
 */
#include "game/front-end/SaveSkinScenes.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/front-end/FrontEndEvents.h"
#include "game/levels/GameWorld.h"
#include "game/controls/ControlsOverlay.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/levels/LevelEditor.h"

#include <gtest/gtest.h>

namespace {

// The world's level scene in a real scene-table slot and a running cutscene
// in the game's real cutscene state.
class SaveSkinScenesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCutscenes_ = gCutscenes;
        // Searches from the last slot down and ends at -1 when none is free, which the assertion
        // below turns into a failure.
        for (slot_ = kSceneSlotCount - 1; slot_ >= 0; --slot_)
            if (gLevelEditor.slots[slot_].state == kSceneSlotFree)
                break;
        ASSERT_GE(slot_, 0);
        gLevelEditor.slots[slot_].state = kSceneSlotScene;
        gLevelEditor.slots[slot_].flags = kSceneSlotVisible;
        world_.sceneSlots[0] = slot_;
        player_ = CutScenePlayer{};
        cutscene_.instance = &player_;
        gCutscenes.current = &cutscene_;
    }
    void TearDown() override
    {
        // The null world keeps this call away from the scene table, so only the cutscene side is
        // reset.
        FrontEnd_SaveSkinShowWorldScenes(nullptr, 0); // forget any pause the skin holds
        gLevelEditor.slots[slot_].state = kSceneSlotFree;
        gLevelEditor.slots[slot_].flags = 0;
        // Until here the global points at this fixture's cutscene, so it must be replaced before
        // the members are destroyed.
        gCutscenes = savedCutscenes_;
    }
    bool LevelVisible() const { return (gLevelEditor.slots[slot_].flags & kSceneSlotVisible) != 0; }
    bool Paused() const { return (player_.state & kSceneAnimPaused) != 0; }

    CutsceneState savedCutscenes_;
    int32_t slot_ = -1;
    WorldInfo world_;
    CutScenePlayer player_{};
    LevelCutscene cutscene_;
};

TEST_F(SaveSkinScenesTest, TheTitleHidesTheLevelSceneAndHoldsItsCutscene)
{
    FrontEnd_SaveSkinShowWorldScenes(&world_, 1);
    EXPECT_FALSE(LevelVisible());
    EXPECT_TRUE(Paused());
    FrontEnd_SaveSkinShowWorldScenes(&world_, 0);
    EXPECT_TRUE(LevelVisible());
    EXPECT_FALSE(Paused()) << "the cutscene runs on";
}

TEST_F(SaveSkinScenesTest, APauseTheSkinDidNotMakeIsKept)
{
    player_.state |= kSceneAnimPaused; // held by its own script
    // The instance is already paused, so showing records nothing and hiding has nothing to lift.
    FrontEnd_SaveSkinShowWorldScenes(&world_, 1);
    FrontEnd_SaveSkinShowWorldScenes(&world_, 0);
    EXPECT_TRUE(Paused());

    // Another cutscene current by the time the skin hides: neither is touched.
    player_.state = 0;
    // With the state back at 0, this call does pause player_ and record it as the skin's own.
    FrontEnd_SaveSkinShowWorldScenes(&world_, 1);
    CutScenePlayer next{};
    next.state = kSceneAnimPaused;
    LevelCutscene other;
    other.instance = &next;
    gCutscenes.current = &other;
    // The record names player_ but the current instance is next, so the comparison fails and next
    // stays paused.
    FrontEnd_SaveSkinShowWorldScenes(&world_, 0);
    EXPECT_TRUE(next.state & kSceneAnimPaused);
    gCutscenes.current = &cutscene_;

    // No cutscene and no world: only what exists changes.
    gCutscenes.current = nullptr;
    FrontEnd_SaveSkinShowWorldScenes(&world_, 1);
    EXPECT_FALSE(LevelVisible());
    // A null world leaves the slot as the call before set it, hence still hidden.
    FrontEnd_SaveSkinShowWorldScenes(nullptr, 0);
    EXPECT_FALSE(LevelVisible());
}

TEST_F(SaveSkinScenesTest, TheRunningGameGetsTheHooks)
{
    const GameFrontendHooks savedHooks = gGameFrontendHooks;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world_;
    FrontEnd_InstallSkinHooks();
    ASSERT_NE(gGameFrontendHooks.showScenes, nullptr);
    // The hook takes only the shown flag; the world it acts on is the gCurrentWorld set above.
    gGameFrontendHooks.showScenes(1);
    EXPECT_FALSE(LevelVisible()) << "the current world's level scene";
    gGameFrontendHooks.showScenes(0);
    EXPECT_TRUE(LevelVisible());
    gCurrentWorld = savedWorld;
    gGameFrontendHooks = savedHooks;
}

// The framework's controls menu opening shows the game's controller prompt
// overlay for two players.
TEST_F(SaveSkinScenesTest, TheControlsMenuOpensTheGamesControllerPrompt)
{
    const GameFrontendHooks savedHooks = gGameFrontendHooks;
    ControlsOverlayDefinition definition;
    ControlsOverlay_Init(&definition, nullptr, nullptr);
    FrontEnd_InstallSkinHooks();
    GameFrontend frontEnd;
    FrameworkEventControlsMenuData closed;
    frontEnd.HandleEvent(kEventControlsMenu, &closed);
    EXPECT_EQ(ControlsOverlay_IsOpen(), 0);
    FrameworkEventControlsMenuData open;
    open.open = 1;
    frontEnd.HandleEvent(kEventControlsMenu, &open);
    EXPECT_NE(ControlsOverlay_IsOpen(), 0);
    EXPECT_EQ(gControlsOverlay.players, 2);
    EXPECT_EQ(frontEnd.controlsMenuOpen, 1);
    ControlsOverlay_Clear();
    gGameFrontendHooks = savedHooks;
}

} // namespace
