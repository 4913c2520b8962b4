// The camera-cut rows through the action table, played by the game's cut player.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/CameraCut.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/GameCamera.h"
#include "game/hud/KuboapiText.h"
#include "game/spells/MiniCutCaptions.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"
#include "gameapi/ai/AIScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs camera-cut script rows through the action table and checks what they leave in the cut
// player's globals. The fixture saves those globals before each test and puts them back
// afterwards, so a cut started in one test can't reach the next. A test passes a row name and its
// words to a helper, then reads the dynamic request, the running cut and the scripted path. A
// second fixture builds on this one for subtitles, adding a one-entry string bank and an emptied
// caption list.
class AIGameCameraCutRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptDynamic_ = gDynamicCut;
        keptState_ = gCameraCut;
        keptPath_ = gGameCamPath;
        keptScripted_ = GameCam_ScriptedCamera;
        gCameraCut = CameraCutState{};
        gDynamicCut = DynamicCutRequest{};
    }
    void TearDown() override
    {
        // This must come before the restores below: stopping a cut changes the same globals, and
        // would otherwise act on the saved values instead of the test's own cut.
        CameraCut_Start(nullptr); // the running cut lets go of the camera's path
        gDynamicCut = keptDynamic_;
        gCameraCut = keptState_;
        gGameCamPath = keptPath_;
        GameCam_ScriptedCamera = keptScripted_;
    }
    // Each call gets a fresh zeroed instance, so nothing carries from row to row except through
    // the globals. The row must return 1 even when it makes no cut, so callers judge the outcome
    // by the globals. Passing 0 for first plays a later call of the same action.
    void Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        AIScriptInstance instance{};
        EXPECT_EQ(AIGameTest_RunRow(row, std::move(words), &instance, nullptr, first), 1) << row;
    }
    DynamicCutRequest keptDynamic_{};
    CameraCutState keptState_{};
    GameCamPath* keptPath_ = nullptr;
    GameCamera* keptScripted_ = nullptr;
};

// Walks one sequence of rows in which each check depends on the cut left by the row before, so the
// order matters.
TEST_F(AIGameCameraCutRows, AnIncompleteTargetMakesNoCutAndTheComputedCameraOrbitsIt)
{
    // The cut plays as the camera's scripted path: its eye the cut's camera, its target the cut's.
    Run("CameraCut", {"tgtpos_x=1", "tgtpos_y=2"});
    // Two of the three target coordinates are not enough; a missing one is not taken as zero.
    EXPECT_EQ(gCameraCut.running, 0);
    Run("CameraCut", {"tgtpos_x=1", "tgtpos_y=2", "tgtpos_z=3"}, 0);
    EXPECT_EQ(gCameraCut.running, 0) << "first call only";

    // With no campos words the eye is worked out from the angles. Here the offset is (0.866, 0.5,
    // 0), which puts the eye at about (1.866, 2.5, 3).
    Run("CameraCut", {"tgtpos_x=1", "tgtpos_y=2", "tgtpos_z=3", "rotx=30", "roty=90", "no_borders"});
    ASSERT_EQ(gCameraCut.running, 1);
    // A fatal check, because the reference below dereferences the pointer.
    ASSERT_NE(gGameCamPath, nullptr);
    const GameCamPath& s = *gGameCamPath;
    EXPECT_FLOAT_EQ(s.target[2], 3.0f);
    EXPECT_FLOAT_EQ(gCameraCut.end, 30.0f) << "the default end time";
    // (0, 0, 1) pitched up by 30 degrees, then turned a quarter about Y onto +X.
    const float expected[3] = {1.0f + std::cos(0.5235988f), 2.0f + std::sin(0.5235988f), 3.0f};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(s.eye[k], expected[k], 2e-3f) << k;
    EXPECT_NEAR(std::hypot(s.eye[0] - 1, s.eye[1] - 2, s.eye[2] - 3), 1.0f, 1e-4f) << "range 1 by default";

    // A given camera position is used as it stands, and the word infinite becomes a very large end
    // time rather than a special state.
    Run("CameraCut", {"campos_x=4", "campos_y=5", "campos_z=6", "tgtpos_x=0", "tgtpos_y=0", "tgtpos_z=0",
                      "end_time=infinite"});
    ASSERT_NE(gGameCamPath, nullptr);
    EXPECT_FLOAT_EQ(gGameCamPath->eye[1], 5.0f);
    EXPECT_FLOAT_EQ(gCameraCut.end, 1.0e9f);
    // The cut from the row above is still running here, so this shows that Reset stops it and
    // releases the path. The lone coordinate is no complete target and starts nothing new.
    Run("CameraCut", {"Reset", "tgtpos_x=0"});
    EXPECT_EQ(gCameraCut.running, 0) << "cancelled";
    EXPECT_EQ(gGameCamPath, nullptr);
    Run("CameraCut", {"tgt_character=Nobody"});
    EXPECT_EQ(gCameraCut.running, 0) << "a target not found";
}

