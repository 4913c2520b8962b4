#pragma once

#include "platform/media/ui/CControl.h"

// The round help button. Without the system's round-button call there is no
// control.
class CHelpButton : public CControl {
public:
    CHelpButton(WindowRef window, const CRect& bounds);
    explicit CHelpButton(ControlRef control) : CControl(control) {}

    // Looks the creation call up again on next construction; for tests.
    static void ResetForTesting();
};
