/*
 * Builds the objects the game receives and joins them to the implementation classes behind them.
 * DirectInput8Create makes an implementation and an adapter of the requested character width; that
 * adapter's CreateDevice asks the implementation for a device and wraps it through MakeAdapter.
 * Each object handed out carries one reference for the caller, and the adapter owns what it wraps
 * from construction on.
 */
#include "Tevra/Source/DirectInput/ImpDirectInput8.h"

#include "Tevra/Source/DirectInput/TvrVirtualDevices.h"

#include <new>

namespace Tevra {

template <class T>
HRESULT ImpDirectInputDevice8<T>::QueryInterface(REFIID, void** out)
{
    if (!out)
        return E_INVALIDARG;
    this->AddRef();
    *out = this;
    return DI_OK;
}

template <class T>
HRESULT ImpDirectInput8<T>::QueryInterface(REFIID, void** out)
{
    // Cleared although the call refuses, so a caller that ignores the result finds null and not a
    // stale pointer.
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

// Takes over the device whatever happens: the adapter deletes it later, or a failed allocation
// deletes it here. Null passes through, so callers need not test the factory's result first.
template <class T>
static IDirectInputDevice8T<T>* MakeAdapter(TvrDirectInputDevice* device)
{
    if (!device)
        return nullptr;
    auto* adapter = new (std::nothrow) ImpDirectInputDevice8<T>(device);
    if (!adapter) {
        delete device;
        return nullptr;
    }
    adapter->AddRef();
    return adapter;
}

IDirectInputDevice8A* MakeDeviceAdapterA(TvrDirectInputDevice* device)
{
    return MakeAdapter<DIAnsi>(device);
}

IDirectInputDevice8W* MakeDeviceAdapterW(TvrDirectInputDevice* device)
{
    return MakeAdapter<DIWide>(device);
}

template <class T>
HRESULT ImpDirectInput8<T>::CreateDevice(const GUID& guid, IDirectInputDevice8T<T>** out, Pellum::IUnknown*)
{
    if (!out)
        return E_INVALIDARG;
    *out = MakeAdapter<T>(fInput->CreateDevice(guid));
    return *out ? DI_OK : DIERR_DEVICENOTREG;
}

template <class T>
HRESULT ImpDirectInput8<T>::EnumDevicesBySemantics(const typename T::Char* user, typename T::ActionFormat* format,
                                                   typename T::EnumBySemanticsCallback callback, void* ref,
                                                   DWORD flags)
{
    // The branch not taken is discarded for a concrete T, so the wide class need not compile a
    // call that takes the ANSI types.
    if constexpr (T::kWide)
        return E_NOTIMPL;
    else
        return EnumDevicesBySemanticsA(fInput, user, format, callback, ref, flags);
}

template <class T>
HRESULT ImpDirectInput8<T>::ConfigureDevices(LPDICONFIGUREDEVICESCALLBACK callback,
                                             typename T::ConfigureParams* parameters, DWORD flags, void* ref)
{
    if constexpr (T::kWide)
        return E_NOTIMPL;
    else
        return fInput->ConfigureDevices(callback, parameters, flags, ref);
}

// The templates' longer members are defined in this source file, so both widths are instantiated
// here for other sources to link against.
template class ImpDirectInputDevice8<DIAnsi>;
template class ImpDirectInputDevice8<DIWide>;
template class ImpDirectInput8<DIAnsi>;
template class ImpDirectInput8<DIWide>;

} // namespace Tevra

HRESULT DirectInput8Create(HINSTANCE, DWORD, const GUID& iid, void** out, Pellum::IUnknown*)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    const bool ansi = SameGUID(iid, IID_IDirectInput8A);
    if (!ansi && !SameGUID(iid, IID_IDirectInput8W))
        return E_NOTIMPL;
    auto* input = new (std::nothrow) Tevra::TvrDirectInput8;
    if (!input)
        return E_OUTOFMEMORY;
    if (ansi) {
        auto* object = new (std::nothrow) Tevra::ImpDirectInput8A(input);
        if (!object) {
            // No adapter exists yet to own the implementation, so it has to be deleted by hand.
            delete input;
            return E_OUTOFMEMORY;
        }
        object->AddRef();
        *out = static_cast<Tevra::IDirectInput8A*>(object);
    } else {
        auto* object = new (std::nothrow) Tevra::ImpDirectInput8W(input);
        if (!object) {
            delete input;
            return E_OUTOFMEMORY;
        }
        object->AddRef();
        *out = static_cast<Tevra::IDirectInput8W*>(object);
    }
    return DI_OK;
}
