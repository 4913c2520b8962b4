// Version, language, about box, screenshots and updates.
#include "platform/shell/CMacGame.h"

#include "Pellum/WinUser.h"
#include "Tevra/Source/DirectInput/CursorControl.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/Pending.h"

namespace {

// The short version string of 'vers' 1 (a Pascal string after six bytes);
// empty without one or when it runs past the resource.
CString ShortVersionString()
{
    host::rsrc::OpenMainBundleResourceMap();
    const auto version = host::rsrc::GetResource(host::rsrc::MakeType("vers"), 1);
    if (!version || version->data.size() < 7)
        return CString();
    const std::vector<uint8_t>& bytes = version->data;
    const size_t length = bytes[6];
    if (7 + length > bytes.size())
        return CString();
    return CString(std::string(bytes.begin() + 7, bytes.begin() + 7 + long(length)).c_str(), -1,
                   kCFStringEncodingMacRoman);
}

} // namespace

OSStatus CMacGame::ShowAboutBox()
{
    if (const SInt32 command = GetIntProperty(FourCharCodeOf("abou"))) {
        PostMessageA(Pellum_WindowFromMacWindow(fMainWindow), WM_COMMAND, WPARAM(UInt32(command)), 0);
        return noErr;
    }
    const char* name = GetStringProperty(FourCharCodeOf("pnam"));
    const CString product = name ? CString(name) : CString();
    const CString version = ShortVersionString();
    // Pieced together, never formatted: the texts are not formats.
    const CString title = product + CString(" ") + version;
    const CString text = product + CString(" ") + version + CString("\r") + GetIndexedString(1000, 3) +
                         CString("\r\r") + GetIndexedString(1004, 90) + CString("\r");
    ShowSystemCursor();
    const std::string body = text.GetStdString(kCFStringEncodingMacRoman);
    const std::string caption = title.GetStdString(kCFStringEncodingMacRoman);
    MessageBoxA(Pellum_WindowFromMacWindow(fMainWindow), body.c_str(), caption.c_str(), 0x40u); // information icon, one OK button
    if (GetIntProperty(FourCharCodeOf("isfs")) != 0)
        ApplyCursorMode();
    return noErr;
}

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
