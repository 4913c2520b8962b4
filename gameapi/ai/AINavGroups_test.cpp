/*
 * Exercises edge and node groups through the calls that gameplay and scripts make, against a local
 * AIManager in each test that needs one. Script words go through the small wrappers below, which
 * turn strings into the argument array the actions take; the resulting evaluators are then stepped
 * with AIManager_EvaluateGroups, or directly for animations, and the bits left on edges and cells
 * are compared. Errors captures the log and must be alive while script actions run in the tests
 * that look at messages. The object lookup hook and gLever are shared by the whole process, so a
 * test installs the hook after creating Errors, whose destructor removes it.
 */
#include "gameapi/ai/AINavGroups.h"

#include "gameapi/ai/AIRegistration.h"
#include "gameapi/framework/ShortString.h"

#include "gameapi/ai/ConvexCells_test.h"

#include "platform/foundation/system/DebugLogLines_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ai::test::SquareCell;

// The script errors one test reports, as the AI log's lines; the hooks are
// given back after it.
struct Errors {
    ry::test::LogLines log;
    Errors()
    {
        // Reset comes before the registration so that flags registered by an earlier test do not
        // carry over into this one.
        AINavLinkFlags_Reset();
        AINavLinkFlags_RegisterBuiltIn();
    }
    ~Errors()
    {
        gAIEvaluatorFindObject = nullptr;
        AINavLinkFlags_Reset();
    }
    // The colon and space in front tie the match to the start of the message, after whatever
    // prefix the log line carries.
    bool Has(const char* message) const { return !log.With(std::string(": ") + message).empty(); }
    bool None() const { return log.All().empty(); }
    void Clear() { log.Clear(); }
    std::string First() const { return log.All().empty() ? std::string() : log.All().front(); }
};

// A frame source whose current frame the test sets by hand. Its 10 frames give an evaluator a bit
// set of (10 + 7) / 8 = 2 bytes.
struct Lever : EvaluatorFrameSource {
    float frame = 0.0f;
    int32_t frames = 10;
    float GetFrame() const override { return frame; }
    int32_t FrameCount() const override { return frames; }
};

// One object serves every evaluator made here, so its frame carries over between cases; OnFrames
// sets it before each evaluation.
Lever gLever;

const EvaluatorFrameSource* FindLever(AIManager*, const char* name)
{
    // The comparison is exact, so a name such as Ghost yields null and takes the action down its
    // missing-object path.
    return std::string(name) == "Lever" ? &gLever : nullptr;
}

// The words are taken by value because the actions want writable char pointers: the array points
// into these copies and is valid only until the call returns.
int32_t Run(int32_t (*action)(AIManager*, void*, char**, int32_t), AIManager* m, std::vector<std::string> words)
{
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    return action(m, nullptr, args.data(), int32_t(args.size()));
}

int32_t Add(AIManager* m, std::vector<std::string> words)
{
    // The lambda is needed because AIScript_AddEvaluator has two more parameters with defaults,
    // and defaults do not carry over into a function pointer's type.
    return Run([](AIManager* mm, void* c, char** a, int32_t n) { return AIScript_AddEvaluator(mm, c, a, n); }, m,
               std::move(words));
}

int32_t Switch(AIManager* m, std::vector<std::string> words)
{
    return Run(AIScript_Evaluator, m, std::move(words));
}

int32_t Command(AIManager* m, std::vector<std::string> words)
{
    // Run cannot be used here: NodeGroup_Command takes no context argument.
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    return NodeGroup_Command(m, args.data(), int32_t(args.size()));
}

// The group sits in the manager's list, so the returned pointer is borrowed. The edges remain the
// caller's; the group only refers to them.
EdgeGroup* NamedEdgeGroup(AIManager* m, const char* name, std::vector<ConvexEdge*> edges)
{
    EdgeGroup* g = ConvexGraph_NewEdgeGroup(m, 0, 0);
    g->SetName(name);
    g->edges = std::move(edges);
    return g;
}

