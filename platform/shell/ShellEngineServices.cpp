#include "platform/shell/ShellEngineServices.h"

#include "platform/foundation/strings/CString.h"
#include "platform/shell/CMacGame.h"

int SetGameWindow(WindowRef window, int flag)
{
    if (CMacGame* game = CMacGame::GetInstance())
        game->AttachMainWindow(window, flag != 0);
    return 0;
}

CString& GetPreferredLocalisationIndex(CString& out, CMacGame* game, int flag)
{
    if (!game)
        game = CMacGame::GetInstance();
    out = game ? game->GetPreferredLanguage(flag != 0) : CString("0");
    return out;
}
