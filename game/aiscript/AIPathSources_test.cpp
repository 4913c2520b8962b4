/*
 * Checks which path sources hold and when the controllers bound to them open. Some tests pass a
 * kind number, an object pointer, a sub-index and option bits straight to AIGame_PathSourceTest.
 * Others call AIGame_InstallPathSources first and then ask AIPathController_Decide, which reaches
 * the same sources through gAIPathTargetHooks and adds the controller's frame range. The timer,
 * the hooks and the current world are globals shared by the whole test program, so whatever a test
 * changes has to be put back before the next one runs.
 */
#include "game/aiscript/AIPathSources.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/levels/GameWorld.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "gameapi/ai/AIPathControl.h"
#include "gameapi/cutscene/CutScenePlayer.h"

namespace {

// Puts gAIPathTimer back around each test of this fixture. The target hooks and the current world
// are not covered here, so a test that changes those restores them itself.
class AIPathSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTimer = gAIPathTimer;
    }
    void TearDown() override
    {
        gAIPathTimer = savedTimer;
    }
    AIPathTimer savedTimer;
};

// A gizmo whose output 2 is on.
class OutputGizmo : public GizmoBase {
public:
    // The comparison turns into 1 or 0, so index 2 reads as on and index 1 as off.
    uint32_t GetOutput(int32_t index, int32_t) override { return index == 2; }
};

// Kinds that read no state word: never holds, a blow-up and an unknown kind
// always hold; a missing lift or magic does not hold.
TEST_F(AIPathSourcesTest, TheKindsWithoutAStateWord)
{
    GizmoBuildIt any;
    // State 2 is the value that makes kind 2 hold further down. Kind 12 still answers 0 with it,
    // which shows that the state is not consulted.
    any.state = 2;
    const struct {
        int32_t kind;
        int32_t holds;
    } cases[] = {{12, 0}, {4, 1}, {99, 1}};
    for (const auto& k : cases)
        EXPECT_EQ(AIGame_PathSourceTest(k.kind, &any, -1, 0), k.holds) << k.kind;
    EXPECT_EQ(AIGame_PathSourceTest(13, nullptr, -1, 0), 0) << "a missing lift";
    EXPECT_EQ(AIGame_PathSourceTest(7, nullptr, -1, 0), 0) << "a missing magic";
}

