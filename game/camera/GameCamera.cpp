/*
 * Owns the game cameras and the effects laid over their view. The cameras come zeroed from the
 * permanent region and are reached through shared pointers; a null camera argument generally means
 * the default one. Reset returns a camera to rest, and a blend records the pose it starts from.
 * Jolt, shake and sway keep their state in the camera and rotate its output matrix in place, so
 * the axes must be copied from that matrix after them, and the focus point worked out after the
 * axes.
 */
#include "game/camera/GameCamera.h"
#include "game/camera/CameraCut.h"

#include "game/camera/CameraNeighbours.h"
#include "game/cutscenes/CutsceneCameraView.h"
#include "game/camera/CameraPlayers.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelHelpers.h"
#include "game/hud/Hints.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <new>

GameCamera* gGameCamDefault = nullptr;
GameCamera* gGameCamMain = nullptr;
GameCamera* gGameCamReference = nullptr;
GameCamera* gGameCamSplit = nullptr;
GameCamera* GameCam_ScriptedCamera = nullptr;
int32_t GameCam_TransitionState = kCamTransitionNone;
uint8_t gGameCamStickLookDisabled = 0;
MagicCameraBlock* gMagicCameraBlock = nullptr;
SplitScreenGameCameraAdaptor* gGameCamSplitAdaptors[kGameCamSplitCount] = {};

GameCamNeighbours GameCamNeighbours_Defaults() { return GameCamNeighbours{}; }
GameCamNeighbours gGameCamNeighbours = GameCamNeighbours_Defaults();
GameCamPath* gGameCamPath = nullptr;
GameCamDoorDestination gGameCamDoorDestination = {};

int32_t GameCamN_PlayerCount() { return GameCam_CountPlayers(); }

int32_t GameCamN_GetPlayer(int32_t slot, CamPlayer* out)
{
    *out = CamPlayer{};
    const int32_t found = GameCam_ReadPlayer(slot, out);
    // Set after the read and whatever its result, so the caller gets the slot back even for a
    // player that was not found.
    out->slot = slot;
    return found;
}

float GameCamN_MaxJoltDistance()
{
    // With no hook the range is 0, and since no distance is below 0, a jolt with a source position
    // then never starts.
    return gGameCamNeighbours.maxJoltDistance ? gGameCamNeighbours.maxJoltDistance() : 0.0f;
}

int32_t GameCamN_HasSocks() { return GameCam_LevelHasSocks(); }
int32_t GameCamN_TopMenuId() { return Menu_GetCurrentId(); }
uint32_t GameCamN_FrameCounter() { return GameCam_FrameCounter(); }

void GameCamN_PlainEye(float* eye)
{
    // Eye height and pull-back of a walking player's view.
    constexpr float kHeight = 3.0f, kBack = 5.0f;
    // The first player start point (the first of the players' respawn records).
    float start[3] = {};
    if (const float* p = gPlayerStartPoints[0].position)
        std::memcpy(start, p, sizeof start);
    // Behind the start: away from the origin along the ground; facing +z
    // when the start is above the origin.
    float dx = start[0], dz = start[2];
    // A start at (3, 0, 4) has length 5 and direction (0.6, 0.8), which puts the eye at (6, 3, 8).
    // The 1e-4 limit below avoids dividing by a length near zero.
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 1e-4f) {
        dx /= length;
        dz /= length;
    } else {
        dx = 0.0f;
        dz = -1.0f;
    }
    eye[0] = start[0] + dx * kBack;
    eye[1] = start[1] + kHeight;
    eye[2] = start[2] + dz * kBack;
}

// The factor is 1/65535, so a random value of 65535 becomes 1.0.
float GameCam_RandomUnit() { return static_cast<float>(Game_Random()) * 1.5259022e-5f; }

float GameCamN_RandomUnit()
{
    return GameCam_RandomUnit();
}

GameCamLevel GameCam_LevelSettings()
{
    // Stands in when there is no current world or the world has no level, so callers always get
    // usable settings.
    static const LevelRecord kDefaults;
    const LevelRecord* l = gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level : &kDefaults;
    return {static_cast<float>(l->camPosSeek), static_cast<float>(l->camAngSeek), static_cast<float>(l->camPullback),
            static_cast<float>(l->camLateral), l->camTilt, {l->lookRotMul[0], l->lookRotMul[1]}};
}

