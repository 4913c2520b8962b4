#include "sample/SampleYard.h"

#include "sample/SampleAISlot.h"
#include "sample/SampleLighting.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/ConvexGraphClasses.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace sample {
namespace {

constexpr uint32_t kPaletteConcrete = 0xFF8C8C82u;
constexpr uint32_t kPaletteBrick = 0xFFA04632u;
constexpr uint32_t kPaletteTyre = 0xFF1E1E1Eu;

constexpr const char* kCartScriptListPath = "levels\\yard\\ai\\script.txt";
constexpr const char* kCartScriptPath = "levels\\yard\\ai\\cart.scp";
// The parked cart waits for a driver: its script does nothing.
constexpr const char* kCartScript = "; the cart: parked until a player drives it\n"
                                    "STATE Base\n"
                                    "{\n"
                                    "  CONDITIONS\n"
                                    "  {\n"
                                    "  }\n"
                                    "  ACTIONS\n"
                                    "  {\n"
                                    "  }\n"
                                    "}\n";

// Every damage class keeps its start-up values but the cart's: terrain it
// hits at a modest force costs it a hit point.
std::string DamageClasses()
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "; the cart's class: hits on terrain damage it\n"
                  "DAMAGECLASS %d\n"
                  "IMPACTDAMAGE_TERRAIN true\n"
                  "IMPACTDAMAGE_VEHICLE true\n"
                  "MINIMPACTFORCE_TERRAIN 1.0\n"
                  "IMPACTHITPOINTDAMAGE 1\n"
                  "DAMAGECLASSEND\n",
                  kYardCartDamageClass);
    return text;
}

// A four-wheeled car on the body of the vehicles' physics file: front
// wheels steer, all four drive, the wheels shown by the model's wheel part.
std::string CartSetup()
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "; the yard's cart\n"
                  "VEHICLETYPE car\n"
                  "KINEOBJECT %s\n"
                  "ENGINEPOWER 1500\n"
                  "BRAKEPOWER 3000\n"
                  "MAXVELOCITY %.1f\n"
                  "DAMAGECLASS %d\n"
                  "WHEELBASE 1.6\n"
                  "WHEELTRACK 1.2\n"
                  "RADIUS 0.3\n"
                  "SHOCKTRAVEL 0.8\n"
                  "SPRINGRATE 1.0\n"
                  "DAMPING 1.0\n"
                  "WHEELSPECIAL %s\n"
                  "ADDSHAPE 0 0 0.8 0.6 0\n"
                  "WHEELSTART\nLOCALPOS -1 0.4 1\nWHEELEND\n"
                  "WHEELSTART\nLOCALPOS 1 0.4 1\nWHEELEND\n"
                  "WHEELSTART\nLOCALPOS -1 0.4 -1\nSTEERING 0\nWHEELEND\n"
                  "WHEELSTART\nLOCALPOS 1 0.4 -1\nSTEERING 0\nWHEELEND\n",
                  kYardCartBody, double(kYardCartTopSpeed), kYardCartDamageClass, kYardCartWheel);
    return text;
}

// The vehicles' physics file: the cart's body, a dynamic box.
std::string VehicleBodies()
{
    ry::test::KineBox body{kYardCartBody, {0.0f, 0.0f, 0.0f}, {kYardCartHalf[0], kYardCartHalf[1], kYardCartHalf[2]}, 1};
    body.mass = kYardCartMass;
    return ry::test::KineBoxFile({body});
}

// The vehicles' model scene: the wheel, a dark disc-sized box its part draws.
// Wheel models are made at radius 0.1: the drawing scales them to the wheel's.
std::string VehicleModels()
{
    ry::test::SceneGeometry g;
    const float centre[3] = {}, half[3] = {0.033f, 0.1f, 0.1f};
    g.meshes.push_back(ry::test::BoxMesh(centre, half, kPaletteTyre));
    g.materials = {0};
    g.materialCount = 1;
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    ry::test::SceneSpecial wheel;
    wheel.name = names.Add(kYardCartWheel);
    std::copy(half, half + 3, wheel.halfExtent);
    f.names = names.Chunk();
    g.Apply(f, {wheel}, true);
    return f.Bytes();
}

// The level's scene: the floor and the wall, the start and its path.
std::string Scene()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(
        ry::test::FloorMesh(-kYardFloorHalf, -kYardFloorHalf, kYardFloorHalf, kYardFloorHalf, 0.0f, kPaletteConcrete));
    g.meshes.push_back(ry::test::BoxMesh(kYardWall, kYardWallHalf, kPaletteBrick));
    g.materials = {0, 1};
    g.materialCount = 2;
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    ry::test::SceneSpecial start;
    start.name = names.Add("boo_start");
    std::copy(kYardStart, kYardStart + 3, start.position);
    std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"),
         {{kYardStart[0], kYardStart[1], kYardStart[2]}, {kYardStart[0], kYardStart[1], kYardStart[2] + 1.0f}}}};
    // The camera's track: per zone one flat cell over the floor, its two
    // edges along the floor's sides, the camera's line behind and above its
    // middle, each from the zone's near end through its middle to its far end.
    for (size_t i = 0; i < std::size(kYardSocks); ++i) {
        const YardSock& sock = kYardSocks[i];
        const auto along = [&](float x, float y, float back) {
            std::vector<std::array<float, 3>> points;
            for (float z : {sock.from, 0.5f * (sock.from + sock.to), sock.to})
                points.push_back({x, y, z - back});
            return points;
        };
        char suffix[4];
        std::snprintf(suffix, sizeof suffix, "%02u", unsigned(i));
        paths.push_back({names.Add(std::string("sock_cam_") + suffix), along(0.0f, sock.height, kYardCameraBack)});
        paths.push_back({names.Add(std::string("sock_a_") + suffix), along(-kYardFloorHalf, 0.0f, 0.0f)});
        paths.push_back({names.Add(std::string("sock_b_") + suffix), along(kYardFloorHalf, 0.0f, 0.0f)});
    }
    f.splines = ry::test::SplineList(paths);
    f.names = names.Chunk();
    g.Apply(f, {start});
    return f.Bytes();
}

