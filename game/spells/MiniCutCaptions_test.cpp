// Mini-cut captions: the bound of eight, times relative to the clock, the
// fade in and out, and the captions-on switch.
#include "game/spells/MiniCutCaptions.h"

#include "game/app/PermData.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"

#include "game/hud/KuboapiText.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "gameapi/gui/GUITextPrint.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

// The captions live in a global record, so it is emptied before and after each test to keep one
// test's captions and clock out of the next.
class CaptionTest : public ::testing::Test {
protected:
    void SetUp() override { MiniCut_Clear(); }
    void TearDown() override { MiniCut_Clear(); }
    game::test::PrintedText printed_; // the real text printer, read back
};

TEST_F(CaptionTest, AtMostEightAndNoneWithoutText)
{
    // A default definition has no text and text id 0, so neither it nor a null definition may
    // raise the count.
    MiniCutCaptionDef d;
    MiniCut_AddCaption(&d); // text id 0
    MiniCut_AddCaption(nullptr);
    EXPECT_EQ(gMiniCut.captionCount, 0);
    d.textId = 5;
    // Ten attempts meet eight slots: the last two must be refused without writing past the array.
    for (int32_t i = 0; i < 10; ++i)
        MiniCut_AddCaption(&d);
    EXPECT_EQ(gMiniCut.captionCount, 8);
    // This compares pointers, not characters, so it relies on GameText_Get giving the same address
    // for the same id.
    EXPECT_EQ(gMiniCut.captions[7].text, GameText_Get(5)) << "the game text of its id";
}

TEST_F(CaptionTest, FadeInAndOutOverTheFadeTime)
{
    // The window runs from 2 to 6 with a fade of 1, so the ramps cover 2 to 3 and 5 to 6, with
    // full opacity between them.
    MiniCutCaption c;
    c.start = 2.0f;
    c.end = 6.0f;
    c.fade = 1.0f;
    // The rows sit just outside, on and inside each edge. At 2.25 the factor is 0.25 / 1, and at
    // 5.5 it is 1 - (5.5 - 5) / 1 = 0.5.
    struct Row {
        float clock, factor;
    } rows[] = {{1.9f, 0.0f}, {2.0f, 0.0f}, {2.25f, 0.25f}, {3.0f, 1.0f}, {4.0f, 1.0f},
                {5.5f, 0.5f}, {6.0f, 0.0f}, {6.1f, 0.0f}};
    for (const Row& r : rows)
        EXPECT_NEAR(MiniCut_CaptionFactor(c, r.clock), r.factor, 1e-5f) << r.clock;
    // With no fade both edges of the window are fully opaque, which shows that the start and the
    // end themselves belong to it.
    c.fade = 0.0f;
    EXPECT_EQ(MiniCut_CaptionFactor(c, 2.0f), 1.0f);
    EXPECT_EQ(MiniCut_CaptionFactor(c, 6.0f), 1.0f);
}

TEST_F(CaptionTest, RelativeTimesAddTheClockAndTheDrawScalesTheOpacity)
{
    // The clock must be set before the captions are added, because relative times are resolved at
    // that moment.
    gMiniCut.clock = 10.0f;
    MiniCutCaptionDef d;
    d.text = "Over";
    d.style[0] = 200;
    d.start = 1.0f;
    d.end = 5.0f;
    d.fade = 2.0f;
    // Only the start is relative here: 10 + 1 gives 11, while the end stays at 5. The window is
    // therefore empty and this caption can never be drawn.
    d.flags = kCaptionStartRelative;
    MiniCut_AddCaption(&d);
    d.text = "Fading";
    d.style[1] = 10; // red, green, blue
    d.style[2] = 20;
    d.style[3] = 30;
    d.style[4] = GUITextAlign::kLeft;
    d.layout[0] = 0.25f; // x, y, x scale, y scale, fit width
    d.layout[1] = 0.5f;
    d.layout[2] = d.layout[3] = 1.0f;
    d.layout[4] = 10.0f;
    // The definition is reused, so the opacity, times and fade carry over. With both flags the
    // window becomes 11 to 15.
    d.flags = kCaptionStartRelative | kCaptionEndRelative;
    MiniCut_AddCaption(&d);
    EXPECT_EQ(gMiniCut.captions[0].start, 11.0f);
    EXPECT_EQ(gMiniCut.captions[0].end, 5.0f);
    EXPECT_EQ(gMiniCut.captions[1].end, 15.0f);
    // One second into a fade of two gives a factor of 0.5, so the opacity of 200 is printed as
    // 100.
    gMiniCut.clock = 12.0f;
    MiniCut_DrawCaptions();
    // The first is over, the second half faded in, in its colour.
    ASSERT_EQ(printed_.Texts(), std::vector<std::string>{"Fading"});
    const game::test::PrintedText::Run& run = printed_.runs()[0];
    EXPECT_EQ(run.Alpha(), 100);
    // The printer's colours run at half intensity (128 is full).
    EXPECT_EQ(run.Red(), 5);
    EXPECT_EQ(run.Green(), 10);
    EXPECT_EQ(run.Blue(), 15);

    MiniCut_SetCaptionsOn(1);
    // The whole word can be compared because SetUp cleared it and no other bit has been set since.
    EXPECT_EQ(gMiniCut.flags, kMiniCutCaptionsOn);
    MiniCut_SetCaptionsOn(0);
    EXPECT_EQ(gMiniCut.flags, 0u);
}

} // namespace

