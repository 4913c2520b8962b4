/*
 * Runs the modal options window shown before play, with one tab for each panel added.
 * CreateControls has to come first, since AddPanel does nothing without the tabs control. The Add
 * methods then build the panels, which AddPanel loads and collects in fPanels, and RunDialog
 * blocks until a button ends the modal loop. Both buttons arrive as commands and both save
 * everything through WriteEverything. RunDialog returns true only after Play, and only if no panel
 * asked for a relaunch.
 */
#include "platform/media/options/CGameOptionsDialog.h"

#include "Pellum/Win32Registry.h"
#include "host/events/EventLoop.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/options/CAboutPanel.h"
#include "platform/media/options/CDebugOptionsPanel.h"
#include "platform/media/options/CExtrasOptionsPanel.h"
#include "platform/media/options/CStartupOptionsPanel.h"
#include "platform/media/options/CSupportOptionsPanel.h"
#include "platform/media/options/CTestingOptionsPanel.h"
#include "platform/media/options/CVideoOptionsPanel.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/media/ui/CDisplayPicker.h"
#include "platform/shell/CMacGame.h"

#include <algorithm>

namespace {

constexpr UInt32 kMovableModalWindowClass = 4;
constexpr UInt32 kWindowAttributes = (1u << 4) | (1u << 25) | (1u << 28);
constexpr UInt32 kStretchBoth = kLayoutStretchHorizontal | kLayoutStretchVertical;
constexpr UInt32 kRightBottom = kLayoutRight | kLayoutBottom;
constexpr UInt32 kLeftBottom = kLayoutLeft | kLayoutBottom;
constexpr UInt32 kStretchBottom = kLayoutStretchHorizontal | kLayoutBottom;
constexpr UInt32 kRelaunchDelaySeconds = 3;
constexpr SInt32 kRelaunchAlert = 32;

} // namespace

CGameOptionsDialog::CGameOptionsDialog()
    : CMacWindow(kMovableModalWindowClass, kWindowAttributes, CRect(0, 0, 680, 650)), fShell(CMacGame::GetInstance())
{
    // The starting size is also the smallest, and 32767 is the largest value an SInt16 coordinate
    // can hold.
    SetResizeLimits(HISize{680, 650}, HISize{32767, 32767});
    AddEventType(host::events::kEventClassKeyboard, host::events::kEventRawKeyDown);
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlHit);
    AddEventType(host::ui::kEventClassCommand, host::ui::kEventCommandProcess);
}

CGameOptionsDialog::~CGameOptionsDialog() = default;

