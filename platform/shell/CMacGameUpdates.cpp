// The software-update check of the start-up chain.
#include "platform/shell/CMacGame.h"

#include "platform/shell/SoftwareUpdateCheck.h"

OSStatus CMacGame::CheckForUpdates(bool forced)
{
    return RunSoftwareUpdateCheck(*this, forced);
}
