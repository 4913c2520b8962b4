#pragma once

// The DirectSound device and its sound buffers over the voice engine: a
// buffer's slot index is its mixer channel, and Play hands the written span of
// the buffer's own memory to that channel in segments.

#include "Tevra/Source/DirectSound/CSoundMixer.h"
#include "Tevra/Source/DirectSound/IDirectSound.h"
#include "Tevra/Source/DirectSound/IDirectSound3D.h"
#include "platform/foundation/system/CSharedMem.h"
#include "platform/foundation/threads/CTimerTask.h"

#include <atomic>
#include <cstdint>

namespace Tevra {

constexpr uint32_t kDirectSoundSlots = 2000;

class ImpDirectSoundBuffer;
class ImpDirectSoundNotify;
class TvrDirectSoundBuffer;
class TvrDirectSoundNotify;

class TvrDirectSound : public CTimerTask {
public:
    TvrDirectSound();
    ~TvrDirectSound() override;
    void Fire() override {}

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out);
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out);
    HRESULT GetCaps(DSCAPS* caps) const;

    CSoundMixer* GetMixer() const { return mixer; }
    uint32_t FreeSlots() const;
    // Rebuilds the mixer at the primary format's rate; false when it cannot be set up.
    bool ApplyPrimaryRate();
    // Called by a buffer going away.
    void ClearSlot(uint32_t channel, const ImpDirectSoundBuffer* adapter);
    ImpDirectSoundBuffer* GetSlot(uint32_t channel) const { return channel < kDirectSoundSlots ? slots[channel] : nullptr; }

    CSoundMixer* mixer = nullptr;
    WAVEFORMATEX primaryFormat{};
    ImpDirectSoundBuffer* slots[kDirectSoundSlots] = {};
    ImpDirectSoundBuffer* primary = nullptr; // the device's own, one reference held

private:
    bool SetUpMixer();
    HRESULT NewBuffer(const DSBUFFERDESC* description, const TvrDirectSoundBuffer* source, ImpDirectSoundBuffer** out);
};

// The segment record a buffer queues on its channel: its id for the mixer.
struct TvrSoundSegment {
    CSoundMixer* mixer = nullptr;
    SoundMixerNode node{};
    uint32_t start = 0;
    uint32_t length = 0;
};

class TvrDirectSoundBuffer : public CTimerTask {
public:
    TvrDirectSoundBuffer(TvrDirectSound* owner, ImpDirectSoundBuffer* adapter, uint32_t channel,
                         const DSBUFFERDESC* description, const TvrDirectSoundBuffer* source);
    ~TvrDirectSoundBuffer() override;
    // The notification lap check, every 0.1 s while playing with a notification object.
    void Fire() override;

    HRESULT GetCaps(DSBCAPS* caps) const;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) const;
    HRESULT GetVolume(LONG* volume) const;
    HRESULT GetStatus(DWORD* status) const;
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags);
    HRESULT Play(DWORD flags);
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT SetFormat(const WAVEFORMATEX* format);
    HRESULT SetVolume(LONG volume);
    HRESULT SetFrequency(DWORD frequency);
    HRESULT Stop();
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2);
    HRESULT QueryInterface(REFIID iid, void** out);

    // The play position now (under the channel lock).
    uint32_t PlayPosition();
    // Attaches a notification object, releasing the one attached before.
    void AttachNotify(TvrDirectSoundNotify* notify, ImpDirectSoundNotify* adapter);
    void DetachNotify(const TvrDirectSoundNotify* notify);
    CSoundMixer* Mixer() const { return owner ? owner->GetMixer() : nullptr; }

    TvrDirectSound* owner;
    ImpDirectSoundBuffer* adapter;
    TvrDirectSoundNotify* notify = nullptr;
    ImpDirectSoundNotify* notifyAdapter = nullptr;
    uint32_t channel;
    uint32_t frequency = 0;
    DSBUFFERDESC description{};
    uint8_t duplicate = 0;
    uint8_t primary = 0;
    // Changed by the segment handler on the sound thread.
    std::atomic<uint8_t> playing{0};
    std::atomic<uint8_t> looping{0};
    uint8_t committed = 0;
    std::atomic<uint8_t> lap{0};
    CSharedMem memory;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    TvrSoundSegment segment;
    WAVEFORMATEX format{};
    uint32_t position = 0;
    uint32_t writeMark = 0;

