// Script rows that give, take out, put away, drop, destroy and aim the items
// characters carry, and arm a vehicle's throw.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// The caller's own character, or the one "character=" names (none when unknown).
CharacterInstance* Target(AISystem* system, AICreature* creature, char** words, int32_t count)
{
    if (const char* name = words ? AIGame_FindKeyValue(words, count, "character=") : nullptr)
        return GameHook_Call(system, name);
    return AIGame_CreatureCharacter(creature);
}

// Takes a null name, so the result of a key lookup can be passed straight in. The handle must have
// its managed object before it is cast to an item; otherwise the result is null.
GizItem* ItemByName(const char* name)
{
    GizmoHandle h = name ? AIGame_FindGizmoOfType(gGizItemType, name) : nullptr;
    return h && h->managed ? static_cast<GizItem*>(Gizmo_AsBase(h)) : nullptr;
}

constexpr const char* kVehicleThrowItems[] = {"dynamite", "banana", "grenade", "landmine", "landmineBad"};
// The vehicle's throw state shares vehicleFlags with other bits: armed at bit 9, throw now at bit
// 10 and a four-bit item index in bits 11 to 14.
constexpr uint32_t kVehicleThrowArmed = 1u << 9, kVehicleThrowNow = 1u << 10, kVehicleThrowTypeShift = 11,
                   kVehicleThrowTypeMask = 15u << kVehicleThrowTypeShift;

// Sets the given bits and, if "item=" is present, the item index. It acts on the first call only
// and always reports the action as finished. Without "item=" the index already stored stays in
// force.
int32_t VehicleThrow(AISystem* system, AICreature* creature, char** words, int32_t count, int32_t first,
                     uint32_t bits)
{
    CharacterInstance* c = first ? Target(system, creature, words, count) : nullptr;
    if (!c)
        return 1;
    c->vehicleFlags |= bits;
    if (const char* name = AIGame_FindKeyValue(words, count, "item=")) {
        uint32_t index = 5; // none of the list
        for (uint32_t i = 0; i < 5; ++i)
            if (RyStrICmp(name, kVehicleThrowItems[i]) == 0)
                index = i;
        // The old index is cleared before the new one goes in, since OR alone would mix them: 1
        // followed by 2 would read as 3. "landmine" is index 3 and is stored as 3 << 11, or
        // 0x1800.
        c->vehicleFlags = (c->vehicleFlags & ~kVehicleThrowTypeMask) | (index << kVehicleThrowTypeShift);
    }
    return 1;
}

} // namespace

int32_t AIAct_GiveItem(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* c = Target(system, creature, words, count);
    GizItem* item = ItemByName(AIGame_FindKeyValue(words, count, "item="));
    // An item that is already carried is refused, so this row cannot take one out of another
    // character's hands.
    if (!c || !item || !Character_ItemArea(c) || (item->itemFlags & kGizItemCarried))
        return 1;
    // Both settings are on unless the script switches them off with the full "=FALSE" word;
    // leaving the word out means yes.
    const int32_t current = aigame::AnyWhole(words, count, "set_as_current_item=FALSE") ? 0 : 1;
    const int32_t held = aigame::AnyWhole(words, count, "set_item_as_held=FALSE") ? 0 : 1;
    Character_AddItem(c, item, current, held, 0, 0.0f, 0);
    return 1;
}

// Unlike AIAct_GiveItem, "item=" names an item type in the current world here, not one particular
// item placed in the level. The "remove" word is passed on as a flag, and the three "set_" options
// are on unless written as "=FALSE".
int32_t AIAct_AddItem(RY_AIACT_ARGS)
{
    (void)instance;
    if (!first)
        return 1;
    CharacterInstance* c = Target(system, creature, words, count);
    const char* name = AIGame_FindKeyValue(words, count, "item=");
    ItemType* type = name ? ItemType_FindByName(gCurrentWorld, name) : nullptr;
    if (!c || !type || !Character_ItemArea(c))
        return 1;
    AIGame_GiveItemOfType(gCurrentWorld, c, type, aigame::AnyWhole(words, count, "remove"),
                          !aigame::AnyWhole(words, count, "set_as_current_item=FALSE"),
                          !aigame::AnyWhole(words, count, "set_as_default_item=FALSE"),
                          !aigame::AnyWhole(words, count, "set_item_as_held=FALSE"));
    return 1;
}

int32_t AIAct_ThrowItemSpeed(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first)
        return 1;
    // A missing "speed=" and "speed=default" both leave -1, which is passed on like any other
    // speed. So a row without a speed still replaces the one set before.
    float speed = -1.0f;
    const char* v = AIGame_FindKeyValue(words, count, "speed=");
    if (v && RyStrICmp(v, "default") != 0)
        speed = AIScript_WordValue(instance, v);
    Items_SetThrowSpeed(speed);
    return 1;
}

