/*
 * Runs one frame of work for the characters. Character_Update calls the passes in a fixed order:
 * the throttle pass decides who gets a real update and how much time it covers, the AI and party
 * passes run control and actions, the movement and player passes apply the motion with animation,
 * death checks and fades, and the last passes deal with contacts, pickups, lighting, tags and
 * markers. The passes pass results on through the characters: kCharUpdatedThisFrame and
 * updateTime, set while throttling, steer the AI-controlled and movement passes. Those two walk
 * the whole pool, while the party and player passes walk PlayerSlots.
 */
#include "game/characters/CharacterUpdate.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/sound/GameSfx.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/ControlSwap.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCarry.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterServices.h"
#include "game/app/GameQueries.h"
#include "game/levels/GameAntinode.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/characters/CharacterTint.h"
#include "game/characters/FootMarks.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/Players.h"
#include "game/characters/PlayersLevel.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/PickupCollect.h"
#include "game/app/GameModes.h"
#include "game/app/KuboGame.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/characters/UseTargets.h"

#include "game/characters/CharacterSwitch.h"
#include "game/characters/SurfaceParticles.h"
#include "game/chartypes/CharList.h"
#include "game/actions/TakeOver.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "game/app/PlayModes.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameSwitches.h"
#include "game/controls/GamePads.h"
#include "game/camera/GameCamera.h"
#include "game/transitions/ScreenFade.h"

#include <algorithm>
#include <cmath>

float gCharacterWobble = 1.0f;
float gCharacterWobbleTarget = 1.0f;
float gPlayerZoneValue = 0.0f;
float gZoneValueOverride = kNoZoneValue;
int32_t gBuilderAreaFlag = 0;
int32_t gRegenerateHeartsExtra = 0;
TagRequest gTagRequest;

