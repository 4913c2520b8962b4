// System requirement checks and display set-up checks.
#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/DirectInput/CursorControl.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "host/system/Gestalt.h"
#include "platform/foundation/system/CArgumentList.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/ui/ResourceAlert.h"

#include <algorithm>

namespace {

// A missing 'regk' property becomes empty text, so the registry calls get a valid pointer.
const char* SetupKeyOf(CMacGame& game)
{
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    return key ? key : "";
}

bool OnCommandLine(const char* option)
{
    return HasArgument(GetCommandLineArguments(), CString(option));
}

// A failed query counts as 0. A component that is not installed therefore falls short of any
// nonzero minimum.
SInt32 GestaltValue(UInt32 selector)
{
    int32_t response = 0;
    return host::system::Gestalt(selector, &response) == 0 ? response : 0;
}

// Takes 64 bits so that unsigned 32-bit figures keep their value.
CString Decimal(SInt64 value)
{
    CString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

} // namespace



SInt16 CMacGame::ShowErrorAlert(SInt32 code, const CString& first, const CString& second)
{
    SetCursorCaptured(false);
    ShowSystemCursor();
    // Codes up to 999 index the framework's table, higher ones the game's: 28 is entry 28 of
    // 'erst', 1005 is entry 5 of 'gert'.
    const bool gameTable = code > 999;
    const SInt16 table = SInt16(GetIntProperty(gameTable ? FourCharCodeOf("gert") : FourCharCodeOf("erst")));
    const SInt16 index = SInt16(gameTable ? code - 1000 : code);
    const SInt16 button = ShowResourceAlert(table, index, {first}, {second});
    // The cursor was freed so that the alert can be used; fCaptureMouse decides whether it is
    // captured again.
    SetCursorCaptured(fCaptureMouse);
    return button;
}

bool CMacGame::CheckMinimum(UInt32 actual, UInt32 required, SInt32 code, bool asVersion)
{
    if (required == 0 || actual >= required)
        return true;
    CString text;
    if (asVersion) {
        // Versions are packed with one hex digit per decimal digit, which is why they print with
        // %x: 0x1058 gives 10.5.8, and 0x1050 gives 10.5 because a zero fix is dropped. The larger
        // parts sit in the higher bits, so the plain comparison above orders versions correctly.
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
        // The version is in the upper 16 bits of the response: 0x07648000 becomes 0x0764, shown as
        // 7.6.4.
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
        // The property is in bytes, while the alert shows MiB: 536870912 shifted right by 20 is
        // 512.
        if (required != 0 && host::system::PhysicalMemoryBytes() < required) {
            ShowErrorAlert(30, CString(), Decimal(required >> 20));
            return kStartupRefused;
        }
    }
    return noErr;
}

OSStatus CMacGame::CheckDisplaySetup()
{
    const char* key = SetupKeyOf(*this);
    const CDisplayRef display = GetCurrentDisplay();
    DisplayGPUInfo card;
    GetDisplayGPUInfo(display, card);
    const CString renderer = GetRendererName(display);

    DWORD vendor = 0, device = 0;
    CString storedRenderer;
    // The comparison is reached only when all three stored values could be read, so a first run
    // with nothing stored does not reset the setting.
    if (RegQueryDWORD(HKEY_CURRENT_USER, key, "CardVendorID", &vendor) &&
        RegQueryDWORD(HKEY_CURRENT_USER, key, "CardDeviceID", &device) &&
        RegQueryString(HKEY_CURRENT_USER, key, "CardRenderer", storedRenderer) &&
        (vendor != card.vendorID || device != card.deviceID || storedRenderer != renderer))
        ResetVBOSetting();
    // Stored on every run, so the next start compares against the card used now.
    RegWriteDWORD(HKEY_CURRENT_USER, key, "CardVendorID", card.vendorID);
    RegWriteDWORD(HKEY_CURRENT_USER, key, "CardDeviceID", card.deviceID);
    RegWriteString(HKEY_CURRENT_USER, key, "CardRenderer", renderer);

    // The order matters: CheckDesktopResolution may write the mode settings that CheckVideoMemory
    // then reads. A failure skips the remaining checks and the capture, but the recording and
    // registration below still happen.
    OSStatus result = CheckDesktopResolution();
    if (result == noErr)
        result = CheckVideoMemory(display);
    if (result == noErr)
        result = CheckDisplayExtra(display);
    if (result == noErr) {
        // Capturing waits until the checks have passed, so their alerts appear before the displays
        // are taken.
        CaptureDisplays();
    }

    DisplayModeRecord mode;
    // The values follow the struct's field order, with height before width.
    if (CDisplayManager::GetCurrentMode(mode) == noErr)
        fModeAtSetup = {mode.refresh, mode.height, mode.width, mode.depth};
    DWORD colour = 0;
    // Written only when absent, so a value already set is kept.
    if (!RegQueryDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "InitialWindowBackgroundColor", &colour))
        RegWriteDWORD(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "InitialWindowBackgroundColor", 0);
    RegSaveAndCloseAll();
    if (CMsgBroadcaster* broadcaster = CDisplayManager::GetBroadcaster())
        broadcaster->AddListener(this);
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(&CMacGame::SaveScreenshot);
    return result;
}

