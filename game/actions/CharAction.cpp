#include "game/actions/CharAction.h"
#include "game/transitions/ScreenFade.h"

#include "game/actions/Jumping.h"
#include "game/characters/AnimationIds.h"

#include "game/characters/CharacterPathTurn.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/actions/RailCart.h"
#include "game/characters/Riders.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/Tagging.h"
#include "game/characters/TractorBeam.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/HitPoints.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/items/ItemUse.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/Climbing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterCastButton.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharPivots.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterHanging.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/SpellSteps.h"
#include "game/spells/TargetHolds.h"

#include <cmath>

namespace {

// Bit 7 of byte +4538: the character's movement is reversed, not corrected for a pivot.
constexpr uint32_t kTurnsMovementRound = 0x800000u;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

void SetForward(CharacterInstance* c, uint16_t yaw, float speed)
{
    c->desiredVelocity[0] = Angle_Sin16(yaw) * speed;
    c->desiredVelocity[2] = Angle_Cos16(yaw) * speed;
}

bool In(const CharacterInstance* c, int16_t id) { return id >= 0 && c->typeBlock.action.id == id; }

// Runs the action's handler; true when its desired velocity stands.
bool RunHandler(CharacterInstance* c, const ActionType* type, float stickAmount, float rates[3], bool* allAxes,
                bool* ratesFixed)
{
    const uint32_t r = type->handler(c, c->controlYaw, c->typeBlock.control, stickAmount, rates);
    if (!(r & kActionHandled))
        return false;
    *allAxes = (r & kActionAllAxes) != 0;
    *ratesFixed = (r & kActionRatesFixed) != 0;
    return true;
}

} // namespace

uint32_t CharAction_JumpUpdate(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    // The jump's animation (take-off, then the fall once it has played) goes with its movement.
    Jump_UpdateAnimation(c);
    CharActionBlock& a = c->typeBlock.action;
    const CharacterParams* p = ParamsOf(c);
    switch (a.subState) {
    case kJumpInAir:
        SetForward(c, c->targetYaw, a.speed);
        return kActionHandled;
    case kJumpLanding:
        // The Jump row lacks flag 0x10, so a landing stands still.
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
        return kActionHandled;
    case kJumpTakeOff: {
        const float run = Character_RunSpeed(c);
        SetForward(c, c->targetYaw, (a.flags & kJumpBackwards) ? -run : run);
        return kActionHandled;
    }
    case 6:
    case 7:
    case 9:
        if (a.flags & kJumpForced)
            return 0;
        if (a.subState == 6 && p && a.timer >= p->jumpTime) {
            c->velocity[0] = c->velocity[2] = 0.0f;
            SetForward(c, c->targetYaw, 0.0f);
        } else {
            SetForward(c, c->targetYaw, c->jumpRunSpeed);
        }
        return kActionHandled;
    default:
        return 0;
    }
}

uint32_t CharAction_RollUpdate(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!Character_IsPlayerControlled(c))
        return 0;
    SetForward(c, c->targetYaw, Character_RunSpeed(c));
    return kActionHandled;
}

void CharAction_PostTurnServices(CharacterInstance* c)
{
    if (!c)
        return;
    // No riding-link routine is given: a controlled character's ride prompt link is not refreshed.
    SpecialMove_UpdateVictim(c);
    Character_UpdateTagging(c);
    Character_LocomoteHook(c);
    if (Character_IsPlayerControlled(c))
        Character_TractorBeamUpdate(c);
}

uint16_t CharAction_SideViewYaw(const CharacterInstance* c)
{
    CamPlayer p{};
    if (!c || c->playerIndex < 0 || !GameCamN_GetPlayer(c->playerIndex, &p) || !p.present || !p.sock ||
        p.sock->sock == -1)
        return 0;
    return p.sock->headingYaw;
}

uint16_t CharAction_CameraYaw(const CharacterInstance* c)
{
    const GameCamera* camera = GameCam_ForCharacter(c);
    return camera ? static_cast<uint16_t>(camera->yaw) : uint16_t(0);
}