namespace {

constexpr uint32_t kState15 = 0x8000;
constexpr uint32_t kActionNoThrottle = 0x200;

// Gives 0.75 to 1.25: a draw of 0 gives 0.75, one of 0xFFFF gives 0.5 + 0.75.
float RandomWobble() { return (Game_Random() & 0xFFFF) / 65535.0f * 0.5f + 0.75f; }

// The last step can end slightly below 0 (0.01 less 0.016 is -0.006), and the timer then stays
// there. Test such timers with > 0, not with == 0.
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

// The list entry's kind is enough by itself, so a character without params can still be a vehicle.
bool IsVehicle(const CharacterInstance* c)
{
    return (c->entry && (c->entry->kindFlags & 0x2000)) || HasTrait(c, kTypeVehicle);
}

// Set or cleared from the action as it is now. Both control passes call it before Move, so for
// that move the bit tells which action the frame began with.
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

// Callers pass 0 once the cooldown has run out. The call then changes only values below -1, which
// go back to 0; a small overshoot such as -0.006 stays as it is.
void CountDownCooldown(CharacterInstance* c, float amount)
{
    c->hurtCooldown -= amount;
    if (c->hurtCooldown < -1.0f)
        c->hurtCooldown = 0.0f;
}

// Exactly one mover drives a character: its own update, a carrier, a path,
// or the control step.
constexpr uint32_t kHitZoneRecompute = 0x40000000u; // +4532 bit 30
constexpr uint32_t kHitZoneFromScene = 0x80000000u; // +4532 bit 31

void Move(CharacterInstance* c)
{
    // The order of the tests is the priority: a custom update wins over a carrier and a carrier
    // over a path. The type's control routine and Character_Locomote run only when none of the
    // three is set.
    if (c->customUpdate)
        c->customUpdate(c);
    else if (c->mover)
        Character_BlendToTarget(c);
    else if (c->path)
        Character_FollowPath(c);
    else {
        // The type's control routine turns the pad into everything but the
        // walking and turning (vertical speed and gravity, jumps, attacks,
        // gizmo use); the control step then moves the character.
        CharAction_BeginFrame(c);
        if (c->entry && c->entry->callbacks[0])
            c->entry->callbacks[0](c);
        Character_Locomote(c);
    }
    if ((c->flags4532 & kHitZoneRecompute) && !(c->stateFlags & kCharResting)) {
        // Without bit 31 the zone becomes -1, which the throttle and extras passes treat as in
        // view. A resting character keeps the zone it had.
        c->sceneZone = (c->flags4532 & kHitZoneFromScene) ? Scene_ZoneAt(c->centre) : -1;
    }
}

// Runs f with the frame time replaced for its duration.
template <class F>
void WithFrameTime(float time, F f)
{
    // Code called from f reads the global frame time, so the swap lets it run a throttled
    // character's longer step. Each call restores the value it found, so calls can be nested.
    const float saved = Game_FrameTime;
    Game_FrameTime = time;
    f();
    Game_FrameTime = saved;
}

float HorizontalSpeed(const CharacterInstance* c)
{
    return std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
}

// Besides moving, this records the position the throttle pass later returns the character to. The
// vertical speed comes from the rise actually made, not from the velocity, and is 0 for a time of
// 0 to avoid the division.
void MoveAndSave(CharacterInstance* c, float time, bool limitVertical)
{
    WithFrameTime(time, [&] { Character_MoveStep(c); });
    for (int32_t i = 0; i < 3; ++i)
        c->savedPosition[i] = c->position[i];
    const float rise = c->position[1] - c->previousPosition[1];
    c->verticalSpeed = time != 0.0f ? rise / time : 0.0f;
    if (limitVertical) {
        const float h = HorizontalSpeed(c);
        // Keeps the vertical speed within the horizontal one: a rise of 0.5 in 0.1 gives 5.0, but
        // at a horizontal speed of 3.0 it is cut to 3.0, and a character standing still gets 0.
        c->verticalSpeed = std::fmax(-h, std::fmin(h, c->verticalSpeed));
    }
}

void Kill(CharacterInstance* c)
{
    TakeOver_Release(c, nullptr);
    Character_Killed(c, 3, nullptr, 0, 1, 0.0f, 0);
}

void DeathChecks(CharacterInstance* c, bool player)
{
    // Marked before Character_UpdateSafePosition is called, so the mark is already there when the
    // safe position is dealt with.
    if (Character_DeathTest(c))
        c->sched |= kCharSafeScratch;
    Character_UpdateSafePosition(c, gCurrentWorld);
    // A player also falls out under the level builder's deadly layer, in vehicle areas too.
    if (Character_DeathTest(c) || (player && !Builder_IsAboveLayer(theBuilderEditor, c)))
        Kill(c);
}

void CountFrames(CharacterInstance* c)
{
    // The counters stop at 255 instead of wrapping to 0. A wrapped framesSinceCreation would make
    // an old character look new and keep it from being throttled for a while.
    if (c->framesAlive < 255)
        ++c->framesAlive;
    if ((c->stateFlags >> 24) == 0) {
        // True for the first two counted frames, at 0 and 1, because the count goes up after this
        // test.
        if (c->framesSinceCreation[0] < 2)
            c->animation.snap = 1;
        if (c->framesSinceCreation[0] < 255)
            ++c->framesSinceCreation[0];
    }
}

// The distance fade and the layer mask, once the frames run.
void FadeAndLayers(CharacterInstance* c)
{
    const uint32_t frame = Game_EngineFrame();
    if (frame == 0) {
        c->distanceFade = 0.0f;
        return;
    }
    const float near = gCharacterLevel.fadeNear, far = gCharacterLevel.fadeFar;
    const float d = c->cameraDistance;
    // Full up to near, 0 from far on and linear between: with 10 and 20, a distance of 15 gives
    // 0.5. The division is reached only when near < d < far, so equal limits cannot make it divide
    // by 0.
    c->distanceFade = !(d > near) ? 1.0f : !(d < far) ? 0.0f : 1.0f - (d - near) / (far - near);
    const CharacterParams* p = ParamsOf(c);
    if (p && p->fixedLayers)
        return;
    // Removal comes last, so a layer that is both added and removed ends up hidden.
    c->layerMask = (c->layerMask | c->addedLayers) & ~c->removedLayers;
    c->layerMask = Character_GetVisibleLayers(c->layerMask, c);
}

void NoZone(CharacterInstance* c)
{
    c->zone.zone = 255;
    c->zone.zoneWord = 0xFFFF;
}

void StartOfFrame()
{
    // The two camera targets: players 1 and 2, or the controller each rides.
    Players_UpdateFocus();
    // One value shared by all characters wanders towards a random target at a rate of 2.0. The
    // equality test below relies on the approach ending exactly on the target; only then is a new
    // one drawn.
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
        // This and the combat timers run in every frame with the normal frame time, also in frames
        // where the character is throttled.
        CountDownCooldown(c, c->hurtCooldown > 0.0f ? dt : 0.0f);
        CountDownCombat(c, dt);
        c->typeBlock.speedFactor = 1.0f;
        if (Updated(c)) {
            // The protection timer and the move wait for a real update and then take all the time
            // saved up, about four frames' worth at a divider of 4. dt still holds the normal
            // frame time, so inside the lambda the global has to be read.
            WithFrameTime(c->updateTime, [&] {
                c->typeBlock.flags3800 &= ~0x20u;
                CountDown(c->protectionTimer, Game_FrameTime);
                c->typeBlock.protectionTime = 0.0f;
                Move(c);
            });
        }
        // Asked for in every frame, so a throttled character's loop does not drop out between real
        // updates.
        if (c->loopSound >= 0)
            GameSfx_Play(c->loopSound, c->centre, 0);
    }
}

