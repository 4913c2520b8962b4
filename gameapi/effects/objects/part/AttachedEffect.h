#pragma once

// The particle effect a placed object carries: the record links into its
// owner's list and keeps private copies of the effect's parameters.

#include <cstdint>

class Placeable;

constexpr uint32_t ATTACHED_EFFECT_STARTED = 1u << 30; // in the parameter flags

// The effect parameters an object carries; the time and the flags are the
// members the copy resets, the rest is copied whole.
struct alignas(16) AttachedEffectParams {
    float time;
    uint32_t flags;
    uint32_t words[14];
};

struct AttachedEffectExtra {
    uint32_t words[9];
};

struct AttachedEffect {
    AttachedEffect* next;
    AttachedEffect* prev;
    uint8_t active;
    uint8_t visible;
    uint32_t word;
    uint32_t key; // 0: none
    AttachedEffectParams* params;
    AttachedEffectExtra* extra; // or null
    Placeable* owner;
    uint32_t word2;
    int16_t slot; // the effect slot holding the key, -1 none
};

// Fills a fresh record as a copy of the source: links and owner cleared,
// active 0 and visible 1, the slot found by the key, private parameter and
// extra blocks. A block whose allocation fails stays null.
void AttachedEffect_Copy(AttachedEffect* destination, const AttachedEffect* source);
// Frees the record's parameter and extra blocks.
void AttachedEffect_FreeBlocks(AttachedEffect* record);
