/*
 * Tests 64-bit tick values held as an unsigned low word and a signed high word: subtraction,
 * conversion to seconds and milliseconds, and readings of the performance counter. The arithmetic
 * cases run from tables, while the live ones start the timer and compare it with direct counter
 * reads. The test of an unstarted timer depends on state shared by the process, so it skips itself
 * once a frequency is set.
 */
#include "ry2api/rycore/rytimer.h"

#include "Pellum/Win32Time.h"

#include <gtest/gtest.h>

namespace {

RyTicks Make(uint32_t low, int32_t high) { return RyTicks{low, high}; }

TEST(RyTicks, SubtractionBorrowsFromTheHighWord)
{
    // In the third row 0 - 1 borrows from a high word of 0, which leaves all ones below and -1
    // above, the two's complement form of -1.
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

TEST(RyTimer, ConversionsAreZeroBeforeTheTimerStarts)
{
    // Runs in its own process under CTest, where no test has started the timer yet.
    if (RyTimerFrequency().low || RyTimerFrequency().high)
        GTEST_SKIP() << "timer already started in this process";
    RyTicks t = Make(12345, 0);
    EXPECT_EQ(RyTicksToSeconds(&t), 0.0f);
    EXPECT_EQ(RyTicksToMs(&t), 0.0f);
}

TEST(RyTimer, ConversionsDivideByTheFrequency)
{
    RyTimerInit(); // the Win32 performance counter counts nanoseconds
    EXPECT_EQ(RyTimerFrequency().low, 1000000000u);
    EXPECT_EQ(RyTimerFrequency().high, 0);
    // 5000000000 is 1 * 2^32 + 705032704, so the high word is 1 and the mask keeps the rest.
    RyTicks five = Make(static_cast<uint32_t>(5000000000ull & 0xFFFFFFFFu), 1);
    EXPECT_FLOAT_EQ(RyTicksToSeconds(&five), 5.0f);
    EXPECT_FLOAT_EQ(RyTicksToMs(&five), 5000.0f);
}

TEST(RyTimer, TicksCountFromTheBase)
{
    LARGE_INTEGER before{}, after{};
    QueryPerformanceCounter(&before);
    RyTimerInit();
    QueryPerformanceCounter(&after);
    RyTicks base = RyTimerBase();
    int64_t baseValue = static_cast<int64_t>((uint64_t(uint32_t(base.high)) << 32) | base.low);
    // The base must lie between the two direct reads, so RyTimerInit has to take a new one even if
    // an earlier test started the timer.
    EXPECT_GE(baseValue, before.QuadPart);
    EXPECT_LE(baseValue, after.QuadPart);
    RyTicks t{};
    RyGetTicks(&t);
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    int64_t elapsed = static_cast<int64_t>((uint64_t(uint32_t(t.high)) << 32) | t.low);
    EXPECT_GE(elapsed, 0);
    EXPECT_LE(elapsed, now.QuadPart - baseValue);
}

TEST(RyTimer, ReadingsNeverDecreaseWhileTheCounterMoves)
{
    RyTimerInit();
    RyTicks previous{};
    RyGetTicks(&previous);
    for (int i = 0; i < 1000; ++i) {
        RyTicks now{};
        RyGetTicks(&now);
        RyTicks delta{};
        RyTicksSub(&delta, &now, &previous);
        // The sign of the difference sits in the high word, and equal readings pass.
        ASSERT_GE(delta.high, 0);
        previous = now;
    }
}

TEST(RyTimer, ReadingsCountFromTheBaseAndWrap)
{
    // The last row expects 10 - 20 + 0x7FFFFFFFFFFFFFFF = 0x7FFFFFFFFFFFFFF5, so the count stays
    // non-negative after a wrap.
    struct Case {
        int64_t reading, base;
        uint32_t low;
        int32_t high;
    } cases[] = {
        {1000, 1000, 0, 0},                          // equal to the base: 0
        {1000 + 0x100000005ll, 1000, 5, 1},          // carries into the high word
        {10, 20, 0xFFFFFFF5u, 0x7FFFFFFF},           // below the base: the counter wrapped
    };
    for (const Case& c : cases) {
        RyTicks t = RyTicksFromReading(c.reading, c.base);
        EXPECT_EQ(t.low, c.low) << c.reading << " - " << c.base;
        EXPECT_EQ(t.high, c.high) << c.reading << " - " << c.base;
    }
}

} // namespace
