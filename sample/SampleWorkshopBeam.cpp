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

namespace {
// A box model about its special's origin, its own detail level and material, drawn only by its special.
void Model(const WorkshopScene& scene, const char* name, const float* at, const float* centre, const float* half,
           uint32_t colour)
{
    scene.meshes->push_back(ry::test::BoxMesh(centre, half, colour));
    scene.meshMaterials->push_back(uint32_t(scene.colours->size()));
    scene.colours->push_back(colour);
    // Placed where each receiver stands: lit by the level's light sets there.
    ry::test::DisplayLevel level;
    level.id = 1;
    scene.levels->push_back(level);
    scene.meshLevels->push_back(uint32_t(scene.levels->size() - 1));
    ry::test::SceneSpecial s;
    s.name = scene.names->Add(name);
    std::copy(at, at + 3, s.position);
    std::copy(half, half + 3, s.halfExtent);
    s.localBox = true;
    std::copy(centre, centre + 3, s.boxCentre);
    s.firstLevel = uint32_t(scene.levels->size() - 1);
    scene.specials->push_back(s);
}


// The receiver's two models, which each receiver places at itself: a post
// down to the floor and the dish on it, about the beam's point; each a
// keyframed body about its origin, so that its copies are bodies the beam's
// rays meet as the receiver's own.
struct ReceiverModel {
    const char* name;
    float at[3], centre[3], half[3];
    uint32_t colour;
};
const ReceiverModel kReceiverModels[2] = {
    {"boo_LightBase",
     {kWorkshopReceiver[0] - 1.0f, kHidden, kWorkshopReceiver[2]},
     {0.0f, -0.5f * kWorkshopMirrorRise, 0.0f},
     {0.06f, 0.5f * kWorkshopMirrorRise, 0.06f},
     kWorkshopReceiverPostColour},
    {"boo_LightReceiver",
     {kWorkshopReceiver[0] - 2.0f, kHidden, kWorkshopReceiver[2]},
     {0.0f, 0.0f, 0.0f},
     {0.2f, 0.2f, 0.04f},
     kWorkshopReceiverColour},
};
} // namespace

void SampleWorkshopBeam_Models(const WorkshopScene& scene)
{
    for (const ReceiverModel& m : kReceiverModels)
        Model(scene, m.name, m.at, m.centre, m.half, m.colour);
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

void SampleWorkshopBeam_Bodies(std::vector<ry::test::KineBox>* boxes)
{
    boxes->push_back(SampleWorkshopBeam_WallEnd());
    for (const ReceiverModel& m : kReceiverModels) {
        ry::test::KineBox b{m.name};
        std::copy(m.at, m.at + 3, b.centre);
        std::copy(m.centre, m.centre + 3, b.offset);
        std::copy(m.half, m.half + 3, b.half);
        b.motion = 2;
        boxes->push_back(b);
    }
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
