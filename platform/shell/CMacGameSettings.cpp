// Application settings, display settings and folders.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

void CMacGame::ReadDisplaySettings(DisplaySettings&, const CString&)
{
    PENDING("CMacGame::ReadDisplaySettings");
}

void CMacGame::WriteDisplaySettings(const DisplaySettings&, const CString&)
{
    PENDING("CMacGame::WriteDisplaySettings");
}

void CMacGame::WriteDefaultDisplaySettings(bool)
{
    PENDING("CMacGame::WriteDefaultDisplaySettings");
}

CFile CMacGame::GetSupportFolder(const CString&, bool)
{
    PENDING("CMacGame::GetSupportFolder");
    return CFile();
}

CFile CMacGame::GetResourcesFolder(const CString&, bool)
{
    PENDING("CMacGame::GetResourcesFolder");
    return CFile();
}

CFile CMacGame::GetSubfolder(const CString&, const CString&, bool)
{
    PENDING("CMacGame::GetSubfolder");
    return CFile();
}

bool CMacGame::GetPauseOnSuspend()
{
    PENDING("CMacGame::GetPauseOnSuspend");
    return false;
}

OSStatus CMacGame::PrepareSettings()
{
    PENDING("CMacGame::PrepareSettings");
    return noErr;
}

OSStatus CMacGame::ApplyGameCommandLine()
{
    PENDING("CMacGame::ApplyGameCommandLine");
    return noErr;
}

OSStatus CMacGame::ReadSuspendOptions()
{
    PENDING("CMacGame::ReadSuspendOptions");
    return noErr;
}

OSStatus CMacGame::ResetVBOSetting()
{
    PENDING("CMacGame::ResetVBOSetting");
    return noErr;
}

OSStatus CMacGame::SetMouseModifiers()
{
    PENDING("CMacGame::SetMouseModifiers");
    return noErr;
}

OSStatus CMacGame::PauseOtherApplications()
{
    PENDING("CMacGame::PauseOtherApplications");
    return noErr;
}

void CMacGame::ShutdownCleanup()
{
    PENDING("CMacGame::ShutdownCleanup");
}
