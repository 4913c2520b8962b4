// The default (full-screen) camera's per-frame update: the mode choice, the
// mode's eye and target, the shared blend, angle and matrix steps, the
// engine hand-over and the players' visibility test.
#include "game/camera/CameraUpdate.h"
#include "game/camera/CameraCut.h"
#include "game/actions/Minecarts.h"

#include "game/camera/NetWorkGameCamera.h"
#include "game/camera/SockRules.h"
#include "game/displays/DisplaySteps.h"
#include "game/spells/MiniCutCaptions.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/FrameFx.h"
#include "game/camera/CameraPlayers.h"
#include "game/cutscenes/CutsceneCameraView.h"
#include "game/hud/Hints.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

// Picks one source of view a frame by priority and sends it through one common tail, so that a
// change of source can blend instead of jump. Fades and cutscenes leave GameCam_Update early,
// before the mode is touched. What lasts between frames is in the camera record, the free camera's
// state, the current path, the door destination and the visibility entries. The tail's order is
// fixed: blend factors, eye, angles, matrices, then the jolt, shake and sway, and only then the
// hand-over to the engine and the visibility rays.
int32_t gGameCamDelayedBlend = 0;
int32_t gGameCamSockOverride = -1;
int32_t gGameCamPlayerFilter = -1;
// Indexed by player slot and kept between frames, because the hold timer and the fade build up
// over many of them.
GameCamVisibility gGameCamVisibility[8] = {};

namespace {

// The pad number doubles as the switch: -1 means off. The position is the point looked at, and the
// eye sits at the given distance from it. Angles count 65536 to a full turn.
struct FreeCamera {
    int32_t pad = -1;
    float position[3] = {};
    uint32_t pitch = 0, yaw = 0;
    float distance = 2.66f;
} gFree;

constexpr float kFreeSpeed = 0.005f;
constexpr float kFreeZoomDivisor = 120.0f;

// Writes both matrices because a view that arrives as a finished matrix skips
// GameCam_BuildMatrices; setting only one would leave the other at an older view. The record's eye
// and target are not changed.
void SetMatrix(GameCamera* c, const float* m)
{
    std::memcpy(c->output, m, sizeof c->output);
    std::memcpy(c->look, m, sizeof c->look);
}

} // namespace

// Hands a matrix to the engine camera: its rows give eye, view direction and up.
void GameCam_HandToEngine(const float* m)
{
    // Starts from the engine's present block, so the lens and whatever else is not set below carry
    // over.
    EngineCameraBlock b = engineCameraBlock;
    // Elements 12 to 14 are the position, 8 to 10 the view direction and 4 to 6 the up axis. The
    // target is one unit of the direction ahead of the eye: the identity gives eye (0, 0, 0),
    // target (0, 0, 1) and up (0, 1, 0).
    for (int a = 0; a < 3; ++a) {
        b.eye[a] = m[12 + a];
        b.target[a] = m[12 + a] + m[8 + a];
        b.up[a] = m[4 + a];
    }
    // Points carry a w of 1 and the up direction a w of 0, so a translation moves the points but
    // not the direction.
    b.eye[3] = b.target[3] = 1.0f;
    b.up[3] = 0.0f;
    RYCAMERA* camera = GameFramework_GetViewCamera(gGameFramework, 0);
    // Without a lens of its own the engine camera takes the one the level
    // scene is drawn through: a camera of no field of view projects every
    // point to infinity for the rest of the frame's queries.
    if (camera && b.lens.fov == 0.0f && b.lens.orthoWidth == 0.0f) {
        b.lens.fov = camera->fov;
        b.lens.orthoWidth = camera->orthoWidth;
        b.lens.aspect = camera->aspect;
        b.lens.nearDist = camera->nearDist;
        b.lens.farDist = camera->farDist;
    }
    EngineCamera_SetFromRecord(&b);
    // The framework's current camera is the one the level scene is drawn
    // through: it takes the matrix too.
    if (camera)
        std::memcpy(camera->world, m, sizeof camera->world);
}

// Both switching on and switching off need a player in slot 0; without one the present state
// stays. Switching on starts from that player's focus point but keeps the pitch, yaw and distance
// of the last use. A negative pad leaves the camera off even when on is set.
void GameCam_SetFreeCamera(int32_t on, int32_t pad)
{
    CamPlayer p;
    if (!GameCamN_GetPlayer(0, &p))
        return;
    if (!on) {
        gFree.pad = -1;
        return;
    }
    gFree.pad = pad;
    GameCam_CharacterFocusPoint(p, gFree.position, p.position);
}

