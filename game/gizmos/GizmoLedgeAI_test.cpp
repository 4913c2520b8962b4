#include "game/gizmos/GizmoLedgeAI.h"

#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kLedgeTypes[] = {{RegisterTestA, nullptr}, {Ledge_Register, nullptr}, {nullptr, nullptr}};
constexpr uint32_t kJump = 0x100, kLedge = 0x200;

// A recording graph: splines in creation order, one flat ground node, the links made.
class LedgeAITest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLedgeTypes; }
    struct Spline {
        float points[4][3];
        GizmoLedge* owner;
        std::vector<std::string> groups;
    };
    struct Link {
        void* from;
        void* to;
        uint32_t bits;
        void* owner;
    };
    void SetUp() override
    {
        savedLedge_ = gGizmoLedge;
        savedGraph_ = gLedgeAIGraph;
        savedId_ = GizmoLedge_TypeId;
        current = this;
        gGizmoLedge = GizmoLedgeHooks{};
        gLedgeAIGraph = LedgeAIGraphHooks{};
        gLedgeAIGraph.jumpBit = kJump;
        gLedgeAIGraph.ledgeBit = kLedge;
        gLedgeAIGraph.createSpline = [](uint32_t, const float (*p)[3], int32_t n, const char* name, GizmoLedge* owner) {
            EXPECT_EQ(n, 4);
            EXPECT_STREQ(name, "LedgeyLedgington");
            Spline s{};
            std::memcpy(s.points, p, sizeof s.points);
            s.owner = owner;
            current->splines.push_back(s);
            return static_cast<void*>(&current->splines.back());
        };
        gLedgeAIGraph.addToNodeGroup = [](uint32_t, const char* group, void* node) {
            static_cast<Spline*>(node)->groups.push_back(group);
        };
        gLedgeAIGraph.spline = [](uint32_t, int32_t i, void** owner, float* at) -> void* {
            if (i >= static_cast<int32_t>(current->splines.size()))
                return nullptr;
            Spline& s = current->splines[static_cast<size_t>(i)];
            *owner = s.owner;
            for (int32_t c = 0; c < 3; ++c)
                at[c] = (s.points[0][c] + s.points[2][c]) * 0.5f;
            return &s;
        };
        gLedgeAIGraph.nodeBelow = [](uint32_t, const float* from, float, float* point) -> void* {
            if (from[1] < current->groundY)
                return nullptr;
            point[0] = from[0];
            point[1] = current->groundY;
            point[2] = from[2];
            return &current->ground;
        };
        gLedgeAIGraph.nodeOwner = [](void* node) -> void* {
            return node == &current->ground ? nullptr : static_cast<Spline*>(node)->owner;
        };
        gLedgeAIGraph.link = [](uint32_t, void* from, void* to, const float*, const float*, float width, uint32_t bits,
                                void* owner, void*) {
            EXPECT_NEAR(width, 0.1524f, 1e-6f);
            current->links.push_back({from, to, bits, owner});
        };
        GizmoFixture::SetUp();
        splines.reserve(16);
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoLedge = savedLedge_;
        gLedgeAIGraph = savedGraph_;
        GizmoLedge_TypeId = savedId_;
        current = nullptr;
    }
    GizmoLedgeManager* Ledges() { return static_cast<GizmoLedgeManager*>(GizmoSys_GetManager(sys, 1)); }
    GizmoLedge* Make(char key, float y = 1.0f)
    {
        const float at[3] = {0.0f, y, 0.0f};
        auto* g = static_cast<GizmoLedge*>(GizmoManager::CreateGizmo(Ledges(), &world, at, 0, 0));
        g->key = static_cast<uint8_t>(key);
        std::strcpy(g->name, "ledge");
        g->Reset(&world);
        return g;
    }
public:
    std::vector<Spline> splines;
    std::vector<Link> links;
    int32_t ground = 0;
    float groundY = -1000.0f;
    static inline LedgeAITest* current = nullptr;

private:
    GizmoLedgeHooks savedLedge_{};
    LedgeAIGraphHooks savedGraph_{};
    int32_t savedId_ = -1;
};

