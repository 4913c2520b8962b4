/*
 * Carries out the fighting side of a character's action: finding a target, choosing attack and hit
 * animations, landing grabs and bites, blocking, and being zapped. The shared state is the action
 * block in typeBlock. Character_SetAttackTarget stores there what Character_FindAttackTarget
 * found, and the reach, approach and grab steps read it back. The grab, hold and eat updates run
 * on the block's timer and end the action by setting action -1. kActionStateHitDone marks a hit as
 * delivered, and the grab tests it so that it lands once.
 */
#include "game/characters/CharacterCombat.h"
#include "game/actions/ActionAsks.h"
#include "game/extras/Extras.h"
#include "game/combat/CombatWiring.h"
#include "game/chartypes/CharDefAnims.h"

#include "game/characters/CharacterPathTurn.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharList.h"
#include "game/sound/GameSfx.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/characters/MeleeContact.h"
#include "game/characters/GroundProbe.h"
#include "game/app/GameDrawing.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterSounds.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// With this bit in the type's kindFlags, deactivation needs all four deactivated animations
// instead of just the first.
constexpr uint32_t kTypeNeedsAllDeactivated = 0x20;
constexpr int32_t kGrabLocatorSlot = 8;   // "ride_locator"
constexpr int32_t kSightLocatorSlot = 12; // "tgtsight_locator"

bool Has(const CharacterInstance* c, const char* keyword)
{
    return Character_HasKeyword(c, keyword);
}

// Negative ids stand for no animation and are turned away before the lookup.
bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return animation >= 0 && ActionAsk_HasAnim(c, animation) != 0;
}

bool Sequential(const CharacterInstance* c) { return Has(c, "fight_sequential") || Has(c, "sequential_fight"); }

bool In(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

uint32_t RowFlags(const CharacterInstance* c) { return ActionType_Get(c->typeBlock.action.id)->flags; }

// Both low bits must be set and the top byte clear: 0x00000003 passes, 0x01000003 and 0x00000001
// do not. The bits between are ignored.
bool Alive(const CharacterInstance* c) { return (c->stateFlags & 0xFF000003u) == 3u; }

bool PlayersCharacter(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }

// The world point of the type's locator in a slot of its locator table, while
// the locators are cached; false for an empty slot or a locator the model lacks.
bool SlotPoint(const CharacterInstance* c, int32_t slot, float* out)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (!p || !(c->typeBlock.flags3804 & kCharLocatorsCached) || slot < 0 || slot >= 20)
        return false;
    const float* point = nullptr;
    const uint8_t locator = p->namedLocators[slot];
    if (locator == 255 || !Character_GetLocatorPoint(const_cast<CharacterInstance*>(c), locator, &point) || !point)
        return false;
    // The output is written only on success, which lets Character_GetLocatorSlotPoint try a second
    // slot with the same buffer.
    for (int32_t i = 0; i < 3; ++i)
        out[i] = point[i];
    return true;
}

// The type of the item in the character's hands, null for none.
const ItemType* HeldType(const CharacterInstance* c)
{
    const ItemSlot* held = Character_GetHeldItem(const_cast<CharacterInstance*>(c));
    return held && held->item ? held->item->type : nullptr;
}

// The held item type's attack list: its fight actions, then its further ones
// (count 0 to 15); 0 without an item.
int32_t HeldItemAnims(const CharacterInstance* c, int16_t (&anims)[15])
{
    const ItemType* t = HeldType(c);
    if (!t)
        return 0;
    // Six fight actions and nine further ones fill the 15 entries exactly. All are copied, but
    // only those below the returned count belong to the list; without an item the array is left
    // unset.
    for (int32_t i = 0; i < 6; ++i)
        anims[i] = int16_t(t->fightActions[i]);
    for (int32_t i = 0; i < 9; ++i)
        anims[6 + i] = int16_t(t->furtherActions[i]);
    return std::min(ItemType_FightCount(t), 15);
}

// The held item type's clash sound, -1 for none or no item.
int32_t HeldClashSound(const CharacterInstance* c)
{
    const ItemType* t = HeldType(c);
    constexpr uint16_t kNoSound = 0xFFFF;
    // Both 0xFFFF and 0 mean no sound and come out as -1, so callers need only test for a
    // non-negative id.
    const uint16_t sound = t ? t->sounds[kItemSfxBlock] : kNoSound;
    return sound != kNoSound && sound != 0 ? int32_t(sound) : -1;
}

