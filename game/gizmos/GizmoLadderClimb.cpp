/*
 * Runs a character's climb in two halves that share one LadderClimber record.
 * Character_UpdateLadder decides whether the character takes hold, stays on or leaves, and writes
 * the action, its flags and the animation. LadderAction_Move then turns those flags into a
 * velocity, so it depends on the result of the update. The ladder action together with a ladder in
 * actionObject means holding, and the ways off go through SetAction, which clears that object.
 */
#include "game/gizmos/GizmoLadderClimb.h"

#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/LadderCharacter.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdlib>

LadderClimbIds gLadderClimbIds;

namespace {

// How far in front of the ladder's axis a climber's position stands, beyond its hang distance.
constexpr float kStandOff = 0.065f;
// The reach round the axis within which a character takes hold.
constexpr float kHoldReach = 0.152f;
constexpr float kPushStrength = 5.0f;
constexpr float kHoldTime = 0.2f;
constexpr float kPlainClimbSpeed = 0.75f;
constexpr float kOverTheTop = 0.2f;
// Just under 60 degrees to either side of straight up or straight down; a stick outside both cones
// leaves the climber still.
constexpr uint16_t kStickCone = 0x2AAA;
// Sideways speed per unit of distance from the standing spot: 0.1 off gives 0.6 back towards it.
constexpr float kPull = 6.0f;

const LadderClimbIds& Ids() { return gLadderClimbIds; }

bool Usable(const GizmoLadder* l)
{
    return (l->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible);
}

float DistSq(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Starts an action from a blank state, -1 meaning none. The ladder, animation, timers and flags
// are wiped, so a caller has to set its own values after this call.
void SetAction(LadderClimber* c, int32_t id)
{
    c->actionId = id;
    c->actionObject = nullptr;
    c->actionAnim = -1;
    c->actionTimer = 0.0f;
    c->actionTime = 0.0f;
    c->actionFlags = 0;
}

// The Jump action; the character side starts the real jump.
void StartJump(LadderClimber* c)
{
    SetAction(c, Ids().jumpAction);
    c->startedJump = true;
}

GizmoManager* Ladders(WorldInfo* level)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    return sys && GizmoLadder_TypeId >= 0 ? GizmoSys_GetManager(sys, GizmoLadder_TypeId) : nullptr;
}

float Radius(const LadderClimber* c) { return c->hangDistance + kHoldReach; }

// Out of the ladder's area, when the character is inside it.
void PushOut(LadderClimber* c, GizmoLadder* l, const float* axis)
{
    const float r = Radius(c);
    // Measured to the ladder's axis, not to the standing spot in front of it that decides about
    // taking hold.
    if (l && DistSq(c->centrePoint, axis) < r * r)
        LadderClimber_PushOut(c, l->position, r, kPushStrength);
}

// The pace follows the animation the update chose, whichever sign its Z speed has; a zero speed
// falls back to 0.75 so that the climber still moves.
float ClimbSpeed(LadderClimber* c)
{
    const float z = std::fabs(LadderClimber_AnimZSpeed(c, c->actionAnim));
    return z != 0.0f ? z : kPlainClimbSpeed;
}

bool Within(uint16_t angle, uint16_t of) { return std::abs(Angle_Diff16(angle, of)) <= kStickCone; }

void NotHolding(GizmoManager* m, LadderClimber* c)
{
    const LadderClimbIds& ids = Ids();
    const float r = Radius(c);
    float dist = 0.0f, axis[3] = {};
    if (!LadderClimber_CanUse(c)) {
        if (!(LadderClimb_ActionRowFlags(c->actionId) & 4))
            c->ladderFlags &= ~kLadderRegrabBlocked;
        PushOut(c, GizmoLadder_FindNearest(m, c->centrePoint, c, &dist, axis, true), axis);
        return;
    }
    GizmoLadder* l = GizmoLadder_FindNearest(m, c->centrePoint, c, &dist, axis, true);
    if (!l)
        return;
    // An AI character takes hold only in the ladder move mode. If it has a target, the nearest
    // ladder must be that target.
    if (!c->playerControlled && (c->moveMode != kLadderMoveMode || (c->moveTarget && c->moveTarget != l))) {
        c->ladderFlags &= ~kLadderRegrabBlocked;
        return;
    }
    // dist is already squared: a hang distance of 0.3 gives a reach of 0.452, so it must be below
    // about 0.204. A player must also face the ladder within 90 degrees, while an AI character may
    // face any way.
    if (dist < r * r && (!c->playerControlled || std::abs(Angle_Diff16(c->facing, l->angleY)) <= 0x4000)) {
        const bool input = c->inputRequest != 0;
        // After letting go, a player needs input and stick together to take hold; until then the
        // block stays set.
        if ((c->ladderFlags & kLadderRegrabBlocked) && c->playerControlled && !(input && c->stickAmount > 0.0f))
            return;
        c->velocity[1] = 0.0f;
        SetAction(c, ids.ladderAction);
        c->actionObject = l;
        if (!c->lockFacing)
            c->facing = l->angleY;
        if (c->turningCircle)
            c->yaw = c->yawCopy = c->facing;
        c->actionTimer = kHoldTime;
        c->actionTime = 0.0f;
        if (input) {
            c->actionFlags |= kLadderClimbingUp | kLadderJumpedOn;
            c->actionAnim = ids.climbUpAnim;
        } else {
            c->actionAnim = ids.idleAnim;
        }
        c->ladderFlags &= ~kLadderRegrabBlocked;
        c->stateBits &= ~0x40u;
        c->surfaceLink = nullptr;
        return;
    }
    if (c->playerControlled)
        PushOut(c, l, axis);
    // Being out of reach or facing away ends the block, so the next approach takes hold without
    // fresh input.
    c->ladderFlags &= ~kLadderRegrabBlocked;
}

// The nearest other climber on the same ladder by height, when within both reaches.
const LadderClimber* Neighbour(const LadderClimber* c, GizmoLadder* l)
{
    const LadderClimber* best = nullptr;
    float bestDy = 0.0f;
    for (int32_t i = 0;; ++i) {
        const LadderClimber* o = LadderClimb_OtherClimber(i);
        if (!o)
            break;
        if (o == c || !o->enabled || o->actionId != Ids().ladderAction || o->actionObject != l)
            continue;
        const float dy = std::fabs(o->centrePoint[1] - c->centrePoint[1]);
        if (!best || dy < bestDy) {
            best = o;
            bestDy = dy;
        }
    }
    // With reaches of 0.2 each, climbers less than 0.4 apart in height get in each other's way.
    return best && bestDy < c->grabReach + best->grabReach ? best : nullptr;
}

void Holding(LadderClimber* c, float dt)
{
    const LadderClimbIds& ids = Ids();
    GizmoLadder* l = c->actionObject;
    if (!l)
        return;
    // The climb owns a player's movement.
    if (c->playerControlled) {
        c->moveTarget = nullptr;
        c->moveMode = kLadderMoveMode;
    }
    if (!Usable(l)) {
        SetAction(c, -1);
        c->ladderFlags &= ~kLadderRegrabBlocked;
        return;
    }
    c->actionTime += dt;
    if (c->padButtons & ids.climbUpButton) {
        StartJump(c);
        c->moveFlags |= kLadderLeftByJump;
        return;
    }
    const float top = l->position[1] + l->climbHeight;
    if (top < c->bodyHeightHigh * c->scale + c->position[1]) {
        // Over the top: the jump that lifts the feet just onto it.
        const float lift = top + kOverTheTop - (c->bodyHeightLow * c->scale + c->position[1]);
        StartJump(c);
        // The launch speed for a given lift is the square root of 2 x gravity x lift. With the top
        // at 2.524, the feet at 1.7 and gravity -10, the lift is 1.024 and the speed about 4.53.
        // The sign checks keep a negative number out of the root.
        const float p = -2.0f * c->gravity * lift;
        c->velocity[1] = lift > 0.0f && p > 0.0f ? std::sqrt(p) : 0.0f;
        // Set after StartJump, which wipes actionFlags.
        c->actionFlags |= kLadderOffTheTop;
        c->moveFlags |= kLadderLeftByJump;
        return;
    }
    if (c->padButtons & ids.dropButton) {
        SetAction(c, -1);
        c->ladderFlags |= kLadderRegrabBlocked;
        return;
    }
    // During the hold time the stick, AI requests and neighbours are ignored; a climber that
    // jumped on keeps going up.
    if (c->actionTimer > 0.0f) {
        c->actionTimer -= dt;
        if (c->actionFlags & kLadderJumpedOn)
            c->actionFlags |= kLadderClimbingUp;
    } else {
        c->actionFlags &= ~(kLadderClimbingUp | kLadderClimbingDown);
        // A close neighbour comes before AI requests and the stick: the higher climber goes up and
        // the lower one down. A neighbour at equal height counts as below.
        if (const LadderClimber* o = Neighbour(c, l)) {
            c->actionFlags |= o->centrePoint[1] <= c->centrePoint[1] ? kLadderClimbingUp : kLadderClimbingDown;
        } else if (c->aiClimbInput & 1) {
            c->actionFlags |= kLadderClimbingUp;
        } else if (c->aiClimbInput & 2) {
            c->actionFlags |= kLadderClimbingDown;
        } else if (c->stickAmount > 0.0f) {
            if (Within(c->stickAngle, 0))
                c->actionFlags |= kLadderClimbingUp;
            else if (Within(c->stickAngle, 0x8000))
                c->actionFlags |= kLadderClimbingDown;
        }
        // At the foot the climber is still within reach, so without the block a player facing the
        // ladder would take hold again on the next update.
        if ((c->actionFlags & kLadderClimbingDown) && c->position[1] <= l->position[1]) {
            SetAction(c, -1);
            c->ladderFlags |= kLadderRegrabBlocked;
            return;
        }
    }
    if (c->actionFlags & kLadderClimbingUp)
        c->actionAnim = ids.climbUpAnim;
    else if (c->actionFlags & kLadderClimbingDown)
        c->actionAnim = ids.climbDownAnim;
    else
        c->actionAnim = ids.idleAnim;
    // The timer test keeps the input that took hold from throwing the climber straight off again.
    // This follows the choice of animation because SetAction resets it.
    if (c->inputRequest != 0 && c->actionTimer <= 0.0f) {
        // Jumps off backwards.
        SetAction(c, -1);
        c->ladderFlags &= ~kLadderRegrabBlocked;
        // Half a turn, wrapping in 16 bits: 0 becomes 0x8000 and 0xC000 becomes 0x4000.
        const uint16_t back = uint16_t(c->facing - 0x8000);
        if (c->turningCircle)
            c->yaw = c->yawCopy = back;
        if (!c->lockFacing)
            c->facing = back;
    }
}

} // namespace

