// System requirement checks and display set-up checks.
#include "platform/shell/CMacGame.h"

#include "Tevra/Source/DirectInput/CursorControl.h"
#include "host/system/Gestalt.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/Pending.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/ui/ResourceAlert.h"

namespace {

bool OnCommandLine(const char* option)
{
    return HasArgument(GetCommandLineArguments(), CString(option));
}

SInt32 GestaltValue(UInt32 selector)
{
    int32_t response = 0;
    return host::system::Gestalt(selector, &response) == 0 ? response : 0;
}

CString Decimal(SInt64 value)
{
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

} // namespace

void CMacGame::DisplayCheckHook() {}

SInt16 CMacGame::ShowErrorAlert(SInt32 code, const CString& first, const CString& second)
{
    SetCursorCaptured(false);
    ShowSystemCursor();
    const bool gameTable = code > 999;
    const SInt16 table = SInt16(GetIntProperty(gameTable ? FourCharCodeOf("gert") : FourCharCodeOf("erst")));
    const SInt16 index = SInt16(gameTable ? code - 1000 : code);
    const SInt16 button = ShowResourceAlert(table, index, {first}, {second});
    SetCursorCaptured(fCaptureMouse);
    return button;
}

bool CMacGame::CheckMinimum(UInt32 actual, UInt32 required, SInt32 code, bool asVersion)
{
    if (required == 0 || actual >= required)
        return true;
    CString text;
    if (asVersion) {
        const UInt32 major = (required >> 8) & 0xFF, minor = (required >> 4) & 0xF, fix = required & 0xF;
        if (fix != 0)
            text.Format("%x.%x.%x", major, minor, fix);
        else
            text.Format("%x.%x", major, minor);
    }
    ShowErrorAlert(code, CString(), text);
    return false;
}

OSStatus CMacGame::CheckSystem()
{
    const UInt32 system = GetSystemVersion();
    if (system >= 0x1000) {
        if (!CheckMinimum(system, UInt32(GetIntProperty(FourCharCodeOf("rosx"))), 3, true))
            return kStartupRefused;
        const UInt32 quickTime = UInt32(GestaltValue(FourCharCodeOf("qtim"))) >> 16;
        if (!CheckMinimum(quickTime, UInt32(GetIntProperty(FourCharCodeOf("rqtm"))), 6, true))
            return kStartupRefused;
    }
    if (!OnCommandLine("-nocpucheck")) {
        const SInt32 required = GetIntProperty(FourCharCodeOf("cpum"));
        if (required != 0 && GestaltValue(FourCharCodeOf("mclk")) < required) {
            ShowErrorAlert(29, CString(), Decimal(required));
            return kStartupRefused;
        }
    }
    if (!OnCommandLine("-nomemcheck")) {
        const UInt32 required = UInt32(GetIntProperty(FourCharCodeOf("pram")));
        if (required != 0 && host::system::PhysicalMemoryBytes() < required) {
            ShowErrorAlert(30, CString(), Decimal(required >> 20));
            return kStartupRefused;
        }
    }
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
