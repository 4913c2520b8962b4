/*
 * Creates, loads, saves, places and queries obstacle gizmos, which may drive an animation set and
 * carry trigger, stud and sound settings. The manager makes or clones obstacles and walks its
 * gizmo list for progress and sound preloading, while each obstacle reads and writes its own
 * fields through the GizmoFile stream. That stream carries no field tags, so reader and writer
 * must agree on order and width, and the section version decides which fields are present. Play
 * state comes from the animation set and feeds the outputs. Progress is stored by an obstacle's
 * place among the obstacles in the list, so saving and loading need the same list order.
 */
#include "game/gizmos/GizmoObstacle.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

GizmoObstacleHooks gGizmoObstacle = {};
// Stays -1 until GizObstacle_Register stores the type index it is given.
int32_t GizmoObstacle_TypeId = -1;

namespace {
// Each progress item has one entry per obstacle. Items 0 and 1 mirror the active and visible
// flags, and the trigger count item is the one that holds bytes instead of bits.
constexpr int32_t kProgressItems = 13;
constexpr int32_t kTriggerCountItem = 11;
constexpr uint8_t kObjectRefFormat = 3;

// (item, state flag) of the bit items that mirror one stateFlags bit.
constexpr struct {
    // Saving and loading both walk this table, so a new pair is handled in both directions. Its
    // item must stay below kProgressItems and must not collide with the items addressed directly
    // (0, 1, 9 to 12).
    int32_t item;
    uint8_t bit;
} kStateItems[] = {{2, 0x02}, {3, 0x04}, {4, 0x08}, {5, 0x10}, {6, 0x80}, {7, 0x20}, {8, 0x40}};

// Used for new obstacles, for sections before version 11 that store no spread, and again for
// versions up to 20, whose stored spread is discarded.
float DefaultStudSpread(WorldInfo* level)
{
    return GizmoObstacle_WideStudSpread(level) ? 12.0f : 1.75f;
}

// Gives -1, the "no sound" value, for an empty name or when no sound system exists. PreloadSounds
// skips that value.
int16_t FindSample(const char* name)
{
    if (!name[0] || !gSoundSystem)
        return -1;
    return static_cast<int16_t>(Sfx_FindSampleIndex(gSoundSystem, name));
}

// A fixed-size field cut to its length, always terminated.
void ReadCut(char* destination, int32_t size)
{
    // The whole string goes through a larger buffer first, so the stream moves past the full field
    // even when the destination keeps only part of it.
    char read[32];
    GizmoFile_ReadString(read);
    RyStrNCpy(destination, read, size);
}

// Replaces the object list from the stream. The list has its own format byte, separate from the
// section version: the format decides whether refFlags is present, the version whether recordFlags
// is.
void ReadObjects(WorldInfo* level, GizmoObstacle* g, int32_t version)
{
    g->objects.clear();
    const int32_t format = GizmoFile_ReadU8();
    const int32_t count = GizmoFile_ReadU8();
    // The overrun test ends the loop early when the data is shorter than the count claims. The
    // second test below drops a record that was only partly read.
    for (int32_t i = 0; i < count && !GizmoFile_Overrun(); ++i) {
        ObstacleObjectRef ref;
        GizmoFile_ReadString(ref.name);
        ref.startTime = GizmoFile_ReadFloat();
        ref.endTime = GizmoFile_ReadFloat();
        if (format >= 2)
            ref.refFlags = GizmoFile_ReadU16();
        // Before version 8 the record flags are not stored and come from bit 0 of refFlags:
        // refFlags 5 gives 1, refFlags 4 gives 0.
        ref.recordFlags = version >= 8 ? GizmoFile_ReadS16() : static_cast<int16_t>(ref.refFlags & 1);
        if (GizmoFile_Overrun())
            break;
        g->objects.push_back(ref);
        // The set plays the objects the file names.
        if (g->animSetPtr)
            GizmoObstacle_AddObject(level, g, g->objects.back());
    }
}

// Mirrors the ReadObjects layout for format 2 and up and section version 8 and up, so both flag
// fields are written for each object.
void WriteObjects(const GizmoObstacle* g)
{
    // The count is stored in one byte, so a list of 300 objects is saved as its first 255. Without
    // the cap the cast would wrap 300 to 44 while 300 records followed.
    const size_t count = g->objects.size() < 255 ? g->objects.size() : 255;
    GizmoFile_WriteU8(kObjectRefFormat);
    GizmoFile_WriteU8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const ObstacleObjectRef& ref = g->objects[i];
        GizmoFile_WriteString(ref.name);
        GizmoFile_WriteFloat(ref.startTime);
        GizmoFile_WriteFloat(ref.endTime);
        GizmoFile_WriteU16(ref.refFlags);
        GizmoFile_WriteS16(ref.recordFlags);
    }
}

