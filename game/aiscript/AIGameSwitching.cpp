// Script rows that stand apart: who attacked whom last, and raising an alert.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "ry2api/rycore/rystring.h"

// Handles two script actions that each do their work on the first call and report done (1) on
// every call. Both start from the creature's own character and let the script words replace it
// through GameHook_Call, so the last naming word wins. One then records an attacker in the
// target's lastAttacker, and the other passes the target and its centre to Character_GetTeamSide.
// A null target at the end means nothing is written or raised.
int32_t AIAct_SetLastAttacker(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    CharacterInstance* attacker = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        // Words act in order, and NULL clears whichever target is current at that point: "victim=A
        // NULL" clears A, while "NULL victim=A" clears the creature's own character and leaves A
        // alone.
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "victim="))
            target = GameHook_Call(system, v);
        else if (RyStrIStr(w, "attacker=opponent")) {
            // This test must stay ahead of the plain "attacker=" one, or "opponent" would be
            // looked up as a character name. Without an opponent, an attacker from an earlier word
            // is kept.
            if (CharacterInstance* o = AIGame_OpponentCharacter(creature))
                attacker = o;
        } else if (const char* a = AIGame_FindKeyValue(&words[i], 1, "attacker="))
            attacker = GameHook_Call(system, a);
        else if (RyStrICmp(w, "NULL") == 0 && target)
            target->lastAttacker = nullptr;
    }
    // The write waits until all words are read, so "attacker=" and "victim=" may come in either
    // order. It also comes after any NULL clear, so an attacker named in the same row ends up
    // stored. A missing attacker leaves the field as it was.
    if (target && attacker)
        target->lastAttacker = attacker;
    return 1;
}

int32_t AIAct_AlertCreatures(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    // Every "character=" word counts; the last one names the target.
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "character="))
            target = GameHook_Call(system, v);
    // The lookup result replaces the target even when it is null, so the creature's own character
    // is not a fallback for a "character=" name that gives none.
    if (target)
        Character_GetTeamSide(target, target->centre, 1);
    return 1;
}
