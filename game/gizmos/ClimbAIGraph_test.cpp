// The climbing gizmos on a real navigation graph: the AI manager of the
// level sets its graph up, its events reach the gizmo managers through the
// level container, and the ledge, ladder, grapple and lift passes build their
// splines, locators and links in that graph.

#include "game/gizmos/ClimbAIGraphTestSupport_test.h"

#include "game/gizmos/GizmoAIGraph.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/levels/GameWorld.h"

#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleAI.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLadderAI.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLiftAI.h"
#include "game/gizmos/GizmoPlatforms.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIMadeNodes.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace climb_test;
using namespace gizmo_test;

// A ledge over low ground in front of a wall top: its spline under the ledge
// line, the climb from the ground, the drop, the step onto the wall top; the
// ledge switched off disables what it owns. A ladder from the ground to a
// higher floor gets its two locators and the links between them.
TEST_F(ClimbAIGraphTest, LedgeSplinesAndLinksAndALadderRouteInTheLevelsGraph)
{
    ConvexNode* ground = Add(Cell(-2.0f, -2.0f, 4.0f, 0.2f));
    ConvexNode* wallTop = Add(Cell(-1.0f, -2.0f, 1.7f, 1.0f));
    ConvexNode* upper = Add(Cell(1.0f, 1.6f, 0.9f, 0.962f));
    auto* ledge = Make<GizmoLedge>(kTypeLedge, "rim", 0.0f, 1.0f, 0.0f);
    ledge->key = '4';
    ledge->Reset(&world);
    auto* ladder = Make<GizmoLadder>(kTypeLadder, "steps", 1.5f, 0.2f, 1.5f);
    ladder->height = 10;
    std::strcpy(ladder->typeName, "DEFAULT");
    ladder->Reset(&world);

    SetUpGraph();
    const std::vector<ConvexNode*> splines = Splines();
    ASSERT_EQ(splines.size(), 1u);
    ConvexNode* spline = splines[0];
    EXPECT_EQ(spline->graph, graph);
    EXPECT_STREQ(ShortString_Text(spline->name), "LedgeyLedgington");
    EXPECT_EQ(GizmoAIGraph_Owner(ConvexNode_GetOwner(spline)), ledge);
    float at[3];
    spline->GetPosition(at);
    EXPECT_NEAR(at[1], 0.95f, 1e-5f);
    for (const char* group : {"AllLedgeNodes", "rim"}) {
        NodeGroup* g = AIManager_FindNodeGroup(ai, group);
        ASSERT_NE(g, nullptr) << group;
        ASSERT_EQ(g->nodes.size(), 1u) << group;
        EXPECT_EQ(g->nodes[0], spline) << group;
    }
    // Up from the ground 0.75 below (within 2.2 steps), owned by the ledge; the drop back down.
    const uint32_t owner = GizmoAIGraph_OwnerId(ledge);
    const auto up = Links(ground, spline), drop = Links(spline, ground);
    ASSERT_EQ(up.size(), 1u);
    ASSERT_EQ(drop.size(), 1u);
    EXPECT_EQ(up[0]->required, 1u | 128u);
    EXPECT_EQ(up[0]->data, owner);
    EXPECT_EQ(drop[0]->required, 1u);
    EXPECT_EQ(drop[0]->data, 0u);
    // The wall top 0.05 above, behind: both ways, no owner.
    ASSERT_EQ(Links(spline, wallTop).size(), 1u);
    ASSERT_EQ(Links(wallTop, spline).size(), 1u);
    EXPECT_EQ(Links(wallTop, spline)[0]->data, 0u);
    EXPECT_NE(AIManager_FindEdgeGroup(ai, "rim"), nullptr);

    // The link traversal's view of them: the gizmo a link belongs to, and the
    // ledge its destination spline hangs on.
    struct Case {
        const char* what;
        ConvexEdge* link;
        GizmoBase* gizmo;
        GizmoLedge* ledge;
    };
    for (const Case& k : {Case{"the climb up", up[0], ledge, ledge}, Case{"the drop", drop[0], nullptr, nullptr},
                          Case{"the step back", Links(wallTop, spline)[0], nullptr, ledge}}) {
        GizmoBase* gizmo = reinterpret_cast<GizmoBase*>(1);
        GizmoLedge* onto = reinterpret_cast<GizmoLedge*>(1);
        GizmoAIGraph_LinkGizmos(&world, k.link, &gizmo, &onto);
        EXPECT_EQ(gizmo, k.gizmo) << k.what;
        EXPECT_EQ(onto, k.ledge) << k.what;
    }

    // Switched off, the ledge's node group and its own links are disabled; on again, restored.
    ledge->SetActive(0);
    EXPECT_NE(up[0]->required & kDisabled, 0u);
    EXPECT_EQ(drop[0]->required & kDisabled, 0u);
    EXPECT_FALSE(spline->Enabled());
    ledge->SetActive(1);
    EXPECT_EQ(up[0]->required & kDisabled, 0u);
    EXPECT_TRUE(spline->Enabled());

    // The ladder: "_a" in front of the foot on the ground, "_b" behind the top on the upper floor.
    AIConvexLocator* a = nullptr;
    AIConvexLocator* b = nullptr;
    for (AIConvexLocator* l = ai->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l)) {
        const char* name = l->GetName();
        if (name && std::strcmp(name, "steps_a") == 0)
            a = l;
        if (name && std::strcmp(name, "steps_b") == 0)
            b = l;
    }
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->node, ground);
    EXPECT_EQ(b->node, upper);
    int32_t made = 0;
    for (AIConvexLocatorLink* l = ai->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l)) {
        if (l->data != GizmoAIGraph_OwnerId(ladder))
            continue;
        ++made;
        ASSERT_NE(l->madeEdge, nullptr);
        if (l->root == a) {
            EXPECT_EQ(l->capabilityFlags, 64u);
            EXPECT_EQ(l->madeEdge->destination, upper);
        } else {
            EXPECT_EQ(l->capabilityFlags, 1u | 64u);
            EXPECT_EQ(l->madeEdge->destination, ground);
        }
    }
    EXPECT_EQ(made, 2);

    // Switched off, the ladder's two links are disabled; on again, restored.
    auto ladderEdges = [&] {
        std::vector<ConvexEdge*> edges;
        for (AIConvexLocatorLink* l = ai->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l))
            if (l->data == GizmoAIGraph_OwnerId(ladder) && l->madeEdge)
                edges.push_back(l->madeEdge);
        return edges;
    };
    ladder->SetActive(0);
    for (ConvexEdge* e : ladderEdges())
        EXPECT_NE(e->required & kDisabled, 0u);
    EXPECT_EQ(up[0]->required & kDisabled, 0u) << "the ledge's links stay";
    ladder->SetActive(1);
    for (ConvexEdge* e : ladderEdges())
        EXPECT_EQ(e->required & kDisabled, 0u);

    // A second set-up makes the same again, not twice as much.
    SetUpGraph();
    EXPECT_EQ(Splines().size(), 1u);
    ASSERT_EQ(Splines().size(), 1u);
    EXPECT_EQ(Links(ground, Splines()[0]).size(), 1u);
}

