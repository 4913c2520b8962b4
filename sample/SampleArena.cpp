#include "sample/SampleArena.h"

#include "sample/SampleAISlot.h"
#include "sample/SampleArenaCaster.h"
#include "sample/SampleLighting.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/WanderSpline.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace sample {
namespace {

constexpr uint32_t kPaletteSand = 0xFFB4A078u;
constexpr uint32_t kPaletteWall = 0xFF646464u;
// Brick, so that the studs' cyan stands out on it.
constexpr uint32_t kPaletteStep = 0xFF8C5A46u;

// The prowler patrols its path; a player within sight range makes it walk
// to the first player (not the nearest when the chase began: the party's
// other member, left behind at the wall, would hold it there), and within
// reach it attacks. A player who gets away sends it back to its patrol.
constexpr const char* kProwlerScript =
    "; the prowler: patrol, chase what it sees, attack what it reaches\n"
    "STATE Base\n"
    "{\n"
    "  CONDITIONS\n"
    "  {\n"
    "    IF NearestPlayerRange < 8 goto Chase\n"
    "  }\n"
    "  ACTIONS\n"
    "  {\n"
    "    FollowSpline spline=prowler_patrol norandom WALK\n"
    "  }\n"
    "}\n"
    "STATE Chase\n"
    "{\n"
    "  CONDITIONS\n"
    "  {\n"
    "    IF NearestPlayerRange < 1.5 goto Attack\n"
    "    IF NearestPlayerRange > 10 goto Base\n"
    "  }\n"
    "  ACTIONS\n"
    "  {\n"
    "    FollowPlayer 1\n"
    "  }\n"
    "}\n"
    "STATE Attack\n"
    "{\n"
    "  CONDITIONS\n"
    "  {\n"
    "    IF NearestPlayerRange > 2.5 goto Chase\n"
    "  }\n"
    "  ACTIONS\n"
    "  {\n"
    "    AttackOpponent goalrange=0 attackrange=0.3\n"
    "  }\n"
    "}\n";

// A table the level has no entries for (the parser takes no bytes for a missing file).
constexpr const char* kNone = "; none in the arena\n";

const float* Point(const float (&p)[3]) { return p; }

ry::test::SceneGeometry Geometry()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(
        ry::test::FloorMesh(-kArenaFloorHalf, -kArenaFloorHalf, kArenaFloorHalf, kArenaFloorHalf, 0.0f, kPaletteSand));
    g.meshes.push_back(ry::test::BoxMesh(kArenaWall, kArenaWallHalf, kPaletteWall));
    g.meshes.push_back(ry::test::BoxMesh(kArenaStep, kArenaStepHalf, kPaletteStep));
    g.materials = {0, 1, 2};
    g.materialCount = 3;
    return g;
}

// The scene: its geometry, the named places (the players' start and the
// prowler's post, with the level's special prefix) and the players' start
// path and the patrol path.
std::string Scene()
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    std::vector<ry::test::SceneSpecial> specials;
    for (const auto& [name, at] : {std::pair<const char*, const float*>{"boo_start", Point(kArenaStart)},
                                   std::pair<const char*, const float*>{"boo_prowler", Point(kArenaProwler)}}) {
        ry::test::SceneSpecial s;
        s.name = names.Add(name);
        std::copy(at, at + 3, s.position);
        specials.push_back(s);
    }
    std::vector<std::array<float, 3>> patrol;
    for (const auto& p : kArenaPatrol) patrol.push_back({p[0], p[1], p[2]});
    const std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"),
         {{kArenaStart[0], kArenaStart[1], kArenaStart[2]}, {kArenaStart[0], kArenaStart[1], kArenaStart[2] + 1.0f}}},
        {names.Add(kArenaPatrolName), patrol}};
    f.splines = ry::test::SplineList(paths);
    f.names = names.Chunk();
    Geometry().Apply(f, specials);
    return f.Bytes();
}

// The physics: the floor under its face, the wall and the step, all fixed.
std::string Physics()
{
    auto box = [](const char* name, const float* c, const float* h) {
        return ry::test::KineBox{name, {c[0], c[1], c[2]}, {h[0], h[1], h[2]}, 0};
    };
    const float floorCentre[3] = {0.0f, -0.5f, 0.0f}, floorHalf[3] = {kArenaFloorHalf, 0.5f, kArenaFloorHalf};
    return ry::test::KineBoxFile({box("floor", floorCentre, floorHalf), box("wall", kArenaWall, kArenaWallHalf),
                                  box("step", kArenaStep, kArenaStepHalf)});
}

// The cell's corners, anticlockwise seen from above, at its height.
void CellCorners(const float (&c)[5], float* out)
{
    const float corners[4][2] = {{c[0], c[1]}, {c[0], c[3]}, {c[2], c[3]}, {c[2], c[1]}};
    for (int i = 0; i < 4; ++i) {
        out[4 * i + 0] = corners[i][0];
        out[4 * i + 1] = c[4];
        out[4 * i + 2] = corners[i][1];
        out[4 * i + 3] = 1.0f;
    }
}

// The border two touching cells share, at the first one's height.
void SharedBorder(const float (&a)[5], const float (&b)[5], float* min, float* max)
{
    min[0] = std::max(a[0], b[0]);
    min[2] = std::max(a[1], b[1]);
    max[0] = std::min(a[2], b[2]);
    max[2] = std::min(a[3], b[3]);
    min[1] = max[1] = a[4];
}

void CellCentre(const float (&c)[5], float* out)
{
    out[0] = 0.5f * (c[0] + c[2]);
    out[1] = c[4];
    out[2] = 0.5f * (c[1] + c[3]);
    out[3] = 1.0f;
}