float AnimLength(const CharacterInstance* c, int32_t animation)
{
    return CharDef_GetAnimTime(c->typeId, animation, 0.0f, 0.0f, 1);
}

} // namespace

// The action's row flag decides first. A jump counts only in its air-attack mode, since the same
// action id also covers other jumps, and a combo without the row flag still counts for a ghost.
int32_t Character_IsAttacking(const CharacterInstance* c)
{
    if (!c)
        return 0;
    if (RowFlags(c) & kActionIsAttack)
        return 1;
    if (In(c, gFixedActions.jump) && c->typeBlock.action.mode == kJumpAirAttack)
        return 1;
    return Has(c, "ghost") && In(c, gFixedActions.combo) ? 1 : 0;
}

// The attacker's stored target only has to exist; the distance and direction are measured to v,
// which may be someone else. The test is for one moment and changes nothing.
int32_t Character_CanReachTarget(const CharacterInstance* a, const CharacterInstance* v, float extra)
{
    if (!a || !v || !a->typeBlock.action.target)
        return 0;
    const float dx = v->position[0] - a->position[0], dy = v->position[1] - a->position[1],
                dz = v->position[2] - a->position[2];
    // The heading is (sin yaw, cos yaw) in x and z, so the sign of the dot product tells front
    // from back. At yaw 0, a victim at dz 1 gives 1, in front. A backwards attack wants the
    // opposite sign, and exactly sideways (0) passes for both.
    const float dot = Angle_Sin16(a->yaw) * dx + Angle_Cos16(a->yaw) * dz;
    const bool backwards = (a->typeBlock.action.flags & kActionStateBackwards) != 0;
    if (backwards ? dot > 0.0f : dot < 0.0f)
        return 0;
    // Squares are compared to save a root. Radii of 0.3 and 0.3 with 0.4 extra reach 1.0: a victim
    // 0.9 away is hit, one exactly 1.0 away is not. Height counts in the distance.
    const float reach = a->scaledRadius + v->scaledRadius + extra;
    return reach * reach > dx * dx + dy * dy + dz * dz ? 1 : 0;
}

// Draws among the hit animations the character has, avoiding the one played last, and remembers
// the pick in lastHitAnim. Returns -1, with the memory untouched, when it has none. A single
// candidate is returned even if it was the last one.
int32_t Character_PickHitAnim(CharacterInstance* c)
{
    if (!c)
        return -1;
    int16_t candidates[6];
    int32_t n = 0;
    bool differs = false;
    for (int16_t anim : c->hitAnims)
        if (HasAnim(c, anim)) {
            candidates[n++] = anim;
            differs = differs || anim != c->lastHitAnim;
        }
    if (n == 0)
        return -1;
    int16_t pick = candidates[0];
    if (n > 1) {
        // With every candidate equal to the last pick no draw can differ: take the first.
        if (differs) {
            // The divisor spreads a 16-bit draw over 0 to n - 1: with n 3 it is 21846, so 21845
            // gives 0 and 65535 gives 2. The loop ends because some candidate is known to differ
            // from the last pick.
            do
                pick = candidates[Game_Random() / (65535u / static_cast<uint32_t>(n) + 1u)];
            while (pick == c->lastHitAnim);
        }
    }
    c->lastHitAnim = pick;
    return pick;
}

