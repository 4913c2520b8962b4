/*
 * Lets the user edit one display mode, whose flags field carries the anti-aliasing level, together
 * with the display's gamma. After construction ReadSettings runs first and UpdateControls second;
 * changes then come in through ControlChanged and ListenToMessage, and WriteSettings stores the
 * outcome. The gamma functions are static, so they can be called without a panel.
 */
#pragma once

#include "platform/media/options/CDisplayModeControl.h"
#include "platform/media/options/CGameOptionsDialog.h"
#include "platform/media/ui/CCheckBox.h"
#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CSlider.h"
#include "platform/media/ui/CStaticText.h"

#include <vector>

// The screen mode, anti-aliasing level and gamma of the game.
class CVideoOptionsPanel : public COptionsPanel {
public:
    // The values combine by OR: 0x43 is kOfferLevel5, kShowQualityPopup and kShowModeControl,
    // which lists levels 0, 2, 4 and 5 and keeps the gamma controls hidden.
    enum : UInt32 {
        kShowModeControl = 0x1,
        kShowQualityPopup = 0x2,
        kShowGamma = 0x4,
        kSecondaryDisplay = 0x8,
        kOfferLevel3 = 0x10,
        kNoCurrentModeOption = 0x20,
        kOfferLevel5 = 0x40,
        kFixedDepth32 = 0x200,
    };
    // A menuItem of 0 marks a level that is listed but not offered in the popup.
    struct QualityEntry {
        UInt32 level;
        CString title;
        UInt32 menuItem;
    };

    CVideoOptionsPanel(WindowRef window, const CRect& bounds, UInt32 flags, UInt32 minimumVideoMemory,
                       bool extraBuffer, DisplaySizeFilter sizeFilter, DisplayDepthFilter depthFilter,
                       AntialiasLevelFilter levelFilter);

    virtual void RefreshDisplay();
    void ReadSettings() override;
    // False does not mean failure: a call that stores the chosen mode can return it.
    bool WriteSettings() override;
    bool IsModified() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;
    void ListenToMessage(UInt32 message, void* parameter) override;

    // Sets the current display's gamma when "GammaAdjust" is on; 0 when off.
    static OSStatus ApplyGamma(float exponent);
    static OSStatus CaptureDisplayTransfer();
    static float GammaFromSlider(SInt32 value);
    // Gammas beyond the slider's ends are clamped: 0.0 gives 100 and 9.0 gives 0.
    static SInt32 SliderFromGamma(float gamma);
    static float GetCurrentGamma();

    void FilterQualityEntries();
    void LayoutControls();

    const std::vector<QualityEntry>& GetQualityEntries() const { return fQualityEntries; }
    const DisplayModeSpec& GetModeSpec() const { return fMode; }
    CDisplayModeControl* GetMainModeControl() const { return fMainModeControl; }
    // Null when the panel has no second control, as with flags 0x43.
    CDisplayModeControl* GetSecondaryModeControl() const { return fSecondaryModeControl; }
    CPopupButton* GetQualityPopup() const { return fQualityPopup; }
    CSlider* GetGammaSlider() const { return fGammaSlider; }
    CCheckBox* GetGammaCheckBox() const { return fGammaCheckBox; }

private:
    void ApplyAdjustState();

    DisplayModeSpec fMode;
    DisplayModeSpec fModeAsRead;
    CDisplayRef fDisplay;
    UInt32 fFlags;
    UInt32 fMinimumVideoMemory;
    bool fExtraBuffer;
    DisplaySizeFilter fSizeFilter;
    DisplayDepthFilter fDepthFilter;
    AntialiasLevelFilter fLevelFilter;
    CDisplayModeControl* fMainModeControl = nullptr;
    CDisplayModeControl* fSecondaryModeControl = nullptr;
    CPopupButton* fQualityPopup = nullptr;
    CSlider* fGammaSlider = nullptr;
    CCheckBox* fGammaCheckBox = nullptr;
    CStaticText* fLeftLabel = nullptr;
    CStaticText* fRightLabel = nullptr;
    bool fGammaAdjust = false;
    std::vector<QualityEntry> fQualityEntries;
};
