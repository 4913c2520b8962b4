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

// Multimedia timers, fired on the main thread from the event loop.
typedef UINT MMRESULT;
typedef void (*LPTIMECALLBACK)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u
#define TIME_CALLBACK_FUNCTION 0x0000u
#define TIME_CALLBACK_EVENT_SET 0x0010u
#define TIME_CALLBACK_EVENT_PULSE 0x0020u
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_INVALFLAG 8u

// The timer's id, or MMSYSERR_INVALFLAG (event pulse), MMSYSERR_NOMEM or
// MMSYSERR_ERROR (the event loop refused the timer); ids never take those
// values. callback is the event handle for TIME_CALLBACK_EVENT_SET. The
// first firing comes after the delay; the resolution is ignored.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Its id is handed out again by a later timeSetEvent. TIMERR_NOCANDO for an
// id that is not an active timer.
MMRESULT timeKillEvent(UINT timerId);
