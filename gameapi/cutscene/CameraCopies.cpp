/*
 * Keeps working copies of camera records and block data, and refreshes or applies each copy after
 * it is filled. Callers' records are copied in, so the refresh changes the module's camera and not
 * the caller's. The game camera's position and target live in the split-screen block, which the
 * blend copy reads. Engine camera data goes through its block first, then into a record that is
 * made current.
 */
#include "gameapi/cutscene/CameraCopies.h"

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

RYCAMERA gameCamera = {};
RYCAMERA secondaryCamera = {};
float gameCameraUp[4] = {0.0f, 1.0f, 0.0f, 0.0f};
float gameCameraSavedPositionTarget[8] = {};
float gameCameraSavedUp[4] = {};

EngineCameraBlock engineCameraBlock = {};
RYCAMERA engineCamera = {};

void GameCamera_SaveForBlend(GameCameraState* state)
{
    if (!state)
        return;
    state->mode = GAME_CAMERA_MODE_BLEND_SAVED;
    // The negated test also sends a NaN blend time down the no-blend path; the mode has changed by
    // then, but blendState and the saved copies stay.
    if (!(state->blendTime > 0.0f))
        return;
    state->blendState = GAME_CAMERA_BLEND_FROM_SAVED;
    static_assert(sizeof gameCameraSavedPositionTarget == sizeof gSplitScreenCameraBlock, "eight words");
    std::memcpy(gameCameraSavedPositionTarget, gSplitScreenCameraBlock, sizeof gameCameraSavedPositionTarget);
    std::memcpy(gameCameraSavedUp, gameCameraUp, sizeof gameCameraSavedUp);
}

void GameCamera_SetFromRecord(const RYCAMERA* record, const float* target)
{
    if (!record)
        return;
    // The game camera may be passed as its own record after an edit in place; then only the
    // refresh runs.
    if (record != &gameCamera)
        gameCamera = *record;
    RyCameraUpdate(&gameCamera, 0);
    if (!target)
        return;
    float* t = gSplitScreenCameraBlock + GAME_CAMERA_TARGET;
    t[0] = target[0];
    t[1] = target[1];
    t[2] = target[2];
    t[3] = 1.0f;
}

void GameCamera_SetSecondary(const RYCAMERA* record)
{
    if (!record)
        return;
    if (record != &secondaryCamera)
        secondaryCamera = *record;
    RyCameraUpdate(&secondaryCamera, 0);
}

void EngineCamera_Apply()
{
    const EngineCameraBlock& b = engineCameraBlock;
    RYCAMERA& c = engineCamera;
    float forward[3], right[3], up[3];
    RyVecSub(forward, b.target, b.eye);
    const bool looks = RyVecNormaliseLen(forward, forward) > 0.0f;
    RyVecCross(right, b.up, forward);
    // Without a direction, or with up along it, there is no orientation to
    // take: the record keeps the one it had and only moves.
    if (looks && RyVecNormaliseLen(right, right) > 0.0f) {
        // Recomputing up makes the three rows perpendicular even when the block's up vector leans
        // towards the view.
        RyVecCross(up, forward, right);
        RyVecNormalise(up, up);
        const float* rows[3] = {right, up, forward};
        for (int r = 0; r < 3; ++r) {
            std::memcpy(&c.world[4 * r], rows[r], 3 * sizeof(float));
            c.world[4 * r + 3] = 0.0f;
        }
    } else if (c.world[15] == 0.0f) {
        // A zero here means the record was never placed, as line order below ends with 1 in this
        // word.
        std::memcpy(c.world, RyMtxIdentity, sizeof c.world);
    }
    std::memcpy(&c.world[12], b.eye, 3 * sizeof(float));
    c.world[15] = 1.0f;
    c.fov = b.lens.fov;
    c.orthoWidth = b.lens.orthoWidth;
    c.aspect = b.lens.aspect;
    c.nearDist = b.lens.nearDist;
    c.farDist = b.lens.farDist;
    std::memcpy(c.spare0, b.lens.spare, sizeof c.spare0);
    RyCameraSet(&ryFrameState, &c, 0);
}

void EngineCamera_SetFromRecord(const EngineCameraBlock* record)
{
    if (!record)
        return;
    EngineCameraBlock& b = engineCameraBlock;
    std::memcpy(b.eye, record->eye, sizeof b.eye);
    std::memcpy(b.target, record->target, sizeof b.target);
    std::memcpy(b.up, record->up, sizeof b.up);
    b.lens = record->lens;
    EngineCamera_Apply();
}