int32_t AIAct_DropCurrentItem(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = first ? AIGame_CreatureCharacter(creature) : nullptr;
    if (!c || !Character_ItemArea(c))
        return 1;
    const float still[3] = {};
    Character_DropCurrentItem(c, aigame::AnyWhole(words, count, "can_pickup_again") ? 1 : 0, still);
    return 1;
}

int32_t AIAct_DropItem(RY_AIACT_ARGS)
{
    (void)system, (void)instance;
    CharacterInstance* c = first ? AIGame_CreatureCharacter(creature) : nullptr;
    const char* name = AIGame_FindKeyValue(words, count, "item=");
    const ItemType* type = name ? ItemType_FindByName(gCurrentWorld, name) : nullptr;
    if (!c || !type || !Character_ItemArea(c))
        return 1;
    // The slot is looked up by the type's 64-bit ability mask, split into two 32-bit halves, and
    // not by the type itself. If no slot is returned, nothing is dropped and the action still
    // finishes.
    const uint32_t lo = uint32_t(type->abilities), hi = uint32_t(type->abilities >> 32);
    if (ItemSlot* slot = Character_SelectBestItem(c, lo, hi, 0, 0, 0, 0)) {
        const float still[3] = {};
        Character_DropItem(c, slot, aigame::AnyWhole(words, count, "can_pickup_again") ? 1 : 0, still);
    }
    return 1;
}

int32_t AIAct_PutAwayCurrentItem(RY_AIACT_ARGS)
{
    (void)system, (void)instance, (void)words, (void)count;
    CharacterInstance* c = first ? AIGame_CreatureCharacter(creature) : nullptr;
    // A character without an item area, or with no current item, is left as it is; the action
    // finishes either way.
    if (CharItemArea* a = c ? Character_ItemArea(c) : nullptr)
        if (a->current)
            Character_PutAwayItem(c, a->current, 2, 0, 0);
    return 1;
}

int32_t AIAct_GetDefaultItemOut(RY_AIACT_ARGS)
{
    (void)instance;
    CharacterInstance* c = first ? Target(system, creature, words, count) : nullptr;
    CharItemArea* a = c ? Character_ItemArea(c) : nullptr;
    if (!a)
        return 1;
    // The first slot whose item carries the default flag wins. The loop ends right after taking it
    // out, so the list is not walked further once that call may have changed it.
    for (ItemSlot* s = a->itemList.first; s; s = s->next)
        if (s->item && (s->item->itemFlags & kGizItemDefault)) {
            Character_TakeOutItem(c, s, 2, 1, 1);
            break;
        }
    return 1;
}

int32_t AIAct_DestroyItem(RY_AIACT_ARGS)
{
    (void)instance, (void)creature;
    if (!first)
        return 1;
    GizItem* item = ItemByName(AIGame_FindKeyValue(words, count, "item="));
    // With "area=" the item is destroyed only if its current position lies inside that area's box.
    // Without it, where the item is does not matter.
    if (const char* areaName = AIGame_FindKeyValue(words, count, "area=")) {
        AIConvexArea* area = AIGame_FindArea(system, areaName);
        if (!area)
            return 0; // the area may come with the level's AI data yet
        if (!item || !AIGame_InAreaBox(area, item->current))
            return 1;
    }
    if (!item)
        return 1;
    CharacterInstance* holder = item->owner;
    // This test comes before the one for ordinary carrying, so an item with both flags is handled
    // here alone. Letting go does not send the item home: the branch ends without
    // GizItem::ReturnHome.
    if (item->itemFlags & kGizItemInCarry) {
        // A super-carried item is let go of; a player feels it.
        if (holder) {
            Character_SetAction(&holder->typeBlock.action, -1);
            if (GamePadState* pad = holder->typeBlock.control)
                GamePad_RumbleStrength(pad->engineRecord, 0.6f);
        }
        return 1;
    }
    if ((item->itemFlags & kGizItemCarried) && holder) {
        // The holder's slot is emptied before the item goes home, so the holder does not keep a
        // slot for an item that has left. An item flagged as carried but without an owner skips
        // this block and is treated as a loose one.
        if (ItemSlot* slot = Character_FindSlotByItem(holder, item))
            Character_RemoveItem(holder, slot, 0, 0);
        GizItem::ReturnHome(item);
        return 1;
    }
    if (item->flight && aigame::AnyWhole(words, count, "stopped"))
        return 1; // still moving: left to land
    GizItem::ReturnHome(item);
    return 1;
}

