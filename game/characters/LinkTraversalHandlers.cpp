/*
 * Carries out the different link crossings by setting steering points, pressing the character's
 * pad buttons and starting actions. A begin handler is called repeatedly while the character walks
 * up, waits or gets ready, and then calls LinkTraversal_StartMode. The update handler of that mode
 * takes over, may switch to a further mode, as take-off does to airborne, and ends with
 * LinkTraversal_Stop. They share the character's LinkTraversalState, the flag bits and the mode
 * numbers. One of the two install functions must run first, because it fills those bits and
 * numbers and the tables that lead here.
 */
#include "game/characters/LinkTraversal.h"

#include "game/aiscript/AIGameHooks.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Jumping.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/LedgeCharacter.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRegistration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// A bit that is not registered stays 0, so a test such as flags & bit simply fails and the feature
// is off without a separate check.
LinkFlagBits gLinkFlagBits;
// Each number is an index into the installed update list, so the two must change together.
// Airborne is 0 in both sets, the same value LinkTraversal_Stop leaves in mode; only the active
// field tells the two apart.
LinkTraversalModes gLinkTraversalModes;

namespace {
// The AI framework's arrival tolerance, half of it either side of a landing height.
constexpr float kArrivalTolerance = 0.1f;

// The pad request bits of the jump and of the special move.
constexpr uint32_t kJumpButton = 64;
constexpr uint32_t kSpecialButton = 32;
const LinkFlagBits& F() { return gLinkFlagBits; }
const LinkTraversalModes& M() { return gLinkTraversalModes; }

// Common opening of the handlers. The state is null for a null character or one outside the pool,
// so it has to be tested before c->brain is read. On false the caller must return without touching
// t or link.
bool State(CharacterInstance* c, LinkTraversalState** t, AILinkState* link)
{
    *t = LinkTraversal_State(c);
    return *t && c->brain && LinkTraversal_GetLinkState(c, link);
}

// Reads the state without a null test, so it may be called only after State has succeeded.
uint32_t Usable(CharacterInstance* c, const AILinkState& link)
{
    return LinkTraversal_EffectiveFlags(c, link) & LinkTraversal_State(c)->capabilities;
}

float Horizontal(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

void SteerTo(LinkTraversalState* t, const float* p)
{
    std::memcpy(t->steeringPoint, p, sizeof(float) * 3);
    t->steeringPoint[3] = 0.0f;
}

// Without a control pad the press is dropped. The button is added to the requests already there,
// so jump and special can be pressed in the same frame.
void Press(CharacterInstance* c, uint32_t button, bool held = false)
{
    if (GamePadState* pad = c->typeBlock.control) {
        pad->requested |= button;
        if (held)
            pad->words[1] |= button;
    }
}

void StandStill(CharacterInstance* c, LinkTraversalState* t)
{
    SteerTo(t, c->position);
    t->requests |= kRequestBeginSteered;
}

// Hangs from the grip point the ledge code finds near the centre point.
bool HangNear(CharacterInstance* c, void* ledge)
{
    float grip[3];
    uint16_t angle = 0;
    // The search starts at c->centre, so a caller that moves the character must set the centre
    // first, as LinkTraversal_LedgeWarp does. If no grip is found the character stays where it is.
    GizmoLedge* found = Ledge_FindGrabFor(c, c->centre, static_cast<GizmoLedge*>(ledge), grip, &angle);
    if (!found)
        return false;
    Ledge_PlaceAtGrab(c, found, grip, angle);
    return true;
}

// An id of -1 marks an action that does not exist, and an idle character also has id -1. Without
// the first test an idle character would seem to be in every missing action.
bool In(const CharacterInstance* c, int16_t id) { return id != -1 && c->typeBlock.action.id == id; }

// The gizmo the character's current action uses: the ledge and grapple code
// keep it in the action gizmo handle, not in the action block's carried object.
const void* ActionGizmo(const CharacterInstance* c) { return Gizmo_AsBase(c->actionGizmo); }

// The AI's floating check: in a flagged camera zone or in the Float action.
bool Floating(const CharacterInstance* c)
{
    return In(c, gFixedActions.floatAction) || Character_InFlaggedZone(c);
}
float StandingHeight(const CharacterInstance* c) { return AIGame_GetCharacterHeight(c); }
// Both low state bits must be set and the top byte must be zero: 0x00000003 is live, 0x00000001
// and 0x01000003 are not.
bool Live(const CharacterInstance* c) { return (c->stateFlags & 3u) == 3u && !(c->stateFlags >> 24); }

// Whether another live character stands where the jump lands.
bool LandingBlocked(CharacterInstance* c, const float* d)
{
    const LinkTraversalState* t = LinkTraversal_State(c);
    // For a landing at height 2 the band runs from 1.95 to 2.05.
    const float lo = d[1] - kArrivalTolerance * 0.5f, hi = d[1] + kArrivalTolerance * 0.5f;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* k = &gCharacterInstances[i];
        if (k == c || !Live(k))
            continue;
        // Compares both characters with the landing height: if both are below the band, or both
        // above it, the other one has not reached the landing level and is passed over.
        if ((c->bottomPoint[1] < lo && k->bottomPoint[1] < lo) || (c->bottomPoint[1] > hi && k->bottomPoint[1] > hi))
            continue;
        const LinkTraversalState* kt = LinkTraversal_State(k);
        // The other's radius counts twice: with both at the default 0.25 the reach is 0.75.
        const float reach = 2.0f * (kt ? kt->arriveRadius : 0.0f) + t->arriveRadius;
        // The heights must overlap as well: the other's span from bottom to top has to meet the
        // space this character would fill when standing on the landing.
        if (!(d[1] > k->topPoint[1]) && !(k->bottomPoint[1] > d[1] + StandingHeight(c)) && Horizontal(k->position, d) < reach)
            return true;
    }
    return false;
}
} // namespace

