#pragma once

// The bolt types the casts fire: what the game's spell rules read of one. The
// bolt module owns the records; until it lands, BoltType_Get finds none.

#include <cstdint>

struct BoltType {
    int16_t id = -1;
    uint32_t flags = 0;  // bit 11: needs no target; 0x20000: flat aim
    uint32_t flags2 = 0; // bit 1: breaks type-0x100000 objects; bit 4: no gizmo search
    uint8_t affectsCharacters = 0;
    int32_t animation = -1; // the bound hit animation, -1 none
    int32_t shopEntry = -1;
    float nearRange = 6.25f;
    float farRange = 100.0f;
    uint16_t angles[3] = {0, 0x2000, 0x1555};
};
constexpr uint32_t kBoltNeedsNoTarget = 1u << 11;
constexpr uint32_t kBoltFlatAim = 0x20000;

// The bolt type of an id; null for an id without a type.
const BoltType* BoltType_Get(int32_t id);
// The id of the bolt type of that name; -1 when none.
int32_t BoltType_FindByName(const char* name);
