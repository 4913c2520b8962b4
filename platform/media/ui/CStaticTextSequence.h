#pragma once

#include "platform/media/ui/CStaticText.h"

#include <vector>

// A static text that shows the next of its texts on each click, or only on
// clicks with one of the mask's modifier keys held.
class CStaticTextSequence : public CStaticText {
public:
    CStaticTextSequence(WindowRef window, const CRect& bounds, const std::vector<CString>& texts,
                        UInt32 modifierMask);
    explicit CStaticTextSequence(ControlRef control) : CStaticText(control) {}

    OSStatus HandleControlClick(CCarbonEvent& event) override;
    // Shows the text and puts it in place of the entry shown.
    void SetValueText(const CString& text) override;

    CString GetEntry(UInt32 index) const;
    UInt32 GetIndex() const { return fIndex; }

private:
    UInt32 fModifierMask = 0;
    UInt32 fIndex = 0;
    std::vector<CString> fTexts;
};
