#pragma once

#include "host/cf/MacTypes.h"

#include <string>

typedef struct _cairo cairo_t;
typedef struct _GdkPixbuf GdkPixbuf;

// Icons: pictures loaded from image files or the icon theme, counted by
// reference, drawn scaled into a rectangle of a cairo drawing. Main thread.
namespace host::ui {

typedef struct OpaqueIconRef* IconRef;

// Alignments within the rectangle (0 centres both ways) and transforms.
constexpr SInt16 kAlignNone = 0;
constexpr SInt16 kAlignVerticalCenter = 1;
constexpr SInt16 kAlignTop = 2;
constexpr SInt16 kAlignBottom = 3;
constexpr SInt16 kAlignHorizontalCenter = 4;
constexpr SInt16 kAlignLeft = 8;
constexpr SInt16 kAlignRight = 12;
constexpr SInt16 kTransformNone = 0;
constexpr SInt16 kTransformDisabled = 1;
constexpr SInt16 kTransformSelected = 0x4000;

// An image file's picture; for a folder (an application bundle among them)
// the theme's application icon. -43 when the path names nothing, -50 for a
// file that is no picture. The icon starts with one reference.
OSStatus GetIconRefFromFile(const std::string& path, IconRef* outIcon);
// The icon theme's picture of that name at about the size; -43 when the theme
// has none (or there is no toolkit).
OSStatus GetIconRefFromTheme(const std::string& name, int size, IconRef* outIcon);
OSStatus AcquireIconRef(IconRef icon);
OSStatus ReleaseIconRef(IconRef icon);
bool IsValidIconRef(IconRef icon);
// The picture's size in pixels; false for no icon.
bool GetIconSize(IconRef icon, int* width, int* height);
// The picture itself, owned by the icon; null for no icon.
GdkPixbuf* GetIconPixbuf(IconRef icon);
// The system's icons by creator and type: 'macs' 'help' is the help icon.
// -43 when there is no such icon.
OSStatus GetIconRef(SInt16 volume, OSType creator, OSType type, IconRef* outIcon);
// Draws the picture scaled to fit the rectangle (aspect kept) at the
// alignment; disabled draws it at half strength, selected darkened.
OSStatus PlotIconRef(cairo_t* context, const Rect& bounds, SInt16 alignment, SInt16 transform, IconRef icon);

} // namespace host::ui
