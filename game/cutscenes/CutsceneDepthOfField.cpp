/*
 * Works out the depth of field for a frame and writes it into the global post-process settings. A
 * cutscene camera with its own lens data takes precedence. Without one, split screen gets fixed
 * values and an automatic focus distance, and ordinary play gets no focus of its own. The lens
 * values pass through gCutsceneDof, which lives between calls, and are copied to the settings at
 * the end, after the player's configuration has had its say.
 */
#include "game/cutscenes/CutsceneDepthOfField.h"

#include "game/camera/GameCamera.h"
#include "game/app/SpecialViewMode.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/pickups/PickupHooks.h"
#include "game/app/GameRules.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/lights/PostProcessSettings.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rysettings.h"

#include <cmath>
#include <cstring>
#include <limits>

CutsceneDofState gCutsceneDof;

namespace {

bool SplitScreen()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    return s && VirtualSplitScreen_IsSplit(s);
}

bool GameCameraPosition(float* out)
{
    const GameCamera* c = GameCam_Resolve(nullptr);
    if (!c)
        return false;
    std::memcpy(out, c->eye, 3 * sizeof(float));
    return true;
}

// Fails unless the screen is split and the current player's slot has a view. The caller then falls
// back to the centre of the players.
bool PlayerViewPosition(float* out)
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    const SplitScreenView* v = s && VirtualSplitScreen_IsSplit(s)
                                   ? VirtualSplitScreen_GetSlotView(s, VirtualSplitScreen_GetPlayerSlot(s, gSplitScreenCurrentPlayer))
                                   : nullptr;
    if (!v)
        return false;
    std::memcpy(out, v->position, 3 * sizeof(float));
    return true;
}

float Distance(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

} // namespace


// Returns 1 when stored lens values were applied and 0 otherwise. The view may be null; its focal
// length is recorded in either case, but its matrix and blur are written only on a return of 1.
int32_t CutsceneCamera_SetupDepthOfField(SceneAnimInstance* camera, CutsceneDofView* view)
{
    CutsceneDofState& st = gCutsceneDof;
    PostProcessSettings& pp = gPostProcessSettings;
    if (!st.created) {
        st.dofParameters.SetDefaults();
        st.lensParameters.SetDefaults();
        st.created = true;
    }
    st.focalValue = 64.0f;
    pp.dofOverride = 0.0f;
    if (!camera) {
        // A current camera that no longer animates is dropped first, and the pointer is read again
        // afterwards.
        if (gCutscenes.currentCamera && !(gCutscenes.currentCamera->state & kSceneAnimAnimating))
            Cutscene_ForgetCamera(gCutscenes.currentCamera);
        camera = gCutscenes.currentCamera;
    }
    const bool special = Game_IsSpecialViewMode() != 0;
    int32_t mode;
    if (camera && camera->cameraLens.dofIndex >= 0) {
        const SceneAnimCameraLens& lens = camera->cameraLens;
        st.framesLeft = 1;
        st.lensOn = std::fabs(lens.aperture) > 0.01f ? 1 : 0;
        if (st.lensOn)
            st.lensValue = lens.aperture;
        st.dofOn = 0;
        if (lens.focalLength >= 0.1f) {
            st.focusDistance = lens.focus;
            // With a target, the range is the distance from the camera's place in its matrix to
            // that target. Otherwise it is ten times the lens range, so 1.5 gives 15.
            st.range = lens.hasTarget ? Distance(&lens.matrix[12], lens.target) : 10.0f * lens.range;
            if (st.range > 0.0f) {
                st.dofOn = 1;
                st.focalValue = lens.focalLength;
            }
        }
        // A focal length of exactly 64 turns the effect on even when the range is not positive.
        // The focal value already holds 64 from the start of the call.
        if (lens.focalLength == 64.0f)
            st.dofOn = 1;
        st.blur = lens.focus > 0.0f ? lens.blur : 0.75f;
        std::memcpy(st.cameraMatrix, lens.matrix, sizeof st.cameraMatrix);
        mode = 1;
    } else {
        mode = (special || SplitScreen()) ? 2 : 3;
    }
    if (view) {
        const float half = std::tan(view->fov / 2.0f);
        // A field of view of 90 degrees has a half-angle tangent of 1 and gives 12.7. A zero angle
        // gives infinity instead of a division by zero.
        const float focal = half != 0.0f ? 12.7f / half : std::numeric_limits<float>::infinity();
        pp.viewFocalLength[0] = pp.viewFocalLength[1] = focal;
    }
    if (!special) {
        pp.dofOverride = 0.0f;
        if (mode == 2) {
            if (RyRenderDoFEnabled(&RyEngineSettings)) {
                pp.dofOn = 1;
                pp.focalValue = 64.0f;
                pp.focusDistance = 15.0f;
                pp.range = 10.0f;
                st.dofOn = 0;
            }
            float eye[3], focus[3];
            // The camera position is required, while the focus may come from either source. If one
            // is lacking, the automatic focus settings stay as they were.
            const bool there =
                GameCameraPosition(eye) && (PlayerViewPosition(focus) || Players_GetCentre(focus, nullptr) != 0);
            if (there) {
                pp.autoFocusDistance = Distance(eye, focus);
                pp.autoFocusOn = 1;
            }
        }
    } else if (gPickupGame.alternateView) {
        pp.dofOverride = 1.0f;
    }
    const int32_t override = gGameConfig.depthOfFieldMode;
    // Mode 2 suppresses the effect everywhere, and mode 1 only while a cutscene lens is in use.
    // The lens value is still applied.
    if (override == 2 || (override == 1 && mode == 1)) {
        st.dofOn = 0;
        pp.dofOverride = 1.0f;
    }
    // A lens sets the count to 1 and the same call uses it up, so its values are not applied again
    // by a later call without a lens.
    if (mode == 3 || st.framesLeft == 0)
        return 0;
    if (st.lensOn) {
        pp.lensOn = 1;
        pp.lensValue = st.lensValue;
    }
    if (st.dofOn) {
        pp.dofOn = 1;
        pp.focalValue = st.focalValue;
        pp.focusDistance = st.focusDistance;
        pp.range = st.range;
    }
    if (view) {
        std::memcpy(view->matrix, st.cameraMatrix, sizeof view->matrix);
        view->blur = st.blur;
    }
    --st.framesLeft;
    return 1;
}

// Resets the whole post-process record, not just the fields written above.
void CutsceneDof_Reset()
{
    gCutsceneDof = CutsceneDofState{};
    gPostProcessSettings = PostProcessSettings{};
}
