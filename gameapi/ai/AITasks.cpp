#include "gameapi/ai/AITasks.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIGroup.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/ryrandom.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

float Len3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void Normalise3(float* v)
{
    const float l = Len3(v);
    if (l > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= l;
}

void StopBrain(Brain* b)
{
    const float stop[4] = {0, 0, 0, 1.0f};
    std::memcpy(b->desired, stop, sizeof stop);
    b->speedLevel = 1;
}

float gGoalClamp = -1.0f;

// The root task's head order, or null.
AITask* HeadOrder(Brain* b)
{
    return b->root.subTasks.head;
}

void ClearOrders(Brain* b)
{
    b->root.ClearSubTasks();
}

void SetBehaviourKind(Brain* b, uint32_t kind)
{
    Brain_SetBehaviour(b->manager, &b->behaviour, &kind);
}

} // namespace

void Task_ResetGoalClamp()
{
    gGoalClamp = -1.0f;
}

// ---- orders -------------------------------------------------------------------

namespace {

// Per mode: the order kept when it already heads the root task, else made
// (0: none), and the behaviour kind.
struct ModeRule {
    uint32_t order;
    uint32_t behaviour;
};
constexpr ModeRule kModeRules[8] = {{0, 1}, {kTaskFollow, 1}, {0, 6}, {0, 5}, {kTaskWander, 1}, {0, 4}, {0, 0}, {0, 3}};

} // namespace

void Brain_SetMode(Brain* b, const uint32_t* mode)
{
    if (!b || !mode || *mode >= 8 || *mode == 6)
        return;
    const ModeRule& rule = kModeRules[*mode];
    if (rule.order && HeadOrder(b) && HeadOrder(b)->type == rule.order)
        return;
    ClearOrders(b);
    if (rule.order == kTaskFollow)
        b->root.AddSubTask(new Task_Follow, 0);
    else if (rule.order == kTaskWander)
        b->root.AddSubTask(new Task_Wander, 0);
    SetBehaviourKind(b, rule.behaviour);
}

void Brain_FollowGroupFormation(Brain* b)
{
    if (!b)
        return;
    if (!(HeadOrder(b) && HeadOrder(b)->type == kTaskFollowGroup)) {
        ClearOrders(b);
        b->root.AddSubTask(new Task_FollowGroup, 0);
    }
    SetBehaviourKind(b, 1);
}

// ---- path generation ------------------------------------------------------------

uint32_t Task_GeneratePath::Update(Brain* b, const float*)
{
    AIManager* manager = b->manager;
    // Goal side: a goal off the usable graph moves to the nearest usable node.
    if (!b->targetNode || !ConvexNode_IsUsable(b->targetNode, b->zoneMask)) {
        float closest[4] = {0, 0, 0, 1};
        if (ConvexNode* n = ConvexGraph_FindNearestNode(manager, b->moveTarget, &b->zoneMask, closest, b->targetNode)) {
            if (gGoalClamp < 0.0f)
                gGoalClamp = 2.0f * b->bodyRadius;
            float centre[3], d[3];
            n->GetPosition(centre);
            for (int k = 0; k < 3; ++k)
                d[k] = centre[k] - closest[k];
            const float l = Len3(d);
            if (l > gGoalClamp && l > 0.0f)
                for (float& v : d)
                    v *= gGoalClamp / l;
            for (int k = 0; k < 3; ++k)
                b->moveTarget[k] = closest[k] + d[k];
            b->moveTarget[3] = closest[3];
            b->arrivalRadius = 4.0f * b->bodyRadius;
            b->targetNode = n;
        }
    }
    // Start side.
    if (!b->currentNode)
        return kTaskDone;
    bool substitute = false;
    if (!ConvexNode_IsUsable(b->currentNode, b->zoneMask)) {
        const float* p = b->Position();
        ConvexNode* n = ConvexGraph_FindUsableNodeFrom(p, b->currentNode, &b->zoneMask, &b->allowedEdgeFlags,
                                                      &b->bodyRadius);
        if (!n)
            n = ConvexGraph_FindNearestNode(manager, p, &b->zoneMask, nullptr, b->currentNode);
        if (n) {
            float centre[3], d[3];
            n->GetPosition(centre);
            for (int k = 0; k < 3; ++k)
                d[k] = centre[k] - p[k];
            Normalise3(d);
            for (int k = 0; k < 3; ++k)
                b->moveTarget[k] = centre[k] + d[k] * b->bodyRadius;
            b->arrivalRadius = 0.0f;
            b->targetNode = n;
            substitute = true;
        } else if (!b->targetNode) {
            return kTaskDone;
        }
    } else if (!b->targetNode) {
        return kTaskDone;
    }
    if (!b->route)
        AIRoute_CreateForBrain(b);
    AIRoute* route = b->route;
    if (!route)
        return kTaskFailed;
    if (route->count > 0 && !route->forceSearch && b->timers[kTimerRoute] < 2.5f && route->tail && route->tail->item &&
        route->tail->item->destination == b->targetNode && !AIRoute_IsBlocked(route, b)) {
        if (route->current && route->current->item && route->current->item->Kind() == kConvexEdge)
            AIRoute_Smooth(route, b->Position(), b->moveTarget, &b->bodyRadius);
        return kTaskDone;
    }
    const int32_t code = route->RequestPath(b, b->Position(), b->moveTarget, b->bodyRadius, b->allowedEdgeFlags,
                                            b->currentNode, b->targetNode, &b->zoneMask);
    switch (code) {
    case kRouteNone:
    case kRouteNoGoal:
    case kRouteUnusable:
        if (substitute)
            return kTaskDone;
        StopBrain(b);
        return kTaskRunning;
    case kRouteSearching:
    case kRouteQueued:
        if (route->count == 0) {
            StopBrain(b);
            return kTaskRunning;
        }
        return kTaskDone;
    default:
        return kTaskDone;
    }
}