int32_t GameCam_TruncAngle(float units)
{
    // The negated test also catches NaN. Converting NaN or a value beyond the 64-bit range to an
    // integer is undefined, so both give 0.
    if (!(std::fabs(units) < 9.0e18f))
        return 0;
    // Going through 64 bits lets large angles wrap to one turn of 65536 units: 70000 becomes 4464,
    // and -1.5 truncates to -1 and becomes 65535.
    return static_cast<int32_t>(static_cast<uint64_t>(static_cast<int64_t>(units)) & 0xFFFFu);
}

// ---- blocks ------------------------------------------------------------------

void SplitScreenGameCameraAdaptor::GetPosition(float* out) { std::memcpy(out, camera_->eye, 3 * sizeof(float)); }
// The getters copy from the camera at the time of the call, so the adaptor must not be used once
// its camera's memory is gone.
void SplitScreenGameCameraAdaptor::GetTarget(float* out) { std::memcpy(out, camera_->target, 3 * sizeof(float)); }
void SplitScreenGameCameraAdaptor::GetFocus(float* out) { std::memcpy(out, camera_->focus, 3 * sizeof(float)); }
void SplitScreenGameCameraAdaptor::GetMatrix(float* out) { std::memcpy(out, camera_->output, 16 * sizeof(float)); }

namespace {

// No constructor runs here: the types taken this way must be valid when all their bytes are zero.
// Returns null when the region has no room.
template <typename T> T* Take(uint8_t** cursor, uint8_t* end, int32_t count)
{
    uint8_t* const* e = &end;
    void* p = Game_BumpAlloc(cursor, e, sizeof(T) * static_cast<size_t>(count));
    if (p)
        std::memset(p, 0, sizeof(T) * static_cast<size_t>(count));
    return static_cast<T*>(p);
}

} // namespace

void GameCam_InitializePerm(uint8_t** cursor, uint8_t* end)
{
    if (!cursor || !*cursor)
        return;
    GameCamera* main = Take<GameCamera>(cursor, end, kGameCamMainCount);
    GameCamera* reference = Take<GameCamera>(cursor, end, kGameCamReferenceCount);
    GameCamera* split = Take<GameCamera>(cursor, end, kGameCamSplitCount);
    MagicCameraBlock* magic = Take<MagicCameraBlock>(cursor, end, 1);
    // The shared pointers change only once all four blocks exist, so a region that is too small
    // leaves the previous set in place.
    if (!main || !reference || !split || !magic)
        return;
    // Must come before the assignments below, because it clears these same pointers and deletes
    // the old adaptors.
    GameCam_ReleasePerm();
    gGameCamMain = main;
    gGameCamDefault = main;
    gGameCamReference = reference;
    gGameCamSplit = split;
    gMagicCameraBlock = magic;
    // The adaptors live on the heap, unlike the cameras they point at. A failed allocation leaves
    // a null entry, so users of the array must allow for one.
    for (int32_t i = 0; i < kGameCamSplitCount; ++i)
        gGameCamSplitAdaptors[i] = new (std::nothrow) SplitScreenGameCameraAdaptor(&split[i]);
}

void GameCam_ReleasePerm()
{
    for (SplitScreenGameCameraAdaptor*& a : gGameCamSplitAdaptors) {
        delete a;
        a = nullptr;
    }
    // The camera blocks are only forgotten, not freed, as they belong to the permanent region.
    gGameCamMain = gGameCamDefault = gGameCamReference = gGameCamSplit = nullptr;
    gMagicCameraBlock = nullptr;
    GameCam_ScriptedCamera = nullptr;
    GameCam_TransitionState = kCamTransitionNone;
}

GameCamera* GameCam_Get(int32_t index)
{
    // The cast and the modulo keep the result inside the array for whatever index comes in; -1 is
    // taken as 255 before it wraps.
    return gGameCamMain ? &gGameCamMain[static_cast<uint8_t>(index) % kGameCamMainCount] : nullptr;
}