namespace {

void UpdateTaps(CharacterInstance* c)
{
    uint32_t& marks = c->actionMarks;
    if (ScreenFade_CurrentLevelNonZero()) {
        // A control held through the fade counts only from a fresh press.
        for (int32_t i = 0; i < 3; ++i) {
            c->tapTimers[i] = 0.0f;
            marks = (marks & ~kTapMarks[i]) | kTapWaitMarks[i];
        }
        return;
    }
    const GamePadState* pad = c->typeBlock.control;
    const uint32_t held = pad ? pad->words[1] : 0;
    const uint32_t pressed = pad ? pad->requested : 0;
    const float thirdLimit = Builder_IsTestPlayMode(gCurrentWorld) ? 0.75f : 0.35f;
    for (int32_t i = 0; i < 3; ++i) {
        float& timer = c->tapTimers[i];
        marks &= ~kTapMarks[i];
        if (marks & kTapWaitMarks[i]) {
            timer = 0.0f;
            if (!(pressed & kTapControls[i]))
                continue;
            marks &= ~kTapWaitMarks[i];
        }
        if (held & kTapControls[i]) {
            timer += Game_FrameTime;
            continue;
        }
        const float limit = i == 2 ? thirdLimit : 0.25f;
        if (timer > 0.0f && timer < limit)
            marks |= kTapMarks[i];
        timer = 0.0f;
    }
}

} // namespace

void CharAction_BeginFrame(CharacterInstance* c)
{
    if (!c)
        return;
    c->fireBoltType = -1;
    c->hitLocator = -1;
    c->actionMarks &= ~0x14007C0u;
    c->actionMarks2 &= ~(0x1E000010u | 0x00408004u | (In(c, gFixedActions.shoot) ? 0u : 0x1000u));
    c->actionMarks3 &= ~0x4u;
    if (In(c, gFixedActions.slide))
        c->slideGrace = 0.0f;
    else if (c->onGround)
        c->slideGrace = 0.2f;
    else if (c->slideGrace > 0.0f)
        c->slideGrace = c->slideGrace > Game_FrameTime ? c->slideGrace - Game_FrameTime : 0.0f;
    // The edge timer only runs down: the ground probe gives no edge-ahead answer to start it.
    float& edge = c->typeBlock.edgeTimer;
    if (edge > 0.0f)
        edge = edge > Game_FrameTime ? edge - Game_FrameTime : 0.0f;
    UpdateTaps(c);
    c->actionMarks &= ~0x2800000u;
}

float CharAction_CatchUpTarget(float f)
{
    if (f > 1.0f)
        f = 2.0f - f;
    if (f < 0.7f)
        return 5.0f;
    if (f < 0.8f)
        return 4.0f;
    if (f < 0.9f)
        return 3.0f;
    if (f < 1.0f)
        return 2.0f - 10.0f * (f - 0.9f);
    return 1.0f;
}

float CharAction_StepCatchUp(float multiplier, float f)
{
    return Math_Approach(multiplier, CharAction_CatchUpTarget(f), 5.0f * Game_FrameTime);
}

float CharAction_StickAmount(const CharacterInstance* c, const CharacterInstance* op, const GamePadState* pad)
{
    if (!pad)
        return 0.0f;
    if (!op || op == c)
        return pad->stickMagnitude;
    const float from = Character_RunSpeed(op);
    return from > 0.0f ? pad->stickMagnitude / from * Character_RunSpeed(c) : pad->stickMagnitude;
}

