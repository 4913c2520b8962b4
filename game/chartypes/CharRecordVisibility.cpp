#include "game/chartypes/CharRecordVisibility.h"

#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryfrustumbox.h"
#include "ry2api/ry3d/ryview.h"

namespace {

// Whether the box under the matrix is seen: by any player's view camera while
// the screen is split, each view drawing the characters through its own;
// else by the current camera.
bool Seen(const float* min, const float* max, const float* matrix)
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s || !VirtualSplitScreen_IsSplit(s))
        return RyViewCullBox(min, max, matrix, 0.0f) != 0;
    for (int32_t k = 0; k < 2; ++k)
        if (const SplitScreenView* v = VirtualSplitScreen_GetSlotView(s, k))
            if (RyFrustumClassifyBox(&v->camera, min, max, nullptr, 0.0f, matrix, RY_FRUSTUM_STOP_AT_CROSSING) != 0)
                return true;
    return false;
}

} // namespace

int32_t CharRecord_TestVisible(const CharRecord* record, float, const float* draw, const float* mirror,
                               const float* ground)
{
    const CharDefinition* definition = record ? record->definition : nullptr;
    const CharSysRenderServices& render = CharSys_RenderServices();
    CharSysSceneInfo scene;
    if (!definition || !render.scene || !render.scene(&definition->model, 0, &scene))
        return 1;
    const float min[4] = {scene.boundsMin[0], scene.boundsMin[1], scene.boundsMin[2], 1.0f};
    const float max[4] = {scene.boundsMax[0], scene.boundsMax[1], scene.boundsMax[2], 1.0f};
    // The renderer keeps no frustum mode of its own (its far-distance test) and
    // the views no occlusion mode, so the views' box test decides.
    for (const float* m : {draw, mirror, ground})
        if (m && Seen(min, max, m))
            return 1;
    return 0;
}
