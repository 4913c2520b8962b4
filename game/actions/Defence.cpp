#include "game/actions/Defence.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/BoltSupport.h"
#include "game/actions/Combo.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/HitPoints.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/actions/ActionBlock.h"
#include "game/characters/CharacterCombat.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <cmath>

namespace {

constexpr uint32_t kMarkWeaponOut = 1u << 21;
constexpr uint64_t kItemMelee = 0x10;
constexpr uint64_t kItemDeflects = 0x4000;
constexpr uint32_t kMarkPunchBlocked = 1u << 31;
constexpr uint8_t kItemComboState = 2;
constexpr uint32_t kIncomingPartKind = 2;
constexpr uint32_t kPadNoMove = 0x2;
constexpr uint32_t kTypeBeast = 1u << 30; // "beast" of the character list

const ItemType* HeldType(const CharacterInstance* c)
{
    const ItemSlot* held = Character_GetHeldItem(const_cast<CharacterInstance*>(c));
    return held && held->item ? held->item->type : nullptr;
}

} // namespace

DefenceServices gDefenceServices = [] {
    DefenceServices s;
    s.watches = [](const CharacterInstance* c) {
        return int32_t((c->actionMarks2 & kMarkWeaponOut) && c->weaponTransition == 0);
    };
    s.hasPlayerSlot = ActionAsk_HasPlayerSlot;
    s.takeOutBestItem = [](CharacterInstance* c) {
        const ItemType* t = HeldType(c);
        if (!t || !(t->abilities & kItemMelee))
            Character_SelectBestItem(c, uint32_t(kItemMelee), 0, 0, 0, 0, 1);
    };
    s.deflectingItem = [](const CharacterInstance* c) {
        const ItemType* t = HeldType(c);
        return int32_t(t && (t->abilities & kItemDeflects));
    };
    s.marks2 = [](CharacterInstance* c) { return &c->actionMarks2; };
    s.playerControlled = Character_IsPlayerControlled;
    s.startBlock = Character_StartBlock;
    s.startHold = Character_StartHold;
    // The blocked attacker is still on the hit the block answers: the same
    // punch animation after a punch or throw, the same item-combo hit, or a
    // regular combo hit not past it.
    s.stillOnHit = [](const CharacterInstance* c) {
        const CharacterInstance* a = c->blockedThreat;
        if (!a || !bolt::Present(a))
            return 0;
        const CharActionBlock& b = a->typeBlock.action;
        if (c->actionMarks2 & kMarkPunchBlocked)
            return int32_t(b.id == kActionPunch && b.animation == c->blockHitIndex);
        if (b.id != kActionCombo)
            return 0;
        if (b.subState == kItemComboState)
            return int32_t(b.byte1 == c->blockHitIndex);
        return int32_t(a->comboHit + 1 <= c->blockHitIndex);
    };
    s.endAction = [](CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); };
    // Recovering from a hit (its recovery time after a respawn or a hit) or immune to hits (protected).
    s.recovering = [](const CharacterInstance* c) {
        return int32_t(c->recoveryTime > 0.0f || Character_IsInvulnerable(c));
    };
    // A flying part of kind 2 whose course passes the centre within the larger of the body's radius and
    // half height (no range: the line-of-flight search).
    s.incomingPart = [](CharacterInstance* c) {
        const float reach = std::fmax(c->scaledRadius, c->scaledRadius * c->radiusFactor);
        return Parts_FindNearest(reinterpret_cast<uintptr_t>(c), c->centre, reach, kIncomingPartKind, 0.0f);
    };
    // A puncher whose blow is aimed at c: any type but a beast, and of the beasts the camel while the
    // list has one.
    s.punchThreat = [](const CharacterInstance* other, const CharacterInstance* c) {
        if (other->typeBlock.action.id != kActionPunch || other->typeBlock.action.target != c)
            return int32_t(0);
        if (!other->entry || !(other->entry->kindFlags & kTypeBeast))
            return int32_t(1);
        const int32_t camel = CharList_FindByName("camel");
        return int32_t(camel >= 0 && other->typeId == camel);
    };
    s.padNoMove = [](const GamePadState* pad) { return int32_t((pad->flags & kPadNoMove) != 0); };
    s.maxSpeed = [](const CharacterInstance* c) {
        return c->entry && c->entry->params ? c->entry->params->runSpeed : 0.0f;
    };
    return s;
}();

