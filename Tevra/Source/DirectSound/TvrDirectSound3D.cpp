#include "Tevra/Source/DirectSound/TvrDirectSound3D.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHObject.h"

#include <new>

namespace Tevra {

namespace {

bool Now(DWORD apply)
{
    return apply == DS3D_IMMEDIATE;
}

} // namespace

// ---------------------------------------------------------------------------
// 3-D buffer

HRESULT ImpDirectSound3DBuffer::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return DSERR_E_NOTIMPL;
}

HRESULT ImpDirectSound3DBuffer::SetAllParameters(const DS3DBUFFER* p, DWORD apply)
{
    if (!p) return DSERR_E_INVALIDARG;
    SetPosition(p->vPosition.x, p->vPosition.y, p->vPosition.z, apply);
    SetVelocity(p->vVelocity.x, p->vVelocity.y, p->vVelocity.z, apply);
    SetConeAngles(p->dwInsideConeAngle, p->dwOutsideConeAngle, apply);
    SetConeOrientation(p->vConeOrientation.x, p->vConeOrientation.y, p->vConeOrientation.z, apply);
    SetConeOutsideVolume(p->lConeOutsideVolume, apply);
    SetMinDistance(p->flMinDistance, apply);
    SetMaxDistance(p->flMaxDistance, apply);
    SetMode(p->dwMode, apply);
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer())
        m->SetConeAngles(implementation->channel, static_cast<float>(inside), static_cast<float>(outside), Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetConeOrientation(float x, float y, float z, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetConeOrientation(implementation->channel, {x, y, z}, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer())
        m->SetOutsideVolume(implementation->channel, static_cast<float>(volume), Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetMaxDistance(float distance, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetMaxDistance(implementation->channel, distance, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetMinDistance(float distance, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetMinDistance(implementation->channel, distance, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetMode(DWORD mode, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) {
        const uint32_t flags = m->GetMode(implementation->channel);
        m->SetMode(implementation->channel, mode == DS3DMODE_NORMAL ? flags | 1u : flags & ~1u, Now(apply));
    }
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetPosition(float x, float y, float z, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetPosition(implementation->channel, {x, y, z}, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DBuffer::SetVelocity(float x, float y, float z, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetVelocity(implementation->channel, {x, y, z}, Now(apply));
    return DS_OK;
}

// ---------------------------------------------------------------------------
// Listener

HRESULT ImpDirectSound3DListener::GetPosition(D3DVECTOR* out)
{
    if (!out) return DSERR_E_INVALIDARG;
    SoundMixerVector p{0, 0, 0};
    if (CSoundMixer* m = implementation->Mixer()) p = m->GetListenerPosition();
    *out = {p.x, p.y, p.z};
    return DS_OK;
}

HRESULT ImpDirectSound3DListener::SetAllParameters(const DS3DLISTENER* p, DWORD apply)
{
    if (!p) return DSERR_E_INVALIDARG;
    SetOrientation(p->vOrientFront.x, p->vOrientFront.y, p->vOrientFront.z, p->vOrientTop.x, p->vOrientTop.y,
                   p->vOrientTop.z, apply);
    SetPosition(p->vPosition.x, p->vPosition.y, p->vPosition.z, apply);
    SetRolloffFactor(p->flRolloffFactor, apply);
    SetVelocity(p->vVelocity.x, p->vVelocity.y, p->vVelocity.z, apply);
    return DS_OK;
}

HRESULT ImpDirectSound3DListener::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz,
                                                 DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetListenerOrientation({fx, fy, fz}, {tx, ty, tz}, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DListener::SetPosition(float x, float y, float z, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetListenerPosition({x, y, z}, Now(apply));
    return DS_OK;
}

// The listener's rolloff is every channel's rolloff, which the gain law reads.
HRESULT ImpDirectSound3DListener::SetRolloffFactor(float factor, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer())
        for (uint32_t i = 0; i < m->GetChannelCount(); ++i) m->SetRolloff(i, factor, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DListener::SetVelocity(float x, float y, float z, DWORD apply)
{
    if (CSoundMixer* m = implementation->Mixer()) m->SetListenerVelocity({x, y, z}, Now(apply));
    return DS_OK;
}

HRESULT ImpDirectSound3DListener::CommitDeferredSettings()
{
    if (CSoundMixer* m = implementation->Mixer()) {
        m->CommitListener();
        m->CommitAllChannels();
    }
    return DS_OK;
}

// ---------------------------------------------------------------------------
// Notifications

TvrDirectSoundNotify::TvrDirectSoundNotify(ImpDirectSoundNotify* adapter, TvrDirectSoundBuffer* buffer)
    : adapter(adapter), buffer(buffer)
{
}

TvrDirectSoundNotify::~TvrDirectSoundNotify()
{
    if (buffer) buffer->DetachNotify(this);
    buffer = nullptr;
    ReleasePositions(true);
}

void TvrDirectSoundNotify::ReleasePositions(bool signalStops)
{
    if (positions.empty()) return;
    Stop(signalStops);
    for (const DSBPOSITIONNOTIFY& p : positions)
        if (p.hEventNotify) CloseHandle(p.hEventNotify);
    positions.clear();
    timers.clear();
    fired.clear();
}

HRESULT TvrDirectSoundNotify::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* given)
{
    // The set before ends: its timers stop and its handles are closed.
    ReleasePositions(false);
    if (count && !given) return DSERR_E_INVALIDARG;
    try {
        positions.assign(given, given + count);
        timers.assign(count, 0);
        fired.assign(count, 0);
    } catch (const std::bad_alloc&) {
        positions.clear();
        timers.clear();
        fired.clear();
        return DSERR_E_OUTOFMEMORY;
    }
    for (DSBPOSITIONNOTIFY& p : positions) {
        HANDLE duplicate = nullptr;
        if (p.hEventNotify) DuplicateHandle(nullptr, p.hEventNotify, nullptr, &duplicate, 0, FALSE, 0);
    }
    return DS_OK;
}

void TvrDirectSoundNotify::Signal(size_t i)
{
    fired[i] = 1;
    if (positions[i].hEventNotify) SetEvent(positions[i].hEventNotify);
}

void TvrDirectSoundNotify::SignalZeroOffsets()
{
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].dwOffset == 0) {
            timers[i] = 0;
            Signal(i);
        }
}

UINT TvrDirectSoundNotify::Arm()
{
    if (!buffer || positions.empty()) return 0;
    const uint32_t at = buffer->PlayPosition();
    const uint32_t bytesPerSecond = buffer->format.nAvgBytesPerSec;
    for (size_t i = 0; i < positions.size(); ++i) {
        const DWORD offset = positions[i].dwOffset;
        if (offset == DSBPN_OFFSETSTOP) {
            timers[i] = 0;
            fired[i] = 1;
            continue;
        }
        if (offset < at || bytesPerSecond == 0) {
            Signal(i);
            continue;
        }
        const uint64_t t = static_cast<uint64_t>(offset - at) * 1000 / bytesPerSecond;
        if (t < 20) {
            Signal(i);
            continue;
        }
        const MMRESULT id = timeSetEvent(static_cast<UINT>(t - 10), 0, &TvrDirectSoundNotify::TimerFired,
                                         reinterpret_cast<DWORD_PTR>(this), 0);
        if (id == MMSYSERR_ERROR || id == MMSYSERR_NOMEM || id == MMSYSERR_INVALFLAG) return id;
        timers[i] = id;
        fired[i] = 0;
    }
    return 0;
}

void TvrDirectSoundNotify::TimerFired(UINT timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* self = reinterpret_cast<TvrDirectSoundNotify*>(user);
    for (size_t i = 0; i < self->positions.size(); ++i) {
        if (self->timers[i] != timerId) continue;
        self->Signal(i);
        if (timerId) timeKillEvent(timerId);
        self->timers[i] = 0;
        return;
    }
}

void TvrDirectSoundNotify::Stop(bool signalStops)
{
    for (size_t i = 0; i < positions.size(); ++i) {
        if (timers[i] && !fired[i]) {
            timeKillEvent(timers[i]);
            fired[i] = 1;
            timers[i] = 0;
        }
    }
    if (!signalStops) return;
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].dwOffset == DSBPN_OFFSETSTOP) Signal(i);
}

void TvrDirectSoundNotify::Lap()
{
    if (!buffer || !buffer->lap) return;
    buffer->lap = 0;
    Stop(false);
    SignalZeroOffsets();
    Arm();
}

} // namespace Tevra
