/*
 * Sets up sound output, plays samples and two streams, loads samples on a background thread and
 * takes it all down again. RySoundInit leads to RySoundCoreInit, which makes the sample bank, the
 * locks and the loader thread; RySoundStart then opens the device and creates the streams. Each
 * update copies the table of wanted samples and can wake the loader, which fills the bank entries
 * that RySoundPlayAt plays. Stream calls mostly queue commands for the stream's own thread, so
 * their effect comes later. Teardown ends the threads before it releases what they use.
 */
#include "ry2api/rysound3/rysoundsystem.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHObject.h"
#include "Pellum/CHSyncObject.h"
#include "Pellum/CHThread.h"
#include "Pellum/Win32Time.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ryfmv/ryfmv.h"
#include "ry2api/rysound3/rysound3d.h"
#include "ry2api/rysound3/rysoundlayer.h"
#include "ry2api/rysound3/rysoundreader.h"
#include "ry2api/rysound3/rystreamthread.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

RySoundSystem rySoundSystem;
RySoundListener rySoundListeners[RY_SOUND_LISTENERS];
uint8_t rySoundOff = 0;
uint8_t ryMusicOff = 0;
// Set at the end of RySoundCoreInit and cleared by RySoundShutdown. Pausing, resuming, shutting
// down and RySoundPlayStereoDesc do nothing while it is zero.
int32_t rySoundInitialised = 0;
Tevra::IDirectSound3DListener* rySoundListener = nullptr;
// Created by RySoundStart and deleted by RySoundShutdown. Functions that take a stream index treat
// any nonzero value as the second stream.
RyStreamPlayer* ryStreams[2] = {};
void* rySoundWorkBlocks[3] = {};
// One bit per sample: live is the caller's array, and values is the copy that the loader reads.
RySoundParamTable RySoundParams;

namespace {

constexpr uint32_t kWorkBlockBytes[3] = {49028, 1024, 3502};
// Capacity of the bank, not its fill: bankCount starts at 0, and lookups are checked against that
// count.
constexpr uint32_t kSampleCount = 1750;

struct Preset {
    WORD channels;
    DWORD rate;
    WORD blockAlign;
    WORD bits;
    int32_t seconds;
};
// Chosen by a number from 1 to 8. Preset 4 is stereo 16-bit at 22050 Hz: 4 * 22050 = 88200 bytes a
// second, and 3 seconds make a buffer of 264600 bytes.
constexpr Preset kPresets[8] = {
    {1, 22050, 1, 8, 4},  {1, 22050, 2, 16, 3}, {2, 22050, 2, 8, 3},  {2, 22050, 4, 16, 3},
    {1, 44100, 2, 16, 3}, {2, 44100, 4, 16, 4}, {1, 48000, 2, 16, 3}, {2, 48000, 4, 16, 3},
};

// The core set-up's locks, its event and the loader ("SpotManager Event") thread.
CRITICAL_SECTION g_sampleTableLock;
// Guards the change of an entry's source and loaded flag. The loader takes it while already
// holding g_sampleTableLock, so code that needs both must take them in that order.
CRITICAL_SECTION g_sampleLock;
bool g_locksMade = false;
HANDLE g_loaderEvent = nullptr;
HANDLE g_loaderThread = nullptr;
// Set before the thread is created and cleared by the thread as it leaves, so that RySoundShutdown
// can wait on it.
std::atomic<int> g_loaderRunning{0};
std::atomic<uint8_t> g_loaderQuit{0};
std::atomic<int32_t> g_streamCount{0};

// Gives null for a player whose set-up did not finish: it has no thread to take commands off its
// queue.
RyStreamPlayer* StreamOf(int32_t index)
{
    RyStreamPlayer* s = ryStreams[index ? 1 : 0];
    return s && s->created ? s : nullptr;
}

// Looks through the pending part of the ring, which starts at readIndex and may wrap round its
// end. The caller must hold queueLock.
bool StopQueued(RyStreamPlayer* s)
{
    for (int32_t i = 0; i < s->queuedCount; ++i)
        if (s->commands[(s->readIndex + i) % RY_STREAM_RING] == RY_STREAM_CMD_STOP) return true;
    return false;
}

// True when nothing is queued and the stream is stopped or truly paused. A paused state with
// playingFlag set still counts as playing, as it does in RyStreamStatus.
bool Idle(RyStreamPlayer* s)
{
    EnterCriticalSection(&s->queueLock);
    const bool queued = s->queuedCount > 0;
    LeaveCriticalSection(&s->queueLock);
    const int32_t state = s->playState;
    return !queued && (state == RY_STREAM_STOPPED || state == RY_STREAM_PAUSED) &&
           !(state == RY_STREAM_PAUSED && s->playingFlag);
}

// Sleeps until signalled and then makes one scan. The event resets itself, so several signals
// during a scan lead to just one more. The quit flag is read after the wait, so whoever ends the
// thread must set the flag first and signal second.
DWORD LoaderThread(LPVOID)
{
    for (;;) {
        WaitForSingleObject(g_loaderEvent, INFINITE);
        if (g_loaderQuit) break;
        RySoundLoaderScan();
    }
    g_loaderRunning = 0;
    return 0;
}

DWORD StreamThreadEntry(LPVOID stream)
{
    return RyStreamThread(static_cast<RyStreamPlayer*>(stream));
}

// Sample 37 is bit 5 of word 2, since 37 >> 4 is 2 and 37 & 15 is 5. Samples beyond the table
// count as not wanted.
bool SampleWanted(uint32_t i)
{
    const RySoundParamTable& t = RySoundParams;
    if (!t.values || int32_t(i >> 4) >= t.count) return false;
    return (uint16_t(t.values[i >> 4]) >> (i & 15)) & 1;
}

// Undoes RySoundPauseAll, including the stateLock it left held. A critical section belongs to the
// thread that entered it, so this must run on the thread that paused. The flag test at the top
// keeps it from leaving a section that was never entered.
void ResumeStream(RyStreamPlayer* s)
{
    if (!s->pausedByFocus) return;
    EnterCriticalSection(&s->volumeLock);
    if (s->playState == RY_STREAM_PLAYING && s->buffer) s->buffer->Play(0, 0, DSBPLAY_LOOPING);
    LeaveCriticalSection(&s->volumeLock);
    s->pausedByFocus = 0;
    LeaveCriticalSection(&s->stateLock);
}

} // namespace

