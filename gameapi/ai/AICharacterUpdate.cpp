/*
 * Runs one character's AI for a frame. AICharacter_Update reads the body state, copies it into the
 * brain, runs the script, then turns the script's goal into a target for Brain_Update. That call
 * follows the route, lets outside control, a behaviour or the task tree steer, and leaves a
 * direction and speed level in the brain. These become the creature's gait and steerPosition, from
 * which the move point is derived at the end. The global hook tables and function pointers connect
 * the game, and a null entry skips its step or selects a fallback.
 */
#include "gameapi/ai/AICharacterUpdate.h"

#include "gameapi/ai/AILevelData.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/ObjectSteering.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cmath>
#include <cstring>

AIBrainHooks gAIBrainHooks;
AICharacterHooks gAICharacterHooks;
namespace {

// Stores the state being left in *previous before switching, so the caller can hand it to Reenter
// later. When the instance, its script or the named state is missing, it returns 0 and touches
// neither the instance nor *previous.
int32_t EnterNamed(AIScriptInstance* instance, const char* name, void** previous)
{
    AIScriptState* state = instance && instance->script ? AIScript_FindState(instance->script, name) : nullptr;
    if (!state)
        return 0;
    *previous = instance->state;
    AIScript_EnterState(instance, state);
    return 1;
}

void Reenter(AIScriptInstance* instance, void* state)
{
    AIScript_EnterState(instance, static_cast<AIScriptState*>(state));
}

} // namespace

AIScriptRunFn gAIScriptRun = AIScript_Update;
AIScriptEnterNamedFn gAIScriptEnterNamed = EnterNamed;
AIScriptReenterFn gAIScriptReenter = Reenter;

