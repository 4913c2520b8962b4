#include "platform/media/display/DisplayDebugCallback.h"

#include "platform/foundation/system/Pending.h"

void DisplayManagerDebugCallback()
{
    PENDING("DisplayManagerDebugCallback");
}
