// Rows that move other scripts to a named state: as a request the framework
// takes up at its next update, or at once through re-assignment.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"

using namespace aigame;

namespace {

bool Active(const CharacterInstance& c) { return (c.stateFlags & kCharStateMask) == kCharStateMask; }
bool AISpawned(const CharacterInstance& c) { return c.ai.spawnerSlot != 255; }

// The same request the framework's own "SetState" makes: an unknown name clears it.
void RequestState(AIScriptInstance* s, const char* name)
{
    if (s)
        s->pendingState = s->script ? AIScript_FindState(s->script, name) : nullptr;
}

// Re-assigns the instance at the named state of its own script; nothing when it has none.
void AssignState(AISystem* system, AIScriptInstance* s, const char* name)
{
    if (!s || !s->script)
        return;
    AIScriptState* state = AIScript_FindState(s->script, name);
    if (!state)
        return;
    s->stateTimer = 0.0f;
    AIScript_Assign(system ? system->levelData : nullptr, nullptr, s, nullptr, nullptr, nullptr, 0, s->script, state);
}

} // namespace

int32_t AIAct_SetStateArea(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    const char* name = nullptr;
    float range = 0.0f;
    TypeList types;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* n = After(w, "State="))
            name = n;
        else if (const char* r = After(w, "range="))
            range = AIScript_WordValue(instance, r);
        else
            types.Read(system, w);
    }
    const bool typed = types.count > 0;
    if (!name || (!typed && range == 0.0f)) {
        RequestState(instance, name);
        return 1;
    }
    static const float kOrigin[3] = {};
    CharacterInstance* own = AIGame_CreatureCharacter(creature);
    const float* from = own ? own->centre : kOrigin;
    for (int32_t i = 0; i < PoolCount(); ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Active(c) || !AISpawned(c))
            continue;
        if (typed && !types.Has(c.typeId))
            continue;
        if (range != 0.0f && !(DistanceSq(c.centre, from) < range * range))
            continue;
        RequestState(AIGame_CharacterScript(&c), name);
    }
    return 1;
}

int32_t AIAct_SetScriptState(RY_AIACT_ARGS)
{
    const char* name = first ? AIGame_FindKeyValue(words, count, "state=") : nullptr;
    if (!name)
        return 1;
    if (const int32_t set = AIGame_SetWord(instance, words, count)) {
        for (int32_t i = 0; i < PoolCount(); ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if (Active(c) && c.ai.spawnGroup == set)
                AssignState(system, AIGame_CharacterScript(&c), name);
        }
        return 1;
    }
    const char* other = AIGame_FindKeyValue(words, count, "character=");
    AssignState(system, AIGame_CharacterScript(other ? GameHook_Call(system, other) : AIGame_CreatureCharacter(creature)),
                name);
    return 1;
}