// Must run before the begin rows are built, because they copy these bits as masks. A null hatch
// name leaves the hatch bit at 0. The two side bits go into the traversal tables, where the side
// rule reads them.
void LinkFlagBits_FromRegistry(const char* hatchName)
{
    LinkFlagBits& b = gLinkFlagBits;
    b.jump = AINavLinkFlags_Find("Jump");
    b.doubleJump = AINavLinkFlags_Find("DoubleJump");
    b.highJump = AINavLinkFlags_Find("HighJump");
    b.bigJump = AINavLinkFlags_Find("BigJump");
    b.climb = AINavLinkFlags_Find("Climb");
    b.ledgeMove = AINavLinkFlags_Find("LedgeMove");
    b.hatch = hatchName ? AINavLinkFlags_Find(hatchName) : 0;
    b.noDestCheck = AINavLinkFlags_Find("NoDestCheck");
    b.jumpNow = AINavLinkFlags_Find("JumpNow");
    b.dontJumpNow = AINavLinkFlags_Find("DontJumpNow");
    b.grapple = AINavLinkFlags_Find("Grapple");
    b.whipSwing = AINavLinkFlags_Find("WhipSwing");
    gLinkTraversalTables.forGoodies = AINavLinkFlags_Find("ForGoodies");
    gLinkTraversalTables.forBaddies = AINavLinkFlags_Find("ForBaddies");
}

// A plain graph link is judged by navigation node. An object-bound one needs the character within
// the destination radius on the ground plane and inside a height range widened at both ends:
// destination height 2, radius 0.5 and link height 1 accept 1.45 to 3.55.
int32_t LinkTraversal_HasArrived(CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    if (!link.objectBound)
        return LinkTraversal_InDestinationNode(c) ? 1 : 0;
    const float* p = c->position;
    if (Horizontal(p, link.dest) > link.destRadius)
        return 0;
    if (link.dest[1] - 0.05f - link.destRadius > p[1])
        return 0;
    return p[1] > link.dest[1] + link.height + 0.05f + link.destRadius ? 0 : 1;
}

// Looks at where others are now, inside the link's own destination cylinder. LandingBlocked is the
// later and wider test, which works with body sizes instead.
int32_t LinkTraversal_IsDestOccupied(CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* k = &gCharacterInstances[i];
        if (k == c || (k->stateFlags & 3u) != 3u)
            continue;
        const float y = k->position[1];
        if (y > link.dest[1] && y < link.dest[1] + link.height && Horizontal(k->position, link.dest) <= link.destRadius)
            return 1;
    }
    return 0;
}

int32_t LinkTraversal_BeginPlain(CharacterInstance* c, int32_t)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    t->steeringPoint[3] = 0.0f;
    // The steering point is used as it was found, not set here. While it is still arriveRadius or
    // more away the character is only walking, so a jump approach left from before is dropped.
    if (Horizontal(c->position, t->steeringPoint) >= t->arriveRadius)
        t->jumpApproach = 0;
    t->requests |= kRequestBeginSteered;
    return 1;
}

