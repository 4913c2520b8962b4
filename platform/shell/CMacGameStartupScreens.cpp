// Start-up screens, the menu bar and the options dialog.
#include "platform/shell/CMacGame.h"
#include "platform/shell/ApplicationEvents.h"

#include "Pellum/Win32Registry.h"
#include "host/menus/MenuBar.h"
#include "host/rsrc/ResourceFile.h"
#include "host/ui/Toolkit.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/Pending.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/foundation/threads/PumpEvents.h"
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/media/ui/COptionsDialog.h"
#include "platform/shell/QuitSignals.h"

#include <cstring>
#include <memory>

namespace {

// Layout of the record: a four-byte tag, four bytes of display ID, then eight zero bytes.
constexpr DWORD kPickedDeviceSize = 16;

} // namespace
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

void CMacGame::AddAdvancedOptions(COptionsPanel*) {}

const char* CMacGame::GetAdvancedOptionsKey()
{
    return "";
}

void CMacGame::AddGameOptions(COptionsPanel*) {}

// Lets pending events through during loading, but only while the splash is up; otherwise it
// returns at once.
void CMacGame::PumpWhileSplash()
{
    if (fSplashWindow)
        PumpEvents(kPumpEvents, 0.5, 0.0, kNoThreadID, 0.0);
}

OSStatus CMacGame::InstallMenuBar()
{
    host::menus::MenuBarHandle bar = host::menus::GetNewMBar(IsAquaMenuLayout() ? 129 : 128);
    if (!bar)
        return host::rsrc::kResNotFound;
    // The bar has to be current before the steps below, which delete a menu from it and search its
    // items.
    host::menus::SetMenuBar(bar);
    host::menus::DeleteMenu(132);
    // The display module takes Command-H itself.
    if (CDisplayManager::ModuleHasCapability()) {
        host::menus::MenuRef menu = nullptr;
        UInt16 item = 0;
        // The item is found by its command ID and not by position, so it works with either menu
        // layout. If it is absent, nothing is changed.
        if (host::menus::GetIndMenuItemWithCommandID(FourCharCodeOf("hide"), 1, &menu, &item) == noErr)
            host::menus::SetItemCmd(menu, item, 0);
    }
    host::menus::DrawMenuBar();
    InstallMenuKeyHandler();
    return noErr;
}

