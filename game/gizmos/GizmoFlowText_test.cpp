/*
 * Exercises the text form of a flow graph: text is loaded into boxes, links and payloads, checked,
 * written out and loaded again. The fixture installs an action table whose callbacks log to one
 * shared list, so tests can tell what ran while reading from what ran while updating. Link
 * comparisons go through box indices, because two loads of one text share no pointers. A derived
 * fixture swaps in a type table with timer and random gizmos and loads with the world, so that
 * gizmos described in the text are made by the loader.
 */
#include "game/gizmos/GizmoTimer.h"
#include "game/gizmos/GizmoFlowTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// Shared by the callbacks, which are plain functions and cannot reach the fixture. SetUp empties
// it, and a test that wants run calls alone must empty it again after loading.
std::vector<std::string> gCalls;
// Arguments are joined with single spaces, so quoting is lost in the log: the two arguments "a b"
// and "c" give "run a b c".
void Record(GIZFLOW*, FLOWBOX*, char** argv, int32_t argc)
{
    std::string call = "run";
    for (int32_t i = 0; i < argc; ++i)
        call += std::string(" ") + argv[i];
    gCalls.push_back(call);
}
// Called while the text is read, not when the action runs. It logs the argument count alone.
void Parsed(GIZFLOW*, FLOWBOX*, char**, int32_t argc) { gCalls.push_back("parsed " + std::to_string(argc)); }

// The null row ends the table. Tests compare action pointers with &kActions[0] and &kActions[1],
// so the order of the rows matters.
const GizmoActionRow kActions[] = {
    {"Say", Record, Parsed},
    {"Quiet", Record, nullptr},
    {nullptr, nullptr, nullptr},
};

class FlowTextTest : public FlowTextFixture {
protected:
    void SetUp() override
    {
        FlowTextFixture::SetUp();
        GIZFLOW_SetActionTable(kActions);
        gCalls.clear();
    }
    void TearDown() override
    {
        // The table is set outside the fixture object, so it is taken back here; otherwise the
        // next test would start with this file's rows.
        GIZFLOW_SetActionTable(nullptr);
        FlowTextFixture::TearDown();
    }
    std::string Write(GIZFLOW* f)
    {
        // Must be larger than any text written through this helper, since the writer gives 0 for a
        // block that is too small. The writer skips an unchanged flow, hence the mark set before
        // the call.
        std::string out(200000, '\0');
        f->changed = 1;
        const int32_t n = GIZFLOW_WriteText(f, nullptr, out.data(), static_cast<uint32_t>(out.size()));
        // Cut to the returned length, so that strings compare without the zero padding. A result
        // of 0 becomes an empty string.
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    }
    // Lists each link as box index and port, in list order. A link without a box shows as -1, so a
    // lost target is still visible in a comparison.
    static std::vector<std::pair<int, int>> LinksOf(CSListHeader<FLOWLINK>& links)
    {
        std::vector<std::pair<int, int>> out;
        for (FLOWLINK* l = links.First(); l; l = CSListHeader<FLOWLINK>::Next(l))
            out.push_back({l->box ? l->box->index : -1, l->port});
        return out;
    }
};

// Boxes are numbered by their place in the text, 0 to 5. "Child 2" in the first box names a box
// that comes later, so links can be resolved to boxes only once those have been read.
const char kSample[] = R"(; a sample flow
FlowBox {
	BoxID 0
	Child 2
	x 100.5
	y -20
	Name "Lever box"
	AIAssistId 7
	Gizmo {
		Type "TestA"
		Name "lever"
		StartInvisible
		OutputOnly
		NotFreeplay
	}
	Gizmo {
		Type "TestA"
		Name "lamp"
	}
}
FlowBox {
	Child 2
	Gizmo {
		Type "Bee"
		Name "door"
		Reverse
		RevInvis
		FinishedDeactive
		FinishedInvisible
		NotStoryMode
	}
}
FlowBox {
	Parent 0 0
	Parent 1 1
	Child 3
	Child 4
	x 300
	Condition {
		Type Sum 2
		MonitorInputs
	}
}
FlowBox {
	Parent 2 0
	Action {
		Say "hello world" two
		Quiet
	}
}
FlowBox {
	Parent 2 1
	Condition {
		Type exactly 3
	}
}
FlowBox {
	Condition {
	}
}
)";

