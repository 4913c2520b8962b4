// Sight masks, the hostility pass with its target choice and commit, attack
// events and the hostility reset.

#include "game/characters/CharacterSight.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cmath>

// Carries the hostility pass from call to call: cursors, the best attacker so far, the attack
// events and the truce. A pass can stop halfway and go on in a later call.
CharacterSightState gCharacterSight;
int32_t gResetHostilityAtLevelStart = 1;
int32_t (*gCharacterExemption)(const CharacterInstance* c, int32_t kind) = nullptr;
int32_t (*gCharacterZoneInView)(const CharacterInstance* c) = nullptr;

namespace {

// Stands for "no distance yet" in the target fields, so a real distance beats it.
constexpr float kFar = 1.0e9f;
constexpr int32_t kHostilityBudget = 32;
constexpr uint32_t kKindUntargetable = 1u << 19;

uint64_t Bit(const CharacterInstance* c) { return Character_Bit(c->index); }
bool Has(uint64_t mask, const CharacterInstance* c) { return (mask & Bit(c)) != 0; }

uint32_t Traits(const CharacterInstance* c) { return CharAI_Traits(*c); }
uint32_t KindFlags(const CharacterInstance* c) { return CharAI_KindFlags(*c); }
bool Untargetable(const CharacterInstance* c) { return KindFlags(c) & kKindUntargetable; }
// Neutral characters are neither goodies nor baddies, so failing this test does not make a
// character a baddie.
bool Goodie(const CharacterInstance* c) { return !(c->sideFlags & (kCharSideBaddie | kCharSideNeutral)); }
bool AIControlled(const CharacterInstance* c) { return c->sideFlags & kCharAIControlled; }
bool PlayerControlled(const CharacterInstance* c) { return c->stateFlags & kCharPlayerControlled; }
bool Party(const CharacterInstance* c) { return c->playerIndex >= 0 && c->playerIndex < kMaxPlayers; }
bool CameraTarget(const CharacterInstance* c) { return c == PlayerFocus1 || c == PlayerFocus2; }
// Gives 0 to 7, used as a bit number in ignoredGroups: flags of 0x60 give group 3, tested as 1 <<
// 3.
int32_t Group(const CharacterInstance* c) { return int32_t((c->flags4556 >> 5) & 7); }

float DistSqr(const float* a, const float* b) { return CharAI_DistSqr(a, b); }

// Whether a notices b: within its view range (stretched by b's reach) with
// b's body inside a's awareness window, or always within reach.
bool Notices(const CharacterPool* pool, const CharacterInstance* a, const CharacterInstance* b, float d2)
{
    if (a->stateFlags & kCharAlwaysInReach)
        return true;
    // The range is compared squared to avoid a root: a view range of 10 and a reach of 2 need d2
    // below 144.
    const float range = a->viewRange + b->extraReach;
    if (!(range * range > d2))
        return false;
    // A jump would carry a body out of the height window, so while either one jumps a sight
    // already held skips that test. The range test above still applies.
    if (((a->stateFlags | b->stateFlags) & kCharJumping) && (pool->sight[a->index] & Bit(b)))
        return true;
    // Any overlap of b's body with the window is enough. With a's window from -1 to 4, a b centred
    // at 5 with half height 1 reaches down to 4 and is noticed.
    const float top = a->centre[1] + a->maxViewHeight, bottom = a->centre[1] - a->minViewHeight;
    return b->centre[1] + b->halfHeight >= bottom && b->centre[1] - b->halfHeight <= top;
}

bool RayHits(const float* from, const float* to)
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    return Collision_CastRay(from, d, 0.0f, 1.0f, 0, 0, 0xFFFF) != 0;
}

