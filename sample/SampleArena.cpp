#include "sample/SampleArena.h"

#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include <algorithm>
#include <array>
#include <string>

namespace sample {
namespace {

constexpr uint32_t kPaletteSand = 0xFFB4A078u;
constexpr uint32_t kPaletteWall = 0xFF646464u;
constexpr uint32_t kPaletteStep = 0xFF3C8C8Cu;

// The prowler patrols its path; a player within sight range makes it walk
// to the player, and within reach it attacks. A player who gets away sends
// it back to its patrol.
constexpr const char* kProwlerScript =
    "; the prowler: patrol, chase what it sees, attack what it reaches\n"
    "STATE Base\n"
    "{\n"
    "  CONDITIONS\n"
    "  {\n"
    "    IF NearestPlayerRange < 6 goto Chase\n"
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
    "    FollowPlayer nearest 1\n"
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
    "    AttackOpponent opponent=nearest_opponent goalrange=1.0\n"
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

} // namespace

void SampleArena_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\arena\\arena_area.txt", "character walker player\ncharacter prowler\n"});
    files->push_back({"levels\\arena\\arena.txt", "character walker\ncharacter prowler\n"});
    files->push_back({"levels\\arena\\KuboSets.txt", kNone});
    files->push_back({kArenaScriptListPath, "prowler\n"});
    files->push_back({kArenaScriptPath, kProwlerScript});
    files->push_back({kArenaScenePath, Scene()});
    files->push_back({kArenaPhysicsPath, Physics()});
}

} // namespace sample