// The table covers which flag each word sets and how the mode is chosen: 0 by default, 1 once a
// camera position is given, while an explicit mode word overrides both. So campos with mode=follow
// gives 0, and a target alone with mode=static gives 1.
TEST_F(AIGameCameraCutRows, DynamicCutFlagsEachValueAndChoosesItsMode)
{
    struct Case {
        std::vector<std::string> words;
        uint32_t flags;
        int32_t mode;
    } cases[] = {
        {{}, 0, 0},
        {{"range=2"}, kDynCutRange, 0},
        {{"spline_dist_offset=3"}, kDynCutSplineOffset, 0},
        {{"rotx=10", "cont_roty=5", "rotz=1"}, kDynCutRotX | kDynCutContRotY | kDynCutRotZ, 0},
        {{"start_time=1", "end_time=2", "blend_time=1", "hold_time=1"},
         kDynCutStart | kDynCutEnd | kDynCutBlend | kDynCutHold, 0},
        {{"tgtpos_x=1", "tgtpos_y=0", "tgtpos_z=0"}, kDynCutTarget, 0},
        {{"campos_x=1", "campos_y=0", "campos_z=0"}, kDynCutCamera, 1},
        {{"campos_x=1", "campos_y=0", "campos_z=0", "mode=follow"}, kDynCutCamera, 0},
        {{"tgtpos_x=1", "tgtpos_y=0", "tgtpos_z=0", "mode=static", "slowfastslow"}, kDynCutTarget, 1},
        {{"attach_to_spline=nowhere"}, kDynCutSpline, 0},
    };
    // The start time is left out on purpose of this mask: only an end, blend or hold time keeps
    // the blend flag from being added.
    constexpr uint32_t kTimed = kDynCutEnd | kDynCutBlend | kDynCutHold;
    for (const Case& c : cases) {
        gDynamicCut = DynamicCutRequest{};
        // Stale bits show that the row replaces the flags; if it merely added to them, these would
        // survive into the comparison.
        gDynamicCut.flags = 0xdead;
        Run("DynamicCameraCut", c.words);
        const std::string what = c.words.empty() ? "(none)" : c.words.back();
        // The player assumes an instant blend when no time was given.
        const uint32_t flags = c.flags & kTimed ? c.flags : c.flags | kDynCutBlend;
        // For example, range=2 alone is expected as the range flag plus the blend flag, while the
        // case with all four times is expected unchanged.
        EXPECT_EQ(gDynamicCut.flags, flags) << what;
        EXPECT_EQ(gDynamicCut.mode, c.mode) << what;
        EXPECT_EQ(gCameraCut.running, c.flags & kDynCutTarget ? 1 : 0) << what << ": only a cut with a target plays";
        // Without this, a case with a target would leave its cut running, and the next case
        // without one would read running as 1.
        CameraCut_Start(nullptr);
    }
    // The curve word begins with the shorter word slowfast, so a prefix match would choose the
    // wrong curve.
    Run("DynamicCameraCut", {"tgtpos_x=0", "tgtpos_y=0", "tgtpos_z=0", "slowfastslow", "range=2"});
    EXPECT_EQ(gDynamicCut.curve, 2) << "not taken as \"slowfast\"";
    // The target is the origin, so the length of the camera position is itself the distance to the
    // target.
    EXPECT_NEAR(std::hypot(gDynamicCut.camera[0], gDynamicCut.camera[1], gDynamicCut.camera[2]), 2.0f, 1e-4f)
        << "computed from the target at the distance";
    // It plays as the camera's scripted path, from that camera at the target, for its longest time.
    ASSERT_EQ(gCameraCut.running, 1);
    ASSERT_NE(gGameCamPath, nullptr);
    EXPECT_NEAR(std::hypot(gGameCamPath->eye[0], gGameCamPath->eye[1], gGameCamPath->eye[2]), 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(gGameCamPath->target[1], 0.0f);
    EXPECT_FLOAT_EQ(gCameraCut.end, 30.0f) << "no end given: the maximum time";

    // Now both ends are given, so nothing is computed. The start time is found on the path and the
    // end time on the cut.
    Run("DynamicCameraCut", {"campos_x=4", "campos_y=5", "campos_z=6", "tgtpos_x=1", "tgtpos_y=2", "tgtpos_z=3",
                             "start_time=1", "end_time=7"});
    ASSERT_EQ(gCameraCut.running, 1);
    ASSERT_NE(gGameCamPath, nullptr);
    EXPECT_FLOAT_EQ(gGameCamPath->eye[1], 5.0f);
    EXPECT_FLOAT_EQ(gGameCamPath->target[2], 3.0f);
    EXPECT_FLOAT_EQ(gGameCamPath->startTime, 1.0f);
    EXPECT_FLOAT_EQ(gCameraCut.end, 7.0f);
}

// The state is set by hand, without a path, since the row is judged only by the cut's times and
// running flag.
TEST_F(AIGameCameraCutRows, EndCameraCutEndsARunningCutFromItsCurrentTime)
{
    gCameraCut = CameraCutState{};
    gCameraCut.time = 5.0f;
    gCameraCut.end = 30.0f;
    Run("EndCameraCut", {"end_time=0"});
    EXPECT_FLOAT_EQ(gCameraCut.end, 30.0f) << "no cut runs";
    gCameraCut.running = 1;
    Run("EndCameraCut", {});
    EXPECT_FLOAT_EQ(gCameraCut.end, 30.0f) << "no words";
    // The end time counts from the cut's clock: 5 + 0 = 5, replacing the 30 set above.
    Run("EndCameraCut", {"end_time=0", "blend_out_time=0.5"});
    EXPECT_FLOAT_EQ(gCameraCut.end, 5.0f) << "now";
    EXPECT_FLOAT_EQ(gCameraCut.blendOut, 0.5f);
}

} // namespace

