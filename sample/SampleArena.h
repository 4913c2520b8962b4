#pragma once

// The sample's second level, "arena": a floor with a wall across its middle
// and a low step in one corner, the player's start on one side and the
// prowler's patrol on the other, and the level's AI scripts.

#include "sample/SampleData.h"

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

// The level's text tables and the files made in memory (its scene, physics
// and scripts), appended in writing order.
void SampleArena_MemoryFiles(std::vector<SampleFile>* files);

} // namespace sample