// Splines are made for straight pieces and for corners with both neighbours;
// an end piece and a corner with one neighbour have none.
TEST_F(ClimbAIGraphTest, OnlyStraightPiecesAndJoinedCornersGetSplines)
{
    auto* four = Make<GizmoLedge>(kTypeLedge, "rim", 0.0f, 1.0f, 0.0f);
    four->key = '4';
    four->Reset(&world);
    auto* end = Make<GizmoLedge>(kTypeLedge, "stop", 5.0f, 1.0f, 0.0f);
    end->key = 'e';
    end->Reset(&world);
    auto* corner = Make<GizmoLedge>(kTypeLedge, "turn", 10.0f, 1.0f, 0.0f);
    corner->key = 'i';
    corner->Reset(&world);
    corner->startNeighbour = four;
    corner->endNeighbour = nullptr;
    SetUpGraph();
    const std::vector<ConvexNode*> splines = Splines();
    ASSERT_EQ(splines.size(), 1u);
    EXPECT_EQ(GizmoAIGraph_Owner(ConvexNode_GetOwner(splines[0])), four);
    EXPECT_EQ(AIManager_FindNodeGroup(ai, "stop"), nullptr);
    EXPECT_EQ(AIManager_FindNodeGroup(ai, "turn"), nullptr);
}

// The ground under a ledge's spline: the drop ("Jump", no owner) always; the
// climb from it ("Jump" and "LedgeMove", owned by the ledge) only from within
// 2.2 steps (0.88) below.
TEST_F(ClimbAIGraphTest, GroundFarBelowALedgeGetsOnlyTheDrop)
{
    struct Case {
        const char* what;
        float groundY;
        bool climb;
        GizmoLedge* ledge;
        ConvexNode* ground;
    } cases[] = {
        {"1.0 below the spline", 0.95f - 1.0f, false, nullptr, nullptr},
        {"0.5 below the spline", 0.95f - 0.5f, true, nullptr, nullptr},
    };
    float x = 0.0f;
    for (Case& k : cases) {
        k.ground = Add(Cell(x - 0.2f, -0.2f, 0.4f, k.groundY));
        const std::string name = "rim" + std::to_string(int(x));
        k.ledge = Make<GizmoLedge>(kTypeLedge, name.c_str(), x, 1.0f, 0.0f);
        k.ledge->key = '4';
        k.ledge->Reset(&world);
        x += 10.0f;
    }
    SetUpGraph();
    const std::vector<ConvexNode*> splines = Splines();
    ASSERT_EQ(splines.size(), 2u);
    for (const Case& k : cases) {
        ConvexNode* spline = nullptr;
        for (ConvexNode* n : splines)
            if (GizmoAIGraph_Owner(ConvexNode_GetOwner(n)) == k.ledge)
                spline = n;
        ASSERT_NE(spline, nullptr) << k.what;
        const auto drop = Links(spline, k.ground), up = Links(k.ground, spline);
        ASSERT_EQ(drop.size(), 1u) << k.what;
        EXPECT_EQ(drop[0]->required, 1u) << k.what;
        EXPECT_EQ(drop[0]->data, 0u) << k.what;
        ASSERT_EQ(up.size(), k.climb ? 1u : 0u) << k.what;
        if (k.climb) {
            EXPECT_EQ(up[0]->required, 1u | 128u) << k.what;
            EXPECT_EQ(up[0]->data, GizmoAIGraph_OwnerId(k.ledge)) << k.what;
        }
    }
}

// Ground level with a spline beside it is linked both ways on the four world
// axes, with no owner; a ledge 0.3 above, found from straight over the lower
// spline, is linked both ways with "Jump" and "LedgeMove".
TEST_F(ClimbAIGraphTest, GroundBesideALedgeAndALedgeAboveAreLinkedBothWays)
{
    ConvexNode* ground = Add(Cell(-2.0f, -2.0f, 4.0f, 0.95f - 0.15f));
    auto* lower = Make<GizmoLedge>(kTypeLedge, "low", 0.0f, 1.0f, 0.0f);
    lower->key = '4';
    lower->Reset(&world);
    auto* upper = Make<GizmoLedge>(kTypeLedge, "high", 0.0f, 1.3f, 0.0f);
    upper->key = '4';
    upper->Reset(&world);
    SetUpGraph();
    ConvexNode* low = nullptr;
    ConvexNode* high = nullptr;
    for (ConvexNode* n : Splines())
        (GizmoAIGraph_Owner(ConvexNode_GetOwner(n)) == lower ? low : high) = n;
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);

    float at[3];
    low->GetPosition(at);
    int32_t axes = 0;
    for (ConvexEdge* e : Links(low, ground)) {
        const auto* l = static_cast<const ConvexDynamicLink*>(e);
        const float dx = l->toPosition[0] - at[0], dz = l->toPosition[2] - at[2];
        if (e->data == 0 && e->required == 1u && std::fabs(std::fabs(dx) + std::fabs(dz) - 0.4f) < 1e-4f)
            ++axes;
    }
    EXPECT_EQ(axes, 4) << "0.4 out on each world axis";
    int32_t back = 0;
    for (ConvexEdge* e : Links(ground, low))
        back += e->data == 0 && e->required == 1u;
    EXPECT_GE(back, 4);

    const auto up = Links(low, high), down = Links(high, low);
    ASSERT_FALSE(up.empty());
    ASSERT_FALSE(down.empty());
    for (ConvexEdge* e : up)
        EXPECT_EQ(e->required, 1u | 128u);
    for (ConvexEdge* e : down)
        EXPECT_EQ(e->required, 1u | 128u);
}

