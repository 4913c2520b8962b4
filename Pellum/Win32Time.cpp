#include "Pellum/Win32Time.h"

#include "platform/foundation/system/Pending.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    PENDING("QueryPerformanceCounter");
    if (count)
        count->QuadPart = 0;
    return FALSE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    PENDING("QueryPerformanceFrequency");
    if (frequency)
        frequency->QuadPart = 0;
    return FALSE;
}
