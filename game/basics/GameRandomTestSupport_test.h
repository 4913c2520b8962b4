#pragma once

// The game's random draws in a test's hands: the seed set so that the next
// draw is a chosen value (the generator's step is invertible), and put back
// as found.

#include "game/basics/GameRandom.h"

#include <cstdint>

namespace game::test {

class NextDraw {
public:
    NextDraw() = default;
    explicit NextDraw(uint32_t value) { Set(value); }
    ~NextDraw() { Game_SetRandomSeed(kept_); }
    NextDraw(const NextDraw&) = delete;
    NextDraw& operator=(const NextDraw&) = delete;

    // The next Game_Random() returns the value (its low 16 bits).
    void Set(uint32_t value) { Game_SetRandomSeed(((value - 1u) * kInverse) & 0xFFFFu); }

private:
    static constexpr uint32_t kInverse = 26629; // of the step's multiplier 9421, modulo 65536
    static_assert((9421u * kInverse) % 65536u == 1u);
    const uint32_t kept_ = Game_GetRandomSeed();
};

} // namespace game::test
