#pragma once

// Absolute times (seconds since 1 January 2001, UTC) and date objects shaped
// like the platform's CFDate.

#include "host/cf/CFBase.h"

typedef double CFAbsoluteTime;
typedef double CFTimeInterval;

constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;
constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1904 = 3061152000.0;

class CFDateObject final : public CFObject {
public:
    explicit CFDateObject(CFAbsoluteTime time) : time(time) {}
    CFTypeID TypeID() const override { return kCFTypeIDDate; }
    CFHashCode Hash() const override;
    bool Equals(const CFObject& other) const override;

    CFAbsoluteTime time;
};

typedef const CFDateObject* CFDateRef;

CFAbsoluteTime CFAbsoluteTimeGetCurrent();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime time);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date);