GameCamera* GameCam_Resolve(GameCamera* camera) { return camera ? camera : gGameCamDefault; }

// ---- reset and blend -------------------------------------------------------------

namespace {

void ResetOne(GameCamera* c, const GameCamLevel& level)
{
    c->mode = c->previousMode = kCamModeNone;
    c->joltAmplitude = 0.0f;
    c->shakeAmplitude = c->shakeStrength = c->shakeTimeLeft = 0.0f;
    c->shakeSpeed = 1.0f;
    c->blendDuration = c->blendTimer = 0.0f;
    // No sock and no point, so a search after a reset has no old location to start from.
    c->sock.sock = -1;
    c->sock.point = 0xFFFF;
    c->eyeSeekRate = level.camPosSeek;
    c->aimSeekRate = level.camAngSeek;
    c->nudgeA = c->nudgeASmoothed = c->nudgeB = c->nudgeBSmoothed = 0.0f;
    c->swayPhase = 0;
    c->swayRate = c->swayAmplitude = 0.0f;
    GameCam_ResetStickLook(c);
}

} // namespace

void GameCam_SetBlendFactor(GameCamera* camera, float factor)
{
    if (GameCamera* c = GameCam_Resolve(camera))
        c->blendFactor = factor;
}

void GameCam_SnapBlend(GameCamera* camera)
{
    if (GameCamera* c = GameCam_Resolve(camera)) {
        c->blendTargetByte = 255;
        c->blendLastValue = c->blendValue;
    }
}

void GameCam_Reset(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    const GameCamLevel level = GameCam_LevelSettings();
    ResetOne(c, level);
    // The path, the cut, the transition and the magic block are shared, so resetting a single
    // camera clears them for the others too.
    gGameCamPath = nullptr;
    gCameraCut.running = 0; // a cut plays as the path
    GameCam_TransitionState = kCamTransitionNone;
    if (gMagicCameraBlock)
        *gMagicCameraBlock = MagicCameraBlock{};
    // Only a reset of the default camera spreads to the reference and split cameras.
    if (c == gGameCamDefault) {
        for (int32_t i = 0; i < kGameCamReferenceCount && gGameCamReference; ++i)
            ResetOne(&gGameCamReference[i], level);
        for (int32_t i = 0; i < kGameCamSplitCount && gGameCamSplit; ++i)
            ResetOne(&gGameCamSplit[i], level);
    }
}

void GameCam_StartBlend(GameCamera* camera, float duration, float delay, int32_t angles)
{
    GameCamera* c = GameCam_Resolve(camera);
    // A camera without a mode has no pose to blend from. The negated test refuses a NaN duration
    // as well as zero and negative ones.
    if (!c || !(duration > 0.0f) || c->mode == kCamModeNone)
        return;
    c->pitchStart = c->pitchDesired;
    c->yawStart = c->yawDesired;
    c->rollStart = c->rollDesired;
    c->blendStarted = 1;
    c->blendMode = angles ? 2 : 1;
    c->blendDelay = delay;
    c->modeBeforeBlend = c->previousMode;
    c->blendTimer = 0.0f;
    c->blendDuration = duration;
    // Each position is kept twice: the start copy holds the pose at this moment, and the moving
    // copy begins equal to it.
    std::memcpy(c->blendMovingEye, c->desiredEye, sizeof c->blendMovingEye);
    std::memcpy(c->blendStartEye, c->desiredEye, sizeof c->blendStartEye);
    std::memcpy(c->blendMovingTarget, c->target, sizeof c->blendMovingTarget);
    std::memcpy(c->blendStartTarget, c->target, sizeof c->blendStartTarget);
}

// The test is strict, so a reset camera, with timer and duration both 0, counts as not blending.
bool GameCam_BlendRunning(const GameCamera* c) { return c->blendTimer < c->blendDuration; }

// ---- jolt ------------------------------------------------------------------------

