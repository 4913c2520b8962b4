/*
 * Implements the system mouse with two separate data paths. Buffered records come from a Win32
 * mouse hook, which SetCooperativeLevel installs and which queues into the newest device, while
 * GetDeviceState reads and resets the Win32 layer's accumulated state. One pointer and one hook
 * handle are shared by all mouse objects, so only the current device may tear them down. The axis
 * mode is kept here and decides whether the hook queues motion or screen positions; other
 * properties go to the base class.
 */
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceMouse.h"

#include "Pellum/WinUser.h"
#include "host/events/EventLoop.h"

#include <cstring>

namespace Tevra {

namespace {

// Set by the newest constructor and cleared by that same object's destructor; the hook queues
// nothing while it is null.
TvrDirectInputDeviceMouse* gMouse = nullptr;
HHOOK gMouseHook = nullptr;

// The motion of the host event behind a mouse message (zero for a posted one).
void MouseDelta(const MOUSEHOOKSTRUCTEX& record, float& dx, float& dy)
{
    dx = dy = 0;
    // The extra info of a hook record is used as a pointer to the host event. When it is null or
    // no motion event, both deltas stay zero and the move queues nothing.
    const auto* event = reinterpret_cast<const host::events::LoopEvent*>(record.dwExtraInfo);
    if (event && event->sdl.type == SDL_MOUSEMOTION) {
        dx = float(event->sdl.motion.xrel);
        dy = float(event->sdl.motion.yrel);
    }
}

// Turns one mouse message into queue records. A move can give two: X is queued at once and Y
// through the shared exit below, so a move of (3, 0) gives one record and (1, 2) gives two, X
// first.
LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* record = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
    if (gMouse && record) {
        DWORD offset = 0, data = 0;
        bool queue = true;
        switch (UINT(wParam)) {
        case WM_MOUSEMOVE: {
            float dx, dy;
            MouseDelta(*record, dx, dy);
            const bool relative = gMouse->IsRelative();
            if (dx != 0)
                gMouse->QueueEvent(DIMOFS_X, relative ? DWORD(LONG(dx)) : DWORD(record->pt.x), 0);
            if (dy != 0) {
                offset = DIMOFS_Y;
                data = relative ? DWORD(LONG(dy)) : DWORD(record->pt.y);
            } else {
                queue = false;
            }
            break;
        }
        case WM_LBUTTONDOWN: offset = DIMOFS_BUTTON0; data = 0x80; break;
        case WM_LBUTTONUP: offset = DIMOFS_BUTTON0; break;
        case WM_RBUTTONDOWN: offset = DIMOFS_BUTTON1; data = 0x80; break;
        case WM_RBUTTONUP: offset = DIMOFS_BUTTON1; break;
        case WM_MBUTTONDOWN: offset = DIMOFS_BUTTON2; data = 0x80; break;
        case WM_MBUTTONUP: offset = DIMOFS_BUTTON2; break;
        // The wheel distance is the signed high word, so it is narrowed to 16 bits before
        // widening: 0xFF88 becomes -120 and not 65416.
        case WM_MOUSEWHEEL: offset = DIMOFS_Z; data = DWORD(LONG(int16_t(record->mouseData >> 16))); break;
        default: break;
        }
        if (queue)
            gMouse->QueueEvent(offset, data, 0);
    }
    // Reached on every path, so the other hooks in the chain still see the message.
    return CallNextHookEx(gMouseHook, code, wParam, lParam);
}

} // namespace

TvrDirectInputDeviceMouse::TvrDirectInputDeviceMouse()
{
    gMouse = this;
}

TvrDirectInputDeviceMouse::~TvrDirectInputDeviceMouse()
{
    // An older device going away leaves the current one and its hook alone.
    if (gMouse != this)
        return;
    if (gMouseHook)
        UnhookWindowsHookEx(gMouseHook);
    // Cleared so that the next device's SetCooperativeLevel does not unhook a handle that is
    // already gone.
    gMouseHook = nullptr;
    gMouse = nullptr;
}

TvrDirectInputDeviceMouse* TvrDirectInputDeviceMouse::Current()
{
    return gMouse;
}

