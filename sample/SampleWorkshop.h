#pragma once

// The sample's workshop level: things to do in a level. A hall whose first
// room is closed by a wall with a gate in it; a switch before the gate,
// wired through the level's flow to the gate, which rises while the switch
// is down and lets the player through.

#include "sample/SampleData.h"

#include <cstdint>
#include <string>
#include <vector>

struct GizmoTypeTableRow;

namespace sample {

inline constexpr const char* kWorkshopFolder = "levels\\workshop\\";
inline constexpr const char* kWorkshopScenePath = "levels\\workshop\\workshop_ruv.gsc";
inline constexpr const char* kWorkshopPhysicsPath = "levels\\workshop\\workshop.kne";
inline constexpr const char* kWorkshopLightingPath = "levels\\workshop\\workshop.led";
inline constexpr const char* kWorkshopFlowPath = "levels\\workshop\\workshop.git";
inline constexpr const char* kWorkshopGizmoPath = "levels\\workshop\\workshop.giz";

// The layout, in world units: the player starts in the first room, facing
// the wall across the hall; the switch stands a short walk before the gap
// in the wall, which the gate fills.
inline constexpr float kWorkshopFloorHalf[2] = {8.0f, 10.0f}; // x, z
inline constexpr float kWorkshopStart[3] = {0.0f, 0.0f, -8.0f};
inline constexpr float kWorkshopWallZ = -2.0f;
inline constexpr float kWorkshopWallHalfThickness = 0.15f;
inline constexpr float kWorkshopWallHeight = 3.2f;
inline constexpr float kWorkshopGapHalf = 1.0f; // the gap spans x -1 to 1
// The switch and where its user stands: its use distance behind it.
inline constexpr const char* kWorkshopSwitchName = "gate_switch";
inline constexpr float kWorkshopSwitch[3] = {0.0f, 0.0f, -3.4f};
inline constexpr float kWorkshopSwitchUseDistance = 0.3f;
// The gate: a lift whose platform is an upright block filling the gap, at
// the top of its travel clear of a walker's head. The level's lifts share its
// model: deep enough that the lift room's lift, sunk in the floor, is stood on.
inline constexpr const char* kWorkshopGateName = "gate";
inline constexpr float kWorkshopGate[3] = {0.0f, 0.1f, kWorkshopWallZ};
inline constexpr uint8_t kWorkshopGateSteps = 16;
inline constexpr float kWorkshopGatePanelHeight = 3.0f;
inline constexpr float kWorkshopGatePanelHalfThickness = 0.8f;
// Beyond the wall: where a walker through the gate has come.
inline constexpr float kWorkshopThroughZ = -1.0f;

// The gate panel's colour (0xAARRGGBB), found in frames read back.
inline constexpr uint32_t kWorkshopGateColour = 0xFFE07818u;

// The gizmo types the level's files hold (switch, lift, push block, ledge), null-ended.
const GizmoTypeTableRow* SampleWorkshop_GizmoTypes();

// The level's text tables and the files made in memory (its scene and
// physics), appended in writing order.
void SampleWorkshop_MemoryFiles(std::vector<SampleFile>* files);

// The level's gizmos and flow, through the game's own writers, into the
// folder the file layer writes to; false with the reason in `error`.
bool SampleWorkshop_WriteGizmos(std::string* error);
bool SampleWorkshop_FlowText(std::string* out);
// The level's lights: the sample's, the lamp over the first room so that the
// wall's and the gate's faces the player sees are lit.
bool SampleWorkshop_Lighting(std::string* out);

} // namespace sample
