/*
 * Runs the video tab: the display mode, the antialiasing level and the gamma slider. fMode is the
 * working copy of the mode; it is fetched from the mode control, altered by the quality pop-up and
 * pushed back with SetMode. Each change of a control ends in ApplyAdjustState, which sets or
 * restores the display's gamma, filters the quality levels again and lays the controls out. The
 * gamma in use and the saved table are kept in one state shared by all panels, and the table has
 * to be captured before any gamma is applied.
 */
#include "platform/media/options/CVideoOptionsPanel.h"

#include "platform/foundation/system/KeyModifiers.h"
#include "platform/foundation/system/ThemeText.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/shell/CMacGame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kTopCentre = kLayoutCentreHorizontal | kLayoutTop;
constexpr UInt32 kTopRight = kLayoutRight | kLayoutTop;

// The display's transfer formula: minimum, maximum and gamma per channel.
struct TransferFormula {
    float minimum[3] = {0, 0, 0};
    float maximum[3] = {1, 1, 1};
    float gamma[3] = {1, 1, 1};
};

// savedTable has meaning only while haveSavedTable is true. captured records that a capture was
// tried, not that it succeeded.
struct GammaState {
    float current = 1.0f;
    TransferFormula formula;
    bool captured = false;
    bool haveSavedTable = false;
    GammaTable savedTable{};
};

GammaState& Gamma()
{
    // One state for the whole program, created on first use, because the static methods work
    // without a panel and a display's gamma outlives any panel.
    static GammaState state;
    return state;
}

// The system reports the identity formula here; the table read at capture is
// what the display goes back to.
OSStatus ReadTransferFormula(TransferFormula& formula)
{
    formula = TransferFormula();
    return noErr;
}

void RestoreDisplayGamma()
{
    GammaState& g = Gamma();
    // Does nothing until a capture has read a table, so it can be called at any time.
    if (g.haveSavedTable)
        CDisplayManager::SetGammaTable(GetCurrentDisplay(), g.savedTable);
}

bool ReadDouble(const char* key, const char* name, double& value)
{
    UInt8 bytes[8];
    if (!ReadSettingBytes(key, name, bytes, sizeof bytes))
        return false;
    UInt64 bits = 0;
    // The bytes are stored lowest first and are joined from the top down, which gives the same
    // number on any processor: the bytes 00 00 00 00 00 00 F0 3F form 0x3FF0000000000000, the
    // double 1.0.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    std::memcpy(&value, &bits, sizeof value);
    // Refuses infinities and NaN, but value has been overwritten by then, so callers may use it
    // only after a true result.
    return std::isfinite(value);
}

} // namespace

float CVideoOptionsPanel::GetCurrentGamma()
{
    return Gamma().current;
}

float CVideoOptionsPanel::GammaFromSlider(SInt32 value)
{
    // A quadratic curve that runs backwards: position 100 gives 0.3, position 50 gives 0.3 + 2500
    // * 0.0004 = 1.3, and position 0 gives 4.3. The steps are finest near the right end.
    const double step = double(100 - value);
    return float(std::clamp(0.3 + step * step * 0.0004, 0.0, 4.3));
}

SInt32 CVideoOptionsPanel::SliderFromGamma(float gamma)
{
    // Solves the same curve for the position; 2500 is 1 / 0.0004. The root is cut to a whole step:
    // a gamma of 1.0 gives 0.7 * 2500 = 1750, a root of 41.8, then 41, and so position 59. Values
    // of 0.3 and below end at 100, and large ones at 0.
    const double inside = (double(gamma) - 0.3) * 2500.0;
    const double root = inside > 0 ? std::trunc(std::sqrt(inside)) : 0.0;
    return 100 - SInt32(std::clamp(root, 0.0, 100.0));
}