void RegenerateHearts(CharacterInstance* c)
{
    if (!gRegenerateHeartsExtra && !HasTrait(c, kTypeAlwaysRegenerateHearts))
        return;
    // Hearts come back only when neither a recent hit nor protection is still running.
    if (c->hurtCooldown > 0.0f || c->protectionTimer > 0.0f)
        return;
    Character_RegenerateHitPoints(c);
}

// A player picks another party member through its pad; the other members
// follow along only in plain play.
void SwitchStep(CharacterInstance* c)
{
    GamePadState* pad = c->typeBlock.control;
    if (Character_IsPlayerControlled(c)) {
        // A player without an engine pad behind its control state can ask for nothing, so its pad
        // timers are not advanced either.
        if (!pad || !pad->enginePad)
            return;
        PadTimers_Update(&pad->timers);
        Character_SwitchCharacter(c, 0, 1);
    } else if (gPlayState.freePlay) {
        Character_SwitchCharacter(c, 0, 0);
    }
}

void PartyPass()
{
    const float dt = Game_FrameTime;
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || !Live(c))
            continue;
        const bool buildable = gBuilderAreaFlag && (gVehicleAreaFlag || gBuilderMode == 1);
        // Bit 0x20 marks a character in one of the first two player places that no player
        // controls, and only where building is possible; in other cases it is cleared again each
        // frame.
        if (buildable && (c->playerIndex == 0 || c->playerIndex == 1) && !Character_IsPlayerControlled(c))
            c->typeBlock.flags3800 |= 0x20u;
        else
            c->typeBlock.flags3800 &= ~0x20u;
        CountDown(c->typeBlock.timer3300, dt);
        CountDown(c->typeBlock.timer1512, dt);
        CountDown(c->protectionTimer, dt);
        // The protection timer has been counted down above, but the hurt cooldown is only counted
        // down below. Hearts therefore return at the earliest in the frame after the cooldown runs
        // out.
        if (Character_IsPlayerControlled(c) && !Character_TestStateBit20(c))
            RegenerateHearts(c);
        c->flags4544 &= ~0x2u;
        // Party members ease back to 1.0, while the AI-controlled pass sets the factor to 1.0 at
        // once.
        c->typeBlock.speedFactor = Math_Approach(c->typeBlock.speedFactor, 1.0f, dt);
        CountDownCooldown(c, c->hurtCooldown > 0.0f ? dt : 0.0f);
        CountDownCombat(c, dt);
        SetJumpBit(c);
        SwitchStep(c);
        // Party members move in every frame with the normal frame time; updateTime plays no part
        // here.
        Move(c);
    }
}