// Writes the attacks that may follow the current one and returns how many, never more than
// capacity. The held item's list is used first, and the action rows only when it yields nothing. A
// current of -1 means no attack is running, so the item list is offered from its head. A
// sequential fighter continuing an attack gets one entry, the next in order.
int32_t Character_ChooseAttackAnims(const CharacterInstance* c, int32_t current, const uint32_t* rowFlags,
                                    int32_t rowCount, int16_t* out, int32_t capacity, uint32_t mask)
{
    if (!c || !out || capacity <= 0)
        return 0;
    int16_t list[15];
    const int32_t n = HeldItemAnims(c, list);
    int32_t written = 0;
    if (n > 0) {
        if (current == -1) {
            for (int32_t i = 0; i < n && written < capacity; ++i)
                if (HasAnim(c, list[i]))
                    out[written++] = list[i];
        } else {
            int32_t at = -1;
            for (int32_t i = 0; i < n && at < 0; ++i)
                if (list[i] == current)
                    at = i;
            // Not in the list: the walk starts at the list's head.
            for (int32_t step = 1; step <= n && written < capacity; ++step) {
                // The walk wraps: with n 4 and the current attack at index 3, step 1 gives (3 + 1)
                // % 4 = 0. An attack not found leaves at as -1, so step 1 also gives 0. The last
                // step returns to the current attack itself, so a lone playable entry repeats.
                const int16_t anim = list[(at + step) % n];
                if (!HasAnim(c, anim))
                    continue;
                out[written++] = anim;
                if (Sequential(c))
                    return 1;
            }
        }
        // An item whose attacks the character cannot play falls through to the rows.
        if (written)
            return written;
    }
    if (!rowFlags || rowCount <= 0)
        return 0;
    const bool inTable = current >= 0 && current < rowCount;
    // Stepping in order needs a current row that is itself a playable attack under the mask;
    // otherwise the full list below is built. The search wraps round the table and ends at the
    // current row at the latest.
    if (inTable && (rowFlags[current] & mask) && HasAnim(c, current) && Sequential(c)) {
        for (int32_t step = 1; step <= rowCount; ++step) {
            const int32_t row = (current + step) % rowCount;
            if ((rowFlags[row] & mask) && HasAnim(c, row)) {
                out[0] = static_cast<int16_t>(row);
                return 1;
            }
        }
        return 0;
    }
    // Here a row must carry every bit of the mask to be listed.
    for (int32_t row = 0; row < rowCount && written < capacity; ++row)
        if ((rowFlags[row] & mask) == mask && HasAnim(c, row))
            out[written++] = static_cast<int16_t>(row);
    return written;
}

// Marks the running action's hit as delivered, raises the request bits and stores the strength.
// The clash sounds need a target in the action block, so the target has to be set before this is
// called.
void Character_StartAttackHit(CharacterInstance* c, uint8_t strength)
{
    if (!c)
        return;
    c->typeBlock.action.flags |= kActionStateHitDone;
    c->attackRequest |= 0x1 | 0x4;
    // A strong attack: the extra that doubles strength, or a boost running.
    constexpr uint32_t kStrongAttackExtras = 0x800;
    const bool strong = (c->stateFlags & kCharPlayerControlled) &&
                        (Extras_MaskFlags(kStrongAttackExtras, 0) != 0 || c->boostTimer > 0.0f);
    // Doubling is for player-controlled characters only, and the extra and the boost do not add
    // up: strength 2 becomes 4 with either or both.
    c->attackStrength = static_cast<uint8_t>(strong ? strength * 2 : strength);
    if (c->typeBlock.action.target)
        Character_PlayClashSounds(c, c->typeBlock.action.target);
}

void Character_PlayClashSounds(const CharacterInstance* a, const CharacterInstance* b)
{
    // Either character may be null. One of them in a busy action is enough for both to sound.
    if (!((a && Character_IsBusyAction(a)) || (b && Character_IsBusyAction(b))))
        return;
    for (const CharacterInstance* c : {a, b}) {
        if (!c)
            continue;
        // The item's own engine sound plays for the holder's player.
        const int32_t own = HeldClashSound(c);
        if (own >= 0)
            GameSfx_PlaySoundDefault(own, c->centre, Character_PlayerBit(c));
        else
            GameSfx_Play(kSoundClash, c->centre, 0);
    }
}

