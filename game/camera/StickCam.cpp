/*
 * Moves a camera on a damped spring towards a point fixed in a character's frame, aims it at the
 * character's centre, then turns that aim by stick-driven yaw and pitch. The position lives in the
 * last row of `view` and carries over between updates, while the three axis rows are rebuilt each
 * time. StickCam_Step is the gated entry: on its first pass it binds the global record to player
 * slot 0, then it runs the update. StickCam_Init has to come before StickCam_SetCriticalDamping,
 * which reads the stored omega.
 */
#include "game/camera/StickCam.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymathsconv.h"

#include <cmath>
#include <cstring>

// StickCam_Step does not call StickCam_Init, so the global record must get its starting values
// here.
StickCam gStickCam = [] {
    StickCam c;
    StickCam_Init(&c);
    return c;
}();
RYCAMERA gStickCamCamera{};
uint8_t gStickCamAllowed = 0;
uint8_t gStickCamStarted = 0;

namespace {

// 65536 / 360, as a full turn is 65536 units: 30 degrees gives 5461.
constexpr float kDegreesToAngle16 = 182.04445f;
// On the -1 to 1 scale; bytes 116 to 140 fall inside it and read as centred.
constexpr float kStickDeadZone = 0.1f;
// Degrees per update, not per second.
constexpr float kEaseRate = 1.0f;

// Spring law a = (-k(x - target) - cv) / m. The target is the model's position row plus its axes
// scaled by the offset, with the third axis subtracted so that a positive offset lies behind. An
// identity model with offset (0, 1, 5) gives (0, 1, -5).
void Acceleration(StickCam* cam, const float* position, float* out)
{
    const float* m = cam->character->model;
    float target[3];
    for (int i = 0; i < 3; ++i)
        target[i] = m[12 + i] + m[i] * cam->offset[0] + m[4 + i] * cam->offset[1] - m[8 + i] * cam->offset[2];
    for (int i = 0; i < 3; ++i)
        out[i] = (-cam->stiffness * (position[i] - target[i]) - cam->damping * cam->velocity[i]) / cam->mass;
}

void Integrate(StickCam* cam)
{
    // Both the substep count and the mass are divisors below.
    if (!cam->character || cam->substeps <= 0 || cam->mass == 0.0f)
        return;
    const float dt = Game_FrameTime / static_cast<float>(cam->substeps);
    float* position = &cam->view[12];
    for (int32_t s = 0; s < cam->substeps; ++s) {
        Acceleration(cam, position, cam->acceleration);
        for (int i = 0; i < 3; ++i) {
            // The position step uses the velocity just updated; this order keeps a stiff spring
            // steadier than moving with the old velocity.
            cam->velocity[i] += cam->acceleration[i] * dt;
            position[i] += cam->velocity[i] * dt;
        }
    }
}

// Maps 0 to -1, 128 to 0 and 255 to about 0.992. The dead zone returns an exact zero, which Look
// compares against to detect release.
float StickValue(uint8_t byte)
{
    const float v = (static_cast<float>(byte) - 128.0f) / 128.0f;
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

// The player's pad's right stick; no player, no pad: centred.
void ReadStick(const StickCam* cam, float* x, float* y)
{
    *x = *y = 0.0f;
    if (cam->player < 0 || cam->player >= kMaxPlayers)
        return;
    const CharacterInstance* c = PlayerSlots[cam->player];
    const RyPadRecord* pad = c && c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr;
    if (!pad)
        return;
    *x = StickValue(pad->sticks[2]);
    *y = StickValue(pad->sticks[3]);
}

// The stick value is added as degrees per update, so a fully deflected stick needs about 30
// updates to reach a limit of 30.
float Look(float angle, float stick, float limit)
{
    if (stick == 0.0f)
        return Math_Approach(angle, 0.0f, kEaseRate);
    const float a = angle + stick;
    return a > limit ? limit : (a < -limit ? -limit : a);
}

uint32_t ToAngle16(float degrees)
{
    // Going through a signed integer lets negative angles wrap: -30 degrees becomes -5461, then
    // 60075 after the mask.
    return static_cast<uint32_t>(RyTruncToInt64(degrees * kDegreesToAngle16)) & 0xFFFFu;
}

} // namespace

void StickCam_Init(StickCam* c)
{
    std::memset(c, 0, sizeof *c);
    // Identity puts the camera at the world origin, so the first updates travel from there to the
    // character.
    RyMtxSetIdentity(c->view);
    c->offset[1] = 1.0f;
    c->offset[2] = 5.0f;
    c->stiffness = 25.0f;
    c->damping = 1.0f;
    c->mass = 1.0f;
    const float ratio = c->stiffness / c->mass;
    // sqrt(25 / 1) = 5. Code that changes stiffness or mass must refresh this before asking for
    // critical damping.
    c->omega = ratio > 0.0f ? std::sqrt(ratio) : 0.0f;
    c->dampingRatio = 1.0f;
    c->substeps = 10;
    c->stickX = c->stickY = 3.0f;
    c->yawLimit = c->pitchLimit = 30.0f;
    c->player = -1;
    c->character = nullptr;
}

void StickCam_SetCharacter(StickCam* camera, CharacterInstance* character) { camera->character = character; }

void StickCam_SetPlayer(StickCam* camera, CharacterInstance* character)
{
    camera->player = -1;
    // A null character skips the loop and leaves -1; the second bound keeps the index inside the
    // slot table whatever the player count says.
    for (int32_t i = 0; character && i < gPlayerCount && i < kMaxPlayers; ++i)
        if (PlayerSlots[i] == character) {
            camera->player = i;
            return;
        }
}

void StickCam_SetCriticalDamping(StickCam* camera)
{
    // 2m * sqrt(k / m) is the least damping that settles without oscillating; the initial values
    // give 2 * 1 * 5 = 10.
    camera->damping = 2.0f * camera->mass * camera->omega;
    camera->dampingRatio = 1.0f;
}

void StickCam_Update(StickCam* cam)
{
    if (!cam->character)
        return;
    // The spring moves first so that the aim below is taken from this frame's position.
    Integrate(cam);
    float direction[3], toCentre[3];
    RyVecSub(toCentre, cam->character->centre, &cam->view[12]);
    RyVecNormalise(direction, toCentre);

    ReadStick(cam, &cam->stickX, &cam->stickY);
    cam->yaw = Look(cam->yaw, cam->stickX, cam->yawLimit);
    cam->pitch = Look(cam->pitch, cam->stickY, cam->pitchLimit);

    // About the vertical axis by the yaw, then the horizontal one by the pitch.
    const uint32_t yaw = ToAngle16(cam->yaw), pitch = ToAngle16(cam->pitch);
    const float sy = Angle_Sin16(yaw), cy = Angle_Cos16(yaw);
    // Both results need the old direction, hence the temporaries. A positive yaw turns a +z aim
    // towards +x.
    const float x = direction[0] * cy + direction[2] * sy;
    const float z = -direction[0] * sy + direction[2] * cy;
    direction[0] = x;
    direction[2] = z;
    const float sp = Angle_Sin16(pitch), cp = Angle_Cos16(pitch);
    const float y2 = direction[1] * cp - direction[2] * sp;
    const float z2 = direction[1] * sp + direction[2] * cp;
    direction[1] = y2;
    direction[2] = z2;
    RyVecNormalise(direction, direction);

    const float worldUp[3] = {0.0f, 1.0f, 0.0f};
    float right[3], up[3];
    // Operand order sets the handedness: up cross +z gives +x, and swapping the operands would
    // mirror the view.
    RyVecCross(right, worldUp, direction);
    RyVecNormalise(right, right);
    RyVecCross(up, direction, right);
    RyVecNormalise(up, up);
    for (int i = 0; i < 3; ++i) {
        cam->view[i] = right[i];
        cam->view[4 + i] = up[i];
        cam->view[8 + i] = direction[i];
    }
    cam->view[3] = cam->view[7] = cam->view[11] = 0.0f;
    cam->view[15] = 1.0f;

    std::memcpy(gStickCamCamera.world, cam->view, sizeof cam->view);
    // A zero fov marks the record as not yet filled in; later updates keep whatever lens values it
    // holds. The default is 60 degrees in radians.
    if (gStickCamCamera.fov == 0.0f) {
        gStickCamCamera.fov = 1.0471976f;
        gStickCamCamera.nearDist = 0.15f;
        gStickCamCamera.farDist = 10000.0f;
    }
    RyCameraSet(&ryFrameState, &gStickCamCamera, 0);
    if (VirtualSplitScreen* split = Framework_GetSplitScreen())
        if (SplitScreenView* view = VirtualSplitScreen_GetSlotView(split, 0))
            view->camera = gStickCamCamera;
}

// The world update's step: once the game allows it and player 1's character
// asks for it, the camera takes player 1 (once), then runs every frame.
void StickCam_Step()
{
    CharacterInstance* c = PlayerSlots[0];
    // Checked on every call, so clearing the setting or the bit halts the camera, and it later
    // resumes from its stored position and angles.
    if (!gStickCamAllowed || !c || !(c->controlFlags & kStickCamControlBit))
        return;
    if (!gStickCamStarted) {
        gStickCamStarted = 1;
        StickCam_SetCharacter(&gStickCam, c);
        StickCam_SetPlayer(&gStickCam, c);
        StickCam_SetCriticalDamping(&gStickCam);
    }
    StickCam_Update(&gStickCam);
}