void MovementPass()
{
    const float dt = Game_FrameTime;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        // 0x5E is bits 1 to 4 and 6. They and the combat clocks are handled for every pool slot,
        // live or not.
        c->flags4532 &= ~0x5Eu;
        for (float& t : c->combatClocks)
            t = t > dt ? t - dt : 0.0f;
        if (Live(c) && AIControlled(c)) {
            // Bit 22 holds back the step and the centre point only; animation, death checks and
            // the fade go on.
            if (!(c->flags4544 & 0x400000u)) {
                if (!Updated(c)) {
                    // Between real updates a throttled character coasts on its velocity: no
                    // bookkeeping of its own runs for the skipped frame.
                    if (!(c->sideFlags & kCharInert)) {
                        // An estimate for this frame alone. The throttle pass puts the character
                        // back to savedPosition before its next real step, so errors in the
                        // coasting do not add up.
                        const float p[3] = {c->position[0] + c->velocity[0] * dt, c->position[1] + c->velocity[1] * dt,
                                            c->position[2] + c->velocity[2] * dt};
                        Character_SetPosition(c, p);
                    }
                } else {
                    // Takes the time of the skipped frames too, so the step starts from the last
                    // real position and covers everything since.
                    MoveAndSave(c, c->updateTime, true);
                }
                Character_UpdateCentrePoint(c);
            }
            Character_UpdateAnimation(c);
            NoZone(c);
            DeathChecks(c, false);
            CountFrames(c);
            FadeAndLayers(c);
        }
        CountDown(c->timer4504, dt);
        GameAntinode_Step();
    }
}

// A player's character the game object accepts this frame sets its slot's
// bit of the player mask; never while the screen fades.
void AskGameObject(CharacterInstance* c, int32_t slot)
{
    if (!Character_IsPlayerControlled(c) || ScreenFade_CurrentLevel() != 0.0f)
        return;
    if (GameObject_AcceptsCharacter(c))
        gPlayerAcceptMask |= 1u << slot;
}

void PlayerPass()
{
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        CharacterInstance* c = PlayerSlots[slot];
        if (!c || !Live(c))
            continue;
        if (IsVehicle(c) || gVehicleAreaFlag) {
            // Copied before the step below, so these hold the velocity the vehicle goes into its
            // move with, not what is left after a collision.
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
            // The camera zones carry no value of their own: only an override sets the zone value.
            if (gZoneValueOverride != kNoZoneValue)
                gPlayerZoneValue = gZoneValueOverride;
        }
        DeathChecks(c, true);
        AskGameObject(c, slot);
        CountFrames(c);
        Character_UpdateCentrePoint(c);
        FadeAndLayers(c);
    }
}

} // namespace

bool Character_DeathTest(const CharacterInstance* c)
{
    // A vehicle that floats dies unless its type belongs on water or in the air. Vehicle areas
    // switch the rule off, as does not being a vehicle.
    if (gVehicleAreaFlag || !IsVehicle(c) || !FixedAction_Is(c->typeBlock.action.id, gFixedActions.floatAction))
        return false;
    return !HasTrait(c, kTypeWaterVehicle) && !HasTrait(c, kTypeFlyingVehicle);
}

namespace {

uint8_t DividerAt(const CharacterParams* p, const float* centre, const float* camera)
{
    float d2 = 0.0f;
    // Squared distances are compared, which spares a square root for each character.
    for (int32_t i = 0; i < 3; ++i)
        d2 += (centre[i] - camera[i]) * (centre[i] - camera[i]);
    // The first band whose distance is exceeded wins, so the bands must run from far to near, and
    // a divider of 0 ends the list. With distances 20 and 10 and dividers 4 and 2, a character 15
    // away passes over the first band (400 < 225 is false) and gets 2 from the second; one 5 away
    // ends at 1.
    for (int32_t i = 0; i < 4; ++i) {
        if (p->tbDivider[i] == 0)
            return 1;
        const float band = p->tbDistance[i];
        if (band * band < d2)
            return p->tbDivider[i];
    }
    return 1;
}

} // namespace

