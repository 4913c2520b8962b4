/*
 * Checks five small pieces of the game library against hand-worked values: the filter text, the
 * search block's iterator, the end nodes of a route request, scaled timed-effect definitions and
 * the length of a visual effect. The cases are independent and mostly build their input on the
 * stack. The timed-effect case writes to the global timedFx table, so it has a fixture that resets
 * the table before and after.
 */
#include "gameapi/charsys/CharSysRoutines.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/ConvexCells_test.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/keyword-files/EffectScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TEST(EdFileFilter, TheDescriptionTheExtensionsThenOneEntryEach)
{
    char out[256];
    const char* names[] = {"Pak", "Anim"};
    const char* exts[] = {".pak", ".anm"};
    EdFileFilter_Build(out, sizeof out, "File", names, exts, 1);
    EXPECT_STREQ(out, "File |*.pak|Pak File (*.pak)|*.pak");
    EdFileFilter_Build(out, sizeof out, "File", names, exts, 2);
    EXPECT_STREQ(out, "File |*.pak;*.anm|Pak File (*.pak)|*.pak|Anim File (*.anm)|*.anm");
    // With a count of 0 neither part gets an entry, but the description and its bar are still
    // written.
    EdFileFilter_Build(out, sizeof out, "File", names, exts, 0);
    EXPECT_STREQ(out, "File |");
    char small[8];
    // The return value is the full length, 34 characters here, although the buffer takes 7 and the
    // terminator. A caller can compare it with the capacity to detect a cut text.
    EXPECT_EQ(EdFileFilter_Build(small, sizeof small, "File", names, exts, 1), std::string("File |*.pak|Pak File (*.pak)|*.pak").size());
    EXPECT_STREQ(small, "File |*") << "cut to the capacity, terminated";
}

TEST(SearchBlock, NextItemWrapsOnlyWhenAsked)
{
    int a = 0, b = 0, stranger = 0;
    SearchBlockNode second{nullptr, nullptr, &b};
    SearchBlockNode first{&second, nullptr, &a};
    // Starting at the second node gives a one-item list without building another node.
    SearchBlockList one{&second, 1};
    EXPECT_EQ(SearchBlock_NextItem(&b, &one, 1), &b) << "a one-item list gives its item again";
    EXPECT_EQ(SearchBlock_NextItem(&b, &one, 0), nullptr);
    SearchBlockList two{&first, 2};
    EXPECT_EQ(SearchBlock_NextItem(nullptr, &two, 0), &a);
    EXPECT_EQ(SearchBlock_NextItem(&a, &two, 0), &b);
    EXPECT_EQ(SearchBlock_NextItem(&b, &two, 1), &a);
    EXPECT_EQ(SearchBlock_NextItem(&stranger, &two, 1), nullptr) << "an item not on the list";
    SearchBlockList empty{nullptr, 0};
    EXPECT_EQ(SearchBlock_NextItem(nullptr, &empty, 1), nullptr);
}

// A route request's unset ends take the node below their points; a set end
// keeps its node and an end over no cell stays unset.
TEST(SearchQueryEnds, UnsetEndsTakeTheNodeBelowTheirPoints)
{
    AIManager manager;
    // Allocated with new and not deleted here, because the manager takes it over through the
    // Append below.
    ConvexGraph* graph = new ConvexGraph; // the manager owns its graphs
    ConvexNode* low = ai::test::SquareCell(0, 0, 1);
    ConvexNode* high = ai::test::SquareCell(0, 0, 1, 20.0f);
    ConvexNode* side = ai::test::SquareCell(4, 0, 1);
    graph->AddNode(low);
    graph->AddNode(high);
    graph->AddNode(side);
    manager.graphs.Append(graph);

    SearchQuery q;
    q.manager = &manager;
    // The start at height 30 is above both stacked cells, so the cell made with 20 must win over
    // the lower one. The goal at x 4.5 is over the side cell instead.
    const float start[3] = {0.5f, 30.0f, 0.5f}, goal[3] = {4.5f, 5.0f, 0.5f};
    std::copy(start, start + 3, q.startPosition);
    std::copy(goal, goal + 3, q.goalPosition);
    q.FindEndNodes();
    EXPECT_EQ(q.startNode, high) << "the nearest node below";
    EXPECT_EQ(q.goalNode, side);

    // The start point still lies over the stacked cells, so finding side here afterwards shows
    // that a set node is not looked up again. The goal node is cleared because the first call
    // filled it.
    q.startNode = side;
    q.goalNode = nullptr;
    q.goalPosition[0] = 9.0f; // over no cell
    q.FindEndNodes();
    EXPECT_EQ(q.startNode, side);
    EXPECT_EQ(q.goalNode, nullptr);
    SearchQuery lost; // no manager: nothing found
    lost.FindEndNodes();
    EXPECT_EQ(lost.startNode, nullptr);
}

