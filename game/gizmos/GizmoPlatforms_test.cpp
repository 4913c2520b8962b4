#include "game/gizmos/GizmoPlatforms.h"

#include "game/gizmos/GizmoTestSupport_test.h"
#include "gameapi/ai/AINavGroups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

struct FakeNode {
    float centre[3];
    bool linkable = true;
};
struct FakeLink {
    FakeNode* from;
    FakeNode* to;
    float widthFrom, widthTo;
    uint32_t flags;
};
struct FakeGroup {
    std::string name;
    std::set<FakeNode*> nodes;
};

class RecordingTarget : public Evaluatorable {
public:
    void Apply(EvaluatorPacket* first, EvaluatorPacket*) override { applied.push_back(first->value); }
    std::vector<uint32_t> applied;
};

class PlatformTest : public GizmoFixture {
protected:
    void SetUp() override
    {
        saved_ = gGizmoNav;
        GizmoFixture::SetUp();
        current = this;
        gGizmoNav = GizmoNavHooks{};
        gGizmoNav.linkFlags = 0x30;
        gGizmoNav.nodeCentre = [](void* n) -> const float* { return static_cast<FakeNode*>(n)->centre; };
        gGizmoNav.nodeLinkable = [](void* n) { return static_cast<FakeNode*>(n)->linkable; };
        gGizmoNav.findNodeAt = [](uint32_t, const float* p, float extent, int32_t) -> void* {
            current->extents.push_back(extent);
            for (auto& n : current->nodes)
                if (std::fabs(n->centre[0] - p[0]) < 0.05f && std::fabs(n->centre[2] - p[2]) < 0.05f)
                    return n.get();
            return nullptr;
        };
        gGizmoNav.newEdgeGroup = [](uint32_t, const char* name) -> void* {
            current->groups.push_back(std::make_unique<FakeGroup>(FakeGroup{name, {}}));
            return current->groups.back().get();
        };
        gGizmoNav.newSideGroup = [](uint32_t) -> void* {
            current->groups.push_back(std::make_unique<FakeGroup>());
            return current->groups.back().get();
        };
        gGizmoNav.groupHasNode = [](void* g, void* n) {
            return static_cast<FakeGroup*>(g)->nodes.count(static_cast<FakeNode*>(n)) > 0;
        };
        gGizmoNav.dynamicLink = [](uint32_t, void* from, void* to, float wf, float wt, uint32_t flags, float, GizmoBase*,
                                   int32_t) -> void* {
            current->links.push_back(std::make_unique<FakeLink>(
                FakeLink{static_cast<FakeNode*>(from), static_cast<FakeNode*>(to), wf, wt, flags}));
            return current->links.back().get();
        };
        gGizmoNav.addLinkToGroup = [](void* g, void* l) {
            auto* link = static_cast<FakeLink*>(l);
            static_cast<FakeGroup*>(g)->nodes.insert(link->from);
            static_cast<FakeGroup*>(g)->nodes.insert(link->to);
        };
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoNav = saved_;
        current = nullptr;
    }
    FakeNode* Node(float x, float y, float z, bool linkable = true)
    {
        nodes.push_back(std::make_unique<FakeNode>(FakeNode{{x, y, z}, linkable}));
        return nodes.back().get();
    }
    int LinksBetween(FakeNode* a, FakeNode* b)
    {
        int n = 0;
        for (auto& l : links)
            n += (l->from == a && l->to == b) || (l->from == b && l->to == a);
        return n;
    }
public:
    std::vector<std::unique_ptr<FakeNode>> nodes;
    std::vector<std::unique_ptr<FakeLink>> links;
    std::vector<std::unique_ptr<FakeGroup>> groups;
    std::vector<float> extents;
    static inline PlatformTest* current = nullptr;

private:
    GizmoNavHooks saved_{};
};

