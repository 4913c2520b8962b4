#pragma once

// The deferred pass's per-light draws: a light's contribution (full-screen
// quad or light volume) and the resolve of its shadow term into the
// luminance target (the first resolve overwrites, later ones keep the
// larger value), with the spot-light frusta they draw. Render thread only.

#include <cstdint>

class RyDeferredFilter;
struct RyLightRenderRecord;
struct RyRenderMesh;

// Draws one light's contribution additively: a directional light as a
// full-screen quad, point and spot lights as their volume after marking the
// covered pixels in the stencil. `shadowed` picks the shadowed programs;
// `resolved` the variant that reads the shadow from the luminance target.
void RyDeferredLightDraw(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool shadowed, bool resolved);
// Draws one light's (or split sub-light's) shadow term into the bound target.
void RyDeferredShadowResolve(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool first);
// The same routines under the names of the deferred pass's other description.
inline void RyDeferredShadowDraw(RyDeferredFilter* filter, const RyLightRenderRecord* light, bool first)
{
    RyDeferredShadowResolve(filter, light, first);
}

// The eight corners of a spot light's frustum in world space: far corners
// P0-P3 at (-X,-Y), (-X,+Y), (+X,+Y), (+X,-Y), near corners P4-P7 likewise
// scaled by near / far, placed by the frame (rows: x, y, z axes,
// translation). With a clip plane (a, b, c, d), a near corner behind the
// plane whose far corner is in front is moved onto the plane.
void RySpotVolumeCorners(const float frame[16], float fovDegrees, float aspect, float farDistance,
                         float nearDistance, const float* clipPlane, float out[8][3]);
// Writes the corners into the next mesh of the post filters' ring of box
// meshes and returns it; with `reuse` returns the mesh built last without
// computing anything. Null when the ring was not made.
RyRenderMesh* RySpotVolumeBuild(const float frame[16], float fovDegrees, float aspect, float farDistance,
                                float nearDistance, bool reuse, const float* clipPlane);
// The ring entry the next build fills (0 to 31).
extern int32_t rySpotVolumeRingIndex;

// A spot record's frame (light space to world): the inverse of its
// light-space matrix.
void RyDeferredSpotFrame(const RyLightRenderRecord* light, float frame[16]);