// A lift's links to the ground round it: probes 0.4 above its foot and its
// top, out along x and z by its platform's drawn extents times the round (1 to
// 3), find the nearest cell on each side; the moving cell is linked to it from
// the foot and the top ("Jump", the ground bit, and from round 2 the lift bit),
// and back again unless that ground lies more than 0.4 below the foot. The
// lift's two automatic edge groups are named after it: one for the links to
// other lifts (checks 14, jump radius 0.25), one for these (checks 6).
TEST_F(ClimbAIGraphTest, TheGroundBesideALiftIsLinkedFromItsFootAndTop)
{
    const LiftAILinkBits keptBits = gLiftAILinkBits;
    gLiftAILinkBits = LiftAILinkBits{0x1000u, 0x2000u};
    struct Case {
        const char* what;
        float groundY;
        bool back;
        GizmoLift* lift;
        ConvexNode* ground;
    } cases[] = {
        {"level ground a unit east", 0.0f, true, nullptr, nullptr},
        {"ground a unit below", -1.0f, false, nullptr, nullptr},
    };
    float x = 0.0f;
    for (Case& k : cases) {
        // East of the first round's probe (0.5 out) and under the second's (1.0 out).
        k.ground = Add(Cell(x + 0.9f, -0.5f, 1.0f, k.groundY));
        const std::string name = "lift" + std::to_string(int(x));
        k.lift = LiftWithPlatform(name.c_str(), x);
        x += 20.0f;
    }
    SetUpGraph();
    ASSERT_EQ(graph->dynamicNodes.size(), 2u);
    for (const Case& k : cases) {
        ConvexNode* moving = nullptr;
        for (ConvexNode* n : graph->dynamicNodes)
            if (static_cast<ConvexDynamicNode*>(n)->object == k.lift->parts[0]->object)
                moving = n;
        ASSERT_NE(moving, nullptr) << k.what;
        const float* p = k.lift->position;
        const float top[3] = {p[0], p[1] + 0.9144f, p[2]};
        const float found[3] = {p[0] + 1.0f, k.groundY, p[2]};
        for (const float* base : {p, top}) {
            const auto out = LiftLinks(moving, k.ground, base, found);
            ASSERT_EQ(out.size(), 1u) << k.what << " from y " << base[1];
            EXPECT_EQ(out[0]->required, 1u | 0x1000u | 0x2000u) << k.what;
            EXPECT_EQ(out[0]->data, GizmoAIGraph_OwnerId(k.lift)) << k.what;
            EXPECT_EQ(LiftLinks(k.ground, moving, found, base).size(), k.back ? 1u : 0u) << k.what;
        }
        std::vector<const AutoEdgeGroup*> groups;
        for (EdgeGroup* g = ai->edgeGroups.First(); g; g = CSListHeader<EdgeGroup>::Next(g))
            if (g->name && std::string(ShortString_Text(g->name)) == k.lift->name)
                groups.push_back(dynamic_cast<const AutoEdgeGroup*>(g));
        ASSERT_EQ(groups.size(), 2u) << k.what;
        ASSERT_NE(groups[0], nullptr);
        ASSERT_NE(groups[1], nullptr);
        EXPECT_EQ(groups[0]->checks, 14) << k.what;
        EXPECT_FLOAT_EQ(groups[0]->jumpRadius, 0.25f) << k.what;
        EXPECT_EQ(groups[1]->checks, 6) << k.what;
        EXPECT_FLOAT_EQ(groups[1]->jumpRadius, 0.0f) << k.what;
        const ConvexDynamicLink* first = LiftLinks(moving, k.ground, p, found)[0];
        EXPECT_NE(std::find(groups[1]->edges.begin(), groups[1]->edges.end(), first), groups[1]->edges.end())
            << k.what;
    }
    gLiftAILinkBits = keptBits;
}

// Lifts closer than 1.3 are linked from this one's cell onto the other's
// ("Jump" and the lift bit); 1.3 apart and more, not (the ground pass may
// still reach the other's cell, with the ground bit).
TEST_F(ClimbAIGraphTest, LiftsCloseTogetherAreLinked)
{
    const LiftAILinkBits keptBits = gLiftAILinkBits;
    gLiftAILinkBits = LiftAILinkBits{0x1000u, 0x2000u};
    struct Case {
        float apart;
        bool linked;
        GizmoLift* a;
        GizmoLift* b;
    } cases[] = {{0.5f, true, nullptr, nullptr}, {1.2f, true, nullptr, nullptr}, {1.4f, false, nullptr, nullptr}};
    float x = 0.0f;
    for (Case& k : cases) {
        k.a = LiftWithPlatform(("near" + std::to_string(int(x))).c_str(), x);
        k.b = LiftWithPlatform(("far" + std::to_string(int(x))).c_str(), x + k.apart);
        x += 20.0f;
    }
    SetUpGraph();
    auto cellOf = [&](const GizmoLift* l) -> ConvexNode* {
        for (ConvexNode* n : graph->dynamicNodes)
            if (static_cast<ConvexDynamicNode*>(n)->object == l->parts[0]->object)
                return n;
        return nullptr;
    };
    for (const Case& k : cases) {
        ConvexNode* a = cellOf(k.a);
        ConvexNode* b = cellOf(k.b);
        ASSERT_NE(a, nullptr) << k.apart;
        ASSERT_NE(b, nullptr) << k.apart;
        int32_t made = 0;
        for (ConvexEdge* e : Links(a, b))
            if (e->data == GizmoAIGraph_OwnerId(k.a) && e->required == (1u | 0x1000u))
                ++made;
        EXPECT_EQ(made, k.linked ? 1 : 0) << k.apart;
    }
    gLiftAILinkBits = keptBits;
}

// Ladders 20 rungs (1.524) high facing +z: "_a" 0.26 in front of the foot and
// "_b" 0.26 behind the top, each put onto the cell found below (the top's
// probe starts 0.4 above the top); the top locator's rise is what is left of
// the climb. Up costs 0.15 a rung on "Climb", down 0.0375 a rung on "Jump" and
// "Climb". Each ladder stands 10 apart over cells of its own.
TEST_F(ClimbAIGraphTest, ALaddersLocatorsStandOnTheCellsFoundBelowItsEnds)
{
    struct Case {
        const char* what;
        bool groundBehind; // the ground cell reaches under the top locator
        bool upperFloor;   // a floor at 1.5 behind the top
        float topY, rise;
        GizmoLadder* ladder;
    } cases[] = {
        {"onto the floor at the top", false, true, 1.5f, 1.524f - 1.5f, nullptr},
        {"the probe from above the top finds the ground far below", true, false, 0.0f, 1.524f, nullptr},
        {"nothing below the top: lowered back to the top", false, false, 1.524f, 0.0f, nullptr},
    };
    float x = 0.0f;
    for (Case& k : cases) {
        Add(k.groundBehind ? Cell(x - 1.0f, -1.0f, 2.0f, 0.0f) : Cell(x - 0.5f, -1.0f, 1.0f, 0.0f));
        if (k.upperFloor)
            Add(Cell(x - 0.5f, 0.0f, 1.0f, 1.5f));
        const std::string name = "steps" + std::to_string(int(x));
        k.ladder = Make<GizmoLadder>(kTypeLadder, name.c_str(), x, 0.0f, 0.0f);
        k.ladder->height = 20;
        std::strcpy(k.ladder->typeName, "DEFAULT");
        k.ladder->Reset(&world);
        x += 10.0f;
    }
    SetUpGraph();

    for (const Case& k : cases) {
        const std::string name = k.ladder->name;
        AIConvexLocator* ends[2] = {};
        for (AIConvexLocator* l = ai->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l))
            for (int32_t i = 0; i < 2; ++i)
                if (l->GetName() && name + (i == 0 ? "_a" : "_b") == l->GetName())
                    ends[i] = l;
        ASSERT_NE(ends[0], nullptr) << k.what;
        ASSERT_NE(ends[1], nullptr) << k.what;
        float foot[3], top[3];
        ends[0]->GetPosition(foot);
        ends[1]->GetPosition(top);
        EXPECT_NEAR(foot[0], k.ladder->position[0], 1e-5f) << k.what;
        EXPECT_NEAR(foot[2], -0.26f, 1e-5f) << k.what;
        EXPECT_NEAR(foot[1], 0.0f, 1e-5f) << k.what;
        EXPECT_FLOAT_EQ(ends[0]->height, 0.0f) << k.what;
        EXPECT_FLOAT_EQ(ends[0]->radius, 0.2f) << k.what;
        EXPECT_NEAR(top[2], 0.26f, 1e-5f) << k.what;
        EXPECT_NEAR(top[1], k.topY, 1e-4f) << k.what;
        EXPECT_NEAR(ends[1]->height, k.rise, 1e-4f) << k.what;

        int32_t made = 0;
        for (AIConvexLocatorLink* l = ai->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l)) {
            if (l->data != GizmoAIGraph_OwnerId(k.ladder))
                continue;
            ++made;
            const bool up = l->root == ends[0];
            EXPECT_EQ(l->destination, up ? ends[1] : ends[0]) << k.what;
            EXPECT_EQ(l->capabilityFlags, up ? 64u : 1u | 64u) << k.what;
            EXPECT_FLOAT_EQ(l->cost, up ? 20 * 0.15f : 20 * 0.0375f) << k.what;
        }
        EXPECT_EQ(made, 2) << k.what;
    }
}

