/*
 * Lets a caster lift, steer, drop or throw another character, knocks characters back from force
 * points, and links two characters by mind control. A lift joins caster and target through
 * partner: the caster's update moves its hold point, and the target's movement turns the gap to
 * that point into velocity. Force points sit in one shared ring of slots; a catch stores the slot
 * in the character, whose later updates count the action down. A mind-control link is held in
 * linkPartner on both sides, and each side runs the same update in its own role. Begin and start
 * routines must come first, as the updates do nothing without their action or partner.
 */
#include "game/spells/SpellCharacters.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/ControlSwap.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"

#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "game/actions/MagicFacing.h"

#include <cmath>
#include <utility>

// Shared by all characters. The index plus one is what a caught character keeps in forceSlot, so 0
// there means no point.
ForcePoint gForcePoints[kForcePoints];

namespace {
// Spell sounds are heard by every player.
void Sound(int32_t sound, const float* at) { GameSfx_Play(sound, at, 0xFFFFFFFFu); }

// The slot the next added point takes; it runs round the ring whether or not that slot is still
// active.
int32_t gNextForcePoint = 0;

bool Has(SpellCharacter* c, const char* anim) { return SpellCharacter_HasAnim(c, anim); }
bool In(SpellCharacter* c, const char* action) { return SpellCharacter_InAction(c, action); }

// Squared distance, so callers compare it with a squared radius and need no root. With horizontal
// set, height is ignored and a point straight overhead counts as distance 0.
float Distance2(const float* a, const float* b, bool horizontal)
{
    const float dx = a[0] - b[0], dy = horizontal ? 0.0f : a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Tests the flat half-plane ahead. A facing of 32768 is half a turn, so 0x4000 gives sin 1 and cos
// 0 and the sign of the x offset decides. Points exactly to the side give about 0, the edge of the
// test.
bool InFront(const SpellCharacter* c, const float* point)
{
    const float a = static_cast<float>(c->facing) * (3.14159265f / 32768.0f);
    return std::sin(a) * (point[0] - c->centre[0]) + std::cos(a) * (point[2] - c->centre[2]) >= 0.0f;
}

// A character's head point, else its centre.
bool HeadOf(SpellCharacter* c, float* out)
{
    if (SpellCharacter_HeadPoint(c, out))
        return true;
    for (int32_t k = 0; k < 3; ++k)
        out[k] = c->centre[k];
    return true;
}

// Actions during which a character cannot be picked for a lift.
constexpr const char* kNotLiftedIn[] = {"Eaten",    "GetIn",    "BeenTakenOver", "Deactivated", "Activate",
                                        "Teleport", "ZipUp",    "Grapple",       "GrappleCatch"};
} // namespace

// Checks the target alone; distance, side and direction belong to Character_FindLiftTarget. A null
// target is refused here, which lets that search pass list entries unchecked.
bool Character_CanBeLifted(SpellCharacter* c, SpellCharacter* caster)
{
    if (!c || c == caster || !c->activeShown || !c->visible || c->player || (c->moveFlags & 0x20))
        return false;
    // Requiring this animation means Character_PickLiftMode can still answer "deactivated" for
    // such a target when its random pick chooses neither kept animation.
    if (!Has(c, "deactivated"))
        return false;
    for (const char* action : kNotLiftedIn)
        if (In(c, action))
            return false;
    if ((c->definitionFlags & 0x10) || (c->liftFlags & 0x80) || (c->definitionFlags & (1u << 21)))
        return false;
    return true;
}

// Chooses how c is lifted: "attacked10" (a), "fall" (b) or "deactivated". It returns c when an
// animation fits, else null. The outputs are written even on null, so callers must look at the
// result before using keepA or keepB.
SpellCharacter* Character_PickLiftMode(SpellCharacter* c, bool a, bool b, int32_t* deactivated, int32_t* keepA,
                                       int32_t* keepB)
{
    int32_t dummy;
    // Outputs the caller does not want go to one shared dummy, so the writes below need no null
    // tests.
    deactivated = deactivated ? deactivated : &dummy;
    keepA = keepA ? keepA : &dummy;
    keepB = keepB ? keepB : &dummy;
    *deactivated = 0;
    // Asked for both, one draw splits into near thirds: 0 to 21843 picks neither, 21844 to 43689
    // picks a, 43690 and up picks b. A draw of 30000 gives a; 50000 gives b.
    if (a && b) {
        const uint32_t r = Game_Random() & 0xFFFF;
        a = r >= 21844 && r < 43690;
        b = r >= 43690;
    }
    *keepA = a ? 1 : 0;
    *keepB = b ? 1 : 0;
    if (!c)
        return nullptr;
    const bool fightless = (c->definitionFlags & 0x10) != 0;
    // Flag 0x40 puts "deactivated" ahead of the picked class. keepA or keepB may still be 1 then,
    // so deactivated has to be tested first.
    if (!fightless && (c->liftFlags & 0x40) && Has(c, "deactivated")) {
        *deactivated = 1;
        return c;
    }
    if (a || b) {
        if ((b && Has(c, "fall")) || (a && Has(c, "attacked10")))
            return c;
        // Characters with definition flag 0x10 are accepted without the picked animation, with all
        // three answers cleared; the start routines recognise them by the flag itself.
        if (fightless) {
            *deactivated = *keepA = *keepB = 0;
            return c;
        }
        return nullptr;
    }
    if (!fightless && Has(c, "deactivated")) {
        *deactivated = 1;
        return c;
    }
    return Has(c, "fall") || Has(c, "levitated_idle") ? c : nullptr;
}

// Returns the nearest liftable character of the caster's own teamSide, in front of it and strictly
// inside kLiftRadius, or null. On equal distances the earlier list entry stays.
SpellCharacter* Character_FindLiftTarget(SpellCharacter* caster, SpellCharacter* const* list, int32_t count)
{
    SpellCharacter* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; caster && i < count; ++i) {
        SpellCharacter* c = list[i];
        if (!Character_CanBeLifted(c, caster) || c->teamSide != caster->teamSide)
            continue;
        // Characters already lifted, knocked back or in "PullChain" are passed over, so one target
        // is not given to a second caster.
        if (In(c, "MagicPushed") || In(c, "ForcedBack") || In(c, "PullChain"))
            continue;
        const float d = Distance2(c->centre, caster->centre, false);
        if (d >= kLiftRadius * kLiftRadius || !InFront(caster, c->centre))
            continue;
        if (!best || d < bestD) {
            best = c;
            bestD = d;
        }
    }
    return best;
}

