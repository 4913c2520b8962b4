/*
 * Wraps a toolkit view in a C++ object and adds event handling, layout, scrolling and zooming. The
 * object's pointer is stored as a property on the control, which is how WrapView finds the wrapper
 * again and how the dispose event finds what to delete. The scroll origin and content size are
 * kept in unscaled content units, while frames are in view units, so fScale converts between the
 * two. A zoom step runs through SetScale, which may resize the window and ends in SetOrigin, where
 * the origin is clamped. Size changes travel down the view tree through Layout.
 */
#include "platform/media/ui/CHIView.h"

#include "host/ui/Dialogs.h"
#include "platform/foundation/services/ViewClasses.h"
#include "platform/media/ui/CViewInvalidator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace host::ui;
namespace ev = host::events;

namespace {

constexpr OSType kParamMinimumSize = FourCharCodeOf("mnsz");
constexpr OSType kParamMaximumSize = FourCharCodeOf("mxsz");
constexpr OSType kParamImageSize = FourCharCodeOf("imsz");
constexpr OSType kParamViewSize = FourCharCodeOf("vwsz");
constexpr OSType kParamLineSize = FourCharCodeOf("lnsz");
constexpr OSType kParamOrigin = FourCharCodeOf("orgn");
constexpr SInt16 kTrackingPart = 129;

// Reads back the pointer that SetHIViewRef stored. A missing property or one of another size gives
// null, so a view without a wrapper is an ordinary case for callers.
CHIObject* StoredObject(HIViewRef view)
{
    CHIObject* object = nullptr;
    UInt32 size = 0;
    if (GetControlProperty(view, kViewPropertyCreator, kViewPropertyObject, sizeof object, &size, &object) != noErr ||
        size != sizeof object)
        return nullptr;
    return object;
}

SInt16 Truncate16(float value)
{
    return static_cast<SInt16>(std::clamp(std::trunc(value), -32768.0f, 32767.0f));
}

} // namespace

// With a null view the event types are registered but nothing is attached; SetHIViewRef has to be
// called later.
CHIView::CHIView(HIViewRef view) : CHIObject(nullptr)
{
    AddEventType(kEventClassControl, kEventControlDispose);
    AddEventType(kEventClassControl, 105); // size constraints
    AddEventType(FourCharCodeOf("hiob"), 3); // destruct
    if (view != nullptr)
        SetHIViewRef(view);
}

CHIView::~CHIView()
{
    // A wrapper deleted before its view leaves no pointer to itself behind.
    HIViewRef view = GetHIViewRef();
    // The handle is checked first because the control may be gone already. The comparison with
    // this keeps the property when another wrapper has taken over the view.
    if (view != nullptr && IsValidControlHandle(view) && StoredObject(view) == this)
        RemoveControlProperty(view, kViewPropertyCreator, kViewPropertyObject);
}

void CHIView::SetHIViewRef(HIViewRef view)
{
    SetHIObjectRef(reinterpret_cast<HIObjectRef>(view));
    InstallOnControl(view);
    // The property must hold a CHIObject pointer, because StoredObject reads it back as that type;
    // raw bytes get no pointer adjustment between base and derived class.
    CHIObject* self = this;
    SetControlProperty(view, kViewPropertyCreator, kViewPropertyObject, sizeof self, &self);
}

WindowRef CHIView::GetWindow()
{
    return GetWindowOfView(GetHIViewRef());
}

CRect CHIView::GetBounds()
{
    Rect bounds{0, 0, 0, 0};
    GetControlBounds(GetHIViewRef(), &bounds);
    return CRect(bounds);
}

void CHIView::SetBounds(const CRect& bounds)
{
    // The toolkit redraws both rectangles itself when a widget moves.
    SetControlBounds(GetHIViewRef(), bounds);
}

CRect CHIView::GetBestRect()
{
    Rect best{0, 0, 0, 0};
    GetBestControlRect(GetHIViewRef(), &best, nullptr);
    return CRect(best);
}

CRect CHIView::SizeToFit()
{
    CRect best = GetBestRect();
    SetBounds(best);
    return best;
}

