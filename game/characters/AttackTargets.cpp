/*
 * Chooses what a character's attack goes at. Character_AcquireAttackTarget clears the old choice,
 * then tries its sources in a fixed order: the stick's search, the remembered target, and after
 * those breakable objects or, for a player, a full search ending in the cone. Both character
 * searches walk the list until it gives null, drop candidates rule by rule and keep the nearest.
 * Squared distances go out through globals that a later search overwrites, so read them straight
 * after the call.
 */
#include "game/characters/AttackTargets.h"
#include "game/actions/ActionYaw.h"

#include "game/actions/Combo.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/BoltSupport.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/chartypes/CharDefAnims.h"

using bolt::Ask;

// 1e8 means nothing was found. Character_AcquireAttackTarget also stores the distance of a
// remembered target, an object or a cone target here, so its caller reads one place whatever the
// source.
float gAttackTargetDistSq = 1e8f;

// Set only when kind 1 took a target behind thanks to the punch_behind animation; a later combo
// hit that ignores facing leaves it 0.
uint32_t gAttackTargetBehind = 0;

float gConeTargetDistSq = 1e8f;

AttackTargetSwitches gAttackTargetSwitches;

namespace {

// In Combo the action block's sub-state is the action state, byte1 the phase
// (item-combo hits so far), `remaining` the action timer and `value` the
// latest time a press still queues.
CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }

uint32_t& Marks2(CharacterInstance* c) { return c->actionMarks2; }

} // namespace

int32_t Character_IsObjectAttacker(const CharacterInstance* c)
{
    // Mode 5 needs its own test because 5 does not contain bit 0x20. Null gives 0.
    return c && ((c->attackMode & 0x20) != 0 || c->attackMode == 5) ? 1 : 0;
}

uint8_t Character_AcquireAttackTarget(CharacterInstance* c, int32_t turnToStick, int32_t searchMode, float range)
{
    if (!c)
        return 0;
    const CharacterInstance* cc = c;
    CharActionBlock& a = Action(c);
    // Cleared before any search, so a call that finds nothing leaves no target from an earlier
    // attack.
    a.target = nullptr;
    c->targetObject = nullptr;
    c->targetWord3 = 0;
    const bool player = bolt::PlayerControlled(c) != 0;
    const bool stick = Combo_StickPushed(cc) != 0;
    uint8_t result = 0;
    bool firstSearch = false;
    if (player && searchMode == 0 && stick) {
        // Remembers that the character search has already run. If it fails and no remembered
        // target steps in, the last branch is skipped, so neither objects nor the cone are tried
        // on this path.
        firstSearch = true;
        if ((a.target = Character_FindAttackTarget(c, range, 0.0f, 0, 1, 0)))
            return 1;
    }
    if (!gAttackTargetSwitches.noTargeting && c->rememberedTarget && c->rememberedDistSq < range) {
        a.target = c->rememberedTarget;
        gAttackTargetDistSq = c->rememberedDistSq;
        result = 1;
    } else if (!player) {
        float d = 1e8f;
        // A character no player controls runs no character search here: it gets a remembered
        // target or, as an object attacker, an object.
        if (Character_IsObjectAttacker(cc) && (c->targetObject = Combo_FindObject(c, range, &d))) {
            gAttackTargetDistSq = d;
            result = 4;
        }
    } else if (!firstSearch) {
        if ((a.target = Character_FindAttackTarget(c, range, 0.0f, 0, 1, 0))) {
            result = 1;
        } else {
            float d = 1e8f;
            if ((c->targetObject = Combo_FindObject(c, range, &d))) {
                gAttackTargetDistSq = d;
                result = 4;
            } else if ((a.target = Character_FindNearestInCone(c, range, 8192))) {
                gAttackTargetDistSq = gConeTargetDistSq;
                result = 2;
            }
        }
    }
    // Only a character target holds the yaw; with an object found, a.target is still null and the
    // turn to the stick goes ahead.
    if (turnToStick && !a.target && stick && (Marks2(c) & kMarkTurnToStick) && !Combo_YawLocked(cc))
        c->targetYaw = Combo_StickYaw(cc);
    return result;
}