// The line of sight between the two centre points: one ray when near (or
// without a step length), none beyond 100 units, else pieces of the step.
bool Blocked(const CharacterInstance* a, const CharacterInstance* b, float d2, float step)
{
    if (step <= 0.0f || d2 < step * step)
        return RayHits(a->centre, b->centre);
    // This follows the single-ray case, so without a step length even a pair further apart than
    // this gets its ray.
    if (d2 > 10000.0f)
        return false;
    const float length = std::sqrt(d2);
    // A length of 25 with a step of 10 gives three pieces, ending at t = 0.4, 0.8 and 1. The last
    // t is set to exactly 1 so that rounding can't end the line off b's centre.
    const int32_t pieces = int32_t(std::ceil(length / step));
    float from[3] = {a->centre[0], a->centre[1], a->centre[2]};
    for (int32_t i = 1; i <= pieces; ++i) {
        const float t = i == pieces ? 1.0f : float(i) * step / length;
        const float to[3] = {a->centre[0] + (b->centre[0] - a->centre[0]) * t,
                             a->centre[1] + (b->centre[1] - a->centre[1]) * t,
                             a->centre[2] + (b->centre[2] - a->centre[2]) * t};
        if (RayHits(from, to))
            return true;
        from[0] = to[0], from[1] = to[1], from[2] = to[2];
    }
    return false;
}

// Settles both directions of a pair with one line test. Noticing may differ between the two, but a
// blocked line clears both bits.
void TestSightPair(CharacterPool* pool, CharacterInstance* a, CharacterInstance* b, float step)
{
    const float d2 = DistSqr(a->centre, b->centre);
    const bool aSees = Notices(pool, a, b, d2), bSees = Notices(pool, b, a, d2);
    bool hit = false;
    // Rays are cast only if at least one side notices the other. When a flag turns the rays off,
    // hit stays false and noticing alone gives sight.
    if ((aSees || bSees) && !(pool->sightFlags & 1) && !((a->stateFlags | b->stateFlags) & kCharNoSightTest)) {
        // The goodie's own blocker body is out of the rays while they are cast.
        BlockerBodiesOut blocker(a->blockerBody);
        hit = Blocked(a, b, d2, step);
    }
    uint64_t& sa = pool->sight[a->index];
    uint64_t& sb = pool->sight[b->index];
    // The bits stay as written until this pair is tested again, so readers see the result of the
    // last test, not of the present frame.
    sa = (aSees && !hit) ? sa | Bit(b) : sa & ~Bit(b);
    sb = (bSees && !hit) ? sb | Bit(a) : sb & ~Bit(a);
}

bool Sees(const CharacterInstance* a, const CharacterInstance* b)
{
    const CharacterPool* pool = gCharacterLevel.pool;
    return pool && (pool->sight[a->index] & Bit(b));
}

bool InAction(const CharacterInstance* c, int16_t id) { return CharAI_InAction(*c, id); }

// The truce allows a new hostility between the two.
bool TruceAllows(const CharacterInstance* a, const CharacterInstance* b)
{
    // Under the truce one critter or one exempt character is enough to allow the fight; otherwise
    // both must be AI controlled.
    if (!gCharacterSight.truce)
        return true;
    return ((Traits(a) | Traits(b)) & kTypeCritter) || ((a->flags4564 | b->flags4564) & kCharTruceExempt) ||
           (AIControlled(a) && AIControlled(b));
}

// A move with this flag takes its pair out of every fight while it lasts.
constexpr uint32_t kSmOutOfFight = 0x400000;

bool InMoveOutOfFight(const CharacterInstance* c, int16_t role)
{
    return InAction(c, role) && SpecialMove_HasFlag(c->specialMove.move, kSmOutOfFight);
}

bool Stunned(const CharacterInstance* c) { return InAction(c, gHitActions.stunned); }

bool GoodieDropsHostility(const CharacterInstance* g, const CharacterInstance* b)
{
    if (InAction(b, gContactActions.inBarrel) || InMoveOutOfFight(b, gFixedActions.specialMoveVictim))
        return true;
    if (InAction(b, gFixedActions.deactivated) &&
        (b->typeBlock.action.subState == 3 || b->typeBlock.action.subState == 4))
        return true;
    // Each side's ignored groups are its own, so g may drop b while b stays hostile to g.
    return (b->flags4536 & 0x100) || (g->ignoredGroups & (1u << Group(b)));
}

bool BaddieDropsHostility(const CharacterInstance* b, const CharacterInstance* g)
{
    // A null hook exempts nobody, and a truce-exempt baddie disregards the hook.
    if (gCharacterExemption && gCharacterExemption(g, 2) && !(b->flags4564 & kCharTruceExempt))
        return true;
    if (InAction(g, gContactActions.inBarrel) || InAction(g, gFixedActions.gizPuzzle))
        return true;
    if (PlayerControlled(g) && InMoveOutOfFight(g, gFixedActions.specialMoveAttacker))
        return true;
    return (g->flags4536 & 0x100) || (b->ignoredGroups & (1u << Group(g)));
}

