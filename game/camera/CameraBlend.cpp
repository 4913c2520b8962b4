// The steps every camera update ends with: the blend, the eye step, the
// angles, the matrices and the default camera's view volume.
#include "game/camera/CameraNeighbours.h"
#include "game/camera/GameCamera.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

// Turns a desired eye and target into a camera's final pose and matrices. GameCam_AdvanceBlend
// moves the blend on and returns two factors: f drives the eye in GameCam_StepEye, g the angles in
// GameCam_UpdateAngles. The angles are measured from the eye and target StepEye has just stored,
// and GameCam_BuildMatrices reads the eye, angles and stick look, so the steps must run in that
// order. GameCam_BuildViewVolume needs the finished plain matrix and writes six planes shared by
// all cameras. Functions that take a camera change nothing when GameCam_Resolve gives null.
GameCamPlane gGameCamViewVolume[6] = {};
// Half width and half height of the view one unit ahead of the eye.
float gGameCamViewExtent[2] = {0.75f, 0.5625f};

GameCamBlendFactors GameCam_AdvanceBlend(GameCamera* camera, int32_t previousMode, const SockLocation* saved,
                                         const float* desiredEye, const float* desiredTarget, float blendTime)
{
    GameCamera* c = GameCam_Resolve(camera);
    GameCamBlendFactors r{0.0f, 0.0f};
    if (!c)
        return r;
    // Sock changes count only within a steady mode. Entering or leaving the socks takes a fixed
    // one-second blend; moving to another sock or lane takes the caller's blendTime.
    if (saved && c->mode == previousMode) {
        const bool wasIn = saved->sock != -1, isIn = c->sock.sock != -1;
        if (wasIn != isIn)
            GameCam_StartBlend(c, 1.0f, 0.0f, 1);
        else if (wasIn && (saved->sock != c->sock.sock || saved->lane != c->sock.lane))
            GameCam_StartBlend(c, blendTime, 0.0f, 1);
    }
    // The end pose is captured once, on the first update after a blend starts. Later updates keep
    // it, though the desired pose may go on moving.
    if (c->blendStarted) {
        c->blendStarted = 0;
        std::memcpy(c->blendEndEye, desiredEye, sizeof c->blendEndEye);
        std::memcpy(c->blendEndTarget, desiredTarget, sizeof c->blendEndTarget);
    }
    if (c->blendTimer < c->blendDuration) {
        // The frame that uses up the delay does not advance the timer as well: a delay of 0.5 at
        // 0.125 a frame holds for four frames and the timer first moves on the fifth.
        if (c->blendDelay > 0.0f) {
            c->blendDelay -= Game_FrameTime;
        } else {
            c->blendTimer += Game_FrameTime;
            if (c->blendTimer > c->blendDuration)
                c->blendTimer = c->blendDuration;
        }
    }
    // Tested again after the advance, so the frame that reaches the duration returns zero factors.
    // A zero duration never gets here, which keeps the division valid.
    if (c->blendTimer < c->blendDuration) {
        r.f = c->blendTimer / c->blendDuration;
        // g runs twice as fast and stops at 1, so the angles arrive at half time: f = 0.25 gives g
        // = 0.5, f = 0.5 gives g = 1.
        r.g = std::fmin(2.0f * r.f, 1.0f);
        for (int a = 0; a < 3; ++a) {
            c->blendMovingEye[a] = c->blendStartEye[a] + (c->blendEndEye[a] - c->blendStartEye[a]) * r.f;
            c->blendMovingTarget[a] = c->blendStartTarget[a] + (c->blendEndTarget[a] - c->blendStartTarget[a]) * r.f;
        }
    }
    return r;
}

void GameCam_StepEye(GameCamera* camera, int32_t previousMode, const GameCamBlendFactors& b, const float* desiredEye,
                     const float* desiredTarget, int32_t snap)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    const bool blending = GameCam_BlendRunning(c);
    float input[3];
    // The moving eye is itself pulled towards the live desired eye by f, so a goal that moved
    // after the capture is still met at the end. From 0 to a steady 10 at f = 0.5 the moving eye
    // is 5 and the input 7.5.
    for (int a = 0; a < 3; ++a)
        input[a] = blending ? c->blendMovingEye[a] + (desiredEye[a] - c->blendMovingEye[a]) * b.f : desiredEye[a];
    if (snap || (c->mode != previousMode && !blending)) {
        std::memcpy(c->eye, input, sizeof c->eye);
    } else {
        // The cap keeps a long frame from overshooting: rate 5 at 0.125 closes 0.625 of the gap,
        // at 0.25 all of it.
        const float k = std::fmin(c->eyeSeekRate * Game_FrameTime, 1.0f);
        for (int a = 0; a < 3; ++a)
            c->eye[a] += (input[a] - c->eye[a]) * k;
    }
    // memmove allows the caller to pass the camera's own fields.
    std::memmove(c->desiredEye, desiredEye, sizeof c->desiredEye);
    std::memmove(c->target, desiredTarget, sizeof c->target);
}