int32_t GameCam_IsFreeCameraOn() { return gFree.pad >= 0; }
int32_t GameCam_GetFreeCameraPad() { return gFree.pad; }
void GameCam_Stub() {}

namespace {

// Maps a stick byte to -1..1 around a centre of 127.5, with a dead zone of 34 steps. Byte 161 is
// 33.5 off centre and gives 0; 162 is 34.5 off and gives about 0.27, since the range is not
// stretched after the dead zone; 255 gives 1.
float StickValue(uint8_t b)
{
    const float d = static_cast<float>(b) - 127.5f;
    if (std::fabs(d) < 34.0f)
        return 0.0f;
    return d / 127.5f;
}

void FreeCameraStep(GameCamera* c, float* eye, float* target)
{
    // No pad is read for the free camera: its sticks rest centred, nothing pressed.
    const uint8_t sticks[4] = {128, 128, 128, 128}, analog[4] = {};
    const int32_t zoomLock = 0;
    const float dt = Game_FrameTime;
    // Speed grows with the distance, so a far view pans faster. At 2.66 a full stick moves 127.5 *
    // 2.66 * 0.005, about 1.7 units a second.
    const float s = gFree.distance * kFreeSpeed * dt;
    const float lx = StickValue(sticks[0]), ly = StickValue(sticks[1]);
    const float rx = StickValue(sticks[2]), ry = StickValue(sticks[3]);
    const float move[3] = {lx * 127.5f * s, (static_cast<float>(analog[0]) - static_cast<float>(analog[1])) * s,
                           ly * -127.5f * s};
    float turned[3];
    // The move is turned by the camera's own yaw, so it follows the view and not the world's axes.
    RyVecRotateY(turned, move, static_cast<int32_t>(c->yaw & 0xFFFFu));
    RyVecAdd(gFree.position, gFree.position, turned);
    // The stored angle is read as a signed 16-bit value, so 0xF000 counts as -4096. Without that
    // the clamp to a quarter turn either way would push small negative pitches to the upper limit.
    float pitch = static_cast<float>(static_cast<int16_t>(gFree.pitch)) + ry * 16384.0f * dt;
    pitch = std::fmax(-16384.0f, std::fmin(16384.0f, pitch));
    gFree.pitch = static_cast<uint32_t>(GameCam_TruncAngle(pitch));
    gFree.yaw = static_cast<uint32_t>(
        GameCam_TruncAngle(static_cast<float>(gFree.yaw & 0xFFFFu) - rx * 16384.0f * dt));
    if (!zoomLock)
        gFree.distance = std::fmax(
            0.1f, gFree.distance + (static_cast<float>(analog[2]) - static_cast<float>(analog[3])) * 0.1f /
                                       kFreeZoomDivisor);
    // The rotated direction runs from the target to the eye. With no pitch or yaw the eye is at +z
    // of the position and looks back along -z.
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    float f1[3], f2[3];
    RyVecRotateX(f1, forward, static_cast<int32_t>(gFree.pitch));
    RyVecRotateY(f2, f1, static_cast<int32_t>(gFree.yaw));
    std::memcpy(target, gFree.position, 3 * sizeof(float));
    RyVecMulAdd(eye, gFree.position, f2, gFree.distance);
}

// Turns a clock into an angle that repeats with the period: 1.5 periods give 32768, half a turn.
// Taking the remainder first keeps the result below 65536 however long the clock has run.
float Phase(float time, float period) { return std::fmod(time, period) / period * 65536.0f; }

} // namespace

// The first matching case wins, and they run from strongest to weakest. A result of 0 means this
// player adds no shake, which lets GameCam_Update go on to the next slot.
float GameCam_ShakeBaseFor(const CamPlayer& p)
{
    if (p.action == 105 && (p.abilityBits & 0x400000u))
        return 1.0f;
    if (p.action == 153 && p.subState == 4)
        return 0.75f;
    if (p.action == 80 && GameCam_ExtraOn(66))
        return 0.5f;
    return 0.0f;
}

namespace {

bool ScreenSplit()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    return s && VirtualSplitScreen_IsSplit(s);
}

