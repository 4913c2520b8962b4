#pragma once

// Small engine routines kept with the render core: level-of-detail and
// display-mode choice, scene-special accessors, pad-binding upkeep, list and
// record set-up, and the close of the render thread's wake-up event.

#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/rycore/PC/rypadsystem.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RYDEVICE;
struct RYMTL;
struct RyMemArena;

// The model, or the first further level of detail whose switch distance lies
// below the squared camera distance; steps and distance where given.
RyModelRecord* RyLodSelect(RyModelRecord* model, const float* world, int32_t* steps, float* distance);

// The device's display modes as the chooser sees them (modes of the device set-up).
struct RyDisplayModeList {
    int32_t count;
    RyDisplayMode* modes;
    int32_t defaultIndex;
    uint8_t exactSize; // the chosen mode takes the requested size
    int32_t chosenIndex;
};
// Sets the chosen mode nearest the request (rate 0: any); ties go to the later mode.
void RyDisplayModeChoose(RyDisplayModeList* list, int32_t width, int32_t height, int32_t refreshRate);

// 0 unless the special has an override-matrix block; else that block's length word.
float RySpecialGetLinkLength(const RyHSpecial* handle);
// Radius about the special's origin that encloses its bounding sphere.
float RySpecialGetRadius(const RyHSpecial* handle);

// Stores the effect instances' drawing parameters in the frame's queue block.
void RyEffectInstanceSetParams(RYMTL* material, uint32_t p1, float p2, float p3, float p4);

// The sound interface's state record.
struct RySoundInterfaceState {
    uint32_t cleared[3];
    float scale;
    float factors[6];
    uint32_t tail[4];
};
void RySoundStateInit(RySoundInterfaceState* state);

// Two play slots of four entries each.
struct RyPlayEntry {
    uint32_t kind;
};
struct RyPlaySlot {
    RyPlayEntry* entries[4];
    int32_t current;
    uint32_t state;
};
struct RyPlaySlotPair {
    RyPlaySlot slots[2];
};
// 1 when the first slot whose current entry is of kind 16 is in state 3 or 7.
uint32_t RySlotPairTestKind16(const RyPlaySlotPair* pair);

// A stack of at most seven entries in three parallel arrays (entry 0 unused).
struct RyStack7 {
    int32_t depth;
    uint32_t a[8];
    uint32_t b[8];
    uint32_t c[8];
};
// The new depth, or -1 when the stack is full.
int32_t RyStack7Push(RyStack7* stack, uint32_t a, uint32_t b);

// The engine's global list of records.
struct RyGlobalListNode {
    RyGlobalListNode* next;
    RyGlobalListNode* previous;
    RyMemArena* arena;
    uint32_t words[3];
};
struct RyGlobalList {
    RyGlobalListNode* first;
    RyGlobalListNode* last;
    int32_t count;
};
extern RyGlobalList ryGlobalList;
void RyGlobalListAppend(RyGlobalListNode* node);

// Size of the "R" record.
constexpr uint32_t RY_R_RECORD_BYTES = 1060;
// Writes the "R" record at the cursor aligned to 16 bytes; the caller's buffer
// holds RY_R_RECORD_BYTES + 15 bytes from the cursor. Returns its start.
uint8_t* RyWriteRRecord(uint8_t* cursor, uint32_t* size);

void RySfxHookNoOp();
void RyLevelHookNoOp();

// A handle whose first word points to a record with two parameter words.
struct RyParamRecord {
    uint32_t a;
    uint32_t b;
};
struct RyParamHandle {
    RyParamRecord* record;
};
RyParamRecord* RyHandleSetWordsAB(RyParamHandle* handle, uint32_t a, uint32_t b);

// Copies the zero-terminated list (cut to the list's capacity); null empties it.
void RyPadSetReservedKeys(const uint8_t* keys);
// For a keyboard port: clears in every other keyboard port the bindings equal
// to this port's at the same index.
void RyPadClearSharedKeyBindings(int32_t port, int32_t portCount);
// Files the pad's snapshot at the front of the configuration memory.
RyPadConfig* RyPadRememberConfig(int32_t pad, int32_t port, int32_t port2);

// Stops the render thread when it runs, then closes its wake-up event.
uint32_t RyRenderThreadCloseEvent();
