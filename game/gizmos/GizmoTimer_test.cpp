/*
 * Checks timers and random gizmos through their create functions, managers and flow settings. The
 * fixture registers both types next to a test type, fixes the random seed and puts the changed
 * globals back afterwards. Time passes only when a test calls Frames, so the countdowns are exact.
 * The random tests take many draws and compare the counts with wide bounds.
 */
#include "game/gizmos/GizmoTimer.h"

#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using namespace gizmo_test;

// The row position is the type index: timers come second and get 1, which the first test checks.
// The null row ends the table.
constexpr GizmoTypeTableRow kTimerTypes[] = {
    {RegisterTestA, nullptr}, {GizTimer_Register, nullptr}, {GizRandom_Register, nullptr}, {nullptr, nullptr}};

class TimerTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTimerTypes; }
    void SetUp() override
    {
        // The type indices are saved before the base SetUp, because registration overwrites them.
        savedTimer_ = gGizmoTimerType;
        savedRandom_ = gGizmoRandomType;
        savedSeed_ = Game_GetRandomSeed();
        // A fixed seed makes the draws, and so the counted results, the same in each run.
        Game_SetRandomSeed(777);
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down first, while the type indices still belong to its gizmo system.
        GizmoFixture::TearDown();
        gGizmoTimerType = savedTimer_;
        gGizmoRandomType = savedRandom_;
        Game_SetRandomSeed(savedSeed_);
    }
    GizmoManager* Timers() { return GizmoSys_GetManager(sys, gGizmoTimerType); }
    // The default step of 0.25 is exact in binary, so four steps take 1.0 to exactly 0.
    void Frames(int n, float dt = 0.25f)
    {
        for (int i = 0; i < n; ++i)
            Timers()->Update(&world, dt);
    }

private:
    int32_t savedTimer_ = -1, savedRandom_ = -1;
    uint32_t savedSeed_ = 0;
};

TEST_F(TimerTest, ATimerPingsWhileActiveAfterRunningOut)
{
    EXPECT_EQ(gGizmoTimerType, 1);
    GizmoTimer* t = GizmoTimer_Create(sys, 0.0f, 1.0f, 0, "wait");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "wait");
    EXPECT_EQ(t->maximum, 1.0f); // the larger of the two
    EXPECT_STREQ(t->GetOutputName(0), "Ping");
    GizmoTimer* again = GizmoTimer_Create(sys, 1.0f, 0.0f, 0, "wait");
    ASSERT_NE(again, nullptr);
    EXPECT_STRNE(again->name, "wait"); // names stay unique

    t->SetActive(1);
    EXPECT_EQ(t->timeLeft, 1.0f);
    // Three steps leave 0.25 on the clock; the fourth reaches 0, which already counts as run out.
    Frames(3);
    EXPECT_EQ(t->GetOutput(0, 0), 0u);
    Frames(1);
    EXPECT_EQ(t->GetOutput(0, 0), 1u);
    Frames(20); // stays on, and the countdown stops just below 0
    EXPECT_EQ(t->GetOutput(0, 0), 1u);
    EXPECT_GE(t->timeLeft, -0.25f);
    t->SetActive(0); // deactivating reloads the time and turns the ping off
    EXPECT_EQ(t->GetOutput(0, 0), 0u);
    EXPECT_EQ(t->timeLeft, 1.0f);
    t->SetActive(1);
    EXPECT_EQ(t->GetOutput(0, 0), 0u);
}

TEST_F(TimerTest, ARandomTimerLoadsATimeBetweenItsBounds)
{
    GizmoTimer* t = GizmoTimer_Create(sys, 5.0f, 2.0f, 1, "r");
    ASSERT_NE(t, nullptr);
    float low = 10.0f, high = 0.0f;
    // The bounds checked after the loop are half a second from each end, so 200 draws must cover
    // nearly the whole range from 2 to 5.
    for (int i = 0; i < 200; ++i) {
        t->SetActive(1);
        EXPECT_GE(t->timeLeft, 2.0f);
        EXPECT_LE(t->timeLeft, 5.0f);
        low = std::min(low, t->timeLeft);
        high = std::max(high, t->timeLeft);
    }
    EXPECT_LT(low, 2.5f);
    EXPECT_GT(high, 4.5f);
}