OSStatus CVideoOptionsPanel::CaptureDisplayTransfer()
{
    // The table is read once and then kept. Reading it again after SetGamma would save the
    // adjusted table, and RestoreDisplayGamma could no longer bring back the earlier one.
    // RefreshDisplay clears the flag to force a new capture.
    GammaState& g = Gamma();
    if (g.captured)
        return noErr;
    g.captured = true;
    const OSStatus status = ReadTransferFormula(g.formula);
    bool usable = status == noErr;
    if (status == 1011) {
        usable = true;
        for (int c = 0; c < 3; ++c)
            usable = usable && g.formula.minimum[c] == 0.0f && g.formula.maximum[c] == 1.0f &&
                     g.formula.gamma[c] >= 0.0f && g.formula.gamma[c] <= 1.0f;
    }
    if (!usable) {
        WriteSettingBool(OptionsSettingsKey(), "GammaAdjust", false);
        return status;
    }
    g.haveSavedTable = CDisplayManager::GetGammaTable(GetCurrentDisplay(), g.savedTable) == noErr;
    return noErr;
}

OSStatus CVideoOptionsPanel::ApplyGamma(float exponent)
{
    // Asks the store, not a panel's field. Code that switches the adjustment on must therefore
    // write the setting before the gamma can take effect.
    if (!ReadSettingBool(OptionsSettingsKey(), "GammaAdjust", false))
        return noErr;
    // Has to come before SetGamma, so that the saved table is the one from before the change.
    CaptureDisplayTransfer();
    return CDisplayManager::SetGamma(GetCurrentDisplay(), exponent);
}

CVideoOptionsPanel::CVideoOptionsPanel(WindowRef window, const CRect& bounds, UInt32 flags,
                                       UInt32 minimumVideoMemory, bool extraBuffer, DisplaySizeFilter sizeFilter,
                                       DisplayDepthFilter depthFilter, AntialiasLevelFilter levelFilter)
    : COptionsPanel(window, bounds, StartupText(3)),
      fDisplay(GetCurrentDisplay()),
      fFlags(flags),
      fMinimumVideoMemory(minimumVideoMemory),
      fExtraBuffer(extraBuffer),
      fSizeFilter(sizeFilter),
      fDepthFilter(depthFilter),
      fLevelFilter(levelFilter)
{
    CMacGame* shell = CMacGame::GetInstance();
    CDisplayManager::GetSelectedMode(fMode);

    const bool secondary = (flags & kSecondaryDisplay) != 0;
    const bool currentOption = (flags & kNoCurrentModeOption) == 0;
    const SInt16 width = SInt16(bounds.Width() - 40);
    // Two mode controls share the width with a gap between them: a panel 600 wide leaves 560, and
    // each control gets 560 / 2 - 10 = 270.
    const SInt16 controlWidth = secondary ? SInt16(width / 2 - 10) : width;
    const SInt16 mainHeight = (flags & kFixedDepth32) ? 100 : 132;
    const char* mainTitle = shell ? shell->GetStringProperty(FourCharCodeOf("prst")) : nullptr;
    fMainModeControl = new CDisplayModeControl(
        window, CRect(0, 0, controlWidth, mainHeight), minimumVideoMemory, extraBuffer, currentOption,
        mainTitle ? CString(mainTitle) : StartupText(4), StartupText(5), StartupText(6), StartupText(7), sizeFilter,
        depthFilter, 0, (flags & kFixedDepth32) ? 32 : 0);
    AddSubview(fMainModeControl);
    // The second mode control exists only with this flag, so the other methods test its pointer.
    // The remaining controls are created whatever the flags say and are merely hidden.
    if (secondary) {
        if (shell)
            shell->SaveDisplayGamma();
        const char* secondTitle = shell ? shell->GetStringProperty(FourCharCodeOf("srst")) : nullptr;
        fSecondaryModeControl = new CDisplayModeControl(
            window, CRect(0, 0, controlWidth, 132), minimumVideoMemory, extraBuffer, currentOption,
            secondTitle ? CString(secondTitle) : StartupText(87), StartupText(5), StartupText(6), StartupText(7),
            sizeFilter, depthFilter, 1, 0);
        AddSubview(fSecondaryModeControl);
    }

    const CString qualityTitle = StartupText(8);
    float titleWidth = 0;
    float titleHeight = 0;
    GetThemeTextSize(qualityTitle, 0, &titleWidth, &titleHeight);
    fQualityPopup = new CPopupButton(window, CRect(0, 0, SInt16(titleWidth + 24 + 160), 20), qualityTitle,
                                     CPopupButton::kNoMenu);
    AddSubview(fQualityPopup);

    fGammaCheckBox = new CCheckBox(window, CRect(0, 0, 240, 20), StartupText(77), 0);
    fGammaSlider = new CSlider(window, CRect(0, 0, 300, 24), 50, 0, 100);
    fLeftLabel = new CStaticText(window, CRect(0, 0, 120, 16), StartupText(78));
    fRightLabel = new CStaticText(window, CRect(0, 0, 120, 16), StartupText(79));
    for (CControl* control : std::initializer_list<CControl*>{fGammaCheckBox, fGammaSlider, fLeftLabel, fRightLabel})
        AddSubview(control);
    // Without the flag the slider's messages do not reach this panel. ReadSettings and
    // RefreshDisplay check the same flag before they send one by hand.
    if (flags & kShowGamma)
        fGammaSlider->AddListener(this);

    // Kept in rising order of level, with level 0 first; FilterQualityEntries relies on both. The
    // list must also be filled before UpdateControls is called below.
    fQualityEntries.push_back({0, StartupText(9), 0});
    fQualityEntries.push_back({2, StartupText(10), 0});
    if (flags & kOfferLevel3)
        fQualityEntries.push_back({3, StartupText(88), 0});
    fQualityEntries.push_back({4, StartupText(11), 0});
    if (flags & kOfferLevel5)
        fQualityEntries.push_back({5, StartupText(98), 0});

    // Visibility is settled before UpdateControls, because the layout gives no room to hidden
    // controls.
    fMainModeControl->SetVisible((flags & kShowModeControl) != 0);
    fQualityPopup->SetVisible((flags & kShowQualityPopup) != 0);
    const bool gamma = (flags & kShowGamma) != 0;
    for (CControl* control : std::initializer_list<CControl*>{fGammaCheckBox, fGammaSlider, fLeftLabel, fRightLabel})
        control->SetVisible(gamma);

    fMainModeControl->SetMode(fMode, true);
    UpdateControls();
    if (shell)
        shell->SaveDisplayGamma();
    const OSStatus captured = CaptureDisplayTransfer();
    Gamma().current = Gamma().formula.gamma[0];
    fGammaSlider->SetValue(SliderFromGamma(Gamma().current));
    if (captured != noErr) {
        for (CControl* control :
             std::initializer_list<CControl*>{fGammaCheckBox, fGammaSlider, fLeftLabel, fRightLabel})
            control->SetEnabled(false);
    }
}

