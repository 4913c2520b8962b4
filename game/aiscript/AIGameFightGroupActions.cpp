// The fight-group rows: they read their words and call the level's fight-group
// manager; they keep no state and always finish.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/levels/FightGroups.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

using namespace aigame;

namespace {

// Without the level's manager the rows do nothing.
bool Ready(int32_t first) { return first && gFightGroupManager; }
// Can be null, so each row tests Ready before it passes this on or reads through it.
FightGroupManager* M() { return gFightGroupManager; }

// Own, or the "character=" one; an unknown name gives none, a later word may set it again.
CharacterInstance* Target(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    // The result can be null, and every row that uses it tests for that before touching the
    // character.
    return AIGame_LastNamedOrOwn(system, creature, words, count);
}

// Tells the manager what to do with the members of a group being destroyed: 0 when neither word is
// given, 1 or 2 otherwise. If both words appear, the later one wins.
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

// Null means the word is missing. Most rows then do nothing, but the exit locator row falls back
// on the character's own group.
const char* GroupName(char** words, int32_t count) { return AIGame_FindKeyValue(words, count, "GroupName="); }

} // namespace

// Builds a group word by word. Each command receives the group returned by the one before,
// starting from null, so the order of the words matters.
int32_t AIAct_CreateFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first) || count == 0)
        return 1;
    FightGroup* group = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        group = FightGroup_Command(M(), group, words[i], 3);
        // One word that yields no group ends the row, and FightGroup_FinishDefinition isn't called
        // for what was built so far.
        if (!group)
            return 1;
    }
    FightGroup_FinishDefinition(group);
    return 1;
}

// The name must be present; the kill mode is optional and falls back to 0.
int32_t AIAct_DestroyFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const char* name = GroupName(words, count);
    if (Ready(first) && name)
        FightGroupManager_Destroy(M(), name, KillMode(words, count));
    return 1;
}

// Needs no group name, so the kill words are the only ones it looks at.
int32_t AIAct_DestroyAllLevelFightGroups(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (Ready(first))
        FightGroupManager_DestroyAll(M(), KillMode(words, count));
    return 1;
}

int32_t AIAct_ActivateFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const char* name = GroupName(words, count);
    if (!Ready(first) || !name)
        return 1;
    FightGroup* group = FightGroup_FindByName(M(), name);
    if (!group)
        return 1;
    // Activating is the default. A "FALSE" anywhere among the words deactivates the group instead.
    int32_t active = 1;
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], "FALSE"))
            active = 0;
    FightGroup_SetActive(group, active != 0);
    return 1;
}

int32_t AIAct_SetFightGroupExitLocator(RY_AIACT_ARGS)
{
    (void)instance;
    if (!Ready(first))
        return 1;
    CharacterInstance* target = Target(system, creature, words, count);
    const char* name = GroupName(words, count);
    FightGroup* group = nullptr;
    // A given name is final: if it finds no group, the character's own group isn't tried and its
    // exitLocator stays as it was.
    if (name)
        group = FightGroup_FindByName(M(), name);
    else if (target)
        group = FightGroup_FindByNumber(M(), target->ai.spawnGroup);
    if (target && group)
        target->exitLocator = FightGroup_NextExitLocator(group);
    return 1;
}

// Changes a group through the same word commands as creation, but with 0 as the last argument.
int32_t AIAct_ChangeFightGroupParam(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first))
        return 1;
    FightGroup* group = nullptr;
    // A null result doesn't stop the loop here. It is passed on to the next word, so only the
    // group left after the last word is finished.
    for (int32_t i = 0; i < count; ++i)
        group = FightGroup_Command(M(), group, words[i], 0);
    if (group)
        FightGroup_FinishDefinition(group);
    return 1;
}

