/*
 * Implements force feedback effects in two layers and maps the standard effect GUIDs to HID effect
 * types. The plain effect answers every call without doing anything, while the HID one forwards to
 * the host's force feedback functions once Create has given it an effect. MakeEffectAdapter wraps
 * either in the COM object handed to the application and takes over its ownership.
 */
#include "Tevra/Source/DirectInput/TvrDirectInputEffect.h"

#include <new>

namespace {

// The standard effect GUIDs differ only in their first DWORD. Being constexpr, it lets the
// constants below be initialised at compile time, so other static initialisers can use them.
constexpr GUID EffectGUID(DWORD first)
{
    return GUID{first, 0x8E33, 0x11D0, {0x9A, 0xD0, 0x00, 0xA0, 0xC9, 0xA0, 0x6E, 0x35}};
}

} // namespace

const GUID GUID_ConstantForce = EffectGUID(0x13541C20);
const GUID GUID_RampForce = EffectGUID(0x13541C21);
const GUID GUID_Square = EffectGUID(0x13541C22);
const GUID GUID_Sine = EffectGUID(0x13541C23);
const GUID GUID_Triangle = EffectGUID(0x13541C24);
const GUID GUID_SawtoothUp = EffectGUID(0x13541C25);
const GUID GUID_SawtoothDown = EffectGUID(0x13541C26);
const GUID GUID_Spring = EffectGUID(0x13541C27);
const GUID GUID_Damper = EffectGUID(0x13541C28);
const GUID GUID_Inertia = EffectGUID(0x13541C29);
const GUID GUID_Friction = EffectGUID(0x13541C2A);
const GUID GUID_CustomForce = EffectGUID(0x13541C2B);

namespace Tevra {

namespace hid = host::hid;

// DI_NOEFFECT is a success code, so callers that test with SUCCEEDED carry on as if the effect had
// worked.
HRESULT TvrDirectInputEffect::Initialize(HINSTANCE, DWORD, const GUID&) { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::GetEffectGuid(GUID*) { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::GetParameters(DIEFFECT*, DWORD) { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::SetParameters(const DIEFFECT*, DWORD) { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::Start(DWORD, DWORD) { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::Stop() { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::GetEffectStatus(DWORD*) { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::Download() { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::Unload() { return DI_NOEFFECT; }
HRESULT TvrDirectInputEffect::Escape(DIEFFESCAPE*) { return DI_NOEFFECT; }

TvrDirectInputEffectHID::~TvrDirectInputEffectHID()
{
    // An effect whose creation failed has nothing to release. The device handle is needed here, so
    // the device must stay open until its effects are gone.
    if (fCreated)
        hid::FFDeviceReleaseEffect(fDevice, fEffect);
}

// Must succeed before the forwarding methods below are used, as they all pass fEffect on. Call it
// once per object, because the destructor releases a single effect. The host's result is returned
// unchanged.
HRESULT TvrDirectInputEffectHID::Create(const hid::FFEffectType* type, const DIEFFECT* parameters)
{
    const hid::FFRESULT result = hid::FFDeviceCreateEffect(fDevice, type, parameters, &fEffect);
    fCreated = result == hid::FF_OK ? 1 : 0;
    return result;
}

// Unlike the plain effect, these calls report failure, so a caller can tell that they are not
// supported.
HRESULT TvrDirectInputEffectHID::Initialize(HINSTANCE, DWORD, const GUID&) { return E_NOTIMPL; }
HRESULT TvrDirectInputEffectHID::GetEffectGuid(GUID*) { return E_NOTIMPL; }
HRESULT TvrDirectInputEffectHID::GetParameters(DIEFFECT*, DWORD) { return E_NOTIMPL; }
HRESULT TvrDirectInputEffectHID::Unload() { return E_NOTIMPL; }
HRESULT TvrDirectInputEffectHID::Escape(DIEFFESCAPE*) { return E_NOTIMPL; }

HRESULT TvrDirectInputEffectHID::SetParameters(const DIEFFECT* effect, DWORD flags)
{
    return hid::FFEffectSetParameters(fEffect, effect, flags);
}

HRESULT TvrDirectInputEffectHID::Start(DWORD iterations, DWORD flags)
{
    return hid::FFEffectStart(fEffect, iterations, flags);
}

HRESULT TvrDirectInputEffectHID::Stop()
{
    return hid::FFEffectStop(fEffect);
}

HRESULT TvrDirectInputEffectHID::GetEffectStatus(DWORD* flags)
{
    return hid::FFEffectGetEffectStatus(fEffect, flags);
}

HRESULT TvrDirectInputEffectHID::Download()
{
    return hid::FFEffectDownload(fEffect);
}

HRESULT ImpDirectInputEffect::QueryInterface(REFIID, void** out)
{
    if (!out)
        return E_INVALIDARG;
    // The caller receives a reference of its own and has to release it; a null out is refused
    // before the count changes.
    AddRef();
    *out = this;
    return DI_OK;
}

// Takes ownership of the effect in every case: when the adapter cannot be allocated the effect is
// deleted here, so the caller must not touch it after a null result. A null effect gives a null
// adapter.
IDirectInputEffect* MakeEffectAdapter(TvrDirectInputEffect* effect)
{
    if (!effect)
        return nullptr;
    auto* adapter = new (std::nothrow) ImpDirectInputEffect(effect);
    if (!adapter) {
        delete effect;
        return nullptr;
    }
    adapter->AddRef();
    return adapter;
}

bool EffectTypeOfGUID(const GUID& effect, hid::FFEffectType* out)
{
    // The order must match the HID type numbers, which count up from kFFConstantForce: GUID_Sine
    // at index 3 gives kFFConstantForce + 3. A new entry also needs the loop limit of 12 raised.
    const GUID* const kTypes[] = {&GUID_ConstantForce, &GUID_RampForce,    &GUID_Square,       &GUID_Sine,
                                  &GUID_Triangle,      &GUID_SawtoothUp,   &GUID_SawtoothDown, &GUID_Spring,
                                  &GUID_Damper,        &GUID_Inertia,      &GUID_Friction,     &GUID_CustomForce};
    for (int i = 0; i < 12; ++i) {
        if (SameGUID(effect, *kTypes[i])) {
            // A null out only asks whether the effect is known. For an unknown GUID the output is
            // left unwritten.
            if (out)
                *out = hid::FFEffectTypeOf(uint8_t(hid::kFFConstantForce + i));
            return true;
        }
    }
    return false;
}

} // namespace Tevra
