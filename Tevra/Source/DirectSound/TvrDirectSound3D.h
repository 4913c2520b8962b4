#pragma once

// The 3-D buffer, the listener and position notifications a buffer hands out.

#include "Tevra/Source/DirectSound/TvrDirectSound.h"

#include "Pellum/Win32Time.h"

#include <vector>

namespace Tevra {

class TvrDirectSound3DBuffer {
public:
    TvrDirectSound3DBuffer(TvrDirectSound* owner, uint32_t channel) : owner(owner), channel(channel) {}
    virtual ~TvrDirectSound3DBuffer() = default;
    CSoundMixer* Mixer() const { return owner ? owner->GetMixer() : nullptr; }

    TvrDirectSound* owner;
    uint32_t channel;
};

// Every listener object of a device is the one listener of its mixer.
class TvrDirectSound3DListener {
public:
    explicit TvrDirectSound3DListener(TvrDirectSound* owner) : owner(owner) {}
    virtual ~TvrDirectSound3DListener() = default;
    CSoundMixer* Mixer() const { return owner ? owner->GetMixer() : nullptr; }

    TvrDirectSound* owner;
};

class TvrDirectSoundNotify {
public:
    TvrDirectSoundNotify(ImpDirectSoundNotify* adapter, TvrDirectSoundBuffer* buffer);
    virtual ~TvrDirectSoundNotify();

    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions);
    void SignalZeroOffsets();
    // 0, or the multimedia-timer result that stopped the arming.
    UINT Arm();
    // Ends pending timers; with stops, signals the stop positions too.
    void Stop(bool signalStops = true);
    void Lap();

    ImpDirectSoundNotify* adapter;
    std::vector<DSBPOSITIONNOTIFY> positions;
    std::vector<uint32_t> timers;
    std::vector<uint32_t> fired;
    TvrDirectSoundBuffer* buffer;

private:
    static void TimerFired(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    void Signal(size_t index);
    void ReleasePositions(bool signalStops);
};

class ImpDirectSound3DBuffer : public IDirectSound3DBuffer {
public:
    explicit ImpDirectSound3DBuffer(TvrDirectSound3DBuffer* buffer) : implementation(buffer) {}
    ~ImpDirectSound3DBuffer() override { delete implementation; }
    HRESULT QueryInterface(REFIID, void** out) override;
    HRESULT GetAllParameters(DS3DBUFFER*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetConeAngles(DWORD*, DWORD*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetConeOrientation(D3DVECTOR*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetConeOutsideVolume(LONG*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetMaxDistance(float*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetMinDistance(float*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetMode(DWORD*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetPosition(D3DVECTOR*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetVelocity(D3DVECTOR*) override { return DSERR_E_NOTIMPL; }
    HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) override;
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(float distance, DWORD apply) override;
    HRESULT SetMinDistance(float distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;

private:
    TvrDirectSound3DBuffer* implementation;
};

class ImpDirectSound3DListener : public IDirectSound3DListener {
public:
    explicit ImpDirectSound3DListener(TvrDirectSound3DListener* listener) : implementation(listener) {}
    ~ImpDirectSound3DListener() override { delete implementation; }
    HRESULT QueryInterface(REFIID, void**) override { return DSERR_E_NOTIMPL; }
    HRESULT GetAllParameters(DS3DLISTENER*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetDistanceFactor(float*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetDopplerFactor(float*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetOrientation(D3DVECTOR*, D3DVECTOR*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetPosition(D3DVECTOR* out) override;
    HRESULT GetRolloffFactor(float*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetVelocity(D3DVECTOR*) override { return DSERR_E_NOTIMPL; }
    HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) override;
    HRESULT SetDistanceFactor(float, DWORD) override { return DS_OK; }
    HRESULT SetDopplerFactor(float, DWORD) override { return DS_OK; }
    HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                           DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetRolloffFactor(float factor, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    TvrDirectSound3DListener* implementation;
};

class ImpDirectSoundNotify : public IDirectSoundNotify {
public:
    ImpDirectSoundNotify() = default;
    ~ImpDirectSoundNotify() override { delete implementation; }
    HRESULT QueryInterface(REFIID, void**) override { return DSERR_E_NOTIMPL; }
    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override
    {
        return implementation->SetNotificationPositions(count, positions);
    }

    TvrDirectSoundNotify* implementation = nullptr;
};

} // namespace Tevra
