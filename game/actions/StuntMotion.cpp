/*
 * Eases a stunt's progress along a sine and turns a character on the spot. In the turn, the stick
 * or the heading kept from it sets a goal, facingYaw steps to that goal at a fixed rate, and yaw
 * blends after facingYaw.
 */
#include "game/actions/StuntMotion.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/CharFacing.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/TubeCharacter.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t gStuntRenderWord = 0;
uint16_t gStuntRenderAngle = 0;
int32_t gSonarSteering = 1;

namespace {

enum : int16_t { kTurn = 41, kDoomed = 42, kLoop = 53, kBarrelRoll = 57, kFloat = 72 };

// Goes through a signed type because converting a negative float straight to unsigned is
// undefined.
int32_t Units(float v) { return int32_t(v); }

} // namespace

// With 65536 units to a turn, x = 0.5 gives sin(32768) = 0 and so 0.5.
float Stunt_Ease(float x) { return (1.0f - Angle_Sin16(uint32_t(Units(16384.0f + 32768.0f * x)))) * 0.5f; }

uint32_t CharAction_TurnToStick(CharacterInstance* c, uint16_t, GamePadState* pad, float, float*)
{
    if (!c)
        return 1;
    CharActionBlock& a = c->typeBlock.action;
    // The stick's last heading stays in the action's first stored angle, so a
    // released stick still finishes the turn (byte 4 marks it as set).
    const bool locked = Character_YawLocked(c);
    if (!a.bytes[4]) {
        a.angles[0] = c->targetYaw;
        a.bytes[4] = 1;
    }
    if (gSonarSteering && !Extras_IsOn("CHEAT_AREA_EFFECT") && pad && pad->stickMagnitude > 0.0f && !locked) {
        c->targetYaw = Character_GetControlYaw(c, pad);
        a.angles[0] = c->targetYaw;
    }
    // Unlocked, targetYaw can't serve as the goal, as the end of each call sets it to the facing
    // reached so far.
    const uint16_t goal = locked ? c->targetYaw : a.angles[0];
    c->facingYaw = uint16_t(Angle_Approach16(c->facingYaw, goal, 32768, nullptr));
    c->yaw = uint16_t(Angle_LerpFrameScaled(c->yaw, c->facingYaw, 10.0f));
    // A locked character's targetYaw is its goal, so it must stay.
    if (!locked)
        c->targetYaw = c->facingYaw;
    return 1;
}
