#pragma once

// The system keyboard: its state is the Win32 layer's key table, its
// buffered data comes from a Win32 keyboard hook installed with the
// cooperative level.

#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"

namespace Tevra {

class TvrDirectInputDeviceKeyboard : public TvrDirectInputDevice {
public:
    // The newest keyboard is the current one, the one the hook feeds.
    TvrDirectInputDeviceKeyboard();
    ~TvrDirectInputDeviceKeyboard() override;

    // Neither acquisition nor the data format is looked at.
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) override;

    static TvrDirectInputDeviceKeyboard* Current();
};

} // namespace Tevra
