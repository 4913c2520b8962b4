#pragma once

// The level's character registry: which character ids the level has in use,
// each with a count of its uses. A level keeps one in its world record.

#include <cstdint>

struct WorldInfo;

constexpr int32_t kCharacterRegistrySize = 64;

struct CharacterRegistry {
    struct Entry {
        int16_t id = -1;
        uint16_t uses = 0;
    };
    Entry entries[kCharacterRegistrySize];
    int32_t count = 0;
};

// Adds a use of an id: its uses after the call, 0 for a negative id or a
// full registry (nothing changes then).
int32_t CharacterRegistry_Add(CharacterRegistry* registry, WorldInfo* world, int32_t id);
// Takes a use away; the entry goes with its last use. The uses left, -1 when
// the id was not registered.
int32_t CharacterRegistry_Remove(CharacterRegistry* registry, int32_t id);
int32_t CharacterRegistry_Uses(const CharacterRegistry* registry, int32_t id);
