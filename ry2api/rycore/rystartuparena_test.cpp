#include "ry2api/rycore/rystartuparena.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class StartupArena : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(region_, 0xAB, sizeof region_);
        RyStartupArena = {region_, region_ + sizeof region_};
    }
    void TearDown() override { RyStartupArena = {nullptr, nullptr}; }
    alignas(16) uint8_t region_[64];
};

TEST_F(StartupArena, BlocksAreCarvedInOrderRoundedAndZeroed)
{
    struct Case {
        uint32_t size, alignment;
        ptrdiff_t at, next; // offsets in the region; at -1: no block
    } cases[] = {
        {5, 4, 0, 8},     // the size rounds up to 4
        {4, 1, 8, 12},    // alignments below 4 count as 4
        {8, 16, 16, 24},  // the position rounds up to the alignment
        {40, 4, 24, 64},  // exactly to the end
        {1, 4, -1, 64},   // nothing left: no block, the position stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " / " << c.alignment);
        auto* block = static_cast<uint8_t*>(RyStartupArenaAlloc(c.size, c.alignment));
        if (c.at < 0) {
            EXPECT_EQ(block, nullptr);
        } else {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block - region_, c.at);
            for (uint32_t i = 0; i < c.size; ++i)
                EXPECT_EQ(block[i], 0) << i;
        }
        EXPECT_EQ(RyStartupArena.position - region_, c.next);
    }
}

TEST_F(StartupArena, TooLargeOrInactiveGivesNothing)
{
    EXPECT_EQ(RyStartupArenaAlloc(65, 4), nullptr);
    EXPECT_EQ(RyStartupArenaAlloc(0xFFFFFFFFu, 4), nullptr) << "no wrap past the end";
    EXPECT_EQ(RyStartupArenaAlloc(4, 12), nullptr) << "alignments are powers of two";
    EXPECT_EQ(RyStartupArena.position, region_);
    RyStartupArena = {nullptr, nullptr};
    EXPECT_FALSE(RyStartupArenaActive());
    EXPECT_EQ(RyStartupArenaAlloc(4, 4), nullptr);
}

} // namespace
