#pragma once

// The implementation behind the DirectInput 8 objects: the system mouse and
// keyboard and the attached joysticks and game pads, device creation by
// GUID, and the controllers' calibrations in the settings store. All state
// is process-wide; objects share it. Main thread only.

#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"

namespace host::hid {
struct HIDDeviceRecord;
}

namespace Tevra {

// One attached joystick or game pad.
struct TvrDeviceRecord {
    host::hid::HIDDeviceRecord* device = nullptr;
    DIDEVICEINSTANCEA instance{};
    Pellum::IUnknown* interface = nullptr; // made by semantic enumeration
    uint8_t learn = 1;
    uint8_t widen = 1;
    uint8_t forceFeedback = 0;
    uintptr_t forceFeedbackService = 0;
    void* forceFeedbackDevice = nullptr;
    uint8_t capabilitiesValid = 0;
    TvrDeviceRecord* next = nullptr;
};

class TvrDirectInput8 {
public:
    TvrDirectInput8();
    // Saves the calibrations and gives up the device list.
    virtual ~TvrDirectInput8();
    TvrDirectInput8(const TvrDirectInput8&) = delete;
    TvrDirectInput8& operator=(const TvrDirectInput8&) = delete;

    // The A form hands DIDEVICEINSTANCEA records, the wide form
    // DIDEVICEINSTANCEW, through the one callback pointer.
    HRESULT EnumDevices(DWORD devType, void* callback, void* ref, DWORD flags, bool wide);
    HRESULT GetDeviceStatus(const GUID& instance);
    // The device implementation for a GUID; a GUID naming no device gets a
    // plain device. Null only when memory runs out.
    TvrDirectInputDevice* CreateDevice(const GUID& guid, TvrDeviceRecord* record = nullptr);
    HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, void* parameters, DWORD flags, void* ref);

    // The physical records, newest first.
    static TvrDeviceRecord* GetFirstDeviceRecord();
    static DWORD GetDeviceRecordCount();
    static void SaveCalibrations(const TvrDeviceRecord& record);
    static void LoadCalibrations(TvrDeviceRecord& record);
    // The Calibrations2 subkey name of an instance GUID.
    static void FormatGUIDKey(const GUID& guid, char* out, size_t size);
    // Forgets the selected-controller cache and the scan clock (tests).
    static void ResetProcessState();
    // Which of the listed instance GUIDs a stored controller choice names: the
    // same GUID, else, for a choice stored when instance numbers counted on for
    // the process, the device of the same vendor and product at the same place
    // among its equals. False when none is listed.
    static bool MatchStoredController(const GUID& stored, const GUID* listed, size_t count, size_t& index);

private:
    static HRESULT Scan();
};

} // namespace Tevra
