/*
 * Makes the files of two small levels, the hub and the hall, from one Yard description each.
 * SampleHub_MemoryFiles hands back texts, scene, physics and flow as bytes, while SampleHub_Write
 * puts the lighting and gizmo files on disk, the gizmos passing through a short-lived SampleGizmos
 * and SaveGizmoSys. Scene, Physics and WriteGizmos read the same Yard, so what is drawn, what is
 * solid and where the doors stand agree. A failed write returns false, with a text in error if the
 * caller gave one.
 */
#include "sample/SampleHub.h"

#include "sample/SampleData.h"

#include "sample/SampleGizmos.h"
#include "sample/SampleHubShop.h"
#include "sample/SampleLighting.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/pickups/GizmoPickup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace sample {
namespace {

constexpr uint32_t kPaletteYard = 0xFF8C7C64u;
constexpr uint32_t kPaletteHall = 0xFF64748Cu;
// Each door's lintel has a colour of its own, so that a frame read back tells the doors apart; none
// is near the hub panels' yellow title or pink counters.
constexpr uint32_t kPaletteLintels[] = {0xFF3C64C8u, 0xFF3CC88Cu, 0xFF3CA0A0u, 0xFF8C3CC8u,
                                        0xFF50B43Cu, 0xFF3C3CA0u, 0xFF64A0C8u, 0xFFB4B4B4u};

// Content for a KuboSets.txt without entries, so that both levels still have the file.
constexpr const char* kNone = "; none here\n";

// Negative means an unknown level; WriteGizmos tests for this before it narrows the index to 16
// bits.
int32_t LevelOf(const char* name) { return SampleData_LevelIndex(name); }

// One of the two small levels: a square floor, a start, its doors, its
// lintels' colours and, for the hall, its goal.
struct Yard {
    const char* name;
    float floorHalf;
    uint32_t floorColour;
    float start[3];
    std::vector<HubDoor> doors;
    bool goal;
    bool shop = false; // the shop's counter pad and the token of the character it sells

    // The name is both folder and file stem: the hub with "_area.txt" gives
    // levels\hub\hub_area.txt. SampleData_DiskPath turns this backslash form into a place under a
    // folder.
    std::string Path(const char* tail) const { return std::string("levels\\") + name + "\\" + name + tail; }
};

const Yard& HubYard()
{
    // Built at the first call and kept until the program ends, so callers may hold its address.
    static const Yard y{"hub", 9.0f, kPaletteYard, {kHubStart[0], kHubStart[1], kHubStart[2]},
                        std::vector<HubDoor>(std::begin(kHubDoors), std::end(kHubDoors)), false, true};
    return y;
}
const Yard& HallYard()
{
    // The shop keeps its default of false. The start at z -4 lies 2 units inside the floor's edge
    // at -6.
    static const Yard y{"hall", 6.0f, kPaletteHall, {0.0f, 0.0f, -4.0f}, {kHallExit}, true};
    return y;
}

// A door's lintel over its rectangle, drawn and solid, so that the player walks in under it.
void Lintel(const HubDoor& door, float* centre, float* half)
{
    centre[0] = door.position[0];
    // The height is fixed, not taken from the door, which suits doors standing on the floor at y
    // 0: 2.25 - 0.25 puts the underside at 2.0, the door height WriteGizmos sets. The lintel is
    // 2.5 across against a door width of 2.0.
    centre[1] = 2.25f;
    centre[2] = door.position[2] + 0.5f;
    half[0] = 1.25f;
    half[1] = 0.25f;
    half[2] = 0.25f;
}

std::string Scene(const Yard& yard)
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(
        ry::test::FloorMesh(-yard.floorHalf, -yard.floorHalf, yard.floorHalf, yard.floorHalf, 0.0f, yard.floorColour));
    // Each mesh has a material of its own with the same number: floor 0, lintels from 1, the
    // counter last. The hall, with one door, uses 0 and 1, and its materialCount is 2.
    g.materials.push_back(0);
    for (size_t i = 0; i < yard.doors.size(); ++i) {
        float centre[3], half[3];
        Lintel(yard.doors[i], centre, half);
        // The colours repeat after eight doors: a ninth would take the first again, as 8 % 8 is 0.
        g.meshes.push_back(ry::test::BoxMesh(centre, half, kPaletteLintels[i % std::size(kPaletteLintels)]));
        g.materials.push_back(uint32_t(i + 1));
    }
    if (yard.shop) {
        g.meshes.push_back(ry::test::BoxMesh(kHubCounterAt, kHubCounterHalf, kPaletteHubCounter));
        g.materials.push_back(uint32_t(g.meshes.size() - 1));
    }
    g.materialCount = uint32_t(g.meshes.size());