// ---------------------------------------------------------------------------
// Core set-up, listeners and positioned sounds.

void RySoundInit(int32_t first, ...)
{
    // These blocks are replaced on each call, even when sound is already initialised, so neither
    // their contents nor old pointers into them survive a second call.
    for (int i = 0; i < 3; ++i) {
        if (rySoundWorkBlocks[i]) RyMemFree(2, rySoundWorkBlocks[i]);
        rySoundWorkBlocks[i] = RyMemAlloc(2, kWorkBlockBytes[i], 16, "SoundWork");
    }
    if (rySoundInitialised) return;
    for (auto& slot : rySound.positionSlots)
        for (float& c : slot) c = FLT_MAX;
    // A listener without data is skipped by RySoundNearestListener, so none takes part until it is
    // given some.
    for (int i = 0; i < RY_SOUND_LISTENERS; ++i) rySoundListeners[i] = {nullptr, 0, i, 1};

    RySoundConfig config = {nullptr, nullptr, first, {0, 64 + 16, 0, 8191, 1, 0, 0, 0}};
    va_list ap;
    va_start(ap, first);
    // The arguments are pairs of code and value, ended by a single 0. Passing 2, 64, 0 stores 64 +
    // 16 = 80 in values[1], and code 11 goes to values[7]. Any other code takes no value: the
    // argument after it is read as the next code.
    for (;;) {
        const int32_t code = va_arg(ap, int32_t);
        if (code == 0) break;
        if ((code >= 1 && code <= 6) || code == 11) {
            const uint32_t value = va_arg(ap, uint32_t);
            const int at = code == 11 ? 7 : code - 1;
            config.values[at] = code == 2 ? value + 16 : value;
        }
    }
    va_end(ap);
    RySoundCoreInit(&config);
}