// Advances jumpApproach a step per call. Stage 1 walks to the take-off point and waits for a free
// landing, stage 4 decides between single and double jump, and stage 5 makes the last checks and
// starts the take-off mode. A single jump passes from 4 through 5 in one call, while a double or
// high jump needs one call more. A return of 0 means there is nothing to jump for from here.
int32_t LinkTraversal_BeginJump(CharacterInstance* c, int32_t flag)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    const float* s = link.start;
    const float* d = link.dest;
    auto effective = [&] { return LinkTraversal_EffectiveFlags(c, link); };
    const bool ledgeMove = (Usable(c, link) & F().ledgeMove) != 0;
    const bool onLedge = In(c, gFixedActions.ledge);
    if (onLedge) {
        if (LinkTraversal_HasArrived(c))
            return 0;
        if (t->jumpApproach == 0)
            t->jumpApproach = 1;
    } else if (ledgeMove) {
        if (t->jumpApproach == 0)
            t->jumpApproach = 1;
    } else {
        // Inside the radius and no more than 0.05 below the destination, the character needs no
        // jump; standing above it counts too.
        if (Horizontal(c->position, d) <= link.destRadius && d[1] - c->position[1] < 0.05f) {
            t->jumpApproach = 0;
            return 0;
        }
        // An occupied landing sends the approach back to stage 1, even from stage 4 or 5, unless
        // the character can be warped there unseen or the link carries NoDestCheck.
        if (!(effective() & F().noDestCheck) && !LinkTraversal_HasArrived(c) && LinkTraversal_IsDestOccupied(c)) {
            if (LinkTraversal_WarpIfUnseen(c, d, nullptr))
                return 1;
            t->jumpApproach = 1;
        } else if (t->jumpApproach == 0) {
            t->jumpApproach = 1;
            // The test above has already let go of characters level with the destination, so this
            // one stands beneath it. A jump from there has no run, and the approach is given up on
            // its first call.
            if (Horizontal(c->position, d) <= link.destRadius) {
                t->jumpApproach = 0;
                return 0;
            }
        }
    }
    // The take-off point: the start radius from the start towards the destination, at the start's height.
    float takeOff[3] = {s[0], s[1], s[2]};
    const float dx = d[0] - s[0], dz = d[2] - s[2];
    const float run = std::sqrt(dx * dx + dz * dz);
    // With the start at (0, 0, 0), the destination at (3, 0, 4) and a start radius of 0.5, run is
    // 5 and the point becomes (0.3, 0, 0.4). If the ends lie on one vertical line, run is 0 and
    // the start itself is used, which avoids a division by zero.
    if (run > 0.0f) {
        const float r = std::max(link.startRadius, 0.0f);
        takeOff[0] += dx / run * r;
        takeOff[2] += dz / run * r;
    }
    SteerTo(t, takeOff);
    bool atTakeOff = false;
    // Held by the ledge code or already on the ledge, it counts as there too.
    const bool stateBit25 = (c->typeBlock.action.flags & (1u << 25)) != 0;
    const bool asked = flag || (stateBit25 && c->position[1] - s[1] < 0.3f);
    // Being within 0.1 of the point is the normal case; a holdTimer above 0.1 or a ledge also
    // passes. Steering then changes to the character's own position so that it stops there.
    if (asked && (Horizontal(c->position, takeOff) <= 0.1f || c->holdTimer > 0.1f || ledgeMove || onLedge)) {
        SteerTo(t, c->position);
        atTakeOff = true;
    }
    // Tested on each call, so a character that was ready goes back to waiting as soon as the link
    // shows this bit.
    if (effective() & F().dontJumpNow)
        t->jumpApproach = 1;
    switch (t->jumpApproach) {
    case 4:
        // The break leaves the jump itself to the next call. The pending mark survives until
        // LinkTraversal_UpdateAirborne turns it into a second press.
        if (effective() & (F().doubleJump | F().highJump)) {
            t->jumpApproach = 5;
            t->doubleJumpPending = 1;
            break;
        }
        t->jumpApproach = 5;
        t->doubleJumpPending = 0;
        [[fallthrough]];
    case 5:
        if (LinkTraversal_WarpIfUnseen(c, d, nullptr))
            return 1;
        // The landing may have filled since stage 1, so it is tested once more right before the
        // press; a blocked one starts the approach over.
        if (!(effective() & F().noDestCheck) && LandingBlocked(c, d)) {
            t->jumpApproach = 1;
            break;
        }
        // The target is copied into the state here, so it stays valid after the local link is
        // gone.
        LinkTraversal_StartMode(c, M().takeOff, d, nullptr);
        Press(c, kJumpButton);
        break;
    case 1:
        if (!atTakeOff)
            break;
        if (!(effective() & F().noDestCheck) && !LinkTraversal_HasArrived(c) && LinkTraversal_IsDestOccupied(c)) {
            if (LinkTraversal_WarpIfUnseen(c, d, nullptr))
                return 1;
            break;
        }
        if (effective() & F().dontJumpNow)
            break;
        if (effective() & F().jumpNow) {
            // This bit skips the clear-path test that a moving end would otherwise need.
            t->jumpApproach = 4;
        } else if (link.movingEnd && (effective() & 0x08000000u)) {
            LinkTraversal_SnapToNearerEnd(c);
        } else if (link.movingEnd) {
            // A moving end is jumped at only with a clear path to it.
            float near[3] = {d[0], d[1], d[2]};
            const float back = Horizontal(c->position, d);
            // The path is tested only to the near rim of the destination: from x 4 towards a
            // destination at x 10 with radius 1, near becomes x 9. Otherwise the object standing
            // at the destination could itself block the test.
            if (back > 0.0f) {
                near[0] += (c->position[0] - d[0]) / back * link.destRadius;
                near[2] += (c->position[2] - d[2]) / back * link.destRadius;
            }
            if (stateBit25 || LinkTraversal_ClearPath(c, c->position, near, c->scaledMass + 0.1f, c->scale + 0.1f))
                t->jumpApproach = 4;
            else
                LinkTraversal_SnapToNearerEnd(c);
        } else {
            t->jumpApproach = 4;
        }
        break;
    default:
        break;
    }
    t->requests |= kRequestBeginSteered;
    return 1;
}

// The press is repeated each frame until the jump action really starts. Only then does the mode
// change to airborne, whose handler treats any other action as the end of the jump. The null
// target keeps the landing point chosen by the begin handler.
int32_t LinkTraversal_UpdateTakeOff(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    if (!In(c, gFixedActions.jump)) {
        Press(c, kJumpButton);
        t->requests |= kRequestUpdateSteered;
        return 1;
    }
    LinkTraversal_StartMode(c, M().airborne, nullptr, nullptr);
    SteerTo(t, t->target);
    return 1;
}

