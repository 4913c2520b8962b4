/*
 * Drives the spline-following command frame by frame on a hand-built manager, system, character
 * and script instance, and reads back the state it kept through AIScript_SplineWalkOf. A call with
 * first set parses the words and takes the character's place as the target; calls with first 0
 * then advance the walk by the global frame time. The fixture owns one spline, held in the
 * manager's list, and replaces global hooks that TearDown puts back. Further cases call the target
 * scatter, the flag refresh and the view test directly, the last on a two-player view fixture.
 */
#include "gameapi/ai/AIScriptSplines.h"
#include "gameapi/splitview/TwoPlayerSplitTestSupport_test.h"

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/scene/WanderSpline.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The heading reported for the character. At 0 it faces +z, so points with a larger z count as
// ahead and the others as behind.
uint16_t gYaw = 0;
uint16_t Yaw(AICreature*) { return gYaw; }

class SplineWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gAICharacterAccess;
        // Only the yaw accessor is replaced; the others keep what was installed before.
        gAICharacterAccess.yaw = Yaw;
        gYaw = 0;
        creature_.scriptInstance = &instance_;
        instance_.character = &creature_;
        system_.levelData = &manager_;
        // No name is set here, yet both "wander" and "WANDER" find this spline in the tests below.
        spline_ = new AISpline(-1);
        manager_.splines.Append(spline_);
    }
    void TearDown() override
    {
        gAICharacterAccess = saved_;
        AIHook_SplinePointFlags = nullptr;
        gAIScriptFrameTime = 0.0f;
        // Each spline leaves the list before it is deleted, so First() cannot return freed memory
        // on the next pass.
        while (AISpline* s = manager_.splines.First()) {
            manager_.splines.Unlink(s);
            delete s;
        }
    }
    // A point of radius 0: its picked target is its own position.
    AISplinePoint* Point(float x, float z, float radius = 0.0f)
    {
        auto* p = new AISplinePoint();
        p->owner = spline_;
        p->position[0] = x;
        p->position[2] = z;
        p->radius = radius;
        // Append order is the point's index, the number that currentPoint reports, so the order of
        // Point() calls matters in each test.
        spline_->points.Append(p);
        return p;
    }
    // With first set, the words become the line's text and the instance starts as on a new line.
    // With first 0 the words argument is ignored and the line set last is passed again, as on a
    // later frame.
    int32_t Call(std::initializer_list<const char*> words, int32_t first, float dt = 0.1f)
    {
        if (first) {
            words_.assign(words.begin(), words.end());
            // The command takes mutable char pointers, so these point into words_. They are
            // rebuilt after every assign, which may move or overwrite the text.
            ptrs_.clear();
            for (std::string& w : words_)
                ptrs_.push_back(w.data());
            // A new line must not inherit the settings of the one before, such as a range of 12,
            // so the per-line scratch members are zeroed.
            instance_.scratchBytes[0] = instance_.scratchBytes[1] = 0;
            instance_.scratch[0] = 0;
            instance_.lineObject = nullptr;
            instance_.lineWord = 0;
            instance_.scratchValue = 0;
            for (float& v : instance_.scratchValues)
                v = 0.0f;
        }
        // The time step reaches the command through this global, not through an argument.
        gAIScriptFrameTime = dt;
        return AIAction_FollowSpline(&system_, &instance_, &creature_, ptrs_.data(), int32_t(ptrs_.size()), first);
    }
    void Place(float x, float z)
    {
        creature_.position[0] = x;
        creature_.position[2] = z;
    }

    AICharacterAccess saved_;
    AIManager manager_;
    AISystem system_{};
    AICreature creature_{};
    AIScriptInstance instance_{};
    AISpline* spline_ = nullptr;
    std::vector<std::string> words_;
    std::vector<char*> ptrs_;
};

