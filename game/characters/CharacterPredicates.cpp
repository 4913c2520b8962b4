/*
 * Answers combat and movement questions about a character from its type entry, the flags of its
 * current action, its own state bytes and the builder mode, and applies a few small changes: a
 * launch speed, a returned hit point, the rebound of a loose part. The 0-or-1 questions leave the
 * character as it is. Local helpers that read the action or the player marks do no null check, so
 * the functions calling them test their pointers first. Type values read as 0 when the entry or
 * the record they need is absent.
 */
#include "game/characters/CharacterPredicates.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "game/characters/CharacterServices.h"
#include "game/basics/GameAngles.h"
#include "game/levels/GamePart.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoTechno.h"

#include <cmath>

bool Character_HasKeyword(const CharacterInstance* c, const char* keyword)
{
    return c && CharText_HasFlag(c->entry, keyword);
}

float Character_TypeMinY(const CharacterInstance* c) { return c && c->entry ? c->entry->bottom : 0.0f; }

float Character_AirGravity(const CharacterInstance* c)
{
    return c && c->entry && c->entry->params ? c->entry->params->airGravity : 0.0f;
}

// The player written by the search counts only when the search reports success; otherwise the
// answer is null.
const CharacterInstance* Character_TechnoOperator(const CharacterInstance* c)
{
    CharacterInstance* player = nullptr;
    return GizmoTechno_FindOperator(c, nullptr, &player) ? player : nullptr;
}

namespace {

constexpr uint32_t kActionNoHarm = 0x2000000u;
constexpr uint32_t kActionUseA = 0x4u;
constexpr uint32_t kActionUseB = 0x1000u;
constexpr uint32_t kActionMayFall = 0x8u;
constexpr uint8_t kGuardKnockDown = 0x20;
constexpr uint32_t kStatusFrozen = 0x80000u;

bool Has(const CharacterInstance* c, const char* keyword) { return Character_HasKeyword(c, keyword); }

bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return ActionAsk_HasAnim(c, animation) != 0;
}

// An id without an action row counts as having no flags, so every flag test on it fails. c must
// not be null.
uint32_t ActionFlags(const CharacterInstance* c)
{
    const ActionType* t = ActionType_Get(c->typeBlock.action.id);
    return t ? t->flags : 0;
}

// Holding a player slot and being under player control are separate facts: the index can be set
// while the state flag is clear, and Character_RollDieAir refuses an attacker in that mix.
bool IsPlayer(const CharacterInstance* c) { return c->playerIndex >= 0; }
bool PlayerControlled(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool InBuilderPlay() { return gBuilderMode == 1; }

} // namespace

int32_t Character_TestExemptFlag(const CharacterInstance* c)
{
    // Builder play is tested before null, so while it runs even a null character counts as exempt.
    if (InBuilderPlay())
        return 1;
    if (!c)
        return 0;
    if (ActionFlags(c) & kActionNoHarm)
        return 1;
    return Has(c, "cannot_kill") && !IsPlayer(c) ? 1 : 0;
}

int32_t Character_IsKillWaterExempt(const CharacterInstance* c)
{
    if (InBuilderPlay())
        return 1;
    if (!c)
        return 0;
    return Has(c, "hover_over_mud") && c->waterSurfaceType == 6 ? 1 : 0;
}

uint32_t Character_GetTargetFlags(const CharacterInstance* c)
{
    if (!c)
        return 0;
    // From here on c is the operator when there is one, so the control, action and side bits all
    // describe the player at work and not the object.
    if (const CharacterInstance* op = Character_TechnoOperator(c))
        c = op;
    // The mask keeps bit 16 and the low byte, which must be exactly 1: flags 0x10001 and 0x30001
    // pass, 0x10003 fails.
    const bool controlledPad = c->typeBlock.control && (c->typeBlock.control->flags & 0x100FFu) == 0x10001u;
    const bool takenOverByPlayer = FixedAction_Is(c->typeBlock.action.id, gFixedActions.beenTakenOver) &&
                                   c->typeBlock.controller && PlayerControlled(c->typeBlock.controller);
    uint32_t bits;
    if (PlayerControlled(c) || controlledPad || takenOverByPlayer)
        bits = kTargetPlayerLike | kTargetPlayerOrStance27;
    else
        bits = kTargetNotPlayerLike; // no record word holds the stance bits: stance bit 27 never counts
    // Exactly one side bit is added. Bits 0 and 16 are tested before bit 2, so sideFlags 0x5 gives
    // enemy; with none of the three set the character is friendly.
    if (c->sideFlags & 0x10001u)
        bits |= kTargetEnemy;
    else if (c->sideFlags & 0x4u)
        bits |= kTargetNeutral;
    else
        bits |= kTargetFriendly;
    return bits;
}