// Chooses the display, settles the stored mode and shows the options dialog if needed. It returns
// noErr to go on, with or without a dialog, and kStartupRefused when the player quits. The
// dialog's choices are stored only after Play.
OSStatus CMacGame::SelectDisplayAndShowOptions()
{
    CDebugLog* log = CDebugLog::GetInstance();
    // The display last played on; any other size or tag counts as none.
    UInt32 pickedID = 0;
    UInt8 picked[kPickedDeviceSize] = {};
    DWORD size = sizeof picked;
    if (RegQueryData(HKEY_CURRENT_USER, kDirectDrawConfigKey, "PickedDevice", picked, &size) &&
        size == kPickedDeviceSize && std::memcmp(picked, "dimd", 4) == 0)
        pickedID = UInt32(picked[4] | picked[5] << 8) << 16 | UInt32(picked[6] | picked[7] << 8);
    CDisplayRef display;
    if (pickedID != 0) {
        if (GDHandle device = CDisplayRef::DeviceForID(pickedID)) {
            display = CDisplayRef(device, pickedID);
            // A remembered display can still have a device without being active, and is then
            // dropped in favour of the main one.
            if (!IsActiveScreen(display))
                display = CDisplayRef();
        }
    }
    if (!display.IsValid()) {
        display = CDisplayRef::MainDisplay();
        // Clearing the ID also makes the test further down bring up the dialog, because the
        // display the player chose is gone.
        pickedID = 0;
    }

    CDisplayManager::Initialise(display, SInt16(GetIntProperty(FourCharCodeOf("spst"))), kDisplayModeTextIndices);
    // False keeps what the player has stored and fills only the gaps, so the read that follows
    // finds a full set.
    WriteDefaultDisplaySettings(false);
    DisplaySettings settings;
    ReadDisplaySettings(settings, CString());
    // The dialog shows the mode the game will open in.
    SettleStoredMode(settings, GetIntProperty(FourCharCodeOf("dwnw")), GetIntProperty(FourCharCodeOf("dwnh")),
                     GetStringProperty(FourCharCodeOf("regk")));
    DisplayModeSpec mode = RequestedModeOf(settings);
    // The selection's refresh word is 16.16 fixed point, as the video panel keeps it.
    mode.refresh = settings.refreshRate > 0 ? UInt32(settings.refreshRate) << 16 : 0;
    CDisplayManager::SetRequestedMode(mode);
    // Written before the dialog, so the version counts as seen even if the player then quits.
    if (fVersionChanged)
        WriteGameVersion();

    const char* key = GetStringProperty(FourCharCodeOf("regk"));
    bool shown = false, shouldShow = false;
    RegQueryBool(HKEY_CURRENT_USER, key ? key : "", "GameOptionsDialogShown", &shown);
    RegQueryBool(HKEY_CURRENT_USER, key ? key : "", "GameOptionsDialogShouldShow", &shouldShow);
    // The dialog is skipped only if it was shown before, is not asked for again, Command was not
    // held at launch and the remembered display is in use.
    if (shown && !shouldShow && !fCommandKeyAtLaunch && pickedID != 0)
        return noErr;

    std::unique_ptr<COptionsDialog> dialog(BuildOptionsDialog());
    if (!dialog) {
        log->Log("CMacGame", kLogWarning, "options dialog skipped: it cannot be shown here");
        return noErr;
    }
    // A quit signal while the dialog is up answers it as Quit does.
    shell::SetQuitSignalHandler(
        [](void* data) {
            // The void pointer was made from a COptionsDialog*, so it is cast back to exactly that
            // type before the dynamic_cast looks for the derived dialog.
            if (auto* options = dynamic_cast<CGameOptionsDialog*>(static_cast<COptionsDialog*>(data)))
                options->Quit();
        },
        dialog.get());
    // A quit signal overrides the dialog's own answer, even if that answer was Play.
    const bool play = dialog->RunDialog() && !shell::QuitSignalReceived();
    // Must come before the dialog is destroyed, or a late signal would call into a deleted object.
    shell::SetQuitSignalHandler(nullptr, nullptr);
    dialog.reset();
    // The toolkit sends the window's removal to the X server only when it
    // runs; it does not while the game does, and the dialog would stay on
    // screen above the game's window.
    host::ui::PumpToolkit();
    if (!play)
        return kStartupRefused;

    const UInt32 chosen = GetCurrentDisplay().GetDisplayID();
    // Mirrors the decoding above: 0x12345678 is stored as 34 12 78 56 after the tag.
    const UInt8 record[kPickedDeviceSize] = {'d', 'i', 'm', 'd', UInt8(chosen >> 16), UInt8(chosen >> 24),
                                            UInt8(chosen), UInt8(chosen >> 8), 0, 0, 0, 0, 0, 0, 0, 0};
    RegWriteData(HKEY_CURRENT_USER, kDirectDrawConfigKey, "PickedDevice", record, kPickedDeviceSize, REG_BINARY);
    if (fGammaAdjusted) {
        UInt64 bits = 0;
        // The double is copied to an integer and written by shifts, which gives low byte first
        // whatever the host's byte order. 1.0 becomes six zero bytes followed by F0 3F.
        std::memcpy(&bits, &fGamma, sizeof bits);
        UInt8 bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = UInt8(bits >> (8 * i));
        RegWriteData(HKEY_CURRENT_USER, key ? key : "", "Gamma", bytes, 8, REG_PELLUM_DOUBLE);
    }
    DisplayModeSpec picked2;
    CDisplayManager::GetChosenMode(picked2);
    settings.useDesktopResolution = picked2.useCurrentSize != 0;
    settings.useDesktopDepth = picked2.useCurrentDepth != 0;
    settings.width = SInt32(picked2.width);
    settings.height = SInt32(picked2.height);
    settings.depth = SInt32(picked2.depth);
    // Adding half a unit rounds the 16.16 rate to whole hertz: 59.94 is 0x3BF0A3, which becomes
    // 0x3C70A3 and then 60. Plain shifting would give 59.
    settings.refreshRate = SInt32((picked2.refresh + 0x8000) >> 16);
    WriteDisplaySettings(settings, CString());
    ApplyGameCommandLine();
    // Comes last, so that the display, gamma and mode written above are included in the save.
    RegSaveAndCloseAll();
    return noErr;
}

// The desktop display module is module 2; the 'dmdl' property names the module to use.
OSStatus CMacGame::RegisterDisplayModule()
{
    CDisplayManager::AddModule(2, new CDMModuleCG());
    // A property of 0 leaves the current module as it is. The desktop module is added first, so
    // that it can be selected here.
    if (const SInt32 module = GetIntProperty(FourCharCodeOf("dmdl")))
        CDisplayManager::SetCurrentModule(module);
    return noErr;
}

// This check and the four after it accept whatever they are given, so this class itself rules out
// no mode, depth or anti-aliasing level.
bool CMacGame::IsDisplayModeAllowed(SInt32, SInt32)
{
    return true;
}

bool CMacGame::IsDepthAllowed(SInt32)
{
    return true;
}

bool CMacGame::IsDisplayModeAllowedAlt(SInt32, SInt32)
{
    return true;
}

bool CMacGame::IsDepthAllowedAlt(SInt32)
{
    return true;
}

bool CMacGame::IsAntialiasLevelAllowed(SInt32)
{
    return true;
}
