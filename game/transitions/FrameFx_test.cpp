/*
 * Tests the frame effects by setting their shared variables directly, calling an update or a draw
 * and reading the result back. The fixture saves the variables it lists and restores them
 * afterwards; each test starts in one view with an empty still state, cleared menu repeats and
 * reset fog colours. Variables outside the fixture, such as the current world, the framework
 * pointer and the backdrop, are saved and restored by the tests that change them. The frame time
 * is set by hand where it matters, so the expected steps do not depend on a clock.
 */
#include "game/transitions/FrameFx.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/KuboGameFramework.h"

#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"
#include "game/front-end/FrontEndLevels.h"
#include "game/hud/StatusScreenRun.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture object for each test, so the member initialisers take their
// copies before SetUp resets anything. Copies taken after the reset would make TearDown restore
// the reset state instead.
class FrameFxTest : public ::testing::Test {
protected:
    StillScreenState savedStill_ = gStillScreen;
    float savedFrameTime_ = Game_FrameTime;
    float savedFreeze_ = gFreezeFade;
    float savedLetterbox_ = gLetterboxAmount;
    float savedWorldFade_ = WorldFadeLevel;
    float savedWorldFadeTarget_ = WorldFadeLevelTarget;
    uint32_t savedSeed_ = Game_GetRandomSeed();
    VirtualSplitScreen* savedSplit_ = Framework_GetSplitScreen();
    VirtualSplitScreen split_{};

    // The framework's split screen: two players' views split apart, or none (one view).
    void Split(bool on)
    {
        if (!on) {
            Framework_SetSplitScreen(nullptr);
            return;
        }
        // Both slots are active, each player on a view of their own with half the weight, which is
        // the arrangement the split test has to recognise.
        VirtualSplitScreen_Init(&split_);
        split_.viewCount = 2;
        split_.activeSlots = 2;
        split_.mode = 0;
        for (int32_t slot = 0; slot < 2; ++slot) {
            split_.slots[slot].player = uint8_t(slot);
            split_.slots[slot].view = int8_t(slot);
            split_.views[slot].splitWeight = 0.5f;
        }
        Framework_SetSplitScreen(&split_);
        // A fatal assertion in a helper leaves only the helper: the calling test is marked as
        // failed but runs on.
        ASSERT_EQ(FrameFx_SplitScreenShown(), 1);
    }

    void SetUp() override
    {
        Split(false);
        gStillScreen = StillScreenState{};
        for (MenuRepeatState& m : gMenuRepeat)
            m = MenuRepeatState{};
        FrameFx_ResetFogColours();
    }
    void TearDown() override
    {
        // The framework may still point at split_, a member that goes away with this fixture, so
        // the earlier pointer has to be put back here.
        Framework_SetSplitScreen(savedSplit_);
        gStillScreen = savedStill_;
        Game_FrameTime = savedFrameTime_;
        gFreezeFade = savedFreeze_;
        gLetterboxAmount = savedLetterbox_;
        WorldFadeLevel = savedWorldFade_;
        WorldFadeLevelTarget = savedWorldFadeTarget_;
        Game_SetRandomSeed(savedSeed_);
        // Menu repeats and fog colours return to their defaults, not to saved values.
        for (MenuRepeatState& m : gMenuRepeat)
            m = MenuRepeatState{};
        FrameFx_ResetFogColours();
    }
};

TEST_F(FrameFxTest, StillRequestsAndCaptures)
{
    // Here no render device runs: the frame cannot be copied, so a capture
    // takes the request and leaves nothing ready (the device's copy is
    // StillScreenOnTheDevice's).
    StillScreen_Request(1);
    EXPECT_EQ(StillScreen_IsRequested(), 1);
    // Neither 0 nor 1, so a restart of the fade would show in the comparison below.
    gFreezeFade = 0.7f;
    StillScreen_Capture();
    EXPECT_EQ(StillScreen_IsRequested(), 0);
    EXPECT_EQ(gStillScreen.ready, 0);
    EXPECT_EQ(gStillScreen.texture, 0) << "no still texture without a device";
    EXPECT_EQ(gFreezeFade, 0.7f) << "the fade restarts only over a captured still";
    // Set by hand, without the freeze decision, to test the show flag apart from the ready flag.
    gStillScreen.show = 1;
    EXPECT_EQ(StillScreen_IsShowing(), 0) << "shown but nothing ready";

    // A still captured earlier: split screen keeps it.
    gStillScreen.ready = 1;
    Split(true);
    // The request returns early and changes neither flag. Without that return the ready still
    // would be dropped, and no capture could replace it while the views are split.
    StillScreen_Request(1);
    EXPECT_EQ(gStillScreen.ready, 1);
    EXPECT_EQ(StillScreen_IsRequested(), 0);
    EXPECT_EQ(StillScreen_IsShowing(), 1);
    // Outside split screen a request drops it; the failed copy leaves none ready.
    Split(false);
    StillScreen_Request(1);
    EXPECT_EQ(gStillScreen.ready, 0);
    StillScreen_Capture();
    EXPECT_EQ(gStillScreen.ready, 0);
    EXPECT_EQ(StillScreen_IsRequested(), 0);
}

