// Owner: F5
#include "platform/foundation/network/NetworkAddresses.h"

#include "platform/foundation/system/Pending.h"

bool IsNetworkAvailable(SInt32)
{
    PENDING("IsNetworkAvailable");
    return false;
}

OSErr OpenURL(const CString&)
{
    PENDING("OpenURL");
    return -108;
}