// Which frames 1..n of the group's animation evaluator select the on packet.
std::vector<int> OnFrames(EdgeGroup* g, int n)
{
    std::vector<int> on;
    // The cast is unchecked: the group must already have an evaluator, and it must be an animation
    // one.
    auto* e = static_cast<AnimEvaluator*>(g->GetEvaluator());
    for (int f = 1; f <= n; ++f) {
        // A fresh edge and group for each frame keep a bit set at one frame from showing up at the
        // next.
        ConvexEdge probe;
        EdgeGroup tmp;
        tmp.edges.push_back(&probe);
        // The half frame shows that the position is cut down, not rounded: 3.5 still counts as
        // frame 3.
        gLever.frame = float(f) + 0.5f;
        e->Evaluate(&tmp, 0.0f);
        // PermBlock is the bit looked for, so the evaluator under test must have been added with
        // on_flag=PermBlock.
        if (probe.required & kEdgeFlagPermBlock)
            on.push_back(f);
    }
    return on;
}

TEST(AIEdgeGroups, LaterGroupWinsAndSharedBitsEndClear)
{
    AIManager m;
    ConvexEdge shared, own;
    EdgeGroup* a = NamedEdgeGroup(&m, "A", {&shared});
    EdgeGroup* b = NamedEdgeGroup(&m, "B", {&shared, &own});
    auto packet = [](uint32_t mask) {
        auto* p = new EdgeGroupPacket;
        p->mask = mask;
        return p;
    };
    // The arguments are the on packet, the off packet, the cycle length and the time at which the
    // on state begins: off for the first second, on from 1 to 4.
    a->SetEvaluator(new TimeEvaluator(packet(0x1), packet(0x2), 4.0f, 1.0f));
    b->SetEvaluator(new TimeEvaluator(packet(0x2), packet(0x1), 4.0f, 1.0f));
    // Both in the on state: A sets 1 clears 2, then B sets 2 clears 1.
    AIManager_EvaluateGroups(&m, 2.0f);
    EXPECT_EQ(shared.required, 0x2u);
    EXPECT_EQ(own.required, 0x2u);
    // The first second of the next cycle is the off state.
    AIManager_EvaluateGroups(&m, 2.5f); // timer passes 4 and restarts at 0
    // The packets have traded places: A sets 2 and clears 1, then B sets 1 and clears 2, so the
    // shared edge ends at 1.
    EXPECT_EQ(shared.required, 0x1u);

    // This group has no manager, so Apply must also work where there are no cached routes to
    // release.
    EdgeGroup both;
    ConvexEdge e;
    e.required = 0x4;
    both.edges.push_back(&e);
    EdgeGroupPacket set, clear;
    set.mask = 0x3;
    clear.mask = 0x6;
    // Traced: 4 | 3 = 7, then 7 & ~6 = 1.
    both.Apply(&set, &clear);
    EXPECT_EQ(e.required, 0x1u); // bit 1 in both masks ends clear, bit 2 cleared
    // Either packet may be null; with both null the flags stay as they are.
    both.Apply(nullptr, nullptr);
    EXPECT_EQ(e.required, 0x1u);
}

