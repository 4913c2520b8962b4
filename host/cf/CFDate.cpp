#include "host/cf/CFDate.h"

#include <cstring>
#include <ctime>

CFHashCode CFDateObject::Hash() const
{
    CFHashCode h = 0;
    std::memcpy(&h, &time, sizeof(h) < sizeof(time) ? sizeof(h) : sizeof(time));
    return h;
}

bool CFDateObject::Equals(const CFObject& other) const
{
    return time == static_cast<const CFDateObject&>(other).time;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9 - kCFAbsoluteTimeIntervalSince1970;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime time)
{
    return new CFDateObject(time);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date)
{
    return date ? date->time : 0.0;
}