TEST_F(FlowTextTest, WhatTheWriterWroteReadsBackToTheSameFlow)
{
    // The gizmos stand before the load, so the names in the text can be matched to them; the check
    // on the first gizmo pointer below depends on this.
    Place(kTypeA, "lever");
    Place(kTypeA, "lamp");
    Place(kTypeB, "door");
    ASSERT_NE(Load(kSample), nullptr);
    ASSERT_EQ(flow->boxes.count, 6u);
    EXPECT_EQ(flow->loaded, 1);
    // Box 0 gives x 100.5 and box 2 gives 300.
    EXPECT_EQ(flow->nextFreeX, 300.0f);
    // Quiet has no parse callback, so Say alone logs here. The quoted "hello world" is one
    // argument, which makes two with "two".
    EXPECT_EQ(gCalls, (std::vector<std::string>{"parsed 2"}));

    FLOWBOX* lever = Box(0);
    EXPECT_STREQ(lever->name, "Lever box");
    EXPECT_EQ(lever->aiAssistId, 7);
    EXPECT_EQ(lever->x, 100.5f);
    EXPECT_EQ(lever->y, -20.0f);
    auto* set = dynamic_cast<FLOWGIZMOSET*>(lever->payload);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->gizmos.count, 2u);
    EXPECT_STREQ(set->gizmos.First()->name, "lever");
    EXPECT_NE(set->gizmos.First()->gizmo, nullptr);
    // The last Gizmo block decides the box's options.
    EXPECT_EQ(lever->flags, kFlowInStory | kFlowInFreePlay);
    EXPECT_EQ(Box(1)->flags, kFlowReverse | kFlowRevInvis | kFlowFinishedDeactive | kFlowFinishedInvisible |
                                 kFlowInFreePlay);
    EXPECT_EQ(dynamic_cast<FLOWGIZMOSET*>(Box(1)->payload)->gizmos.First()->typeIndex, kTypeB);
    auto* sum = dynamic_cast<FLOWCONDITION_BOX*>(Box(2)->payload);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->kind, kCondSum);
    EXPECT_EQ(sum->count, 2);
    EXPECT_TRUE(Box(2)->flags & kFlowMonitorInputs);
    EXPECT_EQ(LinksOf(Box(2)->parents), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
    // The Child lines carry no port, and their links get port 0.
    EXPECT_EQ(LinksOf(Box(2)->children), (std::vector<std::pair<int, int>>{{3, 0}, {4, 0}}));
    auto* action = dynamic_cast<GIZACTION*>(Box(3)->payload);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->argc, 2);
    EXPECT_STREQ(action->argv[0], "hello world");
    // The actions of one box form a chain through next, in the order of their lines.
    ASSERT_NE(action->next, nullptr);
    EXPECT_EQ(action->next->argc, 0);
    EXPECT_EQ(action->next->action, &kActions[1]);
    EXPECT_EQ(dynamic_cast<FLOWCONDITION_BOX*>(Box(5)->payload)->kind, kCondUnset);

    const std::string first = Write(flow);
    ASSERT_FALSE(first.empty());
    // The writer adds Num_Gizmos and spells the assist id differently from the sample. Both
    // spellings must be readable, or the second write below would lose the 7 and differ from the
    // first.
    EXPECT_NE(first.find("FlowBox {\n\tBoxID 0\n\tChild 2\n\tx 100.500000\n\ty -20.000000\n\tName \"Lever box\"\n"
                         "\tNum_Gizmos 2\n\tAiAssistID 7\n\tGizmo {\n\t\tType \"TestA\"\n\t\tName \"lever\"\n"),
              std::string::npos);
    EXPECT_NE(first.find("\tParent 1 1\n"), std::string::npos);
    EXPECT_NE(first.find("\t\tType Sum 2\n\t\tMonitorInputs\n"), std::string::npos);
    // The writer quotes each argument, even "two", which had no quotes in the sample.
    EXPECT_NE(first.find("\t\tSay \"hello world\" \"two\"\n\t\tQuiet\n"), std::string::npos);
    // A condition without a kind writes no Type line.
    EXPECT_NE(first.find("\tCondition {\n\t}\n}\n\n"), std::string::npos);

    // Clearing flow keeps the first graph out of the next load's reach. From here the test owns it
    // and deletes it at the end.
    GIZFLOW* original = flow;
    flow = nullptr;
    ASSERT_NE(Load(first), nullptr);
    ASSERT_EQ(flow->boxes.count, original->boxes.count);
    // Both lists are walked in step; the equal counts checked above mean that neither ends before
    // the other.
    for (FLOWBOX *a = original->boxes.First(), *b = flow->boxes.First(); a && b;
         a = CSListHeader<FLOWBOX>::Next(a), b = CSListHeader<FLOWBOX>::Next(b)) {
        SCOPED_TRACE(a->index);
        EXPECT_EQ(a->kind, b->kind);
        EXPECT_EQ(a->flags, b->flags);
        EXPECT_STREQ(a->name, b->name);
        EXPECT_EQ(LinksOf(a->parents), LinksOf(b->parents));
        EXPECT_EQ(LinksOf(a->children), LinksOf(b->children));
    }
    // Equal text also covers what the loop does not compare, such as positions, condition counts
    // and action arguments.
    EXPECT_EQ(Write(flow), first);
    delete original;
}

