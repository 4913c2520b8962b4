/*
 * Exercises the navigation graph's box tests, code-made links, edge groups, jump checks and
 * dynamic cells on tiny graphs built by hand. A test fills an AIManager with cells and groupers,
 * calls the function under test, and reads the resulting edge fields, flags and counts. Tests that
 * need physics build a KineScene of box bodies and install it through SceneScope, which redirects
 * the shared gAIPhysicsSceneOf hook to gScene. The jump-bit globals are shared as well, so the
 * test that sets them clears them again before it ends.
 */
#include "gameapi/ai/AIGraphLinks.h"

#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/kine/KineObjects.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

namespace {

using ai::test::SquareCell;

// The scene SceneOf hands to the AI code; null stands for a level without a physics scene.
KineScene* gScene = nullptr;
KineScene* SceneOf(AIManager*) { return gScene; }

// A fixed box body in the scene.
RigidBody* AddBox(KineScene* scene, const KineVec4& centre, const KineVec4& half)
{
    // The caller gets the body back and, when done with it, takes it out of the scene before
    // deleting it.
    auto* body = new RigidBody(MOTION_FIXED);
    body->SetGeom(new BoxGeom(half));
    body->SetPosition(centre);
    scene->AddEntity(body);
    return body;
}

// A rigid object carrying a box body of the given half sizes, placed at the
// position; the object deletes the body.
struct Platform {
    // The object's constructor takes the address of context, which works because context is
    // declared, and so initialised, before object.
    Platform(KineScene* scene, const float* at, const KineVec4& half) : object(&context, RyHSpecial{}, 0)
    {
        object.body = new RigidBody(MOTION_FIXED);
        object.body->SetGeom(new BoxGeom(half));
        scene->AddEntity(object.body);
        MoveTo(at);
    }
    void MoveTo(const float* at)
    {
        // Identity rotation with the translation in elements 12 to 14, so moving the platform
        // never turns it.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
        object.SetMatrix(m);
    }
    EdCreationContext context{1, 0, 0};
    RigidObject object;
};

// Installs the scene as the AI's physics scene for one test.
struct SceneScope {
    // Remembers the hook found on entry. The destructor puts it back even when a failed ASSERT
    // leaves the test early, so no later test sees this scene.
    explicit SceneScope(KineScene* scene) : saved(gAIPhysicsSceneOf)
    {
        gScene = scene;
        gAIPhysicsSceneOf = SceneOf;
    }
    ~SceneScope()
    {
        gAIPhysicsSceneOf = saved;
        gScene = nullptr;
    }
    KineScene* (*saved)(AIManager*);
};

// An axis-aligned box grouper of the given centre and half sizes.
Grouper* Box(AIManager* m, const float* c, const float* h, uint32_t rules, const char* name = nullptr)
{
    auto* g = new Grouper;
    // The box reads its half sizes from the lengths of the matrix axes, so scaling the three rows
    // by h gives exactly the half sizes asked for.
    const float mat[16] = {h[0], 0, 0, 0, 0, h[1], 0, 0, 0, 0, h[2], 0, c[0], c[1], c[2], 1};
    g->SetMatrix(mat);
    g->rules = rules;
    if (name)
        g->SetName(name);
    m->groupers.Append(g);
    return g;
}

TEST(AIGrouperBoxes, SegmentTests)
{
    AIManager m;
    const float c[3] = {0, 0, 0}, h[3] = {1, 1, 1};
    Grouper* g = Box(&m, c, h, 0);
    struct Case {
        float a[3], b[3];
        int32_t result;
    };
    // Result 1 needs both ends inside: the segment from the centre to x = 3 has one end inside and
    // still gives 2. The one at y = 1.5 runs over the top face at y = 1 and gives 0.
    for (const Case& k : {Case{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1}, Case{{-2, 0, 0}, {2, 0, 0}, 2},
                          Case{{0, 0, 0}, {3, 0, 0}, 2}, Case{{2, 2, 0}, {3, 3, 0}, 0},
                          Case{{-2, 1.5f, 0}, {2, 1.5f, 0}, 0}, Case{{-2, 0, -2}, {2, 0, 2}, 2}})
        EXPECT_EQ(ObjectBox_TestSegment(g, k.a, k.b), k.result) << k.a[0] << "," << k.b[0];
    // A turned and stretched box: 45 degrees about the up axis, 3 long.
    const float s = 3.0f * 0.70710678f;
    // The first row has length 3 and the third 0.5, so the box is long along the x = z diagonal
    // and thin across it, centred at x = 10.
    const float turned[16] = {s, 0, s, 0, 0, 1, 0, 0, -0.5f * 0.70710678f, 0, 0.5f * 0.70710678f, 0, 10, 0, 0, 1};
    g->SetMatrix(turned);
    // From the centre, the first point lies 2.83 along the long axis, under 3, and 0 across it.
    // The second lies 1.77 along both axes, which is more than the 0.5 allowed across.
    const float in[3] = {12, 0, 2}, out[3] = {10, 0, 2.5f};
    EXPECT_EQ(ObjectBox_TestSegment(g, in, in), 1);
    EXPECT_EQ(ObjectBox_TestSegment(g, out, out), 0);
    // The second row is zero and cannot be normalised, so no box can be built and even its centre
    // counts as outside.
    const float flat[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g->SetMatrix(flat);
    EXPECT_EQ(ObjectBox_TestSegment(g, c, c), 0); // degenerate box
}

TEST(AIGraphLinks, RefusalsAndMadeLinks)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(4, 0, 1);
    graph->AddNode(a);
    graph->AddNode(b);
    const float from[4] = {0.5f, 0, 0.5f, 1}, to[3] = {4.5f, 0, 0.5f};
    // One cell at both ends is refused whatever the points are, and a refused link must not be
    // left in the cell's edge list.
    EXPECT_EQ(ConvexLink_Create(&m, a, a, from, to, 0.05f, 0.05f, 0, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(a->edges.count, 0u);

    // The box covers x 1.5 to 2.5, so the segment from x 0.5 to 4.5 has to cross it.
    const float c[3] = {2, 0, 0.5f}, h[3] = {0.5f, 1, 1};
    Grouper* wall = Box(&m, c, h, 0x40); // blocks edges, not links
    ConvexLink* link = ConvexLink_Create(&m, a, b, from, to, 0.05f, 0.25f, 0, 1, 0x4, 300, 7);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->destination, b);
    EXPECT_EQ(link->source, a);
    // The cost asked for was 300: a link's cost stops at 255.
    EXPECT_EQ(link->GetCost(), 255.0f);
    EXPECT_EQ(link->required, 0x4u);
    EXPECT_EQ(link->data, 7u);
    // This bit is the auto-created mark.
    EXPECT_NE(link->attributes & 0x10000000u, 0u);
    // The same box now refuses the same segment, so the rule bit alone decides. The count of 1
    // below is the link made before.
    wall->rules |= kGrouperRefusesLinks;
    EXPECT_EQ(ConvexLink_Create(&m, a, b, from, to, 0.05f, 0.05f, 0, 0, 0, 1, 0), nullptr);
    EXPECT_EQ(a->edges.count, 1u);

    // A dynamic link is refused when its cell stands in such a grouper.
    const float point[3] = {0.5f, 0, 0.5f};
    const float around[3] = {0.5f, 0, 0.5f}, small[3] = {1, 1, 1};
    // The wall already refuses links, but its box starts at x = 1.5 and the point is at 0.5, so
    // this link is made.
    EXPECT_NE(ConvexDynamicLink_CreateAtNode(&m, a, point, 1, nullptr, 0, 0), nullptr);
    Box(&m, around, small, kGrouperRefusesLinks);
    EXPECT_EQ(ConvexDynamicLink_CreateAtNode(&m, a, point, 1, nullptr, 0, 0), nullptr);
    // One plain and one dynamic link; the refused one added nothing.
    EXPECT_EQ(a->edges.count, 2u);
}

// Dynamic links between two cells: equal ends and a second link over the
// same two points are refused, a link the other way is not; the probe below
// a point finds the cell under it, starting just above the point.
TEST(AIGraphLinks, DynamicLinksBetweenCellsAndTheProbeBelow)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(4, 0, 1, 0.5f);
    graph->AddNode(a);
    graph->AddNode(b);
    // The cells are numbered in the order they were added, before the grid is rebuilt; the probe
    // below expects index 1 for b.
    a->index = 0;
    b->index = 1;
    ConvexGraph_RebuildGrid(graph);
    const float p[3] = {0.5f, 0, 0.5f}, q[3] = {4.5f, 0.5f, 0.5f};
    EXPECT_EQ(ConvexDynamicLink_Create(&m, a, a, p, q, 0.1f, 0.1f, 0, 0, 1, 0, 0), nullptr);
    // The root point p ends up in the link's min and the destination point q in its max, which is
    // why max[1] is q's height of 0.5.
    ConvexDynamicLink* link = ConvexDynamicLink_Create(&m, a, b, p, q, 0.1f, 0.2f, 0, 0, 0x11, 0.5f, 9);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Kind(), kConvexDynamicLink);
    EXPECT_EQ(link->source, a);
    EXPECT_EQ(link->destination, b);
    EXPECT_EQ(link->required, 0x11u);
    EXPECT_EQ(link->data, 9u);
    EXPECT_FLOAT_EQ(link->destRadius, 0.2f);
    EXPECT_FLOAT_EQ(link->max[1], 0.5f);
    // Cell a rides on no object, so the root end is not marked as the moving one.
    EXPECT_EQ(link->flags & kEdgeRootDynamic, 0u);
    // The different radius and capabilities do not matter: the same two points from the same cell
    // are enough for a refusal.
    EXPECT_EQ(ConvexDynamicLink_Create(&m, a, b, p, q, 0.1f, 0.1f, 0, 0, 1, 0, 0), nullptr);
    EXPECT_EQ(a->edges.count, 1u);
    // Only the from cell's own links are compared, and b has none yet.
    EXPECT_NE(ConvexDynamicLink_Create(&m, b, a, q, p, 0.1f, 0.1f, 0, 0, 1, 0, 0), nullptr);