// Advances the grab's timer and lands its single hit when the animation reaches the right moment.
// The end of the action is tested first, so a grab whose time has run out no longer hits, even if
// this frame also crossed the window.
void Character_UpdateGrab(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // The time before this frame is kept so that the half-way test below can see the crossing.
    const float before = a.timer;
    a.timer += Game_FrameTime;
    if (a.timer >= a.remaining) {
        Character_SetAction(&a, -1);
        return;
    }
    CharacterInstance* target = a.target;
    if (!target) {
        // An air attack's grab waits for its target; any other grab ends.
        if (a.animation != c->airAttackAnim)
            Character_SetAction(&a, -1);
        return;
    }
    if (a.flags & kActionStateHitDone)
        return;
    bool inWindow;
    if (HasAnim(c, a.animation)) {
        const float frame = Combo_AnimFrame(c);
        const float k1 = CharDef_GetAnimKeyFrame(c->record, a.animation, 1);
        const float k2 = CharDef_GetAnimKeyFrame(c->record, a.animation, 2);
        // Key frames 1 and 2 bound the window, both ends included. A key below 1 counts as
        // missing, and without both keys the window never opens.
        inWindow = k1 >= 1.0f && k2 >= 1.0f && frame >= k1 && frame <= k2;
    } else {
        // Without the animation the hit falls on the one frame that crosses half the time. With
        // 1.0 s in all, a step from 0.48 to 0.52 crosses 0.5; the next frame starts beyond it and
        // does not.
        const float half = 0.5f * a.remaining;
        inWindow = before < half && a.timer >= half;
    }
    if (!inWindow || Has(target, "ghost"))
        return;
    float hand[3];
    // The hand must be within 0.7 of the target's centre (0.49 is the square). A miss leaves the
    // hit pending, so later frames of the window can still catch. Without a locator point the
    // distance is not tested.
    if (SlotPoint(c, kGrabLocatorSlot, hand)) {
        const float dx = hand[0] - target->centre[0], dy = hand[1] - target->centre[1], dz = hand[2] - target->centre[2];
        if (dx * dx + dy * dy + dz * dz > 0.49f)
            return;
    }
    // Marked before the hit is dealt, so the next update returns early and the grab cannot hit
    // twice.
    a.flags |= kActionStateHitDone;
    GameSfx_Play(kSoundGrab, target->centre, 0);
    // The grab's own sound stands for the hit's punch sound.
    gPunchSoundPlayed = 1;
    Character_TakeHit(c, target, 2, 0, 1);
    const float dx = target->centre[0] - c->centre[0], dz = target->centre[2] - c->centre[2];
    const uint16_t yaw = Action_YawTowards(dx, dz);
    // The target is thrown at its type's walking speed.
    const float walk = target->entry && target->entry->params ? target->entry->params->walkSpeed : 0.0f;
    // The push is added to the velocity the target already has, along the line from grabber to
    // target. Adding 0x4000, a quarter turn, to the angle makes the sine a cosine for z.
    target->velocity[0] += Angle_Sin16(yaw) * walk;
    target->velocity[2] += Angle_Sin16(yaw + 0x4000u) * walk;
}

// Answers whether the character could be switched off now: alive, with the animation for it, and
// in no action that forbids it by its row flag or by being one of the fixed actions listed below.
int32_t Character_CanBeDeactivated(const CharacterInstance* c)
{
    if (!c || !Alive(c) || !HasAnim(c, kAnimDeactivated) || (RowFlags(c) & kActionNoDeactivate))
        return 0;
    const FixedActionIds& f = gFixedActions;
    for (int16_t id : {f.takeHit, f.activate, f.slide, f.beenTakenOver, f.eaten})
        if (In(c, id))
            return 0;
    const uint32_t typeFlags = c->entry ? c->entry->kindFlags : 0;
    if (typeFlags & kTypeNeedsAllDeactivated)
        for (int32_t anim = kAnimDeactivated + 1; anim <= kAnimDeactivated + 3; ++anim)
            if (!HasAnim(c, anim))
                return 0;
    return 1;
}

// Adjusts the forward speed of an attack by the distance to its target, so that the attacker
// closes in from afar and backs off when too near. Returns 0 with desiredVelocity untouched when
// there is no suitable target, the animation has no forward speed or the target is beyond farD.
int32_t Character_ApproachAttackTarget(CharacterInstance* c)
{
    if (!c)
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    const bool combo = In(c, gFixedActions.combo);
    const bool airAttack = In(c, gFixedActions.jump) && a.mode == kJumpAirAttack;
    float point[3], nearD, farD;
    float radius = 0.0f;
    if (a.targetRecord && Combat_TargetRecordPoint(a.targetRecord, point, &radius)) {
        const float body = c->scaledRadius;
        // Distances are in body radii plus the target's radius. With a body of 0.4 and a target of
        // 0.2, a combo gets 0.9 and 1.1, and a plain attack 0.5 and 0.7.
        nearD = (combo ? 1.75f : 0.75f) * body + radius;
        farD = (combo || airAttack ? 2.25f : 1.25f) * body + radius;
    } else {
        if (!Has(c, "ghost") || !a.target || !(combo || airAttack))
            return 0;
        for (int32_t i = 0; i < 3; ++i)
            point[i] = a.target->centre[i];
        nearD = 1.75f * c->scaledRadius + a.target->scaledRadius;
        farD = 2.25f * c->scaledRadius + a.target->scaledRadius;
    }
    const float speed = CharDef_GetAnimZSpeed(c->record, a.animation);
    if (speed == 0.0f)
        return 0;
    const float dx = point[0] - c->centre[0], dz = point[2] - c->centre[2];
    const float squared = dx * dx + dz * dz;
    if (squared >= farD * farD)
        return 0;
    // f runs from 1 at nearD or closer to 0 at farD. Should the two distances be equal, the
    // division is never reached, since anything inside farD is then inside nearD too.
    const float f = squared <= nearD * nearD ? 1.0f : 1.0f - (std::sqrt(squared) - nearD) / (farD - nearD);
    // The speed goes from full forwards at farD through zero half-way to full backwards at nearD.
    // With speed 2 and distances 1 and 2, a target at 1.25 gives f 0.75 and v -1.
    const float v = speed * (1.0f - 2.0f * f);
    c->desiredVelocity[0] = Angle_Sin16(c->facingYaw) * v;
    c->desiredVelocity[2] = Angle_Sin16(c->facingYaw + 0x4000u) * v;
    return 1;
}

