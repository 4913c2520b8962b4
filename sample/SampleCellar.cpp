#include "sample/SampleCellar.h"

#include "sample/SampleCellarLamp.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleLighting.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/lights/PostEffectObjects.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace sample {
namespace {

// A warm, strongly coloured floor and crate: the lamp lights them well
// away from grey, so a picture without colour is told from one with it.
constexpr uint32_t kPaletteFloor = 0xFFC87832u;
constexpr uint32_t kPaletteCrate = 0xFF3C8C3Cu;

constexpr const char* kNone = "; none in the cellar\n";

ry::test::SceneGeometry Geometry()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-kCellarFloorHalfX, -kCellarFloorHalfZ, kCellarFloorHalfX,
                                           kCellarFloorHalfZ, 0.0f, kPaletteFloor));
    g.meshes.push_back(ry::test::BoxMesh(kCellarCrate, kCellarCrateHalf, kPaletteCrate));
    g.materials = {0, 1};
    g.materialCount = 2;
    return g;
}

// The scene: its geometry, the player's start (with the level's special
// prefix) and the players' start path.
std::string Scene()
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    ry::test::SceneSpecial start;
    start.name = names.Add("boo_start");
    std::copy(kCellarStart, kCellarStart + 3, start.position);
    // A camera sock along the cellar's length: the camera follows the
    // walker down its middle; its sides are the floor's edges.
    const float x = kCellarFloorHalfX, z = kCellarFloorHalfZ;
    const std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"),
         {{kCellarStart[0], kCellarStart[1], kCellarStart[2]},
          {kCellarStart[0], kCellarStart[1], kCellarStart[2] + 1.0f}}},
        {names.Add("sock_cam_00"), {{0.0f, 0.0f, -z}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, z}}},
        {names.Add("sock_a_00"), {{-x, 0.0f, -z}, {-x, 0.0f, 0.0f}, {-x, 0.0f, z}}},
        {names.Add("sock_b_00"), {{x, 0.0f, -z}, {x, 0.0f, 0.0f}, {x, 0.0f, z}}}};
    f.splines = ry::test::SplineList(paths);
    f.names = names.Chunk();
    Geometry().Apply(f, {start});
    return f.Bytes();
}

// The physics: the floor under its face and the crate, both fixed.
std::string Physics()
{
    const float floorCentre[3] = {0.0f, -0.5f, 0.0f}, floorHalf[3] = {kCellarFloorHalfX, 0.5f, kCellarFloorHalfZ};
    return ry::test::KineBoxFile(
        {ry::test::KineBox{"floor", {floorCentre[0], floorCentre[1], floorCentre[2]}, {floorHalf[0], floorHalf[1], floorHalf[2]}, 0},
         ry::test::KineBox{"crate",
                           {kCellarCrate[0], kCellarCrate[1], kCellarCrate[2]},
                           {kCellarCrateHalf[0], kCellarCrateHalf[1], kCellarCrateHalf[2]},
                           0}});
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

// The level's flow: empty, through the flow writer's memory form.
bool FlowText(std::string* out)
{
    GIZFLOW flow;
    flow.changed = 1;
    std::string text(1 << 16, '\0');
    const int32_t n = GIZFLOW_WriteText(&flow, nullptr, text.data(), static_cast<uint32_t>(text.size()));
    if (n < 0)
        return false;
    text.resize(static_cast<size_t>(n));
    *out = std::move(text);
    return true;
}

} // namespace

void SampleCellar_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\cellar\\cellar_area.txt", "character walker player\n"});
    files->push_back({"levels\\cellar\\cellar.txt", "character walker\n"});
    files->push_back({"levels\\cellar\\KuboSets.txt", kNone});
    files->push_back({kCellarScenePath, Scene()});
    files->push_back({kCellarPhysicsPath, Physics()});
}

void SampleCellar_WrittenPaths(std::vector<std::string>* paths)
{
    for (const char* path : {kCellarLightingPath, kCellarFlowPath, kCellarGizmoPath})
        paths->push_back(path);
}

bool SampleCellar_EditorData(std::string* out)
{
    SampleLightClasses classes;
    EdClassRecord* regionClass =
        classes.Define(PostEffectHelper_Get(), PostEffect_DefineClass) ? classes.Find(kRyPostEffectClassName) : nullptr;
    EdClassRecord* lampClass = classes.Define(RyDynamicLightEditor_Get(), DeferredDynamicLight_DefineClass)
                                   ? classes.Find("DeferredLight")
                                   : nullptr;
    if (!out || !regionClass || !lampClass)
        return false;
    // The region's record comes from a manager of its own: the stream keeps
    // the record's values, which the level's own manager takes on load.
    PostEffectManager manager(nullptr);
    void* region = manager.CreateObject(nullptr, 0, 0, 0, nullptr);
    if (!region)
        return false;
    PostEffectRecord* r = static_cast<PostEffectObject*>(static_cast<Placeable*>(region))->record;
    r->type = 3; // colour processing
    std::copy(kCellarRegion, kCellarRegion + 3, r->position);
    r->innerRadius = kCellarRegionInner;
    r->outerRadius = kCellarRegionOuter;
    r->colour.saturation = 0.0f;
    r->colour.filmGrainNoise = 0.0f;
    DynamicLightManager lamps(nullptr);
    void* lamp = SampleCellar_ShadowLamp(&lamps);
    void* deferredLamp = SampleCellar_DeferredShadowLamp(&lamps);
    const bool written =
        lamp && deferredLamp &&
        SampleLighting_StreamWith(&classes,
                                  {{regionClass, region, 0}, {lampClass, lamp, 0}, {lampClass, deferredLamp, 0}}, out);
    for (void* l : {lamp, deferredLamp})
        if (l)
            lamps.DestroyObject(l, 0, 0, nullptr);
    manager.DestroyObject(region, 0, 0, nullptr);
    return written;
}

bool SampleCellar_Write(const std::filesystem::path& folder, std::string* error)
{
    std::string editor, flow;
    if (!SampleCellar_EditorData(&editor) || !FlowText(&flow)) {
        if (error)
            *error = std::string("cannot make ") + kCellarLightingPath;
        return false;
    }
    if (!WriteFile(SampleData_DiskPath(folder, kCellarLightingPath), editor, error) ||
        !WriteFile(SampleData_DiskPath(folder, kCellarFlowPath), flow, error))
        return false;
    // No gizmos: the level still loads a gizmo file of its own. The writer
    // keeps backups of a file it replaces and leaves its temporary file beside it.
    std::error_code ec;
    std::filesystem::remove(SampleData_DiskPath(folder, kCellarGizmoPath), ec);
    SampleGizmos gizmos;
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), kCellarGizmoPath, nullptr)) {
        if (error)
            *error = std::string("cannot write ") + kCellarGizmoPath;
        return false;
    }
    std::filesystem::remove(SampleData_DiskPath(folder, std::string(kCellarGizmoPath) + ".tmp"), ec);
    return true;
}

} // namespace sample