// Takes an origin in content units, clamps it so that the view stays within the content, moves the
// scrolled subviews along and scrolls the pixels by the difference. A request beyond the end is
// not an error: it lands on the nearest valid origin.
void CHIView::SetOrigin(const HIPoint& origin, bool notify)
{
    HIRect bounds = GetBoundsHIRect();
    HIPoint largest{0.0f, 0.0f};
    // The view shows its size divided by the scale. With content 1000 wide, a view 300 wide and
    // scale 2, 150 units are visible and the largest origin is 850. If either content dimension is
    // zero, both limits stay zero and the origin is held at the top left.
    if (fContentSize.width != 0.0f && fContentSize.height != 0.0f) {
        largest.x = std::floor(fContentSize.width - bounds.size.width / fScale);
        largest.y = std::floor(fContentSize.height - bounds.size.height / fScale);
    }
    HIPoint old = fOrigin;
    // The inner max covers content smaller than the view, where the limit is negative and would
    // give clamp a reversed range.
    fOrigin.x = std::clamp(origin.x, 0.0f, std::max(0.0f, largest.x));
    fOrigin.y = std::clamp(origin.y, 0.0f, std::max(0.0f, largest.y));
    // The scrolled subviews: as many as the view's property says.
    UInt32 scrolled = 0;
    if (GetControlProperty(GetHIViewRef(), kViewPropertyCreator, kViewPropertyScrollingSubviews, sizeof scrolled,
                           nullptr, &scrolled) != noErr)
        scrolled = 0;
    const UInt16 count = CountSubControls(GetHIViewRef());
    // Subviews count from 1, and the property's number covers the first ones in that order; the
    // rest stay where they are.
    for (UInt16 i = 1; i <= count && i <= scrolled; ++i) {
        ControlRef subview = nullptr;
        if (GetIndexedSubControl(GetHIViewRef(), i, &subview) == noErr)
            HIViewSetBoundsOrigin(subview, CGPoint{fOrigin.x, fOrigin.y});
    }
    if (notify)
        NotifyScrollableInfoChanged();
    // Each position is rounded up to whole pixels before subtracting, so rounding errors don't add
    // up over many small scrolls. From 10.3 to 12.1 at scale 2 this is 21 - 25, a shift of -4.
    const float dx = std::ceil(old.x * fScale) - std::ceil(fOrigin.x * fScale);
    const float dy = std::ceil(old.y * fScale) - std::ceil(fOrigin.y * fScale);
    if (dx != 0.0f || dy != 0.0f) {
        HIViewScrollRect(GetHIViewRef(), nullptr, dx, dy);
        CViewInvalidator::InvalidateLater(GetHIViewRef(), 0.25, 0.0);
    }
}

// Returns whether tracking goes on. A drag or a timeout with the pointer outside the view scrolls
// towards it; a press falls to the default case and simply continues. With both autoscroll speeds
// zero, dragging never scrolls.
bool CHIView::ContinueTracking(CCarbonEvent&, HIPoint& where, MouseTrackingResult result)
{
    switch (result) {
    case kMouseTrackingMouseUp:
    case kMouseTrackingUserCancelled:
        return false;
    case kMouseTrackingMouseDragged:
    case kMouseTrackingTimedOut: {
        if (fAutoscrollSpeed.width == 0.0f && fAutoscrollSpeed.height == 0.0f)
            return true;
        HIRect bounds = GetBoundsHIRect();
        // The signed distance outside the view: in an extent of 300, -12 gives -12, 310 gives 10
        // and 150 gives 0.
        auto overshoot = [](float p, float extent) { return p < 0.0f ? p : p > extent ? p - extent : 0.0f; };
        float dx = overshoot(where.x, bounds.size.width);
        float dy = overshoot(where.y, bounds.size.height);
        // The autoscroll height must not be negative, since clamp needs its lower limit first.
        // With the overshoot held to the speed k, the vertical step is at most 2k.
        dy = std::clamp(dy, -fAutoscrollSpeed.height, fAutoscrollSpeed.height);
        auto step = [](float d, float k, float line) {
            if (d == 0.0f || k == 0.0f)
                return 0.0f;
            float s = std::copysign(d * d / k + k, d);
            return line > 0.0f ? std::trunc(s / line) * line : s;
        };
        float sx = step(dx, fAutoscrollSpeed.width, fLineSize.width);
        float sy = step(dy, fAutoscrollSpeed.height, fLineSize.height);
        if (sx != 0.0f || sy != 0.0f) {
            SetOrigin(HIPoint{fOrigin.x + sx, fOrigin.y + sy}, true);
            Invalidate(true, false);
        }
        return true;
    }
    default:
        return true;
    }
}

CHIView* CHIView::GetSubview(UInt16 index)
{
    ControlRef sub = nullptr;
    if (GetIndexedSubControl(GetHIViewRef(), index, &sub) != noErr)
        return nullptr;
    return WrapView(sub, true);
}

CHIView* CHIView::GetSuperview()
{
    return WrapView(GetControlSuperview(GetHIViewRef()), true);
}