TEST_F(FrameFxTest, TheStillStateReachesTheFrameRecord)
{
    GameFramework* const keptFramework = gGameFramework;
    // Points the framework at a global object so that the written byte can be read back from its
    // frame record.
    gGameFramework = &gKuboGameFramework;
    gStillScreen.show = 1;
    gStillScreen.ready = 1;
    StillScreen_StoreState();
    EXPECT_EQ(gKuboGameFramework.frame.stillScreenShown, 1);
    // Shown needs both the flag and a captured still.
    gStillScreen.ready = 0;
    StillScreen_StoreState();
    EXPECT_EQ(gKuboGameFramework.frame.stillScreenShown, 0);
    gGameFramework = nullptr;
    StillScreen_StoreState(); // no framework: nothing to write
    gGameFramework = keptFramework;
}

TEST_F(FrameFxTest, TheWorldFadeMovesToItsTargetByOnePerSecond)
{
    struct Step {
        float level, target, dt, after;
    };
    // Covers a rise and a fall, a stop on the target each way (0.9 + 0.25 gives 1.0, 0.2 - 0.5
    // gives 0.0), a level already on its target, and a negative time, which must move nothing.
    const Step kSteps[] = {
        {0.0f, 1.0f, 0.25f, 0.25f}, {0.9f, 1.0f, 0.25f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.5f},
        {0.2f, 0.0f, 0.5f, 0.0f},   {0.5f, 0.5f, 0.5f, 0.5f},  {0.5f, 1.0f, -1.0f, 0.5f},
    };
    for (const Step& s : kSteps) {
        WorldFadeLevel = s.level;
        WorldFadeLevelTarget = s.target;
        WorldFade_Update(s.dt);
        EXPECT_FLOAT_EQ(WorldFadeLevel, s.after) << s.level << " to " << s.target << " in " << s.dt;
    }
}

TEST_F(FrameFxTest, TheFreezeFadeFollowsTheFrozenState)
{
    // A frame of 0.1 makes each step 0.2, so the first update takes 0.5 to 0.7.
    Game_FrameTime = 0.1f;
    gFreezeFade = 0.5f;
    gStillScreen.show = 1;
    FrameFx_UpdateFreezeFade(0);
    EXPECT_FLOAT_EQ(gFreezeFade, 0.7f);
    // Five more steps would come to 1.7; the clamp ends on exactly 1.0, which is why the next
    // comparison is exact.
    for (int32_t i = 0; i < 5; ++i)
        FrameFx_UpdateFreezeFade(0);
    EXPECT_EQ(gFreezeFade, 1.0f);
    gStillScreen.show = 0;
    FrameFx_UpdateFreezeFade(0);
    EXPECT_FLOAT_EQ(gFreezeFade, 0.8f);
    FrameFx_UpdateFreezeFade(1);
    EXPECT_FLOAT_EQ(gFreezeFade, 0.8f) << "held while a capture holds";
    // The capture hold is off again here, so only the force-clear byte can stop the fade.
    gStillScreen.forceClear = 1;
    FrameFx_UpdateFreezeFade(0);
    EXPECT_FLOAT_EQ(gFreezeFade, 0.8f);
    gStillScreen.forceClear = 0;
    // The show flag is still 0, so the rise from 0.8 to 1.0 comes from the split views alone.
    Split(true); // split screen rises
    FrameFx_UpdateFreezeFade(0);
    EXPECT_FLOAT_EQ(gFreezeFade, 1.0f);
}

