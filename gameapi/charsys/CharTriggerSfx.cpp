/*
 * Turns a character's animation sound trigger into plays of the sound player. CharTrigger_PlaySFX
 * settles the sample, rolls the chance once and calls CharTrigger_PlaySFXAtLocator for the root
 * and for each locator in the mask. That step works out a position and either starts a one-shot
 * sound or hands a looping one to CharInst_StartTrackedSFX. The tracked entries belong to the
 * character's list and are freed by CharInst_ClearTrackedSFX.
 */
#include "gameapi/charsys/CharTriggerSfx.h"

#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/rycore/ryrandom.h"

#include <cstring>

namespace {

constexpr int32_t kSfxResourceType = 4;

int32_t SampleOf(const ResourceRef& ref)
{
    const auto* resource = static_cast<const Resource*>(ref.resource);
    // The type must be checked before the cast below, which has no check of its own.
    if (!resource || resource->type != kSfxResourceType)
        return -1;
    return static_cast<const SFXResource*>(resource)->sampleIndex;
}

} // namespace

const ResourceRef* CharInst_SoundSample(const CharInst* character, int32_t index)
{
    // A negative index is refused here, before the conversion to size_t would turn it into a huge
    // one.
    if (!character || !character->charDef || index < 0)
        return nullptr;
    const auto& table = character->charDef->sfxTable;
    const CharSFX* sound = size_t(index) < table.size() ? table[size_t(index)] : nullptr;
    return sound ? &sound->sampleRef : nullptr;
}

void CharInst_ClearTrackedSFX(CharInst* character)
{
    for (CharInstTrackingSFX* e = character->trackedSfx.first; e;) {
        // The link is read before the entry that holds it is deleted.
        CharInstTrackingSFX* next = e->next;
        delete e;
        e = next;
    }
    // Resets the list so that it does not keep pointing at freed entries.
    character->trackedSfx = CharInstTrackedList{};
}

void CharTrigger_PlaySFX(const CharTriggerContext* context)
{
    if (!context || !context->character || !context->trigger)
        return;
    CharInst* character = context->character;
    const CharTriggerSfxData& t = *context->trigger;
    int32_t sample = SampleOf(t.sample);
    const ResourceRef* own =
        t.mode == kCharSfxCharacterSpecific ? CharInst_SoundSample(character, t.soundIndex) : nullptr;
    // The trigger's sample stays in use when the character has no such sound or its resource is
    // null. A resource of another type ends the trigger without a fallback.
    if (own) {
        const auto* resource = static_cast<const Resource*>(own->resource);
        if (resource) {
            if (resource->type != kSfxResourceType)
                return;
            sample = SampleOf(*own);
        }
    }
    if (sample == -1)
        return;
    // The comparison is strict: chance 0 fails for a roll of 0 or more, and chance 100 passes for
    // a roll below 1. One roll decides for the root and the locators together.
    if (!(t.chance / 100.0f > RyRandFloat()))
        return;
    const float volume = t.volume / 100.0f;
    if (t.atRoot)
        CharTrigger_PlaySFXAtLocator(character, sample, -1, t.offset, t.flags, volume);
    // The mask has 64 bits, so the 1 must be widened before the shift.
    for (int32_t locator = 0; locator < 64; ++locator)
        if (t.locatorMask & (uint64_t(1) << locator))
            CharTrigger_PlaySFXAtLocator(character, sample, locator, t.offset, t.flags, volume);
}

void CharTrigger_PlaySFXAtLocator(CharInst* character, int32_t sample, int32_t locator, const float* offset,
                                  uint32_t flags, float volumeFactor)
{
    if (!character)
        return;
    // Starts as the marker for "no position", which stays in place unless the monitor flag is set.
    float position[3] = {kSoundNonPositional[0], kSoundNonPositional[1], kSoundNonPositional[2]};
    if (flags & kCharSfxMonitor) {
        float m[16];
        CharInst_LocatorMatrix(character, locator, offset, character->world, m);
        position[0] = m[12];
        position[1] = m[13];
        position[2] = m[14];
    }
    // Without the monitor flag, changing the height would alter the marker and make it pass for a
    // real position.
    if ((flags & kCharSfxMonitor) && (flags & kCharSfxAtTerrainHeight))
        position[1] = character->terrainHeight;

    SoundInterface* sound = gSoundSystem;
    const bool valid = sound && sound->samples && sample >= 0 && sample < sound->sampleCount;
    // A looping sample goes on to the tracked path, where a handle of its own lets a later trigger
    // reach the same sound.
    if (valid && !(sound->samples[sample].flags & kSfxLoop)) {
        // A sound without a position is passed as none, so the distance test
        // never measures the marker vector.
        Sfx_Play(sound, sample, (flags & kCharSfxMonitor) ? position : nullptr, &gSfxSharedHandle, volumeFactor,
                 1.0f, -1, 0, 8);
        return;
    }
    CharInst_StartTrackedSFX(character, sample, locator, position, volumeFactor);
}

void CharInst_StartTrackedSFX(CharInst* character, int32_t sample, int32_t locator, const float* position,
                              float volumeFactor)
{
    if (!character)
        return;
    CharInstTrackedList& list = character->trackedSfx;
    CharInstTrackingSFX* entry = nullptr;
    // An entry is identified by sample and locator together; the same sample at another locator
    // counts as another sound.
    for (CharInstTrackingSFX* e = list.first; e && !entry; e = e->next)
        if (e->sample == sample && e->locator == locator)
            entry = e;
    if (!entry) {
        // One looping trigger sound at a time.
        if (list.first)
            return;
        entry = new CharInstTrackingSFX;
        entry->sample = sample;
        entry->locator = locator;
        list.Append(entry);
    }
    entry->age = 0;
    std::memcpy(entry->position, position, sizeof entry->position);
    // The marker is copied unchanged, so an exact comparison works; one differing component makes
    // it a position.
    const bool positional = entry->position[0] != kSoundNonPositional[0] ||
                            entry->position[1] != kSoundNonPositional[1] ||
                            entry->position[2] != kSoundNonPositional[2];
    // Firing again passes the same entry's handle, which refreshes the playing sound and starts no
    // second one.
    Sfx_Play(gSoundSystem, sample, positional ? entry->position : nullptr, &entry->handle, volumeFactor, 1.0f, -1, 0, 8);
}
