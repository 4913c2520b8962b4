#include "platform/media/ui/CImagePane.h"

#include "platform/media/images/CGDrawing.h"
#include "platform/media/ui/CGImageDrawing.h"

CImagePane::CImagePane(WindowRef window, const CRect& bounds, CImage* image)
    : CUserPane(window, bounds, 2), fImage(image)
{
    if (fImage != nullptr)
        fCGImage = fImage->CreateCGImage();
}

CImagePane::CImagePane(WindowRef window, const CRect& bounds, CGImageRef image)
    : CUserPane(window, bounds, 2), fCGImage(CGImageRetain(image))
{
}

CImagePane::~CImagePane()
{
    ReleaseImage();
}

void CImagePane::ReleaseImage()
{
    // The picture may be over the image's pixels: it goes first.
    if (fCGImage != nullptr)
        ReleaseCGImage(fCGImage);
    fCGImage = nullptr;
    delete fImage;
    fImage = nullptr;
}

void CImagePane::SetImage(CGImageRef image)
{
    // The held picture may be over the owned image's pixels: keeping it is no change.
    if (image == fCGImage)
        return;
    CGImageRetain(image);
    ReleaseImage();
    fCGImage = image;
    Invalidate(true, false);
}

void CImagePane::Draw(SInt16)
{
    const CRect pane = GetBounds();
    DrawCGImageInCairo(GetDrawingContext(), CRect(0, 0, pane.Width(), pane.Height()), fCGImage);
}
