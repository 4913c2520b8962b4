/*
 * Hands a light to the deferred filter's own shadow pass.
 */
#include "ry2api/ry3d/PC/rypasstarget_pc.h"

#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"

void RyShadowFilterPasses(const RyLightRenderRecord* light)
{
    RyDeferredShadowPass(RyDeferredFilterGet(), light);
}
