// Script rows on the super-carry: a player carrying a big item with both
// hands, dropping and throwing it, and the item's line-of-sight glow.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterThrowAim.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/characters/ActionBlock.h"
#include "gameapi/ai/AIData.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"

#include <cstring>

namespace {

// Holding the item (any when none is named) while the game's carry slot is
// set and is not the character's own.
bool Carrying(const CharacterInstance* c, uintptr_t setup)
{
    // A null character counts as not carrying, so the conditions below can pass a player lookup
    // straight in.
    if (!c || !Character_IsSuperCarryHolding(c))
        return false;
    // Without a slot table the character's own slot is taken as 0, so a carry slot of 0 then
    // counts as its own.
    const uint8_t own = gAIGameWorld.superCarrySlots ? gAIGameWorld.superCarrySlots[c->index] : 0;
    // The -1 test has to stand by itself: own is a byte and can't equal -1. With a carry slot of
    // 3, a character whose own entry is 3 fails, while one whose entry is 1 goes on to the item
    // test.
    if (gAIGameWorld.superCarrySlot == -1 || gAIGameWorld.superCarrySlot == int32_t(own))
        return false;
    // The condition's setup value is a gizmo handle stored as an integer; zero means the script
    // named no item.
    GizmoHandle h = reinterpret_cast<GizmoHandle>(setup);
    if (!h)
        return true;
    // The item pointer is compared as an address and not read through; the type index must match
    // as well, so a gizmo of another type gives false.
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

// True as soon as one slot passes. Unlike the two single-player conditions, it also asks that the
// character is player controlled.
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
    // Goes through all kMaxPlayers slots, not just gPlayerCount, and doesn't ask for player
    // control, so a slot that isn't being played drops its item too.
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
    // With no super-carry action under way there is nothing to throw, and the script moves on at
    // once.
    if (!c || !SuperCarry_InAction(c))
        return 1;
    // The swap must enclose the release call. Without the restore after it, the character would
    // keep the opponent as its target once the throw is done.
    CharacterInstance* kept = c->currentTarget;
    c->currentTarget = AIGame_CreatureCharacter(creature->opponent);
    SuperCarry_ReleaseObject(c, kReleaseAimed);
    c->currentTarget = kept;
    return 1;
}

int32_t AIAct_BlowupSuperCarryItem(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    // Zero holds the script on this line; the carried item isn't touched.
    return 0;
}

// Keeps the script waiting on its line, as the super-carry blow-up does.
int32_t AIAct_ThrowBlowUp(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)words, (void)count, (void)first;
    return 0;
}

// Finds the item by "name=" among gizmos of the item type and sets its line-of-sight bit, or
// clears it when a "FALSE" word is present. An unknown name changes nothing and still finishes.
int32_t AIAct_SetSuperCarryGlowLOS(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)creature, (void)first;
    const char* name = AIGame_FindKeyValue(words, count, "name=");
    GizmoHandle h = name ? AIGame_FindGizmoOfType(gGizItemType, name) : nullptr;
    GizItem* item = h ? dynamic_cast<GizItem*>(Gizmo_AsBase(h)) : nullptr;
    if (!item)
        return 1;
    // "FALSE" may stand anywhere among the words, since matches are gathered over the whole list.
    bool off = false;
    for (int32_t i = 0; words && i < count; ++i)
        off |= aigame::Whole(words[i], "FALSE");
    // The arithmetic is done as int, hence the cast back to 16 bits; the other status bits keep
    // their values.
    item->status = static_cast<uint16_t>(off ? item->status & ~kGizItemLineOfSight : item->status | kGizItemLineOfSight);
    return 1;
}

