/*
 * Starts, adjusts and stops voices by sample handle, and forwards the upkeep of the bank to the
 * loader. Both play calls go through Start, which scales the volume, attenuates it by distance
 * when a position is given, takes a voice and starts its buffer. The voice number it returns is an
 * index into the shared table rySoundVoices, which the later voice calls use again.
 */
#include "ry2api/rysound3/rysamplebank.h"

#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rysound3/rysound3d.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include <algorithm>

int32_t RySampleLoad(const char* path, int32_t stream, int32_t global)
{
    // Stream tracks are numbered by their record; other samples from the
    // on-demand range, loaded while needed.
    const int32_t handle = RySoundRegisterFile(path, stream ? 1 : 0, global ? 1u : 0u);
    // A handle above 0x7FFE becomes -1, while a negative result passes through unchanged.
    return handle > 0x7FFE ? -1 : handle;
}

void RySoundBankInit(const void* table)
{
    RySfxInit(static_cast<const RySoundRecord*>(table));
}

void RySampleSetNeededSet(const uint16_t* bits, int32_t words)
{
    RySoundSetParamTable(reinterpret_cast<const int16_t*>(bits), words);
}

void RySoundApplyNeeded(int32_t flag)
{
    RySoundUpdateSignal(flag);
}

int32_t RySampleIsLoaded(uint32_t handle)
{
    return RySfxIsLoaded(handle);
}

int32_t RySampleRate(uint32_t handle)
{
    // The loaded check comes first, so the bank is indexed only with a handle that passed it.
    const RySoundBankEntry* entry = RySfxIsLoaded(handle) ? &rySoundVoices.bank[handle] : nullptr;
    return entry ? int32_t(entry->sampleRate) : 0;
}

namespace {

int32_t Start(const float* position, uint32_t handle, int32_t volume, int32_t frequency, bool loop)
{
    RySoundVoiceTable* t = &rySoundVoices;
    if (!RySfxIsLoaded(handle))
        return -1;
    // The clamp comes before the master scaling, so the scaling gets a volume from 0 to 16383.
    volume = RySoundApplyMaster(std::clamp(volume, 0, 16383));
    float decibels = RySoundDecibels(volume);
    float relative[3] = {};
    if (position) {
        // Attenuation runs before a voice is taken, so a one-shot sound out of range returns -1
        // without using a slot. A looping sound out of range still gets its voice, at the level
        // for volume 0.
        const int32_t attenuated = RySound3DAttenuate(relative, position, volume);
        if (attenuated == 0 && !loop)
            return -1;
        decibels = RySoundDecibels(attenuated);
    }
    const int32_t slot = RySfxPlay(t, handle, position != nullptr);
    if (slot < 0)
        return -1;
    if (position) {
        RySoundSetPosition3D(t, slot, relative, 1);
        t->voices[slot].nearDist = rySound3DNear;
        t->voices[slot].farDist = rySound3DFar;
    }
    t->voices[slot].volume = volume;
    // A frequency of 0 or less selects the sample's native rate.
    RySfxStart(t, slot, loop ? 1 : 0, decibels, frequency > 0 ? frequency : RySampleRate(handle));
    ++rySound.startedVoices;
    return slot;
}

} // namespace

int32_t RySoundPlay(const float* position, uint32_t handle, int32_t left, int32_t right, int32_t frequency)
{
    // The louder side sets the volume for both; the balance between left and right is not kept.
    return Start(position, handle, std::max(left, right), frequency, false);
}

int32_t RySoundPlayLooping(const float* position, uint32_t handle, int32_t volume, int32_t frequency)
{
    return Start(position, handle, volume, frequency, true);
}

int32_t RyVoiceIsPlaying(int32_t voice)
{
    if (voice < 0 || voice >= RY_SOUND_VOICES)
        return 0;
    Tevra::IDirectSoundBuffer* buffer = rySoundVoices.voices[voice].buffer;
    DWORD status = 0;
    // A voice without a buffer, or whose status cannot be read, counts as not playing.
    return buffer && buffer->GetStatus(&status) >= 0 && (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

void RyVoiceStop(int32_t voice)
{
    RySoundVoiceRelease(&rySoundVoices, voice);
}

void RyVoiceSetVolumeAndRate(int32_t voice, int32_t volume, int32_t frequency)
{
    if (voice < 0 || voice >= RY_SOUND_VOICES)
        return;
    RySoundVoice& v = rySoundVoices.voices[voice];
    if (!v.buffer)
        return;
    v.volume = std::clamp(volume, 0, 16383);
    v.buffer->SetVolume(RySoundBufferVolume(RySoundDecibels(RySoundApplyMaster(v.volume))));
    // A rate of 0 or less leaves the current one, and an unchanged rate is not sent to the buffer
    // again.
    if (frequency > 0 && frequency != v.frequency) {
        v.frequency = frequency;
        v.buffer->SetFrequency(DWORD(frequency));
    }
}

int32_t RySoundFindListener(RySoundListener** out, const float* position, float farDistance)
{
    return RySoundNearestListener(out, position, farDistance);
}
