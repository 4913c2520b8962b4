#pragma once

// The system mouse: its state is the Win32 layer's mouse state, its
// buffered data comes from a Win32 mouse hook installed with the
// cooperative level.

#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"

namespace Tevra {

class TvrDirectInputDeviceMouse : public TvrDirectInputDevice {
public:
    // The newest mouse is the current one, the one the hook feeds.
    TvrDirectInputDeviceMouse();
    ~TvrDirectInputDeviceMouse() override;

    // Reads and resets the accumulated motion, whatever the format.
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) override;
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override;

    bool IsRelative() const { return fRelative != 0; }
    static TvrDirectInputDeviceMouse* Current();

private:
    uint8_t fRelative = 0;
};

} // namespace Tevra