TEST_F(SplineWalk, TheFirstCallReadsItsWordsAndStartsAtTheCharacter)
{
    Place(1.0f, 2.0f);
    EXPECT_EQ(Call({"wander"}, 1), 0);
    AISplineWalk w = AIScript_SplineWalkOf(&instance_);
    EXPECT_EQ(w.spline, spline_); // a bare word names the spline
    // The default angle when no word gives one: 35 x 256 = 8960 of the 65536 units in a turn,
    // about 49 degrees each way.
    EXPECT_EQ(w.randomAngle, 35);
    EXPECT_TRUE(w.randomise);
    EXPECT_FALSE(w.useObstructed);
    EXPECT_EQ(w.currentPoint, 255);
    EXPECT_EQ(w.cooldown, 0);
    EXPECT_FLOAT_EQ(w.target[0], 1.0f);
    EXPECT_FLOAT_EQ(w.target[2], 2.0f);

    // The angle word is in degrees: 10 / 360 x 65536 is 1820 units, and 1820 / 256 truncates to 7.
    // Values outside the byte's range are held at its ends, so 400 gives 128, -5 gives 0 and a
    // stayonscreen of 300 gives 255.
    struct Case {
        const char* word;
        uint8_t angle, stay, range, close;
    } cases[] = {
        {"randomangle=400", 128, 0, 0, 0}, // half a turn each way at most
        {"randomangle=10", 7, 0, 0, 0},
        {"randomangle=-5", 0, 0, 0, 0},
        {"stayonscreen=300", 35, 255, 0, 0},
        {"closerange=5", 35, 0, 0, 5}, // tested before "range"
        {"range=12", 35, 0, 12, 0},
    };
    for (const Case& c : cases) {
        Call({"spline=WANDER", c.word}, 1);
        w = AIScript_SplineWalkOf(&instance_);
        EXPECT_EQ(w.spline, spline_) << c.word;
        EXPECT_EQ(w.randomAngle, c.angle) << c.word;
        EXPECT_EQ(w.stayOnScreen, c.stay) << c.word;
        EXPECT_EQ(w.range, c.range) << c.word;
        EXPECT_EQ(w.closeRange, c.close) << c.word;
    }
    Call({"useobstructedflag", "norandom", "GetSplineFromLocator", "wander"}, 1);
    w = AIScript_SplineWalkOf(&instance_);
    EXPECT_TRUE(w.useObstructed);
    EXPECT_FALSE(w.randomise);
    EXPECT_EQ(w.spline, spline_);
    // A later ignoreobstructedflag undoes the earlier word.
    Call({"useobstructedflag", "ignoreobstructedflag", "wander"}, 1);
    EXPECT_FALSE(AIScript_SplineWalkOf(&instance_).useObstructed);
}

TEST_F(SplineWalk, WithoutASplineTheLineEndsOnTheNextFrameAndWithoutDataNothingRuns)
{
    // A missing spline is not reported by the first call; the following one returns 1 and ends the
    // line.
    EXPECT_EQ(Call({"nosuchspline"}, 1), 0);
    EXPECT_EQ(Call({}, 0), 1);
    // Null level data differs from a missing spline: both calls return 0, so the line does not
    // finish.
    system_.levelData = nullptr;
    EXPECT_EQ(Call({"wander"}, 1), 0);
    EXPECT_EQ(Call({}, 0), 0);
}

