/*
 * Moves a vehicle character for one frame, from pad stick and current action to yaw, velocity and
 * lean angles. Vehicle_Locomote collects the inputs in a Frame that the steps share, and results
 * go into the character itself. Heading and then WallBounce choose targetYaw, the drawn yaws blend
 * towards it, and DesiredVelocity drives along the new facingYaw, so the yaw steps have to come
 * first. VerticalPull follows because it uses glide rates that DesiredVelocity stores, and Leans
 * comes last to compare the new yaw with the previous one. Side-view zones and followers of a
 * player leave this path early. Angles are 16-bit, 65536 to a full turn, and wrap when they
 * overflow.
 */
#include "game/vehicles/VehicleLocomote.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/actions/CharControl.h"
#include "game/vehicles/VehicleRoutines.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterVerticalSpeed.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/actions/Jumping.h"
#include "game/characters/Water.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>

VehicleLocomoteSettings gVehicleLocomoteSettings;

namespace {

enum : int16_t {
    kDeactivated = 22, kFrozen = 29, kDropIn = 34, kDropOut = 35, kTurn = 41, kLoop = 53, kBarrelRoll = 57,
    kFloat = 72, kGlide = 75, kScriptAnimation = 104, kFlyToAIPos = 138,
};
enum : int16_t { kAnimJump = 6, kAnimFlip = 13 };
// Stands for "no height" in waterHeight and groundHeight. It is compared for exact equality, so it
// has to be stored unchanged.
constexpr float kNone = 2000000.0f;
// A throttleOverride of exactly this value means that none is set and the stick decides.
constexpr float kNoOverride = 1.0e9f;
// Compared with the y part of a wall's unit normal: the sine of 15 degrees is about 0.2588.
constexpr float kSteepWall = 0.25884995f; // about 15 degrees from vertical
constexpr float kUnitsPerDegree = 65536.0f / 360.0f;
constexpr float kFullTurn = 6.2831855f;
constexpr uint8_t kMudLayer = 6;
constexpr uint32_t kPadJumpHeld = 0x40;
constexpr uint32_t kVehicleBoostFlag = 0x40; // bit 6 of the vehicle word
float gPathSpeeds[kCharacterPoolSize];

const VehicleLocomoteSettings& G() { return gVehicleLocomoteSettings; }
const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Has(const CharacterInstance* c, const char* keyword) { return c->entry && CharText_HasFlag(c->entry, keyword); }
// A vehicle worked through a techno gizmo answers to the player operating it.
const CharacterInstance* TechnoOperator(const CharacterInstance* c)
{
    // Both the find result and the player pointer have to be set, so a gizmo found without a
    // player gives null and the vehicle keeps its own pad.
    CharacterInstance* player = nullptr;
    return GizmoTechno_FindOperator(c, nullptr, &player) ? player : nullptr;
}
// The signed turn from one angle to another.
int32_t Diff(uint16_t to, uint16_t from) { return Angle_Diff16(from, to); }
float HorizontalSpeed(const CharacterInstance* c)
{
    return std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]);
}
// Closes a share of the gap that depends on the frame time: rate 5 at 1/30 s closes a sixth of it.
// The cap at 1 stops a long frame from overshooting, as rate 10 at 0.25 s would give 2.5.
float Blend(float value, float target, float rate) { return value + (target - value) * std::min(rate * Game_FrameTime, 1.0f); }
// Reads an angle as -32768 to 32767, so 65000 becomes -536 and a blend to zero takes the short way
// round.
float SignedAngle(uint16_t a) { return float(int16_t(a)); }
// Moves by a fixed step and lands exactly on the target, unlike Blend, whose steps shrink as the
// gap closes.
float Approach(float v, float target, float step)
{
    return v < target ? std::min(v + step, target) : std::max(v - step, target);
}

// The inputs and intermediate results of one Vehicle_Locomote call. The first nine members are
// filled by position there, so their order has to match that initialiser. The parameters are known
// to exist, but the pad may be null and needs a check before use.
struct Frame {
    CharacterInstance* c;
    const CharacterParams* p;
    GamePadState* pad;
    int16_t action;
    float stick;
    bool pushed;
    float turnScale, speedScale, liftScale;
    float drawRate = 10.0f;
    bool guided = false;
    // The glide routine's blend rates of this frame (x, y, z) once it ran.
    bool glided = false;
    float glideRates[3] = {};
    const VehicleGuide* guide = nullptr;
};

// Finds the slot by the character's index in the pool. A character outside the pool array gets
// null, so callers have to test the result.
float* PathSpeedOf(const CharacterInstance* c)
{
    if (!gCharacterInstances || c < gCharacterInstances || c >= gCharacterInstances + kCharacterPoolSize)
        return nullptr;
    return &gPathSpeeds[c - gCharacterInstances];
}

