/*
 * Keeps the sound bank and plays its samples through DirectSound voices, each a duplicate of a
 * bank buffer held in a fixed slot. RySfxInit builds the bank's paths and empties the slots; a
 * caller then allocates a slot, may position it, and starts it with a level from the decibel
 * table. RySoundVoicesUpdate has to run regularly, since it fades long positional loops and gives
 * back plain slots that have stopped. Voice buffers are given up through ReleaseVoice, which keeps
 * the active count in step.
 */
#include "ry2api/rysound3/rysoundvoice.h"

#include "Pellum/Win32Time.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A failed status query counts as not playing, so the update then frees a plain voice.
bool Playing(Tevra::IDirectSoundBuffer* b)
{
    DWORD status = 0;
    return b->GetStatus(&status) >= 0 && (status & DSBSTATUS_PLAYING);
}

bool Looping(Tevra::IDirectSoundBuffer* b)
{
    DWORD status = 0;
    return b->GetStatus(&status) >= 0 && (status & DSBSTATUS_LOOPING);
}

// Clearing buffer is what marks the slot free for the allocator. The active count drops only when
// a buffer was held, so releasing an empty slot leaves it right.
void ReleaseVoice(RySoundVoiceTable* t, RySoundVoice& v)
{
    if (v.buffer3D) v.buffer3D->Release();
    if (v.buffer) {
        v.buffer->Stop();
        v.buffer->Release();
        --t->activeVoices;
    }
    v = RySoundVoice{};
    // Zero is a valid bank index, so an idle slot carries the all-ones id instead.
    v.soundId = 0xFFFFFFFFu;
}

void MakeLocks(RySoundVoiceTable* t)
{
    if (t->locksMade) return;
    InitializeCriticalSection(&t->startLock);
    InitializeCriticalSection(&t->releaseLock);
    t->locksMade = 1;
}

// Lower case (A-Z and the Latin-1 capitals), without a trailing "_l" when
// longer than it, with the stream extension.
void StreamTrackPath(char* out, const char* root, const char* name)
{
    char path[RY_SOUND_PATH_BYTES];
    if (std::snprintf(path, sizeof path, "%s%s", root, name) >= int(sizeof path)) path[0] = 0;
    for (char* c = path; *c; ++c) {
        const auto u = uint8_t(*c);
        if ((u >= 'A' && u <= 'Z') || (u >= 192 && u <= 223)) *c = char(u + 32);
    }
    const size_t n = std::strlen(path);
    const size_t nameLength = std::strlen(name);
    // With root "snd/" and name "TITLE_L" the path is now "snd/title_l" and loses its last two
    // characters. A path emptied for being too long has n = 0, and the n >= 2 test keeps the
    // pointer inside the array.
    if (nameLength > 2 && n >= 2 && std::strcmp(path + n - 2, "_l") == 0) path[n - 2] = 0;
    if (std::snprintf(out, RY_SOUND_PATH_BYTES, "%s%s", path, rySoundStreamExtension) >= RY_SOUND_PATH_BYTES)
        out[0] = 0; // a cut name would open another file
}

uint32_t Now()
{
    // With the top bit cleared the clock wraps at 0x80000000, which the elapsed time in
    // RySoundVoicesUpdate relies on.
    return timeGetTime() & 0x7FFFFFFFu;
}

} // namespace

RySoundVoiceTable rySoundVoices;
RySoundGlobals rySound;
char rySoundStreamExtension[16] = ".ogg";
char rySoundSampleExtension[16] = ".wav";

// Touches only the position slots and the decibel table, so the master volume, the enable flag and
// the fade settings survive a repeated RySfxInit.
void RySoundGlobalsInit()
{
    for (auto& slot : rySound.positionSlots)
        for (float& c : slot) c = 3.4028235e38f;
    rySound.decibels[0] = -10000.0f;
    // Hundredths of a decibel below full volume: 16383 gives 0, 8192 about -602, 1 about -8429.
    // Zero has no logarithm, hence the fixed floor in entry 0.
    for (int v = 1; v < RY_SOUND_DECIBEL_ENTRIES; ++v)
        rySound.decibels[v] = (float)(2000.0 * std::log10((double)v / 16383.0));
}