TEST_F(FrameFxTest, LetterboxBars)
{
    // Half the amount is an eighth of a turn, with a sine of 0.7071; 452 is 0.125 of 3616.
    EXPECT_EQ(FrameFx_LetterboxHeight(0.5f, 0.125f, 0), static_cast<int32_t>(452 * 0.7071f));
    EXPECT_EQ(FrameFx_LetterboxHeight(1.0f, 0.125f, 0), 452);
    // The wide form turns 0.125 into (0.5 - 0.5) / 3, which is 0, so the floor decides and the
    // height is 72.
    EXPECT_EQ(FrameFx_LetterboxHeight(1.0f, 0.125f, 1), static_cast<int32_t>(0.02f * 3616)) << "wide: at least 0.02";
    EXPECT_EQ(FrameFx_LetterboxHeight(0.0f, 0.125f, 0), 0);

    Game_FrameTime = 0.1f;
    gLetterboxAmount = 0.0f;
    FrameFx_UpdateLetterbox(1);
    EXPECT_FLOAT_EQ(gLetterboxAmount, 0.2f);
    // Ten more steps of 0.2 would pass 1.0, so the exact comparison checks that the approach stops
    // on its target.
    for (int32_t i = 0; i < 10; ++i)
        FrameFx_UpdateLetterbox(1);
    EXPECT_EQ(gLetterboxAmount, 1.0f);
    FrameFx_UpdateLetterbox(0);
    EXPECT_FLOAT_EQ(gLetterboxAmount, 0.8f);
}

TEST_F(FrameFxTest, SuperWideCutscenesTakeTheTallerBars)
{
    LevelCutscene plain, wide;
    wide.flags |= kCutsceneSuperWidescreen;
    LevelCutscene* one[] = {&wide};
    // The super-wide one comes first in the longer list, so a fallback that took the first entry
    // without checking the count would fail the case of two cutscenes.
    LevelCutscene* two[] = {&wide, &plain};
    LevelCutsceneSet onlyWide, both;
    onlyWide.objects = one;
    onlyWide.count = 1;
    both.objects = two;
    both.count = 2;
    // In the second case the list alone would give the taller bars, which shows that a running
    // cutscene overrides it.
    struct Case {
        const char* what;
        const LevelCutscene* running;
        const LevelCutsceneSet* list;
        float fraction;
    } cases[] = {
        {"a super-wide cutscene runs", &wide, &both, 0.21631205f},
        {"a plain one runs", &plain, &onlyWide, 0.125f},
        {"none runs, the level's only cutscene is super wide", nullptr, &onlyWide, 0.21631205f},
        {"none runs, two cutscenes", nullptr, &both, 0.125f},
        {"no cutscenes at all", nullptr, nullptr, 0.125f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FrameFx_LetterboxFraction(c.running, c.list), c.fraction) << c.what;
}

TEST_F(FrameFxTest, BackdropObjectsGlowWithThreeCopiesAside)
{
    // The fixture does not cover the backdrop or its hook, so they are kept here and put back at
    // the end.
    const FrameFxBackdrop savedBackdrop = gBackdrop;
    void (*const savedHook)(float*) = gBackdropOpacityHook;
    // One object of the level scene at (2, 3, 4), and a handle to no object; the draws are read
    // back from the engine's display list.
    gizmo_test::LitDrawScene scene;
    KuboSpecial* piece = scene.Piece();
    RySpecial& placed = *gizmo_test::LitDrawScene::EngineOf(piece);
    // Row 3 holds the translation, the same floats that the draw reaches as elements 12 to 14 of
    // the flat matrix.
    placed.matrix.m[3][0] = 2.0f, placed.matrix.m[3][1] = 3.0f, placed.matrix.m[3][2] = 4.0f;
    // This handle names a scene but no object and so yields no matrix. Entries 0 and 3 of the
    // backdrop stay null, which tests the other way an entry is skipped.
    const RyHSpecial withoutMatrix{scene.Scene(), nullptr};
    gBackdropOpacityHook = [](float* opacity) { *opacity *= 0.5f; };
    gBackdrop = FrameFxBackdrop{};
    gBackdrop.objects[1] = &piece->object->drawn.special;
    gBackdrop.objects[2] = &withoutMatrix;

    FrameFx_DrawBackdropObjects(0.8f, 0);
    std::vector<gizmo_test::LitDraw> draws = scene.Draws();
    // One draw in place and three aside, all from the single object that has a matrix.
    ASSERT_EQ(draws.size(), 4u) << "an object without a matrix is left out";
    EXPECT_EQ(draws[0].at[0], 2.0f);
    EXPECT_FLOAT_EQ(draws[0].opacity, 0.4f) << "through the opacity hook";
    // The start angle is random, but three equal offsets a third of a turn apart add up to zero
    // whatever it is, so the sums can be checked without knowing it.
    float sumX = 0.0f, sumZ = 0.0f;
    for (size_t i = 1; i < 4; ++i) {
        const float dx = draws[i].at[0] - 2.0f, dz = draws[i].at[2] - 4.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 0.01f, 1e-5f) << "0.01 aside";
        EXPECT_EQ(draws[i].at[1], 3.0f) << "in the horizontal plane";
        EXPECT_FLOAT_EQ(draws[i].opacity, 0.4f);
        sumX += dx;
        sumZ += dz;
    }
    EXPECT_NEAR(sumX, 0.0f, 1e-5f) << "a third of a turn apart";
    EXPECT_NEAR(sumZ, 0.0f, 1e-5f);
    // Drops the draws of the first call, so that the count of four below belongs to the second
    // call alone.
    scene.Clear();
    FrameFx_DrawBackdropObjects(0.8f, 1);
    draws = scene.Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_FLOAT_EQ(draws[0].opacity, 0.8f) << "the hook skipped when told";
    gBackdrop = savedBackdrop;
    gBackdropOpacityHook = savedHook;
}