int32_t AIAct_VThrowItem(RY_AIACT_ARGS)
{
    (void)instance;
    // Arms the vehicle and asks for the throw in one step. With no "item=" it uses the item index
    // left by an earlier AIAct_SetVThrowItemType.
    return VehicleThrow(system, creature, words, count, first, kVehicleThrowArmed | kVehicleThrowNow);
}

// Arms the vehicle and may choose the item, but leaves the throw-now bit as it was, so this row
// alone asks for no throw.
int32_t AIAct_SetVThrowItemType(RY_AIACT_ARGS)
{
    (void)instance;
    return VehicleThrow(system, creature, words, count, first, kVehicleThrowArmed);
}

namespace {

constexpr int32_t kThrowFallbackAnim = 305;
// Lives in the action block's flags2. It has the same value as kVehicleThrowNow, but that one
// belongs to vehicleFlags, so they must not be swapped.
constexpr uint32_t kThrowForceBack = 1u << 10;

// Returns the squared distance in all three axes, so limits must be squared before they are
// compared with it: offsets of 3, 4 and 0 give 25, not 5.
float CentreDistanceSq(const CharacterInstance* a, const CharacterInstance* b)
{
    float d = 0.0f;
    for (int k = 0; k < 3; ++k)
        d += (a->centre[k] - b->centre[k]) * (a->centre[k] - b->centre[k]);
    return d;
}

// The nearest player in play, controlled by a player, not dying and not
// excluded from targeting.
CharacterInstance* NearestPlayer(const CharacterInstance* from)
{
    // All three bits must be set together, which is why the masked value is compared with the
    // whole mask and not just with zero.
    constexpr uint32_t kNeed = kCharInUse | kCharActive | kCharPlayerControlled;
    CharacterInstance* best = nullptr;
    float bestD = 0.0f;
    for (CharacterInstance* p : PlayerSlots) {
        if (!p || (p->stateFlags & kNeed) != kNeed || (p->behaviourFlags[2] & 1u))
            continue;
        if (p->stateFlags >> 24) // on its way out
            continue;
        const float d = CentreDistanceSq(from, p);
        // The strict comparison keeps the earlier slot when two players are equally far away. The
        // result stays null when no player qualifies.
        if (!best || d < bestD)
            best = p, bestD = d;
    }
    return best;
}

} // namespace

