#include "sample/SampleBuilderSet.h"

#include "sample/SampleGizmos.h"
#include "sample/writers/RySceneWriter.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoPlatform.h"

#include <algorithm>
#include <cstring>

namespace sample {
namespace {

using ry::test::DisplayCommand;
using ry::test::DisplayLevel;

// The set's scene: one small box for each of the terrain's two materials,
// each on a level of its own, so that the special's first part carries its
// material. The set's scene is never drawn as it stands.
std::string SetScene()
{
    return SampleBuilderSet_BoxSpecialsScene({{"grassTest", {0.0f, 0.0f, 0.0f}, {0.1f, 0.1f, 0.1f}, kBuilderGrassColour},
                                              {"rockTest", {0.0f, 0.0f, 0.0f}, {0.1f, 0.1f, 0.1f}, kBuilderRockColour}});
}

} // namespace

std::string SampleBuilderSet_BoxSpecialsScene(const std::vector<BuilderBoxSpecial>& boxes)
{
    std::vector<ry::test::SceneMesh> meshes;
    std::vector<DisplayCommand> commands;
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        meshes.push_back(ry::test::BoxMesh(boxes[i].centre, boxes[i].half, boxes[i].colour));
        colours.push_back(boxes[i].colour);
        commands.push_back({ry::test::kDisplayMaterial, i});
    }
    std::vector<DisplayLevel> levels(boxes.size());
    ry::test::SceneFile f;
    ry::test::SceneNames table;
    std::vector<ry::test::SceneSpecial> specials;
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        commands.push_back({ry::test::kDisplayMatrix, 0});
        levels[i].items.push_back(static_cast<uint32_t>(commands.size()));
        commands.push_back({ry::test::kDisplayMesh, i});
        levels[i].materials.push_back(i);
        ry::test::SceneSpecial s;
        s.name = table.Add(boxes[i].name);
        std::copy(boxes[i].half, boxes[i].half + 3, s.halfExtent);
        s.firstLevel = i;
        s.levelDistances = {0.0f};
        specials.push_back(s);
    }
    f.names = table.Chunk();
    f.meshes = ry::test::MeshChunk(meshes);
    f.materials = ry::test::PlainMaterials(colours);
    f.display = ry::test::DisplayChunk(commands, levels, specials, {ry::test::PackedIdentity()});
    return f.Bytes();
}

std::string SampleBuilderSet_LevelRows()
{
    return "; the builder's resource set\nlevel_start\ndir Sets\nfile " + std::string(kBuilderSetName) +
           "\nlevel_end\n";
}

void SampleBuilderSet_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({kBuilderSetScenePath, SetScene()});
    // A brick of the bricks page, its base map a two-by-two footprint centred
    // on the cell it is held over; a blank base plate, a plate cell square.
    files->push_back({kBuilderPiecesPath,
                      "; the builder's palette\n"
                      "gizmo brick2x2 name BUILDER_PIECE_BRICK hint BUILDER_HINT_PIECE_BRICK menu brick cat 1 "
                      "cost 10 icon Icon_Brick2x2 map brick2x2\n"
                      "gizmo plate32 name BUILDER_PIECE_PLATE hint BUILDER_HINT_PIECE_PLATE menu bpblank cat 1 "
                      "cost 10 icon Icon_Plate32 map plate32\n"});
    files->push_back({kBuilderBrickMapPath, "mapx 2\nmapz 2\nmapoffx 1\nmapoffz 1\nstudsnap 1\n"
                                            "heightmap\n3 3\n3 3\n"});
    std::string plate = "mapx 32\nmapz 32\nmapoffx 16\nmapoffz 16\nstudsnap 1\nheightmap\n";
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) plate += column ? " 1" : "1";
        plate += "\n";
    }
    files->push_back({kBuilderPlateMapPath, plate});
}

bool SampleBuilderSet_WriteGizmos(std::string* error)
{
    static constexpr GizmoTypeTableRow kTypes[] = {{Platform_Register, nullptr}, {nullptr, nullptr}};
    SampleGizmos gizmos(kTypes);
    static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    GizmoManager* platforms = gizmos.Platforms();
    auto* brick = platforms ? dynamic_cast<GizmoPlatform*>(
                                  GizmoManager::CreateGizmo(platforms, gizmos.World(), kOrigin, 0, 0))
                            : nullptr;
    if (!brick) {
        if (error)
            *error = "the builder set's brick could not be made";
        return false;
    }
    auto* plate = dynamic_cast<GizmoPlatform*>(GizmoManager::CreateGizmo(platforms, gizmos.World(), kOrigin, 0, 0));
    if (!plate) {
        if (error)
            *error = "the builder set's base plate could not be made";
        return false;
    }
    // Templates the builder may instance: referenceable, named as their pieces.
    std::strcpy(brick->name, kBuilderBrickPiece);
    brick->height = kBuilderBrickSteps;
    brick->flags |= kGizmoReferenceable;
    std::strcpy(plate->name, kBuilderPlatePiece);
    plate->height = 0;
    plate->flags |= kGizmoReferenceable;
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), kBuilderSetGizmoPath, nullptr)) {
        if (error)
            *error = std::string("cannot write ") + kBuilderSetGizmoPath;
        return false;
    }
    return true;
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
        // The prompts of the menus and of a carried or targeted piece.
        {"BUILDER_BACK", "Back"},
        {"BUILDER_SELECT", "Select"},
        {"BUILDER_CANCEL", "Cancel"},
        {"BUILDER_PUTDOWN", "Put down"},
        {"BUILDER_PICKUP", "Pick up"},
        {"BUILDER_PICKUPCOPY", "Pick up"},
        {"BUILDER_TARGET", "Target"},
        {"BUILDER_ACTIONSTARGET", "Actions"},
        {"BUILDER_COPYLAST", "Copy last"},
        // The palette's brick and its page.
        {"BUILDER_PIECE_BRICK", "Brick"},
        {"BUILDER_HINT_PIECE_BRICK", "A plain brick"},
        {"BUILDER_CATEGORY_BRICK", "Bricks"},
        {"BUILDER_HINT_BRICKS", "Bricks to build with"},
        // The base-plate wheel's blank plates and their piece.
        {"BUILDER_CATEGORY_BPBLANK", "Base plates"},
        {"BUILDER_HINT_BPBLANK", "Plates to build on"},
        {"BUILDER_PIECE_PLATE", "Base plate"},
        {"BUILDER_HINT_PIECE_PLATE", "A blank base plate"},
    };
    for (const auto& t : kTexts) rows->push_back({t[0], {t[1], t[1]}, "All", "builder"});
}

} // namespace sample