TEST_F(PlatformTest, AnEvaluatorOnIndexTenFollowsTheActiveFlag)
{
    TestGizmo* g = Place(kTypeA, "bridge");
    RecordingTarget target;
    GizmoEvaluator ten(new EvaluatorPacket{1}, new EvaluatorPacket{2}, g, 10);
    GizmoEvaluator zero(new EvaluatorPacket{1}, new EvaluatorPacket{2}, g, 0);
    GizmoEvaluator eleven(new EvaluatorPacket{1}, new EvaluatorPacket{2}, g, 11);
    g->outputs = 0;
    ten.Evaluate(&target, 0.1f);
    zero.Evaluate(&target, 0.1f);
    g->SetActive(0);
    g->outputs = 1;
    ten.Evaluate(&target, 0.1f);
    zero.Evaluate(&target, 0.1f);
    eleven.Evaluate(&target, 0.1f);
    EXPECT_EQ(target.applied, (std::vector<uint32_t>{1, 2, 2, 1, 2}));
    GizmoEvaluator none(new EvaluatorPacket{1}, new EvaluatorPacket{2}, nullptr, 0);
    none.Evaluate(&target, 0.1f);
    EXPECT_EQ(target.applied.size(), 5u);
}

TEST_F(PlatformTest, LinkSidesKeepsToItsLinksPerSideAndTheHeightLimit)
{
    TestGizmo* g = Place(kTypeA, "plat");
    FakeNode* own = Node(0, 0, 0);
    FakeNode* near = Node(0, 0, 0.22f);
    FakeNode* further = Node(0, 0, 0.44f);
    FakeNode* low = Node(-0.22f, -0.5f, 0);
    FakeNode* lowish = Node(0.22f, -0.2f, 0);
    FakeNode* blocked = Node(0, 0, -0.22f, false);
    FakeNode* behind = Node(0, 0, -0.44f);
    void* group = nullptr;
    LinkSidesArgs args = GizmoPlatform_StaticPass(0);
    GizmoPlatform_LinkSides(1, g, &group, own, args);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(static_cast<FakeGroup*>(group)->name, "plat");
    EXPECT_EQ(LinksBetween(own, near), 2);
    EXPECT_EQ(LinksBetween(own, further), 0); // one link per side
    EXPECT_EQ(LinksBetween(own, low), 0);     // 0.5 below is beyond the limit
    EXPECT_EQ(LinksBetween(own, lowish), 2);
    EXPECT_EQ(LinksBetween(own, blocked), 0);
    EXPECT_EQ(LinksBetween(own, behind), 2); // a node not linkable uses up no link
    EXPECT_FLOAT_EQ(extents[0], 0.7f);
    // The link into the piece takes the to-width first.
    EXPECT_EQ(links[0]->from, near);
    EXPECT_FLOAT_EQ(links[0]->widthFrom, 0.2f);
    EXPECT_FLOAT_EQ(links[1]->widthFrom, 0.1f);
    EXPECT_EQ(links[0]->flags, 0x30u);

    // The static platform's passes.
    const LinkSidesArgs second = GizmoPlatform_StaticPass(1);
    EXPECT_FLOAT_EQ(args.step, 0.4f);
    EXPECT_FLOAT_EQ(second.step, 1.8f);
    for (const LinkSidesArgs& a : {args, second}) {
        EXPECT_FLOAT_EQ(a.baseHeight, 0.3f);
        EXPECT_FLOAT_EQ(a.lateral, 0.22f);
        EXPECT_EQ(a.maxSteps, 5);
        EXPECT_FLOAT_EQ(a.heightLimit, 0.3f);
        EXPECT_EQ(a.sideMask, 15u);
        EXPECT_EQ(a.maxLinks, 1);
        EXPECT_EQ(a.searchFlag, 1);
        EXPECT_EQ(a.sameGroupTest, 0);
        EXPECT_EQ(a.firstStep, 0);
        EXPECT_EQ(a.lineTest, 1);
    }
}

