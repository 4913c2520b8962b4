#pragma once

#include "platform/media/ui/CImagePane.h"
#include "platform/media/ui/CMacWindow.h"

// A frameless window that shows one picture over its whole content.
class CSplashWindow : public CMacWindow {
public:
    // Takes the picture; the window's content is its size, at the position.
    CSplashWindow(CImage* picture, SInt16 left, SInt16 top);

    CImagePane* GetImagePane() const { return fPane; }

private:
    CImagePane* fPane = nullptr; // goes with its control
};
