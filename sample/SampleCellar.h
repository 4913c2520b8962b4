#pragma once

// The sample's cellar: a long floor under the level's lamp with a crate on
// it, a second, directional lamp whose shadow maps hold the crate and the
// floor, and, at the far end, a region of the level whose post effect takes
// the colour out of the picture while the camera is inside it.

#include "sample/SampleData.h"

#include <filesystem>
#include <string>
#include <vector>


namespace sample {

inline constexpr const char* kCellarScenePath = "levels\\cellar\\cellar_ruv.gsc";
inline constexpr const char* kCellarPhysicsPath = "levels\\cellar\\cellar.kne";
inline constexpr const char* kCellarLightingPath = "levels\\cellar\\cellar.led";
inline constexpr const char* kCellarFlowPath = "levels\\cellar\\cellar.git";
inline constexpr const char* kCellarGizmoPath = "levels\\cellar\\cellar.giz";

// The layout, in world units: a long floor, the player's start at its near
// end. The camera follows the walker down the floor's middle, some thirteen
// behind and three above; the region holds both the far end of the floor
// and where the camera stands while the walker is there, and neither at the start.
inline constexpr float kCellarFloorHalfX = 6.0f;
inline constexpr float kCellarFloorHalfZ = 16.0f;
inline constexpr float kCellarStart[3] = {0.0f, 0.0f, -6.0f};
inline constexpr float kCellarCrate[3] = {-4.0f, 0.5f, 0.0f};
inline constexpr float kCellarCrateHalf[3] = {0.5f, 0.5f, 0.5f};
// The post effect region: full strength within the inner radius, none
// beyond the outer; its colour processing leaves no saturation.
inline constexpr float kCellarRegion[3] = {0.0f, 2.0f, 7.5f};
inline constexpr float kCellarRegionInner = 9.0f;
inline constexpr float kCellarRegionOuter = 10.0f;

// The level's text tables and the files made in memory (its scene and
// physics), appended in writing order.
void SampleCellar_MemoryFiles(std::vector<SampleFile>* files);
// The game paths of the files written through the game's own writers.
void SampleCellar_WrittenPaths(std::vector<std::string>* paths);
// Writes those files below the folder, which must be the file layer's data
// root (the gizmo writer writes through it); false with a message in error.
bool SampleCellar_Write(const std::filesystem::path& folder, std::string* error);

// The level's editor data: its lights, its shadow lamp and its post effect
// region, as one editor stream; false when the classes or the stream cannot be made.
bool SampleCellar_EditorData(std::string* out);

} // namespace sample
