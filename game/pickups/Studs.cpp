/*
 * Adds studs to a signed 64-bit counter, first scaling the amount by whichever multiplier extras
 * are on. Multiplication and addition both saturate, so a huge product stays at the top instead of
 * wrapping.
 */
#include "game/pickups/Studs.h"

#include "game/extras/Extras.h"

#include <limits>

namespace {
struct Multiplier {
    uint32_t bit;
    int64_t factor;
};
constexpr Multiplier kMultipliers[] = {{0x4, 2}, {0x8, 3}, {0x10, 4}, {0x20, 6}, {0x40, 8}, {0x80, 10}};
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// a * b, saturated at the top (amounts are not negative in play).
int64_t MulSat(int64_t a, int64_t b)
{
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : kMax;
    return r;
}
} // namespace

void Studs_AddScaled(int64_t* counter, int64_t amount, int32_t applyExtras, int32_t roundTo10)
{
    if (!counter)
        return;
    if (applyExtras && !Extras_Suspended) {
        uint32_t mask = 0;
        for (const Multiplier& m : kMultipliers)
            mask |= m.bit;
        const uint64_t on = Extras_MaskFlags(mask, 0);
        // The factors compound: x2 and x3 together give x6, and all six give x11520.
        for (const Multiplier& m : kMultipliers)
            if (on & m.bit)
                amount = MulSat(amount, m.factor);
    }
    int64_t sum;
    if (__builtin_add_overflow(*counter, amount, &sum) || sum < 0)
        sum = kMax;
    // Rounding follows saturation, so a full counter ends at 9223372036854775800, not INT64_MAX.
    if (roundTo10)
        sum -= sum % 10;
    *counter = sum;
}
