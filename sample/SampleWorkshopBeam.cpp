#include "sample/SampleWorkshopBeam.h"

#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleWorkshop.h"

#include <algorithm>
#include <cmath>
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

ry::test::SceneTexture SampleWorkshopBeam_Band()
{
    ry::test::SceneTexture t;
    t.width = kWorkshopBeamBandWidth;
    t.height = kWorkshopBeamBandHeight;
    for (uint32_t y = 0; y < t.height; ++y)
        for (uint32_t x = 0; x < t.width; ++x) {
            // Full white over the middle half, fading to nothing at the edges.
            const float across = std::fabs((float(x) + 0.5f) / (0.5f * float(t.width)) - 1.0f); // 0 .. 1
            const uint32_t v = uint32_t(std::lround(255.0f * std::clamp(2.0f * (1.0f - across), 0.0f, 1.0f)));
            t.pixels.push_back(0xFF000000u | (v << 16) | (v << 8) | v);
        }
    return t;
}

void SampleWorkshopBeam_Materials(std::vector<ry::test::MaterialLook>* looks,
                                  std::vector<ry::test::SceneTexture>* textures,
                                  std::vector<ry::test::DisplayLevel>* levels, ry::test::SceneNames* names,
                                  std::vector<ry::test::SceneSpecial>* specials)
{
    constexpr uint8_t kAdditive = 2, kTestOnly = 1, kBothFaces = 2;
    const int32_t band = int32_t(textures->size());
    textures->push_back(SampleWorkshopBeam_Band());
    for (const char* name : kWorkshopBeamMaterials) {
        ry::test::DisplayLevel level;
        level.materials.push_back(uint32_t(looks->size()));
        // The quad turns to the eye either way; drawn after the scene's others.
        looks->push_back({0xFFFFFFFFu, kAdditive, kTestOnly, kBothFaces, 0x7FFF, true, band});
        levels->push_back(level);
        ry::test::SceneSpecial s;
        s.name = names->Add(name);
        const float at[3] = {kWorkshopMirror[0], kHidden, kWorkshopMirror[2]};
        std::copy(at, at + 3, s.position);
        s.firstLevel = uint32_t(levels->size() - 1);
        s.levelDistances = {0.0f}; // its part is found on its first level
        s.link = 0xFFFFFFFFu;      // it follows no locator
        specials->push_back(s);
    }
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