namespace {

// Action ids of the fixed table the frame names.
enum : int16_t {
    kActJump = 0, kActCombo = 5, kActMagic = 8, kActTube = 16, kActDropIn = 34, kActDropOut = 35, kActTurn = 41,
    kActDoomed = 42, kActSpecialMoveVictim = 47, kActZipDown = 52, kActFloat = 72, kActPunch = 37,
    kActSpecialMoveAttacker = 105, kActShootTargetting = 124, kActLocomote = 128, kActChoose = 155,
};

bool Moves(const CharacterInstance* c, uint32_t bit) { return Character_TypeMoves(c, bit); }

// The actions that keep still in a side-view zone.
bool SideViewStill(int16_t a) { return a == kActLocomote || a == kActShootTargetting || a == kActMagic || a == kActChoose; }

CharacterInstance* FirstActivePlayer()
{
    for (CharacterInstance* p : PlayerSlots)
        if (p && (p->stateFlags & kCharActive))
            return p;
    return nullptr;
}

void ZeroVector(float* v) { v[0] = v[1] = v[2] = 0.0f; }

// A follower stands where the first active player stands; the frame ends there.
void Follow(CharacterInstance* c)
{
    ZeroVector(c->desiredVelocity);
    c->turnDelay = 0.0f;
    c->pathTimer = 0.0f;
    CharacterInstance* p = FirstActivePlayer();
    if (!p) {
        ZeroVector(c->velocity);
        return;
    }
    Character_SetPosition(c, p->position);
    Character_UpdateCentrePoint(c);
    c->yaw = p->yaw;
    c->facingYaw = p->facingYaw;
    if (!Character_YawLocked(c))
        c->targetYaw = p->targetYaw;
    for (int32_t i = 0; i < 3; ++i)
        c->velocity[i] = p->velocity[i];
    c->leanRoll = c->leanPitch = c->leanRoll2 = 0;
    c->lookYaw = c->lookPitch = 0;
}

// The animation's recorded speeds turned into the world by yaw; false when
// the animation has none.
bool AnimationVelocity(CharacterInstance* c, const ActionType* type, uint16_t yaw)
{
    const int32_t anim = c->animation.current;
    if (anim < 0)
        return false;
    if (!Character_IsPlayerControlled(c) && (type->flags2 & 0x4000u))
        return false;
    float x = 0.0f, z = 0.0f;
    if (!Character_AnimSpeeds(c, anim, &x, &z))
        return false;
    const float k = c->animSpeedMul;
    x *= k;
    z *= k;
    const float sn = Angle_Sin16(yaw), cs = Angle_Cos16(yaw);
    c->desiredVelocity[0] = x * cs + z * sn;
    c->desiredVelocity[2] = z * cs - x * sn;
    return true;
}

// The speed the stick asks for.
float StickSpeed(const CharacterInstance* c, float stickAmount)
{
    if (!Moves(c, kMoveSteppedSpeeds))
        return stickAmount;
    if (c->steppedMode != 1)
        return Character_WalkSpeed(c);
    const GamePadState* pad = c->typeBlock.control;
    const float asked = pad ? pad->stickMagnitude : 0.0f;
    const float tiptoe = Character_TiptoeSpeed(c), walk = Character_WalkSpeed(c), run = Character_RunSpeed(c);
    float steps = 1.0f;
    if (asked > 0.5f * (tiptoe + walk))
        steps = asked > 0.5f * (walk + run) ? 3.0f : 2.0f;
    return run / 3.0f * steps;
}

// The default stick movement.
void StickMovement(CharacterInstance* c, const ActionType* type, float stickAmount, bool stickPushed, bool hoverMode,
                   bool holdFacing)
{
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kActTurn) {
        const float half = a.value * 0.5f, top = Character_RunSpeed(c);
        const float speed = half <= 0.0f ? 0.0f
                          : a.timer < half ? -(1.0f - a.timer / half) * top
                                           : (1.0f - (a.value - a.timer) / half) * top;
        SetForward(c, c->facingYaw, speed);
        return;
    }
    const int32_t anim = c->animation.current;
    if (stickPushed || anim == kAnimWalk || anim == kAnimWalk2 || a.subState == 2) {
        float speed = StickSpeed(c, stickAmount);
        if (Character_IsFallAnim(anim) && !hoverMode) {
            c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
            return;
        }
        const bool alongFacing = !holdFacing && (Moves(c, kMoveTurnsGradually) || (type->flags2 & 0x2u));
        SetForward(c, alongFacing ? c->facingYaw : c->controlYaw, speed);
        return;
    }
    if (!AnimationVelocity(c, type, Moves(c, kMoveTurnsGradually) ? c->facingYaw : c->targetYaw))
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
}