TEST_F(AIPathSourcesTest, SpecialsAndGizmos)
{
    EXPECT_EQ(AIGame_PathSourceTest(0, nullptr, -1, 1), 1) << "no source holds";
    // The address of a plain int is enough here: it only has to be a source that is not null.
    int special = 0;
    EXPECT_EQ(AIGame_PathSourceTest(0, &special, -1, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(0, &special, -1, 1), 0) << "option bit 0 needs the attached test";
    EXPECT_FLOAT_EQ(AIGame_PathSourceFrameCount(0, nullptr), 1.0f);

    OutputGizmo gizmo;
    // A missing gizmo holds even with sub-index 2, unlike the missing lift and magic above, which
    // do not.
    EXPECT_EQ(AIGame_PathSourceTest(3, nullptr, 2, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(3, &gizmo, -1, 0), 1) << "a negative sub-index has no test";
    EXPECT_EQ(AIGame_PathSourceTest(3, &gizmo, 2, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(3, &gizmo, 1, 0), 0);

    // Two different values, so that a mix-up of the current frame and the length would show.
    gAIPathTimer = {12.5f, 40.0f};
    EXPECT_FLOAT_EQ(AIGame_PathSourceFrame(5, nullptr), 12.5f);
    EXPECT_FLOAT_EQ(AIGame_PathSourceFrameCount(5, nullptr), 40.0f);
}

// Kind 9 names one of the level's zip-up points; the route is open while
// both of its usable bits are set.
TEST_F(AIPathSourcesTest, AZipUpPointOpensItsRouteWhileUsable)
{
    ry::test::KeptGlobals keep;
    WorldInfo world;
    ZipUpPoint points[2];
    std::snprintf(points[0].name, sizeof points[0].name, "%s", "roof_a");
    // The mixed case matters: the lookups below spell this name in capitals and in small letters,
    // and both must find the same point.
    std::snprintf(points[1].name, sizeof points[1].name, "%s", "Roof_B");
    world.zipUpPoints = points;
    world.zipUpPointCount = 2;
    keep(gCurrentWorld, &world);
    EXPECT_EQ(AIGame_PathSourceFind(9, "ROOF_B"), &points[1]);
    EXPECT_EQ(AIGame_PathSourceFind(9, "roof"), nullptr) << "the whole name";
    EXPECT_EQ(AIGame_PathSourceFind(9, nullptr), nullptr);

    AIPathTargetHooks saved = gAIPathTargetHooks;
    AIGame_InstallPathSources();
    AIPathController route;
    route.kind = 9;
    // The target is the address of points[1], so a flag written to that element in the loop is
    // seen by the next decision without binding the route again.
    route.target = AIGame_PathSourceFind(9, "roof_b");
    const struct {
        // The two bits are 0x40 and 0x80, and either one alone keeps the route closed. 0x1C0 is
        // 0xC0 with 0x100 added and shows that further bits do not matter.
        uint32_t flags;
        bool open;
    } cases[] = {{0, false}, {0x40, false}, {0x80, false}, {0xC0, true}, {0x1C0, true}};
    for (const auto& k : cases) {
        points[1].flags = k.flags;
        EXPECT_EQ(AIPathController_Decide(&route), k.open) << std::hex << k.flags;
    }
    // A failed EXPECT carries on, so this line is still reached. An ASSERT added above it would
    // return early and leave the installed hooks to the following tests.
    gAIPathTargetHooks = saved;
}

// On the AI system's own controllers, with a timer source of 100 frames.
TEST_F(AIPathSourcesTest, ControllersFollowTheirSources)
{
    AIPathTargetHooks saved = gAIPathTargetHooks;
    AIGame_InstallPathSources();
    AIPathController special;
    special.kind = 0;
    EXPECT_TRUE(AIPathController_Decide(&special)) << "kind 0 without a range holds";

    AIPathController timer;
    timer.kind = 5;
    gAIPathTimer = {0.0f, 100.0f};
    AIPathController_SetFrameRange(&timer, 66, 90);
    const struct {
        // The fraction of the time is dropped before the range is tested: 65.9 counts as frame 65
        // and is outside, 90.9 counts as frame 90, the last one inside, and 91.0 is past the end.
        float time;
        bool holds;
    } cases[] = {{65.9f, false}, {66.0f, true}, {90.9f, true}, {91.0f, false}, {100.0f, false}, {0.5f, false}};
    for (const auto& k : cases) {
        gAIPathTimer.current = k.time;
        EXPECT_EQ(AIPathController_Decide(&timer), k.holds) << k.time;
    }
    // With the range moved to frame 1 alone, time 0.5 can pass just by being raised to 1; cut down
    // to frame 0 it would miss.
    AIPathController_SetFrameRange(&timer, 1, 1);
    gAIPathTimer.current = 0.5f;
    EXPECT_TRUE(AIPathController_Decide(&timer)) << "a time below 1 tests frame 1";

    AIPathController never, always;
    never.kind = 12;
    always.kind = 4;
    EXPECT_FALSE(AIPathController_Decide(&never));
    EXPECT_TRUE(AIPathController_Decide(&always));
    gAIPathTargetHooks = saved;
}

// A gizmo halfway through its 40 frames.
class AnimatedGizmo : public GizmoBase {
public:
    // Public and changeable, so a test can move the clock between two decisions on the same
    // controller.
    float frame = 20.0f;
    float GetAnimFrameCount() override { return 40.0f; }
    float GetAnimTime() override { return frame; }
};

// A gizmo's and a cut-scene's frame windows follow their own clocks.
TEST_F(AIPathSourcesTest, GizmoAndCutsceneWindowsFollowTheirFrames)
{
    AIPathTargetHooks saved = gAIPathTargetHooks;
    AIGame_InstallPathSources();
    AnimatedGizmo gizmo;
    AIPathController byGizmo;
    byGizmo.kind = 3;
    byGizmo.target = &gizmo;
    // A negative sub-index leaves out the output test, so the frame window alone decides.
    byGizmo.index = -1;
    // With -1 as the end, frame 35 of 40 still lies inside the window that starts at 30.
    AIPathController_SetFrameRange(&byGizmo, 30, -1);
    EXPECT_FALSE(AIPathController_Decide(&byGizmo)) << "frame 20 is before the window";
    gizmo.frame = 35.0f;
    EXPECT_TRUE(AIPathController_Decide(&byGizmo));

    // The window is 50 to 60 of 100 frames; times 10, 55 and 61 fall before, inside and after it.
    CutScenePlayer scene{};
    scene.frames = 100.0f;
    scene.time = 10.0f;
    AIPathController byScene;
    byScene.kind = 1;
    byScene.target = &scene;
    AIPathController_SetFrameRange(&byScene, 50, 60);
    EXPECT_FALSE(AIPathController_Decide(&byScene));
    scene.time = 55.0f;
    EXPECT_TRUE(AIPathController_Decide(&byScene));
    scene.time = 61.0f;
    EXPECT_FALSE(AIPathController_Decide(&byScene));
    gAIPathTargetHooks = saved;
}

// The level's own objects decide the state kinds: a built pile, a lift at the
// top, a flow box that is true, both grapple bits, a dug spot and a finished magic.
TEST_F(AIPathSourcesTest, TheStateKindsReadTheirGizmosOwnFields)
{
    GizmoBuildIt pile;
    GizmoLift lift;
    FLOWBOX box;
    GizmoGrapple grapple;
    GizmoDig spot;
    GizmoMagic magic;
    // Freshly built objects come first: none of the six kinds may hold until its field is set, so
    // the second round proves that the field made the difference.
    EXPECT_EQ(AIGame_PathSourceTest(2, &pile, -1, 0), 0);
    EXPECT_EQ(AIGame_PathSourceTest(13, &lift, -1, 0), 0);
    EXPECT_EQ(AIGame_PathSourceTest(6, &box, -1, 0), 0);
    EXPECT_EQ(AIGame_PathSourceTest(10, &grapple, -1, 0), 0);
    EXPECT_EQ(AIGame_PathSourceTest(11, &spot, -1, 0), 0);
    EXPECT_EQ(AIGame_PathSourceTest(7, &magic, -1, 0), 0);
    pile.state = 2;
    lift.state = kLiftTop;
    box.flags = 0x2;
    // 0x30000 is bits 16 and 17 together. The later value 0x10000 leaves just bit 16, and the
    // grapple no longer holds.
    grapple.grappleFlags = 0x30000;
    spot.digState = 0x80;
    magic.magicState |= kMagicFinished;
    EXPECT_EQ(AIGame_PathSourceTest(2, &pile, -1, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(13, &lift, -1, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(6, &box, -1, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(10, &grapple, -1, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(11, &spot, -1, 0), 1);
    EXPECT_EQ(AIGame_PathSourceTest(7, &magic, -1, 0), 1);
    grapple.grappleFlags = 0x10000;
    EXPECT_EQ(AIGame_PathSourceTest(10, &grapple, -1, 0), 0) << "both bits";
    WorldInfo* kept = gCurrentWorld;
    gCurrentWorld = nullptr;
    EXPECT_EQ(AIGame_PathSourceFind(3, "door"), nullptr) << "no level, no source";
    gCurrentWorld = kept;
}

} // namespace
