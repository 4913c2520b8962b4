#pragma once

// Queries on a loaded scene: materials, splines, the group chain, portals
// and the zone a point lies in.

#include <cstdint>

struct RYMTL;
struct RyGScene;
struct RySceneSpline;

// The camera plane (forward direction and -(forward . position)); the render
// core sets it with the camera's zone each frame.
extern float ryCameraPlane[4];

// Material i of the scene's set, the set grown (new records initialised) when
// it is shorter; null without a set or past the largest set a scene may have.
RYMTL* RySceneGetMtl(RyGScene* scene, int32_t i);
RySceneSpline* RySceneFindSpline(RyGScene* scene, const char* name);
// Up to max splines whose names contain text, without case; their count.
int32_t RySceneFindSplines(RyGScene* scene, const char* text, RySceneSpline** out, int32_t max);
RyGScene* RyChainGetNth(RyGScene* scene, int32_t n, int* ended);
void RyScenePortalSetOpen(RyGScene* scene, int32_t id, bool open);
// The zone holding the point; -1 for none.
int32_t RySceneFindZone(const RyGScene* scene, const float* point);
// 0 not seen, 1 seen wholly inside, 2 seen partly.
int32_t RySceneZoneTestSphere(const RyGScene* scene, const float* centre, float radius, int32_t zone);
