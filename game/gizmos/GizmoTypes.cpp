/*
 * Builds a single table of gizmo type records from a list of registration routines and looks types
 * up by name or index. Each routine fills a temporary descriptor, whose texts are cut to fit the
 * record's buffers and whose hooks are copied whole. Everything hangs on one global pointer, so
 * lookups before registration give -1 or null. An aiming search is also packed here into plain
 * words and unpacked again.
 */
#include "game/gizmos/GizmoTypes.h"

#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/rystring.h"

#include <bit>
#include <cstring>

GizmoTypeRegistry* gGizmoTypes = nullptr;

namespace {
uint32_t DefaultOutput(GizmoHead*, int32_t, int32_t) { return 0; }
const char* DefaultOutputName(GizmoHead*, int32_t) { return "default"; }
int32_t DefaultOutputCount(GizmoHead*) { return 1; }

GizmoTypeHooks DefaultHooks()
{
    GizmoTypeHooks hooks{};
    hooks.getOutput = DefaultOutput;
    hooks.getOutputName = DefaultOutputName;
    hooks.getNumOutputs = DefaultOutputCount;
    return hooks;
}
} // namespace

const GizmoTypeDescriptor kGizmoDefaultDescriptor = {nullptr, nullptr, 0xFFFF, DefaultHooks()};

void GizmoTypes_Describe(GizmoTypeDescriptor* descriptor, const char* name, const char* tag,
                         GizmoManager* (*createManager)(WorldInfo* level))
{
    *descriptor = kGizmoDefaultDescriptor;
    descriptor->name = name;
    descriptor->tag = tag;
    descriptor->spare = 0;
    descriptor->hooks.createManager = createManager;
}

void RegisterGizmoTypes(uint8_t** cursor, uint8_t** end, const GizmoTypeTableRow* table, uint32_t errorTextSize)
{
    if (gGizmoTypes || !table || !table[0].registration)
        return;
    int32_t n = 0;
    // The first row without a routine ends the count, even if that row has a name.
    while (table[n].registration)
        ++n;
    auto* registry = static_cast<GizmoTypeRegistry*>(Game_BumpAlloc(cursor, end, sizeof(GizmoTypeRegistry)));
    // Set before the records are allocated: if they do not fit, the registry stays in place
    // without them and later calls return at once. That path never writes count, so it relies on
    // the block arriving zeroed.
    gGizmoTypes = registry;
    if (!registry)
        return;
    registry->errorTextSize = errorTextSize;
    auto* records = static_cast<GizmoTypeRecord*>(Game_BumpAlloc(cursor, end, sizeof(GizmoTypeRecord) * n));
    if (!records)
        return;
    registry->records = records;
    registry->count = n;
    for (int32_t i = 0; i < n; ++i) {
        GizmoTypeDescriptor descriptor{};
        // The row number becomes the type's index, so reordering the table renumbers the types.
        table[i].registration(static_cast<uint32_t>(i), &descriptor);
        GizmoTypeRecord& record = records[i];
        if (table[i].name)
            RyStrNCpy(record.tableName, table[i].name, sizeof record.tableName);
        RyStrNCpy(record.name, descriptor.name, sizeof record.name);
        RyStrNCpy(record.tag, descriptor.tag, sizeof record.tag);
        record.spare = descriptor.spare;
        record.hooks = descriptor.hooks;
    }
}

int32_t GizmoTypes_FindByName(const char* name)
{
    if (!name || !gGizmoTypes)
        return -1;
    // Own names are tried on all records first: if row 2 has the table name "X" and row 5 the own
    // name "X", the answer is 5. Stored texts hold at most 31 characters, so a longer name finds
    // nothing.
    for (int32_t i = 0; i < gGizmoTypes->count; ++i)
        if (std::strcmp(gGizmoTypes->records[i].name, name) == 0)
            return i;
    for (int32_t i = 0; i < gGizmoTypes->count; ++i)
        if (gGizmoTypes->records[i].tableName[0] && std::strcmp(gGizmoTypes->records[i].tableName, name) == 0)
            return i;
    return -1;
}

GizmoTypeRecord* GizmoTypes_Record(int32_t typeIndex)
{
    if (!gGizmoTypes || typeIndex < 0 || typeIndex >= gGizmoTypes->count)
        return nullptr;
    return &gGizmoTypes->records[typeIndex];
}

void GizmoTypes_Forget() { gGizmoTypes = nullptr; }

// Only the addresses of origin and direction are stored, so both arrays must outlive the packed
// search.
GizmoTargetSearch GizmoAimSearch_Pack(const GizmoAimSearch& aim)
{
    GizmoTargetSearch s{};
    s.words[0] = reinterpret_cast<uintptr_t>(aim.origin);
    s.words[1] = reinterpret_cast<uintptr_t>(aim.direction);
    s.words[2] = std::bit_cast<uint32_t>(aim.range);
    s.words[3] = std::bit_cast<uint32_t>(aim.maxSquared);
    s.words[4] = static_cast<uint32_t>(aim.aimMode);
    s.words[5] = static_cast<uint32_t>(aim.flat);
    s.words[6] = static_cast<uint32_t>(aim.boltType);
    return s;
}

GizmoAimSearch GizmoAimSearch_Unpack(const GizmoTargetSearch& s)
{
    GizmoAimSearch aim;
    aim.origin = reinterpret_cast<const float*>(s.words[0]);
    aim.direction = reinterpret_cast<const float*>(s.words[1]);
    aim.range = std::bit_cast<float>(static_cast<uint32_t>(s.words[2]));
    aim.maxSquared = std::bit_cast<float>(static_cast<uint32_t>(s.words[3]));
    aim.aimMode = static_cast<int32_t>(static_cast<uint32_t>(s.words[4]));
    aim.flat = static_cast<int32_t>(static_cast<uint32_t>(s.words[5]));
    // Narrowing to 32 bits first restores the sign: a bolt type of -1 travels as 0xFFFFFFFF and
    // comes back as -1.
    aim.boltType = static_cast<int32_t>(static_cast<uint32_t>(s.words[6]));
    return aim;
}
