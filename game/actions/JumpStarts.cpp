#include "game/actions/JumpingInternal.h"

#include "game/actions/ActionBlock.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterRelease.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterCombat.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"
#include "game/characters/MeleeContact.h"
#include "game/builder/BuilderModes.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SockRules.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/CharacterTechno.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharText.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterSplash.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "game/app/GameSteps.h"
#include "game/levels/GroundProbe.h"
#include "game/actions/RangedTargeting.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/actions/WallContact.h"
#include "game/actions/Water.h"

#include <algorithm>
#include <cmath>

using namespace jumping;

namespace {
uint32_t SurfaceFlags(int32_t row);
} // namespace

JumpAnimIds gJumpAnims;
JumpTuning gJumpTuning;

int16_t Character_JumpAnim(const CharacterInstance* c) { return c ? c->defaultActions[10] : int16_t{-1}; }
int16_t Character_LandingAnim(const CharacterInstance* c) { return c ? c->defaultActions[11] : int16_t{-1}; }

float Jump_SpeedToReach(const CharacterInstance* c, float height, float reference)
{
    const float d = height - (BodyBottom(c) - reference);
    if (d <= 0.0f)
        return 0.0f;
    const float square = -2.0f * Gravity(c) * d;
    return square > 0.0f ? std::sqrt(square) : 0.0f;
}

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
        a.flags = (mode == kJumpModeAirAttack || mode == kJumpModeSlam) ? kJumpStateAttack : 0;
        AirStage(c) = 1;
        a.height = BodyBottom(c);
        a.speed = 0.0f;
        if (sound != -1)
            Sound(sound, c->centre);
        else if (mode != kJumpModeQuiet6 && mode != kJumpModeQuiet7)
            JumpSfx(c, 0);
        Rising(c) = 0.0f;
    }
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

int32_t ChooseLanding(const CharacterInstance* c, int32_t requested)
{
    if (HasAnim(c, requested))
        return requested;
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
    c->padPressBits = (c->padPressBits & ~kPressLandingKept) | ((c->padPressBits & kPressLandingWanted) << 1);
    if (Player(c) && Has(c, "super_strength")) {
        Jolt(0.2f, c->centre);
        Rumble(c, 0.4f);
    }
    return 1;
}

int32_t Character_TryTrampolineJump(CharacterInstance* c, int32_t useGround)
{
    if (!c || !Valid(gFixedActions.jump) || Has(c, "no_jump") || Builder())
        return 0;
    const bool contact = c->contactsFlag && (SurfaceFlags(c->storedContact.surface) & kSurfaceTrampoline);
    const bool ground = useGround && (c->onGround & 0x2) &&
                        (Jump_GroundSurfaceFlags(c) & kSurfaceTrampoline);
    if (!contact && !ground)
        return 0;
    const bool rising = In(c, gFixedActions.jump) && Rising(c) > 0.0f;
    Jump_DetachFromGizmos(c);
    Character_StartModeAction(c, kJumpModeOrdinary, -1);
    CharActionBlock& a = Act(c);
    a.flags |= kJumpStateFromFall;
    a.byte1486 = kJumpModeBounce;
    if (HasAnim(c, JumpAnim::kJumpTrampoline))
        a.animation = JumpAnim::kJumpTrampoline;
    const bool high = !Player(c) || (PadHeld(c) & gJumpTuning.jumpButton) || rising;
    const float height = high ? gJumpTuning.highBounce : gJumpTuning.lowBounce;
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
    if (HasAnim(c, c->airAttackAnim))
        phase = CharDef_GetAnimZSpeed(c->record, c->airAttackAnim);
    a.value = phase > 0.0f ? phase : gJumpTuning.airAttackPhase;
    Jump_FindAttackTarget(c, search);
}

int32_t Jump_ChooseSecondJumpAnim(const CharacterInstance* c)
{
    if (HasAnim(c, JumpAnim::kComboJump))
        return JumpAnim::kComboJump;
    if (HasAnim(c, JumpAnim::kJump2))
        return JumpAnim::kJump2;
    return Character_JumpAnim(c);
}

int32_t Jump_ChooseLandingAnim(const CharacterInstance* c)
{
    if (HasAnim(c, JumpAnim::kComboLand))
        return JumpAnim::kComboLand;
    if (HasAnim(c, JumpAnim::kLand2))
        return JumpAnim::kLand2;
    return Character_LandingAnim(c);
}

