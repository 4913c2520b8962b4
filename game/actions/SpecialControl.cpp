#include "game/actions/SpecialControl.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharLights.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/Punch.h"
#include "game/actions/ActionHandlers.h"
#include "game/characters/HitSteps.h"
#include "game/actions/CharActionHitSteps.h"
#include "game/vehicles/VehicleStunts.h"
#include "game/characters/CharacterPathTurn.h"
#include "game/characters/HitSteps.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/TakeOver.h"
#include "game/items/ItemUse.h"
#include "game/characters/TractorBeam.h"
#include "game/vehicles/VehicleRoutines.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/front-end/AreaLoading.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/characters/CharacterTempChange.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/spells/MagicCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/Blasts.h"
#include "game/chartypes/CharCollection.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/Climbing.h"
#include "game/extras/Extras.h"
#include "game/characters/CharacterFreezing.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/GameRules.h"
#include "game/sound/GameSfx.h"
#include "game/characters/JumpControl.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Minecarts.h"
#include "game/spells/SpellChoice.h"
#include "game/pickups/StudValues.h"
#include "gameapi/sound/SfxPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SpecialControlServices gSpecialControlServices;
float gSmartBombBlastScale = 1.0f;
int32_t gGameVariant = 0;
const char* const kCannonTurnSample = "Cannon_Turn";
const char* const kSmartBombChargeSample = "Vehicle_SmartBombCharge";

namespace {

enum : int16_t {
    kDeactivated = 22, kFrozen = 29, kDropIn = 34, kDropOut = 35, kDoomed = 42, kPoo = 54, kEat = 62,
    kLoop = 53, kScriptAnimation = 104, kSideViewTurn = 112,
};
constexpr float kNoLimit = 1.0e9f;
constexpr float kPooDuration = 0.6f;
constexpr float kSmartBombFull = 2.0f;
constexpr float kSmartBombStep = 0.2f;
constexpr uint32_t kBeastKind = 1u << 30;

const SpecialControlServices& S() { return gSpecialControlServices; }
void Step(CharacterInstance* c, SpecialStep step) { SpecialControl_DefaultStep(c, step); }
bool Has(const CharacterInstance* c, const char* keyword) { return c->entry && CharText_HasFlag(c->entry, keyword); }
bool On(const char* extra) { return Extras_IsOn(extra) != 0; }
float Random01() { return float(Game_Random() & 0xFFFFu) / 65536.0f; }

void GameSound(int32_t id, const float* position, uint32_t mask) { GameSfx_Play(id, position, mask); }
void PlayNamed(const char* name, const float* position) { Sfx_PlayNamed(name, position); }
void PlayNamedVolume(const char* name, const float* position, float volume) { Sfx_PlayNamedVolume(name, position, volume); }

// A pad's rumble at a level for a time (0: the level alone); null: every player's pad.
void Rumble(CharacterInstance* c, float level, float time)
{
    if (!c) {
        GamePad_RumbleAllPlayers(level, time, 0);
        return;
    }
    RyPadRecord* pad = c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr;
    if (!pad || !Character_IsPlayerControlled(c))
        return;
    GamePad_RumbleStrength(pad, level);
    if (time > 0.0f)
        GamePad_RumbleSeconds(pad, time);
}

// Vertical speed: no lift while Deactivated, else the hover height.
void VerticalSpeed(CharacterInstance* c)
{
    const float lift = c->typeBlock.action.id == kDeactivated ? 0.0f : c->hoverHeight;
    Character_UpdateVerticalSpeed(c, nullptr, lift, 8.0f, nullptr);
}

void ScriptedAnimation(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kScriptAnimation && a.timer != kNoLimit) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f)
            Character_SetAction(&a, -1);
    }
}

void Destroyables(CharacterInstance* c) { Step(c, SpecialStep::Destroyables); }