int32_t RySoundCoreInit(const RySoundConfig* config)
{
    RySoundVoiceTable& t = rySoundVoices;
    // calloc leaves each entry unloaded and without a source. The bank must be released with
    // std::free, as RySoundDestroy does.
    if (!config->sampleStart && !t.bank) {
        t.bank = static_cast<RySoundBankEntry*>(std::calloc(kSampleCount, sizeof(RySoundBankEntry)));
        t.bankCount = 0;
    }
    if (config->values[0]) RySfxInit(nullptr);
    // The locks outlive RySoundShutdown, so a later set-up must not initialise them a second time.
    if (!g_locksMade) {
        InitializeCriticalSection(&g_sampleTableLock);
        InitializeCriticalSection(&g_sampleLock);
        g_locksMade = true;
    }
    if (!g_loaderEvent) g_loaderEvent = CreateEventA(nullptr, FALSE, FALSE, "SpotManager Event");
    if (g_loaderEvent && !g_loaderThread) {
        g_loaderQuit = 0;
        g_loaderRunning = 1;
        // Started suspended so that its priority is in place before it runs any code.
        g_loaderThread = CreateThread(nullptr, 0, LoaderThread, nullptr, CREATE_SUSPENDED, nullptr);
        if (g_loaderThread) {
            SetThreadPriority(g_loaderThread, -2);
            ResumeThread(g_loaderThread);
        } else {
            // Puts the state back so that no one waits for a thread that does not exist, and a
            // later call can try again.
            g_loaderRunning = 0;
            CloseHandle(g_loaderEvent);
            g_loaderEvent = nullptr;
        }
    }
    rySoundInitialised = 1;
    return 1;
}

// Each 16-bit word covers 16 samples. The live pointer is kept and read at each update, so the
// array must stay valid until it is replaced. With an unchanged count the existing copy is kept.
void RySoundSetParamTable(const int16_t* live, int32_t n)
{
    RySoundParamTable& t = RySoundParams;
    if (n != t.count) {
        // The old array stays: the loader may still read it.
        auto* values = static_cast<int16_t*>(RyMemAlloc(0, uint32_t(std::max(n, 1)) * 2, 16, "SoundParams"));
        if (!values) return;
        // All zero means that no sample is wanted until the first RySoundUpdateSignal copies the
        // live table.
        std::memset(values, 0, size_t(std::max(n, 1)) * 2);
        t.values = values;
    }
    t.live = live;
    t.count = n;
}

