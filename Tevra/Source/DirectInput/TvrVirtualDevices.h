#pragma once

// Virtual devices, semantic enumeration and the joystick device, as the
// DirectInput object reaches them.

#include "Tevra/Source/DirectInput/TvrActionMaps.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDeviceHID.h"

namespace Tevra {

// Reads the virtual device definitions once per process.
void LoadVirtualDeviceDefinitions();
// Hands the instance of every virtual device, in map order, to visit until it
// answers false; attachedOnly skips those whose sources are missing.
using VirtualDeviceVisitor = bool (*)(const DIDEVICEINSTANCEA& instance, void* ref);
void VisitVirtualDevices(bool attachedOnly, VirtualDeviceVisitor visit, void* ref);
bool IsVirtualDeviceAttached(const GUID& instance);
// The device on the definition with that GUID; null when there is none.
TvrDirectInputDevice* CreateVirtualDevice(const GUID& instance);
// The options tool's operations (flags 0x10000, 0x20000, 0x40000).
HRESULT ConfigureVirtualDevices(DWORD flags, void* parameters, void* ref);
// Semantic enumeration on the DirectInput object (which scans first).
class TvrDirectInput8;
HRESULT EnumDevicesBySemanticsA(TvrDirectInput8* input, const char* user, DIACTIONFORMATA* format,
                                LPDIENUMDEVICESBYSEMANTICSCBA callback, void* ref, DWORD flags);
// The DirectInput object's physical records end: definitions give up their
// source interfaces and open them again under the next object.
void ReleaseVirtualDeviceSources();
// Forgets every definition and loads them again on the next enumeration (tests).
void ResetVirtualDevicesForTesting();

} // namespace Tevra
