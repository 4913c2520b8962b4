/*
 * Converts between a count of local seconds from the start of 1904 and calendar fields, CF dates
 * and text. The field getters split the count by pure day arithmetic, and SetDate joins fields
 * back into it, so neither consults a time zone. Zones come in only where an actual instant is
 * read or produced, through the C library's localtime_r and mktime. Text is made by filling a tm
 * from the same split and formatting it.
 */
#include "platform/foundation/system/CDateTime.h"

#include <cmath>
#include <ctime>
#include <locale.h>

namespace {

constexpr SInt64 kSecondsPerDay = 86400;

// Rounds down where plain division rounds toward zero. For -1 second, -1 / 86400 is 0, but the day
// wanted is -1.
SInt64 FloorDiv(SInt64 a, SInt64 b)
{
    SInt64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a Gregorian date.
SInt64 DaysFromCivil(SInt64 y, SInt64 m, SInt64 d)
{
    // Years are counted from March, so January and February belong to the previous year and a leap
    // day falls at the very end.
    y -= m <= 2;
    SInt64 era = FloorDiv(y, 400);
    SInt64 yoe = y - era * 400;
    // The day within the March-based year. (153 * n + 2) / 5 is the number of days before month n:
    // 0 for March, 31 for April, 61 for May.
    SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years always have 146097 days; 719468 moves the origin from 1 March of year 0
    // to 1 January 1970.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, using the same March-based year and 400-year blocks; the two must
// change together.
void CivilFromDays(SInt64 z, SInt64& y, SInt64& m, SInt64& d)
{
    z += 719468;
    SInt64 era = FloorDiv(z, 146097);
    SInt64 doe = z - era * 146097;
    SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    SInt64 mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// Comes to -24107: 66 years of 365 days plus 17 leap days before 1970.
const SInt64 kDays1904 = DaysFromCivil(1904, 1, 1);

struct Fields {
    SInt64 year, month, day, hour, minute, second, weekday, yearday;
};

// Works for negative counts too: -1 gives day -1 with 86399 seconds left, which is 23:59:59 on 31
// December 1903.
Fields Split(SInt64 seconds)
{
    Fields f{};
    SInt64 days = FloorDiv(seconds, kSecondsPerDay);
    SInt64 rest = seconds - days * kSecondsPerDay;
    SInt64 unixDays = days + kDays1904;
    CivilFromDays(unixDays, f.year, f.month, f.day);
    f.hour = rest / 3600;
    f.minute = rest / 60 % 60;
    f.second = rest % 60;
    // The remainder can be as low as -6, so 11 is added to keep it positive. Day 0 gives 11 % 7 =
    // 4, Thursday when Sunday is 0.
    f.weekday = ((unixDays % 7) + 11) % 7; // 1970-01-01 was a Thursday
    f.yearday = unixDays - DaysFromCivil(f.year, 1, 1);
    return f;
}

// Only the month needs normalising, as day and time simply add up. Month 13 gives m0 = 12, hence
// January of the next year; month 0 gives m0 = -1, hence December of the year before.
SInt64 Join(SInt64 year, SInt64 month, SInt64 day, SInt64 hour, SInt64 minute, SInt64 second)
{
    SInt64 m0 = month - 1;
    year += FloorDiv(m0, 12);
    m0 -= FloorDiv(m0, 12) * 12;
    SInt64 days = DaysFromCivil(year, m0 + 1, 1) + (day - 1) - kDays1904;
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// Takes the wall-clock fields of an instant in the local zone and stores them as if they had no
// zone.
CDateTime FromLocal(time_t t)
{
    tm local{};
    localtime_r(&t, &local);
    CDateTime result;
    result.SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return result;
}

tm ToTm(SInt64 seconds)
{
    Fields f = Split(seconds);
    tm t{};
    t.tm_year = int(f.year - 1900);
    t.tm_mon = int(f.month - 1);
    t.tm_mday = int(f.day);
    t.tm_hour = int(f.hour);
    t.tm_min = int(f.minute);
    t.tm_sec = int(f.second);
    t.tm_wday = int(f.weekday);
    t.tm_yday = int(f.yearday);
    // A negative value leaves it to mktime to work out whether daylight saving time applies.
    t.tm_isdst = -1;
    return t;
}

void AppendTime(std::string& out, const char* format, const tm& t)
{
    // The user's locale for names of days and months.
    static locale_t locale = [] {
        locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    char buffer[256];
    size_t n = locale ? strftime_l(buffer, sizeof(buffer), format, &t, locale) : strftime(buffer, sizeof(buffer), format, &t);
    out.append(buffer, n);
}

} // namespace

CDateTime CDateTime::Now()
{
    return FromLocal(time(nullptr));
}

CDateTime CDateTime::operator+(const CDateTime& other) const
{
    CDateTime r;
    // Adds as unsigned because signed overflow is undefined in C++; subtraction does the same.
    r.fSeconds = SInt64(UInt64(fSeconds) + UInt64(other.fSeconds));
    return r;
}

CDateTime CDateTime::operator-(const CDateTime& other) const
{
    CDateTime r;
    r.fSeconds = SInt64(UInt64(fSeconds) - UInt64(other.fSeconds));
    return r;
}

SInt32 CDateTime::GetSecond() const { return SInt32(Split(fSeconds).second); }
SInt32 CDateTime::GetMinute() const { return SInt32(Split(fSeconds).minute); }
SInt32 CDateTime::GetHour() const { return SInt32(Split(fSeconds).hour); }
SInt32 CDateTime::GetDay() const { return SInt32(Split(fSeconds).day); }
SInt32 CDateTime::GetMonth() const { return SInt32(Split(fSeconds).month); }
SInt32 CDateTime::GetYear() const { return SInt32(Split(fSeconds).year); }

void CDateTime::SetDate(SInt32 year, SInt32 month, SInt32 day, SInt32 hour, SInt32 minute, SInt32 second)
{
    fSeconds = Join(year, month, day, hour, minute, second);
}

void CDateTime::SetFromAbsoluteTime(CFAbsoluteTime time)
{
    // Infinity and NaN have no time_t value, so they lead to the "not set" state.
    if (!std::isfinite(time)) {
        fSeconds = 0;
        return;
    }
    // Shifts the origin from 2001 to 1970, then rounds down, so -0.5 becomes -1 and not 0.
    double unixTime = std::floor(time + kCFAbsoluteTimeIntervalSince1970);
    *this = FromLocal(time_t(unixTime));
}

void CDateTime::SetFromCFDate(CFDateRef date)
{
    SetFromAbsoluteTime(CFDateGetAbsoluteTime(date));
}

CFDateRef CDateTime::CopyCFDate() const
{
    tm t = ToTm(fSeconds);
    time_t instant = mktime(&t);
    CFAbsoluteTime absolute;
    // mktime returns -1 for failure, but also for the second before 1970 in UTC. A date of 31
    // December 1969 is therefore accepted as a real result.
    if (instant == time_t(-1) && !(t.tm_year == 69 && t.tm_mon == 11 && t.tm_mday == 31))
        absolute = double(fSeconds) - kCFAbsoluteTimeIntervalSince1904; // outside the C library's range
    else
        absolute = double(instant) - kCFAbsoluteTimeIntervalSince1970;
    return CFDateCreate(GetFrameworkAllocator(), absolute);
}

CString CDateTime::GetText(bool withDate, bool withTime, SInt32 dateForm, bool withSeconds) const
{
    std::string text;
    tm t = ToTm(fSeconds);
    if (withDate) {
        // The locale's own short form, also used for any dateForm value that is not one of the two
        // below.
        const char* format = "%x";
        if (dateForm == longDate)
            format = "%A, %B %-d, %Y";
        else if (dateForm == abbrevDate)
            format = "%a, %b %-d, %Y";
        AppendTime(text, format, t);
    }
    if (withDate && withTime)
        text += " ";
    if (withTime)
        AppendTime(text, withSeconds ? "%H:%M:%S" : "%H:%M", t);
    CString result(text.c_str(), int(text.size()), kCFStringEncodingUTF8);
    // Empty output from non-empty bytes means the locale's text was not UTF-8. ISO Latin-1 gives
    // every byte a character, so the second reading yields text.
    if (result.IsEmpty() && !text.empty())
        result = CString(text.c_str(), int(text.size()), kCFStringEncodingISOLatin1);
    return result;
}