private:
    static void SegmentDone(uint32_t channel, uintptr_t id, void* user);
    void QueueSegment();
};

// Volume in hundredths of a decibel to the channel's linear volume and back.
float DirectSoundVolumeToLinear(LONG volume);
LONG DirectSoundLinearToVolume(float linear);

class ImpDirectSound : public IDirectSound {
public:
    ImpDirectSound();
    ~ImpDirectSound() override;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out, Pellum::IUnknown* outer) override;
    HRESULT GetCaps(DSCAPS* caps) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out) override;
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
    HRESULT Compact() override { return DS_OK; }
    HRESULT GetSpeakerConfig(DWORD* config) override;
    HRESULT SetSpeakerConfig(DWORD) override { return DSERR_E_NOTIMPL; }
    HRESULT Initialize(const GUID*) override { return DS_OK; }

    TvrDirectSound* GetImplementation() const { return implementation; }

private:
    TvrDirectSound* implementation;
};

// The buffer methods both buffer interfaces forward to the implementation.
template <typename Interface>
class ImpBufferMethods : public Interface {
public:
    explicit ImpBufferMethods(TvrDirectSoundBuffer* buffer) : implementation(buffer) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return implementation->QueryInterface(iid, out); }
    HRESULT GetCaps(DSBCAPS* caps) override { return implementation->GetCaps(caps); }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        return implementation->GetCurrentPosition(play, write);
    }
    // Both interfaces copy the format.
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        return implementation->GetFormat(format, size, written);
    }
    HRESULT GetVolume(LONG* volume) override { return implementation->GetVolume(volume); }
    HRESULT GetPan(LONG*) override { return DS_OK; }
    HRESULT GetFrequency(DWORD*) override { return DS_OK; }
    HRESULT GetStatus(DWORD* status) override { return implementation->GetStatus(status); }
    HRESULT Initialize(void*, const DSBUFFERDESC*) override { return DS_OK; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags) override
    {
        return implementation->Lock(offset, bytes, p1, n1, p2, n2, flags);
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override { return implementation->Play(flags); }
    HRESULT SetCurrentPosition(DWORD position) override { return implementation->SetCurrentPosition(position); }
    HRESULT SetFormat(const WAVEFORMATEX* format) override { return implementation->SetFormat(format); }
    HRESULT SetVolume(LONG volume) override { return implementation->SetVolume(volume); }
    HRESULT SetPan(LONG) override { return DS_OK; }
    HRESULT SetFrequency(DWORD frequency) override { return implementation->SetFrequency(frequency); }
    HRESULT Stop() override { return implementation->Stop(); }
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override { return implementation->Unlock(p1, n1, p2, n2); }
    HRESULT Restore() override { return DS_OK; }

    TvrDirectSoundBuffer* implementation;
};

class ImpDirectSoundBuffer : public ImpBufferMethods<IDirectSoundBuffer> {
public:
    explicit ImpDirectSoundBuffer(TvrDirectSoundBuffer* buffer = nullptr) : ImpBufferMethods(buffer) {}
    ~ImpDirectSoundBuffer() override;
};

// The version-8 interface over the buffer of the adapter it came from.
class ImpDirectSoundBuffer8 : public ImpBufferMethods<IDirectSoundBuffer8> {
public:
    explicit ImpDirectSoundBuffer8(ImpDirectSoundBuffer* from);
    ~ImpDirectSoundBuffer8() override;
    HRESULT SetFX(DWORD, void*, DWORD*) override { return DSERR_E_NOTIMPL; }
    HRESULT AcquireResources(DWORD, DWORD, DWORD*) override { return DSERR_E_NOTIMPL; }
    HRESULT GetObjectInPath(REFGUID, DWORD, REFGUID, void**) override { return DSERR_E_NOTIMPL; }

    TvrDirectSoundBuffer* GetImplementation() const { return implementation; }

private:
    ImpDirectSoundBuffer* from;
};

} // namespace Tevra