void GameCam_Jolt(GameCamera* camera, float amplitude, int32_t axis, const float* source)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    const float a = std::fabs(amplitude);
    // A jolt no stronger than what is left of the current one is dropped, so small jolts cannot
    // cut a large one short.
    if (!(a > c->joltAmplitude))
        return;
    float value = a;
    bool take = true;
    if (source) {
        const float d = RyVecDist(c->eye, source, nullptr);
        const float m = GameCamN_MaxJoltDistance();
        take = false;
        // Strength falls off linearly with distance: amplitude 0.5 at distance 5 with a range of
        // 20 gives 0.5 * 15 / 20 = 0.375. The test also keeps a range of 0 from reaching the
        // division.
        if (d < m) {
            value = a * (m - d) / m;
            take = value > c->joltAmplitude;
        }
    }
    if (take) {
        c->joltAmplitude = c->joltInitial = value;
        c->joltSign = amplitude < 0.0f;
    }
    c->joltAxis = static_cast<uint8_t>(axis);
}

namespace {

void FixedJolt(GameCamera* camera, float size)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    // Drawn before the strength test, so a refused jolt still uses up one random number. Moving it
    // below would change the random sequence that follows.
    const bool negative = Game_Random() < 0x8000u;
    if (!(size > c->joltAmplitude))
        return;
    c->joltAmplitude = c->joltInitial = size;
    c->joltSign = negative;
    c->joltAxis = 2;
}

void PreRotate(float* m, int32_t axis, int32_t angle)
{
    switch (axis) {
    case 0: RyMtxPreRotateX(m, angle); break;
    case 1: RyMtxPreRotateY(m, angle); break;
    default: RyMtxPreRotateZ(m, angle); break;
    }
}

} // namespace

void GameCam_JoltMedium(GameCamera* camera) { FixedJolt(camera, 0.25f); }
void GameCam_JoltSmall(GameCamera* camera) { FixedJolt(camera, 0.2f); }

void GameCam_DecayJolt(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    // Amplitude falls by the frame time itself, so it is also the time left: 0.25 lasts 0.25. It
    // may end slightly below 0, which GameCam_ApplyJolt treats as finished.
    if (c && c->joltAmplitude > 0.0f)
        c->joltAmplitude -= Game_FrameTime;
}

void GameCam_ApplyJolt(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c || !(c->joltAmplitude > 0.0f) || !(c->joltInitial > 0.0f))
        return;
    const float a = c->joltAmplitude, i = c->joltInitial;
    // A whole number of waves, so the swing ends at angle 0 without a jump: an initial 0.25 gives
    // one wave, 0.5 gives two.
    const float n = static_cast<float>(static_cast<int64_t>(i / 0.333f) + 1);
    const int32_t phase = GameCam_TruncAngle(n * 65536.0f * (i - a) / i);
    // 546 units are about 3 degrees. For initial 0.25 with 0.1875 left, the phase is 16384, a
    // quarter turn where the sine is 1, so the angle is 102 units.
    int32_t angle = GameCam_TruncAngle(RySinAngle(phase) * a * 546.0f);
    if (c->joltSign)
        angle = -angle;
    PreRotate(c->output, c->joltAxis, angle);
}

// ---- shake and sway ----------------------------------------------------------

namespace {

void DrawShakeGoal(GameCamera* c)
{
    // The goal is a random point within 0.1 of the centre, made from a random length turned by a
    // random angle, then widened by a third along x.
    const float r = static_cast<float>(Game_Random()) * 1.5259022e-5f;
    const float up[3] = {0.0f, r * 0.1f, 0.0f};
    RyVecRotateZ(c->shakeGoal, up, static_cast<int32_t>(Game_Random() & 0xFFFFu));
    c->shakeGoal[0] *= 1.3333334f;
}

} // namespace

void GameCam_SetShake(GameCamera* camera, float strength, float time, float speed, int32_t restart)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    c->shakeStrength = strength;
    c->shakeTimeLeft = time;
    c->shakeSpeed = speed;
    // Without a restart the amplitude is left alone and GameCam_UpdateShake moves it towards the
    // new strength over the coming frames.
    if (!restart)
        return;
    c->shakeAmplitude = strength;
    DrawShakeGoal(c);
    std::memcpy(c->shakeDirection, c->shakeGoal, sizeof c->shakeDirection);
}

