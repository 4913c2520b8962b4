#include "sample/SampleHub.h"

#include "sample/SampleGizmos.h"
#include "sample/SampleLighting.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sample {
namespace {

constexpr uint32_t kPaletteYard = 0xFF8C7C64u;
// Each door's frame has a colour of its own, so that a frame read back tells the doors apart.
constexpr uint32_t kPaletteDoorFrames[] = {0xFFC83C8Cu, 0xFF3CC88Cu};
static_assert(std::size(kPaletteDoorFrames) == std::size(kHubDoors));

constexpr const char* kNone = "; none in the hub\n";

// The levels a hub door may name, in the order of the set's level table.
constexpr const char* kLevelNames[] = {"sample", "arena", "hub"};

// A door's frame: a lintel over the door's rectangle, drawn and solid, so
// that the player walks in under it.
void Frame(const HubDoor& door, float* centre, float* half)
{
    centre[0] = door.position[0];
    centre[1] = 2.25f;
    centre[2] = door.position[2] + 0.5f;
    half[0] = 1.25f;
    half[1] = 0.25f;
    half[2] = 0.25f;
}

std::string Scene()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-kHubFloorHalf, -kHubFloorHalf, kHubFloorHalf, kHubFloorHalf, 0.0f, kPaletteYard));
    g.materials.push_back(0);
    for (size_t i = 0; i < std::size(kHubDoors); ++i) {
        float centre[3], half[3];
        Frame(kHubDoors[i], centre, half);
        g.meshes.push_back(ry::test::BoxMesh(centre, half, kPaletteDoorFrames[i]));
        g.materials.push_back(uint32_t(i + 1));
    }
    g.materialCount = uint32_t(g.meshes.size());

    ry::test::SceneFile f;
    ry::test::SceneNames names;
    ry::test::SceneSpecial start;
    start.name = names.Add("boo_start");
    std::copy(kHubStart, kHubStart + 3, start.position);
    const std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"), {{kHubStart[0], kHubStart[1], kHubStart[2]}, {kHubStart[0], kHubStart[1], kHubStart[2] + 1.0f}}}};
    f.splines = ry::test::SplineList(paths);
    f.names = names.Chunk();
    g.Apply(f, {start});
    return f.Bytes();
}

std::string Physics()
{
    std::vector<ry::test::KineBox> boxes = {
        {"floor", {0.0f, -0.5f, 0.0f}, {kHubFloorHalf, 0.5f, kHubFloorHalf}, 0}};
    for (const HubDoor& door : kHubDoors) {
        ry::test::KineBox lintel{std::string("lintel_") + door.name, {}, {}, 0};
        Frame(door, lintel.centre, lintel.half);
        boxes.push_back(lintel);
    }
    return ry::test::KineBoxFile(boxes);
}

bool WriteFile(const std::filesystem::path& at, const std::string& bytes, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(at.parent_path(), ec);
    std::ofstream out(at, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out && error)
        *error = "cannot write " + at.string();
    return bool(out);
}

// The doors through the game's gizmo writer, each naming its level.
bool WriteGizmos(std::string* error)
{
    SampleGizmos gizmos;
    // The writer's level hooks name the set's levels (the gizmo set restores them).
    gGizmoDoor.levelName = [](int32_t i) -> const char* {
        return i >= 0 && i < int32_t(std::size(kLevelNames)) ? kLevelNames[i] : nullptr;
    };
    gGizmoDoor.findLevel = [](const char* name) {
        for (int32_t i = 0; i < int32_t(std::size(kLevelNames)); ++i)
            if (std::strcmp(kLevelNames[i], name) == 0)
                return i;
        return -1;
    };
    GizmoManager* doors = gizmos.Doors();
    for (const HubDoor& d : kHubDoors) {
        auto* door = doors ? dynamic_cast<GizmoDoor*>(GizmoManager::CreateGizmo(doors, gizmos.World(), d.position, 0, 0))
                           : nullptr;
        if (!door || gGizmoDoor.findLevel(d.level) < 0) {
            if (error)
                *error = std::string("the hub's door to ") + d.level + " could not be made";
            return false;
        }
        std::strcpy(door->name, d.name);
        std::copy(d.position, d.position + 3, door->position);
        door->width = 2.0f;
        door->height = 2.0f;
        door->size = 1.0f;
        door->level = int16_t(gGizmoDoor.findLevel(d.level));
        door->entryCount = 0;
    }
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), kHubGizmoPath, nullptr)) {
        if (error)
            *error = std::string("cannot write ") + kHubGizmoPath;
        return false;
    }
    return true;
}

} // namespace

void SampleHub_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\hub\\hub_area.txt", "character walker player\n"});
    files->push_back({"levels\\hub\\hub.txt", "character walker\n"});
    files->push_back({"levels\\hub\\KuboSets.txt", kNone});
    files->push_back({kHubScenePath, Scene()});
    files->push_back({kHubPhysicsPath, Physics()});
}

void SampleHub_WrittenPaths(std::vector<std::string>* paths)
{
    for (const char* p : {kHubLightingPath, kHubFlowPath, kHubGizmoPath})
        paths->push_back(p);
}

bool SampleHub_Write(const std::filesystem::path& folder, std::string* error)
{
    std::string lighting;
    if (!SampleLighting_Stream(&lighting)) {
        if (error)
            *error = std::string("cannot make ") + kHubLightingPath;
        return false;
    }
    if (!WriteFile(SampleData_DiskPath(folder, kHubLightingPath), lighting, error))
        return false;
    // The gizmo writer keeps a backup of a file it replaces and leaves its temporary file beside it.
    std::error_code ec;
    std::filesystem::remove(SampleData_DiskPath(folder, kHubGizmoPath), ec);
    if (!WriteGizmos(error))
        return false;
    std::filesystem::remove(SampleData_DiskPath(folder, std::string(kHubGizmoPath) + ".tmp"), ec);
    return true;
}

} // namespace sample
