// Owner: M2
#include "platform/media/ui/ResourceAlert.h"

#include "platform/foundation/system/Pending.h"

SInt16 ShowResourceAlert(SInt16, SInt16, const std::vector<CString>&, const std::vector<CString>&)
{
    PENDING("ShowResourceAlert");
    return 0;
}
