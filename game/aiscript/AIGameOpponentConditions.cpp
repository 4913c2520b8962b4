// Conditions on the creature's opponent: the character its AI record
// targets, and for some rows the character's attack target without one.

#include "game/aiscript/AIGameConditions.h"

#include "game/aiscript/AIGameServices.h"
#include "game/chartypes/CharList.h"

#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdlib>

namespace {

// Each row here answers one script question about two characters: the creature's own, from
// AIGame_CreatureCharacter, and its opponent, which Opponent reads from the AI record. A few rows
// use the attack target held by the creature's character, either as a fallback or as their only
// subject. The rows change no state, so they can be asked in any order. Yes/no rows go through
// AIGame_Truth, while the others return a distance, an angle or a cosine. When a character is
// missing, most range rows return kNoDistance and the rest generally return 0.
constexpr float kNoDistance = kAIGameNoDistance;

CharacterInstance* Opponent(AICreature* creature)
{
    return creature ? AIGame_CreatureCharacter(creature->opponent) : nullptr;
}

} // namespace

// Height difference only, without sign: heights of 2 and 5.5 give 3.5 whichever character is
// higher. There is no fallback to the attack target here, unlike AICond_OpponentRangeXZ.
float AICond_OpponentRangeY(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* other = Opponent(creature);
    if (!self || !other)
        return kNoDistance;
    return std::fabs(other->position[1] - self->position[1]);
}