// ---- the Jump animation step, gliding, vehicle jumps ----------------------

int16_t Jump_RequestedAnimation(const CharacterInstance* c)
{
    if (!c)
        return -1;
    const CharActionBlock& a = c->typeBlock.action;
    if (a.flags & kJumpStateFalling) {
        int32_t candidate = -1;
        if (a.mode == kJumpModeCombatRoll && HasAnim(c, JumpAnim::kCombatRollFall))
            candidate = JumpAnim::kCombatRollFall;
        else if (HasAnim(c, JumpAnim::kFall) && !(Character_InFlaggedZone(c)))
            candidate = JumpAnim::kFall;
        if (c->animOverride & 0x10)
            candidate = CheckedAnim(c->overrideAnim);
        if (candidate != -1)
            return static_cast<int16_t>(candidate);
    }
    return a.animation;
}

void Jump_UpdateAnimation(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = Act(c);
    CharAnimController& anim = c->animation;
    const bool falling = (a.flags & kJumpStateFalling) != 0;
    anim.next = Jump_RequestedAnimation(c);
    if (falling || a.animation == JumpAnim::kHoverDown)
        return;
    switch (a.mode) {
    case kJumpModeOrdinary:
    case kJumpModeFlip:
    case kJumpModeQuiet6:
    case kJumpModeQuiet7:
    case kJumpModeBounce:
        break;
    default:
        return;
    }
    const float delay = gJumpTuning.fallDelay;
    const bool playing = anim.current == anim.next;
    if (delay <= 0.0f && playing) {
        const float length = AnimTime(c, a.animation);
        if (length > 0.0f && a.timer > length) {
            a.flags |= kJumpStateFalling;
            return;
        }
    }
    if (!(anim.state & 0x10) && playing && (anim.events & 0x1)) {
        if (delay <= 0.0f) {
            a.flags |= kJumpStateFalling;
            return;
        }
        c->fallDelayTimer += Dt();
    } else {
        c->fallDelayTimer = 0.0f;
        return;
    }
    if (c->fallDelayTimer >= delay && (c->heightAboveGround == kNoGround || c->heightAboveGround > 0.35f))
        a.flags |= kJumpStateFalling;
}

uint32_t Glide_Move(CharacterInstance* c, uint16_t, GamePadState*, float, float rates[3])
{
    if (!c)
        return 0;
    const CharActionBlock& a = Act(c);
    const bool vehicle = Has(c, "vehicle");
    const int32_t glide = gJumpAnims.glide;
    float s;
    if (HasAnim(c, glide))
        s = CharDef_GetAnimZSpeed(c->record, glide);
    else
        s = Value(c, vehicle ? "walk_speed" : "run_speed");
    if (!Player(c)) {
        const float run = Value(c, "run_speed");
        s = run != 0.0f ? s * (PadSpeed(c) / run) : 0.0f;
    }
    if (a.object)
        s *= 0.25f;
    const uint16_t h = gJumpTuning.glideHeadingSwitch != 0.0f ? c->targetYaw : c->facingYaw;
    c->desiredVelocity[0] = Angle_Sin16(h) * s;
    c->desiredVelocity[2] = Angle_Sin16(static_cast<uint32_t>(h) + 0x4000u) * s;
    if (!a.object) {
        float sink = Player(c) ? -0.5f : vehicle ? -2.0f : -0.375f;
        if (a.timer < 0.5f)
            sink *= 2.0f * a.timer;
        c->desiredVelocity[1] = sink;
    }
    if (rates) {
        rates[1] = rates[0];
        rates[0] = rates[2] = 2.0f;
    }
    return 7;
}

namespace {

void EnterVehicleAction(CharacterInstance* c, int16_t action, int32_t animation)
{
    CharActionBlock& a = Act(c);
    Character_SetAction(&a, action);
    a.animation = static_cast<int16_t>(animation);
    a.timer = AnimTime(c, animation);
    SetNow(c, animation);
}

} // namespace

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
        if (a.timer >= AnimTime(c, a.animation)) {
            if (c->onGround)
                EnterVehicleAction(c, gFixedActions.vehicleLand, Character_LandingAnim(c));
            else
                EnterVehicleAction(c, gFixedActions.vehicleFall, JumpAnim::kFall);
        }
    }
}