TEST_F(FlowTextTest, CollapsedGroupsExpandInPlaceWithTheirOwnPorts)
{
    // Groups are named by negative ids: -1 is the first Collapse block, -2 the second, and -3 and
    // -7 have none. Groups do not count as boxes.
    const std::string text = R"(Collapse {
	Parent 0 1
	Parent 1 0
	Child 3
}
Collapse {
	Parent -1 9
	Parent 2 1
	Child -1
	Child 4
}
FlowBox {
}
FlowBox {
}
FlowBox {
}
FlowBox {
	Parent -1 5
	Child -2
}
FlowBox {
	Parent -2 0
	Parent -3 0
	Child -7
}
)";
    Load(text);
    ASSERT_EQ(flow->boxes.count, 5u);
    // Port 5 on the line that names the group is dropped; the group's own lines supply ports 1 and
    // 0.
    EXPECT_EQ(LinksOf(Box(3)->parents), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));
    // Child -2 opens the second group, whose Child -1 opens the first and gives 3, followed by 4.
    // Box 3 thus becomes its own child.
    EXPECT_EQ(LinksOf(Box(3)->children), (std::vector<std::pair<int, int>>{{3, 0}, {4, 0}}));
    // Nested groups expand recursively; an undefined group is ignored.
    EXPECT_EQ(LinksOf(Box(4)->parents), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 1}}));
    EXPECT_EQ(Box(4)->children.count, 0u);
}

