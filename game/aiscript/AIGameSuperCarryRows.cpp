// Script rows on the super-carry: a player carrying a big item with both
// hands, dropping and throwing it, and the item's line-of-sight glow.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/gizmos/GizmoBase.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/support/ActionBlock.h"
#include "game/support/SuperCarry.h"

namespace {

// Holding the item (any when none is named) while the game's carry slot is
// set and is not the character's own.
bool Carrying(const CharacterInstance* c, uintptr_t setup)
{
    if (!c || !Character_IsSuperCarryHolding(c))
        return false;
    const uint8_t own = gAIGameWorld.superCarrySlots ? gAIGameWorld.superCarrySlots[c->index] : 0;
    if (gAIGameWorld.superCarrySlot == -1 || gAIGameWorld.superCarrySlot == int32_t(own))
        return false;
    GizmoHandle h = reinterpret_cast<GizmoHandle>(setup);
    if (!h)
        return true;
    const void* item = static_cast<GizItem*>(Gizmo_AsBase(h));
    return h->typeIndex == gGizItemType && c->typeBlock.action.object == item;
}

} // namespace

float AICond_Player1SuperCarrying(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)word;
    return AIGame_Truth(Carrying(AIGame_Player1(), setup));
}

float AICond_Player2SuperCarrying(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)word;
    return AIGame_Truth(Carrying(AIGame_Player2(), setup));
}

float AICond_EitherPlayerSuperCarrying(RY_AICOND_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)word;
    for (int32_t i = 0; i < gPlayerCount && i < kMaxPlayers; ++i) {
        const CharacterInstance* c = AIGame_Slot(i);
        if (c && (c->stateFlags & kCharPlayerControlled) && Carrying(c, setup))
            return 1.0f;
    }
    return 0.0f;
}

// Every player slot holding a carried object puts it down.
int32_t AIAct_ForceDropSuperCarryItems(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (CharacterInstance* c = AIGame_Slot(i); c && Character_IsSuperCarryHolding(c))
            Character_DropCarriedItem(c);
    return 1;
}

// The aimed throw goes at the character's current target: the opponent
// stands in for it during the throw.
int32_t AIAct_ThrowSuperCarryAtOpponent(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count, (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !SuperCarry_InAction(c))
        return 1;
    CharacterInstance* kept = c->currentTarget;
    c->currentTarget = AIGame_CreatureCharacter(creature->opponent);
    SuperCarry_ReleaseObject(c, kReleaseAimed);
    c->currentTarget = kept;
    return 1;
}

int32_t AIAct_BlowupSuperCarryItem(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return 0;
}

int32_t AIAct_SetSuperCarryGlowLOS(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    GizmoHandle h = name ? AIGame_FindGizmoOfType(gGizItemType, name) : nullptr;
    CarryItem* item = h ? SuperCarry_Item(static_cast<GizItem*>(Gizmo_AsBase(h))) : nullptr;
    if (!item)
        return 1;
    bool off = false;
    for (int32_t i = 0; words && i < count; ++i)
        off |= aigame::Whole(words[i], "FALSE");
    item->state = off ? item->state & ~kCarryItemLineOfSight : item->state | kCarryItemLineOfSight;
    return 1;
}
