#pragma once

#include <cstdint>
#include <limits>

// Float to integer with a defined result everywhere: truncation toward zero,
// and INT64_MIN (the processor's own answer) for NaN and values out of range.
// Callers that wrap mask the result.
inline int64_t RyTruncToInt64(float v)
{
    constexpr float kLimit = 9223372036854775808.0f; // 2^63
    if (!(v > -kLimit && v < kLimit))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}