TEST_F(FlowTextTest, ReaderLimitsAndDefaults)
{
    std::string text = "FlowBox {\n";
    // Four more parents than are kept, with ports from 256 up to show the cut to a byte.
    for (int i = 0; i < 20; ++i)
        text += "\tParent " + std::to_string(i) + " " + std::to_string(256 + i) + "\n";
    for (int i = 0; i < 40; ++i)
        text += "\tChild " + std::to_string(i) + "\n";
    text += "\tName \"" + std::string(40, 'n') + "\"\n}\n";
    // Sum without a number gives count 0, and the second Type line does not replace the first.
    text += "FlowBox {\n\tCondition {\n\t\tType Sum\n\t\tType All\n\t}\n}\n";
    // A word that is no known kind leaves the condition open, so the next Type line sets it.
    text += "FlowBox {\n\tCondition {\n\t\tType bogus\n\t\tType exactly 300\n\t}\n}\n";
    // The unknown action makes no entry, so Say comes first in the chain. The backslash carries
    // Say's arguments on to the next line.
    text += "FlowBox {\n\tAction {\n\t\tUnknown a b\n\t\tSay one \\\n\t\ttwo\n\t\tQuiet";
    // Twenty arguments, the first 70 characters long, to pass both the limit of 16 arguments and
    // that of 63 characters.
    for (int i = 0; i < 20; ++i)
        text += " " + std::string(i == 0 ? 70 : 1, 'a' + static_cast<char>(i % 26));
    text += "\n\t}\n}\n";
    Load(text);
    ASSERT_EQ(flow->boxes.count, 4u);
    FLOWBOX* big = Box(0);
    EXPECT_EQ(big->parents.count, 16u);
    EXPECT_EQ(big->children.count, 32u);
    // The last kept parent is the one with i = 15: its port is 256 + 15 = 271, and 271 - 256 = 15.
    EXPECT_EQ(big->parents.Last()->port, 15); // ports are cut to a byte
    // Ids beyond the last box are kept without a box.
    EXPECT_EQ(big->parents.Last()->boxIndex, 15);
    EXPECT_EQ(big->parents.Last()->box, nullptr);
    EXPECT_EQ(std::strlen(big->name), 31u);

    auto* sum = dynamic_cast<FLOWCONDITION_BOX*>(Box(1)->payload);
    EXPECT_EQ(sum->kind, kCondSum);
    EXPECT_EQ(sum->count, 0);
    auto* exactly = dynamic_cast<FLOWCONDITION_BOX*>(Box(2)->payload);
    EXPECT_EQ(exactly->kind, kCondExactly);
    // 300 - 256 = 44 is what remains in a byte.
    EXPECT_EQ(exactly->count, 300 & 0xFF);

    auto* say = dynamic_cast<GIZACTION*>(Box(3)->payload);
    ASSERT_NE(say, nullptr);
    EXPECT_EQ(say->action, &kActions[0]);
    ASSERT_EQ(say->argc, 2);
    EXPECT_STREQ(say->argv[1], "two");
    ASSERT_NE(say->next, nullptr);
    EXPECT_EQ(say->next->argc, 16);
    EXPECT_EQ(std::strlen(say->next->argv[0]), 63u);
    EXPECT_EQ(say->next->next, nullptr);
}

TEST_F(FlowTextTest, AConditionWithoutTypeAlwaysFiresAndActionsRunWhenTheirBoxFires)
{
    TestGizmo* t = Place(kTypeA, "t");
    // The order of the boxes is the point: box 1 arms box 0, which stands before it, while boxes 2
    // and 3 follow the boxes that drive them.
    Load("FlowBox {\n\tParent 1 0\n\tChild 2\n\tCondition {\n\t}\n}\n" + GizmoBox("", {}, {0}) +
         GizmoBox("t", {{0, 0}}, {3}) + "FlowBox {\n\tParent 2 0\n\tAction {\n\t\tSay \"a b\" c\n\t}\n}\n");
    // Loading has already logged a parse call, which would spoil the checks for run calls.
    gCalls.clear();
    GIZFLOW_Reset(flow, nullptr, 0);
    GIZFLOW_Update(flow);
    // Armed by a box later in the list, the condition waits for the next pass.
    EXPECT_FALSE(Box(0)->flags & kFlowOutput);
    EXPECT_TRUE(Box(0)->flags & kFlowPending);
    // The condition fires now, and t, whose box comes later in the list, becomes active in the
    // same pass.
    GIZFLOW_Update(flow);
    EXPECT_TRUE(Box(0)->flags & kFlowOutput);
    EXPECT_TRUE(t->flags & kGizmoActive);
    EXPECT_TRUE(gCalls.empty()); // t gives no output yet
    // Set by hand in place of the gizmo's own work; the next pass carries it to the action box.
    t->outputs = 1;
    GIZFLOW_Update(flow);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"run a b c"}));
}

