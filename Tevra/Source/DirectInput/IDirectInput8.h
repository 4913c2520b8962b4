/*
 * Declares the abstract classes through which callers reach devices and effects. One traits type
 * per character form supplies the structures and callbacks, so the interfaces that depend on the
 * form are written once as templates. Control starts at DirectInput8Create, goes through
 * CreateDevice to a device of the same form, and through that device's CreateEffect to an effect.
 * The order of the virtual methods matters: adding, removing or moving one shifts the table slots
 * of those after it.
 */
#pragma once

// The DirectInput 8 interfaces in their published method order (after the
// five operations of the interface base), in the 8-bit and the wide form,
// and the creation function.

#include "Tevra/Source/DirectInput/DirectInputTypes.h"

namespace Tevra {

// A name used by the templates below must exist both here and in DIWide, since they look it up in
// whichever of the two they are given.
struct DIAnsi {
    using Char = char;
    using DeviceInstance = DIDEVICEINSTANCEA;
    using ObjectInstance = DIDEVICEOBJECTINSTANCEA;
    using EffectInfo = DIEFFECTINFOA;
    using ActionFormat = DIACTIONFORMATA;
    using ConfigureParams = DICONFIGUREDEVICESPARAMSA;
    using ImageInfo = DIDEVICEIMAGEINFOHEADERA;
    using EnumDevicesCallback = LPDIENUMDEVICESCALLBACKA;
    using EnumObjectsCallback = LPDIENUMDEVICEOBJECTSCALLBACKA;
    using EnumEffectsCallback = LPDIENUMEFFECTSCALLBACKA;
    using EnumBySemanticsCallback = LPDIENUMDEVICESBYSEMANTICSCBA;
    // Lets template code choose between the character forms at compile time.
    static constexpr bool kWide = false;
};

struct DIWide {
    using Char = char16_t;
    using DeviceInstance = DIDEVICEINSTANCEW;
    using ObjectInstance = DIDEVICEOBJECTINSTANCEW;
    using EffectInfo = DIEFFECTINFOW;
    using ActionFormat = DIACTIONFORMATW;
    using ConfigureParams = DICONFIGUREDEVICESPARAMSW;
    using ImageInfo = DIDEVICEIMAGEINFOHEADERW;
    using EnumDevicesCallback = LPDIENUMDEVICESCALLBACKW;
    using EnumObjectsCallback = LPDIENUMDEVICEOBJECTSCALLBACKW;
    using EnumEffectsCallback = LPDIENUMEFFECTSCALLBACKW;
    using EnumBySemanticsCallback = LPDIENUMDEVICESBYSEMANTICSCBW;
    static constexpr bool kWide = true;
};

// Not a template, because nothing in it depends on the character form; devices of both forms hand
// out this one type.
class IDirectInputEffect : public Pellum::IUnknown {
public:
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& effect) = 0;
    virtual HRESULT GetEffectGuid(GUID* out) = 0;
    virtual HRESULT GetParameters(DIEFFECT* effect, DWORD flags) = 0;
    virtual HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) = 0;
    virtual HRESULT Start(DWORD iterations, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetEffectStatus(DWORD* flags) = 0;
    virtual HRESULT Download() = 0;
    virtual HRESULT Unload() = 0;
    virtual HRESULT Escape(DIEFFESCAPE* escape) = 0;
};

