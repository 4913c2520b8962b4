// Conditions on fight groups, spawn sets and the guide's tasks.

#include "game/aiscript/AIGameConditions.h"

#include "game/aiscript/AIGameServices.h"
#include "ry2api/rycore/rystring.h"
#include "game/levels/FightGroups.h"
#include "game/levels/GuideQueries.h"

namespace {

// Answers script questions about fight groups, spawn sets and the guide's tasks, each as a float.
// Group questions pick their group through ChosenGroup, set questions turn setup into a set number
// through SetOf and AliveIn, and guide questions read the state from GuideManager_Get. Nothing is
// stored here, so the conditions can be asked in any order. The macro marks the shared parameters
// as used, since few conditions need them all.
#define FG_ARGS (void)system, (void)instance, (void)creature, (void)word, (void)setup

// By set number from the word, else by name, else by the instance's own set.
FightGroup* ChosenGroup(const AIScriptInstance* instance, const char* word, uintptr_t setup)
{
    // The first source given decides alone. A set number that finds no group returns null without
    // trying the name, and a name that fails doesn't fall back on the instance's set.
    if (setup)
        return SpawnGroups_FindBySet(int32_t(setup));
    if (word && word[0])
        return SpawnGroups_FindByName(word);
    return instance && instance->spawnSet ? SpawnGroups_FindBySet(instance->spawnSet) : nullptr;
}

int32_t SetOf(const AIScriptInstance* instance, uintptr_t setup)
{
    // The setup value is unsigned, so it is cast before the test. -1 means the instance's own set;
    // 7 simply means set 7.
    if (intptr_t(setup) == -1)
        return instance ? instance->spawnSet : 0;
    return int32_t(setup);
}

// Sets run from 1 to 32 and index the table directly. Anything else, including 0 for no set,
// counts as nobody alive.
uint8_t AliveIn(int32_t set) { return set >= 1 && set <= 32 ? gAIGameWorld.spawnSetAlive[set] : 0; }

// A missing character gives 0, the same as a character without a group.
uint8_t CharacterSet(const CharacterInstance* c) { return c ? c->ai.spawnGroup : 0; }

} // namespace

float AICond_IsSetAlive(RY_AICOND_ARGS) { FG_ARGS; return AIGame_Truth(AliveIn(SetOf(instance, setup)) != 0); }
float AICond_NumInSetAlive(RY_AICOND_ARGS) { FG_ARGS; return float(AliveIn(SetOf(instance, setup))); }
float AICond_MySet(RY_AICOND_ARGS) { FG_ARGS; return instance ? float(instance->spawnSet) : 0.0f; }
float AICond_NumOfMySetInTriggerArea(RY_AICOND_ARGS)
{
    FG_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // A negative bit means no area could be worked out, and the count is then zero.
    int32_t bit = AIGame_AreaBitOrCurrent(system, instance, setup);
    if (!c || bit < 0)
        return 0.0f;
    int32_t n = 0;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance* o = &gCharacterInstances[i];
        // Bit 1 must be set and the whole top byte clear: 0x00000006 passes, 0x01000002 doesn't.
        // The asking character is counted too when it meets the tests.
        if ((o->stateFlags & 0xFF000002u) == 2u && CharacterSet(o) == CharacterSet(c) && AIGame_HasAreaBit(o, bit))
            ++n;
    }
    return float(n);
}
float AICond_FightGroupKilled(RY_AICOND_ARGS)
{
    FG_ARGS;
    FightGroup* g = ChosenGroup(instance, word, setup);
    return g ? float(g->killed) : 0.0f;
}
// Reads a flag bit, while the active-state condition below compares the group's state, so the two
// can differ.
float AICond_FightGroupActive(RY_AICOND_ARGS)
{
    FG_ARGS;
    FightGroup* g = ChosenGroup(instance, word, setup);
    return AIGame_Truth(g && (g->flags & 2u));
}
float AICond_FightGroupInActiveState(RY_AICOND_ARGS)
{
    FG_ARGS;
    FightGroup* g = ChosenGroup(instance, word, setup);
    return AIGame_Truth(g && g->state == 2);
}
float AICond_FightGroupComplete(RY_AICOND_ARGS)
{
    FG_ARGS;
    FightGroup* g = ChosenGroup(instance, word, setup);
    // A target of zero means none was set, so such a group is never complete. With a target of 5,
    // four kills aren't enough and five are.
    return AIGame_Truth(g && g->killTarget != 0 && g->killTarget <= g->killed);
}
float AICond_InFightGroupArea(RY_AICOND_ARGS)
{
    FG_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    FightGroup* g = c && CharacterSet(c) ? SpawnGroups_FindBySet(CharacterSet(c)) : nullptr;
    // A group without an area is turned into -1, the value this code uses for no area bit.
    return AIGame_Truth(g && AIGame_HasAreaBit(c, g->aiArea == kFightGroupNone ? -1 : int32_t(g->aiArea)));
}
float AICond_FrontOfFightGroupCue(RY_AICOND_ARGS)
{
    FG_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    // The null test matters: an empty queue gives no front, which would otherwise equal a missing
    // character.
    return AIGame_Truth(c && SpawnGroups_FrontOfQueue() == c);
}
float AICond_AllTasksComplete(RY_AICOND_ARGS)
{
    FG_ARGS;
    const GuideState* g = GuideManager_Get();
    // No current task counts as all complete, but only when there is a guide state to ask.
    return AIGame_Truth(g && !g->currentTask);
}
float AICond_TaskCompleted(RY_AICOND_ARGS)
{
    FG_ARGS;
    return AIGame_Truth(word && GuideManager_Get() && GuideManager_IsTaskComplete(word));
}
float AICond_CurrentTaskIs(RY_AICOND_ARGS)
{
    FG_ARGS;
    const GuideState* g = GuideManager_Get();
    return AIGame_Truth(system && g && g->currentTask && word && RyStrICmp(g->currentTask, word) == 0);
}
float AICond_DistanceToCurrentTaskWaypoint(RY_AICOND_ARGS)
{
    FG_ARGS;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    const GuideState* g = GuideManager_Get();
    // The waypoint is read only while a task is current; otherwise the special no-distance value
    // is returned.
    if (!c || !g || !g->currentTask)
        return kAIGameNoDistance;
    return AIGame_DistanceXZ(c->position, g->waypoint);
}
float AICond_GuideAlreadyActive(RY_AICOND_ARGS)
{
    FG_ARGS;
    const GuideState* g = GuideManager_Get();
    return AIGame_Truth(g && g->activeGuides > 0);
}
float AICond_OrloIsCurrentlyGuiding(RY_AICOND_ARGS)
{
    FG_ARGS;
    const GuideState* g = GuideManager_Get();
    // Uses its own field, separate from the activeGuides count above.
    return AIGame_Truth(g && g->guiding != 0);
}