int32_t AIAct_SetFightGroupStartSet(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!Ready(first) || count == 0)
        return 1;
    // Only the last word counts. The value is cut to eight bits, so 256 becomes 0 and is ignored,
    // while 257 becomes 1.
    const uint8_t n = uint8_t(AIGame_ToInt(AIScript_WordValue(instance, words[count - 1])));
    // Scripts count from one and the manager from zero: 3 is sent as 2. Zero is left out because
    // it would be sent as -1.
    if (n)
        FightGroupManager_SetStartNumber(M(), n - 1);
    return 1;
}

// The "Into" group is passed first and the "GroupName" group second, so swapping them would
// reverse the merge. Both must exist or nothing happens.
int32_t AIAct_MergeFightGroup(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    const char* into = AIGame_FindKeyValue(words, count, "Into=");
    const char* from = GroupName(words, count);
    if (!Ready(first) || !into || !from)
        return 1;
    FightGroup* a = FightGroup_FindByName(M(), into);
    FightGroup* b = FightGroup_FindByName(M(), from);
    if (a && b)
        FightGroup_Merge(a, b);
    return 1;
}

// Pairs the first two groups that can be found, in word order. Names that find no group are
// skipped and take up no place.
int32_t AIAct_SetFightGroupOpponentTeams(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first))
        return 1;
    FightGroup* found[2] = {};
    int32_t n = 0;
    // Stopping at two also keeps the index inside the array.
    for (int32_t i = 0; i < count && n < 2; ++i)
        if (const char* name = After(words[i], "GroupName="))
            if (FightGroup* g = FightGroup_FindByName(M(), name))
                found[n++] = g;
    // Fewer than two groups isn't ignored: two nulls are sent, so a row without names replaces an
    // earlier pair with none.
    if (n == 2)
        FightGroupManager_SetOpponentTeams(M(), found[0], found[1]);
    else
        FightGroupManager_SetOpponentTeams(M(), nullptr, nullptr);
    return 1;
}

int32_t AIAct_AddFightGroupOpponent(RY_AIACT_ARGS)
{
    (void)instance;
    if (!Ready(first))
        return 1;
    CharacterInstance* target = Target(system, creature, words, count);
    // The group comes from the character's own spawnGroup number, so a character whose number
    // finds no group isn't added.
    FightGroup* group = target ? FightGroup_FindByNumber(M(), target->ai.spawnGroup) : nullptr;
    if (group)
        FightGroupManager_AddOpponent(M(), group, target);
    return 1;
}

int32_t AIAct_RemoveFightGroupOpponent(RY_AIACT_ARGS)
{
    (void)instance;
    // Ready is tested first, so without a manager the target is null and the call below is
    // skipped. Unlike adding, removing needs no group lookup.
    CharacterInstance* target = Ready(first) ? Target(system, creature, words, count) : nullptr;
    if (target)
        FightGroupManager_RemoveOpponent(M(), target);
    return 1;
}

// Takes the character alone; no group is looked up or passed.
int32_t AIAct_AddToFightGroupCue(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = Ready(first) ? Target(system, creature, words, count) : nullptr;
    if (target)
        FightGroupManager_CueAdd(M(), target);
    return 1;
}

// The counterpart of the add row, with the same choice of character.
int32_t AIAct_RemoveFromFightGroupCue(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* target = Ready(first) ? Target(system, creature, words, count) : nullptr;
    if (target)
        FightGroupManager_CueRemove(M(), target);
    return 1;
}

int32_t AIAct_SetFightGroupPauseTimer(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature;
    if (!Ready(first))
        return 1;
    float value = 0.0f;
    // Each word overwrites the value, so the last one wins. They are evaluated without a script
    // instance.
    for (int32_t i = 0; i < count; ++i)
        value = AIScript_WordValue(nullptr, words[i]);
    // A negative value leaves the timer alone. A row without words keeps the starting 0 and so
    // sets the timer to zero.
    if (value >= 0.0f)
        M()->pauseTimer = value;
    return 1;
}