// An empty name leaves any existing reference alone. The waiting flag is raised only once a
// reference exists, so the flag implies a non-null blowUpRef.
void SetBlowUp(GizmoObstacle* g, const char* name)
{
    if (!name[0])
        return;
    if (!g->blowUpRef)
        g->blowUpRef = new (std::nothrow) ObstacleBlowUpRef();
    if (!g->blowUpRef)
        return;
    // A pointer resolved for the previous name must not survive the change of name.
    g->blowUpRef->gizmo = nullptr;
    RyStrNCpy(g->blowUpRef->name, name, sizeof g->blowUpRef->name);
    g->runtimeFlags |= kObstacleWaitsBlowUp;
}

template <typename F>
void ForEachObstacle(GizmoManager* manager, F&& f)
{
    // The index counts obstacles only; gizmos of another type are passed over without using up a
    // number. Progress entries rely on this, so adding, removing or reordering obstacles between a
    // save and a load shifts whose state is restored.
    int32_t i = 0;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* o = dynamic_cast<GizmoObstacle*>(g))
            f(o, i++);
}

// Callers index items 0 to 12 without further checks once this returns true. A larger progress
// object is accepted, and a null entry among the first thirteen is not.
bool HasItems(GizmoProgress* progress)
{
    if (!progress || progress->count < kProgressItems)
        return false;
    for (int32_t i = 0; i < kProgressItems; ++i)
        if (!progress->items[i])
            return false;
    return true;
}

GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoObstacleManager(); }
} // namespace

// The obstacle owns blowUpRef, so two obstacles must never hold the same pointer; CloneGizmo makes
// a separate copy for this reason.
GizmoObstacle::~GizmoObstacle()
{
    delete blowUpRef;
    blowUpRef = nullptr;
    if (animSetPtr)
        GameAnimSet_Destroy(animSetPtr);
    animSetPtr = nullptr;
}

// Gives -1 without an animation set, which keeps "no set" distinct from state 0, the start.
int32_t GizmoObstacle::PlayState() const
{
    return animSetPtr ? animSetPtr->state : -1;
}

// The tests run in order of priority: an inactive or hidden obstacle reads 0 unless ignoreOff is
// set, then the all-true flag wins, and only then is the index looked at.
uint32_t GizmoObstacle::GetOutput(int32_t index, int32_t ignoreOff)
{
    if ((flags & (kGizmoActive | kGizmoVisible)) != (kGizmoActive | kGizmoVisible) && !ignoreOff)
        return 0;
    if (obstacleFlags & kObstacleAllOutputsTrue)
        return 1;
    if (index < 0 || index > 7)
        return 0;
    const int32_t state = PlayState();
    switch (index) {
    case 0:
        if (state < 0)
            return 0;
        // Kind 13 finishes by count instead of by animation: with targetCount 3 it reads 0 at
        // currentCount 2 and 1 at 3. It still needs an animation set, because a negative state has
        // already returned 0.
        return kind == 13 ? currentCount >= targetCount : state == 2;
    case 1:
        return state >= 0 && state != 0;
    case 2:
        return (runtimeFlags & 0x80) != 0;
    case 3:
        return state == 0;
    case 4:
        return state == 1;
    case 5:
        if (stateFlags & 0x80)
            return 1;
        [[fallthrough]];
    case 6:
        // The active-frame window needs the set's first object time; without one it reads as output 7.
        [[fallthrough]];
    default:
        return (runtimeFlags & 0x10000) != 0;
    }
}

