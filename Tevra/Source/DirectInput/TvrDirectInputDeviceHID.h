#pragma once

// One physical joystick or game pad as a DirectInput device: its HID
// elements laid out in the joystick states, axes scaled and calibrated,
// changes as buffered data, its objects, properties (with this system's own
// for the calibration tool), effects and action maps.

#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"
#include "host/hid/ForceFeedback.h"

#include <vector>

namespace host::hid {
struct HIDDeviceRecord;
struct HIDElementRecord;
} // namespace host::hid

constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
constexpr DWORD DIDFT_FFACTUATOR = 0x01000000;
constexpr DWORD DIDFT_FFEFFECTTRIGGER = 0x02000000;
constexpr DWORD DIDC_POLLEDDEVICE = 0x2;
constexpr DWORD DIDC_POLLEDDATAFORMAT = 0x8;
constexpr DWORD DIDC_FORCEFEEDBACK = 0x100;

#define DIPROP_AUTOCENTER MAKEDIPROP(9)
#define TVRPROP_WIDENAXES MAKEDIPROP(10000)
#define TVRPROP_ELEMENTINFO MAKEDIPROP(10001)
#define TVRPROP_LEARNCALIBRATION MAKEDIPROP(10002)
#define TVRPROP_FFDEVICE MAKEDIPROP(10003)

extern const GUID GUID_XAxis;
extern const GUID GUID_YAxis;
extern const GUID GUID_ZAxis;
extern const GUID GUID_RxAxis;
extern const GUID GUID_RyAxis;
extern const GUID GUID_RzAxis;
extern const GUID GUID_Slider;
extern const GUID GUID_Button;
extern const GUID GUID_Key;
extern const GUID GUID_POV;
extern const GUID GUID_Unknown;

// The element-information block; the element is a native pointer, so the
// words after it move.
struct TVRELEMENTINFO {
    DIPROPHEADER diph;
    LONG rawValue;
    LONG processedValue;
    host::hid::HIDElementRecord* element;
    DWORD fromVirtualDevice; // 0 from a HID device, 1 through a virtual one
    DWORD mapped;            // through a virtual device: the object has a real offset
    char deviceName[1024];
    char elementName[1024];
    GUID deviceInstance;
    DWORD objectID;
};

// The force-feedback answer: the flag and the device record it rests on.
struct TVRFFDEVICE {
    DIPROPHEADER diph;
    DWORD forceFeedback;
    const host::hid::HIDDeviceRecord* device;
};

namespace Tevra {

struct TvrDeviceRecord;

// The DirectInput encodings of a HID element.
DWORD HIDElementObjectID(int32_t usagePage, int32_t usage);
DWORD HIDElementOffset(int32_t usagePage, int32_t usage);
const GUID& HIDElementTypeGUID(int32_t usagePage, int32_t usage);
// The usage page and usage of the object at a joystick-state offset; false
// when none lies there.
bool HIDUsageAtOffset(DWORD offset, int32_t& usagePage, int32_t& usage);
// An axis value in the element's output range. The device (null: none)
// allows widening.
int32_t ScaleHIDAxis(host::hid::HIDElementRecord& element, int32_t value, bool learn, bool widen,
                     const host::hid::HIDDeviceRecord* device);
// A hat value in hundredths of degrees, 0xFFFFFFFF when outside the range.
DWORD HIDHatPosition(const host::hid::HIDElementRecord& element, int32_t value);

class TvrDirectInputDeviceHID : public TvrDirectInputDevice {
public:
    explicit TvrDirectInputDeviceHID(TvrDeviceRecord* record);
    ~TvrDirectInputDeviceHID() override;

    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* inOut, DWORD flags) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetObjectInfoA(DIDEVICEOBJECTINSTANCEA* out, DWORD object, DWORD how) override;
    HRESULT GetDeviceInfoA(DIDEVICEINSTANCEA* out) override;
    HRESULT EnumObjectsA(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags) override;
    HRESULT EnumObjectsW(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* ref, DWORD flags) override;
    HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) override;
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override;
    HRESULT BuildActionMapA(DIACTIONFORMATA* format, const char* user, DWORD flags) override;
    HRESULT SetActionMapA(DIACTIONFORMATA* format, const char* user, DWORD flags) override;
    HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out) override;
    HRESULT GetEffectInfoA(DIEFFECTINFOA* out, const GUID& effect) override;

    TvrDeviceRecord* GetRecord() const { return fRecord; }
    // The element of the object id; null when none.
    host::hid::HIDElementRecord* FindElementByID(DWORD objectID) const;
    host::hid::HIDElementRecord* FindElementByOffset(DWORD offset) const;

    struct MappingEntry {
        uintptr_t appData;
        DWORD objectID;
        host::hid::HIDElementRecord* element;
        int32_t value;
    };

private:
    bool IsJoystickFormat() const;
    host::hid::HIDDeviceRecord* Device() const;
    // The record's force-feedback device, opened on first use; null without.
    host::hid::FFDeviceObjectReference ForceFeedbackDevice();
    template <class Instance, class Callback>
    HRESULT EnumObjects(Callback callback, void* ref, DWORD flags);

    TvrDeviceRecord* fRecord;
    DIJOYSTATE2 fCurrent{};
    DIJOYSTATE2 fPrevious{};
    uint8_t fActionMapSet = 0;
    std::vector<MappingEntry> fMappings;
    host::hid::FFDeviceObjectReference fForceFeedback = nullptr;
};

} // namespace Tevra
