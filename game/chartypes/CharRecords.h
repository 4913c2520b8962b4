#pragma once

// The per-type records a character instance points at: the type's game record
// (its parameters), the loaded character record, the inline animation
// controller, and the table and definition lookups the characters make.

#include "game/chartypes/CharList.h"

#include <cstdint>

struct CharInst;
struct CharDefinition;
struct ResContext;
struct CharacterInstance;
struct CharacterPool;

// The type's game record: the values of its text file the characters read.
struct CharacterParams {
    float boxSize = 0.0f;        // half-size of the box-locator body
    uint8_t spawnedFlags = 0;    // bit 6: not counted as spawned
    uint32_t blockFlags = 0;     // bit 17: actions blocked in builder play
    uint32_t flags = 0;          // bit 3 hazard protection; bit 20 category A, bit 21 category B
    uint32_t regionFlags = 0;    // bits 12 and 14: not bound to the region
    uint32_t flags168 = 0;       // bit 0: fast build
    uint16_t spawnedValue = 0;
    uint8_t boxLocator = 255;    // 255 none
    uint8_t centreLocator = 255; // 255 none
    uint8_t recordable = 0;      // 0: the players' type records skip it
    uint8_t capeLayer = 255;     // "cape_layer", 255 none
    uint8_t backpackLayers[2] = {255, 255}; // "backpack_layer"
};
constexpr uint32_t kParamsHazardProtection = 0x8;
constexpr uint32_t kParamsCategoryA = 0x100000;
constexpr uint32_t kParamsCategoryB = 0x200000;

// A type loaded into a resource context.
struct CharRecord {
    int16_t id = -1;
    uint16_t users = 0;
    CharDefinition* definition = nullptr;
    ResContext* context = nullptr;
    CharRecord* next = nullptr;
};

// The animation controller inline in a character: its instance first.
struct CharAnimController {
    CharInst* instance = nullptr;
    uint8_t rest[24] = {};
};

// The type's list entry, null for an id outside the list.
CharListEntry* CharList_Entry(int32_t id);
// The type's game record, null for an id outside the list.
CharacterParams* CharList_Params(int32_t id);

// The loaded record of the id visible from the context, or null.
CharRecord* CharTable_FindRecord(void* table, ResContext* context, int32_t id);
// Whether a definition has the locator / the animation.
int32_t CharDef_HasLocator(const CharDefinition* definition, int32_t locator);
int32_t CharDef_HasAnim(const CharDefinition* definition, int32_t animation);

// Releases one record of the pool: its sight bits, customiser entry and
// brain, then the whole record. Nothing for a null pool or character.
void CharacterPool_Free(CharacterPool* pool, CharacterInstance* character);