TEST(AIEdgeGroups, AChangeOfFlagsReleasesTheCachedRoutes)
{
    AIManager m;
    ConvexEdge gate, wall;
    wall.required = kEdgeFlagPermBlock;
    EdgeGroup* g = NamedEdgeGroup(&m, "Gate", {&gate, &wall});
    auto cache = [&] {
        // One entry in each list, so that a release shows as both counts dropping to 0.
        m.routes.Append(new RouteCacheEntry);
        m.failedKeys.Append(new RouteCacheEntry);
    };
    cache();
    // Every member has the bit already, or none has it: nothing changes and
    // the cache stays (an evaluator applies its state every frame).
    EdgeGroup_ClearEdgeFlags(g, 0x4);
    // The gate is left out because it lacks the bit: with it in the group, the next call would be
    // a real change.
    g->edges = {&wall};
    EdgeGroup_SetEdgeFlags(g, kEdgeFlagPermBlock);
    EXPECT_EQ(m.routes.count, 1u);
    EXPECT_EQ(m.failedKeys.count, 1u);
    // Closing the gate drops routes that crossed it; opening it may make
    // failed keys routable: both go.
    g->edges = {&gate, &wall};
    EdgeGroup_SetEdgeFlags(g, kEdgeFlagPermBlock);
    EXPECT_EQ(m.routes.count, 0u);
    EXPECT_EQ(m.failedKeys.count, 0u);
    // The release above emptied both lists, so they are filled again for the next change.
    cache();
    EdgeGroupPacket open;
    open.mask = kEdgeFlagPermBlock;
    // The bit is cleared through the undo packet this time, since evaluators reach the edges
    // through Apply and must release the routes as well.
    g->Apply(nullptr, &open);
    EXPECT_EQ(gate.required & kEdgeFlagPermBlock, 0u);
    EXPECT_EQ(m.routes.count, 0u);
    EXPECT_EQ(m.failedKeys.count, 0u);
    // A packet that sets and clears the same bit leaves it as it was.
    cache();
    // Bit 8 would be set and then cleared on both edges; what counts is the flags before and
    // after, not the steps between.
    EdgeGroup_ChangeEdgeFlags(g, 0x8, 0x8);
    EXPECT_EQ(m.routes.count, 1u);
    // The change that came to nothing kept the last entries, so they are released by hand.
    AIManager_ReleaseRouteCache(&m);
}

TEST(AIEdgeGroups, AnimationFrameRanges)
{
    Errors errors;
    gAIEvaluatorFindObject = FindLever;
    struct Case {
        const char* frames;
        std::vector<int> on;
        // Null means that the log must stay empty.
        const char* error;
    };
    // Expected frames are in ascending order because OnFrames scans from 1, so the wrapping range
    // 8to2 reads 1, 2, 8, 9, 10. Frames count from 1: 0 selects nothing, yet is no error.
    const Case cases[] = {
        {"on_frames=8to2", {1, 2, 8, 9, 10}, nullptr},
        {"on_frames=3", {3}, nullptr},
        {"on_frames=0", {}, nullptr},
        {"on_frames=5toend", {5, 6, 7, 8, 9, 10}, nullptr},
        {"on_frames=startTO3", {1, 2, 3}, nullptr},
        {"on_frames=-2to4", {}, "Invalid frame numbers. Please use positive numbers only. To wrap over the top, put "
                                "the higher frame first. eg. In a 10 frame anim, to set 8,9,10,1,2: "
                                "\"on_frames=8to2\""},
        {"on_frames=3to", {}, "Invalid frame numbers. Please use positive numbers only. To wrap over the top, put "
                              "the higher frame first. eg. In a 10 frame anim, to set 8,9,10,1,2: "
                              "\"on_frames=8to2\""},
        {"on_frames=-1", {}, "Invalid frame number. Please use positive numbers only."},
        {"on_frames=99999999999999", {}, "Invalid frame number. Please use positive numbers only."},
        {"on_frames=70", {}, nullptr}, // beyond the 2 mask bytes: nothing
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frames);
        // Each case needs its own manager and group, since a group that has an evaluator refuses a
        // second one.
        AIManager m;
        ConvexEdge edge;
        EdgeGroup* g = NamedEdgeGroup(&m, "Bridge", {&edge});
        errors.Clear();
        // The on flag serves two ends: OnFrames looks for it, and without any flag the action
        // would log a warning that breaks the cases expecting an empty log.
        Add(&m, {"edgegroup=Bridge", "type=anim", "object=Lever", k.frames, "on_flag=PermBlock"});
        // Even a rejected frame range leaves an evaluator installed; it merely has no on frames.
        ASSERT_NE(g->GetEvaluator(), nullptr);
        EXPECT_EQ(static_cast<AnimEvaluator*>(g->GetEvaluator())->mask.size(), 2u);
        EXPECT_EQ(OnFrames(g, 10), k.on);
        EXPECT_EQ(k.error ? errors.Has(k.error) : errors.None(), true);
    }
}