// Across a grapple point the passes probe down (the rope's length and one
// more) from 0.5 above the hook at 0.4, 0.8, 1.2 and 1.6 out along x and z,
// and link the first cells found on both sides of an axis both ways, each
// link from the probe point on its cell: "Grapple" links for a grapple point,
// "WhipSwing" for a whip hook, none where only one side has ground. A link of
// the graph's own goes to the nearest grapple point.
TEST_F(ClimbAIGraphTest, GrapplePointsLinkTheFirstCellsFoundEitherSideOfTheHook)
{
    struct Case {
        const char* what;
        bool whip;
        bool leftGround;
        uint32_t bits; // of the links made; 0: none
        GizmoGrapple* grapple;
        ConvexNode* left;
        ConvexNode* right;
    } cases[] = {
        {"a grapple point", false, true, 16u, nullptr, nullptr, nullptr},
        {"a whip hook", true, true, 32u, nullptr, nullptr, nullptr},
        {"ground on one side only", false, false, 0u, nullptr, nullptr, nullptr},
    };
    float x = 0.0f;
    for (Case& k : cases) {
        const std::string name = "hook" + std::to_string(int(x));
        k.grapple = Make<GizmoGrapple>(kTypeGrapple, name.c_str(), x, 1.5f, 0.0f);
        k.grapple->ropeLength = 2.0f; // a whip hook's is cut to 1.5
        k.grapple->kindBits = k.whip ? kGrappleWhipHook : 0;
        k.grapple->SetFlagBit(kGrappleHasRope, 1);
        k.grapple->Reset(&world);
        // Cells from 1.0 out of the hook on x: the third probe (1.2) is the first on them.
        const float* hook = k.grapple->hookPoint;
        k.right = Add(Cell(hook[0] + 1.0f, hook[2] - 1.0f, 2.0f, 0.0f));
        if (k.leftGround)
            k.left = Add(Cell(hook[0] - 3.0f, hook[2] - 1.0f, 2.0f, 0.0f));
        x += 20.0f;
    }
    // The graph's own grapple link between the first point's cells, nearer the first than the whip hook.
    auto* authored = new ConvexLink;
    authored->attributes &= ~0x10000000u; // placed in the level, not made by code
    authored->required = 16;
    const float from[3] = {-1.5f, 0.0f, 0.0f}, to[3] = {1.5f, 0.0f, 0.0f};
    std::memcpy(authored->min, from, sizeof from);
    std::memcpy(authored->max, to, sizeof to);
    authored->destination = cases[0].right;
    cases[0].left->AddEdge(authored);

    SetUpGraph();
    for (const Case& k : cases) {
        const uint32_t owner = GizmoAIGraph_OwnerId(k.grapple);
        if (!k.bits) {
            for (ConvexEdge* e = k.right->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
                EXPECT_NE(e->data, owner) << k.what;
            continue;
        }
        const auto across = Links(k.right, k.left), back = Links(k.left, k.right);
        ASSERT_EQ(across.size(), 1u) << k.what;
        const ConvexEdge* made = nullptr;
        for (ConvexEdge* e : back)
            if (e->Kind() == kConvexDynamicLink)
                made = e;
        ASSERT_NE(made, nullptr) << k.what;
        for (const ConvexEdge* e : {static_cast<const ConvexEdge*>(across[0]), made}) {
            EXPECT_EQ(e->required, k.bits) << k.what;
            EXPECT_EQ(e->data, owner) << k.what;
        }
        const float* hook = k.grapple->hookPoint;
        EXPECT_NEAR(static_cast<const ConvexDynamicLink*>(across[0])->fromPosition[0], hook[0] + 1.2f, 1e-5f) << k.what;
        EXPECT_NEAR(static_cast<const ConvexDynamicLink*>(made)->fromPosition[0], hook[0] - 1.2f, 1e-5f) << k.what;
        EXPECT_NEAR(static_cast<const ConvexDynamicLink*>(made)->fromPosition[1], 0.0f, 1e-5f) << k.what;
        EXPECT_NE(AIManager_FindEdgeGroup(ai, k.grapple->name), nullptr) << k.what;
    }
    EXPECT_EQ(authored->data, GizmoAIGraph_OwnerId(cases[0].grapple));
}


// A rope across a gap between two floors gets grapple links both ways; a
// lift's platform rides on a dynamic cell linked to the ground beside it.
TEST_F(ClimbAIGraphTest, GrappleLinksAcrossAGapAndALiftsMovingCell)
{
    ConvexNode* left = Add(Cell(-3.0f, -1.0f, 2.0f, 0.0f));
    ConvexNode* right = Add(Cell(1.0f, -1.0f, 2.0f, 0.0f));
    auto* rope = Make<GizmoGrapple>(kTypeGrapple, "vine", 0.0f, 3.0f, 0.0f);
    rope->ropeLength = 4.0f;
    rope->SetFlagBit(kGrappleHasRope, 1);
    rope->Reset(&world);
    // An authored grapple link of the graph with no owner yet.
    auto* authored = new ConvexLink;
    authored->attributes &= ~0x10000000u; // placed in the level, not made by code
    authored->required = 16;
    const float from[3] = {-1.5f, 0.0f, 0.0f}, to[3] = {1.5f, 0.0f, 0.0f};
    std::memcpy(authored->min, from, sizeof from);
    std::memcpy(authored->max, to, sizeof to);
    authored->destination = right;
    left->AddEdge(authored);

    // The lift: a box platform over ground to its right, drawn a little
    // narrower in z than its body.
    ConvexNode* beside = Add(Cell(5.5f, -0.5f, 1.0f, 0.0f));
    render.instance = -1;
    const float renderLo[3] = {-0.4f, -0.05f, -0.3f}, renderHi[3] = {0.4f, 0.05f, 0.3f};
    std::memcpy(render.extentA, renderLo, sizeof renderLo);
    std::memcpy(render.extentB, renderHi, sizeof renderHi);
    platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{&renderScene, &render}, 0);
    platformObject->body = new RigidBody(MOTION_FIXED);
    platformObject->body->SetGeom(new BoxGeom(KineVec(0.4f, 0.05f, 0.4f)));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5.0f, 0.05f, 0.0f, 1};
    platformObject->SetMatrix(m);
    platform = std::make_unique<KuboSpecial>(platformObject.get());
    auto* lift = Make<GizmoLift>(kTypeLift, "hoist", 5.0f, 0.0f, 0.0f);
    lift->height = 10;
    lift->parts[0] = platform.get();
    lifts.push_back(lift);

    SetUpGraph();
    const uint32_t ropeId = GizmoAIGraph_OwnerId(rope);
    const auto across = Links(right, left), back = Links(left, right);
    ASSERT_EQ(across.size(), 1u);
    ASSERT_EQ(back.size(), 2u); // the authored one and the rope's
    EXPECT_EQ(across[0]->required, 16u);
    EXPECT_EQ(across[0]->data, ropeId);
    EXPECT_NE(AIManager_FindEdgeGroup(ai, "vine"), nullptr);
    // The graph's own grapple link takes the nearest grapple point as owner.
    EXPECT_EQ(authored->data, ropeId);
    // ... and is the rope's first grapple link of kind 1, with its two ends;
    // the rope's own links are of kind 2; no whip-swing link is the rope's.
    float start[3] = {}, dest[3] = {};
    EXPECT_EQ(GizmoAIGraph_OwnedLink(&world, rope, 16, kConvexLink, start, dest), authored);
    EXPECT_EQ(std::vector<float>(start, start + 3), std::vector<float>(from, from + 3));
    EXPECT_EQ(std::vector<float>(dest, dest + 3), std::vector<float>(to, to + 3));
    const AStarItem* own = GizmoAIGraph_OwnedLink(&world, rope, 16, kConvexDynamicLink, start, dest);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own == across[0] || own == back[0] || own == back[1]);
    EXPECT_EQ(GizmoAIGraph_OwnedLink(&world, rope, 32, kConvexLink, start, dest), nullptr);
    EXPECT_EQ(GizmoAIGraph_OwnedLink(&world, lift, 16, kConvexLink, start, dest), nullptr);
    EXPECT_EQ(GizmoAIGraph_OwnedLink(nullptr, rope, 16, kConvexLink, start, dest), nullptr);
    GizmoBase* gizmo = nullptr;
    GizmoLedge* ledge = nullptr;
    GizmoAIGraph_LinkGizmos(&world, authored, &gizmo, &ledge);
    EXPECT_EQ(gizmo, rope);
    EXPECT_EQ(ledge, nullptr);
    // An owner word that stands for no gizmo of the level is no gizmo.
    authored->data = 0xFFFFFFu;
    GizmoAIGraph_LinkGizmos(&world, authored, &gizmo, &ledge);
    EXPECT_EQ(gizmo, nullptr);
    EXPECT_EQ(GizmoAIGraph_LiveOwner(&world, 0), nullptr);

    ASSERT_EQ(graph->dynamicNodes.size(), 1u);
    ConvexNode* moving = graph->dynamicNodes[0];
    EXPECT_EQ(static_cast<ConvexDynamicNode*>(moving)->object, platformObject.get());
    const auto off = Links(moving, beside), on = Links(beside, moving);
    ASSERT_FALSE(off.empty());
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(off[0]->data, GizmoAIGraph_OwnerId(lift));
    EXPECT_NE(off[0]->required & 1u, 0u);
    EXPECT_NE(AIManager_FindEdgeGroup(ai, "hoist"), nullptr);

    // The reach round a lift is its platform's drawn box, not its body's; a
    // platform drawn without a body has one too, one not drawn has none.
    float x = 0.0f, z = 0.0f;
    ASSERT_TRUE(GizmoAIGraph_PlatformExtents(platform.get(), &x, &z));
    EXPECT_FLOAT_EQ(x, 0.8f);
    EXPECT_FLOAT_EQ(z, 0.6f);
    KuboSpecial plain(new SceneObject(nullptr, RyHSpecial{&renderScene, &render}, 0)); // the special's own
    ASSERT_TRUE(GizmoAIGraph_PlatformExtents(&plain, &x, &z));
    EXPECT_FLOAT_EQ(z, 0.6f);
    platformObject->drawn.special = RyHSpecial{};
    EXPECT_FALSE(GizmoAIGraph_PlatformExtents(platform.get(), &x, &z));
}

} // namespace