// Takes the next slot in the ring and replaces whatever was there, active or not. Returns the slot
// plus one, the same numbering as forceSlot.
int32_t ForcePoints_Add(SpellCharacter* source, const float* position, uint32_t kind, uintptr_t caller, float radius,
                        uint32_t flags)
{
    const int32_t slot = gNextForcePoint;
    gNextForcePoint = (gNextForcePoint + 1) % kForcePoints;
    ForcePoint& p = gForcePoints[slot];
    p = ForcePoint{};
    p.active = 1;
    p.source = source;
    // Only the pointer is kept and it is read again on later frames, so the caller's position must
    // outlive the point; a moving position moves the point.
    p.position = position;
    p.kind = kind;
    p.caller = caller;
    // Catching uses a fraction of this reach: radius 2.0 gives reach 3.0 and a catch within 1.5,
    // or within 2.25 measured flat for kind 7.
    p.reach = 1.5f * radius;
    p.reach2 = p.reach * p.reach;
    p.flags = flags;
    return slot + 1;
}

void ForcePoints_Clear()
{
    for (ForcePoint& p : gForcePoints)
        p = ForcePoint{};
    gNextForcePoint = 0;
}

// One frame for one character: outside "ForcedBack" it looks for a point that catches it, inside
// it counts the action down and ends it. The action is read once before the loop and a catch
// returns at once, so the countdown starts on the next call.
void Character_UpdateForcePoints(SpellCharacter* c, float dt)
{
    if (!c)
        return;
    const bool inAction = In(c, "ForcedBack");
    for (int32_t i = 0; i < kForcePoints; ++i) {
        ForcePoint& p = gForcePoints[i];
        const bool horizontal = p.kind == 7;
        // A point without a position, or a character that ignores points, gets a squared distance
        // of 1e6, which puts it outside ordinary reaches.
        const float d2 = p.position && !c->ignoresForcePoints ? Distance2(c->centre, p.position, horizontal) : 1e6f;
        const float r = (horizontal ? 0.75f : 0.5f) * p.reach;
        if (inAction) {
            // The loop visits every slot, so the timers move on the first pass only; otherwise
            // they would run kForcePoints times too fast.
            if (i == 0) {
                c->actionAnimTimer += dt;
                c->actionTime = c->actionTime - dt > 0.0f ? c->actionTime - dt : 0.0f;
            }
            // A kind 4 point keeps at least 0.2 s on the clock while the character is in its
            // range, so the action cannot run out there.
            if (p.active && d2 <= r * r && p.kind == 4 && c->actionTime < 0.2f)
                c->actionTime = 0.2f;
            continue;
        }
        if (!p.active || !p.position || p.source == c)
            continue;
        if (p.kind == 2 && !(c->definitionFlags & 0x10))
            return;
        if (p.kind == 5 && p.source && p.source->teamSide == c->teamSide)
            return;
        if (d2 > r * r || (p.flags & 0x2))
            continue;
        ++p.caught;
        c->forceSlot = static_cast<uint8_t>(i + 1);
        SpellCharacter_SetAction(c, "ForcedBack", p.kind == 7 ? nullptr : "takehit_knockback");
        c->actionTime = 0.5f;
        c->actionAnimTimer = 0.0f;
        // A source with no partner takes the caught character as its own. Otherwise the point's
        // place is copied to the character's holdPoint, by value, so it no longer follows the
        // pointer.
        if (p.source && !p.source->partner)
            p.source->partner = c;
        else
            for (int32_t k = 0; k < 3; ++k)
                c->holdPoint[k] = p.position[k];
        Sound(226, c->centre);
        return;
    }
    // Out of every reach once the action time has run out: the action ends.
    if (inAction && c->actionTime <= 0.0f) {
        // Time alone does not end the action: it also lasts until the animation timer passes
        // actionLength, and while the character is still within range of the point that caught it.
        bool held = c->actionAnimTimer <= c->actionLength;
        if (!held && c->forceSlot >= 1 && c->forceSlot <= kForcePoints) {
            ForcePoint& p = gForcePoints[c->forceSlot - 1];
            const float r = (p.kind == 7 ? 0.75f : 0.5f) * p.reach;
            held = p.active && p.position && Distance2(c->centre, p.position, p.kind == 7) <= r * r;
        }
        if (!held) {
            // The slot may have been reused since the catch, with its count back at 0; the test
            // keeps the count from going below zero.
            if (c->forceSlot >= 1 && c->forceSlot <= kForcePoints && gForcePoints[c->forceSlot - 1].caught)
                --gForcePoints[c->forceSlot - 1].caught;
            c->forceSlot = 0;
            SpellCharacter_SetAction(c, nullptr, nullptr);
        }
    }
}