TEST_F(FlowTextTest, TheWriterWritesOnlyAChangedFlowAndKeepsABackup)
{
    ry::test::FileLayerRoot root;
    // None of the named gizmos is placed here; the boxes are made all the same.
    Load(kSample);
    flow->changed = 0;
    // 1 is the answer when there is nothing to do, for an unchanged flow as for a null one, and
    // not a length. Hence the later check that n is greater than 1.
    EXPECT_EQ(GIZFLOW_WriteText(flow, "level.git", nullptr, 0), 1);
    EXPECT_FALSE(root.Has("level.git"));
    EXPECT_EQ(GIZFLOW_WriteText(nullptr, "level.git", nullptr, 0), 1);

    flow->changed = 1;
    // With neither a path nor a block there is nowhere to write, and the result is 0.
    EXPECT_EQ(GIZFLOW_WriteText(flow, nullptr, nullptr, 0), 0);
    root.Write("level.git", "old text");
    const int32_t n = GIZFLOW_WriteText(flow, "level.git", nullptr, 0);
    ASSERT_GT(n, 1);
    EXPECT_EQ(root.Read("level.git.bck"), "old text");
    const std::string written = root.Read("level.git");
    EXPECT_EQ(static_cast<int32_t>(written.size()), n);

    // The written file reads back through the path form.
    GIZFLOW* fromFile = GIZFLOW_Load(nullptr, sys, "level.git", 0, 0, nullptr, 0);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->boxes.count, 6u);
    delete fromFile;
    // A file that cannot be opened gives an empty flow.
    GIZFLOW* missing = GIZFLOW_Load(nullptr, sys, "nothing.git", 0, 0, nullptr, 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->boxes.count, 0u);
    EXPECT_EQ(missing->loaded, 1);
    delete missing;

    // A block too small for the text gets nothing.
    std::string small(n - 1, '\0');
    // One byte less than the text needs. The block must still be all zeros afterwards, so a failed
    // write leaves no partial text.
    EXPECT_EQ(GIZFLOW_WriteText(flow, nullptr, small.data(), static_cast<uint32_t>(small.size())), 0);
    EXPECT_EQ(small, std::string(n - 1, '\0'));
}

TEST_F(FlowTextTest, TheReaderStopsAtTheBlocksEnd)
{
    std::string text = GizmoBox("a", {}, {1}) + GizmoBox("b", {{0, 0}}, {});
    // The search starts at 1 to pass the word that opens the first box, so cut is where the second
    // box begins.
    const size_t cut = text.find("FlowBox", 1);
    std::string block = text + GizmoBox("c", {}, {});
    // Only the first box lies within the given length.
    flow = GIZFLOW_Load(nullptr, sys, nullptr, 0, 0, block.data(), static_cast<uint32_t>(cut));
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->boxes.count, 1u);
    // Child 1 was read, but box 1 lies past the cut, so the link stays without a box.
    EXPECT_EQ(Box(0)->children.First()->box, nullptr);
}

// The level's timer and random gizmos, beside the test types.
constexpr GizmoTypeTableRow kTimerTypes[] = {{RegisterTestA, nullptr},
                                             {GizTimer_Register, nullptr},
                                             {GizRandom_Register, nullptr},
                                             {nullptr, nullptr}};

