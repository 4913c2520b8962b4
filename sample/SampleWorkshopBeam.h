#pragma once

// The workshop's light puzzle, the first room's +x side: a hand mirror
// standing on the floor throws a beam while a walker holding a light staff
// holds it and turns it; a receiver on the wall, lit by the beam, opens
// through the level's flow a second gate in the wall, west of the first.

#include "sample/SampleWorkshopStore.h"
#include "sample/writers/KineFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

class GizmoLift;
class GizmoLightBeam;

namespace sample {

class SampleGizmos;

// The second gap in the wall, west of the first, which the beam gate fills.
inline constexpr float kWorkshopBeamGapX = -4.5f;
inline constexpr float kWorkshopBeamGapHalf = 1.0f;
// The hand mirror: its handle on the floor, its beam at first straight at the
// wall (+z); taken from within 0.4 of its size of the handle.
inline constexpr const char* kWorkshopMirrorName = "beam_mirror";
inline constexpr float kWorkshopMirror[3] = {2.5f, 0.0f, -6.0f};
inline constexpr uint16_t kWorkshopMirrorYaw = 0x8000;
inline constexpr float kWorkshopMirrorSize = 1.5f;
// Its beam starts this far above the handle.
inline constexpr float kWorkshopMirrorRise = 0.42f;
// The receiver: before the wall east of the mirror's first line, at the
// beam's height, facing the room (-z).
inline constexpr const char* kWorkshopReceiverName = "beam_receiver";
inline constexpr float kWorkshopReceiver[3] = {5.0f, kWorkshopMirrorRise, -2.3f};
// Its models, the level's "LightBase" and "LightReceiver" objects (kept under
// the floor, out of sight): a post and a dish on it (0xAARRGGBB).
inline constexpr uint32_t kWorkshopReceiverPostColour = 0xFF585860u;
inline constexpr uint32_t kWorkshopReceiverColour = 0xFF3C8CDCu;
// The beam gate: a lift of the gate's model in the second gap, switched on
// by the flow once the receiver is lit.
inline constexpr const char* kWorkshopBeamGateName = "beam_gate";
inline constexpr float kWorkshopBeamGate[3] = {kWorkshopBeamGapX, 0.1f, -2.0f};
inline constexpr uint8_t kWorkshopBeamGateSteps = 16;
// The light staff: an item type of the level that gives its holder the
// light ability; its model and its type's special, like the wand's, out of sight.
inline constexpr const char* kWorkshopStaffType = "staff";
inline constexpr uint32_t kWorkshopStaffColour = 0xFFC8C8D8u;

// The staff's item type, for the level's item-type file.
const char* SampleWorkshopBeam_ItemTypes();
// The receiver's and the staff's models, added to the workshop's scene.
void SampleWorkshopBeam_Models(const WorkshopScene& scene);
// The beam materials the light gizmos look up by name: the beam's band
// texture, added onto what lies behind the beam, hidden by what stands nearer
// and leaving the depth as it was. Each is its own special's first part, on
// a detail level that draws nothing; their looks are added after the scene's
// others, the band to the scene's textures.
inline constexpr const char* kWorkshopBeamMaterials[] = {"LightBeam1", "LightBeam2", "MoonBeam"};
void SampleWorkshopBeam_Materials(std::vector<ry::test::MaterialLook>* looks,
                                  std::vector<ry::test::SceneTexture>* textures,
                                  std::vector<ry::test::DisplayLevel>* levels, ry::test::SceneNames* names,
                                  std::vector<ry::test::SceneSpecial>* specials);
// The beam's band: across the beam (u) a soft white band, full white over
// its middle half and fading to black at the edges, the same all along it
// (v); opaque, as the beam adds its colour onto what lies behind.
inline constexpr uint32_t kWorkshopBeamBandWidth = 16, kWorkshopBeamBandHeight = 4;
ry::test::SceneTexture SampleWorkshopBeam_Band();
// The wall's piece west of the second gap (its fixed body; its box for the scene).
ry::test::KineBox SampleWorkshopBeam_WallEnd();
// The puzzle's bodies, for the level's physics: that piece of wall, and the
// receiver's two models' keyframed bodies.
void SampleWorkshopBeam_Bodies(std::vector<ry::test::KineBox>* boxes);

// The mirror, the receiver and the beam gate, made through their types'
// managers of the workshop's gizmo system (which has the light and lift types).
struct WorkshopBeamGizmos {
    GizmoLightBeam* mirror = nullptr;
    GizmoLightBeam* receiver = nullptr;
    GizmoLift* gate = nullptr;
    // False when a type is missing.
    bool Make(SampleGizmos& gizmos);
};

} // namespace sample
