#include "ry2api/ry3d/rycamerapool.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylighting.h"
#include "ry2api/ry3d/ryshadowsets.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryoccluder.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rysettings.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

RyCameraPool ryCameraPool;

RYCAMERA* RyCameraPoolTake(RyCameraPool* pool)
{
    if (!pool)
        return nullptr;
    for (int i = 0; i < RY_CAMERA_POOL_SIZE; ++i) {
        const uint32_t bit = 1u << i;
        if (!(pool->used & bit)) {
            pool->used |= bit;
            std::memset(&pool->records[i], 0, sizeof pool->records[i]);
            return &pool->records[i];
        }
    }
    return nullptr;
}

void RyCameraPoolGive(RyCameraPool* pool, RYCAMERA* camera)
{
    if (!pool || camera < pool->records || camera >= pool->records + RY_CAMERA_POOL_SIZE)
        return;
    pool->used &= ~(1u << (camera - pool->records));
}

float RyCameraDefaultAspect(int32_t aspectSetting, float screenRatio)
{
    switch (aspectSetting) {
    case 1:
        return 0.5625f;
    case 2:
        return 0.625f;
    case 3:
        return screenRatio > 0.0f ? 1.0f / screenRatio : 0.75f;
    default:
        return 0.75f;
    }
}

void RyCameraSet(RyFrameState* frame, RYCAMERA* camera, uint32_t keepFrustum)
{
    if (!frame || !camera)
        return;
    if (camera->aspect == 0.0f)
        camera->aspect = RyCameraDefaultAspect(frame->aspectMode, frame->screenRatio);
    RyCameraUpdateMatrices(camera);
    if (!keepFrustum)
        RyCameraUpdateFrustum(camera);
    frame->currentCamera = *camera;

    // 5. The lighting that follows the view is made again.
    ryLightingState.viewChange = 1;
    ryLightingState.secondControl = 0;
    RyLightSetPositional(nullptr, nullptr);

    // Display lists recorded from here on carry the new view.
    RyRenderState& rs = ryRenderState;
    rs.cameraWord = 0;
    std::memcpy(rs.view, camera->view, sizeof rs.view);
    const float* p = camera->projection;
    const float elements[8] = {p[0], p[5], p[10], p[8], p[9], p[11], p[14], p[15]};
    std::memcpy(rs.projection, elements, sizeof elements);
    std::memcpy(rs.viewportArea, ryViewportState.viewport, sizeof rs.viewportArea);
    ++rs.serial;
    ++rs.counters[RY_RS_CAMERA];

    // 7. The occluders are projected again for the new camera.
    if (ryOcclusionEnabled[0] && ryOcclusionEnabled[1] && RyOccluderTested)
        RyOccluderTested->prepared = 0;
    // 8. A view that lights itself (its pass kind) takes neither lights nor the camera.
    if (ryCurrentView < 0 || ryCurrentView >= RY_VIEW_COUNT)
        return;
    RYVIEW* view = &ryViewTable[ryCurrentView];
    if (view->passKind != 0)
        return;
    // 9.
    for (RyDynamicLight* light : ryGlobalLights)
        if (light && light->enabled && !light->flagB)
            RyViewAddLight(view, light);
    // 10.
    RyViewSetCamera(view, &frame->currentCamera);
}

uint8_t ryOcclusionEnabled[2] = {};
RyDynamicLight* ryGlobalLights[RY_GLOBAL_LIGHT_SLOTS] = {};

namespace {

// A light whose colour or intensities are all zero, or a point or spot light
// without range, adds nothing to a view.
bool LightsNothing(const RyDynamicLight& light)
{
    const bool black = light.colour[0] <= 0.0f && light.colour[1] <= 0.0f && light.colour[2] <= 0.0f;
    const bool dark = light.diffuseIntensity <= 0.0f && light.specularIntensity <= 0.0f &&
                      light.ambientIntensity <= 0.0f;
    const bool reachless = (light.type == 1 || light.type == 2) && !(light.range > 0.0f);
    return black || dark || reachless;
}

} // namespace

int32_t RyViewAddLight(RYVIEW* view, RyDynamicLight* light)
{
    if (!view || !light)
        return 0;
    const ptrdiff_t index = view - ryViewTable;
    if (index < 0 || index >= RY_VIEW_COUNT || index == rySelectedView)
        return 0;
    if (light->listed[index])
        return 1;
    if (LightsNothing(*light) || view->updated || view->lightCount < 0 || view->lightCount >= RY_VIEW_MAX_LIGHTS)
        return 0;
    view->lights[view->lightCount++] = light;
    light->listed[index] = 1;
    return 1;
}

// The view's camera update is the dynamic-light view pass: the matrices, the
// clip planes, the lights kept and their render sets, the light summary.
void RyViewSetCamera(RYVIEW* view, const RYCAMERA* camera)
{
    RyLightViewPass(view, camera);
}

namespace {

void Write2DCamera(RyRenderState& rs, const float* viewport)
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    rs.cameraWord = 0;
    std::memcpy(rs.view, kIdentity, sizeof rs.view);
    const float* p = kIdentity;
    const float elements[8] = {p[0], p[5], p[10], p[8], p[9], p[11], p[14], p[15]};
    std::memcpy(rs.projection, elements, sizeof elements);
    std::memcpy(rs.viewportArea, viewport, sizeof rs.viewportArea);
}

} // namespace

void Ry2DCameraSet()
{
    RyRenderState& rs = ryRenderState;
    Write2DCamera(rs, ryViewportState.viewport);
    ++rs.serial;
    ++rs.counters[RY_RS_CAMERA];
}

RyRenderState* Ry2DRenderState()
{
    // Same serial and counters as the current state: a 2-D list records a
    // component again exactly when the current state's changed.
    static RyRenderState screen;
    screen = ryRenderState;
    Write2DCamera(screen, ryRenderState.viewportArea);
    return &screen;
}
