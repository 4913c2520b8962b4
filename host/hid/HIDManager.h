#pragma once

// The HID manager: devices of the matching classes as they come and go, and
// their input values, handed to callbacks on the thread whose run loop the
// manager is scheduled with. Devices are SDL joysticks and game controllers
// (the standard controller layout under the synthetic id of the device list);
// SDL reports them on the main thread while it reads its events, and the
// manager queues each report for the run loop.

#include <cstddef>
#include <cstdint>

namespace host::hid {

// Work queued for one thread and run there in order.
struct HIDRunLoop;
// The calling thread's run loop, made on first use; it lives while the
// thread or a retainer holds it.
HIDRunLoop* HIDRunLoopGetCurrent();
void HIDRunLoopRetain(HIDRunLoop* loop);
void HIDRunLoopRelease(HIDRunLoop* loop);
// Runs queued work until stopped; a stop that came first ends the next run
// at once.
void HIDRunLoopRun(HIDRunLoop* loop);
// Any thread.
void HIDRunLoopStop(HIDRunLoop* loop);
// Runs the work queued so far without waiting (tests drive a loop by hand).
size_t HIDRunLoopRunPending(HIDRunLoop* loop);
// Queues a call for the loop's thread; any thread.
void HIDRunLoopPerform(HIDRunLoop* loop, void (*function)(void*), void* argument);

// A device as the manager saw it; it lives as long as the manager, so a
// device that left never shares its address with a new one.
struct HIDDevice;
struct HIDManager;

struct HIDMatch {
    uint32_t usagePage;
    uint32_t usage;
};

struct HIDValue {
    HIDDevice* device;
    int32_t usagePage;
    int32_t usage;
    uint32_t cookie;
    int32_t integerValue;
    uint64_t timestamp; // nanoseconds of the monotonic clock
};

using HIDDeviceCallback = void (*)(void* context, int32_t result, void* sender, HIDDevice* device);
using HIDValueCallback = void (*)(void* context, int32_t result, void* sender, const HIDValue* value);

HIDManager* HIDManagerCreate();
// Copies the classes; a device is matched when one entry's page and usage
// are its own.
void HIDManagerSetDeviceMatchingMultiple(HIDManager* manager, const HIDMatch* matches, size_t count);
void HIDManagerRegisterDeviceMatchingCallback(HIDManager* manager, HIDDeviceCallback callback, void* context);
void HIDManagerRegisterDeviceRemovalCallback(HIDManager* manager, HIDDeviceCallback callback, void* context);
void HIDManagerRegisterInputValueCallback(HIDManager* manager, HIDValueCallback callback, void* context);
void HIDManagerScheduleWithRunLoop(HIDManager* manager, HIDRunLoop* loop);
// Starts the reports: every device present is matched, then those that
// come. 0, or kIOReturnBadArgument without a run loop, or
// kIOReturnUnsupported when SDL's joysticks cannot start.
int32_t HIDManagerOpen(HIDManager* manager);
// No more reports; the devices' SDL handles are closed.
void HIDManagerClose(HIDManager* manager);
// Closes when open and frees the manager and its devices.
void HIDManagerRelease(HIDManager* manager);

// Number properties: "VendorID", "ProductID", "LocationID", "PrimaryUsage",
// "PrimaryUsagePage". False for an unknown key or device.
bool HIDDeviceGetIntProperty(const HIDDevice* device, const char* key, int32_t* out);
bool HIDDeviceIsAttached(const HIDDevice* device);

// The service of the device at a location (the "LocationID" property): the
// value FFIsForceFeedback and FFCreateDevice take; 0 when nothing is there.
uintptr_t HIDServiceMatchingLocation(int32_t location);

} // namespace host::hid
