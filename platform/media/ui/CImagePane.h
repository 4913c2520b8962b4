#pragma once

#include "platform/media/images/CImage.h"
#include "platform/media/images/CoreGraphics.h"
#include "platform/media/ui/CUserPane.h"

// A pane that shows one image scaled to its bounds.
class CImagePane : public CUserPane {
public:
    // Takes the image and shows its picture.
    CImagePane(WindowRef window, const CRect& bounds, CImage* image);
    // Keeps a reference to the picture.
    CImagePane(WindowRef window, const CRect& bounds, CGImageRef image);
    ~CImagePane() override;

    // Drops the held picture (and the owned image), then keeps a reference
    // to the new one; null shows nothing.
    void SetImage(CGImageRef image);
    CGImageRef GetImage() const { return fCGImage; }

    void Draw(SInt16 part) override;

private:
    void ReleaseImage();

    CImage* fImage = nullptr;
    CGImageRef fCGImage = nullptr;
};
