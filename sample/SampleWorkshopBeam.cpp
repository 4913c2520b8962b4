#include "sample/SampleWorkshopBeam.h"

#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleWorkshop.h"

#include <algorithm>
#include <cstring>

namespace sample {
namespace {

constexpr float kHidden = -4.0f; // models kept under the floor
constexpr float kStaffHalf = 0.05f;

} // namespace

const char* SampleWorkshopBeam_ItemTypes()
{
    return "; a staff, which lets its holder hold a hand mirror's beam\n"
           "item_type staff\n"
           " obj staff\n"
           " lightbeam\n"
           " hold_locator\n"
           "  locator right_hand\n"
           " }\n"
           "}\n";
}

void SampleWorkshopBeam_Models(const WorkshopScene& scene)
{
    const float typeModel[3] = {kWorkshopMirror[0] + 1.0f, kHidden, kWorkshopMirror[2]};
    SampleWorkshop_BoxModel(scene, "boo_staff", typeModel, kStaffHalf, kWorkshopStaffColour);
    const float special[3] = {kWorkshopMirror[0] + 2.0f, kHidden, kWorkshopMirror[2]};
    SampleWorkshop_BoxModel(scene, kWorkshopStaffType, special, kStaffHalf, kWorkshopStaffColour);
}

ry::test::KineBox SampleWorkshopBeam_WallEnd()
{
    const float from = -kWorkshopFloorHalf[0], to = kWorkshopBeamGapX - kWorkshopBeamGapHalf;
    ry::test::KineBox b{"wall_west_end"};
    b.centre[0] = 0.5f * (from + to);
    b.centre[1] = 0.5f * kWorkshopWallHeight;
    b.centre[2] = kWorkshopWallZ;
    b.half[0] = 0.5f * (to - from);
    b.half[1] = 0.5f * kWorkshopWallHeight;
    b.half[2] = kWorkshopWallHalfThickness;
    return b;
}

bool WorkshopBeamGizmos::Make(SampleGizmos& gizmos)
{
    GizmoManager* lights =
        GizmoLightBeam_TypeId >= 0 ? GizmoSys_GetManager(gizmos.System(), GizmoLightBeam_TypeId) : nullptr;
    GizmoManager* lifts = gizmos.Lifts();
    if (!lights || !lifts)
        return false;
    mirror = dynamic_cast<GizmoLightBeam*>(
        GizmoManager::CreateGizmo(lights, gizmos.World(), kWorkshopMirror, kWorkshopMirrorYaw, 0));
    receiver = dynamic_cast<GizmoLightBeam*>(GizmoManager::CreateGizmo(lights, gizmos.World(), kWorkshopReceiver, 0, 0));
    gate = dynamic_cast<GizmoLift*>(GizmoManager::CreateGizmo(lifts, gizmos.World(), kWorkshopBeamGate, 0, 0));
    if (!mirror || !receiver || !gate)
        return false;
    std::strcpy(mirror->name, kWorkshopMirrorName);
    std::copy(kWorkshopMirror, kWorkshopMirror + 3, mirror->position);
    mirror->angleY = kWorkshopMirrorYaw;
    mirror->lightFlags = kLightMirror;
    mirror->mirrorSize = kWorkshopMirrorSize;
    // A receiver that keeps the beam: the chain ends on it.
    std::strcpy(receiver->name, kWorkshopReceiverName);
    std::copy(kWorkshopReceiver, kWorkshopReceiver + 3, receiver->position);
    receiver->lightFlags = kLightReceiver | kLightTerminal;
    std::strcpy(gate->name, kWorkshopBeamGateName);
    std::copy(kWorkshopBeamGate, kWorkshopBeamGate + 3, gate->position);
    gate->height = kWorkshopBeamGateSteps;
    return true;
}

} // namespace sample