int32_t LinkTraversal_UpdateAirborne(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // The head turns to a point just past the landing, along the link.
    const float dx = link.dest[0] - link.start[0], dy = link.dest[1] - link.start[1], dz = link.dest[2] - link.start[2];
    const float run = std::sqrt(dx * dx + dy * dy + dz * dz);
    // For a link from (0, 0, 0) to (0, 0, 8) the head looks at (0, 0, 9), one unit beyond. Ends
    // that coincide give an inv of 0 and so the destination itself.
    const float inv = run > 0.0f ? 1.0f / run : 0.0f;
    t->lookAtPoint[0] = link.dest[0] + dx * inv;
    t->lookAtPoint[1] = link.dest[1] + dy * inv;
    t->lookAtPoint[2] = link.dest[2] + dz * inv;
    t->lookAt = t->lookAtPoint;
    const bool ledgeMove = (Usable(c, link) & F().ledgeMove) != 0;
    if (ledgeMove) {
        // Towards a ledge: the ledge action takes over once it holds on.
        Character_SetControlModeObject(c, link.ledgeGizmo, 6, 0, 1.0f);
        if (In(c, gFixedActions.ledge)) {
            LinkTraversal_Stop(c);
            return 0;
        }
    } else if (c->controlMode == 6) {
        // Drops a ledge control mode that is still set although this link does not lead to a
        // ledge.
        Character_SetControlMode(c, nullptr, 0, 0, 0.0f);
    }
    if (c->holdTimer > 2.0f || (!ledgeMove && LinkTraversal_HasArrived(c))) {
        LinkTraversal_Stop(c);
    } else if (!In(c, gFixedActions.jump)) {
        // The jump action is over. Below the target the jump has missed and the traversal stops.
        // Level with it or above, it goes on steering until the character is on the ground or
        // floating within the destination radius.
        const bool above = t->target[1] > c->position[1];
        const uint32_t e = LinkTraversal_EffectiveFlags(c, link);
        if (above || (e != kLinkBlocked && (e & 0x80000000u)) ||
            ((c->onGround || Floating(c)) && Horizontal(c->position, t->target) <= link.destRadius))
            LinkTraversal_Stop(c);
    }
    // Stop has cleared the target, so the function must leave before the steering below, which
    // would otherwise aim at the world origin.
    if (!t->active) {
        t->jumpApproach = 0;
        return 0;
    }
    // The second press of a double jump waits for the top of the first, when vertical speed turns
    // negative, and is made once.
    if (t->doubleJumpPending && c->verticalSpeed < 0.0f) {
        Press(c, kJumpButton);
        t->doubleJumpPending = 0;
    }
    SteerTo(t, t->target);
    t->requests |= kRequestUpdateSteered;
    return 1;
}

int32_t LinkTraversal_BeginClimb(CharacterInstance* c, int32_t)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // The link asks for an ability the character lacks; returning 1 keeps it here without starting
    // a mode.
    if (!(t->capabilities & LinkTraversal_EffectiveFlags(c, link)))
        return 1;
    if (LinkTraversal_WarpIfUnseen(c, link.dest, nullptr))
        return 1;
    int32_t mode = M().climbUp;
    // Equal heights count as a climb down. A character on the ground below the start of such a
    // link is already past the climb, so nothing is begun.
    if (!(link.dest[1] > link.start[1])) {
        if (c->onGround && link.start[1] > c->position[1])
            return 0;
        mode = M().climbDown;
    }
    // The start must be passed along, since LinkTraversal_UpdateClimbDown ends on the ground only
    // when a start was recorded.
    LinkTraversal_StartMode(c, mode, link.dest, link.start);
    return 1;
}

int32_t LinkTraversal_UpdateClimbDown(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // Set on each update, before the climb action is tested, so the gizmo stays the control object
    // until that action takes hold.
    Character_SetControlModeObject(c, link.gizmo, 14, 0, 1.0f);
    if (In(c, gFixedActions.climb)) {
        t->climbDirection = 2;
        return 1;
    }
    // Back on the ground and lower than the start: the climb down is finished. On the ground at
    // the top the character keeps steering to the target.
    if (c->onGround && t->startRecorded && link.start[1] > c->position[1]) {
        LinkTraversal_Stop(c);
        return 0;
    }
    SteerTo(t, t->target);
    return 1;
}

int32_t LinkTraversal_BeginHatch(CharacterInstance* c, int32_t)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // A hatch trip leaves the timer at 1.0: the next hatch waits for it.
    if (t->timer > 0.0f) {
        SteerTo(t, c->position);
        t->requests |= kRequestBeginSteered;
        return 1;
    }
    // Takes two steps over several calls: walk to the start with the special button held until the
    // teleport action runs, then start the hatch mode. Starting it earlier would end it at once,
    // because the update handler stops when that action is not running.
    if (In(c, gFixedActions.teleport)) {
        SteerTo(t, link.dest);
        LinkTraversal_StartMode(c, M().hatch, link.dest, nullptr);
    } else if (!LinkTraversal_WarpIfUnseen(c, link.dest, nullptr)) {
        SteerTo(t, link.start);
        Press(c, kSpecialButton, true);
        Character_SetControlMode(c, nullptr, 3, 1, 0.0f);
    }
    t->requests |= kRequestBeginSteered;
    return 1;
}

int32_t LinkTraversal_UpdateHatch(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    if (In(c, gFixedActions.teleport)) {
        SteerTo(t, t->target);
        t->requests |= kRequestUpdateSteered;
        return 1;
    }
    const uint32_t mask = t->capabilities;
    // The hatch ability is taken away only for the centre point update, so whatever reads the
    // capabilities during it finds a character that cannot use the hatch. It must be restored
    // before anything else runs.
    t->capabilities &= ~F().hatch;
    Character_UpdateCentrePoint(c);
    t->capabilities = mask;
    LinkTraversal_Stop(c);
    return 0;
}