// A door whose destination is its own level joins the cell in front of it to
// the cell of its first entry: two locators named after it and a "Door" link
// it owns, which the link traversal gives back as the door. A door to another
// level, or one whose entry has no cell below it, links nothing.
TEST_F(ClimbAIGraphTest, ADoorWithinTheLevelLinksItsCellToItsEntrysCellThroughItsOwnDoorLink)
{
    ConvexNode* hall = Add(Cell(0.0f, 0.0f, 2.0f, 0.0f));
    ConvexNode* cellar = Add(Cell(10.0f, 0.0f, 2.0f, -3.0f));
    world.levelIndex = 4;
    const auto makeDoor = [&](const char* name, int16_t level, float entryX) {
        auto* d = Make<GizmoDoor>(kTypeDoor, name, 1.0f, 0.5f, 1.0f);
        d->level = level;
        d->entryCount = 1;
        d->entries[0].position[0] = entryX;
        d->entries[0].position[1] = 0.5f;
        d->entries[0].position[2] = 1.0f;
        return d;
    };
    GizmoDoor* trap = makeDoor("trap", 4, 11.0f);
    makeDoor("exit", 7, 11.0f);      // leads to another level
    makeDoor("nowhere", 4, 50.0f);   // its entry stands over no cell: not numbered
    GizmoDoor* again = makeDoor("trap", 4, 10.5f); // the name's next linked door
    SetUpGraph();

    std::vector<std::string> names;
    std::vector<float> sizes;
    for (AIConvexLocator* l = ai->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l)) {
        names.push_back(l->GetName() ? l->GetName() : "");
        sizes.push_back(l->radius);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"trap_0_a", "trap_0_b", "trap_1_a", "trap_1_b"}));
    EXPECT_EQ(sizes, (std::vector<float>{0.1f, 0.25f, 0.1f, 0.25f})) << "small at the door, large at its entry";
    std::vector<GizmoDoor*> owners;
    for (AIConvexLocatorLink* l = ai->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l)) {
        EXPECT_EQ(l->capabilityFlags, 256u);
        ASSERT_NE(l->madeEdge, nullptr);
        EXPECT_EQ(l->madeEdge->source, hall);
        EXPECT_EQ(l->madeEdge->destination, cellar);
        EXPECT_EQ(l->madeEdge->required & 256u, 256u);
        GizmoBase* gizmo = nullptr;
        GizmoLedge* ledge = nullptr;
        GizmoAIGraph_LinkGizmos(&world, l->madeEdge, &gizmo, &ledge);
        EXPECT_EQ(l->data, GizmoAIGraph_OwnerId(gizmo));
        owners.push_back(dynamic_cast<GizmoDoor*>(gizmo));
        EXPECT_EQ(ledge, nullptr);
    }
    EXPECT_EQ(owners, (std::vector<GizmoDoor*>{trap, again}));

    // Built again, the door keeps its one link.
    SetUpGraph();
    int32_t doorLinks = 0;
    for (AIConvexLocatorLink* l = ai->links.First(); l; l = CSListHeader<AIConvexLocatorLink>::Next(l))
        doorLinks += l->data == GizmoAIGraph_OwnerId(trap);
    EXPECT_EQ(doorLinks, 1);
}

