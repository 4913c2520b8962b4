#pragma once

// The workshop's lift room, beyond the gate on the +x side: a push block on a
// track of push ground, a lift rising out of the floor beside a tall shelf,
// and a ledge along the shelf's top edge over the lift, which a walker riding
// the lift up jumps to, hangs from and climbs onto.

#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

class SampleGizmos;

// The push block: a cube whose special draws it about its centre, standing on
// the track, pushed along +z.
inline constexpr const char* kWorkshopBlockName = "push_block";
inline constexpr const char* kWorkshopBlockSpecial = "boo_push_block";
inline constexpr float kWorkshopBlockHalf = 0.5f;
inline constexpr float kWorkshopTrackTop = 0.02f;
inline constexpr float kWorkshopBlock[3] = {2.5f, kWorkshopTrackTop + kWorkshopBlockHalf, 0.5f};
// The track: push ground over the floor, from under the block's start on along +z.
inline constexpr float kWorkshopTrackCentre[3] = {2.5f, 0.5f * kWorkshopTrackTop, 2.0f};
inline constexpr float kWorkshopTrackHalf[3] = {0.9f, 0.5f * kWorkshopTrackTop, 2.5f};

// The pad: a plate of its own colour on the track, drawn only, at the block's
// one target along +z. The block's special keys its targets: its animation has
// two frames, the start at frame 1 and the pad at frame 2.
inline constexpr float kWorkshopPadTravel = 1.5f;
inline constexpr float kWorkshopPad[3] = {kWorkshopBlock[0], kWorkshopTrackTop, kWorkshopBlock[2] + kWorkshopPadTravel};
inline constexpr float kWorkshopPadHalf = 0.7f;
inline constexpr float kWorkshopPadThickness = 0.008f;
inline constexpr int kWorkshopBlockFrames = 2;

// The lift: the gate's model (a block kWorkshopGatePanelHeight tall) sunk in
// the floor with its top a step above it at rest. The level's flow keeps it off
// until the block is on the pad; from then on it cycles.
inline constexpr const char* kWorkshopLiftName = "lift";
inline constexpr float kWorkshopLiftRestTop = 0.05f;
inline constexpr uint8_t kWorkshopLiftSteps = 16;
// The lift's position: its x and z, its y from the rest top (set in the writer).
inline constexpr float kWorkshopLiftX = 5.5f;
inline constexpr float kWorkshopLiftZ = 1.0f;

// The shelf: a tall fixed box behind the lift (+z), its front face flush with
// the lift's back, its top out of a standing walker's reach from the raised lift.
inline constexpr float kWorkshopShelfFrontZ = 1.8f;
inline constexpr float kWorkshopShelfDepth = 1.2f;
inline constexpr float kWorkshopShelfHalfWidth = 1.5f;
inline constexpr float kWorkshopShelfTop = 3.15f;

// The ledge: two '8' pieces along the shelf's front top edge, centred over the
// lift, facing away from the shelf.
inline constexpr const char* kWorkshopLedgeNames[2] = {"shelf_ledge_a", "shelf_ledge_b"};

// The room's colours (0xAARRGGBB).
inline constexpr uint32_t kWorkshopBlockColour = 0xFF2E64C8u;
inline constexpr uint32_t kWorkshopTrackColour = 0xFF6E6E64u;
inline constexpr uint32_t kWorkshopShelfColour = 0xFF7A5A3Cu;
inline constexpr uint32_t kWorkshopPadColour = 0xFF30B048u;

// The room's camera: a sock over the floor beyond the wall east of the gap,
// from the wall's back face to the floor's far end, its camera
// kWorkshopLiftCameraHeight above the players it frames and
// kWorkshopLiftCameraBack behind them, high enough to look over the wall's
// top onto the lift. Elsewhere (the first room, the gap and the floor just
// beyond it) the view stays the plain one behind the start.
inline constexpr float kWorkshopLiftCameraHeight = 6.0f;
inline constexpr float kWorkshopLiftCameraBack = 3.0f;
inline constexpr float kWorkshopLiftCameraFromX = 1.5f;
// The sock's splines (the camera's line and its two edges) and the level
// text's block that gives its camera offset.
std::vector<ry::test::ScenePath> SampleWorkshopLift_CameraPaths(ry::test::SceneNames& names);
std::string SampleWorkshopLift_CameraText();

// A fixed box of the room: drawn with the hall and a fixed body, its ground material.
struct WorkshopRoomBox {
    const char* name;
    float centre[3];
    float half[3];
    uint32_t colour;
    uint8_t material;
};
std::vector<WorkshopRoomBox> SampleWorkshopLift_FixedBoxes();

// The lift's level position (its platform's model origin at rest).
void SampleWorkshopLift_LiftPosition(float* out);

// The push block's mesh about its special's origin, and its special's and its
// body's placement and half extent.
ry::test::SceneMesh SampleWorkshopLift_BlockMesh();
// The pad's plate, drawn with the hall.
ry::test::SceneMesh SampleWorkshopLift_PadMesh();
// The scene's animated-locator set: the block special's keys (it stands at
// the given index of the scene's specials), which the scene never plays.
std::string SampleWorkshopLift_BlockLocators(uint16_t blockSpecial);
ry::test::KineBox SampleWorkshopLift_BlockBody();

// The room's fixed bodies and the block's, for the level's physics.
void SampleWorkshopLift_Bodies(std::vector<ry::test::KineBox>* boxes);

// The room's gizmos (the push block, the lift and the ledge pieces) made
// through their managers in the writer's gizmo system; false with the reason.
// The block's special is a stand-in named as the scene's, kept until Release.
bool SampleWorkshopLift_MakeGizmos(SampleGizmos& gizmos, std::string* error);
// Lets go of the stand-ins before the gizmo system goes.
void SampleWorkshopLift_Release(SampleGizmos& gizmos);

} // namespace sample
