#pragma once

#include "platform/media/ui/CControl.h"

// The window's root control: it takes the window's content size and lays
// the content out (stretching both ways) when the window is resized.
class CRootControl : public CControl {
public:
    explicit CRootControl(WindowRef window);

    WindowRef GetWindow() override { return fWindow; }
    CRect GetBounds() override;
    void SetBounds(const CRect& bounds) override;
    CHIView* GetSuperview() override { return nullptr; }
    virtual void SetWindow(WindowRef window) { fWindow = window; }

private:
    WindowRef fWindow;
};
