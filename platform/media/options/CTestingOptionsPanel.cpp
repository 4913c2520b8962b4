/*
 * Edits the performance-statistics display, the update feed address and the test-video switch.
 * ReadSettings loads the stored values into fields, UpdateControls copies the fields to the
 * controls, and WriteSettings stores them again. Most edits reach the fields through
 * ControlChanged, but the colour arrives as a message in ListenToMessage, and the feed text is
 * fetched from its control whenever ControlChanged runs. Reading and writing also call the base
 * class, which handles its own settings.
 */
#include "platform/media/options/CTestingOptionsPanel.h"

#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/system/ThemeText.h"
#include "platform/media/options/OptionsSupport.h"
#include "platform/shell/CMacGame.h"

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kTopRight = kLayoutRight | kLayoutTop;
constexpr SInt32 kFeedURLLimit = 1024;

// The picker keeps 0xRRGGBBAA; the store keeps 0xAARRGGBB.
UInt32 ToARGB(UInt32 rgba)
{
    // Moves alpha from the lowest byte to the highest: 0xFF8000C0 becomes 0x00FF8000 | 0xC0000000,
    // which is 0xC0FF8000.
    return rgba >> 8 | rgba << 24;
}

UInt32 ToRGBA(UInt32 argb)
{
    // The exact reverse of ToARGB, so a colour passes through the picker unchanged: 0xC0FF8000
    // becomes 0xFF8000C0 again.
    return argb << 8 | argb >> 24;
}

} // namespace

CString CTestingOptionsPanel::GetBundleFeedURL()
{
    return GetBundleInfoValue(nullptr, CString("SUFeedURL"));
}

CTestingOptionsPanel::CTestingOptionsPanel(WindowRef window, const CRect& bounds)
    : CRegistryOptionsPanel(window, bounds, StartupText(16), 108, false, false)
{
    fStatisticsCheckBox = new CCheckBox(window, CRect(0, 0, 200, 20), StartupText(17), 0);
    AddSubview(fStatisticsCheckBox);
    fStatisticsCheckBox->SizeToFit();
    fStatisticsCheckBox->SetLayout(kTopLeft, kTopLeft, 20, 20, 0, 0);

    const CString cornerTitle = StartupText(18);
    float titleWidth = 0;
    float titleHeight = 0;
    GetThemeTextSize(cornerTitle, 0, &titleWidth, &titleHeight);
    // Widened by the measured title, so a longer translation does not eat into the room for the
    // menu: a title 60 wide gives 224.
    fCornerPopup = new CPopupButton(window, CRect(0, 0, SInt16(titleWidth + 24 + 140), 20), cornerTitle,
                                    CPopupButton::kNoMenu);
    // Four items, one for each corner; their menu values 1 to 4 stand for fCorner 0 to 3.
    for (SInt32 index = 19; index <= 22; ++index)
        fCornerPopup->InsertItem(StartupText(index));
    AddSubview(fCornerPopup);
    fCornerPopup->SizeToFit();
    // Placed after the check box's right edge, so the box must already have been fitted to its
    // title.
    fCornerPopup->SetLayout(kTopLeft, kTopLeft, SInt16(fStatisticsCheckBox->GetBounds().right - 20 + 40), 19, 0,
                            0);

    fColourPicker = new CColourPicker();
    AddSubview(fColourPicker);
    fColourPicker->SetLayout(kTopRight, kTopRight, 0, 20, 20, 0);
    // Colour changes come in through ListenToMessage, not through ControlChanged.
    fColourPicker->AddListener(this);

    fFeedLabel = new CStaticText(window, CRect(0, 0, 96, 20), CString("Sparkle URL"));
    AddSubview(fFeedLabel);
    fFeedLabel->SetLayout(kTopLeft, kTopLeft, 20, 52, 0, 0);
    fFeedEditText = new CEditText(window, CRect(0, 0, SInt16(bounds.Width() - 140), 20), CString(), false, false,
                                  true);
    AddSubview(fFeedEditText);
    fFeedEditText->SetLayout(kLayoutStretchHorizontal | kLayoutTop, kLayoutStretchHorizontal | kLayoutTop, 120, 52,
                             20, 0);

    fTestVideosCheckBox = new CCheckBox(window, CRect(0, 0, 140, 20), StartupText(80), 0);
    AddSubview(fTestVideosCheckBox);
    fTestVideosCheckBox->SetLayout(kTopLeft, kTopLeft, 20, 92, 130, 0);

    fAlertPreviewButton = new CPushButton(window, CRect(0, 0, 160, 20), StartupText(29));
    AddSubview(fAlertPreviewButton);
    fAlertPreviewButton->SizeToFit();
    fAlertPreviewButton->SetLayout(kTopLeft, kTopLeft, 170, 92, 0, 0);
}