OSStatus CMacGame::CheckDesktopResolution()
{
    const char* key = SetupKeyOf(*this);
    bool desktopRes = false, desktopDepth = false;
    RegQueryBool(HKEY_CURRENT_USER, key, "UseDesktopRes", &desktopRes);
    RegQueryBool(HKEY_CURRENT_USER, key, "UseDesktopDepth", &desktopDepth);
    // The switch acts as if both settings were on, without storing them. With neither on, the
    // stored mode is left alone.
    if (OnCommandLine("-nomonitorswitch"))
        desktopRes = desktopDepth = true;
    else if (!desktopRes && !desktopDepth)
        return noErr;
    DisplayModeRecord mode;
    const OSStatus status = CDisplayManager::GetCurrentMode(mode);
    if (status != noErr)
        return status;
    if (desktopRes) {
        RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenW", DWORD(mode.width));
        RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenH", DWORD(mode.height));
        // A NaN or negative rate is written as 0.
        const double rate = mode.refresh;
        // The fraction is cut, so 59.94 is stored as 59; the upper bound keeps the conversion
        // within a DWORD.
        RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenR", rate > 0 && rate < 4294967295.0 ? DWORD(rate) : 0);
    }
    // Any other depth leaves the stored ScreenD as it was.
    if (desktopDepth && (mode.depth == 16 || mode.depth == 32))
        RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenD", DWORD(mode.depth));
    return noErr;
}

