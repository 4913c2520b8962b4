/*
 * Wraps one toolkit window. Both constructors go through Adopt, which stores the window, installs
 * the event handler and creates the root control; the destructor undoes this and disposes of the
 * window. Size changes arrive as events and are passed to the root control as differences. The
 * sheet events keep a flag that HideSheet and ShowStandardSheet read together with the sheet
 * pointer. The remaining methods mostly hand the stored window to one toolkit call and return its
 * status.
 */
#include "platform/media/ui/CMacWindow.h"

using namespace host::ui;
namespace ev = host::events;

namespace {

constexpr UInt32 kWindowCompositingAttribute = 1u << 19;
constexpr UInt32 kWindowAsyncDragAttribute = 1u << 23;
constexpr UInt32 kWindowLiveResizeAttribute = 1u << 28;

} // namespace

CMacWindow::CMacWindow(UInt32 windowClass, UInt32 attributes, const CRect& bounds, UInt16 themeBrush)
{
    // Sheets get the compositing attribute whatever the caller passed; other classes have it only
    // on request.
    if (windowClass == kSheetWindowClass)
        attributes |= kWindowCompositingAttribute;
    // Async drag is added for every class, while live resize is set only if the caller asked for
    // it.
    attributes |= kWindowAsyncDragAttribute | (attributes & kWindowLiveResizeAttribute);
    WindowRef window = nullptr;
    // If creation fails, Adopt is skipped and both the window and the root control stay null.
    if (CreateNewWindow(windowClass, attributes, bounds, &window) == noErr)
        Adopt(window, themeBrush);
}

CMacWindow::CMacWindow(WindowRef window)
{
    Adopt(window, 0);
}

CMacWindow::~CMacWindow()
{
    // The root control was built over the window, so it goes first. With the pointer cleared, a
    // bounds event during disposal is turned away by the null check in HandleWindowBoundsChanged.
    delete fRootControl;
    fRootControl = nullptr;
    DisposeWindow(fWindow);
}

void CMacWindow::Adopt(WindowRef window, UInt16)
{
    fWindow = window;
    fRootControl = nullptr;
    fSheet = nullptr;
    fSheetOpening = false;
    // The toolkit's theme gives every window class its own background.
    static const EventTypeSpec kTypes[] = {
        {kEventClassWindow, kEventWindowBoundsChanged},
        {kEventClassWindow, kEventWindowSheetOpening},
        {kEventClassWindow, kEventWindowSheetClosing},
        {kEventClassCommand, kEventCommandProcess},
        {0, 0},
    };
    // The event types are registered before the handler is installed. The root control comes last,
    // so a bounds change arriving before it exists is left unhandled.
    AddEventTypes(kTypes);
    InstallOnWindow(window);
    fRootControl = new CRootControl(window);
}

OSStatus CMacWindow::HandleWindowBoundsChanged(CCarbonEvent& event)
{
    if (fRootControl == nullptr)
        return ev::kEventNotHandledErr;
    UInt32 attributes = event.GetUInt32(kEventParamAttributes);
    Rect previous = event.GetQDRect(kEventParamPreviousBounds);
    Rect current = event.GetQDRect(kEventParamCurrentBounds);
    // Plain moves raise this event too and need no layout. The differences travel as the right and
    // bottom of a rectangle at 0, 0: a window that grows 30 wider and 20 taller passes (0, 0, 30,
    // 20), and a shrinking one passes negative values.
    if (attributes & kWindowBoundsChangeSizeChanged) {
        SInt16 dh = SInt16((current.bottom - current.top) - (previous.bottom - previous.top));
        SInt16 dw = SInt16((current.right - current.left) - (previous.right - previous.left));
        fRootControl->Layout(CRect(0, 0, dw, dh));
    }
    return noErr;
}

OSStatus CMacWindow::HandleWindowSheetOpening(CCarbonEvent&)
{
    // The flag stays set until the closing event, so it also covers the time the sheet is simply
    // up. Leaving the event unhandled lets other handlers see it.
    fSheetOpening = true;
    return ev::kEventNotHandledErr;
}

OSStatus CMacWindow::HandleWindowSheetClosing(CCarbonEvent&)
{
    fSheetOpening = false;
    return ev::kEventNotHandledErr;
}

void CMacWindow::Show(bool show)
{
    if (show)
        ShowWindow(fWindow);
    else
        HideWindow(fWindow);
}

OSStatus CMacWindow::RunModal()
{
    return RunAppModalLoopForWindow(fWindow);
}

OSStatus CMacWindow::QuitModal()
{
    return QuitAppModalLoopForWindow(fWindow);
}

OSStatus CMacWindow::SetResizeLimits(const HISize& minimum, const HISize& maximum)
{
    return SetWindowResizeLimits(fWindow, &minimum, &maximum);
}

CRect CMacWindow::GetBounds(UInt32 region) const
{
    Rect bounds{0, 0, 0, 0};
    GetWindowBounds(fWindow, region, &bounds);
    return CRect(bounds);
}

