/*
 * Takes AI characters across navigation links by jumping, climbing, big jumps or hatch travel. A
 * begin handler steers towards the link, presses buttons and starts a mode; that mode's update
 * handler then carries the move on until it stops the traversal. They share the character's
 * LinkTraversalState, mainly its steering point, target, request bits and jumpApproach stage.
 * LinkTraversal_InstallDovanTables must run after the link flags are registered, because it builds
 * the handler rows from the registered bits.
 */
#include "game/support/LinkTraversal.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/support/FixedActionIds.h"
#include "game/support/Jumping.h"
#include "gameapi/ai/AIRegistration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

LinkFlagBits gLinkFlagBits;
LinkTraversalModes gLinkTraversalModes;

namespace {
// The AI framework's arrival tolerance, half of it either side of a landing height.
constexpr float kArrivalTolerance = 0.1f;

LinkTraversalServices& S() { return gLinkTraversalServices; }
const LinkFlagBits& F() { return gLinkFlagBits; }
const LinkTraversalModes& M() { return gLinkTraversalModes; }

// Gathers what a handler needs. Use t and link only after a true result; a character without
// traversal state or brain, or a missing linkState service, gives false.
bool State(CharacterInstance* c, LinkTraversalState** t, AILinkState* link)
{
    *t = LinkTraversal_State(c);
    return *t && c->brain && S().linkState && S().linkState(c, link);
}

uint32_t Usable(CharacterInstance* c, const AILinkState& link)
{
    // The traversal state is not checked for null, so call this only after State has succeeded.
    return LinkTraversal_EffectiveFlags(c, link) & LinkTraversal_State(c)->capabilities;
}

// Height is ignored: from (0, 5, 0) to (3, 0, 4) the distance is 5.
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

void Press(CharacterInstance* c, uint32_t button, bool held = false)
{
    // Bits are added to those already requested, so several presses can combine. A character
    // without a control pad ignores the call.
    if (GamePadState* pad = c->typeBlock.control) {
        pad->requested |= button;
        if (held)
            pad->words[1] |= button;
    }
}

// An id of -1 never matches, even if the current action's id is also -1.
bool In(const CharacterInstance* c, int16_t id) { return id != -1 && c->typeBlock.action.id == id; }
float StandingHeight(const CharacterInstance* c) { return S().bodyHeight ? S().bodyHeight(c) : 0.0f; }
// Both low bits must be set and the top byte clear: 0x00000003 passes, 0x01000003 does not.
bool Live(const CharacterInstance* c) { return (c->stateFlags & 3u) == 3u && !(c->stateFlags >> 24); }

// Whether another live character stands where the jump lands.
bool LandingBlocked(CharacterInstance* c, const float* d)
{
    const LinkTraversalState* t = LinkTraversal_State(c);
    const float lo = d[1] - kArrivalTolerance * 0.5f, hi = d[1] + kArrivalTolerance * 0.5f;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* k = &gCharacterInstances[i];
        if (k == c || !Live(k))
            continue;
        // Characters on the same side of the landing height as the jumper are ignored. For a
        // landing at 2.0 the band is 1.95 to 2.05, so a jumper at 0 skips another character at 1.
        if ((c->bottomPoint[1] < lo && k->bottomPoint[1] < lo) || (c->bottomPoint[1] > hi && k->bottomPoint[1] > hi))
            continue;
        const LinkTraversalState* kt = LinkTraversal_State(k);
        // The other character's radius counts twice: with both radii at 0.3 the reach is 0.9.
        const float reach = 2.0f * (kt ? kt->arriveRadius : 0.0f) + t->arriveRadius;
        // Compares the other body's height span with the one the jumper would fill when standing
        // at the landing point.
        if (!(d[1] > k->topPoint[1]) && !(k->bottomPoint[1] > d[1] + StandingHeight(c)) && Horizontal(k->position, d) < reach)
            return true;
    }
    return false;
}
} // namespace

// Bits differ between games, so they are looked up by short name after registration. A null hatch
// name gives a zero mask, which matches no link.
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
    gLinkTraversalTables.forGoodies = AINavLinkFlags_Find("ForGoodies");
    gLinkTraversalTables.forBaddies = AINavLinkFlags_Find("ForBaddies");
}

