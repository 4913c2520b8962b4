/*
 * Keeps one shadow record per level: creates it in the level's buffer with standard values, reads
 * it from a versioned section, and writes it back at the current version. The registration at the
 * end hands these functions to the gizmo system as hooks, so creation has to come before loading
 * or saving, which do nothing without a record. Loading reads an entry into a copy, settles it by
 * the section's version, then stores it whole. Presets replace the tuning values but leave the
 * light direction alone.
 */
#include "game/gizmos/ShadowSettings.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"

#include <cstring>
#include <initializer_list>

namespace {
// The fields stand for shadowA to shadowK in that order, so the position of a number in the two
// tables below decides which setting it becomes.
struct Tuning {
    float a, b, c, d, e, f, g, h, i, j, k;
};
constexpr Tuning kStandard = {0.4f, 2.0f, 0.5f, 0.0001f, 0.0005f, 20.0f, 15.0f, 1.2f, 0.48f, 0.0f, -0.5f};
constexpr Tuning kVehicleArea = {0.4f, 2.0f, 0.1f, 0.0005f, 0.01f, 25.0f, 15.0f, 0.5f, 0.0f, 0.5f, -15.0f};
constexpr uint32_t kVehicleAreaFlag = 1;

// Writes all eleven tuning values; direction and presetMode are left for the caller to set.
void SetTuning(ShadowSettings* s, const Tuning& t)
{
    s->shadowA = t.a;
    s->shadowB = t.b;
    s->shadowC = t.c;
    s->shadowD = t.d;
    s->shadowE = t.e;
    s->shadowF = t.f;
    s->shadowG = t.g;
    s->shadowH = t.h;
    s->shadowI = t.i;
    s->shadowJ = t.j;
    s->shadowK = t.k;
}

int32_t CountEntries(WorldInfo*) { return 1; }
const char* EntryName(GizmoHead*) { return "ShadowDirection"; }
uint32_t EntryOutput(GizmoHead*, int32_t, int32_t) { return 0; }
const char* EntryOutputName(GizmoHead*, int32_t) { return "Dont Use Me!"; }
int32_t EntryOutputCount(GizmoHead*) { return 1; }

void FillEntry(GizmoSys* gizmoSys, uint32_t typeIndex, WorldInfo* level, uintptr_t)
{
    // The entry carries the address of the level's pointer field, not of the record, so it still
    // leads to the current record when that pointer changes.
    if (level)
        GizmoSys_AddEntry(gizmoSys, static_cast<int32_t>(typeIndex), nullptr,
                          reinterpret_cast<uintptr_t>(&level->shadowSettings));
}

// Reads one entry of a section of the version into the record.
void ReadEntry(ShadowSettings* s, int32_t version)
{
    GizmoFile_ReadVec3(s->direction);
    s->shadowA = GizmoFile_ReadFloat();
    // A field the section is too old to hold gets a fixed default here, which can differ from the
    // standard preset: shadowD falls back to 0.0005, the preset has 0.0001.
    s->shadowB = version >= 2 ? GizmoFile_ReadFloat() : 2.0f;
    s->shadowC = version >= 2 ? GizmoFile_ReadFloat() : 0.5f;
    s->shadowD = version >= 3 ? GizmoFile_ReadFloat() : 0.0005f;
    s->shadowE = version >= 3 ? GizmoFile_ReadFloat() : 0.01f;
    s->shadowF = version >= 4 ? GizmoFile_ReadFloat() : 22.0f;
    if (version >= 5) {
        // The values are dropped, but they must be read so that the next field starts at the right
        // byte.
        GizmoFile_ReadFloat(); // two reserved values
        GizmoFile_ReadFloat();
    }
    // There is no default for these three, for shadowK or for presetMode: in an older section they
    // keep what the record held before.
    if (version >= 6) {
        s->shadowH = GizmoFile_ReadFloat();
        s->shadowI = GizmoFile_ReadFloat();
        s->shadowJ = GizmoFile_ReadFloat();
    }
    if (version >= 7)
        s->shadowK = GizmoFile_ReadFloat();
    if (version >= 8)
        s->presetMode = GizmoFile_ReadS32();
    // In the section shadowG comes after the preset mode, out of letter order, so this read has to
    // stay last.
    s->shadowG = version >= 9 ? GizmoFile_ReadFloat() : 0.9f;
}

// Older sections are brought to a preset.
void SettleVersion(ShadowSettings* s, int32_t version, const WorldInfo* level)
{
    if (version <= 7) {
        // These versions store no mode, so the area's flag chooses it. Without an area the mode
        // stays as it was, 0 after creation, and the values just read survive.
        if (level->area) {
            const bool vehicle = (level->area->flags & kVehicleAreaFlag) != 0;
            s->presetMode = vehicle ? 2 : 1;
        }
    } else if (version == 8) {
        // The stored mode and tuning are both discarded here; of the entry's values the direction
        // remains.
        SetTuning(s, kStandard);
        s->presetMode = 0;
        return;
    } else if (version == 9 || version == 10 || version == 12) {
        s->presetMode = 1;
    } else if (version == 11 && s->shadowA < 0.05f) {
        s->shadowA = 0.4f;
    }
    // Modes other than 1 and 2 keep the values read. Version 13 comes straight here with its
    // stored mode.
    ShadowSettings_ApplyPreset(s, s->presetMode);
}
} // namespace