namespace {

// Squared horizontal distance and the facing test of a candidate.
struct Candidate {
    // Height counts too, so a candidate far above or below is out of range even when close on the
    // ground.
    float distSq;
    bool behind;
};

Candidate Measure(const CharacterInstance* c, const CharacterInstance* o, uint16_t facing)
{
    const float dx = o->position[0] - c->position[0];
    const float dy = o->position[1] - c->position[1];
    const float dz = o->position[2] - c->position[2];
    // Yaw 0 looks along +z. With facing 0, a candidate at (1, 0, -1) gives a dot of -1 and is
    // behind; one exactly to the side gives 0 and counts as in front.
    const float dot = dx * Angle_Sin16(facing) + dz * Angle_Cos16(facing);
    return {dx * dx + dy * dy + dz * dz, dot < 0.0f};
}

// What neither search ever takes: a character its action shields (table flag
// 0x8000), or one being eaten, taken over or getting in.
bool ActionShields(const CharacterInstance* o)
{
    const int16_t id = o->typeBlock.action.id;
    return (ActionType_Get(id)->flags & 0x8000u) || FixedAction_Is(id, gFixedActions.eaten) ||
           FixedAction_Is(id, gFixedActions.beenTakenOver) || FixedAction_Is(id, gFixedActions.getIn);
}

bool VehicleType(const CharacterInstance* o)
{
    // A character with no entry or no params counts as no vehicle.
    return o->entry && o->entry->params && (o->entry->params->traits & kTypeVehicle);
}

// A vehicle type is no target while the game's vehicle-target switch is off.
bool VehicleShielded(const CharacterInstance* o) { return !gAttackTargetSwitches.vehicleTargets && VehicleType(o); }

// What no attack takes: a jump's states 3 and 4, the lunge and slam landings,
// the zip line and the grapples; a kind other than 0 also leaves the dying,
// and the stunned for a computer searcher or, at phase 0, for kind 3.
bool ActionBusy(const CharacterInstance* c, const CharacterInstance* o, int32_t kind)
{
    const CharActionBlock& a = o->typeBlock.action;
    if ((a.id == kActionJump && (a.subState == 3 || a.subState == 4)) || a.id == kActionZipUp ||
        FixedAction_Is(a.id, gFixedActions.landLunge) || FixedAction_Is(a.id, gFixedActions.landSlam) ||
        FixedAction_Is(a.id, gFixedActions.grapple) || FixedAction_Is(a.id, gFixedActions.grappleCatch))
        return true;
    if (kind == 0)
        return false;
    if (a.id == kActionStunned && ((kind == 3 && a.subState == 0) || !bolt::PlayerControlled(c)))
        return true;
    return a.id == kActionDieAir || a.id == kActionDieTargeted;
}

// Both bits are compared together, so two characters with neither bit set are on one team as well.
constexpr uint32_t kSideTeamBits = kCharSideBaddie | kCharSideNeutral;

constexpr uint32_t kSideAnyTeam = 1u << 16; // fights its own team too

// A computer searcher leaves its own team alone unless either fights anyone.
bool SameTeam(const CharacterInstance* c, const CharacterInstance* o)
{
    return !((c->sideFlags | o->sideFlags) & kSideAnyTeam) && !bolt::PlayerControlled(c) &&
           (c->sideFlags & kSideTeamBits) == (o->sideFlags & kSideTeamBits);
}

} // namespace

