#pragma once

#include <cstdint>

// Random bytes and 64-bit values in a range, drawn from a pool of 37 words
// refilled from the C library's random(). Every CRandom shares that generator:
// the last seeding wins. Not for anything security-relevant.
class CRandom {
public:
    // Both halves 0: seeded from the tick count.
    CRandom(uint32_t lowSeed, uint32_t highSeed);
    virtual ~CRandom();

    // low + b mod ((high - low) mod 256 + 1), with b one pool byte.
    uint8_t GetByte(uint8_t low, uint8_t high);
    // low + w mod (high - low + 1), with w two pool words (first the low half).
    // Over the full 64-bit range the raw value is returned.
    uint64_t GetUInt64(uint64_t low, uint64_t high);

private:
    static constexpr int kPoolWords = 37;
    static constexpr uint32_t kSeedMix = 0x5DEECE66u;

    void Refill();
    template <typename T>
    T Take();

    uint32_t seedWord_;
    uint32_t lowSeed_;
    uint32_t pool_[kPoolWords] = {};
    int16_t poolCounter_ = 0;
    uint32_t cursor_ = 0;  // byte offset into the pool
};