// Returns the nearest character that may be taken over, or null. Neither facing nor side matters
// here, and one at exactly kMindControlRadius is refused.
SpellCharacter* MindControl_FindCandidate(SpellCharacter* c, SpellCharacter* const* list, int32_t count)
{
    SpellCharacter* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; c && i < count; ++i) {
        SpellCharacter* o = list[i];
        if (!o || o == c || !o->activeShown || !o->canBeMindControlled || o->mindControlled || o->player ||
            In(o, "MindControl"))
            continue;
        const float d = Distance2(o->centre, c->centre, false);
        if (d >= kMindControlRadius * kMindControlRadius)
            continue;
        if (!best || d < bestD) {
            best = o;
            bestD = d;
        }
    }
    return best;
}

namespace {
// The two characters trade control blocks; each player slot byte stays with its character.
void SwapControl(SpellCharacter* a, SpellCharacter* b)
{
    // After the blocks change hands their slot bytes are swapped back. With slots 0 and 1, a ends
    // up holding b's block, now marked 0, so a is still slot 0. Running it again restores the
    // start, which MindControl_End relies on.
    std::swap(a->controlBlock, b->controlBlock);
    if (a->controlBlock && b->controlBlock)
        std::swap(a->controlBlock->playerSlot, b->controlBlock->playerSlot);
}
uint8_t SlotOf(const SpellCharacter* c) { return c->controlBlock ? c->controlBlock->playerSlot : 0xFF; }
void ResetScript(SpellCharacter* c)
{
    if (c->character)
        Character_ResetAIScript(c->character);
}
// Returns 0 for an unknown animation name, so an actionTime set from it has already run out.
float AnimLength(SpellCharacter* c, const char* anim)
{
    const int32_t id = CharAnim_FindActionByName(anim);
    return c && id >= 0 ? ActionAsk_AnimLength(c->character, id) : 0.0f;
}
} // namespace

