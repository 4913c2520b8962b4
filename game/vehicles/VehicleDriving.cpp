/*
 * Turns the player's sticks into a steering angle, a yaw correction and a speed limit, and takes
 * over the heading when the vehicle leaves the play area. Vehicle_PlayerDriveInput runs the
 * turn-back first and the facing sync second, because both can change the character's yaw and the
 * control bits that it reads next. It then measures how far the body is off that yaw and steers by
 * the difference. Headings are 16-bit angles, 65536 to a turn, so they wrap by themselves;
 * steering and yaw assist work in signed degrees.
 */
#include "game/vehicles/VehicleDriving.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleOrientation.h"
#include "physics/Entity.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "physics/KineVecOps.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

using namespace kine;

namespace {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }
// The mask wraps negative angles: -90 degrees is -16384 units and becomes 0xC000.
uint32_t Angle16Of(float radians) { return uint32_t(int32_t(std::lround(radians * kAngleUnitsPerRadian))) & 0xFFFFu; }
// A 16-bit angle as signed degrees, -180..180.
float SignedDegrees(uint32_t a)
{
    return float(int16_t(uint16_t(a))) * (360.0f / 65536.0f);
}

// The heading the vehicle should take from its character, in the body's up frame.
KineMatrix SteeringFrame(uint16_t heading, const KineMatrix& body)
{
    // Crossing the level heading with the body's up and back again lays it in the body's own
    // plane, so the frame shares the body's tilt and differs from it only in yaw.
    const float c = Angle_Cos16(heading), s = Angle_Sin16(heading);
    const KineVec4 z0 = KineVec(s, 0, c);
    const KineVec4 up = body.row[1];
    KineMatrix f;
    f.row[0] = Normalised(Cross(up, z0));
    f.row[2] = Normalised(Cross(f.row[0], up));
    f.row[1] = Cross(f.row[2], f.row[0]);
    f.row[0].w = f.row[1].w = f.row[2].w = 0.0f;
    f.row[3] = body.row[3];
    return f;
}

} // namespace

float Vehicle_Uprightness(float upY)
{
    if (upY >= 0.5f)
        return 1.0f;
    if (upY < 0.0f)
        return 0.0f;
    // Joins both ends without a jump: 0 at 0, 1 at 0.5, and 0.25 gives 0.25.
    return (2.0f * upY) * (2.0f * upY);
}

float Vehicle_YawAssist(float degrees, float speed, float upright)
{
    // The 5 degrees are taken off rather than just ignored, so the assist grows from 0 at the edge
    // of the dead zone: 45 gives 40 / 80 = 0.5 and 85 gives 1.
    float d = degrees;
    if (std::fabs(d) <= 5.0f)
        d = 0.0f;
    else
        d -= 5.0f * Sign(d);
    float a = Clamp(d / 80.0f, -1.0f, 1.0f);
    if (speed < 0.1f)
        a *= speed * 10.0f;
    return a * upright;
}

