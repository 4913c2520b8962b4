/*
 * Builds small flows from text, resets them, runs passes and checks the gizmos and box flags that
 * result. Parents are written as pairs of box index and port, children as box indices, and boxes
 * are numbered in the order in which their text is joined. Tests place gizmos before loading when
 * the names should be bound, and set a gizmo's outputs by hand to stand for it being done. Since a
 * box that finds its inputs off stays pending, many tests change an output between two passes and
 * look at the difference.
 */
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoFlowTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

class FlowEvalTest : public FlowTextFixture {};

bool Active(GizmoBase* g) { return (g->flags & kGizmoActive) != 0; }
bool Visible(GizmoBase* g) { return (g->flags & kGizmoVisible) != 0; }

TEST_F(FlowEvalTest, ABoxWithoutParentsFiresOnTheFirstPassAndActivatesItsGizmos)
{
    TestGizmo* a = Place(kTypeA, "a");
    TestGizmo* b = Place(kTypeA, "b");
    Load(GizmoBox("a", {}, {1}) + GizmoBox("b", {{0, 0}}, {}));
    GIZFLOW_Reset(flow, nullptr, 0);
    EXPECT_TRUE(Box(0)->flags & kFlowPending);
    EXPECT_FALSE(Box(1)->flags & kFlowPending);
    EXPECT_FALSE(Active(a)); // the reset switched every gizmo off
    EXPECT_FALSE(Active(b));
    // The pass fires box 0, makes box 1 pending and tries it at once, but a gives no output yet.
    // Box 1 therefore stays pending and fires in the next pass, when outputs is 1.
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(a));
    EXPECT_FALSE(Box(0)->flags & kFlowPending);
    EXPECT_TRUE(Box(0)->flags & kFlowOutput);
    EXPECT_TRUE(Box(0)->flags & kFlowHasFired);
    // b waits for a's output.
    EXPECT_FALSE(Active(b));
    a->outputs = 1;
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(b));
}

// One condition box fed by three source gizmos (outputs given) and driving one target.
struct ConditionCase {
    const char* type;
    int32_t inputs;
    uint32_t on; // bit i: source i gives an output
    bool fires;
};

TEST_F(FlowEvalTest, ConditionKindsOverTheirInputs)
{
    // The rows with 0 inputs pin down the empty cases. For the others, on is a bit mask: 5 is
    // binary 101, so sources 0 and 2 are on, which gives k = 2 and satisfies "Sum 2". With 7, k is
    // 3: enough for "Sum 2" but not equal to the count of "exactly 2".
    const ConditionCase cases[] = {
        {"Any", 0, 0, false},     {"All", 0, 0, true},      {"None", 0, 0, true},    {"Any", 3, 4, true},
        {"Any", 3, 0, false},     {"All", 3, 7, true},      {"All", 3, 3, false},    {"None", 3, 0, true},
        {"None", 3, 1, false},    {"Sum 2", 3, 5, true},    {"Sum 2", 3, 6, true},   {"Sum 2", 3, 4, false},
        {"Sum 2", 3, 7, true},    {"exactly 2", 3, 7, false}, {"exactly 2", 3, 3, true}, {"Sum 0", 0, 0, true},
        {"Sum 1", 0, 0, false},   {"exactly 0", 0, 0, true}, {"loop", 0, 0, true},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " over " + std::to_string(c.inputs) + " on " + std::to_string(c.on));
        std::vector<TestGizmo*> sources;
        std::string text;
        std::vector<std::pair<int, int>> parents;
        for (int32_t i = 0; i < c.inputs; ++i) {
            const std::string name = "s" + std::to_string(i);
            TestGizmo* s = Place(kTypeA, name.c_str());
            sources.push_back(s);
            // Sources take the indices 0 to inputs - 1, so the condition sits at index inputs and
            // its target at inputs + 1.
            text += GizmoBox(name, {}, {c.inputs});
            parents.push_back({i, 0});
        }
        TestGizmo* t = Place(kTypeA, "t");
        text += ConditionBox(std::string("\t\tType ") + c.type + "\n", parents, {c.inputs + 1});
        text += GizmoBox("t", {{c.inputs, 0}}, {});
        Load(text);
        GIZFLOW_Reset(flow, nullptr, 0);
        for (int32_t i = 0; i < c.inputs; ++i)
            sources[i]->outputs = (c.on >> i) & 1;
        GIZFLOW_Update(flow);
        GIZFLOW_Update(flow);
        EXPECT_EQ(Active(t), c.fires);
        EXPECT_EQ((Box(c.inputs)->flags & kFlowOutput) != 0, c.fires);
        // The next row uses the same gizmo names again, so this one has to be cleared away first.
        Clear();
    }
}

