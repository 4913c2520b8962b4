/*
 * Prepares one bolt's aim test, then puts each candidate point through it in turn: square,
 * distance, cone. GizmoAimScan_Admits reads the origin unchecked, so it needs a scan for which
 * GizmoAimScan_Begin returned true.
 */
#include "game/gizmos/GizmoAimScan.h"

#include "game/actions/BoltTypes.h"

bool GizmoAimScan_Begin(const GizmoTargetSearch* search, GizmoAimScan* scan)
{
    if (!search || !scan)
        return false;
    scan->aim = GizmoAimSearch_Unpack(*search);
    if (!scan->aim.origin)
        return false;
    BoltType_AimCone(scan->aim.boltType, &scan->cone);
    if (scan->aim.aimMode && scan->aim.direction)
        AimCone_AimDirection(scan->cone, scan->aim.direction, scan->direction);
    return true;
}

bool GizmoAimScan_Admits(const GizmoAimScan& scan, const float* point, float* distance)
{
    const GizmoAimSearch& a = scan.aim;
    const float* o = a.origin;
    if (point[0] < o[0] - a.range || point[0] > o[0] + a.range || point[2] < o[2] - a.range ||
        point[2] > o[2] + a.range)
        return false;
    const float offset[3] = {point[0] - o[0], point[1] - o[1], point[2] - o[2]};
    // Squared, to compare with maxSquared without a root. A flat search drops the height: an
    // offset of (3, 4, 0) gives 9, not 25.
    const float d = offset[0] * offset[0] + (a.flat ? 0.0f : offset[1] * offset[1]) + offset[2] * offset[2];
    *distance = d;
    return d < a.maxSquared && AimCone_Admits(scan.cone, offset, d, scan.direction, a.aimMode != 0);
}