    const float down[3] = {0, -1000, 0};
    int32_t index = -1;
    const float over[3] = {4.5f, 3.0f, 0.5f};
    EXPECT_EQ(ConvexGraph_FindNodeBelow(&m, over, down, &index), b);
    EXPECT_EQ(index, 1);
    // A point a hair below the cell's surface still finds it: the probe starts above.
    const float under[3] = {0.5f, -0.05f, 0.5f};
    EXPECT_EQ(ConvexGraph_FindNodeBelow(&m, under, down), a);
    // x = 2.5 lies in the gap between the cells, which cover 0 to 1 and 4 to 5.
    const float beside[3] = {2.5f, 1.0f, 0.5f};
    EXPECT_EQ(ConvexGraph_FindNodeBelow(&m, beside, down, &index), nullptr);
    EXPECT_EQ(ConvexGraph_FindNodeBelow(nullptr, over, down), nullptr);
}

TEST(AIGraphLinks, ObjectAndLinkEdgeGroups)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(1, 0, 1);
    graph->AddNode(a);
    graph->AddNode(b);
    auto* border = new ConvexEdge; // x = 1, z 0..1
    // The portal runs along z from 0 to 1 at x = 1. Both its ends lie outside the Door box, which
    // covers z 0.25 to 0.75, so it joins the group by crossing the box.
    border->min[0] = border->max[0] = 1.0f;
    border->max[2] = 1.0f;
    border->destination = b;
    a->AddEdge(border);
    auto* far = new ConvexEdge;
    // At x = 9 this edge is clear of both boxes, so only the locator links can put it in a group.
    far->min[0] = far->max[0] = 9.0f;
    far->max[2] = 1.0f;
    b->AddEdge(far);
    const float c[3] = {1, 0, 0.5f}, h[3] = {0.25f, 1, 0.25f};
    Box(&m, c, h, kGrouperEdgeGroup, "Door");
    Box(&m, c, h, 0, "Ignored");

    auto* locatorLink = new AIConvexLocatorLink;
    locatorLink->edgeGroup = ShortString_Create("Ferry");
    locatorLink->madeEdge = far;
    m.links.Append(locatorLink);
    auto* twice = new AIConvexLocatorLink;
    // The same edge under the same name in another case: names match without regard to case, so
    // there must be one group holding the edge once.
    twice->edgeGroup = ShortString_Create("ferry");
    twice->madeEdge = far;
    m.links.Append(twice);

    // This one call also builds the locator link groups, so the link step is not called
    // separately.
    AIManager_BuildObjectEdgeGroups(&m);
    EdgeGroup* door = AIManager_FindEdgeGroup(&m, "door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->edges, std::vector<ConvexEdge*>{border});
    EXPECT_EQ(AIManager_FindEdgeGroup(&m, "Ignored"), nullptr);
    EdgeGroup* ferry = AIManager_FindEdgeGroup(&m, "Ferry");
    ASSERT_NE(ferry, nullptr);
    EXPECT_EQ(ferry->edges, std::vector<ConvexEdge*>{far});
    // Door and Ferry; the box without the group rule made none.
    EXPECT_EQ(m.edgeGroups.count, 2u);
}