// The mode says how the screen may split, while ScreenSplit asks whether it is split at the
// moment. With no split state the answers are no split and false.
int32_t SplitMode()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    return s ? s->mode : kSplitModeNoSplit;
}

// Actions 85, 39 and 38 first look from the point back at the eye: 1 when
// that ray shows the character unoccluded this frame.
bool SeenFromPoint(const CamPlayer& p, const float* point, const float* eye)
{
    if (p.action != 85 && p.action != 39 && p.action != 38)
        return false;
    float back[3];
    RyVecSub(back, eye, point);
    // A ray without a hit is not taken as a verdict: false sends the caller on to its ordinary ray
    // from the eye.
    if (!Collision_CastRay(point, back, 0.0f, 1.0f, 0, 0, 0xFFFF))
        return false;
    if (p.action == 85)
        return true;
    // For actions 39 and 38 the hit must be the held object itself. The hit object belongs to the
    // last ray cast, so no other cast may come between.
    return p.hasHeldObject && Collision_GetLastHitObject() == p.heldObject;
}

// The player visibility test: one ray a frame, alternating between players.
void VisibilityTest(GameCamera* c)
{
    const uint32_t frame = GameCamN_FrameCounter();
    const float dt = Game_FrameTime;
    const bool liquidLevel = (GameCam_LevelFlagWord() & 0x10000000u) != 0;
    GameCam_ForEachPresentPlayer([&](int32_t slot, const CamPlayer& p) {
        // A player hanging from a kind-16 gizmo ends the test for this frame.
        if (p.action == 66 && p.hangGizmoKind == 16)
            return false;
        GameCamVisibility& v = gGameCamVisibility[slot];
        const bool fading = ScreenFade_CurrentLevelNonZero() != 0;
        if (fading || p.hidden || p.action == 42 || p.action == 14 || p.invisibilityTimer > 0.0f ||
            GameCamN_TopMenuId() != -1 || !p.canShowSilhouette || p.fadeBlocksSilhouette) {
            // Everything is cleared except the fade, which still runs below; a silhouette that was
            // showing therefore fades out instead of vanishing at once.
            v = GameCamVisibility{0, 0, 0.0f, v.silhouetteFade};
        } else {
            // Kept to detect a change. On frames when it is the other player's turn the value
            // stays the same, so the hold timer keeps growing.
            const uint8_t before = v.occluded;
            // The builder keeps no piece or selected character to show through walls.
            if (p.action == 155) {
                v.occluded = 0;
            } else if ((frame & 1u) == static_cast<uint32_t>(slot & 1)) {
                // The ray aims near the top of the character, shifted by a random distance up to
                // its radius, so that successive rays do not all follow the same line.
                const float r = GameCamN_RandomUnit() * p.radius;
                const float offset[3] = {r, 0.0f, 0.0f};
                float a[3], b[3];
                RyVecRotateX(a, offset, -GameCam_TruncAngle(GameCamN_RandomUnit() * 16384.0f));
                RyVecRotateY(b, a, GameCam_TruncAngle(GameCamN_RandomUnit() * 65536.0f));
                if (p.radius > 0.0f)
                    b[1] *= (p.heightAbove + p.heightBelow) / p.radius;
                float point[3] = {p.position[0] + b[0], p.position[1] + p.heightAbove * p.scale + b[1],
                                  p.position[2] + b[2]};
                if (SeenFromPoint(p, point, c->eye)) {
                    v.occluded = 0;
                } else {
                    float d[3];
                    // The direction is the whole way from the eye to the point, so the cast range
                    // 0 to 1 ends at the character and nothing behind it counts.
                    RyVecSub(d, point, c->eye);
                    const int32_t hit = Collision_CastRay(c->eye, d, 0.0f, 1.0f, 0, 0, 0xFFFF);
                    // A hit on surface 5 does not count as being hidden. The surface is that of
                    // the last ray, so it has to be read straight after the cast.
                    v.occluded = hit && Collision_GetLastHitSurface() != 5;
                }
            }
            // Overrides the ray's answer, but before the comparison below, so this case also has
            // to last the hold time before it shows.
            if (p.deepInLiquid && p.onFlaggedObject && liquidLevel)
                v.occluded = 1;
            // The silhouette follows only an answer that has held for 0.3 s, about 18 frames at 60
            // a second; any change restarts the timer. This stops single rays through gaps from
            // making it flicker.
            if (v.occluded == before) {
                v.holdTimer = std::fmin(v.holdTimer + dt, 0.3f);
                if (v.holdTimer >= 0.3f)
                    v.silhouette = v.occluded;
            } else {
                v.holdTimer = 0.0f;
            }
        }
        // At 3 a second a full fade takes a third of a second: 0.05 a frame, or 20 frames at 60 a
        // second.
        v.silhouetteFade = Math_Approach(v.silhouetteFade, v.silhouette ? 1.0f : 0.0f, 3.0f * dt);
        return true;
    });
}

} // namespace

