#pragma once

// The sample data set: a tiny neutral game data folder (one level with a
// floor, a door, a platform and one player character) written by the
// project's own writers, so that the game boots and plays without user data.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

// One file of the set: its game path ('\' separated, as the game reads it)
// and its bytes.
struct SampleFile {
    std::string path;
    std::string bytes;
};

// The set's levels, in the order of its level table and of its area table
// (one area a level, named "<folder>_area"); a door or a test names a level
// by its folder. The level and area tables are written from this list.
struct SampleLevel {
    const char* folder;
    const char* about;      // the comment above its row
    const char* levelWords; // its level row's further keywords, each with its newline
    const char* areaWords;  // its area row's further keywords
    bool inEpisode;         // its area is one of the episode's
};
inline constexpr SampleLevel kSampleLevels[] = {
    {"sample", "an ordinary level (its camera scene may be missing), no AI", "newgame_level\n", "", true},
    // Its area drops coins: a computer character killed there leaves its type's coin value.
    {"arena", "the walker and the prowler, with the level's AI scripts", "", "bonus_area\n", true},
    {"courtyard", "a torch that swings with its flame", "", "", true},
    {"cellar", "the walker under the lamp, and a region whose post effect takes the colour out", "", "", true},
    {"hub", "a door per level; a loaded game past the first level goes on here", "hub_level\nloadgame_level\nshop_level\n",
     "hub_area\n", false},
    {"hall", "its goal coin completes it; a peril area, whose hub panel shows its rescue once done", "", "truehero\n",
     false},
    {"yard", "a cart to drive", "", "", true},
    {"workshop", "a switch, its gate and the level's flow", "", "", true},
    {"BuilderMagic01", "a level of the builder's own, built in play and saved to the first builder slot",
     "built_by_builder\n", "can_use_builder\nbuilder_player_defaults walker walker\n", false},
};
// The sample level's floor spans -10..10 in x and z at height 0; its two
// boxes stand on it.
inline constexpr float kSampleFloorHalf = 10.0f;
inline constexpr float kSampleBoxHalf[3] = {1.0f, 1.0f, 1.0f};
inline constexpr float kSampleBoxA[3] = {-4.0f, 1.0f, 2.0f};
inline constexpr float kSampleBoxB[3] = {3.0f, 1.0f, -3.0f};
// The walker's HUD icon: its icon name and the tile's colour (0xAARRGGBB).
inline constexpr const char* kSampleWalkerIcon = "walker_icon";
inline constexpr uint32_t kSampleWalkerIconColour = 0xFF3CB4E6u;

// The level table's index of the level in that folder, -1 for none.
int32_t SampleData_LevelIndex(const char* folder);

// The marker the writer leaves last in a folder it wrote; a folder holding
// it is the writer's to write again.
inline constexpr const char* kMarkerName = "ry_sampledata.marker";

// The files made in memory (text files, scenes, the character's files), in
// writing order. A file that could not be made is left out, with its
// message in error when one is given.
std::vector<SampleFile> SampleData_MemoryFiles(std::string* error = nullptr);

// The game paths of every file of the set, in writing order: the memory
// files, then those the game's own writers write through the file layer.
std::vector<std::string> SampleData_Paths();

// Where a game path lands below a folder (lower case, '/' separated; the
// game resolves names case-insensitively).
std::filesystem::path SampleData_DiskPath(const std::filesystem::path& folder, const std::string& gamePath);

// Writes the whole set into the folder, which must be the engine file
// layer's data root (the gizmo and flow writers write through it). The
// folder is written when it is missing, empty or holds the marker; the
// marker is removed first and written last. False with a message in error
// for a folder holding files but no marker, or one that cannot be written.
bool SampleData_Write(const std::filesystem::path& folder, std::string* error);

} // namespace sample

namespace sample {

// Makes the folder the engine file layer's data root on the host device (the
// writer program's set-up; the tests root the layer themselves).
void SampleData_RouteFileLayer(const std::filesystem::path& folder);

} // namespace sample