TEST(AIGraphLinks, DynamicNodeForObject)
{
    AIManager m;
    EdCreationContext context{1, 0, 0};
    RigidObject rigid(&context, RyHSpecial{}, 0);
    Grouper notRigid;
    // Being rigid is not enough: the new cell has to go into the manager's first graph, and there
    // is none yet.
    EXPECT_EQ(ConvexGraph_GetDynamicNodeForObject(&m, &rigid), nullptr); // no graph
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexDynamicNode* node = ConvexGraph_GetDynamicNodeForObject(&m, &rigid);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->graph, graph);
    EXPECT_EQ(graph->dynamicNodes.size(), 1u);
    EXPECT_NE(node->attributes & 0x10000000u, 0u);
    // A repeated call finds the cell already bound to the object, so the graph's count stays at 1.
    EXPECT_EQ(ConvexGraph_GetDynamicNodeForObject(&m, &rigid), node);
    EXPECT_EQ(graph->NodeCount(), 1);
    EXPECT_EQ(ConvexGraph_GetDynamicNodeForObject(&m, &notRigid), nullptr);
}

TEST(AIJumps, ReachabilityOfLaunches)
{
    const float s[3] = {0, 0, 0};
    const float h = 1.5f;
    // Under the jump gravity of 5 these launches peak at 0.4, 0.9 and 1.0; an end equal to the
    // start is reachable with each.
    for (float vy : {2.0f, 3.0f, 3.1622777f})
        EXPECT_TRUE(Jump_CanReachWith(s, s, &h, &vy)); // one point
    // At 1.5 across, the jumper is over this point after a third of a second. By then a launch of
    // 2 is at about 0.39, under the 0.5 needed, and a launch of 3 at about 0.72.
    const float above[3] = {0.5f, 0.5f, 0};
    float vy = 2.0f;
    EXPECT_FALSE(Jump_CanReachWith(s, above, &h, &vy)); // peaks at 0.4
    vy = 3.0f;
    EXPECT_TRUE(Jump_CanReachWith(s, above, &h, &vy)); // peaks at 0.9
    const float farAway[3] = {5.0f, 0, 0};
    EXPECT_FALSE(Jump_CanReachWith(s, farAway, &h, &vy)); // 1.2 s in the air covers 1.8: short of 5
    const float still[3] = {0, 3, 0};
    EXPECT_FALSE(Jump_CanReach(s, farAway, still)); // no horizontal speed
}