// Works in three steps: read every word into a target, an item slot and options; settle the target
// and check its range; then start the throw and fill in the character's action block. A condition
// that fails ends the action quietly with nothing thrown. It returns 1 in every case and does not
// wait for the throw to end.
int32_t AIAct_ThrowItem(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!first || !c || !words || count <= 0 || !Character_ItemArea(c))
        return 1;
    int32_t charType = -1;
    bool byType = false, noTarget = false, aimPlug = false;
    CharacterInstance* target = nullptr;
    GizmoHandle plug = nullptr, blowup = nullptr;
    float forceBackPoint[3];
    const float* forceBack = nullptr;
    // The limit is kept squared to suit CentreDistanceSq. Without "maxrange=" it stays so large
    // that a search by type is in effect unlimited.
    float range = 0.0f, limit = 1.0e9f, yOffset = 0.0f;
    ItemSlot* slot = nullptr;
    bool namedItem = false;
    GizmoSys* gizmos = GizmoWorld_GizmoSys(gCurrentWorld);
    // Each word is looked at on its own, as a list of one. When two words set the same option, the
    // later one replaces the earlier.
    for (int32_t i = 0; i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w)
            continue;
        if ((v = AIGame_FindKeyValue(w, 1, "chartype="))) {
            byType = true;
            charType = CharList_FindByName(v);
        } else if (AIGame_FindKeyValue(w, 1, "opponent=current")) {
            target = AIGame_OpponentCharacter(creature);
        } else if ((v = AIGame_FindKeyValue(w, 1, "forceback_locator="))) {
            if (AIConvexLocator* l = AIGame_FindLocator(system, v))
                l->GetPosition(forceBackPoint), forceBack = forceBackPoint;
        } else if (aigame::Whole(*w, "forceback_to_my_locator")) {
            if (instance && instance->locator)
                instance->locator->GetPosition(forceBackPoint), forceBack = forceBackPoint;
        } else if (AIGame_FindKeyValue(w, 1, "forceBackPOI=")) {
            // The character's points of interest are not kept on its record.
        } else if (AIGame_FindKeyValue(w, 1, "opponent=nearest_player")) {
            target = NearestPlayer(c);
        } else if ((v = AIGame_FindKeyValue(w, 1, "opponent="))) {
            // Reached only after "opponent=current" and "opponent=nearest_player" have been ruled
            // out. Tested earlier, this general form would look those two words up as character
            // names.
            target = GameHook_Call(system, v);
        } else if (AIGame_FindKeyValue(w, 1, "no_target")) {
            noTarget = true;
        } else if (AIGame_FindKeyValue(w, 1, "targetPlayer")) {
            aimPlug = true;
        } else if ((v = AIGame_FindKeyValue(w, 1, "plug_target="))) {
            plug = gGizmoPlugType >= 0 ? GizmoSys_FindGizmo(gizmos, gGizmoPlugType, v) : nullptr;
        } else if ((v = AIGame_FindKeyValue(w, 1, "blowup="))) {
            blowup = gBlowUpTypeId >= 0 ? GizmoSys_FindGizmo(gizmos, gBlowUpTypeId, v) : nullptr;
        } else if ((v = AIGame_FindKeyValue(w, 1, "maxrange="))) {
            range = AIScript_WordValue(instance, v);
            // A range of 20 becomes a limit of 400, to be compared with squared distances.
            limit = range * range;
        } else if ((v = AIGame_FindKeyValue(w, 1, "begin_yOffset="))) {
            yOffset = AIScript_WordValue(instance, v);
        } else if ((v = AIGame_FindKeyValue(w, 1, "item="))) {
            namedItem = true;
            // "item=" names a type that the character must already carry. If the type is unknown
            // or not carried, the slot stays null and nothing is thrown: namedItem blocks the fall
            // back to the held item.
            const ItemType* type = ItemType_FindByName(gCurrentWorld, v);
            slot = type ? Character_FindSlotByType(c, type) : nullptr;
        }
    }
    (void)aimPlug; // plugs keep no aim point of their own to set
    const bool aimed = target || plug || blowup || noTarget;
    if (!byType) {
        if (!aimed)
            return 1;
        // The range is checked only for a character target. A plug, a blow-up or "no_target" is
        // accepted at any distance.
        if (target && range > 0.0f && CentreDistanceSq(c, target) > limit)
            return 1;
    } else if (!aimed) {
        // Finds the nearest character of the wanted type within the limit, leaving out the
        // thrower. It runs only when no other word gave a target, so an explicit opponent
        // overrides "chartype=", and then its range is not checked. An unknown type name matches
        // nobody.
        float best = limit;
        for (int32_t i = 0; i < gCharacterCount; ++i) {
            CharacterInstance* o = &gCharacterInstances[i];
            if (o == c || !(o->stateFlags & kCharInUse) || charType < 0 || o->typeId != charType)
                continue;
            const float d = CentreDistanceSq(c, o);
            if (d <= best)
                best = d, target = o;
        }
    }
    if (!namedItem)
        slot = Character_GetHeldItem(c);
    // The target is tested again because the search by type may have found no one.
    if (!slot || !slot->item || !(target || plug || blowup || noTarget))
        return 1;
    const ItemType* t = slot->item->type;
    // The item type's own throw animation is used only if this character's record has it;
    // otherwise the general one is played, so the throw does not depend on each character having
    // each item's animation.
    const int32_t anim = t && t->throwAction != kItemNone && CharDef_HasAnim(c->record, t->throwAction)
                             ? t->throwAction
                             : kThrowFallbackAnim;
    // The action is started first and the block filled afterwards, so the values written below are
    // the ones that stand when this row returns.
    Character_StartItemAction(c, kPhaseThrow, slot, anim);
    CharActionBlock& b = c->typeBlock.action;
    b.target = target;
    // Null is written for a target that was not named, so one left from an earlier throw cannot be
    // aimed at again.
    b.itemTargets[0] = blowup ? Gizmo_AsBase(blowup) : nullptr;
    b.itemTargets[1] = plug ? Gizmo_AsBase(plug) : nullptr;
    b.velocityX = 0.0f, b.targetY = yOffset, b.velocityZ = 0.0f;
    b.flags &= ~0x20000u;
    if (forceBack) {
        // The point is copied because forceBack refers to a local array that is gone once this
        // call returns.
        std::memcpy(b.point, forceBack, sizeof b.point);
        b.flags2 |= kThrowForceBack;
    }
    return 1;
}