// Side filter 1 drops characters in a player slot unless they are baddies, 2 takes only those in a
// player slot, and other values set no side rule. At equal distances the one listed first is kept.
CharacterInstance* Character_FindAttackTarget(CharacterInstance* c, float range, float gap, int32_t kind,
                                              int32_t sideFilter, uint32_t flags)
{
    if (!c || gAttackTargetSwitches.noTargeting)
        return nullptr;
    if (kind != 0)
        flags |= 1u;
    const CharacterInstance* cc = c;
    const bool stick = Combo_StickPushed(cc) != 0;
    // A pushed stick replaces the target yaw, so in front means where the player points, not where
    // the character looks.
    const uint16_t facing = stick ? Combo_StickYaw(cc) : c->targetYaw;
    gAttackTargetBehind = 0;
    float bestSq = 1e8f;
    bool bestBehind = false;
    CharacterInstance* best = nullptr;
    const bool laterComboHit = Action(c).id == kActionCombo && c->comboHit > 0;
    const bool holdsLock = c->holdsLockOn != 0;
    // A computer searcher locked on a character looks at that one alone.
    CharacterInstance* const onlyLocked = holdsLock && !bolt::PlayerControlled(c) ? c->lockOnTarget : nullptr;
    const bool stickCone = gAttackTargetSwitches.stickCone && sideFilter == 2 && c->playerIndex >= 0 && kind == 1 && stick;
    for (int32_t i = 0;; ++i) {
        CharacterInstance* o = ActionAsk_Character(i);
        if (!o)
            break;
        if (onlyLocked && o != onlyLocked)
            continue;
        // Drops one whose box starts above the searcher's head, such as a bottom at 2.5 over a top
        // at 2.0. There is no matching test for one below.
        if (o == c || !bolt::Present(o) || o->boxMin[1] > c->boxMax[1] || ActionShields(o))
            continue;
        if (ActionBusy(cc, o, kind) || VehicleShielded(o) || SameTeam(cc, o))
            continue;
        const bool candidateSlot = o->playerIndex >= 0;
        const bool sided = (o->sideFlags & kCharSideBaddie) != 0;
        if ((sideFilter == 1 && candidateSlot && !sided) || (sideFilter == 2 && !candidateSlot))
            continue;
        if (kind == 0 && !(flags & 1u) && holdsLock && !sided)
            continue;
        const Candidate m = Measure(c, o, facing);
        if (m.distSq >= range * range)
            continue;
        // Runs before the facing rule, since a kind 1 search with punch_behind would otherwise
        // accept one behind the stick. It keeps the whole half plane on the stick's side.
        if (stickCone) {
            const float dx = o->position[0] - c->position[0], dz = o->position[2] - c->position[2];
            const uint16_t yaw = Combo_StickYaw(cc);
            if (dx * Angle_Sin16(yaw) + dz * Angle_Cos16(yaw) < 0.0f)
                continue;
        }
        bool behind = false;
        // Kind 3 ignores facing, and so does kind 1 on a later combo hit, unless the stick cone is
        // on.
        if (kind != 3 && !(kind == 1 && laterComboHit && !stickCone) && m.behind) {
            if (kind != 1 || !CharDef_HasAnim(cc->record, kAnimPunchBehind)) // "punch_behind"
                continue;
            behind = true;
        }
        if (gap > 0.0f) {
            // The gap is measured between bodies, not centres: radii of 0.5 each and a gap of 1
            // take centres less than 2 apart. A gap of 0 turns the rule off.
            const float reach = Combo_Radius(cc) + Combo_Radius(static_cast<const CharacterInstance*>(o)) + gap;
            if (m.distSq >= reach * reach)
                continue;
        }
        // Between two stunned idle characters the first listed stays, even if the second is
        // nearer. One that is not stunned can still replace it by distance.
        if (best && Combo_StunnedIdle(static_cast<const CharacterInstance*>(o)) &&
            Combo_StunnedIdle(static_cast<const CharacterInstance*>(best)))
            continue;
        if (m.distSq < bestSq) {
            bestSq = m.distSq;
            best = o;
            bestBehind = behind;
        }
    }
    gAttackTargetDistSq = bestSq;
    gAttackTargetBehind = bestBehind ? 1u : 0u;
    return best;
}

// Looser than the attack search in that it reads neither the no-targeting switch nor the height
// and busy rules, but stricter on sides and vehicles: baddies and vehicle types are left whatever
// the switches say. A half angle of 0 lifts the cone.
CharacterInstance* Character_FindNearestInCone(CharacterInstance* c, float range, uint16_t halfAngle)
{
    gConeTargetDistSq = 1e8f;
    if (!c)
        return nullptr;
    const CharacterInstance* cc = c;
    const bool stick = Combo_StickPushed(cc) != 0;
    const uint16_t stickYaw = Combo_StickYaw(cc);
    CharacterInstance* best = nullptr;
    for (int32_t i = 0;; ++i) {
        CharacterInstance* o = ActionAsk_Character(i);
        if (!o)
            break;
        if (o == c || !bolt::Present(o) || (o->sideFlags & kCharSideBaddie) || ActionShields(o) || VehicleType(o))
            continue;
        const float dx = o->position[0] - c->position[0];
        const float dz = o->position[2] - c->position[2];
        const float dy = o->position[1] - c->position[1];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // The global is also the running best, so it must start at 1e8 and move with each new
        // best.
        if (d2 >= range * range || d2 >= gConeTargetDistSq)
            continue;
        if (stick && dx * Angle_Sin16(stickYaw) + dz * Angle_Cos16(stickYaw) < 0.0f)
            continue;
        if (halfAngle) {
            // The difference wraps to 16 bits and is then read as signed, giving the shorter turn:
            // yaw 100 against 65436 comes out as 200, not -65336.
            const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(Action_YawTowards(dx, dz) - c->targetYaw));
            if (diff > halfAngle || diff < -static_cast<int32_t>(halfAngle))
                continue;
        }
        gConeTargetDistSq = d2;
        best = o;
    }
    return best;
}