template <class T>
class IDirectInputDevice8T : public Pellum::IUnknown {
public:
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT EnumObjects(typename T::EnumObjectsCallback callback, void* ref, DWORD flags) = 0;
    // Property ids are GUID addresses or small numbers (MAKEDIPROP), so they
    // travel as pointers.
    virtual HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) = 0;
    // The header is the first member of a larger structure, such as DIPROPDWORD, and the value is
    // read from behind it.
    virtual HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    // The size goes with the format given to SetDataFormat: 16 bytes for c_dfDIMouse, 256 for
    // c_dfDIKeyboard.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // The record size is the caller's sizeof(DIDEVICEOBJECTDATA). inOut takes in the number of
    // records there is room for and brings back the number delivered.
    virtual HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* inOut, DWORD flags) = 0;
    // Pass the address of the standard format itself: a copy with equal contents has another
    // address and cannot be known by identity.
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetEventNotification(HANDLE event) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetObjectInfo(typename T::ObjectInstance* out, DWORD object, DWORD how) = 0;
    virtual HRESULT GetDeviceInfo(typename T::DeviceInstance* out) = 0;
    virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& guid) = 0;
    virtual HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out,
                                 Pellum::IUnknown* outer) = 0;
    virtual HRESULT EnumEffects(typename T::EnumEffectsCallback callback, void* ref, DWORD type) = 0;
    virtual HRESULT GetEffectInfo(typename T::EffectInfo* out, const GUID& effect) = 0;
    virtual HRESULT GetForceFeedbackState(DWORD* out) = 0;
    virtual HRESULT SendForceFeedbackCommand(DWORD command) = 0;
    virtual HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK callback, void* ref, DWORD flags) = 0;
    virtual HRESULT Escape(DIEFFESCAPE* escape) = 0;
    virtual HRESULT Poll() = 0;
    virtual HRESULT SendDeviceData(DWORD recordSize, const DIDEVICEOBJECTDATA* records, DWORD* inOut, DWORD flags) = 0;
    // File names are 8-bit in the wide form as well, unlike the user names below, which follow
    // T::Char.
    virtual HRESULT EnumEffectsInFile(const char* fileName, LPDIENUMEFFECTSINFILECALLBACK callback, void* ref,
                                      DWORD flags) = 0;
    virtual HRESULT WriteEffectToFile(const char* fileName, DWORD count, DIFILEEFFECT* effects, DWORD flags) = 0;
    virtual HRESULT BuildActionMap(typename T::ActionFormat* format, const typename T::Char* user, DWORD flags) = 0;
    virtual HRESULT SetActionMap(typename T::ActionFormat* format, const typename T::Char* user, DWORD flags) = 0;
    virtual HRESULT GetImageInfo(typename T::ImageInfo* header) = 0;
};
using IDirectInputDevice8A = IDirectInputDevice8T<DIAnsi>;
using IDirectInputDevice8W = IDirectInputDevice8T<DIWide>;

template <class T>
class IDirectInput8T : public Pellum::IUnknown {
public:
    // T carries over to the device, so a wide interface gives wide devices and the caller needs no
    // cast.
    virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8T<T>** out, Pellum::IUnknown* outer) = 0;
    virtual HRESULT EnumDevices(DWORD devType, typename T::EnumDevicesCallback callback, void* ref, DWORD flags) = 0;
    virtual HRESULT GetDeviceStatus(const GUID& instance) = 0;
    virtual HRESULT RunControlPanel(HWND owner, DWORD flags) = 0;
    // Takes no GUID, unlike the Initialize of a device, which is told which device it stands for.
    virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
    virtual HRESULT FindDevice(const GUID& guidClass, const typename T::Char* name, GUID* out) = 0;
    virtual HRESULT EnumDevicesBySemantics(const typename T::Char* user, typename T::ActionFormat* format,
                                           typename T::EnumBySemanticsCallback callback, void* ref, DWORD flags) = 0;
    // The callback comes first and its ref last, with the parameters and flags between them. The
    // callback type is the same in both character forms.
    virtual HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, typename T::ConfigureParams* parameters,
                                     DWORD flags, void* ref) = 0;
};
using IDirectInput8A = IDirectInput8T<DIAnsi>;
using IDirectInput8W = IDirectInput8T<DIWide>;

} // namespace Tevra

// An IDirectInput8A or IDirectInput8W object with one reference for the two
// interface ids; any other id gives null and E_NOTIMPL. The instance and
// version are not looked at.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, const GUID& iid, void** out, Pellum::IUnknown* outer);
