// Version, language, about box, screenshots and updates.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

CString CMacGame::GetVersionTitle()
{
    PENDING("CMacGame::GetVersionTitle");
    return CString();
}

void CMacGame::GetBuildInfo(const CString&, std::vector<CString>*)
{
    PENDING("CMacGame::GetBuildInfo");
}

CString CMacGame::GetDeveloperWarning()
{
    PENDING("CMacGame::GetDeveloperWarning");
    return CString();
}

void CMacGame::OpenHelpPage()
{
    PENDING("CMacGame::OpenHelpPage");
}

SInt32 CMacGame::GetDeliveryType()
{
    PENDING("CMacGame::GetDeliveryType");
    return 4; // the bundle does not say
}

std::vector<CString>& CMacGame::GetAboutLines()
{
    static std::vector<CString> lines;
    return lines;
}

CString CMacGame::GetUpdateFeedBase()
{
    PENDING("CMacGame::GetUpdateFeedBase");
    return CString();
}

OSStatus CMacGame::InitLanguage()
{
    PENDING("CMacGame::InitLanguage");
    return noErr;
}

void CMacGame::OnLanguageChanged() {}

OSStatus CMacGame::RunUpdater()
{
    PENDING("CMacGame::RunUpdater");
    return noErr;
}

void CMacGame::ExitQuickTime()
{
    PENDING("CMacGame::ExitQuickTime");
}

void CMacGame::CloseResourceFile()
{
    PENDING("CMacGame::CloseResourceFile");
}

void CMacGame::TakeScreenshot()
{
    PENDING("CMacGame::TakeScreenshot");
}

void CMacGame::PlayShutterSound()
{
    PENDING("CMacGame::PlayShutterSound");
}