TEST_F(LedgeAITest, SplinesLieUnderStraightPiecesAndJoinedCorners)
{
    GizmoLedge* four = Make('4');
    float p[4][3];
    ASSERT_TRUE(GizmoLedge_SplinePoints(four, p));
    const float expected[4][3] = {
        {-0.1524f, 0.95f, -0.1524f}, {-0.1524f, 0.95f, 0.1524f}, {0.1524f, 0.95f, 0.1524f}, {0.1524f, 0.95f, -0.1524f}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(p[i][c], expected[i][c], 1e-5f) << i << "," << c;
    EXPECT_FALSE(GizmoLedge_SplinePoints(Make('e'), p));
    GizmoLedge* corner = Make('i');
    corner->startNeighbour = four;
    EXPECT_FALSE(GizmoLedge_SplinePoints(corner, p)); // one neighbour: no route past it
    corner->endNeighbour = four;
    ASSERT_TRUE(GizmoLedge_SplinePoints(corner, p));
    EXPECT_NEAR(p[0][0], 0.1524f, 1e-5f);
    EXPECT_NEAR(p[0][2], 0.1524f, 1e-5f);
    EXPECT_NEAR(p[2][0], -0.1524f, 1e-5f);

    corner->endNeighbour = nullptr;
    GizmoLedge_BuildAISplines(Ledges(), 1);
    ASSERT_EQ(splines.size(), 1u); // the '4' only
    EXPECT_EQ(splines[0].owner, four);
    EXPECT_EQ(splines[0].groups, (std::vector<std::string>{"AllLedgeNodes", "ledge"}));
}

TEST_F(LedgeAITest, GroundFarBelowGetsOnlyTheDrop)
{
    Make('4');
    GizmoLedge_BuildAISplines(Ledges(), 1);
    ASSERT_EQ(splines.size(), 1u);
    groundY = 0.95f - 1.0f;
    GizmoLedge_BuildAILinks(Ledges(), 1);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].from, &splines[0]);
    EXPECT_EQ(links[0].to, &ground);
    EXPECT_EQ(links[0].bits, kJump);

    // Near ground: climbing up from it too, carrying the ledge bit and owned by the ledge.
    links.clear();
    groundY = 0.95f - 0.5f;
    GizmoLedge_BuildAILinks(Ledges(), 1);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].from, &ground);
    EXPECT_EQ(links[0].bits, kJump | kLedge);
    EXPECT_EQ(links[0].owner, splines[0].owner);
}

TEST_F(LedgeAITest, GroundBesideAndLedgeAbove)
{
    Make('4');
    Make('4', 1.3f);
    GizmoLedge_BuildAISplines(Ledges(), 1);
    ASSERT_EQ(splines.size(), 2u);
    // Ground level with the lower spline beside it: both ways on the four axes, without owner.
    groundY = 0.95f - 0.1f;
    gLedgeAIGraph.nodeBelow = [](uint32_t, const float* from, float, float* point) -> void* {
        point[0] = from[0];
        point[2] = from[2];
        // The upper ledge is found from straight above the lower one.
        if (from[0] == 0.0f && from[2] == 0.0f && from[1] > 1.3f && from[1] < 1.4f) {
            point[1] = 1.25f;
            return &current->splines[1];
        }
        if (from[1] < current->groundY)
            return nullptr;
        point[1] = current->groundY;
        return &current->ground;
    };
    GizmoLedge_BuildAILinks(Ledges(), 1);
    int32_t beside = 0, toUpper = 0;
    for (const Link& l : links) {
        if (l.from == &splines[0] || l.to == &splines[0]) {
            beside += l.owner == nullptr && l.bits == kJump;
            toUpper += (l.from == &splines[1] || l.to == &splines[1]) && l.bits == (kJump | kLedge);
        }
    }
    EXPECT_EQ(beside, 8); // four axes, both ways; the 0.35 probe finds the same node
    EXPECT_EQ(toUpper, 2);
}

TEST_F(LedgeAITest, SwitchingALedgeSwitchesItsPaths)
{
    GizmoLedgeAI_Install();
    static std::vector<std::pair<GizmoLedge*, int32_t>> calls;
    calls.clear();
    gLedgeAIGraph.switchOwned = [](GizmoLedge* l, int32_t on) { calls.push_back({l, on}); };
    GizmoLedge* l = Make('4');
    calls.clear();
    l->SetActive(0);
    l->SetActive(1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(l, 0));
    EXPECT_EQ(calls[1], std::make_pair(l, 1));
    EXPECT_NE(l->flags & kGizmoActive, 0u);
}
} // namespace