// Makes two separate checks. The first asks whether the chosen mode fits in video memory and, if
// not, falls back to the default mode without refusing. The second compares the card's memory with
// the game's minimum and recommended amounts, and only the minimum can stop start-up.
OSStatus CMacGame::CheckVideoMemory(const CDisplayRef& display)
{
    if (OnCommandLine("-novramcheck"))
        return noErr;
    const char* key = SetupKeyOf(*this);
    const SInt32 defaultWidth = GetIntProperty(FourCharCodeOf("dwnw"));
    const SInt32 defaultHeight = GetIntProperty(FourCharCodeOf("dwnh"));
    const SInt32 defaultDepth = GetIntProperty(FourCharCodeOf("dvid"));
    const UInt32 spare = UInt32(GetIntProperty(FourCharCodeOf("spav")));
    const UInt32 minimum = UInt32(GetIntProperty(FourCharCodeOf("minv")));
    const UInt32 recommended = UInt32(GetIntProperty(FourCharCodeOf("recv")));

    auto readDWORD = [&](const char* name, SInt32 fallback) {
        DWORD value = 0;
        return RegQueryDWORD(HKEY_CURRENT_USER, key, name, &value) ? SInt32(value) : fallback;
    };
    const bool desktop = readDWORD("UseDesktopRes", 0) != 0 || readDWORD("UseDesktopDepth", 0) != 0;
    const SInt32 width = readDWORD("ScreenW", defaultWidth);
    const SInt32 height = readDWORD("ScreenH", defaultHeight);
    const SInt32 depth = readDWORD("ScreenD", defaultDepth);
    // The default mode is not tested, since it is what a failed test falls back to.
    if (desktop || width != defaultWidth || height != defaultHeight || depth != defaultDepth) {
        if (!CDisplayManager::HasVideoMemoryFor(SInt16(width), SInt16(height), SInt16(depth), SInt32(spare))) {
            ShowErrorAlert(10, CString(), CString());
            // The desktop flags have to be cleared along with the sizes; left on, they would make
            // CheckDesktopResolution write the desktop's mode back at the next start.
            RegWriteDWORD(HKEY_CURRENT_USER, key, "UseDesktopRes", 0);
            RegWriteDWORD(HKEY_CURRENT_USER, key, "UseDesktopDepth", 0);
            RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenW", DWORD(defaultWidth));
            RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenH", DWORD(defaultHeight));
            RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenD", DWORD(defaultDepth));
            RegWriteDWORD(HKEY_CURRENT_USER, key, "ScreenR", 0);
        }
    }

    // Taken as 64-bit and clamped, so cards of 2 GiB and more pass.
    const UInt32 memory = UInt32(std::min<uint64_t>(GetDisplayVideoMemory64(display), 0x7FFFFFFFu));
    constexpr UInt32 kMiB = 1048576;
    const std::vector<CString> figures = {Decimal(minimum / kMiB), Decimal(recommended / kMiB)};
    const SInt16 framework = SInt16(GetIntProperty(FourCharCodeOf("erst")));
    // A card may fall short by less than one MiB. With a minimum of 134217728 bytes, 133169152 is
    // refused and 133169153 passes. The signed 64-bit arithmetic lets a minimum of 0 become
    // negative instead of wrapping to a huge number, so it refuses no card.
    if (SInt64(memory) <= SInt64(minimum) - kMiB) {
        ShowResourceAlert(framework, 7, figures, {});
        // The setting only changes the outcome; the alert has been shown by then.
        bool runAnyway = false;
        RegQueryBool(HKEY_CURRENT_USER, key, "RunEvenIfNotEnoughVRAM", &runAnyway);
        return runAnyway ? OSStatus(noErr) : OSStatus(kStartupRefused);
    }
    // Reached only with the minimum met. This is a warning, and start-up goes on after it.
    if (SInt64(memory) <= SInt64(recommended) - kMiB && !OnCommandLine("-nolowvramwarning"))
        ShowResourceAlert(framework, 8, figures, {});
    return noErr;
}

// The default adds no entries, so CheckDisplayExtra returns before it asks for the renderer.
void CMacGame::DisplayCheckHook(std::vector<RendererBlacklistEntry>&) {}

OSStatus CMacGame::CheckDisplayExtra(const CDisplayRef& display)
{
    std::vector<RendererBlacklistEntry> blacklist;
    DisplayCheckHook(blacklist);
    if (blacklist.empty())
        return noErr;
    const UInt32 renderer = GetRendererID(display);
    const UInt32 system = GetSystemVersion();
    for (const RendererBlacklistEntry& entry : blacklist) {
        if (entry.rendererID != renderer)
            continue;
        // Both bounds are inclusive: 0x1050 to 0x1058 covers 10.5 through 10.5.8. The open lower
        // bound needs its own test, because as a number it would lie above every system version
        // and rule the entry out.
        if (entry.lowestSystem != 0xFFFFFFFF && entry.lowestSystem > system)
            continue;
        if (entry.highestSystem != 0xFFFFFFFF && entry.highestSystem < system)
            continue;
        // The first matching entry settles the matter. Button 3 opens the page and refuses; any
        // other button continues start-up without looking at later entries.
        if (ShowErrorAlert(28, CString(), CString()) != 3)
            return noErr;
        // The pattern is a product text, not a format: its two "%s" are replaced.
        CString address = GetIndexedString(kStringsOrvex, 1);
        const char* site = GetStringProperty(FourCharCodeOf("fnfu"));
        // A missing site still takes its turn as empty text, so the language text lands in the
        // second placeholder and not the first.
        for (const CString& value : {site ? CString(site) : CString(), GetIndexedString(kStringsOrvexLang, 1)}) {
            const SInt32 at = address.Find(CString("%s"));
            if (at < 0)
                break;
            // Each round replaces the two characters of one placeholder: "a/%s/%s" with "x" and
            // "en" becomes "a/x/%s", then "a/x/en".
            address.Replace(UInt32(at), 2, value);
        }
        OpenURL(address);
        return kStartupRefused;
    }
    return noErr;
}
