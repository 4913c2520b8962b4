#pragma once

// Character slots: small resource contexts, each holding one character the
// game asked for on demand (and the characters it brings), loaded on the
// background-process thread. A slot goes free -> in use (queued, loading,
// ready or failed) -> released -> free; a released slot is unloaded only
// after a frame has passed, so nothing drawn this frame loses its data.

#include <atomic>
#include <cstdint>

struct ResContext;
struct RyBgProcMessage;

enum : uint32_t { kCharSlotQueued = 0, kCharSlotLoading = 1, kCharSlotReady = 2, kCharSlotFailed = 3 };

struct CharSlotIcon {
    CharSlotIcon* next = nullptr;
    CharSlotIcon* prev = nullptr;
    int16_t id = -1;
    void* scene = nullptr;
};

struct CharSlot {
    CharSlot* next = nullptr;
    CharSlot* prev = nullptr;
    int16_t id = -1;
    uint16_t uses = 0;
    std::atomic<uint32_t> state{kCharSlotQueued};
    uint8_t* arenaStart = nullptr;
    uint8_t* arenaEnd = nullptr;
    uint8_t* arenaCurrent = nullptr;
    ResContext* context = nullptr;
    std::atomic<bool> job{false};
    void* iconScene = nullptr;
    struct {
        CharSlotIcon* first = nullptr;
        CharSlotIcon* last = nullptr;
        int32_t count = 0;
    } dependentIcons;
    uint32_t releaseStamp = 0;
    uint8_t soundsRefreshed = 0;
};

struct CharSlotList {
    CharSlot* first = nullptr;
    CharSlot* last = nullptr;
    int32_t count = 0;
};

struct CharSlotPool {
    CharSlotList free, released, inUse;
    int32_t contextCounter = 0; // names the slots' contexts
};
extern CharSlotPool gCharSlotPool;

// Adds slots until the pool holds count, each with its own block of
// slotSize bytes carved from the arena; stops when the arena is used up.
void CharSlots_Init(CharSlotPool* pool, uint8_t** arena, uint8_t* arenaEnd, int32_t count, uint32_t slotSize);
// world: the context the slots' contexts are made under.
void CharSlots_Request(CharSlotPool* pool, ResContext* world, int32_t id);
void CharSlots_Release(CharSlotPool* pool, int32_t id);
void CharSlots_Update(CharSlotPool* pool);
void CharSlots_LoadAllNow(CharSlotPool* pool, ResContext* world);
int32_t CharSlots_IsReady(CharSlotPool* pool, int32_t id, int32_t fallback);
CharSlot* CharSlots_FindSlot(CharSlotPool* pool, int32_t id);
void* CharSlots_FindIconScene(CharSlotPool* pool, int32_t id);
void CharSlots_UnloadAll(CharSlotPool* pool);
void CharSlots_Shutdown(CharSlotPool* pool);
