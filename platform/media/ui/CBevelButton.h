/*
 * A push button that either wraps an existing control or creates its own.
 */
#pragma once

#include "platform/media/ui/CPushButton.h"

class CBevelButton : public CPushButton {
public:
    explicit CBevelButton(ControlRef control) : CPushButton(control) {}
    CBevelButton(WindowRef window, const CRect& bounds, const CString& title);
};
