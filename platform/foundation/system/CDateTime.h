#pragma once

#include "host/cf/CFDate.h"
#include "platform/foundation/strings/CString.h"

enum : SInt32 { shortDate = 0, longDate = 1, abbrevDate = 2 };

// Calendar time as signed seconds since midnight, 1 January 1904, local time;
// 0 means not set. Field arithmetic uses the Gregorian calendar throughout.
class CDateTime {
public:
    CDateTime() = default;
    explicit CDateTime(UInt32 seconds) : fSeconds(seconds) {}

    static CDateTime Now();
    void Set(SInt64 seconds) { fSeconds = seconds; }
    bool IsSet() const { return fSeconds != 0; }
    SInt64 GetSeconds() const { return fSeconds; }

    CDateTime operator+(const CDateTime& other) const;
    CDateTime operator-(const CDateTime& other) const;
    bool operator<(const CDateTime& other) const { return fSeconds < other.fSeconds; }
    bool operator>(const CDateTime& other) const { return fSeconds > other.fSeconds; }
    bool operator>=(const CDateTime& other) const { return fSeconds >= other.fSeconds; }
    bool operator<=(const CDateTime& other) const { return fSeconds <= other.fSeconds; }
    bool operator==(const CDateTime& other) const { return fSeconds == other.fSeconds; }
    bool operator!=(const CDateTime& other) const { return fSeconds != other.fSeconds; }

    SInt32 GetSecond() const;
    SInt32 GetMinute() const;
    SInt32 GetHour() const;
    SInt32 GetDay() const;   // 1-31
    SInt32 GetMonth() const; // 1-12
    SInt32 GetYear() const;
    // Out-of-range fields carry over (month 13 is January of the next year).
    void SetDate(SInt32 year, SInt32 month, SInt32 day, SInt32 hour, SInt32 minute, SInt32 second);

    // From an absolute time, in the local time zone; seconds truncated.
    void SetFromAbsoluteTime(CFAbsoluteTime time);
    void SetFromCFDate(CFDateRef date);
    // A new date (the caller releases it) for the same instant, the local
    // time zone's offset at that time taken into account.
    CFDateRef CopyCFDate() const;

    // Local date text in the form (shortDate, longDate, abbrevDate) and/or
    // time text, one space between; empty when neither is wanted.
    CString GetText(bool withDate, bool withTime, SInt32 dateForm, bool withSeconds) const;

private:
    SInt64 fSeconds = 0;
};
