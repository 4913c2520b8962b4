/*
 * Turns a player's controller or an AI target into a speed, direction and angle in the character's
 * pad record, then lets one mover act on that request. Bookkeeping runs first, because the change
 * flags compare the new request with the speed and angle it saved from the last frame. AI requests
 * are also rewritten as vehicle sticks. After the move, push spheres are applied, and drift,
 * speeds and centre point are refreshed from the result. While a pad-taking menu is open, the
 * first two players' requests go to the menu globals instead.
 */
#include "game/characters/CharacterLocomote.h"

#include "game/actions/CharAction.h"
#include "game/characters/Riders.h"
#include "game/characters/StuntTilt.h"
#include "game/vehicles/VehicleLocomote.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterBumps.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/actions/Minecarts.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/characters/PushSpheres.h"
#include "game/levels/LevelHelpers.h"
#include "game/transitions/ScreenFade.h"

#include <cmath>
#include <cstdlib>

float gMenuPadSpeed[2] = {};
uint16_t gMenuPadAngle[2] = {};

namespace {

// 65536 / (2 * pi): a full turn is 65536 units, so 0x4000 is a quarter turn and uint16_t
// arithmetic wraps by itself.
constexpr float kRadiansToAngle = 10430.378f;
constexpr float kStickCentre = 127.5f;
// Both bits are masked and compared with 0x200, so a character with both bits set, or neither,
// takes the AI path.
constexpr uint32_t kStatePlayerBits = 0x600;
constexpr uint32_t kStatePlayer = 0x200;

const CharacterParams* ParamsOf(const CharacterInstance* c)
{
    return c->entry ? c->entry->params : nullptr;
}

bool HasTrait(const CharacterInstance* c, uint32_t trait)
{
    // A character without an entry or params has no traits, and its speeds come out as 0 unless
    // overridden.
    const CharacterParams* p = ParamsOf(c);
    return p && (p->traits & trait);
}

bool MenuTakesPad(int32_t menu) { return menu == 18 || menu == 19 || menu == 20; }

int32_t CurrentMenu() { return Menu_GetCurrentId(); }

// The player slot (0 or 1) holding the character, or -1.
int32_t FirstTwoSlotsOf(const CharacterInstance* c)
{
    for (int32_t p = 0; p < 2; ++p)
        if (PlayerSlots[p] == c)
            return p;
    return -1;
}

void Stand(GamePadState* pad)
{
    // stickAngle is left alone, so a stopped character keeps its last heading.
    pad->stickMagnitude = 0.0f;
    pad->dirX = pad->dirZ = 0.0f;
    pad->inputKind = 1;
}

// Steering towards the AI target, scaled into the type's speeds.
void SteerAI(CharacterInstance* c, GamePadState* pad)
{
    if (c->ai.stopByte == 1) {
        Stand(pad);
        return;
    }
    const float dx = c->ai.aiTarget[0] - c->position[0];
    const float dz = c->ai.aiTarget[2] - c->position[2];
    float speed = 0.0f;
    // Standing exactly on the target would divide by zero below, so this case is handled apart
    // with speed 0.
    if (dx == 0.0f && dz == 0.0f) {
        pad->dirX = pad->dirZ = 0.0f;
        pad->stickAngle = 0;
    } else {
        const float d = std::sqrt(dx * dx + dz * dz);
        // Full speed until the last 0.1 units, then proportional: at 0.05 the factor is 0.5, so a
        // run speed of 3 gives 1.5.
        speed = std::fmin(1.0f, d / kAIArrivalDistance);
        // The AI stores its direction as (z, x), the other way round from the stick.
        pad->dirX = dz / d;
        pad->dirZ = dx / d;
        const uint16_t cameraYaw = gCharacterCameraYaw ? gCharacterCameraYaw(c) : 0;
        // The angle is stored relative to the camera, as a stick's would be; the cast wraps a
        // negative difference into 0 to 65535.
        pad->stickAngle = static_cast<uint16_t>(Angle_FromVector(dx, dz) - cameraYaw);
    }
    pad->inputKind = 1;
    speed *= Character_RunSpeed(c);
    // Cuts off the crawl at the end of an approach: with run 1.5 and tiptoe 2, a factor of 0.5
    // gives 0.75, below the limit of 1, so the character stops.
    if (speed < 0.5f * Character_TiptoeSpeed(c))
        speed = 0.0f;
    pad->stickMagnitude = speed;
    pad->mirror = 0;
}

// A vehicle driven by the AI steers towards the request: the sticks are the request's
// direction in the vehicle's own frame, and its speed is the limit to keep.
void FillVehicleSticks(const CharacterInstance* c, GamePadState* pad)
{
    // Set even for a standing request, so that the zero sticks and zero limit count as input too.
    pad->valid = 1;
    pad->aiSpeedLimit = pad->stickMagnitude;
    pad->stickX = pad->stickY = 0.0f;
    if (pad->stickMagnitude <= 0.0f)
        return;
    // The AI's direction is (z, x).
    const float x = pad->dirZ, z = pad->dirX;
    // Rotates the world direction by the yaw. Facing +x (yaw 0x4000, so s = 1 and k = 0), a target
    // along +x gives stickX 0 and stickY 1, straight ahead.
    const float yaw = c->yaw / kRadiansToAngle;
    const float s = std::sin(yaw), k = std::cos(yaw);
    pad->stickX = x * k - z * s;
    pad->stickY = x * s + z * k;
}

// The speed band of a request of length m.
float SpeedForMagnitude(const CharacterInstance* c, float m)
{
    // Bands are 0 to 0.2 nothing, to 0.5 tiptoe, to 0.8 walk, and from there run. Flag 0x40000
    // holds a full request down to a walk.
    if (m < 0.2f)
        return 0.0f;
    if (m < 0.5f)
        return HasTrait(c, kTypeNoTiptoe) ? Character_WalkSpeed(c) : Character_TiptoeSpeed(c);
    if (m >= 0.8f && !(c->flags4548 & 0x40000))
        return Character_RunSpeed(c);
    return Character_WalkSpeed(c);
}

void ReadPlayer(CharacterInstance* c, GamePadState* pad, int32_t menu)
{
    const float fade = ScreenFade_CurrentLevel();
    // Any fade, or a menu that does not take the pad, stops the player before the buttons or stick
    // are read.
    if (fade > 0.0f || (menu != -1 && !MenuTakesPad(menu))) {
        Stand(pad);
        return;
    }
    const uint32_t held = pad->words[1];
    float x = 0.0f, z = 0.0f;
    // Any held direction button shuts out the stick completely.
    if (held & (kPadUp | kPadRight | kPadDown | kPadLeft)) {
        // Left wins over right and down over up.
        x = (held & kPadLeft) ? -kStickCentre : (held & kPadRight) ? kStickCentre : 0.0f;
        z = (held & kPadDown) ? -kStickCentre : (held & kPadUp) ? kStickCentre : 0.0f;
        if (x != 0.0f || z != 0.0f)
            pad->inputKind = 1;
    } else if (pad->enginePad) {
        // Raw axes run from 0 to 255 around 127.5. Raw y grows downwards, so it is negated to make
        // up positive.
        x = pad->enginePad->stickX - kStickCentre;
        z = -(pad->enginePad->stickY - kStickCentre);
        // The limit is 42.5 squared. A raw x of 169 is 41.5 off centre and is dropped; 170 is 42.5
        // off and counts.
        if (x * x + z * z >= kStickDeadZoneSquared) {
            if (x != 0.0f || z != 0.0f)
                pad->inputKind = 2;
        } else {
            x = z = 0.0f;
        }
    }
    x /= kStickCentre;
    z /= kStickCentre;

    // Square gate: the vector keeps the larger component's length, so a
    // diagonal of the buttons is a full request.
    const uint16_t a = Angle_FromVector(x, z);
    // Left and up give (-1, 1): m is 1, and the vector becomes about (-0.71, 0.71), of length 1
    // rather than 1.41.
    const float m = std::fmax(std::fabs(x), std::fabs(z));
    const float radians = a / kRadiansToAngle;
    const float vx = std::sin(radians) * m, vz = std::cos(radians) * m;

    const float speed = SpeedForMagnitude(c, m);
    pad->stickMagnitude = speed;
    pad->dirX = vx;
    pad->dirZ = vz;
    if (speed > 0.0f)
        pad->stickAngle = Angle_FromVector(vx, vz);
    const bool wasMoving = pad->previousSpeed > 0.0f, moving = speed > 0.0f;
    // previousAngle holds last frame's angle in its low 16 bits and flags above them, hence the
    // mask. Starting, stopping, or turning by more than 0x2000 (45 degrees) while moving raises
    // the flag.
    const int32_t turned = Angle_Diff16(pad->stickAngle, pad->previousAngle & 0xFFFF);
    if (wasMoving != moving || (moving && std::abs(turned) > 0x2000))
        pad->previousAngle |= kPadDirectionChanged;
}

} // namespace

