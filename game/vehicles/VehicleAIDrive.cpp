/*
 * Drives a computer-controlled vehicle through one time step towards its target point. The step
 * first works out a steering angle and a cruising speed from where the target and the look-ahead
 * point lie, then eases the target speed towards what the distance allows. Obstacles and the stuck
 * recovery can override that speed before it becomes throttle, pedal bits and wheel angles. The
 * order matters, since later stages read and replace what earlier ones left in the vehicle, and
 * the target speed, timers and recovery flag carry over to the next step.
 */
#include "game/vehicles/VehicleAIDrive.h"

#include "game/vehicles/poVehicle.h"
#include "physics/Entity.h"
#include "physics/KineVecOps.h"

#include <cmath>

using namespace kine;

namespace {

constexpr float kCruise = 67.041664f;
constexpr float kCreep = 4.4694443f;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Length(const KineVec4& v) { return std::sqrt(Dot(v, v)); }

// asin and acos results go through the 16-bit angles.
float Degrees16(float radians)
{
    // Rounds to a whole 65536th of a turn and converts back to degrees: 0.5236 radians becomes
    // 5461 units, which is about 29.998 degrees.
    const int32_t units = int32_t(std::lround(radians * 10430.4f));
    return float(units) * 0.005493164f;
}

// The 5 second rearm time has to run out before blocked time is counted again, so one recovery
// can't lead straight into another.
void EndRecovery(poVehicle* pv)
{
    pv->flags &= ~POVEHICLE_AI_RECOVERY;
    pv->aiStuckRearm = 5.0f;
    pv->aiStuckTime = 0.0f;
    pv->aiReverseDirection = 0;
}

bool Recovering(const poVehicle* pv) { return (pv->flags & POVEHICLE_AI_RECOVERY) != 0; }

} // namespace