namespace {

// These tests replace global camera and split-screen pointers with local objects, so the old
// values are put back before the next test can follow a pointer to a dead object.
class CameraTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTargets_ = gMiniCutCamera;
        savedMain_ = gGameCamMain;
    }
    void TearDown() override
    {
        Framework_SetSplitScreen(savedSplit_);
        MiniCut_Clear();
        gMiniCutCamera = savedTargets_;
        gGameCamMain = savedMain_;
    }
    GameCamera* savedMain_ = nullptr;
    MiniCutCameraTargets savedTargets_;
    // Read while the fixture is being constructed, which is before SetUp and before the test body
    // can change it.
    VirtualSplitScreen* savedSplit_ = Framework_GetSplitScreen();
};

TEST_F(CameraTargetTest, SettingTargetsClearsTheCaptionsAndSnapsOrPrimesTheBlend)
{
    // The main camera's blend state shows what the targets did to it.
    GameCamera camera{};
    gGameCamMain = &camera;
    struct Case {
        const char* what;
        float move, blend;
        uintptr_t callback;
        float factor;
        bool snapped;
    };
    // The cases separate the two conditions in the setter: a callback with both times zero sets
    // the factor and snaps, no callback only snaps, and one positive time is enough to prevent
    // both.
    const Case cases[] = {
        {"a timed move", 2.0f, 1.0f, 0, 0.5f, false},
        {"no times: the blend snaps", 0.0f, 0.0f, 0, 0.5f, true},
        {"no times with a target callback: fully blended, then snapped", 0.0f, 0.0f, 0x99, 1.0f, true},
        {"a blend only", 0.0f, 0.5f, 0x99, 0.5f, false},
    };
    const int pair = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting values differ from the 1 and 255 that the setter can cause, so a change and
        // the lack of one both show. They are set again for each case because the camera is
        // shared.
        camera.blendFactor = 0.5f;
        camera.blendTargetByte = 7;
        // The switch, a caption and the pending hint are all set first; otherwise the checks that
        // they were cleared would pass without proving anything.
        MiniCut_SetCaptionsOn(1);
        MiniCutCaptionDef d;
        d.textId = 3;
        d.end = 1.0f;
        MiniCut_AddCaption(&d);
        gMiniCutCamera.hintPending = 1;
        const float from[3] = {1, 2, 3}, to[3] = {4, 5, 6};
        // The last two arguments are the anchor flags. Passing 0 and 1 shows that neither value
        // produces an anchor.
        MiniCut_SetCameraTargets(from, to, &pair, c.move, 7, c.blend, 2, c.callback, 0, 1);
        EXPECT_EQ(gMiniCut.captionCount, 0);
        EXPECT_EQ(gMiniCut.flags & kMiniCutCaptionsOn, 0u);
        EXPECT_EQ(camera.blendFactor, c.factor);
        EXPECT_EQ(camera.blendTargetByte == 255, c.snapped);
        EXPECT_EQ(gMiniCutCamera.to[2], 6.0f);
        EXPECT_EQ(gMiniCutCamera.moveTime, c.move);
        EXPECT_EQ(gMiniCutCamera.hold, 7);
        EXPECT_EQ(gMiniCutCamera.hintPending, 0);
        EXPECT_EQ(gMiniCutCamera.anchorFrom, nullptr);
        EXPECT_EQ(gMiniCutCamera.anchorTo, nullptr) << "no character is given to anchor to";
    }
    // New times keep the points; without a pair nothing changes.
    MiniCut_SetCameraTimes(&pair, 3.0f, 0, 1.0f, 0, 0, 0x4);
    EXPECT_EQ(gMiniCutCamera.moveTime, 3.0f);
    EXPECT_EQ(gMiniCutCamera.from[0], 1.0f);
    EXPECT_EQ(gMiniCutCamera.padFlag, 0x4u);
    // The time of 9 must not be stored, so the 3 from the call before is still expected.
    MiniCut_SetCameraTimes(nullptr, 9.0f, 0, 1.0f, 0, 0, 0);
    EXPECT_EQ(gMiniCutCamera.moveTime, 3.0f);
}