// Steers a player's throw of a character: while the holder throws, the aim
// follows "EndLoc" (at "StartHeight") until the thrown one is near it or
// "MaxMoveTime" runs out, then returns to "StartLoc". It never finishes.
// Scratch: byte 0 the done flag.
int32_t AIAct_PlayThrowMe(RY_AIACT_ARGS)
{
    if (!instance)
        return 0;
    // The flag lives in the script instance, so it lasts from call to call; the first call has to
    // clear what an earlier row may have left in that byte.
    uint8_t& done = instance->scratchBytes[0];
    if (first)
        done = 0;
    // A move time of 0 means no time limit, as the test further down asks for a value above zero.
    float startHeight = 0.7f, maxMoveTime = 0.0f;
    bool ignoreHeight = false;
    AIConvexLocator* start = nullptr;
    AIConvexLocator* end = nullptr;
    // The creature's own character is the one thrown unless "ThrowObj=" replaces it. A lookup that
    // gives null replaces it too, and the row then just waits.
    CharacterInstance* thrown = AIGame_CreatureCharacter(creature);
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        // Passing a one-word list makes each key test look at this word alone.
        char** w = &words[i];
        if (!*w)
            continue;
        if ((v = AIGame_FindKeyValue(w, 1, "ThrowObj=")))
            thrown = GameHook_Call(system, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "StartLoc=")))
            start = AIGame_FindLocator(system, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "EndLoc=")))
            end = AIGame_FindLocator(system, v);
        else if ((v = AIGame_FindKeyValue(w, 1, "StartHeight=")))
            startHeight = AIScript_WordValue(instance, v);
        else if (AIGame_FindKeyValue(w, 1, "IgnoreHeightCheck"))
            ignoreHeight = true;
        else if ((v = AIGame_FindKeyValue(w, 1, "MaxMoveTime=")))
            maxMoveTime = AIScript_WordValue(instance, v);
    }
    if (!thrown)
        return 0;
    CharacterInstance* holder = nullptr;
    // The holder is whichever of the first two player slots has the thrown character in its aim
    // record and is playing the throw action. A negative action id means there is none to match.
    for (int32_t slot = 0; slot < 2 && !holder; ++slot) {
        CharacterInstance* p = PlayerSlots[slot];
        const CharThrowAim* aim = Character_ThrowAim(p);
        if (aim && aim->held == thrown && gThrowCharacterAction >= 0 && p->typeBlock.action.id == gThrowCharacterAction)
            holder = p;
    }
    CharThrowAim* both[2] = {Character_ThrowAim(holder), Character_ThrowAim(thrown)};
    const bool throwing = holder && both[0] && both[1];
    // Once done is set, this branch is taken on each later call of the throw. With
    // "MaxMoveTime=2", a state timer of 1.5 still steers towards the end, and 2.0 switches to the
    // return.
    if (throwing && (done || (maxMoveTime > 0.0f && maxMoveTime <= instance->stateTimer))) {
        done = 1;
        if (start) {
            float at[3];
            start->GetPosition(at);
            for (CharThrowAim* a : both) {
                // Three floats are copied, so the fourth element of the point keeps its earlier
                // value.
                std::memcpy(a->point, at, sizeof at);
                a->yaw = static_cast<uint16_t>(start->heading);
                a->mode |= kThrowAimAtStart;
            }
        }
        // The holder's throw buttons are released on each call from here on, even when no start
        // locator was given.
        both[0]->buttons &= ~kThrowButtons;
    } else if (throwing) {
        if (end) {
            float at[3];
            end->GetPosition(at);
            // Only x and z come from the locator; the height is startHeight, 0.7 unless the script
            // sets it.
            const float point[4] = {at[0], startHeight, at[2], 1.0f};
            for (CharThrowAim* a : both) {
                std::memcpy(a->point, point, sizeof point);
                a->mode |= kThrowAimAtEnd;
                a->speed = 1.5f;
            }
            // If the thrown character is 0.1 away sideways and 0.5 above the point, the full
            // distance is about 0.51 and steering goes on; with the height ignored it is 0.1,
            // within 0.17, and the move is done. The return to the start begins on the next call.
            const float d = ignoreHeight ? AIGame_DistanceXZ(thrown->centre, point) : AIGame_Distance(thrown->centre, point);
            if (d <= 0.17f)
                done = 1;
        }
    } else {
        // Outside the throw, the first slot loses its at-start mode if it still holds this
        // character, so the old start aim doesn't linger. A second-slot holder that isn't player
        // controlled is detached instead.
        CharThrowAim* lead = Character_ThrowAim(PlayerSlots[0]);
        if (lead && lead->held == thrown)
            lead->mode &= ~kThrowAimAtStart;
        CharacterInstance* second = PlayerSlots[1];
        const CharThrowAim* secondAim = Character_ThrowAim(second);
        if (secondAim && secondAim->held == thrown && !(second->stateFlags & kCharacterPlayerControlled))
            Character_DetachFromGizmos(second, 0);
    }
    return 0;
}
