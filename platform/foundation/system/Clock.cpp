/*
 * Reads a monotonic system clock in whole milliseconds. One process-wide atomic holds the chosen
 * source, and until it is set the raw clock is used.
 */
#include "platform/foundation/system/Clock.h"

#include <atomic>
#include <climits>
#include <ctime>

namespace {

// Lies outside the range of SInt32, so no source passed in can look like unset.
constexpr int64_t kUnset = INT64_MIN;
std::atomic<int64_t> gClockSource{kUnset};

} // namespace

void SetClockSource(SInt32 source)
{
    int64_t expected = kUnset;
    gClockSource.compare_exchange_strong(expected, source);
}

UInt64 GetMilliseconds()
{
    int64_t source = gClockSource.load(std::memory_order_relaxed);
    timespec ts{};
    if (source == 1) {
        clock_gettime(CLOCK_MONOTONIC, &ts);
        UInt64 ns = UInt64(ts.tv_sec) * 1000000000ull + UInt64(ts.tv_nsec);
        return ns / 1000 / 1000;
    }
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    UInt64 us = UInt64(ts.tv_sec) * 1000000ull + UInt64(ts.tv_nsec) / 1000;
    return us / 1000;
}
