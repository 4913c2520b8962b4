/*
 * Orbits a camera around a character: Step turns one frame of input into a yaw, a pitch and a
 * distance, then casts a ray to place the eye short of scenery. Update feeds Step from the
 * installed input source while the manager is active, and NetWorkGameCamera_GetView copies out the
 * last result. Stick, recentring, lock and follow all steer the same yaw, and timers decide which
 * of them may act. Only the first record is stepped and read. One manager exists at a time, held
 * in a global that create and destroy maintain.
 */
#include "game/camera/NetWorkGameCamera.h"

#include "game/camera/GameCamera.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

cNetWorkGameCameraMgr* gNetWorkGameCamera = nullptr;
int32_t (*gNetCamInputSource)(NetCamInput* out) = nullptr;

namespace {

// Read when a manager is created, so a later change does not reach the one already running.
float gDistanceSetting = 0.0f;
uint8_t gModeByte = 0x2; // bit 1: follow

constexpr uint32_t kLockOn = 0x2;
constexpr uint32_t kRiding = 0x4;
constexpr uint32_t kButtonRecentre = 0x400;
constexpr uint32_t kButtonLockToggle = 0x2000;

// Half-lives of the blend factors.
constexpr float kHalfLives[8] = {0.01f, 0.075f, 0.25f, 0.5f, 0.75f, 1.5f, 3.0f, 4.0f};
// These index kHalfLives, so both lists must keep the same order.
enum { kF001, kF0075, kF025, kF05, kF075, kF15, kF3, kF4 };

// Brings a difference into the range above -32768 up to 32768, so a turn takes the short way
// round: 100 - 65000 = -64900 becomes 636.
float WrapDiff(float d)
{
    while (d > 32768.0f)
        d -= 65536.0f;
    while (d <= -32768.0f)
        d += 65536.0f;
    return d;
}

// Takes off or adds whole turns, which keeps the direction: 40000 becomes -25536.
float WrapYaw(float y)
{
    while (y > 32767.0f)
        y -= 65536.0f;
    while (y < -32767.0f)
        y += 65536.0f;
    return y;
}

// Rescales what lies beyond the dead zone so the output starts at 0 without a jump and still
// reaches 1: 0.55 gives 0.5.
float DeadZone(float v)
{
    if (v > 0.1f)
        return (v - 0.1f) * 1.1111112f;
    if (v < -0.1f)
        return (v + 0.1f) * 1.1111112f;
    return 0.0f;
}

float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

int32_t Units(float v) { return GameCam_TruncAngle(v); }

void Defaults(NetCamParams* p)
{
    *p = NetCamParams{};
    const float lock[4] = {-46.0f, 2.5f, -61.5f, 1.0f};
    std::memcpy(p->lockPoint, lock, sizeof lock);
    p->cameraPosition[3] = p->lookAt[3] = 1.0f;
    // 2048 units is 11.25 degrees, the resting pitch that recentring and an idle stick return to.
    p->pitch = 2048.0f;
    p->heightOffset = 0.3f;
    p->distance = 4.0f;
    // Starts equal to the distance, so the camera does not drift in or out at first.
    p->smoothedDistance = 4.0f;
    p->yawSpeed = 175.0f;
    p->pitchSpeed = 300.0f;
    p->lockBlend = 0.85f;
    p->eyeHeightOffset = -0.1f;
    p->followGain = 200.0f;
    p->followScale = 1.0f;
    p->followLimit = 500.0f;
    p->recentreLimit = 1500.0f;
    p->flags = kLockOn;
}

} // namespace

void NetWorkGameCamera_SetDistance(float distance) { gDistanceSetting = distance; }
float NetWorkGameCamera_GetDistance() { return gDistanceSetting; }
void NetWorkGameCamera_SetModeByte(uint8_t mode) { gModeByte = mode; }
uint8_t NetWorkGameCamera_GetModeByte() { return gModeByte; }

cNetWorkGameCameraMgr::cNetWorkGameCameraMgr()
{
    for (int32_t i = 0; i < 4; ++i)
        ResetRecord(i);
}

