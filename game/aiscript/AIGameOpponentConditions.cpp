// Conditions on the creature's opponent: the character its AI record
// targets, and for some rows the character's attack target without one.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "gameapi/ai/AISystem.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr float kNoDistance = 1000000000.0f;

CharacterInstance* Opponent(AICreature* creature)
{
    return creature ? AIGame_CreatureCharacter(creature->opponent) : nullptr;
}

} // namespace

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
    const CharacterInstance* other = Opponent(creature);
    if (!other)
        other = self->ai.target;
    if (!other)
        return kNoDistance;
    float dx = other->position[0] - self->position[0];
    float dz = other->position[2] - self->position[2];
    return std::sqrt(dx * dx + dz * dz);
}

float AICond_OpponentYAngleDiff(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    const CharacterInstance* self = AIGame_CreatureCharacter(creature);
    const CharacterInstance* other = Opponent(creature);
    if (!self || !other)
        return 0.0f;
    return float(std::abs(RyAngleDelta16(self->yaw, other->yaw)));
}