// Tries the sight locator, then the grab locator, then falls back to the centre, so only a null
// character gives null.
const float* Character_GetLocatorSlotPoint(const CharacterInstance* c)
{
    if (!c)
        return nullptr;
    // One buffer serves every character: the next call may overwrite the point, so copy it if it
    // must last.
    static float point[3];
    if (SlotPoint(c, kSightLocatorSlot, point) || SlotPoint(c, kGrabLocatorSlot, point))
        return point;
    return c->centre;
}

// Holds a zapped character at a point in front of its zapper, which is the action's target. The
// return value reports the movement as handled, also when the target is gone.
uint32_t ZappedByFloor_Move(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    const CharacterInstance* z = c->typeBlock.action.target;
    if (!z) {
        // With no zapper there is no point to go to, so the character stands still on all three
        // axes.
        for (int32_t i = 0; i < 3; ++i)
            c->desiredVelocity[i] = c->velocity[i] = 0.0f;
        return kActionHandled;
    }
    // The zap object's offset (0.075, 0, 0.4) turned by the zapper's heading.
    const float sine = Angle_Sin16(z->yaw), cosine = Angle_Cos16(z->yaw);
    // At yaw 0 this is x + 0.075 and z + 0.4; at 0x4000, a quarter turn, it is x + 0.4 and z -
    // 0.075.
    const float px = z->position[0] + 0.075f * cosine + 0.4f * sine;
    const float pz = z->position[2] + 0.4f * cosine - 0.075f * sine;
    // Ten times the gap per second closes it smoothly: 0.1 away gives a speed of 1. Height is left
    // out, the vertical speed being set to zero.
    c->desiredVelocity[0] = c->velocity[0] = (px - c->position[0]) * 10.0f;
    c->desiredVelocity[2] = c->velocity[2] = (pz - c->position[2]) * 10.0f;
    c->desiredVelocity[1] = c->velocity[1] = 0.0f;
    // Half a turn from the zapper's heading makes the two face each other, unless the facing is
    // locked.
    if (!c->facingLock)
        c->facingYaw = static_cast<uint16_t>(z->facingYaw - 0x8000u);
    return kActionHandled;
}

void Character_UpdateHold(CharacterInstance* c)
{
    if (!c || !FixedAction_Is(c->typeBlock.action.id, gFixedActions.hold))
        return;
    CharActionBlock& a = c->typeBlock.action;
    // The timer is the shortest time a hold lasts. Letting go of the button earlier has no effect
    // until it has run out, and the button is first looked at on the following update.
    if (a.timer > 0.0f) {
        a.timer -= Game_FrameTime;
        return;
    }
    const GamePadState* pad = c->typeBlock.control;
    if (!pad || !(pad->words[1] & kHoldActionButton))
        Character_SetAction(&a, -1);
}

// Counts the eating time down and takes the target at the animation's key frame 0. The time is
// checked first, so a key frame later than the action's end has no effect.
void Character_UpdateEat(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    GamePadState* pad = c->typeBlock.control;
    a.timer -= Game_FrameTime;
    if (!(a.timer > 0.0f)) {
        Character_SetAction(&a, -1);
        if (pad)
            pad->requested &= ~0x10u;
        return;
    }
    // A key below 1 means the animation has none: the action then just runs out without a kill.
    const float key = CharDef_GetAnimKeyFrame(c->record, a.animation, 0);
    if (key < 1.0f || Combo_AnimFrame(c) < key)
        return;
    if (a.target)
        Character_Killed(a.target, 3, c, 0, 1, 0.0f, 0);
    if (pad)
        pad->requested &= ~0x10u;
    a.flags |= kActionStateHitDone;
}

