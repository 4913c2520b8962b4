#include "sample/SampleWorkshop.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoSys.h"
#include "game/items/GizItem.h"
#include "game/pickups/GizmoPickup.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleLighting.h"
#include "sample/SampleWorkshopBeam.h"
#include "sample/SampleWorkshopLift.h"
#include "sample/SampleWorkshopStore.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sample {
namespace {

using ry::test::DisplayCommand;
using ry::test::DisplayLevel;
using ry::test::SceneMesh;

constexpr uint32_t kPaletteBoards = 0xFF8C7358u;
constexpr uint32_t kPaletteWall = 0xFF5A6E82u;

// Specials of a level that is not built of sets are looked up with this prefix.
constexpr const char* kPrefix = "boo_";

constexpr const char* kNone = "; none in the workshop\n";
constexpr uint32_t kNoLocator = 0xFFFFFFFFu;

constexpr GizmoTypeTableRow kWorkshopTypes[] = {
    {GizSwitch_Register, nullptr}, {Lift_Register, nullptr},
    // The lift room's push block and ledge.
    {PushBlocks_Register, nullptr}, {Ledge_Register, nullptr},
    // The store room's crate, coin and pot.
    {Blowup_Register, nullptr}, {GizmoPickup_Register, nullptr}, {GizItem_Register, "GizItems"},
    // The light puzzle's mirror and receiver.
    {LightBeam_Register, nullptr},
    {nullptr, nullptr}};

// The wall's two halves either side of the gap; the west one ends at the
// beam gate's gap (the wall's piece beyond it is the light puzzle's).
void WallHalves(float (*centres)[3], float (*halves)[3])
{
    for (int side = 0; side < 2; ++side) {
        const float sign = side ? 1.0f : -1.0f;
        const float end = side ? kWorkshopFloorHalf[0] : -(kWorkshopBeamGapX + kWorkshopBeamGapHalf);
        const float span = end - kWorkshopGapHalf;
        centres[side][0] = sign * (kWorkshopGapHalf + 0.5f * span);
        centres[side][1] = 0.5f * kWorkshopWallHeight;
        centres[side][2] = kWorkshopWallZ;
        halves[side][0] = 0.5f * span;
        halves[side][1] = 0.5f * kWorkshopWallHeight;
        halves[side][2] = kWorkshopWallHalfThickness;
    }
}

// The gate panel about the lift's origin: standing on it, filling the gap.
void GatePanel(float* centre, float* half)
{
    centre[0] = 0.0f;
    centre[1] = 0.5f * kWorkshopGatePanelHeight;
    centre[2] = 0.0f;
    half[0] = kWorkshopGapHalf;
    half[1] = 0.5f * kWorkshopGatePanelHeight;
    half[2] = kWorkshopGatePanelHalfThickness;
}

// Where the level keeps the gate's model, which each lift copies: under the
// floor, out of sight and out of every walker's way.
constexpr float kGateModelAt[3] = {0.0f, -6.0f, 0.0f};

// The scene: the floor and the wall drawn by the level's own detail level;
// the gate panel a detail level of its own that only its special draws, about
// the special's origin; the named places and the players' start path.
std::string Scene()
{
    std::vector<SceneMesh> meshes;
    meshes.push_back(ry::test::FloorMesh(-kWorkshopFloorHalf[0], -kWorkshopFloorHalf[1], kWorkshopFloorHalf[0],
                                         kWorkshopFloorHalf[1], 0.0f, kPaletteBoards));
    float centres[2][3], halves[2][3];
    WallHalves(centres, halves);
    for (int side = 0; side < 2; ++side) meshes.push_back(ry::test::BoxMesh(centres[side], halves[side], kPaletteWall));
    const ry::test::KineBox wallEnd = SampleWorkshopBeam_WallEnd();
    meshes.push_back(ry::test::BoxMesh(wallEnd.centre, wallEnd.half, kPaletteWall));
    float panelCentre[3], panelHalf[3];
    GatePanel(panelCentre, panelHalf);
    meshes.push_back(ry::test::BoxMesh(panelCentre, panelHalf, kWorkshopGateColour));
    // Materials: 0 the floor, 1 the wall, 2 the gate, then the rooms'.
    std::vector<uint32_t> colours = {kPaletteBoards, kPaletteWall, kWorkshopGateColour};
    // Level 0 the hall, 1 empty (specials that draw nothing), 2 the gate, 3 the push block, then the rooms'.
    std::vector<DisplayLevel> levels(4);
    levels[2].id = levels[3].id = 1; // they move: lit by the level's light sets where they stand
    // Each mesh's detail level and material.
    std::vector<uint32_t> meshLevels = {0, 0, 0, 0, 2}, meshMaterials = {0, 1, 1, 1, 2};
    // The lift room's fixed boxes take the wall's material, in their own colours.
    for (const WorkshopRoomBox& box : SampleWorkshopLift_FixedBoxes()) {
        meshes.push_back(ry::test::BoxMesh(box.centre, box.half, box.colour));
        meshLevels.push_back(0);
        meshMaterials.push_back(1);
    }
    // The pad: drawn with the hall, in its own colour.
    meshes.push_back(SampleWorkshopLift_PadMesh());
    meshLevels.push_back(0);
    meshMaterials.push_back(uint32_t(colours.size()));
    colours.push_back(kWorkshopPadColour);
    meshes.push_back(SampleWorkshopLift_BlockMesh());
    meshLevels.push_back(3);
    meshMaterials.push_back(uint32_t(colours.size()));
    colours.push_back(kWorkshopBlockColour);

    ry::test::SceneFile f;
    ry::test::SceneNames names;
    std::vector<ry::test::SceneSpecial> specials;
    const auto special = [&](const std::string& name, const float* at, uint32_t level, const float* half) {
        ry::test::SceneSpecial s;
        s.name = names.Add(kPrefix + name);
        std::copy(at, at + 3, s.position);
        if (half)
            std::copy(half, half + 3, s.halfExtent);
        s.firstLevel = level;
        specials.push_back(s);
    };
    special("start", kWorkshopStart, 1, nullptr);
    // The gate's model: its box about its own origin bounds the panel
    // wherever the lift places its copy.
    const float bounds[3] = {panelHalf[0], kWorkshopGatePanelHeight, panelHalf[2]};
    special(kLiftPartTable[0].sceneName, kGateModelAt, 2, bounds);
    const float blockHalf[3] = {kWorkshopBlockHalf, kWorkshopBlockHalf, kWorkshopBlockHalf};
    special(kWorkshopBlockName, kWorkshopBlock, 3, blockHalf);
    specials.back().localBox = true; // the block's bounds are read about its own origin
    const uint16_t blockSpecial = uint16_t(specials.size() - 1);
    SampleWorkshopStore_Models({&meshes, &colours, &levels, &names, &specials, &meshLevels, &meshMaterials});
    SampleWorkshopBeam_Models({&meshes, &colours, &levels, &names, &specials, &meshLevels, &meshMaterials});
    // The beam materials follow the drawn ones: named by specials of their own, drawn by nothing of the scene.
    std::vector<ry::test::MaterialLook> looks;
    for (uint32_t c : colours) looks.push_back({c});
    std::vector<ry::test::SceneTexture> textures;
    SampleWorkshopBeam_Materials(&looks, &textures, &levels, &names, &specials);
    // Only the block follows the scene's one animated locator, which keys its targets.
    for (ry::test::SceneSpecial& s : specials)
        s.link = &s == &specials[blockSpecial] ? 0 : kNoLocator;

    std::vector<DisplayCommand> commands;
    for (uint32_t m = 0; m < colours.size(); ++m)
        commands.push_back({ry::test::kDisplayMaterial, m});
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        DisplayLevel& level = levels[meshLevels[i]];
        commands.push_back({ry::test::kDisplayMatrix, 0});
        level.items.push_back(uint32_t(commands.size()));
        commands.push_back({ry::test::kDisplayMesh, i});
        level.materials.push_back(meshMaterials[i]);
    }
    std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"),
         {{kWorkshopStart[0], kWorkshopStart[1], kWorkshopStart[2]},
          {kWorkshopStart[0], kWorkshopStart[1], kWorkshopStart[2] + 1.0f}}}};
    for (ry::test::ScenePath& p : SampleWorkshopLift_CameraPaths(names))
        paths.push_back(std::move(p));
    f.splines = ry::test::SplineList(paths);
    f.names = names.Chunk();
    f.meshes = ry::test::MeshChunk(meshes);
    f.materials = ry::test::LookMaterials(looks);
    f.texHeaders = ry::test::TextureHeaders(textures);
    f.textureSection = ry::test::TextureSection(textures);
    f.display = ry::test::DisplayChunk(commands, levels, specials, {ry::test::PackedIdentity()});
    f.locators = SampleWorkshopLift_BlockLocators(blockSpecial);
    return f.Bytes();
}

