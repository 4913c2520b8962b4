/*
 * Measures how far a player, the creature or its opponent is from a locator, as float values for
 * AI script conditions. Each condition first settles on a locator, taking the prepared argument or
 * else the script instance's current one, and then copies out its position. If the locator or the
 * one being measured is missing, the answer is FLT_MAX, except for the creature's height
 * difference, which is then 0.
 */
#include "gameapi/ai/AILocatorConditions.h"

#include "gameapi/ai/AIData.h"

#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cfloat>

namespace {

AIConvexLocator* LocatorOf(AIScriptInstance* instance, uintptr_t prepared)
{
    // A non-zero argument is the address of a locator and wins over the instance's own.
    if (prepared)
        return reinterpret_cast<AIConvexLocator*>(prepared);
    return instance ? static_cast<AIConvexLocator*>(instance->locator) : nullptr;
}

bool Position(AIConvexLocator* locator, float* out)
{
    if (!locator)
        return false;
    // GetPosition fills four floats, while callers of this helper pass room for three, so the read
    // goes through a local array.
    float p[4];
    locator->GetPosition(p);
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    return true;
}

const AICharacter* Character(const AIPlayer* player)
{
    return player ? player->character : nullptr;
}

} // namespace

float AICondition_PlayerToLocator(AISystem* system, AIScriptInstance* instance, AICreature*, const char*,
                                  uintptr_t prepared)
{
    float at[3];
    const AICharacter* player = system ? Character(system->firstPlayer) : nullptr;
    // The player is tested first, and the position is filled in only when the helper returns true.
    if (!player || !Position(LocatorOf(instance, prepared), at))
        return FLT_MAX;
    return RyVecDist(player->position, at, nullptr);
}

float AICondition_NearestPlayerToLocator(AISystem* system, AIScriptInstance* instance, AICreature*, const char*,
                                         uintptr_t prepared)
{
    float at[3];
    if (!system || !Position(LocatorOf(instance, prepared), at))
        return FLT_MAX;
    float best = FLT_MAX;
    // An absent player, or one without a character, is skipped. With neither present the result
    // stays FLT_MAX.
    for (const AIPlayer* p : {system->firstPlayer, system->secondPlayer})
        if (const AICharacter* c = Character(p))
            best = std::min(best, RyVecDist(c->position, at, nullptr));
    return best;
}

float AICondition_OpponentToLocatorXZ(AISystem*, AIScriptInstance* instance, AICreature* creature, const char*,
                                      uintptr_t prepared)
{
    float at[3];
    if (!creature || !creature->opponent || !Position(LocatorOf(instance, prepared), at))
        return FLT_MAX;
    return RyVecXZDist(creature->opponent->position, at, nullptr);
}

float AICondition_OpponentToLocatorY(AISystem*, AIScriptInstance* instance, AICreature* creature, const char*,
                                     uintptr_t prepared)
{
    float at[3];
    if (!creature || !creature->opponent || !Position(LocatorOf(instance, prepared), at))
        return FLT_MAX;
    // Signed: positive when the opponent is higher, so 7 against 2 gives 5.
    return creature->opponent->position[1] - at[1];
}

float AICondition_LocatorRangeXZ(AISystem*, AIScriptInstance* instance, AICreature* creature, const char*,
                                 uintptr_t prepared)
{
    float at[3];
    if (!creature || !Position(LocatorOf(instance, prepared), at))
        return FLT_MAX;
    return RyVecXZDist(creature->position, at, nullptr);
}

float AICondition_LocatorRangeY(AISystem*, AIScriptInstance* instance, AICreature* creature, const char*,
                                uintptr_t prepared)
{
    float at[3];
    if (!creature || !Position(LocatorOf(instance, prepared), at))
        return 0.0f;
    // Also signed, negative when the creature stands below the locator.
    return creature->position[1] - at[1];
}