// ---- traversal ---------------------------------------------------------------------

void Task_Traverse::ReenterGraph(Brain* b)
{
    float closest[4] = {0, 0, 0, 1};
    ConvexNode* n = ConvexGraph_FindNearestNode(b->manager, b->Position(), &b->zoneMask, closest, nullptr);
    if (!n)
        return;
    float centre[3], d[3];
    n->GetPosition(centre);
    for (int k = 0; k < 3; ++k)
        d[k] = centre[k] - closest[k];
    Normalise3(d);
    for (int k = 0; k < 3; ++k)
        b->moveTarget[k] = closest[k] + 0.3f * d[k];
    b->moveTarget[3] = closest[3];
    b->targetNode = n;
    b->arrivalRadius = 4.0f * b->bodyRadius;
}

uint32_t Task_Traverse::Update(Brain* b, const float* frameTime)
{
    if (!b->currentNode && b->timers[kTimerOffGraph] > 2.0f)
        ReenterGraph(b);
    if (!b->route) {
        if (!subTasks.head)
            AddSubTask(new Task_GeneratePath, 1);
        if (subTasks.head && subTasks.head->type == kTaskGeneratePath && RunSubTasks(b, frameTime) == kTaskRunning)
            return kTaskRunning;
    }
    if (RunSubTasks(b, frameTime) == kTaskRunning)
        return kTaskRunning;
    AIRoute* route = b->route;
    if (route && route->count > 0) {
        int32_t k = 0;
        AIRoutePoint* p = route->head;
        while (p && !(p->item && p->item->destination == b->currentNode)) {
            p = p->next;
            ++k;
        }
        if (p)
            for (int32_t i = 0; i <= k; ++i)
                AIRoute_Advance(route, b->Position(), b->moveTarget, b->bodyRadius);
        if (route->count > 0) {
            const int32_t s = Brain_SteerAlongRoute(this, b);
            if (s != 3)
                return uint32_t(s);
        }
    }
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = b->moveTarget[k] - b->Position()[k];
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    Brain_RouteSpeedLevel(this, b, &d2);
    std::memcpy(b->desired, d, sizeof d);
    return b->speedLevel == 1 ? kTaskDone : kTaskRunning;
}

uint32_t Task_ReturnToGraph::Update(Brain* b, const float*)
{
    if (b->currentNode)
        return kTaskDone;
    float closest[4] = {0, 0, 0, 1};
    ConvexNode* n = ConvexGraph_FindNearestNode(b->manager, b->Position(), &b->zoneMask, closest, nullptr);
    if (!n)
        return kTaskRunning;
    float centre[3], d[3], aim[3];
    n->GetPosition(centre);
    for (int k = 0; k < 3; ++k)
        d[k] = centre[k] - closest[k];
    Normalise3(d);
    for (int k = 0; k < 3; ++k)
        aim[k] = closest[k] + 0.3f * d[k] - b->Position()[k];
    Normalise3(aim);
    std::memcpy(b->desired, aim, sizeof aim);
    b->desired[3] = 1.0f;
    b->speedLevel = (b->flags & kBrainWalker) ? 3 : 4;
    return kTaskRunning;
}

