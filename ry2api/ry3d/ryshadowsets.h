#pragma once

// Dynamic lights in a view: the once-per-frame view pass, the per-pipe shadow
// set-up of each listed light and its shadow passes (render sets), and the
// sorting of shadow casters into the passes of point lights and tiled
// directional lights. Everything here runs on the render thread.

#include "ry2api/ry3d/rydynamiclight_gen.h"

#include <cstdint>

struct RYCAMERA;
struct RYVIEW;
struct RYDLIST;
struct RyMemArena;

// One shadow-map pass of one dynamic light in one pipe (frame arena).
struct RyShadowRenderSet {
    RyDynamicLight* light;
    uint32_t index;
    uint32_t passIndex;
    float view[16];
    float projection[16];
    float viewProjection[16];
    float texelScale;
    float margin;
    uint32_t face;
    float corners[8][4];
    float planes[8][4];            // kept where a.x + b.y + c.z + d >= 0
    uint32_t planeCount;
    uint32_t exclusionPlaneCount;
    float target[4];
    float eye[4];
    float extent;
    float casterMin[4];
    float casterMax[4];
    RYDLIST* casterLists[2];
    void* listHeaders[2];
    uint32_t word;
    uint32_t casterCount;
};

// The render core's per-frame arena; the frame start empties it. Null: no
// shadow passes are made.
extern RyMemArena* ryRenderFrameArena;

// Sine and cosine of a 16-bit angle, and degrees or radians to 16-bit units.
float RyShadowSin16(uint32_t units);
float RyShadowCos16(uint32_t units);
uint32_t RyDegreesToUnits16(float degrees);

void RyLightViewPass(RYVIEW* view, const RYCAMERA* camera);
// For the active pipe (ryCurrentView).
void RyDynamicLightSetupPipe(RyDynamicLight* light);
void RyDynamicLightSetupPipeOf(RyDynamicLight* light, int32_t pipe, const RYCAMERA* camera);
// The pipe's shadow cascades of a directional light, one per render set its
// set-up made (frame arena): the render core sorts the casters into them,
// fits them and draws them into the shadow atlas. None without render sets.
void RyLightCascadesFromRenderSets(RyDynamicLight* light, int32_t pipe);
void RyRenderSetReset(RyShadowRenderSet* set, RyMemArena* arena);
// Render set n of the pipe, made on first use and reset; null when the frame
// arena cannot hold it or n is past the table.
RyShadowRenderSet* RyRenderSetAcquire(RyDynamicLight* light, int32_t pipe, uint32_t n);
// 32 with the QZAnimationMode setting, else 10.
uint32_t RyRenderSetTableSize();

// Per-pipe set-ups by kind.
void RyShadowSetupCascaded(RyDynamicLight* light, int32_t pipe, const RYCAMERA* camera);
void RyShadowSetupFitted(RyDynamicLight* light, int32_t pipe, const RYCAMERA* camera);
void RyShadowSetupSpot(RyDynamicLight* light, int32_t pipe, const RYCAMERA* camera);
void RyShadowSetupTiled(RyDynamicLight* light, int32_t pipe, const RYCAMERA* camera);

// The eight corners (x, y, z, 1) of the camera frustum between distances a
// and b: near (-w, -h), (-w, h), (w, h), (w, -h), then the same far.
void RyCameraSliceCorners(const RYCAMERA* camera, float a, float b, float out[8][4]);

// Caster sorting; each returns the mask of render sets that draw the caster
// (bit i for render set i) and widens their caster bounds.
uint32_t RyPointShadowCaster(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4]);
void RyPointShadowFrusta(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4],
                         const float corners[8][4]);
void RyPointShadowCube(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4],
                       const float corners[8][4]);
void RyPointShadowDual(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4],
                       const float corners[8][4]);
uint32_t RyTiledShadowCaster(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4],
                             int32_t levelFlag);
