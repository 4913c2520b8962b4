/*
 * Reads and writes the binary gizmo file: a version number, length-framed sections for each gizmo
 * type, then a list of instances that refer to template gizmos. Loading passes each section to its
 * type's manager or hook inside a byte window, so a type that reads too little or too much cannot
 * shift the sections after it. Primitive reads share that window, a sticky overrun flag and the
 * first refusal reason; after an overrun they yield zeros until the window closes. Saving runs the
 * same write code twice wherever a size must precede the data, first counting bytes and then
 * writing them. The shared state is global, so one load or save runs at a time.
 */
#include "game/gizmos/GizmoFile.h"

#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelSets.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/ryfilevalues.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// While this is set, Put adds to gGizmoFileSize and leaves the data file untouched. SizeOf
// switches it on and off around a counting pass.
bool gGizmoFileSizing = false;
int32_t gGizmoFileSize = 0;

namespace {
// Bytes the current window still allows (-1: the whole file).
int64_t gWindow = -1;
// Sticky within one window: once a read asks for more than is left, later reads fail too until
// EndWindow restores the outer value.
bool gOverrun = false;
// The first reason a section refused the file being read (null: none).
const char* gRefused = nullptr;

// Each write helper ends here, which is what lets the same save code serve both the counting pass
// and the real one.
void Put(const void* data, int32_t n)
{
    if (gGizmoFileSizing)
        gGizmoFileSize += n;
    else
        BufferedDataFile_Write(data, n);
}

template <typename T>
void PutValue(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // the host is little-endian, as the file is
    Put(bytes, sizeof(T));
}

// A failed read gives zero, because ReadBytes clears the buffer. Callers can therefore read
// several fields in a row and check GizmoFile_Overrun once, before acting on them.
template <typename T>
T GetValue()
{
    uint8_t bytes[sizeof(T)] = {};
    GizmoFile_ReadBytes(bytes, sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace

void GizmoFile_WriteS8(int8_t value) { PutValue(value); }
void GizmoFile_WriteU8(uint8_t value) { PutValue(value); }
void GizmoFile_WriteS16(int16_t value) { PutValue(value); }
void GizmoFile_WriteU16(uint16_t value) { PutValue(value); }
void GizmoFile_WriteS32(int32_t value) { PutValue(value); }
void GizmoFile_WriteU32(uint32_t value) { PutValue(value); }
void GizmoFile_WriteFloat(float value) { PutValue(value); }
// A null vector is written as three zeros, so the field takes 12 bytes either way and the reader
// stays aligned.
void GizmoFile_WriteVec3(const float* value)
{
    for (int i = 0; i < 3; ++i)
        PutValue(value ? value[i] : 0.0f);
}
void GizmoFile_WriteBytes(const void* data, int32_t n)
{
    if (n > 0)
        Put(data, n);
}

// The length byte counts the terminator, and an empty string is a lone 0. "door" becomes 5, d, o,
// o, r, 0, six bytes in all; a 31-character text has length byte 32.
void GizmoFile_WriteString(const char* text)
{
    // Destinations hold 32 bytes: a field never carries more than 31 characters.
    const int32_t length = std::min<int32_t>(RyStrLen(text), 31);
    if (length == 0) {
        GizmoFile_WriteU8(0);
        return;
    }
    GizmoFile_WriteU8(static_cast<uint8_t>(length + 1));
    Put(text, length);
    GizmoFile_WriteU8(0);
}

// The smaller of the window and the file counts: with 40 bytes of window and 25 of file left, 25
// may be read.
int64_t GizmoFile_ReadLeft()
{
    const int64_t file = BufferedDataFile_BytesLeft();
    return gWindow < 0 ? file : std::min(gWindow, file);
}

bool GizmoFile_Overrun() { return gOverrun; }

// Negative requests count as zero, and requests past the end of the window are cut to what is
// left. A skip of 600 bytes goes through the scratch buffer as 256, 256 and 88.
void GizmoFile_Skip(int64_t n)
{
    uint8_t scratch[256];
    n = std::max<int64_t>(0, std::min(n, GizmoFile_ReadLeft()));
    while (n > 0) {
        const int32_t step = static_cast<int32_t>(std::min<int64_t>(n, sizeof scratch));
        const int32_t got = BufferedDataFile_Read(scratch, step);
        if (gWindow >= 0)
            gWindow -= step;
        // Without this exit a read that returns nothing could keep the loop turning.
        if (got <= 0)
            break;
        n -= step;
    }
}

// Reads all n bytes or none. A request for zero bytes succeeds, even after an overrun; a negative
// one returns false and leaves the overrun flag alone.
bool GizmoFile_ReadBytes(void* out, int32_t n)
{
    if (n <= 0)
        return n == 0;
    if (gOverrun || n > GizmoFile_ReadLeft()) {
        std::memset(out, 0, static_cast<size_t>(n));
        // Using up the rest of the window keeps a later, smaller read from picking up bytes in the
        // middle of a field that did not fit.
        GizmoFile_Skip(GizmoFile_ReadLeft());
        gOverrun = true;
        return false;
    }
    BufferedDataFile_Read(out, n);
    if (gWindow >= 0)
        gWindow -= n;
    return true;
}

uint8_t GizmoFile_ReadU8() { return GetValue<uint8_t>(); }
int8_t GizmoFile_ReadS8() { return GetValue<int8_t>(); }
uint16_t GizmoFile_ReadU16() { return GetValue<uint16_t>(); }
int16_t GizmoFile_ReadS16() { return GetValue<int16_t>(); }
uint32_t GizmoFile_ReadU32() { return GetValue<uint32_t>(); }
int32_t GizmoFile_ReadS32() { return GetValue<int32_t>(); }
float GizmoFile_ReadFloat() { return GetValue<float>(); }
void GizmoFile_ReadVec3(float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = GetValue<float>();
}

// The destination must hold 32 bytes. False means an empty string or a failed length read, which
// the caller tells apart with GizmoFile_Overrun. If the text itself is cut short the result is
// still true, with an empty destination and the overrun flag set.
bool GizmoFile_ReadString(char* destination)
{
    destination[0] = 0;
    const int32_t length = GizmoFile_ReadU8();
    if (length == 0)
        return false;
    // The stored length includes the terminator, so a length of 32 keeps 31 characters and skips
    // the final 0. A longer field is truncated but consumed in full.
    const int32_t keep = std::min(length, 31);
    GizmoFile_ReadBytes(destination, keep);
    destination[keep] = 0;
    if (length > keep)
        GizmoFile_Skip(length - keep);
    return true;
}

// Limits reading to the next n bytes and returns the state that EndWindow must get back. Windows
// nest, so each Begin needs its End, innermost first.
GizmoFileWindow GizmoFile_BeginWindow(int64_t n)
{
    n = std::max<int64_t>(0, std::min(n, GizmoFile_ReadLeft()));
    // The outer window is charged for the inner one in advance: with 100 bytes left and n of 40,
    // 60 is saved and 40 becomes current. An unlimited outer window stays -1.
    GizmoFileWindow saved{gWindow < 0 ? -1 : gWindow - n, gOverrun};
    gWindow = n;
    gOverrun = false;
    return saved;
}

void GizmoFile_EndWindow(const GizmoFileWindow& saved)
{
    // Unread bytes are skipped before the outer state returns, so the file position lands on the
    // window's end, which is where the saved count assumes it to be.
    GizmoFile_Skip(GizmoFile_ReadLeft());
    gWindow = saved.outer;
    // An overrun inside the window is forgotten here, so one short section does not fail the data
    // after it. A refusal outlives this through gRefused.
    gOverrun = saved.outerOverrun;
}

bool GizmoFile_ReadAnimSetHeader(uint8_t* version, uint8_t* count)
{
    *version = GizmoFile_ReadU8();
    *count = GizmoFile_ReadU8();
    // Checked before the version, as a failed read gives zeros that would pass for an empty set of
    // version 0.
    if (GizmoFile_Overrun())
        return false;
    if (*version > 3) {
        GizmoFile_Refuse("Animation set of an unknown version");
        return false;
    }
    return true;
}

bool GizmoFile_ReadAnimSetEntry(uint8_t version, GizmoAnimSetEntry* out)
{
    *out = GizmoAnimSetEntry{};
    out->length = GizmoFile_ReadS8();
    // The length counts the terminator, hence the +1. The name buffer needs one byte more still,
    // for the 0 stored after the bytes read.
    if (out->length < 0 || out->length > kAnimSetNameMax + 1) {
        GizmoFile_Refuse("Animation set object name too long or malformed");
        return false;
    }
    if (out->length > 0) {
        GizmoFile_ReadBytes(out->name, out->length);
        out->name[out->length] = 0;
    }
    out->start = GizmoFile_ReadFloat();
    out->end = GizmoFile_ReadFloat();
    // Versions 0 and 1 store no flags, so these keep their default. Version 2 stores them but bit
    // value 2 is dropped: 7 read from version 2 becomes 5, and from version 3 stays 7.
    if (version > 1) {
        out->flags = GizmoFile_ReadU32();
        if (version < 3)
            out->flags &= ~2u;
    }
    return !GizmoFile_Overrun();
}

// The flags are always written, so the set's header must carry version 3 for the reader to take
// them in full. Names are cut at kAnimSetNameMax characters, which keeps the length within what
// ReadAnimSetEntry accepts.
void GizmoFile_WriteAnimSetEntry(const char* name, float start, float end, uint32_t flags)
{
    const size_t len = name ? strnlen(name, kAnimSetNameMax) : 0;
    GizmoFile_WriteS8(static_cast<int8_t>(len ? len + 1 : 0));
    if (len) {
        GizmoFile_WriteBytes(name, static_cast<int32_t>(len));
        GizmoFile_WriteU8(0);
    }
    GizmoFile_WriteFloat(start);
    GizmoFile_WriteFloat(end);
    GizmoFile_WriteU32(flags);
}

// Returns the entries read whole before any failure; an entry cut short is not added. withExtra
// must match the value used when writing, since the file does not record it.
std::vector<GizmoObjectRef> GizmoFile_ReadObjectRef(bool withExtra)
{
    std::vector<GizmoObjectRef> objects;
    uint8_t version = 0, count = 0;
    if (!GizmoFile_ReadAnimSetHeader(&version, &count))
        return objects;
    for (int32_t i = 0; i < count; ++i) {
        GizmoAnimSetEntry e;
        if (!GizmoFile_ReadAnimSetEntry(version, &e))
            break;
        GizmoObjectRef o;
        RyStrNCpy(o.name, e.name, sizeof o.name);
        o.a = e.start;
        o.b = e.end;
        o.flags = static_cast<int32_t>(e.flags);
        // The extra value exists only for entries with a name. The writer uses the same test, and
        // both must change together or the following entries are misread.
        if (withExtra && o.name[0])
            o.extra = GizmoFile_ReadS16();
        if (GizmoFile_Overrun())
            break;
        objects.push_back(o);
    }
    return objects;
}

void GizmoFile_WriteObjectRef(const std::vector<GizmoObjectRef>& objects, bool withExtra)
{
    // The count is stored in one byte, so entries past the 255th are not written.
    const size_t n = objects.size() < 255 ? objects.size() : 255;
    GizmoFile_WriteU8(3);
    GizmoFile_WriteU8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const GizmoObjectRef& o = objects[i];
        const size_t len = strnlen(o.name, sizeof o.name - 1);
        std::string name(o.name, len);
        GizmoFile_WriteAnimSetEntry(name.c_str(), o.a, o.b, static_cast<uint32_t>(o.flags));
        if (withExtra && len)
            GizmoFile_WriteS16(o.extra);
    }
}

namespace {
// A piece goes in whole or not at all, and a piece that does not fit sets the overflow flag. With
// a size of 16 and 10 characters present, 5 more fit with their terminator, while 6 do not.
void AppendError(GizmoSys* gizmoSys, const char* piece)
{
    const uint32_t size = gGizmoTypes ? gGizmoTypes->errorTextSize : 0;
    if (!gizmoSys->errorText || !size) {
        gizmoSys->flags |= kGizmoSysErrorOverflow;
        return;
    }
    const size_t have = std::strlen(gizmoSys->errorText);
    const size_t add = std::strlen(piece);
    if (have + add < size)
        std::memcpy(gizmoSys->errorText + have, piece, add + 1);
    else
        gizmoSys->flags |= kGizmoSysErrorOverflow;
}

// Null second or third pieces are left out together with their tabs.
void AppendLine(GizmoSys* gizmoSys, const char* first, const char* second, const char* third)
{
    AppendError(gizmoSys, first);
    for (const char* piece : {second, third}) {
        if (!piece)
            continue;
        AppendError(gizmoSys, "\t\t");
        AppendError(gizmoSys, piece);
    }
    AppendError(gizmoSys, "\n");
}

GizmoSys* gLoadingSys = nullptr;

int32_t FindTypeExact(const char* name) { return name[0] ? GizmoTypes_FindByName(name) : -1; }

// Looks in the system being loaded first, where a match counts only if it is marked referenceable,
// then in the level's world, then in the builder sets. The order decides which gizmo wins when
// names repeat.
GizmoBase* FindTemplate(GizmoSys* gizmoSys, WorldInfo* level, int32_t type, const char* name)
{
    GizmoBase* found = Gizmo_AsBase(GizmoSys_FindGizmo(gizmoSys, type, name));
    if (found && (found->flags & kGizmoReferenceable))
        return found;
    if ((found = GizmoWorld_FindByName(level, type, name, true)))
        return found;
    // Then the builder's global sets, whose gizmos are the templates of a
    // builder level's pieces.
    return Gizmo_FindByName(gBuilderSetList, nullptr, name, type, 1);
}

// The section data of one type; reading resumes at the section's end whatever the type read.
void ReadSection(GizmoSys* gizmoSys, WorldInfo* level, int32_t version, const char* name, int32_t size)
{
    const int32_t type = GizmoTypes_FindByName(name);
    // A type the game does not know: its section is passed over, the rest of the file still read.
    if (type < 0)
        CDebugLog::GetInstance()->Log("GizmoFile", kLogWarning, "gizmo section of unknown type \"%s\" skipped", name);
    // Opened for unknown types as well, so that EndWindow alone carries the reader past the
    // section.
    const GizmoFileWindow outer = GizmoFile_BeginWindow(size);
    if (type >= 0 && size >= 1 && gizmoSys->slots) {
        GizmoSysSlot& slot = gizmoSys->slots[type];
        // A manager takes precedence over the record's hook, as it does in WriteSections, so a
        // type's data goes back through the same route that wrote it.
        if (slot.manager)
            slot.manager->Load(level, version);
        else if (slot.record->hooks.loadSection && slot.levelValue)
            slot.record->hooks.loadSection(level, slot.levelValue);
    }
    GizmoFile_EndWindow(outer);
}

enum ReferenceRead { kReferencesEnd, kReferenceRead, kReferenceBad };

// Reads one instance record, fields in the order WriteReferences puts them. An empty instance name
// ends the list. lastType and lastTypeName carry the previous lookup between calls, as
// neighbouring records often share a type.
ReferenceRead ReadReference(GizmoSys* gizmoSys, WorldInfo* level, int32_t version, int32_t* lastType,
                   char* lastTypeName)
{
    char instanceName[32], typeName[32], templateName[32];
    if (!GizmoFile_ReadString(instanceName))
        return GizmoFile_Overrun() ? kReferenceBad : kReferencesEnd;
    GizmoFile_ReadString(typeName);
    GizmoFile_ReadString(templateName);
    float position[3];
    GizmoFile_ReadVec3(position);
    const uint16_t angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    uint16_t angleX = 0, angleZ = 0;
    // Older files lack some fields, and each gate keeps the reader aligned with them: the X and Z
    // angles come after version 4, the referenceable byte after 7 and the group id after 2. A new
    // field needs a gate of its own and a higher file version.
    if (version > 4) {
        angleX = static_cast<uint16_t>(GizmoFile_ReadS16());
        angleZ = static_cast<uint16_t>(GizmoFile_ReadS16());
    }
    uint8_t referenceable = 0;
    if (version > 7)
        referenceable = GizmoFile_ReadU8();
    int16_t groupId = -1;
    if (version > 2) {
        groupId = GizmoFile_ReadS16();
        // The file uses 0 for no group, while InstanceGizmo is given -1.
        if (groupId == 0)
            groupId = -1;
    }
    const int32_t extraSize = GizmoFile_ReadS32();
    // Tested before anything is created, so a damaged record leaves no instance behind.
    if (GizmoFile_Overrun() || extraSize < 0 || extraSize > GizmoFile_ReadLeft())
        return kReferenceBad;

    int32_t type = -1;
    // Only a successful lookup is reused; a type that was not found is looked up again for the
    // next record.
    if (*lastType >= 0 && RyStrICmp(lastTypeName, typeName) == 0)
        type = *lastType;
    else
        type = FindTypeExact(typeName);
    *lastType = type;
    RyStrNCpy(lastTypeName, typeName, 32);

    GizmoBase* found = FindTemplate(gizmoSys, level, type, templateName);
    GizmoManager* typeManager = GizmoSys_GetManager(gizmoSys, type);
    // The type's manager may offer another name for the template, which then goes through the same
    // search.
    if (!found && typeManager) {
        const char* second = typeManager->ResolveReference(level, templateName);
        if (second)
            found = FindTemplate(gizmoSys, level, type, second);
    }
    GizmoBase* instance = nullptr;
    if (found) {
        GizmoManager* manager = GizmoSys_GetManager(gizmoSys, found->typeIndex);
        instance = GizmoManager::InstanceGizmo(manager, level, found, position, angleX, angleY, angleZ, groupId, 0,
                                               0, 0);
        if (instance) {
            RyStrNCpy(instance->name, instanceName, sizeof instance->name);
            instance->SetFlag(kGizmoReferenceable, referenceable & 1);
        }
    } else {
        // A missing template is reported but does not stop the load: its extra data is skipped
        // below and the next record is read.
        AppendLine(gizmoSys, "Cannot find Gizmo to reference", templateName, nullptr);
    }
    if (instance && gBuilderMode == 1)
        instance->SetObjectEnabled(0);
    if (extraSize > 0) {
        const GizmoFileWindow outer = GizmoFile_BeginWindow(extraSize);
        if (instance)
            instance->LoadExtra(level, version);
        GizmoFile_EndWindow(outer);
    }
    return kReferenceRead;
}
} // namespace

namespace {
// Shared by both entry points, which differ in how the data file is opened. Gizmos read before a
// failure are not taken back here; the result and the error text tell the caller that the file was
// incomplete.
template <typename Open>
bool Load(GizmoSys* gizmoSys, WorldInfo* level, const char* fileName, Open open)
{
    if (!gizmoSys)
        return false;
    GizmoSys_BeginLoad(gizmoSys, level);
    gizmoSys->flags = (gizmoSys->flags | kGizmoSysLoading) & ~3u;
    if (gizmoSys->errorText)
        gizmoSys->errorText[0] = 0;
    if (!open()) {
        gizmoSys->flags &= ~kGizmoSysLoading;
        return false;
    }
    gWindow = -1;
    gOverrun = false;
    gRefused = nullptr;
    gLoadingSys = gizmoSys;
    bool whole = true;
    // A file too short for a version gives 0, which passes the range check, but the overrun then
    // fails the first length read below.
    const int32_t version = GizmoFile_ReadS32();
    if (version < 0 || version > kGizmoFileVersion)
        whole = false;
    while (whole) {
        const int32_t n = GizmoFile_ReadS32();
        if (GizmoFile_Overrun() || n < 0 || n > GizmoFile_ReadLeft()) {
            whole = false;
            break;
        }
        // A name length of 0 marks the end of the sections.
        if (n == 0)
            break;
        char name[32] = {};
        GizmoFile_ReadBytes(name, std::min(n, 31));
        // A name too long for any type: read bounded, its section skipped as unknown.
        if (n > 31) {
            GizmoFile_Skip(n - 31);
            name[0] = 0;
        }
        const int32_t size = GizmoFile_ReadS32();
        if (GizmoFile_Overrun() || size < 0 || size > GizmoFile_ReadLeft()) {
            whole = false;
            break;
        }
        ReadSection(gizmoSys, level, version, name, size);
        // EndWindow has already restored the overrun flag, so a refusal made inside the section
        // can be seen only through gRefused.
        if (gRefused)
            whole = false;
    }
    if (whole && version >= 2) {
        // Group templates know their members before instances join their groups.
        GizmoGroups_BindTemplates(gizmoSys);
        int32_t lastType = -1;
        char lastTypeName[32] = {};
        while (true) {
            // The list must close with an empty name, so running out of bytes before it means the
            // file was cut short.
            if (GizmoFile_ReadLeft() < 1) {
                whole = false;
                break;
            }
            const ReferenceRead read = ReadReference(gizmoSys, level, version, &lastType, lastTypeName);
            if (read != kReferenceRead) {
                whole = read == kReferencesEnd;
                break;
            }
        }
    }
    if (!whole) {
        AppendError(gizmoSys, "Gizmo file cut short or damaged\n");
        CDebugLog::GetInstance()->Log("GizmoFile", kLogWarning, "gizmo file %s refused: %s", fileName,
                                      gRefused ? gRefused : "cut short or damaged");
    }
    // From here on the steps run for a failed load too, so the data file is closed and the shared
    // reader state is reset before the next one.
    GizmoGroups_FinishLoad(gizmoSys, level);
    BufferedDataFile_Close();
    gWindow = -1;
    gOverrun = false;
    gRefused = nullptr;
    gLoadingSys = nullptr;
    GizmoSys_EndLoad(gizmoSys, level);
    gizmoSys->flags &= ~kGizmoSysLoading;
    return whole;
}
} // namespace

// For a section that finds data it cannot accept. The rest of the window is used up and the
// overrun flag set, so the caller's remaining reads give zeros. The first reason is kept as a
// pointer, so the text must outlive the load.
void GizmoFile_Refuse(const char* reason)
{
    if (gLoadingSys && reason)
        AppendLine(gLoadingSys, reason, nullptr, nullptr);
    if (!gRefused)
        gRefused = reason ? reason : "refused";
    GizmoFile_Skip(GizmoFile_ReadLeft());
    gOverrun = true;
}

// Adds a line to the error text of the system being loaded and does nothing outside a load. Unlike
// GizmoFile_Refuse it lets reading go on.
void GizmoFile_ReportMissing(const char* name, const char* context1, const char* context2)
{
    if (gLoadingSys)
        AppendLine(gLoadingSys, name ? name : "", context1, context2);
}

KuboSpecial* Gizmo_FindSpecialReported(WorldInfo* level, const char* name, GizmoSys* gizmoSys, const char* context1,
                                       const char* context2)
{
    KuboSpecial* special = name ? GizmoWorld_FindLevelSpecial(level, name) : nullptr;
    // Missing names are reported only while the given system is loading; at other times the null
    // result is the only sign.
    if (!special && gizmoSys && (gizmoSys->flags & kGizmoSysLoading))
        AppendLine(gizmoSys, name ? name : "", context1, context2);
    return special;
}

bool LoadGizmoSys(GizmoSys* gizmoSys, WorldInfo* level, const char* basePath)
{
    char path[512] = {};
    if (basePath)
        std::snprintf(path, sizeof path, "%s.giz", basePath);
    return Load(gizmoSys, level, path, [&] {
        BufferedDataFile_SetSource(BDF_SOURCE_FILE);
        return BufferedDataFile_Open(path, 0) != 0;
    });
}

// Reads on from the current position of a data file that is already open. Load closes that file
// when it finishes.
bool LoadGizmoSysOpen(GizmoSys* gizmoSys, WorldInfo* level)
{
    return Load(gizmoSys, level, "(open data file)", [] { return BufferedDataFile_IsOpen(); });
}

namespace {
bool Placed(GizmoBase* g) { return !g->templateGizmo && !(g->flags & (kGizmoTemporary | kGizmoRuntime)); }

// The size of what write() produces, from a sizing pass.
template <typename Write>
int32_t SizeOf(Write write)
{
    // The callback runs once here and again for the real write, so it must produce the same bytes
    // both times. It must not call SizeOf itself, as the inner call would reset the count and
    // switch sizing off.
    gGizmoFileSizing = true;
    gGizmoFileSize = 0;
    write();
    gGizmoFileSizing = false;
    return gGizmoFileSize;
}

// Section names have a four-byte length and no terminator, unlike GizmoFile_WriteString. The
// loader keeps up to 31 characters, so a longer type name would not be found again.
void WriteName(const char* name)
{
    const int32_t n = RyStrLen(name);
    GizmoFile_WriteS32(n);
    GizmoFile_WriteBytes(name, n);
}

void WriteSections(GizmoSys* gizmoSys, WorldInfo* level)
{
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i) {
        GizmoSysSlot& slot = gizmoSys->slots[i];
        const char* name = slot.record->name;
        if (!name[0])
            continue;
        if (GizmoManager* manager = slot.manager) {
            // Only placed gizmos are written; the others wait on a side list and
            // come back at the tail, so the list ends with the placed gizmos first.
            CSListHeader<GizmoBase> side;
            // The next gizmo is fetched first, because unlinking g takes away its place in the
            // list. A list of A, x, B with x not placed is saved as A, B and ends up as A, B, x.
            for (GizmoBase* g = manager->gizmos.First(); g;) {
                GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
                if (!Placed(g)) {
                    manager->gizmos.Unlink(g);
                    side.Append(g);
                }
                g = next;
            }
            const int32_t size = SizeOf([&] { manager->SaveGizmos(level, kGizmoFileVersion); });
            // A manager that writes nothing gets no section at all, whereas a type with a save
            // hook gets one even at size 0.
            if (size) {
                WriteName(name);
                GizmoFile_WriteS32(size);
                manager->SaveGizmos(level, kGizmoFileVersion);
            }
            while (GizmoBase* g = side.First()) {
                side.Unlink(g);
                manager->gizmos.Append(g);
            }
        } else if (slot.record->hooks.saveSection) {
            WriteName(name);
            const int32_t size = SizeOf([&] { slot.record->hooks.saveSection(level, slot.levelValue); });
            GizmoFile_WriteS32(size);
            slot.record->hooks.saveSection(level, slot.levelValue);
        }
    }
}

// Writes the gizmos made from a template, which WriteSections leaves out. Temporary and runtime
// gizmos appear in neither part.
void WriteReferences(GizmoSys* gizmoSys, WorldInfo* level)
{
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i) {
        GizmoManager* manager = gizmoSys->slots[i].manager;
        for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
            if (!g->templateGizmo || (g->flags & (kGizmoTemporary | kGizmoRuntime)))
                continue;
            const GizmoTypeRecord* record = GizmoTypes_Record(g->manager ? g->manager->typeIndex : g->typeIndex);
            GizmoFile_WriteString(g->name);
            GizmoFile_WriteString(record ? record->name : nullptr);
            GizmoFile_WriteString(g->templateGizmo->name);
            GizmoFile_WriteVec3(g->position);
            GizmoFile_WriteS16(static_cast<int16_t>(g->angleY));
            GizmoFile_WriteS16(static_cast<int16_t>(g->angleX));
            GizmoFile_WriteS16(static_cast<int16_t>(g->AngleZ()));
            GizmoFile_WriteU8((g->flags & kGizmoReferenceable) ? 1 : 0);
            GizmoFile_WriteS16(g->groupRecord ? static_cast<int16_t>(g->groupRecord->id) : 0);
            // The size goes before the extra data so that the loader can step over it when no
            // instance could be made.
            GizmoFile_WriteS32(SizeOf([&] { g->SaveExtra(level); }));
            g->SaveExtra(level);
        }
    }
}