// Two hatches over two cells get the "UseHatch" link from the cell in front
// of the first to the cell in front of the second, between locators named
// after them; the link is barred while its destination is off and open again
// once it is back on.
TEST_F(ClimbAIGraphTest, AHatchLinksTheCellInFrontOfItToTheCellInFrontOfItsPartner)
{
    ConvexNode* near = Add(Cell(-1.0f, -2.0f, 2.0f, 0.0f));
    ConvexNode* far = Add(Cell(9.0f, -2.0f, 2.0f, 1.0f));
    auto* a = Make<GizmoTeleport>(kTypeHatch, "hatchA", 0.0f, 0.5f, 0.0f);
    auto* b = Make<GizmoTeleport>(kTypeHatch, "hatchB", 10.0f, 1.5f, 0.0f);
    a->partner = b;
    SetUpGraph();

    std::vector<std::string> names;
    for (AIConvexLocator* l = ai->locators.First(); l; l = CSListHeader<AIConvexLocator>::Next(l))
        names.push_back(l->GetName() ? l->GetName() : "");
    EXPECT_EQ(names, (std::vector<std::string>{"hatchA", "hatchB"}));
    ASSERT_NE(a->partnerLink, nullptr);
    auto* link = static_cast<AIConvexLocatorLink*>(a->partnerLink);
    EXPECT_EQ(link->capabilityFlags, 2048u);
    ASSERT_NE(link->madeEdge, nullptr);
    EXPECT_EQ(link->madeEdge->source, near);
    EXPECT_EQ(link->madeEdge->destination, far);

    b->SetActive(0);
    GizmoSys_GetManager(sys, kTypeHatch)->Update(&world, 0.1f);
    EXPECT_NE(link->madeEdge->required & kEdgeFlagPermBlock, 0u) << "barred while the partner is off";
    b->SetActive(1);
    GizmoSys_GetManager(sys, kTypeHatch)->Update(&world, 0.1f);
    EXPECT_EQ(link->madeEdge->required & kEdgeFlagPermBlock, 0u);
}

// A hatch with a named destination links to that destination through its own
// link (and the destination, whose destination is the first, back), each
// barred while either hatch is hidden.
TEST_F(ClimbAIGraphTest, AHatchLinksToItsNamedDestinationAndBarsItWhileEitherIsHidden)
{
    ConvexNode* near = Add(Cell(-1.0f, -2.0f, 2.0f, 0.0f));
    ConvexNode* far = Add(Cell(9.0f, -2.0f, 2.0f, 1.0f));
    auto* a = Make<GizmoTeleport>(kTypeHatch, "hatchA", 0.0f, 0.5f, 0.0f);
    auto* b = Make<GizmoTeleport>(kTypeHatch, "hatchB", 10.0f, 1.5f, 0.0f);
    for (auto [from, to] : {std::pair{a, "hatchB"}, std::pair{b, "hatchA"}}) {
        TeleportDestination d{};
        std::strcpy(d.name, to);
        from->destinations.push_back(d);
    }
    GizmoManager* hatches = GizmoSys_GetManager(sys, kTypeHatch);
    hatches->EndLoad(&world);
    hatches->LoadProgress(&world, nullptr);
    ASSERT_EQ(a->destinations[0].teleport, b);
    SetUpGraph();
    struct Case {
        GizmoTeleport* from;
        ConvexNode* source;
        ConvexNode* destination;
    } cases[] = {{a, near, far}, {b, far, near}};
    for (const Case& k : cases) {
        auto* link = static_cast<AIConvexLocatorLink*>(k.from->destinations[0].aiLink);
        ASSERT_NE(link, nullptr) << k.from->name;
        EXPECT_EQ(link->capabilityFlags, 2048u) << k.from->name;
        ASSERT_NE(link->madeEdge, nullptr) << k.from->name;
        EXPECT_EQ(link->madeEdge->source, k.source) << k.from->name;
        EXPECT_EQ(link->madeEdge->destination, k.destination) << k.from->name;
        EXPECT_EQ(k.from->partnerLink, nullptr) << "a hatch with destinations links no partner";
    }
    hatches->Update(&world, 0.1f);
    for (const Case& k : cases)
        EXPECT_EQ(static_cast<AIConvexLocatorLink*>(k.from->destinations[0].aiLink)->madeEdge->required &
                      kEdgeFlagPermBlock,
                  0u);
    b->SetVisible(0);
    hatches->Update(&world, 0.1f);
    for (const Case& k : cases)
        EXPECT_NE(static_cast<AIConvexLocatorLink*>(k.from->destinations[0].aiLink)->madeEdge->required &
                      kEdgeFlagPermBlock,
                  0u)
            << k.from->name << " barred while the other is hidden";
}

// A tube standing on the ground: the ring spline round its top in the groups
// "AllTubeNodes" and the tube's own, owned by the tube and joined both ways
// to the ground round it; the tube switched off disables its group.
TEST_F(ClimbAIGraphTest, ATubeGivesTheGraphARingAtItsTopJoinedToTheGroundRoundIt)
{
    ConvexNode* ground = Add(Cell(-2.0f, -2.0f, 4.0f, 0.2f));
    auto* tube = Make<GizmoTube>(kTypeTube, "lift", 0.0f, 0.2f, 0.0f);
    tube->height = 2.0f;
    tube->radius = 0.5f;
    SetUpGraph();

    const std::vector<ConvexNode*> splines = Splines();
    ASSERT_EQ(splines.size(), 1u);
    ConvexNode* top = splines[0];
    EXPECT_STREQ(ShortString_Text(top->name), "TubeTop");
    EXPECT_EQ(GizmoAIGraph_Owner(ConvexNode_GetOwner(top)), tube);
    float at[3];
    top->GetPosition(at);
    EXPECT_NEAR(at[1], 2.2f, 1e-5f);
    for (const char* group : {"AllTubeNodes", "lift"}) {
        NodeGroup* g = AIManager_FindNodeGroup(ai, group);
        ASSERT_NE(g, nullptr) << group;
        ASSERT_EQ(g->nodes.size(), 1u) << group;
        EXPECT_EQ(g->nodes[0], top) << group;
    }
    // One link each way per side of the ring, the tube their owner.
    const auto down = Links(top, ground), up = Links(ground, top);
    ASSERT_EQ(down.size(), 4u);
    ASSERT_EQ(up.size(), 4u);
    for (const ConvexEdge* e : down)
        EXPECT_EQ(e->data, GizmoAIGraph_OwnerId(tube));

    tube->SetActive(0);
    EXPECT_FALSE(top->Enabled());
    tube->SetActive(1);
    EXPECT_TRUE(top->Enabled());
}