TEST_F(TimerTest, ProgressKeepsWholeSecondsInAByte)
{
    GizmoTimer* a = GizmoTimer_Create(sys, 0.2f, 0.0f, 0, "a");
    // 300 is more than a byte holds: 300 - 256 = 44 is what comes back.
    GizmoTimer* b = GizmoTimer_Create(sys, 300.0f, 0.0f, 0, "b");
    a->SetActive(1);
    b->SetActive(1);
    b->SetVisible(0);
    GizmoProgress* progress = Timers()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Timers()->SaveProgress(&world, progress);
    // Turning the timer off clears its flag and reloads 0.2, so the active flag and the 1.0 seen
    // after loading can only come from the progress.
    a->SetActive(0);
    Timers()->LoadProgress(&world, progress);
    EXPECT_EQ(a->timeLeft, 1.0f);
    EXPECT_NE(a->flags & kGizmoActive, 0u);
    EXPECT_EQ(b->timeLeft, 44.0f); // 300 wraps in the byte
    EXPECT_EQ(b->flags & kGizmoVisible, 0u);
    delete progress;

    // Null progress is a valid input that clears the timers.
    Timers()->LoadProgress(&world, nullptr);
    EXPECT_EQ(a->flags & (kGizmoActive | kGizmoVisible), 0u);
    EXPECT_EQ(a->timeLeft, 0.0f);

    // A clone takes the template's bounds and randomness.
    GizmoTimer* r = GizmoTimer_Create(sys, 2.0f, 5.0f, 1, "c");
    auto* clone = static_cast<GizmoTimer*>(Timers()->CloneGizmo(&world, r, nullptr, 0, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->minimum, 2.0f);
    EXPECT_EQ(clone->timerFlags, kTimerRandom);
}

TEST_F(TimerTest, RandomGizmosChooseByWeight)
{
    const uint32_t halves[2] = {50, 50};
    GizmoRandom* r = GizmoRandom_Create(&world, 2, halves, "branch");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "branch");
    EXPECT_STREQ(r->GetOutputName(1), "Random Output");
    int counts[3] = {};
    for (int i = 0; i < 2000; ++i) {
        r->SetActive(1);
        // Index 2 counts activations where neither output is on; weights adding up to 100 should
        // give none.
        const int on = r->GetOutput(0, 0) ? 0 : r->GetOutput(1, 0) ? 1 : 2;
        ++counts[on];
    }
    // The standard deviation of 2000 even draws is about 22, so a margin of 100 is more than four
    // of them.
    EXPECT_NEAR(counts[0], 1000, 100);
    EXPECT_NEAR(counts[1], 1000, 100);
    EXPECT_EQ(counts[2], 0);

    // The weights add up to 60, so about 40 percent of the 500 activations, some 200, should
    // choose nothing.
    const uint32_t short_[2] = {30, 30};
    GizmoRandom* s = GizmoRandom_Create(&world, 2, short_, "short");
    int none = 0;
    for (int i = 0; i < 500; ++i) {
        s->SetActive(1);
        none += s->chosen == -1;
    }
    EXPECT_GT(none, 100);
    EXPECT_LT(none, 300);

    // Off keeps the choice but reads off; no outputs never chooses; counts are clamped to 8.
    r->SetActive(1);
    const int32_t kept = r->chosen;
    r->SetActive(0);
    EXPECT_EQ(r->chosen, kept);
    EXPECT_EQ(r->GetOutput(kept, 0), 0u);
    // Null weights are fine together with a count of 0.
    GizmoRandom* empty = GizmoRandom_Create(&world, 0, nullptr, "none");
    empty->SetActive(1);
    EXPECT_EQ(empty->GetNumOutputs(), 0);
    EXPECT_EQ(empty->chosen, -1);
    const uint32_t many[8] = {1, 1, 1, 1, 1, 1, 1, 93};
    // The array holds 8 weights though 12 are asked for; the count is clamped before the weights
    // are read.
    EXPECT_EQ(GizmoRandom_Create(&world, 12, many, "many")->GetNumOutputs(), 8);
}

TEST_F(TimerTest, TheFlowTextMakesAndDescribesBothTypes)
{
    GizmoBase* t = GizmoTimer_Create(sys, 4.0f, 1.0f, 1, "tick");
    ASSERT_NE(t, nullptr);
    float first = 0.0f, second = 0.0f;
    bool randomTime = false;
    ASSERT_TRUE(GizmoTimer_FlowSettings(Gizmo_Handle(t), &first, &second, &randomTime));
    EXPECT_EQ(first, 4.0f);
    EXPECT_EQ(second, 1.0f);
    EXPECT_TRUE(randomTime);
    // A zero weight in the middle has to keep its place, so that the chances still line up with
    // the outputs.
    const uint32_t weights[3] = {20, 0, 80};
    GizmoBase* r = GizmoRandom_Create(&world, 3, weights, "pick");
    ASSERT_NE(r, nullptr);
    int32_t back[8] = {};
    EXPECT_EQ(GizmoRandom_FlowSettings(Gizmo_Handle(r), back), 3);
    EXPECT_EQ(back[0], 20);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[2], 80);
    // Each function is given the other type here and has to refuse it.
    EXPECT_FALSE(GizmoTimer_FlowSettings(Gizmo_Handle(r), &first, &second, &randomTime));
    EXPECT_EQ(GizmoRandom_FlowSettings(Gizmo_Handle(t), back), 0) << "a timer has no chances";
}
} // namespace