bool FacesOrHears(const CharacterInstance* g, const CharacterInstance* b, float d)
{
    if (g->stateFlags & kCharSeesAll)
        return true;
    const float dx = b->centre[0] - g->centre[0], dz = b->centre[2] - g->centre[2];
    // The sign of the dot product on the ground plane splits front from behind. Facing (0, 1), a b
    // straight to the side gives 0 and still counts as in front.
    if (g->facing[0] * dx + g->facing[2] * dz >= 0.0f)
        return true;
    // Behind g, b must be both near and flagged as heard moving; Commit clears that flag, so the
    // noise has to be made anew for each pass.
    return d < g->hearDistance && (b->flags4532 & kCharHeardMoving);
}

void SetHostile(CharacterInstance* c, const CharacterInstance* to, bool on)
{
    c->hostilityMask = on ? c->hostilityMask | Bit(to) : c->hostilityMask & ~Bit(to);
}

// A stunned candidate is only a fallback: it replaces nothing but a farther
// stunned target, while anyone else replaces a stunned target at once.
bool NextTargetLoses(const CharacterInstance* g, const CharacterInstance* candidate, float weight)
{
    const CharacterInstance* next = g->ai.nextTarget;
    if (!next)
        return true;
    if (Stunned(candidate))
        return Stunned(next) && g->ai.nextTargetDistance > weight;
    // The comparison is strict, so at equal weight the earlier choice stays.
    return Stunned(next) || g->ai.nextTargetDistance > weight;
}

void HandlePair(CharacterInstance* g, CharacterInstance* b, uint64_t unionMask)
{
    // Each side's hostility is settled in a fixed order: reasons to drop it come first, then an
    // existing one is kept by distance alone, and only a new one needs sight, the truce's leave
    // and either a union bit or facing or hearing. With a view range of 20 and a reach of 1 an
    // unseen enemy is kept at 20.9 and dropped at 21. An alert lets b turn hostile without sight.
    const float d = std::sqrt(DistSqr(g->centre, b->centre));

    // g's hostility to b.
    if (GoodieDropsHostility(g, b))
        SetHostile(g, b, false);
    else if (Has(g->hostilityMask, b))
        SetHostile(g, b, d < g->viewRange + b->extraReach);
    else if (Sees(g, b) && TruceAllows(g, b) && (Has(unionMask, b) || FacesOrHears(g, b, d)))
        SetHostile(g, b, true);

    // b's hostility to g.
    if (BaddieDropsHostility(b, g))
        SetHostile(b, g, false);
    else if (b->alertedBy == g && TruceAllows(g, b))
        SetHostile(b, g, true);
    else if (Has(b->hostilityMask, g))
        SetHostile(b, g, d < b->viewRange + g->extraReach);
    else if (Sees(b, g) && TruceAllows(g, b) && (Has(unionMask, g) || FacesOrHears(b, g, d)))
        SetHostile(b, g, true);

    // Read after the updates above, so a hostility begun in this call already counts. A pair at
    // peace on both sides leaves no trace in the nearest or target fields.
    const bool gHostile = Has(g->hostilityMask, b), bHostile = Has(b->hostilityMask, g);
    if (!gHostile && !bHostile)
        return;

    // b's choice.
    const bool bIgnores = Untargetable(g) || ((b->flags4536 & 1) && !CameraTarget(g)) ||
                          ((b->flags4548 & (1u << 15)) && Party(g)) ||
                          (b->spawnGroupFilter >= 0 && g->ai.spawnGroup != uint8_t(b->spawnGroupFilter));
    // Ignoring only keeps g out of b's choice; the hostility bit set above stands. A negative
    // spawn group filter lets every group through.
    if (bIgnores) {
        b->ignoredMask |= Bit(g);
    } else {
        if (d < b->ai.nearestDistance) {
            b->ai.nearest = g;
            b->ai.nearestDistance = d;
        }
        // The present target gets half a unit's advantage, which stops flicker between two at like
        // distance: at 10.3 it weighs 9.8 and beats a newcomer at 10. The true distance is stored
        // beside the weight.
        const float weight = b->ai.target == g ? d - 0.5f : d;
        const bool mayPick = !(b->ai.aiFlags & kAIFlagNeedsSight) || Sees(b, g) || b->alertedBy == g;
        CharacterSightState& s = gCharacterSight;
        // b's own nextTarget is not written here. b only enters the shared contest for g's best
        // attacker, which SettleBestAttacker decides once g's baddies are through.
        if (bHostile && !b->ai.nextTarget && mayPick) {
            if (weight < s.bestWeight) {
                s.bestAttacker = b, s.bestWeight = weight, s.bestDistance = d;
            }
        } else if (b->ai.nextTarget && PlayerControlled(g) && (b->flags4536 & 0x20)) {
            // A b that has already chosen can still be won over by a player-controlled g if its
            // choice is not player controlled or g is nearer.
            if (!PlayerControlled(b->ai.nextTarget) || weight < b->ai.nextTargetDistance)
                s.bestAttacker = b, s.bestWeight = weight, s.bestDistance = d;
        }
    }

    // g's choice.
    const bool gIgnores = Untargetable(b) || (g->spawnGroupFilter >= 0 && b->ai.spawnGroup != uint8_t(g->spawnGroupFilter));
    if (gIgnores) {
        g->ignoredMask |= Bit(b);
        return;
    }
    if (d < g->ai.nearestDistance) {
        g->ai.nearest = b;
        g->ai.nearestDistance = d;
    }
    float weight = g->ai.target == b ? d - 0.5f : d;
    // With both player slots filled, a baddie already on the partner gets the worst weight,
    // overriding the advantage above. It is still taken when g has no other choice, as
    // NextTargetLoses accepts anything over an empty one.
    if ((g->flags4544 & 0x400) && PlayerSlots[0] && PlayerSlots[1]) {
        const CharacterInstance* partner = g == PlayerSlots[0] ? PlayerSlots[1] : g == PlayerSlots[1] ? PlayerSlots[0] : nullptr;
        if (partner && b->ai.target == partner)
            weight = kFar;
    }
    if (gHostile && (!(g->ai.aiFlags & kAIFlagNeedsSight) || Sees(g, b)) && NextTargetLoses(g, b, weight)) {
        g->ai.nextTarget = b;
        g->ai.nextTargetDistance = weight;
    }
}

