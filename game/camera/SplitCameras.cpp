// The two-player cameras: a reference camera per player (the sock camera for
// that player alone) and a split-screen camera per half that slides between
// the shared default camera and the reference camera by the split weight.
#include "game/camera/CameraPlayers.h"
#include "game/camera/CameraUpdate.h"
#include "game/camera/SockRules.h"
#include "game/basics/GameMaths.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkReferenceView.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cstring>

GameCamViewReference gGameCamViewReference = {};
// Latched once the scripted camera gets near its goal, and cleared when that camera is released.
uint8_t gGameCamSplitSettling = 0;
// Seconds since the latch was set; it caps how long the last bit of catching up may take.
float gGameCamSplitSettleTimer = 0.0f;

namespace {

// Null when there is no split screen, or when the player has no slot in it; callers then fall back
// to the overall weight.
const SplitScreenView* PlayerView(int32_t player)
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s)
        return nullptr;
    const int32_t slot = VirtualSplitScreen_GetPlayerSlot(s, player);
    return slot >= 0 ? VirtualSplitScreen_GetSlotView(s, slot) : nullptr;
}

// Without a split screen the weight is 0, which leaves a split camera at the default camera's
// view.
float OverallSplitWeight()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    return s ? s->blend : 0.0f;
}

void LevelSeekRates(GameCamera* c)
{
    const GameCamLevel level = GameCam_LevelSettings();
    c->eyeSeekRate = level.camPosSeek;
    c->aimSeekRate = level.camAngSeek;
}

// The look Y ratio of a player's half; it stays set for the default
// camera's evaluation that follows.
void SetSplitLookInputs(int32_t player, const AreaSplitEntry* entry)
{
    float ratio = 1.0f, upper = 0.0f, lower = 0.0f;
    // Without area settings, socks or view weights for this player, the ratio stays at the neutral
    // 1.
    if (entry && GameCamN_HasSocks() && GameCam_ViewLookWeights(player, &upper, &lower)) {
        // Fades from 1 to the area's ratio by the view's weight: weight 0.5 and ratio 0.4 give
        // 0.7. The upper weight wins if both are above zero.
        ratio = upper > 0.0f ? upper * entry->upperLookYRatio + (1.0f - upper)
                             : lower * entry->lowerLookYRatio + (1.0f - lower);
    }
    Socks_SetSplitLookInputs(0, 0, ratio, 1.0f);
}

bool TwoPlayerMode()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    return s && s->mode == 2;
}

} // namespace

// 0 when nothing asks for an orientation, 1 for vertical, 2 for horizontal; a level override is
// stored as it comes.
int32_t gGameCamSplitOrientation = 0;

// The level's override wins. Otherwise players are asked in order, and the first whose sock
// carries an orientation flag decides.
int32_t GameCam_PickSplitOrientation()
{
    const int32_t level = GameCam_SplitOverride();
    if (level)
        return level;
    int32_t orientation = 0;
    GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
        if (!p.sock || p.sock->sock < 0 || p.sock->sock >= SOCK_COUNT)
            return true;
        const uint16_t flags = Sock_GameFlags(p.sock->sock);
        // Vertical wins if a sock has both flags. Returning true moves on to the next player, so a
        // sock without a flag doesn't settle the matter.
        orientation = (flags & kSockSplitCoopVertical) ? 1 : (flags & kSockSplitCoopHorizontal) ? 2 : 0;
        return orientation == 0;
    });
    return orientation;
}

// Runs one player's own camera: a view from the camera zones or, failing that, from the socks,
// then the blend, eye, angles and matrices in that order. The split camera later reads its eye and
// focus.
void GameCam_UpdateReference(GameCamera* c, int32_t player)
{
    if (!c)
        return;
    const int32_t previous = c->mode;
    c->previousMode = c->mode;
    // Copied before the sock step so that the blend is given the sock the camera held when this
    // update began.
    const SockLocation saved = c->sock;
    LevelSeekRates(c);
    // The zone view fills in just eye and target, so blend time and seek rates need usable values
    // beforehand. The level's rates must already be on the camera when they are copied here.
    SockStepResult r{};
    GameCamN_PlainEye(r.eye);
    r.blendTime = 0.5f;
    r.eyeSeekRate = c->eyeSeekRate;
    r.aimSeekRate = c->aimSeekRate;
    int32_t snapRoll = 0;
    if (gGameCamNeighbours.cameraZoneView && gGameCamNeighbours.cameraZoneView(player, r.eye, r.target)) {
        c->mode = kCamModeZones;
    } else {
        c->mode = kCamModeSocks;
        snapRoll = 1;
        const AreaSplitEntry* entry = AreaSplitSettings_Select(gAreaSplitSettings);
        // Has to come before the sock step, whose evaluation uses this ratio.
        SetSplitLookInputs(player, entry);
        GameCam_SockStepForPlayer(c, previous, player, entry, &r);
    }
    const GameCamBlendFactors b = GameCam_AdvanceBlend(c, previous, &saved, r.eye, r.target, r.blendTime);
    // The sock step may have replaced the rates, so they go back on the camera before the eye
    // moves.
    c->eyeSeekRate = r.eyeSeekRate;
    c->aimSeekRate = r.aimSeekRate;
    GameCam_StepEye(c, previous, b, r.eye, r.target, 0);
    GameCam_UpdateAngles(c, previous, b.g, 0.0f, -1, -1, 0, nullptr, snapRoll);
    GameCam_BuildMatrices(c);
    GameCam_CopyAxes(c);
    GameCam_UpdateFocusPoint(c);
}

