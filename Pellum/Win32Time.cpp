/*
 * Builds the Win32 clock, date and file-time calls on the calendar clock and the system's
 * monotonic clock. Dates pass through signed seconds since 1904: a SYSTEMTIME or FILETIME is
 * turned into seconds, and the result is built from those. Both formatting calls take their text
 * from CDateTime and share one copy routine.
 */
#include "Pellum/Win32Time.h"

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CDateTime.h"
#include "platform/foundation/system/Clock.h"

#include <cstring>
#include <ctime>

namespace {

constexpr SInt64 kSecondsPerDay = 86400;

// Rounds down where plain division rounds toward zero. Second -1 gives day -1, not day 0, so the
// last second of 1903 falls on the day before 1904-01-01.
SInt64 FloorDiv(SInt64 a, SInt64 b)
{
    SInt64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The weekday formula takes the remainder twice because it is negative for early dates: 1601-01-01
// is day -110667, which gives -6, then 1, a Monday.
void ToSystemTime(SInt64 seconds, LPSYSTEMTIME out)
{
    CDateTime date;
    date.Set(seconds);
    out->wYear = static_cast<WORD>(date.GetYear());
    out->wMonth = static_cast<WORD>(date.GetMonth());
    // 1904-01-01 was a Friday.
    out->wDayOfWeek = static_cast<WORD>(((FloorDiv(seconds, kSecondsPerDay) + 5) % 7 + 7) % 7);
    out->wDay = static_cast<WORD>(date.GetDay());
    out->wHour = static_cast<WORD>(date.GetHour());
    out->wMinute = static_cast<WORD>(date.GetMinute());
    out->wSecond = static_cast<WORD>(date.GetSecond());
    out->wMilliseconds = 0;
}

SInt64 FromSystemTime(const SYSTEMTIME* time)
{
    CDateTime date;
    date.SetDate(time->wYear, time->wMonth, time->wDay, time->wHour, time->wMinute, time->wSecond);
    return date.GetSeconds();
}

SInt64 SecondsOf(const SYSTEMTIME* time)
{
    return time ? FromSystemTime(time) : CDateTime::Now().GetSeconds();
}

int CopyOut(const CString& text, LPSTR buffer, int size)
{
    if (buffer && size > 0) {
        std::string bytes = text.GetStdString(GetDefaultStringEncoding());
        // strncpy fills the rest of the buffer with zeros, so size must not exceed the real
        // buffer. With "09:05:07" and size 8 all eight bytes are text and no zero follows, while
        // the result is 9.
        std::strncpy(buffer, bytes.c_str(), static_cast<size_t>(size));
    }
    return static_cast<int>(text.GetLength()) + 1;
}

} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = 1000000000LL; // the counter counts nanoseconds
    return TRUE;
}

DWORD GetTickCount()
{
    // The value wraps after about 49.7 days; unsigned subtraction of two counts still gives the
    // elapsed time across one wrap.
    return static_cast<DWORD>(GetMilliseconds());
}

DWORD timeGetTime()
{
    return GetTickCount();
}

// Gives local time, like the other calls here; a null pointer is ignored.
void GetSystemTime(LPSYSTEMTIME time)
{
    if (time)
        ToSystemTime(CDateTime::Now().GetSeconds(), time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime)
{
    if (!time || !fileTime)
        return FALSE;
    MacSecondsToFileTime(FromSystemTime(time), fileTime);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time)
{
    if (!fileTime || !time)
        return FALSE;
    SInt64 seconds = 0;
    FileTimeToMacSeconds(fileTime, &seconds);
    ToSystemTime(seconds, time);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    if (!fileTime || !localFileTime)
        return FALSE;
    *localFileTime = *fileTime; // file times are local already
    return TRUE;
}

// A null time counts as second 0, the start of 1904.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    SInt64 first = 0;
    SInt64 second = 0;
    if (a)
        FileTimeToMacSeconds(a, &first);
    if (b)
        FileTimeToMacSeconds(b, &second);
    return first < second ? -1 : (first > second ? 1 : 0);
}

// Locale and format string are ignored; without DATE_SHORTDATE the long form is used.
int GetDateFormatA(LCID, DWORD flags, const SYSTEMTIME* date, LPCSTR, LPSTR buffer, int size)
{
    CDateTime when;
    when.Set(SecondsOf(date));
    return CopyOut(when.GetText(true, false, (flags & DATE_SHORTDATE) ? shortDate : longDate, false), buffer, size);
}

int GetTimeFormatA(LCID, DWORD flags, const SYSTEMTIME* time, LPCSTR, LPSTR buffer, int size)
{
    CDateTime when;
    when.Set(SecondsOf(time));
    return CopyOut(when.GetText(false, true, shortDate, !(flags & TIME_NOSECONDS)), buffer, size);
}

void FileTimeToMacSeconds(const FILETIME* fileTime, SInt64* seconds)
{
    // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32. For
    // times before 1904 the unsigned subtraction wraps and the cast makes it negative: value 0
    // gives -9561628800 seconds.
    ULONGLONG value = (static_cast<ULONGLONG>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    // Signed, truncating toward zero: times before 1904 give negative seconds.
    *seconds = static_cast<SInt64>(value - kFileTime1904) / 10000000;
}

void MacSecondsToFileTime(SInt64 seconds, LPFILETIME fileTime)
{
    // Negative seconds work through unsigned wrap-around: -9561628800 comes back to 0.
    ULONGLONG value = static_cast<ULONGLONG>(seconds) * 10000000ull + kFileTime1904;
    fileTime->dwLowDateTime = static_cast<DWORD>(value);
    fileTime->dwHighDateTime = static_cast<DWORD>(value >> 32);
}