uint8_t Character_ThrottleDivider(const CharacterInstance* c)
{
    // A zone below 0 counts as in view. A character out of view or not visible gets one real
    // update in eight, whatever its type says.
    const bool inView = c->sceneZone < 0 || Zone_IsInView(c->sceneZone);
    if (!inView || !c->visible)
        return 8;
    const CharacterParams* p = ParamsOf(c);
    if (!p)
        return 1;
    // Split: the nearest view decides.
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    if (split && VirtualSplitScreen_IsSplit(split)) {
        // 0 stands for no view seen yet. DividerAt never returns 0, so it cannot be confused with
        // a result; views that give 4 and 2 lead to 2, the more frequent update.
        uint8_t divider = 0;
        for (int32_t slot = 0; slot < 2; ++slot)
            if (const SplitScreenView* v = VirtualSplitScreen_GetSlotView(split, slot)) {
                const uint8_t d = DividerAt(p, c->centre, &v->camera.world[12]);
                divider = divider ? std::min(divider, d) : d;
            }
        return divider ? divider : 1;
    }
    float camera[3];
    // With no camera position to measure from, the character runs at full rate.
    if (!GameCam_DefaultEye(camera))
        return 1;
    return DividerAt(p, c->centre, camera);
}

void Characters_ThrottlePass()
{
    const float dt = Game_FrameTime;
    const uint32_t frame = Game_EngineFrame();
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!Live(c))
            continue;
        c->typeBlock.flags3804 &= ~0x2u;
        // The flag still holds last frame's answer here. If that frame had a real update its time
        // is used up and the sum starts again; if not, the sum goes on growing until the next one.
        if (Updated(c))
            c->updateTime = 0.0f;
        c->updateTime += dt;

        const ActionType* action = Character_ActionType(c);
        const CharacterInstance* ctl = c->typeBlock.controller;
        const bool takenOver = ctl && FixedAction_Is(ctl->typeBlock.action.id, gFixedActions.beenTakenOver);
        // The physics gives no body's busy state, so a body never holds off throttling.
        const bool candidate = AIControlled(c) && !(c->flags4564 & 0x2000) && !(c->sched & kCharNeverThrottled) &&
                               !(action && (action->flags & kActionNoThrottle)) && !c->standingOnBody &&
                               c->framesSinceCreation[0] >= kFullRateFrames &&
                               !takenOver && c->onGround;
        // A character that fails any of the tests above, such as one in the air or created only a
        // few frames ago, is updated in every frame.
        const uint8_t divider = candidate ? Character_ThrottleDivider(c) : 1;
        c->updateDivider = divider;
        if (divider == 1) {
            c->sched |= kCharFullRate;
        } else {
            c->sched &= ~kCharFullRate;
            // Adding the index spreads the load over the frames: at a divider of 4, character 2 is
            // updated in frames 2, 6 and 10, and character 3 in frames 1, 5 and 9.
            if ((static_cast<uint32_t>(c->index) + frame) % divider != 0) {
                c->sched &= ~kCharUpdatedThisFrame;
                continue;
            }
        }
        c->sched |= kCharUpdatedThisFrame;
        if (AIControlled(c) && !(c->sideFlags & kCharInert) && divider != 1) {
            // Back to where the last real update left it; the coasted point is kept.
            const float coasted[3] = {c->position[0], c->position[1], c->position[2]};
            // updateTime also covers the coasted frames, so stepping on from the coasted point
            // would count that stretch of motion twice.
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
    AIGame_CharacterPass(gCurrentWorld);
    AIControlledPass();
    PartyPass();
    // Cleared between the party and movement passes, so the player pass sees only an override set
    // after this point; one set earlier in the frame is dropped.
    gZoneValueOverride = kNoZoneValue;
    MovementPass();
    PlayerPass();
    FootMarks_Update(gFootMarks, Game_FrameTime);
    // Characters pass through each other in the physics scene; the bump pass
    // keeps them apart.
    Characters_ContactPass();
    Characters_ExtrasPass();
    Characters_TagStep();
    Characters_ShowPlayerMarkers();
}

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int32_t kMarkerKind = 4;
constexpr float kTagMarkerSize = 0.7f;
constexpr float kPlayerMarkerSize = 0.666f;
constexpr uint8_t kNoTagByte = 0x2; // byte +1501 bit 1
constexpr uint32_t kTagWanted = 0x2; // +3804 bit 1
constexpr int32_t kSoundTag = 53;