// The level scene's objects by name, hidden for the world draw and drawn after it.
TEST_F(FrameFxTest, FogExclusionsAreTheLevelsNamedObjectsUpToSixtyFour)
{
    std::vector<std::string> names;
    // Indexes 3, 13 and so on up to 63 become Tree, seven of the 70, which leaves 63 matches.
    for (int32_t i = 0; i < 70; ++i)
        names.push_back(i % 10 == 3 ? "Tree" : "FOGEXCLUSION");
    std::vector<RySpecial> specials(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        specials[i].namePtr = names[i].c_str();
        specials[i].flags = RY_SPECIAL_SHOWN;
    }
    RySceneDisplay display{};
    display.specialCount = uint32_t(specials.size());
    // The display record holds a bare pointer into the vector, so specials must not grow after
    // this; only names does.
    display.specials = specials.data();
    RyGScene scene;
    scene.displayRecord = &display;
    WorldInfo world;
    world.levelScene = &scene;

    FrameFx_FindFogExclusions(&world, "fogexclusion");
    EXPECT_EQ(FrameFx_FogExclusionCount(), 63) << "63 of the 70 carry the name, any case";
    names.push_back("FOGEXCLUSION");
    // Indexes 3, 13 and 23 are renamed, so 66 of the 70 objects match and the limit of 64 comes
    // into play.
    for (int32_t i = 0; i < 3; ++i)
        names[size_t(10 * i + 3)] = "FOGEXCLUSION";
    // The push_back may have moved the strings, and the renaming changed some of them, so each
    // name pointer is taken afresh.
    for (size_t i = 0; i < specials.size(); ++i)
        specials[i].namePtr = names[i].c_str();
    FrameFx_FindFogExclusions(&world, "FOGEXCLUSION");
    EXPECT_EQ(FrameFx_FogExclusionCount(), kFogExclusions) << "no more than 64";
    EXPECT_EQ(FrameFx_FogExclusion(kFogExclusions), nullptr);

    FrameFx_HideFogExclusions(&world);
    EXPECT_EQ(RySpecialIsShown(FrameFx_FogExclusion(0)), 0u) << "hidden for the world draw";
    // The draw hook is a plain function pointer, which only a lambda without captures converts to,
    // so the counter is static. It is set to 0 separately because a static keeps its value if the
    // test is repeated in one run.
    static int32_t drawn;
    drawn = 0;
    auto* const savedDraw = gFogExclusionDraw;
    gFogExclusionDraw = [](const RyHSpecial*, const float*) { ++drawn; };
    FrameFx_DrawFogExclusions(&world);
    gFogExclusionDraw = savedDraw;
    EXPECT_EQ(drawn, kFogExclusions);
    EXPECT_NE(RySpecialIsShown(FrameFx_FogExclusion(5)), 0u);

    FrameFx_ForgetFogExclusions();
    EXPECT_EQ(FrameFx_FogExclusionCount(), 0);
    FrameFx_FindFogExclusions(nullptr, "FOGEXCLUSION");
    EXPECT_EQ(FrameFx_FogExclusionCount(), 0);
}