GameCamPathTick GameCam_AdvancePath(GameCamPath* p, float dt, int32_t holdAtEnd)
{
    GameCamPathTick t{GameCamPathTick::Idle, false};
    CameraCut_BeforeAdvance(p);
    if (!p || (p->currentTime > p->endTime && !p->hold))
        return t;
    const float before = p->currentTime;
    if (p->currentTime < p->endTime)
        p->currentTime += dt;
    if (p->currentTime >= p->endTime) {
        p->currentTime = p->endTime;
        t.state = holdAtEnd && p->hold ? GameCamPathTick::Held : GameCamPathTick::Ended;
    } else if (p->startTime <= p->currentTime) {
        t.state = GameCamPathTick::Running;
        // True only on the one frame that crosses a start time above zero, and only without a
        // blend in. With a start at 0.10, a step from 0.09 to 0.11 cuts and the next does not.
        t.cut = p->startTime > 0.0f && before < p->startTime && !(p->blendIn > 0.0f);
    }
    CameraCut_AfterAdvance(p, t.state == GameCamPathTick::Ended);
    return t;
}

// Derives the state from the mode and the blend. No branch writes kCamTransitionNone; the
// positioning step at the start of the frame clears it, so an ordinary frame leaves it cleared.
void GameCam_UpdateTransitionState(const GameCamera* c, const GameCamPath* path)
{
    const bool blending = GameCam_BlendRunning(c);
    if (c->mode == kCamModePath || c->mode == kCamModeDoor)
        GameCam_TransitionState = blending ? kCamTransitionBlendingIn
                                  : path && path->hold ? kCamTransitionHoldingPath
                                                       : kCamTransitionHolding;
    else if (blending && (c->modeBeforeBlend == kCamModePath || c->modeBeforeBlend == kCamModeDoor))
        GameCam_TransitionState = kCamTransitionBlendingOut;
}