// Hands g at most one new attacker per cycle and marks the cycle dirty, so cycles repeat until one
// brings no new pairing. One goodie with hostile baddies at 5 and 8 gets the nearer in the first
// cycle and the other in the second; the third finds nothing new and commits.
void SettleBestAttacker(CharacterInstance* g)
{
    CharacterSightState& s = gCharacterSight;
    CharacterInstance* a = s.bestAttacker;
    if (a) {
        if (a->ai.nextTarget != g) {
            a->ai.nextTarget = g;
            a->ai.nextTargetDistance = s.bestDistance;
            s.cycleDirty = 1;
        }
        // g answers its attacker only if it is hostile to it and doesn't ignore it. The first such
        // attacker replaces g's own choice even when farther; later ones must be nearer.
        if (!Has(g->ignoredMask, a) && Has(g->hostilityMask, a) &&
            (!(g->ai.aiFlags & kAIFlagTargetChanging) || s.bestDistance < g->ai.nextTargetDistance)) {
            g->ai.nextTarget = a;
            g->ai.nextTargetDistance = s.bestDistance;
            g->ai.aiFlags |= kAIFlagTargetChanging;
        }
    }
    // The contest is cleared even when nobody won, or the next goodie would inherit this one's
    // attacker.
    s.bestAttacker = nullptr;
    s.bestWeight = s.bestDistance = kFar;
}

