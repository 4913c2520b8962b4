/*
 * Lets the player choose whether music is paused and whether an away message is set, and keeps
 * those choices in the settings. ReadSettings loads them into the members and UpdateControls
 * copies the members to the controls, so they run in that order. In the other direction
 * ControlChanged copies the controls back to the members, and WriteSettings does this once more
 * before it stores them.
 */
#include "platform/media/options/CExtrasOptionsPanel.h"

#include "host/events/EventLoop.h"
#include "platform/foundation/services/ChatAndMusic.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/foundation/system/ThemeText.h"
#include "platform/media/options/OptionsSupport.h"

namespace {

constexpr UInt32 kTopLeft = kLayoutLeft | kLayoutTop;
constexpr UInt32 kTopStretch = kLayoutStretchHorizontal | kLayoutTop;
constexpr SInt32 kAwayMessageLimit = 255;

} // namespace

CExtrasOptionsPanel::CExtrasOptionsPanel(WindowRef window, const CRect& bounds)
    : COptionsPanel(window, bounds, StartupText(66))
{
    const SInt16 width = SInt16(bounds.Width() - 40);
    // Adds a text that starts at the given height and stretches with the panel, keeping 20 free on
    // either side.
    auto text = [&](SInt32 index, SInt16 y) {
        auto* control = new CStaticText(window, CRect(0, 0, width, 40), StartupText(index));
        AddSubview(control);
        control->SetLayout(kTopStretch, kTopStretch, 20, y, 20, 0);
        return control;
    };
    fText1 = text(67, 20);
    fText2 = text(68, 64);
    fPauseCheckBox = new CCheckBox(window, CRect(0, 0, 300, 20), StartupText(69), 1);
    AddSubview(fPauseCheckBox);
    fPauseCheckBox->SizeToFit();
    fPauseCheckBox->SetLayout(kTopLeft, kTopLeft, 40, 108, 0, 0);
    fText3 = text(70, 162);
    fText4 = text(71, 206);
    fAwayCheckBox = new CCheckBox(window, CRect(0, 0, 300, 20), StartupText(72), 0);
    AddSubview(fAwayCheckBox);
    fAwayCheckBox->SizeToFit();
    fAwayCheckBox->SetLayout(kTopLeft, kTopLeft, 40, 250, 0, 0);

    fMessagePopup = new CPopupButton(window, CRect(0, 0, 240, 20), StartupText(73), CPopupButton::kNoMenu);
    // This default text is always item 1, so the fetched messages start at item 2. UpdateControls
    // relies on that offset.
    fMessagePopup->InsertItem(StartupText(74));
    // On lower versions the message list stays empty and the popup offers the default alone.
    if (GetSystemVersion() >= 0x1000)
        fMessages = GetChatAwayMessages();
    for (const CString& message : fMessages)
        fMessagePopup->InsertItem(message);
    AddSubview(fMessagePopup);
    fMessagePopup->SetValue(1);
    fMessagePopup->SizeToFit();
    fMessagePopup->SetLayout(kTopStretch, kTopStretch, 60, 284, 20, 0);
    fMessagePopup->SetVisible(true);
    fMessagePopup->SetEnabled(false);
}

OSStatus CExtrasOptionsPanel::HandleControlHit(CCarbonEvent& event)
{
    CControl* control = CControl::FromControlRef(event.GetDirectObjectControl());
    if (control == fAwayCheckBox)
        fMessagePopup->SetEnabled(fAwayCheckBox->GetValue() != 0);
    // The away box has already enabled or disabled the popup by now, but a disabled popup still
    // supplies its text.
    if (control)
        ControlChanged(control, control->GetValue());
    return host::events::kEventNotHandledErr;
}

// Both arguments are ignored and all three controls are read again, which is why WriteSettings can
// pass null and 0.
void CExtrasOptionsPanel::ControlChanged(CControl*, SInt32)
{
    fPauseMusic = fPauseCheckBox->GetValue() != 0;
    fSetAway = fAwayCheckBox->GetValue() != 0;
    fAwayMessage = fMessagePopup->GetValueText();
}

void CExtrasOptionsPanel::UpdateControls()
{
    fPauseCheckBox->SetValue(fPauseMusic ? 1 : 0);
    fAwayCheckBox->SetValue(fSetAway ? 1 : 0);
    fMessagePopup->SetEnabled(fSetAway);
    // Message 0 is item 2, message 1 is item 3. If nothing matches, as with the default text, the
    // popup's selection is left alone.
    for (size_t i = 0; i < fMessages.size(); ++i) {
        if (fMessages[i] == fAwayMessage) {
            fMessagePopup->SetValue(SInt32(i + 2));
            break;
        }
    }
}

void CExtrasOptionsPanel::ReadSettings()
{
    const char* key = OptionsSettingsKey();
    fPauseMusic = ReadSettingBool(key, "PauseiTunes", true);
    fSetAway = ReadSettingBool(key, "SetiChatAway", false);
    fAwayMessage = LimitLength(ReadSettingString(key, "iChatAwayMessage"), kAwayMessageLimit);
    // An empty or absent setting falls back to the text of the popup's first item.
    if (fAwayMessage.IsEmpty())
        fAwayMessage = StartupText(74);
}

bool CExtrasOptionsPanel::WriteSettings()
{
    ControlChanged(nullptr, 0);
    const char* key = OptionsSettingsKey();
    WriteSettingBool(key, "PauseiTunes", fPauseMusic);
    WriteSettingBool(key, "SetiChatAway", fSetAway);
    WriteSettingString(key, "iChatAwayMessage", fAwayMessage);
    // The dialog takes true as a request to relaunch, and nothing here needs one.
    return false;
}