void cNetWorkGameCameraMgr::ResetRecord(int32_t index)
{
    // The index wraps to 0..3, so 4 means record 0.
    NetCamRecord& r = records[index & 3];
    r.engineCamera = engineCamera;
    RyMtxSetIdentity(r.matrix);
    for (NetCamParams& p : r.params)
        Defaults(&p);
    // Points into the record itself; a plain copy of a record would still point at the original's
    // parameters.
    r.active = &r.params[0];
}

void cNetWorkGameCameraMgr::Update(ThingProcessData*, const int32_t*, int32_t)
{
    if (!active || !gNetCamInputSource)
        return;
    NetCamInput in{};
    if (gNetCamInputSource(&in))
        Step(in, Game_FrameTime);
}

void cNetWorkGameCameraMgr::Step(const NetCamInput& in, float dt)
{
    // Leaves before anything is placed, so the view keeps its last position.
    if (!in.hasCharacter || !in.hasPad)
        return;
    NetCamParams& p = *records[0].active;
    float f[8];
    // The share of a gap to close this frame, independent of frame rate: half when dt equals the
    // half-life, about 0.045 for 0.25 s at 60 frames per second. Without elapsed time it is 0 and
    // nothing eases.
    for (int i = 0; i < 8; ++i)
        f[i] = dt > 0.0f ? 1.0f - std::exp2(-dt / kHalfLives[i]) : 0.0f;

    if (gModeByte & 0x2) {
        p.targetPoint[0] = in.bodyPosition[0];
        p.targetPoint[1] = in.bodyPosition[1] + p.heightOffset;
        p.targetPoint[2] = in.bodyPosition[2];
        p.smoothedSpeed += f[kF025] * (in.horizontalSpeed - p.smoothedSpeed);
        p.heading = static_cast<float>(in.heading);
        p.flags = in.hasRiderLink ? (p.flags | kRiding) : (p.flags & ~kRiding);
        p.stickCopy[0] = in.stickWords[0];
        p.stickCopy[1] = in.stickWords[1];
        p.currentDistance = p.distance;
        if (in.buttons & kButtonRecentre) {
            p.recentreTimer = 1.0f;
            // Yaw points from the character to the camera, so half a turn from the heading is
            // behind its back.
            p.recentreYaw = p.heading + 32768.0f;
        }
        if (p.manualTimer > 0.0f)
            p.manualTimer -= dt;
        if (p.recentreTimer > 0.0f) {
            p.yawInputTimer = p.recentreTimer + 0.2f;
            p.recentreTimer -= dt;
            float d = WrapDiff(p.recentreYaw - p.yaw);
            p.pitch += f[kF0075] * (2048.0f - p.pitch);
            d *= 1.0f - f[kF4];
            // The limit caps the speed: at 60 frames per second a step is half of d, so at most
            // 750 units, and smaller gaps halve each frame.
            d = std::clamp(d, -p.recentreLimit, p.recentreLimit);
            p.yaw = WrapYaw(p.yaw + 30.0f * dt * d);
        }
        p.stickX = DeadZone(in.rightStick[0]);
        p.stickY = DeadZone(in.rightStick[1]);
        // The stick can break off a recentring only once 0.15 s of it have passed, and has no say
        // once a lock is more than half built up.
        if (p.recentreTimer <= 0.85f && p.lockFraction <= 0.5f && p.stickX != 0.0f) {
            p.recentreTimer = 0.0f;
            p.manualTimer = 8.0f;
            p.yawInputTimer = 1.0f;
            // Squaring gives fine control near the centre, and Sign restores the direction. At the
            // default speed full stick turns 15750 units a second, about 87 degrees, and half a
            // quarter of that.
            p.yaw = WrapYaw(p.yaw + Sign(p.stickX) * p.stickX * p.stickX * p.yawSpeed * 1.5f * 60.0f * dt);
        }
        if (p.stickY != 0.0f && p.lockFraction <= 0.5f) {
            // The pitch stays where the stick left it for a second before it eases back.
            p.pitchHoldTimer = 1.0f;
            p.pitch = std::clamp(p.pitch - p.stickY * p.pitchSpeed, -1024.0f, 6144.0f);
        } else {
            p.pitchHoldTimer -= dt;
            if (p.pitchHoldTimer <= 0.0f)
                p.pitch += f[kF3] * (2048.0f - p.pitch);
        }

        // Lock and follow.
        if (in.buttons & kButtonLockToggle)
            p.flags ^= kLockOn;
        p.yawInputTimer -= dt;
        bool locked = false;
        if (in.padConnected && in.hasTarget) {
            p.lockPoint[0] = in.targetPoint[0];
            p.lockPoint[1] = in.targetPoint[1] + 0.15f;
            p.lockPoint[2] = in.targetPoint[2];
            const float from[3] = {in.referencePoint[0], in.referencePoint[1] + 0.15f, in.referencePoint[2]};
            float d[3];
            RyVecSub(d, p.lockPoint, from);
            // A clear line renews the memory, so a target that goes behind scenery stays locked
            // for another 1.5 s.
            if (!Collision_CastRay(from, d, 0.01f, 1.0f, 0, 0, 0xFFFF)) {
                p.lockMemory = 1.5f;
                locked = true;
            } else if (p.lockMemory > 0.0f) {
                p.lockMemory -= dt;
                locked = true;
            }
        }
        if (locked) {
            p.lockFraction = std::min(p.lockFraction + dt, 1.0f);
            p.flags |= kLockOn;
            p.manualTimer = 8.0f;
            p.lockBlend = std::min(p.lockBlend + dt, 1.0f);
            float d[3];
            RyVecSub(d, p.lockPoint, p.targetPoint);
            // Half a turn from the direction to the lock point puts the camera on the far side of
            // the character, looking past it at the target.
            const float wantedYaw = std::atan2(d[0], d[2]) * kAngleUnitsPerRadian + 32768.0f;
            const float len = RyVecLength(d);
            // The angle from straight up less a quarter turn is how far the point lies below the
            // horizon, so a level target gives 1250. A zero length gives -15134, which the range
            // check rejects.
            float wantedPitch = (len > 0.0f ? std::acos(std::clamp(d[1] / len, -1.0f, 1.0f)) : 0.0f) *
                                    kAngleUnitsPerRadian -
                                16384.0f + 1250.0f;
            // Has to come before the cap at 4096, which would hide points that are too far below.
            // Outside the range neither yaw nor pitch follows.
            if (wantedPitch < -5000.0f || wantedPitch > 10000.0f)
                p.flags &= ~kLockOn;
            wantedPitch = std::min(wantedPitch, 4096.0f);
            const float change = std::clamp(WrapDiff(wantedYaw - p.yaw), -60000.0f * dt, 60000.0f * dt);
            if (p.flags & kLockOn) {
                p.yaw = WrapYaw(p.yaw + change);
                p.pitch += (wantedPitch - p.pitch) * p.lockFraction * f[kF001] * p.lockBlend;
            }
        } else {
            p.lockFraction = 0.0f;
            const float m = p.manualTimer - 4.0f;
            if (m >= 4.0f && p.yawInputTimer <= 0.0f) {
                p.yaw = WrapYaw(p.yaw + f[kF05] * WrapDiff(p.heading + 32768.0f - p.yaw));
            } else {
                // The follow is off just after the stick was used and returns over four seconds: a
                // manual timer of 6 gives weight 0.5.
                const float w = m < 0.0f ? 1.0f : (4.0f - m) * 0.25f;
                const float diff = WrapDiff(p.yaw - p.heading);
                const float a = std::fabs(diff);
                // Folding the angle makes the sine 0 both behind and in front of the character and
                // greatest at its side.
                const float s = RySinAngle(Units(a >= 16384.0f ? 32768.0f - a : a));
                const bool riding = (p.flags & kRiding) != 0;
                // On foot a sine up to 0.3, about 17 degrees, causes no push, and the rest is
                // stretched back to 0..1: 0.65 gives 0.5.
                const float g = riding ? s : (s - 0.3f) * 1.4285715f;
                // The sign drives yaw away from the heading, towards half a turn from it, which is
                // behind the character.
                float push = Sign(diff) * std::max(g, 0.0f) * std::max(g, 0.0f) * p.followGain * p.followScale;
                // On foot the push grows with speed and is nothing at a standstill. With the
                // default gain of 200 the limit of 500 is reached only above speed 4.1.
                if (!riding)
                    push *= p.smoothedSpeed / 1.64f;
                push = std::clamp(push, -p.followLimit, p.followLimit);
                p.yaw = WrapYaw(p.yaw + push * w * 60.0f * dt);
            }
        }
        p.lockBlend = std::max(p.lockBlend - dt, 0.0f);
    }

    // Scenery between the eye and the wanted point shortens the distance.
    const float eye[3] = {p.targetPoint[0], p.targetPoint[1] + p.eyeHeightOffset, p.targetPoint[2]};
    const int32_t pitch = Units(p.pitch);
    // Sine and cosine make a unit vector, so the offset's length is the distance alone. Positive
    // pitch raises the camera.
    const float dir0[3] = {0.0f, RySinAngle(pitch), RyCosAngle(pitch)};
    float dir[3];
    RyVecRotateY(dir, dir0, Units(p.yaw));
    float wanted[3];
    RyVecMulAdd(wanted, eye, dir, p.smoothedDistance);
    float d[3];
    RyVecSub(d, wanted, eye);
    // On a hit both the distance and the final position are read from d after this call, so they
    // must stay below it.
    const bool hit = Collision_CastRay(eye, d, 0.15f, 1.0f, 0, 0, 0xFFFF) != 0;
    if (hit) {
        p.currentDistance = RyVecLength(d);
        // Shortens at once so the camera does not linger behind the scenery. Lengthening eases:
        // from 2 towards 4 it reaches 3 after 1.5 s.
        if (p.currentDistance < p.smoothedDistance)
            p.smoothedDistance = p.currentDistance;
    }
    p.smoothedDistance += f[kF15] * (p.currentDistance - p.smoothedDistance);
    std::memcpy(p.lookAt, eye, sizeof eye);
    for (int a = 0; a < 3; ++a)
        p.cameraPosition[a] = hit ? eye[a] + d[a] : wanted[a];
}

