#include "platform/foundation/system/CRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// The words random() gives after srandom(seed).
std::vector<uint32_t> Sequence(uint32_t seed, int count)
{
    srandom(seed);
    std::vector<uint32_t> words;
    for (int i = 0; i < count; ++i)
        words.push_back(uint32_t(random()));
    return words;
}

TEST(CRandom, DrawsWordsFromThePoolAndRefillsIt)
{
    std::vector<uint64_t> draws;
    {
        CRandom r(0, 1234);
        for (int i = 0; i < 5; ++i)
            draws.push_back(r.GetUInt64(0, ~uint64_t(0)));  // full range: raw values
    }
    const std::vector<uint32_t> w = Sequence(1234, 74);
    // Four draws use words 0-7 of the first pool; the fifth takes word 8 and then,
    // with fewer than 4 bytes left to read, word 0 of a refilled pool.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(draws[i], (uint64_t(w[2 * i + 1]) << 32) | w[2 * i]) << i;
    EXPECT_EQ(draws[4], (uint64_t(w[37]) << 32) | w[8]);
}

TEST(CRandom, BytesShareTheCounterWithWords)
{
    std::vector<int> bytes;
    {
        CRandom r(0, 99);
        for (int i = 0; i < 38; ++i)
            bytes.push_back(r.GetByte(0, 255));
    }
    const std::vector<uint32_t> w = Sequence(99, 74);
    const auto* pool = reinterpret_cast<const uint8_t*>(w.data());
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(bytes[i], pool[i]) << i;
    EXPECT_EQ(bytes[37], pool[37 * 4]);  // the 38th byte comes from a refill
}

TEST(CRandom, RangesAndSeeds)
{
    CRandom r(7, 0);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i)
        seen.insert(r.GetByte(0, 255));
    EXPECT_EQ(seen.size(), 256u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(r.GetByte(10, 10), 10);
        const uint8_t b = r.GetByte(3, 5);
        EXPECT_GE(b, 3);
        EXPECT_LE(b, 5);
        const uint64_t v = r.GetUInt64(1000, 1003);
        EXPECT_GE(v, 1000u);
        EXPECT_LE(v, 1003u);
        EXPECT_EQ(r.GetUInt64(5, 5), 5u);
    }

    std::vector<uint64_t> a, b;
    {
        CRandom first(42, 0);
        for (int i = 0; i < 20; ++i)
            a.push_back(first.GetUInt64(0, 1000000));
    }
    {
        CRandom second(42, 0);
        for (int i = 0; i < 20; ++i)
            b.push_back(second.GetUInt64(0, 1000000));
    }
    EXPECT_EQ(a, b);
    CRandom ticks(0, 0);  // seeded from the clock; draws still land in range
    EXPECT_LE(ticks.GetUInt64(0, 9), 9u);
}

} // namespace