TEST_F(FrameFxTest, HeldDirectionsRepeat)
{
    constexpr uint32_t kDown = 2, kUp = 1;
    Game_FrameTime = 0.05f;
    // Frame 0 is the press; then held.
    std::vector<int32_t> reported;
    // Only frame 0 carries the pressed bit. From frame 1 on the timer loses 0.05 a frame, so 0.4
    // runs out at frame 8 and each 0.1 after that at every second frame.
    for (int32_t frame = 0; frame < 20; ++frame) {
        const uint32_t out = MenuPad_ReadRepeat(frame == 0 ? kDown : 0, kDown, 0, 0.4f, 0.1f);
        EXPECT_EQ(out & (kDown << 4), kDown << 4) << "held";
        if (out & kDown)
            reported.push_back(frame);
    }
    // Pressed at 0, again 0.4 s later (frame 8), then every 0.1 s.
    EXPECT_EQ(reported, (std::vector<int32_t>{0, 8, 10, 12, 14, 16, 18}));

    // Up and down together cancel.
    for (int32_t frame = 0; frame < 12; ++frame)
        EXPECT_EQ(MenuPad_ReadRepeat(frame == 0 ? kUp | kDown : 0, kUp | kDown, 1, 0.4f, 0.1f) & 0xFF, 0u);
    // Buttons land in bits 8-15; a bad player reads nothing.
    EXPECT_EQ(MenuPad_ReadRepeat(0x10, 0x10, 2, 0.4f, 0.1f), 0x1100u);
    // Player 4 is the first index past the four repeat states.
    EXPECT_EQ(MenuPad_ReadRepeat(kDown, kDown, 4, 0.4f, 0.1f), 0u);
}

TEST_F(FrameFxTest, CursorClamp)
{
    // The two coordinates lie beyond opposite ends, so both limits are tested at once.
    float position[2] = {0.9f, -1.2f}, velocity[2] = {3.0f, 4.0f};
    ScreenCursor_ClampToSafeArea(position, velocity);
    EXPECT_EQ(position[0], 0.85f);
    EXPECT_EQ(position[1], -0.85f);
    EXPECT_EQ(velocity[0], 0.0f);
    EXPECT_EQ(velocity[1], 0.0f);
    // Only the second coordinate is outside, which shows that each axis is judged by itself.
    float inside[2] = {0.2f, -0.9f}, v2[2] = {1.0f, 1.0f};
    ScreenCursor_ClampToSafeArea(inside, v2);
    EXPECT_EQ(inside[0], 0.2f);
    EXPECT_EQ(v2[0], 1.0f) << "an unclamped coordinate keeps its velocity";
    EXPECT_EQ(v2[1], 0.0f);
    ScreenCursor_ClampToSafeArea(inside, nullptr);
    // There is nothing to compare afterwards; the call passes by returning before it reads the
    // null position.
    ScreenCursor_ClampToSafeArea(nullptr, nullptr);
}

TEST_F(FrameFxTest, FogColoursRestAtZeroAndWait)
{
    Game_FrameTime = 1.0f / 60.0f;
    // After the reset the current colours equal the targets and the wait is 0, so this call does
    // nothing but draw a new wait.
    FrameFx_AnimateFogColours(0);
    EXPECT_GE(gFogColours.wait, 2.5f);
    EXPECT_LT(gFogColours.wait, 5.0f);
    for (float c : gFogColours.current)
        EXPECT_EQ(c, 0.0f);

    // A target is approached at 10 per second, then the wait runs and the
    // targets return to 0.
    gFogColours.wait = 0.0f;
    gFogColours.target[0] = 1.0f;
    // Needs the wait at 0, as set above; with time left the call would only count it down and move
    // no colour.
    FrameFx_AnimateFogColours(0);
    EXPECT_FLOAT_EQ(gFogColours.current[0], 10.0f / 60.0f);
    // A frame is about 0.0167, more than the 0.01 left, so a single call ends the wait and returns
    // the targets to 0.
    gFogColours.wait = 0.01f;
    FrameFx_AnimateFogColours(1);
    EXPECT_EQ(gFogColours.target[0], 0.0f);
    // The first channel still holds 10/60 from the earlier step, so the zero read below comes from
    // the override.
    gFogColours.override = 1;
    FrameFx_AnimateFogColours(0);
    EXPECT_EQ(gFogColours.current[0], 0.0f);
}

} // namespace