float RySoundDecibels(int32_t linear)
{
    return rySound.decibels[(linear >= 0 && linear < RY_SOUND_DECIBEL_ENTRIES) ? linear : 0];
}

int32_t RySoundApplyMaster(int32_t volume)
{
    if (rySound.masterVolume == RY_SOUND_MASTER_UNCHANGED) return volume;
    // The product is taken in 64 bits so it cannot overflow; volume 8000 with master 8192 gives
    // 4000.
    return int32_t((int64_t)volume * rySound.masterVolume / RY_SOUND_MASTER_UNCHANGED);
}

void RySfxInit(const RySoundRecord* table)
{
    RySoundVoiceTable* t = &rySoundVoices;
    MakeLocks(t);
    // Bank buffers must be released before the entries below are cleared or freed, because
    // clearing an entry drops its pointer without a Release.
    if (rySoundSystem.directSound)
        RySfxReleaseAll(t);
    else
        RySoundStart(&rySoundSystem);
    if (!table) table = RySoundNames.records;
    RySoundGlobalsInit();
    uint32_t count = 0;
    // The registry's end marker has no name. The music tracks' own marker
    // (the first group's last record) is passed over when samples follow it.
    const uint32_t musicEnd =
        table == RySoundNames.records && RySoundNames.firstCount ? RySoundNames.firstCount - 1 : RY_SOUND_RECORDS;
    auto named = [table](uint32_t i) { return table[i].name && table[i].number != -1; };
    // With firstCount 10, record 9 is the marker; it is counted when record 10 is named, so bank
    // indexes keep matching the table. For any other table musicEnd equals the loop's limit and no
    // gap is passed over.
    while (table && count < RY_SOUND_RECORDS &&
           (named(count) || (count == musicEnd && !table[count].name && count + 1 < RY_SOUND_RECORDS &&
                             named(count + 1))))
        ++count;
    if (t->bank && t->bankCount < count) {
        std::free(t->bank);
        t->bank = nullptr;
    }
    if (!t->bank && count) t->bank = static_cast<RySoundBankEntry*>(std::calloc(count, sizeof(RySoundBankEntry)));
    // A failed allocation leaves the count at 0, so the index checks elsewhere refuse every sound.
    t->bankCount = t->bank ? count : 0;
    const char* root = RyFileGetRootDir();
    for (uint32_t i = 0; i < t->bankCount; ++i) {
        RySoundBankEntry& e = t->bank[i];
        e = RySoundBankEntry{};
        const char* name = table[i].name;
        if (!name)
            continue; // the music marker: never loaded
        if (table[i].number < RY_SOUND_ON_DEMAND) {
            e.loaded = 1;
            StreamTrackPath(e.path, root ? root : "", name);
        } else {
            if (std::snprintf(e.path, sizeof e.path, "%s%s", root ? root : "", name) >= int(sizeof e.path)) e.path[0] = 0;
        }
    }
    for (RySoundVoice& v : t->voices) {
        v = RySoundVoice{};
        v.soundId = 0xFFFFFFFFu;
    }
    t->activeVoices = 0;
}