TEST(AIEdgeGroups, AddEvaluatorRefusals)
{
    Errors errors;
    gAIEvaluatorFindObject = FindLever;
    AIManager m;
    ConvexEdge edge;
    EdgeGroup* g = NamedEdgeGroup(&m, "Gate", {&edge});

    Add(&m, {"edgegroup=Nowhere", "type=TIME", "total_time=4", "on_time=1"});
    EXPECT_TRUE(errors.Has("Couldn't find EdgeGroup with this name."));
    // The line must also give the name that was not found. First works here because nothing was
    // logged before this action.
    EXPECT_NE(errors.First().find(" Nowhere ("), std::string::npos) << errors.First();
    EXPECT_TRUE(errors.Has("No Evaluatorable found."));
    Add(&m, {"nodegroup=Nowhere", "type=TIME"});
    EXPECT_TRUE(errors.Has("Couldn't find NodeGroup with this name."));
    // The lower-case name still finds the group, so the missing type is what gets reported.
    Add(&m, {"edgegroup=gate"});
    EXPECT_TRUE(errors.Has("No Evaluator type specified. eg. \"type=ANIM\" or \"type=TIME\""));
    // Three ways to fail: an on time of 2 beyond a cycle of 1, no total time at all, and a total
    // that is not a number.
    for (const char* times : {"total_time=1", "on_time=", "total_time=abc"}) {
        // Cleared on each pass, or the message of the first case would satisfy the later ones.
        errors.Clear();
        Add(&m, {"edgegroup=Gate", "type=TIME", times, "on_time=2"});
        EXPECT_TRUE(errors.Has(
            "TimeEvaluator not created. Invalid or missing \"total_time=\" and \"on_time=\" parameters."));
    }
    Add(&m, {"edgegroup=Gate", "type=ANIM", "object=Ghost", "on_frames=1"});
    EXPECT_TRUE(errors.Has("Could not find a Scene Object with this name."));
    // None of the refused actions may leave an evaluator behind, or the next one would be turned
    // away as a second.
    EXPECT_EQ(g->GetEvaluator(), nullptr);

    errors.Clear();
    // Missing flags only cause a warning: the evaluator is still installed, as the check on first
    // shows.
    Add(&m, {"edgegroup=Gate", "type=TIME", "total_time=4", "on_time=1"});
    EXPECT_TRUE(errors.Has("No On or Off flags were set up. This Evaluator will not change anything. Try "
                           "\"off_flag=BLOCK\", or go to the Wiki for a full list."));
    Evaluator* first = g->GetEvaluator();
    ASSERT_NE(first, nullptr);
    // The second evaluator is valid in itself and is refused only because the place is taken; the
    // first one stays.
    Add(&m, {"edgegroup=Gate", "type=TIME", "total_time=8", "on_time=2", "off_flag=Block"});
    EXPECT_TRUE(errors.Has("Evaluatorable already has an Evaluator."));
    EXPECT_EQ(g->GetEvaluator(), first);
}