// The phase is a fraction of a full turn: 0.5 shifts the wave by half its period.
float Wave(float seconds, float period, float phase) { return std::sin((seconds / period + phase) * kTwoPi); }

// A marker is a one-frame world text; without text of its own it shows the tag hint's.
void Show(const CharMarkerRequest& m)
{
    WorldTextRequest r;
    r.text = m.text ? m.text : gGameSwitches.tagHintText;
    r.position = m.position;
    r.size = r.endSize = m.size;
    r.colour[0] = m.colour[0], r.colour[1] = m.colour[1], r.colour[2] = m.colour[2], r.colour[3] = m.alpha;
    r.flags = static_cast<uint32_t>(m.icon);
    WorldText_Add(&r);
}

void TagMarker(CharacterInstance* c, const CharacterParams* p)
{
    CharMarkerRequest r;
    r.icon = kTagMarkerIcon;
    r.size = kTagMarkerSize;
    const float* point = c->topPoint;
    // The locator is used only if the model has it and its matrices are cached; elements 12 to 14
    // are its position. Otherwise the marker hangs from the top point.
    if (Character_HasLocator(c, p->markerLocator) && (c->typeBlock.flags3804 & kCharLocatorsCached))
        point = &c->typeBlock.locators[p->markerLocator][12];
    const float t = gGameTimers.play.time;
    // Eight different phases keep neighbouring markers from bobbing in step: index 10 gives 2 / 8
    // = 0.25.
    const float phase = static_cast<float>(c->index % 8) / 8.0f;
    const float a = 0.05f * c->halfWidth;
    r.position[0] = point[0] + a * Wave(t, 1.5f, phase);
    // At least 0.21 above the point, so the marker of a very low character does not sink into it.
    r.position[1] = point[1] + std::max(0.21f, c->halfHeight) + 0.75f * a * Wave(t, 1.174f, phase);
    r.position[2] = point[2] + a * Wave(t, 1.259f, phase);
    // Swings between 80 and 128 with a period of 0.5, then scales with the fade, so the marker
    // appears and goes gradually.
    const float alpha = (Wave(gGameTimers.free.time, 0.5f, 0.0f) * 24.0f + 104.0f) * c->typeBlock.tagFade;
    r.alpha = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 255.0f));
    Show(r);
}

bool Taggable(const CharacterInstance* c)
{
    // Accepts null and answers false, so the tag step can test both ends of an empty request.
    return c && (c->stateFlags & kCharStateMask) == kCharStateMask && !(c->typeBlock.byte1501 & kNoTagByte);
}

} // namespace

void Characters_ExtrasPass()
{
    const float dt = Game_FrameTime;
    const int32_t phase = FramePhases_Current();
    // With 90 characters, phase 1 starts at 30 and phase 2 at 60; phase 0 or a negative one starts
    // at 0. Only the lighting update below depends on this, the other steps run for each character
    // in use.
    const int32_t phaseStart = phase < 0 ? 0 : phase * gCharacterCount / 3;
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->stateFlags & kCharInUse))
            continue;
        if (Character_CanCrossDoors(c))
            Character_TestDoorNetwork(c);
        // The next door test starts where this one left the character (a door may have moved it).
        for (int32_t k = 0; k < 3; ++k)
            c->doorFrom[k] = c->position[k];
        c->doorFromSet = 1;
        Character_CollectPickups(gCurrentWorld, c);
        Character_StepHitFlash(c, dt);
        const bool inView = c->sceneZone < 0 || Zone_IsInView(c->sceneZone);
        if (inView && Live(c)) {
            const float target = (c->typeBlock.flags3804 & kTagWanted) ? 1.0f : 0.0f;
            // At a rate of 2.0 a full fade takes half a second. It stands still while the
            // character is out of view or not live.
            c->typeBlock.tagFade = Math_Approach(c->typeBlock.tagFade, target, 2.0f * dt);
            if (c->visible) {
                const CharacterParams* p = ParamsOf(c);
                if (i >= phaseStart)
                    CharacterLighting_Update(c, gCurrentWorld ? gCurrentWorld->lightSet : nullptr);
                if (p && c->typeBlock.tagFade > 0.0f && (p->tagFlags & kTagCanTakeOver) &&
                    !(p->tagFlags & kTagNoIcon))
                    TagMarker(c, p);
            }
        }
        Character_EmitSurfaceParticles(c);
        Character_UpdateUseMarker(c);
        Character_KeepInSharedView(c);
    }
}