const char* GizmoObstacle::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"AtEnd",          "NotAtStart", "Proximity",          "AtStart",
                                         "PlayingForward", "Destroyed",  "WithinActiveFrames", "Been Whipped"};
    return index >= 0 && index < 8 ? kNames[index] : nullptr;
}

// This decides whether property 0 exists; GetProperty, SetProperty and Step all ask it first.
// Property 0 is studValue for kind 8, kindSeconds for kind 12 and targetCount for kind 13, so once
// kinds 8 and 12 are handled only 13 can remain.
int32_t GizmoObstacle::GetNumProperties()
{
    if (kind == 8)
        return subKind == 3 || subKind == 4 ? 0 : 1;
    return kind == 12 || kind == 13 ? 1 : 0;
}

float GizmoObstacle::GetProperty(int32_t index)
{
    if (index != 0 || !GetNumProperties())
        return 0.0f;
    if (kind == 8)
        return static_cast<float>(studValue);
    return kind == 12 ? kindSeconds : static_cast<float>(targetCount);
}

void GizmoObstacle::SetProperty(int32_t index, float value)
{
    if (index != 0 || !GetNumProperties())
        return;
    // The range is checked before the cast because converting an out-of-range float to an integer
    // is undefined. The upper limit is the largest float below 2^32. Negative values and NaN both
    // fail the first comparison and give 0.
    if (kind == 8)
        studValue = value > 0.0f ? (value < 4294967040.0f ? static_cast<uint32_t>(value) : 4294967040u) : 0;
    else if (kind == 12)
        kindSeconds = value;
    else
        targetCount = static_cast<uint8_t>(value > 0.0f ? (value < 255.0f ? value : 255.0f) : 0.0f);
}

// Picks a step that changes the second leading digit once values reach 10000; smaller values move
// by 100.
uint32_t GizmoObstacle_StudStep(uint32_t value)
{
    if (value < 10000)
        return 100;
    uint32_t step = 1;
    // For 25000, v runs 25000, 2500, 250, 25 while step grows to 1000, so the next value up is
    // 26000. For 340000 the step is 10000.
    for (uint32_t v = value; v >= 100; v /= 10)
        step *= 10;
    return step;
}

// Returns true only when the value changed. When both directions are set, up wins and down is
// ignored, even if up is already at its limit.
bool GizmoObstacle::Step(int32_t index, bool up, bool down)
{
    if (index != 0 || !GetNumProperties())
        return false;
    if (kind == 8) {
        const uint32_t step = GizmoObstacle_StudStep(studValue);
        // The limit is tested before adding, so the result may pass it: 999999 has a step of 10000
        // and becomes 1009999.
        if (up && studValue <= 999999) {
            studValue += step;
            return true;
        }
        if (!up && down && studValue > 1) {
            // Never below 0.
            studValue = studValue > step ? studValue - step : 0;
            return true;
        }
        return false;
    }
    if (kind == 12) {
        if (up && kindSeconds < 60.0f) {
            kindSeconds += 1.0f;
            return true;
        }
        if (!up && down && kindSeconds > 0.0f) {
            kindSeconds -= 1.0f;
            return true;
        }
        return false;
    }
    // Stepping keeps the count within 1 to 10, while SetProperty accepts anything from 0 to 255.
    if (up && targetCount <= 9) {
        ++targetCount;
        return true;
    }
    if (!up && down && targetCount > 1) {
        --targetCount;
        return true;
    }
    return false;
}

bool GizmoObstacle::StepProperty(int32_t index, float dir) { return Step(index, dir > 0.0f, dir < 0.0f); }