TEST(AIJumps, AutomaticLinksTrackTheirGaps)
{
    // These are 0 until set; distinct bits let the checks below tell which jump was chosen.
    gAIJumpBit = 0x1;
    gAIDoubleJumpBit = 0x2;
    gAIBigJumpBit = 0x4;
    AIManager m;
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(3, 0, 1);
    auto* link = new ConvexLink;
    // A level gap one unit wide, from the edge of a at x = 1 to x = 2.
    link->min[0] = 1.0f;
    link->max[0] = 2.0f;
    link->destination = b;
    a->AddEdge(link);
    // The cast relies on this call making an AutoEdgeGroup.
    auto* group = static_cast<AutoEdgeGroup*>(ConvexGraph_NewEdgeGroup(&m, 1, 0x2));
    group->edges.push_back(link);
    AIManager_EvaluateGroups(&m, 0.016f);
    EXPECT_EQ(link->required, 0x1u); // a plain jump crosses: the jump bit, not the double
    link->max[1] = 0.5f;
    AIManager_EvaluateGroups(&m, 0.016f);
    // The bits are worked out afresh on each pass: the jump bit of the pass before is gone, not
    // kept beside the new one.
    EXPECT_EQ(link->required, 0x2u); // only the double jump rises 0.5
    link->max[1] = 3.0f;
    AIManager_EvaluateGroups(&m, 0.016f);
    // No checked jump rises 3, so the link is blocked and carries both the jump and double jump
    // bits. The big jump's bit stays out.
    EXPECT_EQ(link->required, kEdgeFlagBlock | 0x3u);
    group->checks = 0x8 | 0x1;
    group->jumpRadius = 1.0f;
    link->max[0] = 2.5f;
    link->max[1] = 0.005f;
    AIManager_EvaluateGroups(&m, 0.016f);
    // The block and both jump bits of the last pass must be cleared too.
    EXPECT_EQ(link->required, 0u); // near and level: a plain walk
    b->flags = 0;
    // A marker value: a recheck that did not skip the link would overwrite it.
    link->required = 0x40;
    AIManager_EvaluateGroups(&m, 0.016f);
    EXPECT_EQ(link->required, 0x40u); // a disabled end: left alone
    b->flags = kNodeEnabled;
    // Back to 0, so that tests run later do not inherit these bits.
    gAIJumpBit = gAIDoubleJumpBit = gAIBigJumpBit = 0;
    // The cells were put in no graph, so the test deletes them itself.
    delete a;
    delete b;
}