// The cases that forbid the throw are ruled out first; the random number is drawn only for a hit
// that may still succeed.
int32_t Character_RollDieAir(uint8_t hit, const CharacterInstance* victim, const CharacterInstance* attacker)
{
    if (!attacker || !victim)
        return 0;
    if (IsPlayer(attacker) && !PlayerControlled(attacker))
        return 0;
    if (!(hit & 0x40) || IsPlayer(victim))
        return 0;
    if (victim->knockDownGuard & kGuardKnockDown)
        return 0;
    const int16_t id = victim->typeBlock.action.id;
    // The frozen status bit counts only while a frozen action id is set: at -1 both tests are
    // skipped.
    if (gFixedActions.frozen != -1 &&
        (id == gFixedActions.frozen || (victim->statusBits2 & kStatusFrozen)))
        return 0;
    if (FixedAction_Is(id, gFixedActions.deactivated) &&
        (victim->typeBlock.action.mode == 3 || victim->typeBlock.action.mode == 4))
        return 0;
    if (FixedAction_Is(id, gFixedActions.specialMoveAttacker) || FixedAction_Is(id, gFixedActions.specialMoveVictim))
        return 0;
    if (!HasAnim(victim, kAnimFall))
        return 0;

    // The attacker's type's "DieAir_PunchChance".
    uint8_t chance = attacker->entry && attacker->entry->params ? attacker->entry->params->dieAirPunchChance : 0;
    // Mode 2 sets floors, not bonuses: a type chance of 40 stays 40 for a controlled attacker
    // (floor 25) but becomes 75 with super_strength. The first match decides, so the highest floor
    // has to be tested first.
    if (gGameConfig.dieAirMode == 2) {
        uint8_t least = 0;
        if (Has(attacker, "super_strength"))
            least = 75;
        else if (PlayerControlled(attacker) || (attacker->knockDownGuard & kGuardKnockDown))
            least = 25;
        else if (IsPlayer(attacker))
            least = 15;
        if (chance < least)
            chance = least;
    }
    // Scales the 16-bit random value to 0..100. Equality wins below, so a chance of 0 still
    // succeeds on a roll of 0.
    const uint8_t r = static_cast<uint8_t>(static_cast<int32_t>(Game_Random() * 1.5259022e-5f * 100.0f));
    return chance >= r ? 1 : 0;
}

int32_t Character_ActionAllowsUse(const CharacterInstance* c)
{
    if (!c || !(ActionFlags(c) & (kActionUseA | kActionUseB)))
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    // The roll refuses use only in sub-state 0, whatever its flags say; the wall shuffle refuses
    // it throughout.
    if (FixedAction_Is(a.id, gFixedActions.landCombatRoll) && a.subState == 0)
        return 0;
    return FixedAction_Is(a.id, gFixedActions.wallShuffle) ? 0 : 1;
}

int32_t Character_IsTurningOrFloating(const CharacterInstance* c)
{
    if (!c)
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    return FixedAction_Is(a.id, gFixedActions.turn) || (FixedAction_Is(a.id, gFixedActions.floatAction) && a.subState == 2)
               ? 1
               : 0;
}

int32_t Character_ActionCanFall(const CharacterInstance* c)
{
    // The flag alone is not enough: without a fall animation on the character the answer is 0.
    return c && (ActionFlags(c) & kActionMayFall) && HasAnim(c, kAnimFall) ? 1 : 0;
}

float Character_JumpToHeight(CharacterInstance* c, float height, int32_t force, const float* referenceHeight)
{
    if (!c)
        return height;
    const float bottom = c->position[1] + Character_TypeMinY(c) * c->scale;
    const float reference = referenceHeight ? *referenceHeight : c->typeBlock.action.height;
    // Rise still missing. With the bottom at 2, reference 0 and height 5 it is 3; at gravity -20
    // the square below is 120 and the speed about 10.95.
    const float rise = height - (bottom - reference);
    if (rise > 0.0f) {
        // From v * v = 2 * g * rise, negated because gravity is stored negative. A zero or
        // positive gravity gives no positive square, so the speed becomes 0 and the root is never
        // taken of a negative number.
        const float square = -2.0f * Character_AirGravity(c) * rise;
        const float speed = square > 0.0f ? std::sqrt(square) : 0.0f;
        if (force || speed > c->velocity[1])
            c->velocity[1] = speed;
    } else if (force) {
        c->velocity[1] = 0.0f;
    }
    return reference + height;
}

void Character_GetGroundPoints(const CharacterInstance* c, float* out, float* second)
{
    if (!c || !out)
        return;
    // The game's centre hook answers 0 and no ground-point locators are named: both points sit under the position.
    out[0] = c->position[0];
    out[1] = c->previousGroundHeight;
    out[2] = c->position[2];
    if (second)
        for (int32_t i = 0; i < 3; ++i)
            second[i] = out[i];
}

void Character_RegenerateHitPoints(CharacterInstance* c)
{
    // Values below 1 are turned away first, so the unsigned cast sees only positive hit points.
    if (!c || c->hitPoints < 1 || static_cast<uint8_t>(c->hitPoints) >= c->maxHitPoints)
        return;
    if (c->regenBlockTimer > 0.0f || c->protectionTimer > 0.0f)
        return;
    // The count only opens the gate: a long frame with several points due still returns one, which
    // keeps the total from passing maxHitPoints.
    if (Rand_RateCount(1.0f, Game_FrameTime) < 1)
        return;
    ++c->hitPoints;
    GameSfx_Play(kSoundHitPointBack, c->centre, 0);
}

void Part_BounceBack(GamePart* part)
{
    if (!part)
        return;
    part->flags |= kPartBouncedBack;
    CharVariation_Randomise(&part->variation);
    // A full circle is 0x10000, and a quarter of the random value is at most 0x3FFF, so the turn
    // lies between 0x6001 and 0xA000, about 135 to 225 degrees. A random value of 0x8000 gives
    // 0x8000, straight back.
    const uint16_t turn = static_cast<uint16_t>(0xA000u - Game_Random() / 4u);
    const float sine = Angle_Sin16(turn), cosine = Angle_Cos16(turn);
    // Both components are copied first because velocity[0] is overwritten before velocity[2] is
    // worked out from the old pair.
    const float x = part->velocity[0], z = part->velocity[2];
    // Yaw a carries the forward axis (0, 0, 1) to (sin a, 0, cos a).
    part->velocity[0] = (x * cosine + z * sine) * 0.25f;
    part->velocity[2] = (z * cosine - x * sine) * 0.25f;
    // The part leaves upwards whether it was rising or falling, at its full vertical speed; only
    // the horizontal part is quartered.
    part->velocity[1] = std::fabs(part->velocity[1]);
    part->bounce = 0;
}