// Reads one record in stream order. A field missing from an old version keeps its current value
// unless a fallback is given here, and each version test must match the layout exactly, since one
// wrong width misplaces everything after it.
bool GizmoObstacle::LoadData(WorldInfo* level, int32_t v)
{
    if (v <= 22) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    if (v >= 2)
        GizmoFile_ReadVec3(triggerPoint);
    else
        std::memcpy(triggerPoint, position, sizeof triggerPoint);
    holdTime = GizmoFile_ReadFloat();
    triggerRadius = GizmoFile_ReadFloat();
    if (v >= 3) {
        GizmoFile_ReadVec3(boxHalfSize);
        boxAngle = static_cast<uint16_t>(GizmoFile_ReadS16());
    }
    obstacleFlags = static_cast<uint32_t>(GizmoFile_ReadS32());
    if (v >= 12)
        gameFlags = static_cast<uint32_t>(GizmoFile_ReadS32());
    // These values are read and dropped only to keep the stream aligned; the same holds for the
    // version 9 short and the skipped block further down.
    if (v == 6) {
        GizmoFile_ReadS16();
        GizmoFile_ReadS8();
    }
    mode = static_cast<uint8_t>(GizmoFile_ReadS8());
    kind = static_cast<uint8_t>(GizmoFile_ReadS8());
    if (v >= 15) {
        requiredWeight = GizmoFile_ReadFloat();
        pushFrame = GizmoFile_ReadFloat();
    }
    if (v >= 17)
        shakeAmount = GizmoFile_ReadFloat();
    if (v >= 18)
        extraScale = GizmoFile_ReadFloat();
    if (v >= 28)
        cameraInterest = GizmoFile_ReadFloat();
    if (v >= 7)
        playerFilter = GizmoFile_ReadS8();
    ReadObjects(level, this, v);
    if (v >= 4)
        forwardSpeed = GizmoFile_ReadFloat();
    // Before version 5 there is one speed, used in both directions.
    returnSpeed = v >= 5 ? GizmoFile_ReadFloat() : forwardSpeed;
    if (v >= 8)
        mirrorHeight = GizmoFile_ReadFloat();
    if (v == 9)
        GizmoFile_ReadS16();
    if (v >= 10) {
        const int32_t length = GizmoFile_ReadS8();
        if (length > 0)
            GizmoFile_Skip(length);
    }
    if (v >= 9) {
        // The stud value widened from 16 to 32 bits in version 34; LoadExtraData switches width at
        // the same version.
        studValue = v >= 34 ? static_cast<uint32_t>(GizmoFile_ReadS32()) : GizmoFile_ReadU16();
        studPitch = static_cast<uint16_t>(GizmoFile_ReadS16());
        studYaw = static_cast<uint16_t>(GizmoFile_ReadS16());
        GizmoFile_ReadVec3(studOffset);
    }
    studSpread = v >= 11 ? GizmoFile_ReadFloat() : DefaultStudSpread(level);
    if (v >= 35)
        studFrame = GizmoFile_ReadS16();
    if (v >= 13) {
        GizmoFile_ReadString(startSoundName);
        startSound = FindSample(startSoundName);
    }
    if (v >= 14) {
        GizmoFile_ReadString(endSoundName);
        endSound = FindSample(endSoundName);
    }
    // Sections up to version 12 need nothing more: the game converts no older records.
    if (v >= 16) {
        ReadCut(triggerCharacterName, sizeof triggerCharacterName);
        // The waiting flag is not stored in the record but rebuilt from the name being non-empty,
        // as it is for the special and the blow-up object.
        if (triggerCharacterName[0])
            runtimeFlags |= kObstacleWaitsCharacter;
    }
    if (v >= 34) {
        activeFrameStart = static_cast<uint16_t>(GizmoFile_ReadS16());
        activeFrameEnd = static_cast<uint16_t>(GizmoFile_ReadS16());
    } else if (v >= 19) {
        // Versions 19 to 33 store each frame in 32 bits and only the low 16 are kept: 70000 would
        // load as 4464.
        activeFrameStart = static_cast<uint16_t>(GizmoFile_ReadS32());
        activeFrameEnd = static_cast<uint16_t>(GizmoFile_ReadS32());
    }
    if (v >= 24) {
        ReadCut(triggerSpecialName, sizeof triggerSpecialName);
        if (triggerSpecialName[0])
            runtimeFlags |= kObstacleWaitsSpecial;
    }
    if (v >= 25)
        maxTriggers = static_cast<uint8_t>(GizmoFile_ReadS8());
    if (v >= 27)
        subKind = static_cast<uint8_t>(GizmoFile_ReadS8());
    if (v >= 29)
        fillKind = static_cast<uint8_t>(GizmoFile_ReadS8());
    if (v >= 26) {
        char blowUp[32];
        GizmoFile_ReadString(blowUp);
        SetBlowUp(this, blowUp);
    }
    // Has to come after the reads, because it overrides what they stored. A version 13 to 20
    // section may name sounds that were looked up above, yet both indices end as -1.
    if (v <= 20) {
        forwardSpeed = returnSpeed = direction = 1.0f;
        playerFilter = -1;
        cameraInterest = 0.0f;
        if (blowUpRef)
            *blowUpRef = ObstacleBlowUpRef{};
        runtimeFlags &= ~kObstacleWaitsBlowUp;
        extraScale = 1.0f;
        studSpread = DefaultStudSpread(level);
        startSound = endSound = -1;
    }
    return v >= 22;
}

