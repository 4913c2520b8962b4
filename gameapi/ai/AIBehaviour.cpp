#include "gameapi/ai/AIBehaviour.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/Brain.h"
#include "ry2api/rycore/rytimer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

int32_t AIBehaviour::Steer(Brain* brain)
{
    if (brain) {
        brain->speedLevel = 1;
        const float none[4] = {0, 0, 0, 1};
        std::memcpy(brain->desired, none, sizeof none);
    }
    return 0;
}

void AIBehaviour::Update(const float*) {}

void PathToTarget::Update(const float* frameTime)
{
    if (frameTime && timer > 0.0f)
        timer -= *frameTime;
}

Wander::Wander()
{
    RyTicks now{};
    RyGetTicks(&now);
    std::memcpy(&created, &now, std::min(sizeof created, sizeof now));
}

AIBehaviour* AIBehaviour_Create(int32_t kind)
{
    AIBehaviour* b = nullptr;
    switch (kind) {
    case 2:
        b = new PathToTarget;
        break;
    case 3:
        b = new DirectToTarget;
        break;
    case 4:
        b = new Wander;
        break;
    case 5:
        b = new CircleTarget;
        break;
    case 6:
        b = new Retreat;
        break;
    default:
        return nullptr;
    }
    b->kind = uint32_t(kind);
    return b;
}

void Brain_SetBehaviour(AIManager* manager, AIBehaviour** field, const uint32_t* kind)
{
    if (!field)
        return;
    const uint32_t k = kind ? *kind : kBehaviourNone;
    if (*field && (*field)->kind == k)
        return;
    if (AIBehaviour* old = *field) {
        AIManager* owner = old->manager ? old->manager : manager;
        if (owner)
            for (AIBehaviour* b = owner->behaviours.First(); b; b = CSListHeader<AIBehaviour>::Next(b))
                if (b == old) {
                    owner->behaviours.Unlink(old);
                    break;
                }
        delete old;
    }
    *field = nullptr;
    if (k < 2 || k > 6)
        return;
    AIBehaviour* b = AIBehaviour_Create(int32_t(k));
    if (!b)
        return;
    b->manager = manager;
    *field = b;
    if (manager)
        manager->behaviours.Append(b);
}

int32_t DirectToTarget::Steer(Brain* brain)
{
    if (!brain)
        return 0;
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = brain->moveTarget[k] - brain->Position()[k];
    const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    Brain_UpdateSpeedLevel(brain, &d2, &brain->arrivalRadius);
    const float l = std::sqrt(d2);
    for (int k = 0; k < 3; ++k)
        brain->desired[k] = l > 0.0f ? v[k] / l : 0.0f;
    brain->desired[3] = 1.0f;
    return brain->speedLevel == 1 ? 1 : 0;
}

int32_t Retreat::Steer(Brain* brain)
{
    if (!brain)
        return 0;
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = brain->Position()[k] - brain->moveTarget[k];
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < brain->arrivalRadius * brain->arrivalRadius) {
        Retreat_Flee(this, brain, d);
        return 1;
    }
    const float still[4] = {1, 0, 0, 1};
    std::memcpy(brain->desired, still, sizeof still);
    brain->speedLevel = 1;
    return 1;
}

void Retreat_Flee(Retreat* self, Brain* brain, const float* flee)
{
    float f[3] = {flee[0], flee[1], flee[2]};
    const float l = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& v : f)
        v = l > 0.0f ? v / l * brain->bodyRadius : 0.0f;
    brain->flags &= ~kBrainObstacleSteering;
    const float* p = brain->Position();
    ConvexNode* node = brain->currentNode;
    bool outside = false;
    if (node) {
        const float from[3] = {p[0] + f[0], p[1] + f[1] + 10.0f, p[2] + f[2]}, ray[3] = {0.0f, -20.0f, 0.0f};
        float best = 1.0f;
        outside = !node->RayHit(from, ray, &best);
    }
    if (outside) {
        if (node->edges.count == 1)
            self->fledFrom = nullptr;
        float u[3] = {f[0], f[1], f[2]};
        const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (float& v : u)
            v = ul > 0.0f ? v / ul : 0.0f;
        const float far[3] = {p[0] + 10.0f * u[0], p[1] + 10.0f * u[1], p[2] + 10.0f * u[2]};
        const float margin = 2.0f * brain->bodyRadius;
        float bestScore = -FLT_MAX, bestPoint[3] = {};
        bool found = false;
        for (ConvexEdge* e = node->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e)) {
            ConvexNode* dest = e->destination;
            if (!dest || !ConvexNode_IsUsable(dest, brain->zoneMask) || dest == self->fledFrom)
                continue;
            float point[3];
            e->ClipToPortal(p, far, margin, point);
            float v[3] = {point[0] - p[0], point[1] - p[1], point[2] - p[2]};
            const float vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const float score = vl > 0.0f ? (v[0] * u[0] + v[1] * u[1] + v[2] * u[2]) / vl : 0.0f;
            if (score > bestScore) {
                bestScore = score;
                std::memcpy(bestPoint, point, sizeof point);
                found = true;
            }
        }
        if (found) {
            for (int k = 0; k < 3; ++k)
                brain->desired[k] = bestPoint[k] - p[k];
            brain->desired[3] = 1.0f;
            brain->speedLevel = 4;
        } else {
            const float still[4] = {1, 0, 0, 1};
            std::memcpy(brain->desired, still, sizeof still);
            brain->speedLevel = 1;
        }
    } else {
        std::memcpy(brain->desired, f, sizeof f);
        brain->desired[3] = 1.0f;
        brain->speedLevel = 4;
    }
    self->fledFrom = brain->currentNode;
}