// Gives the turn rate in full turns per second: callers multiply by 65536 and the frame time. The
// factors stack, so a base rate of 0.5 halved for a water vehicle leaves 0.25, or 90 degrees a
// second at a turn scale of 1.
float TurnRate(const Frame& f, float fraction)
{
    const CharacterInstance* c = f.c;
    float rate = Vehicle_BaseTurnRate(c, fraction);
    if (f.action == kBarrelRoll)
        rate *= 0.666f;
    // "water_vehicle" and "floating_vehicle" share their list bit with "vehicle": the trait tells them apart.
    if ((f.p->traits & kTypeWaterVehicle) && f.action != kFloat && Character_TestStateBit20(c) != 1)
        rate *= 0.5f;
    rate *= f.turnScale;
    if (c->pathMode)
        rate *= 1.0f - 0.25f * c->throttle;
    if (FixedAction_Is(f.action, gFixedActions.wheelie))
        rate *= 0.7f;
    // The character's own factor applies just to vehicles that no player controls and whose state
    // bit 20 reads 1.
    if (!Character_IsPlayerControlled(c) && Character_TestStateBit20(c) == 1)
        rate *= c->aiTurnFactor;
    return rate;
}

// The speed fraction, or for "super_turn" data how far the stick points from the facing.
float FractionFor(const Frame& f)
{
    // A stick a quarter turn from the facing gives 16384 / 32768 = 0.5 and one straight behind
    // gives 1, so the sharper the demand, the nearer the rate comes to turnRate2.
    if (Has(f.c, "super_turn"))
        return std::fabs(float(Diff(f.c->controlYaw, f.c->facingYaw))) / 32768.0f;
    return Vehicle_SpeedFraction(f.c, HorizontalSpeed(f.c));
}

// Chooses targetYaw by the first case that applies, so the order of the tests is their priority.
// Most cases leave yaw and facingYaw to the blend in Vehicle_Locomote.
void Heading(Frame& f)
{
    CharacterInstance* c = f.c;
    c->controlYaw = Character_GetControlYaw(c, f.pad);
    // The vertical wish is cleared each frame so that an old one does not linger; flying to an AI
    // position keeps the value it already has.
    if (f.action != kFlyToAIPos)
        c->desiredVelocity[1] = 0.0f;
    // Runs down the hold that WallBounce sets. This happens before the early returns, so the hold
    // expires whichever case is taken.
    c->turnHold = std::max(0.0f, c->turnHold - Game_FrameTime);

    // Here the vehicle snaps to the control direction: all three yaws are written, which leaves
    // the later blend nothing to do.
    if (c->driveBits & kDriveYawFollowsControl) {
        c->yaw = c->facingYaw = c->targetYaw = c->controlYaw;
        return;
    }
    if (Character_InFlaggedZone(c)) {
        Character_SideViewSteer(c, f.pad);
        return;
    }
    if (f.guide && (f.guide->flags & kGuideTurnToYaw)) {
        c->targetYaw = f.guide->yaw;
        f.drawRate = f.guide->turnRate;
        f.guided = true;
        return;
    }
    if (Has(c, "dont_turn"))
        return;
    const bool turnmul = Has(c, "use_turnmul");
    // During the flip and jump animations the stick does not steer, and the heading chosen before
    // them is kept.
    const bool stunting = c->animation.current == kAnimFlip || c->animation.current == kAnimJump;
    const bool deactivatedStill = f.action == kDeactivated && !(c->driveBits & kDriveWake);
    // No dragged mark is built, so a vehicle is never held from steering.
    const bool steers = f.pushed && f.action != kLoop && f.action != kDropIn &&
                        f.action != kDropOut && !deactivatedStill && !stunting;
    if (steers) {
        float rate = TurnRate(f, FractionFor(f));
        if (turnmul) {
            // With "use_turnmul" the stick sets a steering input from -1 to 1 and not a yaw to
            // reach. Within 2730 units, about 15 degrees, both input and rate shrink: at 1365 off
            // with a turnScale of 1 the input aims for 0.5 and the rate is halved, a quarter of
            // the full turn speed, which eases the vehicle onto its course.
            const int32_t d = Diff(c->controlYaw, c->facingYaw);
            const float target = std::clamp(float(d) * G().turnScale / 2730.0f, -1.0f, 1.0f);
            if (std::abs(d) < 2730)
                rate *= float(std::abs(d)) / 2730.0f;
            // The input changes by 3 a second, so going from straight to full lock takes a third
            // of a second.
            c->turnInput = Approach(c->turnInput, target, 3.0f * Game_FrameTime);
            c->targetYaw = uint16_t(int32_t(c->targetYaw) + int32_t(rate * 65536.0f * c->turnInput * Game_FrameTime));
        } else {
            // The plain case turns by at most one step and stops on the control yaw. At 0.5 turns
            // a second and 1/30 s the step is about 1092 units. The difference is taken from
            // targetYaw, not the drawn yaw, so the lag of the drawing does not slow the steering.
            const float step = rate * 65536.0f * Game_FrameTime;
            const float d = float(Diff(c->controlYaw, c->targetYaw));
            c->targetYaw = uint16_t(int32_t(c->targetYaw) + int32_t(std::clamp(d, -step, step)));
        }
        if (c->pathMode)
            c->targetYaw = Vehicle_ClampToPathWindow(c->targetYaw, c->pathYaw, c->throttle);
        return;
    }
    // A pushed stick that may not steer, as in a loop or a drop, ends here: the target stays as it
    // is and the released-stick rules below do not run.
    if (f.pushed)
        return;
    // The id is negative when no action runs, and it is not looked up then.
    const ActionType* type = f.action >= 0 ? ActionType_Get(f.action) : nullptr;
    // The point the character's pad tells it to face.
    const float* lookAt = c->typeBlock.control ? c->typeBlock.control->lookAtPoint : nullptr;
    if (lookAt && !(type && (type->flags & 0x1u)) && f.action != kFrozen && !(c->driveBits & kDriveFrozen)) {
        c->targetYaw = Angle_YawOfXZ(lookAt[0] - c->position[0], lookAt[2] - c->position[2]);
        return;
    }
    if (c->pathMode) {
        // Back to the path's direction, or its reverse when facing more than a quarter turn away.
        uint16_t goal = c->pathYaw;
        if (std::abs(Diff(c->targetYaw, goal)) > 16384)
            goal = uint16_t(goal + 32768);
        float rate = ParamsOf(c)->turnRate;
        if (f.action != kLoop && f.action != kBarrelRoll)
            rate *= G().pathTurnFactor;
        const float step = rate * 65536.0f * Game_FrameTime;
        c->targetYaw = uint16_t(int32_t(c->targetYaw) + int32_t(std::clamp(float(Diff(goal, c->targetYaw)), -step, step)));
        return;
    }
    if (turnmul) {
        // The steering input dies away: the vehicle goes on turning for a moment.
        c->turnInput = Approach(c->turnInput, 0.0f, 2.0f * Game_FrameTime);
        // The turn goes on with whatever input is left, at the same rate as under steering, until
        // the input reaches zero.
        const float rate = TurnRate(f, FractionFor(f));
        c->targetYaw = uint16_t(int32_t(c->targetYaw) + int32_t(rate * 65536.0f * c->turnInput * Game_FrameTime));
    }
}