// This game gives no hold rule, so a held attack never turns into the guard: the action carries on.
void Character_StartHold(CharacterInstance*) {}

// Starts the block action against the most pressing threat: a bolt, then a part, then an attacker
// or puncher, then the attacker blocked last. A return of 0 may still have changed the action:
// without a hit animation it is cleared, and a refused final hit leaves the block set.
int32_t Character_StartBlock(CharacterInstance* c)
{
    if (!c || gFixedActions.block == -1)
        return 0;
    CharActionBlock& a = c->typeBlock.action;
    const int32_t anim = Character_PickHitAnim(c);
    if (anim == -1) {
        Character_SetAction(&a, -1);
        return 0;
    }
    Character_SetAction(&a, gFixedActions.block);
    // Set after the action, so that the hit animation just picked is the one the block plays.
    a.animation = static_cast<int16_t>(anim);
    c->blockReady = 0;
    // Writes all three fields each time, so no more than one kind of threat is on record and an
    // older one cannot linger.
    auto blocked = [c](Bolt* bolt, EffectPart* part, CharacterInstance* character) {
        c->blockedBolt = bolt;
        c->blockedPart = part;
        c->blockedThreat = character;
    };
    // The block's time is the action's remaining time, which the Block action counts down.
    if (c->threatBolt) {
        Character_PlayClashSounds(c, nullptr);
        blocked(c->threatBolt, nullptr, nullptr);
    } else if (c->threatPart) {
        Character_PlayClashSounds(c, nullptr);
        blocked(nullptr, c->threatPart, nullptr);
    } else if (CharacterInstance* attacker = c->threatAttacker ? c->threatAttacker : c->threatPuncher) {
        Character_PlayClashSounds(c, attacker);
        blocked(nullptr, nullptr, attacker);
        a.remaining = AnimLength(c, anim);
        // Only the low byte of the attacker's animation id is kept: 0x123 is stored as 0x23.
        c->blockHitIndex = static_cast<uint8_t>(attacker->typeBlock.action.animation & 0xFF);
        c->flags4536 |= kMoveBlockingAttack;
        return 1;
    } else if (CharacterInstance* last = c->lastBlockedAttacker) {
        const CharActionBlock& la = last->typeBlock.action;
        // Bit 0x20 of the held item's mask: a blow the guard meets.
        const uint64_t itemMask = Combat_HeldItemMask(last);
        // With itemGuard even a final hit is blocked. Without it, a character that is not a
        // player's is refused at every third combo step (subState 6 is refused, 5 is not), and
        // bytes[4] equal to 2 refuses players as well.
        const bool itemGuard = (c->defenceAbilities & 0x18) && (Has(last, "not_using_item_sys") || !(itemMask & 0x20));
        // A combo's final hit cannot be parried: the block stays with no time.
        if (!itemGuard && ((!PlayersCharacter(c) && la.mode == 2 && la.subState % 3 == 0) || la.bytes[4] == 2)) {
            a.remaining = 0.0f;
            c->blockCooldown = kBlockRefusedCooldown;
            return 0;
        }
        blocked(nullptr, nullptr, last);
        a.remaining = kBlockAttackerTime;
        // Outside mode 2 the index counts from one: bytes[4] of 1 is stored as 2.
        c->blockHitIndex = static_cast<uint8_t>(la.mode == 2 ? la.subState : la.bytes[4] + 1);
        return 1;
    } else {
        blocked(nullptr, nullptr, nullptr);
    }
    a.remaining = AnimLength(c, anim);
    c->blockHitIndex = 0;
    return 1;
}

