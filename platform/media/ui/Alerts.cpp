#include "platform/media/ui/Alerts.h"

#include "platform/foundation/system/Pending.h"

void TestAlertTable(SInt16)
{
    PENDING("TestAlertTable");
}