TEST(AIJumps, DynamicLinkOverAHoleIsBlockedUntilFloorReturns)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexNode* floor = SquareCell(0, 0, 2);
    graph->AddNode(floor);
    ConvexNode* platform = SquareCell(5, 0, 1, 0.3f);
    auto* link = new ConvexDynamicLink;
    link->destination = platform; // the moving end
    floor->AddEdge(link);
    // The platform's middle is at x = 5.5, and the offset of -4 leads to 1.5, within the floor's 0
    // to 2.
    link->offset[0] = -4.0f; // floor beside the platform, at x about 1.5
    ConvexDynamicLink_UpdateEnd(link, &m);
    EXPECT_EQ(link->required & kEdgeFlagPermBlock, 0u);
    EXPECT_EQ(link->source, floor);
    EXPECT_NEAR(link->min[0], 1.5f, 1e-5f);
    // The floor end takes the floor's height of 0, not the platform's 0.3.
    EXPECT_NEAR(link->min[1], 0.0f, 1e-5f);
    // 5.5 + 4 gives x = 9.5, where no cell lies.
    link->offset[0] = 4.0f; // over the hole
    ConvexDynamicLink_UpdateEnd(link, &m);
    EXPECT_NE(link->required & kEdgeFlagPermBlock, 0u);
    // 5.5 - 4.5 gives x = 1.0, on the floor again, so the same link must lose its block.
    link->offset[0] = -4.5f;
    ConvexDynamicLink_UpdateEnd(link, &m);
    EXPECT_EQ(link->required & kEdgeFlagPermBlock, 0u);
    EXPECT_NEAR(link->min[0], 1.0f, 1e-5f);
    delete platform;
}

