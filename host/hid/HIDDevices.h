#pragma once

// The process-wide list of HID devices and their element trees. Devices are
// SDL joysticks and game controllers: each is a service whose properties are
// what SDL knows and whose elements are SDL's axes, buttons and hats. All
// calls belong to the main thread.

#include <cstdint>

namespace host::hid {

// Element types.
enum : uint32_t {
    kElementInputMisc = 1,
    kElementInputButton = 2,
    kElementInputAxis = 3,
    kElementInputScanCodes = 4,
    kElementOutput = 129,
    kElementFeature = 257,
    kElementCollection = 513,
};
// Type masks of the traversal.
enum : uint32_t { kMaskInput = 2, kMaskOutput = 4, kMaskFeature = 8, kMaskCollection = 16, kMaskAll = 30 };

// SDL game controllers are listed in SDL's standard controller layout (six
// axes: left X, left Y, right X, right Y, left and right trigger; then the
// fifteen buttons A, B, X, Y, back, guide, start, left and right stick, left
// and right shoulder, pad up, down, left, right) under this one id.
constexpr int32_t kSyntheticControllerVendorID = 0x5344;  // "SD"
constexpr int32_t kSyntheticControllerProductID = 0x4743; // "GC"
constexpr int kSyntheticControllerAxes = 6;
constexpr int kSyntheticControllerButtons = 15;

constexpr int32_t kIOReturnBadArgument = int32_t(0xE00002C2u);
constexpr int32_t kIOReturnUnsupported = int32_t(0xE00002C7u);

struct HIDElementRecord {
    uint32_t type;
    int32_t usagePage;
    int32_t usage;
    uint32_t cookie;
    int32_t min, max;
    int32_t scaledMin, scaledMax;
    int32_t size;
    uint8_t relative, wrapping, nonLinear, preferredState, nullState;
    int32_t units, unitExp;
    char name[256];
    int32_t centre;
    uint8_t hasCentre;
    int32_t calMin, calMax;
    int32_t deadZoneLow, deadZoneHigh;
    int32_t userMin, userMax;
    uint8_t calibrated;
    uint8_t autoCalibrate;
    HIDElementRecord* previous;
    HIDElementRecord* firstChild;
    HIDElementRecord* nextSibling;
    int32_t depth;
};

// The device interface: the SDL device behind a record.
struct HIDDeviceInterface;

struct HIDDeviceRecord {
    HIDDeviceInterface* interface;
    void* queue; // never created here
    char transport[256];
    int32_t vendorID;
    int32_t productID;
    int32_t version;
    char manufacturer[256];
    char product[256];
    char serial[256];
    int32_t locationID;
    int32_t usage;
    int32_t usagePage;
    int32_t totalElements, features, inputs, outputs, collections, axis, buttons, hats, sliders, dials, wheels;
    HIDElementRecord* elements;
    HIDDeviceRecord* next;
};

// The HID event of one element read.
struct HIDEvent {
    uint32_t type;
    uint32_t cookie;
    int32_t value;
    uint64_t timestamp;
    uint32_t longValueSize;
    void* longValue;
};

// Builds the list for the (usage page, usage) pairs; true when a device was
// found. The caller releases an earlier list first.
bool BuildHIDDeviceList(const uint32_t* usagePages, const uint32_t* usages, int count);
// A new list for the pairs, each device once; null for bad arguments.
HIDDeviceRecord* CollectHIDDevices(const uint32_t* usagePages, const uint32_t* usages, int count);
bool HaveHIDDeviceList();
HIDDeviceRecord* GetFirstHIDDevice();
HIDDeviceRecord* GetNextHIDDevice(const HIDDeviceRecord* device);
bool IsHIDDeviceInList(const HIDDeviceRecord* device);
int32_t GetHIDDeviceCount();
HIDElementRecord* GetFirstHIDElement(const HIDDeviceRecord* device, uint32_t typeMask);
HIDElementRecord* GetNextHIDElement(const HIDElementRecord* element, uint32_t typeMask);
int32_t GetHIDElementEvent(const HIDDeviceRecord* device, const HIDElementRecord* element, HIDEvent* out);
int32_t GetHIDElementValue(const HIDDeviceRecord* device, const HIDElementRecord* element);
// The SDL instance id standing for the device's service; 0 when none.
uintptr_t FindHIDServiceByLocation(const HIDDeviceRecord* device);
int32_t DisposeHIDQueue(HIDDeviceRecord* device);
HIDDeviceRecord* ReleaseHIDDevice(HIDDeviceRecord* device);
void ReleaseAllHIDDevices();
// A name for the usage, into a buffer of at least 256 bytes.
void GetHIDUsageName(int32_t usagePage, int32_t usage, char* name);

// Sets the centre and its dead zone of a self-centring axis whose present
// value lies in the middle half of its range.
void ComputeHIDElementCentre(HIDElementRecord& element, int32_t present);
// The value read with an unsigned report of a signed element corrected.
int32_t CorrectHIDElementValue(const HIDElementRecord& element, int32_t value);
// The cleaning applied to device strings, in place, up to the terminator.
void CleanHIDString(char* text);
// A product name over 30 characters loses its tail from " version".
void TrimHIDProductName(char* product);

// Called with each record just before it is freed, so that holders of the
// record can forget it.
using HIDDeviceReleasedProc = void (*)(HIDDeviceRecord* device);
void SetHIDDeviceReleasedCallback(HIDDeviceReleasedProc proc);
// Hands SDL's device-removed event to the list (the removal callback).
void HandleHIDDeviceRemoved(int32_t sdlInstanceId);
// Whether the device accepts force feedback (SDL rumble or a haptic device).
bool FFIsForceFeedback(uintptr_t service);

// The hat position SDL reports as the HID value: 0 up, clockwise to 7 up-left,
// 8 centred.
int32_t HIDHatValueFromSDL(uint8_t hat);

} // namespace host::hid
