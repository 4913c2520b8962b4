/*
 * Implements the DirectSound device over a single CSoundMixer. ImpDirectSound is the object a
 * caller holds; it forwards to the TvrDirectSound it owns, which keeps its buffers in a slot
 * table. NewBuffer takes the first free slot and passes its number to the buffer as its channel.
 * The buffers must be stopped while their mixer still exists, so both a rate change and the
 * destructor stop them before deleting it.
 */
#include "Tevra/Source/DirectSound/TvrDirectSound.h"

#include "Pellum/Win32Registry.h"

#include <cmath>
#include <cstring>
#include <new>

const GUID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
const GUID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

namespace Tevra {

namespace {

constexpr uint32_t kMixerChannels = 2000;
constexpr char kConfigKey[] = "Software\\Tevra\\DirectSound\\Config";

// Entry i: the volume of the linear level i / 100 (entry 0 is silence).
const LONG* VolumeTable()
{
    // Built once, on the first call. Entry 1 is -7000 and entry 50 is -1053, and the entries rise
    // from DSBVOLUME_MIN to 0, an order the search in DirectSoundVolumeToLinear relies on.
    static const struct Table {
        LONG entries[101];
        Table()
        {
            entries[0] = DSBVOLUME_MIN;
            for (int i = 1; i <= 100; ++i) entries[i] = static_cast<LONG>(std::log10(i * 0.01) * 3500.0);
        }
    } table;
    return table.entries;
}

} // namespace

// Takes the first level whose entry is not below the volume, so values between two entries round
// up to the louder one: -1100 lies between -1115 and -1084 and gives 0.49. Volumes at or below
// DSBVOLUME_MIN give 0, and those above 0 give 1.
float DirectSoundVolumeToLinear(LONG volume)
{
    const LONG* table = VolumeTable();
    for (int i = 0; i <= 100; ++i)
        if (table[i] >= volume) return static_cast<float>(i * 0.01);
    return 1.0f;
}

LONG DirectSoundLinearToVolume(float linear)
{
    // Written as a negated comparison so that NaN also counts as silence; it keeps zero and
    // negative levels away from the logarithm too.
    if (!(linear >= 0.0001f)) return DSBVOLUME_MIN;
    return static_cast<LONG>(std::log10(linear) * 3500.0);
}

TvrDirectSound::TvrDirectSound()
{
    // Must be set before SetUpMixer, which reads the mixer's rate from here.
    primaryFormat.nSamplesPerSec = 22050;
    SetUpMixer();
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    // NewBuffer returns the adapter without a reference, so the device takes its own here and
    // releases it in the destructor.
    if (NewBuffer(&description, nullptr, &primary) == DS_OK) primary->AddRef();
    // The primary buffer is the first one made, so it has slot 0 and this sets its channel.
    if (mixer) mixer->SetVolume(0, 0.5f, true);
}

TvrDirectSound::~TvrDirectSound()
{
    if (primary) primary->Release();
    primary = nullptr;
    // Buffers the game still holds outlive the device without its mixer.
    for (ImpDirectSoundBuffer* slot : slots)
        if (slot) {
            slot->implementation->Stop();
            // Cleared so that a buffer released later does not reach back into the deleted device.
            slot->implementation->owner = nullptr;
        }
    delete mixer;
}

bool TvrDirectSound::SetUpMixer()
{
    DWORD lazy = 1;
    // The default is set again on failure, so it does not matter what the query left in the
    // variable.
    if (!RegQueryDWORD(HKEY_CURRENT_USER, kConfigKey, "LazyChannelAlloc", &lazy)) lazy = 1;
    // With lazy set, the mixer makes a sound channel when it is first needed instead of all 2000
    // in Init.
    mixer = new (std::nothrow) CSoundMixer(kMixerChannels, primaryFormat.nSamplesPerSec, false, 0, lazy != 0);
    // When Init fails the mixer object stays in place, to be deleted by the destructor or the next
    // ApplyPrimaryRate.
    return mixer && mixer->Init() == noErr;
}

// The mixer gets its rate at construction, so a new rate needs a new mixer. Buffers keep their
// slots, and their channel numbers stay in range because the channel count is the same.
bool TvrDirectSound::ApplyPrimaryRate()
{
    for (ImpDirectSoundBuffer* slot : slots)
        if (slot) slot->implementation->Stop();
    delete mixer;
    mixer = nullptr;
    return SetUpMixer();
}

uint32_t TvrDirectSound::FreeSlots() const
{
    uint32_t free = 0;
    for (const ImpDirectSoundBuffer* slot : slots) free += slot ? 0 : 1;
    return free;
}

// Callers pass either a description or a source to duplicate, the other being null, and add the
// first reference themselves.
HRESULT TvrDirectSound::NewBuffer(const DSBUFFERDESC* description, const TvrDirectSoundBuffer* source,
                                  ImpDirectSoundBuffer** out)
{
    *out = nullptr;
    uint32_t channel = 0;
    while (channel < kDirectSoundSlots && slots[channel]) ++channel;
    if (channel == kDirectSoundSlots) return DSERR_E_OUTOFMEMORY;
    auto* adapter = new (std::nothrow) ImpDirectSoundBuffer;
    if (!adapter) return DSERR_E_OUTOFMEMORY;
    adapter->implementation = new (std::nothrow) TvrDirectSoundBuffer(this, adapter, channel, description, source);
    // Missing sample memory means a failed allocation only for a secondary buffer of non-zero
    // size; primary and empty buffers may have none.
    if (!adapter->implementation || (!adapter->implementation->primary && adapter->implementation->size &&
                                     !adapter->implementation->data)) {
        delete adapter;
        return DSERR_E_OUTOFMEMORY;
    }
    // Filled in only after everything has succeeded, so a failed attempt leaves the slot free.
    slots[channel] = adapter;
    *out = adapter;
    return DS_OK;
}

HRESULT TvrDirectSound::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out)
{
    if (!out) return DSERR_E_INVALIDARG;
    *out = nullptr;
    if (!description) return DSERR_E_INVALIDARG;
    ImpDirectSoundBuffer* adapter;
    HRESULT result = NewBuffer(description, nullptr, &adapter);
    if (result != DS_OK) return result;
    adapter->AddRef();
    *out = adapter;
    return DS_OK;
}