int32_t LinkTraversal_HasArrived(CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // Without a bound object, the destination node test alone decides.
    if (!link.objectBound)
        return S().inDestinationNode && S().inDestinationNode(c) ? 1 : 0;
    const float* p = c->position;
    if (Horizontal(p, link.dest) > link.destRadius)
        return 0;
    // The height range is widened at both ends by 0.05 plus the radius. With the destination at
    // 1.0, height 0.5 and radius 0.3, heights from 0.65 to 1.85 count as arrived.
    if (link.dest[1] - 0.05f - link.destRadius > p[1])
        return 0;
    return p[1] > link.dest[1] + link.height + 0.05f + link.destRadius ? 0 : 1;
}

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
        // No margin is given here: the height must lie strictly between the destination and the
        // destination plus the link height.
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
    // Being away from the steering point cancels any jump approach left from before; the point
    // itself is kept.
    if (Horizontal(c->position, t->steeringPoint) >= t->arriveRadius)
        t->jumpApproach = 0;
    t->requests |= kRequestBeginSteered;
    return 1;
}

// Works in stages over repeated calls, held in jumpApproach: 0 is fresh, 1 walks to the take-off
// point and waits there, 4 is cleared to jump and 5 makes the attempt. A return of 0 means no jump
// is needed, or the character's link state could not be read; 1 means the handler is still dealing
// with the link.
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
        // Already over the destination and less than 0.05 below it, so there is nothing to jump.
        if (Horizontal(c->position, d) <= link.destRadius && d[1] - c->position[1] < 0.05f) {
            t->jumpApproach = 0;
            return 0;
        }
        // An occupied destination puts even a later stage back to 1, unless the character can be
        // warped there.
        if (!(effective() & F().noDestCheck) && !LinkTraversal_HasArrived(c) && LinkTraversal_IsDestOccupied(c)) {
            if (LinkTraversal_WarpIfUnseen(c, d, nullptr))
                return 1;
            t->jumpApproach = 1;
        } else if (t->jumpApproach == 0) {
            t->jumpApproach = 1;
            // A fresh approach from right beneath the destination is dropped.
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
    // The guard avoids dividing by zero on a vertical link, which keeps the start itself. With
    // start (0, 0, 0), destination (3, 0, 4) and radius 1, the take-off point is (0.6, 0, 0.8).
    if (run > 0.0f) {
        const float r = std::max(link.startRadius, 0.0f);
        takeOff[0] += dx / run * r;
        takeOff[2] += dz / run * r;
    }
    SteerTo(t, takeOff);
    bool atTakeOff = false;
    if (flag && (Horizontal(c->position, takeOff) <= 0.1f || ledgeMove || onLedge)) {
        // Steering to its own position makes the character stand still. Ledge moves count as being
        // at the take-off point wherever they are.
        SteerTo(t, c->position);
        atTakeOff = true;
    }
    // This flag pulls the later stages back to 1, where the same flag then holds the character.
    if (effective() & F().dontJumpNow)
        t->jumpApproach = 1;
    switch (t->jumpApproach) {
    case 4:
        // A double or high jump leaves here and attempts the jump on the next call, with the
        // second press pending. Other jumps fall through and attempt it in this call.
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
        // Checked right before leaving the ground, since somebody may have moved into the landing
        // spot since stage 1.
        if (!(effective() & F().noDestCheck) && LandingBlocked(c, d)) {
            t->jumpApproach = 1;
            break;
        }
        LinkTraversal_StartMode(c, M().takeOff, d, nullptr);
        Press(c, S().jumpButton);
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
        // This flag skips the clear path test, even for a moving end.
        if (effective() & F().jumpNow) {
            t->jumpApproach = 4;
        } else if (link.movingEnd) {
            // A moving end is jumped at only with a clear path to it.
            float near[3] = {d[0], d[1], d[2]};
            const float back = Horizontal(c->position, d);
            if (back > 0.0f) {
                // Moves the tested point back towards the character by the destination radius, so
                // the path ends at the edge of the destination. From x 0 to x 4 with radius 0.5 it
                // ends at 3.5.
                near[0] += (c->position[0] - d[0]) / back * link.destRadius;
                near[2] += (c->position[2] - d[2]) / back * link.destRadius;
            }
            // A missing clearPath service counts as a blocked path.
            if (S().clearPath && S().clearPath(c, c->position, near, c->scaledMass + 0.1f, c->scale + 0.1f))
                t->jumpApproach = 4;
            else if (S().snapToNearerEnd)
                S().snapToNearerEnd(c);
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

int32_t LinkTraversal_UpdateTakeOff(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // The jump button is pressed on each update until the jump action has really begun; only then
    // does the airborne mode take over.
    if (!In(c, gFixedActions.jump)) {
        Press(c, S().jumpButton);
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
    const bool ledgeMove = (Usable(c, link) & F().ledgeMove) != 0;
    // On a ledge move, catching the ledge is the end of the trip, so the arrival test is not used
    // for it.
    if (ledgeMove && In(c, gFixedActions.ledge)) {
        LinkTraversal_Stop(c);
        return 0;
    }
    if (!ledgeMove && LinkTraversal_HasArrived(c)) {
        LinkTraversal_Stop(c);
    } else if (!In(c, gFixedActions.jump)) {
        const bool above = t->target[1] > c->position[1];
        const uint32_t e = LinkTraversal_EffectiveFlags(c, link);
        // The jump action is over without arrival. Stop if the target is now out of reach above,
        // if the top flag bit is set on a link that is not blocked, or if the character has landed
        // close enough. Otherwise it keeps steering, for example while still falling towards a
        // lower target.
        if (above || (e != kLinkBlocked && (e & 0x80000000u)) ||
            (c->onGround && Horizontal(c->position, t->target) <= link.destRadius))
            LinkTraversal_Stop(c);
    }
    if (!t->active) {
        // The next jump then starts its approach afresh.
        t->jumpApproach = 0;
        return 0;
    }
    // The second press waits until the character starts to fall, and clearing the mark keeps it to
    // one press.
    if (t->doubleJumpPending && c->verticalSpeed < 0.0f) {
        Press(c, S().jumpButton);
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
    // With no ability in common with the link, nothing is started, yet the result is still 1.
    if (!(t->capabilities & LinkTraversal_EffectiveFlags(c, link)))
        return 1;
    if (LinkTraversal_WarpIfUnseen(c, link.dest, nullptr))
        return 1;
    int32_t mode = M().climbUp;
    // Equal heights count as climbing down. A character already on the ground below the link's
    // start has no descent to make.
    if (!(link.dest[1] > link.start[1])) {
        if (c->onGround && link.start[1] > c->position[1])
            return 0;
        mode = M().climbDown;
    }
    LinkTraversal_StartMode(c, mode, link.dest, link.start);
    return 1;
}

int32_t LinkTraversal_UpdateClimbDown(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    if (In(c, gFixedActions.climb)) {
        // Direction 2 is down; the climb-up handler uses 1.
        t->climbDirection = 2;
        return 1;
    }
    // The descent ends on the ground below the link's start, and only if StartMode was given a
    // start point. Until the climb action begins, the character is steered to the target.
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
    // Calls repeat until the teleport action runs. Before that, the character is sent to the start
    // with the special button held; afterwards the hatch mode takes over.
    if (In(c, gFixedActions.teleport)) {
        SteerTo(t, link.dest);
        LinkTraversal_StartMode(c, M().hatch, link.dest, nullptr);
    } else if (!LinkTraversal_WarpIfUnseen(c, link.dest, nullptr)) {
        SteerTo(t, link.start);
        Press(c, S().specialButton, true);
        c->controlMode = 3;
        c->controlModeTarget = nullptr;
        c->controlSubMode = 1;
        c->controlValue = 0.0f;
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
    // The hatch ability is hidden while the centre point is updated, so that update sees a
    // character unable to use the hatch. The full mask is put back before the stop.
    t->capabilities &= ~F().hatch;
    if (S().updateCentrePoint)
        S().updateCentrePoint(c);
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
        SteerTo(t, c->position);
        t->requests |= kRequestBeginSteered;
        return 1;
    }
    // While the link forbids jumping, the character waits at its start.
    if (LinkTraversal_EffectiveFlags(c, link) & F().dontJumpNow) {
        SteerTo(t, link.start);
        t->requests |= kRequestBeginSteered;
        return 1;
    }
    // BeginJump treats a usable ledge move as already at the take-off point, so no walk to it is
    // needed.
    return LinkTraversal_BeginJump(c, flag);
}

int32_t LinkTraversal_BeginBigJump(CharacterInstance* c, int32_t)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // Tested before the warp, so a link that forbids jumping also holds back a warp.
    if (LinkTraversal_EffectiveFlags(c, link) & F().dontJumpNow) {
        SteerTo(t, link.start);
        t->requests |= kRequestBeginSteered;
        return 1;
    }
    if (LinkTraversal_WarpIfUnseen(c, link.dest, nullptr))
        return 1;
    float d[3] = {link.dest[0], link.dest[1], link.dest[2]};
    Character_StartMoveTo(c, d, 0, 0.5f, 1.0f, 0, 0);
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
        // The target is written again on each update, so the action keeps heading for the
        // traversal's target while it runs.
        std::memcpy(c->typeBlock.action.point, t->target, sizeof t->target);
        t->requests |= kRequestUpdateSteered;
        return 1;
    }
    LinkTraversal_Stop(c);
    return 0;
}

// Compares the middle of the body with the top of the link. With the top point at 4.2 and a
// standing height of 2.0 the middle is 3.2, which is over a target of 2.0 plus a link height of
// 0.5.
int32_t LinkTraversal_UpdateClimbUp(void*, CharacterInstance* c)
{
    LinkTraversalState* t;
    AILinkState link;
    if (!State(c, &t, &link))
        return 0;
    // Over the top: a last jump press carries it onto the ledge.
    if (c->topPoint[1] - StandingHeight(c) * 0.5f > t->target[1] + link.height) {
        Press(c, S().jumpButton);
        LinkTraversal_StartMode(c, M().airborne, nullptr, nullptr);
        return 1;
    }
    Character_SetControlMode(c, nullptr, 14, 0, 1.0f);
    if (In(c, gFixedActions.climb)) {
        t->climbDirection = 1;
        return 1;
    }
    // Uses the start's horizontal position with the target's height, so the character stays at the
    // foot of the climb until the action begins.
    const float at[3] = {link.start[0], t->target[1], link.start[2]};
    SteerTo(t, at);
    return 1;
}

namespace {
// Rows for LedgeMove, the two jumps, plain links, the big jump, climbing and fireplace travel.
LinkBeginRow gDovanRows[7];
// Airborne, take-off, big jump, climb up, climb down, ledge jump, hatch.
constexpr LinkUpdateHandler kDovanUpdates[] = {
    LinkTraversal_UpdateAirborne, LinkTraversal_UpdateTakeOff, LinkTraversal_UpdateBigJump,
    LinkTraversal_UpdateClimbUp,  LinkTraversal_UpdateClimbDown, nullptr, LinkTraversal_UpdateHatch,
};
} // namespace

void LinkTraversal_InstallDovanTables()
{
    // Must come first, since the rows below are built from these bits.
    LinkFlagBits_FromRegistry("SkarnPowder");
    const LinkFlagBits& b = gLinkFlagBits;
    // The zero row ends the table. The rows are copied to gDovanRows because the installed pointer
    // must outlive this call; that array holds exactly seven, so a new row needs a larger one.
    // With the Dovan bits, the jump row's mask is 1 | 2 = 3.
    const LinkBeginRow rows[] = {
        {b.ledgeMove, LinkTraversal_BeginLedgeJump}, {b.jump | b.doubleJump, LinkTraversal_BeginJump},
        {kLinkPlain, LinkTraversal_BeginPlain},      {b.bigJump, LinkTraversal_BeginBigJump},
        {b.climb, LinkTraversal_BeginClimb},         {b.hatch, LinkTraversal_BeginHatch},
        {0, nullptr},
    };
    std::copy(std::begin(rows), std::end(rows), gDovanRows);
    gLinkTraversalTables.begin = gDovanRows;
    // Handlers are found by position, so the array order must agree with the mode numbers. The
    // ledge jump slot is null because ledge jumps run through the take-off and airborne modes.
    gLinkTraversalTables.update = kDovanUpdates;
    gLinkTraversalTables.updateCount = static_cast<int32_t>(std::size(kDovanUpdates));
    gLinkTraversalTables.preBegin = nullptr;
    gLinkTraversalModes = LinkTraversalModes{};
}
