/*
 * Exchanges who drives two characters, either as a tag, where control passes to another body, or
 * as a take-over, where the first character becomes the rider of the second. Character_SwapControl
 * serves both: it swaps what belongs to the controller, then settles hit points for a tag, or
 * script instances and the riding link for a take-over. Character_TagTo and
 * Character_TwoPlayerSwap call it for tags. Settings come from gControlSwap, and PlayerSlots has
 * to be brought back in step with each body's playerIndex after the exchange.
 */
#include "game/characters/ControlSwap.h"

#include "game/actions/ActionIds.h"
#include "game/actions/TakeOver.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/HitPoints.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterRelease.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoUse.h"
#include "game/levels/GameWorld.h"
#include "game/spells/MagicCasting.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/characters/PushAndWall.h"
#include "game/actions/WandLight.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoves.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/actions/FixedActionIds.h"

#include <algorithm>
#include <cstring>
#include <utility>

ControlSwapState gControlSwap;

namespace {

bool PlayerFlag(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool HasSlot(const CharacterInstance* c) { return c->playerIndex >= 0 && c->playerIndex < kMaxPlayers; }

void Rumble(CharacterInstance* c, int32_t frames)
{
    if (c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleFrames(c->typeBlock.control->engineRecord, frames);
}

void ResetUseLink(CharacterInstance* c)
{
    if (UseLinkRecord* r = Character_UseLink(c))
        LinkRecord_Init(r);
}

uint8_t DefinitionHitPoints(const CharacterInstance* c)
{
    // Without a definition the current maximum is kept.
    return c->entry && c->entry->params ? c->entry->params->hitPoints : c->maxHitPoints;
}

void Enter(CharacterInstance* c)
{
    // Slot entries go stale when playerIndex values are swapped, so this must run after the swap.
    if (HasSlot(c))
        PlayerSlots[c->playerIndex] = c;
}

// Tag mode: the slot holder takes the player maximum, unless it rides a mount.
void SetMaximum(CharacterInstance* c)
{
    if (!HasSlot(c)) {
        c->maxHitPoints = DefinitionHitPoints(c);
        return;
    }
    Enter(c);
    c->maxHitPoints = TakeOver_Partner(c) ? DefinitionHitPoints(c) : uint8_t(Player_MaxHitPoints(c));
}

void EndTakeOverActions(CharacterInstance* a)
{
    Character_CancelFlaggedAction(a);
    Character_ResetActionState(a);
}

constexpr uint32_t kTypeDecoyShooter = 1u << 15; // flag word E
constexpr uint32_t kActionTakesOutItem = 1u << 20; // of an action type's second flag word

uint32_t TypeWord(const CharacterInstance* c, int32_t word)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p ? p->flagWords[word] : 0;
}

// A special move the giver is leading is broken off before its controller leaves.
void BreakOffSpecialMove(CharacterInstance* a)
{
    // Nothing happens unless the giver runs the attacker action and both the move and its partner
    // still exist.
    if (a->typeBlock.action.id != gSpecialMoveActions.attacker || !SpecialMove_Of(a) || !SpecialMove_Partner(a))
        return;
    SpecialMove_TryPairAction(a, 0x40000);
    SpecialMove_EndPair(a);
}

// A tag hands the old body its item back out, as the player left it.
void TakeOutItemOnTag(CharacterInstance* a)
{
    const int16_t action = a->typeBlock.action.id;
    // A negative id means no action and goes straight on to the item. A running action must carry
    // the flag, or the item stays put away.
    if (action >= 0) {
        const ActionType* t = ActionType_Get(action);
        if (!t || !(t->flags2 & kActionTakesOutItem))
            return;
    }
    CharItemArea* area = Character_ItemArea(a);
    if (!area)
        return;
    // The slot already in use wins; the search is only made when there is none.
    ItemSlot* slot = area->current ? area->current : Character_FindBestItem(a, 31, 0, 128, 0, 5);
    if (slot)
        Character_TakeOutItem(a, slot, action < 0 ? 2 : 1, 1, 1);
}

} // namespace

void ControlSwap_BlendCamera(CharacterInstance* c, float seconds)
{
    // A null character or one without a player index falls back to camera 0.
    GameCam_StartBlend(GameCam_Get(c && c->playerIndex >= 0 ? c->playerIndex : 0), seconds, 0.0f, 1);
}

void ControlSwap_CutCamera(CharacterInstance* c)
{
    GameCam_Reset(GameCam_Get(c && c->playerIndex >= 0 ? c->playerIndex : 0));
}

// Returns a reference, so callers can set the link as well as read it; c must not be null. The
// link is held by both sides, so it does not tell rider from mount: the rider is the one given
// kActionBeenTakenOver.
CharacterInstance*& TakeOver_Partner(CharacterInstance* c) { return c->typeBlock.controller; }

void Character_ResetControlFlags(CharacterInstance* c)
{
    // Keeps the low 15 bits, sets 0x10000 and clears the rest: 0x2C005 becomes 0x14005.
    if (c)
        c->controlFlags = (c->controlFlags & 0x7FFFu) | 0x10000u;
}

void Character_ResetAIScript(CharacterInstance* c)
{
    AIScriptInstance* instance = c ? c->ai.creature.scriptInstance : nullptr;
    if (!instance)
        return;
    // The base script is preferred, so a character running some other script goes back to its base
    // one. If not all the state mask bits are set, it starts in "InActive".
    AIScript* own = instance->baseScript ? instance->baseScript : instance->script;
    if (own) {
        const bool active = (c->stateFlags & kCharStateMask) == kCharStateMask;
        AIScript_Assign(gCurrentWorld ? gCurrentWorld->aiData : nullptr, nullptr, instance, nullptr, nullptr,
                        active ? nullptr : "InActive", 0, own, nullptr);
    }
    instance->stateWord = 0;
}

// Both characters must be non-null. Only the rider remembers the other as lastTakeOverObject,
// which Character_ForgetTakeOverPartner can clear later.
void TakeOver_BindRider(CharacterInstance* rider, CharacterInstance* mount)
{
    TakeOver_Partner(rider) = mount;
    TakeOver_Partner(mount) = rider;
    rider->lastTakeOverObject = mount;
    Character_SetAction(&rider->typeBlock.action, kActionBeenTakenOver);
    TakeOver_ChooseRideAnim(rider, mount);
    rider->takeOverCooldown = gControlSwap.takeOverCooldown;
    std::memcpy(rider->typeBlock.action.point, rider->position, sizeof rider->typeBlock.action.point);
}

// Control goes from a to b. Returns 0 with nothing changed for a null or identical pair, or when
// swapping is disabled and neither takeOver nor force is set. The blend argument has an effect
// only in a take-over.
int32_t Character_SwapControl(CharacterInstance* a, CharacterInstance* b, int32_t takeOver, int32_t blend, int32_t force)
{
    if (!a || !b || a == b)
        return 0;
    if (!takeOver && !force && gControlSwap.swappingDisabled)
        return 0;
    Character_ClearAttachedState(a);
    if (!takeOver && !TakeOver_Partner(a))
        BreakOffSpecialMove(a);

    // The hit points a tag hands on: a rider's are its mount's.
    int32_t hpA = a->hitPoints;
    // Both values are copied before any write, because b's hit points are overwritten further down
    // before a's are worked out from hpB.
    int32_t hpB = b->hitPoints;
    if (!takeOver) {
        if (CharacterInstance* p = TakeOver_Partner(a); p && a->typeBlock.action.id != kActionBeenTakenOver)
            hpA = p->hitPoints;
        if (CharacterInstance* p = TakeOver_Partner(b); p && b->typeBlock.action.id != kActionBeenTakenOver)
            hpB = p->hitPoints;
    }
    AIScriptInstance* scriptA = a->ai.creature.scriptInstance;
    AIScriptInstance* scriptB = b->ai.creature.scriptInstance;
    // Saved along with the script instances for the take-over branch, which hands each body the
    // other's link bits.
    const uint32_t linkA = a->stateFlags & kCharTakeOverLink;
    const uint32_t linkB = b->stateFlags & kCharTakeOverLink;

    ResetUseLink(a);
    ResetUseLink(b);
    std::swap(a->typeBlock.control, b->typeBlock.control);
    std::swap(a->controllerValue, b->controllerValue);
    std::swap(a->typeBlock.slotBlock, b->typeBlock.slotBlock);
    // From here PlayerSlots still names the old bodies, until SetMaximum or Enter corrects it
    // below.
    std::swap(a->playerIndex, b->playerIndex);
    std::swap(a->controlWord, b->controlWord);
    std::swap(a->magicBlock, b->magicBlock);
    // The blocks change bodies but their contents do not carry over: both are cleared, as are the
    // item use blocks.
    for (MagicBlock* m : {a->magicBlock, b->magicBlock})
        if (m)
            Character_ClearMagicBlock(m);
    std::swap(a->itemUseBlock, b->itemUseBlock);
    for (ItemUseBlock* u : {a->itemUseBlock, b->itemUseBlock})
        if (u)
            *u = ItemUseBlock{};
    const uint32_t mask = takeOver ? kSwapMaskTakeOver : kSwapMaskTag;
    // The side and control flags: who drives (the AI bit among them) goes
    // with the controller; what belongs to the body stays.
    const uint32_t flagsA = a->sideFlags;
    // Only bits inside the mask change places. With mask 0x0F, a at 0x35 and b at 0xA2 become 0x32
    // and 0xA5. The copy in flagsA is needed because a is overwritten first.
    a->sideFlags = (flagsA & ~mask) | (b->sideFlags & mask);
    b->sideFlags = (b->sideFlags & ~mask) | (flagsA & mask);
    std::swap(a->controllerLinks, b->controllerLinks);
    // Both flags are read before either is set, since the first call replaces a's.
    const bool playerA = PlayerFlag(a);
    const bool playerB = PlayerFlag(b);
    Character_SetPlayerFlag(a, playerB);
    Character_SetPlayerFlag(b, playerA);
    // In a take-over a still holds its own instance here. The second reset, after the instances
    // change places, then covers the one that came from b.
    Character_ResetAIScript(a);

    if (!takeOver) {
        a->indicatorTimer = 0.0f;
        a->indicatorValue = gControlSwap.indicatorSetting;
        a->flags4536 = (a->flags4536 | kMoveStateTagged) & ~kMoveStateSwapClear;
        a->rumbleWords[0] = a->rumbleWords[1] = 0;
        b->indicatorTimer = kPlayerIndicatorTime;
        b->indicatorValue = gControlSwap.indicatorSetting;
        b->flags4536 |= kMoveStateTagged;
        if (gControlSwap.swapRumble > 0.0f)
            Rumble(b, 2);
        // Must follow the playerIndex swap and come before b's hit points, which are capped by the
        // new maximum.
        SetMaximum(a);
        SetMaximum(b);
        // The points follow the player but fit the new body: 6 handed to a maximum of 4 gives 4.
        // Zero or less becomes 1, so the player does not arrive in a body with no hit points.
        int32_t hp = std::min<int32_t>(hpA, b->maxHitPoints);
        if (hp <= 0 && b->maxHitPoints)
            hp = 1;
        b->hitPoints = int8_t(hp);
        const CharacterParams* pa = a->entry ? a->entry->params : nullptr;
        // The body left behind gets its saved points if its definition keeps them, otherwise its
        // full maximum. If another player now drives it, as when two players swap, it takes hpB
        // instead.
        const int8_t left = pa && pa->keepsSavedHitPoints ? a->savedHitPoints : int8_t(a->maxHitPoints);
        a->hitPoints = PlayerFlag(a) ? int8_t(hpB) : left;
    } else {
        Enter(a);
        Enter(b);
    }
    b->flags4536 &= ~kMoveStateSwapClear;
    b->rumbleWords[0] = b->rumbleWords[1] = 0;
    b->swapCooldown = gControlSwap.swapCooldown;

    TagRequest& request = gTagRequest;
    // A request from either body to a third character is dropped, as its sender now has a
    // different driver. One between these two is kept.
    if ((request.first == a && request.second != b) || (request.first == b && request.second != a))
        request = TagRequest{};

    if (takeOver) {
        // Sent before the script instances change places, so b still holds its own when the
        // message goes out.
        AIGame_CharacterMessage(b, "JustBeenTakenOver");
        a->ai.creature.scriptInstance = scriptB;
        b->ai.creature.scriptInstance = scriptA;
        // An instance's orders go to the creature it now runs for.
        if (scriptB)
            scriptB->character = &a->ai.creature;
        if (scriptA)
            scriptA->character = &b->ai.creature;
        Character_ResetAIScript(a);
        a->stateFlags = (a->stateFlags & ~kCharTakeOverLink) | linkB;
        b->stateFlags = (b->stateFlags & ~kCharTakeOverLink) | linkA;
        // The old action has to be ended before TakeOver_BindRider; afterwards these calls would
        // act on the riding action it has just set.
        EndTakeOverActions(a);
        TakeOver_BindRider(a, b);
        if (blend)
            ControlSwap_BlendCamera(b, 0.5f);
        // A mount taken while rising loses half the rider's jump height from its upward speed:
        // speed 4 with jump height 3 becomes 2.5.
        if (b->velocity[1] > 0.0f && a->entry && a->entry->params)
            b->velocity[1] -= 0.5f * a->entry->params->jumpHeight;
        // A decoy shooter's rider sits in it with the plain riding pose.
        if ((TypeWord(b, kFlagWordE) & kTypeDecoyShooter) && TakeOver_Partner(a))
            a->typeBlock.action.animation = int16_t(CharAnim_FindActionByName("ride"));
    }
    // Sent for both kinds of swap, so a taken-over character gets this message as well as the
    // earlier one.
    AIGame_CharacterMessage(b, "BeenTagged");
    // This game gives no player-change hook: a swap tells nobody, even with playerChangeHookOn.
    if (!takeOver && gControlSwap.takeOutItemOnTag)
        TakeOutItemOnTag(a);
    return 1;
}

int32_t Character_TagTo(CharacterInstance* c, CharacterInstance* preferred, int32_t)
{
    if (!c)
        return 0;
    // A target needs every state mask bit set, must not already be player controlled, and must
    // have the top eight state bits clear and no never-tag mark.
    auto eligible = [c](const CharacterInstance* t) {
        return t && (t->stateFlags & kCharStateMask) == kCharStateMask && t != c && !PlayerFlag(t) &&
               !(t->stateFlags & 0xFF000000u) && !(t->takeOverState & kTakeOverNeverTag);
    };
    CharacterInstance* target = eligible(preferred) ? preferred : nullptr;
    // Slots are searched only if the preferred character is unsuitable, and the lowest eligible
    // index wins.
    for (int32_t i = 0; !target && i < kMaxPlayers; ++i)
        if (eligible(PlayerSlots[i]))
            target = PlayerSlots[i];
    if (!target)
        return 0;
    // Force is 0, so a disabled swap still makes this return 0 even though a target was found.
    return Character_SwapControl(c, target, 0, 1, 0);
}

int32_t Character_TwoPlayerSwap(CharacterInstance* first, CharacterInstance* second)
{
    // Unlike Character_TagTo, this makes no eligibility test, so both characters may be player
    // controlled.
    return Character_SwapControl(first, second, 0, 1, 0);
}

void Character_ForgetTakeOverPartner(CharacterInstance* c)
{
    if (!c || !gCharacterInstances)
        return;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& o = gCharacterInstances[i];
        // Only the remembered object is cleared; the partner links set by TakeOver_BindRider are
        // left alone. Instances without the full state mask are passed over.
        if ((o.stateFlags & kCharStateMask) == kCharStateMask && o.lastTakeOverObject == c)
            o.lastTakeOverObject = nullptr;
    }
}
