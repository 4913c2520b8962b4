#pragma once

#include "platform/media/ui/CControl.h"

class CPushButton : public CControl {
public:
    CPushButton(WindowRef window, const CRect& bounds, const CString& title);
    explicit CPushButton(ControlRef control);

    void SetDefaultButton(bool isDefault);
    void SetCancelButton(bool isCancel);
};