// Links the two and hands over control: a player target trades control blocks with the controller,
// any other goes through the take-over. Mode 1 makes a timed link; other modes last until
// something breaks them.
void MindControl_Begin(SpellCharacter* controller, SpellCharacter* controlled, int32_t mode, float time)
{
    if (!controller || !controlled)
        return;
    if (controlled->player) {
        // Marks that control blocks were swapped. MindControl_End swaps back only when this bit is
        // set, so a take-over link is not swapped by mistake.
        controlled->flagWord |= 0x400;
        // Read before the swap: if only one side has a control block, the swap moves its slot byte
        // along with it.
        const uint8_t controllerSlot = SlotOf(controller), controlledSlot = SlotOf(controlled);
        SwapControl(controller, controlled);
        controller->controlSlotCopy = controlledSlot;
        controlled->controlSlotCopy = controllerSlot;
        ResetScript(controller);
    } else {
        SpellCharacter_TakeOverBegin(controller, controlled);
    }
    controller->linkPartner = controlled;
    controlled->linkPartner = controller;
    SpellCharacter_SetAction(controller, "MindControl", "mindcontrol");
    // Saved before the hidden bit is set below; the other way round the end of the link would find
    // every controller hidden and leave it so.
    controller->savedHidden = (controller->drawFlags & kSpellDrawHidden) != 0;
    controller->drawFlags |= kSpellDrawHidden;
    controlled->mindControlled = true;
    controlled->linkMode = static_cast<uint8_t>(mode);
    // A timed link begun with zero or negative time gets 0 and ends on the controlled character's
    // next update.
    controlled->linkTimer = mode == 1 && time > 0.0f ? time : 0.0f;
    if (Has(controlled, "mc_zapped")) {
        SpellCharacter_SetAction(controlled, "MindControl_Enter", "mc_zapped");
        controlled->actionTime = AnimLength(controlled, "mc_zapped");
    }
    // Each shows as the other does while linked.
    const uint32_t a = controller->drawFlags, b = controlled->drawFlags;
    // Each side's own bits are stored before the exchange, since MindControl_End restores them
    // from linkSaved and not from the partner.
    controller->linkSaved = static_cast<uint8_t>(a & 0x5);
    controlled->linkSaved = static_cast<uint8_t>(b & 0x5);
    controller->drawFlags = (a & ~kSpellLinkDrawBits) | (b & kSpellLinkDrawBits);
    controlled->drawFlags = (b & ~kSpellLinkDrawBits) | (a & kSpellLinkDrawBits);
    controlled->linkState = 3;
}

// May be called with either side of the link. For a character without a partner it just resets
// that one, as controller or controlled according to mindControlled.
void MindControl_End(SpellCharacter* c)
{
    if (!c)
        return;
    SpellCharacter* other = c->linkPartner;
    // The roles come from mindControlled and linkPartner, so they are settled here before the
    // steps below clear both.
    SpellCharacter* controller = c->mindControlled ? other : c;
    SpellCharacter* controlled = c->mindControlled ? c : other;
    if (controller && controlled && (controlled->flagWord & 0x400)) {
        controlled->flagWord &= ~0x400u;
        SwapControl(controller, controlled);
        ResetScript(controller);
        ResetScript(controlled);
    }
    for (SpellCharacter* x : {controller, controlled}) {
        if (!x)
            continue;
        x->drawFlags = (x->drawFlags & ~kSpellLinkDrawBits) | x->linkSaved;
        x->linkState = 1;
        x->linkPartner = nullptr;
        if (Has(x, "mc_release")) {
            SpellCharacter_SetAction(x, "MindControl_Release", "mc_release");
            x->actionTime = AnimLength(x, "mc_release");
        }
    }
    if (controlled)
        controlled->mindControlled = false;
    if (controller) {
        controller->drawFlags = controller->savedHidden ? (controller->drawFlags | kSpellDrawHidden)
                                                        : (controller->drawFlags & ~kSpellDrawHidden);
        SpellCharacter_ClearUse(controller);
        SpellCharacter_SetAction(controller, nullptr, nullptr);
    }
}

// Draws one frame of the beam: the model at the midpoint, the bolt from end to end, and sparks. A
// colour passed in wins, then red for a timed link's caster, else no added colour. A distance of
// 4.0 gives a model scale of 2.5.
void MindControl_DrawBeam(SpellCharacter* controller, const float* from, const float* to, float distance,
                          const float* colour)
{
    if (!from || !to)
        return;
    const bool timedCaster = controller && controller->linkPartner && controller->linkPartner->linkMode == 1;
    static const float kTimed[3] = {0.25f, 0.0f, 0.0f}, kPlain[3] = {0.0f, 0.0f, 0.0f};
    const float mid[3] = {(from[0] + to[0]) * 0.5f, (from[1] + to[1]) * 0.5f, (from[2] + to[2]) * 0.5f};
    SpellCharacter_ShowBeam(controller, distance * 0.5f + 0.5f, mid, colour ? colour : timedCaster ? kTimed : kPlain);
    // Past 2.5 the bolt flickers out more often the nearer the link is to breaking.
    const bool skip = distance >= 2.5f &&
                      static_cast<float>(Game_Random() & 0xFFFF) > (distance - 2.5f) / 2.5f * 52428.8f;
    if (!skip)
        Effect_DrawBolt(from, to, kEffectBoltColour);
    // Rays run from each end to the middle, so an obstacle near either end gets its own sparks, up
    // to two bursts a frame.
    if (MindControl_SparkEffect()) {
        float hit[3];
        for (const float* end : {from, to})
            if (SpellCharacter_CastRay(end, mid, hit))
                MindControl_EmitSparks(hit, 60);
    }
}