TEST_F(CameraTargetTest, ASplitScreenIsTheFrameworksSplitOrTheGamesFlag)
{
    Framework_SetSplitScreen(nullptr);
    EXPECT_EQ(MiniCut_IsSplitScreen(), 0);
    // The fixture does not save this flag, so the test keeps it and restores it at its end.
    const uint8_t savedFlag = gGameSplitScreenFlag;
    gGameSplitScreenFlag = 1; // the game runs with more than five players
    EXPECT_EQ(MiniCut_IsSplitScreen(), 1);
    gGameSplitScreenFlag = 0;
    VirtualSplitScreen split;
    VirtualSplitScreen_Init(&split);
    Framework_SetSplitScreen(&split);
    EXPECT_EQ(MiniCut_IsSplitScreen(), 0) << "one player's view";
    // Two players, each with a share of the screen.
    split.activeSlots = 2;
    split.mode = 0;
    split.viewCount = 2;
    // Each of the two slots needs a view of its own, and each view a weight, for the framework to
    // count the screen as split.
    for (int32_t i = 0; i < 2; ++i) {
        split.slots[i].view = static_cast<int8_t>(i);
        split.views[i].splitWeight = 1.0f;
    }
    EXPECT_EQ(MiniCut_IsSplitScreen(), 1);
    gGameSplitScreenFlag = savedFlag;
}


// The expected points are straight interpolation: half way from eye (0, 4, -8) to (4, 2, 0) is (2,
// 3, -4), and the aim goes from the origin to (8, 0, 4) through (4, 0, 2).
TEST_F(CameraTargetTest, TheCameraTravelsFromWhereItWasToTheTargetsThenHoldsOrBlendsBack)
{
    GameCamera camera{};
    camera.mode = kCamModePlain;
    const float eye[3] = {0, 4, -8}, aim[3] = {0, 0, 0};
    std::memcpy(camera.eye, eye, sizeof eye);
    std::memcpy(camera.target, aim, sizeof aim);
    EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.1f), 0) << "no mini-cut";
    const float from[3] = {4, 2, 0}, to[3] = {8, 0, 4};
    int pair = 0;
    MiniCut_SetCameraTargets(from, to, &pair, 1.0f, 1, 0.5f, 0, 0, 0, 0);
    EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.5f), 1);
    EXPECT_FLOAT_EQ(camera.eye[0], 2.0f);
    EXPECT_FLOAT_EQ(camera.eye[1], 3.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], -4.0f);
    EXPECT_FLOAT_EQ(camera.target[0], 4.0f);
    EXPECT_FLOAT_EQ(camera.target[2], 2.0f);
    // At the end it stays while the hold word is set.
    for (int32_t f = 0; f < 4; ++f)
        EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.5f), 1);
    // By now 2.5 seconds have gone into a move of one second, so this also checks that the share
    // stops at 1.
    EXPECT_FLOAT_EQ(camera.eye[0], 4.0f);
    EXPECT_FLOAT_EQ(camera.target[2], 4.0f);
    // The blend time is 0.5, yet no blend may start while the hold word keeps the path alive.
    EXPECT_EQ(camera.blendStarted, 0);

    // Eased, without a hold: a quarter of the time is 0.15625 of the way;
    // at the end the path lets go and the camera blends back over 0.5 s.
    std::memcpy(camera.eye, eye, sizeof eye);
    // Setting the targets again makes the next update capture a new start, here the eye that was
    // just put back. The aim was not put back, so it starts where the held path left it.
    MiniCut_SetCameraTargets(from, to, &pair, 1.0f, 0, 0.5f, 1, 0, 0, 0);
    EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.25f), 1);
    EXPECT_FLOAT_EQ(camera.eye[0], 4.0f * 0.15625f);
    // 0.25 and 0.75 add up to the full move time. This frame still counts as driven, although the
    // path ends within it.
    EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.75f), 1);
    EXPECT_FLOAT_EQ(camera.eye[0], 4.0f);
    EXPECT_EQ(gMiniCutCamera.pair, nullptr);
    EXPECT_EQ(camera.blendStarted, 1);
    EXPECT_FLOAT_EQ(camera.blendDuration, 0.5f);
    EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.1f), 0);

    // A point anchored to a character (its record's anchor) follows it; no move time goes at once.
    CharacterInstance anchor;
    anchor.centre[0] = -3.0f;
    anchor.centre[1] = 1.0f;
    anchor.centre[2] = 5.0f;
    MiniCut_SetCameraTargets(from, to, &pair, 0.0f, 1, 0.0f, 0, 0, 0, 1);
    // Assigned after the setter, which would have cleared it. The eye has no anchor and still goes
    // to the stored "from" point.
    gMiniCutCamera.anchorTo = &anchor;
    EXPECT_EQ(MiniCut_UpdateCamera(&camera, 0.1f), 1);
    EXPECT_FLOAT_EQ(camera.eye[0], 4.0f);
    EXPECT_FLOAT_EQ(camera.target[0], -3.0f);
    EXPECT_FLOAT_EQ(camera.target[2], 5.0f);
}

} // namespace

