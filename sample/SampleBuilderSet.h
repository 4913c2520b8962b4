#pragma once

// The builder's game-wide resource set, "BuilderDefault", loaded with the
// permanent data: its scene holds the terrain's two materials ("grassTest",
// "rockTest"); its pieces file lists what a builder level's palette offers,
// each piece with its base map; and the builder's texts.

#include "sample/SampleData.h"
#include "sample/writers/StringTableWriter.h"

#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kBuilderSetName = "BuilderDefault";
inline constexpr const char* kBuilderSetScenePath = "levels\\Sets\\BuilderDefault_ruv.gsc";
inline constexpr const char* kBuilderPiecesPath = "levels\\Sets\\BuilderDefault.txt";
inline constexpr const char* kBuilderBrickMapPath = "levels\\Builder\\BuilderBaseMap\\brick2x2.txt";
inline constexpr const char* kBuilderPlateMapPath = "levels\\Builder\\BuilderBaseMap\\plate32.txt";
// The palette's brick, two by two studs.
inline constexpr const char* kBuilderBrickPiece = "brick2x2";
// The base-plate wheel's blank plate, one plate cell (32 by 32 studs) one
// plate high. Its template is a platform of no steps, drawn only by the
// builder's footprint marker.
inline constexpr const char* kBuilderPlatePiece = "plate32";
// The set's gizmo file, in lower case as every written file (the game finds
// it whatever its case): the palette's template gizmos, one for each piece,
// named as the piece. The brick is a platform one step high (three plates).
inline constexpr const char* kBuilderSetGizmoPath = "levels\\sets\\builderdefault.giz";
inline constexpr uint8_t kBuilderBrickSteps = 1;
// The brick's colour (0xAARRGGBB), a red the terrain never shows.
inline constexpr uint32_t kBuilderBrickColour = 0xFFD02828u;
// The terrain's colours (0xAARRGGBB): grass on the top faces, rock on the sides.
inline constexpr uint32_t kBuilderGrassColour = 0xFF58A040u;
inline constexpr uint32_t kBuilderRockColour = 0xFF8C7860u;

// A scene of specials, each one box of its own colour on a display level of
// its own (its first part carries its material).
struct BuilderBoxSpecial {
    const char* name;
    float centre[3];
    float half[3];
    uint32_t colour;
};
std::string SampleBuilderSet_BoxSpecialsScene(const std::vector<BuilderBoxSpecial>& boxes);

// The level table's rows of the resource sets (a set is found by its row).
std::string SampleBuilderSet_LevelRows();

// The set's scene, pieces file and base maps, appended in writing order.
void SampleBuilderSet_MemoryFiles(std::vector<SampleFile>* files);

// Writes the set's gizmo file through the game's gizmo writer.
bool SampleBuilderSet_WriteGizmos(std::string* error);

// The builder's texts, of the builder's text type.
void SampleBuilderSet_Texts(std::vector<StringTableRow>* rows);

} // namespace sample