// Applies a change in the parent's size, of which just right (width) and bottom (height) are read.
// The low three flag bits choose the horizontal rule and the next three the vertical one. A view
// with no flags stops here, so its subviews aren't visited either.
void CHIView::Layout(const CRect& sizeChange)
{
    if (fLayoutFlags == 0)
        return;
    const CRect old = GetBounds();
    CRect bounds = old;
    const SInt16 dw = sizeChange.right;
    const SInt16 dh = sizeChange.bottom;
    CHIView* super = WrapView(GetControlSuperview(GetHIViewRef()), false);
    // Centring needs the superview's new bounds, so the superview has to be resized first. Without
    // a wrapped superview, the old rectangle grown by the change stands in for it.
    CRect area = super != nullptr ? super->GetBounds() : CRect(old.left, old.top, SInt16(old.right + dw),
                                                                  SInt16(old.bottom + dh));
    switch (fLayoutFlags & 7) {
    case kLayoutRight:
        bounds.Offset(dw, 0);
        break;
    case kLayoutStretchHorizontal:
        bounds.right = SInt16(bounds.right + dw);
        break;
    case kLayoutCentreHorizontal: {
        // A view 50 wide in an area starting at 10 and 200 wide gets left 10 + 150 / 2 = 85.
        SInt16 left = SInt16(area.left + (area.Width() - bounds.Width()) / 2);
        bounds.Offset(SInt16(left - bounds.left), 0);
        break;
    }
    default:
        break;
    }
    switch (fLayoutFlags & 0x38) {
    case kLayoutBottom:
        bounds.Offset(0, dh);
        break;
    case kLayoutStretchVertical:
        bounds.bottom = SInt16(bounds.bottom + dh);
        break;
    case kLayoutCentreVertical: {
        SInt16 top = SInt16(area.top + (area.Height() - bounds.Height()) / 2);
        bounds.Offset(0, SInt16(top - bounds.top));
        break;
    }
    default:
        break;
    }
    // This must come before the loop, because centred subviews read these bounds through their
    // superview.
    SetBounds(bounds);
    // Subviews get this view's own change in size, not the parent's: after a parent grows by 40, a
    // stretched view passes on 40 and a right-aligned one passes on 0.
    CRect own(0, 0, SInt16(bounds.Width() - old.Width()), SInt16(bounds.Height() - old.Height()));
    UInt16 count = CountSubControls(GetHIViewRef());
    for (UInt16 i = 1; i <= count; ++i) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(GetHIViewRef(), i, &sub) != noErr)
            continue;
        // Subviews without a wrapper are skipped, together with whatever lies inside them.
        if (CHIView* view = WrapView(sub, false))
            view->Layout(own);
    }
}

// Keeps the margins between the view and the window's edges and replaces the view itself by the
// scaled content. In a window 500 wide with the view from 20 to 480, content 300 wide at scale 2
// needs 20 + 20 + 600 = 640.
HISize CHIView::GetIdealWindowContentSize(float scale)
{
    WindowRef window = GetWindow();
    Rect content{0, 0, 0, 0};
    GetWindowBounds(window, kWindowContentRgn, &content);
    CRect view = GetBounds(); // window coordinates
    const float contentWidth = float(content.right - content.left);
    const float contentHeight = float(content.bottom - content.top);
    float width = std::trunc(float(view.left)) + std::trunc(contentWidth - float(view.right)) +
                  scale * fContentSize.width;
    float height = std::trunc(float(view.top)) + std::trunc(contentHeight - float(view.bottom)) +
                   scale * fContentSize.height;
    return HISize{width, height};
}

// The reason is the zoom kind that ZoomStep passes through SetScale. Kinds 2 and 3 leave the
// window alone, and kind 4 also moves it to the top left of the available area; otherwise it moves
// just as far as needed to clear the left and top limits.
void CHIView::FitWindowToContent(UInt32 reason)
{
    if (!fFitWindowToContent || reason == 2 || reason == 3)
        return;
    WindowRef window = GetWindow();
    if (window == nullptr)
        return;
    Rect content{0, 0, 0, 0};
    GetWindowBounds(window, kWindowContentRgn, &content);
    HIRect available = GetAvailableWindowBounds(window);
    HISize wanted = GetIdealWindowContentSize(fScale);
    float left = content.left;
    float top = content.top;
    if (reason == 4) {
        left = available.origin.x;
        top = available.origin.y;
    } else {
        left = std::max(left, available.origin.x);
        top = std::max(top, available.origin.y);
    }
    // Preset limits for a window that reports none.
    HISize minimum{1.0f, 1.0f}, maximum{32767.0f, 32767.0f};
    GetWindowResizeLimits(window, &minimum, &maximum);
    float width = std::min(wanted.width, available.origin.x + available.size.width - left);
    float height = std::min(wanted.height, available.origin.y + available.size.height - top);
    // The minimum is applied last and so wins: 1200 wanted with 900 available gives 900, but a
    // window minimum of 950 raises that to 950, even past the available area.
    width = std::max(std::min(width, maximum.width), std::max(1.0f, minimum.width));
    height = std::max(std::min(height, maximum.height), std::max(1.0f, minimum.height));
    Rect bounds{Truncate16(top), Truncate16(left), Truncate16(top + height), Truncate16(left + width)};
    SetWindowBounds(window, kWindowContentRgn, bounds);
}

