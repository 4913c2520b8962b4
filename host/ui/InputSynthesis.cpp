#include "host/ui/InputSynthesis.h"

#include "host/ui/Toolkit.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/XTest.h>

namespace host::ui {

namespace {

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
    return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
}

void SynthesizePointerMove(WindowRef window, int x, int y)
{
    Display* display = XDisplay();
    auto* widget = static_cast<GtkWidget*>(GetWindowWidget(window));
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
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        Settle(display);
    }
}

void SynthesizeClick(WindowRef window, int x, int y)
{
    SynthesizePointerMove(window, x, y);
    SynthesizeButton(true);
    SynthesizeButton(false);
}

void SynthesizeControlClick(ControlRef control)
{
    CGRect frame{};
    if (HIViewGetFrame(control, &frame) != noErr)
        return;
    CGPoint centre = ConvertControlPointToWindow(control, CGPoint{frame.size.width / 2, frame.size.height / 2});
    SynthesizeClick(GetControlOwner(control), int(centre.x), int(centre.y));
}

void SynthesizeDrag(WindowRef window, int fromX, int fromY, int toX, int toY, int steps)
{
    SynthesizePointerMove(window, fromX, fromY);
    SynthesizeButton(true);
    for (int i = 1; i <= steps; ++i)
        SynthesizePointerMove(window, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    SynthesizeButton(false);
}

void SynthesizeKey(const char* keysymName, bool shift)
{
    Display* display = XDisplay();
    if (display == nullptr)
        return;
    KeySym symbol = XStringToKeysym(keysymName);
    KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
    if (code == 0)
        return;
    KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, CurrentTime);
    Settle(display);
}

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
