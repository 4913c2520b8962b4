// Script rows of the wand light and the chooser wheel: a scripted character
// lights up (or stops), a wheel sector throbs, a character's chooser id.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/levels/GameWorld.h"
#include "game/spells/SpellSelect.h"
#include "game/actions/WandLight.h"

namespace {

using aigame::Holds;
using aigame::Whole;

// "character=" names the target (none when it names nobody); else the creature's own.
CharacterInstance* Target(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    if (const char* name = AIGame_FindKeyValue(words, count, "character="))
        return GameHook_Call(system, name);
    return AIGame_CreatureCharacter(creature);
}

bool HasWhole(char** words, int32_t count, const char* literal)
{
    for (int32_t i = 0; i < count; ++i)
        if (Whole(words[i], literal))
            return true;
    return false;
}

} // namespace

int32_t AIAct_LightUp(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* c = Target(system, creature, words, count);
    if (!c || (c->stateFlags & kCharPlayerControlled))
        return 1;
    // No type data gives the definition's light-up flag, so a script lights nobody up.
    constexpr bool kDefinitionLightsUp = false;
    if (!kDefinitionLightsUp)
        return 1;
    if (HasWhole(words, count, "FALSE")) {
        Character_ResetActionState(c);
        return 1;
    }
    Character_DetachFromGizmos(c, 0);
    LightUp_Start(gCurrentWorld, c, true);
    (void)instance;
    return 1;
}

int32_t AIAct_ChooserThrob(RY_AIACT_ARGS)
{
    (void)system;
    (void)creature;
    (void)first;
    const char* index = AIGame_FindKeyValue(words, count, "index=");
    if (!index)
        return 1;
    const int32_t i = AIGame_ToInt(AIScript_WordValue(instance, index));
    SpellSelect_SetThrob(gSpellSelect, i, HasWhole(words, count, "FALSE") ? 0 : 1);
    return 1;
}

int32_t AIAct_SetChooserId(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* c = Target(system, creature, words, count);
    for (int32_t i = 0; c && i < count; ++i)
        if (Holds(words[i], "MyOpponent") && c->fightOpponent)
            c = c->fightOpponent;
    if (!c)
        return 1;
    const char* idWord = AIGame_FindKeyValue(words, count, "Id=");
    const int32_t id = idWord ? AIGame_ToInt(AIScript_WordValue(instance, idWord)) : 0;
    c->chooserIndex = static_cast<int8_t>(id);
    if (gAIChooserCallback) {
        SpellSelect_Set(gSpellSelect, c->playerIndex, id);
        gAIChooserCallback(c);
    }
    return 1;
}
