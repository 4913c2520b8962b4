/*
 * Draws a horizontal strip of images, choosing the on or off image for each place from the
 * control's value and maximum. The on image sets the cell size for both, and DrawImage scales each
 * picture into its cell. The object owns both images and deletes them.
 */
#include "platform/media/ui/CCountIndicator.h"

#include "platform/media/images/CImageBuffer.h"

#include <cairo.h>

namespace {

// Draws the image's current frame (native ARGB words) at the rectangle.
void DrawImage(cairo_t* context, const CImage* image, double x, double y, double width, double height)
{
    CImageBuffer* buffer = image != nullptr ? image->GetImageBuffer() : nullptr;
    if (buffer == nullptr || buffer->GetBaseAddress() == nullptr)
        return;
    // The surface uses the buffer's pixels in place, without a copy, so the buffer must outlive
    // it.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(const_cast<void*>(static_cast<const CImageBuffer*>(buffer)->GetBaseAddress())),
        CAIRO_FORMAT_ARGB32, int(buffer->GetWidth()), int(buffer->GetHeight()), int(buffer->GetRowBytes()));
    cairo_save(context);
    cairo_rectangle(context, x, y, width, height);
    cairo_clip(context);
    cairo_translate(context, x, y);
    // Scales the picture to fill the cell; the test avoids a division by zero for an empty buffer.
    if (buffer->GetWidth() > 0 && buffer->GetHeight() > 0)
        cairo_scale(context, width / buffer->GetWidth(), height / buffer->GetHeight());
    cairo_set_source_surface(context, surface, 0, 0);
    cairo_paint(context);
    cairo_restore(context);
    cairo_surface_destroy(surface);
}

} // namespace

CCountIndicator::CCountIndicator(WindowRef window, const CRect& bounds, CImage* onImage, CImage* offImage)
    : CUserPane(window, bounds, 2), fOnImage(onImage), fOffImage(offImage)
{
}

CCountIndicator::~CCountIndicator()
{
    delete fOnImage;
    delete fOffImage;
}

CRect CCountIndicator::GetBestRect()
{
    const int width = fOnImage != nullptr ? fOnImage->GetWidth() : 0;
    const int height = fOnImage != nullptr ? fOnImage->GetHeight() : 0;
    return CRect(0, 0, SInt16(width * GetMaximum()), SInt16(height));
}

void CCountIndicator::DrawContent(cairo_t* context)
{
    if (fOnImage == nullptr)
        return;
    const SInt32 on = GetValue();
    const SInt32 count = GetMaximum();
    const double width = fOnImage->GetWidth();
    const double height = fOnImage->GetHeight();
    // With value 3, maximum 5 and width 20, cells 0 to 2 are on and cells 3 and 4, at x 60 and 80,
    // are off. A missing off image leaves its cells unpainted.
    for (SInt32 i = 0; i < count; ++i)
        DrawImage(context, i < on ? fOnImage : fOffImage, double(i) * width, 0.0, width, height);
}