    ry::test::SceneFile f;
    ry::test::SceneNames names;
    ry::test::SceneSpecial start;
    start.name = names.Add("boo_start");
    std::copy(yard.start, yard.start + 3, start.position);
    // Two points, the second one unit further along z, give the path a direction as well as a
    // place; the hall's runs from z -4 to -3.
    const std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"),
         {{yard.start[0], yard.start[1], yard.start[2]}, {yard.start[0], yard.start[1], yard.start[2] + 1.0f}}}};
    f.splines = ry::test::SplineList(paths);
    // Taken after the last Add, so that the chunk holds both names.
    f.names = names.Chunk();
    g.Apply(f, {start});
    return f.Bytes();
}

std::string Physics(const Yard& yard)
{
    // A centre of -0.5 and a half height of 0.5 put the top at y 0, level with the drawn floor.
    std::vector<ry::test::KineBox> boxes = {
        {"floor", {0.0f, -0.5f, 0.0f}, {yard.floorHalf, 0.5f, yard.floorHalf}, 0}};
    for (const HubDoor& door : yard.doors) {
        ry::test::KineBox lintel{std::string("lintel_") + door.name, {}, {}, 0};
        // The same call Scene makes, so a change to the lintel moves the drawn and the solid one
        // together.
        Lintel(door, lintel.centre, lintel.half);
        boxes.push_back(lintel);
    }
    if (yard.shop) {
        ry::test::KineBox counter{"shop_counter", {}, {}, 0};
        std::copy(kHubCounterAt, kHubCounterAt + 3, counter.centre);
        std::copy(kHubCounterHalf, kHubCounterHalf + 3, counter.half);
        counter.surface = kHubCounterTerrain;
        boxes.push_back(counter);
    }
    return ry::test::KineBoxFile(boxes);
}

// The hall's flow: the goal coin's box feeds the box that completes the
// level and sends the players out through the exit door.
std::string HallFlow()
{
    // Names tie this text to the gizmos: the pickup and door names come from the same constants
    // WriteGizmos uses. The boxes refer to each other by number (Child 1, Parent 0 0), so adding
    // or reordering boxes means renumbering these.
    return std::string("FlowBox {\n\tChild 1\n\tName \"goal taken\"\n\tGizmo {\n\t\tType \"GizmoPickup\"\n\t\tName \"") +
           kHallGoal + "\"\n\t}\n}\nFlowBox {\n\tParent 0 0\n\tName \"level done\"\n\tAction {\n\t\tCompleteLevel door=" +
           kHallExit.name + "\n\t}\n}\n";
}

bool WriteFile(const std::filesystem::path& at, const std::string& bytes, std::string* error)
{
    std::error_code ec;
    // The error code keeps this from throwing; if the folder could not be made, the open below
    // fails and that is what gets reported.
    std::filesystem::create_directories(at.parent_path(), ec);
    std::ofstream out(at, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out && error)
        *error = "cannot write " + at.string();
    return bool(out);
}