void JumpStep(CharacterInstance* c, int32_t pressed, int32_t held, uint32_t mask)
{
    Character_UpdateJumpControl(c, pressed, held, mask, 0, 0, -1);
}

void Punch(CharacterInstance* c, const CharInputs& in)
{
    const float last = Character_IsPlayerControlled(c) ? 1.0f : 2.0f;
    SpecialControl_Punch(c, in.attackPressed, last);
}

int16_t AngleDiff(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)); }

// The character's bolt (the spell rules' choice without a target) fires while held when
// its first flag word has the sign bit or its second 0x400.
bool HoldToFire(CharacterInstance* c)
{
    const int32_t id = Spell_ChooseForNonPlayer(c);
    const BoltType* type = id >= 0 ? BoltType_Get(id) : nullptr;
    return type && ((type->flags & 0x80000000u) || (type->flags2 & 0x400u));
}

} // namespace

void CharControl_Simple(CharacterInstance* c)
{
    if (!c)
        return;
    Step(c, SpecialStep::PathControl);
    if (c->followPlayers)
        return;
    VerticalSpeed(c);
    Step(c, SpecialStep::Housekeeping);
    Step(c, SpecialStep::Interaction);
    Step(c, SpecialStep::MagicTargets);
    Step(c, SpecialStep::Climbing);
    Step(c, SpecialStep::Tubes);
    CharAction_DisabledUpdate(c);
    Step(c, SpecialStep::Frozen);
    Step(c, SpecialStep::Ledges);
    // Only the jump handling that needs no input.
    JumpStep(c, 0, 0, 128);
    // Coming to rest starts nothing: no idle-start routine is given.
    Destroyables(c);
    Step(c, SpecialStep::TempChangeTimer);
    // The game's optional control hook (which would see only the two presses) is installed by nothing.
}

void CharControl_Cannon(CharacterInstance* c)
{
    if (!c)
        return;
    const GamePadState* pad = c->typeBlock.control;
    const CharInputs in = CharControl_ReadInputs(pad);
    VerticalSpeed(c);
    CharAction_DisabledUpdate(c);
    Step(c, SpecialStep::Frozen);
    if ((c->driveBits & kDriveFiring) && S().fireStep) {
        if (HoldToFire(c))
            S().fireStep(c, in.attackPressed || in.actionPressed, in.attackHeld || in.actionHeld, 0.2f, 0.2f);
        else
            S().fireStep(c, in.attackPressed, 0, 0.4f, 0.4f);
    }
    Step(c, SpecialStep::Chatter);
    // 910 units a second is five degrees: slower aiming is silent.
    if (pad && pad->stickMagnitude > 0.0f) {
        const float turned = std::fabs(float(AngleDiff(c->targetYaw, c->yaw)));
        if (turned > 910.0f * Game_FrameTime)
            PlayNamed(kCannonTurnSample, c->centre);
    }
}