TEST_F(SplineWalk, ItPicksTheNearPointAheadThenTheNextOnceThere)
{
    Point(0.0f, 0.1f);  // within the close range: never picked from here
    Point(0.0f, 5.0f);  // ahead: score 5
    Point(0.0f, -3.0f); // behind: 3 x 7 = 21
    // Bits 21 to 24 are filled beforehand so that the check below can show they are cleared when a
    // point is picked.
    creature_.aiFlags = 0xFu << 21;
    // An angle of 0 takes chance out of the pick. No closerange is given, so 0.15 applies and the
    // point 0.1 away is too near.
    Call({"wander", "randomangle=0"}, 1);
    EXPECT_EQ(Call({}, 0), 0); // the target is the character's own place: a new point
    AISplineWalk w = AIScript_SplineWalkOf(&instance_);
    EXPECT_EQ(w.currentPoint, 1);
    EXPECT_FLOAT_EQ(w.target[2], 5.0f);
    EXPECT_FLOAT_EQ(w.pointTimer, 6.0f);
    EXPECT_EQ(w.cooldown, 64);
    EXPECT_EQ(creature_.aiFlags & (0xFu << 21), 0u);
    EXPECT_EQ(creature_.aiFlags & 0xFu, 1u);
    EXPECT_FLOAT_EQ(creature_.goalPoint[2], 5.0f);
    EXPECT_FLOAT_EQ(creature_.goalRadius, 0.02f);

    // On the way: the point stays, the timer and the cooldown run down.
    Place(0.0f, 2.0f);
    Call({}, 0, 0.1f);
    w = AIScript_SplineWalkOf(&instance_);
    EXPECT_EQ(w.currentPoint, 1);
    EXPECT_NEAR(w.pointTimer, 5.9f, 1e-5f);
    // A frame of 0.1 takes 25 off the cooldown, leaving 39. The next, of 0.001, still takes 1 and
    // leaves 38, so very short frames cannot stall it.
    EXPECT_EQ(w.cooldown, 64 - 25);
    Call({}, 0, 0.001f); // at least one step
    EXPECT_EQ(AIScript_SplineWalkOf(&instance_).cooldown, 64 - 26);

    // There: the current point is left out; the one behind the first is nearer.
    Place(0.0f, 5.0f);
    // Both remaining points now lie behind: the first scores 4.9 x 7 = 34.3, the third 8 x 7 = 56,
    // so index 0 wins.
    Call({}, 0);
    w = AIScript_SplineWalkOf(&instance_);
    EXPECT_EQ(w.currentPoint, 0);
    EXPECT_FLOAT_EQ(w.target[2], 0.1f);
}

TEST_F(SplineWalk, AnObstructedPointCostsTenTimesWhenTheFlagIsUsed)
{
    Point(0.0f, 5.0f)->flags = 1 | 2; // ahead, but obstructed: 50
    Point(0.0f, -3.0f);               // behind: 21
    Call({"wander", "randomangle=0", "useobstructedflag"}, 1);
    Call({}, 0);
    EXPECT_EQ(AIScript_SplineWalkOf(&instance_).currentPoint, 1);
    // Without the word the same obstructed bit costs nothing, and 5 beats 21.
    Call({"wander", "randomangle=0"}, 1);
    Call({}, 0);
    EXPECT_EQ(AIScript_SplineWalkOf(&instance_).currentPoint, 0);
}

TEST_F(SplineWalk, ASplineOfOnePointNeverYieldsAPoint)
{
    // About 4.1 from the character, so nearness is not what rules this point out. The goal stays
    // at the starting place.
    Point(0.0f, 5.0f);
    Place(1.0f, 1.0f);
    Call({"wander"}, 1);
    Call({}, 0, 7.0f); // the timer has run out too
    const AISplineWalk w = AIScript_SplineWalkOf(&instance_);
    EXPECT_EQ(w.currentPoint, 255);
    EXPECT_FLOAT_EQ(creature_.goalPoint[0], 1.0f);
    EXPECT_FLOAT_EQ(creature_.goalPoint[2], 1.0f);
}

TEST_F(SplineWalk, PointTargetsRepeatWithTheirSeedAndStayInTheRadius)
{
    AISplinePoint* p = Point(3.0f, 4.0f, 2.0f);
    bool differs = false;
    float first[3];
    // Seed 0 gives the point's centre, so differs becomes true only if some other seed lands away
    // from it.
    AISpline_PickPointTarget(p, first, 0, 0);
    for (int32_t seed = 0; seed < 50; ++seed) {
        float a[3], b[3];
        AISpline_PickPointTarget(p, a, 1, seed);
        AISpline_PickPointTarget(p, b, 1, seed);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[2], b[2]);
        EXPECT_LE(std::hypot(a[0] - 3.0f, a[2] - 4.0f), 2.0f + 1e-5f);
        differs |= a[0] != first[0];
    }
    EXPECT_TRUE(differs);
}