// Picks this half's eye and target from a scripted path, the plain eye or the slide between
// default and reference camera, then steps the camera there. Both other cameras must already be
// updated for this frame.
void GameCam_UpdateSplit(GameCamera* c, int32_t player, GameCamera* def, GameCamera* reference)
{
    if (!c || !def || !reference)
        return;
    int32_t previousMode = c->mode;
    c->previousMode = c->mode;
    SockLocation saved = c->sock;
    c->mode = kCamModeSocks;
    LevelSeekRates(c);
    float eye[3], target[3];
    uint16_t roll = 0;
    // A scripted path on this camera; held at its end until a player moves.
    GameCamPath* path = c == GameCam_ScriptedCamera ? gGameCamPath : nullptr;
    if (path) {
        const GameCamPathTick tick = GameCam_AdvancePath(path, Game_FrameTime, 1);
        bool released = false;
        if (tick.state == GameCamPathTick::Held) {
            GameCam_ForEachPresentPlayer([&](int32_t, const CamPlayer& p) {
                // One player with an active pad, or one who isn't waiting for the path, ends the
                // hold for everybody. With no players present the hold goes on.
                released = released || p.padActive || !p.pathWait;
                return !released;
            });
        }
        if (tick.state == GameCamPathTick::Running || (tick.state == GameCamPathTick::Held && !released)) {
            c->mode = kCamModePath;
            // A cut forgets the previous mode and empties the blend, so the camera jumps to the
            // path instead of easing in.
            if (tick.cut) {
                previousMode = kCamModeNone;
                c->blendTimer = c->blendDuration = 0.0f;
            } else if (previousMode != kCamModePath && previousMode != kCamModeNone && path->blendIn > 0.0f) {
                GameCam_StartBlend(c, path->blendIn, 0.0f, 1);
            }
            std::memcpy(eye, path->eye, sizeof eye);
            std::memcpy(target, path->target, sizeof target);
            roll = path->roll;
            if (path->fastFollow)
                c->eyeSeekRate = c->aimSeekRate = 10.0f;
        } else if (tick.state != GameCamPathTick::Idle) {
            // The path is over, so it is dropped and the split state restarted. A held end blends
            // out over 0.5 seconds, a finished path over its own time.
            gGameCamPath = nullptr;
            GameCam_RequestResplit();
            const float blendOut = tick.state == GameCamPathTick::Held ? 0.5f : path->blendOut;
            if (blendOut > 0.0f) {
                GameCam_StartBlend(c, blendOut, 0.0f, 1);
            } else {
                // With no blend-out the camera starts afresh. The saved sock and previous mode
                // must be taken again after the reset, or the blend would still work from the old
                // ones.
                GameCam_Reset(c);
                saved = c->sock;
                previousMode = kCamModeNone;
                c->mode = GameCamN_HasSocks() ? kCamModeSocks : kCamModePlain;
            }
        }
    }
    if (c->mode == kCamModePlain) {
        std::memset(eye, 0, sizeof eye);
        std::memset(target, 0, sizeof target);
        GameCamN_PlainEye(eye);
    } else if (c->mode == kCamModeSocks) {
        const SplitScreenView* view = PlayerView(player);
        // 0 gives the default camera's view and 1 the reference camera's; at 0.25 the eye is a
        // quarter of the way across.
        const float w = view ? view->splitWeight : OverallSplitWeight();
        const float fromEye[3] = {def->output[12], def->output[13], def->output[14]};
        for (int a = 0; a < 3; ++a) {
            eye[a] = fromEye[a] + (reference->eye[a] - fromEye[a]) * w;
            target[a] = def->focus[a] + (reference->focus[a] - def->focus[a]) * w;
        }
    }
    // An ordinary split camera marks its blend as finished and forgets its mode, so it lands on
    // the slide position at once. The scripted camera keeps its blend, even after its path has
    // ended.
    if (c != GameCam_ScriptedCamera) {
        c->blendTimer = c->blendDuration;
        c->blendStarted = 0;
        previousMode = kCamModeNone;
        c->previousMode = kCamModeNone;
    }
    const GameCamBlendFactors b = GameCam_AdvanceBlend(c, previousMode, &saved, eye, target, 0.5f);
    GameCam_StepEye(c, previousMode, b, eye, target, 0);
    GameCam_UpdateAngles(c, previousMode, b.g, 0.0f, -1, -1, roll, nullptr, 0);
    GameCam_UpdateTransitionState(c, gGameCamPath);
    GameCam_UpdateStickLook(c, player, GameCam_SplitStickLookWeight(OverallSplitWeight()));
    GameCam_BuildMatrices(c);
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    // Which jolt shows depends on the screen: with splitting off this camera decays its own, with
    // the screen split it does too and the default camera's is cleared, and otherwise it copies
    // the default camera's.
    if (s && s->mode == kSplitModeNoSplit) {
        GameCam_DecayJolt(c);
    } else if (s && VirtualSplitScreen_IsSplit(s)) {
        def->joltAmplitude = 0.0f;
        GameCam_DecayJolt(c);
    } else {
        c->joltAmplitude = def->joltAmplitude;
        c->joltInitial = def->joltInitial;
        c->joltAxis = def->joltAxis;
        c->joltSign = def->joltSign;
    }
    // Jolt and shake work on the matrices just built, and the axes are copied after both.
    GameCam_ApplyJolt(c);
    CamPlayer p;
    GameCam_UpdateShake(c, GameCamN_GetPlayer(player, &p) ? GameCam_ShakeBaseFor(p) : 0.0f);
    GameCam_CopyAxes(c);
    GameCam_UpdateFocusPoint(c);

    // Settling: the camera stays the scripted one until it has caught up.
    if (c == GameCam_ScriptedCamera && GameCam_TransitionState == kCamTransitionNone && !gGameCamPath) {
        const float d1 = RyVecDist(c->eye, c->desiredEye, nullptr);
        const float d2 = RyVecDist(c->focus, c->target, nullptr);
        // The latch holds even if the camera drifts away again, so the timer keeps running. At 60
        // updates a second, 0.35 seconds is about 21 updates.
        if (d1 <= 0.15f && d2 <= 0.15f)
            gGameCamSplitSettling = 1;
        if (gGameCamSplitSettling)
            gGameCamSplitSettleTimer += Game_FrameTime;
        if ((d1 <= 0.003f && d2 <= 0.003f) || gGameCamSplitSettleTimer >= 0.35f) {
            GameCam_ScriptedCamera = nullptr;
            gGameCamSplitSettling = 0;
            gGameCamSplitSettleTimer = 0.0f;
        }
    }
}

