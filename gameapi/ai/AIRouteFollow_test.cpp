/*
 * Exercises route following on three small cells joined by hand-made portals and links, together
 * with the manager's timed edge penalties, query order and route cache. The fixture owns a
 * manager, a registered brain and a loose route; tests append points to that route or to the
 * brain's own and call the route functions directly. Whatever depends on time is driven through
 * Step, which runs one manager update with a chosen frame time, so results follow from the summed
 * steps and not from a real clock.
 */
#include "gameapi/ai/AIRoute.h"

#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/framework/FrameworkEvent.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ai::test::SquareCell;

// The point is allocated on the heap: a route it is appended to frees it, otherwise the test must
// delete it. The item may be null, for a point that belongs to no edge.
AIRoutePoint* PointOn(AStarItem* item, float x, float y, float z, float radius = 0.2f)
{
    AIRoutePoint* p = new AIRoutePoint;
    p->item = item;
    p->position[0] = x, p->position[1] = y, p->position[2] = z;
    p->radius = radius;
    return p;
}

void Set3(float* v, float x, float y, float z)
{
    v[0] = x, v[1] = y, v[2] = z;
}

// An edge of the kind from one cell into another, its ends on the ground.
template <class Edge = ConvexEdge>
Edge* Join(ConvexNode* from, ConvexNode* to, float x0, float z0, float x1, float z1)
{
    Edge* e = new Edge;
    Set3(e->min, x0, 0, z0);
    Set3(e->max, x1, 0, z1);
    // Adding the edge to its cell comes first in the wiring; AIRoute_IsBlocked treats an edge that
    // lacks a source or a destination as blocked, so both ends have to be connected.
    from->AddEdge(e);
    e->destination = to;
    return e;
}

class RouteFollowing : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = SquareCell(0, 0, 1);
        b = SquareCell(1, 0, 1);
        c = SquareCell(3, 0, 1);
        brain = new Brain(nullptr);
        Brain_Register(brain, &manager);
        brain->zoneMask = kZoneBase;
        route.manager = &manager;
    }
    void TearDown() override
    {
        // The order matters: points refer to edges, and restoring the costs writes to edges, so
        // both steps run while the cells still exist.
        route.ClearPoints();
        AIManager_RestoreEdgeCosts(&manager, nullptr);
        delete brain;
        delete a;
        delete b;
        delete c;
    }
    void Step(float dt)
    {
        ThingProcessData frame;
        frame.frameTime = dt;
        manager.Update(&frame, nullptr, 0);
    }

    AIManager manager;
    ConvexNode *a, *b, *c;
    Brain* brain;
    AIRoute route;
};

} // namespace

TEST_F(RouteFollowing, ATemporarilyBlockedLinkBlocksAboveCost20)
{
    ConvexLink* link = Join<ConvexLink>(a, c, 0.5f, 0.5f, 3.5f, 0.5f);
    link->required |= kEdgeFlagBlock;
    route.AppendPoint(PointOn(link, 0.5f, 0, 0.5f));
    // Exactly 20 is still passable because the limit is strict; 21 is the first whole cost that
    // blocks.
    link->SetCost(20);
    EXPECT_EQ(AIRoute_IsBlocked(&route, brain), 0);
    link->SetCost(21);
    EXPECT_EQ(AIRoute_IsBlocked(&route, brain), 1);
    link->required &= ~kEdgeFlagBlock;
    EXPECT_EQ(AIRoute_IsBlocked(&route, brain), 0) << "a cost alone blocks nothing";
    c->flags &= ~kNodeEnabled;
    EXPECT_EQ(AIRoute_IsBlocked(&route, brain), 1) << "a disabled destination";
}

TEST_F(RouteFollowing, AimPointsAndLinkEnds)
{
    // The portal runs from z = 1 to z = 0, so its raw normal is (-1, 0) and points back into the
    // first cell. Only the turn towards the destination gives 1 + 4 = 5 instead of -3.
    ConvexEdge* portal = Join(a, b, 1, 1, 1, 0);
    AIRoutePoint* p = PointOn(portal, 1, 0, 0.5f);
    float aim[3];
    AIRoutePoint_GetAimPoint(p, aim);
    EXPECT_FLOAT_EQ(aim[0], 5.0f) << "4 units into the destination, whichever way the portal runs";
    EXPECT_FLOAT_EQ(aim[2], 0.5f);
    // This point never joined a route, so nothing else frees it.
    delete p;

    ConvexLink* link = Join<ConvexLink>(a, c, 0.5f, 0.5f, 2.5f, 0.5f);
    link->destRadius = 0.7f;
    // The point at 1.5 is 1 unit from both ends, 0.5 and 2.5, which tests the tie. At 1.0 the root
    // is nearer, 0.5 against 1.5.
    route.AppendPoint(PointOn(link, 1.5f, 0, 0.5f));
    route.current = route.head;
    AIRoute_SnapCurrentToNearerLinkEnd(&route);
    EXPECT_FLOAT_EQ(route.current->position[0], 2.5f) << "equally near: the destination end";
    route.current->position[0] = 1.0f;
    AIRoute_SnapCurrentToNearerLinkEnd(&route);
    EXPECT_FLOAT_EQ(route.current->position[0], 0.5f);
    AIRoutePoint_GetAimPoint(route.current, aim);
    EXPECT_FLOAT_EQ(aim[0], 2.5f);
    AIRoutePoint_SetToLinkDest(route.current);
    EXPECT_FLOAT_EQ(route.current->position[0], 2.5f);
    EXPECT_FLOAT_EQ(route.current->radius, 0.7f);
    // Only links with a moving end snap on their own.
    route.current->position[0] = 1.0f;
    // Both ends of this link stand still, so the point must stay at 1.0, although
    // AIRoute_SnapCurrentToNearerLinkEnd would move it to 0.5.
    AIRoutePoint_SnapToNearerLinkEnd(route.current);
    EXPECT_FLOAT_EQ(route.current->position[0], 1.0f);
}