TEST_F(SplineWalk, ScatteredTargetsFollowTheirFormula)
{
    AISplinePoint* p = Point(3.0f, 4.0f, 2.0f);
    float at[3];
    // a 0, b 1: the fraction of the radius is 233 x 1.24367 mod 1.
    const int32_t a = 0, b = 1;
    EXPECT_EQ(AISplinePoint_ScatterPosition(p, at, &a, &b), at);
    // 233 x 1.24367 is about 289.775, which leaves 0.775 and a distance near 1.55. Only the
    // distance is compared, not the direction.
    const float fraction = RyFMod(233.0f * 1.24367f, 1.0f);
    EXPECT_NEAR(std::hypot(at[0] - p->position[0], at[2] - p->position[2]), 2.0f * fraction, 1e-4f);
    EXPECT_FLOAT_EQ(at[1], p->position[1]);
    // b 0 would divide by zero: the point itself.
    const int32_t zero = 0;
    AISplinePoint_ScatterPosition(p, at, &a, &zero);
    EXPECT_FLOAT_EQ(at[0], p->position[0]);
    EXPECT_FLOAT_EQ(at[2], p->position[2]);
    // Products past 32 bits wrap rather than overflow.
    const int32_t big = 0x7FFFFFFF;
    AISplinePoint_ScatterPosition(p, at, &big, &big);
    EXPECT_TRUE(std::isfinite(at[0]) && std::isfinite(at[2]));
    EXPECT_LE(std::hypot(at[0] - p->position[0], at[2] - p->position[2]), 2.0f + 1e-4f);
}

TEST_F(SplineWalk, PointFlagsAreRefreshedOnePointAFrameInTurn)
{
    AISplinePoint* a = Point(0.0f, 1.0f);
    AISplinePoint* b = Point(0.0f, 2.0f);
    AISplinePoint* c = Point(0.0f, 3.0f);
    // Static, so that the lambda needs no capture and converts to the plain function pointer of
    // the hook.
    static std::vector<const AISplinePoint*> seen;
    seen.clear();
    AIHook_SplinePointFlags = [](const AISplinePoint* p) {
        seen.push_back(p);
        return 2u;
    };
    // From the point checked last (the first at creation) on, wrapping.
    for (int k = 0; k < 4; ++k)
        AISpline_CheckNextPoint(spline_);
    EXPECT_EQ(seen, (std::vector<const AISplinePoint*>{b, c, a, b}));
    EXPECT_EQ(a->flags, 2u); // bit 0 cleared, bit 1 set
    // With the point check switched off nothing is visited.
    spline_->word3 = 0;
    AISpline_CheckNextPoint(spline_);
    EXPECT_EQ(seen.size(), 4u);
    spline_->word3 = 1;
    // An empty spline does nothing.
    AISpline empty(-1);
    AISpline_CheckNextPoint(&empty);
    EXPECT_EQ(seen.size(), 4u);
}

using SplinePointViews = SideBySideViews;

TEST_F(SplinePointViews, ASplinePointIsSeenOnScreenAndTakenByABrainNearIt)
{
    VirtualSplitScreen* savedScreen = Framework_GetSplitScreen();
    Framework_SetSplitScreen(s.get());
    AIManager manager;
    auto* spline = new AISpline(-1);
    // The brains are found from the point through its owner and this pointer.
    spline->data = &manager;
    AISplinePoint point;
    point.owner = spline;
    point.radius = 0.5f;
    point.position[0] = 500.0f;
    point.position[2] = 10.0f;
    EXPECT_EQ(AISpline_ViewFlags(&point), 1u) << "in the second player's view";
    Brain brain(nullptr);
    Brain_Register(&brain, &manager);
    // Elements 12 and 14 hold the x and z of the brain's position. At 0.6 from the point it is
    // inside the 0.75 sum; at 0.8 it is outside and bit 1 goes off.
    brain.matrix[12] = 500.0f;
    brain.matrix[14] = 10.6f; // within 0.5 + 0.05 + 0.2
    EXPECT_EQ(AISpline_ViewFlags(&point), 3u);
    brain.matrix[14] = 10.8f;
    EXPECT_EQ(AISpline_ViewFlags(&point), 1u);
    point.position[0] = 0.0f; // seen by no player's view
    EXPECT_EQ(AISpline_ViewFlags(&point), 0u);
    // The manager must not keep a pointer to a brain that is about to go out of scope.
    Brain_Unregister(&brain, &manager);
    spline->data = nullptr;
    delete spline;
    Framework_SetSplitScreen(savedScreen);
}

} // namespace
