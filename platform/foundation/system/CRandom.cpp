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

uint8_t CRandom::TakeByte()
{
    if (poolCounter_ < 1)
        Refill();
    uint8_t b;
    std::memcpy(&b, reinterpret_cast<const uint8_t*>(pool_) + cursor_, 1);
    cursor_ += 1;
    poolCounter_ -= 1;
    return b;
}

uint32_t CRandom::TakeWord()
{
    if (poolCounter_ < 4)
        Refill();
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(pool_) + cursor_, 4);
    cursor_ += 4;
    poolCounter_ -= 4;
    return w;
}

uint8_t CRandom::GetByte(uint8_t low, uint8_t high)
{
    const uint32_t b = TakeByte();
    const uint32_t span = uint32_t(uint8_t(high - low)) + 1;
    return uint8_t(low + b % span);
}

uint64_t CRandom::GetUInt64(uint64_t low, uint64_t high)
{
    const uint64_t w0 = TakeWord();
    const uint64_t w1 = TakeWord();
    const uint64_t value = (w1 << 32) | w0;
    const uint64_t span = high - low + 1;
    if (span == 0)
        return value;  // the full range: no modulo by zero
    return low + value % span;
}