// The level's physics: the floor under its face and the wall, both fixed.
std::string Physics()
{
    const float floorCentre[3] = {0.0f, -0.5f, 0.0f}, floorHalf[3] = {kYardFloorHalf, 0.5f, kYardFloorHalf};
    return ry::test::KineBoxFile(
        {ry::test::KineBox{"floor", {floorCentre[0], floorCentre[1], floorCentre[2]}, {floorHalf[0], floorHalf[1], floorHalf[2]}, 0},
         ry::test::KineBox{"wall", {kYardWall[0], kYardWall[1], kYardWall[2]},
                           {kYardWallHalf[0], kYardWallHalf[1], kYardWallHalf[2]}, 0}});
}

// The graph: one cell over the whole floor, so that the spawner stands on it.
ConvexGraph* MakeGraph(AISlot& slot)
{
    const EdCreationContext creation = slot.Context();
    auto* graph = static_cast<ConvexGraph*>(ConvexGraphHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation));
    if (!graph || graph->manager != slot.Manager())
        return nullptr;
    const float h = kYardFloorHalf;
    const float corners[16] = {-h, 0, -h, 1, -h, 0, h, 1, h, 0, h, 1, h, 0, -h, 1};
    auto* cell = new ConvexNode;
    cell->SetVertices(corners, 4);
    cell->index = 0;
    cell->saveIndex = 0;
    cell->zones = kZoneBase;
    graph->AddNode(cell);
    return graph;
}

// The level's text: its characters, and each camera zone's offset from the
// cart it follows.
std::string LevelText()
{
    std::string text = "character walker\ncharacter cart resident\n";
    for (size_t i = 0; i < std::size(kYardSocks); ++i) {
        char block[120];
        std::snprintf(block, sizeof block, "sock_start %u\ncam_offset 0 %.1f %.1f\nsock_end\n", unsigned(i),
                      double(kYardSocks[i].height), double(-kYardCameraBack));
        text += block;
    }
    return text;
}

} // namespace

bool SampleYard_EditorData(std::string* out)
{
    AISlot slot("yard");
    SampleLightClasses classes(true);
    EdClassRecord* graphClass = classes.Find("ConvexGraph");
    EdClassRecord* spawnerClass = classes.Find("CreatureAI");
    if (!out || !slot.Manager() || !graphClass || !spawnerClass)
        return false;
    ConvexGraph* graph = MakeGraph(slot);
    if (!graph)
        return false;
    // Each spawner names the cart's type, whose name the stream keeps.
    const AICreatureNameHooks savedNames = gAICreatureNameHooks;
    gAICreatureNameHooks.characterName = [](int32_t) { return kYardCartType; };
    const EdCreationContext creation = slot.Context();
    const float angle = 0.0f;
    std::vector<EdFoundObject> objects = {{graphClass, graph, 0}};
    bool set = true;
    const std::pair<const char*, const float*> spawners[] = {{kYardSpawnerName, kYardCart},
                                                             {kYardParkedSpawnerName, kYardParkedCart}};
    for (const auto& [name, position] : spawners) {
        void* spawner = AIConvexCreatureHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation);
        if (!spawner) {
            set = false;
            break;
        }
        auto* creature = static_cast<AIConvexCreature*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(spawner)));
        creature->creatureCount = 1;
        set = set && SetProperty(spawnerClass, spawner, "Name", ED_TYPE_STRING, name, 256) &&
              SetProperty(spawnerClass, spawner, "Script Name", ED_TYPE_STRING, kYardCartType, 16) &&
              SetProperty(spawnerClass, spawner, "Position", ED_TYPE_VEC3, position, 12) &&
              SetProperty(spawnerClass, spawner, "Angle", ED_TYPE_FLOAT, &angle, 4);
        objects.push_back({spawnerClass, spawner, 0});
    }
    const bool written = set && SampleLighting_StreamWith(&classes, objects, out);
    gAICreatureNameHooks = savedNames;
    return written;
}

void SampleYard_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\yard\\yard_area.txt", "character walker player\ncharacter cart resident\n"});
    files->push_back({"levels\\yard\\yard.txt", LevelText()});
    files->push_back({"levels\\yard\\KuboSets.txt", "; none in the yard\n"});
    files->push_back({kCartScriptListPath, "cart\n"});
    files->push_back({kCartScriptPath, kCartScript});
    files->push_back({kYardScenePath, Scene()});
    files->push_back({kYardPhysicsPath, Physics()});
    // The vehicle files every vehicle of the game shares, and the cart's setup.
    files->push_back({"stuff\\Vehicles\\DamageClasses.txt", DamageClasses()});
    files->push_back({std::string("stuff\\Vehicles\\Setups\\") + kYardCartType + ".txt", CartSetup()});
    files->push_back({"stuff\\Vehicles\\KineVehicles.kne", VehicleBodies()});
    files->push_back({"stuff\\Vehicles\\Vehicles2_ruv.gsc", VehicleModels()});
}

} // namespace sample