namespace {

void VehicleVerticalSpeed(CharacterInstance* c)
{
    if (Character_IsMovementLocked(c))
        return;
    CharActionBlock& a = c->typeBlock.action;
    // A sinking vehicle (the sink bit, riding nothing) would get no lift; no type is marked to sink.
    if (c->hoverHeight > 0.0f) {
        const float lift = Vehicle_TwoPlayerLift(c, nullptr);
        if (a.id == kDeactivated)
            Character_UpdateVerticalSpeed(c, nullptr, 0.0f, 8.0f, nullptr);
        else
            Character_UpdateVerticalSpeed(c, nullptr, lift, lift != 0.0f ? 10.0f : 8.0f, nullptr);
    } else {
        Character_UpdateVerticalSpeed(c, nullptr, 0.0f, 8.0f, nullptr);
    }
    // A vehicle whose data caps its climb would rise no more than 0.75 above the ground; no type's data is marked
    // so.
}

// The current action's velocity handler, when it wants its velocity to stand.
void ActionVelocity(CharacterInstance* c, GamePadState* pad)
{
    const ActionType* type = ActionType_Get(c->typeBlock.action.id);
    if (!type->handler || (type->flags2 & 0x800u))
        return;
    float rates[3] = {};
    const float stick = pad ? pad->stickMagnitude : 0.0f;
    if (!(type->handler(c, c->controlYaw, pad, stick, rates) & kActionHandled))
        return;
    c->velocity[0] = Math_LerpFrameScaled(c->velocity[0], c->desiredVelocity[0], rates[0]);
    c->velocity[2] = Math_LerpFrameScaled(c->velocity[2], c->desiredVelocity[2], rates[2]);
}

void SmartBomb(CharacterInstance* c, const CharInputs& in, bool player)
{
    // The smart bomb is for the vehicle types of the game's collection table.
    const bool armed = On("CHEAT_VEHICLESMARTBOMB") && player && IdTable28_Find(c->typeId) >= 0;
    float& t = c->smartBombTime;
    if (!armed) {
        t = 0.0f;
        return;
    }
    const float before = t;
    if (t == 0.0f) {
        if (in.actionPressed)
            t += Game_FrameTime;
    } else if (t > 0.0f && in.actionHeld) {
        t += Game_FrameTime;
    }
    // Letting go keeps the charge as it is.
    if (t == before || t <= 0.0f)
        return;
    if (t >= kSmartBombFull) {
        t = 0.0f;
        // One of the game's blast ring, grown over a second.
        Blast_Add(c->centre, 7.5f * gSmartBombBlastScale, 1.0f, nullptr, -1, 16417u, -1);
        Rumble(nullptr, 1.0f, 0.1f);
        SpecialControl_CameraJolt(c, (Game_Random() & 1u) ? 1.5f : -1.5f);
        SpecialControl_CameraShake(c, 2.0f, 1.0f, 1.0f);
        GameSound(137, nullptr, 0);
        return;
    }
    PlayNamedVolume(kSmartBombChargeSample, nullptr, t * 1.5f);
    if (std::floor(t / kSmartBombStep) != std::floor(before / kSmartBombStep))
        Rumble(c, 2.0f, 0.0f);
}

} // namespace