// The physics: the floor under its face and the wall's halves, fixed; the
// gate panel's model a keyframed body about its origin, whose copy the lift moves.
std::string Physics()
{
    std::vector<ry::test::KineBox> boxes;
    boxes.push_back({"floor", {0.0f, -0.5f, 0.0f}, {kWorkshopFloorHalf[0], 0.5f, kWorkshopFloorHalf[1]}, 0});
    float centres[2][3], halves[2][3];
    WallHalves(centres, halves);
    for (int side = 0; side < 2; ++side) {
        ry::test::KineBox wall{side ? "wall_east" : "wall_west"};
        std::copy(centres[side], centres[side] + 3, wall.centre);
        std::copy(halves[side], halves[side] + 3, wall.half);
        boxes.push_back(wall);
    }
    ry::test::KineBox gate{std::string(kPrefix) + kLiftPartTable[0].sceneName};
    std::copy(kGateModelAt, kGateModelAt + 3, gate.centre);
    GatePanel(gate.offset, gate.half);
    gate.motion = 2;
    boxes.push_back(gate);
    SampleWorkshopLift_Bodies(&boxes);
    SampleWorkshopBeam_Bodies(&boxes);
    return ry::test::KineBoxFile(boxes);
}

// Names a flow box's gizmo set after one gizmo.
FLOWBOX* GizmoBox(GIZFLOW* flow, const char* boxName, GizmoBase* gizmo)
{
    auto* box = new FLOWBOX;
    box->kind = kFlowBoxGizmo;
    box->flags = kFlowInStory | kFlowInFreePlay;
    box->name = GizmoFlow_CopyText(boxName);
    box->index = uint16_t(flow->boxes.count);
    box->x = 100.0f * float(box->index);
    auto* set = new FLOWGIZMOSET;
    auto* g = new FLOWGIZMO;
    g->name = GizmoFlow_CopyText(gizmo->name);
    g->typeIndex = gizmo->typeIndex;
    set->gizmos.Append(g);
    box->payload = set;
    flow->boxes.Append(box);
    return box;
}