class FlowTextTimerTest : public FlowTextTest {
protected:
    const GizmoTypeTableRow* Types() const override { return kTimerTypes; }
    void SetUp() override
    {
        // Registering the types sets these globals, so they are saved before the base SetUp and
        // put back after the base TearDown.
        savedTimer_ = gGizmoTimerType;
        savedRandom_ = gGizmoRandomType;
        FlowTextTest::SetUp();
    }
    void TearDown() override
    {
        FlowTextTest::TearDown();
        gGizmoTimerType = savedTimer_;
        gGizmoRandomType = savedRandom_;
    }
    // Read as the level's own flow: its random gizmos are the level's.
    GIZFLOW* LoadForLevel(std::string text)
    {
        // The previous flow is deleted first, so one test can load several times. Taking the text
        // by value gives the loader a buffer it may write to.
        delete flow;
        flow = GIZFLOW_Load(&world, sys, nullptr, 0, 0, text.data(), static_cast<uint32_t>(text.size()));
        return flow;
    }
    template <typename T> T* Made(int32_t type, const char* name)
    {
        return dynamic_cast<T*>(Gizmo_AsBase(GizmoSys_FindGizmo(sys, type, name)));
    }
    int32_t savedTimer_ = -1, savedRandom_ = -1;
};

TEST_F(FlowTextTimerTest, TimersKeepBothTimesAndRandomGizmosTheirChances)
{
    LoadForLevel("FlowBox {\n\tGizmo {\n\t\tType GizTimer\n\t\tName wait\n\t\tTimer 1.5 4\n\t\tRandomTime\n\t}\n}\n"
                 "FlowBox {\n\tGizmo {\n\t\tType GizRandom\n\t\tName pick\n\t\tNumRandomOutputs 12\n"
                 "\t\tRandomOutputChance 2 40\n\t\tRandomOutputChance 5 -7\n\t\tRandomOutputChance 9 99\n"
                 "\t\tRandomOutputChance -1 99\n\t}\n}\n");
    // The unique name of a free name is the name; the larger time is the maximum.
    GizmoTimer* wait = Made<GizmoTimer>(gGizmoTimerType, "wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->maximum, 4.0f);
    EXPECT_EQ(wait->minimum, 1.5f);
    EXPECT_TRUE(wait->timerFlags & kTimerRandom);
    // Twelve outputs are clamped to eight; chances out of range are dropped, a negative one is 0.
    ASSERT_EQ(GizmoSys_GetManager(sys, gGizmoRandomType)->gizmos.count, 1u);
    auto* pick = dynamic_cast<GizmoRandom*>(GizmoSys_GetManager(sys, gGizmoRandomType)->gizmos.First());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->outputCount, 8);
    const uint32_t weights[8] = {0, 0, 40, 0, 0, 0, 0, 0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(pick->weights[i], weights[i]) << i;
    const std::string text = Write(flow);
    // The text gave 1.5 before 4; the writer puts the maximum first. The reader sorts the two, so
    // either order reads the same.
    EXPECT_NE(text.find("\t\tTimer 4.000000 1.500000\n\t\tRandomTime\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tNumRandomOutputs 8\n\t\tRandomOutputChance 0 0\n"), std::string::npos);
    EXPECT_NE(text.find("\t\tRandomOutputChance 2 40\n"), std::string::npos);
    // The settings carry from block to block within a file, never into the next file.
    LoadForLevel("FlowBox {\n\tGizmo {\n\t\tType GizRandom\n\t\tName again\n\t}\n}\n");
    // The first random gizmo is still there: deleting the flow that described it did not remove it
    // from its manager.
    ASSERT_EQ(GizmoSys_GetManager(sys, gGizmoRandomType)->gizmos.count, 2u);
    auto* again = dynamic_cast<GizmoRandom*>(GizmoSys_GetManager(sys, gGizmoRandomType)->gizmos.Last());
    ASSERT_NE(again, nullptr);
    // The 8 outputs of the earlier load must not show up here, as this text sets no count.
    EXPECT_EQ(again->outputCount, 0);
}
} // namespace
