#include "game/actions/BoltTypes.h"

#include "platform/foundation/system/Pending.h"

const BoltType* BoltType_Get(int32_t)
{
    PENDING("BoltType_Get");
    return nullptr;
}