void CharControl_Vehicle(CharacterInstance* c)
{
    if (!c)
        return;
    GamePadState* pad = c->typeBlock.control;
    if (GamePadState* op = CharControl_OperatorPad(c))
        pad = op;
    const CharInputs in = CharControl_ReadInputs(pad);
    Step(c, SpecialStep::PathControl);
    if (c->followPlayers)
        return;
    Character_UpdateItemUse(c, in.attackPressed, in.actionPressed, 0);
    // A vehicle carried and not yet let go would stop here; no vehicle is ever marked carried.

    VehicleVerticalSpeed(c);
    ScriptedAnimation(c);
    CharAction_DisabledUpdate(c);
    Step(c, SpecialStep::SpecialMoves);
    ActionVelocity(c, pad);

    const bool vehicleArea = SpecialControl_InVehicleArea();
    if (!Has(c, "has_no_turn") && (c->hoverHeight >= 0.0f || vehicleArea)) {
        Vehicle_StuntUpdate(c, in.jumpPressed, in.jumpHeld, pad, 1);
        Character_PathTurnUpdate(c, 0, pad);
        Character_Disorientate(c, nullptr, 225.0f);
    }
    Step(c, SpecialStep::Recoil);

    const bool player = Character_IsPlayerControlled(c) != 0;
    if (c->entry && (c->entry->kindFlags & (1u << 28)) && !Has(c, "no_shoot")) {
        const CharacterInstance* rider = c->typeBlock.controller;
        const bool mayShoot = !Has(c, "use_pilot_skill") || !rider || (rider->entry && CharText_HasFlag(rider->entry, "pilot_skill_shoot"));
        if (mayShoot) {
            // No type record keeps an alternate-fire bit: every vehicle takes the fire step.
            if (S().fireStep)
                S().fireStep(c, in.attackPressed, in.attackHeld, gGameVariant == 1 ? 1.0f : 0.2f, 0.1f);
        }
    }

    if (vehicleArea && player && (c->powerUpTimer > 0.0f || On("CHEAT_TRACTORBEAM")))
        Character_TractorBeamUpdate(c);

    Step(c, SpecialStep::Housekeeping);
    Step(c, SpecialStep::SideViewTurn);
    Step(c, SpecialStep::Tubes);
    // The action prompt shows nothing: no action-prompt routine is given.

    SmartBomb(c, in, player);

    Step(c, SpecialStep::Interaction);
    Step(c, SpecialStep::Frozen);
    Punch(c, in);
    Step(c, SpecialStep::Chatter);

    // The engine: idle while deactivated, the throttle's share of the run
    // speed for a player, the speed a computer driver reports for the others.
    // No type keeps the bit that would take the body's own speed instead.
    {
        const CharacterParams* p = c->entry ? c->entry->params : nullptr;
        const float run = p ? p->runSpeed : 0.0f;
        float engine = 0.0f;
        if (c->typeBlock.action.id != kDeactivated)
            engine = player ? std::fabs(c->throttle) : run > 0.0f ? c->pushSpeed / run : 0.0f;
        // Starting from silence counts as starting off.
        Character_PlayMoveLoop(c, c->moveIntensity <= 0.0f && engine > 0.0f ? 0 : 1, engine);
    }

    if (!Character_TestStateBit20(c) && player && (On("CHEAT_BEEPBEEP") || Has(c, "can_always_beepbeep")) &&
        (in.actionPressed || (in.attackPressed && !vehicleArea))) {
        // Only the vehicle's own player hears it.
        const int32_t slot = c->playerIndex;
        SpecialControl_Horn(c, slot == 0 ? 1u : slot == 1 ? 2u : 0u);
    }

    if (!player && Has(c, "can_take_over") && Has(c, "has_grapple"))
        Step(c, SpecialStep::Grapple);
    Destroyables(c);
    Vehicle_SyncPhysicsPose(c);
}

void CharControl_RailRider(CharacterInstance* c)
{
    if (!c)
        return;
    MinecartTable* rails = gCurrentWorld ? gCurrentWorld->cartTable : nullptr;
    if (!rails) {
        CharControl_Vehicle(c);
        return;
    }
    const int32_t index = Minecart_FindByCharacter(rails, c);
    MinecartRecord* rail = index >= 0 ? &rails->records[index] : nullptr;
    Step(c, SpecialStep::HintGizmos);
    Step(c, SpecialStep::PathControl);
    if (c->followPlayers)
        return;
    const bool derailed = rail && (rail->flags & kMinecartAirborne);
    if (!rail || derailed) {
        Character_UpdateVerticalSpeed(c, nullptr, 0.0f, 8.0f, nullptr);
        CharActionBlock& a = c->typeBlock.action;
        if (derailed) {
            if (a.id != kDoomed) {
                Character_SetAction(&a, kDoomed);
                a.subState = 1;
                a.timer = 2.0f;
            } else {
                a.timer -= Game_FrameTime;
                if (a.timer < 0.0f) {
                    Character_TakeHit(nullptr, c, 1, 0, 0); // a derailed cart's hit has no attacker
                    rail->flags &= ~kMinecartAirborne;
                }
            }
        }
    }
    CharLights_Update(c);
    if (c == PlayerSlots[0])
        Step(c, SpecialStep::TypeSound);
}

