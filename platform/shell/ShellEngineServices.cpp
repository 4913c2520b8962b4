#include "platform/shell/ShellEngineServices.h"

#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/Pending.h"
#include "platform/shell/CMacGame.h"

int SetGameWindow(WindowRef window, int flag)
{
    if (CMacGame* game = CMacGame::GetInstance())
        game->AttachMainWindow(window, flag != 0);
    return 0;
}

CString& GetPreferredLocalisationIndex(CString& out, CMacGame*, int)
{
    PENDING("GetPreferredLocalisationIndex");
    out = CString("-1");
    return out;
}