// Turns a vehicle that runs into a steep wall so that it travels along it. It runs after Heading
// because it replaces the targetYaw chosen there. The wall's direction w is the yaw of its normal,
// so facing more than a quarter turn from w means facing the wall.
void WallBounce(Frame& f)
{
    CharacterInstance* c = f.c;
    // Just a vehicle with no action, a scripted animation or a wheelie may be turned; other
    // actions keep their heading.
    const bool free = f.action == -1 || f.action == kScriptAnimation || FixedAction_Is(f.action, gFixedActions.wheelie);
    const bool vehicleArea = (gVehicleAreaFlag != 0);
    const bool aligns = Has(c, "auto_align_walls") || (vehicleArea && !Has(c, "has_no_turn"));
    const float* n = c->groundNormal;
    // The horizontal part must not be zero, because the yaw of the wall is taken from it.
    const bool steep = c->contactsFlag && std::fabs(n[1]) < kSteepWall && (n[0] != 0.0f || n[2] != 0.0f);
    if (free && aligns && steep) {
        const uint16_t w = Angle_YawOfXZ(n[0], n[2]);
        // A player already steering away from the wall is left alone.
        if (f.pushed && std::abs(Diff(c->controlYaw, w)) <= 16384)
            return;
        const int32_t facing = Diff(c->facingYaw, w);
        if (std::abs(facing) <= 16384)
            return;
        // While the hold from an earlier wall runs, the same wall does not set the target again. A
        // wall whose direction differs by more than 10922 units, 60 degrees, counts as a second
        // one.
        if (c->turnHold > 0.0f) {
            if (std::abs(Diff(c->lastWallYaw, w)) > 10922) {
                // Into a corner: out along the mean of both walls.
                const uint16_t mean = uint16_t(int32_t(c->lastWallYaw) + Diff(w, c->lastWallYaw) / 2);
                c->targetYaw = uint16_t(mean + 32768);
                c->turnHold = 0.1f;
                c->driveBits |= kDriveSlide;
            }
            return;
        }
        // Takes the direction along the wall nearer to the current facing. With w at 0 and the
        // vehicle facing 20000, the target becomes 16384, a turn of 3616 units or about 20
        // degrees.
        c->targetYaw = uint16_t(int32_t(w) + (facing < 0 ? -16384 : 16384));
        c->lastWallYaw = w;
        // Besides guarding the new target for a tenth of a second, the hold makes Leans drop its
        // banking, so the vehicle does not tip over in the forced turn.
        c->turnHold = 0.1f;
        return;
    }
    // No probe ahead is built, so no collision turn follows.
}

