/*
 * Posts save requests into a small ring and runs the save core's steps, all of them sharing one
 * status word. A step takes its operation from the core's pending number, checks it against the
 * allowed bits, verifies the loaded data or clears the finished operation's bit. Each rejection
 * sets a bit in the status and sends an error event to the registered callbacks. While the status
 * is non-zero, load verification does nothing; queueing request 7 resets it.
 */
#include "ry2api/ry3d/rysaverequests.h"

#include <cstring>

RySaveRequests rySaveRequests = {nullptr, {}, 0, 0};
RyEngineEvents ryEngineEvents;

namespace {

constexpr uint32_t kHeaderBytes = 12;

void Queue(int32_t code)
{
    // The mask acts as a modulo only while the slot count is a power of two; with 4 slots, index 3
    // is followed by 0.
    RySaveRequestSlot& slot = rySaveRequests.ring[rySaveRequests.writeIndex & (RY_SAVE_REQUEST_SLOTS - 1)];
    slot = {code, -1, {0, 0, 0, 0}};
    rySaveRequests.writeIndex = (rySaveRequests.writeIndex + 1) & (RY_SAVE_REQUEST_SLOTS - 1);
}

uint32_t LoadLE32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

} // namespace

// Null callbacks are skipped and the last one called decides the result; with none it is 0.
uint32_t RyEngineEventSend(uint32_t code)
{
    uint32_t result = 0;
    const int32_t n = ryEngineEvents.count < RY_ENGINE_EVENT_CALLBACKS ? ryEngineEvents.count : RY_ENGINE_EVENT_CALLBACKS;
    for (int32_t i = 0; i < n; ++i)
        if (ryEngineEvents.callbacks[i]) result = ryEngineEvents.callbacks[i](code, &ryEngineEvents.data);
    return result;
}

// Multiplies before mixing in each byte and inverts at the end: the single byte 'a' gives
// 0x010001F3.
uint32_t RySaveChecksum(const uint8_t* data, int32_t size)
{
    if (!data || size <= 0) return 0;
    uint32_t h = 0xFFFFFFFFu;
    for (int32_t i = 0; i < size; ++i) {
        h *= 16777619u;
        h ^= data[i];
    }
    return ~h;
}

int32_t RySaveQueueRequest9(RySaveSystem::RySaveCore_pc* core)
{
    if (core) core->pendingOperation = -1;
    Queue(9);
    return rySaveRequests.writeIndex;
}

void RySaveQueueRequest7()
{
    rySaveRequests.status = 0;
    Queue(7);
}

uint32_t RySaveCoreStartPending(RySaveSystem::RySaveCore_pc* core)
{
    core->currentOperation = core->pendingOperation;
    if (core->currentOperation == -1) return 0;
    return core->OnOperationChanged();
}

uint32_t RySaveCoreClearOperation(RySaveSystem::RySaveCore_pc* core)
{
    core->currentOperation = -1;
    return 0;
}

uint32_t RySaveCoreIsActive(RySaveSystem::RySaveCore_pc* core)
{
    return (core->IsAvailable() || core->allowedBits != 0) ? 1u : 0u;
}

// Returns the allowed bit itself, so operation 3 yields 8; after a drop it returns the event's
// result instead.
uint32_t RySaveCoreDropUnallowed(RySaveSystem::RySaveCore_pc* core)
{
    const int32_t n = core->currentOperation;
    if (n == -1) return 0;
    // Operations beyond the 32 allowed bits are never allowed.
    const uint32_t bit = (n >= 0 && n < 32) ? core->allowedBits & (1u << n) : 0u;
    if (bit) return bit;
    core->progress[0] = core->progress[1] = 0;
    core->currentOperation = -1;
    rySaveRequests.status |= RY_SAVE_STATUS_DROPPED;
    return RyEngineEventSend(RY_EVENT_SAVE_ERROR);
}

// Returns 0 on success and failure alike, so the outcome must be read from the status.
uint32_t RySaveCoreVerifyLoad(RySaveSystem::RySaveCore_pc* core, const RySaveSystem::RySaveRequest* request)
{
    if (rySaveRequests.status != 0) return 0;
    const int32_t n = request ? request->size : 0;
    const bool header = core->HasHeader();
    const uint32_t skip = header ? kHeaderBytes : 0;
    // The data (and the header, when there is one) must lie inside the buffer.
    const bool inside = core->data && (uint64_t)skip + (uint64_t)(n > 0 ? n : 0) <= core->dataCapacity;
    bool ok = false;
    if (inside) {
        const uint8_t* start = core->data + skip;
        // A header keeps the checksum at offset 8. The copy waits for a match, so a bad load
        // leaves the destination untouched.
        const uint32_t expected = header ? LoadLE32(core->data + 8) : core->ExpectedChecksum(request);
        ok = RySaveChecksum(start, n) == expected;
        if (ok && n > 0 && core->destination) std::memcpy(core->destination, start, (size_t)n);
    }
    if (ok) return 0;
    rySaveRequests.status |= RY_SAVE_STATUS_CHECKSUM;
    RyEngineEventSend(RY_EVENT_SAVE_ERROR);
    core->currentOperation = -1;
    return 0;
}

void RySaveCoreFinishOperation(RySaveSystem::RySaveCore_pc* core)
{
    const int32_t n = core->currentOperation;
    if (n >= 0 && n <= 3) {
        core->operationBits &= ~(1u << n);
        return;
    }
    rySaveRequests.status |= RY_SAVE_STATUS_NO_OPERATION;
    RyEngineEventSend(RY_EVENT_SAVE_ERROR);
}
