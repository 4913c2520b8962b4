#include "platform/foundation/system/CRandom.h"

#include "host/system/Gestalt.h"

#include <cstdlib>
#include <cstring>

CRandom::CRandom(uint32_t lowSeed, uint32_t highSeed)
{
    if (lowSeed == 0 && highSeed == 0)
        lowSeed = host::system::TickCount();
    lowSeed_ = lowSeed;
    seedWord_ = highSeed != 0 ? highSeed : lowSeed ^ kSeedMix;
    srandom(seedWord_);
    poolCounter_ = 0;
}

CRandom::~CRandom() = default;

void CRandom::Refill()
{
    for (uint32_t& w : pool_)
        w = uint32_t(random());
    poolCounter_ = kPoolWords;
    cursor_ = 0;
}

// Byte and word draws share one counter and cursor: a draw of n bytes refills
// the pool when fewer than n may still be read.
template <typename T>
T CRandom::Take()
{
    if (poolCounter_ < int16_t(sizeof(T)))
        Refill();
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(pool_) + cursor_, sizeof(T));
    cursor_ += sizeof(T);
    poolCounter_ -= int16_t(sizeof(T));
    return value;
}

uint8_t CRandom::GetByte(uint8_t low, uint8_t high)
{
    const uint32_t b = Take<uint8_t>();
    const uint32_t span = uint32_t(uint8_t(high - low)) + 1;
    return uint8_t(low + b % span);
}

uint64_t CRandom::GetUInt64(uint64_t low, uint64_t high)
{
    const uint64_t w0 = Take<uint32_t>();
    const uint64_t w1 = Take<uint32_t>();
    const uint64_t value = (w1 << 32) | w0;
    const uint64_t span = high - low + 1;
    if (span == 0)
        return value;  // the full range: no modulo by zero
    return low + value % span;
}