OSStatus CMacWindow::Reposition(WindowRef parent, UInt32 method)
{
    return RepositionWindow(fWindow, parent, method);
}

OSStatus CMacWindow::ChangeAttributes(UInt32 setAttributes, UInt32 clearAttributes)
{
    return ChangeWindowAttributes(fWindow, setAttributes, clearAttributes);
}

OSStatus CMacWindow::SetTitle(const CString& title)
{
    return SetWindowTitleWithCFString(fWindow, title.GetCFString());
}

OSStatus CMacWindow::SetProperty(OSType tag, UInt32 value)
{
    return SetWindowProperty(fWindow, kWindowPropertyCreator, tag, sizeof value, &value);
}

UInt32 CMacWindow::GetProperty(OSType tag) const
{
    UInt32 value = 0;
    UInt32 size = 0;
    // A missing property and one stored with another size both read as 0, the same as a stored 0.
    if (GetWindowProperty(fWindow, kWindowPropertyCreator, tag, sizeof value, &size, &value) != noErr ||
        size != sizeof value)
        return 0;
    return value;
}

OSStatus CMacWindow::ShowSheet(CMacWindow* sheet)
{
    if (sheet == nullptr)
        return paramErr;
    // The sheet is remembered, not owned. It must stay alive until HideSheet has used the pointer.
    OSStatus status = ShowSheetWindow(sheet->GetWindowRef(), fWindow);
    if (status == noErr)
        fSheet = sheet;
    return status;
}

OSStatus CMacWindow::HideSheet()
{
    // Without a sheet up, hiding counts as success. A failed hide below keeps the pointer, so the
    // call can be repeated.
    if (!fSheetOpening || fSheet == nullptr)
        return noErr;
    OSStatus status = HideSheetWindow(fSheet->GetWindowRef());
    if (status == noErr)
        fSheet = nullptr;
    return status;
}

OSStatus CMacWindow::ShowStandardSheet(UInt16 alertType, const CString& error, const CString& explanation,
                                       const CString& defaultText, const CString& cancelText,
                                       const CString& otherText, EventTargetRef target)
{
    // The buttons structure holds bare pointers into these strings, so they need names that last
    // until the alert call returns.
    std::string defaultBytes = defaultText.GetStdString(kCFStringEncodingUTF8);
    std::string cancelBytes = cancelText.GetStdString(kCFStringEncodingUTF8);
    std::string otherBytes = otherText.GetStdString(kCFStringEncodingUTF8);
    AlertButtons buttons;
    buttons.defaultText = defaultBytes.empty() ? nullptr : defaultBytes.c_str();
    buttons.cancelText = cancelBytes.empty() ? nullptr : cancelBytes.c_str();
    buttons.otherText = otherBytes.empty() ? nullptr : otherBytes.c_str();
    // A sheet already up makes way for the alert; if hiding it fails, the alert is still tried.
    if (fSheetOpening && fSheet != nullptr && HideSheetWindow(fSheet->GetWindowRef()) == noErr)
        fSheet = nullptr;
    // The qualified name reaches the toolkit's function; without it, this member would be found
    // instead.
    return host::ui::ShowStandardSheet(fWindow, alertType, error.GetStdString(kCFStringEncodingUTF8),
                                       explanation.GetStdString(kCFStringEncodingUTF8), buttons,
                                       target != nullptr ? target : ev::GetWindowEventTarget(fWindow));
}

OSStatus CMacWindow::SetBoundsAnimated(const CRect& bounds, UInt32 region, UInt32)
{
    CRect structure = bounds;
    // Each edge moves out by the present gap between content and frame. If the content starts at
    // 122 and the frame at 100, a requested top of 60 becomes 60 - 22 = 38.
    if (region == kWindowContentRgn) {
        Rect content{};
        Rect frame{};
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        GetWindowBounds(fWindow, kWindowStructureRgn, &frame);
        structure.left = SInt16(structure.left - (content.left - frame.left));
        structure.top = SInt16(structure.top - (content.top - frame.top));
        structure.right = SInt16(structure.right + (frame.right - content.right));
        structure.bottom = SInt16(structure.bottom + (frame.bottom - content.bottom));
    }
    return SetWindowBounds(fWindow, kWindowStructureRgn, structure);
}

void FadeWindowAlpha(WindowRef window, double duration, float from, float to)
{
    SetWindowAlpha(window, from);
    const double start = ev::GetCurrentEventTime();
    for (int i = 0; i < 20; ++i) {
        // Due times count from the start, so a late step does not delay those after it. Fading
        // from 1 to 0 over 2 seconds, step 5 is due at 0.5 s and sets 0.75. The wait spins on the
        // clock and runs no event loop.
        const double due = start + double(i) * 0.05 * duration;
        while (ev::GetCurrentEventTime() < due) {
        }
        SetWindowAlpha(window, from + float(i) * (to - from) * 0.05f);
    }
    // The loop stops at 19/20 of the way, so the end value is set here, exactly.
    SetWindowAlpha(window, to);
}