void ShadowSettings_ApplyPreset(ShadowSettings* s, int32_t presetMode)
{
    if (s && presetMode == 1)
        SetTuning(s, kStandard);
    else if (s && presetMode == 2)
        SetTuning(s, kVehicleArea);
}

uintptr_t ShadowSettings_Create(WorldInfo* level)
{
    if (!level || !level->bufferCursor || !level->bufferEnd)
        return 0;
    auto* s = static_cast<ShadowSettings*>(Game_BumpAlloc(&level->bufferCursor, &level->bufferEnd, sizeof(ShadowSettings)));
    if (!s)
        return 0;
    // The buffer's memory is cleared first, so no field starts with leftover bytes.
    std::memset(s, 0, sizeof *s);
    s->direction[0] = -2.0f;
    s->direction[1] = -10.0f;
    s->direction[2] = -2.0f;
    SetTuning(s, kStandard);
    s->presetMode = 0;
    level->shadowSettings = s;
    return reinterpret_cast<uintptr_t>(s);
}

bool ShadowSettings_Load(WorldInfo* level, uintptr_t)
{
    ShadowSettings* s = level ? level->shadowSettings : nullptr;
    if (!s)
        return false;
    const int32_t version = GizmoFile_ReadS8();
    const int32_t count = GizmoFile_ReadS8();
    for (int32_t i = 0; i < count && !GizmoFile_Overrun(); ++i) {
        // Starting from the current record gives fields the version lacks their previous values.
        // With several entries the last complete one wins.
        ShadowSettings read = *s;
        ReadEntry(&read, version);
        if (GizmoFile_Overrun())
            break; // an entry cut short leaves the record as it was
        SettleVersion(&read, version, level);
        *s = read;
    }
    // True says that the level has a record, also when the count is 0 or an entry was cut short.
    return true;
}

void ShadowSettings_Save(WorldInfo* level, uintptr_t)
{
    const ShadowSettings* s = level ? level->shadowSettings : nullptr;
    if (!s)
        return;
    GizmoFile_WriteS8(kShadowSectionVersion);
    GizmoFile_WriteS8(1);
    GizmoFile_WriteVec3(s->direction);
    // The order must match ReadEntry at the current version: the two zeros fill the reserved
    // places, and shadowG follows the mode.
    for (float v : {s->shadowA, s->shadowB, s->shadowC, s->shadowD, s->shadowE, s->shadowF, 0.0f, 0.0f, s->shadowH,
                    s->shadowI, s->shadowJ, s->shadowK})
        GizmoFile_WriteFloat(v);
    GizmoFile_WriteS32(s->presetMode);
    GizmoFile_WriteFloat(s->shadowG);
}

void ShadowEditor_Register(uint32_t, GizmoTypeDescriptor* descriptor)
{
    *descriptor = kGizmoDefaultDescriptor;
    descriptor->name = "ShadowEditor";
    descriptor->tag = "";
    descriptor->spare = 0;
    GizmoTypeHooks& h = descriptor->hooks;
    // The type has no manager of its own; its data is the level value that the create hook
    // returns.
    h.createManager = nullptr;
    h.countEntries = CountEntries;
    h.populateEntries = FillEntry;
    h.getName = EntryName;
    h.getOutput = EntryOutput;
    h.getOutputName = EntryOutputName;
    h.getNumOutputs = EntryOutputCount;
    h.createLevelValue = ShadowSettings_Create;
    h.loadSection = ShadowSettings_Load;
    h.saveSection = ShadowSettings_Save;
    h.flags = kGizmoTypeCompactHeader;
}