// Writes the layout LoadData reads for version 35, so a field added here needs a matching,
// version-tested read at the same place. Name and position are left out because LoadData expects
// them only up to version 22.
bool GizmoObstacle::SaveData(WorldInfo*)
{
    // Box kinds get the radius of the sphere that encloses the box: half sizes 3, 4 and 12 give
    // 13. This changes the live obstacle as well as the file.
    if (BoxKind())
        triggerRadius = std::sqrt(boxHalfSize[0] * boxHalfSize[0] + boxHalfSize[1] * boxHalfSize[1] +
                                  boxHalfSize[2] * boxHalfSize[2]);
    GizmoFile_WriteVec3(triggerPoint);
    GizmoFile_WriteFloat(holdTime);
    GizmoFile_WriteFloat(triggerRadius);
    GizmoFile_WriteVec3(boxHalfSize);
    GizmoFile_WriteS16(static_cast<int16_t>(boxAngle));
    GizmoFile_WriteS32(static_cast<int32_t>(obstacleFlags));
    GizmoFile_WriteS32(static_cast<int32_t>(gameFlags));
    GizmoFile_WriteS8(static_cast<int8_t>(mode));
    GizmoFile_WriteS8(static_cast<int8_t>(kind));
    GizmoFile_WriteFloat(requiredWeight);
    GizmoFile_WriteFloat(pushFrame);
    GizmoFile_WriteFloat(shakeAmount);
    GizmoFile_WriteFloat(extraScale);
    GizmoFile_WriteFloat(cameraInterest);
    GizmoFile_WriteS8(playerFilter);
    WriteObjects(this);
    GizmoFile_WriteFloat(forwardSpeed);
    GizmoFile_WriteFloat(returnSpeed);
    GizmoFile_WriteFloat(mirrorHeight);
    // A zero length for the block LoadData skips from version 10 on, so no bytes follow it.
    GizmoFile_WriteS8(0);
    GizmoFile_WriteS32(static_cast<int32_t>(studValue));
    GizmoFile_WriteS16(static_cast<int16_t>(studPitch));
    GizmoFile_WriteS16(static_cast<int16_t>(studYaw));
    GizmoFile_WriteVec3(studOffset);
    GizmoFile_WriteFloat(studSpread);
    GizmoFile_WriteS16(studFrame);
    GizmoFile_WriteString(startSound >= 0 ? startSoundName : "");
    GizmoFile_WriteString(endSound >= 0 ? endSoundName : "");
    GizmoFile_WriteString(triggerCharacterName);
    GizmoFile_WriteS16(static_cast<int16_t>(activeFrameStart));
    GizmoFile_WriteS16(static_cast<int16_t>(activeFrameEnd));
    GizmoFile_WriteString(triggerSpecialName);
    GizmoFile_WriteS8(static_cast<int8_t>(maxTriggers));
    GizmoFile_WriteS8(static_cast<int8_t>(subKind));
    GizmoFile_WriteS8(static_cast<int8_t>(fillKind));
    GizmoFile_WriteString(blowUpRef ? blowUpRef->name : "");
    return true;
}

