// System requirement checks and display set-up checks.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

void CMacGame::DisplayCheckHook() {}

OSStatus CMacGame::CheckSystem()
{
    PENDING("CMacGame::CheckSystem");
    return noErr;
}

OSStatus CMacGame::CheckDisplaySetup()
{
    PENDING("CMacGame::CheckDisplaySetup");
    return noErr;
}

void CMacGame::CheckDesktopResolution()
{
    PENDING("CMacGame::CheckDesktopResolution");
}

void CMacGame::CheckVideoMemory()
{
    PENDING("CMacGame::CheckVideoMemory");
}

void CMacGame::CheckDisplayExtra()
{
    PENDING("CMacGame::CheckDisplayExtra");
}