// Publishes the finished pass: the choices gathered in nextTarget become target, and the working
// fields are emptied for the next pass.
void Commit(int32_t avoidCount, CharacterInstance** avoid, int32_t goodieCount, CharacterInstance** goodies,
            int32_t baddieCount, CharacterInstance** baddies, uint64_t unionMask)
{
    for (int32_t i = 0; i < goodieCount; ++i)
        for (int32_t j = 0; j < baddieCount; ++j) {
            CharacterInstance* g = goodies[i];
            CharacterInstance* b = baddies[j];
            if (!g || !b || g == b)
                continue;
            // Engagement starts when a hostile enemy is seen and outlasts the loss of sight; only
            // the end of the hostility clears it.
            auto engage = [](CharacterInstance* x, const CharacterInstance* y) {
                if (!Has(x->hostilityMask, y))
                    x->engagedMask &= ~Bit(y);
                else if (Sees(x, y))
                    x->engagedMask |= Bit(y);
            };
            engage(g, b);
            engage(b, g);
        }
    CharacterSightState& s = gCharacterSight;
    s.engaged[0] = s.engaged[1] = s.engaged[2] = 0;
    for (int32_t i = 0; i < avoidCount; ++i) {
        CharacterInstance* c = avoid[i];
        if (!c)
            continue;
        CharacterAIBlock& ai = c->ai;
        // The nearest enemy is about to be cleared, so the result of the finished pass is kept
        // here while the next one is built.
        ai.previousNearest = ai.nearest;
        ai.previousNearestDistance = ai.nearestDistance;
        ai.target = ai.nextTarget;
        ai.targetDistance = ai.nextTargetDistance;
        ai.nearest = ai.nextTarget = nullptr;
        ai.nearestDistance = ai.nextTargetDistance = kFar;
        // The changing mark of this pass becomes the changed mark, which lasts until the next
        // commit.
        ai.aiFlags = (ai.aiFlags & ~kAIFlagTargetChanged) | ((ai.aiFlags & kAIFlagTargetChanging) ? kAIFlagTargetChanged : 0);
        ai.aiFlags &= ~kAIFlagTargetChanging;
        ai.aiFlags = Has(unionMask, c) ? ai.aiFlags | kAIFlagSomeoneHostile : ai.aiFlags & ~kAIFlagSomeoneHostile;
        c->flags4532 &= ~kCharHeardMoving;
        c->ignoredMask = 0;
        for (int32_t p = 0; p < kMaxPlayers; ++p)
            if (PlayerSlots[p] && Has(c->engagedMask, PlayerSlots[p])) {
                // Counts c once, however many players it is engaged with. Likewise a character
                // engaged with both focus players below counts for the first only.
                ++s.engaged[0];
                break;
            }
        if (PlayerFocus1 && Has(c->engagedMask, PlayerFocus1))
            ++s.engaged[1];
        else if (PlayerFocus2 && Has(c->engagedMask, PlayerFocus2))
            ++s.engaged[2];
        // Comes after the normal choice so that a forced target overrides it. The changed flag
        // then tells whether the forced target is targeting c in return.
        if (CharacterInstance* f = c->forcedTarget) {
            ai.target = f;
            ai.targetDistance = std::sqrt(DistSqr(c->centre, f->centre));
            ai.aiFlags = f->ai.target == c ? ai.aiFlags | kAIFlagTargetChanged : ai.aiFlags & ~kAIFlagTargetChanged;
        }
    }
}

// Lets baddies react to the last attack by a goodie for as long as the event lives, so a baddie
// that comes into earshot later still hears it.
void HearEventA(int32_t baddieCount, CharacterInstance** baddies, uint64_t* unionMask)
{
    AttackEvent& e = gCharacterSight.eventA;
    CharacterInstance* ev = e.character;
    if (ev && (ev->stateFlags & kCharActive) && Goodie(ev) && !(Traits(ev) & kTypeGhost)) {
        for (int32_t i = 0; i < baddieCount; ++i) {
            CharacterInstance* c = baddies[i];
            if (!c)
                continue;
            // One already hostile is alerted at any distance, unless the level flag sends it
            // through the hearing test like the rest.
            if (!(gCharacterSight.levelFlags84 & 2) && Has(c->hostilityMask, ev)) {
                c->alertedBy = ev;
                c->alertTime = 5.0f;
                continue;
            }
            const float dx = e.position[0] - c->position[0], dz = e.position[2] - c->position[2];
            const float dy = e.position[1] - c->centre[1];
            // Hearing is a flat circle around the feet position, with a separate height window
            // around the centre. Without the hook every zone counts as in view.
            if ((!gCharacterZoneInView || gCharacterZoneInView(c)) && dx * dx + dz * dz < c->hearDistance * c->hearDistance &&
                dy > -c->minViewHeight && dy < c->maxViewHeight) {
                c->alertedBy = ev;
                c->alertTime = 5.0f;
                SetHostile(c, ev, true);
                // With the attacker in the union, HandlePair lets baddies that see it turn hostile
                // in this same call without facing or hearing it.
                if (unionMask)
                    *unionMask |= Bit(ev);
            }
        }
    }
    // The clock runs even when the character was unfit to be heard, so a stale event can't linger.
    if (e.character || e.timeToLive > 0.0f) {
        e.timeToLive -= Game_FrameTime;
        if (e.timeToLive <= 0.0f)
            e = AttackEvent{};
    }
}

} // namespace