void CVideoOptionsPanel::FilterQualityEntries()
{
    if (!(fFlags & kShowQualityPopup))
        return;
    // Without this capability there is nothing to choose, so the pop-up disappears and the mode
    // falls back to level 0.
    if (!CDisplayManager::HasCapability(0)) {
        fQualityPopup->SetVisible(false);
        fMode.flags = 0;
        return;
    }
    fQualityPopup->RemoveAllItems();
    fQualityPopup->SetVisible(true);
    UInt32 item = 0;
    const QualityEntry* selection = nullptr;
    for (QualityEntry& entry : fQualityEntries) {
        // Level 0 is always offered, so the menu is never empty. For the others the caller's
        // filter decides if there is one; otherwise all are offered when no mode control is shown,
        // and with one only those that fit the video memory in the current mode.
        bool offered = entry.level == 0;
        if (!offered) {
            if (fLevelFilter)
                offered = fLevelFilter(SInt32(entry.level));
            else if (!(fFlags & kShowModeControl))
                offered = true;
            else
                offered = CDisplayModeControl::FitsVideoMemory(SInt32(fMode.width), SInt32(fMode.height),
                                                               SInt32(fMode.depth), entry.level, fExtraBuffer,
                                                               fMinimumVideoMemory);
        }
        entry.menuItem = 0;
        if (!offered)
            continue;
        fQualityPopup->InsertItem(entry.title);
        // Menu items are numbered without gaps, and 0 marks an entry that is not in the menu. With
        // levels 0, 2 and 4, of which 2 does not fit, the items are 1, 0 and 2.
        entry.menuItem = ++item;
        // As the levels rise, the last match is the highest offered level that does not exceed the
        // wanted one: if 4 is wanted but only 0 and 2 are offered, 2 is selected.
        if (entry.level <= fMode.flags)
            selection = &entry;
    }
    if (!selection)
        selection = &fQualityEntries.front();
    fQualityPopup->SetValue(SInt32(selection->menuItem));
    // The mode follows the selection, so a level that no longer fits is lowered in fMode too, not
    // just in the menu.
    fMode.flags = selection->level;
    fQualityPopup->SizeToFit();
}

