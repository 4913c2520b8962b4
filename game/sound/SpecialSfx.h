#pragma once

// Special-object sound triggers: the ".sfx" file of a level or a level set
// lists, per named special of its scene, sound entries tied to animation
// frames. Files go into one of 32 game-wide slots whose storage comes from
// the caller's bump region; the groups are bound to the world's specials and
// each frame the bound objects' animation times fire their entries.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RyGScene;
struct WorldInfo;
class KuboSpecial;

constexpr int32_t kSpecialSfxSlots = 32;
constexpr int32_t kSpecialSfxMaxGroups = 160;
constexpr int32_t kSpecialSfxMaxEntries = 320;
constexpr int32_t kSpecialSfxVersion = 5;
constexpr int32_t kSpecialSfxNameBytes = 16;
constexpr uint16_t kSpecialSfxNoSample = 0xFFFF;

// Entry flags.
constexpr uint8_t kSfxEntryResetMark = 0x01;
constexpr uint8_t kSfxEntrySustained = 0x02;
constexpr uint8_t kSfxEntryForwards = 0x04;
constexpr uint8_t kSfxEntryBackwards = 0x08;
constexpr uint8_t kSfxEntryWhileOn = 0x10;
constexpr uint8_t kSfxEntryLevelStatic = 0x20;
constexpr uint8_t kSfxEntryMissing = 0x40;
constexpr uint8_t kSfxEntryBound = 0x80;

struct SpecialSfxEntry {
    float windowEnd;
    uint8_t flags;
    uint16_t sample;
    float frame;
    char name[kSpecialSfxNameBytes];
    SpecialSfxEntry* next;
};

struct SpecialSfxGroup {
    uint8_t value; // low 4 bits
    int8_t entryCount;
    RyHSpecial special;
    SpecialSfxEntry* firstEntry;
};

struct SpecialSfxSlot {
    int32_t slotIndex;
    WorldInfo* owner; // null for a set's slot
    RyGScene* scene;
    SpecialSfxGroup* groups;
    SpecialSfxEntry* entries;
    int32_t groupCount;
    int32_t entryCount;
};

constexpr uint32_t kSfxBindingRunning = 0x02;

struct SpecialSfxBinding {
    SpecialSfxBinding* next;
    SpecialSfxBinding* previous;
    float* lastTimes;
    uint32_t* voices;
    uint32_t flags;
    SpecialSfxGroup* group;
    KuboSpecial* object;
};

extern SpecialSfxSlot gSpecialSfxSlots[kSpecialSfxSlots];
extern uint32_t gSpecialSfxUsed[kSpecialSfxSlots];

SpecialSfxSlot* SpecialSfx_LoadFile(const char* baseName, WorldInfo* owner, RyGScene* scene, uint8_t** cursor,
                                    uint8_t* const* end);
int32_t SpecialSfx_ReadFile(const char* fileName, SpecialSfxSlot* slot);
void SpecialSfx_Bind(WorldInfo* world);
void SpecialSfx_BindAndPrime(WorldInfo* world);
void SpecialSfx_Update(WorldInfo* world);
void SpecialSfx_CollectSamples(WorldInfo* owner, int32_t* list, int32_t* count);
void SpecialSfx_DropDeadBindings(WorldInfo* world);
void SpecialSfx_FreeBindings(WorldInfo* world);
void SpecialSfx_FreeOwnerSlots(WorldInfo* owner);
// Frees the slot the reference points to and clears the reference (a set
// record keeps its slot there).
void SpecialSfx_FreeSlotOf(SpecialSfxSlot** slot);

constexpr int32_t kSpecialSfxCollectMax = 1024;
