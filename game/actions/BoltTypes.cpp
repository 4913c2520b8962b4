#include "game/actions/BoltTypes.h"

#include "platform/foundation/system/Pending.h"

const BoltType* BoltType_Get(int32_t)
{
    PENDING("BoltType_Get");
    return nullptr;
}

int32_t BoltType_FindByName(const char*)
{
    PENDING("BoltType_FindByName");
    return -1;
}