// One frame for one side of a link; false means there is no link or it ended just now. The
// controller's call turns it and checks the distance, the controlled one's call checks the
// controller and runs the timer, so both need calling.
bool MindControl_Update(SpellCharacter* c, float dt)
{
    if (!c || !c->linkPartner)
        return false;
    SpellCharacter* controller = c->mindControlled ? c->linkPartner : c;
    SpellCharacter* controlled = c->mindControlled ? c : c->linkPartner;
    const bool timed = controlled->linkMode == 1;
    if (c == controller) {
        const float dx = controlled->centre[0] - controller->centre[0];
        const float dz = controlled->centre[2] - controller->centre[2];
        // The cast to 16 bits wraps negative angles: a target along -x gives -16384, stored as
        // 49152, three quarters of a turn.
        controller->facing = static_cast<uint16_t>(
            static_cast<int32_t>(std::lround(std::atan2(dx, dz) * (32768.0f / 3.14159265f))));
        if (Distance2(controller->centre, controlled->centre, false) > kMindControlBreak * kMindControlBreak) {
            // The take-over is released while the two are still linked, because MindControl_End
            // clears linkPartner on both.
            SpellCharacter_ReleaseTakeOver(controller);
            MindControl_End(controller);
            Sound(194, controller->centre);
            return false;
        }
        float hand[3], head[3];
        if (!timed && SpellCharacter_HandPoint(controller, hand) && HeadOf(controlled, head))
            MindControl_DrawBeam(controller, hand, head,
                                 std::sqrt(Distance2(controller->centre, controlled->centre, false)), nullptr);
        return true;
    }
    // A plain link needs its controller shown and still in "MindControl". A timed one outlives
    // both and ends by its timer or by distance.
    if (!timed && (!controller->activeShown || !In(controller, "MindControl"))) {
        SpellCharacter_ReleaseTakeOver(controller);
        MindControl_End(controlled);
        return false;
    }
    if (timed) {
        SpellCharacter_HeadEffect(controlled, "BlackSleepDizzy", 16);
        SpellCharacter_HeadEffect(controlled, "BlackSleep3", 30);
    } else {
        float hand[3], head[3];
        if (SpellCharacter_HandPoint(controller, hand) && HeadOf(controlled, head))
            MindControl_DrawBeam(controller, hand, head,
                                 std::sqrt(Distance2(controller->centre, controlled->centre, false)), nullptr);
    }
    if (timed) {
        // Counted on the controlled side alone; the controller's call returned earlier, so a
        // frame's time is taken off once.
        controlled->linkTimer -= dt;
        if (controlled->linkTimer <= 0.0f) {
            controlled->linkTimer = 0.0f;
            SpellCharacter_ReleaseTakeOver(controller);
            MindControl_End(controlled);
            return false;
        }
    }
    return true;
}

namespace {
void Act(SpellCharacter* c, const char* action, const char* anim)
{
    SpellCharacter_SetAction(c, action, anim);
}
void Ease(SpellCharacter* c, float time)
{
    Magic_EaseCamera(c ? c->character : nullptr, time);
}
const char* CastAnim(SpellCharacter* c) { return Has(c, "force2") ? "force2" : "force"; }
void FacingDirection(uint16_t facing, float* x, float* z)
{
    const float a = static_cast<float>(facing) * (3.14159265f / 32768.0f);
    *x = std::sin(a);
    *z = std::cos(a);
}
constexpr float kLiftedDrift = 2.5f;
// A flat speed away from the caster, despite the name; the vertical velocity is not touched by it.
constexpr float kReleaseFall = 2.5f;
// The lifts in which the target follows the caster's hold point. Without either bit the stick does
// nothing and the lifted character drifts instead.
constexpr uint32_t kSpellHoldModes = kSpellLiftAttacked | kSpellLiftFall;
} // namespace

namespace {
void StartPair(SpellCharacter* caster, SpellCharacter* target, bool liftable, int32_t deactivated, int32_t keepA,
               int32_t keepB);

// The caster casts the push and the two become partners.
void BeginPush(SpellCharacter* caster, SpellCharacter* target)
{
    Act(caster, "MagicPush", CastAnim(caster));
    // Character_UpdateMagicPush measures settling, rising and the time limit on this clock, so it
    // has to start at 0.
    caster->actionTime = 0.0f;
    caster->spellActionTimer = 0.3f;
    Ease(caster, 0.5f);
    caster->partner = target;
    target->partner = caster;
}
} // namespace