namespace {

// The game's own hooks reach the main camera's blend state.
TEST_F(CameraTargetTest, TheGamesHooksSetAndSnapTheMainCamerasBlendState)
{
    GameCamera* const savedMain = gGameCamMain;
    // The fixture restores the main camera but not the default one, so this test has to keep it.
    GameCamera* const savedDefault = gGameCamDefault;
    GameCamera camera{};
    gGameCamMain = &camera;
    struct Case {
        const char* what;
        float move, blend;
        uintptr_t callback;
        float factor;
        uint8_t target;
        float last;
    };
    // A snap shows in two fields: the target byte becomes 255 and the last value takes over the
    // current value of 0.6. Without a snap they keep the 7 and 0.2 set in the loop.
    const Case cases[] = {
        {"a callback with no times: factor 1 and snapped", 0.0f, 0.0f, 1, 1.0f, 255, 0.6f},
        {"no callback: snapped only", 0.0f, 0.0f, 0, 0.3f, 255, 0.6f},
        {"a move time: left alone", 1.0f, 0.0f, 1, 0.3f, 7, 0.2f},
        {"a blend time: left alone", 0.0f, 0.5f, 1, 0.3f, 7, 0.2f},
        {"negative times snap", -1.0f, -1.0f, 0, 0.3f, 255, 0.6f},
    };
    const int pair = 0;
    const float from[3] = {1, 2, 3}, to[3] = {4, 5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.blendFactor = 0.3f;
        camera.blendTargetByte = 7;
        camera.blendValue = 0.6f;
        camera.blendLastValue = 0.2f;
        MiniCut_SetCameraTargets(from, to, &pair, c.move, 0, c.blend, 0, c.callback, 0, 0);
        EXPECT_EQ(camera.blendFactor, c.factor);
        EXPECT_EQ(camera.blendTargetByte, c.target);
        EXPECT_EQ(camera.blendLastValue, c.last);
        EXPECT_EQ(camera.blendValue, 0.6f);
    }
    // No main camera: the default one takes it; with neither nothing is written.
    gGameCamMain = nullptr;
    gGameCamDefault = &camera;
    // Starting from 0 makes the expected 1 proof that the default camera was the one written to.
    camera.blendFactor = 0.0f;
    MiniCut_SetCameraTargets(from, to, &pair, 0.0f, 0, 0.0f, 0, 1, 0, 0);
    EXPECT_EQ(camera.blendFactor, 1.0f);
    gGameCamDefault = nullptr;
    // There is no camera left to inspect, so this passes simply by returning without a crash.
    MiniCut_SetCameraTargets(from, to, &pair, 0.0f, 0, 0.0f, 0, 1, 0, 0);
    gGameCamMain = savedMain;
    gGameCamDefault = savedDefault;
}

} // namespace
