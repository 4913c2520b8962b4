/*
 * Starts, refreshes and stops sound effects in the fixed voice slots of a SoundInterface. A handle
 * joins a slot number with the generation filed there, so an old handle no longer matches once its
 * slot is reused. Sfx_Play refreshes the object behind a live handle; otherwise it chooses a
 * sample, applies the level's overrides and random variation, creates a sound object and files it
 * in a free slot. Calls by index or name without a handle share gSfxSharedHandle, which never
 * counts as live, so they ask for a new sound each time.
 */
#include "gameapi/sound/SfxPlayer.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "ry2api/rysound3/rysoundsystem.h"

// Rewritten whenever a call through it starts a sound, so it only names the latest of them.
uint32_t gSfxSharedHandle = 0;

namespace {

constexpr int32_t kSfxVoicesPerSample = 8;

// The slot is compared with the limit before it is used as an index. A handle for slot 5 with
// generation 7 is dead once that slot has been filed again under 12.
bool Live(const SoundInterface* sound, uint32_t handle)
{
    const uint32_t generation = SfxHandle_Generation(handle);
    const uint32_t slot = SfxHandle_Slot(handle);
    return generation != 0 && slot < uint32_t(kSfxVoiceSlots) && generation == sound->voices[slot].generation &&
           generation != SfxHandle_Generation(gSfxSharedHandle);
}

void Refresh(SoundInterface* sound, uint32_t* handle, const float* position, float volumeFactor, float pitchFactor)
{
    SoundObject* object = sound->voices[SfxHandle_Slot(*handle)].object;
    // The object has gone although the generation still matches. Clearing the handle means that
    // this call starts nothing, and the next one can start the sound afresh.
    if (!object) {
        *handle = 0;
        return;
    }
    // Puts the keep-alive count back to its starting value on each refresh, so a caller that goes
    // on calling keeps the sound.
    object->keepAlive = object->keepAliveFrames;
    if (position) {
        const float at[4] = {position[0], position[1], position[2], 1.0f};
        object->SetPosition(at);
    }
    object->SetVolumeAndPitch(volumeFactor, pitchFactor * object->basePitch);
}

// Changes only the fields named in the mask. Flags are set or cleared bit by bit, so the sample's
// other flags survive.
void ApplyOverride(SfxSample& s, const SoundLevelOverride& o)
{
    if (o.mask & kOverrideLoop)
        s.flags = o.loop ? s.flags | kSfxLoop : s.flags & ~kSfxLoop;
    if (o.mask & kOverrideSampleRate)
        s.sampleRate = o.sampleRate;
    if (o.mask & kOverridePitchVariation)
        s.pitchVariation = o.pitchVariation;
    if (o.mask & kOverrideVolume)
        s.volume = o.volume;
    if (o.mask & kOverrideVolumeVariation)
        s.volumeVariation = o.volumeVariation;
    if (o.mask & kOverridePriority)
        s.priority = o.priority;
    // The override needs a strictly higher priority; on a tie the sample keeps its own falloff.
    if ((o.mask & kOverrideFalloff) && o.falloff.priority > s.falloff.priority)
        s.falloff = o.falloff;
    if (o.mask & kOverrideNoReverb)
        s.flags = o.noReverb ? s.flags | kSfxNoReverb : s.flags & ~kSfxNoReverb;
    if (o.mask & kOverrideDuckMusic)
        s.flags = o.duckMusic ? s.flags | kSfxDuckMusic : s.flags & ~kSfxDuckMusic;
    if (o.mask & kOverrideDuckLevel)
        s.duckLevel = o.duckLevel;
    if (o.mask & kOverrideDuckAttack)
        s.duckAttack = o.duckAttack;
    if (o.mask & kOverrideDuckDecay)
        s.duckDecay = o.duckDecay;
}

} // namespace

// The caller's handle ends up as 0 whether or not it was still live, so calling again does no
// harm. A null handle is ignored.
void Sfx_VoiceStop(SoundInterface* sound, uint32_t* handle)
{
    if (!handle)
        return;
    if (sound && Live(sound, *handle))
        if (SoundObject* object = sound->voices[SfxHandle_Slot(*handle)].object) {
            // A negative voice means that the object holds none, so there is nothing to stop in
            // the sound system.
            if (object->voice >= 0)
                RyVoiceStop(object->voice);
            object->voice = -1;
            // No repeat and no second start: the next update destroys it.
            object->numRepeats = 0;
            object->destroyWhenFinished = 1;
            object->state = kSoundStopped;
        }
    *handle = 0;
}