// The child fires once the parent's output (port) is on.
void Link(FLOWBOX* parent, uint8_t port, FLOWBOX* child)
{
    auto* up = new FLOWLINK;
    up->box = parent;
    up->port = port;
    up->boxIndex = parent->index;
    child->parents.Append(up);
    auto* down = new FLOWLINK;
    down->box = child;
    down->boxIndex = child->index;
    parent->children.Append(down);
}

// The level's gizmos, made through the types' own managers: the switch,
// staying down once pulled, and the gate lift.
struct WorkshopGizmos {
    GizSwitch* lever = nullptr;
    GizmoLift* gate = nullptr;
};

bool MakeGizmos(SampleGizmos& gizmos, WorkshopGizmos* out)
{
    GizmoManager* switches = gizmos.Switches();
    GizmoManager* lifts = gizmos.Lifts();
    out->lever = switches ? dynamic_cast<GizSwitch*>(
                                GizmoManager::CreateGizmo(switches, gizmos.World(), kWorkshopSwitch, 0, 0))
                          : nullptr;
    out->gate = lifts ? dynamic_cast<GizmoLift*>(GizmoManager::CreateGizmo(lifts, gizmos.World(), kWorkshopGate, 0, 0))
                      : nullptr;
    if (!out->lever || !out->gate)
        return false;
    std::strcpy(out->lever->name, kWorkshopSwitchName);
    std::copy(kWorkshopSwitch, kWorkshopSwitch + 3, out->lever->position);
    out->lever->useDistance = kWorkshopSwitchUseDistance;
    out->lever->switchFlags &= ~kSwitchReturns;
    std::strcpy(out->gate->name, kWorkshopGateName);
    std::copy(kWorkshopGate, kWorkshopGate + 3, out->gate->position);
    out->gate->height = kWorkshopGateSteps;
    return true;
}

} // namespace