TEST(AIDynamicNodes, CastsGoAgainstTheObjectsBody)
{
    // Declared first so that it outlives the platform, whose object deletes its body at the end of
    // the test.
    KineScene scene(64);
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    // A box 1 x 0.5 x 1 centred at (5, -0.25, 0.5): its top at height 0.
    const float at[3] = {5.0f, -0.25f, 0.5f};
    Platform platform(&scene, at, KineVec(0.5f, 0.25f, 0.5f));
    ConvexDynamicNode* node = ConvexGraph_GetDynamicNodeForObject(&m, &platform.object);
    ASSERT_NE(node, nullptr);
    // The offset leads from the object's position to the middle of the body's top, here half the
    // body's height straight up.
    EXPECT_NEAR(node->floorOffset[0], 0.0f, 1e-4f);
    EXPECT_NEAR(node->floorOffset[1], 0.25f, 1e-4f);
    float p[4];
    node->GetPosition(p);
    EXPECT_NEAR(p[0], 5.0f, 1e-4f);
    EXPECT_NEAR(p[1], 0.0f, 1e-4f);
    // A cached position would go stale when the object moves, so this cell must not be marked as
    // having one.
    EXPECT_EQ(node->flags & kNodePositionCached, 0);
    // The position follows the object.
    const float moved[3] = {6.0f, 0.75f, 0.5f};
    platform.MoveTo(moved);
    node->GetPosition(p);
    EXPECT_NEAR(p[0], 6.0f, 1e-4f);
    EXPECT_NEAR(p[1], 1.0f, 1e-4f);

    const float above[3] = {6.2f, 2.0f, 0.6f}, down[3] = {0, -2, 0};
    // best goes in as the limit and comes out as the fraction of the ray at the hit. The top is at
    // height 1 and the ray falls from 2 to 0, so the hit is at 0.5.
    float best = 1.0f;
    EXPECT_TRUE(node->RayHit(above, down, &best));
    EXPECT_NEAR(best, 0.5f, 1e-4f);
    EXPECT_FALSE(node->RayHit(above, down, &best)); // not below the best
    const float beside[3] = {8.0f, 2.0f, 0.6f};
    best = 1.0f;
    EXPECT_FALSE(node->RayHit(beside, down, &best));
    // The point starts below the body and is still brought up to its top, not to its underside.
    float q[3] = {6.2f, -3.0f, 0.6f};
    EXPECT_TRUE(node->ProjectPoint(q));
    EXPECT_NEAR(q[1], 1.0f, 1e-3f);
    float miss[3] = {8.0f, 0.0f, 0.6f};
    EXPECT_FALSE(node->ProjectPoint(miss));
    // A miss must leave the point as it was.
    EXPECT_EQ(miss[1], 0.0f);
    // The body now covers x 5.5 to 6.5, so 6.4 is on it and 6.6 is just past its edge.
    const float on[3] = {6.4f, 1.0f, 0.9f}, off[3] = {6.6f, 1.0f, 0.5f};
    EXPECT_TRUE(node->IsPointOn(on));
    EXPECT_FALSE(node->IsPointOn(off));

    // A disabled node casts nothing.
    node->flags &= ~kNodeEnabled;
    // Back to the full range, so the ray that hit before can now fail only because the cell is
    // disabled.
    best = 1.0f;
    float q2[3] = {6.2f, 0.0f, 0.6f};
    EXPECT_FALSE(node->RayHit(above, down, &best));
    EXPECT_FALSE(node->ProjectPoint(q2));
    EXPECT_FALSE(node->IsPointOn(on));
    node->flags |= kNodeEnabled;

    // An object without a body: no offset, the object's position.
    EdCreationContext context{1, 0, 0};
    RigidObject bare(&context, RyHSpecial{}, 0);
    const float m2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    bare.SetMatrix(m2);
    ConvexDynamicNode* loose = ConvexGraph_GetDynamicNodeForObject(&m, &bare);
    ASSERT_NE(loose, nullptr);
    loose->GetPosition(p);
    EXPECT_EQ(p[1], 3.0f);
    // There is no body to cast against, so not even the cell's own position counts as on it.
    EXPECT_FALSE(loose->IsPointOn(p));
}