TEST_F(PlatformTest, OnlyTablePiecesGetLinksAndFixUps)
{
    static std::map<GizmoBase*, std::string> pieces;
    static std::vector<std::string> fixed;
    pieces.clear();
    fixed.clear();
    gGizmoNav.piece = [](GizmoBase* g) -> void* { return pieces.count(g) ? g : nullptr; };
    gGizmoNav.pieceName = [](void* p) { return pieces[static_cast<GizmoBase*>(p)].c_str(); };
    gGizmoNav.pieceNode = [](uint32_t, GizmoBase*, void*) -> void* { return current->nodes[0].get(); };
    gGizmoNav.clearAnimSetFlag = [](GizmoBase* g, uint32_t) { fixed.push_back(std::string("set ") + g->name); };
    gGizmoNav.clearObPartsFlag = [](GizmoBase* g, uint32_t) { fixed.push_back(std::string("ob ") + g->name); };
    Node(0, 0, 0);
    Node(0, 0, 0.22f);
    const char* names[][2] = {{"plain", "Unknown_ob"}, {"wall", "WALL1_OB"}, {"fire", "Fire1A_Comp"},
                              {"tile", "Tile2x2Black_Ob"}, {"marker", "CreatureNull4_Ob"}, {"plat", "StaticPlatform1_ob"}};
    std::map<std::string, GizmoBase*> byName;
    for (auto& n : names) {
        TestGizmo* g = Place(kTypeA, n[0]);
        pieces[g] = n[1];
        byName[n[0]] = g;
    }
    Place(kTypeA, "unplaced");
    EXPECT_EQ(GizmoPlatform_FindRow("wall1_ob"), 12);
    EXPECT_EQ(GizmoPlatform_FindRow("Unknown_ob"), -1);
    Manager(kTypeA)->OnGraphBuilt(1);
    EXPECT_EQ(fixed, (std::vector<std::string>{"ob wall", "set fire", "ob tile", "ob plat"}));
    // Only the static platform built links.
    ASSERT_FALSE(links.empty());
    for (auto& l : links)
        EXPECT_TRUE(l->from == nodes[0].get() || l->to == nodes[0].get());
    pieces.clear();
}
// A fixture of builder pieces: gizmo name -> piece name, the animation
// objects by name, the piece nodes and what the builders handed on.
class PieceTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        self = this;
        gGizmoNav.piece = [](GizmoBase* g) -> void* { return self->pieces.count(g) ? g : nullptr; };
        gGizmoNav.pieceName = [](void* p) { return self->pieces[static_cast<GizmoBase*>(p)].c_str(); };
        gGizmoNav.animObject = [](GizmoBase*, const char* name) -> void* { return const_cast<char*>(name); };
        gGizmoNav.pieceNode = [](uint32_t, GizmoBase* g, void*) -> void* {
            auto it = self->pieceNodes.find(g);
            return it == self->pieceNodes.end() ? nullptr : it->second;
        };
        gGizmoNav.pathController = [](uint32_t, void* anim, void* group) {
            self->controllers.push_back({static_cast<const char*>(anim), static_cast<FakeGroup*>(group)->name});
        };
    }
    void TearDown() override
    {
        PlatformTest::TearDown();
        self = nullptr;
    }
    TestGizmo* Piece(const char* name, const char* piece, float x, uint16_t angleY = 0)
    {
        TestGizmo* g = Place(kTypeA, name);
        g->position[0] = x;
        g->angleY = angleY;
        pieces[g] = piece;
        return g;
    }
    FakeGroup* Group(const std::string& name)
    {
        for (auto& g : groups)
            if (g->name == name)
                return g.get();
        return nullptr;
    }
    std::map<GizmoBase*, std::string> pieces;
    std::map<GizmoBase*, void*> pieceNodes;
    std::vector<std::pair<std::string, std::string>> controllers; // {animation object, group}
    static inline PieceTest* self = nullptr;
};

