/*
 * Keeps a popup control and its menu in step: each item goes into both, and the control's maximum
 * serves as the item count. One constructor creates the menu and hands it to a new control; the
 * other reads the menu out of an existing control and does not own it.
 */
#include "platform/media/ui/CPopupButton.h"

#include <cstring>

namespace {

constexpr SInt16 kPopupMenuPart = 2;
constexpr OSType kPopupMenuTag = FourCharCodeOf("mhan");

} // namespace

CPopupButton::CPopupButton(WindowRef window, const CRect& bounds, const CString& title, SInt16 menuID)
{
    ControlRef control = nullptr;
    if (host::ui::CreatePopupButtonControl(window, bounds, title.GetCFString(), &control) != noErr)
        return;
    if (menuID == kNoMenu) {
        fMenu = host::menus::CreateMenu(300, "");
        fOwnsMenu = true;
    } else {
        fMenu = host::menus::CreateMenu(static_cast<UInt16>(menuID), "");
        fOwnsMenu = true;
    }
    host::ui::SetControlData(control, kPopupMenuPart, kPopupMenuTag, sizeof fMenu, &fMenu);
    AttachControl(control);
    SetMaximum(0);
}

CPopupButton::CPopupButton(ControlRef control) : CControl(control)
{
    std::vector<UInt8> bytes = GetDataBytes(kPopupMenuPart, kPopupMenuTag);
    // Data of any other size leaves the menu null, and InsertItem then does nothing.
    if (bytes.size() == sizeof fMenu)
        std::memcpy(&fMenu, bytes.data(), sizeof fMenu);
}

CPopupButton::~CPopupButton()
{
    if (fOwnsMenu)
        host::menus::DisposeMenu(fMenu);
}

CString CPopupButton::GetValueText()
{
    return CString(host::menus::GetMenuItemText(fMenu, static_cast<UInt16>(GetValue())).c_str(), -1,
                   kCFStringEncodingUTF8);
}

void CPopupButton::InsertItem(const CString& text, UInt16, UInt32, UInt32 commandID)
{
    if (fMenu == nullptr)
        return;
    // Items are added at the end: the program only ever appends.
    UInt16 item = host::menus::AppendMenuItem(fMenu, text.GetUTF8());
    host::menus::SetMenuItemCommandID(fMenu, item, commandID);
    host::ui::AppendPopupItem(GetControlRef(), text.GetUTF8());
    // Separators come through here as well, so they count towards the maximum.
    SetMaximum(GetMaximum() + 1);
}

void CPopupButton::InsertSeparator(UInt16 afterItem)
{
    InsertItem(CString("-"), afterItem, 64, 0);
}

void CPopupButton::RemoveAllItems()
{
    // The maximum is the number of items to delete, so it must be read before it is reset to 0
    // below.
    host::menus::DeleteMenuItems(fMenu, 1, static_cast<UInt16>(GetMaximum()));
    host::ui::RemoveAllPopupItems(GetControlRef());
    SetMaximum(0);
}
