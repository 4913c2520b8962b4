// The data-only gizmo type "GizFlock": the level's flock data made with its
// gizmo system, the section of the gizmo file, the entries, outputs and
// activation, progress, and the per-frame update and draw.

#include "game/levels/Flocks.h"

#include "game/aiscript/AIGameHooks.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelPaths.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Connects the level's flocks to the gizmo system through a table of hooks. The level data travels
// between hooks as an integer that holds its address, and an entry's id holds the address of one
// flock record. Creation has to come first, because the other hooks work on the data it returns;
// names must be read before entries are added, because nameless records are skipped. While a
// section is read, two file-scope pointers give the name resolvers their context. Saved progress
// is four integer masks, and moving and drawing are passed on to the run-time flock code.
constexpr int32_t kSectionVersion = 2;

FlockLevelData* DataOf(uintptr_t value) { return reinterpret_cast<FlockLevelData*>(value); }
FlockRecord* RecordOf(GizmoHead* entry) { return entry ? reinterpret_cast<FlockRecord*>(entry->id) : nullptr; }

// Gives the level table's limit, not the number of flocks read, so PopulateEntries may add fewer
// entries than this.
int32_t CountEntries(WorldInfo* level) { return level && level->level ? level->level->maxFlocks : 0; }

// Takes its memory from the level's buffer through bufferCursor and returns 0 when the level, its
// table record or the buffer is missing.
uintptr_t CreateLevelValue(WorldInfo* level)
{
    if (!level || !level->level || !level->bufferCursor)
        return 0;
    const LevelRecord* r = level->level;
    FlockLevelData* data = Flock_CreateLevelData(&level->bufferCursor, level->bufferEnd, r->maxFlocks,
                                                 r->maxFlockCreatures,
                                                 uint16_t(r->maxFlockAntinodes + r->maxDynamicFlockAntinodes));
    if (!data)
        return 0;
    const uint16_t flocks = uint16_t(r->maxDynamicFlocks + Flock_ExtraFlocks());
    const uint16_t boids = uint16_t(r->maxDynamicFlockCreatures + Flock_ExtraBoids());
    uint8_t* const end = level->bufferEnd;
    // A count of zero skips the allocation, so a null pointer can mean "none wanted" as well as
    // "no room". The test below tells the two apart for the boids.
    void* f = flocks ? Game_BumpAlloc(&level->bufferCursor, &end, sizeof(FlockRecord) * flocks) : nullptr;
    void* b = boids ? Game_BumpAlloc(&level->bufferCursor, &end, sizeof(FlockBoid) * boids) : nullptr;
    // The spawn arrays are set together or not at all. Flock_Spawn tests both the record and the
    // boid pointer before it hands anything out.
    if (f && (b || !boids)) {
        data->spawned = Flock_ConstructArray<FlockRecord>(f, flocks);
        data->spawnedCapacity = flocks;
        data->spawnedBoids = Flock_ConstructArray<FlockBoid>(b, boids);
        data->spawnedBoidCapacity = boids;
    }
    level->flocks = data;
    return reinterpret_cast<uintptr_t>(data);
}

// The entries point straight into data->flocks, so that array must stay where it is while they
// exist. A flock without a name gets no entry but is still updated and drawn.
void PopulateEntries(GizmoSys* gizmoSys, uint32_t typeIndex, WorldInfo*, uintptr_t value)
{
    FlockLevelData* data = DataOf(value);
    for (uint16_t i = 0; data && i < data->flockCount; ++i)
        if (data->flocks[i].name[0])
            GizmoSys_AddEntry(gizmoSys, int32_t(typeIndex), nullptr, reinterpret_cast<uintptr_t>(&data->flocks[i]));
}

// What the section's names resolve against while it is read.
const FlockLevelData* gReading = nullptr;
// The resolver callbacks have no parameter for the level, so it is passed here. It is set just
// before Flock_ReadSection and cleared right after, which means one section is read at a time.
WorldInfo* gReadingLevel = nullptr;

bool FindExtra(const char* name, RyHSpecial* out, float* animSpeed)
{
    return Flock_FindExtraObject(gReading, out, name, animSpeed);
}
int32_t CharacterType(const char* name) { return AIGame_FindTypeIdByName(name); }
// A name that is not found gives null and a point count of 0, so the count is set either way when
// it is asked for.
void* FindSpline(const char* name, int32_t* points)
{
    RySceneSpline* spline = gReadingLevel ? Level_FindNamedObject(gReadingLevel, name) : nullptr;
    if (points)
        *points = spline ? spline->pointCount : 0;
    return spline;
}