// Starts a lift without checking range or fitness; callers choose the target first. The target's
// class decides the caster's spellFlags, and those decide how the later updates and movement treat
// the pair.
void Character_StartMagicPush(SpellCharacter* caster, SpellCharacter* target)
{
    if (!caster || !target)
        return;
    int32_t deactivated = 0, keepA = 0, keepB = 0;
    // The class the target is lifted in, asked for either kept animation.
    const bool liftable = Character_PickLiftMode(target, true, true, &deactivated, &keepA, &keepB) != nullptr;
    // The game keeps no pair-mode setting: lifts start singly.
    constexpr bool kPairMode = false;
    if (!deactivated && kPairMode) {
        StartPair(caster, target, liftable, deactivated, keepA, keepB);
        return;
    }
    BeginPush(caster, target);
    // The character record names the push's target too (contacts and deaths read it).
    if (caster->character)
        caster->character->magicPushTarget = target->character;
    // In this class the target is given no action and no hold point; the two are still partners,
    // so Character_EndSpellAction lets both go.
    if (deactivated) {
        caster->spellFlags |= kSpellLiftDeactivated;
        Sound(228, caster->centre);
        return;
    }
    if (target->definitionFlags & 0x10) {
        caster->spellFlags |= kSpellLiftFightless;
        Act(target, "MagicPushed", "levitated_idle");
        target->actionSubState = kLiftedBySpecial;
        return;
    }
    // The hold point starts where the target stands, so the first offset is zero and it does not
    // jump. It is compared with position, not centre, later on.
    for (int32_t k = 0; k < 3; ++k)
        caster->holdPoint[k] = target->position[k];
    const char* anim = "deactivated";
    if (liftable && keepA) {
        anim = "attacked10";
        caster->spellFlags |= kSpellLiftAttacked;
    } else if (liftable && keepB) {
        anim = "fall";
        caster->spellFlags |= kSpellLiftFall;
    }
    // When the picked class was refused, anim is still "deactivated" and no hold bit is set; a
    // target lacking the chosen animation is given "fall".
    Act(target, "MagicPushed", Has(target, anim) ? anim : "fall");
    Sound(226, caster->centre);
}

namespace {
// The pair's start with the target's class answers.
void StartPair(SpellCharacter* caster, SpellCharacter* target, bool liftable, int32_t deactivated, int32_t keepA,
               int32_t keepB)
{
    BeginPush(caster, target);
    caster->spellFlags |= (liftable && keepA ? kSpellLiftAttacked : 0u) | (liftable && keepB ? kSpellLiftFall : 0u) |
                          (deactivated ? kSpellLiftDeactivated : 0u) |
                          ((target->definitionFlags & 0x10) ? kSpellLiftFightless : 0u);
    Act(target, "MagicPushed", liftable && keepA ? "attacked10" : "levitated_idle");
    target->actionTime = 0.0f;
    if (!liftable)
        target->actionSubState = kLiftedBySpecial;
}
} // namespace

void Character_StartLiftPair(SpellCharacter* caster, SpellCharacter* target)
{
    if (!caster || !target)
        return;
    int32_t deactivated = 0, keepA = 0, keepB = 0;
    const bool liftable = Character_PickLiftMode(target, true, true, &deactivated, &keepA, &keepB) != nullptr;
    StartPair(caster, target, liftable, deactivated, keepA, keepB);
}