int32_t LinkTraversal_BeginLedgeJump(CharacterInstance* c, int32_t flag)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // Never within 1.5 s of the previous traversal's end (the stop leaves 1.0).
    if (t->timer > -0.5f) {
        StandStill(c, t);
        return 1;
    }
    if (LinkTraversal_EffectiveFlags(c, link) & F().dontJumpNow) {
        SteerTo(t, link.start);
        t->requests |= kRequestBeginSteered;
        return 1;
    }
    if (LinkTraversal_WarpIfUnseen(c, link.dest, LinkTraversal_LedgeWarp))
        return 1;
    void* ledge = link.ledgeGizmo;
    // A link without a ledge gizmo is crossed as an ordinary jump.
    if (!ledge)
        return LinkTraversal_BeginJump(c, flag);
    if (In(c, gFixedActions.ledge) && ActionGizmo(c) == static_cast<GizmoBase*>(static_cast<GizmoLedge*>(ledge)) &&
        LinkTraversal_HasArrived(c))
        return 0;
    // The body's top reaches the ledge: the move aims the feet that far below it.
    float low[3] = {link.dest[0], link.dest[1] - (c->topPoint[1] - c->position[1]), link.dest[2]};
    // With the top at 3.8 and the position at 2, the offset is 1.8, so a ledge at height 5 gives
    // an aim of 3.2. The move may not start at once; until the big jump action runs, the character
    // stands still and the next call tries again.
    Character_StartMoveTo(c, low, 0, 0.25f, 1.0f, 0, 0);
    if (!In(c, gFixedActions.bigJump)) {
        StandStill(c, t);
        return 1;
    }
    if (!c->facingLock) {
        // Half a turn from the ledge's angle in 16-bit units, so the character faces against it.
        // The cast makes the sum wrap: 0xC000 becomes 0x4000.
        const uint16_t yaw = static_cast<uint16_t>(static_cast<const GizmoLedge*>(ledge)->angleY + 0x8000);
        c->facingYaw = c->yaw = c->targetYaw = yaw;
    }
    LinkTraversal_StartMode(c, M().ledgeJump, link.dest, nullptr);
    const float dx = low[0] - link.start[0], dy = low[1] - link.start[1], dz = low[2] - link.start[2];
    // The flight time is the distance from the link's start over this speed, with a floor of half
    // a second. A scaledMass of 2 gives a speed of 2.5: a distance of 5 takes 2 seconds, and a
    // distance of 1 gives 0.4, raised to 0.5. Zero speed also ends at the floor.
    const float speed = 1.25f * c->scaledMass;
    const float time = speed != 0.0f ? std::sqrt(dx * dx + dy * dy + dz * dz) / speed : 0.0f;
    c->typeBlock.action.remaining = std::max(time, 0.5f);
    StandStill(c, t);
    return 1;
}

int32_t LinkTraversal_UpdateLedgeJump(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // This subState belongs to the action, not to the traversal. The aim is rewritten each frame
    // because the distance from position to top can change with the pose.
    if (In(c, gFixedActions.bigJump) && c->typeBlock.action.subState == 1) {
        float* aim = c->typeBlock.action.point;
        aim[0] = t->target[0];
        aim[1] = t->target[1] - (c->topPoint[1] - c->position[1]);
        aim[2] = t->target[2];
        t->requests |= kRequestUpdateSteered;
        return 1;
    }
    if (!link.ledgeGizmo)
        return 0;
    Character_SetControlModeObject(c, link.ledgeGizmo, 6, 0, 1.0f);
    // The jump is over, so the traversal ends before the hang is tried. That is possible because
    // HangNear needs only the character's centre and the local link, not the state that Stop
    // clears.
    LinkTraversal_Stop(c);
    HangNear(c, link.ledgeGizmo);
    return 0;
}

int32_t LinkTraversal_BeginLedgeMove(CharacterInstance* c, int32_t flag)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    const uint32_t jumps = F().jump | F().doubleJump | F().highJump;
    // A ledge link with a jump bit is crossed by the ledge jump; if the character cannot use that
    // jump it just waits. Without such a bit only the ledge control mode is set and an unseen warp
    // is tried.
    if (LinkTraversal_EffectiveFlags(c, link) & jumps)
        return (Usable(c, link) & jumps) ? LinkTraversal_BeginLedgeJump(c, flag) : 1;
    Character_SetControlMode(c, nullptr, 6, 0, 1.0f);
    return LinkTraversal_WarpIfUnseen(c, link.dest, LinkTraversal_LedgeWarp) ? 1 : 0;
}

int32_t LinkTraversal_LedgeWarp(CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    float p[3];
    // With no traversal active the call comes from a begin handler, and the link must be a ledge
    // move. During one, only the ledge jump mode qualifies. A return of 0 lets
    // LinkTraversal_WarpIfUnseen place the character on the ground instead.
    if (!t->active) {
        if (!(LinkTraversal_EffectiveFlags(c, link) & F().ledgeMove))
            return 0;
        std::memcpy(p, link.dest, sizeof p);
    } else {
        if (t->mode != M().ledgeJump)
            return 0;
        std::memcpy(p, t->target, sizeof p);
    }
    // All positions, the centre above all, must be in place before HangNear searches for a grip
    // from there.
    for (int32_t k = 0; k < 3; ++k) {
        c->position[k] = c->centre[k] = c->previousCentre[k] = c->previousPosition[k] = p[k];
        gLastWarpPoint[k] = p[k];
        c->velocity[k] = 0.0f;
    }
    Character_SetControlModeObject(c, link.ledgeGizmo, 6, 0, 1.0f);
    HangNear(c, link.ledgeGizmo);
    Character_UpdateCentrePoint(c);
    return 1;
}