// Yaw 0 looks along +z and a quarter turn (0x4000) along +x; pitch is positive when looking down.
// The cast wraps negatives, so -0x4000 becomes 0xC000. Either output may be null.
void GameCam_AnglesTowards(const float* eye, const float* target, uint16_t* pitch, uint16_t* yaw)
{
    const float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
    const float h = std::sqrt(dx * dx + dz * dz);
    if (pitch)
        *pitch = static_cast<uint16_t>(GameCam_TruncAngle(-std::atan2(dy, h) * kAngleUnitsPerRadian));
    if (yaw)
        *yaw = static_cast<uint16_t>(GameCam_TruncAngle(std::atan2(dx, dz) * kAngleUnitsPerRadian));
}

void GameCam_UpdateAngles(GameCamera* camera, int32_t previousMode, float g, float rollRate, int32_t pitchOverride,
                          int32_t yawOverride, int32_t rollOverride, const uint16_t* rollSource, int32_t snapRoll)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    uint16_t pitch, yaw, roll;
    GameCam_AnglesTowards(c->eye, c->target, &pitch, &yaw);
    // -1 means no override. An override replaces the goal before the blend, so a mode 2 blend
    // still eases towards it.
    if (pitchOverride != -1)
        pitch = static_cast<uint16_t>(pitchOverride);
    if (yawOverride != -1)
        yaw = static_cast<uint16_t>(yawOverride);
    roll = rollOverride != -1 ? static_cast<uint16_t>(rollOverride) : rollSource ? *rollSource : 0;
    const bool blending = GameCam_BlendRunning(c);
    if (blending && c->blendMode == 2) {
        // Blends along the difference from start to goal, reaching the goal at g = 1: from 0 to
        // 0x2000 at g = 0.25 gives 0x0800.
        auto blend = [g](uint16_t start, uint16_t goal) {
            return static_cast<uint16_t>(
                GameCam_TruncAngle(static_cast<float>(start) + static_cast<float>(Angle_Diff16(start, goal)) * g));
        };
        pitch = blend(c->pitchStart, pitch);
        yaw = blend(c->yawStart, yaw);
        roll = blend(c->rollStart, roll);
    }
    c->pitchDesired = pitch;
    c->yawDesired = yaw;
    c->rollDesired = roll;
    // Same condition as the eye's snap in GameCam_StepEye, so both need the same previousMode for
    // position and angles to jump in the same frame.
    if (c->mode != previousMode && !blending) {
        c->pitch = pitch;
        c->yaw = yaw;
        c->roll = roll;
        return;
    }
    c->pitch = pitchOverride != -1 ? pitch : Angle_LerpFrameScaled(c->pitch, pitch, c->aimSeekRate);
    c->yaw = yawOverride != -1 ? yaw : Angle_LerpFrameScaled(c->yaw, yaw, c->aimSeekRate);
    // A roll rate of zero or less falls back to the aim seek rate.
    if (snapRoll || rollOverride != -1)
        c->roll = roll;
    else
        c->roll = Angle_LerpFrameScaled(c->roll, roll, rollRate > 0.0f ? rollRate : c->aimSeekRate);
}

namespace {

// Roll, pitch, yaw is a fixed order; swapping them changes the view once two angles are nonzero.
// The masks wrap sums past a full turn: 0xF000 + 0x2000 becomes 0x1000.
void RotationMatrix(float* m, uint32_t pitch, uint32_t yaw, uint32_t roll, const float* eye)
{
    RyMtxSetRotateZ(m, static_cast<int32_t>(roll & 0xFFFFu));
    RyMtxRotateX(m, static_cast<int32_t>(pitch & 0xFFFFu));
    RyMtxRotateY(m, static_cast<int32_t>(yaw & 0xFFFFu));
    m[12] = eye[0], m[13] = eye[1], m[14] = eye[2], m[15] = 1.0f;
}

} // namespace