// The two button masks keep their defaults. While ladderAction is still -1, Character_UpdateLadder
// does nothing.
void LadderClimb_InstallIds()
{
    LadderClimbIds& ids = gLadderClimbIds;
    ids.ladderAction = 115;
    ids.jumpAction = 0;
    ids.idleAnim = 140;
    ids.climbUpAnim = 230;
    ids.climbDownAnim = 231;
}

GizmoLadder* GizmoLadder_FindNearest(GizmoManager* manager, const float* point, const LadderClimber* ch,
                                     float* outDistSq, float* outPoint, bool usableOnly)
{
    if (!manager || !point)
        return nullptr;
    const float off = ch ? -(ch->hangDistance + kStandOff) : 0.0f;
    const float reach = ch ? ch->bodyHeightHigh * ch->scale + ch->position[1] : 0.0f;
    float best = 1.0e9f;
    GizmoLadder* found = nullptr;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* l = dynamic_cast<GizmoLadder*>(g);
        if (!l || (usableOnly && !Usable(l)))
            continue;
        const float bottom = l->position[1], top = bottom + l->climbHeight;
        // The top of the climber's body must lie between foot and top: a reach of 2.9 rules out a
        // ladder ending at 2.524, but not one of height 40 that runs from 1.0 to 4.048.
        if (ch && (reach < bottom || reach > top))
            continue;
        const float y = point[1] < bottom ? bottom : point[1] > top ? top : point[1];
        float spot[3] = {l->position[0], y, l->position[2]};
        if (ch) {
            const float front[3] = {0.0f, 0.0f, off};
            float turned[3];
            RyVecRotateY(turned, front, l->angleY);
            spot[0] += turned[0];
            spot[2] += turned[2];
        }
        const float d2 = DistSq(spot, point);
        if (d2 < best) {
            best = d2;
            found = l;
            if (outPoint) {
                outPoint[0] = l->position[0];
                outPoint[1] = y;
                outPoint[2] = l->position[2];
            }
        }
    }
    // With no ladder found, outDistSq and outPoint keep what the caller put there.
    if (found && outDistSq)
        *outDistSq = best;
    return found;
}

