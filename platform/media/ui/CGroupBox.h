#pragma once

#include "platform/media/ui/CCheckBox.h"

// A titled frame around a group of controls. In the check-box form the title
// is a check box and its value is the group box's value.
class CGroupBox : public CControl {
public:
    CGroupBox(WindowRef window, const CRect& bounds, const CString& title, bool checkBoxForm, bool primary = true);
    explicit CGroupBox(ControlRef control);

    bool HasCheckBox() const { return fCheckBoxForm; }
    // The check form's box is the group box's own title, so hits and values
    // are the group box's: there is no separate check-box control.
    CCheckBox* GetCheckBox() const { return nullptr; }

private:
    bool fCheckBoxForm = false;
};
