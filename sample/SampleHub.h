#pragma once

// The sample's hub, "hub": a square yard the player starts in, with a door
// per level along its north side, each showing its level's panel to a player
// before it; walking into a door takes the player into
// that door's level. The builder's door, on the yard's east side, takes the
// player into the builder level to build it. And the hall, "hall", a small level the hub's last door
// leads to: taking its goal coin completes it, and its exit door takes the
// player back to the hub.

#include "sample/SampleData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kHubGizmoPath = "levels\\hub\\hub.giz";
inline constexpr const char* kHubPhysicsPath = "levels\\hub\\hub.kne";
inline constexpr const char* kHubFlowPath = "levels\\hub\\hub.git";
inline constexpr const char* kHallGizmoPath = "levels\\hall\\hall.giz";
inline constexpr const char* kHallFlowPath = "levels\\hall\\hall.git";

inline constexpr float kHubStart[3] = {0.0f, 0.0f, -5.0f};

// A door of a yard: its gizmo's name, the level it leads to and where it
// stands (its rectangle is 2 wide and 2 high).
struct HubDoor {
    const char* name;
    const char* level;
    float position[3];
};
// One door per level of the set along the hub's north side, 2.5 apart.
inline constexpr HubDoor kHubDoors[] = {
    {"door_to_sample", "sample", {-5.0f, 0.0f, 4.0f}},
    {"door_to_arena", "arena", {0.0f, 0.0f, 4.0f}},
    {"door_to_hall", "hall", {5.0f, 0.0f, 4.0f}},
    {"door_to_courtyard", "courtyard", {-7.5f, 0.0f, 4.0f}},
    {"door_to_cellar", "cellar", {-2.5f, 0.0f, 4.0f}},
    {"door_to_yard", "yard", {2.5f, 0.0f, 4.0f}},
    {"door_to_workshop", "workshop", {7.5f, 0.0f, 4.0f}},
    // The builder's door, away from the north row and the shop's pads: walked
    // into northwards from the yard's south-east corner.
    {"door_to_builder", "BuilderMagic01", {7.0f, 0.0f, -2.0f}},
};
inline constexpr const char* kHubBuilderDoor = "door_to_builder";
inline constexpr HubDoor kHallExit = {"hall_exit", "hub", {0.0f, 0.0f, 5.0f}};
// The hall's goal: a silver coin whose taking completes the level.
inline constexpr const char* kHallGoal = "goal";
inline constexpr float kHallGoalAt[3] = {0.0f, 0.5f, 1.0f};

// A silver stud behind the hub's start, in the start camera's view and away
// from the walks to the doors and the shop.
inline constexpr const char* kHubStud = "hub_stud";
inline constexpr float kHubStudAt[3] = {1.0f, 0.5f, -7.5f};

// Both levels' text tables, scenes and physics and the hall's flow, appended in writing order.
void SampleHub_MemoryFiles(std::vector<SampleFile>* files);
// The game paths the game's own writers write (lighting, gizmos, the hub's flow).
void SampleHub_WrittenPaths(std::vector<std::string>* paths);
// Writes the lighting and gizmo files into the folder (the file layer's data
// root); false with a message in error.
bool SampleHub_Write(const std::filesystem::path& folder, std::string* error);

} // namespace sample