// In a side-view zone the stick moves the character in the zone's vertical plane.
void SideViewMovement(CharacterInstance* c, const GamePadState* pad, bool stickPushed)
{
    const CharacterParams* p = ParamsOf(c);
    const float acceleration = p ? p->acceleration : 0.0f;
    if (SideViewStill(c->typeBlock.action.id))
        return;
    ZeroVector(c->desiredVelocity);
    const float rate = Moves(c, kMoveSideViewAccel) ? acceleration : 2.5f;
    if (stickPushed && pad) {
        const float speed = pad->stickMagnitude;
        const float side = Angle_Sin16(pad->stickAngle) * speed, up = Angle_Cos16(pad->stickAngle) * speed;
        const uint16_t path = CharAction_SideViewYaw(c);
        const uint16_t camera = CharAction_CameraYaw(c);
        const uint16_t across = static_cast<uint16_t>(Angle_Diff16(camera, path) < 0 ? path + 0x4000 : path - 0x4000);
        c->desiredVelocity[0] = side * Angle_Cos16(across);
        c->desiredVelocity[1] = up;
        c->desiredVelocity[2] = -side * Angle_Sin16(across);
    }
    for (int32_t i = 0; i < 3; ++i)
        c->velocity[i] = Math_LerpFrameScaled(c->velocity[i], c->desiredVelocity[i], rate);
}

// The horizontal speed fraction of the catch-up rule, folded about 1; a zero
// desired velocity reads as below every step.
float SpeedFraction(const CharacterInstance* c)
{
    const float* d = c->desiredVelocity;
    const float want = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (want == 0.0f)
        return -1.0f;
    const float* v = c->velocity;
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / want;
}

} // namespace

