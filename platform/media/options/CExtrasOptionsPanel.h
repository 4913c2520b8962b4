/*
 * Declares an options panel that holds its choices twice, in the controls and in plain members,
 * with the settings read into and written from the members.
 */
#pragma once

#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CStaticText.h"

#include <vector>

// The game's manners towards the music player and the messaging application.
class CExtrasOptionsPanel : public COptionsPanel {
public:
    CExtrasOptionsPanel(WindowRef window, const CRect& bounds);

    OSStatus HandleControlHit(CCarbonEvent& event) override;
    void ReadSettings() override;
    bool WriteSettings() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;

    CCheckBox* GetPauseCheckBox() const { return fPauseCheckBox; }
    CCheckBox* GetAwayCheckBox() const { return fAwayCheckBox; }
    CPopupButton* GetMessagePopup() const { return fMessagePopup; }
    const CString& GetAwayMessage() const { return fAwayMessage; }

private:
    CStaticText* fText1 = nullptr;
    CStaticText* fText2 = nullptr;
    CCheckBox* fPauseCheckBox = nullptr;
    CStaticText* fText3 = nullptr;
    CStaticText* fText4 = nullptr;
    CCheckBox* fAwayCheckBox = nullptr;
    CPopupButton* fMessagePopup = nullptr;
    // These starting values match the defaults ReadSettings uses when a setting is absent.
    bool fPauseMusic = true;
    bool fSetAway = false;
    // Kept as text and not as a popup position, so a stored choice can be found again when the
    // list of messages has changed.
    CString fAwayMessage;
    // Filled once in the constructor, in popup order.
    std::vector<CString> fMessages;
};
