/*
 * Runs a character's defence for one frame and sets its movement while it blocks.
 * CharAction_DefenceUpdate has Watch refresh the threat pointers, then either RunBlock advances
 * the block in progress or StartBlock tries to begin one. The threat pointers are the shared
 * state: both block functions test them, and CharAction_BlockMove reads threatBolt to decide
 * whether the character may move. During a block, blockHitIndex keeps it waiting on the attacker's
 * hit, and blockReady marks the short phase after that in which another block or a hold can
 * follow.
 */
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
#include "game/characters/ActionBlock.h"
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

// Gives null both for no held slot and for a slot without an item, so callers must test the
// result.
const ItemType* HeldType(const CharacterInstance* c)
{
    const ItemSlot* held = Character_GetHeldItem(const_cast<CharacterInstance*>(c));
    return held && held->item ? held->item->type : nullptr;
}

bool Watches(const CharacterInstance* c)
{
    return (c->actionMarks2 & kMarkWeaponOut) && c->weaponTransition == 0;
}

// Class 16, unless the held item already has it.
void TakeOutBestItem(CharacterInstance* c)
{
    const ItemType* t = HeldType(c);
    if (!t || !(t->abilities & kItemMelee))
        Character_SelectBestItem(c, uint32_t(kItemMelee), 0, 0, 0, 0, 1);
}

bool DeflectingItem(const CharacterInstance* c)
{
    const ItemType* t = HeldType(c);
    return t && (t->abilities & kItemDeflects);
}

// The blocked attacker is still on the hit the block answers: the same punch
// animation after a punch or throw, the same item-combo hit, or a regular
// combo hit not past it.
} // namespace

int32_t Defence_StillOnHit(const CharacterInstance* c)
{
    // An attacker that is gone or no longer present counts as past its hit, so the block doesn't
    // wait for it.
    const CharacterInstance* a = c->blockedThreat;
    if (!a || !bolt::Present(a))
        return 0;
    const CharActionBlock& b = a->typeBlock.action;
    // What blockHitIndex holds depends on the attack: an animation id for a punch, the action's
    // byte1 for an item combo, and a hit number counted from 1 for a regular combo.
    if (c->actionMarks2 & kMarkPunchBlocked)
        return int32_t(b.id == kActionPunch && b.animation == c->blockHitIndex);
    if (b.id != kActionCombo)
        return 0;
    if (b.subState == kItemComboState)
        return int32_t(b.byte1 == c->blockHitIndex);
    // comboHit counts from 0, hence the + 1. For a block of the second hit (index 2), comboHit 1
    // gives 2 <= 2 and the block stays; comboHit 2 gives 3 <= 2 and it is over.
    return int32_t(a->comboHit + 1 <= c->blockHitIndex);
}

namespace {

// Recovering from a hit (its recovery time after a respawn or a hit) or immune to hits (protected).
bool Recovering(const CharacterInstance* c) { return c->recoveryTime > 0.0f || Character_IsInvulnerable(c); }

// A flying part of kind 2 whose course passes the centre within the larger of the body's radius and
// half height (no range: the line-of-flight search).
EffectPart* IncomingPart(CharacterInstance* c)
{
    const float reach = std::fmax(c->scaledRadius, c->scaledRadius * c->radiusFactor);
    return Parts_FindNearest(reinterpret_cast<uintptr_t>(c), c->centre, reach, kIncomingPartKind, 0.0f);
}

// A puncher whose blow is aimed at c: any type but a beast, and of the beasts the camel while the
// list has one.
int32_t PunchThreat(const CharacterInstance* other, const CharacterInstance* c)
{
    if (other->typeBlock.action.id != kActionPunch || other->typeBlock.action.target != c)
        return 0;
    // A puncher without a list entry can't be recognised as a beast and counts as a threat.
    if (!other->entry || !(other->entry->kindFlags & kTypeBeast))
        return 1;
    const int32_t camel = CharList_FindByName("camel");
    // The test for camel >= 0 keeps a failed lookup from matching a typeId that is negative too.
    return int32_t(camel >= 0 && other->typeId == camel);
}

bool PadNoMove(const GamePadState* pad) { return (pad->flags & kPadNoMove) != 0; }

float MaxSpeed(const CharacterInstance* c) { return c->entry && c->entry->params ? c->entry->params->runSpeed : 0.0f; }

void EndAction(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }

constexpr uint32_t kMarkThreatSeen = 1u << 22;

int16_t ActionId(const CharacterInstance* c) { return c->typeBlock.action.id; }
float& ActionTimer(CharacterInstance* c) { return c->typeBlock.action.remaining; }

// One animation among the first count slots is enough; a negative slot is empty.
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
    // The loop has no count of its own and ends at the first null from ActionAsk_Character.
    for (int32_t i = 0;; ++i) {
        CharacterInstance* other = ActionAsk_Character(i);
        if (!other)
            return nullptr;
        if (other != c && bolt::Present(other) && test(other, c))
            return other;
    }
}