void GameCam_BuildMatrices(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    // Characters that carry their own axes give the camera theirs.
    float sum[9] = {};
    int32_t n = 0;
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
        if (p.orientationMode == 4) {
            for (int i = 0; i < 9; ++i)
                sum[i] += p.axes[i];
            ++n;
        }
        return true;
    });
    if (n > 0) {
        // A single character's axes are copied as they are; a mean of several is shorter than unit
        // length and needs normalising.
        if (n > 1)
            for (int r = 0; r < 3; ++r) {
                RyVecScaleInPlace(&sum[3 * r], 1.0f / static_cast<float>(n));
                RyVecNormalise(&sum[3 * r], &sum[3 * r]);
            }
        RyMtxSetIdentity(c->look);
        for (int r = 0; r < 3; ++r)
            std::memcpy(&c->look[4 * r], &sum[3 * r], 3 * sizeof(float));
        std::memcpy(&c->look[12], c->eye, 3 * sizeof(float));
        std::memcpy(c->output, c->look, sizeof c->output);
        // On this path the camera's pitch, yaw and stick look are not used. Roll goes into output
        // and plain, while look stays without it.
        RyMtxPreRotateZ(c->output, static_cast<int32_t>(c->roll & 0xFFFFu));
        for (int r = 0; r < 3; ++r)
            RyVecNormalise(&c->output[4 * r], &c->output[4 * r]);
        std::memcpy(c->plain, c->output, sizeof c->plain);
        return;
    }
    // The stick look is added to look and output only. Plain leaves it out, so the view volume
    // does not swing with the stick.
    const uint32_t lookPitch = c->pitch + static_cast<uint32_t>(GameCam_TruncAngle(c->stick.appliedPitch));
    const uint32_t lookYaw = c->yaw + static_cast<uint32_t>(GameCam_TruncAngle(c->stick.appliedYaw));
    RotationMatrix(c->look, lookPitch, lookYaw, c->roll, c->eye);
    std::memcpy(c->output, c->look, sizeof c->output);
    RotationMatrix(c->plain, c->pitch, c->yaw, c->roll, c->eye);
}

// Places the camera at once, with no smoothing and zero roll, and rebuilds its matrices. Blend
// fields are left alone, so a running blend carries on at the next update.
void GameCam_SetLookAt(GameCamera* camera, const float* eye, const float* target)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c || !eye || !target)
        return;
    std::memmove(c->eye, eye, sizeof c->eye);
    std::memmove(c->desiredEye, eye, sizeof c->desiredEye);
    std::memmove(c->target, target, sizeof c->target);
    uint16_t pitch, yaw;
    GameCam_AnglesTowards(c->eye, c->target, &pitch, &yaw);
    c->pitch = pitch;
    c->yaw = yaw;
    c->roll = 0;
    GameCam_BuildMatrices(c);
}

namespace {

// The normal is (b - a) x (c - a), so the order of the corners decides which way it faces; d only
// counts towards the centre. A quad without area keeps a zero normal.
void PlaneFromQuad(GameCamPlane* p, const float* a, const float* b, const float* c, const float* d)
{
    for (int i = 0; i < 3; ++i)
        p->centre[i] = (a[i] + b[i] + c[i] + d[i]) * 0.25f;
    float e1[3], e2[3];
    RyVecSub(e1, b, a);
    RyVecSub(e2, c, a);
    RyVecCross(p->normal, e1, e2);
    if (RyVecLengthSqr(p->normal) > 0.0f)
        RyVecNormalise(p->normal, p->normal);
}

} // namespace

void GameCam_BuildViewVolume(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    // Corners UL, UR, LL, LR.
    const float sx[4] = {-1.0f, 1.0f, -1.0f, 1.0f}, sy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    float n[4][3], f[4][3];
    for (int k = 0; k < 4; ++k) {
        // The corners are drawn in to 85% of the view. At the starting extents that is 0.6375
        // across and 0.478 up for each unit ahead.
        const float dir[3] = {sx[k] * 0.85f * gGameCamViewExtent[0], sy[k] * 0.85f * gGameCamViewExtent[1], 1.0f};
        float r[3], u[3];
        RyVecMtxRotate(r, dir, c->plain);
        RyVecAdd(n[k], c->eye, r);
        RyVecNormalise(u, r);
        // The 5 units run along each corner's ray, not straight ahead, so the far plane lies about
        // 4.91 ahead of the eye and the near plane 1.
        RyVecMulAdd(f[k], n[k], u, 5.0f);
    }
    enum { UL, UR, LL, LR };
    // Near, left, right, top, bottom, far. Each corner order makes the normal point into the
    // volume; reordering one turns its plane outwards.
    PlaneFromQuad(&gGameCamViewVolume[0], n[UL], n[LL], n[LR], n[UR]);
    PlaneFromQuad(&gGameCamViewVolume[1], n[UL], f[UL], f[LL], n[LL]);
    PlaneFromQuad(&gGameCamViewVolume[2], f[UR], n[UR], n[LR], f[LR]);
    PlaneFromQuad(&gGameCamViewVolume[3], n[UL], n[UR], f[UR], f[UL]);
    PlaneFromQuad(&gGameCamViewVolume[4], n[LL], f[LL], f[LR], n[LR]);
    PlaneFromQuad(&gGameCamViewVolume[5], f[UL], f[UR], f[LR], f[LL]);
}
