#include "sample/SampleBuilderSet.h"

#include "sample/writers/RySceneWriter.h"

#include <algorithm>

namespace sample {
namespace {

using ry::test::DisplayCommand;
using ry::test::DisplayLevel;

// The set's scene: one small box for each of the terrain's two materials,
// each on a level of its own, so that the special's first part carries its
// material. The set's scene is never drawn as it stands.
std::string SetScene()
{
    static const float kCentre[3] = {0.0f, 0.0f, 0.0f}, kHalf[3] = {0.1f, 0.1f, 0.1f};
    const uint32_t colours[] = {kBuilderGrassColour, kBuilderRockColour};
    const char* names[] = {"grassTest", "rockTest"};
    std::vector<ry::test::SceneMesh> meshes;
    std::vector<DisplayCommand> commands;
    for (uint32_t i = 0; i < 2; ++i) {
        meshes.push_back(ry::test::BoxMesh(kCentre, kHalf, colours[i]));
        commands.push_back({ry::test::kDisplayMaterial, i});
    }
    std::vector<DisplayLevel> levels(2);
    ry::test::SceneFile f;
    ry::test::SceneNames table;
    std::vector<ry::test::SceneSpecial> specials;
    for (uint32_t i = 0; i < 2; ++i) {
        commands.push_back({ry::test::kDisplayMatrix, 0});
        levels[i].items.push_back(static_cast<uint32_t>(commands.size()));
        commands.push_back({ry::test::kDisplayMesh, i});
        levels[i].materials.push_back(i);
        ry::test::SceneSpecial s;
        s.name = table.Add(names[i]);
        std::copy(kHalf, kHalf + 3, s.halfExtent);
        s.firstLevel = i;
        s.levelDistances = {0.0f};
        specials.push_back(s);
    }
    f.names = table.Chunk();
    f.meshes = ry::test::MeshChunk(meshes);
    f.materials = ry::test::PlainMaterials({kBuilderGrassColour, kBuilderRockColour});
    f.display = ry::test::DisplayChunk(commands, levels, specials, {ry::test::PackedIdentity()});
    return f.Bytes();
}

} // namespace

std::string SampleBuilderSet_LevelRows()
{
    return "; the builder's resource set\nlevel_start\ndir Sets\nfile " + std::string(kBuilderSetName) +
           "\nlevel_end\n";
}

void SampleBuilderSet_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({kBuilderSetScenePath, SetScene()});
    // One piece: a brick of the bricks page, its base map a two-by-two
    // footprint centred on the cell it is held over.
    files->push_back({kBuilderPiecesPath,
                      "; the builder's palette\n"
                      "gizmo brick2x2 name BUILDER_PIECE_BRICK hint BUILDER_HINT_PIECE_BRICK menu brick cat 1 "
                      "cost 10 icon Icon_Brick2x2 map brick2x2\n"});
    files->push_back({kBuilderBrickMapPath, "mapx 2\nmapz 2\nmapoffx 1\nmapoffz 1\nstudsnap 1\n"
                                            "heightmap\n3 3\n3 3\n"});
}

void SampleBuilderSet_Texts(std::vector<StringTableRow>* rows)
{
    static const char* const kTexts[][2] = {
        // The prompt row of a player on its own.
        {"BUILDER_ACTIONS", "Actions"},
        {"BUILDER_RAISE", "Raise"},
        {"BUILDER_LOWER", "Lower"},
        {"BUILDER_LEVEL", "Level"},
        // The hint by a wall the player may push.
        {"BUILDER_HINT_WALLPUSH", "Push the wall to move it"},
        // A new level's name and the fall-backs of pieces and items.
        {"BUILDER_MYLEVEL", "New level"},
        {"BUILDER_KUBOPIECE", "Piece"},
        {"BUILDER_TEMPPIECEHINT", "Place it"},
        {"BUILDER_TEMPITEMHINT", "Choose it"},
        // The palette's brick and its page.
        {"BUILDER_PIECE_BRICK", "Brick"},
        {"BUILDER_HINT_PIECE_BRICK", "A plain brick"},
        {"BUILDER_CATEGORY_BRICK", "Bricks"},
        {"BUILDER_HINT_BRICKS", "Bricks to build with"},
    };
    for (const auto& t : kTexts) rows->push_back({t[0], {t[1], t[1]}, "All", "builder"});
}

} // namespace sample
