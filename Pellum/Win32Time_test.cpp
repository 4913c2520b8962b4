/*
 * Checks the clocks, conversions and formatting calls with fixed dates and short sleeps. File
 * times are written as one 64-bit number and split or joined by two small helpers. Conversions are
 * run in both directions, so an error in either shows. Clock tests set only lower bounds, because
 * a sleep may last longer than asked.
 */
#include "Pellum/Win32Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

ULONGLONG Value(const FILETIME& time)
{
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The inverse of Value: the first cast keeps the low 32 bits, the shift moves down the high ones.
FILETIME Make(ULONGLONG value)
{
    return FILETIME{DWORD(value), DWORD(value >> 32)};
}

TEST(Win32Time, PerformanceCounterCountsNanoseconds)
{
    LARGE_INTEGER frequency{};
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    // The frequency must stay the same between calls, as callers may read it once and keep it.
    LARGE_INTEGER again{};
    QueryPerformanceFrequency(&again);
    EXPECT_EQ(again.QuadPart, frequency.QuadPart);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    LARGE_INTEGER before{}, after{};
    EXPECT_TRUE(QueryPerformanceCounter(&before));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QueryPerformanceCounter(&after);
    EXPECT_GE(after.QuadPart - before.QuadPart, 10000000LL);
}

TEST(Win32Time, TickCountsAgreeAndAdvance)
{
    DWORD tick = GetTickCount();
    DWORD time = timeGetTime();
    DWORD after = GetTickCount();
    // The second reading must lie between the first and the third. Comparing unsigned distances
    // from the first keeps this true across a wrap: from 0xFFFFFFFE to 1 is 3.
    EXPECT_LE(DWORD(time - tick), DWORD(after - tick));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(DWORD(GetTickCount() - tick), 20u);
}

TEST(Win32Time, FileTimesCountLocalTimeFrom1601)
{
    // The offsets are seconds since 1904 times 10000000. 86401 is one day and one second, hence
    // January 2 at 00:00:01. 3034672245 is 35123 days plus 45045 seconds, which is the leap day
    // 2000-02-29 at 12:30:45.
    struct Case {
        SYSTEMTIME date;
        ULONGLONG fileTime;
        WORD dayOfWeek;
    } cases[] = {
        {{1904, 1, 0, 1, 0, 0, 0, 0}, 95616288000000000ull, 5}, // a Friday
        {{1904, 1, 0, 2, 0, 0, 1, 0}, 95616288000000000ull + 86401ull * 10000000ull, 6},
        {{2000, 2, 0, 29, 12, 30, 45, 0}, 95616288000000000ull + 3034672245ull * 10000000ull, 2},
        {{1601, 1, 0, 1, 0, 0, 0, 0}, 0, 1}, // before 1904: negative seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.wYear);
        FILETIME fileTime{};
        SYSTEMTIME in = c.date;
        // Neither value may reach the file time; on the way back the weekday is worked out from
        // the date and the milliseconds are 0.
        in.wMilliseconds = 999; // ignored
        in.wDayOfWeek = 3;      // ignored
        EXPECT_TRUE(SystemTimeToFileTime(&in, &fileTime));
        EXPECT_EQ(Value(fileTime), c.fileTime);
        SYSTEMTIME out{};
        EXPECT_TRUE(FileTimeToSystemTime(&fileTime, &out));
        EXPECT_EQ(out.wYear, c.date.wYear);
        EXPECT_EQ(out.wMonth, c.date.wMonth);
        EXPECT_EQ(out.wDay, c.date.wDay);
        EXPECT_EQ(out.wHour, c.date.wHour);
        EXPECT_EQ(out.wMinute, c.date.wMinute);
        EXPECT_EQ(out.wSecond, c.date.wSecond);
        EXPECT_EQ(out.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(out.wMilliseconds, 0);
    }
}

TEST(Win32Time, ConversionsDropTheSubSecondPart)
{
    FILETIME fileTime = Make(kFileTime1904 + 12345678ull); // 1.2345678 s
    SInt64 seconds = -1;
    FileTimeToMacSeconds(&fileTime, &seconds);
    EXPECT_EQ(seconds, 1);
    MacSecondsToFileTime(seconds, &fileTime);
    // The 2345678 units beyond the whole second are gone after the round trip.
    EXPECT_EQ(Value(fileTime), kFileTime1904 + 10000000ull);
    FILETIME local{};
    EXPECT_TRUE(FileTimeToLocalFileTime(&fileTime, &local));
    EXPECT_EQ(Value(local), Value(fileTime));
}

TEST(Win32Time, CompareFileTimeComparesWholeSeconds)
{
    // The first pair is 1.0 and 1.5 seconds, equal once cut to whole seconds. The last pair needs
    // a signed comparison, since file time 0 is a negative number of seconds.
    struct Case {
        ULONGLONG a, b;
        LONG result;
    } cases[] = {
        {kFileTime1904 + 10000000ull, kFileTime1904 + 15000000ull, 0},
        {kFileTime1904 + 10000000ull, kFileTime1904 + 20000000ull, -1},
        {kFileTime1904 + 30000000ull, kFileTime1904 + 20000000ull, 1},
        {0, kFileTime1904, -1},
    };
    for (const Case& c : cases) {
        FILETIME a = Make(c.a), b = Make(c.b);
        EXPECT_EQ(CompareFileTime(&a, &b), c.result) << c.a << " " << c.b;
    }
}

TEST(Win32Time, SystemTimeIsNowInLocalTime)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    time_t t = time(nullptr);
    tm local{};
    localtime_r(&t, &local);
    EXPECT_EQ(now.wYear, local.tm_year + 1900);
    EXPECT_EQ(now.wDayOfWeek, local.tm_wday);
    EXPECT_EQ(now.wMilliseconds, 0);
}

TEST(Win32Time, FormatsReportTheSizeTheyNeed)
{
    SYSTEMTIME date{2009, 7, 0, 14, 9, 5, 7, 0};
    // A null buffer with size 0 only asks for the size, terminator included.
    int needed = GetDateFormatA(0, 0, &date, nullptr, nullptr, 0);
    ASSERT_GT(needed, 1);
    char buffer[128];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(GetDateFormatA(0, 0, &date, nullptr, buffer, 0), needed); // writes nothing
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetDateFormatA(0, 0, &date, nullptr, buffer, sizeof(buffer)), needed);
    // The reported size is one more than the string's length.
    EXPECT_EQ(int(std::strlen(buffer)), needed - 1);
    EXPECT_NE(std::strstr(buffer, "2009"), nullptr);
    // A buffer the text fills exactly is not terminated; nothing past it is written.
    std::memset(buffer, 'x', sizeof(buffer));
    // One byte less than needed holds the text but not its zero.
    EXPECT_EQ(GetDateFormatA(0, 0, &date, nullptr, buffer, needed - 1), needed);
    EXPECT_EQ(buffer[needed - 1], 'x');

    int shortNeeded = GetDateFormatA(0, DATE_SHORTDATE, &date, nullptr, nullptr, 0);
    EXPECT_LT(shortNeeded, needed);
    // A null date stands for the current day, so only a non-empty text can be expected.
    EXPECT_GT(GetDateFormatA(0, 0, nullptr, nullptr, nullptr, 0), 1); // today

    // Eight characters and the terminator make 9; without seconds it is five and 6.
    EXPECT_EQ(GetTimeFormatA(0, 0, &date, nullptr, buffer, sizeof(buffer)), 9);
    EXPECT_STREQ(buffer, "09:05:07");
    EXPECT_EQ(GetTimeFormatA(0, TIME_NOSECONDS, &date, nullptr, buffer, sizeof(buffer)), 6);
    EXPECT_STREQ(buffer, "09:05");
}

} // namespace
