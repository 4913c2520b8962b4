#include "game/characters/CharacterUpdate.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCarry.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/FootMarks.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameMaths.h"
#include "game/support/GameRandom.h"

#include <cmath>

float gCharacterWobble = 1.0f;
float gCharacterWobbleTarget = 1.0f;
float gPlayerZoneValue = 0.0f;
float gZoneValueOverride = kNoZoneValue;
int32_t gBuilderAreaFlag = 0;
int32_t gRegenerateHeartsExtra = 0;

namespace {

constexpr uint32_t kState15 = 0x8000;
constexpr uint32_t kActionNoThrottle = 0x200;

float RandomWobble() { return (Game_Random() & 0xFFFF) / 65535.0f * 0.5f + 0.75f; }

void CountDown(float& timer, float dt)
{
    if (timer > 0.0f)
        timer -= dt;
}

bool Live(const CharacterInstance* c) { return (c->stateFlags & kCharStateMask) == 3; }
bool AIControlled(const CharacterInstance* c) { return (c->sideFlags & kCharAIControlled) != 0; }
bool Updated(const CharacterInstance* c) { return (c->sched & kCharUpdatedThisFrame) != 0; }

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

bool HasTrait(const CharacterInstance* c, uint32_t trait)
{
    const CharacterParams* p = ParamsOf(c);
    return p && (p->traits & trait);
}

bool IsVehicle(const CharacterInstance* c)
{
    return (c->entry && (c->entry->kindFlags & 0x2000)) || HasTrait(c, kTypeVehicle);
}

void SetJumpBit(CharacterInstance* c)
{
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.jump))
        c->stateFlags |= kState15;
    else
        c->stateFlags &= ~kState15;
}

void CountDownCombat(CharacterInstance* c, float dt)
{
    CountDown(c->typeBlock.sparkle, dt);
    for (float& t : c->typeBlock.combatTimers)
        CountDown(t, dt);
}

void CountDownCooldown(CharacterInstance* c, float amount)
{
    c->hurtCooldown -= amount;
    if (c->hurtCooldown < -1.0f)
        c->hurtCooldown = 0.0f;
}

// Exactly one mover drives a character: its own update, a carrier, a path,
// or the control step.
void Move(CharacterInstance* c)
{
    if (c->customUpdate)
        c->customUpdate(c);
    else if (c->mover)
        Character_BlendToTarget(c);
    else if (c->path)
        Character_FollowPath(c);
    else
        Character_Locomote(c);
}

// Runs f with the frame time replaced for its duration.
template <class F>
void WithFrameTime(float time, F f)
{
    const float saved = Game_FrameTime;
    Game_FrameTime = time;
    f();
    Game_FrameTime = saved;
}

float HorizontalSpeed(const CharacterInstance* c)
{
    return std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
}

void MoveAndSave(CharacterInstance* c, float time, bool limitVertical)
{
    WithFrameTime(time, [&] { Character_MoveStep(c); });
    for (int32_t i = 0; i < 3; ++i)
        c->savedPosition[i] = c->position[i];
    const float rise = c->position[1] - c->previousPosition[1];
    c->verticalSpeed = time != 0.0f ? rise / time : 0.0f;
    if (limitVertical) {
        const float h = HorizontalSpeed(c);
        c->verticalSpeed = std::fmax(-h, std::fmin(h, c->verticalSpeed));
    }
}

void Kill(CharacterInstance* c)
{
    if (gCharacterServices.takeOverRelease)
        gCharacterServices.takeOverRelease(c, 0, 0);
    if (gCharacterServices.killCharacter)
        gCharacterServices.killCharacter(c, 3);
}

void DeathChecks(CharacterInstance* c, bool player)
{
    if (Character_DeathTest(c))
        c->sched |= kCharSafeScratch;
    Character_UpdateSafePosition(c, gCurrentWorld);
    if (Character_DeathTest(c) ||
        (player && gCharacterServices.belowKillHeight && gCharacterServices.belowKillHeight(c)))
        Kill(c);
}

void CountFrames(CharacterInstance* c)
{
    if (c->framesAlive < 255)
        ++c->framesAlive;
    if ((c->stateFlags >> 24) == 0) {
        if (c->framesSinceCreation[0] < 2)
            c->animation.snap = 1;
        if (c->framesSinceCreation[0] < 255)
            ++c->framesSinceCreation[0];
    }
}

