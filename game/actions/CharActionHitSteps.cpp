/*
 * Carries a struck character through its hit actions: a short flinch, a stun, a death in the air
 * and a death flight to a point. CharAction_HitStep picks the step by action id, while
 * CharAction_StunnedMove and CharAction_DieTargetedUpdate supply the movement of the stun and the
 * flight. They share the action block, whose timer runs down for the flinch and the stun but up
 * for the two deaths. The stun and the air death end through Die, which also drops the pickups.
 */
#include "game/actions/CharActionHitSteps.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/SpecialMoves.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharEffects.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/HitSteps.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/extras/Extras.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"

#include <cmath>

namespace {
constexpr uint32_t kAnimDyingStun = 0x20; // the name table's flag of a stun that kills
constexpr int32_t kCharacterStudsValue = 1250;
constexpr bool kStunnedSlide = true; // the game's stunned-slide switch
} // namespace

namespace {

bool AnimLoops(const CharacterInstance* c, int32_t anim)
{
    return c->record && anim >= 0 && CharDef_GetAnimFlag17(c->record, anim) != 0;
}
float AnimTime(const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimTime(c, anim, 0.0f, -1.0f, 0); }
// Playing or blended to.
bool AnimUnderWay(const CharacterInstance* c, int32_t anim)
{
    return c->animation.current == anim || c->animation.target == anim;
}
bool DyingStun(int32_t anim) { return (AnimationNames_Flags(anim) & kAnimDyingStun) != 0; }
// A player-controlled character in the slot, else null.
CharacterInstance* PlayerCharacter(int32_t slot)
{
    CharacterInstance* c = ActionAsk_PlayerSlot(slot);
    return c && Character_IsPlayerControlled(c) ? c : nullptr;
}
// The current area's type-value mode.
bool TypeValueMode() { return gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & kAreaBonus); }
// The type's "coinvalue".
int32_t CoinValue(const CharacterInstance* c)
{
    return c->entry && c->entry->params ? int32_t(c->entry->params->coinValue) : 0;
}
int32_t CharacterStuds() { return Extras_IsOn("CHEAT_CHARACTER_STUDS") ? kCharacterStudsValue : 0; }

bool Has(const CharacterInstance* c, int32_t anim) { return anim >= 0 && ActionAsk_HasAnim(c, anim) != 0; }
void End(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }

// The action's animation is under way (or the model lacks it).
bool Ready(const CharacterInstance* c)
{
    // With -1 the action keeps waiting. An animation the model lacks counts as ready, since
    // waiting for it to start would hold the action for ever.
    const int16_t anim = c->typeBlock.action.animation;
    if (anim == -1)
        return false;
    if (!Has(c, anim))
        return true;
    return AnimUnderWay(c, anim);
}

bool HasPlayerSlot(const CharacterInstance* c) { return c->playerIndex >= 0 && c->playerIndex != -1; }

void Die(CharacterInstance* c)
{
    const int8_t slot = c->typeBlock.action.partner;
    CharacterInstance* killer = slot >= 0 ? PlayerCharacter(slot) : nullptr;
    Character_Killed(c, 3, killer, 1, 1, 0.0f, 0);
    // A character with a player slot drops nothing here.
    if (HasPlayerSlot(c))
        return;
    const bool typeValue = TypeValueMode();
    const int64_t value = typeValue ? CoinValue(c) : CharacterStuds();
    // The heart is rolled whatever the value is, so one can drop alone when the value is 0.
    const int32_t heart = Pickups_RollHeartDrop();
    if (value <= 0 && !heart)
        return;
    // A negative coin value is passed as 0, because the unsigned cast would turn it into a huge
    // amount.
    Pickups_SpawnValue(value > 0 ? uint64_t(value) : 0, heart, 0, c->centre, nullptr, -1, 1.0f, kPickupNoGround,
                       nullptr, !typeValue && value < 2500, typeValue);
}

// Sub-state 0 is the stun itself and 1 its follow-up animation; each lasts until the timer reaches
// zero.
void Stunned(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    a.timer -= Game_FrameTime;
    if (a.mode & 0x2u) {
        SpecialMove_Waggle(c);
        // The fourth struggle ends the action at once, ahead of the dying test below.
        if (c->disabled.struggleCount > 3) {
            End(c);
            return;
        }
    }
    if (a.timer > 0.0f)
        return;
    if (a.subState == 1) {
        End(c);
        return;
    }
    if (a.subState != 0)
        return;
    // CharAction_BeginFrame clears this bit again, so the mark lasts until the character's next
    // frame start.
    c->actionMarks |= 1u << 25;
    const int16_t anim = a.animation;
    if (DyingStun(anim)) {
        Die(c);
        return;
    }
    if (anim == kAnimTakeHit) {
        End(c);
        return;
    }
    // Stun n of the ten is followed by stunned animation n, so kAnimStun + 3 leads to kAnimStunned
    // + 3. If the model lacks it, next stays -1 and the stun ends here.
    int16_t next = -1;
    if (anim >= kAnimStun && anim < kAnimStun + 10 && Has(c, kAnimStunned + (anim - kAnimStun)))
        next = static_cast<int16_t>(kAnimStunned + (anim - kAnimStun));
    a.animation = next;
    if (next < 0) {
        End(c);
        return;
    }
    a.subState = 1;
    a.timer = AnimTime(c, next);
    // A looping animation has no end of its own, so it is held for 2.25 rounds: a 0.8 second loop
    // lasts 1.8 seconds.
    if (AnimLoops(c, next))
        a.timer *= 2.25f;
}