OSStatus CHIView::HandleControlDispose(CCarbonEvent& event)
{
    // A subview without an object of its own is disposed of through this
    // view's target too: this object stays with its own view.
    if (!IsOwnEvent(event))
        return ev::kEventNotHandledErr;
    HIViewRef view = GetHIViewRef();
    CHIObject* object = StoredObject(view);
    // The property goes first, so the destructor run by the delete below finds no entry to remove.
    RemoveControlProperty(view, kViewPropertyCreator, kViewPropertyObject);
    // The object is normally this one, so no member may be touched after the delete. Objects owned
    // by their HIObject are left for the destruct event.
    if (object != nullptr && !object->IsOwnedByHIObject())
        delete object;
    return noErr;
}

OSStatus CHIView::HandleControlHitTest(CCarbonEvent& event)
{
    if (!IsOwnEvent(event))
        return ev::kEventNotHandledErr;
    // The same part is reported wherever the hit lies; the location isn't looked at.
    return event.SetControlPart(kEventParamControlPart, kTrackingPart);
}

OSStatus CHIView::HandleControlTrack(CCarbonEvent& event)
{
    // Clicks in views inside this one come up through its target too; they
    // are those views' (and their location is in their coordinates).
    if (!IsOwnEvent(event))
        return ev::kEventNotHandledErr;
    HIPoint where = event.GetHIPoint(ev::kEventParamMouseLocation);
    const double now = ev::GetCurrentEventTime();
    UInt32 clicks = 1;
    // GetDblTime counts sixtieths of a second, so 30 means half a second. The press must also lie
    // within 3 units of the last one on both axes. The count stops at 2: a quick third click is
    // reported as 2 again.
    if (now - fLastClickTime <= double(GetDblTime()) / 60.0 && std::fabs(where.x - fLastClickPosition.x) <= 3.0f &&
        std::fabs(where.y - fLastClickPosition.y) <= 3.0f)
        clicks = 2;
    event.SetClickCount(clicks);

    // The toolkit reports the press; the release ends the track.
    OSStatus status = ev::kEventNotHandledErr;
    HIPoint point = where;
    HIPoint previous = where;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    // ContinueTracking is called once for the press and then for the release, where this class
    // returns false. An override must return false on release too, or the loop won't end. If it
    // refuses the press, the event counts as not handled.
    while (ContinueTracking(event, point, result)) {
        status = noErr;
        result = kMouseTrackingMouseUp;
        event.SetMouseDelta(HIPoint{point.x - previous.x, point.y - previous.y});
        previous = point;
    }
    // Taken after the track, so the double-click interval runs from the end of one click to the
    // next press, while the position kept is that of the press.
    fLastClickTime = ev::GetCurrentEventTime();
    fLastClickPosition = where;
    return status;
}

OSStatus CHIView::HandleControlGetSizeConstraints(CCarbonEvent& event)
{
    if (!IsOwnEvent(event))
        return ev::kEventNotHandledErr;
    CRect best = GetBestRect();
    HISize size{float(best.Width()), float(best.Height())};
    // Minimum and maximum are both the best size, which fixes the view's size. Or-ing the results
    // gives noErr just when both succeed; two different errors blend into a value that is neither,
    // so test it against noErr alone.
    return event.SetHISize(kParamMinimumSize, size) | event.SetHISize(kParamMaximumSize, size);
}

// Reports image size and origin multiplied by the scale: an origin of 50 at scale 2 is given as
// 100. HandleScrollableScrollTo divides by the same scale on the way back, so the two must stay in
// step.
OSStatus CHIView::HandleScrollableGetInfo(CCarbonEvent& event)
{
    HIRect bounds = GetBoundsHIRect();
    event.SetHISize(kParamImageSize, HISize{fContentSize.width * fScale, fContentSize.height * fScale});
    event.SetHIPoint(kParamOrigin, HIPoint{fOrigin.x * fScale, fOrigin.y * fScale});
    event.SetHISize(kParamViewSize, bounds.size);
    event.SetHISize(kParamLineSize, fLineSize);
    return noErr;
}

