#pragma once

// The gizmo an aimed bolt would hit: each gizmo type of the level is asked
// for its best target.

#include <cstdint>

struct CharacterInstance;
struct GizmoSys;
struct TargetRecord;

// Every gizmo type of the level offers its best target for a bolt aimed along the direction
// (its manager's target slot, or a data-only type's hook); the nearest of those with a target
// kind (breakable 5, obstacle 6, item 8, construction 11) wins. Out: the gizmo, its kind, the
// aim point as the position and the point's offset from the gizmo as the second point.
bool Gizmos_FindAimTarget(GizmoSys* gizmos, CharacterInstance* shooter, const float origin[3],
                          const float direction[3], float range, int32_t boltType, TargetRecord* out);
