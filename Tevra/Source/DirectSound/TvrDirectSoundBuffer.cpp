#include "Tevra/Source/DirectSound/TvrDirectSound.h"

#include "Tevra/Source/DirectSound/TvrDirectSound3D.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tevra {

TvrDirectSoundBuffer::TvrDirectSoundBuffer(TvrDirectSound* owner, ImpDirectSoundBuffer* adapter, uint32_t channel,
                                           const DSBUFFERDESC* given, const TvrDirectSoundBuffer* source)
    : owner(owner), adapter(adapter), channel(channel)
{
    if (given)
        description = *given;
    else if (source)
        description = source->description;
    duplicate = source != nullptr;
    primary = (description.dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (primary) {
        // No memory, no format.
    } else if (source) {
        memory = source->memory;
        format = source->format;
    } else {
        if (description.dwBufferBytes) memory.Allocate(description.dwBufferBytes);
        if (description.lpwfxFormat) std::memcpy(&format, description.lpwfxFormat, sizeof(WAVEFORMATEX));
    }
    data = static_cast<uint8_t*>(memory.GetPointer());
    size = memory.GetSize();
    segment.mixer = Mixer();
    if (CSoundMixer* m = Mixer()) {
        const uint32_t mode = m->GetMode(channel);
        m->SetMode(channel, (description.dwFlags & DSBCAPS_CTRL3D) ? mode | 1u : mode & ~1u, false);
        m->SetFrequency(channel, 0, false);
    }
}

TvrDirectSoundBuffer::~TvrDirectSoundBuffer()
{
    Stop();
    Remove();
    if (notify) {
        notify->buffer = nullptr;
        ImpDirectSoundNotify* held = notifyAdapter;
        notify = nullptr;
        notifyAdapter = nullptr;
        held->Release();
    }
    if (owner) owner->ClearSlot(channel, adapter);
}

HRESULT TvrDirectSoundBuffer::GetCaps(DSBCAPS* caps) const
{
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_E_INVALIDARG;
    caps->dwFlags = description.dwFlags;
    caps->dwBufferBytes = description.dwBufferBytes;
    caps->dwUnlockTransferRate = 0xFFFFFFFF;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

uint32_t TvrDirectSoundBuffer::PlayPosition()
{
    CSoundMixer* m = Mixer();
    if (!m || !playing) return position;
    m->LockChannel(channel);
    uint32_t at = position;
    if (playing) {
        const bool ours = m->GetPlayingId(channel) == reinterpret_cast<uintptr_t>(&segment);
        at = segment.start + (ours ? m->GetPosition(channel, false) : 0);
    }
    m->UnlockChannel(channel);
    return at;
}

HRESULT TvrDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    if (play) *play = PlayPosition();
    if (write) *write = writeMark;
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::GetFormat(WAVEFORMATEX* out, DWORD bytes, DWORD* written) const
{
    const DWORD count = std::min<DWORD>(bytes, sizeof(WAVEFORMATEX) + format.cbSize);
    // The extra bytes of a format are not kept: at most the structure itself.
    const DWORD copied = std::min<DWORD>(count, sizeof(WAVEFORMATEX));
    if (out) std::memcpy(out, &format, copied);
    if (written) *written = count;
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::GetVolume(LONG* volume) const
{
    if (!volume) return DSERR_E_INVALIDARG;
    CSoundMixer* m = Mixer();
    *volume = primary || !m ? 0 : DirectSoundLinearToVolume(m->GetVolume(channel));
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::GetStatus(DWORD* status) const
{
    if (status) *status = 0;
    if (primary) return DSERR_E_NOTIMPL;
    if (status && playing) *status = looping ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : DSBSTATUS_PLAYING;
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2, DWORD flags)
{
    if (primary) return DSERR_E_NOTIMPL;
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = writeMark;
    if (offset > size || !p1 || !n1) return DSERR_E_INVALIDARG;
    void* second = nullptr;
    DWORD secondBytes = 0;
    if (flags & DSBLOCK_ENTIREBUFFER) {
        *p1 = data + offset;
        *n1 = size - offset;
    } else if (bytes > size - offset) {
        *p1 = data + offset;
        *n1 = size - offset;
        second = data;
        secondBytes = std::min<DWORD>(bytes - (size - offset), size);
    } else {
        *p1 = data + offset;
        *n1 = bytes;
    }
    if (p2) *p2 = second;
    if (n2) *n2 = secondBytes;
    if (playing) PlayPosition();
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::Unlock(void* p1, DWORD n1, void*, DWORD n2)
{
    if (primary) return DSERR_E_NOTIMPL;
    auto* at = static_cast<uint8_t*>(p1);
    if (!at || at < data || at > data + size || n1 > size - static_cast<uint32_t>(at - data))
        return DSERR_E_INVALIDARG;
    uint32_t mark = static_cast<uint32_t>(at - data) + n1;
    if (mark == size) mark = 0;
    if (n2) mark = std::min<uint32_t>(mark + n2, size);
    writeMark = mark;
    return DS_OK;
}

void TvrDirectSoundBuffer::QueueSegment()
{
    CSoundMixer* m = Mixer();
    segment.mixer = m;
    if (!m) return;
    const SoundMixerRange range{1, 1, 0, 0, 0, 0};
    m->QueueBuffer(channel, data + segment.start, segment.length, format.nChannels, format.wBitsPerSample,
                   format.nSamplesPerSec, reinterpret_cast<uintptr_t>(&segment), range, nullptr, &segment.node, 2,
                   &TvrDirectSoundBuffer::SegmentDone, this);
}

HRESULT TvrDirectSoundBuffer::Play(DWORD flags)
{
    if (primary) return DS_OK;
    looping = (flags & DSBPLAY_LOOPING) != 0;
    if (playing) return DS_OK;
    CSoundMixer* m = Mixer();
    if (!committed && m) {
        m->CommitChannel(channel);
        committed = 1;
    }
    if (m) m->LockChannel(channel);
    segment.start = std::min(position, size);
    segment.length = (writeMark > segment.start ? writeMark : size) - segment.start;
    playing = 1;
    lap = 0;
    QueueSegment();
    if (m) m->UnlockChannel(channel);
    if (notify) {
        if (!IsInstalled()) Install(0.1, 0.1, GetCurrentEventLoop());
        if (position == 0) notify->SignalZeroOffsets();
        notify->Arm();
    }
    return DS_OK;
}

// On the sound thread, inside the channel's lock; also at a stop.
void TvrDirectSoundBuffer::SegmentDone(uint32_t channel, uintptr_t, void* user)
{
    auto* b = static_cast<TvrDirectSoundBuffer*>(user);
    TvrSoundSegment& s = b->segment;
    if (s.mixer) s.mixer->RemoveNode(channel, &s.node);
    if (!b->playing) return;
    uint32_t next = s.start + s.length;
    if (next >= b->size) {
        next = 0;
        b->lap = 1;
    }
    uint32_t length;
    if (b->looping || next > b->writeMark)
        length = b->size - next;
    else
        length = b->writeMark - next;
    if (length == 0) {
        b->playing = 0;
        b->lap = 0;
        return;
    }
    s.start = next;
    s.length = length;
    b->QueueSegment();
    b->lap = 1;
}

HRESULT TvrDirectSoundBuffer::Stop()
{
    if (primary || !playing) return DS_OK;
    const uint32_t at = PlayPosition();
    Remove();
    if (notify) notify->Stop();
    lap = 0;
    playing = 0;
    looping = 0;
    if (CSoundMixer* m = Mixer()) m->StopChannel(channel, true);
    position = at;
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::SetCurrentPosition(DWORD at)
{
    if (primary) return DSERR_E_NOTIMPL;
    if (playing) {
        const DWORD flags = looping ? DSBPLAY_LOOPING : 0;
        Stop();
        position = std::min<uint32_t>(at, size);
        return Play(flags);
    }
    position = std::min<uint32_t>(at, size);
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::SetFormat(const WAVEFORMATEX* given)
{
    if (!primary) return DSERR_CONTROLUNAVAIL;
    if (!given || !owner) return DSERR_E_INVALIDARG;
    const DWORD previous = owner->primaryFormat.nSamplesPerSec;
    std::memcpy(&format, given, sizeof(WAVEFORMATEX));
    std::memcpy(&owner->primaryFormat, given, sizeof(WAVEFORMATEX));
    if (format.nSamplesPerSec != previous && !owner->ApplyPrimaryRate()) return DSERR_E_FAIL;
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::SetVolume(LONG volume)
{
    if (!primary)
        if (CSoundMixer* m = Mixer()) m->SetVolume(channel, DirectSoundVolumeToLinear(volume), true);
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::SetFrequency(DWORD hz)
{
    frequency = primary ? 0 : hz;
    if (CSoundMixer* m = Mixer()) m->SetFrequency(channel, frequency, true);
    return DS_OK;
}

HRESULT TvrDirectSoundBuffer::QueryInterface(REFIID iid, void** out)
{
    if (!out) return DSERR_E_INVALIDARG;
    *out = nullptr;
    Pellum::IUnknown* made = nullptr;
    if (primary) {
        if (iid == IID_IDirectSound3DListener)
            made = new (std::nothrow) ImpDirectSound3DListener(new TvrDirectSound3DListener(owner));
    } else if (iid == IID_IDirectSound3DBuffer) {
        made = new (std::nothrow) ImpDirectSound3DBuffer(new TvrDirectSound3DBuffer(owner, channel));
    } else if (iid == IID_IDirectSoundNotify) {
        auto* notifyMade = new (std::nothrow) ImpDirectSoundNotify;
        if (notifyMade) {
            notifyMade->implementation = new TvrDirectSoundNotify(notifyMade, this);
            AttachNotify(notifyMade->implementation, notifyMade);
        }
        made = notifyMade;
    } else if (iid == IID_IDirectSoundBuffer8) {
        made = new (std::nothrow) ImpDirectSoundBuffer8(adapter);
    }
    if (!made) return DSERR_E_NOTIMPL;
    made->AddRef();
    *out = made;
    return DS_OK;
}

void TvrDirectSoundBuffer::AttachNotify(TvrDirectSoundNotify* object, ImpDirectSoundNotify* objectAdapter)
{
    ImpDirectSoundNotify* old = notifyAdapter;
    if (notify) notify->buffer = nullptr;
    notify = object;
    notifyAdapter = objectAdapter;
    objectAdapter->AddRef();
    if (old) old->Release();
}

void TvrDirectSoundBuffer::DetachNotify(const TvrDirectSoundNotify* object)
{
    if (notify != object) return;
    notify = nullptr;
    notifyAdapter = nullptr;
}

void TvrDirectSoundBuffer::Fire()
{
    if (notify && lap) notify->Lap();
}

ImpDirectSoundBuffer::~ImpDirectSoundBuffer()
{
    delete implementation;
}

ImpDirectSoundBuffer8::ImpDirectSoundBuffer8(ImpDirectSoundBuffer* from)
    : ImpBufferMethods(from ? from->implementation : nullptr), from(from)
{
    if (from) from->AddRef();
}

ImpDirectSoundBuffer8::~ImpDirectSoundBuffer8()
{
    if (from)
        from->Release();
    else
        delete implementation;
}

} // namespace Tevra