void CVideoOptionsPanel::LayoutControls()
{
    SInt16 y = 20;
    // Stacks a control below the previous one and moves y to its lower edge. A hidden control
    // leaves y alone, so those after it move up. With y at 152, a gap of 20 and a fitted height of
    // 20, the control sits at 172 and y becomes 192.
    auto place = [&y](CControl* control, UInt32 flags, SInt16 left, SInt16 right, SInt16 gap) {
        if (!control->IsVisible())
            return;
        control->SizeToFit();
        control->SetLayout(flags, flags, left, SInt16(y + gap), right, 0);
        y = SInt16(y + gap + control->GetBounds().Height());
    };
    if (fMainModeControl->IsVisible()) {
        SInt16 bottom = SInt16(20 + fMainModeControl->GetBounds().Height());
        if (fSecondaryModeControl) {
            fMainModeControl->SetLayout(kTopLeft, kTopLeft, 5, 20, 5, 0);
            fSecondaryModeControl->SetLayout(kTopRight, kTopRight, 5, 20, 5, 0);
            bottom = std::max(bottom, SInt16(20 + fSecondaryModeControl->GetBounds().Height()));
        } else {
            fMainModeControl->SetLayout(kTopCentre, kTopCentre, 5, 20, 5, 0);
        }
        y = bottom;
    }
    place(fQualityPopup, kTopCentre, 5, 5, 20);
    place(fGammaCheckBox, kTopCentre, 5, 5, 20);
    if (fGammaSlider->IsVisible()) {
        // Noted before place moves y on, using the same gap of 10, so that the labels can be set
        // 30 below the slider's top.
        const SInt16 sliderTop = SInt16(y + 10);
        place(fGammaSlider, kTopCentre, 5, 5, 10);
        const SInt16 labels = SInt16(sliderTop + 30);
        fLeftLabel->SetLayout(kTopLeft, kTopLeft, 5, labels, 5, 0);
        fRightLabel->SetLayout(kTopRight, kTopRight, 5, labels, 5, 0);
    }
    Invalidate(true, false);
}

void CVideoOptionsPanel::ApplyAdjustState()
{
    // Changes the display as well as the controls: with the adjustment off, the captured table is
    // put back.
    if (fGammaAdjust)
        RefreshDisplay();
    else
        RestoreDisplayGamma();
    fGammaSlider->SetEnabled(fGammaAdjust);
    fLeftLabel->SetEnabled(fGammaAdjust);
    fRightLabel->SetEnabled(fGammaAdjust);
    // Filtering comes before the layout because it can hide or show the quality pop-up, and that
    // shifts everything below it.
    FilterQualityEntries();
    LayoutControls();
}

void CVideoOptionsPanel::ReadSettings()
{
    DisplayModeRecord current;
    CDisplayManager::GetSelectedMode(fMode);
    // The state that IsModified compares with; only a new read renews it here, and WriteSettings
    // leaves it alone.
    fModeAsRead = fMode;
    (void)current;
    CMacGame* shell = CMacGame::GetInstance();
    if (fSecondaryModeControl && shell) {
        DisplayModeSpec second;
        shell->ReadDisplayMode(second, CString("Secondary"));
        fSecondaryModeControl->SetMode(second, true);
    }
    if (fFlags & kShowGamma) {
        fGammaAdjust = ReadSettingBool(OptionsSettingsKey(), "GammaAdjust", false);
        double stored = 0;
        if (ReadDouble(OptionsSettingsKey(), "Gamma", stored)) {
            Gamma().current = float(stored);
            fGammaSlider->SetValue(SliderFromGamma(Gamma().current));
            // Sends the slider's message by hand so that the stored gamma is applied at once. The
            // gamma in use then becomes that of the slider's step: a stored 1.0 gives position 59,
            // which stands for about 0.972.
            ListenToMessage(kMsgSliderChanged, fGammaSlider);
        }
    }
}