// The throttle a stunt action sets by itself; false for other actions.
bool StuntThrottle(const Frame& f)
{
    CharacterInstance* c = f.c;
    const CharActionBlock& a = c->typeBlock.action;
    // A duration of zero or less is replaced by 1, since the loop and the turn divide by it.
    const float dur = a.value > 0.0f ? a.value : 1.0f;
    if (FixedAction_Is(f.action, gFixedActions.wheelie)) {
        c->throttle = a.speed;
    } else if (f.action == kBarrelRoll) {
        c->throttle = 1.0f;
    } else if (f.action == kLoop) {
        // One full cosine over the action: 1 with the timer full, -1 at half and 1 again at zero.
        c->throttle = std::cos((1.0f - a.timer / dur) * kFullTurn);
    } else if (f.action == kTurn) {
        // Both branches lie on one straight line from 1 to -1. With a duration of 2, a timer of 2
        // gives 1, a timer of 1 gives 0 and a timer of 0.5 gives -0.5.
        const float half = dur / 2.0f;
        c->throttle = a.timer > half ? -(1.0f - a.timer / half) : 1.0f - (dur - a.timer) / half;
    } else if (f.action == kFloat && a.subState == 2) {
        // Maps a speed of 0 to 1 onto -1 to 1, so 0.75 gives 0.5; speeds below zero stay at -1.
        c->throttle = a.speed >= 0.5f ? 1.0f - 2.0f * (1.0f - a.speed) : std::max(-1.0f, 2.0f * a.speed - 1.0f);
    } else if (f.action == kFloat && a.subState == 1) {
        // Turns a speed into a share of runSpeed, because DesiredVelocity multiplies the throttle
        // by runSpeed again. A run speed of zero gives no throttle.
        c->throttle = f.p->runSpeed > 0.0f ? a.floats[0] / f.p->runSpeed : 0.0f;
    } else {
        return false;
    }
    return true;
}

// Moves c->throttle towards what is asked for. A stunt's own throttle comes first, then the timed
// throttle for players, then the override or the stick; the first two take effect at once, without
// the ramp.
void Throttle(Frame& f)
{
    CharacterInstance* c = f.c;
    const CharacterParams* p = f.p;
    if (StuntThrottle(f))
        return;
    if (Character_IsPlayerControlled(c) && G().timedThrottle) {
        c->throttle = G().timedThrottleValue;
        return;
    }
    const float ask = c->throttleOverride != kNoOverride ? c->throttleOverride : f.stick;
    float target = Vehicle_ThrottleFromStick(c, ask);
    const bool braking = (c->driveBits & kDriveBrake) != 0;
    if (!f.pushed && braking) {
        // No area idling rule is built, so a braking vehicle with the stick released winds down to a stop.
        target = 0.0f;
    }
    if (c->pathMode && G().pathBoost > 0.0f) {
        const bool boosted = std::any_of(PlayerSlots, PlayerSlots + 2, [](const CharacterInstance* pc) {
            return pc && (pc->vehicleFlags & kVehicleBoostFlag);
        });
        target = boosted ? 0.6f : f.pad && (f.pad->words[1] & kPadJumpHeld) ? 1.0f : G().pathBoost;
    }
    // The times are seconds for a throttle change of 1. With a slowDownTime of 2, falling from 1
    // to 0 takes 2 s while the brake bit is set and 0.5 s otherwise.
    float time = target > c->throttle ? p->speedUpTime : braking ? p->slowDownTime : 0.25f * p->slowDownTime;
    // A time of zero means an immediate change, and testing for it keeps the division below valid.
    if (time <= 0.0f)
        c->throttle = target;
    else
        c->throttle = Approach(c->throttle, target, Game_FrameTime / time);
}

