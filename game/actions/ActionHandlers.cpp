#include "game/actions/ActionHandlers.h"
#include "game/characters/Players.h"
#include "game/characters/AnimationIds.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/characters/Water.h"

#include <cmath>
#include <cstdlib>

int32_t gPathTurningEnabled = 1;
float gComboLungeSpeed = 0.0f;

namespace {

enum : int16_t {
    kLandJump = 1, kLandJump2 = 2, kLandFlip = 3, kLandComboJump = 4, kCombo = 5, kMagic = 8, kComboRotate = 9,
    kShoot = 10, kLandLunge = 12, kLandSlam = 13, kSwipe = 15, kMagicThrow = 17, kHoverUp = 18, kRocket = 19,
    kTakeHit = 20, kZap = 21, kDeactivated = 22, kLandSpecial = 24, kMagicPush = 26, kMagicDeflect = 28,
    kBigJump = 30, kRecoil = 32, kLandCombatRoll = 40, kTurn = 41, kZipDown = 52, kLoop = 53, kBarrelRoll = 57,
    kGetIn = 59,
    kActivate = 64, kFloat = 72, kGrappleCatch = 99, kPhysicsDeflect = 149, kVehicleJump = 150, kVehicleLand = 151,
    kVehicleFall = 152, kWebbed = 154,
};
constexpr float kNone = 2000000.0f;
constexpr float kTurnTime = 1.0f;
constexpr float kLoopTime = 1.5f;
constexpr float kBarrelRollTime = 0.75f;
constexpr int32_t kTurnSound = 195;

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

void StopXZ(CharacterInstance* c) { c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f; }

void Turned(CharacterInstance* c, float x, float z)
{
    const float s = Angle_Sin16(c->targetYaw), k = Angle_Cos16(c->targetYaw);
    c->desiredVelocity[0] = x * k + z * s;
    c->desiredVelocity[2] = z * k - x * s;
}

uint32_t AnimSpeed(CharacterInstance* c, float lunge)
{
    float x = 0.0f, z = 0.0f;
    Character_AnimSpeeds(c, c->animation.current, &x, &z);
    if (lunge > 0.0f && x == 0.0f && z < lunge)
        z = lunge;
    Turned(c, x, z);
    return 1;
}

} // namespace

uint32_t ActionHandler_Stop(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    StopXZ(c);
    return 1;
}

uint32_t ActionHandler_CombatRoll(CharacterInstance* c, uint16_t yaw, GamePadState* pad, float amount, float* rates)
{
    if (Character_ModelHasAnim(c, kAnimCombatRollFire))
        return 0;
    return ActionHandler_Stop(c, yaw, pad, amount, rates);
}

uint32_t ActionHandler_AnimSpeed(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    return AnimSpeed(c, 0.0f);
}

uint32_t ActionHandler_Landing(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (ActionType_Get(c->typeBlock.action.id)->flags & 0x10u)
        return AnimSpeed(c, 0.0f);
    StopXZ(c);
    return 1;
}

uint32_t ActionHandler_Combo(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (c->typeBlock.action.flags & 0x1Cu) {
        // Between hits the character stands dead still.
        StopXZ(c);
        c->velocity[0] = c->velocity[2] = 0.0f;
        return 0;
    }
    return AnimSpeed(c, gComboLungeSpeed);
}

uint32_t CharAction_SwipeVelocity(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    float x = 0.0f, z = 0.0f;
    if (c->typeBlock.action.animation == kAnimWeaponBack && Character_AnimSpeeds(c, kAnimWeaponBack, &x, &z)) {
        Turned(c, x, z);
        return 1;
    }
    const float run = Character_RunSpeed(c);
    c->desiredVelocity[0] = Angle_Sin16(c->targetYaw) * run;
    c->desiredVelocity[2] = Angle_Cos16(c->targetYaw) * run;
    return 1;
}

uint32_t CharAction_RecoilVelocity(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    const float speed = c->typeBlock.action.speed;
    c->desiredVelocity[0] = -Angle_Sin16(c->targetYaw) * speed;
    c->desiredVelocity[2] = -Angle_Cos16(c->targetYaw) * speed;
    return 1;
}