// Copies the rest of the section into memory and parses it there. With no data, an empty section
// or a failed read it returns false before changing a flock.
bool LoadSection(WorldInfo* level, uintptr_t value)
{
    FlockLevelData* data = DataOf(value);
    const int64_t left = GizmoFile_ReadLeft();
    if (!data || left <= 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(left));
    if (!GizmoFile_ReadBytes(bytes.data(), int32_t(left)))
        return false;
    gReading = data;
    gReadingLevel = level;
    FlockResolvers resolve;
    resolve.findExtra = FindExtra;
    resolve.characterType = CharacterType;
    resolve.findSpline = FindSpline;
    const bool ok = Flock_ReadSection(data, bytes.data(), uint32_t(left), resolve);
    gReading = nullptr;
    gReadingLevel = nullptr;
    // Runs even when the parse reports failure, so the flocks counted so far still get start
    // positions and runtime bits.
    for (uint16_t i = 0; i < data->flockCount; ++i)
        Flock_Restart(&data->flocks[i]);
    return ok;
}

// Writes a signed length byte and then the characters without a terminator, hence the cap of 127:
// a name of 200 characters is stored as its first 127. Null is written like an empty text, as a
// single 0.
void WriteText(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    const int8_t length = int8_t(n > 127 ? 127 : n);
    GizmoFile_WriteS8(length);
    if (length)
        GizmoFile_WriteBytes(text, length);
}
void WriteFloats(const float* v, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        GizmoFile_WriteFloat(v[i]);
}

// The order of the writes is the layout. Fields carry no tags, so moving or adding one changes the
// format for whatever reads it.
void SaveSection(WorldInfo*, uintptr_t value)
{
    const FlockLevelData* data = DataOf(value);
    GizmoFile_WriteS32(kSectionVersion);
    GizmoFile_WriteS32(data ? data->flockCount : 0);
    for (uint16_t i = 0; data && i < data->flockCount; ++i) {
        const FlockRecord& f = data->flocks[i];
        WriteText(f.name);
        // The model is stored by name, since a handle or type number means nothing in a file. The
        // extra object wins when both model bits are set.
        if (f.flags & kFlockModelExtra)
            WriteText(RySpecialGetName(&f.model));
        else if (f.flags & kFlockModelCharacter)
            WriteText(AIGame_GetTypeName(f.characterType));
        else
            WriteText("");
        GizmoFile_WriteS16(int16_t(f.boidCount));
        GizmoFile_WriteU32(f.flags);
        WriteFloats(f.home, 3);
        WriteFloats(f.wobbleA, 2);
        WriteFloats(f.wobbleB, 2);
        WriteFloats(f.flightTimes, 4);
        GizmoFile_WriteS16(f.crowdLimit);
        WriteFloats(f.rules, 5);
        GizmoFile_WriteFloat(f.spawnInterval);
        WriteFloats(f.speed, 5);
        GizmoFile_WriteFloat(f.spawnRadius);
        WriteFloats(f.spawnBox, 3);
        GizmoFile_WriteFloat(f.homingWeight);
        const auto* spline = static_cast<const RySceneSpline*>(f.spline);
        WriteText(spline ? spline->name : "");
        const float tail[4] = {f.splineSpeed, f.splineTolerance, f.fleeScale, f.attractScale};
        WriteFloats(tail, 4);
        GizmoFile_WriteS16(int16_t(f.volumeCount));
        for (uint16_t k = 0; f.volumes && k < f.volumeCount; ++k) {
            const FlockVolume& v = f.volumes[k];
            GizmoFile_WriteU8(v.kind);
            GizmoFile_WriteU8(v.flags);
            WriteText(v.name);
            WriteFloats(v.position, 3);
            // The size depends on the shape, one float for a sphere and three for a box, so kind
            // has to be written before it.
            if (v.kind == 0)
                GizmoFile_WriteFloat(v.radius);
            else
                WriteFloats(v.halfExtents, 3);
        }
        GizmoFile_WriteU8(f.actionKind);
        GizmoFile_WriteU8(f.actionOption);
        WriteFloats(f.actionOffset, 3);
        // Kinds 2 and 3 are followed by one float, 4 and 5 by three, and other kinds by nothing.
        if (f.actionKind == 2 || f.actionKind == 3)
            GizmoFile_WriteFloat(f.actionRadius);
        else if (f.actionKind == 4 || f.actionKind == 5)
            WriteFloats(f.actionBox, 3);
    }
}