// The kind byte comes first because it tells LoadExtraData which payload follows. Kinds without a
// payload write that byte alone.
void GizmoObstacle::SaveExtraData(WorldInfo*)
{
    GizmoFile_WriteS8(static_cast<int8_t>(kind));
    switch (kind) {
    case 8:
        GizmoFile_WriteS32(static_cast<int32_t>(studValue));
        break;
    case 10: {
        for (int8_t b : kind10Bytes)
            GizmoFile_WriteS8(b);
        const char* item = itemTypeId >= 0 ? GizmoObstacle_ItemTypeName(itemTypeId) : nullptr;
        GizmoFile_WriteString(item ? item : "");
        break;
    }
    case 12:
        GizmoFile_WriteFloat(kindSeconds);
        break;
    case 13:
        GizmoFile_WriteS8(static_cast<int8_t>(targetCount));
        break;
    default:
        break;
    }
}

void GizmoObstacle::LoadExtraData(WorldInfo*, int32_t v)
{
    if (v < 30) {
        if (v >= 27) {
            // Versions 27 to 29 hold this value for every kind, so it must be consumed even when
            // the obstacle is not kind 8 and the value is dropped.
            const uint32_t value = GizmoFile_ReadU16();
            if (kind == 8)
                studValue = value;
        }
        return;
    }
    // The stored kind decides the layout, not the gizmo's own.
    switch (GizmoFile_ReadU8()) {
    case 10: {
        kind10Bytes[0] = GizmoFile_ReadS8();
        kind10Bytes[1] = GizmoFile_ReadS8();
        // Version 30 stored two of these bytes; later versions store three.
        if (v != 30)
            kind10Bytes[2] = GizmoFile_ReadS8();
        char item[32];
        if (GizmoFile_ReadString(item))
            itemTypeId = static_cast<int16_t>(GizmoObstacle_ItemTypeByName(item));
        break;
    }
    case 8:
        studValue = v < 34 ? GizmoFile_ReadU16() : static_cast<uint32_t>(GizmoFile_ReadS32());
        break;
    case 12:
        if (v >= 32)
            kindSeconds = GizmoFile_ReadFloat();
        break;
    case 13:
        if (v >= 33)
            targetCount = static_cast<uint8_t>(GizmoFile_ReadS8());
        break;
    default:
        break;
    }
}

GizmoBase* GizmoObstacleManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* g = new (std::nothrow) GizmoObstacle();
    if (!g)
        return nullptr;
    g->studSpread = DefaultStudSpread(level);
    // The set is the level's; without an animation system the obstacle keeps none.
    g->animSetPtr = GameAnimSet_Create(level, 0);
    return g;
}

// Builds a fresh obstacle at the new placement, then copies the template's settings over it.
// Returns null without a level, or when the template is not an obstacle.
GizmoBase* GizmoObstacleManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                            uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoObstacle*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    auto* g = dynamic_cast<GizmoObstacle*>(CreateGizmo(this, level, position, angleY, 0));
    if (!g)
        return nullptr;
    // This also copies the blowUpRef pointer, so for a moment both obstacles point at one object.
    // It must be replaced before anything can destroy either of them.
    static_cast<ObstacleFields&>(*g) = static_cast<const ObstacleFields&>(*from);
    // The clone owns its own reference to the destroyable object.
    g->blowUpRef = nullptr;
    if (from->blowUpRef) {
        g->blowUpRef = new (std::nothrow) ObstacleBlowUpRef(*from->blowUpRef);
        // If the copy cannot be allocated, the flag copied from the template is cleared too, so
        // the clone does not wait on a reference it lacks.
        if (!g->blowUpRef)
            g->runtimeFlags &= ~kObstacleWaitsBlowUp;
    }
    if (from->animSetPtr && g->animSetPtr)
        GameAnimSet_CreateFromScene(from->animSetPtr, g->animSetPtr, nullptr, 0);
    return g;
}

