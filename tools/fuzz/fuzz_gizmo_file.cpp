// The level gizmo file (.giz) over arbitrary bytes, read through the buffered
// data file's memory source into a level with two managed types (one with
// the compact section header), a data-only type, the group type and the
// game types whose sections it also reads (hints, complex gizmos, mini-cuts,
// clips, platforms, obstacles, doors, the shadow settings, plugs, pull chains, teleports, tubes,
// switches, signals, destroyable objects, push blocks, specials, spell-its, pickups, magic targets, ledges,
// lifts, ladders, technos, sockets, puzzles, hat machines, dig spots, light beams, build-it piles, turrets,
// paintings, and the timers and random gizmos that read nothing).
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoMiniCut.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoPuzzle.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTurret.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/ShadowSettings.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "tools/fuzz/FuzzGizmoLevel.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace {
// Loads the input as a gizmo file into a level built afresh for each run. The type table pairs the
// game's own types with three local ones: two whose managers create FuzzGizmo objects, and one
// that has no manager and reads its section straight into a fixed buffer. The entry point
// registers the table, points the buffered data file at a copy of the input, and lets the loader
// call these hooks as it meets sections. The gizmo's loads and the section hook all read from that
// same open file, so each read moves the position for the next.
class FuzzGizmo : public GizmoBase {
public:
    bool LoadData(WorldInfo*, int32_t) override
    {
        value = GizmoFile_ReadS32();
        // The input decides the result through the low bit: 6 reports success, 7 reports failure,
        // so both outcomes of a load can be reached.
        return (value & 1) == 0;
    }
    void LoadExtraData(WorldInfo*, int32_t) override
    {
        for (int i = 0; i < 4; ++i)
            extra[i] = GizmoFile_ReadFloat();
    }
    int32_t value = 0;
    float extra[4] = {};
};

// Supplies the gizmos for both managed types. Allocation does not throw, so a failed one comes
// back as null.
class FuzzManager : public GizmoManager {
public:
    GizmoBase* NewGizmo(WorldInfo*, const float*, uint16_t) override { return new (std::nothrow) FuzzGizmo(); }
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase*, const float*, uint16_t, uint16_t, uint16_t, int32_t) override
    {
        // The source gizmo is ignored: the clone is a newly created gizmo and takes over none of
        // its values.
        return CreateGizmo(this, level, nullptr, 0, 0);
    }
};
GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) FuzzManager(); }

// Shared between runs and never cleared. It receives the data-only section and also serves as a
// non-null address for an empty input.
uint8_t gEntryBytes[64];
int32_t Entries(WorldInfo*) { return 8; }
uintptr_t LevelValue(WorldInfo*) { return 1; }
bool LoadEntries(WorldInfo*, uintptr_t)
{
    const int32_t n = GizmoFile_ReadU8();
    // The count byte can be as high as 255 but the buffer holds 64, so 200 asks for 64 bytes and
    // 10 asks for 10. Whether the read succeeded becomes the hook's result.
    return GizmoFile_ReadBytes(gEntryBytes, n < 64 ? n : 64);
}

void RegisterA(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "FuzzA";
    d->hooks.createManager = MakeManager;
}
void RegisterB(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "FuzzB";
    d->hooks.createManager = MakeManager;
    // The same manager as FuzzA, so only the flags and the name set the two types apart.
    d->hooks.flags = kGizmoTypeCompactHeader | kGizmoTypeEarlyObjectLink;
}
void RegisterData(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "FuzzData";
    // No createManager is set here; the type works through its entry count, level value and
    // section hooks alone.
    d->hooks.countEntries = Entries;
    d->hooks.createLevelValue = LevelValue;
    d->hooks.loadSection = LoadEntries;
}
// The row of nulls ends the table and must stay last; new types go above it.
const GizmoTypeTableRow kTypes[] = {
    {RegisterA, nullptr},           {RegisterB, "Bee"},        {RegisterData, nullptr},
    {GizmoGroup_Register, nullptr}, {DevAduz_Register, nullptr}, {ComplexGizmo_Register, nullptr},
    {MiniCut_Register, nullptr},    {GizCutscene_Register, nullptr}, {Platform_Register, nullptr},
    {GizObstacle_Register, nullptr}, {Door_Register, nullptr}, {ShadowEditor_Register, nullptr},
    {Plug_Register, nullptr},        {PullChain_Register, nullptr},
    {Teleport_Register, nullptr},    {Tube_Register, nullptr},      {Mixer_Register, nullptr},
    {GizSwitch_Register, nullptr},   {GizmoSignal_Register, nullptr}, {GizTimer_Register, nullptr},
    {GizRandom_Register, nullptr},   {Blowup_Register, nullptr},
    {PushBlocks_Register, nullptr},  {RySpecial_Register, nullptr}, {GizSpellIt_Register, nullptr},
    {GizmoPickup_Register, nullptr},
    {Magic_Register, nullptr},
    {Ledge_Register, nullptr},
    {Lift_Register, nullptr},
    {Ladder_Register, nullptr},
    {GizmoTechno_Register, nullptr},
    {GizmoSocket_Register, nullptr},
    {GizPuzzle_Register, nullptr},
    {HatMachine_Register, nullptr},
    {GizDig_Register, nullptr},
    {LightBeam_Register, nullptr},
    {GizBuildit_Register, nullptr},
    {Grapple_Register, nullptr},
    {GizTurret_Register, nullptr},
    {Painting_Register, nullptr},
    {nullptr, nullptr},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Registration comes before the level is built, and a failure ends the run with nothing
    // loaded.
    if (!FuzzGizmo_Register(kTypes))
        return 0;
    FuzzGizmoLevel level;
    GizmoSys* sys = level.sys;
    WorldInfo& world = level.world;
    std::vector<uint8_t> bytes(data, data + size);
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    // An empty vector may return a null pointer, so the entry buffer's address is passed instead,
    // with a size of zero.
    BufferedDataFile_SetMemoryPointer(bytes.empty() ? gEntryBytes : bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (BufferedDataFile_Open("fuzz.giz", 0))
        LoadGizmoSysOpen(sys, &world);
    // Checked again rather than assumed, since the open may have failed or the loader may have
    // closed the file already.
    if (BufferedDataFile_IsOpen())
        BufferedDataFile_Close();
    return 0;
}