TEST_F(FlowEvalTest, PortOneOfAConditionReadsItsNegationAndPortTwoReadsOff)
{
    TestGizmo* g0 = Place(kTypeA, "g0");
    TestGizmo* g1 = Place(kTypeA, "g1");
    TestGizmo* g2 = Place(kTypeA, "g2");
    TestGizmo* n1 = Place(kTypeA, "n1");
    // The All condition has no inputs and fires at once, so port 0 reads on, port 1 off and port 2
    // off. The None condition is box 4, and n1 hangs on its port 1.
    Load(ConditionBox("\t\tType All\n", {}, {1, 2, 3}) + GizmoBox("g0", {{0, 0}}, {}) + GizmoBox("g1", {{0, 1}}, {}) +
         GizmoBox("g2", {{0, 2}}, {}) + ConditionBox("\t\tType None\n", {}, {5}) + GizmoBox("n1", {{4, 1}}, {}));
    GIZFLOW_Reset(flow, nullptr, 0);
    GIZFLOW_Update(flow);
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(g0));
    EXPECT_FALSE(Active(g1));
    EXPECT_FALSE(Active(g2));
    // None of no inputs is on, so its negation is off.
    EXPECT_FALSE(Active(n1));
}

TEST_F(FlowEvalTest, ABoxExcludedByModeCountsAsOnFiresAndNeverDrivesItsGizmos)
{
    TestGizmo* story = Place(kTypeA, "story");
    TestGizmo* after = Place(kTypeA, "after");
    Load(GizmoBox("story", {}, {1}, "\t\tNotStoryMode\n") + GizmoBox("after", {{0, 0}}, {}));
    GIZFLOW_Reset(flow, nullptr, 0);
    EXPECT_FALSE(Visible(story)); // hidden at reset
    // Box 0 is excluded but has no parents, so it fires without touching its gizmo. Its output
    // reads 1, which lets box 1 fire in the same pass.
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Box(0)->flags & kFlowOutput);
    EXPECT_FALSE(Active(story));
    EXPECT_FALSE(Visible(story));
    EXPECT_TRUE(Active(after)); // its output reads on though the gizmo gives none

    // In free play the same box takes part again.
    gPlayState.freePlay = 1;
    Load(GizmoBox("story", {}, {1}, "\t\tNotStoryMode\n") + GizmoBox("after", {{0, 0}}, {}));
    GIZFLOW_Reset(flow, nullptr, 0);
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(story));
    // Taking part means that the real output of the gizmo counts again, and that is still 0.
    EXPECT_FALSE(Active(after));
}