bool GizmoObstacleManager::Load(WorldInfo* level, int32_t fileVersion)
{
    // The type's compact header: s8 version, s16 count.
    const int32_t version = GizmoFile_ReadS8();
    const int32_t count = GizmoFile_ReadS16();
    LoadSectionHeader(level);
    // An unknown version cannot be parsed, so the rest of the data is skipped and the load still
    // reports success, with no obstacle records read.
    if (version < 0 || version > kObstacleSectionVersion) {
        GizmoFile_Skip(GizmoFile_ReadLeft());
        return true;
    }
    LoadRecords(this, level, fileVersion, version, count);
    return true;
}

GizmoProgress* GizmoObstacleManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachObstacle(this, [&](GizmoObstacle*, int32_t) { ++n; });
    if (!n)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(kProgressItems);
    // Creating the progress object can succeed while some of its items are missing; such a partial
    // result is deleted and reported as null.
    if (!HasItems(progress)) {
        delete progress;
        return nullptr;
    }
    for (int32_t i = 0; i < kProgressItems; ++i) {
        if (i == kTriggerCountItem)
            progress->items[i]->AllocBytes(n);
        else
            progress->items[i]->AllocBits(n);
    }
    return progress;
}

void GizmoObstacle_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!HasItems(progress))
        return;
    for (int32_t i = 0; i < kProgressItems; ++i) {
        if (i == kTriggerCountItem)
            progress->items[i]->Fill(0);
        else
            progress->items[i]->SetAll(i < 2);
    }
}

void GizmoObstacleManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!HasItems(progress))
        return;
    // Resets every entry first, so entries past the current number of obstacles hold defaults
    // instead of leftovers from an earlier save.
    GizmoObstacle_SetProgressDefaults(level, progress);
    GizmoProgressItem** items = progress->items;
    ForEachObstacle(this, [&](GizmoObstacle* o, int32_t i) {
        items[0]->SetBit(i, (o->flags & kGizmoActive) != 0);
        items[1]->SetBit(i, (o->flags & kGizmoVisible) != 0);
        for (const auto& s : kStateItems)
            items[s.item]->SetBit(i, (o->stateFlags & s.bit) != 0);
        items[9]->SetBit(i, (o->obstacleFlags & 0x200000) && o->blinkTimer > 0.0f);
        items[10]->SetBit(i, (o->runtimeFlags & 0x10000) != 0);
        items[kTriggerCountItem]->SetByte(i, o->triggerCount);
        items[12]->SetBit(i, (o->runtimeFlags & 0x4) != 0);
    });
}

void GizmoObstacleManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    cameraObstacle = nullptr;
    GizmoObstacle_ClearPresences();
    const bool have = HasItems(progress);
    ForEachObstacle(this, [&](GizmoObstacle* o, int32_t i) {
        // The reset runs even without usable progress, which leaves the obstacle in its starting
        // state. It must come before the restore, or it would undo the restored flags.
        o->Reset(level);
        if (!have)
            return;
        GizmoProgressItem** items = progress->items;
        o->SetFlag(kGizmoActive, items[0]->GetBit(i));
        o->SetFlag(kGizmoVisible, items[1]->GetBit(i));
        for (const auto& s : kStateItems)
            o->stateFlags = items[s.item]->GetBit(i) ? (o->stateFlags | s.bit) : (o->stateFlags & ~s.bit);
        // Each bit is set or cleared explicitly, so a stored 0 also removes a flag that Reset may
        // have left on. This bit is the one behind output 7.
        o->runtimeFlags = items[10]->GetBit(i) ? (o->runtimeFlags | 0x10000) : (o->runtimeFlags & ~0x10000u);
        o->triggerCount = items[kTriggerCountItem]->GetByte(i);
        o->runtimeFlags = items[12]->GetBit(i) ? (o->runtimeFlags | 0x4) : (o->runtimeFlags & ~0x4u);
    });
}

void GizObstacle_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizObstacle", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoObstacle_SetProgressDefaults;
    descriptor->hooks.flags = 0x43C0;
    GizmoObstacle_TypeId = static_cast<int32_t>(typeIndex);
}

