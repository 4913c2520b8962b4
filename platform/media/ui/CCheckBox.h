/*
 * Declares a check box control that is built from its arguments or wraps an existing one.
 */
#pragma once

#include "platform/media/ui/CControl.h"

class CCheckBox : public CControl {
public:
    CCheckBox(WindowRef window, const CRect& bounds, const CString& title, SInt32 value, bool autoToggle = true);
    explicit CCheckBox(ControlRef control) : CControl(control) {}
};
