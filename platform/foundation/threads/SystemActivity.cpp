#include "platform/foundation/threads/SystemActivity.h"

#include "platform/foundation/system/Pending.h"
#include "platform/foundation/threads/PumpEvents.h"

bool CanUpdateSystemActivity()
{
    PENDING("CanUpdateSystemActivity");
    return false;
}

UpdateSystemActivityProc GetUpdateSystemActivity()
{
    return nullptr;
}