// One frame of the caster's hold. Returns true while the lift goes on and false once it has ended
// or was not running.
bool Character_UpdateMagicPush(SpellCharacter* caster, const SpellPushInput& in, float dt)
{
    if (!caster || !In(caster, "MagicPush"))
        return false;
    SpellCharacter* lifted = caster->partner;
    if (!lifted) {
        Character_EndSpellAction(caster);
        return false;
    }
    const float before = caster->actionTime;
    caster->actionTime += dt;
    // The stick in the world, turned by the caster's facing.
    float fx, fz;
    FacingDirection(caster->facing, &fx, &fz);
    // Facing +x gives fx 1 and fz 0, so stick forward (0, 1) becomes world (1, 0) and stick right
    // (1, 0) becomes (0, -1). The turn keeps the length, so amount serves for both.
    const float wx = in.stickY * fx + in.stickX * fz, wz = in.stickY * fz - in.stickX * fx;
    const float amount = std::sqrt(in.stickX * in.stickX + in.stickY * in.stickY);
    if (!in.held || caster->actionTime >= kPushLimit) {
        // Only letting go can throw; reaching the time limit with the button held drops the
        // character whatever the stick does.
        const bool thrown = !in.held && amount > kPushThrowStick;
        Character_EndSpellAction(caster);
        if (thrown) {
            // Written after Character_EndSpellAction, which sets its own velocity away from the
            // caster; the throw has to replace that. The lifted pointer was taken earlier because
            // the end clears partner.
            lifted->moveVelocity[0] = wx / amount * kPushThrowSpeed;
            lifted->moveVelocity[2] = wz / amount * kPushThrowSpeed;
            Sound(kPushThrowSound, caster->centre);
        }
        return false;
    }
    if (caster->actionTime < kPushSettle || !(caster->spellFlags & kSpellHoldModes))
        return true;
    // True only in the frame that crosses the settling time, so the sound plays once per lift.
    if (before < kPushSettle)
        Sound(kPushSteerSound, caster->centre);
    caster->holdPoint[1] += (caster->actionTime < kPushRiseEnd ? kPushRiseSpeed : -kPushSinkSpeed) * dt;
    caster->holdPoint[0] += wx * kPushSteerSpeed * dt;
    caster->holdPoint[2] += wz * kPushSteerSpeed * dt;
    const float dx = caster->holdPoint[0] - caster->centre[0], dz = caster->holdPoint[2] - caster->centre[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    // Pulls the point back onto the circle round the caster, flat only; height is left free. d is
    // above kPushReach here, so the division is not by zero.
    if (d > kPushReach) {
        caster->holdPoint[0] = caster->centre[0] + dx / d * kPushReach;
        caster->holdPoint[2] = caster->centre[2] + dz / d * kPushReach;
    }
    return true;
}

// Sets the lifted character's velocity. Returns 0 without a partner, 3 when the hold point drives
// all three axes, and 1 otherwise.
int32_t Character_MagicPushedMove(SpellCharacter* c)
{
    SpellCharacter* p = c ? c->partner : nullptr;
    if (!p)
        return 0;
    if ((p->spellFlags & kSpellHoldModes) && In(p, "MagicPush")) {
        float offset[3], d2 = 0.0f;
        for (int32_t k = 0; k < 3; ++k) {
            offset[k] = p->holdPoint[k] - c->position[k];
            d2 += offset[k] * offset[k];
        }
        // Full speed from afar, a ramp over the last 0.1 of the way in, then half the offset.
        float scale = 0.5f;
        if (d2 >= 0.04f) {
            scale = 1.0f;
        } else if (d2 >= 0.01f) {
            // At 0.15 away the scale is 0.5, at 0.12 it is 0.2. At 0.1 the ramp reaches 0 and the
            // scale stays 0.5, so the character does not stop short of the point.
            const float ramp = (std::sqrt(d2) - 0.1f) / 0.1f;
            if (ramp > 0.0f)
                scale = ramp;
        }
        for (int32_t k = 0; k < 3; ++k)
            c->moveVelocity[k] = offset[k] * scale;
        return 3;
    }
    if ((p->spellFlags & kSpellLiftFightless) || c->actionSubState == kLiftedFalling)
        return 1;
    float x, z;
    FacingDirection(c->facing, &x, &z);
    c->moveVelocity[0] = x * kLiftedDrift;
    c->moveVelocity[1] = 0.0f;
    c->moveVelocity[2] = z * kLiftedDrift;
    return 1;
}

// Meant to be called over several frames: the first call puts the character in a falling
// "MagicPushed", and later ones wait on fallStep 1 until the vertical speed drops below 0.1, then
// end the action. A character still held by a caster is left alone.
void Character_ReleaseToFall(SpellCharacter* c)
{
    // No level carries a rule that keeps a lifted character up.
    if (!c || c->playsFall)
        return;
    if (!In(c, "MagicPushed")) {
        Act(c, "MagicPushed", "levitated_idle");
        c->actionSubState = kLiftedFalling;
        return;
    }
    if (c->actionSubState != kLiftedFalling)
        return;
    if (c->fallStep == 1) {
        if (c->verticalSpeed < 0.1f) {
            c->actionTime = 0.0f;
            c->fallStep = 2;
            c->moveMode = 3;
        }
        return;
    }
    Character_EndSpellAction(c);
}

// Ends "Magic", or a lift from the caster's side or from a lifted character that is already
// falling. A held character passed in itself changes nothing; its caster must be passed.
void Character_EndSpellAction(SpellCharacter* c)
{
    if (!c)
        return;
    if (In(c, "Magic")) {
        if (c->player)
            Ease(c, 1.0f);
        if (!c->keepsFacing) {
            SpellCharacter_ClearUse(c);
            Act(c, nullptr, nullptr);
        }
        Ease(c, 0.5f);
        return;
    }
    const bool caster = In(c, "MagicPush");
    if (caster || (In(c, "MagicPushed") && c->actionSubState == kLiftedFalling)) {
        SpellCharacter* from = caster ? c : c->partner;
        SpellCharacter* lifted = caster ? c->partner : c;
        if (lifted) {
            // Thrown away from the caster, flat.
            float d[2] = {0.0f, 0.0f};
            if (from) {
                d[0] = lifted->centre[0] - from->centre[0];
                d[1] = lifted->centre[2] - from->centre[2];
            }
            const float n = std::sqrt(d[0] * d[0] + d[1] * d[1]);
            // With both at the same spot, or no caster, there is no direction, so the lifted
            // character keeps the velocity it had.
            if (n > 0.0f) {
                lifted->moveVelocity[0] = d[0] / n * kReleaseFall;
                lifted->moveVelocity[2] = d[1] / n * kReleaseFall;
            }
            Act(lifted, nullptr, Has(lifted, "levitated_thrown") ? "levitated_thrown" : "fall");
            lifted->actionSubState = 0;
            lifted->partner = nullptr;
        }
        if (from) {
            from->partner = nullptr;
            if (from->character)
                from->character->magicPushTarget = nullptr;
            // The start routines only add bits, so a class left standing here would leak into the
            // caster's next lift.
            from->spellFlags &= ~(kSpellHoldModes | kSpellLiftDeactivated | kSpellLiftFightless);
            // When the falling character ends the lift, its caster may have moved on to another
            // action, which is kept.
            if (In(from, "MagicPush"))
                Act(from, nullptr, nullptr);
            Ease(from, 0.5f);
        }
        return;
    }
    // "MagicDeflect" and "ForcedBackPhysicsGrab": no deflecting object or physics grab is ever held, so there is
    // nothing to let go.
}

// Tells whether contact between the two counts as a lifted character bumping another. Both orders
// are tried, but the first that fits as the lifted one settles the answer. Lifts that follow a
// hold point or are "deactivated" do not count.
bool Character_LiftedBump(SpellCharacter* a, SpellCharacter* b)
{
    if (!a || !b)
        return false;
    for (int32_t side = 0; side < 2; ++side) {
        SpellCharacter* lifted = side ? b : a;
        SpellCharacter* other = side ? a : b;
        SpellCharacter* caster = lifted->partner;
        if (!In(lifted, "MagicPushed") || lifted->actionSubState == kLiftedFalling || !caster ||
            !In(caster, "MagicPush") || (caster->spellFlags & (kSpellHoldModes | kSpellLiftDeactivated)))
            continue;
        // Bit 0x20 is required here, while Character_CanBeLifted refuses it: what can be bumped
        // this way cannot be lifted.
        if (!other->activeShown || other == caster || other->player || !(other->moveFlags & 0x20))
            return false;
        if (other->liftFlags & 0x40)
            return false;
        return !(other->definitionFlags & (1u << 21));
    }
    return false;
}

// Sets flat velocity only. The first active point in slot order decides, and every branch returns
// after it; with none active the velocity stays as it was.
int32_t Character_ForcedBackMove(SpellCharacter* c)
{
    if (!c)
        return 1;
    for (const ForcePoint& p : gForcePoints) {
        if (!p.active)
            continue;
        float target[2];
        if (p.kind == 5 && p.position) {
            // A unit direction, so the speed eases toward 1.0 however far the point is; exactly on
            // the point the target is zero and the character slows down.
            const float dx = p.position[0] - c->centre[0], dz = p.position[2] - c->centre[2];
            const float n = std::sqrt(dx * dx + dz * dz);
            target[0] = n > 0.0f ? dx / n : 0.0f;
            target[1] = n > 0.0f ? dz / n : 0.0f;
        } else if (p.kind == 6 && p.source) {
            FacingDirection(p.source->facing, &target[0], &target[1]);
            target[0] *= 3.0f;
            target[1] *= 3.0f;
        } else if (p.kind == 8 && p.source) {
            return 1;
        } else {
            // Knocked along its own facing: forward with flag bit 2, else back.
            float x, z;
            FacingDirection(c->facing, &x, &z);
            // Facing 0 looks along +z, so without the bit the velocity is -1.2 in z. It is set at
            // once, without easing.
            const float s = (p.flags & 0x4) ? 1.2f : -1.2f;
            c->moveVelocity[0] = x * s;
            c->moveVelocity[2] = z * s;
            return 1;
        }
        // Kinds 5 and 6 ease from the current velocity, so the pull builds up over frames.
        c->moveVelocity[0] = Math_LerpFrameScaled(c->moveVelocity[0], target[0], 6.0f);
        c->moveVelocity[2] = Math_LerpFrameScaled(c->moveVelocity[2], target[1], 6.0f);
        return 1;
    }
    return 1;
}
