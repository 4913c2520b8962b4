/*
 * Steps a shared 16-bit seed and returns it as the draw, so storing a saved seed repeats the
 * sequence. The seed is atomic, but the float state and the library generators are reset by plain
 * calls.
 */
#include "game/basics/GameRandom.h"

#include "ry2api/rycore/ryrandom.h"

#include <cstdlib>

namespace {
constexpr uint32_t kSeedStart = 12345;
constexpr uint32_t kFloatStateStart = 523948671u;
} // namespace

std::atomic<uint32_t> Game_RandomSeed{kSeedStart};
uint32_t Game_RandomFloatState = kFloatStateStart;

uint32_t Game_Random()
{
    // A compare-exchange keeps draws from two threads from losing a step.
    uint32_t seed = Game_RandomSeed.load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange reloads seed with the current value, so next is worked out afresh on the
    // retry.
    do {
        next = (seed * 9421u + 1u) & 0xFFFFu;
    } while (!Game_RandomSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return next;
}

void Game_ResetRandom()
{
    std::srand(0);
    Game_RandomSeed.store(kSeedStart, std::memory_order_relaxed);
    Game_RandomFloatState = kFloatStateStart;
    RyRandSeed(0);
    RyRandSeededSet(nullptr, 0);
}

uint32_t Game_GetRandomSeed() { return Game_RandomSeed.load(std::memory_order_relaxed); }

// Stored unmasked; only the low 16 bits affect the next draw.
void Game_SetRandomSeed(uint32_t seed) { Game_RandomSeed.store(seed, std::memory_order_relaxed); }
