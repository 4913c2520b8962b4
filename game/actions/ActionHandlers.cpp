/*
 * Sets the ground velocity a character wants while a small action runs. ActionHandlers_Install
 * puts the functions into the action-type rows, and from there one is called through its row with
 * the character, whose yaw, animation and action block it reads. The results go to the X and Z of
 * desiredVelocity; the height part is left alone. Three ways are used: standing still, the
 * animation's recorded speeds turned to the character's yaw, or a set speed along or against that
 * yaw.
 */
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

float gComboLungeSpeed = 0.0f;

namespace {

// Several of these numbers also stand in ActionIds.h under other names, such as 5, 18 and 32, and
// the two must agree.
enum : int16_t {
    kLandJump = 1, kLandJump2 = 2, kLandFlip = 3, kLandComboJump = 4, kCombo = 5, kMagic = 8, kComboRotate = 9,
    kShoot = 10, kLandLunge = 12, kLandSlam = 13, kSwipe = 15, kMagicThrow = 17, kHoverUp = 18, kRocket = 19,
    kTakeHit = 20, kZap = 21, kDeactivated = 22, kLandSpecial = 24, kMagicPush = 26, kMagicDeflect = 28,
    kBigJump = 30, kRecoil = 32, kLandCombatRoll = 40, kZipDown = 52, kGetIn = 59,
    kActivate = 64, kGrappleCatch = 99, kPhysicsDeflect = 149, kVehicleJump = 150, kVehicleLand = 151,
    kVehicleFall = 152, kWebbed = 154,
};

void StopXZ(CharacterInstance* c) { c->desiredVelocity[0] = c->desiredVelocity[2] = 0.0f; }

// Turns a sideways x and a forward z into world axes by targetYaw. At 0x4000, where the sine is 1
// and the cosine 0, x 1 and z 3 become world X 3 and Z -1.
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
    // With a lunge of 3, a straight z of 2 becomes 3 and a z of 4 stays. A sideways speed leaves
    // the recorded pair as it is.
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
    // Bit 0x10 of the action's row chooses between moving at the animation's speeds and standing
    // still, so one handler serves both kinds of row.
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
        // The other handlers change only the desired velocity; here the present one is cleared
        // too, so no leftover motion carries on.
        c->velocity[0] = c->velocity[2] = 0.0f;
        return 0;
    }
    return AnimSpeed(c, gComboLungeSpeed);
}

uint32_t CharAction_SwipeVelocity(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    float x = 0.0f, z = 0.0f;
    // The recorded speeds are used only when the lookup finds them; otherwise the swipe runs
    // forward at the character's run speed.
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
    // Ids start at -1, so the pointer is moved on by one row: table[0] is the second row, and id
    // -1 would be the first.
    ActionType* table = const_cast<ActionType*>(ActionTypes_GameTable()) + 1;
    // Only empty rows are filled, so a handler already in the table stays and a second call
    // changes nothing.
    for (const Row& r : rows)
        if (!table[r.id].handler)
            table[r.id].handler = r.handler;
    // A caught grapple is busy once it holds on.
    table[kGrappleCatch].flags |= kActionBusyWhileHeld;
}