bool Character_Sees(const CharacterInstance* a, const CharacterInstance* b)
{
    // a's index selects the mask that is read, hence the range check on it.
    return a && b && a->index < kCharacterPoolSize && Sees(a, b);
}

// Tests a limited number of pairs per call, going round all of them over several calls. The
// cursors live in the pool, with the goodie advancing fastest.
void CharacterPool_UpdateSight(CharacterPool* pool, int32_t budget, int32_t goodieCount, CharacterInstance** goodies,
                               int32_t baddieCount, CharacterInstance** baddies, float stepLength)
{
    if (!pool || budget <= 0 || goodieCount <= 0 || baddieCount <= 0 || !goodies || !baddies)
        return;
    auto normalise = [&] {
        if (pool->goodieCursor >= goodieCount) {
            pool->goodieCursor = 0;
            ++pool->baddieCursor;
        }
        if (pool->baddieCursor >= baddieCount)
            pool->baddieCursor = 0;
    };
    // The lists may be shorter than at the last call, so the saved cursors are brought into range
    // before they are used as indices.
    normalise();
    const int32_t g0 = pool->goodieCursor, b0 = pool->baddieCursor;
    while (budget-- > 0) {
        CharacterInstance* a = goodies[pool->goodieCursor];
        CharacterInstance* b = baddies[pool->baddieCursor];
        if (a && b && a != b)
            TestSightPair(pool, a, b, stepLength);
        ++pool->goodieCursor;
        normalise();
        // Back at the starting pair, every pair has had its turn: 3 goodies and 2 baddies stop
        // after 6 steps even with a budget of 10. Null and self pairs use up budget too.
        if (pool->goodieCursor == g0 && pool->baddieCursor == b0)
            break;
    }
}

// Runs one slice of the hostility pass. With 3 goodies, 20 baddies and no skipped pairs, the first
// call handles 20 pairs of the first goodie and 12 of the second; the next call does the remaining
// 28 and then ends the cycle.
void AIGame_UpdateHostility(AISystem* system, int32_t avoidCount, CharacterInstance** avoid, int32_t goodieCount,
                            CharacterInstance** goodies, int32_t baddieCount, CharacterInstance** baddies,
                            uint64_t* hostileUnion)
{
    CharacterSightState& s = gCharacterSight;
    s.pairTests = 0;
    if (!system || goodieCount <= 0 || !goodies)
        return;
    if (s.eventB.character || s.eventB.timeToLive > 0.0f) {
        s.eventB.timeToLive -= Game_FrameTime;
        if (s.eventB.timeToLive <= 0.0f)
            s.eventB = AttackEvent{};
    }
    // Must come before the union is read, since a heard attack adds its character to it.
    HearEventA(baddieCount, baddies, hostileUnion);
    const uint64_t unionMask = hostileUnion ? *hostileUnion : 0;

    if (s.passCursor >= goodieCount) {
        s.passCursor = 0;
        s.baddieCursor = 0;
    }
    bool commit = false;
    // A goodie's baddies may spread over frames; the budget is never exceeded.
    while (!commit) {
        CharacterInstance* g = goodies[s.passCursor];
        for (; g && s.baddieCursor < baddieCount; ++s.baddieCursor) {
            CharacterInstance* b = baddies[s.baddieCursor];
            // A baddie that has already picked g needs no further test in this pass and costs no
            // budget.
            if (!b || b == g || b->ai.nextTarget == g)
                continue;
            // The cursors still point at this untested pair and the best attacker so far is kept,
            // so the next call resumes right here.
            if (s.pairTests == kHostilityBudget)
                return;
            ++s.pairTests;
            HandlePair(g, b, unionMask);
        }
        if (g)
            SettleBestAttacker(g);
        s.baddieCursor = 0;
        if (++s.passCursor < goodieCount) {
            if (s.pairTests == kHostilityBudget)
                return;
            continue;
        }
        s.passCursor = 0;
        if (s.cycleDirty) {
            // Another cycle first, begun next frame.
            s.cycleDirty = 0;
            return;
        }
        // Reached only after a full cycle without a new pairing, when the choices have settled.
        commit = true;
    }
    Commit(avoidCount, avoid, goodieCount, goodies, baddieCount, baddies, unionMask);
}

