#pragma once

#include "host/ui/Controls.h"
#include "platform/foundation/system/CRect.h"
#include "platform/media/ui/CHIObject.h"

#include <vector>

typedef ControlRef HIViewRef;

// Property creator and tags of the framework's views.
constexpr OSType kViewPropertyCreator = FourCharCodeOf("TCtl");
constexpr OSType kViewPropertyObject = FourCharCodeOf("TCtl");
constexpr OSType kViewPropertyScrollingSubviews = FourCharCodeOf("cont");
constexpr OSType kViewPropertyScrollTarget = FourCharCodeOf("scrl");

// Layout flags: bits 0-2 the horizontal rule, bits 3-5 the vertical one.
enum : UInt32 {
    kLayoutLeft = 1,
    kLayoutRight = 2,
    kLayoutStretchHorizontal = 3,
    kLayoutCentreHorizontal = 4,
    kLayoutTop = 8,
    kLayoutBottom = 16,
    kLayoutStretchVertical = 24,
    kLayoutCentreVertical = 32,
};

enum MouseTrackingResult : UInt16 {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingKeyModifiersChanged = 6,
    kMouseTrackingUserCancelled = 7,
    kMouseTrackingTimedOut = 8,
    kMouseTrackingMouseMoved = 9,
};

constexpr UInt32 kEventClassScrollable = FourCharCodeOf("scrl");
constexpr UInt32 kEventScrollableGetInfo = 1;
constexpr UInt32 kEventScrollableInfoChanged = 2;

// A view: layout rules, scrolling and zooming of a content area, and mouse
// tracking with click counting.
class CHIView : public CHIObject {
public:
    explicit CHIView(HIViewRef view = nullptr);
    ~CHIView() override;

    virtual WindowRef GetWindow();
    virtual CRect GetBounds();
    virtual void SetBounds(const CRect& bounds);
    virtual CRect GetBestRect();
    virtual CRect SizeToFit();
    virtual void SetOrigin(const HIPoint& origin, bool notify);
    virtual bool ContinueTracking(CCarbonEvent& event, HIPoint& where, MouseTrackingResult result);
    virtual CHIView* GetSubview(UInt16 index);
    virtual CHIView* GetSuperview();
    virtual void Layout(const CRect& sizeChange);
    virtual void FitWindowToContent(UInt32 reason);

    OSStatus HandleControlDispose(CCarbonEvent& event) override;
    OSStatus HandleControlHitTest(CCarbonEvent& event) override;
    OSStatus HandleControlTrack(CCarbonEvent& event) override;
    OSStatus HandleControlGetSizeConstraints(CCarbonEvent& event) override;
    OSStatus HandleScrollableGetInfo(CCarbonEvent& event) override;
    OSStatus HandleScrollableScrollTo(CCarbonEvent& event) override;

    HIViewRef GetHIViewRef() const { return reinterpret_cast<HIViewRef>(GetHIObjectRef()); }
    // Control events of subviews come up through this view's target too:
    // true when the event is about this view itself.
    bool IsOwnEvent(const CCarbonEvent& event) const { return event.GetDirectObjectControl() == GetHIViewRef(); }
    // Takes the view: installs the handler on it and stores this object in
    // its 'TCtl' property.
    void SetHIViewRef(HIViewRef view);

    // Stores the layout flags; with place flags, places the view now within
    // its superview's bounds less the insets.
    void SetLayout(UInt32 placeFlags, UInt32 layoutFlags, const CRect& insets);
    void SetLayout(UInt32 placeFlags, UInt32 layoutFlags, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
    UInt32 GetLayoutFlags() const { return fLayoutFlags; }
    HIRect GetFrame() const;
    void SetFrame(const HIRect& frame);
    HIRect GetBoundsHIRect() const;
    void AddSubview(CHIView* view);
    void Invalidate(bool needsDisplay, bool renderNow);

    // Control data and properties.
    OSStatus SetData(SInt16 part, OSType tag, size_t size, const void* data);
    OSStatus SetDataBoolean(SInt16 part, OSType tag, bool value);
    CString GetDataCFString(SInt16 part, OSType tag);
    std::vector<UInt8> GetDataBytes(SInt16 part, OSType tag);
    bool GetPropertyBoolean(OSType creator, OSType tag, bool* out);
    OSStatus GetPropertyString(OSType creator, OSType tag, CString& out);

    CCarbonEvent QueryScrollableInfo();
    void NotifyScrollableInfoChanged();

    void SetScale(UInt32 reason, float scale, const HIPoint* centre);
    void ZoomStep(UInt32 kind, const HIRect& rect, float scale);
    bool CanZoomStep(UInt32 kind) const;

    // The scrolling canvas (zero size: none), zoom levels and steps.
    void SetContentSize(const HISize& size) { fContentSize = size; }
    HISize GetContentSize() const { return fContentSize; }
    HIPoint GetOrigin() const { return fOrigin; }
    float GetScale() const { return fScale; }
    void SetZoomLevels(const std::vector<float>& levels);
    void SetLineSize(const HISize& size) { fLineSize = size; }
    void SetAutoscrollSpeed(const HISize& speed) { fAutoscrollSpeed = speed; }
    void SetFitWindowToContent(bool fit) { fFitWindowToContent = fit; }
    // The content size the window needs to show the content at the scale.
    HISize GetIdealWindowContentSize(float scale);

    // The object of a view; with create, a wrapper of the registered class
    // (or a plain view) for a view that has none.
    static CHIView* WrapView(HIViewRef view, bool create);
    static CHIObject* WrapHIObject(HIObjectRef object);

protected:
    double fLastClickTime = -1.0e9;
    HIPoint fLastClickPosition{0.0f, 0.0f};
    HISize fContentSize{0.0f, 0.0f};
    HIPoint fOrigin{0.0f, 0.0f};
    float fScale = 1.0f;
    std::vector<float> fZoomLevels{1.0f};
    HISize fLineSize{24.0f, 24.0f};
    HISize fAutoscrollSpeed{24.0f, 24.0f};
    UInt32 fLayoutFlags = 0;
    bool fFitWindowToContent = true;
};

// The rectangle moved (size kept, or stretched) into the parent by the flags.
void PlaceRect(CRect& out, const CRect& rect, UInt32 layoutFlags, const CRect& parent);

// Frame widths of a window: top, left, bottom, right.
struct WindowFrameInsets {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};
WindowFrameInsets GetWindowFrameInsets(WindowRef window);
// The screen area a window may take: the work area inset by 3, less docked
// floating palettes and the window's own frame.
HIRect GetAvailableWindowBounds(WindowRef window);
std::vector<WindowRef> ListWindowsOfClass(UInt32 windowClass, bool visibleOnly);
WindowRef GetWindowOfView(HIViewRef view);
// A point of the window's structure to the view's coordinates.
void ConvertGlobalToView(HIViewRef view, HIPoint& point);

// Makes and registers the wrapper factories of the system view classes.
void RegisterFrameworkViewClasses();
