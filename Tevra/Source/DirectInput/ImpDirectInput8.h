/*
 * Presents the implementation through templated interface classes, one instantiation for ANSI and
 * one for wide characters. Calls whose types do not depend on the width go straight through; the
 * others pick the A or W method at compile time from T::kWide. Several methods answer E_NOTIMPL
 * without touching the implementation. An input adapter creates device adapters but keeps no list
 * of them, and the lifetime of each is governed by its own references.
 */
#pragma once

// The interface objects the game holds: each adapter owns one implementation
// object and forwards the interface's methods to it.

#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInput8.h"
#include "Tevra/Source/DirectInput/TvrDirectInputDevice.h"

namespace Tevra {

// T supplies the character-dependent types and kWide, so one body serves both widths. The class
// has no state beyond the device pointer: acquisition, data format and buffering are all left to
// the device it forwards to.
template <class T>
class ImpDirectInputDevice8 : public IDirectInputDevice8T<T> {
public:
    // Owns the device.
    explicit ImpDirectInputDevice8(TvrDirectInputDevice* device) : fDevice(device) {}
    // A pointer obtained from GetDevice is valid only until this runs.
    ~ImpDirectInputDevice8() override { delete fDevice; }
    // A copy would hold the same fDevice and delete it a second time.
    ImpDirectInputDevice8(const ImpDirectInputDevice8&) = delete;
    ImpDirectInputDevice8& operator=(const ImpDirectInputDevice8&) = delete;

    // Any identifier: this adapter, one more reference.
    HRESULT QueryInterface(REFIID iid, void** out) override;