namespace {

// Subtitles go to the cut's caption list; their texts come from a real string bank.
class AIGameCameraCutSubtitles : public AIGameCameraCutRows {
protected:
    // The base setup runs first so the camera globals are saved before anything else. The bank is
    // loaded last because it reads the file written just above; if that load fails, the fatal
    // check keeps the test body from running.
    void SetUp() override
    {
        AIGameCameraCutRows::SetUp();
        ry::test::TestFilesClear();
        keptMiniCut_ = gMiniCut;
        MiniCut_Clear();
        ry::test::TestFileWrite("text.txt", "LABEL PLATFORM TYPE ENGLISH\nHELLO All \"\" Hello\n");
        RyStringBankSetCurrent(0);
        RySetContextName(nullptr);
        ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    }
    // Undoes this fixture's own changes first and leaves the base class for last, the reverse of
    // the setup.
    void TearDown() override
    {
        RyStringBankSetCurrent(0);
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        ry::test::TestFilesClear();
        gMiniCut = keptMiniCut_;
        AIGameCameraCutRows::TearDown();
    }
    // Needs at least one caption, since an empty list would index -1; the tests assert the count
    // before calling it.
    const MiniCutCaption& Last() const { return gMiniCut.captions[gMiniCut.captionCount - 1]; }
    ry::test::FileLayerRoot files_;
    MiniCutRecord keptMiniCut_;
};

TEST_F(AIGameCameraCutSubtitles, WordsFillTheSubtitleInTheirOrder)
{
    // A clock other than zero lets relative and absolute times be told apart.
    gMiniCut.clock = 4.0f;
    Run("DynamicCameraCut_AddSubtitle", {"text=HELLO", "r=200", "g=100", "b=50", "a=255", "align=TOP",
                                         "relative_start_time=1", "end_time=9", "scale_x=0.5", "scale_y=0.25",
                                         "x=320", "y=40", "fit_width=200", "fade_time=0.5"});
    ASSERT_EQ(gMiniCut.captionCount, 1);
    const MiniCutCaption& c = Last();
    EXPECT_STREQ(c.text, "Hello");
    EXPECT_EQ(c.start, 5.0f) << "one second after the cut's current time";
    EXPECT_EQ(c.end, 9.0f);
    EXPECT_EQ(c.fade, 0.5f);
    const uint8_t style[5] = {255, 200, 100, 50, 1}; // opacity first, then the colour and the alignment
    EXPECT_EQ(std::vector<uint8_t>(c.style, c.style + 5), std::vector<uint8_t>(style, style + 5));
    const float layout[5] = {320.0f, 40.0f, 0.5f, 0.25f, 200.0f};
    EXPECT_EQ(std::vector<float>(c.layout, c.layout + 5), std::vector<float>(layout, layout + 5))
        << "scale_x= and scale_y= are not taken by x= and y=";

    // Mixes the time words the other way round: the start is absolute at 1, and the end is
    // relative, 4 + 3 = 7. The single scale word fills both scale slots.
    Run("DynamicCameraCut_AddSubtitle", {"text_char=HELLO", "scale=2", "relative_end_time=3", "start_time=1"});
    ASSERT_EQ(gMiniCut.captionCount, 2);
    EXPECT_EQ(Last().start, 1.0f);
    EXPECT_EQ(Last().end, 7.0f);
    EXPECT_EQ(Last().layout[2], 2.0f);
    EXPECT_EQ(Last().layout[3], 2.0f);
}

TEST_F(AIGameCameraCutSubtitles, MissingTextsFullListsAndLaterCalls)
{
    Run("DynamicCameraCut_AddSubtitle", {"r=1"});
    EXPECT_EQ(gMiniCut.captionCount, 0) << "no text word";
    Run("DynamicCameraCut_AddSubtitle", {"text=HELLO"}, 0);
    EXPECT_EQ(gMiniCut.captionCount, 0) << "the first call only";
    Run("DynamicCameraCut_AddSubtitle", {"text=GOODBYE"});
    ASSERT_EQ(gMiniCut.captionCount, 1);
    EXPECT_EQ(Last().text, gKuboapiText.GetText(2)) << "a missing text shows game text 2";
    // Nine more after the one already there makes ten requests; the two beyond the limit are
    // dropped, yet their rows still return 1.
    for (int i = 0; i < 9; ++i)
        Run("DynamicCameraCut_AddSubtitle", {"text=HELLO"});
    EXPECT_EQ(gMiniCut.captionCount, kMiniCutCaptions) << "the list holds eight";
}

} // namespace
