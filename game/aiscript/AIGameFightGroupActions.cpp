// The fight-group rows: they read their words and call the level's
// spawn-group services; they keep no state and always finish.

#include "game/aiscript/AIGameFightGroups.h"

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

AIGameSpawnGroupServices gAIGameSpawnGroups;

namespace {

const AIGameSpawnGroupServices& S() { return gAIGameSpawnGroups; }
bool Ready(int32_t first) { return first && S().exists && S().exists(); }

// Own, or the "character=" one; an unknown name gives none, a later word may set it again.
CharacterInstance* Target(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    return AIGame_LastNamedOrOwn(system, creature, words, count);
}

int32_t KillMode(char** words, int32_t count)
{
    int32_t mode = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (Whole(words[i], "KillAll"))
            mode = 1;
        else if (Whole(words[i], "KillAllWithParts"))
            mode = 2;
    }
    return mode;
}

const char* GroupName(char** words, int32_t count) { return AIGame_FindKeyValue(words, count, "GroupName="); }

} // namespace

int32_t AIAct_CreateFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first) || count == 0 || !S().parseWord)
        return 1;
    SpawnGroup* group = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        group = S().parseWord(group, words[i], 3);
        if (!group)
            return 1;
    }
    if (S().finish)
        S().finish(group);
    return 1;
}

int32_t AIAct_DestroyFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const char* name = GroupName(words, count);
    if (Ready(first) && name && S().destroy)
        S().destroy(name, KillMode(words, count));
    return 1;
}

int32_t AIAct_DestroyAllLevelFightGroups(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (Ready(first) && S().destroyLevel)
        S().destroyLevel(KillMode(words, count));
    return 1;
}

int32_t AIAct_ActivateFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const char* name = GroupName(words, count);
    if (!Ready(first) || !name || !S().findByName || !S().setActive)
        return 1;
    SpawnGroup* group = S().findByName(name);
    if (!group)
        return 1;
    int32_t active = 1;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "FALSE"))
            active = 0;
    S().setActive(group, active);
    return 1;
}

int32_t AIAct_SetFightGroupExitLocator(RY_AIACT_ARGS)
{
    (void)instance;
    if (!Ready(first))
        return 1;
    CharacterInstance* target = Target(system, creature, words, count);
    const char* name = GroupName(words, count);
    SpawnGroup* group = nullptr;
    if (name)
        group = S().findByName ? S().findByName(name) : nullptr;
    else if (target && S().findBySet)
        group = S().findBySet(target->ai.spawnGroup);
    if (target && group && S().nextExitLocator)
        target->exitLocator = S().nextExitLocator(group);
    return 1;
}

int32_t AIAct_ChangeFightGroupParam(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first) || !S().parseWord)
        return 1;
    SpawnGroup* group = nullptr;
    for (int32_t i = 0; i < count; ++i)
        group = S().parseWord(group, words[i], 0);
    if (group && S().finish)
        S().finish(group);
    return 1;
}

int32_t AIAct_SetFightGroupStartSet(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!Ready(first) || count == 0)
        return 1;
    const uint8_t n = uint8_t(AIGame_ToInt(AIScript_WordValue(instance, words[count - 1])));
    if (n && S().setNextSet)
        S().setNextSet(n - 1);
    return 1;
}

int32_t AIAct_MergeFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const char* into = AIGame_FindKeyValue(words, count, "Into=");
    const char* from = GroupName(words, count);
    if (!Ready(first) || !into || !from || !S().findByName || !S().merge)
        return 1;
    SpawnGroup* a = S().findByName(into);
    SpawnGroup* b = S().findByName(from);
    if (a && b)
        S().merge(a, b);
    return 1;
}

int32_t AIAct_SetFightGroupOpponentTeams(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first) || !S().setOpponentTeams)
        return 1;
    SpawnGroup* found[2] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < 2; ++i)
        if (const char* name = After(words[i], "GroupName="))
            if (SpawnGroup* g = S().findByName ? S().findByName(name) : nullptr)
                found[n++] = g;
    if (n == 2)
        S().setOpponentTeams(found[0], found[1]);
    else
        S().setOpponentTeams(nullptr, nullptr);
    return 1;
}

int32_t AIAct_AddFightGroupOpponent(RY_AIACT_ARGS)
{
    (void)instance;
    if (!Ready(first))
        return 1;
    CharacterInstance* target = Target(system, creature, words, count);
    SpawnGroup* group = target && S().findBySet ? S().findBySet(target->ai.spawnGroup) : nullptr;
    if (group && S().addOpponent)
        S().addOpponent(group, target);
    return 1;
}

int32_t AIAct_RemoveFightGroupOpponent(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = Ready(first) ? Target(system, creature, words, count) : nullptr;
    if (target && S().removeOpponent)
        S().removeOpponent(target);
    return 1;
}

int32_t AIAct_AddToFightGroupCue(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = Ready(first) ? Target(system, creature, words, count) : nullptr;
    if (target && S().cueAdd)
        S().cueAdd(target);
    return 1;
}

int32_t AIAct_RemoveFromFightGroupCue(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = Ready(first) ? Target(system, creature, words, count) : nullptr;
    if (target && S().cueRemove)
        S().cueRemove(target);
    return 1;
}

int32_t AIAct_SetFightGroupPauseTimer(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first) || !S().pauseTimer)
        return 1;
    float value = 0.0f;
    for (int32_t i = 0; i < count; ++i)
        value = AIScript_WordValue(nullptr, words[i]);
    if (value >= 0.0f)
        *S().pauseTimer = value;
    return 1;
}
