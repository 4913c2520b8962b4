#pragma once

#include "host/menus/Menus.h"
#include "platform/media/ui/CControl.h"

// A popup button over a menu. Menu ID -12345 asks for a new empty menu
// (ID 300), which the button owns.
class CPopupButton : public CControl {
public:
    static constexpr SInt16 kNoMenu = -12345;

    CPopupButton(WindowRef window, const CRect& bounds, const CString& title, SInt16 menuID);
    explicit CPopupButton(ControlRef control);
    ~CPopupButton() override;

    CString GetValueText() override;

    void InsertItem(const CString& text, UInt16 afterItem = 0xFFFF, UInt32 attributes = 0, UInt32 commandID = 0);
    void InsertSeparator(UInt16 afterItem = 0xFFFF);
    void RemoveAllItems();
    host::menus::MenuRef GetMenu() const { return fMenu; }

private:
    host::menus::MenuRef fMenu = nullptr;
    bool fOwnsMenu = false;
};
