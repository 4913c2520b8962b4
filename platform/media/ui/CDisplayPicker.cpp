/*
 * Lists the displays a filter accepts, scales their arrangement into the pane and lets a click or
 * Tab select one. fDisplays and fThumbnails run in parallel, so fSelectedIndex serves both. The
 * selection is held twice: UpdateControls derives the index from fSelectedDisplay, and
 * ControlChanged goes the other way, so a change to one must be followed by the matching call. A
 * click switches the display at once, while Tab leaves that to WriteSettings.
 */
#include "platform/media/ui/CDisplayPicker.h"

#include "host/display/Display.h"
#include "platform/foundation/files/CFile.h"
#include "platform/media/images/StQDSavers.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Used for the caption's height and, with a further gap, for the top of the thumbnail area, so the
// two stay apart.
constexpr SInt16 kCaptionHeight = 40;
constexpr UInt32 kShiftKey = 0x200;

bool IsEmptyRect(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The right and bottom edges are outside, so a point on the border between two adjoining
// thumbnails hits just one of them.
bool PointInRect(Point p, const Rect& r)
{
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

// Proportional mapping of a coordinate from one span onto another.
SInt16 MapCoordinate(SInt32 value, SInt32 fromStart, SInt32 fromEnd, SInt32 toStart, SInt32 toEnd)
{
    // An empty source span maps to the start of the target, which avoids dividing by zero.
    // Otherwise 1920 within 0 to 3840, mapped onto 30 to 570, gives 30 + 1920 * 540 / 3840 = 300.
    const SInt64 from = fromEnd - fromStart;
    if (from == 0)
        return SInt16(toStart);
    return SInt16(toStart + SInt64(value - fromStart) * (toEnd - toStart) / from);
}

Rect MapRect(const Rect& r, const Rect& from, const Rect& to)
{
    return Rect{MapCoordinate(r.top, from.top, from.bottom, to.top, to.bottom),
                MapCoordinate(r.left, from.left, from.right, to.left, to.right),
                MapCoordinate(r.bottom, from.top, from.bottom, to.top, to.bottom),
                MapCoordinate(r.right, from.left, from.right, to.left, to.right)};
}

void RoundRectPath(cairo_t* cr, const Rect& r, double radius)
{
    const double x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
    // The radius is limited to half the shorter side, so that the corner arcs of a small rectangle
    // do not overlap.
    radius = std::min({radius, w / 2, h / 2});
    // Starts without a current point, so no line is drawn from an earlier path to the first arc.
    // Cairo itself adds the straight sides between the arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A one-pixel frame just inside the rectangle.
void FrameRect(cairo_t* cr, const Rect& r)
{
    // The half-pixel offset centres the line on whole pixels: for a span of 0 to 10 the stroke
    // runs from 0.5 to 9.5 and stays inside.
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void InsetRect(Rect& r, SInt16 by)
{
    r.left = SInt16(r.left + by);
    r.top = SInt16(r.top + by);
    r.right = SInt16(r.right - by);
    r.bottom = SInt16(r.bottom - by);
}

// The caller owns the icon and must release it. Null means none was found, and Draw then frames a
// red square in its place.
host::ui::IconRef ApplicationIcon()
{
    host::ui::IconRef icon = nullptr;
    if (host::ui::GetIconRefFromFile(UTF8FromString(CFile::GetApplicationBundle().GetPath(kCFURLPOSIXPathStyle)), &icon) != noErr)
        return nullptr;
    return icon;
}

// The displays' own colour settings: the gamma saved before the game changed it.
void RestoreDisplayColourSettings()
{
    host::display::GetBackend().RestoreSavedGamma();
}

} // namespace

CDisplayPicker::CDisplayPicker(WindowRef window, const CRect& bounds, const CString& title, const CString& caption,
                               DisplayFilterProc filter, void* filterData)
    // Keyboard focus on a click, so that Tab moves the selection.
    : COptionsPanel(window, bounds, title,
                    host::ui::kControlSupportsEmbedding | host::ui::kControlSupportsFocus |
                        host::ui::kControlGetsFocusOnClick),
      fFilter(filter),
      fFilterData(filterData)
{
    fIcon = ApplicationIcon();
    fCaptionBounds = CRect(bounds.left, bounds.top, bounds.right, SInt16(bounds.top + kCaptionHeight));
    fCaption = new CStaticText(window, fCaptionBounds, caption); // goes with its control
    if (fCaption->GetControlRef() != nullptr) {
        AddSubview(fCaption);
        fCaption->SetLayout(11, 11, 20, 20, 20, 20);
        // Read again because the layout may have moved the caption.
        fCaptionBounds = fCaption->GetBounds();
    }
    // The order matters: the thumbnails are computed from the display list.
    BuildDisplayList();
    BuildThumbnails();
}

CDisplayPicker::~CDisplayPicker()
{
    if (fIcon != nullptr)
        host::ui::ReleaseIconRef(fIcon);
}

CDisplayRef CDisplayPicker::GetSelectedDisplay()
{
    return fSelectedDisplay;
}

void CDisplayPicker::SetBounds(const CRect& bounds)
{
    COptionsPanel::SetBounds(bounds);
    // Thumbnails depend on the pane's size, so they are rebuilt here; the display list is kept as
    // it was.
    BuildThumbnails();
}

void CDisplayPicker::BuildDisplayList()
{
    fDisplays.clear();
    if (fFilter == nullptr)
        return;
    for (uint32_t id : host::display::GetBackend().GetDisplays()) {
        GDHandle device = CDisplayRef::DeviceForID(id);
        if (device == nullptr)
            continue; // no display ID to report
        // The filter decides on each display, and accepted ones keep the backend's order, which
        // the thumbnails and the selected index follow.
        if (fFilter(device, id, fFilterData))
            fDisplays.push_back(CDisplayRef(device));
    }
}

void CDisplayPicker::BuildThumbnails()
{
    fThumbnails.clear();
    fMainThumbnail = Rect{0, 0, 0, 0};
    const CRect bounds = GetBounds();
    // Pane coordinates, in the order top, left, bottom, right. In a pane 600 wide and 400 high the
    // inset leaves 94 to 370 down and 30 to 570 across.
    Rect area{SInt16(kCaptionHeight + 24), 0, bounds.Height(), bounds.Width()};
    InsetRect(area, 30);

    Rect desktop{0, 0, 0, 0};
    for (const CDisplayRef& display : fDisplays) {
        const Rect r = display.GetRect();
        // Builds the union of all display rectangles; an empty one does not stretch it. Displays
        // at -1920 to 0 and 0 to 1920 give a desktop from -1920 to 1920.
        if (IsEmptyRect(desktop)) {
            desktop = r;
        } else if (!IsEmptyRect(r)) {
            desktop.left = std::min(desktop.left, r.left);
            desktop.top = std::min(desktop.top, r.top);
            desktop.right = std::max(desktop.right, r.right);
            desktop.bottom = std::max(desktop.bottom, r.bottom);
        }
    }

    Rect fitted = area;
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    const int desktopWidth = desktop.right - desktop.left, desktopHeight = desktop.bottom - desktop.top;
    if (desktopWidth > 0 && desktopHeight > 0 && areaWidth > 0 && areaHeight > 0) {
        // Tries the full width first and falls back to the full height, keeping the proportions.
        // For a 1920 by 1080 desktop in an area of 540 by 276, h is 303, which is too tall, so the
        // width becomes 491 and the left edge 30 + 24 = 54.
        const int h = int(double(desktopHeight) / desktopWidth * areaWidth);
        if (h > areaHeight) {
            const int width = int(double(areaWidth) / h * areaHeight);
            fitted.left = SInt16(area.left + (areaWidth - width) / 2);
            fitted.right = SInt16(fitted.left + width);
        } else {
            fitted.top = SInt16(area.top + (areaHeight - h) / 2);
            fitted.bottom = SInt16(fitted.top + h);
        }
    }

    for (const CDisplayRef& display : fDisplays) {
        const Rect thumbnail = MapRect(display.GetRect(), desktop, fitted);
        fThumbnails.push_back(thumbnail);
        // If the main display was filtered out, fMainThumbnail stays empty and Draw paints no menu
        // bar.
        if (display.IsMainDisplay())
            fMainThumbnail = thumbnail;
    }
}

void CDisplayPicker::ReadSettings()
{
    fSelectedDisplay = GetCurrentDisplay();
    // The baseline that IsModified compares the selection with.
    fStartDisplay = fSelectedDisplay;
}

bool CDisplayPicker::WriteSettings()
{
    CDisplayManager::SetDisplay(fSelectedDisplay);
    return false;
}

void CDisplayPicker::SetDefaults()
{
    fSelectedDisplay = CDisplayRef::MainDisplay();
}

bool CDisplayPicker::IsModified()
{
    return fSelectedDisplay != fStartDisplay;
}

bool CDisplayPicker::IsDefault()
{
    return fSelectedDisplay == CDisplayRef::MainDisplay();
}

void CDisplayPicker::UpdateControls()
{
    // A selected display that is not in the list leaves the index unchanged.
    for (size_t i = 0; i < fDisplays.size(); ++i)
        if (fDisplays[i] == fSelectedDisplay) {
            fSelectedIndex = SInt16(i);
            break;
        }
    Invalidate(true, false);
}

// Ignores its arguments and takes the display from fSelectedIndex, so the index must be set before
// the call. An index outside the list changes nothing.
void CDisplayPicker::ControlChanged(CControl*, SInt32)
{
    if (fSelectedIndex >= 0 && size_t(fSelectedIndex) < fDisplays.size())
        fSelectedDisplay = fDisplays[size_t(fSelectedIndex)];
}

SInt16 CDisplayPicker::GetIconSide(const Rect& thumbnail)
{
    const int smaller = std::min(thumbnail.right - thumbnail.left, thumbnail.bottom - thumbnail.top) - 20;
    if (smaller <= 0)
        return 0;
    int power = 1;
    // Stops at the first power of two not below the side. A 160 by 90 thumbnail leaves 70, so
    // power is 128 and the icon 64; an exact 64 gives 32, and 1 gives 0, meaning no icon.
    while (power < smaller)
        power *= 2;
    return SInt16(std::min(power / 2, 128));
}

void CDisplayPicker::Draw(SInt16)
{
    cairo_t* cr = GetDrawingContext();
    if (cr == nullptr)
        return;
    StSaveQDColours saveColours;
    cairo_save(cr);
    for (const Rect& thumbnail : fThumbnails) {
        RoundRectPath(cr, thumbnail, 2);
        cairo_set_source_rgb(cr, 0x52 / 255.0, 0x8A / 255.0, 0xCC / 255.0);
        cairo_fill(cr);
        // The main display's thumbnail is recognised by its rectangle, so another display mapped
        // to the same place gets the menu bar too.
        if (!IsEmptyRect(fMainThumbnail) && thumbnail.top == fMainThumbnail.top &&
            thumbnail.left == fMainThumbnail.left && thumbnail.bottom == fMainThumbnail.bottom &&
            thumbnail.right == fMainThumbnail.right) {
            // The menu bar, clipped to the rounded corners.
            cairo_save(cr);
            RoundRectPath(cr, thumbnail, 2);
            cairo_clip(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, thumbnail.left, thumbnail.top, thumbnail.right - thumbnail.left, 7);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0x44 / 255.0, 0x44 / 255.0, 0x44 / 255.0);
            cairo_rectangle(cr, thumbnail.left, thumbnail.top + 7, thumbnail.right - thumbnail.left, 1);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        // The outline comes after the fill and the menu bar, which would otherwise cover its inner
        // half.
        RoundRectPath(cr, thumbnail, 2);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }

    if (!fThumbnails.empty() && fSelectedIndex >= 0 && size_t(fSelectedIndex) < fThumbnails.size()) {
        const Rect selected = fThumbnails[size_t(fSelectedIndex)];
        cairo_set_source_rgb(cr, 1, 0, 0);
        Rect frame = selected;
        // Three nested one-pixel frames, inset by 1, 2 and 3, make up the red selection border.
        for (int i = 0; i < 3; ++i) {
            InsetRect(frame, 1);
            FrameRect(cr, frame);
        }
        const SInt16 side = GetIconSide(selected);
        if (side > 0) {
            Rect square;
            square.left = SInt16(selected.left + (selected.right - selected.left - side) / 2);
            square.top = SInt16(selected.top + (selected.bottom - selected.top - side) / 2);
            square.right = SInt16(square.left + side);
            square.bottom = SInt16(square.top + side);
            if (fIcon != nullptr) {
                host::ui::PlotIconRef(cr, square, host::ui::kAlignNone, host::ui::kTransformNone, fIcon);
            } else {
                cairo_set_source_rgb(cr, 1, 0, 0);
                FrameRect(cr, square);
            }
        }
    }
    cairo_restore(cr);
}

void CDisplayPicker::SelectIndex(size_t index)
{
    fSelectedIndex = SInt16(index);
    Invalidate(true, false);
}

SInt16 CDisplayPicker::HitTest(Point where)
{
    SInt16 result = 0;
    for (size_t i = 0; i < fThumbnails.size(); ++i) {
        // A click on the thumbnail already selected is skipped, so it does not set the display
        // again and returns 0.
        if (!PointInRect(where, fThumbnails[i]) || SInt16(i) == fSelectedIndex)
            continue;
        // SelectIndex comes first because ControlChanged reads the new index, and SetDisplay then
        // uses the display it stored.
        SelectIndex(i);
        ControlChanged(nullptr, 0);
        CDisplayManager::SetDisplay(fSelectedDisplay);
        RestoreDisplayColourSettings();
        result = SInt16(i + 1);
    }
    return result;
}

SInt16 CDisplayPicker::KeyDown(SInt16, SInt16 charCode, UInt32 modifiers)
{
    if (charCode != 9 || fThumbnails.empty())
        return 0;
    const size_t count = fThumbnails.size();
    size_t index = fSelectedIndex >= 0 && size_t(fSelectedIndex) < count ? size_t(fSelectedIndex) : 0;
    // Adding count before subtracting keeps the unsigned index from wrapping below zero: with
    // three thumbnails, Shift-Tab from 0 gives (0 + 3 - 1) % 3 = 2.
    index = (modifiers & kShiftKey) != 0 ? (index + count - 1) % count : (index + 1) % count;
    SelectIndex(index);
    // The choice is kept for WriteSettings; the game's display stays.
    ControlChanged(nullptr, 0);
    return 1;
}