const char* EntryName(GizmoHead* entry)
{
    const FlockRecord* f = RecordOf(entry);
    return f ? f->name : nullptr;
}
const float* EntryPosition(GizmoHead* entry)
{
    const FlockRecord* f = RecordOf(entry);
    return f ? f->home : nullptr;
}
int32_t OutputCount(GizmoHead*) { return 2; }
const char* OutputName(GizmoHead*, int32_t index)
{
    return index == 0 ? "Triggered" : index == 1 ? "Finished" : nullptr;
}
// An inactive flock answers only a query for the stored value.
uint32_t Output(GizmoHead* entry, int32_t index, int32_t stored)
{
    const FlockRecord* f = RecordOf(entry);
    if (!f || index < 0 || index > 1 || (!(f->runtimeFlags & kFlockActive) && !stored))
        return 0;
    return (f->runtimeFlags & (index == 0 ? kFlockTriggered : kFlockFinished)) ? 1u : 0u;
}
// Switching off clears just the active bit and leaves the boids where they are. Switching on
// restarts an inactive flock from the beginning, while a repeated "on" leaves a running flock
// alone.
void SetActive(GizmoHead* entry, int32_t on, int32_t)
{
    FlockRecord* f = RecordOf(entry);
    if (!f)
        return;
    if (!on)
        f->runtimeFlags &= ~kFlockActive;
    else if (!(f->runtimeFlags & kFlockActive))
        Flock_Restart(f);
}

void Update(WorldInfo*, uintptr_t value, float frameTime) { Flock_UpdateAll(DataOf(value), frameTime); }
void Draw(WorldInfo*, uintptr_t value, float frameTime) { Flock_DrawAll(DataOf(value), frameTime); }

// Progress: one item of four masks.
GizmoProgress* CreateProgress(WorldInfo*, uintptr_t)
{
    // The new object passes to the caller.
    auto* progress = new GizmoProgress(1);
    if (progress->items && progress->items[0])
        progress->items[0]->AllocInts(4);
    return progress;
}
bool Masks(GizmoProgress* progress)
{
    return progress && progress->count >= 1 && progress->items && progress->items[0];
}
void ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!Masks(progress))
        return;
    uint32_t masks[4];
    Flock_ResetProgress(masks);
    // The cast keeps the bit pattern, and LoadProgress casts back: a mask with its top bit set is
    // stored as a negative number and returns unchanged.
    for (int32_t m = 0; m < 4; ++m)
        progress->items[0]->SetInt(m, int32_t(masks[m]));
}
void SaveProgress(WorldInfo*, uintptr_t value, GizmoProgress* progress)
{
    if (!Masks(progress))
        return;
    uint32_t masks[4];
    Flock_SaveProgress(DataOf(value), masks);
    for (int32_t m = 0; m < 4; ++m)
        progress->items[0]->SetInt(m, int32_t(masks[m]));
}
// Every flock starts again, then takes its saved runtime bits.
void LoadProgress(WorldInfo*, uintptr_t value, GizmoProgress* progress)
{
    FlockLevelData* data = DataOf(value);
    if (!data)
        return;
    uint32_t masks[4];
    // The reset values stand in when there is no usable progress item to read.
    Flock_ResetProgress(masks);
    if (Masks(progress))
        for (int32_t m = 0; m < 4; ++m)
            masks[m] = uint32_t(progress->items[0]->GetInt(m));
    // Restarting has to come before Flock_LoadProgress, because it rewrites runtimeFlags as a
    // whole and would wipe the loaded bits.
    for (uint16_t i = 0; i < data->flockCount; ++i)
        Flock_Restart(&data->flocks[i]);
    Flock_LoadProgress(data, masks);
}

} // namespace

void GizFlock_Register(uint32_t, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizFlock", "", nullptr);
    GizmoTypeHooks& h = descriptor->hooks;
    h.countEntries = CountEntries;
    h.populateEntries = PopulateEntries;
    h.createLevelValue = CreateLevelValue;
    h.loadSection = LoadSection;
    h.saveSection = SaveSection;
    h.getName = EntryName;
    h.getPosition = EntryPosition;
    h.getNumOutputs = OutputCount;
    h.getOutputName = OutputName;
    h.getOutput = Output;
    h.setActive = SetActive;
    h.update = Update;
    h.draw = Draw;
    h.resetProgress = ResetProgress;
    h.createProgress = CreateProgress;
    h.saveProgress = SaveProgress;
    h.loadProgress = LoadProgress;
    h.flags = 0;
}