// The new voice is silent until RySoundVoiceStart. A plain voice must be started before the next
// update, which releases plain voices that are not playing.
int32_t RySoundVoiceAlloc(RySoundVoiceTable* t, uint32_t soundId, bool positional)
{
    if (!t->directSound || !rySound.enabled || !t->bank || soundId >= t->bankCount) return -1;
    RySoundBankEntry& e = t->bank[soundId];
    if (!e.loaded || !e.source) return -1;
    // Plain voices search slots 0 to 31 and positional ones 32 to 63, so neither kind can use up
    // the other's slots.
    const int first = positional ? RY_SOUND_FIRST_POSITIONAL : 0;
    int slot = -1;
    for (int i = first; i < first + RY_SOUND_FIRST_POSITIONAL && slot < 0; ++i)
        if (!t->voices[i].buffer) slot = i;
    if (slot < 0) return -1;
    MakeLocks(t);
    EnterCriticalSection(&t->startLock);
    Tevra::IDirectSoundBuffer* copy = nullptr;
    const HRESULT hr = t->directSound->DuplicateSoundBuffer(e.source, &copy);
    if (hr < 0 || !copy) {
        LeaveCriticalSection(&t->startLock);
        return -1;
    }
    RySoundVoice& v = t->voices[slot];
    v = RySoundVoice{};
    v.buffer = copy;
    v.bankEntry = &e;
    v.soundId = soundId;
    v.positional = positional ? 1 : 0;
    ++t->activeVoices;
    LeaveCriticalSection(&t->startLock);
    return slot;
}

int32_t RySoundVoiceSetPosition(RySoundVoiceTable* t, int32_t slot, const float* position, int32_t apply)
{
    if (slot < 0 || slot >= RY_SOUND_VOICES || !position) return -1;
    RySoundVoice& v = t->voices[slot];
    if (!v.buffer) return -1;
    const DWORD when = apply ? DS3D_IMMEDIATE : DS3D_DEFERRED;
    HRESULT hr = 0;
    // Distances and mode are sent only when the interface is first fetched, so later changes to
    // rySound's distances do not reach this voice.
    if (!v.buffer3D) {
        void* out = nullptr;
        hr = v.buffer->QueryInterface(IID_IDirectSound3DBuffer, &out);
        if (hr < 0 || !out) return hr < 0 ? hr : -1;
        v.buffer3D = static_cast<Tevra::IDirectSound3DBuffer*>(out);
        v.buffer3D->SetMaxDistance(rySound.distanceMax, when);
        v.buffer3D->SetMinDistance(rySound.distanceMin, when);
        v.buffer3D->SetMode(DS3DMODE_NORMAL, when);
    }
    return v.buffer3D->SetPosition(position[0], position[1], position[2], when);
}

LONG RySoundBufferVolume(float decibels)
{
    // A table value of -602.007 becomes -602 and then -902; -9900 would reach -10200 and is held
    // at -10000. Infinity and NaN count as silence.
    const double whole = std::isfinite(decibels) ? std::trunc(double(decibels)) : -10000.0;
    return LONG(std::clamp(whole - 300.0, -10000.0, 0.0));
}