// Settles the wanted horizontal velocity, then blends the real one towards it. A push from outside
// wins over a guide, and both win over the deactivated stop; the throttle is worked out when none
// of these applies.
void DesiredVelocity(Frame& f)
{
    CharacterInstance* c = f.c;
    const CharacterParams* p = f.p;
    // This is a blend rate per second and not an acceleration in units of speed. The turn and the
    // loop raise it to a minimum so that the velocity keeps up with their quick changes of
    // throttle.
    float r = p->acceleration * f.speedScale;
    if (f.action == kTurn)
        r = std::max(r, 8.0f);
    if (f.action == kLoop)
        r = std::max(r, 5.0f);
    if (!Character_IsPlayerControlled(c) && Has(c, "can_take_over") && !c->typeBlock.controller && !(gVehicleAreaFlag != 0))
        r = 5.0f;

    bool set = true;
    // A push counts for one frame: it is copied, cleared and marked with kDriveVelocitySet, and
    // whoever pushes has to set it again for the next frame.
    if (c->hasExternalPush) {
        c->desiredVelocity[0] = c->externalPush[0];
        c->desiredVelocity[2] = c->externalPush[1];
        c->hasExternalPush = 0;
        c->externalPush[0] = c->externalPush[1] = 0.0f;
        c->driveBits |= kDriveVelocitySet;
    } else if (f.guide && (f.guide->flags & kGuidePushAlong)) {
        c->desiredVelocity[0] = Angle_Sin16(f.guide->yaw) * f.guide->speed;
        c->desiredVelocity[2] = Angle_Cos16(f.guide->yaw) * f.guide->speed;
    } else if (f.action == kDeactivated && !(c->driveBits & kDriveWake)) {
        c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f;
    } else if (f.action != kFlyToAIPos) {
        set = false;
    }
    if (!set) {
        if (f.action == kFrozen || (c->driveBits & kDriveFrozen)) {
            // A frozen vehicle coasts to a halt: the wish fades and the velocity follows it.
            // Throttle is not called here, so the old throttle value is still there when the
            // freeze ends.
            c->desiredVelocity[0] = Blend(c->desiredVelocity[0], 0.0f, 5.0f);
            c->desiredVelocity[2] = Blend(c->desiredVelocity[2], 0.0f, 5.0f);
        } else {
            Throttle(f);
            float wade = 1.0f;
            if (!gCharacterLevel.floatingVehicleArea && c->bodyHeight > 0.0f && c->waterHeight != kNone && c->wading) {
                // Depth as a share of body height. The slowdown grows until half the body is under
                // water and then stays: with a wadingFactor of 0.6, a depth of 0.25 gives 0.8, and
                // 0.5 or more gives 0.6. Bodies above the water are not slowed.
                const float d = (c->waterHeight - c->boxMin[1]) / c->bodyHeight;
                const float w = G().wadingFactor;
                if (d >= 0.0f)
                    wade = d <= 0.5f ? 1.0f - 2.0f * (1.0f - w) * d : w;
            }
            if (c->pathMode && G().pathBoost > 0.0f)
                if (float* kept = PathSpeedOf(c))
                    *kept = c->throttle * p->runSpeed;
            // The throttle may be negative, as in the middle of a loop, and the vehicle then moves
            // backwards along its facing.
            const float forward = c->throttle * p->runSpeed * wade * Vehicle_PathWaitFactor(c);
            if (f.action == kGlide) {
                // The glide sets the whole desired velocity and its own blend rates.
                f.glideRates[0] = f.glideRates[1] = f.glideRates[2] = r;
                Glide_Move(c, f.pad ? f.pad->stickAngle : uint16_t(0), f.pad, f.stick, f.glideRates);
                f.glided = true;
            } else {
                float local[2] = {0.0f, forward};
                if (f.action == kBarrelRoll) // slides sideways, left or right by its phase
                    local[0] = (c->typeBlock.action.subState ? -0.4f : 0.4f) * p->runSpeed, local[1] = 0.0f;
                // Turns the local sideways and forward parts to the world. At yaw 0 forward is +z
                // and sideways +x; at 16384 forward is +x.
                const float s = Angle_Sin16(c->facingYaw), co = Angle_Cos16(c->facingYaw);
                c->desiredVelocity[0] = local[1] * s + local[0] * co;
                c->desiredVelocity[2] = local[1] * co - local[0] * s;
            }
        }
    }
    // Over the mud layer vehicles want less speed.
    if (c->terrain == kMudLayer) {
        c->desiredVelocity[0] *= 0.6f;
        c->desiredVelocity[2] *= 0.6f;
    }
    // x and z are blended here and y is left to VerticalPull. After a glide its own rates replace
    // r.
    c->velocity[0] = Blend(c->velocity[0], c->desiredVelocity[0], f.glided ? f.glideRates[0] : r);
    c->velocity[2] = Blend(c->velocity[2], c->desiredVelocity[2], f.glided ? f.glideRates[2] : r);
}

// In a side-view zone the stick moves the vehicle in the screen plane: right
// and up on the screen, turned to the zone's direction.
void SideViewMove(Frame& f)
{
    CharacterInstance* c = f.c;
    float want[3] = {};
    if (f.pushed && f.pad) {
        // A stick angle of 0 is up and 16384 is right; the result lies in the screen plane before
        // it is turned to the zone's yaw. With the stick released the wish stays zero and the
        // vehicle slows to a stop.
        const float local[3] = {Angle_Sin16(f.pad->stickAngle) * f.stick, Angle_Cos16(f.pad->stickAngle) * f.stick, 0.0f};
        RyVecRotateY(want, local, int32_t(CharAction_SideViewYaw(c)));
    }
    std::copy(want, want + 3, c->desiredVelocity);
    // The camera zone's own updates are not built; the zone's direction alone moves the vehicle.
    const float r = f.p->acceleration;
    c->velocity[0] = Blend(c->velocity[0], want[0], r);
    c->velocity[2] = Blend(c->velocity[2], want[2], r);
    // Without a controller the vertical speed is left as it was, so up on the stick has no effect
    // on height.
    if (c->typeBlock.controller)
        c->velocity[1] = Blend(c->velocity[1], want[1], r);
}

