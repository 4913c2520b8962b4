/*
 * Switches a character between airborne and landing actions by rewriting its shared action block
 * together with its vertical speed and ground state. The trampoline bounce runs the general mode
 * start first and then replaces the animation and speed that it left, so that order matters.
 * Landing picks an animation by priority and may refuse, while the air attack carries values over
 * from the action it interrupts. The vehicle actions form a small state machine that is stepped by
 * a per-frame call and timed by animation length.
 */
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/SuperCarrying.h"

#include "game/actions/Jumping.h"
#include "game/actions/JumpingInternal.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharDefaultActions.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterTechno.h"
#include "game/levels/Terrain.h"

#include <algorithm>

using namespace jumping;

namespace {
// The surface table's flag word of a row; 0 outside the table.
uint32_t SurfaceFlags(int32_t row) { return row >= 0 && row < kTerrainCount ? gTerrain[row].flags : 0; }
} // namespace

void Character_StartModeAction(CharacterInstance* c, uint8_t mode, int32_t sound)
{
    if (!c)
        return;
    Character_DropCarriedItem(c);
    Jump_StopLightBeam(c);
    if (Valid(gFixedActions.jump)) {
        CharActionBlock& a = Act(c);
        Character_SetAction(&a, gFixedActions.jump);
        a.mode = mode;
        a.animation = Character_JumpAnim(c);
        a.timer = 0.0f;
        // Plain assignment drops the flags of the previous action, so callers that want extra
        // flags must add them after this call.
        a.flags = (mode == kJumpModeAirAttack || mode == kJumpModeSlam) ? kJumpStateAttack : 0;
        AirStage(c) = 1;
        // The take-off height is kept in the block; the trampoline bounce measures its target
        // height from it.
        a.height = BodyBottom(c);
        a.speed = 0.0f;
        // An explicit sound plays even in the quiet modes; -1 asks for the default jump sound,
        // which those two modes suppress.
        if (sound != -1)
            Sound(sound, c->centre);
        else if (mode != kJumpModeQuiet6 && mode != kJumpModeQuiet7)
            JumpSfx(c, 0);
        Rising(c) = 0.0f;
    }
    // The launch below happens even when the jump action is not valid; only the action block is
    // left alone then.
    c->onGround = 0;
    c->jumpWord = 0;
    c->velocity[1] = Value(c, "jump_speed");
    c->flipTimer = 0.0f;
    c->flags4536 |= kMoveJumpNotReleased;
    c->fallDelayTimer = 0.0f;
    c->jumpSource = nullptr;
    SetNow(c, -1);
    c->jumpReset[0] = c->jumpReset[1] = 0;
    c->movementMode = 2;
}

// Enters the jump action directly at stage 2 with the fall animation. Velocity is not touched, so
// the body keeps whatever speed it had.
void Character_StartFall(CharacterInstance* c)
{
    if (!c)
        return;
    if (Valid(gFixedActions.jump)) {
        CharActionBlock& a = Act(c);
        Character_SetAction(&a, gFixedActions.jump);
        a.mode = kJumpModeOrdinary;
        a.animation = JumpAnim::kFall;
        AirStage(c) = 2;
        a.flags = kJumpStateFalling | kJumpStateFromFall;
        Rising(c) = 0.0f;
    }
    c->jumpSource = nullptr;
}

