#pragma once

// The level's two kill-zone lists, asked by the world update's hazard check: the query set-up
// around the default camera within a range, then whether a point lies in a kill zone of one list
// (0 or 1).

#include <cstdint>

// Where the zone tests of the frame look: around the default (first view's) camera.
struct KillZoneQuery {
    float centre[3] = {};
    float range = 0.0f;
    int32_t ready = 0; // 0 until a set-up found a camera
};
extern KillZoneQuery gKillZoneQuery;

// A kill zone: an axis-aligned box.
struct KillZoneBox {
    float min[3] = {};
    float max[3] = {};
};
constexpr int32_t kKillZoneLists = 2;
constexpr int32_t kKillZonesPerList = 16;

int32_t Collision_InKillZone(int32_t list, const float* position);
// Replaces one list's zones (at most kKillZonesPerList; none empties it).
// No level file carries kill zones, so both lists are empty unless set here.
void Collision_SetKillZones(int32_t list, const KillZoneBox* zones, int32_t count);
