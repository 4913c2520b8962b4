#pragma once

// The engine's shared float generator in a test's hands: seeded for the test
// and put back as found, so draws elsewhere in the run see the state they
// would have seen without it.

#include "ry2api/rycore/ryrandom.h"

#include <cstdint>

namespace ry::test {

namespace engine_random {
constexpr uint32_t kMultiplier = 1664525u, kIncrement = 1013904223u;
// The multiplier's inverse modulo 2^32 (each Newton step doubles the good bits).
constexpr uint32_t Inverse()
{
    uint32_t x = kMultiplier;
    for (int i = 0; i < 5; ++i)
        x *= 2u - kMultiplier * x;
    return x;
}
static_assert(kMultiplier * Inverse() == 1u);
} // namespace engine_random

class EngineRandomKept {
public:
    EngineRandomKept() = default;
    explicit EngineRandomKept(uint32_t seed) { RyRandSeed(seed); }
    ~EngineRandomKept() { RyRandSeed(kept_); }
    EngineRandomKept(const EngineRandomKept&) = delete;
    EngineRandomKept& operator=(const EngineRandomKept&) = delete;

    // The shared state as it stands, read by one step and stepped back.
    static uint32_t State()
    {
        const uint32_t next = RyRand();
        const uint32_t now = (next - engine_random::kIncrement) * engine_random::Inverse();
        RyRandSeed(now);
        return now;
    }

private:
    const uint32_t kept_ = State();
};

} // namespace ry::test