void Character_UpdateLadder(WorldInfo* level, LadderClimber* c, float frameTime)
{
    const LadderClimbIds& ids = Ids();
    if (!c || ids.ladderAction == -1)
        return;
    c->startedJump = false;
    GizmoManager* m = Ladders(level);
    if (!m)
        return;
    if (c->actionId != ids.ladderAction) {
        NotHolding(m, c);
        return;
    }
    // An AI climber steered into another mode lets go here. The NotHolding call in the same frame
    // cannot take hold again, since that needs the ladder mode.
    if (!c->playerControlled && c->moveMode != kLadderMoveMode) {
        SetAction(c, -1);
        NotHolding(m, c);
        return;
    }
    Holding(c, frameTime);
}

uint32_t LadderAction_Move(LadderClimber* c, float* outLimits)
{
    if (!c || !c->actionObject)
        return 0;
    GizmoLadder* l = c->actionObject;
    const float front[3] = {0.0f, 0.0f, -(kStandOff + c->hangDistance)};
    float turned[3];
    RyVecRotateY(turned, front, l->angleY);
    c->moveVelocity[0] = kPull * (l->position[0] + turned[0] - c->position[0]);
    c->moveVelocity[2] = kPull * (l->position[2] + turned[2] - c->position[2]);
    float v = 0.0f;
    if (c->actionFlags & kLadderClimbingUp) {
        v = ClimbSpeed(c);
        // In the hold time after jumping on, the animation's speed is ignored. A pending input is
        // used up here for one faster move at 1.0, so Holding does not later take it for a jump
        // off.
        if (c->actionTimer > 0.0f && (c->actionFlags & kLadderJumpedOn)) {
            v = kPlainClimbSpeed;
            if (c->inputRequest != 0) {
                c->inputRequest = 0;
                v = 1.0f;
                c->velocity[1] = 1.0f;
            }
        }
    } else if (c->actionFlags & kLadderClimbingDown) {
        v = -ClimbSpeed(c);
    }
    c->moveVelocity[1] = v;
    if (outLimits)
        outLimits[0] = outLimits[1] = outLimits[2] = 10.0f;
    return 7;
}