namespace {

// One row of the freeze table: the world and still state to set up, and the show flag the decision
// must leave.
struct FreezeCase {
    const char* name;
    int32_t special; // 0 a plain level, 1 the titles level, 2 the status screen's level
    // Here status is a status screen mode number; the others are yes or no, and a oneView of 0
    // splits the views.
    int32_t area1, level24, status, oneView;
    float fade;
    int32_t forceClear;
    int32_t shown;
};

} // namespace

// The decision over a real world: its level (plain, titles or the status screen's), its area's and level's
// flags and the status screen's mode.
TEST_F(FrameFxTest, TheFreezeDecisionTakesTheFirstMatch)
{
    // Several rows set a rule that fires beside a near miss, such as level flag 24 with and
    // without the area flag. The last row meets several freezing rules at once, so its 0 can come
    // only from force-clear.
    static const FreezeCase kCases[] = {
        {"second special level in an area with flag 1", 2, 1, 0, 0, 1, 1.0f, 0, 1},
        {"second special level with the status screen up", 2, 0, 0, 3, 1, 1.0f, 0, 1},
        {"second special level otherwise, in one view", 2, 0, 0, 0, 1, 1.0f, 0, 0},
        {"the titles level in one view", 1, 1, 0, 3, 1, 1.0f, 0, 0},
        {"level flag 24 in an area with flag 1", 0, 1, 1, 0, 1, 1.0f, 0, 1},
        {"level flag 24 alone, in one view", 0, 0, 1, 0, 1, 1.0f, 0, 0},
        {"a fade half way", 0, 0, 0, 0, 1, 0.5f, 0, 1},
        {"one view: no menu frames are counted", 0, 0, 0, 0, 1, 1.0f, 0, 0},
        {"split views: no veto is installed", 0, 0, 0, 0, 0, 1.0f, 0, 1},
        {"force-clear wins over every rule", 2, 1, 1, 1, 0, 0.5f, 1, 0},
    };
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord* const savedTitles = gTitlesLevel;
    LevelRecord* const savedStatus = gStatusLevel;
    const int32_t savedMode = StatusScreen_GetMode();
    LevelRecord plain, titles, status;
    AreaRecord area;
    WorldInfo world;
    world.area = &area;
    // The world, area and level records are locals, so the global pointers must be put back before
    // the test returns or they would be left dangling.
    gCurrentWorld = &world;
    gTitlesLevel = &titles;
    gStatusLevel = &status;
    for (const FreezeCase& c : kCases) {
        LevelRecord* levels[3] = {&plain, &titles, &status};
        world.level = levels[c.special];
        // Written on every pass because the rows share these records and flags would otherwise
        // carry over from one to the next.
        world.level->flags = c.level24 ? 1u << 24 : 0u;
        area.flags = c.area1 ? 0x2u : 0u;
        StatusScreen_SetMode(c.status);
        Split(c.oneView == 0);
        WorldFadeLevel = c.fade;
        gStillScreen.forceClear = static_cast<uint8_t>(c.forceClear);
        gStillScreen.show = c.shown ? 0 : 1; // the decision always writes it
        FrameFx_UpdateFreeze();
        EXPECT_EQ(gStillScreen.show, c.shown) << c.name;
    }
    StatusScreen_SetMode(savedMode);
    gStatusLevel = savedStatus;
    gTitlesLevel = savedTitles;
    gCurrentWorld = savedWorld;
}

TEST_F(FrameFxTest, OverlayMaterialAttributes)
{
    // The fields the render core reads: bits 22, 23, 26, 12, one in 16-17 and
    // 18-19, two in 24-25 and the four-bit field.
    EXPECT_EQ(FrameFx_OverlayAttributes(0), 0x06C51000u);
    EXPECT_EQ(FrameFx_OverlayAttributes(3), 0x06C51300u);
    // Bit 4 of 0x13 is cut off by the four-bit mask, so the word equals the one for 3 and does not
    // spill into bit 12.
    EXPECT_EQ(FrameFx_OverlayAttributes(0x13), 0x06C51300u);
}