void Vehicle_AIDrive(poVehicle* pv)
{
    VehicleControls* c = pv ? pv->controls : nullptr;
    if (!c || !(pv->flags & POVEHICLE_DRIVEN) || !(c->flags & VEHICLE_CONTROL_AI) || !pv->body)
        return;
    const float dt = pv->timeStep;
    if ((c->aiFlags & VEHICLE_AI_ARRIVED) && Recovering(pv))
        EndRecovery(pv);
    const KineMatrix& m = pv->body->matrix;
    const KineVec4 X = m.row[0], Z = m.row[2], P = m.row[3];
    const float lateral = Dot(X, pv->velocity);
    const KineVec4 seg = Sub(c->lookAhead, c->target);
    const KineVec4 toTarget = Sub(c->target, P);
    const KineVec4 dir = Normalised(toTarget);
    const float dist = Length(toTarget);
    const float ahead = Dot(Z, toTarget);
    const float alpha = Degrees16(std::asin(Clamp(Dot(dir, X), -1.0f, 1.0f)));

    // The arcsine can't tell ahead from behind: a target 150 degrees round has a sine of 0.5 and
    // reads as 30. Anything behind therefore gets the full 60 degrees towards its side.
    float a = Clamp(alpha, -60.0f, 60.0f);
    if (ahead < 0.0f)
        a = alpha < 0.0f ? -60.0f : 60.0f;
    float steer = a + Clamp(lateral, -60.0f, 60.0f);
    if (Recovering(pv))
        steer = -steer;
    // This is still the previous step's target speed, as the new one is worked out further down.
    if (pv->aiTargetSpeed < 0.0f)
        steer = -steer;
    pv->aiSteerAngle = pv->steerAngle = steer;
    const float facing = Dot(dir, Z);

    // Points less than 0.1 apart give no usable direction, so no bend is assumed and the cruising
    // speed stays at its full value.
    const bool hasSegment = Dot(seg, seg) >= 0.01f;
    float cruise = kCruise;
    if (hasSegment) {
        // The bend between the way to the target and the way onwards lowers the speed by its
        // square. A 45 degree bend gives 0.5 squared, or 0.25; with a speed fraction of 0 that
        // takes 6.25 off the 67.04. The floor of 5 keeps sharp bends from stopping the vehicle.
        const float cosine = Clamp(Dot(dir, Normalised(seg)), -1.0f, 1.0f);
        const float beta = Degrees16(std::acos(cosine)) / 90.0f;
        const float turn = ahead < 0.0f ? 1.0f : beta * beta;
        const float k = 25.0f + 25.0f * Clamp01(pv->speedFraction);
        cruise = std::fmax(kCruise - turn * k, 5.0f);
    }
    // The braking distance grows from 25 to 50, reaching 50 at a speed of about 22.3.
    float D = 25.0f + 25.0f * Clamp01(pv->speed * 0.04474829f);
    if (c->aiFlags & VEHICLE_AI_FIXED_APPROACH)
        D = 25.0f;
    if ((c->aiFlags & VEHICLE_AI_SLOW_APPROACH) && pv->forwardSpeed <= cruise)
        D = 10.0f;

    float target;
    if (!(c->aiFlags & VEHICLE_AI_STOP)) {
        // With D at 25, a distance of 15 gives half the cruising speed; closer than 2.5 the result
        // turns negative.
        target = cruise * Clamp((dist - 2.5f) / D, -1.0f, 1.0f);
    } else {
        // Facing within about 45 degrees, the signed distance ahead is used, so an overshoot
        // counts as negative. With the target well to the side that distance is near 0 and would
        // pass for arrival, so the straight distance stands in.
        const float d = (facing >= 0.707f || dist <= ahead || !hasSegment) ? ahead : dist;
        const float e = d - c->stopDistance;
        if (std::fabs(e) >= 2.5f) {
            target = cruise * Clamp(e / (c->stopDistance + D), -1.0f, 1.0f);
        } else {
            if (Recovering(pv))
                EndRecovery(pv);
            c->aiFlags |= VEHICLE_AI_ARRIVED;
            target = 0.0f;
        }
    }
    // Once arrived, the vehicle may roll on but not back up to the point.
    if (c->aiFlags & VEHICLE_AI_ARRIVED)
        target = std::fmax(target, 0.0f);

    // The forced 45 degree steering lasts until the target is within about 45 degrees of the nose
    // or a recovery starts, and is then dropped.
    if (pv->aiStuckSteer != 0 && facing < 0.707f && !Recovering(pv))
        pv->aiSteerAngle = pv->steerAngle = float(pv->aiStuckSteer) * 45.0f;
    else
        pv->aiStuckSteer = 0;

    // Closes a sixth of the gap at 60 steps a second, and all of it for steps of 0.1 seconds or
    // longer.
    pv->aiTargetSpeed += Clamp01(dt * 10.0f) * (Clamp(target, -kCreep, kCruise) - pv->aiTargetSpeed);

    if (pv->obstacleMeasure <= 0.15f) {
        pv->aiReverseDirection = 0;
    } else {
        pv->aiReverseDirection = pv->obstacleSide >= 0.0f ? 1 : -1;
        pv->aiTargetSpeed = 0.0f;
        pv->throttle = 0.0f;
        // An obstacle on the negative side counts as having arrived, which also keeps the stuck
        // timer below from running.
        if (pv->aiReverseDirection == -1) {
            if (Recovering(pv))
                EndRecovery(pv);
            c->aiFlags |= VEHICLE_AI_ARRIVED;
        }
    }
    c->flags &= ~(VEHICLE_CONTROL_ACCELERATE | VEHICLE_CONTROL_BRAKE | VEHICLE_CONTROL_HANDBRAKE);

    if (!Recovering(pv) && !(c->aiFlags & VEHICLE_AI_ARRIVED)) {
        if (pv->aiStuckRearm > 0.0f) {
            pv->aiStuckRearm -= dt;
        } else if (pv->obstacleMeasure > 0.15f && pv->obstacleSide >= 0.0f) {
            pv->aiStuckTime += dt;
            if (pv->aiStuckTime > 1.0f) {
                pv->flags |= POVEHICLE_AI_RECOVERY;
                pv->stuckPoint = P;
                pv->aiStuckRearm = 5.0f;
                pv->aiStuckTime = 0.0f;
                // Cleared so that the test below doesn't end the recovery in the step that starts
                // it.
                pv->obstacleMeasure = pv->obstacleSide = 0.0f;
            }
        }
    }
    if (Recovering(pv)) {
        const KineVec4 moved = Sub(P, pv->stuckPoint);
        // Recovery ends after moving more than 10 units from where it began, or on meeting a new
        // obstacle.
        if (Dot(moved, moved) > 100.0f || pv->obstacleMeasure > 0.15f) {
            EndRecovery(pv);
            pv->aiRecoveryFade = 5.0f;
        }
        pv->aiTargetSpeed = -kCreep;
    }
    pv->aiTargetSpeed = std::fmin(pv->aiTargetSpeed, c->speedLimit * c->powerScale);

    const float e = pv->aiTargetSpeed - pv->forwardSpeed;
    if (std::fabs(e) < 1.0f && pv->aiTargetSpeed < 1.0f) {
        c->flags |= VEHICLE_CONTROL_HANDBRAKE;
    } else {
        float gain = (c->aiFlags & VEHICLE_AI_FULL_GAIN) ? 1.0f : 0.05f + 0.15f * Clamp01(c->throttleGain);
        if (pv->aiRecoveryFade > 0.0f) {
            pv->aiRecoveryFade = std::fmax(pv->aiRecoveryFade - dt, 0.0f);
            // Brings the power back gradually after a recovery: with 2.5 of the 5 seconds left,
            // the gain is halved.
            gain *= 1.0f - pv->aiRecoveryFade / 5.0f;
        }
        // Throttle follows the speed error and falls with tyre force, reaching 0 at a force of
        // 0.5.
        pv->throttle = Clamp(e * gain, -1.0f, 1.0f) * (1.0f - Clamp01(2.0f * pv->maxTyreForce));
        c->flags |= pv->aiTargetSpeed <= pv->forwardSpeed ? VEHICLE_CONTROL_BRAKE : VEHICLE_CONTROL_ACCELERATE;
    }
    if (pv->airborne > 0.25f) {
        // Following the real speed in the air leaves no built-up error to act on at landing.
        pv->aiTargetSpeed = pv->forwardSpeed;
        pv->throttle = 0.0f;
        c->flags &= ~(VEHICLE_CONTROL_ACCELERATE | VEHICLE_CONTROL_BRAKE);
    }
    for (int32_t i = 0; i < pv->wheelCount; ++i) {
        VehicleWheel* w = pv->wheels[i];
        float angle = pv->steerAngle;
        if (w->steering < 0.01f) {
            // Wheels that don't steer still turn a little at low speed, in opposite senses at the
            // two ends. A steering angle of 60 at speed 5 gives 60 * 0.2 * 0.5, or 6 degrees; from
            // speed 10 on they stay straight.
            angle *= w->mount.z >= 0.0f ? 0.2f : -0.2f;
            angle *= pv->speed < 10.0f ? 1.0f - pv->speed / 10.0f : 0.0f;
        }
        w->steerAngle = Clamp(angle, -90.0f, 90.0f);
    }
}