OSStatus CHIView::HandleScrollableScrollTo(CCarbonEvent& event)
{
    HIPoint origin = event.GetHIPoint(kParamOrigin);
    // Scrolls without a notice, since the request came from outside and the sender would otherwise
    // be told of its own change.
    SetOrigin(HIPoint{origin.x / fScale, origin.y / fScale}, false);
    return noErr;
}

void CHIView::SetLayout(UInt32 placeFlags, UInt32 layoutFlags, const CRect& insets)
{
    // Stored before the early return, so a view that isn't placed now still follows later size
    // changes. placeFlags act once, here; layoutFlags act on each Layout call.
    fLayoutFlags = layoutFlags;
    // Without a superview there is nothing to place the view in.
    HIViewRef superview = GetControlSuperview(GetHIViewRef());
    if (placeFlags == 0 || superview == nullptr)
        return;
    // Both rectangles are in the window's content coordinates, which
    // already hold the superview's own position.
    CHIView* super = WrapView(superview, false);
    CRect parent;
    if (super != nullptr) {
        parent = super->GetBounds();
    } else {
        Rect superBounds{0, 0, 0, 0};
        GetControlBounds(superview, &superBounds);
        parent = superBounds;
    }
    // The rectangle carries four distances inwards, not a position: a parent from 0 to 200 with
    // insets 10 left and 20 right leaves 10 to 180.
    parent.left = SInt16(parent.left + insets.left);
    parent.top = SInt16(parent.top + insets.top);
    parent.right = SInt16(parent.right - insets.right);
    parent.bottom = SInt16(parent.bottom - insets.bottom);
    CRect placed;
    PlaceRect(placed, GetBounds(), placeFlags, parent);
    SetBounds(placed);
}

void CHIView::SetLayout(UInt32 placeFlags, UInt32 layoutFlags, SInt16 left, SInt16 top, SInt16 right,
                        SInt16 bottom)
{
    SetLayout(placeFlags, layoutFlags, CRect(left, top, right, bottom));
}

HIRect CHIView::GetFrame() const
{
    HIRect frame{};
    HIViewGetFrame(GetHIViewRef(), &frame);
    return frame;
}

void CHIView::SetFrame(const HIRect& frame)
{
    HIViewSetFrame(GetHIViewRef(), frame);
}

// The view's size with its origin at zero; the scroll position in fOrigin is not included.
HIRect CHIView::GetBoundsHIRect() const
{
    HIRect frame = GetFrame();
    return HIRect{{0.0f, 0.0f}, frame.size};
}

void CHIView::AddSubview(CHIView* view)
{
    if (view != nullptr)
        EmbedControl(view->GetHIViewRef(), GetHIViewRef());
}

void CHIView::Invalidate(bool needsDisplay, bool renderNow)
{
    HIViewSetNeedsDisplay(GetHIViewRef(), needsDisplay);
    (void)renderNow; // the toolkit draws on its next pass
}

OSStatus CHIView::SetData(SInt16 part, OSType tag, size_t size, const void* data)
{
    return SInt16(SetControlData(GetHIViewRef(), part, tag, size, data));
}

OSStatus CHIView::SetDataBoolean(SInt16 part, OSType tag, bool value)
{
    UInt8 byte = value ? 1 : 0;
    return SetData(part, tag, 1, &byte);
}

// The data must be exactly one CFStringRef. Errors, another size and a null reference all give an
// empty string, so the caller can't tell them apart from empty text.
CString CHIView::GetDataCFString(SInt16 part, OSType tag)
{
    size_t size = 0;
    if (GetControlDataSize(GetHIViewRef(), part, tag, &size) != noErr || size != sizeof(CFStringRef))
        return CString();
    CFStringRef text = nullptr;
    if (GetControlData(GetHIViewRef(), part, tag, sizeof text, &text, nullptr) != noErr || text == nullptr)
        return CString();
    return CString(text, true);
}

// An empty result means either a failure or data of no length.
std::vector<UInt8> CHIView::GetDataBytes(SInt16 part, OSType tag)
{
    size_t size = 0;
    if (GetControlDataSize(GetHIViewRef(), part, tag, &size) != noErr)
        return {};
    std::vector<UInt8> bytes(size);
    if (GetControlData(GetHIViewRef(), part, tag, size, bytes.data(), nullptr) != noErr)
        return {};
    return bytes;
}