HRESULT TvrDirectInputDeviceMouse::GetCapabilities(DIDEVCAPS* caps)
{
    if (!caps)
        return E_INVALIDARG;
    std::memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DIDEVCAPS);
    caps->dwFlags = DIDC_ATTACHED;
    caps->dwDevType = DI8DEVTYPE_MOUSE;
    caps->dwAxes = 3;
    caps->dwButtons = 3;
    return DI_OK;
}

// The base class checks the arguments first, and a refusal leaves an installed hook in place. On
// success the old hook is removed before the new one is set, as a second one would queue each
// message twice.
HRESULT TvrDirectInputDeviceMouse::SetCooperativeLevel(HWND window, DWORD flags)
{
    const HRESULT result = TvrDirectInputDevice::SetCooperativeLevel(window, flags);
    if (result == DI_OK) {
        if (gMouseHook)
            UnhookWindowsHookEx(gMouseHook);
        gMouseHook = SetWindowsHookEx(WH_MOUSE, MouseHook, nullptr, 0);
    }
    return result;
}

HRESULT TvrDirectInputDeviceMouse::SetProperty(const GUID* property, const DIPROPHEADER* header)
{
    // The axis mode is stored in fRelative and not passed to the base class, because the hook
    // needs it for each motion. Any value other than DIPROPAXISMODE_REL selects absolute mode.
    if (MakePropertyKey(property) == MakePropertyKey(DIPROP_AXISMODE)) {
        if (!header || header->dwSize < sizeof(DIPROPDWORD))
            return E_INVALIDARG;
        fRelative = reinterpret_cast<const DIPROPDWORD*>(header)->dwData == DIPROPAXISMODE_REL;
        return DI_OK;
    }
    return TvrDirectInputDevice::SetProperty(property, header);
}

HRESULT TvrDirectInputDeviceMouse::GetProperty(const GUID* property, DIPROPHEADER* header)
{
    const DIPropertyKey key = MakePropertyKey(property);
    const bool axisMode = key == MakePropertyKey(DIPROP_AXISMODE);
    if (axisMode || key == MakePropertyKey(DIPROP_GRANULARITY)) {
        if (!header || header->dwSize < sizeof(DIPROPDWORD))
            return E_INVALIDARG;
        auto* block = reinterpret_cast<DIPROPDWORD*>(header);
        if (axisMode)
            block->dwData = fRelative ? DIPROPAXISMODE_REL : DIPROPAXISMODE_ABS;
        else
            block->dwData = header->dwObj == DIMOFS_Z ? 120 : 1;
        return DI_OK;
    }
    return TvrDirectInputDevice::GetProperty(property, header);
}

HRESULT TvrDirectInputDeviceMouse::GetDeviceState(DWORD size, void* data)
{
    if (!IsAcquired())
        return DIERR_NOTACQUIRED;
    PellumMouseState state{};
    // Comes before the format and size checks, so a refused read also resets the motion. The
    // acquisition check above returns earlier and leaves it untouched.
    Pellum_GetMouseState(&state, fRelative != 0, true);
    const bool mouse2 = IsDataFormat(&c_dfDIMouse2);
    if (!data || !(mouse2 || IsDataFormat(&c_dfDIMouse)))
        return E_INVALIDARG;
    if (size < (mouse2 ? sizeof(DIMOUSESTATE2) : sizeof(DIMOUSESTATE)))
        return E_INVALIDARG;
    // The larger structure is filled and only the caller's part copied. This works because
    // DIMOUSESTATE is the first 16 bytes of the 20-byte DIMOUSESTATE2, which only adds four more
    // buttons.
    DIMOUSESTATE2 out{};
    out.lX = LONG(state.motionX);
    out.lY = LONG(state.motionY);
    out.lZ = state.wheelSum;
    // The Win32 layer keeps 1 for a held button; DirectInput reports 0x80.
    for (int i = 0; i < (mouse2 ? 5 : 4); ++i)
        out.rgbButtons[i] = state.buttonDown[i] ? 0x80 : 0;
    std::memcpy(data, &out, mouse2 ? sizeof(DIMOUSESTATE2) : sizeof(DIMOUSESTATE));
    return DI_OK;
}

} // namespace Tevra