TEST(AIDynamicNodes, DynamicLinkIsBlockedByAWallBetweenObjectAndFloor)
{
    KineScene scene(64);
    // Declared after the scene, so the hook is restored before the scene is destroyed.
    SceneScope scope(&scene);
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    ConvexNode* floor = SquareCell(0, 0, 2);
    graph->AddNode(floor);
    const float at[3] = {5.0f, -0.25f, 0.5f};
    Platform platform(&scene, at, KineVec(0.5f, 0.25f, 0.5f));
    ConvexDynamicNode* node = ConvexGraph_GetDynamicNodeForObject(&m, &platform.object);
    // The point is on the platform's top, and the offset of -3.5 puts the other end at x = 1.5, on
    // the floor cell.
    const float point[3] = {5.0f, 0.0f, 0.5f}, offset[3] = {-3.5f, 0.0f, 0.0f};
    ConvexDynamicLink* link = ConvexDynamicLink_CreateAtNode(&m, node, point, 0, offset, 0x8, 7);
    ASSERT_NE(link, nullptr);
    // The destination end rides on the platform; the link leaves the floor.
    EXPECT_EQ(link->destination, node);
    EXPECT_EQ(link->source, floor);
    // The link was asked for at the platform's cell, but it is listed with the cell it leaves,
    // which is the floor.
    EXPECT_EQ(node->edges.count, 0u);
    EXPECT_EQ(link->required & kEdgeFlagPermBlock, 0u);
    EXPECT_NEAR(link->min[0], 1.5f, 1e-4f);
    EXPECT_NEAR(link->max[0], 5.0f, 1e-4f);
    EXPECT_EQ(link->rootRadius, 0.1f);

    // A wall across the way blocks it; taking the wall away unblocks it.
    RigidBody* wall = AddBox(&scene, KineVec(3.0f, 0.5f, 1.0f), KineVec(0.1f, 1.0f, 2.0f));
    // The wall covers x 2.9 to 3.1, between the ends at 1.5 and 5. The block is worked out when
    // the link is updated, so each change to the scene needs this call before the flag is read.
    ConvexDynamicLink_UpdateEnd(link, &m);
    EXPECT_NE(link->required & kEdgeFlagPermBlock, 0u);
    scene.RemoveEntity(wall);
    delete wall;
    ConvexDynamicLink_UpdateEnd(link, &m);
    EXPECT_EQ(link->required & kEdgeFlagPermBlock, 0u);
}

TEST(AIGraphLinks, LineTestRefusesWallsButNotTheGround)
{
    KineScene scene(64);
    SceneScope scope(&scene);
    AIManager m;
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(4, 0, 1);
    const float from[3] = {0.5f, 0, 0.5f}, to[3] = {4.5f, 0, 0.5f};
    // A tile map with one raised tile across the way: its walls are ground.
    auto* ground = new RigidBody(MOTION_FIXED);
    auto* tiles = new TileMapGeom;
    // Eight tiles of one unit are centred on the origin, so tile index i starts at i - 4: column 6
    // covers x 2 to 3 and row 4 covers z 0 to 1.
    tiles->SetGrid(8.0f, 8.0f, 8, 8); // unit tiles from -4 to 4
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
            tiles->SetCell(x, z, KineTileCell{{-0.5f, -0.5f, -0.5f, -0.5f}});
    tiles->SetCell(6, 4, KineTileCell{{1.0f, 1.0f, 1.0f, 1.0f}}); // x 2 to 3, z 0 to 1
    ground->SetGeom(tiles);
    scene.AddEntity(ground);
    // The last argument turns the line test on. The raised tile stands 1 high across a path at
    // height 0 and still must not refuse the link.
    ConvexLink* overGround = ConvexLink_Create(&m, a, b, from, to, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_NE(overGround, nullptr);
    // A box between the ends is a wall: refused with the line test only.
    RigidBody* wall = AddBox(&scene, KineVec(1.5f, 0.5f, 0.5f), KineVec(0.1f, 1.0f, 1.0f));
    EXPECT_EQ(ConvexLink_Create(&m, a, b, from, to, 0, 0, 0, 0, 0, 0, 0, 1), nullptr);
    EXPECT_NE(ConvexLink_Create(&m, a, b, from, to, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    // The link over the ground and the one made without the line test; the refused one is not
    // listed.
    EXPECT_EQ(a->edges.count, 2u);
    // Without a physics scene there is nothing to test against.
    gScene = nullptr;
    EXPECT_NE(ConvexLink_Create(&m, a, b, from, to, 0, 0, 0, 0, 0, 0, 0, 1), nullptr);
    // The bodies leave the scene before they are deleted, since the scene itself lives until the
    // end of the test.
    scene.RemoveEntity(wall);
    delete wall;
    scene.RemoveEntity(ground);
    delete ground;
    delete a;
    delete b;
}

} // namespace