TEST(AIEdgeGroups, EvaluatorActionDisablesKeepingFlagsAndDeletes)
{
    Errors errors;
    AIManager m;
    ConvexEdge edge;
    EdgeGroup* g = NamedEdgeGroup(&m, "Gate", {&edge});
    Add(&m, {"edgegroup=Gate", "type=TIME", "total_time=4", "on_time=1", "on_flag=PermBlock"});
    AIManager_EvaluateGroups(&m, 2.0f);
    EXPECT_EQ(edge.required, kEdgeFlagPermBlock);
    // Disabling freezes the state instead of undoing it, so the edge stays blocked.
    Switch(&m, {"edgegroup=Gate", "disable"});
    AIManager_EvaluateGroups(&m, 2.5f); // would be the off state
    EXPECT_EQ(edge.required, kEdgeFlagPermBlock);
    Switch(&m, {"edgegroup=Gate", "ENABLE"});
    // The timer stood at 2 while disabled, so 2.5 more passes 4 and restarts the cycle. Had it
    // kept running, this step would land in the on state. No off flag was given; the bit goes
    // because the on packet is undone.
    AIManager_EvaluateGroups(&m, 2.5f); // the cycle restarts in the off state
    EXPECT_EQ(edge.required, 0u);
    // Each group word is looked up in turn: the first logs an error, the second finds the gate,
    // and delete acts on that one.
    Switch(&m, {"edgegroup=Missing", "edgegroup=gate", "delete"});
    EXPECT_TRUE(errors.Has("Couldn't find EdgeGroup with this name."));
    EXPECT_EQ(g->GetEvaluator(), nullptr);
    Switch(&m, {"edgegroup=Gate", "enable"}); // nothing to enable
    // Deleting freed the place, so a new evaluator is accepted where a second one would have been
    // refused.
    Add(&m, {"edgegroup=Gate", "type=TIME", "total_time=4", "on_time=1", "on_flag=Block"});
    EXPECT_NE(g->GetEvaluator(), nullptr);
}

TEST(AINodeGroups, EvaluatorPacketsFromScriptWords)
{
    Errors errors;
    AIManager m;
    ConvexNode* cell = SquareCell(0, 0, 1);
    ConvexGraph_AddToNodeGroup(&m, "Deck", cell);
    ConvexGraph_AddToNodeGroup(&m, "deck", cell); // same group, member twice
    NodeGroup* g = AIManager_FindNodeGroup(&m, "DECK");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nodes.size(), 2u);
    Add(&m, {"nodegroup=Deck", "type=TIME", "total_time=4", "on_time=1", "on_zone=C", "off_zone=Zone C",
             "on_flag=jump", "off_deactivate"});
    AIManager_EvaluateGroups(&m, 2.0f); // on
    // Zone C is bit 3, hence 8; the mask keeps the ten low zone bits.
    EXPECT_EQ(cell->zones & 0x3FFu, 0x8u);
    EXPECT_EQ(cell->flags & (kNodeJumpCell | kNodeEnabled), kNodeJumpCell | kNodeEnabled);
    AIManager_EvaluateGroups(&m, 2.5f); // off: jump withdrawn, disabled, zone kept
    EXPECT_EQ(cell->zones & 0x3FFu, 0x8u);
    EXPECT_EQ(cell->flags & (kNodeJumpCell | kNodeEnabled), 0);
    // The timer restarted at 0, so one second brings it exactly to on_time, which already counts
    // as on.
    AIManager_EvaluateGroups(&m, 1.0f); // on again: the off packet's disabling undone
    EXPECT_TRUE(cell->Enabled());

    // Both words name the recovery zone, the exclamation mark being its short form.
    for (const char* zone : {"on_zone=Recovery", "on_zone=!"}) {
        AIManager m2;
        ConvexNode* c2 = SquareCell(0, 0, 1);
        ConvexGraph_AddToNodeGroup(&m2, "G", c2);
        Add(&m2, {"nodegroup=G", "type=TIME", "total_time=2", "on_time=1", zone});
        AIManager_EvaluateGroups(&m2, 1.5f);
        EXPECT_EQ(c2->zones & 0x3FFu, kZoneRecovery) << zone;
        delete c2;
    }
    // The test owns the cell, while the manager's group still lists it: nothing may evaluate or
    // switch the group after this.
    delete cell;
}

