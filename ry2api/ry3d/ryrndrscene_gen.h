#pragma once

// Scene drawing: zone and portal visibility of a scene's static instances,
// and the submission of a scene geometry block (static instances, specials
// and shadow casters) into the display lists.

#include "ry2api/ry3d/ryscenegeometry.h"

#include <cstdint>

// Render-core switches read by scene drawing.
struct RyRndrSceneSwitches {
    uint8_t sceneDrawing = 1;
    uint8_t zoneVisibility = 1;
    uint8_t portalVisibility = 1;
    uint8_t specials = 1;
    uint8_t zoneForSpecials = 1;
    uint8_t debugDraw = 0;
    uint8_t drawLayers[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const float* zoneQuery = nullptr; // null: the camera position
};
extern RyRndrSceneSwitches ryRndrScene;

// ---------------------------------------------------------------------------
// Zone and portal visibility.

constexpr int32_t RY_VISIBLE_INSTANCES = 5000;
constexpr int32_t RY_VISIBLE_BYTES = RY_VISIBLE_INSTANCES / 8;
constexpr int32_t RY_PORTAL_DEPTH = 16;
constexpr int32_t RY_REGION_POOL_BYTES = 16384;

extern uint8_t ryVisibleInstances[RY_VISIBLE_BYTES];
extern int32_t ryCameraZone;

// A clip region: planes through the camera, a screen rectangle and the zone
// it was made for. The first eight planes are also kept four by four.
struct RyPortalRegion {
    float block[2][4][4];            // per group of four planes: x, y, z, d lanes
    const float (*planes)[4];
    float screenMin[3];
    float screenMax[3];
    int16_t planeCount;
    int16_t zone;
};

inline bool RyVisibleInstance(const uint8_t* bits, int32_t i)
{
    return bits && i >= 0 && i < RY_VISIBLE_INSTANCES && ((bits[i >> 3] >> (i & 7)) & 1u);
}

int RySceneVisibilityUpdate(RySceneRecord* scene);
void RySceneVisibilityVisitZone(RySceneRecord* scene, const RyPortalRegion* region, int32_t zone, int32_t from,
                                int32_t depth);
RyPortalRegion* RyPortalRegionFromRect(RySceneRecord* scene, const float min[3], const float max[3], int32_t zone);
// Empties the region pool (once per frame; the update also does it when the
// frame number has moved on).
void RyPortalRegionPoolReset();
// The zone of the record that holds the point: every plane has it inside; the
// highest priority wins; -1 when none.
int32_t RySceneRecordFindZone(const RySceneRecord* scene, const float point[3]);

// ---------------------------------------------------------------------------
// Scene drawing.

void RySceneDraw(RySceneGeometry* block);
void RySceneDrawRecord(RySceneRecord* record);
inline void RyDrawScene(RySceneRecord* record) { RySceneDrawRecord(record); }