float AICond_OpponentRangeXZ(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    if (!self)
        return kNoDistance;
    // self must be checked before this point, because the fallback reads its attack target. The AI
    // record's opponent wins when both exist.
    const CharacterInstance* other = Opponent(creature);
    if (!other)
        other = self->ai.target;
    if (!other)
        return kNoDistance;
    float dx = other->position[0] - self->position[0];
    float dz = other->position[2] - self->position[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Compares the two headings, not the direction to the opponent, so characters facing the same way
// give 0 wherever they stand. The result is in 16-bit yaw units, where 65536 is a full turn and
// 16384 a quarter. A missing character also gives 0.
float AICond_OpponentYAngleDiff(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* other = Opponent(creature);
    if (!self || !other)
        return 0.0f;
    return float(std::abs(RyAngleDelta16(self->yaw, other->yaw)));
}

namespace {

// The casts only silence unused-argument warnings; a row may still read setup or system after
// them.
#define OPP_ARGS (void)system, (void)instance, (void)word, (void)setup

constexpr int32_t kActMagicPush = 26;
constexpr int32_t kActSpecialMoveVictim = 47;

// Accepts a null self, so callers can fetch both characters first and test them together. The
// result is null when there is neither an opponent nor an attack target.
CharacterInstance* OpponentOrTarget(AICreature* creature, const CharacterInstance* self)
{
    CharacterInstance* other = Opponent(creature);
    return other ? other : self ? self->ai.target : nullptr;
}

} // namespace

// The opponent counts as advancing when it has speed and its facing points roughly at self. Speed
// is only a gate; the direction comes from facing, not from the movement itself.
float AICond_OpponentAdvancing(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* o = Opponent(creature);
    if (!self || !o || !(o->speed > 0.0f))
        return 0.0f;
    // The vector runs from the opponent to self. Reversing it would flip the sign of the dot
    // product and report opponents that face away.
    float d[3] = {self->position[0] - o->position[0], self->position[1] - o->position[1],
                  self->position[2] - o->position[2]};
    float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float hl = std::sqrt(o->facing[0] * o->facing[0] + o->facing[1] * o->facing[1] + o->facing[2] * o->facing[2]);
    // Two characters at the same point, or a zero facing vector, would otherwise divide by zero
    // below.
    if (dl <= 0.0f || hl <= 0.0f)
        return 0.0f;
    float dot = (d[0] * o->facing[0] + d[1] * o->facing[1] + d[2] * o->facing[2]) / (dl * hl);
    // dot is the cosine of the angle between facing and direction, so 0.2 admits about 78 degrees
    // to either side. Facing straight at self gives 1 and passes; facing squarely sideways gives 0
    // and fails.
    return AIGame_Truth(dot > 0.2f);
}
float AICond_CollidingWithOpponent(RY_AICOND_ARGS)
{
    OPP_ARGS;
    return AIGame_Truth(AIGame_Touches(AIGame_CreatureCharacter(creature), Opponent(creature)));
}
float AICond_OpponentIsA(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* o = Opponent(creature);
    // setup carries the wanted type id. A negative one is refused first, so it cannot match a
    // character whose typeId holds the same negative value.
    return AIGame_Truth(o && intptr_t(setup) >= 0 && o->typeId == intptr_t(setup));
}
float AICond_OpponentOpposesMe(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* o = Opponent(creature);
    // Reads the opponent's attack target, not the opponent in its AI record, so the two sides of
    // this test use different fields.
    return AIGame_Truth(self && o && o->ai.target == self);
}
float AICond_OpponentIsPlayer1(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* o = Opponent(creature);
    // Testing o first keeps a missing opponent from equalling a missing first player.
    return AIGame_Truth(o && o == AIGame_Player1());
}
float AICond_OpponentIsPlayer2(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* o = Opponent(creature);
    return AIGame_Truth(o && AIGame_Player2() && o == AIGame_Player2());
}
float AICond_OpponentIsAThreat(RY_AICOND_ARGS)
{
    OPP_ARGS;
    if (!Opponent(creature))
        return 0.0f;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    // The mask keeps bit 16 and the low byte, and the low byte must be exactly 1. 0x10301 passes
    // because bits 8 to 15 are ignored; 0x10003 fails. Otherwise the creature's own threat flag
    // decides.
    if (self && (self->attackState & 0x100FFu) == 0x10001u)
        return 1.0f;
    return AIGame_Truth(creature->flags & kAICreatureThreat);
}
float AICond_OpponentJustPickedUpWeapon(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* o = Opponent(creature);
    return AIGame_Truth(o && o->weaponPickupTimer > 0.0f);
}
float AICond_OpponentContext(RY_AICOND_ARGS)
{
    OPP_ARGS;
    // The range test comes before the cast, so a wide value is refused instead of being cut down
    // to an id that looks valid.
    return AIGame_Truth(setup < kAIGameActionIds && AIGame_InAction(Opponent(creature), int32_t(setup)));
}
float AICond_OpponentInLayer(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* o = Opponent(creature);
    return AIGame_Truth(o && uintptr_t(o->surface) == setup);
}
// Signed difference along a shared sock: 30 for the opponent and 12 for self gives 18, and the
// reverse gives -18. Index 255 is refused even when both hold it. A result of 0 can mean level
// positions or no comparison.
float AICond_SockDistanceToOpponent(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* o = Opponent(creature);
    if (!self || !o || self->sockIndex == 255 || self->sockIndex != o->sockIndex)
        return 0.0f;
    return o->sockDistance - self->sockDistance;
}
float AICond_GotOpponentLOS(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    if (!self)
        return 0.0f;
    // During the kActMagicPush action the sight test follows that action's own target, and the
    // opponent is not consulted.
    const CharacterInstance* target =
        AIGame_InAction(self, kActMagicPush) ? self->typeBlock.action.target : Opponent(creature);
    return AIGame_Truth(Character_Sees(self, target));
}
// Measures from the first player to the opponent. The creature's character must exist, but its
// position plays no part.
float AICond_OpponentToPlayerRange(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* o = Opponent(creature);
    const CharacterInstance* p = AIGame_Player1();
    if (!self || !o || !system || !p)
        return kNoDistance;
    return AIGame_Distance(p->position, o->position);
}
float AICond_OpponentPathPosRange(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* o = Opponent(creature);
    if (!self || !o)
        return kNoDistance;
    // The opponent's path record: where its AI steers to.
    return AIGame_Distance(self->position, o->ai.aiTarget);
}
// Gap between the two outlines on the ground plane. Centres 5 apart with radii 1 and 1.5 give 2.5;
// at 2 apart the result is -0.5, so overlapping characters read as negative.
float AICond_OpponentRangeXZMinusRadiuses(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* other = OpponentOrTarget(creature, self);
    if (!self || !other)
        return kNoDistance;
    return AIGame_DistanceXZ(self->position, other->position) - self->scaledRadius - other->scaledRadius;
}
float AICond_ShouldAttackOpponent(RY_AICOND_ARGS)
{
    OPP_ARGS;
    (void)creature;
    return 0.0f;
}
float AICond_OpponentInSpecialMove(RY_AICOND_ARGS)
{
    OPP_ARGS;
    return AIGame_Truth(AIGame_InAction(Opponent(creature), kActSpecialMoveVictim));
}
// Returns the cosine of the angle between self's heading and the opponent, not the angle: 1
// straight ahead, 0 at the side, -1 behind. Height is ignored.
float AICond_OpponentAngle(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* o = Opponent(creature);
    if (!self || !o)
        return 0.0f;
    // Forward is +z turned by the yaw.
    double yaw = double(self->yaw) * 6.283185307179586 / 65536.0;
    // A yaw of 16384 is a quarter turn and gives fx 1, fz 0, so an opponent toward +x is then
    // straight ahead.
    float fx = float(std::sin(yaw)), fz = float(std::cos(yaw));
    float dx = o->centre[0] - self->centre[0], dz = o->centre[2] - self->centre[2];
    float length = std::sqrt(dx * dx + dz * dz);
    // Centres directly above one another have no horizontal direction, so they give 0, as a
    // missing character does.
    return length > 0.0f ? (fx * dx + fz * dz) / length : 0.0f;
}
float AICond_OpponentIsAVehicle(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* o = Opponent(creature);
    const CharListEntry* e = o ? CharList_Entry(o->typeId) : nullptr;
    // The answer belongs to the character type: it comes from a bit in the type's list entry, not
    // from the instance.
    return AIGame_Truth(e && (e->kindFlags & 0x2000u));
}
// Asks about the character's attack target and never looks at the AI record's opponent.
float AICond_MyTurnToAttack(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    return AIGame_Truth(self && self->ai.target && AttackOrder_IsMyTurn(self, self->ai.target));
}
// Needs one of the two possible subjects, and returns 0 rather than kNoDistance when there is
// none.
float AICond_OpponentToStoredPosRange(RY_AICOND_ARGS)
{
    OPP_ARGS;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* other = OpponentOrTarget(creature, self);
    if (!self || !other)
        return 0.0f;
    return AIGame_Distance(other->position, self->storedPosition);
}