float Character_RunSpeed(const CharacterInstance* c)
{
    // The override is tested before the params, so it also works for a character without an entry.
    if (c->runSpeedOverride != kNoSpeedOverride)
        return c->runSpeedOverride;
    const CharacterParams* p = ParamsOf(c);
    return p ? p->runSpeed : 0.0f;
}

float Character_WalkSpeed(const CharacterInstance* c)
{
    if (c->walkSpeedOverride != kNoSpeedOverride)
        return c->walkSpeedOverride;
    const CharacterParams* p = ParamsOf(c);
    return p ? p->walkSpeed : 0.0f;
}

float Character_TiptoeSpeed(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    return p ? p->tiptoeSpeed : 0.0f;
}

void Character_FrameBookkeeping(CharacterInstance* c)
{
    GamePadState* pad = c->typeBlock.control;
    const int16_t action = c->typeBlock.action.id;
    c->typeBlock.flags3800 &= ~0x1000000u;
    if (pad) {
        // Must be compared before previousSpeed is overwritten on the next line. The pad still
        // holds last frame's request here.
        if (pad->stickMagnitude != pad->previousSpeed)
            pad->previousAngle |= kPadSpeedChanged;
        pad->previousSpeed = pad->stickMagnitude;
        // Replaces only the low half, so the flags in the upper 16 bits survive.
        pad->previousAngle = (pad->previousAngle & 0xFFFF0000u) | pad->stickAngle;
    }
    for (int32_t i = 0; i < 3; ++i) {
        c->previousPosition[i] = c->position[i];
        c->previousCentre[i] = c->centre[i];
    }
    c->previousOnGround = c->onGround;
    c->previousGroundHeight = c->groundHeight;
    c->previousYaw = c->yaw;
    c->flags4536 &= ~0x400000u;
    c->unseenTime = c->visible ? 0.0f : c->unseenTime + Game_FrameTime;
    if (FixedAction_Is(action, gFixedActions.doomed))
        c->typeBlock.action.timer += Game_FrameTime;
}