// Looks for a character first, then a breakable, then, if the options ask for it, a character
// again under the wider second pass. The pointer returned may be either kind; the result record
// tells which, with at most one of its two fields set. A non-zero skip leaves characters out
// altogether.
void* Character_FindAttackTarget(CharacterInstance* c, float radius, float spread, int32_t mode, int32_t skip,
                                 AttackTargetResult* out, uint32_t options)
{
    AttackTargetResult local;
    AttackTargetResult& r = out ? *out : local;
    // Cleared before anything else, so a caller never reads an old result, even for a null
    // character.
    r = AttackTargetResult{};
    if (!c)
        return nullptr;
    const uint32_t bits = ((options & kAttackTargetBits1) ? 1u : 0u) | ((options & kAttackTargetBits8) ? 8u : 0u);
    if (!skip && (r.character = Character_SearchTargetCharacter(c, radius, spread, mode, 1, bits)))
        return r.character;
    // Breakables are for player-controlled characters, unless characters are being skipped, when
    // anyone may find them.
    if ((options & kAttackTargetBreakables) && (PlayersCharacter(c) || skip)) {
        GizmoManager* m = BlowUp_ManagerOf(GizmoWorld_CurrentLevel());
        r.breakable = BlowUp_FindAttackTarget(m, c->position, c->yaw, radius, spread, 0.0f,
                                              mode == 2 ? kBlowUpTargetAround : kBlowUpTargetAhead);
    }
    // Reached only when the first pass and the breakables both came up empty, so a second-pass
    // character never displaces a breakable.
    if ((options & 3u) == kAttackTargetSecondPass && !skip && !r.breakable)
        return r.character = Character_SearchTargetCharacter(c, radius, spread, mode, 2, bits);
    return r.breakable;
}

// Both fields are written each time, so a new breakable also clears the old character target, and
// an empty result clears both.
void Character_SetAttackTarget(CharacterInstance* c, const AttackTargetResult& found)
{
    if (!c)
        return;
    c->typeBlock.action.target = found.character;
    c->typeBlock.action.targetRecord = found.breakable;
}

// Draws the zap object in front of the zapper during its zap action, and once more as a reflection
// when it is over a mirror floor.
void Character_DrawZapObject(CharacterInstance* c)
{
    if (!c || !In(c, gFixedActions.electricZap) || !(c->typeBlock.action.flags & kActionStateZapDrawn) ||
        !Game_ThingLoaded(nullptr, kZapThing))
        return;
    // The zap object posed by its own animation at the action's frame.
    float anim[16];
    // The identity stands in as the pose if the object cannot be had.
    std::memcpy(anim, RyMtxIdentity, sizeof anim);
    if (const RyHSpecial* zap = Game_ThingObject(nullptr, kZapThing))
        RySpecialEvalAnimMatrix(zap, Combo_AnimFrame(c), anim, 0);
    // The object's axes turned about y to face back along the heading.
    const float sine = Angle_Sin16(c->yaw + 0x8000u), cosine = Angle_Cos16(c->yaw + 0x8000u);
    float m[16];
    for (int32_t row = 0; row < 4; ++row) {
        const float* r = anim + 4 * row;
        // Each row is turned about y. At heading 0 the sine is 0 and the cosine -1, so x and z
        // both change sign and y stays. The last row is turned too, but is replaced below.
        m[4 * row + 0] = r[0] * cosine + r[2] * sine;
        m[4 * row + 1] = r[1];
        m[4 * row + 2] = r[2] * cosine - r[0] * sine;
        m[4 * row + 3] = r[3];
    }
    // At the zap point: the offset (0.075, 0, 0.4) turned by the heading.
    const float hs = Angle_Sin16(c->yaw), hc = Angle_Cos16(c->yaw);
    // The same offset that ZappedByFloor_Move uses, here measured from the centre rather than the
    // position.
    m[12] = c->centre[0] + 0.075f * hc + 0.4f * hs;
    m[13] = c->centre[1];
    m[14] = c->centre[2] + 0.4f * hc - 0.075f * hs;
    m[15] = 1.0f;
    Game_DrawThing(nullptr, kZapThing, m);
    const float ground = Character_GetGroundHeight(nullptr, m + 12, 1.0f, gGroundProbeSettings.levelSurfaceMask);
    const int32_t surface = Collision_GetGroundSurface();
    // No ground found, or ground of another kind, means no reflection.
    if (ground == kNoCoordinate || surface != kMirrorSurface)
        return;
    float mirrored[16];
    Matrix_MirrorY(m, ground, kNoCoordinate, mirrored);
    // The override must be ended after the mirrored draw, or it would stay in force for whatever
    // is drawn next.
    RyRndrBeginOverride(0);
    Game_DrawThing(nullptr, kZapThing, mirrored);
    RyRndrEndOverride();
}
