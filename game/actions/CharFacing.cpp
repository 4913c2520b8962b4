/*
 * Decides which way a character should face, turns it there, and sets its head look and body lean.
 * CharAction_DecideFacing usually writes only targetYaw and returns a CharFacing, which
 * CharAction_Turn then uses to choose how fast and by which routine the yaw follows. When the
 * decision has already turned the character it sets handled, and the turn step does nothing.
 * CharAction_TurnAroundDelay shares turnDelay with the default rules, which ignore the stick while
 * it runs. Yaws are 16-bit with 65536 units to the circle, so 0x4000 is a quarter turn and sums
 * wrap around.
 */
#include "game/actions/CharFacing.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/AnimationIds.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/characters/MeleeContact.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/actions/Bolts.h"
#include "game/actions/StuntMotion.h"
#include "game/controls/GamePads.h"
#include "game/characters/Flattening.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/GameWorld.h"
#include <algorithm>

#include <cmath>
#include <cstdlib>

namespace {

// Action ids of the fixed action table the facing rules name.
enum : int16_t {
    kJump = 0, kLandJump = 1, kMagic = 8, kShoot = 10, kTeleport = 14, kMagicThrow = 17, kHoverUp = 18,
    kTakeHit = 20, kDeactivated = 22, kMagicPushed = 27, kFrozen = 29, kBigJump = 30, kPunch = 37,
    kLandCombatRoll = 40, kGrabbed = 46, kSpecialMoveVictim = 47, kSlide = 50, kZipDown = 52, kGetIn = 59,
    kFlatten = 60, kActivate = 64, kGrapple = 68, kZipUp = 69, kFloat = 72, kSuperCarry = 84, kStunned = 86,
    kDigIt = 95, kGrappleCatch = 99, kInBarrel = 100, kSpecialMoveAttacker = 105, kSideViewTurn = 112,
    kShootTargetting = 124, kLocomote = 128, kGreet = 143, kChoose = 155,
    kCombo = 5, kBlock = 11, kSwipe = 15, kZap = 21, kHold = 23, kMagicPush = 26, kForcedBack = 33, kDodge = 36,
    kClimb = 66, kHang = 74, kSonar = 80, kForcedBackPhysicsGrab = 140,
};
// The Swipe action's bit that hands its facing to the default rules.
constexpr uint32_t kSwipeDefaultFacing = 0x40;
// The Punch action's bits: a blow already chosen, and one struck behind.
constexpr uint32_t kPunchChosen = 0x40;
constexpr uint32_t kPunchBehind = 0x80;
// The Combo action's bits that keep it from seeking a target.
constexpr uint32_t kComboNoTarget = 0x0C;

// Null when the character has no entry, so callers must check the result.
const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Move(const CharacterInstance* c, uint32_t bit) { return Character_TypeMoves(c, bit); }
int16_t ActionOf(const CharacterInstance* c) { return c->typeBlock.action.id; }
uint8_t PhaseOf(const CharacterInstance* c) { return c->typeBlock.action.subState; }

// Yaw changes go through here so that a locked yaw keeps its target. The cast wraps the sum:
// 0xF000 + 0x8000 is 0x17000, stored as 0x7000.
void SetTarget(CharacterInstance* c, uint32_t yaw)
{
    if (!Character_YawLocked(c))
        c->targetYaw = static_cast<uint16_t>(yaw);
}

bool JumpStateHoldsFacing(const CharacterInstance* c)
{
    const uint8_t s = PhaseOf(c);
    return ActionOf(c) == kJump && (s == 6 || s == 7 || s == 9) && !(c->typeBlock.action.flags & kJumpForced);
}

// Rule 4: actions and types that never change the facing here.
bool FacingFrozen(const CharacterInstance* c)
{
    if (Move(c, kMoveNoFacing) || (c->sideFlags & kCharInert))
        return true;
    switch (ActionOf(c)) {
    case kGreet: case kFlatten: case kTakeHit: case kStunned: case kTeleport: case kDigIt: case kBigJump:
    case kGetIn: case kActivate: case kZipUp: case kDeactivated:
        return true;
    // The combat roll may turn only on a model that has the fire animation for it.
    case kLandCombatRoll:
        return !Character_ModelHasAnim(c, kAnimCombatRollFire);
    default:
        return JumpStateHoldsFacing(c);
    }
}

// The first matching case wins: a super carry, then the fixed-rate actions, then the rate in the
// decision, and last the character's own parameters.
float TurnRate(const CharacterInstance* c, const CharFacing& f)
{
    const int16_t a = ActionOf(c);
    if (Character_IsSuperCarryHolding(c))
        return 8.0f * c->typeBlock.action.speed;
    if (a == kMagicPushed || a == kPunch || a == kSlide)
        return 8.0f;
    if (f.rate != 0.0f)
        return 8.0f * f.rate;
    const CharacterParams* p = ParamsOf(c);
    if (!p)
        return 0.0f;
    // A second rate of zero means there is none, and the rate then does not depend on speed.
    const float slow = p->turnRate, fast = p->turnRate2 != 0.0f ? p->turnRate2 : p->turnRate;
    const float top = Character_RunSpeed(c);
    const float speed = std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
    const float share = top > 0.0f ? speed / top : 0.0f;
    // Blends from the slow rate at rest to the fast one at run speed. With rates 1 and 2 at half
    // the run speed this is 8 * (1 + 1 * 0.5) = 12.
    return 8.0f * (slow + (fast - slow) * share);
}

} // namespace