int32_t LinkTraversal_BeginBigJump(CharacterInstance* c, int32_t)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    if (LinkTraversal_EffectiveFlags(c, link) & F().dontJumpNow) {
        SteerTo(t, link.start);
        t->requests |= kRequestBeginSteered;
        return 1;
    }
    if (LinkTraversal_WarpIfUnseen(c, link.dest, nullptr))
        return 1;
    float d[3] = {link.dest[0], link.dest[1], link.dest[2]};
    Character_StartMoveTo(c, d, 0, 0.5f, 1.0f, 0, 0);
    // The mode is running although 0 is returned: LinkTraversal_Begin then sets no steering, and
    // the action follows its own move.
    LinkTraversal_StartMode(c, M().bigJump, link.dest, link.start);
    return 0;
}

int32_t LinkTraversal_UpdateBigJump(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    if (In(c, gFixedActions.bigJump)) {
        // The big jump follows the action's point and not the steering point, so the target is
        // written there on each frame.
        std::memcpy(c->typeBlock.action.point, t->target, sizeof t->target);
        t->requests |= kRequestUpdateSteered;
        return 1;
    }
    LinkTraversal_Stop(c);
    return 0;
}

int32_t LinkTraversal_UpdateClimbUp(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // Over the top: a last jump press carries it onto the ledge.
    if (c->topPoint[1] - StandingHeight(c) * 0.5f > t->target[1] + link.height) {
        Press(c, kJumpButton);
        LinkTraversal_StartMode(c, M().airborne, nullptr, nullptr);
        return 1;
    }
    Character_SetControlMode(c, nullptr, 14, 0, 1.0f);
    if (In(c, gFixedActions.climb)) {
        t->climbDirection = 1;
        return 1;
    }
    // Aims straight up above the link's start. Steering to the destination itself would pull the
    // character sideways off the climb.
    const float at[3] = {link.start[0], t->target[1], link.start[2]};
    SteerTo(t, at);
    return 1;
}

// ---- the grapple (the base AI object only) ----------------------------------

namespace {
bool OnGrapple(const CharacterInstance* c, const void* gizmo)
{
    // The null test is needed because a character without an action gizmo would otherwise match a
    // link without one.
    return gizmo && ActionGizmo(c) == gizmo &&
           (In(c, gFixedActions.grapple) || In(c, gFixedActions.grappleCatch));
}
const GizmoGrapple* Grapple(const void* gizmo) { return static_cast<const GizmoGrapple*>(gizmo); }
uint32_t GrappleFlags(const void* gizmo) { return Grapple(gizmo)->grappleFlags; }
} // namespace

// Runs before the link's flags are looked at. Returning 1 makes LinkTraversal_Begin stop there,
// with the traversal already active for the next update.
int32_t LinkTraversal_GrapplePreCheck(CharacterInstance* c)
{
    LinkTraversalState* t = LinkTraversal_State(c);
    const void* gizmo = c ? ActionGizmo(c) : nullptr;
    if (!t || !gizmo || !In(c, gFixedActions.grapple) || !F().grapple)
        return 0;
    float start[3], dest[3];
    const void* link = GizmoAIGraph_OwnedLink(GizmoWorld_CurrentLevel(), static_cast<const GizmoBase*>(gizmo),
                                              F().grapple, kConvexLink, start, dest);
    if (!link)
        return 0;
    // Already hanging on: the traversal takes up from the hold.
    StandStill(c, t);
    // The fields are filled by hand because LinkTraversal_StartMode would take the link at the
    // navigation point, while here it is the one owned by the gizmo the character hangs from.
    std::memcpy(t->startPoint, start, sizeof t->startPoint);
    std::memcpy(t->target, dest, sizeof t->target);
    t->link = link;
    t->active = 1;
    t->mode = M().grappleHold;
    t->subState = 0;
    t->timer = 0.0f;
    t->startRecorded = 1;
    t->brainFlags |= kBrainTraversing;
    return 1;
}

