/*
 * Declares a control that either makes its own chasing arrows or wraps given ones.
 */
#pragma once

#include "platform/media/ui/CControl.h"

// The busy indicator.
class CChasingArrows : public CControl {
public:
    CChasingArrows(WindowRef window, const CRect& bounds);
    explicit CChasingArrows(ControlRef control) : CControl(control) {}
};
