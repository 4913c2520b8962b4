/*
 * Measures runs of variable-length items by stepping a pointer through them, computes padding, and
 * classifies scan codes. The last measured size and the walk flag are process-wide atomics; their
 * relaxed order carries the value alone and orders no other memory between threads.
 */
#include "platform/foundation/system/Win32Support.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<uint32_t> g_lastSkipSize{0};
std::atomic<bool> g_resourceWalkFlag{false};
constexpr int kPackingLimit = 0;

} // namespace

uint32_t SkipItems(const void* start, SkipItemFunction step, int count, void* parameter)
{
    uint32_t size = 0;
    if (count > 0 && step) {
        const void* at = start;
        for (int i = 0; i < count; ++i)
            at = step(at, parameter);
        size = uint32_t(static_cast<const uint8_t*>(at) - static_cast<const uint8_t*>(start));
    }
    // Stored on each call, so a walk of no items replaces an earlier size with 0.
    g_lastSkipSize.store(size, std::memory_order_relaxed);
    return size;
}

uint32_t GetLastSkipSize()
{
    return g_lastSkipSize.load(std::memory_order_relaxed);
}

bool SetResourceWalkFlag(bool flag)
{
    return g_resourceWalkFlag.exchange(flag, std::memory_order_relaxed);
}

bool GetResourceWalkFlag()
{
    return g_resourceWalkFlag.load(std::memory_order_relaxed);
}

uint32_t GetPadding(uint32_t value, uint32_t alignment)
{
    if (alignment == 0)
        return 0;
    const uint32_t rest = value % alignment;
    // 5 with alignment 4 leaves a rest of 1 and needs 3; 8 leaves 0 and needs 0, not 4.
    return rest == 0 ? 0 : alignment - rest;
}

uint32_t AlignField(uint32_t offset, int alignment)
{
    const int a = std::min(alignment, kPackingLimit);
    // This also stops a negative alignment before the cast to unsigned.
    if (a <= 1)
        return offset;
    return offset + GetPadding(offset, uint32_t(a));
}

bool IsExtendedScanCode(int scanCode)
{
    switch (scanCode) {
    case 0x45: case 0x47: case 0x48: case 0x49: case 0x4B: case 0x4D: case 0x4F:
    case 0x50: case 0x51: case 0x52: case 0x53: case 0x9D: case 0xB8:
        return true;
    default:
        return false;
    }
}