// Zero leaves the facing alone during kZap; any other value turns the character to its action
// target.
int32_t gZapFacing = 0;

uint16_t CharFacing_ShootTurn(uint32_t bits)
{
    // Left is tested before right and right before back, so one flag decides if several are set.
    // Zero means the animation asks for no turn.
    return (bits & kAnimShootLeft) ? 0x4000u : (bits & kAnimShootRight) ? 0xC000u : (bits & kAnimShootBack) ? 0x8000u : 0u;
}

// Holds back a sharp reversal for 0.2 s on models with a flip or backflip animation. While it
// counts down, DefaultFacing leaves the target alone; at the end the target jumps to the last
// direction the stick was pushed.
void CharAction_TurnAroundDelay(CharacterInstance* c, bool stickPushed)
{
    if (!Character_ModelHasAnim(c, kAnimFlip) && !Character_ModelHasAnim(c, kAnimBackflip))
        return;
    if (c->turnDelay <= 0.0f) {
        const int16_t a = ActionOf(c);
        if ((a == -1 || a == kLandJump) && stickPushed &&
            std::abs(Angle_Diff16(c->targetYaw, c->controlYaw)) >= kTurnAroundAngle) {
            c->turnDelay = 0.2f;
            c->turnDelayYaw = c->controlYaw;
        }
        return;
    }
    // Letting go of the stick keeps the last direction, so the turn still happens.
    if (stickPushed)
        c->turnDelayYaw = c->controlYaw;
    c->turnDelay -= Game_FrameTime;
    if (c->turnDelay <= 0.0f) {
        c->turnDelay = 0.0f;
        SetTarget(c, c->turnDelayYaw);
    }
}