TEST_F(FlowEvalTest, FinishedInvisibleHidesOnlyOnceEveryChildHasFired)
{
    TestGizmo* p = Place(kTypeA, "p", 0);
    TestGizmo* c1 = Place(kTypeA, "c1");
    TestGizmo* c2 = Place(kTypeA, "c2");
    TestGizmo* q = Place(kTypeA, "q");
    TestGizmo* alone = Place(kTypeA, "alone");
    p->outputs = 1;
    // c2 needs both p and q (box 3), so q's output decides when the last child of p can fire.
    Load(GizmoBox("p", {}, {1, 2}, "\t\tFinishedInvisible\n") + GizmoBox("c1", {{0, 0}}, {}) +
         GizmoBox("c2", {{0, 0}, {3, 0}}, {}) + GizmoBox("q", {}, {2}) +
         GizmoBox("alone", {}, {}, "\t\tFinishedInvisible\n"));
    GIZFLOW_Reset(flow, nullptr, 0);
    GIZFLOW_Update(flow);
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(c1));
    EXPECT_FALSE(Active(c2));
    // When c1 fired, c2 was already marked pending, so p could not finish. That relies on all
    // children being made pending before one of them is processed.
    EXPECT_TRUE(Visible(p));
    EXPECT_TRUE(Box(0)->flags & kFlowFinishPending);
    q->outputs = 1;
    // c2 fires now and finishes p while still pending itself, which works because the calling box
    // counts as done.
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(c2));
    EXPECT_FALSE(Visible(p));
    EXPECT_FALSE(Box(0)->flags & kFlowFinishPending);
    // A box without children keeps its gizmos.
    EXPECT_TRUE(Visible(alone));
    EXPECT_TRUE(Active(alone));
}

TEST_F(FlowEvalTest, AFiredReverseBoxFollowsItsInputsOffAndOnAgain)
{
    TestGizmo* s = Place(kTypeA, "s");
    TestGizmo* r = Place(kTypeA, "r");
    s->outputs = 1;
    Load(GizmoBox("s", {}, {1}) + GizmoBox("r", {{0, 0}}, {}, "\t\tReverse\n"));
    GIZFLOW_Reset(flow, nullptr, 0);
    // Both boxes fire in this pass: s first, then r as its child, and firing arms r.
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(r));
    EXPECT_TRUE(Box(1)->flags & kFlowReverseArmed);
    s->outputs = 0;
    // Neither box is pending any more. r is visited only because it is armed, finds its input off
    // and switches its gizmo off.
    GIZFLOW_Update(flow);
    EXPECT_FALSE(Active(r));
    EXPECT_TRUE(Visible(r)); // without RevInvis the visibility stays
    s->outputs = 1;
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(r));
}

TEST_F(FlowEvalTest, ALoopConditionReArmsItsChainEachTimeItFires)
{
    TestGizmo* a = Place(kTypeA, "a");
    // loop -> a -> loop: the loop fires at reset time, a fires, and its output drives the loop again.
    Load(ConditionBox("\t\tType loop\n", {{1, 0}}, {1}) + GizmoBox("a", {{0, 0}}, {0}));
    // The loop has 1 parent and 1 path back to itself, so the two counts match and it starts out
    // pending.
    GIZFLOW_Reset(flow, nullptr, 0);
    EXPECT_EQ(Box(0)->loopPaths, 1);
    EXPECT_TRUE(Box(0)->flags & kFlowPending);
    EXPECT_TRUE(Box(0)->flags & kFlowIgnoreLoopInputs);
    // The loop needs 1 - 1 = 0 inputs and fires. Since the reset had set kFlowHasFired, the ignore
    // bit is dropped. Box a then fires and makes the loop pending again, but the loop is still
    // being processed and is not entered a second time.
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Active(a));
    EXPECT_FALSE(Box(0)->flags & kFlowIgnoreLoopInputs);
    a->outputs = 1;
    // The return path now counts, and a's output satisfies it with k = 1 and n = 1.
    GIZFLOW_Update(flow);
    // The loop fired again: the chain below it was switched off and re-armed, and a fired once more.
    EXPECT_TRUE(Box(0)->flags & kFlowOutput);
    EXPECT_TRUE(Active(a));
}

TEST_F(FlowEvalTest, ConditionsThatFeedThemselvesEndTheirPass)
{
    TestGizmo* t = Place(kTypeA, "t");
    // A condition that is its own child, and two that feed each other, all firing at once.
    Load(ConditionBox("\t\tType None\n", {}, {0, 3}) + ConditionBox("\t\tType All\n", {{2, 1}}, {2}) +
         ConditionBox("\t\tType Any\n", {{1, 0}}, {1, 3}) + GizmoBox("t", {{0, 0}}, {}));
    GIZFLOW_Reset(flow, nullptr, 0);
    // Box 0 fires and makes itself pending, being its own child. The processing guard keeps it
    // from being entered again within the pass, so it fires once more only in the next one.
    GIZFLOW_Update(flow);
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Box(0)->flags & kFlowOutput);
    EXPECT_TRUE(Active(t));
    // The guard has to be cleared on the way out; a box left with it set would be passed over as a
    // child from then on.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Box(i)->processing, 0);
}

