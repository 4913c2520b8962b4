#pragma once

// The bolt-aim scan a gizmo type's target search runs: the search's origin,
// square, distance and cone set up once, then asked for each candidate point.

#include "game/characters/AimTarget.h"
#include "game/gizmos/GizmoTypes.h"

struct GizmoAimScan {
    GizmoAimSearch aim;
    AimCone cone;
    float direction[3] = {0.0f, 0.0f, 1.0f};
};

// False without a search or an origin.
bool GizmoAimScan_Begin(const GizmoTargetSearch* search, GizmoAimScan* scan);
// Whether the point lies in the search's square round the origin, within its
// distance and inside the bolt's cone; its squared distance (x and z only for
// a flat search) is written either way once the square admits it.
bool GizmoAimScan_Admits(const GizmoAimScan& scan, const float* point, float* distance);