    HRESULT GetCapabilities(DIDEVCAPS* caps) override { return fDevice->GetCapabilities(caps); }
    HRESULT EnumObjects(typename T::EnumObjectsCallback callback, void* ref, DWORD flags) override
    {
        // The callback type of T fits only one of the two methods. The if constexpr drops the
        // other call before it is type-checked, which an ordinary if would not do.
        if constexpr (T::kWide)
            return fDevice->EnumObjectsW(callback, ref, flags);
        else
            return fDevice->EnumObjectsA(callback, ref, flags);
    }
    HRESULT GetProperty(const GUID* property, DIPROPHEADER* header) override
    {
        return fDevice->GetProperty(property, header);
    }
    HRESULT SetProperty(const GUID* property, const DIPROPHEADER* header) override
    {
        return fDevice->SetProperty(property, header);
    }
    HRESULT Acquire() override { return fDevice->Acquire(); }
    HRESULT Unacquire() override { return fDevice->Unacquire(); }
    HRESULT GetDeviceState(DWORD size, void* data) override { return fDevice->GetDeviceState(size, data); }
    HRESULT GetDeviceData(DWORD recordSize, DIDEVICEOBJECTDATA* records, DWORD* inOut, DWORD flags) override
    {
        return fDevice->GetDeviceData(recordSize, records, inOut, flags);
    }
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override { return fDevice->SetDataFormat(format); }
    HRESULT SetEventNotification(HANDLE event) override { return fDevice->SetEventNotification(event); }
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        return fDevice->SetCooperativeLevel(window, flags);
    }
    // The structure behind out differs in layout between the widths, so the choice of method must
    // follow T and not a run-time flag.
    HRESULT GetObjectInfo(typename T::ObjectInstance* out, DWORD object, DWORD how) override
    {
        if constexpr (T::kWide)
            return fDevice->GetObjectInfoW(out, object, how);
        else
            return fDevice->GetObjectInfoA(out, object, how);
    }
    HRESULT GetDeviceInfo(typename T::DeviceInstance* out) override
    {
        if constexpr (T::kWide)
            return fDevice->GetDeviceInfoW(out);
        else
            return fDevice->GetDeviceInfoA(out);
    }
    // Refused here without asking the device, and the arguments are not read.
    HRESULT RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT Initialize(HINSTANCE, DWORD, const GUID&) override { return E_NOTIMPL; }
    // The outer unknown is dropped and never reaches the device, so a caller that passes one gets
    // no aggregation and no error for it.
    HRESULT CreateEffect(const GUID& effect, const DIEFFECT* parameters, IDirectInputEffect** out,
                         Pellum::IUnknown*) override
    {
        return fDevice->CreateEffect(effect, parameters, out);
    }
    HRESULT EnumEffects(typename T::EnumEffectsCallback, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetEffectInfo(typename T::EffectInfo* out, const GUID& effect) override
    {
        if constexpr (T::kWide)
            return fDevice->GetEffectInfoW(out, effect);
        else
            return fDevice->GetEffectInfoA(out, effect);
    }
    // The state is not written, so the caller's variable keeps whatever it held before the call.
    HRESULT GetForceFeedbackState(DWORD*) override { return E_NOTIMPL; }
    HRESULT SendForceFeedbackCommand(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumCreatedEffectObjects(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT Escape(DIEFFESCAPE*) override { return E_NOTIMPL; }
    HRESULT Poll() override { return fDevice->Poll(); }
    HRESULT SendDeviceData(DWORD, const DIDEVICEOBJECTDATA*, DWORD*, DWORD) override { return E_NOTIMPL; }
    HRESULT EnumEffectsInFile(const char*, LPDIENUMEFFECTSINFILECALLBACK, void*, DWORD) override { return E_NOTIMPL; }
    HRESULT WriteEffectToFile(const char*, DWORD, DIFILEEFFECT*, DWORD) override { return E_NOTIMPL; }
    HRESULT BuildActionMap(typename T::ActionFormat* format, const typename T::Char* user, DWORD flags) override
    {
        if constexpr (T::kWide)
            return fDevice->BuildActionMapW(format, user, flags);
        else
            return fDevice->BuildActionMapA(format, user, flags);
    }
    // The format is passed on writable and the result comes back unchanged, as in BuildActionMap;
    // the adapter remembers nothing about the mapping.
    HRESULT SetActionMap(typename T::ActionFormat* format, const typename T::Char* user, DWORD flags) override
    {
        if constexpr (T::kWide)
            return fDevice->SetActionMapW(format, user, flags);
        else
            return fDevice->SetActionMapA(format, user, flags);
    }
    HRESULT GetImageInfo(typename T::ImageInfo*) override { return E_NOTIMPL; }

    // Lends the implementation: no reference is added and ownership stays here. The joystick tests
    // use it to reach the concrete device class.
    TvrDirectInputDevice* GetDevice() const { return fDevice; }

private:
    // The forwarding methods dereference this without a test, so the constructor needs a real
    // device. MakeAdapter meets that by returning early on null.
    TvrDirectInputDevice* fDevice;
};
using ImpDirectInputDevice8A = ImpDirectInputDevice8<DIAnsi>;
using ImpDirectInputDevice8W = ImpDirectInputDevice8<DIWide>;

// The counterpart for the input object itself, with the same ownership rule. Its longer members
// are defined in the source file, which instantiates them for both widths.
template <class T>
class ImpDirectInput8 : public IDirectInput8T<T> {
public:
    // Owns the implementation.
    explicit ImpDirectInput8(TvrDirectInput8* input) : fInput(input) {}
    // This also runs the implementation's shutdown, which saves calibrations and frees the device
    // records. Device adapters hold no reference to this object and so do not delay it.
    ~ImpDirectInput8() override { delete fInput; }
    ImpDirectInput8(const ImpDirectInput8&) = delete;
    ImpDirectInput8& operator=(const ImpDirectInput8&) = delete;

    // Refuses every identifier, unlike the device adapter, which accepts them all.
    HRESULT QueryInterface(REFIID, void** out) override;

    // The out pointer is written with null when no device results; the outer unknown is ignored.
    HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8T<T>** out, Pellum::IUnknown* outer) override;
    HRESULT EnumDevices(DWORD devType, typename T::EnumDevicesCallback callback, void* ref, DWORD flags) override
    {
        // The callback's type depends on T but the implementation takes one untyped pointer.
        // T::kWide travels with it so that the pointer is cast back to its true signature before
        // it is called; a mismatch there would be undefined behaviour.
        return fInput->EnumDevices(devType, reinterpret_cast<void*>(callback), ref, flags, T::kWide);
    }
    HRESULT GetDeviceStatus(const GUID& instance) override { return fInput->GetDeviceStatus(instance); }
    HRESULT RunControlPanel(HWND, DWORD) override { return E_NOTIMPL; }
    HRESULT Initialize(HINSTANCE, DWORD) override { return E_NOTIMPL; }
    HRESULT FindDevice(const GUID&, const typename T::Char*, GUID*) override { return E_NOTIMPL; }
    HRESULT EnumDevicesBySemantics(const typename T::Char* user, typename T::ActionFormat* format,
                                   typename T::EnumBySemanticsCallback callback, void* ref, DWORD flags) override;
    HRESULT ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback, typename T::ConfigureParams* parameters,
                             DWORD flags, void* ref) override;

private:
    TvrDirectInput8* fInput;
};
using ImpDirectInput8A = ImpDirectInput8<DIAnsi>;
using ImpDirectInput8W = ImpDirectInput8<DIWide>;

// A device adapter of either width on an implementation already made
// (semantic enumeration, virtual devices opening their sources): one
// reference, or null when memory runs out (the device is then destroyed).
IDirectInputDevice8A* MakeDeviceAdapterA(TvrDirectInputDevice* device);
IDirectInputDevice8W* MakeDeviceAdapterW(TvrDirectInputDevice* device);

} // namespace Tevra