namespace {

KineScene* WorldScene(AIManager*)
{
    return Collision_GetWorld();
}

// The game's hook has first say. If it is absent or declines, a creature still yields its position
// and brain and is assumed to be on the ground. It returns false only when there is no creature
// either.
bool ReadCharacter(void* character, AICreature* creature, AICharacterState* s)
{
    std::memset(s, 0, sizeof *s);
    if (gAICharacterHooks.read && character && gAICharacterHooks.read(character, s))
        return true;
    if (creature) {
        std::memcpy(s->position, creature->position, sizeof s->position);
        s->brain = creature->brain;
        s->onGround = 1;
    }
    return creature != nullptr;
}

float Len3(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The nearest node under the brain along a downward probe of the depth.
ConvexNode* ProbeGraph(Brain* b, float depth)
{
    AIManager* manager = b->manager;
    if (!manager)
        return nullptr;
    const float* p = b->Position();
    // The probe starts probeRaise above the brain's position, so the reach below that position is
    // depth minus probeRaise.
    const float from[3] = {p[0], p[1] + b->probeRaise, p[2]}, ray[3] = {0.0f, -depth, 0.0f};
    return ConvexGraph_FindNodeAt(manager, from, ray, b->graphId, 0);
}

bool RouteEdgeClosed(const Brain* b)
{
    return b->route && b->route->current && b->route->current->item &&
           (b->route->current->item->required & kEdgeFlagBlock);
}

} // namespace

KineScene* (*gAIPhysicsSceneOf)(AIManager* manager) = WorldScene;

void Brain_UpdateSteering(Brain* b, const float* frameTime)
{
    // Speed level gates the steering, so the level must be settled before this call; outside 2 to
    // 4 the desired direction passes through untouched.
    if (!b || !(b->flags & kBrainObstacleSteering) || b->speedLevel < 2 || b->speedLevel > 4)
        return;
    // Created on first need and kept by the brain. The scene is looked up only here, so replacing
    // gAIPhysicsSceneOf later does not reach a steering object that already exists.
    if (!b->steering) {
        b->steering = new ObjectSteering(b);
        b->steering->manager = b->manager;
        b->steering->scene = gAIPhysicsSceneOf ? gAIPhysicsSceneOf(b->manager) : nullptr;
    }
    ObjectSteering_Update(b->steering, frameTime);
}

void Brain_Update(Brain* b, const float* frameTime)
{
    if (!b)
        return;
    const float dt = frameTime ? *frameTime : 0.0f;
    // An inactive brain gets a zero direction and level 1, and returns before its timers, route or
    // status change.
    if (!(b->flags & kBrainActive)) {
        const float none[4] = {0, 0, 0, 1};
        std::memcpy(b->desired, none, sizeof none);
        b->speedLevel = 1;
        return;
    }
    std::memcpy(b->previousTarget, b->moveTarget, sizeof b->previousTarget);
    b->previousTargetNode = b->targetNode;
    b->previousRadius = b->arrivalRadius;
    // Zero means no level chosen yet; the test after the behaviour or task step relies on it.
    b->speedLevel = 0;
    if (b->currentNode && ConvexNode_IsUsable(b->currentNode, b->zoneMask))
        b->timers[kTimerOffGraph] = 0.0f;
    else
        b->timers[kTimerOffGraph] += dt;
    // Time spent at a closed edge accumulates across frames, and passing 6.0 marks the brain
    // stuck. With a frame time of 0.5, twelve frames reach exactly 6.0 and the thirteenth sets the
    // flag. One frame without a closed edge clears both flags and the timer.
    if (RouteEdgeClosed(b)) {
        b->timers[kTimerClosedEdge] += dt;
        b->status |= kBrainWaitingClosed;
        if (b->timers[kTimerClosedEdge] > 6.0f)
            b->status |= kBrainStuck;
    } else {
        b->status &= ~(kBrainWaitingClosed | kBrainStuck);
        b->timers[kTimerClosedEdge] = 0.0f;
    }
    b->status &= ~kBrainOffRouteNode;
    if (b->currentNode && b->route && b->route->current && b->route->current->item &&
        b->route->current->item->source != b->currentNode) {
        b->timers[kTimerRoute] += dt;
        b->status |= kBrainOffRouteNode;
    } else {
        b->timers[kTimerRoute] = 0.0f;
    }
    Brain_LinkHoldStep(b);
    Brain_StuckStep(b);
    bool external = false;
    // A holding brain skips route progress, outside control and behaviour, but still goes through
    // obstacle steering and the turn limit below.
    if (!(b->status & kBrainHolding)) {
        AIRoute* route = b->route;
        if (route && route->count > 0) {
            int32_t k = 0;
            AIRoutePoint* p = route->head;
            // Finds the first route point whose link ends at the node the brain stands on, then
            // advances past it and everything before it. A match on the third point gives k = 2
            // and three advances, so links crossed within one frame are not left behind. Without a
            // match the route is not advanced.
            while (p && !(p->item && p->item->destination == b->currentNode))
                p = p->next, ++k;
            if (p)
                for (int32_t i = 0; i <= k; ++i)
                    AIRoute_Advance(route, b->Position(), b->moveTarget, b->bodyRadius);
        }
        if (route)
            AIRoute_SnapCurrentToNearerLinkEnd(route);
        if (gAIBrainHooks.controlTaken) {
            // Without a controlFree hook, control counts as available; the flag is set first and
            // withdrawn only on a refusal.
            b->status |= kBrainControlAvailable;
            if (gAIBrainHooks.controlFree && !gAIBrainHooks.controlFree(b->owner))
                b->status &= ~kBrainControlAvailable;
        }
        if (gAIBrainHooks.controlTaken && gAIBrainHooks.controlTaken(b->owner, (b->status & kBrainOnGround) ? 1 : 0)) {
            b->status |= kBrainOwnControl;
            b->speedLevel = (b->flags & kBrainWalker) ? 3 : 4;
            external = true;
        } else {
            b->status &= ~kBrainOwnControl;
        }
        if (!external) {
            bool stopped = false;
            // A behaviour takes precedence over the task tree. Once the root task is no longer
            // running the brain drops to level 1, and the default speed choice is skipped so that
            // it cannot override this.
            if (b->behaviour) {
                b->behaviour->Steer(b);
            } else if (b->root.Update(b, frameTime) != kTaskRunning) {
                b->speedLevel = 1;
                stopped = true;
            }
            if (!stopped && b->speedLevel == 0)
                Brain_UpdateSpeedLevel(b, nullptr, nullptr);
        }
    }
    Brain_UpdateSteering(b, frameTime);
    if ((b->flags & kBrainWalker) && (b->speedLevel == 3 || b->speedLevel == 4)) {
        // Slows walkers for sharp turns, measured on the horizontal plane after steering has
        // adjusted the direction. Facing (0, 0, 1) with a desired direction of (4, 0, 3), the
        // cosine is 0.6, so level 4 drops to 3. With (12, 0, 5) it is about 0.38 and the level
        // becomes 2. A zero-length vector counts as straight ahead.
        float f[3] = {b->matrix[8], 0.0f, b->matrix[10]}, d[3] = {b->desired[0], 0.0f, b->desired[2]};
        const float lf = Len3(f), ld = Len3(d);
        const float c = (lf > 0.0f && ld > 0.0f) ? (f[0] * d[0] + f[2] * d[2]) / (lf * ld) : 1.0f;
        if (c <= 0.422f)
            b->speedLevel = 2;
        else if (c <= 0.707f && b->speedLevel == 4)
            b->speedLevel = 3;
    }
}

void AICharacter_Update(AISystem* system, void* character, AICreature* c, uint32_t, float frameTime, int32_t active)
{
    if (!system || !c)
        return;
    // An override replaces the script for the per-frame run only; the Initialise state below is
    // always looked up in the creature's own scriptInstance.
    AIScriptInstance* run = c->scriptOverride ? c->scriptOverride : c->scriptInstance;
    if (active)
        std::memset(c->facingTarget, 0, sizeof c->facingTarget);
    // The counter is packed into aiFlags, so one step is a single unit at its shift. The nonzero
    // test keeps an expired counter from borrowing out of the higher bits. It counts down for
    // inactive characters too.
    if (c->aiFlags & kAICountdownMask)
        c->aiFlags -= 1u << kAICountdownShift;
    // Runs the Initialise state once with zero frame time, then returns to the state the script
    // was in. The flag is set even if the script has no such state, so the lookup is not repeated.
    if (!(c->aiFlags & kAIInitialised)) {
        void* previous = nullptr;
        if (c->scriptInstance && gAIScriptEnterNamed &&
            gAIScriptEnterNamed(c->scriptInstance, "Initialise", &previous)) {
            if (gAIScriptRun)
                gAIScriptRun(system, character, c, c->scriptInstance, 0.0f, 1);
            if (previous && gAIScriptReenter)
                gAIScriptReenter(c->scriptInstance, previous);
        }
        c->aiFlags |= kAIInitialised;
    }
    AICharacterState s;
    ReadCharacter(character, c, &s);
    Brain* b = s.brain ? s.brain : c->brain;
    AIManager* manager = AISystem_Manager(system);
    if (active) {
        if (b) {
            // Yaw counts 65536 steps to a full turn. A yaw of 16384 gives a quarter turn, so ca is
            // about 0, sa is 1 and the forward row (elements 8 to 10) points along +x, the same
            // row Brain_Update reads as facing.
            const float a = float(s.yaw) * 6.2831855f / 65536.0f;
            const float ca = std::cos(a), sa = std::sin(a);
            const float m[16] = {ca, 0, -sa, 0, 0, 1, 0, 0, sa, 0, ca, 0, s.position[0], s.position[1], s.position[2], 1};
            b->SetMatrix(m);
            b->allowedEdgeFlags = c->edgePermissions;
            const bool special = gAIBrainHooks.specialMovement && gAIBrainHooks.specialMovement(c);
            b->status = (b->status & ~(kBrainSpecialMove | kBrainOnGround)) | (special ? kBrainSpecialMove : 0) |
                        (s.onGround ? kBrainOnGround : 0);
            float height = 0.0f;
            if (gAIBrainHooks.height && gAIBrainHooks.height(c, &height))
                b->statusWeight = height;
            b->currentSpeed = s.speed;
            if (manager) {
                if (!b->manager)
                    b->manager = manager;
                const float h = b->statusWeight;
                // Probe depth follows how far the body may be above the graph: 100 for special
                // movement, 2 on the ground, otherwise 1.5 times the height with a floor of 1.2. A
                // height of 2 probes 3 deep, and the two airborne formulas meet at 0.8.
                const float depth = special ? 100.0f : s.onGround ? 2.0f : (h <= 0.8f ? 1.2f : 1.5f * h);
                b->currentNode = ProbeGraph(b, depth + b->extraProbeDepth);
            }
        }
        c->aiFlags &= ~((1u << 4) | (1u << 8) | (1u << 17));
        // Suspension is the value 1 in a two-bit field at bits 9 and 10, so flags of 0x200 suspend
        // while 0x600 does not.
        const bool suspended = ((s.flags >> 9) & 3) == 1;
        if (suspended) {
            // Clearing kBrainActive makes this reset run only on the first suspended frame; the
            // flag returns when a goal is next processed.
            if (b && (b->flags & kBrainActive)) {
                b->status = 0;
                b->statusWeight = 0.5f;
                b->currentSpeed = 0.0f;
                b->timers[kTimerOffGraph] = b->timers[kTimerClosedEdge] = b->timers[kTimerRoute] = 0.0f;
                b->extraProbeDepth = 0.0f;
                b->root.ClearSubTasks();
                b->flags &= ~kBrainActive;
            }
            c->frameBytes[0] = c->frameBytes[1] = 0;
            std::memcpy(c->steerPosition, s.position, sizeof c->steerPosition);
            c->aiFlags &= ~kAIPathBlocked;
        } else {
            // The game takes over no character's update itself: the script always runs.
            if (gAICharacterHooks.frameReset)
                gAICharacterHooks.frameReset(character);
            if (run && run->script && gAIScriptRun)
                gAIScriptRun(system, character, c, run, frameTime, 1);
            if (b) {
                // Steering starts at the character's own position after the script has run, so
                // without a goal the character stays where it is.
                std::memcpy(c->steerPosition, s.position, sizeof c->steerPosition);
                c->stopDistance = 0.0f;
                if (c->aiFlags & kAIGoalModeMask) {
                    b->flags |= kBrainActive;
                    b->bodyRadius = s.radius > 0.0f ? s.radius : b->bodyRadius;
                    std::memcpy(b->moveTarget, c->goalPoint, 3 * sizeof(float));
                    b->moveTarget[3] = 1.0f;
                    b->arrivalRadius = c->targetRadius + c->goalRadius;
                    // The target node comes from the goal node if given, then from the goal
                    // character's brain, and last from a probe under the goal point.
                    if (c->goalNode) {
                        b->targetNode = c->goalNode;
                    } else {
                        AICharacterState t;
                        bool fromTarget = false;
                        // The mask demands bit 1 set and the top eight bits clear. Accepting bit 9
                        // as well lets a suspended character's node be used although its brain is
                        // inactive. The hook must succeed before t is read, since t starts
                        // uninitialised.
                        if (c->goalCharacter && gAICharacterHooks.read && gAICharacterHooks.read(c->goalCharacter, &t) &&
                            (t.flags & 0xFF000002u) == 2u && t.brain &&
                            ((t.brain->flags & kBrainActive) || (t.flags & (1u << 9)))) {
                            b->targetNode = t.brain->currentNode;
                            fromTarget = true;
                        }
                        if (!fromTarget) {
                            const float from[3] = {c->goalPoint[0], c->goalPoint[1] + 0.1f, c->goalPoint[2]};
                            const float ray[3] = {0.0f, -1.1f, 0.0f};
                            b->targetNode = ConvexGraph_FindNodeAt(manager, from, ray, -1, 1);
                        }
                    }
                    // Last frame's level has to be saved here because Brain_Update overwrites it;
                    // after a frame at level 7 the gait is held for one more frame.
                    const uint32_t before = b->speedLevel;
                    float dt = frameTime;
                    Brain_Update(b, &dt);
                    switch (b->speedLevel) {
                    case 5:
                        break;
                    case 6:
                        c->gait = 0;
                        break;
                    case 1:
                        break;
                    default:
                        if (before != 7) {
                            if (b->speedLevel == 3)
                                c->gait = 1;
                            else if (b->speedLevel == 4)
                                c->gait = 0;
                            else if (b->speedLevel == 2)
                                c->gait = 2;
                        }
                        // The steer point lies one desired vector ahead of the body. Levels 1, 5
                        // and 6 never get here, so they leave it at the character's position.
                        for (int k = 0; k < 3; ++k)
                            c->steerPosition[k] = s.position[k] + b->desired[k];
                        break;
                    }
                    // The goal request is consumed, so it must be set again for the brain to be
                    // updated next frame.
                    c->aiFlags &= ~kAIGoalModeMask;
                }
            }
        }
    }
    // The move point.
    const float m = c->moveRadius, sd = c->stopDistance;
    // A stop distance adds one more move radius of slack. With m = 1 and sd = 2 the threshold is
    // 4: at d = 5 the move point lies 1 ahead of the character. At d = 3.5 it is held 3 short of
    // the steer point, so 0.5 ahead, and at d = 2 it falls 1 behind, backing the character off.
    const float e = sd != 0.0f ? m : 0.0f;
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = c->steerPosition[k] - s.position[k];
    // Without a 3D brain, height is left out of the distance and the offset.
    if (!(b && (b->flags & kBrain3D)))
        v[1] = 0.0f;
    const float d = Len3(v);
    if (d > m + sd + e) {
        // The product test avoids dividing by zero; a zero offset leaves the move point on its
        // base position.
        const float f = d * m != 0.0f ? m / d : 0.0f;
        for (int k = 0; k < 3; ++k)
            c->movePoint[k] = s.position[k] + v[k] * f;
    } else {
        const float f = d * (sd + e) != 0.0f ? (sd + e) / d : 0.0f;
        for (int k = 0; k < 3; ++k)
            c->movePoint[k] = c->steerPosition[k] - v[k] * f;
    }
}
