#pragma once

// Virtual devices: joysticks made of objects taken from other devices, kept
// as named definitions in the settings store, composed into one joystick
// state from their sources' states.

#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrActionMaps.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"
#include "host/hid/HIDDevices.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#define TVRPROP_RENAME MAKEDIPROP(10011)
#define TVRPROP_ADDOBJECT MAKEDIPROP(10012)
#define TVRPROP_OBJECTSOURCE MAKEDIPROP(10013)
#define TVRPROP_REMOVEOBJECT MAKEDIPROP(10014)
#define TVRPROP_SOURCENAMES MAKEDIPROP(10015)
#define TVRPROP_DELETEDEVICE MAKEDIPROP(10016)

struct TVROBJECTSOURCE {
    DIPROPHEADER diph;
    WORD usagePage;
    WORD usage;
    GUID sourceInstance;
    DWORD sourceOffset;
    DWORD sourceObjectID;
    char name[1024];
};
static_assert(sizeof(TVROBJECTSOURCE) == 1068);

// A name at byte 16 of a property block.
struct TVRPROPNAME {
    DIPROPHEADER diph;
    char name[1024];
};

namespace Tevra {

constexpr DWORD kVirtualPlaceholderOffset = 0xFFFF;

struct TvrVirtualObject {
    std::string name;
    WORD usagePage = 0;
    WORD usage = 0;
    GUID sourceInstance{};
    DWORD sourceOffset = 0;
    DWORD sourceObjectID = 0;
    DWORD virtualOffset = kVirtualPlaceholderOffset;
    DWORD virtualObjectID = 0;
    IDirectInputDevice8A* source = nullptr; // not owned
};

struct TvrVirtualDeviceDefinition {
    std::string name;
    GUID instance{};
    WORD usagePage = 1;
    WORD usage = 4;
    std::map<DWORD, std::unique_ptr<TvrVirtualObject>> objects;
    std::map<GUID, IDirectInputDevice8A*> sourceInterfaces; // one reference each
    std::map<GUID, DIJOYSTATE> sourceStates;
    std::map<std::string, GUID> sourceNames;
    DIJOYSTATE state{};
    DIDEVCAPS capabilities{};
    std::unique_ptr<DIACTIONFORMATA> actionFormat;
    std::vector<DIACTIONA> actions;
    DWORD axes = 0, sliders = 0, buttons = 0, hats = 0;
    DWORD opened = 0;
    host::hid::HIDDeviceRecord description{};

    TvrVirtualDeviceDefinition() = default;
    ~TvrVirtualDeviceDefinition();
    TvrVirtualDeviceDefinition(const TvrVirtualDeviceDefinition&) = delete;
    TvrVirtualDeviceDefinition& operator=(const TvrVirtualDeviceDefinition&) = delete;

    void FillInstance(DIDEVICEINSTANCEA& out) const;
    bool IsAttached() const;
    void Open();
    // Gives up every source interface (the DirectInput object they rest on
    // ends); the next device object opens them again.
    void CloseSources();
    void UpdateCapabilityCounts();
    // Adds the object under the offset its usage gives (an object already
    // there is replaced).
    void Insert(std::unique_ptr<TvrVirtualObject> object);
    std::unique_ptr<TvrVirtualObject> Take(DWORD offset);
    TvrVirtualObject* FindByOffset(DWORD offset) const;
    TvrVirtualObject* FindByID(DWORD objectID) const;
    // Drops the source's interface, state and name when no object uses it.
    void DropUnusedSource(const GUID& source);
    // Opens an interface on the source; null when it cannot be made.
    IDirectInputDevice8A* OpenSource(const GUID& source);
    HRESULT SetObjectSource(DWORD offset, const TVROBJECTSOURCE& block);
};

class TvrDirectInputDeviceVirtual : public TvrDirectInputDevice {
public:
    explicit TvrDirectInputDeviceVirtual(TvrVirtualDeviceDefinition* definition);

    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT GetObjectInfoA(DIDEVICEOBJECTINSTANCEA* out, DWORD object, DWORD how) override;
    HRESULT GetDeviceInfoA(DIDEVICEINSTANCEA* out) override;
    HRESULT EnumObjectsA(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* ref, DWORD flags) override;
    HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) override;
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override;
    HRESULT BuildActionMapA(DIACTIONFORMATA* format, const char* user, DWORD flags) override;
    HRESULT SetActionMapA(DIACTIONFORMATA* format, const char* user, DWORD flags) override;
    HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out) override;

    TvrVirtualDeviceDefinition* GetDefinition() const { return fDefinition; }

private:
    TvrVirtualDeviceDefinition* fDefinition;
};

// The offset, id and kind a virtual object of the usage takes, given the
// sliders and hat switches already there; false for a placeholder.
bool VirtualObjectPlace(WORD usagePage, WORD usage, DWORD sliders, DWORD hats, DWORD& offset, DWORD& objectID);

// The parameters of copying a device (ConfigureDevices 0x20000).
struct TvrCopyDeviceParameters {
    char name[1024];
    IDirectInputDevice8A* device;
};

} // namespace Tevra