// Scaled timed-effect definitions: copies shared within a mismatch of 1.1.
class ScaledTimedFx : public ::testing::Test {
protected:
    void SetUp() override { TimedFx_Reset(); }
    void TearDown() override { TimedFx_Reset(); }
    // Writes the slot directly and raises the count by one, so slots must be filled in order from
    // 0 for the next copy to land behind them.
    static int32_t Def(int32_t slot, const char* name)
    {
        TimedFxDef& d = timedFx.defs[slot];
        std::strncpy(d.name, name, sizeof d.name - 1);
        d.objectHandles[0] = TIMED_FX_NULL_OBJECT;
        d.objectCount = 1;
        d.auxOne = 1.0f;
        d.speedY = 2.0f;
        ++timedFx.defCount;
        return slot;
    }
};

TEST_F(ScaledTimedFx, CopiesAreMadeFarFromTheBaseAndSharedNearTheirScale)
{
    Def(0, "Zero");
    const int32_t base = Def(1, "SparkleShowerB");
    EXPECT_EQ(TimedFx_GetScaled(base, 1.5f), base) << "a mismatch of 0.5 keeps the base";
    // Scale 3 is 2 away from the base's 1, beyond the 1.1 limit, so a copy is made in the next
    // slot after 0 and 1.
    const int32_t copy = TimedFx_GetScaled(base, 3.0f);
    ASSERT_EQ(copy, 2);
    // The 14-character name is cut to 12 to make room for three digits, 002 for slot 2.
    EXPECT_STREQ(timedFx.defs[copy].name, "SparkleShowe002");
    EXPECT_FLOAT_EQ(timedFx.defs[copy].speedY, 6.0f);
    // The copy records its base's slot as a float, which ties it to that base.
    EXPECT_EQ(timedFx.defs[copy].auxZero, float(base));
    // 2.9 is 0.1 from the copy's scale of 3, so the copy is shared and no new slot is used.
    EXPECT_EQ(TimedFx_GetScaled(base, 2.9f), copy);
    EXPECT_EQ(TimedFx_GetScaled(copy, 2.9f), copy) << "a copy stands for its base";

    // Slot 0 is never handed back as a match: a tiny scale copies it, at 0.01.
    const int32_t tiny = TimedFx_GetScaled(0, 0.001f);
    ASSERT_EQ(tiny, 3);
    EXPECT_FLOAT_EQ(timedFx.defs[tiny].auxOne, 0.01f);
    // The speed follows the raised scale: 2 * 0.01 = 0.02, not 2 * 0.001.
    EXPECT_FLOAT_EQ(timedFx.defs[tiny].speedY, 0.02f);

    // One index is negative and the others lie past the four definitions in use; the answer is -1.
    for (int32_t bad : {-1, 128, 100})
        EXPECT_EQ(TimedFx_GetScaled(bad, 2.0f), -1) << bad;
}

// The closing rule of a visual effect's definition, shared with the level
// load: the latest end of its components, a sound counting 0.1 s.
TEST(VfxDuration, TheLatestComponentEndWithShortSoundsAndNothingForNone)
{
    VfxDef none{};
    // A stale length, to show that an effect without components is set to 0 and not left as it
    // was.
    none.time = 5.0f;
    VfxDef_ComputeDuration(&none);
    EXPECT_EQ(none.time, 0.0f);

    EffectCommand commands[2] = {};
    commands[0].kind = kEffectSound;
    commands[0].reference = 3;
    commands[0].startTime = 1.0f;
    VfxDef sound{};
    sound.commands = commands;
    sound.commandCount = 1;
    VfxDef_ComputeDuration(&sound);
    EXPECT_FLOAT_EQ(sound.time, 1.1f);

    commands[1].kind = kEffectSpecial;
    commands[1].value = 2.5f; // a special's own length, whatever it is
    commands[1].startTime = 0.5f;
    // The special counts from here on: it ends at 0.5 + 2.5 = 3.0, later than the sound's 1.0 +
    // 0.1 = 1.1.
    sound.commandCount = 2;
    VfxDef_ComputeDuration(&sound);
    EXPECT_FLOAT_EQ(sound.time, 3.0f);
}

} // namespace
