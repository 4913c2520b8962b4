/*
 * Sends pointer, button and key events through XTEST, then pumps the toolkit so they are handled
 * before the call returns. Positions inside a window become root coordinates by adding the
 * window's origin. A control click builds on a window click, which builds on a pointer move, and
 * text is sent as single keys. A drag works differently: a repeating timer sends its steps while
 * the toolkit runs, with the plan shared between the two. Without an X11 display nothing is sent.
 */
#include "host/ui/InputSynthesis.h"

#include "host/ui/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/XTest.h>

#include <utility>
#include <vector>

namespace host::ui {

namespace {

// Brings the toolkit up on first use. Null also when GDK runs on another backend, such as Wayland,
// where there is no X display to ask for.
Display* XDisplay()
{
    if (!InitToolkit())
        return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return nullptr;
    return gdk_x11_display_get_xdisplay(display);
}

// Lets the server deliver and the toolkit handle what was sent.
void Settle(Display* display)
{
    // XSync returns once the server has processed the requests; the 30 ms of pumping then let the
    // resulting events arrive and be dispatched.
    XSync(display, False);
    RunToolkitFor(0.03);
}

} // namespace

bool CanSynthesizeInput()
{
    Display* display = XDisplay();
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // XTestQueryExtension needs somewhere to write its four numbers; only its answer matters here.
    return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
}

void SynthesizePointerMove(WindowRef window, int x, int y)
{
    Display* display = XDisplay();
    auto* widget = static_cast<GtkWidget*>(GetWindowWidget(window));
    // A widget has no GDK window until it is realized, and without one there is no origin to count
    // from.
    if (display == nullptr || widget == nullptr || gtk_widget_get_window(widget) == nullptr)
        return;
    gint originX = 0;
    gint originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    XTestFakeMotionEvent(display, -1, originX + x, originY + y, CurrentTime);
    Settle(display);
}

void SynthesizeButton(bool down)
{
    if (Display* display = XDisplay()) {
        // Button 1 acts wherever the pointer is now. A press stays down until a call with false.
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        Settle(display);
    }
}

void SynthesizeClick(WindowRef window, int x, int y)
{
    // XTEST button events carry no position, so the pointer has to be in place first.
    SynthesizePointerMove(window, x, y);
    // Both at once: a control that follows a press in a loop of its own
    // sees the release inside that loop.
    if (Display* display = XDisplay()) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        Settle(display);
    }
}

void SynthesizeControlClick(ControlRef control)
{
    CGRect frame{};
    if (HIViewGetFrame(control, &frame) != noErr)
        return;
    // The centre is expressed in the control's own coordinates, which may start away from zero:
    // with origin (0, 50) and an 80x20 frame it is (40, 60).
    const CGPoint origin = HIViewGetBoundsOrigin(control);
    CGPoint centre =
        ConvertControlPointToWindow(control, CGPoint{origin.x + frame.size.width / 2, origin.y + frame.size.height / 2});
    SynthesizeClick(GetControlOwner(control), int(centre.x), int(centre.y));
}

namespace {

// Lives on the stack of SynthesizeDrag, so the timer that points to it must be removed before that
// function returns.
struct DragPlan {
    Display* display;
    std::vector<std::pair<int, int>> points; // root coordinates
    size_t next = 0;
    bool done = false;
};

// One step of a drag per tick: the rest of the drag goes on from a timer,
// since a control may follow the drag in a loop of its own once pressed.
void DragStep(events::TimerId, void* data)
{
    auto* plan = static_cast<DragPlan*>(data);
    // The timer may tick again between the release and its removal.
    if (plan->done)
        return;
    if (plan->next < plan->points.size()) {
        XTestFakeMotionEvent(plan->display, -1, plan->points[plan->next].first, plan->points[plan->next].second,
                             CurrentTime);
        plan->next++;
    } else {
        // The release waits for a tick of its own after the last point, so the move to the target
        // is sent before the button goes up.
        XTestFakeButtonEvent(plan->display, 1, False, CurrentTime);
        plan->done = true;
    }
    // Only flushes: this runs inside a loop that is already pumping, so it does not start another
    // as Settle would.
    XFlush(plan->display);
}

} // namespace

void SynthesizeDrag(WindowRef window, int fromX, int fromY, int toX, int toY, int steps)
{
    Display* display = XDisplay();
    auto* widget = static_cast<GtkWidget*>(GetWindowWidget(window));
    if (display == nullptr || widget == nullptr || gtk_widget_get_window(widget) == nullptr || steps < 1)
        return;
    gint originX = 0;
    gint originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    SynthesizePointerMove(window, fromX, fromY);
    DragPlan plan{display, {}, 0, false};
    // The start is left out, as the pointer is already there. From 10 to 40 in 3 steps gives 20,
    // 30, 40; multiplying before dividing makes the last point exactly the target.
    for (int i = 1; i <= steps; ++i)
        plan.points.emplace_back(originX + fromX + (toX - fromX) * i / steps,
                                 originY + fromY + (toY - fromY) * i / steps);
    events::TimerId timer = 0;
    // Installed before the press, so the steps can keep coming if the control enters its own loop
    // on that press. If this fails, no button has gone down.
    if (events::InstallTimer(0.02, 0.02, DragStep, &plan, &timer) != noErr)
        return;
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    RunToolkitFor(10.0, [](void* p) { return static_cast<DragPlan*>(p)->done; }, &plan);
    events::RemoveTimer(timer);
    // When the time ran out before the timer sent the release, it is sent here so the button does
    // not stay held.
    if (!plan.done)
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Settle(display);
}

void SynthesizeKey(const char* keysymName, bool shift)
{
    Display* display = XDisplay();
    if (display == nullptr)
        return;
    KeySym symbol = XStringToKeysym(keysymName);
    // Code 0 means no key of the current layout produces the symbol, and nothing is sent.
    KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0)
        return;
    // A keycode names a physical key, not its shifted meaning, so Shift must go down before the
    // key and up after it.
    KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    Settle(display);
}

// Sends characters whose keysym name is the character itself, such as letters and digits, plus the
// space. An upper-case letter goes as its lower-case key with Shift: 'A' becomes "a", shifted. A
// character named by a word, such as '!' (exclam), finds no keysym and is skipped.
void SynthesizeText(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        char name[2] = {*c, 0};
        bool upper = *c >= 'A' && *c <= 'Z';
        if (upper)
            name[0] = char(*c - 'A' + 'a');
        if (*c == ' ')
            SynthesizeKey("space");
        else
            SynthesizeKey(name, upper);
    }
}

} // namespace host::ui
