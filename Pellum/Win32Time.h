#pragma once

#include "Pellum/WinTypes.h"
#include "host/cf/MacTypes.h"

// Time functions of the Win32 layer: the performance counter, tick counts,
// dates and file times (local time, as the calendar clock counts it) and
// multimedia timers.

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

typedef DWORD LCID;

#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define TIME_NOSECONDS 0x00000002u

// 1601-01-01 to 1904-01-01 in 100-nanosecond units.
constexpr ULONGLONG kFileTime1904 = 95616288000000000ull;

// Counter ticks of a monotonic clock; the frequency is ticks per second.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Milliseconds since system start, low 32 bits.
DWORD GetTickCount();
DWORD timeGetTime();

void GetSystemTime(LPSYSTEMTIME time);
// wDayOfWeek and wMilliseconds are ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME time);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
// Compares whole seconds: -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// The text's length in characters plus 1, whatever the buffer size; the text
// is copied only into a non-null buffer of positive size, unterminated when it
// fills it. A null time means now.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR buffer, int size);
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR buffer, int size);

// Between FILETIMEs and calendar seconds since 1904-01-01 (local time); the
// sub-second part is lost.
void FileTimeToMacSeconds(const FILETIME* fileTime, SInt64* seconds);
void MacSecondsToFileTime(SInt64 seconds, LPFILETIME fileTime);