void GameCam_PublishViewReference()
{
    GameCamera* c = gGameCamDefault;
    if (!c)
        return;
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    const bool split = s && VirtualSplitScreen_IsSplit(s);
    GameCamViewReference& v = gGameCamViewReference;
    // While the screen is split the plain matrix is published, otherwise the output matrix.
    std::memcpy(v.matrix, split ? c->plain : c->output, sizeof v.matrix);
    std::memcpy(v.focus, c->focus, sizeof v.focus);
    v.hasPulledBack = GameCamN_HasSocks();
    if (v.hasPulledBack) {
        float d[3];
        const float dist = RyVecDist(c->eye, c->focus, d);
        const float clamp = AreaSplitSettings_PullbackClamp(AreaSplitSettings_Select(gAreaSplitSettings));
        RyVecNormalise(d, d);
        // Moves from the focus towards the eye, never beyond it: with the eye 10 away, a clamp of
        // 3 gives 3 and a clamp of 20 gives 10.
        RyVecMulAdd(v.pulledBack, c->focus, d, std::min(dist, clamp));
    }
    // Starting from the engine camera carries over its other settings, such as the field of view;
    // just the world matrix is replaced.
    RYCAMERA view = engineCamera;
    std::memcpy(view.world, v.matrix, sizeof view.world);
    Framework_SetReferenceView(&view, v.focus);
    if (v.hasPulledBack) {
        // Reuses the same view with a new position and unchanged rotation, so this must follow the
        // call that hands over the first one.
        std::memcpy(&view.world[12], v.pulledBack, sizeof v.pulledBack);
        Framework_SetReferenceViewPulledBack(&view);
    }
}

void GameCam_UpdateReferences()
{
    // Cleared even outside two-player mode, because the camera updates later in the frame set it
    // again.
    GameCam_TransitionState = kCamTransitionNone;
    if (!gGameCamDefault || !TwoPlayerMode())
        return;
    for (int32_t i = 0; i < kGameCamReferenceCount; ++i) {
        CamPlayer p;
        // The reference camera of a missing player keeps its last state.
        if (GameCamN_GetPlayer(i, &p))
            GameCam_UpdateReference(&gGameCamReference[i], i);
    }
}

void GameCam_UpdateSplits()
{
    if (!gGameCamDefault || !TwoPlayerMode())
        return;
    for (int32_t i = 0; i < kGameCamSplitCount; ++i)
        GameCam_UpdateSplit(&gGameCamSplit[i], i, gGameCamDefault, &gGameCamReference[i]);
}

void GameCam_FinishFrame()
{
    if (!gGameCamDefault)
        return;
    GameCam_PublishViewReference();
    // Outside two-player mode the last orientation is kept rather than cleared.
    if (TwoPlayerMode())
        gGameCamSplitOrientation = GameCam_PickSplitOrientation();
}

void GameCam_WorldUpdate()
{
    if (!gGameCamDefault)
        return;
    // The order matters: split cameras read the default and reference cameras, so both come first,
    // and publishing comes last to see the finished default camera.
    GameCam_UpdateReferences();
    GameCam_Update(0);
    GameCam_UpdateSplits();
    GameCam_FinishFrame();
}
