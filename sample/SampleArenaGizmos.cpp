// The arena's gizmo file, written through the gizmo writer.
#include "sample/SampleArena.h"
#include "sample/SampleGizmos.h"

#include "game/gizmos/GizmoFile.h"
#include "game/pickups/GizmoPickup.h"

#include <algorithm>
#include <cstring>

namespace sample {

bool SampleArena_WriteGizmos(std::string* error)
{
    SampleGizmos gizmos;
    auto* pickups = dynamic_cast<GizmoPickupManager*>(gizmos.Pickups());
    auto* stud = pickups ? dynamic_cast<GizmoPickup*>(
                               GizmoManager::CreateGizmo(pickups, gizmos.World(), kArenaCornerStud, 0, 0))
                         : nullptr;
    if (!stud) {
        if (error)
            *error = "the pickup gizmo type could not be made";
        return false;
    }
    std::strcpy(stud->name, kArenaCornerStudName);
    std::copy(kArenaCornerStud, kArenaCornerStud + 3, stud->position);
    stud->kindCode = 's';
    // The studs a killed prowler leaves are drawn wherever they fall (the
    // pickups' section, which carries the distance, is written with its stud).
    pickups->drawDistance = kArenaPickupDrawDistance;
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), kArenaGizmoPath, nullptr)) {
        if (error)
            *error = std::string("cannot write ") + kArenaGizmoPath;
        return false;
    }
    return true;
}

} // namespace sample
