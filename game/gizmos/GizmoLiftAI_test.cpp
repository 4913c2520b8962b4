/*
 * Checks which links a lift gets in the AI graph, against a fake graph that records calls instead
 * of building anything. The fixture fills the graph hooks with lambdas, installs the lift's AI
 * routines and then calls them through gGizmoLift. Nodes are plain addresses: an element of the
 * lifts vector stands for a lift's node and groundY for the ground. No lift may therefore be made
 * between building links and checking them, since a growing vector moves its elements.
 */
#include "game/gizmos/GizmoLiftAI.h"

#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLiftTypes[] = {{RegisterTestA, nullptr}, {Lift_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeLift = 1;
// Distinct single bits, so that a comparison of a link's bits shows exactly which of the three
// were put in.
constexpr uint32_t kJump = 0x1, kLift = 0x2, kGround = 0x4;

// A recording graph: a node on each lift's foot, and ground east of x = 1 at a chosen height.
class LiftAITest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLiftTypes; }
    struct Link {
        void* from;
        void* to;
        float fromPoint[3];
        uint32_t bits;
        float lifetime;
        void* group;
    };
    struct Group {
        uint32_t autoGroup;
        uint8_t checks;
        float parameter;
        std::string name;
    };
    void SetUp() override
    {
        // The hooks and the type id are globals shared with other tests; they are kept here and
        // put back in TearDown.
        savedLift_ = gGizmoLift;
        savedGraph_ = gLiftAIGraph;
        savedId_ = GizmoLift_TypeId;
        // The hooks are lambdas without captures and reach the running fixture through this static
        // pointer, so it is set before they can be called.
        current = this;
        gGizmoLift = GizmoLiftHooks{};
        gLiftAIGraph = LiftAIGraphHooks{};
        gLiftAIGraph.jumpBit = kJump;
        gLiftAIGraph.liftBit = kLift;
        gLiftAIGraph.groundBit = kGround;
        gLiftAIGraph.dynamicNode = [](uint32_t, KuboSpecial* platform) { current->dynamic.push_back(platform); };
        gLiftAIGraph.newEdgeGroup = [](uint32_t, uint32_t a, uint8_t checks, float parameter, const char* name) -> void* {
            current->groups.push_back({a, checks, parameter, name});
            // A group's handle is its number counted from 1, so none is null: the first build
            // gives 1 for the lift group and 2 for the ground group.
            return reinterpret_cast<void*>(static_cast<uintptr_t>(current->groups.size()));
        };
        gLiftAIGraph.nodeBelow = [](uint32_t, const float* from, float length, float* point) -> void* {
            EXPECT_FLOAT_EQ(length, 150.0f);
            // Lifts are looked up before the ground, with 0.05 of slack, so a probe over a lift's
            // foot gives that lift's node even where ground would match.
            for (size_t i = 0; i < current->lifts.size(); ++i) {
                const float* p = current->lifts[i]->position;
                if (std::fabs(from[0] - p[0]) < 0.05f && std::fabs(from[2] - p[2]) < 0.05f) {
                    point[0] = from[0];
                    point[1] = p[1];
                    point[2] = from[2];
                    return &current->lifts[i];
                }
            }
            // A little under 1, so that a probe computed as exactly one unit east still counts as
            // ground.
            if (from[0] < 0.99f)
                return nullptr;
            point[0] = from[0];
            point[1] = current->groundY;
            point[2] = from[2];
            return &current->groundY;
        };
        gLiftAIGraph.link = [](uint32_t, void* from, void* to, const float* a, const float*, float width, uint32_t bits,
                               float lifetime, GizmoLift*, void* group) {
            EXPECT_FLOAT_EQ(width, 0.1f);
            current->links.push_back({from, to, {a[0], a[1], a[2]}, bits, lifetime, group});
        };
        gLiftAIGraph.stepHeight = [](uint32_t) { return 0.3f; };
        // Half a unit each way: a lift at x = 0 probes x = 0.5 in the first round, which finds
        // nothing, and x = 1.0 in the second, which finds ground.
        gLiftAIGraph.platformExtents = [](KuboSpecial*, float* x, float* z) {
            *x = 0.5f;
            *z = 0.5f;
            return true;
        };
        gLiftAIGraph.nodeJumpLinks = [](uint32_t, void* group, GizmoLift*, KuboSpecial*, const float* base) {
            current->jumpGroup = group;
            std::memcpy(current->jumpBase, base, sizeof current->jumpBase);
        };
        GizmoLiftAI_Install();
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        // The platform pointers are made-up numbers, so they are cleared before the base tear-down
        // can reach the lifts through them.
        for (GizmoLift* l : lifts)
            std::memset(l->parts, 0, sizeof l->parts);
        GizmoFixture::TearDown();
        gGizmoLift = savedLift_;
        gLiftAIGraph = savedGraph_;
        GizmoLift_TypeId = savedId_;
        current = nullptr;
    }
    GizmoLift* Make(float x)
    {
        const float at[3] = {x, 0.0f, 0.0f};
        auto* g = static_cast<GizmoLift*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeLift), &world, at, 0, 0));
        g->height = 10;
        std::snprintf(g->name, sizeof g->name, "lift%zu", lifts.size());
        // Made-up addresses 16 apart, used for identity and not to be followed.
        g->parts[0] = reinterpret_cast<KuboSpecial*>(static_cast<uintptr_t>(0x7000 + lifts.size() * 16));
        lifts.push_back(g);
        return g;
    }
    std::vector<Link> From(const void* node) const
    {
        std::vector<Link> r;
        for (const Link& l : links)
            if (l.from == node)
                r.push_back(l);
        return r;
    }

    static LiftAITest* current;
    std::vector<GizmoLift*> lifts;
    std::vector<KuboSpecial*> dynamic;
    std::vector<Group> groups;
    std::vector<Link> links;
    float groundY = 0.0f;
    void* jumpGroup = nullptr;
    float jumpBase[3] = {};