bool CVideoOptionsPanel::WriteSettings()
{
    // Fetches the control's present choice first, so that the mode selected and written is the one
    // on show.
    fMainModeControl->GetMode(fMode);
    CDisplayManager::SelectMode(fMode);
    fMainModeControl->SetMode(fMode, false);
    CMacGame* shell = CMacGame::GetInstance();
    if (shell) {
        shell->WriteDisplayMode(fMode, CString());
        if (fSecondaryModeControl) {
            DisplayModeSpec second;
            fSecondaryModeControl->GetMode(second);
            shell->WriteDisplayMode(second, CString("Secondary"));
        }
    }
    if (fFlags & kShowGamma) {
        if (shell)
            shell->SetGamma(Gamma().current);
        WriteSettingBool(OptionsSettingsKey(), "GammaAdjust", fGammaAdjust);
    }
    return false;
}

bool CVideoOptionsPanel::IsModified()
{
    return !(fMode == fModeAsRead);
}

void CVideoOptionsPanel::UpdateControls()
{
    fMainModeControl->SetMode(fMode, false);
    fGammaCheckBox->SetValue(fGammaAdjust ? 1 : 0);
    ApplyAdjustState();
}

void CVideoOptionsPanel::ControlChanged(CControl* control, SInt32 value)
{
    fMainModeControl->GetMode(fMode);
    if (control && control == fQualityPopup) {
        for (const QualityEntry& entry : fQualityEntries) {
            // The test for 0 keeps entries that are not in the menu from matching. With the items
            // 1, 0 and 2 for levels 0, 2 and 4, choosing item 2 sets level 4.
            if (entry.menuItem != 0 && SInt32(entry.menuItem) == value)
                fMode.flags = entry.level;
        }
        fMainModeControl->SetMode(fMode, false);
    }
    fGammaAdjust = fGammaCheckBox->GetValue() != 0;
    // Stored at once rather than in WriteSettings, because ApplyGamma reads this setting from the
    // store. Switching the box on would otherwise leave the display unchanged when
    // ApplyAdjustState runs.
    WriteSettingBool(OptionsSettingsKey(), "GammaAdjust", fGammaAdjust);
    ApplyAdjustState();
}

void CVideoOptionsPanel::ListenToMessage(UInt32 message, void* parameter)
{
    if (message == kMsgTabChanged) {
        // The panel's address as a CControl can differ from its address as the whole object, and a
        // void pointer does not tell which was sent, so both are accepted.
        if (parameter == static_cast<void*>(static_cast<CControl*>(this)) || parameter == this)
            FilterQualityEntries();
        return;
    }
    if (message != kMsgSliderChanged)
        return;
    float gamma;
    // Holding Option while the slider moves returns to the gamma of the captured formula and puts
    // the slider back to match.
    if (IsOptionKeyDown()) {
        gamma = Gamma().formula.gamma[0];
        fGammaSlider->SetValue(SliderFromGamma(gamma));
    } else {
        gamma = GammaFromSlider(fGammaSlider->GetValue());
    }
    ApplyGamma(gamma);
    Gamma().current = gamma;
}

void CVideoOptionsPanel::RefreshDisplay()
{
    // A panel that is not visible leaves the display alone.
    if (!IsVisible())
        return;
    const CDisplayRef current = GetCurrentDisplay();
    if (current != fDisplay) {
        fDisplay = current;
        CDisplayManager::GetSelectedMode(fMode);
        fMainModeControl->SetMode(fMode, false);
        RestoreDisplayGamma();
        // Without this the capture would return at once and keep what it read for the previous
        // display.
        Gamma().captured = false;
        CaptureDisplayTransfer();
        Gamma().current = Gamma().formula.gamma[0];
    }
    if ((fFlags & kShowGamma) && fGammaAdjust) {
        fGammaSlider->SetValue(SliderFromGamma(Gamma().current));
        ListenToMessage(kMsgSliderChanged, fGammaSlider);
    }
}