TEST_F(FlowEvalTest, SavedProgressRestoresTheSameFiveBitsIntoAFreshFlow)
{
    TestGizmo* a = Place(kTypeA, "a");
    Place(kTypeA, "b");
    Place(kTypeA, "r");
    // The flow mixes a finishing box, a plain child, a reversing child and a loop with its chain,
    // so that different saved bits come into play.
    const std::string text = GizmoBox("a", {}, {1, 2}, "\t\tFinishedDeactive\n") + GizmoBox("b", {{0, 0}}, {}) +
                             GizmoBox("r", {{0, 0}}, {}, "\t\tReverse\n") +
                             ConditionBox("\t\tType loop\n", {{4, 0}}, {4}) + GizmoBox("", {{3, 0}}, {3});
    a->outputs = 1;
    Load(text);
    GIZFLOW_Reset(flow, nullptr, 0);
    GIZFLOW_Update(flow);
    GIZFLOW_Update(flow);
    GizmoProgress* progress = GIZFLOW_CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(progress->count, 6);
    // One bit for each of the five boxes in the text.
    EXPECT_EQ(progress->items[1]->count, 5);
    GIZFLOW_SaveProgress(flow, progress, 0);
    EXPECT_EQ(progress->items[0]->GetInt(0), 1);
    // These are the same flags the evaluator saves. Others, such as kFlowHasFired, are not in the
    // record and are left out of the comparison.
    constexpr uint16_t kBits = kFlowPending | kFlowReverseArmed | kFlowOutput | kFlowFinishPending |
                               kFlowIgnoreLoopInputs;
    std::vector<uint16_t> before;
    for (int32_t i = 0; i < 5; ++i)
        before.push_back(Box(i)->flags & kBits);

    // Loading the text again drops the flags of the old flow, so matching bits can only come from
    // the record.
    Load(text);
    GIZFLOW_Reset(flow, progress, 0);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Box(i)->flags & kBits, before[i]) << "box " << i;

    // A reset record restores the start state.
    GIZFLOW_ResetProgress(&world, progress);
    EXPECT_EQ(progress->items[0]->GetInt(0), 0);
    // With the integer at 0 the record is not taken as a save, so box 0 is pending again for lack
    // of parents and box 1 has no output.
    GIZFLOW_Reset(flow, progress, 0);
    EXPECT_TRUE(Box(0)->flags & kFlowPending);
    EXPECT_FALSE(Box(1)->flags & kFlowOutput);
    delete progress;
}

TEST_F(FlowEvalTest, ResolvingBindsNamesAgainAndDropsGizmosThatWent)
{
    // The flow is loaded before its gizmos exist, so the entries start out unbound.
    Load(GizmoBox("later", {}, {}) + GizmoBox("gone", {}, {}));
    auto set = [&](int32_t i) { return static_cast<FLOWGIZMOSET*>(Box(i)->payload)->gizmos.First(); };
    EXPECT_EQ(set(0)->gizmo, nullptr);
    TestGizmo* later = Place(kTypeA, "later");
    TestGizmo* gone = Place(kTypeA, "gone");
    GIZFLOW_ResolveGizmos(flow, &world);
    EXPECT_EQ(set(0)->gizmo, Gizmo_Handle(later));
    EXPECT_EQ(set(1)->gizmo, Gizmo_Handle(gone));
    // The entry keeps the name "gone" while the gizmo is now called something else, so the
    // repeated lookup finds nothing and the old pointer is dropped.
    std::strcpy(gone->name, "renamed");
    GIZFLOW_ResolveGizmos(flow, &world);
    EXPECT_EQ(set(1)->gizmo, nullptr);
}
} // namespace
