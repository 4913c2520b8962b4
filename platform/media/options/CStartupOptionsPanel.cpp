/*
 * Builds the software-update tab and keeps its choice in step with the settings store and the
 * updater. The choice lives in the section's canCheck: ReadSettings fills it from the updater,
 * UpdateControls copies it to the check box, ControlChanged takes it back from the user, and
 * WriteSettings stores it and passes it on. ReadSettings therefore has to run before
 * UpdateControls. The last-check text goes its own way, from stored bytes and the clock, and is
 * set once during construction.
 */
#include "platform/media/options/CStartupOptionsPanel.h"

#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/system/CDateTime.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/options/OptionsSupport.h"

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kTopStretch = kLayoutStretchHorizontal | kLayoutTop;
constexpr UInt32 kTopCentre = kLayoutCentreHorizontal | kLayoutTop;
constexpr UInt32 kBottomLeft = kLayoutLeft | kLayoutBottom;

using WillCheckProc = Boolean (*)();
using ShouldCheckProc = void (*)(Boolean);

// The updater's entry points; absent here, so both are null.
FrameworkFunctionPtr UpdaterEntry(const char* name)
{
    return GetFrameworkFunction(CString("Sparkle.framework"), CString(name));
}

} // namespace

CString DescribeLastCheck(UInt64 now, UInt64 then)
{
    if (then == 0)
        return StartupText(58);
    // Unsigned 32-bit subtraction gives the right gap even when the low word wraps between the two
    // times. A gap of 200000 seconds gives 2 days; anything under 86400 gives 0 and falls through
    // to the last text.
    const UInt32 days = (UInt32(now) - UInt32(then)) / 86400u;
    if (days > 0)
        return InsertNumber(StartupText(57), long(days));
    return StartupText(81);
}

void UpdateLastCheckText(CStaticText* text)
{
    if (!text)
        return;
    UInt8 bytes[8];
    UInt64 then = 0;
    if (ReadSettingBytes(OptionsSettingsKey(), "SULastCheckTime", bytes, sizeof bytes)) {
        // The bytes are stored lowest first, so the loop starts at the top one: 01 02 followed by
        // zeros gives 0x0201, or 513. If the read fails, then stays 0 and the text for no check is
        // used.
        for (int i = 7; i >= 0; --i)
            then = then << 8 | bytes[i];
    }
    text->SetValueText(DescribeLastCheck(UInt64(CDateTime::Now().GetSeconds()), then));
}

void UpdateSection::UpdateControls()
{
    if (checkBox)
        checkBox->SetValue(canCheck ? 1 : 0);
}

bool UpdateSection::ControlChanged(CControl* control, SInt32 value)
{
    // The null test matters because the section's own pointers may be null, and a null control
    // would otherwise match them.
    if (control && control == checkBox) {
        canCheck = value != 0;
        return true;
    }
    if (control && control == pageButton) {
        OpenOptionsURL(GetIndexedString(kStringsURLs, 4));
        return true;
    }
    return false;
}

void UpdateSection::WriteSettings(bool tellUpdater)
{
    const char* key = OptionsSettingsKey();
    // Written whatever the choice was, so a refusal also counts as having been asked.
    WriteSettingDWORD(key, "SoftwareUpdatedAskedUser", 1);
    WriteSettingBool(key, "SoftwareUpdatedCanCheck", canCheck);
    if (!tellUpdater)
        return;
    // Without the updater's entry point, the stored values are the only effect.
    if (auto entry = reinterpret_cast<ShouldCheckProc>(UpdaterEntry("SUSparkleShouldCheckForUpdates")))
        entry(canCheck);
}

CStartupOptionsPanel::CStartupOptionsPanel(WindowRef window, const CRect& bounds)
    : COptionsPanel(window, bounds, StartupText(12))
{
    const SInt16 width = SInt16(bounds.Width() - 40);
    const SInt32 texts[3] = {40, 41, 42};
    const SInt16 rows[3] = {20, 64, 108};
    for (int i = 0; i < 3; ++i) {
        fTexts[i] = new CStaticText(window, CRect(0, 0, width, 40), StartupText(texts[i]));
        AddSubview(fTexts[i]);
        fTexts[i]->SetLayout(kTopStretch, kTopStretch, 20, rows[i], 20, 0);
    }
    fUpdate.checkBox = new CCheckBox(window, CRect(0, 0, 300, 20), StartupText(13), 0);
    AddSubview(fUpdate.checkBox);
    fUpdate.checkBox->SizeToFit();
    fUpdate.checkBox->SetLayout(kTopLeft, kTopLeft, 40, 160, 0, 0);

    fUpdate.pageButton = new CPushButton(window, CRect(0, 0, 200, 20), StartupText(28));
    fUpdate.pageButton->SizeToFit();
    // The button is fitted to its title first, because the pane takes this width; centring the
    // pane then centres the button.
    const SInt16 buttonWidth = fUpdate.pageButton->GetBounds().Width();
    fButtonPane = new CUserPane(window, CRect(0, 0, buttonWidth, 24), 2);
    AddSubview(fButtonPane);
    fButtonPane->AddSubview(fUpdate.pageButton);
    fButtonPane->SetLayout(kTopCentre, kTopCentre, 0, 200, 0, 0);

    fUpdate.lastCheckText = new CStaticText(window, CRect(0, 0, width, 20), CString());
    AddSubview(fUpdate.lastCheckText);
    fUpdate.lastCheckText->SetLayout(kBottomLeft, kBottomLeft, 20, 20, 20, 12);
    UpdateLastCheckText(fUpdate.lastCheckText);
}

void CStartupOptionsPanel::ReadSettings()
{
    // The starting choice comes from the updater, not from "SoftwareUpdatedCanCheck"; with no
    // entry point it is off.
    auto entry = reinterpret_cast<WillCheckProc>(UpdaterEntry("SUSparkleWillCheckForUpdates"));
    fUpdate.canCheck = entry ? entry() != 0 : false;
}

bool CStartupOptionsPanel::WriteSettings()
{
    fUpdate.WriteSettings(true);
    // A change to the update choice never needs a relaunch.
    return false;
}

void CStartupOptionsPanel::UpdateControls()
{
    fUpdate.UpdateControls();
}

void CStartupOptionsPanel::ControlChanged(CControl* control, SInt32 value)
{
    fUpdate.ControlChanged(control, value);
}
