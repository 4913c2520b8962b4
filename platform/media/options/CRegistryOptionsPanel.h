#pragma once

#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CRegistryCheckBox.h"
#include "platform/media/ui/CSeparator.h"

#include <vector>

// An options panel of check boxes, each bound to a boolean of the settings
// store, in one or two columns below an optional reserved area.
class CRegistryOptionsPanel : public COptionsPanel {
public:
    CRegistryOptionsPanel(WindowRef window, const CRect& bounds, const CString& title, SInt16 reserve,
                          bool hideSeparators, bool singleColumn);

    void ReadSettings() override;
    bool WriteSettings() override;

    // The key is a path under HKEY_CURRENT_USER; the box creates it when it saves.
    virtual CRegistryCheckBox* AddCheckBox(const CString& title, const char* keyPath, const char* valueName,
                                           bool defaultValue, bool leftColumn, bool relaunch);
    virtual CRegistryCheckBox* FindCheckBox(const CString& valueName);

    const std::vector<CRegistryCheckBox*>& GetCheckBoxes() const { return fCheckBoxes; }
    CSeparator* GetVerticalSeparator() const { return fVerticalSeparator; }
    CSeparator* GetHorizontalSeparator() const { return fHorizontalSeparator; }

protected:
    std::vector<CRegistryCheckBox*> fCheckBoxes;
    CRect fCheckBoxBounds;
    bool fSingleColumn;
    bool fHideSeparators;
    CSeparator* fHorizontalSeparator = nullptr;
    CSeparator* fVerticalSeparator = nullptr;
    SInt16 fLeftY;
    SInt16 fRightY;
    SInt16 fColumnWidth;
};
