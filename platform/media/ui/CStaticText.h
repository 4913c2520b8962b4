/*
 * Declares a static text control, created or wrapped, whose value text is the text it shows.
 */
#pragma once

#include "platform/media/ui/CControl.h"

class CStaticText : public CControl {
public:
    CStaticText(WindowRef window, const CRect& bounds, const CString& text);
    explicit CStaticText(ControlRef control) : CControl(control) {}

    CString GetValueText() override;
    void SetValueText(const CString& text) override;
};