namespace {

// Tries the requested animation, then the kit, the backpack and the general landings. The kit's
// answer is returned unchecked: with both sonar and bomb set but only the bomb animation present,
// the result is still the sonar one, and the caller has to test it.
int32_t ChooseLanding(const CharacterInstance* c, int32_t requested)
{
    if (HasAnim(c, requested))
        return requested;
    // A negative kit must be skipped, because the cast would turn -1 into a word with every kit
    // flag set.
    if (c->playerKit >= 0) {
        const uint32_t kit = static_cast<uint32_t>(c->playerKit);
        // The first kit flag decides; a missing animation is not passed over.
        if (kit & kKitSonar)
            return JumpAnim::kSonarFallLand;
        if (kit & kKitBomb)
            return JumpAnim::kBombFallLand;
        if (kit & kKitAttract)
            return JumpAnim::kAttractFallLand;
    }
    if (Jump_BackpackTest(c) && HasAnim(c, JumpAnim::kBackpackFallLand))
        return JumpAnim::kBackpackFallLand;
    // The extra landing test answers 0 in this game.
    if (HasAnim(c, JumpAnim::kFallLand))
        return JumpAnim::kFallLand;
    if (HasAnim(c, JumpAnim::kLand2))
        return JumpAnim::kLand2;
    return Character_LandingAnim(c);
}

} // namespace

int32_t Character_StartLanding(CharacterInstance* c, int32_t animation)
{
    if (!c)
        return 0;
    MoveSfx(c, 0);
    if (!Valid(gFixedActions.landJump))
        return 0;
    const int32_t choice = ChooseLanding(c, CheckedAnim(animation));
    // A refused landing leaves the current action in place and withdraws the wanted bit, so the
    // request does not linger.
    if (!HasAnim(c, choice)) {
        c->padPressBits &= ~kPressLandingWanted;
        return 0;
    }
    CharActionBlock& a = Act(c);
    Character_SetAction(&a, gFixedActions.landJump);
    a.animation = static_cast<int16_t>(choice);
    SetNow(c, -1);
    c->landingStep = 0.0f;
    a.timer = AnimTime(c, choice);
    // The kept bit is cleared first, then takes the wanted bit moved up one place, so it reflects
    // this landing and not an earlier one. The wanted bit itself stays set.
    c->padPressBits = (c->padPressBits & ~kPressLandingKept) | ((c->padPressBits & kPressLandingWanted) << 1);
    if (Player(c) && Has(c, "super_strength")) {
        Jolt(0.2f, c->centre);
        Rumble(c, 0.4f);
    }
    return 1;
}

// Returns 1 when a bounce starts. Either a stored contact with a trampoline surface or, if
// useGround is set, trampoline ground underfoot is enough.
int32_t Character_TryTrampolineJump(CharacterInstance* c, int32_t useGround)
{
    if (!c || !Valid(gFixedActions.jump) || Has(c, "no_jump") || Builder())
        return 0;
    const bool contact = c->contactsFlag && (SurfaceFlags(c->storedContact.surface) & kSurfaceTrampoline);
    const bool ground = useGround && (c->onGround & 0x2) &&
                        (Jump_GroundSurfaceFlags(c) & kSurfaceTrampoline);
    if (!contact && !ground)
        return 0;
    // Must be read before the mode start below, which zeroes the rising value and would make this
    // false every time.
    const bool rising = In(c, gFixedActions.jump) && Rising(c) > 0.0f;
    Jump_DetachFromGizmos(c);
    Character_StartModeAction(c, kJumpModeOrdinary, -1);
    CharActionBlock& a = Act(c);
    a.flags |= kJumpStateFromFall;
    a.byte1486 = kJumpModeBounce;
    if (HasAnim(c, JumpAnim::kJumpTrampoline))
        a.animation = JumpAnim::kJumpTrampoline;
    // Characters that are not players bounce high without input; a player must hold jump or still
    // be rising from a jump.
    const bool high = !Player(c) || (PadHeld(c) & gJumpTuning.jumpButton) || rising;
    const float height = high ? gJumpTuning.highBounce : gJumpTuning.lowBounce;
    // Replaces the jump_speed launch set by the mode start. With gravity 10, a bounce height of
    // 0.3 gives sqrt(2 * 10 * 0.3), about 2.45.
    c->velocity[1] = Jump_SpeedToReach(c, height, a.height);
    if (high) {
        a.flags |= kJumpStateHighBounce;
        Apex(c) = gJumpTuning.highBounce + a.height;
        Sound(157, c->bottomPoint);
    } else {
        Sound(156, c->bottomPoint);
    }
    return 1;
}