// Makes the same slot and generation checks as Live but leaves out the shared-handle test, so the
// shared handle can be used here. A stale handle is set to 0.
void SfxVoice_SetParams(SoundInterface* sound, uint32_t* handle, float a, float b, float c)
{
    if (!handle)
        return;
    const uint32_t slot = SfxHandle_Slot(*handle), generation = SfxHandle_Generation(*handle);
    SoundObject* object = sound && generation != 0 && slot < uint32_t(kSfxVoiceSlots) &&
                                  sound->voices[slot].generation == generation
                              ? sound->voices[slot].object
                              : nullptr;
    if (!object) {
        *handle = 0;
        return;
    }
    object->voiceParams[0] = a;
    object->voiceParams[1] = b;
    object->voiceParams[2] = c;
}

// Gives no result: when a check fails, nothing starts and a stale handle stays as it was. Callers
// learn of a new voice only through the handle.
void Sfx_Play(SoundInterface* sound, int32_t index, const float* position, uint32_t* handle, float volumeFactor,
              float pitchFactor, int32_t sceneSlot, uint32_t userWord, int32_t keepAliveFrames)
{
    if (!sound || !sound->samples || index < 0 || index >= kSfxMaxSamples || index >= sound->sampleCount ||
        rySoundOff)
        return;
    if (sound->samples[index].Handle() > uint32_t(kSfxMaxSamples))
        return;
    // A null handle is replaced by an empty local one, which is never live, so the call always
    // tries to start a new sound.
    uint32_t scratch = 0;
    if (!handle)
        handle = &scratch;
    if (Live(sound, *handle)) {
        Refresh(sound, handle, position, volumeFactor, pitchFactor);
        return;
    }

    // Voices are counted by the index asked for, so the members of a group share one count under
    // the index that led to the group.
    int32_t busy = 0, same = 0;
    for (const SfxVoiceSlot& slot : sound->voices)
        if (slot.object) {
            ++busy;
            same += slot.object->sampleAsked == index;
        }
    if (busy == kSfxVoiceSlots || same > kSfxVoicesPerSample)
        return;

    // Kept because the group may replace index by the sample it picks; the object is told both.
    const int32_t asked = index;
    const uint16_t group = sound->samples[index].group;
    // A group number at or above the limit means that the sample belongs to no group. The picked
    // index is checked again before it is used.
    if (group < kSfxMaxGroups) {
        if (group >= sound->groupCount || !sound->groups[group].pick)
            return;
        index = sound->groups[group].pick(group);
        if (index < 0 || index >= sound->sampleCount)
            return;
    }
    SfxSample& record = sound->samples[index];
    // Zero stands for a rate not yet known. It is filled in once in the table itself, before the
    // copy is made, so later plays have it too.
    if (record.sampleRate == 0)
        record.sampleRate = RySampleRate(record.Handle());

    // The overrides go into this copy and last for one play; the table entry stays unchanged for
    // other levels.
    SfxSample copy = record;
    SoundLevelManager* level = sound->levelManager;
    if (level)
        if (const SoundLevelOverride* o = level->FindOverride(index))
            ApplyOverride(copy, *o);

    // A one-shot sound beyond its far distance is dropped here, since it would not be heard. Loops
    // skip the test. If no listener is found, the sound plays without a position.
    if (position && !(copy.flags & kSfxLoop)) {
        RySoundListener* listener = nullptr;
        if (!RySoundFindListener(&listener, position, copy.falloff.farDist))
            position = nullptr;
        else if (RySoundListenerDistance(listener, position, copy.falloff.farDist) > copy.falloff.farDist)
            return;
    }
    if (copy.flags & kSfxForce2D)
        position = nullptr;

    SoundStartBlock block{};
    // The block points at a local copy, so the pointer is valid only until this function returns.
    block.sample = &copy;
    if (position) {
        block.position[0] = position[0];
        block.position[1] = position[1];
        block.position[2] = position[2];
        block.position[3] = 1.0f;
        if (!(copy.flags & kSfxNoReverb))
            block.environment = level ? level->environment : nullptr;
    } else {
        for (int i = 0; i < 4; ++i)
            block.position[i] = kSoundNonPositional[i];
    }

    const float r1 = RyRandFloatSeeded(nullptr);
    float x = RyRandFloat() - 0.5f;
    if (!(copy.flags & kSfxNoDiff)) {
        // Turns the offset round when it has the same sign as the last one, so repeated plays
        // alternate between higher and lower. After 0.3, a new 0.2 becomes -0.2.
        if ((record.lastRandomOffset > 0.0f && x > 0.0f) || (record.lastRandomOffset < 0.0f && x < 0.0f))
            x = -x;
    }
    record.lastRandomOffset = x;
    // With x = 0.25 and a variation of 0.2, d is 0.05 and the base pitch is 1.05 times the
    // sample's pitch.
    const float d = x * copy.pitchVariation;
    block.basePitch = (1.0f + d) * copy.pitch;
    block.pitchFactor = pitchFactor + d;
    // Maps the random number from 0..1 to -1..1: 0.75 with a variation of 0.2 adds 0.1 to the
    // volume factor.
    block.volumeFactor = volumeFactor + (2.0f * r1 - 1.0f) * copy.volumeVariation;
    block.keepAliveFrames = keepAliveFrames;
    block.userWord = userWord;
    block.destroyWhenFinished = 1;
    block.samplePlayed = index;
    block.sampleAsked = asked;

    const int32_t lock = Sound_CriticalSection();
    // Held across both creation and filing, so other code that takes this section does not meet a
    // new object that has no slot yet. There is no return before the matching leave.
    RyCriticalSectionEnter(lock, 1);
    const EdCreationContext context{1, sceneSlot, 0};
    auto* object = static_cast<SoundObject*>(static_cast<Placeable*>(EdClass_CreateObject(
        &gEdClassRegistry, SoundHelper_Get(), &block, int32_t(sizeof block), 0, 8, 0, &context)));
    if (object) {
        for (int32_t slot = 0; slot < kSfxVoiceSlots; ++slot) {
            SfxVoiceSlot& voice = sound->voices[slot];
            if (voice.object)
                continue;
            voice.object = object;
            // Generation 0 names no voice: a voice filed under it could never
            // be refreshed, so a loop would start again on every call.
            if (sound->generation == 0)
                sound->generation = 1;
            voice.generation = sound->generation++;
            *handle = SfxHandle_Make(uint32_t(slot), voice.generation);
            break;
        }
    }
    RyCriticalSectionLeave(lock);

    // The music is lowered only for an object that was created and whose sample data is loaded.
    if (object && RySampleIsLoaded(copy.Handle()) && (copy.flags & kSfxDuckMusic)) {
        SfxDuckRequest& duck = sound->duck;
        duck.requested = 1;
        duck.target = copy.duckLevel;
        duck.attack = copy.duckAttack;
        duck.decay = copy.duckDecay;
        duck.voice = object->voice;
        duck.positionValid = 0;
        // For a non-positional sound positionValid stays 0 and the position in the request is not
        // updated.
        if (!object->nonPositional) {
            for (int i = 0; i < 3; ++i)
                duck.position[i] = block.position[i];
            duck.position[3] = 1.0f;
            duck.positionValid = 1;
        }
    }
}

// Passes the shared handle, so a repeated call does not refresh the earlier sound but lets a
// second one overlap it.
void Sfx_PlayIndexVolume(int32_t index, const float* position, float volumeFactor)
{
    Sfx_Play(gSoundSystem, index, position, &gSfxSharedHandle, volumeFactor, 1.0f, -1, 0, 8);
}

void Sfx_PlayIndex(int32_t index, const float* position)
{
    Sfx_PlayIndexVolume(index, position, 1.0f);
}

void Sfx_PlayNamedVolume(const char* name, const float* position, float volumeFactor)
{
    const int32_t index = Sfx_FindSampleIndex(gSoundSystem, name);
    // An unknown name gives a negative index, and the call then does nothing.
    if (index >= 0)
        Sfx_PlayIndexVolume(index, position, volumeFactor);
}

void Sfx_PlayNamed(const char* name, const float* position)
{
    Sfx_PlayNamedVolume(name, position, 1.0f);
}
