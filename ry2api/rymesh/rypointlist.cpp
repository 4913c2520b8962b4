#include "ry2api/rymesh/rypointlist.h"

#include "ry2api/rymesh/ryarchivefields.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <new>

float RyPointListLength(const RyPointSource* source, bool closed)
{
    if (!source || !source->points.data)
        return 0.0f;
    int32_t n = source->count;
    // The array bounds the count: a count past the storage reads no further.
    if (n > int32_t(source->points.count))
        n = int32_t(source->points.count);
    if (n < 2)
        return 0.0f;
    const int32_t segments = closed ? n : n - 1;
    float length = 0.0f;
    for (int32_t k = 0; k < segments; ++k) {
        const float* a = source->points.data[k];
        const float* b = source->points.data[(k + 1) % n];
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        const float squared = dx * dx + dy * dy + dz * dz;
        length += squared > 0.0f ? std::sqrt(squared) : 0.0f;
    }
    return length;
}

namespace {

// Grows the group array to `wanted` groups. The array takes new storage of
// twice that from its own arena; the existing groups move into it (the old
// storage may belong to the scene's block and stays where it is).
bool GrowGroups(RyDynArray<RyGroupedNameGroup>* groups, uint32_t wanted)
{
    if (wanted <= groups->count)
        return true;
    if (wanted > groups->capacity) {
        uint64_t capacity = uint64_t(wanted) * 2;
        if (capacity > 0xFFFFFFFFu)
            capacity = wanted;
        RyMemArena* arena = groups->arena ? groups->arena : &ryMeshDefaultArena;
        auto* grown = static_cast<RyGroupedNameGroup*>(RyArrayStorage(arena, capacity, sizeof(RyGroupedNameGroup)));
        if (!grown)
            return false;
        for (uint32_t i = 0; i < groups->count; ++i)
            new (&grown[i]) RyGroupedNameGroup(groups->data[i]);
        groups->data = grown;
        groups->capacity = uint32_t(capacity);
    }
    for (uint32_t i = groups->count; i < wanted; ++i) {
        new (&groups->data[i]) RyGroupedNameGroup();
        groups->data[i].entries.arena = &ryMeshDefaultArena;
    }
    groups->count = wanted;
    return true;
}

} // namespace

int32_t RySceneFindGroupedName(RySceneNameTable* table, uint32_t group, const char* name)
{
    if (!table)
        return -1;
    if (group >= table->groups.count && (group == 0xFFFFFFFFu || !GrowGroups(&table->groups, group + 1)))
        return -1;
    const RyDynArray<RyGroupedNameEntry>& entries = table->groups.data[group].entries;
    if (!name || !entries.data)
        return -1;
    for (uint32_t i = 0; i < entries.count; ++i)
        if (entries.data[i].name && RyStrICmp(entries.data[i].name, name) == 0)
            return int32_t(i);
    return -1;
}
