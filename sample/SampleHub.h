#pragma once

// The sample's hub, "hub": a square yard the player starts in, with a door
// per sample level along its north side; walking into a door takes the
// player into that door's level.

#include "sample/SampleData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kHubScenePath = "levels\\hub\\hub_ruv.gsc";
inline constexpr const char* kHubPhysicsPath = "levels\\hub\\hub.kne";
inline constexpr const char* kHubLightingPath = "levels\\hub\\hub.led";
inline constexpr const char* kHubFlowPath = "levels\\hub\\hub.git";
inline constexpr const char* kHubGizmoPath = "levels\\hub\\hub.giz";

inline constexpr float kHubFloorHalf = 9.0f;
inline constexpr float kHubStart[3] = {0.0f, 0.0f, -5.0f};

// A level door of the hub: its gizmo's name, the level it leads to, where
// it stands (its rectangle is 2 wide and 2 high) and the area whose panel
// the hub shows in front of it.
struct HubDoor {
    const char* name;
    const char* level;
    const char* area;
    float position[3];
};
inline constexpr HubDoor kHubDoors[] = {
    {"door_to_sample", "sample", "sample_area", {-4.0f, 0.0f, 4.0f}},
    {"door_to_arena", "arena", "arena_area", {4.0f, 0.0f, 4.0f}},
};

// The hub's text tables and its scene and physics, appended in writing order.
void SampleHub_MemoryFiles(std::vector<SampleFile>* files);
// The game paths its own writers write (lighting, flow, gizmos).
void SampleHub_WrittenPaths(std::vector<std::string>* paths);
// Writes the lighting, flow and gizmo files into the folder (the file
// layer's data root); false with a message in error.
bool SampleHub_Write(const std::filesystem::path& folder, std::string* error);

} // namespace sample
