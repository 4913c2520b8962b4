// Owner: V2
#pragma once

// The deferred pass's per-light draws: a light's contribution (full-screen
// quad or light volume) and the resolve of its shadow term into the
// luminance target (the first resolve overwrites, later ones keep the
// larger value).

class RyDeferredFilter;
struct RyLightRenderRecord;

void RyDeferredLightDraw(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool shadowed, bool resolved);
void RyDeferredShadowResolve(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool first);
// The same routines under the names of the deferred pass's other description.
inline void RyDeferredShadowDraw(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool first)
{
    RyDeferredShadowResolve(filter, light, first);
}
