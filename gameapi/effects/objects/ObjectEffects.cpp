/*
 * Runs the particle effects attached to scene objects and steers the objects' animations.
 * ObjectEffects_Update walks the global link table, finds each link's object, applies its action
 * to the animation flags and then runs its particle entries at the object's matrix.
 * ObjectEffects_UpdateForObject runs the same entries for an object whose matrix the caller
 * supplies, and relies on the special remembered in the link. Neither moves animation time
 * forward; SpecialAnim_Advance does that from the flags and returns the frame to show.
 */
#include "gameapi/effects/objects/ObjectEffects.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

ObjectEffectsState objectEffects;

namespace {

// A slot outside the table reads as off, so links without a trigger need no check of their own.
bool TriggerOn(int32_t slot)
{
    return slot >= 0 && slot < OBJECT_EFFECT_TRIGGERS && objectEffects.triggers[slot] != 0;
}

void SetBit(uint32_t& flags, uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// Running emitters of the link's rate-0 entries are let go: their particles
// live out their time.
void DetachAll(ObjectEffectLink& link)
{
    for (int32_t i = 0; i < link.particleCount && i < OBJECT_EFFECT_ENTRIES; ++i) {
        if (link.particleRates[i] != 0 || link.emitters[i] == -1)
            continue;
        // The detach call takes a 16-bit handle by address, so the link's value goes through a
        // local and is then cleared by hand.
        int16_t h = int16_t(link.emitters[i]);
        Particles_DetachEmitter(&h);
        link.emitters[i] = -1;
    }
}

// Resolves and runs the particle entries at the transform W; true when one ran.
bool RunEntries(ObjectEffectLink& link, const float* w, const SpecialAnimState* s, float dt)
{
    static const float kZero[3] = {0.0f, 0.0f, 0.0f};
    bool ran = false;
    // The index is advanced in the body because removing an entry moves the next one into the same
    // slot, which must then be visited too.
    for (int32_t i = 0; i < link.particleCount && i < OBJECT_EFFECT_ENTRIES;) {
        const int32_t type = link.particleTypes[i];
        const ParticleType* record = type >= 0 ? Particles_TypeAt(type) : nullptr;
        if (!record) {
            if (!link.particleNames[i][0]) {
                ++i;
                continue;
            }
            // A stored name may fill all 16 bytes, so it is copied into 17 with a null added
            // before the lookup.
            char name[17];
            std::memcpy(name, link.particleNames[i], 16);
            name[16] = '\0';
            const int32_t found = Particles_FindType(name);
            // Index 0 counts as not found, and such an entry is removed for good instead of being
            // looked up again each frame.
            if (found >= 1) {
                link.particleTypes[i] = found; // runs from the next frame
                ++i;
            } else {
                ObjectEffects_RemoveParticle(&link, i);
            }
            continue;
        }
        // A skipped entry does not count as run. When no entry runs, the callers detach the link's
        // emitters.
        if (link.whilePlaying[i] && !(s && (s->flags & SPECIAL_ANIM_PLAYING))) {
            ++i;
            continue;
        }
        ran = true;
        float p[3];
        RyVecMtxMul(p, link.offsets[i], w);
        // The entry's own turn is built first and then multiplied by the object's transform, so
        // its angles are relative to the object.
        float r[16], e[16];
        RyMtxSetIdentity(r);
        RyMtxRotateZ(r, link.angleZ[i]);
        RyMtxRotateY(r, link.angleY[i]);
        RyMtxMul(e, r, w);
        // Rate 0 means one lasting emitter that is created once and moved each frame; any other
        // rate emits directly for this frame's time and keeps no emitter.
        if (link.particleRates[i] == 0) {
            if (link.emitters[i] == -1) {
                int16_t h = -1;
                Particles_CreateEmitter(&h, type, 0.0f, 0.0f, 0.0f);
                link.emitters[i] = h;
            }
            const int32_t h = link.emitters[i];
            if (h != -1) {
                Particles_SetEmitterPos(h, p[0], p[1], p[2]);
                ParticleModule& m = particleModule;
                if (m.emitters && h >= 0 && h < m.emitterCount) {
                    std::memcpy(m.emitters[h].emitMatrix, e, sizeof e);
                    // Only the rotation part is wanted in this matrix, since the position has just
                    // been set separately.
                    m.emitters[h].emitMatrix[12] = m.emitters[h].emitMatrix[13] = m.emitters[h].emitMatrix[14] = 0.0f;
                    m.emitters[h].radius = 0.0f;
                }
            }
        } else {
            // An entry whose rate was 0 earlier may still hold an emitter, which is let go before
            // direct emission takes over.
            if (link.emitters[i] != -1) {
                int16_t h = int16_t(link.emitters[i]);
                Particles_DetachEmitter(&h);
                link.emitters[i] = -1;
            }
            float identity[16];
            RyMtxSetIdentity(identity);
            Particles_Emit(type, p, kZero, nullptr, link.particleRates[i], dt, e, identity,
                           Particles_EmitDrawOrder(record), 0);
        }
        ++i;
    }
    return ran;
}

// Sound entries are carried, not played: those naming no sample go.
void DropUnresolvedSounds(ObjectEffectLink& link)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < link.soundCount && i < OBJECT_EFFECT_ENTRIES; ++i) {
        // An entry with an empty name is kept; only a name without a sample is dropped. With three
        // entries and the middle one unresolved, entry 2 moves to slot 1 and the count becomes 2.
        if (link.soundNames[i][0] && link.soundSamples[i] == -1)
            continue;
        if (kept != i) {
            std::memcpy(link.soundNames[kept], link.soundNames[i], 16);
            link.soundSamples[kept] = link.soundSamples[i];
            link.soundModes[kept] = link.soundModes[i];
            link.soundTimes[kept] = link.soundTimes[i];
            std::memcpy(link.soundOffsets[kept], link.soundOffsets[i], sizeof link.soundOffsets[i]);
        }
        ++kept;
    }
    link.soundCount = kept;
}

} // namespace