// The data holds a direction in 0 to 2 and a position in 3 to 5. Mode 0 is the plain distance;
// otherwise it is measured from a spot 3 units ahead, drawn back for points behind that spot.
// Facing +z from the origin with k = 3 and a point at z = -3, the spot at z = 3 has dot = -6 and
// moves by 3 * (-6 / 6) to z = 0, giving 3 instead of 6.
float RySoundListenerDistance(const RySoundListener* l, const float* p, float k)
{
    const float* d = l->data;
    const float* pos = l->data + 3;
    float ref[3] = {pos[0], pos[1], pos[2]};
    if (l->mode != 0) {
        const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // A zero direction gives a zero unit vector instead of a division by zero, and the result
        // is then the plain distance.
        const float len = dd > 0.0f ? std::sqrt(dd) : 0.0f;
        const float u[3] = {len > 0.0f ? d[0] / len : 0.0f, len > 0.0f ? d[1] / len : 0.0f,
                            len > 0.0f ? d[2] / len : 0.0f};
        for (int i = 0; i < 3; ++i) ref[i] += 3.0f * u[i];
        const float dot = (p[0] - ref[0]) * d[0] + (p[1] - ref[1]) * d[1] + (p[2] - ref[2]) * d[2];
        if (dot < 0.0f)
            for (int i = 0; i < 3; ++i) ref[i] += u[i] * 3.0f * (dot / (3.0f + k));
    }
    const float r[3] = {p[0] - ref[0], p[1] - ref[1], p[2] - ref[2]};
    const float sq = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

// The first listener with data is only a fallback for when none is enabled; then the nearest
// enabled one replaces it, the earlier one winning a tie. The result is 0, with a null listener,
// when none has data.
int32_t RySoundNearestListener(RySoundListener** out, const float* point, float k)
{
    RySoundListener* choice = nullptr;
    for (RySoundListener& l : rySoundListeners)
        if (!choice && l.data) choice = &l;
    if (!choice) {
        *out = nullptr;
        return 0;
    }
    float best = FLT_MAX;
    for (RySoundListener& l : rySoundListeners) {
        if (!l.data || !l.enabled) continue;
        const float d = RySoundListenerDistance(&l, point, k);
        if (d < best) {
            best = d;
            choice = &l;
        }
    }
    *out = choice;
    return 1;
}

// Plays a bank sample, placed in space when a point is given and flat otherwise. Returns the voice
// slot or a negative value, -1 among others for a sample the loader has not brought in yet.
int32_t RySoundPlayAt(const float* point, uint32_t n, int32_t volume, int32_t, int32_t flag)
{
    RySoundVoiceTable* t = &rySoundVoices;
    if (!t->bank || n >= t->bankCount || !t->bank[n].loaded) return -1;
    const int32_t frequency = int32_t(t->bank[n].sampleRate);
    if (point) {
        // This compares addresses, not coordinates: it refuses the first position slot itself.
        if (point == rySound.positionSlots[0]) return -1;
        volume = RySoundApplyMaster(volume);
        rySound.distanceMin = 1.0e9f;
        rySound.distanceMax = 1.0e9f;
        float relative[3];
        const int32_t index = RySound3DAttenuate(relative, point, volume);
        // Zero means inaudible from here, so the call ends before a voice is taken.
        if (index == 0) return -1;
        const int32_t slot = RySfxPlay(t, n, true);
        if (slot < 0) return slot;
        RySoundSetPosition3D(t, slot, relative, 1);
        RySfxStart(t, slot, uint8_t(flag ? 1 : 0), RySoundDecibels(index), frequency);
        ++rySound.startedVoices;
        return slot;
    }
    volume = RySoundApplyMaster(volume);
    const int32_t slot = RySfxPlay(t, n, false);
    if (slot < 0) return slot;
    // A flat sound ignores the flag argument, and it is not counted in startedVoices.
    RySfxStart(t, slot, 0, RySoundDecibels(volume), frequency);
    return slot;
}

// ---------------------------------------------------------------------------
// The device and the streams.

HRESULT RyStreamCreate(RyStreamPlayer* s, Tevra::IDirectSound* ds, int32_t preset)
{
    // Presets count from 1, and values outside the range are pulled in: 0 becomes 1 and 99 becomes
    // 8.
    const Preset& p = kPresets[std::clamp(preset, 1, 8) - 1];
    s->streamId = g_streamCount++;
    s->directSound = ds;
    s->preset = preset;
    s->bufferFormat = {WAVE_FORMAT_PCM, p.channels, p.rate, DWORD(p.blockAlign) * p.rate, p.blockAlign, p.bits, 0};
    s->bufferSeconds = p.seconds;
    s->bufferDescription = {};
    s->bufferDescription.dwSize = sizeof(DSBUFFERDESC);
    s->bufferDescription.dwFlags = 0x10080;
    s->bufferDescription.dwBufferBytes = DWORD(p.seconds) * s->bufferFormat.nAvgBytesPerSec;
    s->bufferDescription.lpwfxFormat = &s->bufferFormat;
    s->requestedName[0] = s->currentName[0] = 0;
    s->queuedCount = s->readIndex = 0;
    // DirectSound volumes run from -10000 to 0, so 1 can't equal a real volume.
    s->appliedVolume = 1;
    s->openState = -1;
    s->playState = RY_STREAM_STOPPED;
    // RyStreamDestroy waits for this word to become zero, so it must be nonzero before the thread
    // starts.
    s->quitWord = 1;
    if (!s->decoder) s->decoder = new OggReader();
    if (!RyStreamPlayerInitSync(s)) return DSERR_E_FAIL;
    s->wakeFlags = 0;

    Tevra::IDirectSoundBuffer* first = nullptr;
    const HRESULT hr = ds ? ds->CreateSoundBuffer(&s->bufferDescription, &first, nullptr) : DSERR_E_FAIL;
    if (hr < 0 || !first) return hr < 0 ? hr : DSERR_E_FAIL;
    void* eight = nullptr;
    if (first->QueryInterface(IID_IDirectSoundBuffer8, &eight) >= 0 && eight) {
        // The pointer comes back untyped as the version 8 interface, so it is cast to that type
        // first and only then to its base. The query added a reference of its own, which is why
        // the first pointer is released.
        s->buffer = static_cast<Tevra::IDirectSoundBuffer*>(static_cast<Tevra::IDirectSoundBuffer8*>(eight));
        first->Release();
    } else {
        s->buffer = first;
    }
    s->secondEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (s->wakeEvent && s->secondEvent) {
        s->thread = CreateThread(nullptr, 0, StreamThreadEntry, s, CREATE_SUSPENDED, &s->threadId);
        if (s->thread) {
            ResumeThread(s->thread);
            // Set only once the thread exists. The return value tells of the buffer alone; whether
            // the stream can take commands shows in this flag.
            s->created = 1;
        }
    }
    return hr;
}

void RyStreamDestroy(RyStreamPlayer* s)
{
    if (!s) return;
    if (s->created) {
        // A stream paused by RySoundPauseAll still has its stateLock held by this thread. It is
        // given back before the wait for the stream thread below.
        ResumeStream(s);
        RyStreamPlayerSend(s, RY_STREAM_CMD_STOP, 0);
        RyStreamPlayerSend(s, RY_STREAM_CMD_QUIT, 0);
        while (s->quitWord != 0) Sleep(10);
        if (s->thread) {
            // The quit word can turn zero while the thread is still on its way out, so the handle
            // is waited on too before the decoder and the locks go.
            WaitForSingleObject(s->thread, INFINITE);
            CloseHandle(s->thread);
        }
        s->thread = nullptr;
    }
    delete s->decoder;
    s->decoder = nullptr;
    if (s->secondEvent) CloseHandle(s->secondEvent);
    s->secondEvent = nullptr;
    RyStreamPlayerFreeSync(s);
    if (s->buffer) {
        s->buffer->Stop();
        s->buffer->Release();
    }
    s->buffer = nullptr;
    s->created = 0;
}

HRESULT RySoundStart(RySoundSystem* system)
{
    Tevra::IDirectSound* ds = nullptr;
    const HRESULT hr = DirectSoundCreate(nullptr, &ds, nullptr);
    if (hr < 0 || !ds) return hr < 0 ? hr : DSERR_E_FAIL;
    system->directSound = ds;
    system->voices->directSound = ds;
    ds->SetCooperativeLevel(RyMainWindow, 2);
    system->caps = {};
    // DirectSound requires the structure's size to be filled in before the call.
    system->caps.dwSize = sizeof(DSCAPS);
    ds->GetCaps(&system->caps);
    ds->GetSpeakerConfig(&system->speakerConfig);

    system->primaryDescription = {};
    system->primaryDescription.dwSize = sizeof(DSBUFFERDESC);
    system->primaryDescription.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    if (ds->CreateSoundBuffer(&system->primaryDescription, &system->primary, nullptr) >= 0 && system->primary) {
        const WAVEFORMATEX pcm = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        system->primary->SetFormat(&pcm);
        void* out = nullptr;
        if (system->primary->QueryInterface(IID_IDirectSound3DListener, &out) >= 0 && out) {
            rySoundListener = static_cast<Tevra::IDirectSound3DListener*>(out);
            rySoundListener->SetPosition(0, 0, 0, DS3D_DEFERRED);
            rySoundListener->SetOrientation(0, 0, 1, 0, 1, 0, DS3D_DEFERRED);
            // Rolloff 0 switches off DirectSound's own fading with distance; RySoundPlayAt works
            // out the loudness itself and passes positions relative to the listener, who stays at
            // the origin. The deferred settings take effect together at the commit.
            rySoundListener->SetRolloffFactor(0, DS3D_DEFERRED);
            rySoundListener->CommitDeferredSettings();
        }
    }
    for (RySoundVoice& v : system->voices->voices) {
        v = RySoundVoice{};
        // Zero is a valid sample index, so an unused voice gets all ones instead.
        v.soundId = 0xFFFFFFFFu;
    }
    system->voices->activeVoices = 0;
    for (RyStreamPlayer*& s : ryStreams) {
        if (!s) s = new RyStreamPlayer();
        // A failed stream does not fail the start: it stays in the array with created at 0, and
        // StreamOf then hides it.
        RyStreamCreate(s, ds, RY_STREAM_PRESET_SYSTEM);
    }
    return hr;
}

// In hundredths of a decibel, 3 dB below the converted level and never under DirectSound's
// minimum. A level of -1234.5 becomes -1234 and then -1534, while -9900 would give -10200 and is
// held at -10000.
int32_t RyStreamVolumeOf(int32_t linear)
{
    return std::max(int32_t(std::trunc(RySoundDecibels(linear))) - 300, -10000);
}

// Takes effect at once, without the command queue. The wish is stored even when the player has no
// buffer.
void RyStreamSetVolume(int32_t index, int32_t linear)
{
    RyStreamPlayer* s = ryStreams[index ? 1 : 0];
    if (!s) return;
    const int32_t volume = RyStreamVolumeOf(linear);
    EnterCriticalSection(&s->volumeLock);
    s->requestedVolume = volume;
    if (s->buffer) {
        s->buffer->SetVolume(volume);
        s->appliedVolume = volume;
    }
    LeaveCriticalSection(&s->volumeLock);
}

void RySoundPlayStereo(const RyStereoRequest* r)
{
    RyStreamPlayer* s = StreamOf(r->stream);
    uint32_t flags = r->immediate ? 0 : 2;
    const RySoundRecord* records = RySoundNames.records;
    if (records && r->sample < RY_SOUND_RECORDS && records[r->sample].words[1] == 0) flags |= 1;
    if (s) {
        // The order matters: stop the old sound, set the name and start under stateLock, then
        // queue the open and the play that rely on them.
        RyStreamPlayerSend(s, RY_STREAM_CMD_STOP, 0);
        EnterCriticalSection(&s->stateLock);
        const RySoundVoiceTable& t = rySoundVoices;
        // An index outside the bank gives an empty name, and the open and play are still queued.
        const char* name = (t.bank && r->sample < t.bankCount) ? t.bank[r->sample].path : "";
        std::snprintf(s->requestedName, 1024, "%s", name);
        s->requestedStart = r->start;
        LeaveCriticalSection(&s->stateLock);
        RyStreamPlayerSend(s, RY_STREAM_CMD_OPEN, 0);
        RyStreamPlayerSend(s, RY_STREAM_CMD_PLAY, flags);
    }
    if (ryStreams[r->stream ? 1 : 0]) RyStreamSetVolume(r->stream, r->volume);
}

int32_t RySoundPlayStereoDesc(const RyStereoDescriptor* d)
{
    if (rySoundOff || !rySoundInitialised) return 1;
    // Converting a NaN or an infinity to an integer is undefined, so such volumes become 0 before
    // the clamp.
    const float v = std::isfinite(d->volume) ? d->volume : 0.0f;
    // Bit 17 of the flags makes the request immediate: 0x20000 >> 16 is 2, which passes the mask.
    const RyStereoRequest r = {int32_t(d->stream), d->sample, d->start, int32_t(std::clamp(v, 0.0f, 16383.0f)),
                               int32_t((d->flags >> 16) & 2)};
    RySoundPlayStereo(&r);
    return 0;
}

// Returns 0 for idle, 1 for playing and 2 for in between. A queued stop outranks playing, so a
// stream about to end gives 2, while a playing stream with some other command queued still gives
// 1.
int32_t RyStreamStatus(int32_t index)
{
    RyStreamPlayer* s = ryStreams[index ? 1 : 0];
    if (!s || !s->created) return 0;
    EnterCriticalSection(&s->queueLock);
    const bool stopQueued = StopQueued(s);
    const bool queued = s->queuedCount > 0;
    LeaveCriticalSection(&s->queueLock);
    if (stopQueued) return 2;
    const int32_t state = s->playState;
    if (state == RY_STREAM_PLAYING || (state == RY_STREAM_PAUSED && s->playingFlag)) return 1;
    if (queued) return 2;
    if (state == RY_STREAM_STOPPED || state == RY_STREAM_PAUSED) return 0;
    return 2;
}

void RyStreamStop(int32_t index)
{
    if (RyStreamPlayer* s = StreamOf(index)) RyStreamPlayerSend(s, RY_STREAM_CMD_STOP, 0);
}

void RyStreamPause(int32_t index)
{
    if (RyStreamPlayer* s = StreamOf(index)) RyStreamPlayerSend(s, RY_STREAM_CMD_PAUSE, 0);
}

void RyStreamResume(int32_t index)
{
    if (RyStreamPlayer* s = StreamOf(index)) RyStreamPlayerSend(s, RY_STREAM_CMD_RESUME, 0);
}

// Queues the stops and returns without waiting for the streams to fall silent.
void RyShutdownPrepare()
{
    RyStreamStop(0);
    RyStreamStop(1);
    RyStopMovie();
}

void RySoundStopStereo(int32_t wait)
{
    RySoundVoicesStopAll();
    // Without the wait flag only the sample voices are stopped, and both streams play on.
    if (!wait) return;
    RyStreamStop(0);
    RyStreamStop(1);
    // Blocks the calling thread, looking every 10 ms, until both streams have worked off their
    // queues and come to rest.
    for (;;) {
        bool idle = true;
        for (int i = 0; i < 2; ++i)
            if (RyStreamPlayer* s = StreamOf(i)) idle &= Idle(s);
        if (idle) break;
        Sleep(10);
    }
}

void RySoundStopAll()
{
    RyStreamStop(0);
    RyStreamStop(1);
    RySoundVoicesStopAll();
}

// Returns with the stateLock of each paused stream still held, which keeps other threads out of it
// until RySoundResumeAll or RyStreamDestroy runs on this same thread. Sample voices are stopped
// for good; resuming does not restart them.
void RySoundPauseAll()
{
    if (!rySoundInitialised) return;
    RySoundVoicesStopAll();
    for (RyStreamPlayer* s : ryStreams) {
        // A second pause would hold the section twice and one resume would not free it.
        if (!s || !s->created || s->pausedByFocus) continue;
        EnterCriticalSection(&s->stateLock);
        EnterCriticalSection(&s->volumeLock);
        if (s->playState == RY_STREAM_PLAYING && s->buffer) s->buffer->Stop();
        LeaveCriticalSection(&s->volumeLock);
        s->pausedByFocus = 1;
    }
}

void RySoundResumeAll()
{
    if (!rySoundInitialised) return;
    for (RyStreamPlayer* s : ryStreams)
        if (s && s->created) ResumeStream(s);
}

void RySoundThreadWake()
{
    if (g_loaderEvent) SetEvent(g_loaderEvent);
}

void RySoundOutputUpdate()
{
    if (rySoundListener) rySoundListener->CommitDeferredSettings();
}

void RySfxUpdate()
{
    RySoundVoicesUpdate(&rySoundVoices);
}

// Does nothing at all, not even the voice update, until a table has been set. A signal of 0
// refreshes the copy without waking the loader.
void RySoundUpdateSignal(int32_t signal)
{
    RySoundParamTable& t = RySoundParams;
    if (!t.values || !t.live) return;
    // The loader works from this copy, so the caller may change its own array between updates.
    // Covering 1750 samples takes 110 words, or 220 bytes.
    std::memcpy(t.values, t.live, size_t(t.count) * 2);
    if (signal) RySoundThreadWake();
    RySoundOutputUpdate();
    RySfxUpdate();
    RySoundLayerUpdate();
}

void RySoundUpdate()
{
    RySoundUpdateSignal(1);
}

// ---------------------------------------------------------------------------
// The sample loader.

int32_t RySoundLoadSample(RySoundSystem* system, const RySoundRecord* record, uint32_t index)
{
    RySoundVoiceTable& t = *system->voices;
    if (!t.bank || index >= t.bankCount || !record || !record->name) return 0;
    RySoundBankEntry& e = t.bank[index];
    // Marks the entry so that RySoundLoaderScan does not try the same sample again at each wake.
    // The early return above leaves no mark.
    auto failed = [&e] {
        e.loadFailed = 1;
        return 0;
    };
    if (!system->directSound) return failed();
    char path[RY_SOUND_PATH_BYTES];
    const char* root = RyFileGetRootDir();
    std::snprintf(path, sizeof path, "%s%s", root ? root : "", record->name);
    // The reader adds the extension itself.
    const size_t n = std::strlen(path);
    // "hit.wav" is cut to "hit", since Open would otherwise look for "hit.wav.wav".
    if (n > 4 && RyStrICmp(path + n - 4, ".wav") == 0) path[n - 4] = 0;
    WavReader reader;
    if (reader.Open(nullptr, path, nullptr, nullptr) != 0) return failed();
    DSBUFFERDESC d = {};
    d.dwSize = sizeof(DSBUFFERDESC);
    d.dwFlags = 184;
    d.dwBufferBytes = reader.GetSizeBytes();
    WAVEFORMATEX format = *reader.GetFormat();
    d.lpwfxFormat = &format;
    // RySoundPlayAt uses this as the playing frequency, so the sample sounds at the rate it was
    // stored with.
    e.sampleRate = format.nSamplesPerSec;
    Tevra::IDirectSoundBuffer* buffer = nullptr;
    if (system->directSound->CreateSoundBuffer(&d, &buffer, nullptr) < 0 || !buffer) return failed();
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Locking the whole buffer from offset 0 means the region does not wrap, so the first pointer
    // covers it all.
    if (buffer->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER) < 0 || !p1) {
        buffer->Release();
        return failed();
    }
    uint32_t got = 0;
    // A short read counts as a failure, because the rest of the buffer would hold no sound data.
    const bool ok = reader.Read(p1, n1, &got) == 0 && got >= n1;
    buffer->Unlock(p1, n1, p2, n2);
    reader.Close();
    if (!ok) {
        buffer->Release();
        return failed();
    }
    // The file was read into a buffer no one else knows yet, so the lock is needed just for the
    // swap. The old source is released here, and loaded is set after the new one is in place.
    EnterCriticalSection(&g_sampleLock);
    if (e.source) e.source->Release();
    e.source = buffer;
    e.loaded = 1;
    LeaveCriticalSection(&g_sampleLock);
    return 1;
}