int32_t LinkTraversal_BeginGrapple(CharacterInstance* c, int32_t flag)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    void* gizmo = link.gizmo;
    if (!gizmo) {
        StandStill(c, t);
        return 1;
    }
    if (LinkTraversal_WarpIfUnseen(c, link.dest, nullptr))
        return 1;
    if (OnGrapple(c, gizmo)) {
        StandStill(c, t);
        Character_SetControlModeObject(c, gizmo, 1, 0, 1.0f);
        LinkTraversal_StartMode(c, M().grappleHold, link.dest, link.start);
        // Must follow LinkTraversal_StartMode, which clears subState. The 50 makes the hold
        // handler count down fifty updates and then stop.
        if (t->grappleCatchPending) {
            t->subState = 50;
            t->grappleCatchPending = 0;
        }
        return 1;
    }
    // The run-up point: the start radius from the start towards the destination.
    float run[3] = {link.start[0], link.start[1], link.start[2]};
    const float dx = link.dest[0] - link.start[0], dz = link.dest[2] - link.start[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0f) {
        run[0] += dx / len * link.startRadius;
        run[2] += dz / len * link.startRadius;
    }
    SteerTo(t, run);
    // While someone else uses the grapple the character waits where it is and watches them; this
    // overrides the run-up steering just set.
    if (CharacterInstance* other = LinkTraversal_GrappleOtherUser(gizmo, c)) {
        StandStill(c, t);
        std::memcpy(t->lookAtPoint, other->centre, sizeof t->lookAtPoint);
        t->lookAt = t->lookAtPoint;
        return 1;
    }
    if (flag && Horizontal(c->position, run) <= 0.1f) {
        Character_SetControlModeObject(c, gizmo, 1, 0, 1.0f);
        LinkTraversal_StartMode(c, M().grappleApproach, link.dest, link.start);
    }
    return 1;
}

int32_t LinkTraversal_UpdateGrappleApproach(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    void* gizmo = link.gizmo;
    if (gizmo)
        Character_SetControlModeObject(c, gizmo, 1, 0, 1.0f);
    if (OnGrapple(c, gizmo)) {
        SteerTo(t, c->position);
        // Passes the state's own target back in, which LinkTraversal_StartMode recognises and does
        // not copy onto itself.
        LinkTraversal_StartMode(c, M().grappleHold, t->target, nullptr);
        return 1;
    }
    // Jump at the hook for a second, and keep going for another while airborne.
    const bool jumping = In(c, gFixedActions.jump);
    // The timer starts at 0 and falls. Half a second in, the try goes on regardless; at 1.5
    // seconds only during a jump; past 2 seconds even a jump no longer keeps it alive, and the
    // traversal stops.
    if ((t->timer >= -1.0f || jumping) && (t->timer >= -2.0f || In(c, gFixedActions.grapple))) {
        // Without a gizmo the character's own position stands in for the hook, so the steering
        // stays put.
        float hook[3] = {c->position[0], c->position[1], c->position[2]};
        if (gizmo)
            std::memcpy(hook, Grapple(gizmo)->hookPoint, sizeof hook);
        SteerTo(t, hook);
        if (!jumping) {
            Press(c, kJumpButton);
            t->doubleJumpPending = 1;
        }
        if (F().whipSwing && (LinkTraversal_EffectiveFlags(c, link) & F().whipSwing))
            Press(c, kSpecialButton);
        return 1;
    }
    LinkTraversal_Stop(c);
    return 0;
}

int32_t LinkTraversal_UpdateGrappleHold(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    void* gizmo = link.gizmo;
    if (!OnGrapple(c, gizmo)) {
        LinkTraversal_Stop(c);
        return 0;
    }
    Character_SetControlModeObject(c, gizmo, 1, 0, 1.0f);
    SteerTo(t, c->position);
    // A partner on the same rope: climb to its height, then wait for it.
    const CharacterInstance* partner = c->typeBlock.partner;
    if (partner && In(partner, gFixedActions.grapple) && ActionGizmo(partner) == gizmo) {
        const float h = LinkTraversal_GrappleHeight(c);
        if (h > c->position[1] + 0.1f)
            t->climbDirection = 1;
        else if (h < c->position[1] - 0.1f)
            t->climbDirection = 2;
        // Set again on each update with the partner there, so the fifty-update countdown below
        // begins only once the partner has gone.
        t->subState = 50;
        return 1;
    }
    if (t->subState) {
        if (--t->subState)
            return 1;
        LinkTraversal_Stop(c);
        return 0;
    }
    const bool stopped = (GrappleFlags(gizmo) & 0x2) != 0;
    // With the target at 5 and the character at 3, d is 2 and it climbs up; within 0.1 either way
    // it goes straight to the swing. The climb is also cut short when the gizmo is stopped, when
    // action.value has run down to 0 on the way up, or when the pad request bit is set on the way
    // down.
    const float d = t->target[1] - c->position[1];
    if (d > 0.1f) {
        t->climbDirection = 1;
        if (c->typeBlock.action.value > 0.0f && !stopped)
            return 1;
    } else if (d < -0.1f) {
        t->climbDirection = 2;
        const GamePadState* pad = c->typeBlock.control;
        if (!(pad && (pad->requested & 0x20000)) && !stopped)
            return 1;
    }
    SteerTo(t, c->position);
    LinkTraversal_StartMode(c, M().grappleSwing, nullptr, nullptr);
    return 1;
}

int32_t LinkTraversal_UpdateGrappleSwing(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    void* gizmo = link.gizmo;
    Character_SetControlModeObject(c, gizmo, 1, 0, 1.0f);
    SteerTo(t, t->target);
    // The jump action shows that the release below has worked. The airborne mode then flies on to
    // the same target, and the grapple control mode is dropped.
    if (In(c, gFixedActions.jump)) {
        LinkTraversal_StartMode(c, M().airborne, nullptr, nullptr);
        Character_SetControlMode(c, nullptr, 0, 0, 0.0f);
        return 1;
    }
    if (OnGrapple(c, gizmo)) {
        // Let go at rest, or at the swing's near end.
        if (Grapple(gizmo)->swingFactor == 0.0f) {
            Press(c, kJumpButton);
            t->requests |= kRequestUpdateSteered;
        } else if (Horizontal(c->position, t->target) <= 1.5f) {
            Press(c, kJumpButton);
            t->requests |= kRequestUpdateSteered;
            t->doubleJumpPending = 1;
        }
        return 1;
    }
    LinkTraversal_Stop(c);
    return 0;
}

