#include "game/gizmos/GizmoPlatforms.h"

#include "game/gizmos/GizmoTestSupport_test.h"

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
    gGizmoNav.pieceNode = [](uint32_t, void*) -> void* { return current->nodes[0].get(); };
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
} // namespace