// Brings the bank in line with the wanted bits, holding g_sampleTableLock for the whole pass, file
// reads included. Checking the quit flag at each entry lets a shutdown cut the pass short.
void RySoundLoaderScan()
{
    RySoundVoiceTable& t = rySoundVoices;
    const RySoundRecord* records = RySoundNames.records;
    if (!g_locksMade || !records) return;
    EnterCriticalSection(&g_sampleTableLock);
    for (uint32_t i = 0; i < t.bankCount && i < RY_SOUND_RECORDS && !g_loaderQuit; ++i) {
        RySoundBankEntry& e = t.bank[i];
        const bool wanted = SampleWanted(i);
        if (wanted == (e.loaded != 0)) continue;
        // Samples with lower numbers are neither loaded nor released here, whatever their wanted
        // bit says.
        const bool onDemand = records[i].number >= RY_SOUND_ON_DEMAND;
        if (!wanted && onDemand) {
            EnterCriticalSection(&g_sampleLock);
            if (e.source) e.source->Release();
            e.source = nullptr;
            e.loaded = 0;
            LeaveCriticalSection(&g_sampleLock);
        } else if (wanted && !e.loadFailed && onDemand && RyStrICmp(rySoundSampleExtension, ".wav") == 0) {
            RySoundLoadSample(&rySoundSystem, &records[i], i);
        }
    }
    LeaveCriticalSection(&g_sampleTableLock);
}

