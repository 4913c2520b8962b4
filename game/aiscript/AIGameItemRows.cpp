// Script rows that take items from characters and grant the super-carry.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// Turns the words of a script row into a target and a few options and acts on the first call
// alone; later calls just return 1. Item removal starts from the creature's own character, which a
// character= word replaces and allPlayers widens to the player slots. The super-carry row works on
// the creature's character only and hands its request to Character_SetSpecialRequest.
int32_t AIAct_RemoveItem(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* target = AIGame_CreatureCharacter(creature);
    bool allPlayers = false, all = false;
    const ItemType* type = nullptr;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        const char* v = nullptr;
        if (!w)
            continue;
        // Each word is looked up as a list of one, so the last character= or item= wins. A lookup
        // that gives null replaces the earlier target or type as well.
        if ((v = AIGame_FindKeyValue(&words[i], 1, "character=")))
            target = GameHook_Call(system, v);
        else if (AIGame_FindKeyValue(&words[i], 1, "allPlayers"))
            allPlayers = true;
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "item=")))
            type = ItemType_FindByName(gCurrentWorld, v);
        else if (std::strcmp(w, "all") == 0) // as scripts write it; "ALL" is another word
            all = true;
    }
    // "all" outranks item=; with neither a type nor "all" nothing is removed.
    auto remove = [&](CharacterInstance* c) {
        if (all)
            Character_RemoveItems(c, 1, 1, 1, 0, 0);
        else if (type)
            Character_RemoveItemsOfType(c, type, 1, 1, 1);
    };
    if (!allPlayers) {
        if (target)
            remove(target);
        return 1;
    }
    // A player must have both state bits set and the top byte clear: with bit 24 set the shift
    // gives 1 and the slot is skipped.
    for (CharacterInstance* p : PlayerSlots)
        if (p && (p->stateFlags & (kCharInUse | kCharActive)) == (kCharInUse | kCharActive) && !(p->stateFlags >> 24))
            remove(p);
    return 1;
}

int32_t AIAct_RemoveItemEx(RY_AIACT_ARGS) { return AIAct_RemoveItem(system, instance, creature, words, count, first); }

int32_t AIAct_CanUseSupercarry(RY_AIACT_ARGS)
{
    (void)system;
    constexpr uint8_t kSuperCarry = 8, kPending = 2;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c)
        return 1;
    // Used when no time= word is given, so a bare row asks for the ability. "false" cancels
    // wherever it stands among the words.
    float time = 1.0e9f;
    bool cancel = false;
    for (int32_t i = 0; words && i < count; ++i) {
        if (const char* v = AIGame_FindKeyValue(&words[i], 1, "time="))
            time = AIScript_WordValue(instance, v);
        else if (words[i] && RyStrICmp(words[i], "false") == 0)
            cancel = true;
    }
    // The ability is asked for, pending, for the time; no time at all takes it away.
    if (cancel || time == 0.0f)
        Character_SetSpecialRequest(c, nullptr, 0, kPending, 0.0f);
    else
        Character_SetSpecialRequest(c, nullptr, kSuperCarry, kPending, time);
    return 1;
}