namespace {

// Free to be picked up: shown and active in the level, available and carried by nobody.
bool FreeItem(const GizItem* g)
{
    // Both gizmo bits must be set, so the masked value is compared with the pair. A null item is
    // simply not free, which AIAct_PickUpItem relies on when it tests its stored pointer.
    return g && g->type && (g->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive) &&
           (g->itemFlags & kGizItemAvailable) && !(g->itemFlags & kGizItemCarried);
}

// Ignores height (index 1), so an item straight above or below counts as distance 0. Offsets of 3,
// 10 and 4 give 25.
float FlatDistanceSq(const float* a, const float* b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[2] - b[2]) * (a[2] - b[2]);
}

} // namespace

// Runs over several calls. The first picks an item and stores it with its distance on the script
// instance, then goes straight on to the shared part below; later calls do only that part. It
// returns 0 while the character is still walking and 1 when the pick-up has begun or been given
// up.
int32_t AIAct_PickUpItem(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    if (first) {
        GizItem* candidates[4];
        int32_t n = 0;
        bool nearest = false, instant = false;
        float maxRange = 0.0f, follow = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            const char* v = nullptr;
            if (!w)
                continue;
            // Both spellings add to the same list of candidates. The list holds four; further
            // names, and names that match no item, are ignored.
            if ((v = AIGame_FindKeyValue(&words[i], 1, "itemforce=")) || (v = AIGame_FindKeyValue(&words[i], 1, "item="))) {
                if (GizItem* g = ItemByName(v); g && n < 4)
                    candidates[n++] = g;
            } else if (RyStrIStr(w, "nearest")) {
                nearest = true;
            } else if (aigame::Whole(w, "instant")) {
                instant = true;
            } else if ((v = AIGame_FindKeyValue(&words[i], 1, "maxrange="))) {
                maxRange = AIGame_Evaluate(instance, v);
            } else {
                // A word that matches none of the options is evaluated as the follow distance, and
                // the last such word wins.
                follow = AIGame_Evaluate(instance, w);
            }
        }
        GizItem* pick = nullptr;
        if (nearest) {
            GizmoSys* gizmos = GizmoWorld_GizmoSys(gCurrentWorld);
            GizmoManager* items = gizmos && gGizItemType >= 0 ? GizmoSys_GetManager(gizmos, gGizItemType) : nullptr;
            // Squared to match FlatDistanceSq: a maxrange of 6 gives 36. This search goes through
            // the level's items and does not look at the names given with "item=".
            float best = maxRange > 0.0f ? maxRange * maxRange : 1.0e30f;
            for (GizmoBase* g = items ? items->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
                auto* item = static_cast<GizItem*>(g);
                const float d = FreeItem(item) ? FlatDistanceSq(c->centre, item->position) : 1.0e30f;
                if (d <= best)
                    best = d, pick = item;
            }
        } else {
            GizItem* free[4];
            int32_t m = 0;
            for (int32_t i = 0; i < n; ++i)
                if (FreeItem(candidates[i]))
                    free[m++] = candidates[i];
            // Chooses at random among the named items that are free. The casts to unsigned keep
            // the index from going negative, and the test on m avoids a division by zero: with m =
            // 3, a random 7 gives index 1.
            pick = m ? free[uint32_t(Game_Random()) % uint32_t(m)] : nullptr;
        }
        if (!pick)
            return 1;
        // Puts the item straight into the character's hands, with no walk, no reach test and no
        // pick-up action.
        if (instant) {
            Character_AddItem(c, pick, 1, 1, 0, 0.0f, 0);
            return 1;
        }
        // Kept on the instance because local variables do not last from one call to the next.
        // Later calls read both fields, so nothing else may use them while this action runs.
        instance->scratchPointer = pick;
        instance->offset = follow + pick->radius;
    }
    // Tested again on every call, since the item may be taken or switched off while the character
    // is on its way. If so, the walk stops and the action ends without a pick-up.
    auto* item = static_cast<GizItem*>(instance->scratchPointer);
    if (!FreeItem(item)) {
        AIGame_MoveTo(creature, nullptr, 0, 0.0f, 0.0f); // mode 0: the move ends
        return 1;
    }
    // The stored offset already holds the follow distance plus the item's radius, and the
    // character's own is added here. With 1, 0.5 and 0.5 the reach is 2, compared as 4.
    const float reach = instance->offset + c->baseRadius;
    if (FlatDistanceSq(c->centre, item->position) <= reach * reach) {
        // The walk is ended before the pick-up begins, so the character does not keep heading for
        // the item's position.
        AIGame_MoveTo(creature, nullptr, 0, 0.0f, 0.0f);
        Character_BeginPickUp(c, item);
        return 1;
    }
    // The item's position is passed anew on each call, so the walk follows an item that moves.
    // Returning 0 keeps the action running.
    AIGame_MoveTo(creature, item->position, 1, 0.0f, instance->offset);
    return 0;
}
