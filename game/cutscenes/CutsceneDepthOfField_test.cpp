// The cutscene camera's depth of field handed to the post-processing
// settings, and the game view's own while no cutscene camera applies.
#include "game/cutscenes/CutsceneDepthOfField.h"

#include "game/camera/GameCamera.h"
#include "game/app/SpecialViewMode.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/app/GameRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/pickups/PickupHooks.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/lights/PostProcessSettings.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the depth-of-field call against the real game globals. SetUp saves the globals it swaps
// or switches, puts neutral values in their place and readies a playing cutscene instance. The
// helpers then add a split screen, a player, the renderer's depth of field or a lens, and each
// test calls CutsceneCamera_SetupDepthOfField and reads gPostProcessSettings, gCutsceneDof and the
// view. Several globals point into the fixture while a test runs, so TearDown has to put the old
// pointers back before the fixture is gone.
class CutsceneDofTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMode_ = gGameConfig.depthOfFieldMode;
        // The real neighbours: the default game camera at the origin, no split screen, no
        // player, the renderer's own depth-of-field switches off, the plain view.
        savedCamera_ = gGameCamDefault;
        gGameCamDefault = &gameCamera_;
        savedSplit_ = Framework_GetSplitScreen();
        Framework_SetSplitScreen(nullptr);
        savedCurrentPlayer_ = gSplitScreenCurrentPlayer;
        gSplitScreenCurrentPlayer = 0;
        // The whole table is copied by value, so PlayerAt may change the count in place and
        // TearDown can still write the old table back.
        savedPlayers_ = gPlayerTable;
        savedSlot_ = PlayerSlots[0];
        gPlayerTable.count = 0;
        savedAvailable_ = ryFrameState.postEffectsAvailable;
        savedDofOn_ = ryFrameState.postEffects.dofEnabled;
        ryFrameState.postEffects.dofEnabled = 0;
        savedDofAllowed_ = RyEngineSettings.dofAllowed;
        savedAlternate_ = gPickupGame.alternateView;
        gPickupGame.alternateView = 0;
        CutsceneDof_Reset();
        Cutscenes_ResetState();
        // The clearing must come before SceneAnim_Create. A made instance has dofIndex -1, while
        // zeroed bytes would read as index 0, the value Lens uses to make this a cutscene camera.
        std::memset(static_cast<void*>(&camera_), 0, sizeof camera_);
        SceneAnim_Create(&camera_, 100.0f, 30.0f);
        // The instance has to be playing, because a current camera whose instance has stopped is
        // forgotten by the call under test.
        SceneAnim_Start(&camera_, 1.0f);
    }
    void TearDown() override
    {
        SceneAnim_Destroy(&camera_);
        // A test may have left gCutscenes.currentCamera pointing at camera_, whose storage ends
        // with the fixture.
        Cutscenes_ResetState();
        CutsceneDof_Reset();
        gGameConfig.depthOfFieldMode = savedMode_;
        gGameCamDefault = savedCamera_;
        Framework_SetSplitScreen(savedSplit_);
        gSplitScreenCurrentPlayer = savedCurrentPlayer_;
        gPlayerTable = savedPlayers_;
        PlayerSlots[0] = savedSlot_;
        ryFrameState.postEffectsAvailable = savedAvailable_;
        ryFrameState.postEffects.dofEnabled = savedDofOn_;
        RyEngineSettings.dofAllowed = savedDofAllowed_;
        gPickupGame.alternateView = savedAlternate_;
    }
    // Two views side by side; the first player's view at `view` (none: the player has no view).
    void Split(const float* view)
    {
        // Starts from a fresh layout each time, so one test can call Split twice, first with a
        // view and then without.
        VirtualSplitScreen_Init(&split_);
        split_.viewCount = 2;
        split_.activeSlots = 2;
        split_.mode = 0;
        for (int32_t slot = 0; slot < 2; ++slot) {
            split_.slots[slot].player = uint8_t(slot);
            split_.slots[slot].view = int8_t(slot);
            split_.views[slot].splitWeight = 0.5f;
        }
        // kSplitNoSlot leaves the first player without a view, which sends the automatic focus to
        // the players' centre instead.
        split_.slots[0].playerSlot = view ? 0 : kSplitNoSlot;
        if (view)
            std::memcpy(split_.views[0].position, view, 3 * sizeof(float));
        Framework_SetSplitScreen(&split_);
    }
    // The first player stands at `at`.
    void PlayerAt(const float* at)
    {
        std::memcpy(player_.position, at, 3 * sizeof(float));
        // With one player in the table the players' centre is simply that player's position.
        PlayerSlots[0] = &player_;
        gPlayerTable.count = 1;
    }
    // The renderer's depth of field: available, switched on and allowed.
    void DefaultDepthOfField()
    {
        ryFrameState.postEffectsAvailable = 1;
        ryFrameState.postEffects.dofEnabled = 1;
        RyEngineSettings.dofAllowed = 1;
    }
    // A lens at (1, 2, 3).
    void Lens(float aperture, float focal, float focus, float range, float blur)
    {
        SceneAnimCameraLens& l = camera_.cameraLens;
        // Index 0 in place of the -1 of a made instance is what turns camera_ into a cutscene
        // camera. hasTarget is not touched here, so a test that wants a target sets it itself.
        l.dofIndex = 0;
        l.aperture = aperture;
        l.focalLength = focal;
        l.focus = focus;
        l.range = range;
        l.blur = blur;
        // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, which gives an identity;
        // elements 12 to 14 then take the position.
        for (int i = 0; i < 16; ++i)
            l.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        l.matrix[12] = 1.0f;
        l.matrix[13] = 2.0f;
        l.matrix[14] = 3.0f;
    }

    int32_t savedMode_ = 0;
    GameCamera gameCamera_{};
    GameCamera* savedCamera_ = nullptr;
    VirtualSplitScreen split_{};
    VirtualSplitScreen* savedSplit_ = nullptr;
    int32_t savedCurrentPlayer_ = 0;
    PlayerTable savedPlayers_;
    CharacterInstance* savedSlot_ = nullptr;
    CharacterInstance player_;
    decltype(ryFrameState.postEffectsAvailable) savedAvailable_{};
    decltype(ryFrameState.postEffects.dofEnabled) savedDofOn_{};
    uint8_t savedDofAllowed_ = 0;
    int32_t savedAlternate_ = 0;
    SceneAnimInstance camera_;
};