void Character_StartAirAttack(CharacterInstance* c, float vy, float h)
{
    if (!c || !Valid(gFixedActions.jump) || c->airAttackAnim == -1)
        return;
    CharActionBlock& a = Act(c);
    // The old height, action and value are all read before the switch to the jump action, since
    // the block is overwritten further down.
    const float reference = a.height;
    uint32_t search = In(c, gFixedActions.wallJumpWait) ? 0x1u : 0x11u;
    const float oldPhase = a.value;
    Character_SetAction(&a, gFixedActions.jump);
    a.mode = kJumpModeAirAttack;
    a.animation = c->airAttackAnim;
    a.timer = 0.0f;
    if (Player(c))
        c->playerState |= kPlayerStateLanded;
    AirStage(c) = 0;
    c->velocity[1] = vy;
    // A height can only raise the given speed, not lower it. With gravity 10, vy 0.5 and h 1.25
    // from the reference height, the speed needed is 5, so 5 wins; with h at 0 the 0.5 stands.
    if (h > 0.0f) {
        const float speed = Jump_SpeedToReach(c, h, reference);
        if (speed > 0.0f)
            c->velocity[1] = std::max(vy, speed);
    }
    a.flags = kJumpStateAttack;
    a.height = c->boxMin[1];
    Rising(c) = 0.0f;
    if (Has(c, "has_whip") && !(c->statusBits2 & kStatus2NoWhip))
        search |= 2;
    Jump_RumbleFrames(c, 1);
    float phase = oldPhase;
    // An attack animation the character has overrides the old value even when its Z speed is 0, in
    // which case the tuned phase is used.
    if (HasAnim(c, c->airAttackAnim))
        phase = CharDef_GetAnimZSpeed(c->record, c->airAttackAnim);
    a.value = phase > 0.0f ? phase : gJumpTuning.airAttackPhase;
    Jump_FindAttackTarget(c, search);
}

namespace {

// Loads the timer with the animation's full length, which the landing branch then counts down.
void EnterVehicleAction(CharacterInstance* c, int16_t action, int32_t animation)
{
    CharActionBlock& a = Act(c);
    Character_SetAction(&a, action);
    a.animation = static_cast<int16_t>(animation);
    a.timer = AnimTime(c, animation);
    SetNow(c, animation);
}

} // namespace

// Makes at most one transition per call, so a landing entered now starts counting down on the next
// call.
void Character_UpdateVehicleJump(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = Act(c);
    if (In(c, gFixedActions.vehicleLand)) {
        a.timer -= Dt();
        if (a.timer <= 0.0f)
            Character_SetAction(&a, -1);
    } else if (In(c, gFixedActions.vehicleFall)) {
        if (c->onGround)
            EnterVehicleAction(c, gFixedActions.vehicleLand, Character_LandingAnim(c));
    } else if (In(c, gFixedActions.vehicleJump)) {
        a.timer += Dt();
        // The ground is looked at only once the animation has run its length, so touching down
        // early does not cut the jump short.
        if (a.timer >= AnimTime(c, a.animation)) {
            if (c->onGround)
                EnterVehicleAction(c, gFixedActions.vehicleLand, Character_LandingAnim(c));
            else
                EnterVehicleAction(c, gFixedActions.vehicleFall, JumpAnim::kFall);
        }
    }
}

int32_t Character_IsJumpBlocked(const CharacterInstance* c)
{
    return c && (c->vehicleFlags & kCharVehicleNoJump) ? 1 : 0;
}

bool Character_TechnoAllowsJump(const CharacterInstance* c)
{
    constexpr uint32_t kTechnoLetsOperatorJump = 0x8;
    TechnoUser user;
    // The filler takes a mutable pointer, hence the cast. A character with no techno gets false.
    Character_FillTechnoUser(const_cast<CharacterInstance*>(c), &user);
    return user.techno && (user.techno->technoFlags & kTechnoLetsOperatorJump);
}