// On a voice that is already playing this updates volume, frequency and start time, which puts off
// its fade, but does not call Play again.
void RySoundVoiceStart(RySoundVoiceTable* t, int32_t slot, uint8_t loop, float decibels, int32_t frequency)
{
    if (slot < 0 || slot >= RY_SOUND_VOICES) return;
    RySoundVoice& v = t->voices[slot];
    if (!v.buffer) return;
    v.loop = loop;
    v.buffer->SetVolume(RySoundBufferVolume(decibels));
    v.frequency = frequency;
    // Widening first lets even the lowest int32_t lose its sign without overflow.
    v.buffer->SetFrequency(DWORD(std::llabs(int64_t(frequency))));
    v.startTime = Now();
    v.lifetime = rySound.voiceLifetime;
    v.fadeEnable = (v.positional && loop) ? 1 : 0;
    if (!Playing(v.buffer)) v.buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

void RySoundVoicesUpdate(RySoundVoiceTable* t)
{
    t->plainSeen = 0;
    t->positionalSeen = 0;
    const uint32_t now = Now();
    t->lastUpdate = now;
    for (int i = RY_SOUND_FIRST_POSITIONAL; i < RY_SOUND_VOICES; ++i) {
        RySoundVoice& v = t->voices[i];
        if (!v.buffer) continue;
        ++t->positionalSeen;
        // A positional one-shot has fadeEnable 0, so this loop does not free it when it ends; it
        // keeps its slot until a release call.
        if (v.fadeEnable && Looping(v.buffer)) {
            int64_t elapsed = int64_t(now) - int64_t(v.startTime);
            // Undoes the clock's wrap: a start at 0x7FFFFFF0 and now at 0x10 give 32 ms.
            if (elapsed < 0) elapsed += 0x80000000LL;
            if (elapsed > int64_t(v.lifetime)) {
                v.expired = 1;
                LONG volume = 0;
                v.buffer->GetVolume(&volume);
                // At fadeRate 1 a voice at -300 goes to -3800 on the first update past its delay;
                // the next would give -7300, below the -7000 limit, so it is released.
                const double lowered = double(volume) - 3500.0 * double(rySound.fadeRate);
                if (lowered >= -7000.0) {
                    v.buffer->SetVolume(LONG(std::min(lowered, 0.0)));
                } else {
                    ReleaseVoice(t, v);
                    continue;
                }
            } else {
                v.expired = 0;
            }
        }
        v.changed = 0;
    }
    for (int i = 0; i < RY_SOUND_FIRST_POSITIONAL; ++i) {
        RySoundVoice& v = t->voices[i];
        if (!v.buffer) continue;
        ++t->plainSeen;
        if (!Playing(v.buffer)) ReleaseVoice(t, v);
    }
}

// The bank array and its paths stay, but loaded is cleared, so RySoundVoiceAlloc refuses each
// sound until its entry is loaded again.
void RySfxReleaseAll(RySoundVoiceTable* t)
{
    MakeLocks(t);
    EnterCriticalSection(&t->releaseLock);
    for (RySoundVoice& v : t->voices)
        if (v.buffer || v.buffer3D) ReleaseVoice(t, v);
    for (uint32_t i = 0; t->bank && i < t->bankCount; ++i) {
        RySoundBankEntry& e = t->bank[i];
        if (e.source) e.source->Release();
        e.source = nullptr;
        e.loaded = 0;
        e.loadFailed = 0;
    }
    t->activeVoices = 0;
    LeaveCriticalSection(&t->releaseLock);
}

void RySoundVoiceRelease(RySoundVoiceTable* t, int32_t slot)
{
    if (slot < 0 || slot >= RY_SOUND_VOICES) return;
    MakeLocks(t);
    EnterCriticalSection(&t->releaseLock);
    ReleaseVoice(t, t->voices[slot]);
    LeaveCriticalSection(&t->releaseLock);
}

// Bank buffers are kept, so sounds can be started again without a reload.
void RySoundVoicesStopAll()
{
    RySoundVoiceTable* t = &rySoundVoices;
    for (RySoundVoice& v : t->voices) {
        if (v.buffer || v.buffer3D) ReleaseVoice(t, v);
        else {
            v = RySoundVoice{};
            v.soundId = 0xFFFFFFFFu;
        }
    }
}

void RySoundSetVoiceTime(float seconds)
{
    const double ms = std::trunc(double(seconds) * 1000.0);
    // 2.5 seconds gives 2500. Negative, NaN and too large values give 0, which lets a loop fade as
    // soon as any time has passed.
    rySound.voiceLifetime = ms > 0.0 && ms < 4294967295.0 ? uint32_t(ms) : 0;
}

int32_t RySfxIsLoaded(uint32_t n)
{
    const RySoundVoiceTable& t = rySoundVoices;
    // Tests the buffer and not the loaded flag, which RySfxInit also sets for stream tracks that
    // have no buffer.
    return t.bank && n < t.bankCount && t.bank[n].source ? 1 : 0;
}

Tevra::IDirectSoundBuffer* RySoundGetWord(uint32_t n)
{
    return n < RY_SOUND_VOICES ? rySoundVoices.voices[n].buffer : nullptr;
}

// The pointer leads into the bank array, which RySfxInit frees when a larger table needs more
// room, so do not keep it across that call.
RySoundBankEntry* RySoundGetSlot(uint32_t n)
{
    const RySoundVoiceTable& t = rySoundVoices;
    return t.bank && n < t.bankCount ? &t.bank[n] : nullptr;
}
