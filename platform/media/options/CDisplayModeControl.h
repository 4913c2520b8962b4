#pragma once

#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/media/ui/CGroupBox.h"
#include "platform/media/ui/CPopupButton.h"

#include <vector>

// Filters of the modes offered: a size, a depth, each with the control's flag.
using DisplaySizeFilter = bool (*)(SInt32 width, SInt32 height, bool flag);
using DisplayDepthFilter = bool (*)(SInt32 depth, bool flag);

// The group box in which the player picks a screen mode: resolution, depth and
// refresh popups kept consistent with each other and with the display's video
// memory, and optionally a check box for using the display's current mode.
class CDisplayModeControl : public CGroupBox, public CMsgListener {
public:
    CDisplayModeControl(WindowRef window, const CRect& bounds, UInt32 minimumVideoMemory, bool extraBuffer,
                        bool currentModeOption, const CString& title, const CString& resolutionCaption,
                        const CString& depthCaption, const CString& refreshCaption, DisplaySizeFilter sizeFilter,
                        DisplayDepthFilter depthFilter, UInt32 filterFlag, SInt32 fixedDepth);

    OSStatus HandleControlHit(CCarbonEvent& event) override;
    void VisibilityChanged() override;

    virtual void ReadSettings() {}
    virtual bool WriteSettings() { return false; }
    virtual void RevertSettings() {}
    virtual bool IsModified();
    virtual bool IsDefault() { return false; }
    virtual void UpdateControls();
    virtual void ControlChanged(CControl* control, SInt32 value);
    void ListenToMessage(UInt32, void*) override {}

    void SetMode(const DisplayModeSpec& spec, bool remember);
    void GetMode(DisplayModeSpec& spec) const { spec = fMode; }

    // The video memory test of a mode at an anti-aliasing level.
    static bool FitsVideoMemory(SInt32 width, SInt32 height, SInt32 depth, UInt32 level, bool extraBuffer,
                                UInt32 minimumVideoMemory);
    // Bits per pixel the test asks for.
    static SInt32 BitsForLevel(SInt32 depth, UInt32 level, bool extraBuffer);

    CPopupButton* GetResolutionPopup() const { return fResolutionPopup; }
    CPopupButton* GetDepthPopup() const { return fDepthPopup; }
    CPopupButton* GetRefreshPopup() const { return fRefreshPopup; }
    const std::vector<DisplayModeRecord>& GetResolutionEntries() const { return fResolutionEntries; }
    const std::vector<DisplayModeRecord>& GetDepthEntries() const { return fDepthEntries; }
    const std::vector<DisplayModeRecord>& GetRefreshEntries() const { return fRefreshEntries; }

private:
    void RebuildMenus();
    // False when the display lists no mode of the size.
    bool RebuildDepthMenu();
    void RebuildResolutionMenu();
    void RebuildRefreshMenu();
    void LayoutPopups();
    bool Fits(SInt32 width, SInt32 height, SInt32 depth) const;
    void SetPopupsEnabled(bool enabled);

    DisplayModeSpec fMode;
    DisplayModeSpec fModeAsSet;
    UInt32 fMinimumVideoMemory;
    bool fExtraBuffer;
    DisplaySizeFilter fSizeFilter;
    DisplayDepthFilter fDepthFilter;
    UInt32 fFilterFlag;
    bool fCurrentModeOption;
    CPopupButton* fResolutionPopup = nullptr;
    CPopupButton* fDepthPopup = nullptr;
    CPopupButton* fRefreshPopup = nullptr;
    std::vector<DisplayModeRecord> fResolutionEntries;
    std::vector<DisplayModeRecord> fDepthEntries;
    std::vector<DisplayModeRecord> fRefreshEntries;
    SInt32 fFixedDepth;
};