// A missing property reads as false, both in the result and in out, which may be null.
bool CHIView::GetPropertyBoolean(OSType creator, OSType tag, bool* out)
{
    UInt8 byte = 0;
    UInt32 size = 0;
    bool found = GetControlProperty(GetHIViewRef(), creator, tag, 1, &size, &byte) == noErr && size >= 1;
    if (out != nullptr)
        *out = found && byte != 0;
    return found && byte != 0;
}

OSStatus CHIView::GetPropertyString(OSType creator, OSType tag, CString& out)
{
    // Cleared first, so each failure leaves an empty string and not the caller's old text.
    out.Clear();
    UInt32 size = 0;
    OSStatus status = GetControlPropertySize(GetHIViewRef(), creator, tag, &size);
    if (status != noErr)
        return status;
    if (size == 0)
        return noErr;
    // Two zero bytes past the stored text end it whatever the property holds.
    std::vector<UInt8> buffer(size_t(size) + 2, 0);
    status = GetControlProperty(GetHIViewRef(), creator, tag, size, nullptr, buffer.data());
    if (status != noErr)
        return status;
    // The property holds 16-bit units, and an odd last byte is dropped: 7 bytes give 3 units.
    // Copying into a UniChar array avoids reading the byte buffer through a pointer of another
    // type.
    std::vector<UniChar> units(size / 2 + 1, 0);
    std::memcpy(units.data(), buffer.data(), size / 2 * 2);
    out = CString(units.data(), int(size / 2));
    return noErr;
}

// Asks by event, not by reading the fields, so whichever handler answers for the control fills in
// the parameters. The returned event carries the answer.
CCarbonEvent CHIView::QueryScrollableInfo()
{
    CCarbonEvent event(kEventClassScrollable, kEventScrollableGetInfo);
    event.SendToControl(GetHIViewRef());
    return event;
}

void CHIView::NotifyScrollableInfoChanged()
{
    HIViewRef target = nullptr;
    UInt32 size = 0;
    // A view can name its own receiver by property. If that is missing, of the wrong size or no
    // longer a valid control, the superview is told instead.
    if (GetControlProperty(GetHIViewRef(), kViewPropertyCreator, kViewPropertyScrollTarget, sizeof target, &size,
                           &target) != noErr ||
        size != sizeof target || !IsValidControlHandle(target))
        target = GetControlSuperview(GetHIViewRef());
    if (target == nullptr)
        return;
    CCarbonEvent event(kEventClassScrollable, kEventScrollableInfoChanged);
    event.SendToControl(target);
}

// Keeps the list non-empty and ascending: SetScale takes its limits from the two ends, and
// ZoomStep relies on the order. The current scale isn't changed until the next SetScale.
void CHIView::SetZoomLevels(const std::vector<float>& levels)
{
    fZoomLevels = levels.empty() ? std::vector<float>{1.0f} : levels;
    std::sort(fZoomLevels.begin(), fZoomLevels.end());
}

// Changes the scale while holding a point, given in content units, in the middle of the view.
// Without one, the present middle is held.
void CHIView::SetScale(UInt32 reason, float scale, const HIPoint* centre)
{
    scale = std::clamp(scale, fZoomLevels.front(), fZoomLevels.back());
    HIRect bounds = GetBoundsHIRect();
    // Must be worked out before fScale changes. At origin 100, 200 wide and scale 1 the middle is
    // 200; at scale 2 the view shows 100 units, so the new origin is 200 - 50 = 150.
    HIPoint middle = centre != nullptr ? *centre
                                       : HIPoint{fOrigin.x + bounds.size.width / fScale * 0.5f,
                                                 fOrigin.y + bounds.size.height / fScale * 0.5f};
    fScale = scale;
    Invalidate(true, false);
    NotifyScrollableInfoChanged();
    FitWindowToContent(reason);
    // Comes after the new scale is set, since SetOrigin derives its limits from fScale.
    SetOrigin(HIPoint{middle.x - bounds.size.width / fScale * 0.5f, middle.y - bounds.size.height / fScale * 0.5f},
              true);
}

