/*
 * Settles what a melee blow does at the moment of contact and turns characters towards their
 * targets. Character_MeleeContact runs through its cases from top to bottom and the first that
 * applies decides: a breakable, a victim out of play, a held-item blow, a held victim, a clash
 * between fighters, and last the ordinary punch with its damage, push and streak. With an attacker
 * given, its ways out go through Finish or Miss, which update the pad and the hit streak. It
 * returns the point that was struck, a pointer into the victim or breakable, or null.
 */
#include "game/characters/MeleeContact.h"

#include "game/pickups/StudValues.h"

#include "game/characters/CharacterPathTurn.h"
#include "game/actions/ActionTypes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/ItemSlots.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/combat/CombatWiring.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"

CombatSettings gCombatSettings;
int32_t gMeleeHeroStreaks = 0, gMeleeVillainStreaks = 0;
// Optional: while null, no longest streak is recorded.
uint8_t* gLongestStreak = nullptr;
int32_t gPunchSoundPlayed = 0;

namespace {

RyPadRecord* EnginePad(const CharacterInstance* c)
{
    return c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr;
}

} // namespace

namespace {

constexpr uint32_t kCharUnpushable = 0x4;
constexpr uint16_t kGuardHeldItem = 0x18;
constexpr uint16_t kGuardShield = 0x100;
constexpr uint32_t kAbilityNoMelee = 0x100000;
constexpr uint32_t kAltHeldItemBlow = 0x20;
constexpr uint32_t kStateNoPlayerClash = 0x200;
constexpr uint32_t kProtectionNoStreak = 0x40000000u;
constexpr uint64_t kExtraDoubleStrength = 0x1000;

bool Has(const CharacterInstance* c, const char* keyword)
{
    return Character_HasKeyword(c, keyword);
}

template <typename R, typename F>
R Ask(F f, const CharacterInstance* c, R none)
{
    return f ? f(c) : none;
}

// Both low bits must be set and the whole top byte clear: 0x7 passes, 0x01000003 does not.
bool Live(const CharacterInstance* c) { return (c->stateFlags & 0xFF000003u) == 3u; }
bool Player(const CharacterInstance* c) { return c->playerIndex >= 0; }
// The player's stud multiplier level (0 for a character with no stud record).
uint8_t MultiplierLevel(const CharacterInstance* c)
{
    const PlayerStudRecord* r = Pickups_StudRecordOf(c);
    return r ? r->multiplier : 0;
}
bool Controlled(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool In(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }
uint32_t RowFlags(const CharacterInstance* c) { return ActionType_Get(c->typeBlock.action.id)->flags; }

// Tests height only, and touching counts: boxes from 0 to 2 and from 2 to 4 overlap.
bool OverlapY(const CharacterInstance* a, const CharacterInstance* v)
{
    return v->boxMin[1] <= a->boxMax[1] && a->boxMin[1] <= v->boxMax[1];
}

// Turns at once by writing facingYaw, unlike Character_ComputeActionTarget, which sets the yaw to
// turn to. A locked facing is left alone.
void Face(CharacterInstance* c, const float* from, const float* to)
{
    if (!c->facingLock)
        c->facingYaw = Action_YawTowards(to[0] - from[0], to[2] - from[2]);
}

void PressBit(CharacterInstance* a, bool on)
{
    if (GamePadState* pad = a->typeBlock.control)
        pad->requested = on ? (pad->requested | kPadLastContactLanded) : (pad->requested & ~kPadLastContactLanded);
}

// The pad bit is cleared as well as set, so it tells about the latest contact only. The camera
// jolts just for a player-controlled attacker whose blow struck something.
const float* Finish(CharacterInstance* a, const float* result)
{
    PressBit(a, result != nullptr);
    if (result && Controlled(a))
        GameCam_JoltSmall(nullptr);
    return result;
}

// Ends a blow that does not extend a streak, which includes blows that landed: the result is
// passed on unchanged. The streak is zeroed only in modes 1 and 2; in other modes the count
// survives.
const float* Miss(CharacterInstance* a, const float* result = nullptr)
{
    const uint8_t stage = a->typeBlock.action.mode;
    if (stage == 1 || stage == 2)
        a->typeBlock.action.hitStreak = 0;
    return Finish(a, result);
}

constexpr uint32_t kBlowUpTypeNoMelee = 0x100;
constexpr uint32_t kGizmoLive = kGizmoVisible | kGizmoActive;

// A blow with no victim lands on the attacker's breakable target: its centre,
// or null when there is none to hit. A jump attack keeps the breakable in the
// action's target record, a punch or a combo as the character's target object.
const float* HitBreakable(CharacterInstance* a)
{
    WorldInfo* world = GizmoWorld_CurrentLevel();
    GizmoManager* breakables = BlowUp_ManagerOf(world);
    BlowUp* t = BlowUp_FromRecord(breakables, a->typeBlock.action.targetRecord);
    if (!t)
        t = BlowUp_FromRecord(breakables, a->targetObject);
    // Compared with the full mask, so a breakable that is visible but not active, or the reverse,
    // cannot be hit.
    if (!t || (t->state & kBlowUpBlownUp) || (t->flags & kGizmoLive) != kGizmoLive)
        return nullptr;
    if (Character_IsHoldingItem(a) && (Character_GetAbilityMask(a) & kAbilityNoMelee))
        return nullptr;
    Character_GetTeamSide(a, a->centre, 1);
    if (t->data && (t->data->typeFlags & kBlowUpTypeNoMelee))
        return nullptr;
    // Marked before TakeHit, so the mark is already there while the hit is worked out.
    t->state |= kBlowUpPunched;
    t->TakeHit(world);
    if (RyPadRecord* pad = EnginePad(a)) {
        GamePad_RumbleFrames(pad, 2);
        GamePad_RumbleStrength(pad, 0.25f);
    }
    return t->centre;
}

bool Busy(const CharacterInstance* c)
{
    return Character_IsBusyAction(c) != 0;
}

} // namespace

const float* Character_MeleeContact(CharacterInstance* a, CharacterInstance* v, float, float extraReach)
{
    if (!a)
        return nullptr;
    CharActionBlock& act = a->typeBlock.action;
    // Set before any check, so a blow that misses counts as done too.
    act.flags |= kActionStateHitDone;

    if (!v)
        return Finish(a, HitBreakable(a));
    if (!Live(v) || !OverlapY(a, v))
        return Miss(a);

    // A held-item blow is settled entirely in this branch, so the reach, punch and streak rules
    // further down do not apply to it.
    if (Character_GetAltAbilityMask(a) & kAltHeldItemBlow) {
        if (v->defenceAbilities & kGuardHeldItem) {
            v->lastBlockedAttacker = a;
            Character_StartBlock(v); // against the attacker the guard was given
            return Miss(a);
        }
        const int32_t itemStrength = Combat_HeldItemStrength(a);
        // Against a player the item's strength shrinks to 0 or 1: an item of strength 3 deals 1 to
        // a player and 3 to anyone else.
        const int32_t strength = Player(v) ? (itemStrength ? 1 : 0) : itemStrength;
        Character_TakeHit(a, v, strength, Character_GetTargetFlags(a) | kHitHeldItem, 1);
        return Miss(a, v->position);
    }

    // A held victim takes no damage here. It swaps to a hit animation and turns to the attacker,
    // or leaves the hold when there is no animation to play.
    if (In(v, gFixedActions.hold)) {
        const int32_t anim = Character_PickHitAnim(v);
        if (anim == -1) {
            Character_SetAction(&v->typeBlock.action, -1);
        } else {
            v->typeBlock.action.animation = static_cast<int16_t>(anim);
            Face(v, v->position, a->position);
        }
        Character_RumbleHit(v);
        return Miss(a, v->centre);
    }

    if (Controlled(v) && !(v->flags4548 & kStateNoPlayerClash)) {
        // Two punches cancel out, unless the attacker is a beast. In the jump case below Finish is
        // used instead of Miss, so the attacker's streak is kept.
        if (In(v, gFixedActions.punch) && !Has(a, "beast"))
            return Miss(a);
        if (In(v, gFixedActions.jump) && act.mode == kJumpAirAttack)
            return Finish(a, nullptr);
    }

    if (!(Character_IsHoldingItem(a) || Has(a, "can_punch")) || (Character_GetAbilityMask(a) & kAbilityNoMelee))
        return Miss(a);
    // Out of reach, the punch still sounds, but at the attacker's own centre and not the victim's.
    if (!act.target || !Character_CanReachTarget(a, v, extraReach)) {
        Combat_PlayPunchHit(a, a->centre);
        return Miss(a);
    }

    // The game gives no strength rule of its own: the double-strength extra and super strength decide.
    int32_t strength = Extras_MaskFlags(static_cast<uint32_t>(kExtraDoubleStrength), 0) ? 2 : 1;
    // Replaces the value from the extra, so against a victim that is no player super strength wins
    // even when the extra is on.
    if (!Player(v) && Has(a, "super_strength"))
        strength = -1;
    // Stays null when the victim's action cannot be hit, so the pad bit is cleared, yet the push
    // and the streak below still apply.
    const float* result = nullptr;
    const uint32_t victimRow = RowFlags(v);
    if (!(victimRow & kActionUnhittable)) {
        const uint16_t guard = v->defenceAbilities;
        // No record word holds the stance bits: against a beast the shield stance is never held.
        const bool shielded = (guard & kGuardShield) && !In(v, gFixedActions.deactivated) && !Has(a, "beast");
        if (!Busy(v) && !Character_TestExemptFlag(v) && !shielded) {
            Combat_PlayPunchHit(a, v->centre);
            gPunchSoundPlayed = 1;
            Character_TakeHit(a, v, strength, Character_GetTargetFlags(a) | kHitMelee, 1);
        } else {
            // A guarded blow deals no damage but still counts as contact: both sides rumble and
            // the victim's centre is returned as for a real hit.
            Character_RumbleHit(a);
            Character_RumbleHit(v);
            if (!(victimRow & kActionNoTurnToAttacker))
                Face(v, v->centre, a->centre);
        }
        result = v->centre;
    }

    if (!(v->stateFlags & kCharUnpushable)) {
        // The victim's type's run speed over the attacker's speed factor.
        float speed = v->entry && v->entry->params ? v->entry->params->runSpeed : 0.0f;
        // Only a factor above 1 weakens the push: run speed 3 with factor 1.5 gives 2, while
        // factor 0.5 leaves 3.
        const float factor = a->typeBlock.speedFactor;
        if (factor > 1.0f)
            speed /= factor;
        // Backwards adds half a turn, and the cast wraps it: 0xC000 + 0x8000 becomes 0x4000.
        const uint16_t yaw = static_cast<uint16_t>(a->facingYaw + ((act.flags & kActionStateBackwards) ? 0x8000 : 0));
        // Added to the velocity, so pushes from several blows pile up.
        v->velocity[0] += Angle_Sin16(yaw) * speed;
        v->velocity[2] += Angle_Cos16(yaw) * speed;
    }

    const bool streakRule =
        (gMeleeHeroStreaks && Has(a, "hero")) || (gMeleeVillainStreaks && Has(a, "villain"));
    if (Controlled(a) && !Player(v) && !(v->protectionTimer > 0.0f) &&
        !(v->protectionBits & kProtectionNoStreak) && streakRule) {
        uint8_t& streak = act.hitStreak;
        // The count stops at 255, because wrapping to 0 would lose the streak.
        const bool full = streak == 255;
        if (!full)
            ++streak;
        // A first hit raises the multiplier only if its level is already above 1; from the second
        // hit in a row on, it is raised regardless.
        if (full || streak > 1 || MultiplierLevel(a) > 1)
            Pickups_StepMultiplier(a, 1, kMultiplierCap, kMultiplierTime);
        if (gLongestStreak && streak > *gLongestStreak)
            *gLongestStreak = streak;
        Pickups_ShowMultiplier(a, v);
        // Finish and not Miss, which would zero the streak just counted in modes 1 and 2.
        return Finish(a, result);
    }
    return Miss(a, result);
}

// The aim is the given point, else the action's target, else its breakable. A target that is no
// longer live ends the search without trying the breakable. With a locked facing the yaw is still
// returned as found, but the character does not turn.
ActionTargetYaw Character_ComputeActionTarget(CharacterInstance* c, const float* point)
{
    ActionTargetYaw out;
    if (!c)
        return out;
    const CharActionBlock& act = c->typeBlock.action;
    const float* at = point;
    if (!at && act.target) {
        if (!Live(act.target))
            return out;
        at = act.target->position;
    } else if (!at && act.targetRecord) {
        at = Combat_BreakableCentre(act.targetRecord);
    }
    if (!at)
        return out;
    out.found = 1;
    out.yaw = Action_YawTowards(at[0] - c->position[0], at[2] - c->position[2]);
    if (!c->facingLock)
        c->targetYaw = out.yaw;
    return out;
}

void Character_BeginActionAnim(CharacterInstance* c, const float* point)
{
    if (!c)
        return;
    // Without an animation the action is dropped and no turn is made.
    const int32_t anim = Character_PickHitAnim(c);
    if (anim == -1) {
        Character_SetAction(&c->typeBlock.action, -1);
        return;
    }
    c->typeBlock.action.animation = static_cast<int16_t>(anim);
    // Without a point the character keeps its heading; the action's own target is not used
    // instead.
    if (point)
        Character_ComputeActionTarget(c, point);
}