void ActionHandlers_Install()
{
    struct Row {
        int16_t id;
        ActionHandler handler;
    };
    static const Row rows[] = {
        {kDeactivated, ActionHandler_Stop}, {kBigJump, ActionHandler_Stop}, {kZipDown, ActionHandler_Stop},
        {kGetIn, ActionHandler_Stop}, {kActivate, ActionHandler_Stop}, {kLandCombatRoll, ActionHandler_CombatRoll},
        {kTakeHit, ActionHandler_AnimSpeed}, {kCombo, ActionHandler_Combo}, {kSwipe, CharAction_SwipeVelocity},
        {kRecoil, CharAction_RecoilVelocity},
        {kLandJump, ActionHandler_Landing}, {kLandJump2, ActionHandler_Landing}, {kLandFlip, ActionHandler_Landing},
        {kLandComboJump, ActionHandler_Landing}, {kMagic, ActionHandler_Landing}, {kComboRotate, ActionHandler_Landing},
        {kShoot, ActionHandler_Landing}, {kLandLunge, ActionHandler_Landing}, {kLandSlam, ActionHandler_Landing},
        {kMagicThrow, ActionHandler_Landing}, {kHoverUp, ActionHandler_Landing}, {kRocket, ActionHandler_Landing},
        {kZap, ActionHandler_Landing}, {kLandSpecial, ActionHandler_Landing}, {kMagicPush, ActionHandler_Landing},
        {kMagicDeflect, ActionHandler_Landing}, {kPhysicsDeflect, ActionHandler_Landing},
        {kVehicleJump, ActionHandler_Landing}, {kVehicleLand, ActionHandler_Landing},
        {kVehicleFall, ActionHandler_Landing}, {kWebbed, ActionHandler_Landing},
    };
    ActionType* table = const_cast<ActionType*>(ActionTypes_GameTable()) + 1;
    for (const Row& r : rows)
        if (!table[r.id].handler)
            table[r.id].handler = r.handler;
    // A caught grapple is busy once it holds on.
    table[kGrappleCatch].flags |= kActionBusyWhileHeld;
}

int32_t Character_IsBusyAction(const CharacterInstance* c)
{
    if (!c)
        return 0;
    const uint32_t flags = ActionType_Get(c->typeBlock.action.id)->flags;
    if (flags & kActionBusy)
        return 1;
    return (flags & kActionBusyWhileHeld) && (c->typeBlock.action.subState & 0x2u) ? 1 : 0;
}

namespace {

void StartTurn(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kTurn);
    a.animation = c->animation.next;
    a.timer = a.remaining = a.value = kTurnTime;
    GameSfx_Play(kTurnSound, c->centre, 0);
    if (Character_IsPlayerControlled(c))
        Character_RumbleHit(c);
}

// The character moves along a two-way path section.
bool TwoWay(const CharacterInstance* c) { return c->pathMode != 0; }

} // namespace

void Character_PathTurnUpdate(CharacterInstance* c, int32_t request, GamePadState* pad)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kTurn) {
        const float half = a.value * 0.5f, quarter = half * 0.5f;
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f) {
            if (Character_PathTest(c, nullptr, nullptr)) {
                a.timer = Game_FrameTime; // on until it leaves the path
            } else {
                Character_SetAction(&a, -1);
                c->facingYaw = c->yaw = static_cast<uint16_t>(c->facingYaw + 0x8000);
                if (!Character_YawLocked(c))
                    c->targetYaw = c->facingYaw;
                return;
            }
        }
        if (c->hoverHeight > 0.0f && quarter > 0.0f) {
            if (a.timer >= half + quarter)
                c->leanPitch = static_cast<uint16_t>((1.0f - (a.timer - (half + quarter)) / quarter) * 16384.0f);
            else if (a.timer >= half)
                c->leanPitch = static_cast<uint16_t>(
                    Angle_SinQuarter(1.0f - (a.timer - half) / quarter) * 20024.0f + 16384.0f);
        }
        return;
    }
    if (a.id != -1 && !(a.id == kFloat && a.subState == 0))
        return;
    const bool floating = a.id == kFloat;
    // Freshly aligned with a path: a Turn at once, a float by its own turn.
    if (c->actionMarks & kMarkPathYawSet) {
        if (floating)
            Character_FloatBeginReturn(c);
        else
            StartTurn(c);
        return;
    }
    if (request && a.id == -1) {
        StartTurn(c);
        return;
    }
    if (!Character_IsPlayerControlled(c) || !pad || pad->stickMagnitude <= 0.0f)
        return;
    const bool pulledBack = std::abs(Angle_Diff16(c->yaw, c->controlYaw)) >= kPathTurnAngle;
    bool turn = pulledBack;
    if (!turn && TwoWay(c) && c->turnDelay <= 0.0f) {
        // Along a two-way path the stick need only point back along it.
        const uint16_t path = CharAction_SideViewYaw(c);
        const bool along = std::abs(Angle_Diff16(path, c->targetYaw)) <= 0x4000;
        const int32_t off = std::abs(Angle_Diff16(path, c->controlYaw));
        turn = along ? off >= 0x6001 : off <= 0x1FFF;
    }
    if (turn && gPathTurningEnabled) {
        if (floating)
            Character_FloatBeginReturn(c);
        else
            StartTurn(c);
    }
}

namespace {

// The type's low, falling hop.
bool ShortHop(const CharacterInstance* c) { return Character_TypeMoves(c, kMoveShortHop); }

uint8_t StuntHeight(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    return p ? p->loopHeight : 0;
}

void StartStunt(CharacterInstance* c, int16_t action, float time, uint8_t phase)
{
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, action);
    a.animation = c->animation.next;
    a.timer = a.remaining = a.value = time;
    a.subState = phase;
    if (action == kLoop && Game_Random() > 0x7FFFu)
        a.flags |= 0x200u; // the loop's direction
    Stunt_Started(c, action);
}