void NoZone(CharacterInstance* c)
{
    c->zone.zone = 255;
    c->zone.zoneWord = 0xFFFF;
}

void StartOfFrame()
{
    gCharacterWobble = Math_Approach(gCharacterWobble, gCharacterWobbleTarget, 2.0f * Game_FrameTime);
    if (gCharacterWobble == gCharacterWobbleTarget)
        gCharacterWobbleTarget = RandomWobble();
}

void AIControlledPass()
{
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!Live(c) || !AIControlled(c))
            continue;
        SetJumpBit(c);
        CountDownCooldown(c, c->hurtCooldown > 0.0f ? dt : 0.0f);
        CountDownCombat(c, dt);
        c->typeBlock.speedFactor = 1.0f;
        if (Updated(c)) {
            WithFrameTime(c->updateTime, [&] {
                c->typeBlock.flags3800 &= ~0x20u;
                CountDown(c->hurtTime, Game_FrameTime);
                c->typeBlock.protectionTime = 0.0f;
                Move(c);
            });
        }
    }
}

void RegenerateHearts(CharacterInstance* c)
{
    if (!gRegenerateHeartsExtra && !HasTrait(c, kTypeAlwaysRegenerateHearts))
        return;
    if (c->hitPoints < 1 || c->hitPoints >= c->maxHitPoints || c->hurtCooldown > 0.0f || c->hurtTime > 0.0f)
        return;
    if (gCharacterServices.rateCount && gCharacterServices.rateCount(1.0f) >= 1) {
        ++c->hitPoints;
        if (gCharacterServices.playSound)
            gCharacterServices.playSound(60, c->centre);
    }
}

void PartyPass()
{
    const float dt = Game_FrameTime;
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !Live(c))
            continue;
        const bool buildable = gBuilderAreaFlag && (gVehicleAreaFlag || gBuilderMode == 1);
        if (buildable && (c->playerIndex == 0 || c->playerIndex == 1) && !Character_IsPlayerControlled(c))
            c->typeBlock.flags3800 |= 0x20u;
        else
            c->typeBlock.flags3800 &= ~0x20u;
        CountDown(c->typeBlock.timer3300, dt);
        CountDown(c->typeBlock.timer1512, dt);
        CountDown(c->hurtTime, dt);
        if (Character_IsPlayerControlled(c) && !Character_TestStateBit20(c))
            RegenerateHearts(c);
        c->flags4544 &= ~0x2u;
        c->typeBlock.speedFactor = Math_Approach(c->typeBlock.speedFactor, 1.0f, dt);
        CountDownCooldown(c, c->hurtCooldown > 0.0f ? dt : 0.0f);
        CountDownCombat(c, dt);
        SetJumpBit(c);
        Move(c);
    }
}

void MovementPass()
{
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        c->flags4532 &= ~0x5Eu;
        for (float& t : c->combatClocks)
            t = t > dt ? t - dt : 0.0f;
        if (Live(c) && AIControlled(c)) {
            if (!(c->flags4544 & 0x400000u)) {
                if (!Updated(c)) {
                    // Between real updates a throttled character coasts on its velocity.
                    if (gCharacterServices.actionFrameUpdate)
                        gCharacterServices.actionFrameUpdate(c);
                    if (!(c->sideFlags & kCharInert)) {
                        const float p[3] = {c->position[0] + c->velocity[0] * dt, c->position[1] + c->velocity[1] * dt,
                                            c->position[2] + c->velocity[2] * dt};
                        Character_SetPosition(c, p);
                    }
                } else {
                    MoveAndSave(c, c->updateTime, true);
                }
                Character_UpdateCentrePoint(c);
            }
            Character_UpdateAnimation(c);
            NoZone(c);
            DeathChecks(c, false);
            CountFrames(c);
        }
        CountDown(c->timer4504, dt);
    }
}