// The yard's doors (each naming its level) and goal through the game's gizmo writer.
bool WriteGizmos(const Yard& yard, std::string* error)
{
    // Must live until the save below is done. As a local it also gives the globals back on the
    // early returns.
    SampleGizmos gizmos;
    GizmoManager* doors = gizmos.Doors();
    for (const HubDoor& d : yard.doors) {
        auto* door = doors ? dynamic_cast<GizmoDoor*>(GizmoManager::CreateGizmo(doors, gizmos.World(), d.position, 0, 0))
                           : nullptr;
        // A null manager, a failed creation and a gizmo of another type all leave door null, so
        // one test covers them.
        if (!door || LevelOf(d.level) < 0) {
            if (error)
                *error = std::string("the door to ") + d.level + " could not be made";
            return false;
        }
        std::strcpy(door->name, d.name);
        std::copy(d.position, d.position + 3, door->position);
        door->width = 2.0f;
        door->height = 2.0f;
        door->size = 1.0f;
        door->level = int16_t(LevelOf(d.level));
        door->entryCount = 0;
    }
    if (yard.goal) {
        GizmoManager* pickups = gizmos.Pickups();
        auto* coin = pickups ? dynamic_cast<GizmoPickup*>(
                                   GizmoManager::CreateGizmo(pickups, gizmos.World(), kHallGoalAt, 0, 0))
                             : nullptr;
        if (!coin) {
            if (error)
                *error = "the hall's goal could not be made";
            return false;
        }
        std::strcpy(coin->name, kHallGoal);
        std::copy(kHallGoalAt, kHallGoalAt + 3, coin->position);
        coin->kindCode = 's';
    }
    if (yard.shop) {
        // The character token: a pickup named for the character whose taking lets the shop sell it.
        GizmoManager* pickups = gizmos.Pickups();
        auto* token = pickups ? dynamic_cast<GizmoPickup*>(
                                    GizmoManager::CreateGizmo(pickups, gizmos.World(), kHubTokenAt, 0, 0))
                              : nullptr;
        if (!token) {
            if (error)
                *error = "the hub's character token could not be made";
            return false;
        }
        std::strcpy(token->name, kHubShopCharacter);
        std::copy(kHubTokenAt, kHubTokenAt + 3, token->position);
        token->kindCode = 'd';
        // The manager needs no second null test, since the token above was made from it.
        auto* stud = dynamic_cast<GizmoPickup*>(GizmoManager::CreateGizmo(pickups, gizmos.World(), kHubStudAt, 0, 0));
        if (!stud) {
            if (error)
                *error = "the hub's stud could not be made";
            return false;
        }
        std::strcpy(stud->name, kHubStud);
        std::copy(kHubStudAt, kHubStudAt + 3, stud->position);
        stud->kindCode = 's';
    }
    const std::string path = yard.Path(".giz");
    // This path holds no disk folder, so the game's file layer decides where it lands. It must be
    // rooted at the folder given to SampleHub_Write, or the removals there would look in another
    // place.
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), path.c_str(), nullptr)) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// Appends five files for each level and then the hall's flow, eleven entries in all; nothing is
// written to disk.
void SampleHub_MemoryFiles(std::vector<SampleFile>* files)
{
    for (const Yard* yard : {&HubYard(), &HallYard()}) {
        files->push_back({yard->Path("_area.txt"), "character walker player\n"});
        files->push_back({yard->Path(".txt"), yard->shop ? kHubLevelText : "character walker\n"});
        files->push_back({std::string("levels\\") + yard->name + "\\KuboSets.txt", kNone});
        files->push_back({yard->Path("_ruv.gsc"), Scene(*yard)});
        files->push_back({yard->Path(".kne"), Physics(*yard)});
    }
    files->push_back({kHallFlowPath, HallFlow()});
}

// The .led and .giz names must match what SampleHub_Write makes, so a file kind added there needs
// a line here.
void SampleHub_WrittenPaths(std::vector<std::string>* paths)
{
    for (const Yard* yard : {&HubYard(), &HallYard()}) {
        paths->push_back(yard->Path(".led"));
        paths->push_back(yard->Path(".giz"));
    }
    paths->push_back(kHubFlowPath);
}

bool SampleHub_Write(const std::filesystem::path& folder, std::string* error)
{
    std::string lighting;
    // One stream serves both levels and is made before the folder is touched, so a failure here
    // changes nothing on disk.
    if (!SampleLighting_Stream(&lighting)) {
        if (error)
            *error = "cannot make the yards' lighting";
        return false;
    }
    for (const Yard* yard : {&HubYard(), &HallYard()}) {
        // The first failure ends the run, and files written before it stay.
        if (!WriteFile(SampleData_DiskPath(folder, yard->Path(".led")), lighting, error))
            return false;
        // The gizmo writer keeps a backup of a file it replaces and leaves its temporary file beside it.
        std::error_code ec;
        const std::string gizmos = yard->Path(".giz");
        // With the old file gone there is nothing to back up. A fresh folder has no such file,
        // which remove does not count as an error.
        std::filesystem::remove(SampleData_DiskPath(folder, gizmos), ec);
        if (!WriteGizmos(*yard, error))
            return false;
        std::filesystem::remove(SampleData_DiskPath(folder, gizmos + ".tmp"), ec);
    }
    return true;
}

} // namespace sample