void Vehicle_PlayerDriveInput(VehicleInstance* vi)
{
    poVehicle* pv = vi ? vi->controller : nullptr;
    if (!pv || !pv->body || !vi->character || vi->resetTimer > 0.0f || (vi->manager && !vi->manager->inputEnabled))
        return;
    Vehicle_UpdateTurnBack(vi);
    Vehicle_SyncCharacterFacing(vi);
    CharacterInstance* ch = vi->character;
    const KineMatrix& body = pv->body->matrix;
    const KineMatrix frame = SteeringFrame(ch->yaw, body);
    float e = Vehicle_Uprightness(body.row[1].y);
    const bool reverse = (vi->controlBits & 0x8u) != 0;
    if (reverse) {
        // The mirrored sticks stay in the instance, so a second call without fresh input would
        // mirror them back.
        vi->steerInput = -vi->steerInput;
        vi->throttleInput = -vi->throttleInput;
        e = 0.5f;
    }
    const float sx = Clamp(vi->steerInput, -1.0f, 1.0f) * e;
    const float sy = Clamp(vi->throttleInput, -1.0f, 1.0f) * e;
    // The wanted forward direction in the body's own axes: the angle is 0 straight ahead and
    // positive towards the body's x.
    const float fx = Dot(frame.row[2], body.row[0]), fz = Dot(frame.row[2], body.row[2]);
    const uint32_t theta16 = (fx == 0.0f && fz >= 0.0f) ? 0u : Angle16Of(std::atan2(fx, fz));
    const float theta = SignedDegrees(theta16);
    float steer = 0.0f;
    if (sx != 0.0f || sy != 0.0f) {
        // The power is taken of the size and the sign put back, since a negative base has no real
        // 1.2th power. 10 degrees asks for about 15.8.
        steer = Sign(theta) * RyPowCached(std::fabs(theta), 1.2f);
        if (reverse)
            steer = -steer;
    }
    vi->steeringAngle += gVehicleSmoothing[VS_0_03] * (steer - vi->steeringAngle);
    pv->steerOutput = vi->steeringAngle;

    vi->yawAssist = Vehicle_YawAssist(theta, pv->speed, e);
    if (std::fabs(vi->yawAssist) > 0.001f && pv->bodyState) {
        // The velocity is put back after the blend, so the assist turns the body without
        // redirecting its travel.
        const KineVec4 keep = pv->bodyState->velocity;
        const float dt = Game_FrameTime > 0.0f ? Game_FrameTime : 1.0f / 30.0f;
        Vehicle_BlendOrientation(pv->body, frame, std::fabs(vi->yawAssist) * 0.5f / dt, 1, 0);
        pv->bodyState->velocity = keep;
    }

    float m = std::sqrt(sx * sx + sy * sy);
    // A turn-back drives at full throttle even with the sticks at rest.
    if (vi->flags & VEHICLE_TURNING_BACK)
        m = 1.0f;
    float target = vi->topSpeed;
    vi->accelerate = 0.0f;
    if (reverse) {
        // With a base speed of 20 half is 10, so the cap of 2 applies; a base of 3 gives 1.5.
        target = std::fmin(vi->baseTopSpeed * 0.5f, 2.0f);
    } else if (m > 0.0f) {
        const float a = RyPowCached(m, 2.0f);
        vi->controls.flags = (vi->controls.flags | VEHICLE_CONTROL_ACCELERATE) &
                             ~(VEHICLE_CONTROL_BRAKE | VEHICLE_CONTROL_HANDBRAKE);
        target = vi->topSpeed * a;
        vi->accelerate = a;
    }
    pv->speedLimit += gVehicleSmoothing[VS_0_1] * (target - pv->speedLimit);
}

void Vehicle_BeginTurnBack(VehicleInstance* vi, const KineVec4& side, const KineVec4& a, const KineVec4& b)
{
    poVehicle* pv = vi->controller;
    CharacterInstance* ch = vi->character;
    if (!pv || !pv->body || !ch)
        return;
    uint32_t target;
    // The target is the heading opposite to side: (-1, 0, 0) is 0xC000, and half a turn more wraps
    // to 0x4000.
    if (side.x == 0.0f)
        target = side.z < 0.0f ? 0u : 0x8000u;
    else
        target = (Angle16Of(std::atan2(side.x, side.z)) + 0x8000u) & 0xFFFFu;
    vi->flags |= VEHICLE_TURNING_BACK;
    vi->turnTimer = 2.0f;
    vi->turnStartYaw = ch->yaw;
    const float k = Dot(pv->body->matrix.row[0], side);
    float sign = 0.0f;
    uint32_t longWay = 0;
    {
        // The vehicle out of its own way while it looks for a wall.
        const uint8_t layer = pv->body->layer;
        pv->body->layer = 2;
        longWay = Vehicle_TestWallBetween(vi, a, b, &sign);
        pv->body->layer = layer;
    }
    int32_t d = Angle_Diff16(vi->turnStartYaw, target);
    // Going the other way round changes the difference by a full turn: 0x4000 becomes 16384 -
    // 65536 = -49152. It happens only when the body's side axis agrees with the sign of the
    // difference.
    if (longWay) {
        if (d < 0 && k < 0.0f)
            d += 0x10000;
        else if (d >= 0 && k >= 0.0f)
            d -= 0x10000;
    }
    // Half the difference per second covers all of it in the 2 s of turnTimer.
    vi->turnRate = float(d) * 0.5f;
    vi->turnYaw = int32_t(vi->turnStartYaw);
    vi->voices[15] = Vehicles_PlaySound(195, pv->body->matrix.row[3].Data());
    Character_RumbleHit(ch);
}

