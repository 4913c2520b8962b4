/*
 * Turns physics contacts into a limited set of playing sounds. Contact code scales an intensity by
 * level time and records it as a request in a fixed slot array; the update, given the elapsed
 * time, then moves requests into playing slots, loudest first. Requests and playing sounds share
 * one slot type, and a generation-checked handle ties a playing slot to its voice. Level events
 * reset the clock and switch the gate that the timed intensity reads.
 */
#include "gameapi/kine/PhysicsEffects.h"

#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rysound3/rysamplebank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

PhysicsEffects::PhysicsEffects() : IFrameworkEventListener(0xFFFFFFFFu, 0)
{
    // Normalises the two power curves: entryGain times the same powers comes to 1 at inputs 0.006
    // and 0.5. The exponents must already hold their values here.
    entryGain = 1.0f / (RyPowCached(0.006f, volumeExponent) * RyPowCached(0.5f, speedExponent));
}

int32_t PhysicsEffects::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)event;
    // Restarting the clock makes the quiet period and fade-in run again for each level. The end of
    // a level only closes the gate; slots are left as they are.
    if (type == kEventLevelStarted) {
        active = 1;
        time = 0.0f;
    } else if (type == kEventLevelEnding) {
        active = 0;
    }
    return 1;
}

namespace {

constexpr int kCount = PhysicsEffects::kRequestCount;

// The slot's voice object while its handle still names it; a stale handle
// is cleared.
SoundObject* LiveObject(SoundInterface* sound, PhysicsEffectSlot& slot)
{
    // The index is checked against the voice count before it is used, and the generation must
    // match because a voice slot can pass to another sound.
    const uint32_t index = SfxHandle_Slot(slot.handle), generation = SfxHandle_Generation(slot.handle);
    if (sound && generation != 0 && index < uint32_t(kSfxVoiceSlots) &&
        sound->voices[index].generation == generation && sound->voices[index].object)
        return sound->voices[index].object;
    slot.handle = 0;
    return nullptr;
}

// Index of the greatest (or least) intensity; the lowest index on ties.
template <typename Better>
int Pick(const float* intensity, Better better)
{
    int best = 0;
    for (int i = 1; i < kCount; ++i)
        if (better(intensity[i], intensity[best]))
            best = i;
    return best;
}

int Loudest(const PhysicsEffectSlot* slots)
{
    float values[kCount];
    for (int i = 0; i < kCount; ++i)
        values[i] = slots[i].intensity;
    return Pick(values, [](float a, float b) { return a > b; });
}

} // namespace

void PhysicsEffects_UpdateSounds(PhysicsEffects* effects, float stepTime)
{
    if (!effects)
        return;
    SoundInterface* sound = gSoundSystem;
    PhysicsEffectSlot* requests = effects->Requests();
    PhysicsEffectSlot* playing = effects->Playing();
    effects->time += stepTime;

    // Slots whose voice has gone are freed first, so that this update's requests can use them.
    for (int i = 0; i < kCount; ++i) {
        PhysicsEffectSlot& slot = playing[i];
        if (slot.sound == -1)
            continue;
        const uint32_t index = SfxHandle_Slot(slot.handle), generation = SfxHandle_Generation(slot.handle);
        if (generation == 0 || !sound || index >= uint32_t(kSfxVoiceSlots) ||
            sound->voices[index].generation != generation)
            slot.Clear();
    }

    // Every pass either clears one request or leaves the loop, so it ends. Going loudest first
    // gives the free slots to the strongest requests.
    for (;;) {
        PhysicsEffectSlot& request = requests[Loudest(requests)];
        if (request.sound == -1)
            break;
        // A continuous request for a sound and contact already playing updates that voice instead
        // of starting a second one.
        PhysicsEffectSlot* same = nullptr;
        if (request.continuous)
            for (int i = 0; i < kCount && !same; ++i)
                if (playing[i].sound == request.sound && playing[i].contact == request.contact)
                    same = &playing[i];
        if (same) {
            // The copy would overwrite the handle of the running voice, so it is saved and put
            // back.
            const uint32_t handle = same->handle;
            *same = request;
            same->handle = handle;
            if (SoundObject* object = LiveObject(sound, *same)) {
                const float at[4] = {same->position[0], same->position[1], same->position[2], 1.0f};
                object->SetPosition(at);
                object->SetVolumeAndPitch(same->volumeFactor, same->pitchFactor * object->basePitch);
            }
            request.Clear();
            continue;
        }
        PhysicsEffectSlot* free = nullptr;
        for (int i = 0; i < kCount && !free; ++i)
            if (playing[i].sound == -1)
                free = &playing[i];
        if (!free)
            break;
        *free = request;
        // No handle from the request may remain if the play call writes none.
        free->handle = 0;
        Sfx_Play(sound, free->sound, free->position, &free->handle, free->volumeFactor, free->pitchFactor, -1, 0, 1);
        request.Clear();
    }

    // Requests that found no slot age here. A countdown of 2 goes to 1, then 0, and the third
    // update clears the request.
    for (int i = 0; i < kCount; ++i) {
        PhysicsEffectSlot& request = requests[i];
        if (request.countdown == 0)
            request.Clear();
        else if (request.sound != -1)
            --request.countdown;
    }

    float requestValues[kCount], playingValues[kCount];
    for (int i = 0; i < kCount; ++i) {
        requestValues[i] = requests[i].intensity;
        playingValues[i] = playing[i].intensity;
    }
    const int loud = Pick(requestValues, [](float a, float b) { return a > b; });
    const int quiet = Pick(playingValues, [](float a, float b) { return a < b; });
    PhysicsEffectSlot& request = requests[loud];
    // At most one playing sound is cut per update, and a tie cuts nothing.
    if (request.sound != -1 && requestValues[loud] > playingValues[quiet]) {
        PhysicsEffectSlot& victim = playing[quiet];
        if (SoundObject* object = LiveObject(sound, victim)) {
            object->keepAlive = 0;
            object->state = kSoundStopped;
            // A cut sound falls silent at once.
            if (object->voice >= 0)
                RyVoiceStop(object->voice);
            object->voice = -1;
        }
        // The raised intensity protects the slot from similar requests: a cut by 0.8 leaves 0.9,
        // so another 0.8 cannot cut it again.
        victim.intensity = requestValues[loud] + 0.1f;
        request.Clear();
    }
}

