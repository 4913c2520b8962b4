/*
 * Gives neutral answers to flag queries and name lookups for extras, debris and types. The result
 * is 0 where it is a flag word or a switch and -1 where it is an index, because 0 could be a real
 * index. Each routine reports its own name through PENDING, and the two recording routines store
 * nothing.
 */
#include "game/support/Extras.h"

#include "platform/foundation/system/Pending.h"

uint8_t Extras_Suspended = 0;

uint64_t Extras_MaskFlags(uint32_t maskLow, uint32_t maskHigh)
{
    (void)maskLow;
    (void)maskHigh;
    PENDING("Extras_MaskFlags");
    return 0;
}

int32_t Extras_IsOn(const char* name)
{
    (void)name;
    PENDING("Extras_IsOn");
    return 0;
}

int32_t Extras_FindByName(const char* name)
{
    (void)name;
    PENDING("Extras_FindByName");
    return -1;
}

void Extras_SetFoundInLevel(int32_t extra, int32_t level)
{
    (void)extra;
    (void)level;
    PENDING("Extras_SetFoundInLevel");
}

void Extras_SetFoundInArea(int32_t extra, int32_t area)
{
    (void)extra;
    (void)area;
    PENDING("Extras_SetFoundInArea");
}

int32_t Debris_FindByName(const char* name)
{
    (void)name;
    PENDING("Debris_FindByName");
    return -1;
}

uint32_t TypeTable_IdByName(const char* name)
{
    (void)name;
    PENDING("TypeTable_IdByName");
    return 0;
}
