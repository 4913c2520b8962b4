/*
 * Wraps render-target, camera, light and rectangle calls for drawing under a temporary view.
 * RyViewSaveApply and RyViewRestore bracket the draws: the first copies out the frame state's
 * current camera, the second sets that copy again. Lights have no such pair, so RyLightSetup's
 * change lasts until the lights are set again.
 */
#include "ry2api/ry3d/ryviewhelpers.h"

#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrendertarget.h"

#include <cmath>

RyRenderTarget* RyRenderTexCreate(int32_t kind, int32_t width, int32_t height)
{
    return RyRenderTargetCreate(kind, width, height);
}

void RyViewSaveApply(const RYCAMERA* view, RYCAMERA* saved)
{
    // Saved before the null check on view, so a null view still fills saved.
    if (saved)
        *saved = ryFrameState.currentCamera;
    if (!view)
        return;
    RYCAMERA copy = *view; // the set fills the record's derived matrices
    RyCameraSet(&ryFrameState, &copy, 0);
}

void RyViewRestore(const RYCAMERA* saved)
{
    if (!saved)
        return;
    RYCAMERA copy = *saved;
    RyCameraSet(&ryFrameState, &copy, 0);
}

int32_t RyLightSetup(const RyLightRig* rig)
{
    if (!rig)
        return 0;
    float ambient[3], directions[3][3], colours[3][3];
    for (int32_t c = 0; c < 3; ++c)
        ambient[c] = rig->ambient[c] * rig->scale;
    for (int32_t i = 0; i < 3; ++i) {
        const float* d = rig->directions[i];
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int32_t c = 0; c < 3; ++c) {
            // A zero direction has no length to divide by; its colour is zeroed too, so the light
            // adds nothing.
            directions[i][c] = length > 0.0f ? d[c] / length : 0.0f;
            colours[i][c] = length > 0.0f ? rig->colours[i][c] * rig->scale : 0.0f;
        }
    }
    RyLightSetAmbient(ambient);
    RyLightSetDirectional(directions[0], colours[0], directions[1], colours[1], directions[2], colours[2]);
    return 1;
}

// Rounds to the nearest sixteenth: x of 10.5 becomes 168, and 0.1 becomes 2 (from 1.6).
void RyDrawMaterialQuad(RYMTL* material, const RyQuadPlacement& p)
{
    // The rectangle calls take sixteenths of a unit.
    RyDrawRectUV(static_cast<int32_t>(std::lround(p.x * 16.0f)), static_cast<int32_t>(std::lround(p.y * 16.0f)),
                 static_cast<int32_t>(std::lround(p.width * 16.0f)), static_cast<int32_t>(std::lround(p.height * 16.0f)),
                 p.u0, p.v0, p.u1, p.v1, p.colour, material);
}