namespace {

void PooPoint(CharacterInstance* c, float* out)
{
    // The type's poo locator, when its model has it.
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    const int32_t locator = p ? p->namedLocators[kNamedLocatorPoo] : 255;
    if (locator != 255 && Character_HasLocator(c, locator)) {
        std::memcpy(out, &c->typeBlock.locators[locator][12], 3 * sizeof(float));
        return;
    }
    const float yaw = float(c->yaw) * (6.2831855f / 65536.0f);
    out[0] = c->centre[0] - std::sin(yaw) * c->scaledRadius;
    out[1] = c->centre[1];
    out[2] = c->centre[2] - std::cos(yaw) * c->scaledRadius;
}

void Poo(CharacterInstance* c, const CharInputs& in)
{
    const bool money = On("CHEAT_POOMONEY");
    // The level's poo part type is not given, so with the poo extra on the step is skipped.
    if (On("CHEAT_POO"))
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (a.id != kPoo) {
        if (Character_IsPlayerControlled(c) && c->onGround && a.id == -1 && Has(c, "can_poo") && in.actionPressed &&
            money) {
            Character_SetAction(&a, kPoo);
            a.timer = 0.0f;
            a.value = kPooDuration;
            a.animation = -1; // the level's poo animation is not given
        }
        return;
    }
    const float before = a.timer;
    a.timer += Game_FrameTime;
    const float half = 0.5f * a.value;
    if (before < half && a.timer >= half) {
        float at[3];
        PooPoint(c, at);
        PlayNamed("Kubo_Poo", at);
        const float yaw = float(c->yaw) * (6.2831855f / 65536.0f);
        const float r1 = Random01(), r2 = Random01(), r3 = Random01();
        float dir[3] = {r1 - 0.5f - std::sin(yaw), r2 - 0.5f, r3 - 0.5f - std::cos(yaw)};
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (len > 0.0f)
            for (float& d : dir)
                d /= len;
        if (money) {
            const float r = Random01();
            const uint64_t value = r < 0.2f ? 1000u : r < 0.8f ? 100u : 10u;
            // The studs fall to the beast's ground, credited to its player.
            Pickups_SpawnValue(value, 0, 0, at, dir, c->playerIndex, 1.0f, c->groundHeight, nullptr, 1, 0);
        }
    }
    if (a.timer >= a.value)
        Character_SetAction(&a, -1);
}

} // namespace

void CharControl_Beast(CharacterInstance* c)
{
    if (!c)
        return;
    const GamePadState* pad = c->typeBlock.control;
    const CharInputs in = CharControl_ReadInputs(pad);
    Step(c, SpecialStep::PathControl);
    if (c->followPlayers)
        return;
    ScriptedAnimation(c);
    Character_UpdateVerticalSpeed(c, nullptr, 0.0f, 8.0f, nullptr);
    Step(c, SpecialStep::HitAndDrop);
    Step(c, SpecialStep::Housekeeping);
    Step(c, SpecialStep::SuperCounters);
    Step(c, SpecialStep::Interaction);
    Step(c, SpecialStep::MagicTargets);
    if (!(c->takeOverByte & 0x1u)) {
        // The take-over's exit button: jump with "takeover_jumptoexit", else the switch button.
        const bool onJump = gGameConfig.takeOverJumpToExit != 0;
        TakeOver_UpdateBuck(c, onJump ? in.jumpPressed : in.switchPressed);
    }
    CharAction_DisabledUpdate(c);
    Step(c, SpecialStep::SpecialMoves);
    Step(c, SpecialStep::Frozen);
    // Coming to rest starts nothing: no idle-start routine is given.
    Step(c, SpecialStep::EatStep);
    Punch(c, in);
    Poo(c, in);
    Step(c, SpecialStep::Chatter);
    // The beast moves silently: no creature sound is given.
    Step(c, SpecialStep::ItemThrow);
    Step(c, SpecialStep::DigSpots);
    JumpStep(c, in.jumpPressed, in.jumpHeld, Has(c, "no_jump") ? 128u : 0u);
    Destroyables(c);
}