void DieAir(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    a.timer += Game_FrameTime;
    const float duration = a.value;
    bool dies = a.timer >= duration;
    if (!dies && a.timer > 0.5f) {
        const CharRecoilState& r = c->recoilState;
        // Past half a second a landing also kills. The slope accepted loosens with time: with a
        // duration of 2, the ground normal's Y must exceed 0.4 at 1 second and 0.2 at 1.5.
        dies = (c->onGround && r.savedVelocityY < 0.0f) ||
               (r.touching && duration > 0.0f && c->groundNormal[1] > 0.8f * (1.0f - a.timer / duration));
    }
    if (dies)
        Die(c);
}

} // namespace

uint32_t CharAction_StunnedMove(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 1;
    const CharActionBlock& a = c->typeBlock.action;
    if (a.subState == 0 && !(c->flags4536 & 0x4u) && kStunnedSlide) {
        // The block's velocityZ holds the slide speed here. The character slides backwards from
        // its target yaw: at yaw 0x4000 and speed 2 the desired X is -2.
        const float slide = a.velocityZ;
        c->desiredVelocity[0] = -Angle_Sin16(c->targetYaw) * slide;
        c->desiredVelocity[2] = -Angle_Cos16(c->targetYaw) * slide;
    } else {
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    }
    return 1;
}

int32_t CharAction_DieTargetedUpdate(CharacterInstance* c)
{
    if (!c)
        return 0;
    CharActionBlock& a = c->typeBlock.action;
    // The block keeps the flight's start in velocityX, targetY and velocityZ, so these must stay
    // unchanged until arrival.
    const float start[3] = {a.velocityX, a.targetY, a.velocityZ};
    const float d[3] = {a.point[0] - start[0], a.point[1] - start[1], a.point[2] - start[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float total = a.speed > 0.0f ? length / a.speed : 0.0f;
    a.timer += Game_FrameTime;
    if (a.timer > total) {
        Character_DieTargetedArrive(c);
        return 1;
    }
    // The timer has already advanced, so it goes on counting after the hit is delivered; 0 tells
    // that no velocity was set.
    if (a.flags & kHitDelivered)
        return 0;
    // For a path 10 long at speed 5 the flight takes 2 seconds; at 1 second p is 0.5 and the lift
    // is at its peak of 4.
    const float p = a.timer / total;
    // A half-sine arc over the straight line, highest halfway.
    const float lift = 0.4f * length * std::sin((1.0f - p) * 3.14159265f);
    float wanted[3];
    for (int i = 0; i < 3; ++i)
        wanted[i] = start[i] + p * d[i];
    wanted[1] += lift;
    // The velocity is what brings the centre onto the arc within this one frame, so any drift from
    // earlier frames is corrected as well.
    for (int i = 0; i < 3; ++i)
        c->velocity[i] = Game_FrameTime > 0.0f ? (wanted[i] - c->centre[i]) / Game_FrameTime : 0.0f;
    {
        const float v = std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[1] * c->velocity[1] + c->velocity[2] * c->velocity[2]);
        // The ribbon starts two radii behind the centre, against the velocity.
        const float k = v > 0.0f ? 2.0f * c->scaledRadius / v : 0.0f;
        const float behind[3] = {c->centre[0] - c->velocity[0] * k, c->centre[1] + 0.15f, c->centre[2] - c->velocity[2] * k};
        const float bottom[3] = {behind[0], c->centre[1], behind[2]};
        // The targeted flight's ribbon behind the character, in its trail 1.
        Trail_AddSegment(behind, bottom, 0.18f, 0xFF40405Au, 1, 0, c);
    }
    return 1;
}

void CharAction_HitStep(CharacterInstance* c)
{
    if (!c)
        return;
    const int16_t id = c->typeBlock.action.id;
    if (id != kActionTakeHit && id != kActionStunned && id != kActionDieAir && id != kActionDieTargeted)
        return;
    // No timer below moves until the animation is under way, so a blend into it does not shorten
    // the action.
    if (!Ready(c))
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (id == kActionTakeHit) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f)
            End(c);
    } else if (id == kActionStunned) {
        Stunned(c);
    } else if (id == kActionDieAir) {
        DieAir(c);
    } else if (c->recoilState.touching && a.timer > 1.0f) {
        // Touching something after the first second ends the flight early.
        // CharAction_DieTargetedUpdate advances this timer, not this step.
        Character_DieTargetedArrive(c);
    }
}
