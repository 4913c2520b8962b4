#include "platform/media/ui/CImagePane.h"

#include "platform/media/images/CGDrawing.h"
#include "platform/media/images/StQDSavers.h"

#include <cairo.h>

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
    cairo_t* context = GetDrawingContext();
    const CRect pane = GetBounds();
    const int width = pane.Width(), height = pane.Height();
    if (context == nullptr || fCGImage == nullptr || width <= 0 || height <= 0)
        return;

    // The pane's port: a world over a surface of the pane's frame.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_surface_flush(surface);
    const Rect portBounds{pane.top, pane.left, pane.bottom, pane.right};
    GWorldPtr port = nullptr;
    if (NewGWorldFromPtr(&port, k32BGRAPixelFormat, &portBounds, nullptr, nullptr, 0,
                         cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface)) == noErr) {
        {
            StSaveQDGWorld savePort(port);
            StSaveQDColours saveColours;
            const int portHeight = portBounds.bottom - portBounds.top;
            // Context space has its origin at the bottom left of the port.
            const CGRect rect = CGRectMake(CGFloat(pane.left - portBounds.left),
                                           CGFloat(portHeight - height - (pane.top - portBounds.top)),
                                           CGFloat(width), CGFloat(height));
            CGContextRef cg = nullptr;
            if (BeginCGContext(port, &cg) == noErr && cg != nullptr) {
                DrawCGImage(cg, rect, fCGImage);
                FlushCGContext(cg);
                EndCGContext(port, &cg);
            }
        }
        DisposeGWorld(port);
        cairo_surface_mark_dirty(surface);
        cairo_save(context);
        cairo_set_source_surface(context, surface, 0, 0);
        cairo_paint(context);
        cairo_restore(context);
    }
    cairo_surface_destroy(surface);
}