void Character_NoteAttackEvent(CharacterInstance* c, const float* position, int32_t alsoB)
{
    CharacterSightState& s = gCharacterSight;
    const float zero[3] = {};
    const float* p = position ? position : zero;
    if (!c) {
        // An event without a character replaces the previous one, so nobody is alerted by it, yet
        // its lifetime still runs down.
        s.eventA = {nullptr, {p[0], p[1], p[2]}, s.eventLifetimeA};
        return;
    }
    if (!(c->stateFlags & kCharActive) || (Traits(c) & kTypeGhost))
        return;
    // Any active non-ghost may leave event B, but only a goodie sets event A, the one baddies
    // hear.
    if (alsoB)
        s.eventB = {c, {p[0], p[1], p[2]}, s.eventLifetimeB};
    if (Goodie(c))
        s.eventA = {c, {p[0], p[1], p[2]}, s.eventLifetimeA};
}

bool Character_BreaksTruce(const CharacterInstance* c)
{
    const CharacterSightState& s = gCharacterSight;
    const uint32_t traits = Traits(c);
    // With neither the mode flag nor the level bit set, everyone breaks the truce, whatever their
    // side.
    if (!s.gameModeFlag && !(s.levelFlags80 & (1u << 24)))
        return true;
    // The area bit swaps the side that breaks the truce: with it those of neither baddie nor
    // neutral type, without it the baddies.
    if (s.areaBit6 ? !(traits & (kTypeBaddie | kTypeNeutral)) : (traits & kTypeBaddie) != 0)
        return true;
    return c->typeBlock.controller != nullptr;
}

void AIGame_ResetHostility(int32_t keepWhenFighting)
{
    CharacterInstance* goodies[kCharacterPoolSize];
    CharacterInstance* baddies[kCharacterPoolSize];
    int32_t gn = 0, bn = 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharActive))
            continue;
        if (Goodie(c))
            goodies[gn++] = c;
        else if (c->sideFlags & kCharSideBaddie)
            baddies[bn++] = c;
    }
    // A single baddie that is hostile to a goodie and sees it calls off the whole reset, the truce
    // included.
    if (keepWhenFighting)
        for (int32_t j = 0; j < bn; ++j)
            for (int32_t i = 0; i < gn; ++i)
                if (Has(baddies[j]->hostilityMask, goodies[i]) && Sees(baddies[j], goodies[i]))
                    return;
    for (int32_t j = 0; j < bn; ++j)
        for (int32_t i = 0; i < gn; ++i) {
            SetHostile(baddies[j], goodies[i], false);
            SetHostile(goodies[i], baddies[j], false);
        }
    // Goes over all active characters, so neutral ones, which are in neither list, lose their
    // targets and hostility as well.
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharActive))
            continue;
        CharacterAIBlock& ai = c->ai;
        ai.target = ai.previousNearest = ai.nearest = ai.nextTarget = nullptr;
        ai.targetDistance = ai.previousNearestDistance = ai.nearestDistance = ai.nextTargetDistance = kFar;
        ai.aiFlags &= ~(kAIFlagTargetChanged | kAIFlagTargetChanging | kAIFlagSomeoneHostile);
        c->hostilityMask = c->engagedMask = 0;
        c->alertedBy = nullptr;
    }
    CharacterSightState& s = gCharacterSight;
    s.truce = 0;
    s.eventA.character = nullptr;
    s.eventA.timeToLive = 0.0f;
    // A locked truce stays off after the reset.
    if (s.truceLock)
        return;
    s.truce = 1;
    // The truce holds only if no targetable player breaks it; empty slots don't count.
    for (CharacterInstance* p : PlayerSlots)
        if (p && Character_BreaksTruce(p) && !Untargetable(p))
            s.truce = 0;
}