void ObjectEffects_Reset() { objectEffects = ObjectEffectsState{}; }

void ObjectEffects_RemoveParticle(ObjectEffectLink* link, int32_t index)
{
    if (!link || index < 0 || index >= link->particleCount || link->particleCount > OBJECT_EFFECT_ENTRIES)
        return;
    for (int32_t k = index; k + 1 < link->particleCount; ++k) {
        std::memcpy(link->particleNames[k], link->particleNames[k + 1], 16);
        link->particleTypes[k] = link->particleTypes[k + 1];
        link->particleRates[k] = link->particleRates[k + 1];
        link->whilePlaying[k] = link->whilePlaying[k + 1];
        link->emitters[k] = link->emitters[k + 1];
        std::memcpy(link->offsets[k], link->offsets[k + 1], sizeof link->offsets[k]);
        link->angleZ[k] = link->angleZ[k + 1];
        link->angleY[k] = link->angleY[k + 1];
    }
    --link->particleCount;
    // The last slot still holds the handle that was moved down; clearing it keeps two slots from
    // naming one emitter.
    link->emitters[link->particleCount] = -1;
}

// Actions 1 to 3 follow the link's trigger, 4 to 6 do the same by distance, and 10 to 12 apply
// unconditionally. Other values leave the animation alone.
void ObjectEffects_ApplyAction(const ObjectEffectLink& link, SpecialAnimState* s, float distance)
{
    if (!s)
        return;
    uint32_t& f = s->flags;
    const bool on = TriggerOn(link.triggerSlot);
    // Strictly less, so an object exactly at the radius is not near.
    const bool near = distance < link.radius;
    switch (link.action) {
    case 1:
        SetBit(f, SPECIAL_ANIM_PLAYING, on);
        break;
    case 2:
        f &= ~SPECIAL_ANIM_LOOPING;
        // Starts only from a stopped state; otherwise a trigger held on would rewind the animation
        // to frame 1 on every update. If it is still on when the run ends, the animation starts
        // again.
        if (on && !(f & SPECIAL_ANIM_PLAYING)) {
            s->time = 1.0f;
            f &= ~(SPECIAL_ANIM_REVERSED | SPECIAL_ANIM_DELAYED | SPECIAL_ANIM_LOOPING);
            f |= SPECIAL_ANIM_PLAYING;
        }
        break;
    case 3:
        f |= SPECIAL_ANIM_LOOPING;
        // Turning the trigger off does not stop a loop that has begun.
        if (on)
            f |= SPECIAL_ANIM_PLAYING;
        break;
    case 4:
        SetBit(f, SPECIAL_ANIM_PLAYING, near);
        break;
    case 5:
        f &= ~SPECIAL_ANIM_LOOPING;
        if (near && !(f & SPECIAL_ANIM_PLAYING)) {
            s->time = 1.0f;
            f &= ~(SPECIAL_ANIM_REVERSED | SPECIAL_ANIM_DELAYED);
            f |= SPECIAL_ANIM_PLAYING;
        }
        break;
    case 6:
        f |= SPECIAL_ANIM_LOOPING;
        if (near)
            f |= SPECIAL_ANIM_PLAYING;
        break;
    case 10:
        s->time = 1.0f;
        f &= ~SPECIAL_ANIM_PLAYING;
        break;
    case 11:
        f |= SPECIAL_ANIM_PLAYING;
        break;
    case 12:
        f |= SPECIAL_ANIM_LOOPING | SPECIAL_ANIM_PLAYING;
        break;
    default:
        break;
    }
}