TEST_F(PieceTest, SawsLinkTheNodesEitherSideOfTheirBlades)
{
    Piece("saw", "TrapSaw_ob", 0.0f);
    Piece("twin", "TrapSaw2_ob", 10.0f, 16384);
    FakeNode* left = Node(-0.4f, 0, 0);
    FakeNode* right = Node(0.4f, 0, 0);
    FakeNode* twinX[2] = {Node(9.6f, 0, 0), Node(10.4f, 0, 0)};
    FakeNode* twinZ[2] = {Node(10, 0, -0.4f), Node(10, 0, 0.4f)};
    Manager(kTypeA)->OnGraphBuilt(1);
    EXPECT_EQ(LinksBetween(left, right), 2);
    EXPECT_EQ(LinksBetween(twinX[0], twinX[1]), 2);
    EXPECT_EQ(LinksBetween(twinZ[0], twinZ[1]), 2);
    EXPECT_EQ(links.size(), 6u);
    for (auto& l : links) {
        const float width = l->from == left || l->from == right ? 0.1f : 0.01f;
        EXPECT_FLOAT_EQ(l->widthFrom, width);
        EXPECT_FLOAT_EQ(l->widthTo, width);
    }
    // The twin's local x is the world's z after its quarter turn: its first group spans z.
    ASSERT_TRUE(Group("saw") && Group("twin_a") && Group("twin_b"));
    EXPECT_EQ(Group("twin_a")->nodes.count(twinZ[0]), 1u);
    EXPECT_EQ(Group("twin_b")->nodes.count(twinX[0]), 1u);
    EXPECT_EQ(controllers, (std::vector<std::pair<std::string, std::string>>{
                               {"TrapSawBlade", "saw"}, {"TrapSawBlade2", "twin_a"}, {"TrapSawBlade2", "twin_b"}}));
}

TEST_F(PieceTest, GatesLinkOnlyThroughThemselvesAndFollowTheirFirstOutput)
{
    TestGizmo* gate = Piece("gate", "Gate_ob", 0.0f);
    pieceNodes[gate] = Node(0, 0, 0);
    FakeNode* front = Node(0, 0, 0.22f);
    FakeNode* back = Node(0, 0, -0.44f);
    FakeNode* beside = Node(0.22f, 0, 0);
    static std::unique_ptr<Evaluator> attached;
    static void* attachedTo;
    gGizmoNav.closedLinkFlag = 0x4;
    gGizmoNav.attachEvaluator = [](uint32_t, void* group, Evaluator* e) {
        attached.reset(e);
        attachedTo = group;
    };
    Manager(kTypeA)->OnGraphBuilt(1);
    auto* own = static_cast<FakeNode*>(pieceNodes[gate]);
    EXPECT_EQ(LinksBetween(own, front), 2);
    EXPECT_EQ(LinksBetween(own, back), 2);
    EXPECT_EQ(LinksBetween(own, beside), 0);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attachedTo, Group("gate"));
    struct MaskTarget : Evaluatorable {
        void Apply(EvaluatorPacket* first, EvaluatorPacket*) override
        {
            masks.push_back(static_cast<EdgeGroupPacket*>(first)->mask);
        }
        std::vector<uint32_t> masks;
    } target;
    gate->outputs = 1;
    attached->Evaluate(&target, 0.0f);
    gate->outputs = 0;
    attached->Evaluate(&target, 0.0f);
    EXPECT_EQ(target.masks, (std::vector<uint32_t>{0, 0x4}));
    attached.reset();
}

