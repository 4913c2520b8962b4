/*
 * Declares a tab that adds its own controls and settings to a registry options panel. The fields
 * below mirror the stored values between ReadSettings and WriteSettings, while the getters hand
 * out the controls themselves.
 */
#pragma once

#include "platform/media/options/CRegistryOptionsPanel.h"
#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/CColourPicker.h"
#include "platform/media/ui/CEditText.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CPushButton.h"
#include "platform/media/ui/CStaticText.h"

// A tester's tab: the renderer's performance statistics, the software-update
// feed, test videos and a preview of every alert.
class CTestingOptionsPanel : public CRegistryOptionsPanel {
public:
    CTestingOptionsPanel(WindowRef window, const CRect& bounds);

    void ReadSettings() override;
    bool WriteSettings() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;
    void ListenToMessage(UInt32 message, void* parameter) override;

    CCheckBox* GetStatisticsCheckBox() const { return fStatisticsCheckBox; }
    CPopupButton* GetCornerPopup() const { return fCornerPopup; }
    CColourPicker* GetColourPicker() const { return fColourPicker; }
    CEditText* GetFeedEditText() const { return fFeedEditText; }
    CCheckBox* GetTestVideosCheckBox() const { return fTestVideosCheckBox; }
    CPushButton* GetAlertPreviewButton() const { return fAlertPreviewButton; }

    // The feed address of the bundle's information list.
    static CString GetBundleFeedURL();

private:
    CPopupButton* fCornerPopup = nullptr;
    CCheckBox* fStatisticsCheckBox = nullptr;
    CColourPicker* fColourPicker = nullptr;
    CStaticText* fFeedLabel = nullptr;
    CEditText* fFeedEditText = nullptr;
    CPushButton* fAlertPreviewButton = nullptr;
    CCheckBox* fTestVideosCheckBox = nullptr;
    bool fShowStatistics = false;
    // Counts from 0 to 3, one less than the item's value in the corner pop-up.
    UInt32 fCorner = 0;
    // Kept as 0xAARRGGBB, as in the store, so the default is opaque blue. It is converted on the
    // way to and from the picker.
    UInt32 fColour = 0xff0000ff;
    CString fFeedURL;
    // The address as ReadSettings left it, after any fallback to the bundle. WriteSettings
    // compares against it to report a change.
    CString fFeedURLAsRead;
    bool fTestVideos = false;
};