void CTestingOptionsPanel::ReadSettings()
{
    CRegistryOptionsPanel::ReadSettings();
    fShowStatistics = ReadSettingBool(kOptionsDirect3DKey, "ShowPerformanceStats", false);
    fCorner = ReadSettingDWORD(kOptionsDirect3DKey, "PerformanceStatsCorner", 0);
    // The value is unsigned, so this one test catches everything outside the four corners, and
    // UpdateControls then always selects an existing item.
    if (fCorner > 3)
        fCorner = 0;
    fColour = ReadSettingDWORD(kOptionsDirect3DKey, "PerformanceStatsColor", 0xff0000ff);
    fTestVideos = ReadSettingBool(kOptionsDirect3DKey, "TestVideos", false);
    fFeedURL = LimitLength(ReadSettingString(OptionsSettingsKey(), "SUFeedURL"), kFeedURLLimit);
    // No stored address, or an empty one, means that the bundle's own address is in use.
    if (fFeedURL.IsEmpty())
        fFeedURL = GetBundleFeedURL();
    // Taken after the fallback, so that showing the bundle's address does not count as a change in
    // WriteSettings.
    fFeedURLAsRead = fFeedURL;
}

void CTestingOptionsPanel::UpdateControls()
{
    fStatisticsCheckBox->SetValue(fShowStatistics ? 1 : 0);
    fFeedEditText->SetValueText(fFeedURL);
    fCornerPopup->SetVisible(fShowStatistics);
    fColourPicker->SetVisible(fShowStatistics);
    fCornerPopup->SetValue(SInt32(fCorner + 1));
    fColourPicker->SetColour(ToRGBA(fColour));
    fTestVideosCheckBox->SetValue(fTestVideos ? 1 : 0);
}

void CTestingOptionsPanel::ControlChanged(CControl* control, SInt32 value)
{
    // Must stay ahead of the null check: WriteSettings passes a null control just to fetch the
    // text.
    fFeedURL = fFeedEditText->GetValueText();
    if (!control)
        return;
    if (control == fCornerPopup) {
        // Menu values count from 1 and corners from 0; a value outside the menu leaves the corner
        // as it was.
        if (value >= 1 && value <= 4)
            fCorner = UInt32(value - 1);
    } else if (control == fStatisticsCheckBox) {
        fShowStatistics = value != 0;
        fCornerPopup->SetVisible(fShowStatistics);
        fColourPicker->SetVisible(fShowStatistics);
    } else if (control == fTestVideosCheckBox) {
        fTestVideos = value != 0;
    } else if (control == fAlertPreviewButton) {
        if (ShowOptionsAlert(26) == 1) {
            if (CMacGame* shell = CMacGame::GetInstance())
                shell->PreviewAlerts();
        }
    }
}

void CTestingOptionsPanel::ListenToMessage(UInt32 message, void* parameter)
{
    if (message == kMsgColourChanged && parameter == static_cast<void*>(fColourPicker))
        fColour = ToARGB(fColourPicker->GetColour());
}

bool CTestingOptionsPanel::WriteSettings()
{
    // Picks up text typed since the last control change, which would otherwise not be stored.
    ControlChanged(nullptr, 0);
    WriteSettingBool(kOptionsDirect3DKey, "ShowPerformanceStats", fShowStatistics);
    WriteSettingDWORD(kOptionsDirect3DKey, "PerformanceStatsCorner", fCorner);
    WriteSettingDWORD(kOptionsDirect3DKey, "PerformanceStatsColor", fColour);
    WriteSettingBool(kOptionsDirect3DKey, "TestVideos", fTestVideos);
    // The bundle's address is not stored as a setting. With the entry deleted, the next read falls
    // back to the bundle and follows it if its address changes.
    if (fFeedURL == GetBundleFeedURL())
        DeleteSetting(OptionsSettingsKey(), "SUFeedURL");
    else
        WriteSettingString(OptionsSettingsKey(), "SUFeedURL", fFeedURL);
    // Called on a line of its own so that the base class writes its settings even when the changed
    // feed address alone decides the result.
    const bool boxes = CRegistryOptionsPanel::WriteSettings();
    return fFeedURL != fFeedURLAsRead ? true : boxes;
}
