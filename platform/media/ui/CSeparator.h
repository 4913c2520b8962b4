/*
 * Declares a separator control, either newly created or wrapped around an existing one.
 */
#pragma once

#include "platform/media/ui/CControl.h"

class CSeparator : public CControl {
public:
    CSeparator(WindowRef window, const CRect& bounds);
    explicit CSeparator(ControlRef control) : CControl(control) {}
};
