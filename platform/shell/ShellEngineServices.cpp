#include "platform/shell/ShellEngineServices.h"

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/Pending.h"

int SetGameWindow(WindowRef, int)
{
    PENDING("SetGameWindow");
    return 0;
}

CString& GetPreferredLocalisationIndex(CString& out, CMacGame*, int)
{
    PENDING("GetPreferredLocalisationIndex");
    out = CString("-1");
    return out;
}