TEST_F(CutsceneDofTest, WithNoCutsceneCameraNothingAppliesAndTheGamesOwnSettingsStay)
{
    PostProcessSettings& pp = gPostProcessSettings;
    // The settings get values unlike their cleared state, so a call that wrote zeros or defaults
    // over them would show.
    pp.dofOn = 1;
    pp.focalValue = 35.0f;
    pp.focusDistance = 7.0f;
    pp.range = 2.0f;
    pp.lensOn = 1;
    pp.lensValue = 0.3f;
    pp.dofOverride = 1.0f;
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 0);
    EXPECT_EQ(pp.dofOn, 1);
    EXPECT_EQ(pp.focalValue, 35.0f);
    EXPECT_EQ(pp.focusDistance, 7.0f);
    EXPECT_EQ(pp.range, 2.0f);
    EXPECT_EQ(pp.lensOn, 1);
    EXPECT_EQ(pp.lensValue, 0.3f);
    EXPECT_EQ(pp.dofOverride, 0.0f) << "outside the special views the override goes";
    EXPECT_EQ(pp.autoFocusOn, 0);

    // A camera without a depth-of-field block is no cutscene camera either.
    EXPECT_EQ(camera_.cameraLens.dofIndex, -1) << "a made instance has no block";
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(&camera_, nullptr), 0);
    EXPECT_EQ(pp.focalValue, 35.0f);
}

TEST_F(CutsceneDofTest, ACameraLensReachesTheSettingsAndTheViewForOneFrame)
{
    Lens(0.5f, 50.0f, 3.0f, 2.0f, 0.4f);
    CutsceneDofView view;
    // Half of this field of view is a quarter of pi, whose tangent is 1, so the expected focal
    // length is 12.7 itself.
    view.fov = 3.14159265f / 2.0f;
    ASSERT_EQ(CutsceneCamera_SetupDepthOfField(&camera_, &view), 1);
    const PostProcessSettings& pp = gPostProcessSettings;
    EXPECT_EQ(pp.lensOn, 1);
    EXPECT_FLOAT_EQ(pp.lensValue, 0.5f);
    EXPECT_EQ(pp.dofOn, 1);
    EXPECT_FLOAT_EQ(pp.focalValue, 50.0f);
    EXPECT_FLOAT_EQ(pp.focusDistance, 3.0f);
    EXPECT_FLOAT_EQ(pp.range, 20.0f) << "no target: ten times the range value";
    EXPECT_NEAR(pp.viewFocalLength[0], 12.7f, 1e-4f) << "12.7 / tan(fov / 2)";
    EXPECT_EQ(pp.viewFocalLength[1], pp.viewFocalLength[0]);
    EXPECT_FLOAT_EQ(view.blur, 0.4f);
    EXPECT_EQ(std::memcmp(view.matrix, camera_.cameraLens.matrix, sizeof view.matrix), 0);

    // The next frame without the camera: nothing applies any more.
    gPostProcessSettings = PostProcessSettings{};
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 0);
    EXPECT_EQ(gPostProcessSettings.dofOn, 0);

    // A zero field of view has an endless focal length.
    view.fov = 0.0f;
    CutsceneCamera_SetupDepthOfField(&camera_, &view);
    // The tangent of zero is zero and the division by it gives infinity, so a reader of
    // viewFocalLength has to cope with an infinite value.
    EXPECT_TRUE(std::isinf(gPostProcessSettings.viewFocalLength[0]));
}

