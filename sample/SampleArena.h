#pragma once

// The sample's second level, "arena": a floor with a wall across its middle
// and a low step in one corner, the player's start on one side and the
// prowler's patrol on the other, and the level's AI scripts.

#include "sample/SampleData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kArenaFolder = "levels\\arena\\";
inline constexpr const char* kArenaScenePath = "levels\\arena\\arena_ruv.gsc";
inline constexpr const char* kArenaPhysicsPath = "levels\\arena\\arena.kne";
inline constexpr const char* kArenaLightingPath = "levels\\arena\\arena.led";
inline constexpr const char* kArenaFlowPath = "levels\\arena\\arena.git";
inline constexpr const char* kArenaGizmoPath = "levels\\arena\\arena.giz";
inline constexpr const char* kArenaScriptListPath = "levels\\arena\\ai\\script.txt";
inline constexpr const char* kArenaScriptPath = "levels\\arena\\ai\\prowler.scp";

// The layout, in world units. The wall stands between the player's start
// and the prowler's patrol, so that a straight walk from one to the other
// meets it; the step's top is higher than a character steps up.
inline constexpr float kArenaFloorHalf = 8.0f;
inline constexpr float kArenaStart[3] = {0.0f, 0.0f, -6.0f};
inline constexpr float kArenaWall[3] = {0.0f, 1.0f, 0.0f};
inline constexpr float kArenaWallHalf[3] = {3.0f, 1.0f, 0.3f};
inline constexpr float kArenaStep[3] = {5.5f, 0.3f, 5.5f};
inline constexpr float kArenaStepHalf[3] = {1.5f, 0.3f, 1.5f};
// The prowler's post and the points of its patrol path.
inline constexpr float kArenaProwler[3] = {-3.0f, 0.0f, 5.0f};
inline constexpr float kArenaPatrol[][3] = {{-3.0f, 0.0f, 5.0f}, {3.0f, 0.0f, 5.0f}};
inline constexpr const char* kArenaPatrolName = "prowler_patrol";

// The navigation graph: cells of the floor, each a rectangle {x0, z0, x1,
// z1} at a height, around the wall (which no cell covers) and up onto the
// step, whose top only a jump reaches.
inline constexpr float kArenaCells[][5] = {
    {-8.0f, -8.0f, 8.0f, -0.3f, 0.0f}, // 0: the player's side, south of the wall
    {-8.0f, -0.3f, -3.0f, 0.3f, 0.0f}, // 1: the way round the wall's west end
    {3.0f, -0.3f, 8.0f, 0.3f, 0.0f},   // 2: the way round its east end
    {-8.0f, 0.3f, 4.0f, 8.0f, 0.0f},   // 3: the prowler's side, north of the wall
    {4.0f, 0.3f, 8.0f, 4.0f, 0.0f},    // 4: before the step
    {4.0f, 4.0f, 7.0f, 7.0f, 0.6f},    // 5: the step's top
};
inline constexpr int kArenaCellCount = int(sizeof kArenaCells / sizeof kArenaCells[0]);
// Cells that share a border, each pair walked both ways by a plain edge.
inline constexpr int kArenaEdges[][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 4}};
// The links between the floor before the step and its top: up needs the
// "Jump" capability, down is a drop anyone takes.
inline constexpr int kArenaJumpUp[2] = {4, 5};
inline constexpr int kArenaDropDown[2] = {5, 4};
inline constexpr uint32_t kArenaJumpCapability = 1; // the game's "Jump" link flag
// The spawner: one prowler at its post, on the prowler's script.
inline constexpr const char* kArenaSpawnerName = "prowler_spawner";
inline constexpr const char* kArenaProwlerType = "prowler";
inline constexpr const char* kArenaProwlerScript = "prowler";
inline constexpr float kArenaProwlerSight = 8.0f;
// Killed, the prowler comes back once at its post after this many seconds
// (at every difficulty): long enough for the walker's business with the
// caster, which stands by the post.
inline constexpr int kArenaProwlerRespawns = 1;
inline constexpr float kArenaProwlerRespawnDelay = 40.0f;
// The studs a killed prowler leaves where coins drop (its type's coin value): six silver studs.
inline constexpr int kArenaProwlerCoinValue = 60;

// The level's text tables and the files made in memory (its scene, physics
// and scripts), appended in writing order.
void SampleArena_MemoryFiles(std::vector<SampleFile>* files);

// How far from the camera the level's pickups are drawn: the arena's whole
// floor, from the camera's place behind the start.
inline constexpr float kArenaPickupDrawDistance = 30.0f;
// A silver stud in the corner west of the start, off every way the walks take.
inline constexpr float kArenaCornerStud[3] = {-7.0f, 0.5f, -7.0f};
inline constexpr const char* kArenaCornerStudName = "corner_stud";

// The level's gizmo file: the corner's stud; its pickups drawn from afar.
bool SampleArena_WriteGizmos(std::string* error);

// The level's editor data: its lights, its navigation graph, the prowler's
// spawner and its patrol path, as one editor stream; false when the classes
// or the stream cannot be made.
bool SampleArena_EditorData(std::string* out);

} // namespace sample