// Every threat pointer is written again on each call, so none survives from an earlier frame. The
// part comes last because it is looked for only when neither a bolt nor an attacker was found.
void Watch(CharacterInstance* c)
{
    const uint16_t abilities = c->defenceAbilities;
    const bool deactivated = ActionId(c) == kActionDeactivated;
    const bool firstThree = HasBlockAnims(c, 3);

    c->threatBolt = nullptr;
    // A bolt counts only if one of six block animations exists, bit 0 of its type's flags is
    // clear, and either the character's abilities or its held item can deal with it.
    if (!deactivated && HasBlockAnims(c, 6))
        if (Bolt* b = Bolts_FindThreat(c, 0, 0); b && !(b->type->flags & 1u) &&
                                                  ((abilities & kDefenceAnyBolt) || DeflectingItem(c)))
            c->threatBolt = b;
    // The types' unarmed bit and the items' defence classes are not given: no combo swing or throw is a threat.
    c->threatAttacker = nullptr;
    c->threatPuncher = (abilities & kDefencePunch) && firstThree ? FirstThreat(c, PunchThreat) : nullptr;
    c->threatThrower = nullptr;
    c->threatWord3 = 0;
    c->threatPart = nullptr;
    if (!c->threatBolt && !c->threatAttacker && (abilities & kDefenceParts) && firstThree)
        c->threatPart = IncomingPart(c);
}

// A block first waits for the blocked hit to end, then runs down its timer, then stays ready for
// 0.2 s. The ready phase is tested first in the code, although it comes last in time.
void RunBlock(CharacterInstance* c, int32_t attackPressed, int32_t attackHeld, int32_t jumpPressed)
{
    if (c->blockedThreat && jumpPressed && CharAction_ComboJump(c))
        return;
    float& timer = ActionTimer(c);
    if (c->blockReady) {
        const bool player = Character_IsPlayerControlled(c) != 0;
        if (((player && attackPressed && AnyThreat(c)) || (!player && (c->threatAttacker || c->threatThrower))) &&
            Character_StartBlock(c))
            return;
        // Holding attack against a bolt refills the 0.2 s every frame, so the block can't run out
        // while the bolt remains a threat.
        if (attackHeld && c->threatBolt) {
            timer = 0.2f;
            return;
        }
        timer -= Game_FrameTime;
        if (timer <= 0.0f) {
            if (!attackHeld)
                EndAction(c);
            else
                Character_StartHold(c);
        }
        return;
    }
    // Zero means there is no hit left to wait for. Clearing the index lets the timer start on the
    // next frame, not on this one.
    if (c->blockedThreat && c->blockHitIndex) {
        if (!Defence_StillOnHit(c))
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
    // The cooldown runs only while this function is called, so it stands still during a block. The
    // frame that uses it up also returns, and a block can begin on the next call at the earliest.
    if (c->blockCooldown > 0.0f) {
        c->blockCooldown -= Game_FrameTime;
        return;
    }
    const bool player = Character_IsPlayerControlled(c) != 0;
    // With itemBlocks a player must press attack, while others need a press, a recovery or a
    // defence ability. Without it players can't start a block at all, and others need a defence
    // ability.
    if (itemBlocks) {
        if (player ? !attackPressed : !attackPressed && !Recovering(c) && !c->defenceAbilities)
            return;
    } else if (player || !c->defenceAbilities)
        return;
    if (!c->onGround || (ActionType_Get(ActionId(c))->flags & 32u) || !AnyThreat(c))
        return;
    Character_StartBlock(c);
}

} // namespace

void CharAction_DefenceUpdate(CharacterInstance* c, int32_t attackPressed, int32_t attackHeld, int32_t jumpPressed,
                              int32_t itemBlocks)
{
    if (!c)
        return;
    const bool slotless = !ActionAsk_HasPlayerSlot(c);
    const bool watches = Watches(c);
    if (watches || (slotless && c->defenceAbilities)) {
        // The item has to be chosen before Watch, which asks whether the held item deflects bolts.
        if (!watches)
            TakeOutBestItem(c);
        Watch(c);
        if (!(c->actionMarks2 & kMarkThreatSeen) && (c->threatBolt || c->threatAttacker || c->threatPart) &&
            ActionId(c) == -1) {
            c->actionMarks2 |= kMarkThreatSeen;
            StartBlock(c, attackPressed, itemBlocks);
            // Returning here keeps StartBlock from running twice in one frame, which would count
            // the cooldown down twice.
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
    // Only the horizontal parts are cleared, and they stay zero unless every condition below
    // holds. The vertical part is left alone.
    c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    if (c->threatBolt && stickAmount > 0.0f && !(pad && PadNoMove(pad)) &&
        (ActionId(c) == kActionHold || !c->blockReady)) {
        // stickAmount only decides whether to move: a slight push gives the full run speed too.
        // Yaw 0 points along z, with nothing on x.
        const float speed = MaxSpeed(c);
        c->desiredVelocity[0] = Angle_Sin16(stickYaw) * speed;
        c->desiredVelocity[2] = Angle_Cos16(stickYaw) * speed;
    }
    return kActionHandled;
}