// Returns -1 while inactive or quiet, which PhysicsEffects_Record rejects. With quietTime 1 and
// fadeInLength 2, time 2 halves the intensity.
float PhysicsEffects_TimedIntensity(const PhysicsEffects* e, float intensity)
{
    if (!e || !e->active || e->time < e->quietTime)
        return -1.0f;
    if (e->fadeInLength > 0.0f && e->time < e->quietTime + e->fadeInLength)
        intensity *= (e->time - e->quietTime) / e->fadeInLength;
    return intensity;
}

int32_t PhysicsEffects_Record(PhysicsEffects* e, int32_t sound, float intensity, const float* position,
                              uintptr_t contact, PhysicsEffectKind kind)
{
    // The negated test also rejects NaN.
    if (!e || sound == -1 || !(intensity > 0.05f))
        return 0;
    // A slide is compared with pending requests only, since one already playing must get through
    // to refresh its voice. Other kinds are also dropped while the same sound and contact is
    // playing.
    const int searched = kind == PHYSICS_EFFECT_SLIDE ? PhysicsEffects::kRequestCount : PhysicsEffects::kSlotCount;
    for (int i = 0; i < searched; ++i)
        if (e->slots[i].sound == sound && e->slots[i].contact == contact)
            return 0;
    int weakest = 0;
    for (int i = 1; i < PhysicsEffects::kRequestCount; ++i) {
        // Empty slots count as -1, so they are taken before any real request.
        const float a = e->slots[i].sound == -1 ? -1.0f : e->slots[i].intensity;
        const float b = e->slots[weakest].sound == -1 ? -1.0f : e->slots[weakest].intensity;
        if (a < b)
            weakest = i;
    }
    PhysicsEffectSlot& slot = e->slots[weakest];
    const float held = slot.sound == -1 ? -1.0f : slot.intensity;
    // On equal intensity the newer request replaces the held one.
    if (held > intensity)
        return 0;
    slot.Clear();
    slot.sound = sound;
    slot.intensity = intensity;
    if (position)
        std::memcpy(slot.position, position, sizeof slot.position);
    slot.volumeFactor = 1.0f;
    slot.contact = contact;
    slot.continuous = kind == PHYSICS_EFFECT_SLIDE ? 1 : 0;
    return 1;
}

// A smooth S-curve centred on half the reference: approach 0 gives about 0.015, half gives 0.5 and
// the full reference about 0.985.
float PhysicsEffects_ImpactResponse(float approach, float reference)
{
    if (!(reference > 0.0f))
        return 0.0f;
    const float x = 8.0f * (approach - 0.5f * reference) / reference;
    const float r = (x / std::sqrt(x * x + 1.0f) + 1.0f) * 0.5f;
    return std::clamp(r, 0.0f, 1.0f);
}

float PhysicsEffects_SlideVolume(float slidingSpeed, float slideScale)
{
    const float u = slidingSpeed / 1.5f;
    // The ramp meets 1 at speed 1.5 without a jump; speed 0.75 with scale 1 gives 0.6. The 0.2
    // floor applies after scaling, so even scale 0 yields 0.2.
    const float v = (u < 1.0f ? 0.8f * u + 0.2f : 1.0f) * slideScale;
    return v >= 1.0f ? 1.0f : std::max(v, 0.2f);
}