void Character_Locomote(CharacterInstance* c)
{
    GamePadState* pad = c->typeBlock.control;
    const int16_t action = c->typeBlock.action.id;

    Character_FrameBookkeeping(c);
    // Any bit in the top byte freezes the character: only the bookkeeping above is done.
    if (c->stateFlags >> 24)
        return;

    const int32_t menu = CurrentMenu();
    if (pad) {
        // Cleared before the input is read, since ReadPlayer only ever sets it.
        pad->previousAngle &= ~kPadDirectionChanged;
        pad->turnRate = 0.0f;
        c->flags4536 &= ~0x40000u;
        if ((c->stateFlags & kStatePlayerBits) != kStatePlayer) {
            if (c->flags4536 & 0x1000) {
                pad->stickMagnitude = 0.0f;
                pad->words[1] = pad->requested = 0;
            } else {
                SteerAI(c, pad);
            }
            // Needs the final stickMagnitude, so it follows both branches above.
            FillVehicleSticks(c, pad);
        } else {
            ReadPlayer(c, pad, menu);
            pad->valid = 0; // a player's vehicle reads the controller itself
        }

        const int32_t slot = FirstTwoSlotsOf(c);
        // Hands the request to the menu, then clears it. Doing this before lastMovingSpeed is
        // updated keeps menu input out of that value.
        if (slot >= 0 && Character_IsPlayerControlled(c) && MenuTakesPad(menu)) {
            gMenuPadSpeed[slot] = pad->stickMagnitude;
            gMenuPadAngle[slot] = pad->stickAngle;
            Stand(pad);
        }
        if (pad->stickMagnitude > 0.0f)
            pad->lastMovingSpeed = pad->stickMagnitude;
    }

    // A taken-over or eaten character is moved by whoever holds it.
    if (FixedAction_Is(action, gFixedActions.beenTakenOver) || FixedAction_Is(action, gFixedActions.eaten))
        return;
    c->placementByte = 2;
    if (HasTrait(c, kTypeDragBomb)) {
        // The movers are tried in order and only one moves the character: a rider update or
        // minecart move that returns true keeps the ordinary action update from running.
        Character_RollLocomote(c);
    } else if (!Character_UpdateRider(c)) {
        const bool vehicle = (c->entry && (c->entry->kindFlags & 0x2000)) || HasTrait(c, kTypeVehicle);
        if (vehicle) {
            Vehicle_Locomote(c);
        } else if (!Minecart_Move(c)) {
            CharAction_Update(c);
        }
    }
    Character_ApplyPushSpheres(c);

    c->stateFlags |= 0x20000;
    // Copied after the mover has run, so drift holds this frame's velocity.
    for (int32_t i = 0; i < 3; ++i)
        c->drift[i] = c->velocity[i];
    if (c->sideFlags & kCharInert)
        c->stateFlags &= ~kCharResting;
    Character_UpdateSpeeds(c);
    Character_UpdateCentrePoint(c);
}
