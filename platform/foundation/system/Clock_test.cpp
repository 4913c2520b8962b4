/*
 * Checks the millisecond clock against real time, and CDateTime's fields, arithmetic, zone
 * conversion and text. CDateTime counts seconds from the start of 1904 in local time, so tests
 * that compare it with UTC instants first fix the process's time zone through a scoped helper. The
 * clock source is also process-wide, and a choice made in one test stays for those that follow.
 */
#include "platform/foundation/system/CDateTime.h"
#include "platform/foundation/system/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

TEST(Clock, MillisecondsNeverDecreaseAndFollowRealTime)
{
    SetClockSource(1);
    SetClockSource(0); // only the first setting counts
    UInt64 previous = GetMilliseconds();
    for (int i = 0; i < 1000; ++i) {
        UInt64 now = GetMilliseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
    auto wallStart = std::chrono::steady_clock::now();
    UInt64 start = GetMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    UInt64 elapsed = GetMilliseconds() - start;
    auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallStart).count();
    // The wall interval encloses the measured one; the small allowances on both sides cover
    // rounding to whole milliseconds.
    EXPECT_GE(elapsed, 119u);
    EXPECT_LE(elapsed, UInt64(wall) + 2);
}

// Runs the body with the process's time zone set to tz.
class TimeZone {
public:
    // Copies the old value before setenv, which may invalidate the pointer getenv returned. tzset
    // makes the C library take up the new zone.
    explicit TimeZone(const char* tz)
    {
        const char* old = getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone()
    {
        // A variable that was absent is removed again, because an empty TZ is not the same as
        // none.
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

TEST(CDateTime, FieldsRoundTrip)
{
    struct Case { SInt32 y, mo, d, h, mi, s; };
    // The dates sit on edges: a leap day, the zero of the count, the second before it, and
    // 2040-02-06 06:28:16, which is exactly 2^32 seconds after the start of 1904. 2100 is not a
    // leap year.
    const Case cases[] = {
        {2008, 2, 29, 23, 59, 59}, {1904, 1, 1, 0, 0, 0}, {1903, 12, 31, 23, 59, 59},
        {2040, 2, 6, 6, 28, 16}, {2100, 3, 1, 12, 0, 0}, {1970, 1, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d);
        CDateTime t;
        t.SetDate(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
    }
    CDateTime epoch;
    epoch.SetDate(1904, 1, 1, 0, 0, 1);
    EXPECT_EQ(epoch.GetSeconds(), 1);
    EXPECT_FALSE(CDateTime().IsSet());
    EXPECT_TRUE(epoch.IsSet());
    // Past 2040 the seconds no longer fit 32 bits and still count on.
    CDateTime late;
    late.SetDate(2040, 2, 6, 6, 28, 16);
    EXPECT_GT(late.GetSeconds(), SInt64(0xFFFFFFFFll));
    CDateTime carry;
    // Month 14 of 2007 carries over into February 2008.
    carry.SetDate(2007, 14, 1, 0, 0, 0);
    EXPECT_EQ(carry.GetYear(), 2008);
    EXPECT_EQ(carry.GetMonth(), 2);
}

TEST(CDateTime, ComparisonAndArithmetic)
{
    CDateTime high, low;
    // The low 32 bits of `high` are all zero and those of `low` all one, so comparing only the low
    // halves would reverse the order.
    high.Set(SInt64(1) << 32);
    low.Set(0xFFFFFFFFll);
    EXPECT_TRUE(high > low);
    EXPECT_TRUE(low < high);
    EXPECT_TRUE(high >= high);
    EXPECT_EQ((high - low).GetSeconds(), 1);
    EXPECT_EQ((high + low).GetSeconds(), (SInt64(1) << 32) + 0xFFFFFFFFll);
    EXPECT_EQ(CDateTime(5u).GetSeconds(), 5);
}

TEST(CDateTime, AbsoluteTimesInTheLocalZone)
{
    // POSIX zone strings count westwards, so CET-1 is one hour ahead of UTC; summer time runs from
    // the last Sunday of March to the last Sunday of October.
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    CDateTime t;
    // 2008-02-29 22:59:59.9 UTC is 23:59:59 in Central European winter time.
    const CFAbsoluteTime at = 226018799.9;
    t.SetFromAbsoluteTime(at);
    EXPECT_EQ(t.GetYear(), 2008);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 23);
    EXPECT_EQ(t.GetSecond(), 59);

    CFDateRef date = t.CopyCFDate();
    // The fraction was dropped on the way in: 226018799.9 comes back as 226018799.0.
    EXPECT_DOUBLE_EQ(CFDateGetAbsoluteTime(date), 226018799.0);
    CDateTime back;
    back.SetFromCFDate(date);
    EXPECT_EQ(back, t);
    // The date came from a Copy call, so the caller owns it and releases it.
    CFRelease(date);

    // Summer time: the offset of that instant, not of today, applies.
    CDateTime summer;
    summer.SetDate(2008, 7, 1, 12, 0, 0);
    CFDateRef s = summer.CopyCFDate();
    CDateTime summerBack;
    summerBack.SetFromCFDate(s);
    EXPECT_EQ(summerBack, summer);
    CFRelease(s);
}

TEST(CDateTime, NowFollowsTheLocalClock)
{
    // With a zero offset, local time equals UTC and can be compared with time().
    TimeZone zone("UTC0");
    time_t before = time(nullptr);
    CDateTime now = CDateTime::Now();
    time_t after = time(nullptr);
    // The distance between the 1904 and 1970 epochs, 2082844800 seconds.
    SInt64 offset = SInt64(kCFAbsoluteTimeIntervalSince1904 - kCFAbsoluteTimeIntervalSince1970);
    EXPECT_GE(now.GetSeconds(), SInt64(before) + offset);
    EXPECT_LE(now.GetSeconds(), SInt64(after) + offset);
}

TEST(CDateTime, Text)
{
    CDateTime t;
    t.SetDate(2008, 2, 29, 23, 59, 58);
    // The first two flags ask for the date and the time; with neither, the text is empty. The last
    // one adds the seconds.
    EXPECT_TRUE(t.GetText(false, false, shortDate, true).IsEmpty());
    EXPECT_EQ(std::string(t.GetText(false, true, shortDate, true).GetUTF8()), "23:59:58");
    EXPECT_EQ(std::string(t.GetText(false, true, shortDate, false).GetUTF8()), "23:59");
    CString date = t.GetText(true, false, longDate, false);
    CString both = t.GetText(true, true, longDate, false);
    // Only the year is looked for, so the order and wording of the long date stay free.
    EXPECT_TRUE(date.Contains(CString("2008")));
    EXPECT_EQ(std::string(both.GetUTF8()), std::string(date.GetUTF8()) + " 23:59");
    EXPECT_TRUE(t.GetText(true, false, abbrevDate, false).Contains(CString("29")));
}

} // namespace