// Frames count from 1 to frameCount. The stored time runs on through the hold after the last
// frame, while the returned value stays within the frames; a start delay still running gives 0
// before any reversal.
float SpecialAnim_Advance(SpecialAnimState* s, float frames)
{
    if (!s)
        return 0.0f;
    if (!(s->flags & SPECIAL_ANIM_PLAYING))
        return s->time;
    s->time += frames * s->speed;
    const float n = float(s->frameCount);
    float v = 0.0f;
    bool normal = true;
    if (s->flags & SPECIAL_ANIM_DELAYED) {
        if (s->time < s->startDelay) {
            normal = false;
        } else {
            // Carries the overshoot into the animation: with a delay of 10, a time of 10.5 becomes
            // 1.5.
            s->time -= s->startDelay - 1.0f;
            s->flags &= ~SPECIAL_ANIM_DELAYED;
        }
    }
    if (normal) {
        const float e = n + s->holdFrames;
        if (s->time < e) {
            // During the hold the last frame is shown: with 10 frames and a hold of 5, time 12
            // returns 10.
            v = s->time <= n ? s->time : n;
            // Reached when a negative speed runs back past the first frame; playback stops there,
            // even for a looping animation.
            if (s->time <= n && s->time < 1.0f) {
                s->time = 1.0f;
                s->flags &= ~SPECIAL_ANIM_PLAYING;
                v = 1.0f;
            }
        } else if (!(s->flags & SPECIAL_ANIM_LOOPING)) {
            s->flags &= ~SPECIAL_ANIM_PLAYING;
            s->time = n;
            v = n;
        } else if (e > 1.0f) {
            // Removes whole loops and keeps the remainder. With 10 frames and a hold of 1 the end
            // is 11, so time 23.5 loses two spans of 10 and becomes 3.5.
            s->time -= std::floor((s->time - 1.0f) / (e - 1.0f)) * (e - 1.0f);
            v = s->time;
        } else {
            s->time = 1.0f; // a span of one frame or less: nothing to loop over
            v = s->time;
        }
    }
    if (s->flags & SPECIAL_ANIM_REVERSED)
        v = n + 1.0f - v;
    return v;
}

void ObjectEffects_Update(float dt)
{
    ObjectEffectsState& st = objectEffects;
    for (int32_t r = 0; r < OBJECT_EFFECT_LINKS; ++r) {
        ObjectEffectLink& link = st.links[r];
        if (link.objectIndex == -1 || link.sceneSlot < 0 || link.sceneSlot >= OBJECT_EFFECT_SCENES ||
            !st.loaded[link.sceneSlot])
            continue;
        RyHSpecial h{};
        RySpecialClear(&h);
        SpecialAnimState* s = nullptr;
        // Kinds 1 and 2 select a scene table at kind minus one; any other kind must not index the
        // tables and leaves the handle cleared.
        const bool tabled = link.sceneKind == 1 || link.sceneKind == 2;
        if (tabled && st.scenes[link.sceneKind - 1][link.sceneSlot]) {
            RySpecialFromIndex(&h, st.scenes[link.sceneKind - 1][link.sceneSlot], link.objectIndex);
            if (RySpecialIsValid(&h)) {
                // Remembered for ObjectEffects_UpdateForObject, which accepts a link only when the
                // caller's special is this pointer.
                link.special = h.special;
                s = static_cast<SpecialAnimState*>(RySpecialGetLink(&h));
            }
        }
        DropUnresolvedSounds(link);
        const bool present = RySpecialIsValid(&h) != 0;
        if (s) {
            // Stays 0 when there is no reference point, so the distance actions then see the
            // object as near for any positive radius.
            float distance = 0.0f;
            if (st.referencePoint && present)
                if (const float* at = RySpecialGetPos(&h))
                    distance = RyVecDist(at, st.referencePoint, nullptr);
            ObjectEffects_ApplyAction(link, s, distance);
            // Comes after the action so that a requested rewind has the last word on the time.
            if (r == st.resetLink && (st.resetRequest[0] || st.resetRequest[1]))
                s->time = 1.0f;
        }
        if (!present) {
            DetachAll(link);
        } else if (!RunEntries(link, RySpecialGetMatrix(&h), s, dt)) {
            DetachAll(link);
        }
        // The sign carries the mirror flag: a mirrored animation at time 4 is recorded as -4.
        if (s)
            link.lastAnimTime = (s->flags & SPECIAL_ANIM_MIRROR) ? -s->time : s->time;
    }
}

int32_t ObjectEffects_UpdateForObject(int32_t index, const RySpecial* special, const float* objectMatrix,
                                      const SpecialAnimState* state, float dt)
{
    if (index < 0 || index >= OBJECT_EFFECT_LINKS)
        return -1;
    ObjectEffectLink& link = objectEffects.links[index];
    // Rejecting null first also means that a link with no remembered special can never match, so
    // the pointer is usable below.
    if (!special || special != link.special)
        return -1;
    // An object without a matrix cannot place its effects, but the link did match, so the result
    // is still 1.
    if (!objectMatrix) {
        DetachAll(link);
        return 1;
    }
    float w[16];
    // The special's matrix is relative to its object, so the object's matrix is applied after it.
    RyMtxMul(w, &link.special->matrix.m[0][0], objectMatrix);
    if (!RunEntries(link, w, state, dt))
        DetachAll(link);
    return 1;
}