TEST(AINodeGroups, NodeGroupCommand)
{
    AIManager m;
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(1, 0, 1);
    ConvexGraph_AddToNodeGroup(&m, "Lift", a);
    ConvexGraph_AddToNodeGroup(&m, "Lift", b);
    struct Case {
        std::vector<std::string> words;
        uint32_t zones;
        uint8_t cost;
        uint8_t flags;
    };
    // Each case starts from the base zone, cost 8 and enabled, so a field equal to that was left
    // alone. Costs are stored in eighths and held to a byte: 2.5 gives 20, 40 would be 320 and
    // stops at 255, and -1 stops at 0. Unknown flags, zones and group names change nothing.
    const Case cases[] = {
        {{"name=Lift", "zone=B"}, 0x4, 8, kNodeEnabled},
        {{"Lift", "zone_b"}, 0x4, 8, kNodeEnabled},
        {{"zone=b", "name=lift"}, 0x4, 8, kNodeEnabled}, // the earlier word is still read
        {{"Lift", "zone=Zone B"}, 0x1, 8, kNodeEnabled},
        {{"Lift", "zone=!"}, 0x200, 8, kNodeEnabled},
        {{"Lift", "zone=recovery"}, 0x200, 8, kNodeEnabled},
        {{"Lift", "zone=X"}, 0x1, 8, kNodeEnabled}, // the null zone is not the command's
        {{"Lift", "cost=2.5"}, 0x1, 20, kNodeEnabled},
        {{"Lift", "cost=40"}, 0x1, 255, kNodeEnabled},
        {{"Lift", "cost=-1"}, 0x1, 0, kNodeEnabled},
        {{"Lift", "deactivate"}, 0x1, 8, 0},
        {{"Lift", "deactivate", "ACTIVATE"}, 0x1, 8, kNodeEnabled},
        {{"Lift", "setflag=JUMP"}, 0x1, 8, kNodeEnabled | kNodeJumpCell},
        {{"Lift", "setflag=swim"}, 0x1, 8, kNodeEnabled},
        {{"Lift", "setflag=jump", "clearflag=jump"}, 0x1, 8, kNodeEnabled},
        {{"Other", "zone=B"}, 0x1, 8, kNodeEnabled},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.words[0] + " " + k.words[1]);
        for (ConvexNode* n : {a, b}) {
            // The same two cells serve all cases, so what the previous command changed is put back
            // first.
            n->zones = kZoneBase;
            n->costScale = 8;
            n->flags = kNodeEnabled;
        }
        EXPECT_EQ(Command(&m, k.words), 1);
        for (ConvexNode* n : {a, b}) {
            EXPECT_EQ(n->zones, k.zones);
            EXPECT_EQ(n->costScale, k.cost);
            EXPECT_EQ(n->flags, k.flags);
        }
    }
    // With a null manager the command must return before it reads the arguments, as the count of 3
    // promises words that are not there.
    EXPECT_EQ(NodeGroup_Command(nullptr, nullptr, 3), 1);
    delete a;
    delete b;
}

