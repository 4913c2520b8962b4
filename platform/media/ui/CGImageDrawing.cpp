/*
 * Draws a CGImage into a cairo drawing by letting both libraries share one block of pixels. A
 * temporary cairo surface owns the memory, a GWorld is laid over it, and the picture is rendered
 * through that port. The finished surface is then painted into the caller's context at the given
 * alpha. If the surface or the port can't be made, nothing is painted.
 */
#include "platform/media/ui/CGImageDrawing.h"

#include "platform/media/images/CGDrawing.h"
#include "platform/media/images/StQDSavers.h"

#include <cairo.h>

void DrawCGImageInCairo(cairo_t* context, const CRect& rect, CGImageRef image, double alpha)
{
    const int width = rect.Width(), height = rect.Height();
    if (context == nullptr || image == nullptr || width <= 0 || height <= 0)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_surface_flush(surface);
    // The port: a world over the surface, placed where the picture goes.
    const Rect portBounds{rect.top, rect.left, rect.bottom, rect.right};
    GWorldPtr port = nullptr;
    // Cairo's ARGB32 is a native-endian 32-bit word, which on a little-endian machine lies in
    // memory as B, G, R, A, hence the BGRA port format.
    if (NewGWorldFromPtr(&port, k32BGRAPixelFormat, &portBounds, nullptr, nullptr, 0,
                         cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface)) == noErr) {
        {
            // The savers live in an inner block so that the previous port and colours are back
            // before the port is disposed of.
            StSaveQDGWorld savePort(port);
            StSaveQDColours saveColours;
            const int portHeight = portBounds.bottom - portBounds.top;
            // Context space has its origin at the bottom left of the port.
            const CGRect drawn = CGRectMake(CGFloat(rect.left - portBounds.left),
                                            CGFloat(portHeight - height - (rect.top - portBounds.top)),
                                            CGFloat(width), CGFloat(height));
            CGContextRef cg = nullptr;
            if (BeginCGContext(port, &cg) == noErr && cg != nullptr) {
                DrawCGImage(cg, drawn, image);
                FlushCGContext(cg);
                EndCGContext(port, &cg);
            }
        }
        DisposeGWorld(port);
        // Cairo can't see pixels written from outside, so it has to be told before the surface is
        // used as a source.
        cairo_surface_mark_dirty(surface);
        cairo_save(context);
        cairo_set_source_surface(context, surface, rect.left, rect.top);
        cairo_paint_with_alpha(context, alpha);
        cairo_restore(context);
    }
    cairo_surface_destroy(surface);
}