TEST_F(CutsceneDofTest, TheLensValuesDecideWhatIsOn)
{
    struct Case {
        const char* what;
        float aperture, focal, focus, range;
        bool target;
        uint8_t lensOn, dofOn;
        float focalValue, wantRange, blur;
    } const cases[] = {
        {"a target gives the range", 0.5f, 40.0f, 2.0f, 9.0f, true, 1, 1, 40.0f, 4.0f, 0.4f},
        {"an aperture of 0.01 or less is no lens", 0.01f, 40.0f, 2.0f, 1.0f, false, 0, 1, 40.0f, 10.0f, 0.4f},
        {"a focal length below 0.1 gives no depth of field", 0.5f, 0.05f, 2.0f, 1.0f, false, 1, 0, 64.0f, 0.0f, 0.4f},
        {"no range: off", 0.0f, 40.0f, 2.0f, 0.0f, false, 0, 0, 64.0f, 0.0f, 0.4f},
        {"a focal length of 64 is on without a range", 0.0f, 64.0f, 2.0f, 0.0f, false, 0, 1, 64.0f, 0.0f, 0.4f},
        {"no focus: the blur is the default", 0.0f, 40.0f, 0.0f, 1.0f, false, 0, 1, 40.0f, 10.0f, 0.75f},
    };
    for (const Case& c : cases) {
        // The state outlives a call. Without this the 40 kept from one row could show up in a
        // later row that expects the starting 64.
        CutsceneDof_Reset();
        Lens(c.aperture, c.focal, c.focus, c.range, 0.4f);
        camera_.cameraLens.hasTarget = c.target ? 1 : 0;
        const float target[3] = {1.0f, 2.0f, 7.0f}; // 4 from the camera
        // The target is filled in for each row, so the rows without one show that hasTarget
        // decides and not the coordinates.
        std::memcpy(camera_.cameraLens.target, target, sizeof target);
        CutsceneDofView view;
        view.fov = 1.0f;
        ASSERT_EQ(CutsceneCamera_SetupDepthOfField(&camera_, &view), 1) << c.what;
        const PostProcessSettings& pp = gPostProcessSettings;
        EXPECT_EQ(pp.lensOn, c.lensOn) << c.what;
        EXPECT_EQ(pp.dofOn, c.dofOn) << c.what;
        // Read from the kept state, because it is checked for the rows with depth of field off as
        // well; the settings' focal value and range are compared only when it is on.
        EXPECT_EQ(gCutsceneDof.focalValue, c.focalValue) << c.what;
        if (c.dofOn) {
            EXPECT_FLOAT_EQ(pp.focalValue, c.focalValue) << c.what;
            EXPECT_FLOAT_EQ(pp.range, c.wantRange) << c.what;
        }
        EXPECT_FLOAT_EQ(view.blur, c.blur) << c.what;
    }
}

TEST_F(CutsceneDofTest, TheCurrentCutsceneCameraIsUsedUntilItsInstanceStopsPlaying)
{
    Lens(0.0f, 30.0f, 1.0f, 1.0f, 0.5f);
    // A null camera argument makes the call fall back to this pointer.
    gCutscenes.currentCamera = &camera_;
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 1);
    EXPECT_FLOAT_EQ(gPostProcessSettings.focalValue, 30.0f);

    SceneAnim_Stop(&camera_);
    gPostProcessSettings = PostProcessSettings{};
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 0);
    EXPECT_EQ(gCutscenes.currentCamera, nullptr) << "forgotten once it no longer plays";
    EXPECT_EQ(gPostProcessSettings.dofOn, 0);
}