// ---------------------------------------------------------------------------
// Shutdown.

void RySoundShutdown()
{
    if (!rySoundInitialised) return;
    for (int i = 1; i >= 0; --i) {
        if (ryStreams[i]) {
            RyStreamDestroy(ryStreams[i]);
            delete ryStreams[i];
            ryStreams[i] = nullptr;
        }
    }
    if (g_loaderThread) {
        // The flag must be set before the signal: the thread reads it right after waking and would
        // otherwise scan and go back to sleep.
        g_loaderQuit = 1;
        SetEvent(g_loaderEvent);
        while (g_loaderRunning) Sleep(10);
        // The running flag clears just before the thread returns, so this wait covers its last
        // steps. The event is closed only afterwards, because the thread waits on it.
        WaitForSingleObject(g_loaderThread, INFINITE);
        CloseHandle(g_loaderThread);
        g_loaderThread = nullptr;
    }
    if (g_loaderEvent) CloseHandle(g_loaderEvent);
    g_loaderEvent = nullptr;
    // While the engine is quitting the table is not freed here. The loader has ended by now, so
    // nothing on that thread reads it any more.
    if (!RyEngineQuitting && RySoundParams.values) RyMemFree(0, RySoundParams.values);
    RySoundParams = RySoundParamTable{};
    rySoundInitialised = 0;
}

void RySoundDestroy(RySoundSystem* system)
{
    // Must come first: the loader uses the bank and the device, and the streams own buffers made
    // from that device.
    RySoundShutdown();
    RySoundVoiceTable& t = *system->voices;
    for (RySoundVoice& v : t.voices) {
        // The voices' 3D interfaces go before RySfxReleaseAll, and the device is released last,
        // after the objects created from it.
        if (v.buffer3D) v.buffer3D->Release();
        v.buffer3D = nullptr;
    }
    RySfxReleaseAll(&t);
    std::free(t.bank);
    t.bank = nullptr;
    t.bankCount = 0;
    if (rySoundListener) rySoundListener->Release();
    rySoundListener = nullptr;
    if (system->primary) system->primary->Release();
    system->primary = nullptr;
    if (system->directSound) system->directSound->Release();
    system->directSound = nullptr;
    t.directSound = nullptr;
}

void RyAudioError(RySoundSystem*, const char* format, ...)
{
    char line[256 + 16];
    char message[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format ? format : "", ap);
    va_end(ap);
    std::snprintf(line, sizeof line, "AudioError  : %s", message);
}