TEST_F(RouteFollowing, SmoothingPlacesThePointInsideTheWindow)
{
    // Current portal x = 1, z 0..2; the next one lies wholly on its low side.
    ConvexEdge* first = Join(a, b, 1, 0, 1, 2);
    ConvexEdge* next = Join(b, c, 2, -5, 2, -3);
    route.AppendPoint(PointOn(first, 1, 0, 1));
    route.AppendPoint(PointOn(next, 2, 0, -4));
    route.current = route.head;
    const float start[3] = {0.5f, 0, 1}, target[3] = {3, 0, -4}, r = 0.05f;
    // Seen from (0.5, 1) in x and z, the next portal's ends cross x = 1 at z = -1 and z = -1/3,
    // parameters -0.5 and -1/6. Both lie below the window 0..1, so its low end, z = 0, is taken;
    // the bound of 0.1 leaves room for the body's width of 0.1.
    AIRoute_Smooth(&route, start, target, &r);
    EXPECT_NEAR(route.current->position[0], 1.0f, 1e-5f);
    EXPECT_LT(route.current->position[2], 0.1f) << "at the window's low end";
    EXPECT_FLOAT_EQ(route.current->radius, r);

    // Straight ahead with nothing after it: where the line to the target crosses.
    route.current = route.tail;
    // The second point is cut off by hand, so it is kept here for deletion, and tail, next and
    // count are all adjusted to leave a consistent list of one.
    AIRoutePoint* last = route.tail;
    route.current = route.head;
    route.tail = route.head;
    route.head->next = nullptr;
    route.count = 1;
    // The line rises 0.5 in z over 2.5 in x, so at x = 1, half a unit on, it is at z = 1.1,
    // parameter 0.55 on the portal.
    const float ahead[3] = {3, 0, 1.5f};
    AIRoute_Smooth(&route, start, ahead, &r);
    EXPECT_NEAR(route.current->position[2], 1.1f, 1e-4f);
    delete last;

    // Advancing drops the reached point; an empty route has no current point.
    AIRoute_Advance(&route, start, target, r);
    EXPECT_EQ(route.count, 0);
    EXPECT_EQ(route.current, nullptr);
}

TEST_F(RouteFollowing, AStuckBrainPenalisesItsEdgeAndEmptiesTheCache)
{
    ConvexEdge* portal = Join(a, b, 1, 0, 1, 1);
    portal->SetCost(10);
    AIRoute_CreateForBrain(brain);
    brain->route->AppendPoint(PointOn(portal, 1, 0, 0.5f));
    brain->route->current = brain->route->head;
    manager.routes.Append(new RouteCacheEntry);
    manager.routes.Append(new RouteCacheEntry);
    // The waiting flag is set as well, to show that the step clears only its own three flags.
    brain->status = kBrainStuck | kBrainHolding | kBrainOwnControl | kBrainWaitingClosed;
    brain->speedLevel = 3;
    Brain_StuckStep(brain);
    EXPECT_FLOAT_EQ(portal->GetCost(), 110.0f);
    ASSERT_EQ(manager.costPenalties.count, 1u);
    EXPECT_FLOAT_EQ(manager.costPenalties.First()->amount, 100.0f);
    EXPECT_FLOAT_EQ(manager.costPenalties.First()->endTime, 3.0f);
    EXPECT_EQ(manager.routes.count, 0u);
    EXPECT_EQ(brain->route->count, 0);
    EXPECT_EQ(brain->route->current, nullptr);
    EXPECT_EQ(brain->speedLevel, 0u);
    EXPECT_EQ(brain->status, kBrainWaitingClosed);
    // The clock starts at zero and the penalty ends at 3.0, so 2.9 keeps it and 3.1 lifts it.
    Step(2.9f);
    EXPECT_FLOAT_EQ(portal->GetCost(), 110.0f);
    Step(0.2f);
    EXPECT_FLOAT_EQ(portal->GetCost(), 10.0f);

    // Without a route point: only the route, the level and the flags.
    manager.routes.Append(new RouteCacheEntry);
    // With no item there is no edge to penalise, and the cache is emptied only together with a
    // penalty, so the new entry survives.
    brain->route->AppendPoint(PointOn(nullptr, 2, 0, 2));
    brain->status = kBrainStuck;
    brain->speedLevel = 4;
    Brain_StuckStep(brain);
    EXPECT_EQ(manager.costPenalties.count, 0u);
    EXPECT_EQ(manager.routes.count, 1u);
    EXPECT_EQ(brain->route->count, 0);
    EXPECT_EQ(brain->speedLevel, 0u);
    EXPECT_EQ(brain->status, 0u);
}