// Sets the vertical speed by the first case that applies: tube, glide, float, then hovering. Each
// case returns, so no two of them blend the same speed in one frame.
void VerticalPull(Frame& f)
{
    CharacterInstance* c = f.c;
    const CharacterParams* p = f.p;
    if (TubeCharacter_InTube(c)) {
        float dir[3] = {0.0f, 1.0f, 0.0f}, speed = 0.0f;
        int32_t directed = 0;
        // A tube that gives no motion leaves the whole velocity untouched.
        if (!TubeCharacter_Motion(c, dir, &speed, &directed))
            return;
        // Along the tube when it has a direction, else straight up.
        for (int32_t i = 0; i < 3; ++i)
            c->velocity[i] = Blend(c->velocity[i], (directed ? dir[i] : (i == 1 ? 1.0f : 0.0f)) * speed, 10.0f);
        return;
    }
    if (f.action == kGlide) {
        // Only the glide move gives glide values; no other glide routine is built.
        if (f.glided)
            c->velocity[1] = Blend(c->velocity[1], c->desiredVelocity[1], f.glideRates[1]);
        return;
    }
    if (f.action == kFloat) {
        // The water line: the bottom + the body height x the float fraction + the float offset.
        const float line = c->boxMin[1] + c->bodyHeight * Character_GetFloatFraction(c) + kFloatOffset;
        // The wanted speed is three times the height error, so it fades as the vehicle reaches its
        // line: 0.2 too low asks for 0.6 upwards, and too high asks for a downward speed.
        c->velocity[1] = Blend(c->velocity[1], (c->waterHeight - line) * 3.0f, 10.0f);
        return;
    }
    // The hover rules below apply just while this check holds; otherwise the vertical speed is
    // left alone.
    if (!Character_IsMovementLocked(c))
        return;
    const bool jumpHeld = f.pad && (f.pad->words[1] & kPadJumpHeld);
    if (jumpHeld) {
        c->velocity[1] = Blend(c->velocity[1], 0.7f * p->runSpeed * f.liftScale, 3.0f);
        return;
    }
    if (f.action == kFloat)
        return;
    // Without a hoverDownSpeed of its own the vehicle sinks at 0.7 of its run speed, the same
    // share it climbs with before the lift scale.
    float want = p->hoverDownSpeed != 0.0f ? p->hoverDownSpeed : -0.7f * p->runSpeed;
    if (c->groundHeight != kNone) {
        // Height over the ground decides whether the sinking is held back. With "can_stay_level"
        // and the stick pushed, anything above a third of the body height is kept level.
        const float above = c->position[1] - c->groundHeight;
        if (Has(c, "can_stay_level") && f.pushed && above > c->bodyHeight / 3.0f)
            want = 0.0f;
        else if (above < 1.1f * c->hoverHeight && c->hoverHeight > 0.0f) {
            // Positive below the hover height, so the speed points back to it. With a hoverHeight
            // of 2 and the vehicle 1.5 above ground the gap is 0.5: without a down speed that asks
            // for 2 * 0.5 / 0.5 = 2 upwards, and with one of -4 it asks for 0.5 / -0.5 * -4 = 4.
            const float gap = c->hoverHeight + c->groundHeight - c->position[1];
            want = p->hoverDownSpeed == 0.0f ? 2.0f * gap / (0.25f * c->hoverHeight)
                                             : gap / (-0.25f * c->hoverHeight) * p->hoverDownSpeed;
        }
    }
    c->velocity[1] = Blend(c->velocity[1], want, 3.0f);
}