// The builder pieces' generic platforms on the real graph: a placed piece is
// found through its template's builder piece, the platforms' node group is
// the graph's own, and a gate's group takes over the evaluator that switches it.
TEST_F(ClimbAIGraphTest, BuilderPiecesFindTheirRecordAndUseTheGraphsGroups)
{
    TestGizmo* templ = Place(0, "Fire1A_Comp");
    TestGizmo* placed = Place(0, "Fire1A_Comp01");
    TestGizmo* loose = Place(0, "loose");
    placed->templateGizmo = templ;
    BuilderPiece piece{};
    piece.templateGizmo = templ;
    std::strcpy(piece.name, "Fire1A_Comp");
    world.builderPieces = &piece;
    EXPECT_EQ(GizmoPlatform_Piece(placed), &piece);
    EXPECT_STREQ(GizmoPlatform_PieceName(GizmoPlatform_Piece(placed)), "Fire1A_Comp");
    EXPECT_EQ(GizmoPlatform_Piece(loose), nullptr) << "not made from a piece's template";
    EXPECT_EQ(GizmoPlatform_AnimObject(placed, "first"), nullptr) << "a gizmo without an animation set";
    EXPECT_EQ(GizmoPlatform_FirstAnimObject(placed), nullptr);
    world.builderPieces = nullptr;
    templ->builderPiece = nullptr;
    placed->templateGizmo = nullptr;

    const uint32_t g = GizmoAIGraph_Begin(ai);
    ConvexNode* a = Add(Cell(0.0f, 0.0f, 1.0f, 0.0f));
    ConvexNode* b = Add(Cell(2.0f, 0.0f, 1.0f, 0.0f));
    GizmoAIGraph_AddToNodeGroup(g, "GenericPlatformNodeGroup", a);
    GizmoAIGraph_AddToNodeGroup(g, "GenericPlatformNodeGroup", b);
    EXPECT_EQ(NodeGroupMembers("GenericPlatformNodeGroup"), (std::vector<void*>{a, b}));
    EXPECT_TRUE(NodeGroupMembers("NoSuchGroup").empty());

    void* group = GizmoAIGraph_NewEdgeGroup(g, "gate");
    ASSERT_NE(group, nullptr);
    auto* evaluator = new GizmoEvaluator(new EdgeGroupPacket(), new EdgeGroupPacket(), placed, 10);
    GizmoAIGraph_AttachEvaluator(group, evaluator);
    EXPECT_EQ(static_cast<EdgeGroup*>(group)->GetEvaluator(), evaluator);
}

// A push block standing on the floor: its scene object rides a dynamic cell
// of the graph, and the graph's pass links that cell with the floor beside the
// block, at one and three times its size each way, with jump links the block
// owns; switched off, the block bars its links, switched on it opens them.
TEST_F(ClimbAIGraphTest, APushBlockLinksTheFloorRoundItAndBarsTheLinksWhileOff)
{
    ConvexNode* floor = Add(Cell(-5.0f, -5.0f, 10.0f, 0.0f));
    platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
    platformObject->body = new RigidBody(MOTION_FIXED);
    platformObject->body->SetGeom(new BoxGeom(KineVec(0.5f, 0.5f, 0.5f)));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.0f, 0.5f, 0.0f, 1};
    platformObject->SetMatrix(m);
    platform = std::make_unique<KuboSpecial>(platformObject.get());
    auto* block = Make<GizmoPushblock>(kTypePush, "crate", 0.0f, 0.0f, 0.0f);
    block->placement = block->position;
    block->special = platform.get();
    for (int32_t k = 0; k < 3; ++k) {
        block->boundsMin[k] = -0.5f;
        block->boundsMax[k] = 0.5f;
    }
    SetUpGraph();
    ConvexNode* top = nullptr;
    for (ConvexNode* n : graph->dynamicNodes)
        if (n->isDynamic && static_cast<ConvexDynamicNode*>(n)->object == platformObject.get())
            top = n;
    ASSERT_NE(top, nullptr) << "the block's object rides a dynamic cell";

    // The jump links join the block's top and the floor round it, half each way.
    const uint32_t owner = GizmoAIGraph_OwnerId(block);
    std::vector<ConvexEdge*> owned;
    int32_t up = 0, down = 0;
    for (ConvexNode* from : {floor, top})
        for (ConvexEdge* e = from->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
            if (e->data == owner) {
                owned.push_back(e);
                up += from == floor && e->destination == top ? 1 : 0;
                down += from == top && e->destination == floor ? 1 : 0;
            }
    EXPECT_EQ(up, 8);
    EXPECT_EQ(down, 8);
    ASSERT_EQ(owned.size(), 16u);
    for (ConvexEdge* e : owned) {
        EXPECT_EQ(e->required & 3u, 3u); // "Jump" and "DoubleJump"
        EXPECT_EQ(e->required & kDisabled, 0u);
    }
    block->SetActive(0);
    for (ConvexEdge* e : owned)
        EXPECT_NE(e->required & kDisabled, 0u);
    block->SetActive(1);
    for (ConvexEdge* e : owned)
        EXPECT_EQ(e->required & kDisabled, 0u);
}

// A moving piece's group (a saw blade's, a flap's): the level's path control
// gets a controller on the piece's animated object that switches that group.
TEST_F(ClimbAIGraphTest, AMovingPiecesGroupGetsAPathControllerOnItsObject)
{
    const uint32_t g = GizmoAIGraph_Begin(ai);
    AILevelData data;
    data.world = ai;
    world.aiData = &data;
    world.pathControl = AIPathControlSys_Create();
    WorldInfo* const savedCurrent = gCurrentWorld;
    gCurrentWorld = &world;
    void* group = GizmoAIGraph_NewEdgeGroup(g, "TrapSawBlade");
    int32_t blade = 0; // stands for the blade's level object
    GizmoAIGraph_PathController(g, &blade, group);
    gCurrentWorld = savedCurrent;
    ASSERT_EQ(world.pathControl->count, 1);
    const AIPathController* c = world.pathControl->head->controller;
    EXPECT_EQ(c->edgeGroup, group);
    EXPECT_EQ(c->target, &blade);
    EXPECT_EQ(c->kind, 0); // a level object
    AIPathControlSys_Delete(world.pathControl);
    world.pathControl = nullptr;
    world.aiData = nullptr;
}

// A piece's refresh: the dynamic links of its group look for the floor at
// their far ends again, and a link that finds it is no longer blocked.
TEST_F(ClimbAIGraphTest, APiecesRefreshSendsItsGroupsDynamicLinksToTheFloor)
{
    constexpr uint32_t kBlocked = 0x40000000u;
    ConvexNode* floor = Add(Cell(-5.0f, -5.0f, 10.0f, 0.0f));
    const uint32_t g = GizmoAIGraph_Begin(ai);
    void* group = GizmoAIGraph_NewEdgeGroup(g, "MovingPlatform1_0");
    const float at[3] = {1.0f, 0.0f, 0.0f}, offset[3] = {1.0f, 0.0f, 0.0f};
    ConvexDynamicLink* link = ConvexDynamicLink_CreateAtNode(ai, floor, at, 1, offset, 1u, 0);
    ASSERT_NE(link, nullptr);
    GizmoAIGraph_AddLinkToGroup(group, link);
    link->required |= kBlocked;
    GizmoAIGraph_RefreshGroup(g, "NoSuchGroup");
    EXPECT_NE(link->required & kBlocked, 0u);
    GizmoAIGraph_RefreshGroup(g, "MovingPlatform1_0");
    EXPECT_EQ(link->required & kBlocked, 0u);
    EXPECT_EQ(link->destination, floor);
}

// A trampoline or static platform piece joins the platform node group with
// the dynamic node of its scene object; a piece with no object joins nothing.
TEST_F(ClimbAIGraphTest, APlatformPieceJoinsThePlatformNodeGroupWithItsObjectsNode)
{
    Add(Cell(-5.0f, -5.0f, 10.0f, 0.0f));
    platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
    platformObject->body = new RigidBody(MOTION_FIXED);
    platformObject->body->SetGeom(new BoxGeom(KineVec(0.4f, 0.05f, 0.4f)));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.0f, 0.05f, 0.0f, 1};
    platformObject->SetMatrix(m);
    platform = std::make_unique<KuboSpecial>(platformObject.get());
    TestGizmo* piece = Place(0, "Trampa_Ob01");
    const uint32_t g = GizmoAIGraph_Begin(ai);

    GizmoPlatform_AddToNodeGroup(g, nullptr, piece, nullptr);
    EXPECT_TRUE(NodeGroupMembers("GenericPlatformNodeGroup").empty()) << "no scene object";
    GizmoPlatform_AddToNodeGroup(g, nullptr, piece, platform.get());
    ConvexNode* node = ConvexGraph_GetDynamicNodeForObject(ai, platformObject.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeGroupMembers("GenericPlatformNodeGroup"), (std::vector<void*>{node}));
}