void PlayerPass()
{
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        CharacterInstance* c = PlayerSlots[slot];
        if (!c || !Live(c))
            continue;
        if (IsVehicle(c) || gVehicleAreaFlag) {
            for (int32_t i = 0; i < 3; ++i)
                c->typeBlock.vehicleVelocity[i] = c->velocity[i];
            c->typeBlock.vehicleSpeed =
                std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[1] * c->velocity[1] +
                          c->velocity[2] * c->velocity[2]);
        }
        if (!(c->flags4544 & 0x400000u))
            MoveAndSave(c, Game_FrameTime, false);
        Character_UpdateAnimation(c);
        NoZone(c);
        if (slot == 0) {
            if (c->zone.zone < 255 && gCharacterServices.zoneCameraValue)
                gPlayerZoneValue = gCharacterServices.zoneCameraValue(c->zone.zone);
            if (gZoneValueOverride != kNoZoneValue)
                gPlayerZoneValue = gZoneValueOverride;
        }
        DeathChecks(c, true);
        CountFrames(c);
        Character_UpdateCentrePoint(c);
    }
}

} // namespace

bool Character_DeathTest(const CharacterInstance* c)
{
    if (gVehicleAreaFlag || !IsVehicle(c) || !FixedAction_Is(c->typeBlock.action.id, gFixedActions.floatAction))
        return false;
    return !HasTrait(c, kTypeWaterVehicle) && !HasTrait(c, kTypeFlyingVehicle);
}

uint8_t Character_ThrottleDivider(const CharacterInstance* c)
{
    const CharacterServices& s = gCharacterServices;
    const bool inView = !s.zoneInView || c->sceneZone < 0 || s.zoneInView(c->sceneZone);
    if (!inView || !c->visible)
        return 8;
    const CharacterParams* p = ParamsOf(c);
    float camera[3];
    if (!p || !s.defaultCameraPosition || !s.defaultCameraPosition(camera))
        return 1;
    float d2 = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        d2 += (c->centre[i] - camera[i]) * (c->centre[i] - camera[i]);
    for (int32_t i = 0; i < 4; ++i) {
        if (p->tbDivider[i] == 0)
            return 1;
        const float band = p->tbDistance[i];
        if (band * band < d2)
            return p->tbDivider[i];
    }
    return 1;
}

void Characters_ThrottlePass()
{
    const float dt = Game_FrameTime;
    const uint32_t frame = gCharacterServices.frameCounter ? gCharacterServices.frameCounter() : 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!Live(c))
            continue;
        c->typeBlock.flags3804 &= ~0x2u;
        if (Updated(c))
            c->updateTime = 0.0f;
        c->updateTime += dt;

        const ActionType* action = Character_ActionType(c);
        const CharacterInstance* ctl = c->typeBlock.controller;
        const bool takenOver = ctl && FixedAction_Is(ctl->typeBlock.action.id, gFixedActions.beenTakenOver);
        const bool candidate = AIControlled(c) && !(c->flags4564 & 0x2000) && !(c->sched & kCharNeverThrottled) &&
                               !(action && (action->flags & kActionNoThrottle)) && !c->standingOnBody &&
                               c->framesSinceCreation[0] >= kFullRateFrames &&
                               !(c->body && gCharacterServices.bodyBusy && gCharacterServices.bodyBusy(c)) &&
                               !takenOver && c->onGround;
        const uint8_t divider = candidate ? Character_ThrottleDivider(c) : 1;
        c->updateDivider = divider;
        if (divider == 1) {
            c->sched |= kCharFullRate;
        } else {
            c->sched &= ~kCharFullRate;
            if ((static_cast<uint32_t>(c->index) + frame) % divider != 0) {
                c->sched &= ~kCharUpdatedThisFrame;
                continue;
            }
        }
        c->sched |= kCharUpdatedThisFrame;
        if (AIControlled(c) && !(c->sideFlags & kCharInert) && divider != 1) {
            // Back to where the last real update left it; the coasted point is kept.
            const float coasted[3] = {c->position[0], c->position[1], c->position[2]};
            Character_SetPosition(c, c->savedPosition);
            for (int32_t k = 0; k < 3; ++k)
                c->savedPosition[k] = coasted[k];
        }
    }
}

void Character_Update()
{
    if (!gCharacterInstances)
        return;
    StartOfFrame();
    Characters_ThrottlePass();
    if (gCharacterServices.aiPass)
        gCharacterServices.aiPass();
    AIControlledPass();
    PartyPass();
    gZoneValueOverride = kNoZoneValue;
    MovementPass();
    PlayerPass();
    FootMarks_Update(&gFootMarks, Game_FrameTime);
}
