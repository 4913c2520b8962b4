/*
 * Keeps use counts in a packed array of ids. Calls find their id by a linear search over the first
 * count entries; Add appends an id the search misses, and Remove closes the gap once a count
 * reaches zero.
 */
#include "game/characters/CharacterRegistry.h"

namespace {

int32_t IndexOf(const CharacterRegistry* registry, int32_t id)
{
    for (int32_t i = 0; i < registry->count; ++i)
        if (registry->entries[i].id == id)
            return i;
    return -1;
}

} // namespace

int32_t CharacterRegistry_Add(CharacterRegistry* registry, WorldInfo*, int32_t id)
{
    // Entries store the id as int16_t, so 32768 and up are refused before the cast could change
    // them.
    if (!registry || id < 0 || id > INT16_MAX)
        return 0;
    int32_t i = IndexOf(registry, id);
    if (i < 0) {
        if (registry->count >= kCharacterRegistrySize)
            return 0;
        i = registry->count++;
        registry->entries[i] = CharacterRegistry::Entry{static_cast<int16_t>(id), 0};
    }
    CharacterRegistry::Entry& e = registry->entries[i];
    // Holds at 65535 instead of wrapping to 0.
    if (e.uses < UINT16_MAX)
        ++e.uses;
    return e.uses;
}

int32_t CharacterRegistry_Remove(CharacterRegistry* registry, int32_t id)
{
    const int32_t i = registry && id >= 0 ? IndexOf(registry, id) : -1;
    if (i < 0)
        return -1;
    const int32_t left = --registry->entries[i].uses;
    if (left == 0) {
        // Order is kept: dropping 4 from 4, 9, 12 leaves 9, 12.
        for (int32_t k = i + 1; k < registry->count; ++k)
            registry->entries[k - 1] = registry->entries[k];
        registry->entries[--registry->count] = CharacterRegistry::Entry{};
    }
    return left;
}

int32_t CharacterRegistry_Uses(const CharacterRegistry* registry, int32_t id)
{
    const int32_t i = registry && id >= 0 ? IndexOf(registry, id) : -1;
    return i < 0 ? 0 : registry->entries[i].uses;
}