void WriteBody(GizmoSys* gizmoSys, WorldInfo* level)
{
    GizmoFile_WriteS32(kGizmoFileVersion);
    WriteSections(gizmoSys, level);
    // The zero stands where the next section's name length would be and ends the section loop in
    // Load.
    GizmoFile_WriteS32(0);
    WriteReferences(gizmoSys, level);
    // A zero length byte reads as an empty instance name, which ends the reference list.
    GizmoFile_WriteU8(0);
}

int32_t Copy(const char* destination, const char* source)
{
    uint8_t buffer[1024];
    return RyFileCopy(destination, source, buffer, sizeof buffer);
}
} // namespace

// Writes at the current position of the open data file and leaves it open for the caller.
bool SaveGizmoSysOpen(GizmoSys* gizmoSys, WorldInfo* level)
{
    GizmoGroups_Renumber(gizmoSys);
    if (!gGizmoTypes || !gizmoSys || !gizmoSys->slots || !BufferedDataFile_IsOpen())
        return false;
    WriteBody(gizmoSys, level);
    return true;
}

// The new data goes to a .tmp file first, and the existing file is overwritten only by the last
// copy, after its backups. A failed backup does not stop the save; the result reflects that last
// copy alone.
bool SaveGizmoSys(GizmoSys* gizmoSys, WorldInfo* level, const char* path, const char* backupFolder)
{
    GizmoGroups_Renumber(gizmoSys);
    if (!gGizmoTypes || !gizmoSys || !gizmoSys->slots || !path)
        return false;
    const char* slash = std::strrchr(path, '\\');
    const char* leaf = slash ? slash + 1 : path;
    char temporary[512];
    std::snprintf(temporary, sizeof temporary, "%s.tmp", path);
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(temporary, 1))
        return false;
    WriteBody(gizmoSys, level);
    BufferedDataFile_Close();

    if (RyFilePathExists(path)) {
        // Backups are made by full path; the data root stays as it is, so a
        // level streaming in meanwhile still resolves its files.
        char current[1024];
        std::snprintf(current, sizeof current, "%s%s", RyFileGetRootDir(), path);
        char backup[1024];
        int32_t n = 1;
        bool copied = false;
        if (backupFolder && backupFolder[0]) {
            // Takes the first free number: if ._1 and ._2 exist, the backup becomes ._3, so
            // earlier ones are kept.
            for (;; ++n) {
                std::snprintf(backup, sizeof backup, "%s\\backups\\%s._%d", backupFolder, leaf, n);
                if (!RyFilePathExists(backup))
                    break;
            }
            copied = Copy(backup, current) > 0;
        }
        // Used when no backup folder is given or the copy into it failed. Numbering goes on from
        // the number already reached.
        if (!copied) {
            for (;; ++n) {
                std::snprintf(backup, sizeof backup, "backups\\%s._%d", leaf, n);
                if (!RyFilePathExists(backup))
                    break;
            }
            Copy(backup, path);
        }
        char bak[512];
        // Besides the numbered backup, a single .bak beside the file holds the previous save and
        // is replaced each time.
        std::snprintf(bak, sizeof bak, "%s.bak", path);
        Copy(bak, path);
    }
    return Copy(path, temporary) > 0;
}

// The destination must hold 32 bytes. The length is signed, and zero or less gives an empty name
// with nothing more read. A length of 40 keeps 31 bytes and skips 9.
void GizmoFile_ReadShortName(char* out)
{
    const int32_t n = GizmoFile_ReadS8();
    out[0] = 0;
    if (n <= 0)
        return;
    const int32_t kept = n < 31 ? n : 31;
    GizmoFile_ReadBytes(out, kept);
    out[kept] = 0;
    if (n > kept)
        GizmoFile_Skip(n - kept);
}
