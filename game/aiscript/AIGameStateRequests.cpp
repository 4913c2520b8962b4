// Rows that move other scripts to a named state: as a request the framework
// takes up at its next update, or at once through re-assignment.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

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

// Every active AI-spawned character of the listed types (any without a list)
// within the range of the centre (any distance without one) gets the request.
void RequestAround(CharacterInstance* centre, const TypeList& types, float range, const char* name)
{
    static const float kOrigin[3] = {};
    const float* from = centre ? centre->centre : kOrigin;
    for (int32_t i = 0; i < PoolCount(); ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Active(c) || !AISpawned(c))
            continue;
        if (types.count > 0 && !types.Has(c.typeId))
            continue;
        if (range != 0.0f && !(DistanceSq(c.centre, from) < range * range))
            continue;
        RequestState(AIGame_CharacterScript(&c), name);
    }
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
    if (!name || (types.count == 0 && range == 0.0f)) {
        RequestState(instance, name);
        return 1;
    }
    RequestAround(AIGame_CreatureCharacter(creature), types, range, name);
    return 1;
}

// The flow-box form: the character named after "Character" and one
// separator, types by their place in the level's character list.
void FlowAct_SetAIState(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    const char* name = AIGame_FlowKeyValue(words, count, "State");
    const char* who = AIGame_FlowKeyValue(words, count, "Character");
    CharacterInstance* named = who ? GameHook_Call(gLevelAISystem, who) : nullptr;
    const char* r = AIGame_FlowKeyValue(words, count, "range");
    const float range = r ? RyStrToFloat(r) : 0.0f;
    TypeList types;
    for (int32_t i = 0; i < count; ++i) {
        const char* at = words[i] ? RyStrIStr(words[i], "type") : nullptr;
        if (!at || std::strlen(at) <= 5)
            continue;
        const int32_t id = CharList_FindByName(at + 5);
        if (id >= 0 && types.count < TypeList::kMax)
            types.ids[types.count++] = id;
    }
    if (!name || (types.count == 0 && range == 0.0f)) {
        if (named)
            RequestState(AIGame_CharacterScript(named), name);
        return;
    }
    RequestAround(named, types, range, name);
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
