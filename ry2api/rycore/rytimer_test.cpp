#include "ry2api/rycore/rytimer.h"

#include "ry2api/rycore/Win32Fake_test.h"

#include <gtest/gtest.h>

namespace {

RyTicks Make(uint32_t low, int32_t high) { return RyTicks{low, high}; }

struct FixedClock : ::testing::Test {
    void TearDown() override { ry::test::FakeResetClock(); }
};

TEST(RyTicks, SubtractionBorrowsFromTheHighWord)
{
    struct Case {
        RyTicks a, b, out;
    } cases[] = {
        {Make(0, 1), Make(1, 0), Make(0xFFFFFFFFu, 0)},
        {Make(5, 0), Make(3, 0), Make(2, 0)},
        {Make(0, 0), Make(1, 0), Make(0xFFFFFFFFu, -1)},
        {Make(0x80000000u, 2), Make(0x80000000u, 1), Make(0, 1)},
    };
    for (const Case& c : cases) {
        RyTicks out{};
        RyTicksSub(&out, &c.a, &c.b);
        EXPECT_EQ(out.low, c.out.low);
        EXPECT_EQ(out.high, c.out.high);
    }
}

TEST_F(FixedClock, ConversionsAreZeroBeforeTheTimerStarts)
{
    // Runs in its own process under CTest, where no test has started the timer yet.
    if (RyTimerFrequency().low || RyTimerFrequency().high)
        GTEST_SKIP() << "timer already started in this process";
    RyTicks t = Make(12345, 0);
    EXPECT_EQ(RyTicksToSeconds(&t), 0.0f);
    EXPECT_EQ(RyTicksToMs(&t), 0.0f);
}

TEST_F(FixedClock, ConversionsDivideByTheFrequency)
{
    ry::test::FakeSetFrequency(1000000000);
    RyTimerInit();
    RyTicks five = Make(static_cast<uint32_t>(5000000000ull & 0xFFFFFFFFu), 1);
    EXPECT_FLOAT_EQ(RyTicksToSeconds(&five), 5.0f);
    EXPECT_FLOAT_EQ(RyTicksToMs(&five), 5000.0f);
    // A zero frequency gives 0 for both.
    ry::test::FakeSetFrequency(0);
    RyTimerInit();
    EXPECT_EQ(RyTicksToSeconds(&five), 0.0f);
    EXPECT_EQ(RyTicksToMs(&five), 0.0f);
}

TEST_F(FixedClock, TicksCountFromTheBaseAndWrap)
{
    ry::test::FakeSetCounter(1000);
    RyTimerInit();
    EXPECT_EQ(RyTimerBase().low, 1000u);
    RyTicks t{};
    RyGetTicks(&t); // equal to the base: 0
    EXPECT_EQ(t.low, 0u);
    EXPECT_EQ(t.high, 0);
    ry::test::FakeSetCounter(1000 + 0x100000005ll);
    RyGetTicks(&t);
    EXPECT_EQ(t.low, 5u);
    EXPECT_EQ(t.high, 1);
    ry::test::FakeSetCounter(400); // below the base: the counter wrapped
    RyGetTicks(&t);
    uint64_t expected = 400ull + 0x7FFFFFFFFFFFFFFFull - 1000ull;
    EXPECT_EQ(t.low, static_cast<uint32_t>(expected));
    EXPECT_EQ(t.high, static_cast<int32_t>(expected >> 32));
}

TEST_F(FixedClock, ReadingsNeverDecreaseWhileTheCounterMoves)
{
    RyTimerInit();
    RyTicks previous{};
    RyGetTicks(&previous);
    for (int i = 0; i < 1000; ++i) {
        RyTicks now{};
        RyGetTicks(&now);
        RyTicks delta{};
        RyTicksSub(&delta, &now, &previous);
        ASSERT_GE(delta.high, 0);
        previous = now;
    }
}

} // namespace