void Characters_TagStep()
{
    TagRequest& r = gTagRequest;
    const bool present = Taggable(r.first) && Taggable(r.second);
    // A request that is not pending only waits: it is dropped when its timer runs out or either
    // character can no longer be tagged. A pending one is tried once and cleared whether or not
    // the swap worked.
    if (!r.pending) {
        if (!r.first && !r.second)
            return;
        CountDown(r.timer, Game_FrameTime);
        if (!(r.timer > 0.0f) || !present)
            r = TagRequest{};
        return;
    }
    if (present && r.first != r.second && Character_TwoPlayerSwap(r.first, r.second)) {
        GameSfx_Play(kSoundTag, r.first->centre, 0);
        GameCam_StartBlend(nullptr, 0.5f, 0.0f, 1);
        Players_RecordCurrentTypes(&gPlayerTable, 0);
        // Both characters get the same 2.0, which the party pass counts down.
        r.first->typeBlock.timer3300 = 2.0f;
        r.second->typeBlock.timer3300 = 2.0f;
    }
    r = TagRequest{};
}

void Characters_ShowPlayerMarkers()
{
    if (!gVehicleAreaFlag || !gBuilderAreaFlag || gBuilderMode == 1)
        return;
    const int32_t count = std::min<int32_t>(gPlayerTable.count, kMaxPlayers);
    bool anyPlayer = false;
    // One slot under a player's control is enough to show markers, and then each filled slot whose
    // top state byte is 0 gets one, player-controlled or not.
    for (int32_t slot = 0; slot < count; ++slot)
        anyPlayer = anyPlayer || (PlayerSlots[slot] && Character_IsPlayerControlled(PlayerSlots[slot]));
    if (!anyPlayer)
        return;
    // Runs from 32 to 128, so it fits in a byte without the clamp the tag marker needs.
    const float alpha = 80.0f + 48.0f * Wave(gGameTimers.free.time, 0.5f, 0.0f);
    for (int32_t slot = 0; slot < count; ++slot) {
        const CharacterInstance* c = PlayerSlots[slot];
        if (!c || (c->stateFlags >> 24))
            continue;
        CharMarkerRequest r;
        r.icon = kPlayerMarkerIcon;
        r.size = kPlayerMarkerSize;
        r.position[0] = c->centre[0];
        // Three half heights above the centre: with a half height of 0.5 the marker is 1.5 up, one
        // full body height over the top.
        r.position[1] = c->centre[1] + 1.5f * 2.0f * c->halfHeight;
        r.position[2] = c->centre[2];
        const uint32_t colour = gPlayerTable.records ? gPlayerTable.records[slot].colour : 0xFFFFFFFFu;
        // The lowest byte is not read: 0x11223344 gives 0x33, 0x22 and 0x11, and the alpha comes
        // from the wave instead.
        r.colour[0] = static_cast<uint8_t>(colour >> 8);
        r.colour[1] = static_cast<uint8_t>(colour >> 16);
        r.colour[2] = static_cast<uint8_t>(colour >> 24);
        r.alpha = static_cast<uint8_t>(alpha);
        Show(r);
    }
}
