// Stick look: the players tilt and turn the camera a little; the offsets
// spring back on release, and idle players get the camera glancing around.
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/GameCamera.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

namespace {

constexpr float kFullPitch = 1820.0f; // about 10 degrees
constexpr float kFullYaw = 2730.0f;   // 15 degrees
constexpr float kThreshold = 182.0f;  // 1 degree

// Scheme 1 looks with the right stick. Scheme 2 takes the pointer, the look buttons or the left
// stick instead.
int32_t ControlScheme(int32_t action)
{
    switch (action) {
    case 78: case 124: case 130: case 139: case 147: return 2;
    default: return 1;
    }
}

float Digital(int32_t negative, int32_t positive, float full)
{
    // Neither or both of a pair held gives no movement.
    if (negative == positive)
        return 0.0f;
    return positive ? full : -full;
}

// Returns 0 for no glancing, 1 when the present players have all been idle for ten seconds, and 2
// under one of the listed menus, whatever the idle times. A weight of zero rules out glancing
// altogether.
int32_t IdleState(float weight)
{
    if (!(weight > 0.0f))
        return 0;
    const int32_t menu = GameCamN_TopMenuId();
    if (menu == 23 || menu == 25 || menu == 33)
        return 2;
    bool allIdle = true;
    // The assignment doubles as the return value: false has to end the walk, or a later idle
    // player would overwrite the result.
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) { return allIdle = p.idleTime >= 10.0f; });
    return allIdle ? 1 : 0;
}

} // namespace

void GameCam_ResetStickLook(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    c->stick = GameCamStickLook{};
    // This weight scales the follow rate, so starting from zero would make the first response
    // sluggish.
    c->stick.centreWeight = 1.0f;
}

// Disabling zeroes the stick input in the update rather than stopping it, so existing offsets
// still ease back.
void GameCam_SetStickLookEnabled(int32_t enabled) { gGameCamStickLookDisabled = !enabled; }

// Averages the players' input, picks the stick or a glance as the goal, moves the smoothed angles
// towards it at a capped speed, and lets the applied angles trail behind. A negative player takes
// input from everyone.
void GameCam_UpdateStickLook(GameCamera* camera, int32_t player, float weight)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    GameCamStickLook& s = c->stick;
    const float dt = Game_FrameTime;
    const GameCamLevel level = GameCam_LevelSettings();
    // Despite its name, `limit` is a factor of the final follow rate; one player aiming by pointer
    // doubles it for the whole blend.
    float pitch = 0.0f, yaw = 0.0f, limit = 3.0f;
    const bool paused = GameCam_Paused() != 0;
    // During a transition or pause the input stays zero, so the offsets return to centre.
    if (GameCam_TransitionState == kCamTransitionNone && !paused) {
        int32_t n = 0;
        GameCam_ForEachPresentPlayer([&](int32_t slot, const CamPlayer& p) {
            if (!p.hasPad || (player >= 0 && slot != player))
                return true;
            float pi, yi;
            if (ControlScheme(p.action) == 1) {
                pi = p.rightStick[1] * kFullPitch;
                yi = p.rightStick[0] * kFullYaw;
            } else if (!p.pointerAiming) {
                if (p.padDigital) {
                    pi = Digital(p.lookButtons[1], p.lookButtons[0], kFullPitch);
                    yi = Digital(p.lookButtons[2], p.lookButtons[3], kFullYaw);
                } else {
                    pi = p.leftStick[1] * kFullPitch;
                    yi = p.leftStick[0] * kFullYaw;
                }
            } else {
                pi = -p.pointerOffset[1] * kFullPitch;
                yi = p.pointerOffset[0] * kFullYaw;
                limit = 6.0f;
            }
            pitch += pi * level.lookRotMul[0];
            yaw += yi * level.lookRotMul[1];
            ++n;
            return true;
        });
        // Full left and full right from two players average to zero.
        if (n > 1) {
            pitch /= static_cast<float>(n);
            yaw /= static_cast<float>(n);
        }
    }
    if (gGameCamStickLookDisabled)
        pitch = yaw = 0.0f;
    s.stickPitch = pitch * weight;
    s.stickYaw = yaw * weight;

    const int32_t idle = IdleState(weight);
    float goalPitch, goalYaw;
    // Input under one degree does not interrupt glancing, so slight stick drift is tolerated.
    if (std::fabs(s.stickPitch) >= kThreshold || std::fabs(s.stickYaw) >= kThreshold || idle == 0) {
        s.holdTime = 0.0f;
        s.glancePitch = s.glanceYaw = 0.0f;
        s.centreWeight = Math_Approach(s.centreWeight, 1.0f, 1.5f * dt);
        goalPitch = s.stickPitch;
        goalYaw = s.stickYaw;
    } else {
        // Together with the next addition, time runs three times as fast under a menu until it
        // reaches ten.
        if (idle == 2 && s.holdTime < 10.0f)
            s.holdTime += 2.0f * dt;
        s.holdTime += dt;
        // Scaling the chance by frame time gives about one new glance every three seconds at any
        // frame rate; until then the last one stays the goal.
        if (GameCamN_RandomUnit() < 0.333f * dt) {
            s.glancePitch = (GameCamN_RandomUnit() * 2.0f - 1.0f) * kFullPitch;
            s.glanceYaw = (GameCamN_RandomUnit() * 2.0f - 1.0f) * kFullYaw;
            if (idle != 2) {
                s.glancePitch *= level.lookRotMul[0];
                s.glanceYaw *= level.lookRotMul[1];
            }
            // Early glances are small: at a hold time of 2 they have a fifth of their size.
            if (s.holdTime < 10.0f) {
                s.glancePitch *= s.holdTime / 10.0f;
                s.glanceYaw *= s.holdTime / 10.0f;
            }
        }
        goalPitch = s.glancePitch;
        goalYaw = s.glanceYaw;
        // The low weight makes the camera drift slowly into a glance; stick input raises it back
        // to 1 in about 0.6 seconds.
        s.centreWeight = Math_Approach(s.centreWeight, 0.075f, 3.0f * dt);
    }
    // Centre to full deflection takes at least half a second.
    s.smoothedPitch = Math_Approach(s.smoothedPitch, goalPitch, 2.0f * kFullPitch * dt);
    s.smoothedYaw = Math_Approach(s.smoothedYaw, goalYaw, 2.0f * kFullYaw * dt);
    // The last factor is 1 at weight 1, 2 at one half and 3 at zero, so offsets fade faster as the
    // weight falls.
    const float rate = limit * s.centreWeight * (3.0f * (1.0f - weight) + weight);
    s.appliedPitch = Math_LerpFrameScaled(s.appliedPitch, s.smoothedPitch, rate);
    s.appliedYaw = Math_LerpFrameScaled(s.appliedYaw, s.smoothedYaw, rate);
}

float GameCam_SplitStickLookWeight(float overallSplitWeight)
{
    // Maps 0.05 to 0.2 onto 0 to 1. The clamps must precede the sine, which would turn back
    // outside that range.
    const float f = (overallSplitWeight - 0.05f) / 0.15f;
    if (f < 0.0f)
        return 0.0f;
    if (f > 1.0f)
        return 1.0f;
    // A smooth S-curve: a split weight of 0.1 gives f = 1/3, a sine of -0.5 and a result of 0.25.
    return (1.0f + RySinRadians((f - 0.5f) * 3.14159265f)) * 0.5f;
}