TEST_F(RouteFollowing, PenaltiesLiftTogetherAndNeverWrap)
{
    ConvexEdge* e = Join(a, b, 1, 0, 1, 1);
    e->SetCost(10);
    // Penalties on one edge add up, 10 + 30 + 50 = 90, and lifting both must return exactly to 10.
    AIManager_AddEdgePenalty(&manager, e, 1.0f, 30.0f);
    AIManager_AddEdgePenalty(&manager, e, 1.0f, 50.0f);
    EXPECT_FLOAT_EQ(e->GetCost(), 90.0f);
    Step(1.5f);
    EXPECT_FLOAT_EQ(e->GetCost(), 10.0f) << "both lift in one frame";
    EXPECT_EQ(manager.costPenalties.count, 0u);

    e->SetCost(200);
    AIManager_AddEdgePenalty(&manager, e, 1.0f, 100.0f);
    // The cost stops at 255 instead of reaching 300. Lifting must still give 200; subtracting the
    // full 100 would leave 155.
    EXPECT_FLOAT_EQ(e->GetCost(), 255.0f);
    Step(2.0f);
    EXPECT_FLOAT_EQ(e->GetCost(), 200.0f);

    // A paused frame moves no clock.
    AIManager_AddEdgePenalty(&manager, e, 1.0f, 5.0f);
    ThingProcessData paused;
    paused.frameTime = 5.0f;
    paused.paused = 1;
    // The frame is five times as long as the penalty, so only the pause can keep the cost at 205.
    manager.Update(&paused, nullptr, 0);
    EXPECT_FLOAT_EQ(e->GetCost(), 205.0f);
}

namespace {

std::vector<std::string> gProcessed;
int gFramesToFinish = 0;

// Spends the whole budget on one step of the query; the named low query
// takes two frames.
float CountingProcess(SearchQuery* q, float budget)
{
    gProcessed.push_back(q->listIndex == 0 ? "low" : "high");
    // Only the low query counts down, since the left test fails for the others. Starting from 2,
    // its first call leaves 1 and keeps searching, and its second reaches 0 and finishes.
    if (q->listIndex == 0 && --gFramesToFinish > 0)
        q->state = kQuerySearching;
    else
        q->state = kQueryFinished;
    return budget;
}

} // namespace

TEST_F(RouteFollowing, ARunningQueryFinishesBeforeAHigherOneStarts)
{
    manager.processQuery = CountingProcess;
    // These are globals, so they are reset here in case an earlier run left values behind.
    gProcessed.clear();
    gFramesToFinish = 2;
    SearchQuery low, high;
    low.listIndex = 0;
    low.state = kQueryQueued;
    high.listIndex = 2;
    high.state = kQueryQueued;
    manager.queries[0].Append(&low);
    Step(0.1f);
    // The higher query arrives when the low one is half done. If list order alone decided, the
    // result would be low, high, low.
    manager.queries[2].Append(&high);
    Step(0.1f);
    Step(0.1f);
    EXPECT_EQ(gProcessed, (std::vector<std::string>{"low", "low", "high"}));
    // Both queries live on the stack, so the manager must have let go of them before the test
    // returns.
    EXPECT_EQ(manager.queries[0].count + manager.queries[2].count, 0u);
}

TEST_F(RouteFollowing, ACachedRouteInUseNeverExpires)
{
    RouteCacheEntry* used = new RouteCacheEntry;
    RouteCacheEntry* idle = new RouteCacheEntry;
    used->baseTime = idle->baseTime = 1.0f;
    used->remainingTime = idle->remainingTime = 1.0f;
    RouteUser* user = new RouteUser;
    used->users.Append(user);
    manager.routes.Append(used);
    manager.routes.Append(idle);
    // Three seconds pass, three times the life of either entry; the idle one is released and the
    // one with a user stays.
    for (int i = 0; i < 30; ++i)
        Step(0.1f);
    ASSERT_EQ(manager.routes.count, 1u);
    EXPECT_EQ(manager.routes.First(), used);
    // The user is taken off the list before it is deleted, so the entry holds no dead pointer.
    // From here the full second runs: 0.5 is not enough, 1.1 is.
    used->users.Unlink(user);
    delete user;
    Step(0.5f);
    EXPECT_EQ(manager.routes.count, 1u);
    Step(0.6f);
    EXPECT_EQ(manager.routes.count, 0u) << "its base life after the last user";
}
