#pragma once

#include "host/ui/Icons.h"
#include "platform/media/display/DisplayDebugCallback.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CStaticText.h"

#include <vector>

// An options page that shows the connected displays as scaled rectangles,
// as they are arranged, and lets the user choose the one the game runs on.
class CDisplayPicker : public COptionsPanel {
public:
    // Without a filter no display may be chosen.
    CDisplayPicker(WindowRef window, const CRect& bounds, const CString& title, const CString& caption,
                   DisplayFilterProc filter, void* filterData);
    ~CDisplayPicker() override;

    virtual CDisplayRef GetSelectedDisplay();

    void SetBounds(const CRect& bounds) override;

    void ReadSettings() override;
    bool WriteSettings() override;
    void SetDefaults() override;
    bool IsModified() override;
    bool IsDefault() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;

    void Draw(SInt16 part) override;
    // A click: index + 1 of the thumbnail that became selected, else 0.
    SInt16 HitTest(Point where) override;
    // Tab and Shift-Tab move the selection round the thumbnails: 1 when taken.
    SInt16 KeyDown(SInt16 keyCode, SInt16 charCode, UInt32 modifiers) override;

    // Thumbnails in pane coordinates, one per listed display, in list order.
    const std::vector<Rect>& GetThumbnails() const { return fThumbnails; }
    const std::vector<CDisplayRef>& GetDisplays() const { return fDisplays; }
    SInt16 GetSelectedIndex() const { return fSelectedIndex; }
    CStaticText* GetCaption() const { return fCaption; }

    // The side of the icon square drawn on a selected thumbnail: half the
    // next power of two of its smaller side less 20, at most 128.
    static SInt16 GetIconSide(const Rect& thumbnail);

private:
    void BuildDisplayList();
    void BuildThumbnails();
    void SelectIndex(size_t index);

    SInt16 fSelectedIndex = 0;
    CDisplayRef fSelectedDisplay;
    CDisplayRef fStartDisplay;
    std::vector<Rect> fThumbnails;
    std::vector<CDisplayRef> fDisplays;
    Rect fMainThumbnail{0, 0, 0, 0};
    host::ui::IconRef fIcon = nullptr;
    CStaticText* fCaption = nullptr;
    CRect fCaptionBounds;
    DisplayFilterProc fFilter;
    void* fFilterData;
};
