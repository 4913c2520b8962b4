/*
 * Answers the window's messages by updating the shared activity, size and shape values, and passes
 * what it does not handle to the default procedure. Size messages also feed the device state's
 * aspect values, but only for a windowed device.
 */
#include "ry2api/rycore/rywindowproc.h"

#include "Pellum/GdiObjects.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

uint32_t RyAppActive = 1;
uint32_t RyClientWidth;
uint32_t RyClientHeight;
int32_t RyScreenShape;

namespace {
constexpr UINT kWmSetCursor = 0x20, kWmDeviceChange = 0x219, kWmImeSetContext = 0x281;

bool DeviceWindowed()
{
    return RyD3D.presentParameters.Windowed != 0;
}
} // namespace

LRESULT RyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
    case WM_MOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_MOUSEMOVE:
        return 0;
    case WM_SIZE: {
        RyClientWidth = uint32_t(lParam) & 0xFFFF;
        RyClientHeight = (uint32_t(lParam) >> 16) & 0xFFFF;
        // A zero height, as in a minimised window, would divide by zero; the previous ratio and
        // shape are kept then.
        if (DeviceWindowed() && RyClientHeight) {
            RyD3D.aspectRatio = float(RyClientWidth) / float(RyClientHeight);
            RyD3D.aspectClass = RyAspectClassOf(RyClientWidth, RyClientHeight);
            RyScreenShape = RyEngineSettings.aspectRatio == 3 ? RyD3D.aspectClass : RyEngineSettings.aspectRatio;
        }
        return 0;
    }
    case WM_ACTIVATE:
        // Only the low word tells the activation state; the high word carries the minimised flag.
        RyAppActive = (wParam & 0xFFFF) != 0;
        return 0;
    case WM_KILLFOCUS:
        RyAppActive = 0;
        return 0;
    case WM_CLOSE:
        RyEngineQuitting = 1;
        KDBMac::RequestQuit();
        KDBMac::RequestQuit();
        return 0;
    case WM_QUIT:
        KDBMac::RequestQuit();
        return 0;
    case WM_ACTIVATEAPP:
        RyAppActive = wParam != 0;
        return 0;
    case kWmSetCursor:
        // Returning 1 stops further cursor handling, so the hidden cursor stays hidden.
        if (!DeviceWindowed())
            SetCursor(nullptr);
        return 1;
    case WM_SYSKEYDOWN:
    case kWmDeviceChange:
        return 1;
    case kWmImeSetContext:
        // Clearing the flags keeps the system from showing its input method windows.
        return DefWindowProcA(window, message, wParam, 0);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
