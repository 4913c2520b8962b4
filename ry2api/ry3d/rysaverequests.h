#pragma once

// The request block through which game and menu code steer the save core, and
// the core's small state handlers: dropping an operation that is not allowed,
// verifying loaded data against their checksum, finishing an operation.

#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/ryapievent.h"

#include <cstdint>

constexpr int RY_SAVE_REQUEST_SLOTS = 4;
constexpr uint32_t RY_SAVE_STATUS_DROPPED = 1u << 1;
constexpr uint32_t RY_SAVE_STATUS_NO_OPERATION = 1u << 4;
constexpr uint32_t RY_SAVE_STATUS_CHECKSUM = 1u << 8;
constexpr uint32_t RY_EVENT_SAVE_ERROR = 0x1000002u;

struct RySaveRequestSlot {
    int32_t code;
    int32_t word; // -1 when queued
    uint32_t args[4];
};

struct RySaveRequests {
    RySaveSystem::RySaveCore_pc* core;
    RySaveRequestSlot ring[RY_SAVE_REQUEST_SLOTS];
    int32_t writeIndex; // the slot the next request goes into
    uint32_t status;    // RY_SAVE_STATUS_* bits; non-zero stops load verification
};
extern RySaveRequests rySaveRequests;

// The engine's event callbacks: each called as callback(code, event data).
using RyEngineEventFn = uint32_t (*)(uint32_t code, RyApiEventData* data);
constexpr int RY_ENGINE_EVENT_CALLBACKS = 16;
struct RyEngineEvents {
    RyEngineEventFn callbacks[RY_ENGINE_EVENT_CALLBACKS];
    int32_t count;
    RyApiEventData data;
};
extern RyEngineEvents ryEngineEvents;
// Calls every registered callback; the last one's result, 0 when none.
uint32_t RyEngineEventSend(uint32_t code);

// Queues request code 9; returns the new write index.
int32_t RySaveQueueRequest9(RySaveSystem::RySaveCore_pc* core);
// Clears the status word and queues request code 7.
void RySaveQueueRequest7();

uint32_t RySaveCoreStartPending(RySaveSystem::RySaveCore_pc* core);
uint32_t RySaveCoreClearOperation(RySaveSystem::RySaveCore_pc* core);
uint32_t RySaveCoreIsActive(RySaveSystem::RySaveCore_pc* core);
// State 0x59.
uint32_t RySaveCoreDropUnallowed(RySaveSystem::RySaveCore_pc* core);
// State 0x3D: copies the request's data to the destination only when their
// checksum matches; otherwise status bit 8, the error event and the end of
// the operation.
uint32_t RySaveCoreVerifyLoad(RySaveSystem::RySaveCore_pc* core, const RySaveSystem::RySaveRequest* request);
// State 0x55.
void RySaveCoreFinishOperation(RySaveSystem::RySaveCore_pc* core);

// The checksum of loaded data: h = 0xFFFFFFFF, then h = h x 16777619 XOR byte
// per byte, and NOT h; 0 for no bytes.
uint32_t RySaveChecksum(const uint8_t* data, int32_t size);