cNetWorkGameCameraMgr* NetWorkGameCamera_Create()
{
    // The old manager goes first, so if the allocation fails there is none at all.
    NetWorkGameCamera_Destroy();
    auto* m = new (std::align_val_t(16), std::nothrow) cNetWorkGameCameraMgr();
    if (!m)
        return nullptr;
    m->ResetRecord(0);
    m->active = 0;
    // A positive setting both replaces the default distance and switches the camera on; otherwise
    // the manager exists but Update does nothing.
    if (gDistanceSetting > 0.0f) {
        m->records[0].params[0].distance = gDistanceSetting;
        m->active = 1;
    }
    gNetWorkGameCamera = m;
    return m;
}

void NetWorkGameCamera_Destroy()
{
    if (!gNetWorkGameCamera)
        return;
    // Unlinked while still alive, so the level's list never holds a freed entry.
    if (LevelContainer* owner = gNetWorkGameCamera->owner)
        owner->things.Unlink(gNetWorkGameCamera);
    // Memory from an aligned new must go back through the matching aligned delete, hence the
    // separate destructor call.
    gNetWorkGameCamera->~cNetWorkGameCameraMgr();
    ::operator delete(gNetWorkGameCamera, std::align_val_t(16));
    gNetWorkGameCamera = nullptr;
}

int32_t NetWorkGameCamera_IsActive(const cNetWorkGameCameraMgr* m) { return m ? m->active : 0; }

void NetWorkGameCamera_GetView(float* eye, float* lookAt)
{
    // Without a manager both outputs stay untouched, so the caller has to fill them beforehand.
    if (!gNetWorkGameCamera)
        return;
    const NetCamParams& p = *gNetWorkGameCamera->records[0].active;
    std::memcpy(eye, p.cameraPosition, 3 * sizeof(float));
    std::memcpy(lookAt, p.lookAt, 3 * sizeof(float));
}