void GameCam_UpdateShake(GameCamera* camera, float baseAmplitude)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    const float dt = Game_FrameTime;
    float goal = baseAmplitude > 0.0f ? baseAmplitude : 0.0f;
    bool timeLeft = false;
    if (c->shakeTimeLeft > 0.0f) {
        c->shakeTimeLeft -= dt;
        // Tested again after the subtraction, so the frame in which the time runs out already
        // heads back to the base amplitude.
        if (c->shakeTimeLeft > 0.0f) {
            goal = c->shakeStrength;
            timeLeft = true;
        }
    }
    c->shakeAmplitude = Math_Approach(c->shakeAmplitude, goal, 2.0f * dt);
    // A new goal is drawn once the direction has nearly reached the old one, which keeps the shake
    // wandering.
    if (RyVecDist(c->shakeDirection, c->shakeGoal, nullptr) < 0.00062500004f)
        DrawShakeGoal(c);
    // Two followers in a row smooth the motion: the direction chases the goal, and the offset
    // chases the direction more slowly. The camera's shake speed counts only while a timed shake
    // runs.
    Vec3_LerpFrameScaled(c->shakeDirection, c->shakeDirection, c->shakeGoal, timeLeft ? 10.0f * c->shakeSpeed : 10.0f);
    Vec3_LerpFrameScaled(c->shakeOffset, c->shakeOffset, c->shakeDirection, timeLeft ? 2.0f * c->shakeSpeed : 2.0f);
    const float amp = c->shakeAmplitude;
    const float ox = c->shakeOffset[0] * amp, oy = c->shakeOffset[1] * amp;
    // The offset already holds the amplitude once, so the angle grows with its square. With an
    // unscaled offset of 0.1, amplitude 1 gives about 910 units, or 5 degrees, and amplitude 0.5 a
    // quarter of that.
    RyMtxPreRotateX(c->output, GameCam_TruncAngle(amp * 910.0f * oy / 0.1f));
    RyMtxPreRotateY(c->output, GameCam_TruncAngle(910.0f * amp * ox / 0.1f));
}

void GameCam_UpdateSway(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c || !(c->swayAmplitude > 0.0f))
        return;
    const int64_t step = static_cast<int64_t>(GameCam_TruncAngle(Game_FrameTime * 65536.0f * c->swayRate));
    // Added as unsigned because signed overflow is undefined. A negative rate arrives as a step
    // just short of a full turn, which comes to the same angle after the mask below.
    c->swayPhase = static_cast<int32_t>(static_cast<uint32_t>(c->swayPhase) + static_cast<uint32_t>(step));
    const float s = RySinAngle(c->swayPhase & 0xFFFF);
    // The amplitude is in degrees: 2 at the peak of the sine gives 364 units.
    RyMtxPreRotateZ(c->output, GameCam_TruncAngle(s * c->swayAmplitude * 65536.0f / 360.0f));
}

void GameCam_CopyAxes(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    // The output matrix has rows of four floats and the axes rows of three, so each row is copied
    // without its fourth value.
    for (int r = 0; r < 3; ++r)
        std::memcpy(&c->axes[3 * r], &c->output[4 * r], 3 * sizeof(float));
}

void GameCam_UpdateFocusPoint(GameCamera* camera)
{
    GameCamera* c = GameCam_Resolve(camera);
    if (!c)
        return;
    const float d = RyVecDist(c->target, c->eye, nullptr);
    // The third axis row is the view direction. The focus lies along it at the target's distance,
    // so it differs from the target whenever the camera is not looking straight at it.
    for (int a = 0; a < 3; ++a)
        c->focus[a] = c->eye[a] + c->axes[6 + a] * d;
}

// The main view's camera: the default game camera's eye.
int32_t GameCam_DefaultEye(float* out)
{
    // Without a default camera the caller's buffer is left untouched, so the result must be
    // checked before the eye is used.
    const GameCamera* camera = gGameCamDefault;
    if (!camera)
        return 0;
    out[0] = camera->eye[0], out[1] = camera->eye[1], out[2] = camera->eye[2];
    return 1;
}