void GizmoObstacleManager::PreloadSounds(WorldInfo*, int32_t, int32_t, int32_t)
{
    ForEachObstacle(this, [](GizmoObstacle* o, int32_t) {
        for (int16_t sound : {o->startSound, o->endSound})
            if (sound != -1)
                GizmoObstacle_AddSound(sound);
        // These two kinds also need the turn sounds; the id range includes both ends.
        if (o->kind == 11 || o->kind == 12)
            for (int32_t id = kObstacleTurnSoundFirst; id <= kObstacleTurnSoundLast; ++id)
                GizmoObstacle_AddGameSound(id);
    });
}

// Derives the placement of the animation set and trigger from the root template instead of from
// this obstacle's current values, so repeated calls do not build up an offset.
void GizmoObstacle::OnPlacementChanged()
{
    auto* root = dynamic_cast<GizmoObstacle*>(GetRootTemplate(this));
    if (!root)
        return;
    float origin[3];
    // The pivot is the average position of the root's objects, falling back to the root's own
    // position when no average can be formed.
    if (!GizmoObstacle_AveragePosition(root->animSetPtr, origin))
        std::memcpy(origin, root->position, sizeof origin);
    // An obstacle linked to an object takes its full matrix from that link; otherwise its own
    // position and angles are used.
    const bool linked = objectLink && (objectLink->linkFlags & kObjectLinkInUse) && objectLink->kind == 1;
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (linked) {
        GetObjectMatrix(this, m, nullptr, false);
        if (animSetPtr)
            GameAnimSet_PlaceFromTemplates(animSetPtr, origin, m);
    } else if (animSetPtr) {
        GameAnimSet_PlaceAt(animSetPtr, origin, nullptr, position, angleX, angleY, AngleZ());
    }
    // The root's own trigger point is the source: an obstacle that is its own root keeps its point.
    if (root == this)
        return;
    const float offset[3] = {root->triggerPoint[0] - origin[0], root->triggerPoint[1] - origin[1],
                             root->triggerPoint[2] - origin[2]};
    if (linked) {
        RyVecMtxMul(triggerPoint, offset, m);
    } else {
        // With origin (10,0,0), root trigger (12,0,0), angleY 0 and position (50,0,5), the offset
        // is (2,0,0) and the trigger lands at (52,0,5).
        RyVecRotateY(triggerPoint, offset, angleY);
        for (int32_t i = 0; i < 3; ++i)
            triggerPoint[i] += position[i];
    }
    // The sum wraps within 16 bits: 0xC000 plus 0x8000 gives 0x4000.
    boxAngle = static_cast<uint16_t>(root->boxAngle + angleY);
}

// Moves the set's objects as one group so that their average position lands on the matrix
// translation, elements 12 to 14. The rest of the matrix is not read, so each object keeps its
// rotation and its distance to the others.
void GizmoObstacle::SetWorldMatrix(const float* matrix)
{
    if (!matrix || !animSetPtr)
        return;
    const int32_t n = GizmoObstacle_ObjectCount(animSetPtr);
    float sum[3] = {};
    int32_t placed = 0;
    float m[16];
    for (int32_t i = 0; i < n; ++i)
        if (GizmoObstacle_ObjectMatrix(animSetPtr, i, m)) {
            for (int32_t k = 0; k < 3; ++k)
                sum[k] += m[12 + k];
            ++placed;
        }
    // With no object matrix available there is no average, and the division below would be by
    // zero.
    if (placed == 0)
        return;
    float shift[3];
    // Objects at x 2 and 6 average 4; a target x of 10 gives a shift of 6 and moves them to 8 and
    // 12.
    for (int32_t k = 0; k < 3; ++k)
        shift[k] = matrix[12 + k] - sum[k] / static_cast<float>(placed);
    // A second pass is needed because the shift is known only after all positions have been
    // summed.
    for (int32_t i = 0; i < n; ++i)
        if (GizmoObstacle_ObjectMatrix(animSetPtr, i, m)) {
            for (int32_t k = 0; k < 3; ++k)
                m[12 + k] += shift[k];
            GizmoObstacle_SetObjectMatrix(animSetPtr, i, m);
        }
}

void GizmoObstacle::MoveTo(const float* to)
{
    if (!to)
        return;
    // Identity apart from the translation, which is the only part SetWorldMatrix uses.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, to[0], to[1], to[2], 1};
    SetWorldMatrix(m);
}