TEST_F(CutsceneDofTest, TheGameWideOverrideTurnsTheCutscenesDepthOfFieldOff)
{
    struct Case {
        int32_t mode;
        bool camera;
        int32_t result;
        uint8_t dofOn;
        float overrideWord;
    } const cases[] = {
        {0, true, 1, 1, 0.0f},
        {1, true, 1, 0, 1.0f},  // off in cutscenes only
        {2, true, 1, 0, 1.0f},  // off everywhere
        {1, false, 0, 0, 0.0f}, // cutscenes only: the game's view is left
        {2, false, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // The reset has to clear the post-processing settings too. The third row leaves lensOn at
        // 1, a call without a camera does not touch it, and the fourth row expects 0.
        CutsceneDof_Reset();
        gGameConfig.depthOfFieldMode = c.mode;
        Lens(0.5f, 30.0f, 1.0f, 1.0f, 0.5f);
        EXPECT_EQ(CutsceneCamera_SetupDepthOfField(c.camera ? &camera_ : nullptr, nullptr), c.result) << c.mode;
        EXPECT_EQ(gPostProcessSettings.dofOn, c.dofOn) << c.mode;
        EXPECT_EQ(gPostProcessSettings.dofOverride, c.overrideWord) << c.mode;
        EXPECT_EQ(gPostProcessSettings.lensOn, c.camera ? 1 : 0) << "the lens stays: " << c.mode;
    }
}

TEST_F(CutsceneDofTest, ASplitViewFocusesOnThePlayersAndTakesTheGamesDefaultDepthOfField)
{
    // The game camera stands at the origin, so the view is 5 away and the centre 10 away; the two
    // distances differ so that the result tells which point was used.
    const float view[3] = {3.0f, 4.0f, 0.0f}, centre[3] = {6.0f, 0.0f, 8.0f};
    Split(view);
    DefaultDepthOfField();
    PlayerAt(centre);
    // The result is 0 although settings are written: it reports only whether a cutscene camera's
    // settings apply, not whether the game's own depth of field was set.
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 0);
    const PostProcessSettings& pp = gPostProcessSettings;
    EXPECT_EQ(pp.dofOn, 1);
    EXPECT_EQ(pp.focalValue, 64.0f);
    EXPECT_EQ(pp.focusDistance, 15.0f);
    EXPECT_EQ(pp.range, 10.0f);
    EXPECT_EQ(pp.autoFocusOn, 1);
    EXPECT_FLOAT_EQ(pp.autoFocusDistance, 5.0f) << "to the current player's view";

    Split(nullptr);
    CutsceneCamera_SetupDepthOfField(nullptr, nullptr);
    EXPECT_FLOAT_EQ(pp.autoFocusDistance, 10.0f) << "else to the players' centre";

    // A cutscene camera's frame left over meets the split view: the game's
    // depth of field wins, the lens stays.
    CutsceneDof_Reset();
    Lens(0.5f, 30.0f, 1.0f, 1.0f, 0.5f);
    ASSERT_EQ(CutsceneCamera_SetupDepthOfField(&camera_, nullptr), 1);
    EXPECT_EQ(pp.focalValue, 30.0f);
    // Without its block the instance no longer counts as a cutscene camera, so only the frame left
    // over, set by hand below, can make the next call return 1.
    camera_.cameraLens.dofIndex = -1;
    gCutsceneDof.framesLeft = 1;
    // With the settings cleared, lensOn at 1 afterwards can only come from the kept state. The
    // reference pp names the same global, so it sees both the clearing and the new values.
    gPostProcessSettings = PostProcessSettings{};
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(&camera_, nullptr), 1);
    EXPECT_EQ(pp.focalValue, 64.0f);
    EXPECT_EQ(pp.lensOn, 1);
    EXPECT_EQ(gCutsceneDof.framesLeft, 0);
}

TEST_F(CutsceneDofTest, TheSpecialViewModesKeepTheOverrideWhichTheViewFlagSets)
{
    // Any special mode will do here: it leaves out the automatic focus and lets alternateView
    // decide the override.
    gameCamera_.specialMode = 3;
    gPostProcessSettings.dofOverride = 1.0f;
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 0);
    EXPECT_EQ(gPostProcessSettings.dofOverride, 0.0f) << "each call starts without it";
    EXPECT_EQ(gPostProcessSettings.autoFocusOn, 0) << "no focus in the special views";
    gPickupGame.alternateView = 1;
    EXPECT_EQ(CutsceneCamera_SetupDepthOfField(nullptr, nullptr), 0);
    EXPECT_EQ(gPostProcessSettings.dofOverride, 1.0f);
}

TEST(SpecialViewMode, TheDefaultCamerasSpecialModeWordIsTheSpecialViewMode)
{
    // This test runs without the fixture and points the global at a local camera, so it must
    // restore the pointer itself. The checks are EXPECT and not ASSERT, which would return early
    // and skip the restore.
    GameCamera* const saved = gGameCamDefault;
    GameCamera camera{};
    gGameCamDefault = nullptr;
    EXPECT_EQ(Game_IsSpecialViewMode(), 0) << "no camera";
    gGameCamDefault = &camera;
    EXPECT_EQ(Game_IsSpecialViewMode(), 0);
    camera.specialMode = 3;
    EXPECT_EQ(Game_IsSpecialViewMode(), 1);
    gGameCamDefault = saved;
}

} // namespace
