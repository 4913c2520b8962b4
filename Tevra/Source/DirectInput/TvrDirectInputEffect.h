#pragma once

// Force-feedback effects: the do-nothing effect, the effect played by the
// force-feedback layer on a physical device, and the interface adapter the
// game holds.

#include "Tevra/Source/DirectInput/IDirectInput8.h"
#include "host/hid/ForceFeedback.h"

// The effect description and escape record share the force-feedback
// layer's layouts.
struct DIEFFECT : host::hid::FFEFFECT {};
struct DIEFFESCAPE : host::hid::FFEFFESCAPE {};
using DIPERIODIC = host::hid::FFPERIODIC;
using DICONSTANTFORCE = host::hid::FFCONSTANTFORCE;
using DIENVELOPE = host::hid::FFENVELOPE;

struct DIEFFECTINFOA {
    DWORD dwSize;
    GUID guid;
    DWORD dwEffType;
    DWORD dwStaticParams;
    DWORD dwDynamicParams;
    char tszName[260];
};
struct DIEFFECTINFOW {
    DWORD dwSize;
    GUID guid;
    DWORD dwEffType;
    DWORD dwStaticParams;
    DWORD dwDynamicParams;
    char16_t tszName[260];
};

constexpr DWORD DIEFF_OBJECTIDS = 0x01;
constexpr DWORD DIEFF_OBJECTOFFSETS = 0x02;
constexpr DWORD DIEFF_CARTESIAN = 0x10;
constexpr DWORD DIEP_DURATION = 0x01;
constexpr DWORD DIEP_SAMPLEPERIOD = 0x02;
constexpr DWORD DIEP_TYPESPECIFICPARAMS = 0x100;
constexpr DWORD DIEP_START = 0x20000000;
constexpr DWORD DI_FFNOMINALMAX = 10000;
constexpr DWORD INFINITE_DURATION = 0xFFFFFFFFu;

// The twelve effect types, in the order of the force-feedback layer's.
extern const GUID GUID_ConstantForce;
extern const GUID GUID_RampForce;
extern const GUID GUID_Square;
extern const GUID GUID_Sine;
extern const GUID GUID_Triangle;
extern const GUID GUID_SawtoothUp;
extern const GUID GUID_SawtoothDown;
extern const GUID GUID_Spring;
extern const GUID GUID_Damper;
extern const GUID GUID_Inertia;
extern const GUID GUID_Friction;
extern const GUID GUID_CustomForce;

namespace Tevra {

// An effect that does nothing: every operation answers 1.
class TvrDirectInputEffect {
public:
    TvrDirectInputEffect() = default;
    virtual ~TvrDirectInputEffect() = default;
    TvrDirectInputEffect(const TvrDirectInputEffect&) = delete;
    TvrDirectInputEffect& operator=(const TvrDirectInputEffect&) = delete;

    virtual HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& effect);
    virtual HRESULT GetEffectGuid(GUID* out);
    virtual HRESULT GetParameters(DIEFFECT* effect, DWORD flags);
    virtual HRESULT SetParameters(const DIEFFECT* effect, DWORD flags);
    virtual HRESULT Start(DWORD iterations, DWORD flags);
    virtual HRESULT Stop();
    virtual HRESULT GetEffectStatus(DWORD* flags);
    virtual HRESULT Download();
    virtual HRESULT Unload();
    virtual HRESULT Escape(DIEFFESCAPE* escape);
};

// An effect of the force-feedback layer; released with the object.
class TvrDirectInputEffectHID : public TvrDirectInputEffect {
public:
    explicit TvrDirectInputEffectHID(host::hid::FFDeviceObjectReference device) : fDevice(device) {}
    ~TvrDirectInputEffectHID() override;

    // The framework's answer to making the effect of the type (null: none).
    HRESULT Create(const host::hid::FFEffectType* type, const DIEFFECT* parameters);

    HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& effect) override;
    HRESULT GetEffectGuid(GUID* out) override;
    HRESULT GetParameters(DIEFFECT* effect, DWORD flags) override;
    HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override;
    HRESULT Start(DWORD iterations, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT GetEffectStatus(DWORD* flags) override;
    HRESULT Download() override;
    HRESULT Unload() override;
    HRESULT Escape(DIEFFESCAPE* escape) override;

private:
    host::hid::FFEffectObjectReference fEffect = nullptr;
    host::hid::FFDeviceObjectReference fDevice;
    DWORD fCreated = 0;
};

// The game's effect interface; owns one effect.
class ImpDirectInputEffect : public IDirectInputEffect {
public:
    explicit ImpDirectInputEffect(TvrDirectInputEffect* effect) : fEffect(effect) {}
    ~ImpDirectInputEffect() override { delete fEffect; }
    ImpDirectInputEffect(const ImpDirectInputEffect&) = delete;
    ImpDirectInputEffect& operator=(const ImpDirectInputEffect&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT Initialize(HINSTANCE instance, DWORD version, const GUID& effect) override
    {
        return fEffect->Initialize(instance, version, effect);
    }
    HRESULT GetEffectGuid(GUID* out) override { return fEffect->GetEffectGuid(out); }
    HRESULT GetParameters(DIEFFECT* effect, DWORD flags) override { return fEffect->GetParameters(effect, flags); }
    HRESULT SetParameters(const DIEFFECT* effect, DWORD flags) override
    {
        return fEffect->SetParameters(effect, flags);
    }
    HRESULT Start(DWORD iterations, DWORD flags) override { return fEffect->Start(iterations, flags); }
    HRESULT Stop() override { return fEffect->Stop(); }
    HRESULT GetEffectStatus(DWORD* flags) override { return fEffect->GetEffectStatus(flags); }
    HRESULT Download() override { return fEffect->Download(); }
    HRESULT Unload() override { return fEffect->Unload(); }
    HRESULT Escape(DIEFFESCAPE* escape) override { return fEffect->Escape(escape); }

    TvrDirectInputEffect* GetEffect() const { return fEffect; }

private:
    TvrDirectInputEffect* fEffect;
};

// An adapter with one reference on the effect, or null (the effect is then
// destroyed) when memory runs out.
IDirectInputEffect* MakeEffectAdapter(TvrDirectInputEffect* effect);
// The force-feedback type of an effect GUID; false for any other GUID.
bool EffectTypeOfGUID(const GUID& effect, host::hid::FFEffectType* out);

} // namespace Tevra