namespace {

using bolt::Ask;

constexpr uint32_t kMarkThreatSeen = 1u << 22;

int16_t ActionId(const CharacterInstance* c) { return c->typeBlock.action.id; }
float& ActionTimer(CharacterInstance* c) { return c->typeBlock.action.remaining; }

bool HasBlockAnims(const CharacterInstance* c, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (c->hitAnims[i] >= 0)
            return true;
    return false;
}

bool AnyThreat(const CharacterInstance* c)
{
    return c->threatBolt || c->threatAttacker || c->threatPuncher || c->threatThrower || c->threatPart;
}

// The first other character the test picks out.
CharacterInstance* FirstThreat(CharacterInstance* c, int32_t (*test)(const CharacterInstance*, const CharacterInstance*))
{
    if (!test || !gBoltWorldServices.character)
        return nullptr;
    for (int32_t i = 0;; ++i) {
        CharacterInstance* other = gBoltWorldServices.character(i);
        if (!other)
            return nullptr;
        if (other != c && bolt::Present(other) && test(other, c))
            return other;
    }
}

void Watch(CharacterInstance* c)
{
    const DefenceServices& s = gDefenceServices;
    const uint16_t abilities = c->defenceAbilities;
    const bool deactivated = ActionId(c) == kActionDeactivated;
    const bool firstThree = HasBlockAnims(c, 3);

    c->threatBolt = nullptr;
    if (!deactivated && HasBlockAnims(c, 6))
        if (Bolt* b = Bolts_FindThreat(c, 0, 0); b && !(b->type->flags & 1u) &&
                                                  ((abilities & kDefenceAnyBolt) || Ask(s.deflectingItem, static_cast<const CharacterInstance*>(c))))
            c->threatBolt = b;
    c->threatAttacker = !deactivated && (abilities & kDefenceCombo) && firstThree ? FirstThreat(c, s.comboThreat) : nullptr;
    c->threatPuncher = (abilities & kDefencePunch) && firstThree ? FirstThreat(c, s.punchThreat) : nullptr;
    c->threatThrower = (abilities & kDefenceThrown) && firstThree ? FirstThreat(c, s.throwThreat) : nullptr;
    c->threatWord3 = 0;
    c->threatPart = nullptr;
    if (!c->threatBolt && !c->threatAttacker && (abilities & kDefenceParts) && firstThree && s.incomingPart)
        c->threatPart = s.incomingPart(c);
}

void RunBlock(CharacterInstance* c, int32_t attackPressed, int32_t attackHeld, int32_t jumpPressed)
{
    const DefenceServices& s = gDefenceServices;
    if (c->blockedThreat && jumpPressed && CharAction_ComboJump(c))
        return;
    float& timer = ActionTimer(c);
    if (c->blockReady) {
        const bool player = Ask(s.playerControlled, static_cast<const CharacterInstance*>(c)) != 0;
        if (((player && attackPressed && AnyThreat(c)) || (!player && (c->threatAttacker || c->threatThrower))) &&
            s.startBlock && s.startBlock(c))
            return;
        if (attackHeld && c->threatBolt) {
            timer = 0.2f;
            return;
        }
        timer -= Game_FrameTime;
        if (timer <= 0.0f) {
            if (!attackHeld) {
                if (s.endAction)
                    s.endAction(c);
            } else if (s.startHold)
                s.startHold(c);
        }
        return;
    }
    if (c->blockedThreat && c->blockHitIndex) {
        if (!Ask(s.stillOnHit, static_cast<const CharacterInstance*>(c)))
            c->blockHitIndex = 0;
        return;
    }
    timer -= Game_FrameTime;
    if (timer <= 0.0f) {
        c->blockReady = 1;
        timer = 0.2f;
    }
}

void StartBlock(CharacterInstance* c, int32_t attackPressed, int32_t itemBlocks)
{
    const DefenceServices& s = gDefenceServices;
    if (c->blockCooldown > 0.0f) {
        c->blockCooldown -= Game_FrameTime;
        return;
    }
    const bool player = Ask(s.playerControlled, static_cast<const CharacterInstance*>(c)) != 0;
    if (itemBlocks) {
        if (player ? !attackPressed
                   : !attackPressed && !Ask(s.recovering, static_cast<const CharacterInstance*>(c)) && !c->defenceAbilities)
            return;
    } else if (player || !c->defenceAbilities)
        return;
    if (!c->onGround || (ActionType_Get(ActionId(c))->flags & 32u) || !AnyThreat(c))
        return;
    if (s.startBlock)
        s.startBlock(c);
}

} // namespace

void CharAction_DefenceUpdate(CharacterInstance* c, int32_t attackPressed, int32_t attackHeld, int32_t jumpPressed,
                              int32_t itemBlocks)
{
    if (!c)
        return;
    const DefenceServices& s = gDefenceServices;
    const bool slotless = !Ask(s.hasPlayerSlot, static_cast<const CharacterInstance*>(c));
    const bool watches = Ask(s.watches, static_cast<const CharacterInstance*>(c)) != 0;
    if (watches || (slotless && c->defenceAbilities)) {
        if (!watches && s.takeOutBestItem)
            s.takeOutBestItem(c);
        Watch(c);
        uint32_t* marks = s.marks2 ? s.marks2(c) : nullptr;
        if (marks && !(*marks & kMarkThreatSeen) && (c->threatBolt || c->threatAttacker || c->threatPart) &&
            ActionId(c) == -1) {
            *marks |= kMarkThreatSeen;
            StartBlock(c, attackPressed, itemBlocks);
            return;
        }
    }
    if (ActionId(c) == kActionBlock)
        RunBlock(c, attackPressed, attackHeld, jumpPressed);
    else
        StartBlock(c, attackPressed, itemBlocks);
}

uint32_t CharAction_BlockMove(CharacterInstance* c, uint16_t stickYaw, GamePadState* pad, float stickAmount, float*)
{
    const DefenceServices& s = gDefenceServices;
    c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    if (c->threatBolt && stickAmount > 0.0f && !(pad && Ask(s.padNoMove, static_cast<const GamePadState*>(pad))) &&
        (ActionId(c) == kActionHold || !c->blockReady)) {
        const float speed = Ask(s.maxSpeed, static_cast<const CharacterInstance*>(c));
        c->desiredVelocity[0] = Angle_Sin16(stickYaw) * speed;
        c->desiredVelocity[2] = Angle_Cos16(stickYaw) * speed;
    }
    return kActionHandled;
}