namespace {

// Accepts null, so a target pointer can be passed without checking it first.
bool LiveCharacter(const CharacterInstance* c) { return c && (c->stateFlags & 0xFF000003u) == 3u; }

// Faces the action's target; false when it has none.
bool FaceActionTarget(CharacterInstance* c, uint32_t turn = 0)
{
    const ActionTargetYaw t = Character_ComputeActionTarget(c, nullptr);
    if (!t.found)
        return false;
    // The extra turn is added to the bearing: 0x8000 puts the character's back to the target.
    SetTarget(c, t.yaw + turn);
    return true;
}

void FacePoint(CharacterInstance* c, const float* from, const float* point)
{
    // Only X and Z count, so a point above or below gives the same facing as one at the same
    // height.
    SetTarget(c, Action_YawTowards(point[0] - from[0], point[2] - from[2]));
}

// The default rules: the flee and look-at points, the camera-facing player, the stick.
void DefaultFacing(CharacterInstance* c, const ActionType* type, bool stickPushed)
{
    const int16_t a = ActionOf(c);
    // True when the facing may change: the type's lowest flag is clear and the action is not
    // kFrozen.
    const bool frozenRule = !(type->flags & 0x1u) && a != kFrozen;
    const GamePadState* pad = c->typeBlock.control;
    if (pad && pad->lookAtPoint && frozenRule) {
        FacePoint(c, c->position, pad->lookAtPoint);
        return;
    }
    const bool heavy = Character_IsSuperCarryHolding(c) != 0;
    // A super carry follows the stick even where the action type forbids turning, but the look-at
    // point above gets no such exception.
    if (!stickPushed || !(frozenRule || heavy))
        return;
    if (c->turnDelay > 0.0f || a == kHoverUp)
        return;
    if (a == kJump && !(c->typeBlock.action.flags & kJumpForced)) {
        const uint8_t s = PhaseOf(c);
        // In an unforced jump only phases 0, 5 and 8 follow the stick.
        if (s != 0 && s != 5 && s != 8)
            return;
    }
    // A computer-controlled character that is falling with no action keeps its facing until it
    // lands.
    if (!Character_IsPlayerControlled(c) && a == -1 && !c->onGround && Character_IsFallAnim(c->animation.current))
        return;
    SetTarget(c, c->controlYaw);
}

} // namespace

// The rules run in order and the first that applies returns, so moving one changes which actions
// it covers. The switch cases that break, instead of returning, end in DefaultFacing.
CharFacing CharAction_DecideFacing(CharacterInstance* c, const ActionType* type, bool stickPushed, bool sideView,
                                   bool hoverMode)
{
    CharFacing f;
    const int16_t a = ActionOf(c);
    if (sideView && a != kSpecialMoveAttacker && a != kSpecialMoveVictim) {
        // Set even for the actions not steered below, because CharAction_Turn uses it to skip the
        // limited turn.
        f.sideView = true;
        if (a != kLocomote && a != kShootTargetting && a != kMagic && a != kChoose && a != kJump && a != kTakeHit)
            f.stillTurning = Character_SideViewSteer(c, c->typeBlock.control);
        return f;
    }
    if (type->flags & 0x40u) {
        // Standing still gives no direction, so the old target stays.
        if (c->velocity[0] != 0.0f || c->velocity[2] != 0.0f)
            SetTarget(c, Action_YawTowards(c->velocity[0], c->velocity[2]));
        return f;
    }
    if (type->flags & 0x4000u) {
        const uint16_t camera = CharAction_CameraYaw(c);
        // Half a turn from the camera's yaw: 0x2000 becomes 0xA000 after wrapping.
        SetTarget(c, camera - 0x8000u);
        return f;
    }
    if (FacingFrozen(c))
        return f;
    if (!hoverMode && c->animation.current == kAnimFall)
        return f;
    // The game keeps its grapple-facing switch on, so the grapples never turn here.
    if (a == kZipDown || a == kGrapple || a == kGrappleCatch)
        return f;
    CharActionBlock& act = c->typeBlock.action;
    switch (a) {
    case kSonar: {
        GamePadState* pad = c->typeBlock.control;
        if (CharAction_TurnToStick(c, c->controlYaw, pad, pad ? pad->stickMagnitude : 0.0f, nullptr))
            f.handled = true;
        return f;
    }
    case kMagicPush:
        // A player falls through to the default rules; other characters face their target.
        if (Character_IsPlayerControlled(c))
            break;
        FaceActionTarget(c);
        return f;
    case kZap:
        if (gZapFacing)
            FaceActionTarget(c);
        return f;
    case kForcedBack:
        if (LiveCharacter(act.target))
            FacePoint(c, c->position, act.target->position);
        else {
            // Without a live target the action's own fields serve as the point. FacePoint does not
            // read the middle one.
            const float point[3] = {act.velocityX, act.targetY, act.velocityZ};
            FacePoint(c, c->position, point);
        }
        return f;
    case kMagic:
    case kMagicThrow:
        SetTarget(c, act.angles[0]);
        return f;
    case kSwipe:
        if (act.flags & kSwipeDefaultFacing)
            break;
        // Half a turn is added, so the swipe is made with the back to the target.
        FaceActionTarget(c, 0x8000u);
        return f;
    case kSlide:
        f.holdFacing = true;
        return f;
    case kCombo:
        if (!(act.flags & kComboNoTarget))
            FaceActionTarget(c);
        return f;
    case kPunch:
        // Turns only for the first slot and only until a blow is chosen, so the character does not
        // swing round partway through.
        if (act.slot == 0 && !(act.flags & kPunchChosen))
            FaceActionTarget(c, (act.flags & kPunchBehind) ? 0x8000u : 0u);
        return f;
    case kFloat:
        // Without a target, or in another phase, floating follows the default rules.
        if (PhaseOf(c) == 1 && FaceActionTarget(c))
            return f;
        break;
    case kBlock:
    case kHold:
        // Only a block not yet ready turns; a hold turns in any phase.
        if (a == kBlock && c->blockReady)
            return f;
        // A live bolt comes before the character behind the threat. With neither, the target stays
        // as it was.
        if (c->blockedBolt && (c->blockedBolt->flags & kBoltLive))
            FacePoint(c, c->position, c->blockedBolt->position);
        else if (LiveCharacter(c->blockedThreat))
            FacePoint(c, c->position, c->blockedThreat->position);
        return f;
    case kDodge:
        if (act.animation == kAnimDodgeForwards)
            break;
        FaceActionTarget(c);
        return f;
    case kShoot: {
        const uint16_t turn = CharFacing_ShootTurn(AnimationNames_Flags(act.animation));
        // The body is offset so that a sideways or backward shot still points at the aim: a
        // bearing of 0x1000 with a left shot gives 0x5000. A forward shot leaves the target alone.
        if (turn)
            SetTarget(c, Action_YawTowards(c->aimPoint[0] - c->position[0], c->aimPoint[2] - c->position[2]) + turn);
        return f;
    }
    case kJump:
        if (PhaseOf(c) == kJumpInAir) {
            const ActionTargetYaw t = Character_ComputeActionTarget(c, nullptr);
            if (t.found && !Move(c, kMoveJumpSteers)) {
                SetTarget(c, t.yaw);
                return f; // left to the normal turn
            }
            // Towards the target when the type steers to it, else towards the stick.
            const uint16_t goal = t.found ? t.yaw : c->controlYaw;
            // Eases the yaw here and writes the result to facingYaw, yaw and the target together.
            // handled must then be set, or CharAction_Turn would turn the character a second time
            // in the same frame.
            c->facingYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->facingYaw, goal, t.found ? 5.0f : 2.0f));
            c->yaw = c->facingYaw;
            SetTarget(c, c->facingYaw);
            f.handled = true;
            return f;
        }
        break;
    default:
        break;
    }
    DefaultFacing(c, type, stickPushed);
    return f;
}