private:
    GizmoLiftHooks savedLift_{};
    LiftAIGraphHooks savedGraph_{};
    int32_t savedId_ = -1;
};
LiftAITest* LiftAITest::current = nullptr;

TEST_F(LiftAITest, TheGroundBesideALiftIsLinkedBothWaysAtItsFootAndTop)
{
    GizmoLift* l = Make(0.0f);
    gGizmoLift.platformNode(1, l);
    ASSERT_EQ(dynamic.size(), 1u);
    EXPECT_EQ(dynamic[0], l->parts[0]);
    gGizmoLift.buildLinks(1, l);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].checks, 14);
    EXPECT_FLOAT_EQ(groups[0].parameter, 0.25f);
    EXPECT_EQ(groups[1].checks, 6);
    EXPECT_EQ(groups[0].name, "lift0");
    // The ground one unit east is found in the second round, from the foot and the top.
    ASSERT_EQ(links.size(), 4u);
    for (const Link& k : links) {
        EXPECT_EQ(k.bits, kJump | kGround | kLift);
        EXPECT_FLOAT_EQ(k.lifetime, 0.6f);
        EXPECT_EQ(k.group, reinterpret_cast<void*>(2));
    }
    // The foot is tried before the top, so the first link starts at height 0 and the second at
    // 0.9144.
    const std::vector<Link> out = From(&lifts[0]);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0].fromPoint[1], 0.0f);
    EXPECT_NEAR(out[1].fromPoint[1], 10 * 0.09144f, 1e-5f);
    EXPECT_EQ(From(&groundY).size(), 2u);
    // The moving-platform links start from the top point.
    EXPECT_EQ(jumpGroup, reinterpret_cast<void*>(2));
    EXPECT_NEAR(jumpBase[1], 0.9144f, 1e-5f);
}

TEST_F(LiftAITest, GroundFarBelowGetsNoWayBackAndAPlatformlessLiftNothing)
{
    // One unit down is below the 0.4 allowed for a way back, so the two links out stay and the two
    // links in are absent.
    groundY = -1.0f;
    GizmoLift* l = Make(0.0f);
    gGizmoLift.buildLinks(1, l);
    EXPECT_EQ(From(&lifts[0]).size(), 2u);
    EXPECT_TRUE(From(&groundY).empty());

    links.clear();
    groups.clear();
    l->parts[0] = nullptr;
    gGizmoLift.buildLinks(1, l);
    gGizmoLift.platformNode(1, l);
    EXPECT_TRUE(links.empty());
    EXPECT_TRUE(groups.empty());
}

TEST_F(LiftAITest, LiftsCloseTogetherAreLinked)
{
    // 0.5 squared is 0.25, under the close limit of 0.3025; 1.2 squared is 1.44, over that limit
    // but within 1.69.
    struct Case {
        float x;
        float lifetime;
    } cases[] = {{0.5f, 0.05f}, {1.2f, 0.5f}};
    // Far to the west, where the fake graph has no ground, and 20 units further for each case so
    // that earlier lifts are out of range.
    float base = -10.0f;
    for (const Case& c : cases) {
        links.clear();
        base -= 20.0f;
        GizmoLift* a = Make(base - c.x);
        Make(base);
        gGizmoLift.buildLinks(1, a);
        const std::vector<Link> out = From(&lifts[lifts.size() - 2]);
        // At 0.5 apart the first ground probe to the east lands on the neighbour as well; a single
        // link shows that it was not linked twice.
        ASSERT_EQ(out.size(), 1u) << c.x;
        EXPECT_EQ(out[0].to, &lifts[lifts.size() - 1]);
        EXPECT_EQ(out[0].bits, kJump | kLift);
        EXPECT_FLOAT_EQ(out[0].lifetime, c.lifetime);
        // A build adds the lift group and then the ground group, so the lift group's handle is one
        // less than the count: 1 after the first case, 3 after the second.
        EXPECT_EQ(out[0].group, reinterpret_cast<void*>(groups.size() - 1));
    }
    // 1.3 apart and more: no link.
    links.clear();
    // 1.4 apart is 1.96 squared, past the limit of 1.69, and the furthest ground probe at 1.5
    // misses the other lift's foot by 0.1.
    GizmoLift* far = Make(-100.0f);
    Make(-98.6f);
    gGizmoLift.buildLinks(1, far);
    EXPECT_TRUE(links.empty());
}

} // namespace