void GameCam_Update(int32_t viewIndex)
{
    GameCamera* c = GameCam_Get(viewIndex);
    if (!c)
        return;
    const float dt = Game_FrameTime;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Prologue: views that leave nothing for the modes to do.
    if (WorldFadeLevel < 1.0f) {
        SetMatrix(c, kIdentity);
        GameCam_HandToEngine(kIdentity);
        GameCam_ResetStickLook(c);
        return;
    }
    // Counts down in updates that get past the fade check. A value of 3 waits through two of them
    // and starts the blend on the third. The blend goes to the default camera whichever view is
    // being updated.
    if (gGameCamDelayedBlend > 0) {
        if (gGameCamDelayedBlend == 1)
            GameCam_StartBlend(gGameCamDefault, 0.7f, 0.0f, 1);
        --gGameCamDelayedBlend;
    }
    {
        float m[16];
        // A result of 2 leaves the camera and the engine as they are, while 1 supplies a finished
        // matrix that bypasses the modes.
        const int32_t drives = Cutscene_CameraView(m);
        if (drives == 2)
            return;
        if (drives == 1) {
            SetMatrix(c, m);
            GameCam_HandToEngine(m);
            return;
        }
    }
    // No view came from the cutscene, or a level change is pending: the camera stands still, and
    // the stick look is dropped so that it does not resume with an old offset.
    if (gCutsceneActive || gLevelChangePending) {
        GameCam_ResetStickLook(c);
        return;
    }
    // The rails are asked before the mode is chosen; they keep the view as it is.
    Minecart_CameraHook();

    // Mode selection.
    const int32_t previous = c->mode;
    c->previousMode = c->mode;
    // The mode's step may move the sock location, and the blend needs the one from before this
    // frame.
    SockLocation saved = c->sock;
    int32_t mode = kCamModeNone;
    float blendTime = 0.5f;
    const GameCamLevel level = GameCam_LevelSettings();
    GameCamDoorDestination& door = gGameCamDoorDestination;
    bool pathEnded = false, pathCut = false;
    GameCamPath* path = nullptr;
    float eye[3] = {}, target[3] = {};
    // These are the defaults for a mode that supplies no view of its own: kCamModePlain has no
    // case in the switch below and looks from the plain eye at the origin.
    GameCamN_PlainEye(eye);
    float zoneEye[3], zoneTarget[3], viewEye[3], viewTarget[3];
    // A view that leaves its outputs unchanged (a shop counter without a camera path) keeps the current one.
    std::memcpy(viewEye, c->eye, sizeof viewEye);
    std::memcpy(viewTarget, c->target, sizeof viewTarget);
    int32_t zonePlayers = 0;

    // Set first so that others can replace it: the network camera, zones, idle, shop, a running
    // path and a delayed door all win over the free camera, while the fixed, sock and plain views
    // are tried only when no mode is set.
    if (GameCam_IsFreeCameraOn())
        mode = kCamModeFree;
    // While the network camera is active the path clock and the door delay do not advance, since
    // both are stepped in the other branch.
    if (NetWorkGameCamera_IsActive(gNetWorkGameCamera)) {
        mode = kCamModeNetwork;
    } else {
        int32_t chosen = kCamModeNone;
        std::memset(zoneEye, 0, sizeof zoneEye);
        std::memset(zoneTarget, 0, sizeof zoneTarget);
        if (gGameCamNeighbours.cameraZoneView)
            for (int32_t player = 0; player < 2; ++player) {
                // Views are summed here and averaged in the kCamModeZones case over the players
                // who gave one: eyes at x = 2 and x = 6 make 4, and a player outside any zone does
                // not pull the result.
                float e[3], t[3];
                if (!gGameCamNeighbours.cameraZoneView(player, e, t))
                    continue;
                RyVecAdd(zoneEye, zoneEye, e);
                RyVecAdd(zoneTarget, zoneTarget, t);
                ++zonePlayers;
            }
        if (zonePlayers > 0) {
            chosen = kCamModeZones;
        } else if (GameCamN_TopMenuId() == 13 && gGameCamNeighbours.idleCamera &&
                   gGameCamNeighbours.idleCamera(viewEye, viewTarget)) {
            chosen = kCamModeIdle;
        } else if (GameCam_ShopView(viewEye, viewTarget)) {
            chosen = kCamModeShop;
        }
        // The clock moves only when no view above was chosen, so a zone, idle or shop view pauses
        // the path. Before its start time the path chooses nothing and the ordinary modes carry
        // on.
        if (chosen == kCamModeNone && c == GameCam_ScriptedCamera && gGameCamPath) {
            GameCamPath* p = gGameCamPath;
            const GameCamPathTick tick = GameCam_AdvancePath(p, dt, 0);
            if (tick.state == GameCamPathTick::Ended) {
                // The global is dropped first, but the path record itself is still read for its
                // blend-out time.
                gGameCamPath = nullptr;
                blendTime = p->blendOut;
                pathEnded = true;
                // Without a blend out the next mode must cut. The reset changes the record's sock
                // location, so the saved copy is taken again; the old one would feed the blend a
                // place that no longer applies.
                if (!(blendTime > 0.0f)) {
                    GameCam_Reset(c);
                    saved = c->sock;
                }
            } else if (tick.state == GameCamPathTick::Running) {
                chosen = kCamModePath;
                path = p;
                pathCut = tick.cut;
            }
        }
        // The door view holds until its delay has run out; the next update then finds another mode
        // and blends away from it.
        if (chosen == kCamModeNone && door.active && door.aimAtPlayers && door.delay > 0.0f) {
            door.delay -= dt;
            chosen = kCamModeDoor;
        }
        if (chosen != kCamModeNone)
            mode = chosen;
        if (mode == kCamModeNone) {
            if (door.active && GameCamN_FrameCounter() == 0)
                mode = kCamModeDoor;
            else if (gGameCamNeighbours.fixedCamera && gGameCamNeighbours.fixedCamera(viewEye, viewTarget))
                mode = kCamModeFixed;
            else if (GameCamN_HasSocks())
                mode = kCamModeSocks;
            else
                mode = kCamModePlain;
        }
    }
    int32_t previousMode = pathEnded && !(blendTime > 0.0f) ? kCamModeNone : previous;
    c->mode = static_cast<int8_t>(mode);
    if (pathCut) {
        // A cut forgets the previous mode and stops any running blend, so nothing of the old view
        // is mixed in.
        previousMode = kCamModeNone;
        c->blendTimer = c->blendDuration = 0.0f;
    }
    c->previousMode = static_cast<int8_t>(previousMode);

    // A new mode blends from the old view.
    if (mode != previousMode) {
        if (previousMode == kCamModeDoor) {
            // A door that aims at the players has already spent its delay as a held view, so the
            // blend starts at once; otherwise the delay is passed to the blend. The destination is
            // cleared afterwards so that it is used once.
            GameCam_StartBlend(c, door.blendTime, door.aimAtPlayers ? 0.0f : door.delay, 1);
            door = GameCamDoorDestination{};
        } else if (previousMode != kCamModeNone) {
            // The path's own blend-in time comes first, then 1.5 s for entering or leaving idle
            // and 1 s for the shop. Anything else takes 0.5 s, or the blend-out time of a path
            // that has just ended. With no previous mode this is not reached and the view cuts.
            float t = blendTime;
            if (mode == kCamModePath && path)
                t = path->blendIn;
            else if (mode == kCamModeIdle || previousMode == kCamModeIdle)
                t = 1.5f;
            else if (mode == kCamModeShop || previousMode == kCamModeShop)
                t = 1.0f;
            if (t != 0.0f)
                GameCam_StartBlend(c, t, 0.0f, 1);
        }
    }
    // Runs after the blends are started, so that a blend begun in this frame already counts.
    GameCam_UpdateTransitionState(c, path);

    // The mode's eye and target.
    float eyeSeek = level.camPosSeek, aimSeek = level.camAngSeek, shakeBase = 0.0f, rollRate = 0.0f;
    // A value of -1 means no override; 16-bit angles widened to 32 bits cannot be negative, so it
    // cannot be mistaken for one.
    int32_t pitchOverride = -1, yawOverride = -1, rollOverride = -1;
    uint16_t rollSource = 0;
    bool hasRollSource = false;
    switch (mode) {
    case kCamModeSocks: {
        // The result is filled with this frame's defaults before the step, so whatever the step
        // leaves alone comes back unchanged.
        SockStepResult r{};
        std::memcpy(r.eye, eye, sizeof r.eye);
        std::memcpy(r.target, target, sizeof r.target);
        r.blendTime = blendTime;
        r.eyeSeekRate = eyeSeek;
        r.aimSeekRate = aimSeek;
        GameCam_SockStep(c, previousMode, &r);
        std::memcpy(eye, r.eye, sizeof eye);
        std::memcpy(target, r.target, sizeof target);
        blendTime = r.blendTime;
        eyeSeek = r.eyeSeekRate;
        aimSeek = r.aimSeekRate;
        shakeBase = r.shakeBase;
        rollOverride = r.rollOverride;
        hasRollSource = r.hasRollSource;
        rollSource = r.rollSource;
        if (hasRollSource)
            rollRate = 1.0f;
        break;
    }
    case kCamModePath:
        std::memcpy(eye, path->eye, sizeof eye);
        std::memcpy(target, path->target, sizeof target);
        if (path->fastFollow)
            eyeSeek = aimSeek = 10.0f;
        rollOverride = path->roll;
        Hint_Dismiss();
        break;
    case kCamModeFixed:
    case kCamModeIdle:
    case kCamModeShop:
        std::memcpy(eye, viewEye, sizeof eye);
        std::memcpy(target, viewTarget, sizeof target);
        if (mode == kCamModeIdle) {
            const float t = GameCam_GameTime();
            // The three periods differ, so the axes drift apart and the sway does not visibly
            // repeat. Only the eye moves, by at most 0.05 on x and 0.025 on y and z; the target
            // stays put.
            eye[0] += 0.05f * RySinAngle(GameCam_TruncAngle(Phase(t, 9.321f)));
            eye[1] += 0.025f * RySinAngle(GameCam_TruncAngle(Phase(t, 5.792f)));
            eye[2] += 0.025f * RySinAngle(GameCam_TruncAngle(Phase(t, 7.183f)));
        }
        break;
    case kCamModeDoor: {
        std::memcpy(eye, door.eye, sizeof eye);
        std::memcpy(target, door.target, sizeof target);
        if (door.aimAtPlayers) {
            float sum[3] = {};
            int32_t n = 0;
            GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
                float f[3];
                GameCam_CharacterFocusPoint(p, f, c->eye);
                RyVecAdd(sum, sum, f);
                ++n;
                return true;
            });
            // With no player present the door's own target stays, which also avoids dividing by
            // zero.
            if (n > 0)
                RyVecScale(target, sum, 1.0f / static_cast<float>(n));
        }
        // Keeps the sock location in step with the door's eye, searching from the last known
        // place; 0xFFFF marks no point and is passed as -1.
        Socks_Locate(gGameSocks, eye, c->sock.sock, c->sock.point == 0xFFFF ? -1 : c->sock.point, &c->sock);
        break;
    }
    case kCamModeFree: FreeCameraStep(c, eye, target); break;
    case kCamModeNetwork: {
        NetWorkGameCamera_GetView(eye, target);
        uint16_t p, y;
        GameCam_AnglesTowards(eye, target, &p, &y);
        pitchOverride = p;
        yawOverride = y;
        break;
    }
    case kCamModeZones:
        RyVecScale(eye, zoneEye, 1.0f / static_cast<float>(zonePlayers));
        RyVecScale(target, zoneTarget, 1.0f / static_cast<float>(zonePlayers));
        break;
    default: break;
    }

    // Common tail: a display that wants the view bends it towards its own.
    InteractiveDisplays_UpdateCamera(eye, target);
    // Has to come before the eye and angle steps, because both use the factors it returns.
    const GameCamBlendFactors b = GameCam_AdvanceBlend(c, previousMode, &saved, eye, target, blendTime);
    c->eyeSeekRate = eyeSeek;
    c->aimSeekRate = aimSeek;
    GameCam_StepEye(c, previousMode, b, eye, target, mode == kCamModeNetwork);
    // A mini-cut steers the game's own camera along its path.
    if (c == gGameCamDefault)
        MiniCut_UpdateCamera(c, dt);
    // Comes after the mini-cut, so that the angles follow the eye and target it has just set.
    GameCam_UpdateAngles(c, previousMode, b.g, rollRate, pitchOverride, yawOverride, rollOverride,
                         hasRollSource ? &rollSource : nullptr, 0);
    const bool split = ScreenSplit();
    GameCam_UpdateStickLook(c, -1, split ? 0.0f : 1.0f);
    // Cleared before the matrices are built, so that the local stick does not turn the network
    // view.
    if (mode == kCamModeNetwork)
        c->stick = GameCamStickLook{};
    // The jolt, shake and sway below work on top of these matrices; building them later would wipe
    // those effects out.
    GameCam_BuildMatrices(c);
    if (SplitMode() == kSplitModeNoSplit || !split)
        GameCam_DecayJolt(c);
    else
        c->joltAmplitude = 0.0f;
    GameCam_ApplyJolt(c);
    // A base from the sock step takes precedence, and after that the first of slots 0 and 1 with
    // one. If player 0 gives 0 and player 1 is in action 153 with sub-state 4, the base is 0.75.
    for (int32_t slot = 0; slot < 2 && shakeBase == 0.0f; ++slot) {
        CamPlayer p;
        if (GameCamN_GetPlayer(slot, &p))
            shakeBase = GameCam_ShakeBaseFor(p);
    }
    GameCam_UpdateShake(c, shakeBase);
    GameCam_UpdateSway(c);
    GameCam_CopyAxes(c);
    GameCam_HandToEngine(c->output);
    GameCam_BuildViewVolume(c);
    // The builder's area outside its play mode shows no silhouettes.
    if (!(GameCam_FreeRoam() && GameCam_BuilderArea() && !GameCam_BuilderPlayMode()))
        VisibilityTest(c);
    GameCam_UpdateFocusPoint(c);
    // The scripted camera is kept while it blends out, since the state is not yet none then, and
    // is let go only when no path is waiting.
    if (c == GameCam_ScriptedCamera && GameCam_TransitionState == kCamTransitionNone && !gGameCamPath)
        GameCam_ScriptedCamera = nullptr;
}

// The update places the view and hands it to the engine; the reset then forgets the mode, so the
// next update has nothing to blend from and cuts.
void GameCam_Snap()
{
    GameCam_Update(0);
    GameCam_Reset(nullptr);
}