// The cases are tried in order and each one that applies returns, so the easing at the end is
// reached only by head-turning types with no special look.
void CharAction_HeadLook(CharacterInstance* c)
{
    const int16_t a = ActionOf(c);
    const CharActionBlock& act = c->typeBlock.action;
    if (a == kSlide && Move(c, kMoveSlideLook)) {
        c->lookMode = 2;
        return;
    }
    // The climb and hang looks have no routine in this game: they keep the head as it is.
    if ((a == kClimb || a == kHang) && act.byte1 == 5)
        return;
    if (a == kMagicPushed || a == kForcedBackPhysicsGrab) {
        // Kind 3 takes only a pitch from the action and kind 1 only a yaw. Other kinds go on to
        // the general rules.
        if (act.lookKind == 3) {
            c->lookMode = 3;
            c->lookYaw = 0;
            c->lookPitch = act.angles[1];
            return;
        }
        if (act.lookKind == 1) {
            c->lookMode = 0;
            c->lookPitch = 0;
            c->lookYaw = act.angles[0];
            return;
        }
    }
    if (!Move(c, kMoveHeadTurner) || Move(c, kMoveSkipHeadTurn))
        return;
    if (act.subState == 1) {
        // This phase snaps the head straight at once, where the lines below ease it there.
        c->lookYaw = c->lookPitch = 0;
        return;
    }
    c->lookMode = 0;
    const uint16_t target = a == kZipUp ? act.angles[1] : 0;
    c->lookYaw = static_cast<uint16_t>(Angle_LerpFrameScaled(c->lookYaw, target, 8.0f));
    c->lookPitch = static_cast<uint16_t>(Angle_LerpFrameScaled(c->lookPitch, 0, 8.0f));
}