void SpecialControl_DefaultStep(CharacterInstance* c, SpecialStep step)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    switch (step) {
    case SpecialStep::MagicTargets:
        MagicCharacter_Step(gCurrentWorld, c, false, false);
        break;
    case SpecialStep::Climbing:
        Character_UpdateClimb(c);
        break;
    case SpecialStep::Frozen:
        Character_UpdateFrozen(c, Game_FrameTime);
        break;
    case SpecialStep::Ledges:
        LedgeCharacter_Step(gCurrentWorld, c, 0, Game_FrameTime);
        break;
    case SpecialStep::TempChangeTimer:
        Character_UpdateTempChange(c);
        break;
    case SpecialStep::HintGizmos:
        GizmoHint_CharacterUpdate(gCurrentWorld, c);
        break;
    case SpecialStep::HitAndDrop:
        CharAction_HitStep(c);
        break;
    case SpecialStep::EatStep:
        // The Eat timer runs only in Eat: it ends whatever action it is given.
        if (a.id == kEat)
            Character_UpdateEat(c);
        break;
    case SpecialStep::SpecialMoves:
        SpecialMove_UpdateVictim(c);
        SpecialMove_UpdateAttacker(c, 0);
        break;
    case SpecialStep::SideViewTurn:
        if (a.id == kSideViewTurn) {
            a.timer -= Game_FrameTime;
            if (a.timer <= 0.0f)
                Character_SetAction(&a, -1);
        }
        break;
    case SpecialStep::Grapple:
        Character_GrappleStep(gCurrentWorld, c, 0, false, Game_FrameTime);
        break;
    case SpecialStep::VehicleLights:
        CharLights_Update(c);
        break;
    case SpecialStep::PhysicsPose:
        Vehicle_SyncPhysicsPose(c);
        break;
    // Steps the game has no routine of its own for yet.
    case SpecialStep::PathControl: case SpecialStep::Housekeeping: case SpecialStep::Interaction:
    case SpecialStep::Tubes: case SpecialStep::Destroyables: case SpecialStep::Chatter:
    case SpecialStep::ItemThrow:
        Character_UpdateThrowAiming(gCurrentWorld, c);
        break;
    case SpecialStep::TypeSound: case SpecialStep::SuperCounters:
    case SpecialStep::DigSpots: case SpecialStep::Recoil: case SpecialStep::AlternateFire:
        break;
    }
}

// The horn is the type's "sfx_beepbeep" sample, at the centre.
void SpecialControl_Horn(CharacterInstance* c, uint32_t playerMask)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    if (p && p->sounds && p->sounds[kCharSoundHorn] != 0xFFFF)
        GameSfx_PlaySoundDefault(p->sounds[kCharSoundHorn], c->centre, playerMask);
}

int32_t SpecialControl_InVehicleArea() { return gVehicleAreaFlag != 0 ? 1 : 0; }

void SpecialControl_Punch(CharacterInstance* c, int32_t attackPressed, float last)
{
    CharAction_PunchUpdate(c, attackPressed, 0, 0, 1, 0, last);
}

void SpecialControl_CameraJolt(CharacterInstance* c, float jolt)
{
    GameCam_Jolt(GameCam_ForCharacter(c), jolt, 0, nullptr);
}

void SpecialControl_CameraShake(CharacterInstance* c, float strength, float time, float speed)
{
    GameCam_SetShake(GameCam_ForCharacter(c), strength, time, speed, 1);
}

CharControlRoutine CharControl_RoutineForType(int32_t typeIndex)
{
    if (typeIndex < 0 || typeIndex >= gCharListCount)
        return nullptr;
    const CharListEntry& e = gCharList[typeIndex];
    const CharacterParams* p = e.params;
    if (gMinecartRiderType >= 0 && typeIndex == gMinecartRiderType)
        return CharControl_RailRider;
    if (p && (p->traits & kTypeCannon))
        return CharControl_Cannon;
    if (p && (p->traits & kTypeVehicle))
        return CharControl_Vehicle;
    if (e.kindFlags & kBeastKind)
        return CharControl_Beast;
    if (p && p->variant == 1)
        return CharControl_Simple;
    return nullptr;
}