// Kinds 0 and 1 step to the next level up or down, 2 zooms to a rectangle, 3 takes the given scale
// and 4 fits the content to the available screen area. Another kind changes nothing. SetScale
// limits the result to the range of levels.
void CHIView::ZoomStep(UInt32 kind, const HIRect& rect, float scale)
{
    float result = fScale;
    HIPoint centre{};
    const HIPoint* centrePointer = nullptr;
    switch (kind) {
    case 0:
        // The first larger level wins, hence the break. With levels 0.5, 1 and 2 at scale 1 this
        // gives 2; at the top level the scale stays.
        for (float level : fZoomLevels)
            if (level > fScale) {
                result = level;
                break;
            }
        break;
    case 1:
        // Runs without a break, so the last smaller level, the nearest one below, remains.
        for (float level : fZoomLevels)
            if (level < fScale)
                result = level;
        break;
    case 2: {
        HIRect bounds = GetBoundsHIRect();
        // The longer side of the rectangle fills the view: 100 by 50 in a view 400 wide at scale 1
        // gives 4. A rectangle without a positive size keeps the scale.
        if (rect.size.width > rect.size.height && rect.size.width > 0.0f)
            result = bounds.size.width / rect.size.width * fScale;
        else if (rect.size.height > 0.0f)
            result = bounds.size.height / rect.size.height * fScale;
        // The rectangle is in scaled coordinates, so its middle is divided by the old scale to get
        // the content units SetScale expects.
        centre = HIPoint{(rect.origin.x + rect.size.width * 0.5f) / fScale,
                         (rect.origin.y + rect.size.height * 0.5f) / fScale};
        centrePointer = &centre;
        break;
    }
    case 3:
        result = scale;
        break;
    case 4: {
        HIRect available = GetAvailableWindowBounds(GetWindow());
        float s = fScale;
        if (fContentSize.width >= fContentSize.height && fContentSize.width > 0.0f)
            s = available.size.width / fContentSize.width;
        else if (fContentSize.height > 0.0f)
            s = available.size.height / fContentSize.height;
        s = std::min(s, 101.0f);
        // Takes the largest level that still fits, or the smallest level if none does. Content
        // 1600 by 1000 in an area 1200 wide allows 0.75, so levels 0.5 and 1 give 0.5.
        float below = fZoomLevels.front();
        for (float level : fZoomLevels)
            if (level <= s)
                below = level;
        result = below;
        break;
    }
    default:
        return;
    }
    SetScale(kind, result, centrePointer);
}

// Uses the same kinds as ZoomStep, so a new kind has to be added in both places.
bool CHIView::CanZoomStep(UInt32 kind) const
{
    switch (kind) {
    case 0:
    case 2:
        return fScale < fZoomLevels.back();
    case 1:
        return fScale > fZoomLevels.front();
    case 3:
    case 4:
        return true;
    default:
        return false;
    }
}

// Returns the view's wrapper and, if create is set, makes one when there is none. A stored object
// that isn't a CHIView gives null even with create, and is left in place.
CHIView* CHIView::WrapView(HIViewRef view, bool create)
{
    if (view == nullptr || !IsValidControlHandle(view))
        return nullptr;
    if (CHIObject* stored = StoredObject(view))
        return dynamic_cast<CHIView*>(stored);
    if (!create)
        return nullptr;
    CHIObject* object = WrapHIObject(reinterpret_cast<HIObjectRef>(view));
    if (auto* wrapped = dynamic_cast<CHIView*>(object))
        return wrapped;
    delete object;
    // A factory's object attached itself; a plain view takes over.
    RemoveControlProperty(view, kViewPropertyCreator, kViewPropertyObject);
    // The new wrapper stores itself on the view, and the dispose event deletes it later, so the
    // pointer isn't lost if the caller drops it.
    return new CHIView(view);
}

// Makes the object registered for the view's class; an unknown class or a failing factory gives
// null.
CHIObject* CHIView::WrapHIObject(HIObjectRef object)
{
    CFStringRef classID = HIObjectCopyClassID(reinterpret_cast<ControlRef>(object));
    if (classID == nullptr)
        return nullptr;
    ViewClassFactory factory = FindViewClassFactory(CString(classID, true));
    if (factory == nullptr)
        return nullptr;
    void* made = nullptr;
    if (factory(reinterpret_cast<ViewObjectRef>(object), &made) != noErr)
        return nullptr;
    // The factory must store a CHIObject pointer in made: a cast from void* can't correct for a
    // pointer to a derived class whose base lies at another address.
    return static_cast<CHIObject*>(made);
}