const GizmoTypeTableRow* SampleWorkshop_GizmoTypes() { return kWorkshopTypes; }

void SampleWorkshop_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\workshop\\workshop_area.txt", "character walker player\n"});
    files->push_back({"levels\\workshop\\workshop.txt", "character walker\n" + SampleWorkshopLift_CameraText()});
    files->push_back({"levels\\workshop\\KuboSets.txt", kNone});
    files->push_back({kWorkshopItemTypesPath, std::string(SampleWorkshopStore_ItemTypes()) + SampleWorkshopBeam_ItemTypes()});
    files->push_back({kWorkshopScenePath, Scene()});
    files->push_back({kWorkshopPhysicsPath, Physics()});
}

bool SampleWorkshop_WriteGizmos(std::string* error)
{
    SampleGizmos gizmos(kWorkshopTypes);
    WorkshopGizmos made;
    WorkshopStoreGizmos store;
    WorkshopBeamGizmos beam;
    if (!MakeGizmos(gizmos, &made) || !store.Make(gizmos) || !beam.Make(gizmos)) {
        if (error)
            *error = "the workshop's gizmo types could not be made";
        return false;
    }
    const bool room = SampleWorkshopLift_MakeGizmos(gizmos, error);
    const bool saved = room && SaveGizmoSys(gizmos.System(), gizmos.World(), kWorkshopGizmoPath, nullptr);
    SampleWorkshopLift_Release(gizmos);
    if (!room)
        return false;
    if (!saved) {
        if (error)
            *error = std::string("cannot write ") + kWorkshopGizmoPath;
        return false;
    }
    return true;
}

bool SampleWorkshop_Lighting(std::string* out)
{
    const float lamp[3] = {0.0f, 8.0f, kWorkshopStart[2]};
    return SampleLighting_StreamWithLampAt(lamp, out);
}

// The flow: the switch's box, and the gate's, which fires once the switch is
// down; the receiver's, and the beam gate's, which fires once it is lit; the
// push block's box, and the lift's, which fires once the block is on the pad.
bool SampleWorkshop_FlowText(std::string* out)
{
    SampleGizmos gizmos(kWorkshopTypes);
    WorkshopGizmos made;
    WorkshopBeamGizmos beam;
    if (!out || !MakeGizmos(gizmos, &made) || !beam.Make(gizmos))
        return false;
    const bool room = SampleWorkshopLift_MakeGizmos(gizmos, nullptr);
    GizmoBase* block = room ? GizmoManager::FindGizmo(GizmoSys_GetManager(gizmos.System(), gGizmoPushblockType),
                                                      kWorkshopBlockName)
                            : nullptr;
    GizmoBase* lift = room ? GizmoManager::FindGizmo(gizmos.Lifts(), kWorkshopLiftName) : nullptr;
    if (!block || !lift) {
        SampleWorkshopLift_Release(gizmos);
        return false;
    }
    GIZFLOW flow;
    flow.changed = 1;
    FLOWBOX* lever = GizmoBox(&flow, "pull the switch", made.lever);
    FLOWBOX* gate = GizmoBox(&flow, "open the gate", made.gate);
    Link(lever, 0, gate); // output 0: "Down"
    FLOWBOX* receiver = GizmoBox(&flow, "light the receiver", beam.receiver);
    Link(receiver, 0, GizmoBox(&flow, "open the beam gate", beam.gate)); // output 0: "Got Beam"
    FLOWBOX* push = GizmoBox(&flow, "push the block onto the pad", block);
    FLOWBOX* raise = GizmoBox(&flow, "raise the lift", lift);
    Link(push, 0, raise); // output 0: "Any Complete"
    SampleWorkshopLift_Release(gizmos);
    std::string text(1 << 16, '\0');
    const int32_t n = GIZFLOW_WriteText(&flow, nullptr, text.data(), uint32_t(text.size()));
    if (n < 0)
        return false;
    text.resize(size_t(n));
    *out = text;
    return true;
}

} // namespace sample
