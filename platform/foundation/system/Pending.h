#pragma once

#include <atomic>

// Marks a call into a subsystem that is not built yet. The name is reported
// once per call site; the caller then returns the neutral failure its own
// callers expect.
#define PENDING(name)                                                      \
    do {                                                                   \
        static std::atomic_flag ryPendingReported_ = ATOMIC_FLAG_INIT;     \
        if (!ryPendingReported_.test_and_set(std::memory_order_relaxed))   \
            ::ReportPending(name);                                         \
    } while (0)

// Writes "pending: <name>" to the debug log at warning level.
void ReportPending(const char* name);