void Leans(Frame& f)
{
    CharacterInstance* c = f.c;
    const CharacterParams* p = f.p;
    const bool stunt = f.action == kTurn || f.action == kLoop || f.action == kBarrelRoll;
    // The yaw change since the previous frame, which is why the yaw has to be updated before this
    // runs.
    const float turned = float(Diff(c->yaw, c->previousYaw));
    auto lean = [&](uint16_t& angle, float banking) {
        // The target follows the turn speed: 100 units in a frame of 1/30 s is 3000 a second, and
        // a banking of 0.5 makes that 1500 units, about 8 degrees. Stunts, a wall hold and a zero
        // frame time give a target of 0.
        const float target = banking > 0.0f && c->turnHold <= 0.0f && !stunt && Game_FrameTime > 0.0f
                                 ? turned * banking / Game_FrameTime : 0.0f;
        // Leaning into a turn is slower than coming upright again.
        const float rate = target != 0.0f ? 5.0f : 10.0f;
        angle = uint16_t(int32_t(Blend(SignedAngle(angle), target, rate)));
    };
    lean(c->bankRoll, p->banking[0]);
    // The second roll is set to zero at once when it does not apply, where the first one fades
    // out.
    if ((gVehicleAreaFlag != 0) && Character_IsPlayerControlled(c) && p->banking[1] > 0.0f)
        lean(c->bankRoll2, p->banking[1]);
    else
        c->bankRoll2 = 0;
    if (Has(c, "helicopter") && f.action != kLoop && f.action != kTurn) {
        // Tips the nose by up to 3640 units, about 20 degrees, when the stick asks for the full
        // run speed.
        const float target = p->runSpeed > 0.0f ? f.stick / p->runSpeed * -3640.0f : 0.0f;
        c->noseTilt = uint16_t(int32_t(Blend(SignedAngle(c->noseTilt), target, 3.0f)));
    }
}

} // namespace

float Vehicle_PathSpeed(const CharacterInstance* c)
{
    const float* kept = PathSpeedOf(c);
    return kept ? *kept : 0.0f;
}

// Gives a factor for the speed of the leading player on a path, so that a second player behind can
// catch up. It is 1 unless both are on the path, face the same way along it and the other is
// behind.
float Vehicle_PathWaitFactor(const CharacterInstance* c)
{
    if (!c || !c->pathMode)
        return 1.0f;
    const CharacterInstance* other = c == PlayerSlots[0] ? PlayerSlots[1] : c == PlayerSlots[1] ? PlayerSlots[0] : nullptr;
    if (!other || !Character_IsPlayerControlled(other) || !other->pathMode)
        return 1.0f;
    const float dir[2] = {Angle_Sin16(c->pathYaw), Angle_Cos16(c->pathYaw)};
    const bool forwards = Angle_CosDiff16(c->facingYaw, c->pathYaw) >= 0.0f;
    if (forwards != (Angle_CosDiff16(other->facingYaw, c->pathYaw) >= 0.0f))
        return 1.0f;
    // The distance is measured along the path's direction, so being off to the side does not
    // count.
    const float along = (other->position[0] - c->position[0]) * dir[0] + (other->position[2] - c->position[2]) * dir[1];
    const bool behind = forwards ? along < 0.0f : along > 0.0f;
    const float d = std::fabs(along), r = c->scaledRadius + other->scaledRadius;
    if (!behind || d <= 2.0f * r)
        return 1.0f;
    // The extra 0.1 keeps the division below from being by zero when both radii are zero.
    const float reach = 5.0f * r + 0.1f;
    const float t = d >= reach ? 1.0f : (d - 2.0f * r) / (reach - 2.0f * r);
    // With a radius of 1 each, slowing starts at a distance of 4 and is complete at 10.1. Halfway,
    // at 7.05, the factor is 0.625, or 0.5 if the other is racing; beyond the reach it is 0.25 or
    // 0.
    const float w = other->racing ? 1.0f : 0.75f;
    return 1.0f - w * t;
}

float Vehicle_SpeedFraction(const CharacterInstance* c, float speed)
{
    const CharacterParams* p = ParamsOf(c);
    if (!p || p->runSpeed <= 0.0f)
        return 1.0f;
    // Equal speeds would make the range below zero wide, so a plain share of the run speed is
    // used, and it may exceed 1.
    if (p->tiptoeSpeed == p->runSpeed)
        return speed / p->runSpeed;
    // With a tiptoe speed of 2 and a run speed of 10, a speed of 6 gives 0.5.
    return std::clamp((speed - p->tiptoeSpeed) / (p->runSpeed - p->tiptoeSpeed), 0.0f, 1.0f);
}

// Goes in a straight line from turnRate at fraction 0 to turnRate2 at 1. The fraction is not
// clamped here; without parameters the rate is 0.
float Vehicle_BaseTurnRate(const CharacterInstance* c, float fraction)
{
    const CharacterParams* p = ParamsOf(c);
    return p ? p->turnRate + (p->turnRate2 - p->turnRate) * fraction : 0.0f;
}

// Keeps a yaw within a window around the path's direction or its reverse, and the window changes
// with the throttle. With 60 degrees idle, 30 full and a throttle of 0.5 the window is 45 degrees,
// 8192 units: a yaw 12000 off the path comes back to 8192.
uint16_t Vehicle_ClampToPathWindow(uint16_t yaw, uint16_t pathYaw, float throttle)
{
    const float degrees = std::max(0.0f, G().pathWindowIdle - (G().pathWindowIdle - G().pathWindowFull) * throttle);
    const int32_t a = int32_t(degrees * kUnitsPerDegree);
    const int32_t d = Diff(yaw, pathYaw);
    if (std::abs(d) <= 16384)
        return uint16_t(int32_t(pathYaw) + std::clamp(d, -a, a));
    // The reverse side: no further than a from the reverse direction.
    const int32_t reverse = 32768 - a;
    // With that same window the reverse limit is 24576, so a yaw 30000 off is kept and one 20000
    // off is moved to 24576.
    if (std::abs(d) >= reverse)
        return yaw;
    return uint16_t(int32_t(pathYaw) + (d < 0 ? -reverse : reverse));
}