namespace {
// Rows for LedgeMove, the two jumps, plain links, the big jump, climbing and fireplace travel.
LinkBeginRow gDovanRows[7];
// Airborne, take-off, big jump, climb up, climb down, ledge jump, hatch.
constexpr LinkUpdateHandler kDovanUpdates[] = {
    LinkTraversal_UpdateAirborne, LinkTraversal_UpdateTakeOff, LinkTraversal_UpdateBigJump,
    LinkTraversal_UpdateClimbUp,  LinkTraversal_UpdateClimbDown, LinkTraversal_UpdateLedgeJump, LinkTraversal_UpdateHatch,
};
} // namespace

void LinkTraversal_InstallDovanTables()
{
    // The registry is read first because the rows take their masks from it.
    LinkFlagBits_FromRegistry("SkarnPowder");
    const LinkFlagBits& b = gLinkFlagBits;
    // Row order decides, since the first match wins: a link with both the ledge move and the jump
    // bit goes to the ledge handler. An unregistered bit gives a mask of 0, which matches nothing;
    // the null handler, not the mask, ends the list.
    const LinkBeginRow rows[] = {
        {b.ledgeMove, LinkTraversal_BeginLedgeMove}, {b.jump | b.doubleJump, LinkTraversal_BeginJump},
        {kLinkPlain, LinkTraversal_BeginPlain},      {b.bigJump, LinkTraversal_BeginBigJump},
        {b.climb, LinkTraversal_BeginClimb},         {b.hatch, LinkTraversal_BeginHatch},
        {0, nullptr},
    };
    // The local rows vanish on return, so they are copied into static storage, whose size must
    // cover them and the end row.
    std::copy(std::begin(rows), std::end(rows), gDovanRows);
    gLinkTraversalTables.begin = gDovanRows;
    gLinkTraversalTables.update = kDovanUpdates;
    gLinkTraversalTables.updateCount = static_cast<int32_t>(std::size(kDovanUpdates));
    gLinkTraversalTables.preBegin = nullptr;
    // The default numbers 0 to 6 follow the order of kDovanUpdates. Assigning a whole new set also
    // puts the grapple modes back to -1 if the other tables were installed before.
    gLinkTraversalModes = LinkTraversalModes{};
}

namespace {
// Ledge move, jumps, grapple, whip swing, plain links, hatch, big jump, climbing.
LinkBeginRow gDefaultRows[9];
// Airborne, take-off, hatch, big jump, climb up, climb down, the three grapple
// modes, an empty entry and the ledge jump.
constexpr LinkUpdateHandler kDefaultUpdates[] = {
    LinkTraversal_UpdateAirborne,         LinkTraversal_UpdateTakeOff,     LinkTraversal_UpdateHatch,
    LinkTraversal_UpdateBigJump,          LinkTraversal_UpdateClimbUp,     LinkTraversal_UpdateClimbDown,
    LinkTraversal_UpdateGrappleApproach,  LinkTraversal_UpdateGrappleHold, LinkTraversal_UpdateGrappleSwing,
    nullptr,                              LinkTraversal_UpdateLedgeJump,
};
constexpr LinkPreBegin kDefaultPreBegin[] = {LinkTraversal_GrapplePreCheck, nullptr};
} // namespace

// Differs from the other set in its grapple and whip swing rows, which share one handler, in
// taking high jumps in the jump row, and in its pre-begin check.
void LinkTraversal_InstallDefaultTables()
{
    LinkFlagBits_FromRegistry("UseHatch");
    const LinkFlagBits& b = gLinkFlagBits;
    const LinkBeginRow rows[] = {
        {b.ledgeMove, LinkTraversal_BeginLedgeMove},
        {b.jump | b.doubleJump | b.highJump, LinkTraversal_BeginJump},
        {b.grapple, LinkTraversal_BeginGrapple},
        {b.whipSwing, LinkTraversal_BeginGrapple},
        {kLinkPlain, LinkTraversal_BeginPlain},
        {b.hatch, LinkTraversal_BeginHatch},
        {b.bigJump, LinkTraversal_BeginBigJump},
        {b.climb, LinkTraversal_BeginClimb},
        {0, nullptr},
    };
    std::copy(std::begin(rows), std::end(rows), gDefaultRows);
    gLinkTraversalTables.begin = gDefaultRows;
    gLinkTraversalTables.update = kDefaultUpdates;
    gLinkTraversalTables.updateCount = static_cast<int32_t>(std::size(kDefaultUpdates));
    gLinkTraversalTables.preBegin = kDefaultPreBegin;
    LinkTraversalModes& m = gLinkTraversalModes;
    // Each number must equal its handler's position in kDefaultUpdates. The ledge jump is 10
    // because entry 9 is null, which LinkTraversal_Update treats as no handler.
    m.airborne = 0, m.takeOff = 1, m.hatch = 2, m.bigJump = 3, m.climbUp = 4, m.climbDown = 5;
    m.grappleApproach = 6, m.grappleHold = 7, m.grappleSwing = 8, m.ledgeJump = 10;
}