// A bench or moving platform piece: the nodes of its animation set's objects
// are the dynamic nodes of their scene objects.
TEST_F(ClimbAIGraphTest, APiecesObjectNodesAreTheDynamicNodesOfItsSetsObjects)
{
    struct SetGizmo : TestGizmo {
        GameAnimSet* GetAnimObject() override { return set; }
        GameAnimSet* set = nullptr;
    };
    Add(Cell(-5.0f, -5.0f, 10.0f, 0.0f));
    platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
    platformObject->body = new RigidBody(MOTION_FIXED);
    platformObject->body->SetGeom(new BoxGeom(KineVec(0.4f, 0.05f, 0.4f)));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.0f, 0.05f, 0.0f, 1};
    platformObject->SetMatrix(m);
    platform = std::make_unique<KuboSpecial>(platformObject.get());
    GameAnimSet set;
    set.objects = new GameAnimObj;
    set.objects->special = platform.get();
    SetGizmo bench;
    const uint32_t g = GizmoAIGraph_Begin(ai);

    std::vector<void*> seen;
    const auto collect = [](void* node, void* context) { static_cast<std::vector<void*>*>(context)->push_back(node); };
    GizmoAIGraph_ForEachObjectNode(g, &bench, collect, &seen);
    EXPECT_TRUE(seen.empty()) << "no animation set";
    bench.set = &set;
    GizmoAIGraph_ForEachObjectNode(g, &bench, collect, &seen);
    ConvexNode* node = ConvexGraph_GetDynamicNodeForObject(ai, platformObject.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(seen, (std::vector<void*>{node}));
    void* parts[2] = {};
    EXPECT_EQ(GizmoAIGraph_MovingPartNodes(g, &bench, parts, 2), 1);
    EXPECT_EQ(parts[0], node);
}

// A spear plug's ledge nodes: the splines of the ledges among its parts, in
// part order; its other parts bring none. Its builder chains them both ways,
// each to the next only, in the plug's ledge group.
TEST_F(ClimbAIGraphTest, ASpearPlugsLedgeNodesAreTheSplinesOfTheLedgesAmongItsParts)
{
    std::vector<GizmoBase*> parts;
    TestGizmo* post = Place(0, "post");
    parts.push_back(post);
    for (int32_t i = 0; i < 3; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        Add(Cell(x - 2.0f, -2.0f, 4.0f, 0.2f));
        Add(Cell(x - 1.0f, -2.0f, 1.7f, 1.0f));
        const std::string name = "rim" + std::to_string(i);
        auto* ledge = Make<GizmoLedge>(kTypeLedge, name.c_str(), x, 1.0f, 0.0f);
        ledge->key = '4';
        ledge->Reset(&world);
        parts.push_back(ledge);
    }
    SetUpGraph();
    const std::vector<ConvexNode*> splines = Splines();
    ASSERT_EQ(splines.size(), 3u);
    // The splines in the order of the ledges they belong to.
    std::vector<void*> bySpline;
    for (size_t i = 1; i < parts.size(); ++i)
        for (ConvexNode* n : splines)
            if (GizmoAIGraph_Owner(ConvexNode_GetOwner(n)) == parts[i])
                bySpline.push_back(n);
    ASSERT_EQ(bySpline.size(), 3u);

    ComplexGizmo plug;
    std::strcpy(plug.name, "plug");
    plug.parts = parts;
    std::vector<void*> seen;
    const auto collect = [](void* node, void* context) { static_cast<std::vector<void*>*>(context)->push_back(node); };
    GizmoAIGraph_ForEachLedgeNode(GizmoAIGraph_Begin(ai), &plug, collect, &seen);
    EXPECT_EQ(seen, bySpline);
    seen.clear();
    GizmoAIGraph_ForEachLedgeNode(GizmoAIGraph_Begin(ai), post, collect, &seen);
    EXPECT_TRUE(seen.empty()) << "not a complex piece";

    const int32_t row = GizmoPlatform_FindRow("SpearPlug_Comp");
    ASSERT_GE(row, 0);
    kGenericPlatforms[row].build(GizmoAIGraph_Begin(ai), nullptr, &plug, nullptr);
    auto* a = static_cast<ConvexNode*>(bySpline[0]);
    auto* b = static_cast<ConvexNode*>(bySpline[1]);
    auto* c = static_cast<ConvexNode*>(bySpline[2]);
    EXPECT_EQ(Links(a, b).size(), 1u);
    EXPECT_EQ(Links(b, a).size(), 1u);
    EXPECT_EQ(Links(b, c).size(), 1u);
    EXPECT_EQ(Links(c, b).size(), 1u);
    EXPECT_TRUE(Links(a, c).empty() && Links(c, a).empty()) << "each to the next only";
    EdgeGroup* group = AIManager_FindEdgeGroup(ai, "SpearPlugLedge");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->edges.size(), 4u);
    for (const ConvexEdge* e : group->edges)
        EXPECT_EQ(e->data, GizmoAIGraph_OwnerId(&plug));
    plug.parts.clear();
}

// A builder-placed platform's top is linked as a moving platform: both ways
// to the floor round it, by links the platform owns.
TEST_F(ClimbAIGraphTest, APlacedPlatformsTopIsLinkedToTheFloorRoundIt)
{
    ConvexNode* floor = Add(Cell(-5.0f, -5.0f, 10.0f, 0.0f));
    platformObject = std::make_unique<RigidObject>(&context, RyHSpecial{}, 0);
    platformObject->body = new RigidBody(MOTION_FIXED);
    platformObject->body->SetGeom(new BoxGeom(KineVec(0.4f, 0.05f, 0.4f)));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.0f, 0.05f, 0.0f, 1};
    platformObject->SetMatrix(m);
    platform = std::make_unique<KuboSpecial>(platformObject.get());
    TestGizmo* placed = Place(0, "StaticPlatform1_ob01");
    const uint32_t g = GizmoAIGraph_Begin(ai);

    GizmoPlatform_LinkPlatformEdges(g, placed, nullptr);
    EXPECT_EQ(Links(floor, nullptr).size(), 0u) << "no top";
    GizmoPlatform_LinkPlatformEdges(g, placed, platform.get());
    ConvexNode* top = ConvexGraph_GetDynamicNodeForObject(ai, platformObject.get());
    ASSERT_NE(top, nullptr);
    const uint32_t owner = GizmoAIGraph_OwnerId(placed);
    int32_t up = 0, down = 0;
    for (ConvexEdge* e = floor->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        up += e->destination == top && e->data == owner;
    for (ConvexEdge* e = top->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        down += e->destination == floor && e->data == owner;
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
}