HRESULT TvrDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out)
{
    if (!out) return DSERR_E_INVALIDARG;
    *out = nullptr;
    // Only this emulation's buffers can be duplicated.
    const TvrDirectSoundBuffer* original = nullptr;
    if (auto* from = dynamic_cast<ImpDirectSoundBuffer*>(source))
        original = from->implementation;
    else if (auto* from8 = dynamic_cast<ImpDirectSoundBuffer8*>(source))
        original = from8->GetImplementation();
    // Also reached for a null source, since dynamic_cast of null gives null.
    if (!original) return DSERR_E_INVALIDARG;
    ImpDirectSoundBuffer* adapter;
    HRESULT result = NewBuffer(nullptr, original, &adapter);
    if (result != DS_OK) return result;
    adapter->AddRef();
    *out = adapter;
    return DS_OK;
}

HRESULT TvrDirectSound::GetCaps(DSCAPS* caps) const
{
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_E_INVALIDARG;
    const DWORD free = FreeSlots();
    DSCAPS c{};
    c.dwSize = sizeof(DSCAPS);
    c.dwFlags = 0xF4F;
    c.dwMinSecondarySampleRate = 0;
    c.dwMaxSecondarySampleRate = 44100;
    c.dwPrimaryBuffers = 1;
    // The static and streaming counts describe the same slots, not separate pools, so one new
    // buffer lowers every free count by one.
    c.dwMaxHwMixingAllBuffers = c.dwMaxHwMixingStaticBuffers = c.dwMaxHwMixingStreamingBuffers = kDirectSoundSlots;
    c.dwMaxHw3DAllBuffers = c.dwMaxHw3DStaticBuffers = c.dwMaxHw3DStreamingBuffers = kDirectSoundSlots;
    c.dwFreeHwMixingAllBuffers = c.dwFreeHwMixingStaticBuffers = c.dwFreeHwMixingStreamingBuffers = free;
    c.dwFreeHw3DAllBuffers = c.dwFreeHw3DStaticBuffers = c.dwFreeHw3DStreamingBuffers = free;
    // A fixed 8 MB (8388608 bytes) is reported as free however many buffers exist.
    c.dwTotalHwMemBytes = c.dwFreeHwMemBytes = c.dwMaxContigFreeHwMemBytes = 0x800000;
    c.dwUnlockTransferRateHwBuffers = 0x800000;
    *caps = c;
    return DS_OK;
}

void TvrDirectSound::ClearSlot(uint32_t channel, const ImpDirectSoundBuffer* adapter)
{
    // The adapter is compared as well, so a buffer that does not hold the slot cannot clear it for
    // the one that does.
    if (channel < kDirectSoundSlots && slots[channel] == adapter) slots[channel] = nullptr;
}

ImpDirectSound::ImpDirectSound() : implementation(new TvrDirectSound) {}

ImpDirectSound::~ImpDirectSound()
{
    delete implementation;
}

HRESULT ImpDirectSound::QueryInterface(REFIID, void**)
{
    return DSERR_E_NOTIMPL;
}

HRESULT ImpDirectSound::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** out,
                                          Pellum::IUnknown*)
{
    return implementation->CreateSoundBuffer(description, out);
}

HRESULT ImpDirectSound::GetCaps(DSCAPS* caps)
{
    return implementation->GetCaps(caps);
}

HRESULT ImpDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out)
{
    return implementation->DuplicateSoundBuffer(source, out);
}

HRESULT ImpDirectSound::GetSpeakerConfig(DWORD* config)
{
    if (config) *config = DSSPEAKER_STEREO;
    return DS_OK;
}

} // namespace Tevra

// The device id and outer object are ignored, and each call makes a separate device with its own
// mixer. The caller owns the reference added here.
HRESULT DirectSoundCreate(const GUID*, Tevra::IDirectSound** out, Pellum::IUnknown*)
{
    if (!out) return DSERR_E_INVALIDARG;
    auto* device = new Tevra::ImpDirectSound;
    device->AddRef();
    *out = device;
    return DS_OK;
}