void CGameOptionsDialog::CreateControls()
{
    WindowRef window = GetWindowRef();
    CRootControl* root = GetRootControl();
    SetTitle(StartupText(25));
    // The alert position on the main screen: centred across, a third of the free height above.
    const Rect screen = CDisplayRef::MainDisplay().GetRect();
    const CRect frame = GetBounds(host::ui::kWindowStructureRgn);
    // An empty screen rectangle leaves the window where it is. On a 1280 x 800 screen at the
    // origin, a 680 x 650 frame goes to left 300, top 50. A frame larger than the screen is held
    // at the screen's left or top edge by the max with 0.
    if (screen.right > screen.left && screen.bottom > screen.top) {
        const SInt16 left = SInt16(screen.left + std::max(0, (screen.right - screen.left) - frame.Width()) / 2);
        const SInt16 top = SInt16(screen.top + std::max(0, (screen.bottom - screen.top) - frame.Height()) / 3);
        CRect placed = frame;
        placed.MoveTo(left, top);
        host::ui::SetWindowBounds(GetWindowRef(), host::ui::kWindowStructureRgn, placed);
    }

    fTabs = new CTabsControl(window, CRect(0, 0, 640, 450));
    root->AddSubview(fTabs);
    fTabs->SetLayout(kStretchBoth, kStretchBoth, 20, 20, 20, 96);

    fPlayButton = new CPushButton(window, CRect(0, 0, 80, 20), StartupText(26));
    root->AddSubview(fPlayButton);
    fPlayButton->SetCommandID(kCommandPlay);
    fPlayButton->SetDefaultButton(true);

    fQuitButton = new CPushButton(window, CRect(0, 0, 80, 20), StartupText(31));
    root->AddSubview(fQuitButton);
    fQuitButton->SetCommandID(kCommandQuit);
    fQuitButton->SetCancelButton(true);
    fQuitButton->SizeToFit();

    fHint = new CStaticText(window, CRect(0, 0, 360, 32), StartupText(15));
    root->AddSubview(fHint);

    fShowCheckBox = new CCheckBox(window, CRect(0, 0, 240, 20), StartupText(14), 1);
    root->AddSubview(fShowCheckBox);
    fShowCheckBox->SizeToFit();
    fShowCheckBox->SetLayout(kLeftBottom, kLeftBottom, 20, 20, 120, 60);

    const char* key = OptionsSettingsKey();
    // Until the dialog has been completed once, the box starts ticked whatever the other setting
    // says. After that the stored choice counts, and an absent one reads as false.
    if (!ReadSettingBool(key, "GameOptionsDialogShown", false))
        fShouldShow = true;
    else
        fShouldShow = ReadSettingBool(key, "GameOptionsDialogShouldShow", false);
    fShowCheckBox->SetValue(fShouldShow ? 1 : 0);
    fHint->SetVisible(!fShouldShow);

    fPlayButton->SetEnabled(true);
    fPlayButton->SetTitle(StartupText(26));
    fPlayButton->SizeToFit();
    // Collects the right margin from the window edge inwards. With both buttons 80 wide, Play gets
    // 20, Quit 120 and the hint 220. Each button must be sized to its title before its width is
    // added, or the next control would overlap it or leave a gap.
    SInt16 right = 20;
    fPlayButton->SetLayout(kRightBottom, kRightBottom, 20, 20, right, 24);
    right = SInt16(right + fPlayButton->GetBounds().Width() + 20);
    fQuitButton->SetLayout(kRightBottom, kRightBottom, 20, 20, right, 24);
    right = SInt16(right + fQuitButton->GetBounds().Width() + 20);
    fHint->SetLayout(kStretchBottom, kStretchBottom, 20, 20, right, 24);
    fHint->SizeToFit();
}

// Gives only a starting size for a new panel, as AddPanel replaces it with a layout that stretches
// with the tabs.
CRect CGameOptionsDialog::PanelBounds()
{
    CRect bounds = fTabs ? fTabs->GetBounds() : CRect(0, 0, 640, 450);
    bounds.Inset(20, 20);
    return bounds;
}

// The common path for all panels. The panel's own value text becomes the tab's title, and the
// panel listens to the tabs control.
void CGameOptionsDialog::AddPanel(COptionsPanel* panel)
{
    if (!panel || !fTabs)
        return;
    fTabs->AddTab(panel->GetValueText(), panel, 0);
    fTabs->AddListener(panel);
    panel->SetLayout(kStretchBoth, kStretchBoth, 20, 32, 20, 8);
    fPanels.push_back(panel);
    // The settings must be read first, because UpdateControls shows what ReadSettings has put into
    // the panel's members.
    panel->ReadSettings();
    panel->UpdateControls();
}

void CGameOptionsDialog::AddAboutPanel()
{
    AddPanel(new CAboutPanel(GetWindowRef(), PanelBounds()));
}

void CGameOptionsDialog::AddDisplayPanel(DisplayFilterProc filter, void* filterData)
{
    AddPanel(new CDisplayPicker(GetWindowRef(), PanelBounds(), StartupText(1), StartupText(2), filter, filterData));
}

void CGameOptionsDialog::AddVideoPanel(UInt32 flags, UInt32 minimumVideoMemory, bool extraBuffer,
                                       DisplaySizeFilter sizeFilter, DisplayDepthFilter depthFilter,
                                       AntialiasLevelFilter levelFilter)
{
    AddPanel(new CVideoOptionsPanel(GetWindowRef(), PanelBounds(), flags, minimumVideoMemory, extraBuffer, sizeFilter,
                                    depthFilter, levelFilter));
}

void CGameOptionsDialog::AddStartupPanel()
{
    AddPanel(new CStartupOptionsPanel(GetWindowRef(), PanelBounds()));
}

void CGameOptionsDialog::AddTestingPanel()
{
    auto* panel = new CTestingOptionsPanel(GetWindowRef(), PanelBounds());
    // The shell gets the panel before AddPanel reads the settings, so whatever it sets up is in
    // place by then. The debug and advanced panels keep the same order.
    if (fShell)
        fShell->TestingPanelCreated(panel);
    AddPanel(panel);
}