// Expects the decision made for the same frame. It picks between Character_TurnFacing and a
// limited approach to targetYaw.
void CharAction_Turn(CharacterInstance* c, const ActionType* type, const CharFacing& f)
{
    if (f.handled)
        return;
    const int16_t a = ActionOf(c);
    const float r = TurnRate(c, f);
    const bool gradual = Move(c, kMoveTurnsGradually);
    bool limited = false;
    if (!f.holdFacing && !f.sideView) {
        if (a == kInBarrel && PhaseOf(c) == 0)
            return;
        // Any one of these is enough for the limited turn; holdFacing and the side view rule it
        // out before they are asked.
        limited = f.rate != 0.0f || (type->flags2 & 0x2u) || gradual || Character_IsSuperCarryHolding(c);
    }
    if (!limited) {
        Character_TurnFacing(c, r, f.stillTurning);
        return;
    }
    float step = r;
    // Gradual types keep their full rate. For others a rate of 8 drops to about 2.7 when floating
    // and 2.2 when shooting.
    if (!gradual) {
        if (a == kFloat)
            step *= 0.333f;
        else if (a == kShoot)
            step *= 0.275f;
    }
    // The limit can only lower the step; zero or less means no limit.
    if (c->turnSeekLimit > 0.0f && c->turnSeekLimit < step)
        step = c->turnSeekLimit;
    Character_ApproachFacing(c, c->targetYaw, step);
}

// Banks the body by how fast it turns. previousYaw must still hold the earlier yaw when this runs,
// or the difference is zero and the lean fades out.
void CharAction_Lean(CharacterInstance* c, bool sideView)
{
    const CharacterParams* p = ParamsOf(c);
    const float factor = p ? p->banking[0] : 0.0f;
    // The frame time is tested because it divides below; a paused frame also clears the roll.
    if (factor > 0.0f && Game_FrameTime > 0.0f) {
        const float turn = Angle_Diff16(c->previousYaw, c->yaw) * factor / Game_FrameTime;
        // Clamped before narrowing to 16 bits, since 40000 would wrap and lean the other way. A
        // change of 256 units in 1/60 s with a factor of 0.5 gives 7680.
        const uint16_t target = static_cast<uint16_t>(static_cast<int32_t>(std::fmax(-32768.0f, std::fmin(32767.0f, turn))));
        c->leanRoll = static_cast<uint16_t>(Angle_LerpFrameScaled(c->leanRoll, target, 5.0f));
    } else {
        c->leanRoll = 0;
    }
    c->leanRoll2 = 0;
    uint32_t pitch = 0;
    const int16_t a = ActionOf(c);
    if (a == kFlatten)
        pitch = c->typeBlock.action.animation == kAnimSplat ? 0 : PhaseOf(c) != 0 ? 0x3C71u : 0xCE39u;
    else if (a == kGrabbed && c->animation.current == kAnimFall)
        pitch = 0xC000u;
    c->leanPitch = static_cast<uint16_t>(Angle_LerpFrameScaled(c->leanPitch, pitch, 5.0f));
    if (sideView) {
        const float vy = std::fmax(-1.0f, std::fmin(1.0f, c->velocity[1]));
        // Full vertical speed means 50 degrees: 1.0 gives 9102 units and 0.5 gives 4551. The cast
        // goes through a signed integer because a negative float has no defined conversion to
        // unsigned.
        const uint32_t climb = static_cast<uint32_t>(static_cast<int32_t>(vy * 50.0f * 65536.0f / 360.0f));
        // Starts from the pitch eased just above, so the order of the two steps affects the
        // result.
        c->leanPitch = static_cast<uint16_t>(Angle_LerpFrameScaled(c->leanPitch, climb, 5.0f));
    }
}