bool Turning(const CharActionBlock& a) { return a.id == kTurn || (a.id == kFloat && a.subState == 2); }

} // namespace

CharacterInstance* Stunt_OtherPlayer(const CharacterInstance* c)
{
    return c == PlayerFocus1 ? PlayerFocus2 : c == PlayerFocus2 ? PlayerFocus1 : nullptr;
}

void Stunt_Started(CharacterInstance* c, int32_t action)
{
    if (c && action == kLoop)
        GameSfx_Play(kStuntLoopSound, c->centre, 0);
}

void Vehicle_StuntUpdate(CharacterInstance* c, int32_t request, int32_t, GamePadState* pad, int32_t allowTurn)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == kBarrelRoll) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f)
            Character_SetAction(&a, -1);
        return;
    }
    if (a.id == kLoop) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f) {
            Character_SetAction(&a, -1);
            c->leanPitch = 0;
            c->turnDelay = 0.3f;
            return;
        }
        // A full pitch circle over the loop.
        const float p = a.value > 0.0f ? 1.0f - a.timer / a.value : 1.0f;
        const float wave = (Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(p * 32768.0f) + 0x4000)) + 1.0f) * 0.5f;
        const uint16_t pitch = static_cast<uint16_t>(static_cast<int32_t>((1.0f - wave) * 65536.0f) & 0xFFFF);
        if (ShortHop(c) && a.value - a.timer < 0.1f)
            c->leanPitch = static_cast<uint16_t>(Angle_LerpFrameScaled(c->leanPitch, pitch, 15.0f));
        else
            c->leanPitch = pitch;
        return;
    }
    if (a.id != -1 || StuntHeight(c) == 0)
        return;
    const bool twoWay = TwoWay(c);
    CharacterInstance* other = Stunt_OtherPlayer(c);
    if (other == c)
        other = nullptr;
    // Joining the other player's loop, facing the same way along the path.
    if (allowTurn && twoWay && other && TwoWay(other)) {
        const CharActionBlock& o = other->typeBlock.action;
        if (o.id == kLoop && o.timer > 0.3f && o.timer < o.value - 0.2f &&
            std::abs(Angle_Diff16(c->yaw, other->yaw)) < 0x4000) {
            StartStunt(c, kLoop, kLoopTime, 0);
            return;
        }
    }
    if (c->turnDelay > 0.0f)
        return;
    int16_t choice = kLoop;
    uint8_t phase = 0;
    if (pad && pad->stickMagnitude > 0.0f) { // no lock-on reference is given: a stunt follows the stick
        const int32_t d = Angle_Diff16(c->yaw, c->controlYaw);
        if (d >= -0x5FFF && d <= -0x71D)
            choice = kBarrelRoll, phase = 1;
        else if (d >= 0x71D && d <= 0x5FFF)
            choice = kBarrelRoll, phase = 0;
        else if (std::abs(d) < 0x4000)
            choice = kLoop;
        else
            choice = kTurn;
    }
    if ((choice == kLoop || choice == kTurn) && !allowTurn)
        return;
    if (!request)
        return;
    if (twoWay && other) {
        const CharActionBlock& o = other->typeBlock.action;
        const bool stunting = o.id == kLoop || o.id == kBarrelRoll;
        if (choice == kTurn && (Turning(o) || stunting))
            return;
        if (choice == kBarrelRoll && (o.id == kTurn || o.id == kLoop))
            return;
        if (choice == kLoop && (o.id == kTurn || stunting))
            return;
    }
    if (choice == kTurn)
        StartTurn(c);
    else if (choice == kBarrelRoll)
        StartStunt(c, kBarrelRoll, kBarrelRollTime, phase);
    else
        StartStunt(c, kLoop, kLoopTime, 0);
}

float Vehicle_StuntHeight(const CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    if ((a.id != kTurn && a.id != kLoop) || a.value <= 0.0f)
        return 0.0f;
    const float h = StuntHeight(c);
    const float p = 1.0f - a.timer / a.value;
    if (a.id == kTurn && ShortHop(c))
        return h * Angle_CosQuarter(p) / 2.0f;
    const float wave = 1.0f - Angle_CosQuarter(4.0f * p);
    return a.id == kTurn ? h * wave / 4.0f : h * wave / 2.0f;
}

float Vehicle_HoverHeight(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    const bool vehicle = (c->entry && (c->entry->kindFlags & 0x2000u)) || (p && (p->traits & kTypeVehicle));
    if (!vehicle) // no level flag forbids hovering: every vehicle hovers
        return kNone;
    const float extra = Vehicle_StuntHeight(c);
    if (c->terrain == 7 || c->terrain == 16)
        return c->terrainHeight + extra;
    if (c->groundHeight == kNone)
        return kNone;
    const float base = c->terrainHeight == kNone ? c->groundHeight : std::fmax(c->groundHeight, c->terrainHeight);
    return base + c->hoverHeight + extra;
}