// ---- standing orders -------------------------------------------------------------

namespace {

// Runs the sub-tasks in order without removing them: a finished or failed
// one is stopped (its next visit starts it afresh), a running one ends the
// walk.
void CycleSubTasks(AITask* self, Brain* b, const float* frameTime)
{
    for (AITask* t = self->subTasks.head; t; t = t->next) {
        if (t->state == kTaskNotStarted)
            t->Start();
        if (t->state != kTaskRunning)
            continue;
        const uint32_t r = t->Update(b, frameTime);
        if (r == kTaskRunning)
            return;
        if (r == kTaskDone || r == kTaskFailed)
            t->Stop();
    }
}

// The route is asked for, then walked.
void AddPathTasks(AITask* self)
{
    self->AddSubTask(new Task_GeneratePath, 0);
    self->AddSubTask(new Task_Traverse, 0);
}

} // namespace

void Task_Follow::Start()
{
    if (state == kTaskNotStarted && !subTasks.head)
        AddPathTasks(this);
    AITask::Start();
}

uint32_t Task_Follow::Update(Brain* b, const float* frameTime)
{
    CycleSubTasks(this, b, frameTime);
    return kTaskRunning;
}

uint32_t Task_ScriptWrapper::Update(Brain* b, const float* frameTime)
{
    const uint32_t r = RunSubTasks(b, frameTime);
    if (result)
        *result = r;
    return r;
}

uint32_t Task_Wander::Update(Brain* b, const float* frameTime)
{
    if (!b->currentNode && b->timers[kTimerOffGraph] > 0.5f && !subTasks.head)
        AddSubTask(new Task_ReturnToGraph, 1);
    if (RunSubTasks(b, frameTime) == kTaskRunning)
        return kTaskRunning;
    if (!b->currentNode) {
        for (int k = 0; k < 3; ++k)
            b->desired[k] = -heading[k];
        b->desired[3] = 1.0f;
        b->speedLevel = 3;
        modeFlags = (modeFlags & 0x80) | 1;
        return kTaskRunning;
    }
    if ((modeFlags & 0x7F) == 1) {
        for (int k = 0; k < 3; ++k)
            wander[k] = -heading[k];
        wander[3] = 1.0f;
    }
    modeFlags &= 0x80;
    std::memcpy(heading, b->desired, sizeof heading);
    Normalise3(heading);
    heading[3] = 1.0f;
    const float zero[4] = {0, 0, 0, 1};
    std::memcpy(displacement, zero, sizeof zero);
    float ahead[3];
    for (int k = 0; k < 3; ++k)
        ahead[k] = heading[k] * (lookAhead + b->bodyRadius);
    float normal[4], t = 0.0f;
    if (Graph_ProbeWall(b->currentNode, b->Position(), ahead, normal, &t, b->zoneMask)) {
        for (int k = 0; k < 3; ++k)
            displacement[k] += (1.0f - t) * normal[k];
    } else {
        displacement[0] = (2.0f * RyRandFloat() - 1.0f) * jitter;
        displacement[2] = (2.0f * RyRandFloat() - 1.0f) * jitter;
        if (modeFlags & 0x80) {
            float d[3] = {b->Position()[0] - b->moveTarget[0], 0.0f, b->Position()[2] - b->moveTarget[2]};
            const float l = Len3(d);
            if (l < b->arrivalRadius && l > 0.0f)
                for (int k = 0; k < 3; ++k)
                    displacement[k] += d[k] / l * (1.0f - l / b->arrivalRadius) * jitter;
        }
    }
    float blend[4];
    for (int k = 0; k < 3; ++k) {
        wander[k] += displacement[k];
        blend[k] = heading[k] + 0.5f * (wander[k] - heading[k]);
    }
    blend[3] = 1.0f;
    if (Len3(wander) > 1.0f) {
        Normalise3(wander);
        wander[3] = 1.0f;
    }
    std::memcpy(b->desired, blend, sizeof blend);
    b->speedLevel = speedLevel;
    if (modeFlags & 0x80) {
        float n[3] = {blend[0], blend[1], blend[2]};
        Normalise3(n);
        for (int k = 0; k < 3; ++k)
            b->moveTarget[k] = b->Position()[k] + n[k] * 0.6f;
    }
    return kTaskRunning;
}

// ---- going to a place --------------------------------------------------------------

void Task_PathToLocation::Start()
{
    if (!setUp) {
        AddPathTasks(this);
        setUp = true;
    }
    AITask::Start();
}