// Runs one frame for a vehicle; a character without parameters is left untouched, since the steps
// read them without a check. Apart from copying a leader's position, it changes yaws, velocity and
// timers, not the position.
void Vehicle_Locomote(CharacterInstance* c)
{
    if (!c || !ParamsOf(c))
        return;
    Frame f{c, ParamsOf(c), c->typeBlock.control, c->typeBlock.action.id, 0.0f, false, 1.0f, 1.0f, 1.0f};
    f.turnScale = Vehicle_PilotSkill(c, 1);
    f.speedScale = Vehicle_PilotSkill(c, 0);
    f.liftScale = Vehicle_PilotSkill(c, 2);

    // No level gives steering zones, so f.guide stays empty and the guide rules wait for one.
    // No level keeps paths for vehicles to run along: never in path mode.
    c->pathMode = 0;
    // No dragged mark is built, so every frame clears the slide and runs the boost timer down.
    c->driveBits &= ~kDriveSlide;
    // The boost time stands still during a loop or a barrel roll, so these stunts do not use it
    // up.
    if (f.action != kLoop && f.action != kBarrelRoll)
        c->boostTimer = std::max(0.0f, c->boostTimer - Game_FrameTime);

    f.stick = f.pad ? f.pad->stickMagnitude : 0.0f;
    if (const CharacterInstance* op = TechnoOperator(c)) {
        // The operator's stick, in steps of its own speeds, drives at the vehicle's speed of that step.
        const float s = op->typeBlock.control ? op->typeBlock.control->stickMagnitude : 0.0f;
        const CharacterParams* mine = f.p;
        f.stick = 0.0f;
        // Tested from the fastest step down, since a stick at run speed also passes the lower
        // limits.
        if (s >= Character_RunSpeed(op))
            f.stick = mine->runSpeed;
        else if (s >= Character_WalkSpeed(op))
            f.stick = mine->walkSpeed;
        else if (s >= Character_TiptoeSpeed(op) && s > 0.0f)
            f.stick = mine->tiptoeSpeed;
    }
    // Taken after the operator's stick has replaced the pad's, so the steps see an operated
    // vehicle as pushed even if its own pad is idle.
    f.pushed = f.stick > 0.0f;

    // No carried mark is built, so a vehicle is never held still as carried.
    if (c->followPlayers && f.action != kDropIn && f.action != kDropOut) {
        // A follower takes over the state of the first other player-controlled slot and skips
        // heading and throttle altogether.
        const CharacterInstance* lead = nullptr;
        for (CharacterInstance* slot : PlayerSlots)
            if (slot && slot != c && Character_IsPlayerControlled(slot)) {
                lead = slot;
                break;
            }
        if (lead) {
            std::copy(lead->position, lead->position + 3, c->position);
            std::copy(lead->velocity, lead->velocity + 3, c->velocity);
            c->yaw = lead->yaw, c->facingYaw = lead->facingYaw, c->targetYaw = lead->targetYaw;
            c->throttle = lead->throttle;
        } else {
            // With nobody to follow it stops, though VerticalPull below may still give it a
            // vertical speed.
            c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        }
        VerticalPull(f);
        Leans(f);
        // No rule of which characters break objects by touch is built: nothing breaks.
        c->driveBits &= ~kDriveCollisionTurn;
        return;
    }

    Heading(f);
    WallBounce(f);
    // The drawn yaw follows the target along the shorter way.
    c->facingYaw = uint16_t(Angle_LerpFrameScaled(c->facingYaw, c->targetYaw, f.drawRate));
    c->yaw = uint16_t(Angle_LerpFrameScaled(c->yaw, c->targetYaw, f.drawRate));

    // The side view sets its own velocity, so the throttle, the vertical rules and the leans are
    // left out in such a zone.
    if (Character_InFlaggedZone(c)) {
        SideViewMove(f);
        return;
    }
    DesiredVelocity(f);
    VerticalPull(f);
    Leans(f);
    // No rule of which characters break objects by touch is built: nothing breaks.
    const bool vehicleType = f.p->traits & kTypeVehicle;
    if (!(gVehicleAreaFlag != 0) && !vehicleType) {
        c->driveBits &= ~kDriveCollisionTurn;
        return;
    }
    // The scrape sound and rumble wait for the game's intro time, which no routine gives: a scraping vehicle is silent.
    c->driveBits &= ~kDriveCollisionTurn;
}