void CGameOptionsDialog::AddDebugPanel()
{
    auto* panel = new CDebugOptionsPanel(GetWindowRef(), PanelBounds());
    if (fShell)
        fShell->DebugPanelCreated(panel);
    AddPanel(panel);
}

void CGameOptionsDialog::AddExtrasPanel()
{
    // The same version bound guards the message list in the panel itself. Below it the tab is left
    // out.
    if (GetSystemVersion() < 0x1000)
        return;
    AddPanel(new CExtrasOptionsPanel(GetWindowRef(), PanelBounds()));
}

void CGameOptionsDialog::AddSupportPanel()
{
    AddPanel(new CSupportOptionsPanel(GetWindowRef(), PanelBounds()));
}

void CGameOptionsDialog::AddAdvancedPanel()
{
    if (!fShell)
        return;
    COptionsPanel* panel = fShell->CreateAdvancedPanel(GetWindowRef(), PanelBounds());
    // The shell may decline by returning null, and then no tab appears.
    if (!panel)
        return;
    fShell->AdvancedPanelCreated(panel);
    AddPanel(panel);
}

bool CGameOptionsDialog::RunDialog()
{
    // Stays false unless Play sets it, so a modal loop that ends in some other way does not count
    // as a wish to play.
    fResult = false;
    UInt32 tab = ReadSettingDWORD(OptionsSettingsKey(), "GameOptionsDialogLastTab", 0);
    // Tabs count from 1. A missing setting reads as 0 and selects the first tab.
    if (tab == 0)
        tab = 1;
    if (fTabs)
        fTabs->SelectTab(SInt32(tab));
    Show(true);
    RunModal();
    Show(false);
    return fResult;
}

OSStatus CGameOptionsDialog::HandleControlHit(CCarbonEvent& event)
{
    // Keeps the hint opposite to the box while the dialog is open, as CreateControls did at the
    // start.
    if (fShowCheckBox && event.GetDirectObjectControl() == fShowCheckBox->GetControlRef())
        fHint->SetVisible(fShowCheckBox->GetValue() == 0);
    return host::events::kEventNotHandledErr;
}

// Saves all panels and the dialog's own state, and returns true if at least one panel needs a
// relaunch. The loop does not stop at the first such panel, since the later ones must still be
// written.
bool CGameOptionsDialog::WriteEverything()
{
    bool relaunch = false;
    for (COptionsPanel* panel : fPanels) {
        if (panel->WriteSettings())
            relaunch = true;
    }
    const char* key = OptionsSettingsKey();
    fShouldShow = fShowCheckBox && fShowCheckBox->GetValue() != 0;
    // From now on the stored choice decides whether the box starts ticked, even if the player
    // quits.
    WriteSettingDWORD(key, "GameOptionsDialogShown", 1);
    WriteSettingDWORD(key, "GameOptionsDialogShouldShow", fShouldShow ? 1 : 0);
    // Without tabs the control reads 0, which is stored as the first tab.
    WriteSettingDWORD(key, "GameOptionsDialogLastTab", UInt32(std::max<SInt32>(1, fTabs ? fTabs->GetValue() : 1)));
    // Comes after the last write, and before Play arranges a relaunch, so that the new process
    // finds the saved values.
    RegSaveAndCloseAll();
    return relaunch;
}

void CGameOptionsDialog::Quit()
{
    // The relaunch answer is dropped here: quitting saves the changes, and they are read at the
    // next start.
    WriteEverything();
    fResult = false;
    QuitModal();
}

void CGameOptionsDialog::Play()
{
    // With no relaunch needed, the caller is told to go on in this process.
    if (!WriteEverything()) {
        fResult = true;
        QuitModal();
        return;
    }
    // A relaunch replaces play in this process, so the result is false as it is for Quit. The
    // alert is shown first, then the relaunch is set for 3 seconds later, and only then does the
    // modal loop end.
    fResult = false;
    ShowOptionsAlert(kRelaunchAlert);
    RelaunchAfter(kRelaunchDelaySeconds);
    QuitModal();
}

OSStatus CGameOptionsDialog::HandleCommandProcess(CCarbonEvent& event)
{
    switch (event.GetCommand().commandID) {
    case kCommandQuit:
        Quit();
        return noErr;
    case kCommandPlay:
        Play();
        return noErr;
    default:
        // Other commands are reported as not handled, so that they can travel on to other
        // handlers.
        return host::events::kEventNotHandledErr;
    }
}
