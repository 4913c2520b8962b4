// The shell's side of the options dialog: the factory, the panels' hooks and
// the settings the panels hand to the shell.
#include "platform/shell/CMacGame.h"

#include "host/ui/Toolkit.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/options/CAdvancedOptionsPanel.h"
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/media/ui/Alerts.h"

#include <cmath>

namespace {

// Set only after the table was read successfully, so a failed attempt is tried again on the next
// SaveDisplayGamma call.
bool gDisplayGammaSaved = false;
GammaTable gDisplayGamma{};

} // namespace

// Returns null when the toolkit cannot start, so callers must check. Otherwise the new dialog is
// handed over as a plain pointer and is not kept here.
COptionsDialog* CMacGame::BuildOptionsDialog()
{
    // The dialog needs a display for the toolkit.
    if (!host::ui::InitToolkit()) {
        CDebugLog::GetInstance()->Log("CMacGame", kLogWarning, "options dialog: no display for the toolkit");
        return nullptr;
    }
    auto* dialog = new CGameOptionsDialog();
    dialog->CreateControls();
    dialog->AddAboutPanel();
    if (CDisplayManager::GetDisplayCount() > 1)
        dialog->AddDisplayPanel(reinterpret_cast<DisplayFilterProc>(GetPointerProperty(FourCharCodeOf("dclb"))),
                                nullptr);
    const UInt32 flags = UInt32(GetNumberProperty(FourCharCodeOf("stfe")));
    // One of the low three bits is enough for the video panel, which then gets the whole value: 8
    // adds no panel, 9 adds one with flags 9. The base value 7 has all three bits set.
    if (flags & 7)
        dialog->AddVideoPanel(flags, UInt32(GetNumberProperty(FourCharCodeOf("rtvr"))),
                              GetNumberProperty(FourCharCodeOf("rtts")) != 0, FilterDisplayMode, FilterDepth,
                              FilterAntialiasLevel);
    dialog->AddExtrasPanel();
    dialog->AddSupportPanel();
    if (!IsStartedByLauncher())
        dialog->AddAdvancedPanel();
    if (GetNumberProperty(FourCharCodeOf("test")) != 0)
        dialog->AddTestingPanel();
    return dialog;
}

CAdvancedOptionsPanel* CMacGame::NewAdvancedOptionsPanel(WindowRef window, const Rect& bounds)
{
    return new CAdvancedOptionsPanel(window, bounds, 0, false, true);
}

// Goes through NewAdvancedOptionsPanel, so the panel's construction arguments stand in one place.
COptionsPanel* CMacGame::CreateAdvancedPanel(WindowRef window, const Rect& bounds)
{
    return NewAdvancedOptionsPanel(window, bounds);
}

void CMacGame::DebugPanelCreated(COptionsPanel*) {}

void CMacGame::TestingPanelCreated(COptionsPanel*) {}

// Keeps the first table read successfully. Later calls return early, so a gamma changed in the
// meantime cannot replace the saved one.
void CMacGame::SaveDisplayGamma()
{
    if (gDisplayGammaSaved)
        return;
    gDisplayGammaSaved = CDisplayManager::GetGammaTable(GetCurrentDisplay(), gDisplayGamma) == noErr;
}

// The base has no games to list. The list is static, so the pointer is not null and stays valid
// after the call.
const std::vector<CString>* CMacGame::GetGameList()
{
    static const std::vector<CString> none;
    return &none;
}

void CMacGame::TestErrorAlerts()
{
    TestAlertTable(SInt16(GetIntProperty(FourCharCodeOf("erst"))));
    TestAlertTable(SInt16(GetIntProperty(FourCharCodeOf("gert"))));
}

void CMacGame::ReadDisplayMode(DisplayModeSpec& spec, const CString& suffix)
{
    DisplaySettings settings;
    ReadDisplaySettings(settings, suffix);
    spec = RequestedModeOf(settings);
    // RequestedModeOf fills the whole spec, so these two fields are set after it. The rate becomes
    // 16.16 fixed point: 60 is stored as 60 * 65536 = 3932160. Zero or a negative rate gives 0.
    spec.refresh = settings.refreshRate > 0 ? UInt32(settings.refreshRate) << 16 : 0;
    spec.flags = UInt32(settings.fsaaLevel);
}

void CMacGame::WriteDisplayMode(const DisplayModeSpec& spec, const CString& suffix)
{
    DisplaySettings settings;
    settings.useDesktopResolution = spec.useCurrentSize != 0;
    settings.useDesktopDepth = spec.useCurrentDepth != 0;
    settings.width = SInt32(spec.width);
    settings.height = SInt32(spec.height);
    settings.depth = SInt32(spec.depth);
    // Whole hertz, rounded: 59.94 is stored as 60.
    settings.refreshRate = SInt32(std::lround(double(spec.refresh) / 65536.0));
    // The spec's flags carry the antialiasing level, as in ReadDisplayMode; the two methods must
    // agree on this.
    settings.fsaaLevel = SInt32(spec.flags);
    WriteDisplaySettings(settings, suffix);
}

// The filters are handed to the video panel as plain functions, so they find the game through
// GetInstance. Without a game they let everything through. The flag chooses between the game's two
// sets of rules.
bool CMacGame::FilterDisplayMode(SInt32 width, SInt32 height, bool flag)
{
    CMacGame* game = GetInstance();
    if (!game)
        return true;
    return flag ? game->IsDisplayModeAllowedAlt(width, height) : game->IsDisplayModeAllowed(width, height);
}

bool CMacGame::FilterDepth(SInt32 depth, bool flag)
{
    CMacGame* game = GetInstance();
    if (!game)
        return true;
    return flag ? game->IsDepthAllowedAlt(depth) : game->IsDepthAllowed(depth);
}

bool CMacGame::FilterAntialiasLevel(SInt32 level)
{
    CMacGame* game = GetInstance();
    return !game || game->IsAntialiasLevelAllowed(level);
}