// The graph's cells, the plain edges between touching cells both ways and
// the two links onto and off the step.
ConvexGraph* MakeGraph(AISlot& slot)
{
    const EdCreationContext creation = slot.Context();
    auto* graph = static_cast<ConvexGraph*>(ConvexGraphHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation));
    if (!graph || graph->manager != slot.Manager())
        return nullptr;
    ConvexNode* cells[kArenaCellCount] = {};
    for (int i = 0; i < kArenaCellCount; ++i) {
        float corners[16];
        CellCorners(kArenaCells[i], corners);
        cells[i] = new ConvexNode;
        cells[i]->SetVertices(corners, 4);
        cells[i]->index = int16_t(i);
        cells[i]->saveIndex = int16_t(i);
        cells[i]->zones = kZoneBase;
        graph->AddNode(cells[i]);
    }
    for (const auto& pair : kArenaEdges)
        for (const auto& [from, to] : {std::pair{pair[0], pair[1]}, std::pair{pair[1], pair[0]}}) {
            auto* edge = new ConvexEdge;
            SharedBorder(kArenaCells[from], kArenaCells[to], edge->min, edge->max);
            edge->destination = cells[to];
            cells[from]->AddEdge(edge);
        }
    for (const auto* ends : {kArenaJumpUp, kArenaDropDown}) {
        auto* link = new ConvexLink;
        link->attributes &= ~0x10000000u; // saved, as placed links are
        CellCentre(kArenaCells[ends[0]], link->rootPosition);
        CellCentre(kArenaCells[ends[1]], link->destPosition);
        std::memcpy(link->min, link->rootPosition, 3 * sizeof(float));
        std::memcpy(link->max, link->destPosition, 3 * sizeof(float));
        link->rootRadius = link->destRadius = 0.5f;
        link->required = ends == kArenaJumpUp ? kArenaJumpCapability : 0;
        link->destination = cells[ends[1]];
        cells[ends[0]]->AddEdge(link);
    }
    return graph;
}

} // namespace

bool SampleArena_EditorData(std::string* out)
{
    AISlot slot("arena");
    SampleLightClasses classes(true);
    EdClassRecord* graphClass = classes.Find("ConvexGraph");
    EdClassRecord* spawnerClass = classes.Find("CreatureAI");
    EdClassRecord* pathClass = classes.Find("Wander");
    if (!out || !slot.Manager() || !graphClass || !spawnerClass || !pathClass)
        return false;
    ConvexGraph* graph = MakeGraph(slot);
    const EdCreationContext creation = slot.Context();
    void* spawner = AIConvexCreatureHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation);
    void* path = AISplineHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation);
    if (!graph || !spawner || !path)
        return false;

    // The spawner names the prowler's type and script; the type's name is
    // what the stream keeps, the game finds the type by it.
    const AICreatureNameHooks savedNames = gAICreatureNameHooks;
    gAICreatureNameHooks.characterName = [](int32_t id) {
        return id == kArenaCasterCharacterId ? kArenaCasterType : kArenaProwlerType;
    };
    const float angle = 0.0f;
    auto* creature = static_cast<AIConvexCreature*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(spawner)));
    creature->creatureCount = 1;
    creature->viewDistance = kArenaProwlerSight;
    creature->hearingDistance = kArenaProwlerSight;
    creature->maxViewHeight = 2.0f;
    creature->minViewHeight = 2.0f; // how far below its middle it sees
    creature->minRespawns = creature->maxRespawns = int8_t(kArenaProwlerRespawns);
    creature->minRespawnTime = creature->maxRespawnTime = kArenaProwlerRespawnDelay;
    bool set = SetProperty(spawnerClass, spawner, "Name", ED_TYPE_STRING, kArenaSpawnerName, 256) &&
               SetProperty(spawnerClass, spawner, "Script Name", ED_TYPE_STRING, kArenaProwlerScript, 16) &&
               SetProperty(spawnerClass, spawner, "Position", ED_TYPE_VEC3, kArenaProwler, 12) &&
               SetProperty(spawnerClass, spawner, "Angle", ED_TYPE_FLOAT, &angle, 4);

    // The patrol: a wander path through the patrol's points.
    set = set && SetProperty(pathClass, path, "Name", ED_TYPE_STRING, kArenaPatrolName, 64);
    AISpline* spline = AISpline_FromObject(path);
    for (const auto& p : kArenaPatrol) {
        auto* point = new AISplinePoint;
        point->owner = spline;
        std::copy(p, p + 3, point->position);
        spline->points.Append(point);
    }

    void* caster = set ? SampleArenaCaster_Spawner(slot, spawnerClass) : nullptr;
    const bool written =
        caster && SampleLighting_StreamWith(&classes,
                                            {{graphClass, graph, 0},
                                             {spawnerClass, spawner, 0},
                                             {spawnerClass, caster, 0},
                                             {pathClass, path, 0}},
                                            out);
    gAICreatureNameHooks = savedNames;
    return written;
}

void SampleArena_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\arena\\arena_area.txt",
                      "character walker player\ncharacter prowler resident\ncharacter caster resident\n"});
    files->push_back({"levels\\arena\\arena.txt", "character walker\ncharacter prowler resident\ncharacter caster resident\n"});
    files->push_back({"levels\\arena\\KuboSets.txt", kNone});
    files->push_back({kArenaScriptListPath, "prowler\ncaster\n"});
    files->push_back({kArenaScriptPath, kProwlerScript});
    SampleArenaCaster_MemoryFiles(files);
    files->push_back({kArenaScenePath, Scene()});
    files->push_back({kArenaPhysicsPath, Physics()});
}

} // namespace sample