uint32_t Task_PathToLocation::Arrive(Brain* b, const float* frameTime)
{
    std::memcpy(b->moveTarget, target, 3 * sizeof(float));
    b->moveTarget[3] = 1.0f;
    b->targetNode = node;
    const float* p = b->Position();
    const float dx = p[0] - target[0], dy = p[1] - target[1], dz = p[2] - target[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    float a;
    switch (arrival) {
    case kArriveBodyAndRadius:
        a = b->bodyRadius + radius;
        break;
    case kArriveRadius:
        a = radius;
        break;
    default:
        a = 0.01f * b->bodyRadius;
        break;
    }
    b->arrivalRadius = a;
    if (d2 <= a * a) {
        if (arrival != kArriveAndFace)
            return kTaskDone;
        const float face[3] = {std::sin(yaw), 0.0f, std::cos(yaw)};
        float fwd[3] = {b->matrix[8], 0.0f, b->matrix[10]};
        Normalise3(fwd);
        if (fwd[0] * face[0] + fwd[2] * face[2] > 0.9f)
            return kTaskDone;
        b->desired[0] = face[0], b->desired[1] = 0.0f, b->desired[2] = face[2], b->desired[3] = 1.0f;
        b->speedLevel = 1;
        return kTaskRunning;
    }
    CycleSubTasks(this, b, frameTime);
    return kTaskRunning;
}

uint32_t Task_PathToLocation::Update(Brain* b, const float* frameTime)
{
    return Arrive(b, frameTime);
}

void Task_PathToLocator::Start()
{
    if (!locator || !locator->node) {
        state = kTaskFailed;
        return;
    }
    Task_PathToLocation::Start();
}

uint32_t Task_PathToLocator::Update(Brain* b, const float* frameTime)
{
    if (locator) {
        locator->GetPosition(target);
        radius = locator->GetRadius();
        yaw = float(uint16_t(locator->heading)) * 6.2831855f / 65536.0f;
        node = locator->node;
    }
    return Arrive(b, frameTime);
}

uint32_t Task_FollowGroup::Update(Brain* b, const float* frameTime)
{
    AIGroup* g = b->group;
    if (!g || !g->leader || g->leader->brain == b) {
        b->speedLevel = 1;
        return kTaskRunning;
    }
    int32_t place = 0, i = 0;
    for (AIGroupMember* m = g->first; m; m = m->next) {
        if (m->creature == g->leader)
            continue;
        ++i;
        if (m->creature && m->creature->brain == b) {
            place = i;
            break;
        }
    }
    float point[3], r = 0.2f;
    if (!place || !AIGroup_GetFormationPlace(g, place, point, &r)) {
        b->speedLevel = 1;
        return kTaskRunning;
    }
    const float from[3] = {point[0], point[1] + 0.5f, point[2]}, ray[3] = {0.0f, -1.0f, 0.0f};
    node = ConvexGraph_FindNodeAt(b->manager, from, ray, -1, 0);
    std::memcpy(target, point, sizeof point);
    radius = r;
    yaw = 0.0f;
    return Arrive(b, frameTime);
}

// ---- the wall probe ----------------------------------------------------------------

namespace {

float Cross2(const float* o, const float* a, const float* b)
{
    return (a[0] - o[0]) * (b[2] - o[2]) - (a[2] - o[2]) * (b[0] - o[0]);
}

bool Walkable(const ConvexNode* n, uint32_t mask)
{
    return n && ConvexNode_IsUsable(n, mask);
}

} // namespace

char Seg_IntersectCode(const float* a, const float* b, const float* c, const float* d, float* onAB, float* onCD)
{
    const float eps = FLT_EPSILON;
    const float denom = a[0] * (d[2] - c[2]) + b[0] * (c[2] - d[2]) + d[0] * (b[2] - a[2]) + c[0] * (a[2] - b[2]);
    if (std::fabs(denom) < eps) {
        // Parallel: collinear overlap or nothing.
        if (std::fabs(Cross2(a, b, c)) > eps)
            return 0;
        auto between = [](const float* p, const float* q, const float* r) {
            if (std::fabs(p[0] - q[0]) > FLT_EPSILON)
                return (p[0] <= r[0] && r[0] <= q[0]) || (q[0] <= r[0] && r[0] <= p[0]);
            return (p[2] <= r[2] && r[2] <= q[2]) || (q[2] <= r[2] && r[2] <= p[2]);
        };
        if (between(a, b, c) || between(a, b, d) || between(c, d, a) || between(c, d, b))
            return 'e';
        return 0;
    }
    float num = a[0] * (d[2] - c[2]) + c[0] * (a[2] - d[2]) + d[0] * (c[2] - a[2]);
    char code = '?';
    if (std::fabs(num) < eps || std::fabs(num - denom) < eps)
        code = 'v';
    const float s = num / denom;
    num = -(a[0] * (c[2] - b[2]) + b[0] * (a[2] - c[2]) + c[0] * (b[2] - a[2]));
    if (std::fabs(num) < eps || std::fabs(num - denom) < eps)
        code = 'v';
    const float t = num / denom;
    if (0.0f < s && s < 1.0f && 0.0f < t && t < 1.0f)
        code = '1';
    else if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f)
        code = 0;
    for (int k = 0; k < 3; ++k) {
        if (onAB)
            onAB[k] = a[k] + s * (b[k] - a[k]);
        if (onCD)
            onCD[k] = c[k] + t * (d[k] - c[k]);
    }
    return code;
}