void CharAction_Update(CharacterInstance* c)
{
    if (!c)
        return;
    // The hits of this frame build the stun and launch clocks; they run down between hits.
    Character_UpdateStunClock(c, Game_FrameTime);
    Character_UpdateLaunchClock(c, Game_FrameTime);
    const CharacterParams* p = ParamsOf(c);
    GamePadState* pad = c->typeBlock.control;
    CharActionBlock& block = c->typeBlock.action;

    // Inputs.
    const bool sideView = Character_InFlaggedZone(c);
    const bool specialMove = block.id == kActSpecialMoveAttacker || block.id == kActSpecialMoveVictim;
    const bool sideViewBranch = sideView && !specialMove;
    const bool hoverMode = Moves(c, kMoveHoverAlways) || Character_IsMovementLocked(c);

    // Stick amount; in a side-view zone some actions hold still.
    float stickAmount = CharAction_StickAmount(c, c, pad);
    if (sideView && (SideViewStill(block.id) || specialMove)) {
        ZeroVector(c->velocity);
        stickAmount = 0.0f;
    }
    const bool stickPushed = pad && pad->stickMagnitude > 0.0f;

    // A player on a path is turned along it and may turn round on it.
    if (Character_IsPlayerControlled(c) && !c->pathSteeringOff) {
        Character_PathSteer(c);
        Character_PathTurnUpdate(c, 0, pad);
    }

    if (c->followPlayers && block.id != kActDropIn && block.id != kActDropOut) {
        Follow(c);
        return;
    }

    // The appear and vanish actions count their own time.
    if (block.id == kActDropIn || block.id == kActDropOut)
        Player_UpdateJoinAction(c);

    // Per-frame bits: a ZipDown ends on the ground.
    if (block.id == kActZipDown) {
        if (c->onGround)
            Character_SetAction(&block, -1);
        else
            block.flags |= 0x200u;
    }

    c->controlYaw = Character_GetControlYaw(c, pad);
    CharAction_TurnAroundDelay(c, stickPushed);
    CharAction_HeadLook(c);

    const ActionType* type = ActionType_Get(block.id);
    // The builder's own busy test: its menus, its targeting action and the
    // raise, lower, turn and stretch states all hold the character's facing.
    const bool editing = Builder_IsPlayerBusy(theBuilderEditor, static_cast<const CharacterInstance*>(c)) != 0;
    CharFacing facing;
    if (editing) {
        c->facingYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->facingYaw, c->targetYaw, 8.0f));
        c->yaw = c->facingYaw;
    } else {
        facing = CharAction_DecideFacing(c, type, stickPushed, sideView, hoverMode);
        // An item action turns the character towards its target itself.
        if (!facing.handled && !Character_FaceItemActionTarget(c)) {
            CharAction_Turn(c, type, facing);
            if (Character_YawLocked(c))
                CharAction_PostTurnServices(c);
        }
    }

    // The cast button chooses the bolt; a chosen bolt is cast here, with the cast and turn
    // animations around it.
    const int32_t castState = Character_GetCastButtonState(c);
    Spell_StepCastButton(c, castState);
    Spell_StepCast(c);
    // The spell mode's own step: the potion form's swap, the cloak, lifting and the light; a
    // character linked to one it took over loses its cloak.
    Spell_StepSpellMode(c, castState == 1, 0, 0, c->typeBlock.controller != nullptr);

    // Movement.
    const float acceleration = p ? p->acceleration : 0.0f;
    float rates[3] = {acceleration, acceleration, acceleration};
    bool allAxes = false;
    bool ratesFixed = false;
    if (sideViewBranch) {
        SideViewMovement(c, pad, stickPushed);
    } else {
        bool handled = false;
        if (editing) {
            c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
            handled = true;
        }
        const bool late = (type->flags2 & 0x800u) != 0 || block.id == kActCombo;
        if (!handled && type->handler && !late)
            handled = RunHandler(c, type, stickAmount, rates, &allAxes, &ratesFixed);
        if (!handled && block.id != kActCombo &&
            AnimationVelocity(c, type, Moves(c, kMoveTurnsGradually) && !facing.holdFacing ? c->facingYaw : c->targetYaw))
            handled = true;
        if (!handled && type->handler && late)
            handled = RunHandler(c, type, stickAmount, rates, &allAxes, &ratesFixed);
        if (!handled) {
            if (type->flags & 0x2u)
                c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
            else
                StickMovement(c, type, stickAmount, stickPushed, hoverMode, facing.holdFacing);
        }
        // No obstacle or slope shaping of the desired velocity is given: the character moves as steered.

        // Y follows the type unless every axis blends at the handler's rates; Z
        // always takes the X rate.
        rates[1] = allAxes ? rates[0] : acceleration;
        rates[2] = rates[0];

        // A sinking character slows to a stop over the first half of its timer.
        if (block.id == kActDoomed || In(c, gFixedActions.doomed)) {
            const float t = block.timer;
            float k = t >= 0.5f ? 0.0f : 1.0f - 2.0f * t;
            if (t < 0.5f && (block.subState == 2 || block.subState == 4))
                k *= 0.25f;
            c->desiredVelocity[0] *= k;
            c->desiredVelocity[2] *= k;
        }

        // A type that turns about its wheels or a pivot locator keeps that point in place
        // through this frame's turn; a character with the movement-reversed bit is left as it is.
        if (!(c->flags4536 & kTurnsMovementRound))
            Character_PivotTurn(c, c->desiredVelocity);

        // Blending, with the catch-up multiplier while boosted.
        if (c->catchUpBoost && (hoverMode || c->onGround))
            c->catchUp = CharAction_StepCatchUp(c->catchUp, SpeedFraction(c));
        else
            c->catchUp = 1.0f;
        if (c->catchUp > 1.0f) {
            rates[0] *= c->catchUp;
            rates[2] *= c->catchUp;
        }
        const float factor = c->typeBlock.speedFactor;
        if (block.id == kActPunch || In(c, gFixedActions.punch)) {
            c->velocity[0] = c->desiredVelocity[0];
            c->velocity[2] = c->desiredVelocity[2];
        } else if (!Character_YawLocked(c)) {
            c->velocity[0] = Math_LerpFrameScaled(c->velocity[0], c->desiredVelocity[0], rates[0] * factor);
            c->velocity[2] = Math_LerpFrameScaled(c->velocity[2], c->desiredVelocity[2], rates[2] * factor);
        }
        if (allAxes || block.id == kActTube)
            c->velocity[1] = Math_LerpFrameScaled(c->velocity[1], c->desiredVelocity[1], rates[1]);
    }

    CharAction_Lean(c, sideView);
    // On a magnet of a used object the body turns to the surface.
    Character_HangTwist(c);
    Character_ClimbTwist(c);
    // Which characters break objects by touch is not given: none does.
}
