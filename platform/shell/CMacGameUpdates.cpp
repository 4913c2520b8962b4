// The software-update check of the start-up chain.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

OSStatus CMacGame::CheckForUpdates(bool)
{
    PENDING("CMacGame::CheckForUpdates");
    return noErr;
}