namespace {

RyPadRecord* EnginePad(CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr; }
// The surface table's flag word of a row; 0 outside the table.
uint32_t SurfaceFlags(int32_t row) { return row >= 0 && row < kTerrainCount ? gTerrain[row].flags : 0; }

} // namespace

int32_t Character_IsJumpBlocked(const CharacterInstance* c)
{
    return c && (c->vehicleFlags & kCharVehicleNoJump) ? 1 : 0;
}

bool Character_TechnoAllowsJump(const CharacterInstance* c)
{
    constexpr uint32_t kTechnoLetsOperatorJump = 0x8;
    TechnoUser user;
    Character_FillTechnoUser(const_cast<CharacterInstance*>(c), &user);
    return user.techno && (user.techno->technoFlags & kTechnoLetsOperatorJump);
}

float Jump_AnimKeyFrame(const CharacterInstance* c, int32_t a, int32_t k)
{
    return CharDef_GetAnimKeyFrame(c->record, a, k);
}

float Jump_AnimFrame(CharacterInstance* c, int32_t a)
{
    const float* f = CharAnim_GetFramePtr(&c->animation, a, 1, 0);
    return f ? *f : -1.0f;
}

bool Jump_IsFallLanding(int32_t a) { return (AnimationNames_Flags(a) & kAnimNameFallLanding) != 0; }

void Jump_SetAnimNow(CharacterInstance* c, int32_t a) { CharAnim_SetNow(&c->animation, a); }

int32_t Jump_BreakoutState(CharacterInstance* c) { return Character_GetBreakoutState(c, nullptr); }

void Jump_Rumble(CharacterInstance* c, float strength)
{
    if (RyPadRecord* pad = EnginePad(c))
        GamePad_RumbleStrength(pad, strength);
}

void Jump_RumbleFrames(CharacterInstance* c, int32_t frames)
{
    if (RyPadRecord* pad = EnginePad(c))
        GamePad_RumbleFrames(pad, frames);
}

void Jump_RumbleAllPlayers(float strength) { GamePad_RumbleAllPlayers(strength, 0.0f, 0); }

void Jump_WaterSplash(CharacterInstance* c) { Character_WaterSplash(c, c->centre, 1, -1, 1); }

void Jump_CameraJolt(float amount, const float* point) { GameCam_Jolt(gGameCamDefault, amount, 0, point); }

void Jump_CameraBlend(float seconds) { GameCam_StartBlend(gGameCamDefault, seconds, 0.0f, 1); }

uint32_t Jump_GroundSurfaceFlags(const CharacterInstance* c) { return SurfaceFlags(c->surface); }

int32_t Jump_GroundSurfaceRow(const CharacterInstance* c)
{
    return c->surface < kTerrainCount ? int32_t(c->surface) : -1;
}

uint32_t Jump_LevelFlags() { return gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->flags : 0u; }

void Jump_StopLightBeam(CharacterInstance* c) { Character_StopLightBeamAction(LightBeam_CharacterOf(c)); }

void Jump_DetachFromGizmos(CharacterInstance* c) { Character_DetachFromGizmos(c, 0); }

// The techno the character operates lets it go; a Techno action without one has nothing to release.
void Jump_ReleaseTechno(CharacterInstance* c) { Character_ReleaseTechnoOf(c, 0); }

void Jump_FindAttackTarget(CharacterInstance* c, uint32_t flags)
{
    AttackTargetResult found;
    Character_FindAttackTarget(c, 2.0f, 1.0f, 2, 0, &found, flags);
    Character_SetAttackTarget(c, found);
}

void Jump_MeleeContact(CharacterInstance* c, CharacterInstance* target, float a, float b)
{
    if (target)
        Character_MeleeContact(c, target, a, b);
}

void Jump_EmitDust(int32_t type, const float* point, int32_t count) { Effect_EmitAngled(type, point, count, 0, 0); }

void Jump_UpdateSafeGround(CharacterInstance* c) { Character_UpdateSafeGround(c, gCurrentWorld); }

uint32_t Jump_AltAbilityMask(const CharacterInstance* c)
{
    return uint32_t(Character_GetAltAbilityMask(const_cast<CharacterInstance*>(c)));
}

// The player kit's backpack flag.
bool Jump_BackpackTest(const CharacterInstance* c)
{
    return c->playerKit >= 0 && (uint32_t(c->playerKit) & kKitBackpack);
}

bool Jump_InBuilderPlay() { return gBuilderIsPlayActive && gBuilderIsPlayActive() != 0; }
