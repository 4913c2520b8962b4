/*
 * Hands out icon handles backed by GdkPixbuf pictures and draws them with cairo. A handle joins a
 * process-wide set when it is made and leaves it when its count reaches zero; functions that take
 * a handle look it up there before touching it, so a null or released one yields an error, false
 * or null. The loaders clear the caller's handle before trying anything, so a failed load leaves
 * null behind. Folders and the lookup by creator and type both end in the theme loader, which
 * needs the toolkit to be ready.
 */
#include "host/ui/Icons.h"

#include "host/ui/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace host::ui {

// Owns one reference to the pixbuf, given up when the icon's own count reaches zero. That count
// starts at one, for whoever loaded the icon.
struct OpaqueIconRef {
    GdkPixbuf* pixbuf = nullptr;
    int references = 1;
};

namespace {

// Allocated once and not freed, so handles can still be checked while static objects are being
// destroyed at exit.
std::set<IconRef>& LiveIcons()
{
    static auto* icons = new std::set<IconRef>();
    return *icons;
}

// Takes over the caller's reference to the pixbuf without adding one; the unref in ReleaseIconRef
// is its counterpart.
IconRef NewIcon(GdkPixbuf* pixbuf)
{
    auto* icon = new OpaqueIconRef;
    icon->pixbuf = pixbuf;
    LiveIcons().insert(icon);
    return icon;
}

} // namespace

OSStatus GetIconRefFromFile(const std::string& path, IconRef* outIcon)
{
    if (outIcon == nullptr)
        return -50;
    *outIcon = nullptr;
    struct stat info;
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return -43;
    // A folder has no picture to decode, so the theme supplies one; without a ready toolkit this
    // gives -43, although the path exists.
    if (S_ISDIR(info.st_mode))
        return GetIconRefFromTheme("application-x-executable", 128, outIcon);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    // The error object belongs to the caller and must be freed; the null pixbuf alone decides the
    // result.
    if (error != nullptr)
        g_error_free(error);
    if (pixbuf == nullptr)
        return -50;
    *outIcon = NewIcon(pixbuf);
    return noErr;
}

OSStatus GetIconRefFromTheme(const std::string& name, int size, IconRef* outIcon)
{
    if (outIcon == nullptr)
        return -50;
    *outIcon = nullptr;
    if (!IsToolkitReady() || name.empty())
        return -43;
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    GError* error = nullptr;
    GdkPixbuf* pixbuf =
        theme != nullptr ? gtk_icon_theme_load_icon(theme, name.c_str(), std::max(size, 1), GTK_ICON_LOOKUP_FORCE_SIZE,
                                                    &error)
                         : nullptr;
    if (error != nullptr)
        g_error_free(error);
    if (pixbuf == nullptr)
        return -43;
    *outIcon = NewIcon(pixbuf);
    return noErr;
}

bool IsValidIconRef(IconRef icon)
{
    // The set compares addresses and does not read through the handle, so a pointer to a deleted
    // icon can be tested.
    return icon != nullptr && LiveIcons().count(icon) != 0;
}

OSStatus AcquireIconRef(IconRef icon)
{
    if (!IsValidIconRef(icon))
        return -50;
    icon->references++;
    return noErr;
}

OSStatus ReleaseIconRef(IconRef icon)
{
    if (!IsValidIconRef(icon))
        return -50;
    if (--icon->references == 0) {
        // The handle leaves the set before its memory goes, so later calls with it are refused.
        LiveIcons().erase(icon);
        g_object_unref(icon->pixbuf);
        delete icon;
    }
    return noErr;
}

GdkPixbuf* GetIconPixbuf(IconRef icon)
{
    return IsValidIconRef(icon) ? icon->pixbuf : nullptr;
}

OSStatus GetIconRef(SInt16, OSType creator, OSType type, IconRef* outIcon)
{
    if (outIcon == nullptr)
        return -50;
    *outIcon = nullptr;
    if (creator == FourCharCodeOf("macs") && type == FourCharCodeOf("help"))
        return GetIconRefFromTheme("help-browser", 32, outIcon);
    return -43;
}

bool GetIconSize(IconRef icon, int* width, int* height)
{
    if (!IsValidIconRef(icon))
        return false;
    if (width != nullptr)
        *width = gdk_pixbuf_get_width(icon->pixbuf);
    if (height != nullptr)
        *height = gdk_pixbuf_get_height(icon->pixbuf);
    return true;
}

OSStatus PlotIconRef(cairo_t* context, const Rect& bounds, SInt16 alignment, SInt16 transform, IconRef icon)
{
    if (context == nullptr || !IsValidIconRef(icon))
        return -50;
    const double areaWidth = bounds.right - bounds.left, areaHeight = bounds.bottom - bounds.top;
    const double width = gdk_pixbuf_get_width(icon->pixbuf), height = gdk_pixbuf_get_height(icon->pixbuf);
    // An empty rectangle counts as success with nothing drawn, and the divisions below never see a
    // zero size.
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0)
        return noErr;
    // The smaller ratio fits both ways: a 32x32 picture in a 64x40 area gets min(2, 1.25) = 1.25,
    // is drawn 40x40 and, centred, starts 12 from the left.
    const double scale = std::min(areaWidth / width, areaHeight / height);
    const double drawnWidth = width * scale, drawnHeight = height * scale;
    double x = bounds.left + (areaWidth - drawnWidth) / 2, y = bounds.top + (areaHeight - drawnHeight) / 2;
    // The low two bits hold the vertical choice and the next two the horizontal one: top plus left
    // is 2 + 8 = 10, and 10 & 3 = 2, 10 & 12 = 8. The centre values fall to the default and keep
    // the position computed above.
    switch (alignment & 3) {
    case kAlignTop:
        y = bounds.top;
        break;
    case kAlignBottom:
        y = bounds.bottom - drawnHeight;
        break;
    default:
        break;
    }
    switch (alignment & 12) {
    case kAlignLeft:
        x = bounds.left;
        break;
    case kAlignRight:
        x = bounds.right - drawnWidth;
        break;
    default:
        break;
    }
    cairo_save(context);
    cairo_rectangle(context, bounds.left, bounds.top, areaWidth, areaHeight);
    cairo_clip(context);
    cairo_translate(context, x, y);
    cairo_scale(context, scale, scale);
    // The picture is composed in a group of its own, so darkening cannot reach what the context
    // already shows, and the alpha below applies once to the finished result.
    cairo_push_group(context);
    gdk_cairo_set_source_pixbuf(context, icon->pixbuf, 0, 0);
    // Edges stay sharp when scaled: the picture is clipped to its own area.
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_rectangle(context, 0, 0, width, height);
    cairo_fill(context);
    if (transform & kTransformSelected) {
        // Darkens the picture's own pixels only.
        cairo_set_operator(context, CAIRO_OPERATOR_ATOP);
        cairo_set_source_rgba(context, 0, 0, 0, 0.3);
        cairo_paint(context);
    }
    cairo_pop_group_to_source(context);
    // Disabled sits in the low bits and selected in a high one, so 0x4001 both darkens and fades.
    cairo_paint_with_alpha(context, (transform & 3) == kTransformDisabled ? 0.5 : 1.0);
    cairo_restore(context);
    return noErr;
}

} // namespace host::ui