TEST(AINodeGroups, LocomoteModesAndSwitches)
{
    AIManager m;
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexGraph_AddToNodeGroup(&m, "Loco", a);
    NodeGroup* g = AIManager_FindNodeGroup(&m, "Loco");
    struct Case {
        uint8_t mode;
        uint32_t zones;
        uint8_t flags;
    };
    // 0x23 holds 3, so zone 2 (bit 4), and bit 5 enables. 0x11 holds 1, below the range, so only
    // the disabling bit acts. 0x01 changes nothing. 0x0A holds 10, the top of the range: zone 9,
    // bit 0x200. 0x3B holds 11, above the range, and has both switch bits, of which enabling wins.
    for (const Case& k : {Case{0x23, 0x004, kNodeEnabled}, Case{0x11, 0x001, 0}, Case{0x01, 0x001, kNodeEnabled},
                          Case{0x0A, 0x200, kNodeEnabled}, Case{0x3B, 0x001, kNodeEnabled}}) {
        a->zones = kZoneBase;
        a->flags = kNodeEnabled;
        g->modes[1] = k.mode;
        NodeGroup_ApplyMode(g, 1);
        // Printed as an int, since a uint8_t would come out as a character.
        EXPECT_EQ(a->zones, k.zones) << int(k.mode);
        EXPECT_EQ(a->flags, k.flags) << int(k.mode);
    }
    NodeGroup_DisableNodes(g);
    EXPECT_FALSE(a->Enabled());
    NodeGroup_EnableNodes(g);
    EXPECT_TRUE(a->Enabled());
    EXPECT_EQ(AIScript_NodeIsInNodeGroup(&m, "loco", a), 1.0f);
    EXPECT_EQ(AIScript_NodeIsInNodeGroup(&m, "other", a), 0.0f);

    EdgeGroup* empty = ConvexGraph_NewEdgeGroup(&m, 1, 0x5);
    EXPECT_EQ(empty->isAuto, 1u);
    // The cast holds because a group made with autoGroup set is an AutoEdgeGroup.
    EXPECT_EQ(static_cast<AutoEdgeGroup*>(empty)->checks, 0x5);
    EdgeGroup_SetEdgeFlags(empty, 0x80000000u); // empty: nothing
    ConvexEdge e;
    empty->edges.push_back(&e);
    EdgeGroup_SetEdgeFlags(empty, 0xC0000000u);
    EdgeGroup_ClearEdgeFlags(empty, 0x80000000u);
    // 0xC0000000 was set and 0x80000000 cleared, which leaves 0x40000000.
    EXPECT_EQ(e.required, 0x40000000u);
    // Deleting the groups leaves their members alone.
    AIManager_DeleteGroups(&m);
    // The group pointers g and empty are dangling from here on; only the members may still be
    // looked at.
    EXPECT_EQ(m.nodeGroups.count, 0u);
    EXPECT_EQ(e.required, 0x40000000u);
    EXPECT_TRUE(a->Enabled());
    delete a;
}

TEST(AINodeGroups, RebuiltFromTheCellsGroupNames)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(1, 0, 1);
    ConvexNode* c = SquareCell(2, 0, 1);
    // The two names differ only in case and must end up in one group. The third cell has no name
    // and must join none.
    a->groupName = ShortString_Create("Lift");
    b->groupName = ShortString_Create("LIFT");
    graph->AddNode(a);
    graph->AddNode(b);
    graph->AddNode(c);
    ConvexGraph_AddToNodeGroup(&m, "Stale", c);
    AIManager_RebuildNodeGroups(&m);
    EXPECT_EQ(m.nodeGroups.count, 1u);
    NodeGroup* lift = AIManager_FindNodeGroup(&m, "lift");
    ASSERT_NE(lift, nullptr);
    // Members follow the order of the cells in the graph. The Stale group is gone because the old
    // groups are deleted before the cells are read.
    EXPECT_EQ(lift->nodes, (std::vector<ConvexNode*>{a, b}));
}

TEST(AILocatorKeys, KeysOfPositionsAndSizes)
{
    struct Case {
        float p[3], s1, s2;
        uint32_t key;
    };
    // The keys are fixed expected values: any change to how positions or sizes are mixed shows up
    // here.
    for (const Case& k : {Case{{1.5f, 2.25f, -3.0f}, 0.5f, 1.25f, 0x56D99D6Au},
                          Case{{10, 0, 5}, 1, 2, 0x28DA0112u}, Case{{0, 0, 0}, 0, 0, 0u}})
        EXPECT_EQ(AILocator_Key(k.p, k.s1, k.s2), k.key) << k.p[0];
    // C++ leaves the conversion of a float beyond an integer's range undefined, so this pins a
    // definite result for such positions.
    const float huge[3] = {1e30f, -1e30f, 0.0f};
    EXPECT_EQ(AILocator_Key(huge, 0, 0), 0u); // out of range counts as 0
}

} // namespace