// Aligns, stretches or centres a rectangle within its parent, with the same two groups of flag
// bits as Layout. An axis without a flag keeps its edges. A rectangle larger than its parent is
// centred with equal overhang: 150 in 100 starts 25 before the parent.
void PlaceRect(CRect& out, const CRect& rect, UInt32 flags, const CRect& parent)
{
    // This overwrites out before parent is read, so out must not be the same object as parent.
    out = rect;
    const SInt16 width = rect.Width();
    const SInt16 height = rect.Height();
    switch (flags & 7) {
    case kLayoutLeft:
        out.left = parent.left;
        out.right = SInt16(parent.left + width);
        break;
    case kLayoutRight:
        out.right = parent.right;
        out.left = SInt16(parent.right - width);
        break;
    case kLayoutStretchHorizontal:
        out.left = parent.left;
        out.right = parent.right;
        break;
    case kLayoutCentreHorizontal:
        out.left = SInt16(parent.left + (parent.Width() - width) / 2);
        out.right = SInt16(out.left + width);
        break;
    default:
        break;
    }
    switch (flags & 0x38) {
    case kLayoutTop:
        out.top = parent.top;
        out.bottom = SInt16(parent.top + height);
        break;
    case kLayoutBottom:
        out.bottom = parent.bottom;
        out.top = SInt16(parent.bottom - height);
        break;
    case kLayoutStretchVertical:
        out.top = parent.top;
        out.bottom = parent.bottom;
        break;
    case kLayoutCentreVertical:
        out.top = SInt16(parent.top + (parent.Height() - height) / 2);
        out.bottom = SInt16(out.top + height);
        break;
    default:
        break;
    }
}

// The thickness of the frame on each side, positive where the structure reaches beyond the
// content: a content top of 122 under a structure top of 100 gives 22.
WindowFrameInsets GetWindowFrameInsets(WindowRef window)
{
    Rect content{0, 0, 0, 0};
    Rect structure{0, 0, 0, 0};
    GetWindowBounds(window, kWindowContentRgn, &content);
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    return WindowFrameInsets{SInt16(content.top - structure.top), SInt16(content.left - structure.left),
                             SInt16(structure.bottom - content.bottom), SInt16(structure.right - content.right)};
}

// The area a window's content may fill: the screen less a margin of 3, less floating palettes
// docked at the left or right, less the window's own frame. One palette can be both the leftmost
// and the rightmost.
HIRect GetAvailableWindowBounds(WindowRef window)
{
    Rect screen{0, 0, 0, 0};
    GetAvailableWindowPositioningBounds(&screen);
    float left = screen.left + 3.0f;
    float top = screen.top + 3.0f;
    float right = screen.right - 3.0f;
    float bottom = screen.bottom - 3.0f;

    WindowRef leftmost = nullptr;
    WindowRef rightmost = nullptr;
    Rect leftBounds{};
    Rect rightBounds{};
    for (WindowRef palette : ListWindowsOfClass(kFloatingWindowClass, true)) {
        if (palette == window)
            continue;
        Rect content{};
        if (GetWindowBounds(palette, kWindowContentRgn, &content) != noErr)
            continue;
        // Only palettes on this screen count.
        if (content.right <= screen.left || content.left >= screen.right || content.bottom <= screen.top ||
            content.top >= screen.bottom)
            continue;
        if (leftmost == nullptr || content.left < leftBounds.left) {
            leftmost = palette;
            leftBounds = content;
        }
        // Where right edges are equal the palette reaching further left is taken, so the space
        // kept free clears both.
        if (rightmost == nullptr || content.right > rightBounds.right ||
            (content.right == rightBounds.right && content.left < rightBounds.left)) {
            rightmost = palette;
            rightBounds = content;
        }
    }
    // A palette counts as docked when its outer edge lies within 20 of the margin. On a screen
    // starting at 0 the limit is 23, so a palette from 5 to 105 moves the left edge to 110.
    if (leftmost != nullptr && leftBounds.left < left + 20.0f)
        left = leftBounds.right + 5.0f;
    if (rightmost != nullptr && rightBounds.right > right - 20.0f)
        right = rightBounds.left - 5.0f;

    WindowFrameInsets frame = GetWindowFrameInsets(window);
    // From here the edges are those of the content, not the frame, which is what callers need when
    // they set the content region.
    left += frame.left;
    top += frame.top;
    right -= frame.right;
    bottom -= frame.bottom;
    return HIRect{{left, top}, {right - left, bottom - top}};
}

std::vector<WindowRef> ListWindowsOfClass(UInt32 windowClass, bool visibleOnly)
{
    std::vector<WindowRef> windows;
    for (WindowRef window : GetWindowsOfClass(windowClass))
        if (!visibleOnly || IsWindowVisible(window))
            windows.push_back(window);
    return windows;
}

WindowRef GetWindowOfView(HIViewRef view)
{
    return GetControlOwner(view);
}

void ConvertGlobalToView(HIViewRef view, HIPoint& point)
{
    // The root view starts at the content here, where the port starts too,
    // so moving by the frame widths into the root and back cancels out.
    CGPoint origin = ConvertControlPointToWindow(view, CGPoint{0.0f, 0.0f});
    // Changes the point in place: for a view at (20, 40) in the window, (50, 100) becomes (30,
    // 60).
    point.x -= origin.x;
    point.y -= origin.y;
}