TEST_F(PieceTest, MovingPlatformsJoinTheirPartsAndMarkersDrawOnTheSecondEvent)
{
    TestGizmo* lift = Piece("lift", "MovingPlatform1_ob", 0.0f);
    TestGizmo* marker = Piece("mark", "CreatureNull4_Ob", 3.0f, 100);
    pieceNodes[lift] = Node(0, 0, 0);
    FakeNode* side = Node(0.44f, 0, 0);
    FakeNode* far = Node(-2.0f, 0, 0); // beyond every pass
    static FakeNode* parts[2];
    parts[0] = Node(0, 2, 0);
    parts[1] = Node(0, 4, 0);
    static std::vector<std::pair<std::string, int32_t>> followed;
    static std::vector<std::string> refreshed;
    static std::vector<std::pair<float, uint16_t>> markers;
    followed.clear();
    refreshed.clear();
    markers.clear();
    gGizmoNav.movingPartNodes = [](uint32_t, GizmoBase*, void* anim, void** out, int32_t max) {
        EXPECT_STREQ(static_cast<const char*>(anim), "MovingPlatform1");
        out[0] = parts[0];
        out[1] = parts[1];
        return max < 2 ? max : 2;
    };
    gGizmoNav.followAnimation = [](uint32_t, void* group, void*, int32_t part) {
        followed.push_back({static_cast<FakeGroup*>(group)->name, part});
    };
    gGizmoNav.refreshGroup = [](uint32_t, const char* name) { refreshed.push_back(name); };
    gGizmoNav.drawMarker = [](const float* p, uint16_t angle) { markers.push_back({p[0], angle}); };
    Manager(kTypeA)->OnGraphBuilt(1);
    auto* own = static_cast<FakeNode*>(pieceNodes[lift]);
    // The near and far passes both link a side node; the wider ones skip what the group holds.
    EXPECT_EQ(LinksBetween(own, side), 4);
    EXPECT_EQ(LinksBetween(own, far), 0);
    for (FakeNode* p : parts)
        EXPECT_EQ(LinksBetween(own, p), 2);
    for (auto& l : links) {
        if (l->to == parts[0] || l->from == parts[0]) {
            EXPECT_FLOAT_EQ(l->widthFrom, 0.175f);
        }
    }
    EXPECT_EQ(followed, (std::vector<std::pair<std::string, int32_t>>{{"lift_0", 0}, {"lift_1", 1}}));
    EXPECT_TRUE(markers.empty());

    Manager(kTypeA)->OnGraphEvent103(1);
    EXPECT_EQ(markers, (std::vector<std::pair<float, uint16_t>>{{3.0f, 100}}));
    ASSERT_FALSE(refreshed.empty());
    EXPECT_EQ(refreshed[0], "lift");
    EXPECT_EQ(refreshed[1], "lift_0");
    (void)marker;
}

TEST_F(PieceTest, PlugsChainTheirLedgesAndBenchesLinkEveryObject)
{
    TestGizmo* plug = Piece("plug", "SpearPlug_Comp", 0.0f);
    Piece("bench", "levibench1_", 20.0f);
    Piece("flap", "Flap_Ob", 40.0f);
    pieceNodes[plug] = Node(0, 0, 0);
    FakeNode* plugSide = Node(0.22f, 0, 0);
    static FakeNode* ledges[3];
    static FakeNode* seats[2];
    for (int i = 0; i < 3; ++i)
        ledges[i] = Node(-5.0f - i, 1, 0);
    seats[0] = Node(20, 0, 0);
    seats[1] = Node(22, 0, 0);
    FakeNode* seatSides[2] = {Node(20, 0, 0.22f), Node(22, 0, -0.22f)};
    FakeNode* lid = Node(40, 0, 0.2f);
    FakeNode* lidSide = Node(40.22f, 0, 0.2f);
    gGizmoNav.forEachLedgeNode = [](uint32_t, GizmoBase*, void (*visit)(void*, void*), void* context) {
        for (FakeNode* n : ledges)
            visit(n, context);
    };
    gGizmoNav.forEachObjectNode = [](uint32_t, GizmoBase*, void (*visit)(void*, void*), void* context) {
        for (FakeNode* n : seats)
            visit(n, context);
    };
    Manager(kTypeA)->OnGraphBuilt(1);
    EXPECT_EQ(LinksBetween(ledges[0], ledges[1]), 2);
    EXPECT_EQ(LinksBetween(ledges[1], ledges[2]), 2);
    EXPECT_EQ(LinksBetween(ledges[0], ledges[2]), 0);
    ASSERT_NE(Group("SpearPlugLedge"), nullptr);
    EXPECT_EQ(Group("SpearPlugLedge")->nodes.size(), 3u);
    EXPECT_EQ(LinksBetween(static_cast<FakeNode*>(pieceNodes[plug]), plugSide), 2);
    // Two passes per seat, as the static platform's.
    EXPECT_EQ(LinksBetween(seats[0], seatSides[0]), 4);
    EXPECT_EQ(LinksBetween(seats[1], seatSides[1]), 4);
    EXPECT_EQ(LinksBetween(seats[0], seats[1]), 0);
    EXPECT_EQ(LinksBetween(lid, lidSide), 2);
    EXPECT_EQ(controllers, (std::vector<std::pair<std::string, std::string>>{{"FlapLid", "flap"}}));
}
} // namespace
