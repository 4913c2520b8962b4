// The spell-it command: the creature's character starts each named pile
// building by itself.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterSpellIt.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/rystring.h"

int32_t AIAct_UseSpellIt(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    // The piles start on the first call; the row is done on the next.
    if (!first)
        return 1;
    CharacterInstance* character = AIGame_CreatureCharacter(creature);
    WorldInfo* level = GizmoWorld_CurrentLevel();
    if (!character || !level || !words)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = words[i];
        if (!name)
            continue;
        if (RyStrNICmp(name, "name=", 5) == 0)
            name += 5;
        SpellItCaster view;
        Character_FillSpellItCaster(character, &view);
        GizmoSpellIt_UseByName(level, &view, name);
        Character_TakeSpellItCaster(character, view);
    }
    return 0;
}
