/*
 * Builds a name-to-type table in a caller's arena and searches it. The build takes two aligned
 * blocks, resolves the fixed names first and then appends loaded types while there is room. A
 * lookup reads the stored numbers and does not ask the particle system again, so types must be
 * loaded before the build.
 */
#include "gameapi/charsys/ParticleNameTable.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

uint8_t* Take(uint8_t** cursor, uint8_t* end, size_t bytes)
{
    // Rounds up to a multiple of 16: an address ending in 0x08 moves to 0x10, one ending in 0x10
    // stays.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t{15};
    // The start is tested first, so the subtraction cannot wrap. The cursor moves on success only.
    if (end && (at > reinterpret_cast<uintptr_t>(end) || bytes > reinterpret_cast<uintptr_t>(end) - at))
        return nullptr;
    *cursor = reinterpret_cast<uint8_t*>(at + bytes);
    return reinterpret_cast<uint8_t*>(at);
}

void SetName(ParticleNameEntry& e, const char* name)
{
    std::snprintf(e.name, sizeof e.name, "%.*s", int(sizeof e.name - 1), name);
}

} // namespace

ParticleNameTable* ParticleNameTable_Build(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t fixedCount,
                                           const char* const* fixedNames)
{
    if (!cursor || !*cursor || capacity < 0 || fixedCount < 0)
        return nullptr;
    // A capacity below the fixed count still holds every fixed name.
    const int32_t slots = capacity > fixedCount ? capacity : fixedCount;
    // Kept so that a failed second block also gives back the header's bytes.
    uint8_t* const start = *cursor;
    uint8_t* head = Take(cursor, end, sizeof(ParticleNameTable));
    uint8_t* block = head ? Take(cursor, end, sizeof(ParticleNameEntry) * size_t(slots)) : nullptr;
    if (!block) {
        *cursor = start;
        return nullptr;
    }
    auto* table = reinterpret_cast<ParticleNameTable*>(head);
    auto* entries = reinterpret_cast<ParticleNameEntry*>(block);
    // All bits set makes each type read as -1 until an entry is filled.
    std::memset(entries, 0xFF, sizeof(ParticleNameEntry) * size_t(slots));
    *table = ParticleNameTable{fixedCount, capacity, entries};
    for (int32_t i = 0; i < fixedCount; ++i) {
        const char* name = fixedNames ? fixedNames[i] : nullptr;
        SetName(entries[i], name ? name : "");
        // Looked up by the full name and not the 15 characters stored, so a longer name still
        // finds its type.
        entries[i].type = Particles_FindType(name);
    }
    int32_t n = fixedCount;
    const int32_t loaded = int32_t(particleModule.types.size());
    // Index 0 is left out of the listing.
    for (int32_t j = 1; j < loaded && n < capacity; ++j) {
        const ParticleType* t = Particles_TypeAt(j);
        if (!t || !t->name[0])
            continue;
        SetName(entries[n], t->name);
        entries[n].type = Particles_FindType(t->name);
        ++n;
    }
    for (int32_t i = n; i < capacity; ++i)
        entries[i].type = -1;
    return table;
}

int32_t ParticleNameTable_Find(const ParticleNameTable* table, const char* name)
{
    if (!table || !name || !name[0])
        return -1;
    const int32_t count = table->capacity > table->fixedCount ? table->capacity : table->fixedCount;
    // Entries without a type are skipped first, as their name may still be the unterminated fill.
    // The first match wins, so fixed names come before loaded ones.
    for (int32_t i = 0; i < count; ++i)
        if (table->entries[i].type != -1 && strncasecmp(table->entries[i].name, name, sizeof table->entries[i].name) == 0)
            return table->entries[i].type;
    return -1;
}