void Vehicle_UpdateTurnBack(VehicleInstance* vi)
{
    if (!vi || !(vi->flags & VEHICLE_PLAYER_DRIVEN) || vi->type == VEHICLE_AIRCRAFT || !vi->character)
        return;
    CharacterInstance* ch = vi->character;
    const float dt = Game_FrameTime;
    float a[3] = {}, b[3] = {};
    const bool outside = Vehicles_OutsideBoundary(ch, a, b);
    const bool inZone = Vehicles_InsideKeepOut(ch);
    const bool turning = (vi->flags & VEHICLE_TURNING_BACK) != 0;
    if (!turning && outside) {
        const KineVec4 A = KineVec(a[0], a[1], a[2]), B = KineVec(b[0], b[1], b[2]);
        const KineVec4 dir = Normalised(Sub(B, A));
        const KineVec4 side = Normalised(Cross(KineVec(0, 1.0f, 0), dir));
        Vehicle_BeginTurnBack(vi, side, A, B);
    }
    // Ending takes two stages: with the 2 s over and the character back inside and out of the
    // keep-out zones, 0.2 s are counted down before the flag goes.
    if (!(vi->turnRearm > 0.0f)) {
        if ((vi->flags & VEHICLE_TURNING_BACK) && !outside && !inZone && vi->turnTimer <= 0.0f)
            vi->turnRearm = 0.2f;
    } else {
        // A timer landing exactly on 0 would re-arm for ever: reaching 0 ends it.
        vi->turnRearm -= dt;
        if (vi->turnRearm <= 0.0f) {
            vi->turnTimer = 0.0f;
            vi->flags &= ~VEHICLE_TURNING_BACK;
        }
    }
    if (vi->flags & VEHICLE_TURNING_BACK) {
        if (vi->turnTimer > 0.0f) {
            vi->turnYaw += int32_t(vi->turnRate * dt);
            if (!ch->facingLock)
                ch->targetYaw = uint16_t(vi->turnYaw);
            ch->bodyYaw = uint16_t(Angle_LerpFrameScaled(ch->bodyYaw, ch->targetYaw, 1.0f));
            ch->yaw = ch->bodyYaw;
            vi->turnTimer = std::fmax(vi->turnTimer - dt, 0.0f);
        }
        ch->vehicleFlags |= 0x40u;
        // Dropping the reverse bit makes the vehicle drive forwards, and 0x10 keeps the facing
        // sync, which runs next, from taking centred sticks for idling.
        vi->controlBits = (vi->controlBits & ~0x8u) | 0x10u;
    }
}

void Vehicle_SyncCharacterFacing(VehicleInstance* vi)
{
    if (!vi || !(vi->flags & VEHICLE_PLAYER_DRIVEN) || !vi->controller || !vi->controller->body || !vi->character)
        return;
    poVehicle* pv = vi->controller;
    CharacterInstance* ch = vi->character;
    const KineMatrix& m = pv->body->matrix;
    gVehicleSlideTimer = std::fmax(gVehicleSlideTimer - Game_FrameTime, 0.0f);
    const bool idle = !(vi->controlBits & (0x1u | 0x8u | 0x10u)) && std::fabs(vi->steerInput) <= 0.01f &&
                      std::fabs(vi->throttleInput) <= 0.01f;
    const KineVec4 v = pv->bodyState ? pv->bodyState->velocity : KineVec(0, 0, 0);
    const VehicleContact* strongest = vi->contactCount ? &vi->contacts[vi->strongestContact] : nullptr;
    // Idle, slower than 0.5 and touching something other than a surface overhead: the slide timer
    // starts afresh.
    if (idle && strongest && strongest->impactSpeed > 0.01f && strongest->normal.y > -0.5f && Dot(v, v) < 0.25f)
        gVehicleSlideTimer = 0.2f;
    const uint16_t heading = uint16_t(Vehicle_BodyHeading(m));
    // While the timer runs, the yaw may lie at most 25 degrees, 4551 units, from the body's
    // heading.
    if (gVehicleSlideTimer > 0.0f) {
        int32_t d = Angle_Diff16(heading, ch->yaw);
        const int32_t limit = int32_t(25.0f * 182.04445f);
        d = d < -limit ? -limit : (d > limit ? limit : d);
        if (!ch->facingLock)
            ch->yaw = uint16_t(heading + d);
        // A contact in front of the body's centre sets the reverse bit, so the drive input that
        // follows backs away from it.
        if (strongest && Dot(m.row[2], Sub(strongest->point, m.row[3])) > 0.0f) {
            vi->controlBits |= 0x8u;
            vi->secondFlags |= 0x4u;
            vi->bumpCooldown = 0.5f;
        }
    }
    // Taking the body's own heading leaves no angle to steer or assist towards while idle or
    // tipped over.
    if ((idle || m.row[1].y < 0.3f) && !ch->facingLock)
        ch->yaw = heading;
}