bool Graph_ProbeWall(ConvexNode* start, const float* pIn, const float* a, float* normal, float* fraction,
                     uint32_t zoneMask)
{
    if (!start)
        return false;
    const float p[3] = {pIn[0], 0.0f, pIn[2]};
    const float e[3] = {pIn[0] + a[0], 0.0f, pIn[2] + a[2]};
    ConvexNode* node = start;
    ConvexNode* from = nullptr;
    for (int guard = 0; guard < 4096; ++guard) {
        ConvexNode* next = nullptr;
        for (ConvexEdge* edge = node->edges.First(); edge && !next; edge = CSListHeader<ConvexEdge>::Next(edge)) {
            if (edge->Kind() != kConvexEdge || !Walkable(edge->destination, zoneMask) || edge->destination == from)
                continue;
            const float m0[3] = {edge->min[0], 0.0f, edge->min[2]}, m1[3] = {edge->max[0], 0.0f, edge->max[2]};
            if (Cross2(p, e, m0) * Cross2(p, e, m1) < 0.0f && Cross2(m0, m1, p) * Cross2(m0, m1, e) < 0.0f)
                next = edge->destination;
        }
        if (!next)
            break;
        from = node;
        node = next;
    }
    if (node->isDynamic || node->vertexCount <= 0 || !node->vertices)
        return false;
    const float top[3] = {e[0], node->vertices[1] + 50.0f, e[2]}, down[3] = {0.0f, -100.0f, 0.0f};
    float best = 1.0f;
    if (node->RayHit(top, down, &best))
        return false;
    float pe[3] = {e[0] - p[0], 0.0f, e[2] - p[2]};
    const float len = Len3(pe);
    float bestDot = 0.0f, bestPoint[3] = {};
    int32_t winner = -1;
    const int32_t n = node->vertexCount;
    for (int32_t i = 0; i < n; ++i) {
        const float* v0 = node->vertices + 4 * ((i + n - 1) % n);
        const float* v1 = node->vertices + 4 * i;
        const float c0[3] = {v0[0], 0.0f, v0[2]}, c1[3] = {v1[0], 0.0f, v1[2]};
        float hit[3];
        if (!Seg_IntersectCode(p, e, c0, c1, hit, nullptr))
            continue;
        const float dot = pe[0] * (hit[0] - p[0]) + pe[2] * (hit[2] - p[2]);
        if (dot > 0.0f && dot > bestDot) {
            bestDot = dot;
            winner = i;
            std::memcpy(bestPoint, hit, sizeof hit);
        }
    }
    if (winner < 0 || len <= 0.0f)
        return false;
    const float* v0 = node->vertices + 4 * ((winner + n - 1) % n);
    const float* v1 = node->vertices + 4 * winner;
    const float ev[3] = {v1[0] - v0[0], 0.0f, v1[2] - v0[2]};
    // edge x up = (-ev.z, 0, ev.x), turned to face from e back towards p.
    float nv[3] = {-ev[2], 0.0f, ev[0]};
    if (nv[0] * (p[0] - e[0]) + nv[2] * (p[2] - e[2]) < 0.0f)
        nv[0] = -nv[0], nv[2] = -nv[2];
    Normalise3(nv);
    normal[0] = nv[0], normal[1] = 0.0f, normal[2] = nv[2], normal[3] = 1.0f;
    const float hp[3] = {bestPoint[0] - p[0], 0.0f, bestPoint[2] - p[2]};
    *fraction = Len3(hp) / len;
    return true;
}
