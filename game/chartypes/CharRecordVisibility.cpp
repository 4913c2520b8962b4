#include "game/chartypes/CharRecordVisibility.h"

#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "ry2api/ry3d/ryview.h"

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
        if (m && RyViewCullBox(min, max, m, 0.0f))
            return 1;
    return 0;
}
