// Conditions on one character's state: the creature's own, or the one a
// character-by-name setup found.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "ry2api/rycore/rystring.h"

CharacterInstance* AIGame_CreatureCharacter(AICreature* creature)
{
    if (!creature || !gCharacterInstances)
        return nullptr;
    // Only a record embedded in an instance of the level is a character's.
    for (int32_t i = 0; i < gCharacterCount && i < kCharacterPoolSize; ++i)
        if (&gCharacterInstances[i].ai.creature == creature)
            return &gCharacterInstances[i];
    return nullptr;
}

CharacterInstance* AIGame_NamedOrOwn(AICreature* creature, uintptr_t setup)
{
    if (setup)
        return reinterpret_cast<CharacterInstance*>(setup);
    return AIGame_CreatureCharacter(creature);
}

uintptr_t AIGame_SetupCharacterByName(AISystem* system, const char* word)
{
    return word ? reinterpret_cast<uintptr_t>(GameHook_Call(system, word)) : 0;
}

uintptr_t AIGame_SetupActionByName(AISystem*, const char* word)
{
    if (!word || !gActionTypes)
        return kAIGameActionIds;
    int32_t count = gActionTypeCount < kAIGameActionIds ? gActionTypeCount : kAIGameActionIds;
    for (int32_t i = 0; i < count; ++i)
        if (gActionTypes[i].name && RyStrICmp(gActionTypes[i].name, word) == 0)
            return uintptr_t(i);
    return kAIGameActionIds;
}

uintptr_t AIGame_SetupSideMask(AISystem*, const char* word)
{
    struct Side {
        const char* name;
        uint32_t mask;
    };
    static const Side kSides[] = {{"PLAYER", 4}, {"AI", 2}, {"BADDY", 16}, {"GOODY", 8}, {"NEUTRAL", 32}};
    for (const Side& s : kSides)
        if (word && RyStrICmp(word, s.name) == 0)
            return s.mask;
    return 0;
}

uintptr_t AIGame_SetupPlayerSelector(AISystem*, const char* word)
{
    return static_cast<uintptr_t>(static_cast<intptr_t>(AIGame_PlayerSelector(word)));
}

float AICond_IsAlive(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);
    if (!c)
        return 0.0f;
    return (c->stateFlags & kCharActive) && (c->stateFlags >> 24) == 0 ? 1.0f : 0.0f;
}

float AICond_HitPoints(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_NamedOrOwn(creature, setup);
    return c ? float(c->hitPoints) : 0.0f;
}

float AICond_Context(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word, (void)setup;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return c ? float(c->typeBlock.action.id) : -1.0f;
}

float AICond_InContext(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)word;
    const CharacterInstance* c = AIGame_CreatureCharacter(creature);
    return c && setup < kAIGameActionIds && uintptr_t(c->typeBlock.action.id) == setup ? 1.0f : 0.0f;
}

void AIGame_InstallCharacterAccess()
{
    AICharacterAccess a;
    a.hasCharacter = [](AICreature* creature) -> int32_t { return AIGame_CreatureCharacter(creature) != nullptr; };
    a.yaw = [](AICreature* creature) -> uint16_t {
        const CharacterInstance* c = AIGame_CreatureCharacter(creature);
        return c ? c->yaw : 0;
    };
    a.areaMask = [](AICreature* creature) -> uint64_t {
        const CharacterInstance* c = AIGame_CreatureCharacter(creature);
        return c ? c->areaMask : 0;
    };
    a.aiControlled = [](AICreature* creature) -> int32_t {
        const CharacterInstance* c = AIGame_CreatureCharacter(creature);
        return c && (c->sideFlags & 0x400u) ? 1 : 0;
    };
    a.setPosition = [](AICreature* creature, const float* p) {
        if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
            for (int i = 0; i < 3; ++i)
                c->position[i] = p[i];
    };
    // The areas' list positions belong to the AI data that keeps the masks; kept as it is installed.
    a.areaIndex = gAICharacterAccess.areaIndex;
    gAICharacterAccess = a;
}
