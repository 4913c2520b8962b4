// Timed-effect instances and their playback on the effects clock: bursts
// and pauses, effect switches, the camera-distance gate, and one part per
// emission period while a burst runs.
#include "gameapi/effects/objects/part/TimedFx.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Caps the emission loops in PlayInstance and TimedFx_EmitAtRate, so a tiny period or a long frame
// cannot hold up the update.
constexpr int32_t kMaxPasses = 100;
// A rebase takes 900.5 to 100.5: small enough to keep fine float steps, and still positive, as
// Floor needs.
constexpr float kRebaseAt = 900.0f;
constexpr float kRebaseBy = 800.0f;

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// v turned by the rotation rows of m.
void Turn(const float* m, const float* v, float* out)
{
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
}

// A period of 0 means no emission. PlayInstance returns on it and Floor passes the clock through,
// so nothing divides by it.
float Period(const TimedFxDef& d) { return d.rate > 0.0f ? 1.0f / d.rate : 0.0f; }

// Rounded down to a multiple of step (truncation; the clock is never
// negative); the value itself for a step of 0.
float Floor(float now, float step) { return step > 0.0f ? std::trunc(now / step) * step : now; }

// The burst timing of a new instance at clock now.
void PlaceBurst(TimedFxInstance& inst, const TimedFxDef& d, float now)
{
    // Random timings have no common cycle, so the burst starts at once. Fixed ones snap to a grid
    // on the clock, which keeps instances of one definition in step.
    if (d.onRandom != 0.0f || d.offRandom != 0.0f) {
        inst.burstStart = now;
        inst.burstEnd = now + d.onTime + TimedFx_Random() * d.onRandom;
    } else {
        inst.burstStart = Floor(now, d.onTime + d.offTime);
        inst.burstEnd = inst.burstStart + d.onTime;
        // A start later than the end marks a pause. With 1 on and 3 off, clock 10.5 gives start 8
        // and end 9, already over, so the start moves to 12.
        if (now > inst.burstEnd)
            inst.burstStart = inst.burstEnd + d.offTime;
    }
    const float e = Period(d);
    // In a pause the last emission is set one period before the next burst, so that the first part
    // falls due exactly as that burst starts.
    inst.emitTime = now <= inst.burstEnd ? Floor(now, e) : inst.burstStart - e;
    inst.startTime = now;
}

// PlayInstance passes trigger 1 as a burst opens, 2 as it ends, 3 for a part made and 4 on each
// update. A negative sample marks an unused entry.
void PlaySounds(const TimedFxDef& d, uint8_t trigger, const float* position, int32_t* voice)
{
    for (int i = 0; i < 4; ++i)
        if (d.soundSamples[i] >= 0 && d.soundTriggers[i] == trigger)
            TimedFx_PlaySample(d.soundSamples[i], position, voice);
}

float Jitter() { return 2.0f * TimedFx_Random() - 1.0f; }

// The index is a reference into the definition, so a name found once is not looked up again. One
// not found stays -1 and is tried again with the next part.
int32_t ResolveAgain(int32_t& index, const char* name)
{
    if (index == -1 && name[0])
        index = TimedFx_FindByName(name);
    return index;
}

// The fields both emissions fill alike.
void Describe(TimedFxPart& part, TimedFxDef& d, const float* position, const float* m)
{
    part = TimedFxPart{};
    PartDesc& p = part.desc;
    p = partModule.defaults;
    p.radius = d.radius;
    p.radius2 = d.radius;
    // The jitter box and the velocity are both turned by m, so a tilted emitter spreads and throws
    // its parts along its own axes.
    float jitter[3] = {d.posJitter[0] * Jitter(), d.posJitter[1] * Jitter(), d.posJitter[2] * Jitter()};
    float turned[3];
    Turn(m, jitter, turned);
    for (int c = 0; c < 3; ++c)
        part.position[c] = position[c] + turned[c];
    const float v[3] = {d.speedJitter[0] * Jitter(), d.speedY + d.speedJitter[1] * Jitter(),
                        d.speedJitter[2] * Jitter()};
    Turn(m, v, part.velocity);
    // The descriptor points at the velocity, matrix and special inside the part itself. A copied
    // TimedFxPart would still refer to the first one, which is why Describe fills the caller's
    // object in place.
    p.velocity = part.velocity;
    p.gravity = d.gravity;
    p.bounce = d.bounce;
    p.life = d.life + TimedFx_Random() * d.lifeRandom;
    p.fadeIn = d.fadeIn;
    p.fadeOut = d.fadeOut;
    Identity(part.matrix);
    int32_t angles[3];
    for (int a = 0; a < 3; ++a)
        angles[a] = d.spinBase[a] + int32_t(Jitter() * float(d.spinRange[a]));
    RyMtxRotateX(part.matrix, angles[0]);
    RyMtxRotateY(part.matrix, angles[1]);
    RyMtxRotateZ(part.matrix, angles[2]);
    // The position goes in after the rotations, which therefore work on a matrix without
    // translation.
    part.matrix[12] = part.position[0];
    part.matrix[13] = part.position[1];
    part.matrix[14] = part.position[2];
    p.matrix = part.matrix;
    std::memcpy(p.spinBase, d.spinBase, sizeof p.spinBase);
    std::memcpy(p.spinRange, d.spinRange, sizeof p.spinRange);
    // Bits 17 and 18 are worked out here from the trail and emitter types, so whatever the
    // definition holds in them is dropped first.
    p.flags = d.flags & ~((1u << 17) | (1u << 18));
    if (d.trailType1 != -1 || d.trailType2 != -1)
        p.flags |= 1u << 18;
    if (d.emitterType != -1)
        p.flags |= 1u << 17;
    p.trailType1 = d.trailType1;
    p.trailType2 = d.trailType2;
    p.trailRate1 = d.trailRate1;
    p.trailRate2 = d.trailRate2;
    p.emitterType = d.emitterType;
    p.hitEffectType = d.hitEffectType;
    p.hitPartEffect = ResolveAgain(d.hitPartEffect, d.hitPartEffectName);
    p.endEffectType = d.endEffectType;
    std::memcpy(p.ambient, d.ambient, sizeof p.ambient);
}

// 9998 and 9999 show no model (9998 makes the part maker refuse); -1 leaves
// the model unset.
void SetModel(TimedFxPart& part, const TimedFxDef& d, int32_t object)
{
    const int16_t handle = d.objectHandles[object];
    if (handle == -1)
        return;
    // Set before the special handles return, so that the part maker still sees 9998 or 9999.
    part.desc.modelIndex = handle;
    if (handle == TIMED_FX_NULL_OBJECT || handle == TIMED_FX_MISSING_OBJECT)
        return;
    const uint8_t entry = d.objectScenes[object];
    // An entry past the scene table, such as the 255 of an unresolved object, counts as no scene.
    // The part then keeps its model index but gets no special.
    RyGScene* scene = entry < TIMED_FX_SCENES ? timedFx.scenes[entry].scene : nullptr;
    if (!scene)
        return;
    RySpecialFromIndex(&part.special, scene, handle);
    part.desc.special = &part.special;
}

int32_t CreatePart(const TimedFxPart& p, int32_t fileSlot) { return Part_CreateFromTimedFx(&p, fileSlot); }

// The object a part of an instance shows: quota holders share three
// quarters of the chance when any is left.
int32_t ChooseObject(TimedFxInstance& inst, const TimedFxDef& d)
{
    const int32_t count = d.objectCount;
    // Mode 0 picks at random, mode 1 goes round in turn, and higher modes stay on the first
    // object.
    if (count <= 0 || d.variantMode > 1)
        return 0;
    if (d.variantMode == 1) {
        // The step comes before the use: from a cycle of 0, three objects show as 1, 2, 0.
        inst.cycle = uint8_t((inst.cycle + 1) % count);
        return inst.cycle;
    }
    int32_t withQuota = 0;
    for (int32_t i = 0; i < count; ++i)
        withQuota += inst.quota[i] > 0;
    const float r = TimedFx_Random();
    if (withQuota == 0)
        return int32_t(std::trunc(r * 65535.0f)) % count;
    const int32_t without = count - withQuota;
    // With four objects of which one has quota left, that one gets 0.75 and the others about 0.083
    // each. If all have quota they share the whole, and the division by without is never reached.
    const float share = without == 0 ? 1.0f : 0.75f;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        sum += inst.quota[i] > 0 ? share / float(withQuota) : (1.0f - share) / float(without);
        if (r < sum)
            return i;
    }
    // Rounding can leave the sum just under 1, so a draw very close to 1 may pass every entry.
    return count - 1;
}

void MakeInstancePart(TimedFxInstance& inst, TimedFxDef& d, int32_t index)
{
    TimedFxPart part;
    Describe(part, d, inst.position, inst.matrix);
    PartDesc& p = part.desc;
    p.drawScale = d.auxPair[0];
    p.effectScale = d.auxPair[1];
    p.growIn = d.auxTimes[0];
    p.shrinkOut = d.auxTimes[1];
    const int32_t object = ChooseObject(inst, d);
    SetModel(part, d, object);
    if (timedFx.allPhysical)
        p.flags |= 1u << 30;
    p.flags2 = d.auxWord;
    // Only parts with bit 30 set, by the definition or by allPhysical, use up quota, so
    // allPhysical has to be applied first.
    if ((p.flags & (1u << 30)) && inst.quota[object] > 0) {
        p.flags2 |= 0x2;
        --inst.quota[object];
    }
    const int32_t plane = int32_t(d.auxFloat);
    float planeWord;
    // The word holds the bits of a float, so it is copied rather than converted. Mode 2 measures
    // it from the instance: -1.5 with the instance at height 10 gives 8.5.
    std::memcpy(&planeWord, &d.auxWord2, 4);
    if (plane == 2)
        p.planeHeight = planeWord + inst.position[1];
    else if (plane == 1)
        p.planeHeight = planeWord;
    p.splashType = d.auxType;
    p.splashPartEffect = ResolveAgain(d.linkedDef, d.linkedName);
    if (inst.ownColour)
        std::memcpy(p.ambient, inst.colour, sizeof p.ambient);
    p.callbacks = inst.partCallbacks;
    part.definition = index;
    // Called last, so the hook sees the finished descriptor and can change it before the part is
    // made.
    if (inst.onDescribe)
        inst.onDescribe(&p);
    CreatePart(part, inst.fileSlot);
}

// A switch change held back until all instances have played, so that instances sharing a switch
// read the same value whatever their order.
struct SwitchWrite {
    int16_t index;
    uint8_t value;
};

void Restart(TimedFxInstance& inst, const TimedFxDef& d, float now)
{
    PlaceBurst(inst, d, now);
    const float length = inst.burstEnd - inst.burstStart;
    inst.burstStart = now;
    // If the grid puts now in a pause, the length is negative and the end lands before the start.
    // PlayInstance reads that as a pause ending at now and opens a full burst there.
    inst.burstEnd = now + length;
    inst.emitTime = now - Period(d);
}

// Plays the span from the clock to the clock plus frameTime. The instance keeps its place between
// calls in emitTime, the last period dealt with, and in the burst pair, where start before end
// means a burst is running and otherwise a pause lasts until the start.
void PlayInstance(int32_t index, float frameTime, SwitchWrite* writes, int32_t& writeCount)
{
    TimedFxInstance& inst = timedFx.instances[index];
    if (inst.definition == -1 || !TimedFx_SlotActive(inst.fileSlot) || timedFx.paused[inst.fileSlot] ||
        !TimedFx_DefInUse(inst.definition))
        return;
    TimedFxDef& d = timedFx.defs[inst.definition];
    const float clock = timedFx.clock;
    const float period = Period(d);
    // State 2 is a single burst in progress and ignores the switch until it ends. Value 2 plays a
    // burst and leaves 4, which a later update turns to 0; value 3 plays one and leaves 0
    // directly.
    if (inst.kind == 1 && inst.state != 2 && inst.switchIndex >= 0 && inst.switchIndex < TIMED_FX_SWITCHES) {
        const uint8_t value = timedFx.switches[inst.switchIndex];
        int32_t write = -1;
        if (value == 0 || value == 1) {
            inst.state = value;
        } else if (value == 2 || value == 3) {
            inst.state = 2;
            Restart(inst, d, clock);
            write = value == 2 ? 4 : 0;
        } else if (value == 4) {
            write = 0;
        }
        if (write >= 0 && writeCount < 32)
            writes[writeCount++] = {inst.switchIndex, uint8_t(write)};
    }
    // The old distance is kept because the gate below reacts to the camera crossing the limit, not
    // merely to its being inside.
    const float previous = inst.cameraDistance;
    inst.cameraDistance = Particles_CameraDistance(inst.position);
    if (inst.hasSound) {
        if (gSoundSystem)
            Sfx_MarkSamplesNeeded(gSoundSystem, d.soundSamples, 4);
        PlaySounds(d, 4, inst.position, &inst.voice);
    }
    if (d.flags & TIMED_FX_FLAG_DISTANCE_GATE) {
        if (inst.cameraDistance >= d.auxDistance || previous < d.auxDistance) {
            if (inst.burstEnd < inst.burstStart) {
                // Moving all three times with the clock freezes the pause, so a gated effect does
                // not start again until the camera comes back into range.
                inst.emitTime += frameTime;
                inst.burstStart += frameTime;
                inst.burstEnd += frameTime;
            }
        } else {
            // The camera has just come into range. The end is put before the start to look like a
            // finished pause, and the extra 0.001 makes the first period fall after the start, so
            // the loop opens a burst at once.
            inst.emitTime = clock - period + 0.001f;
            inst.burstStart = clock;
            inst.burstEnd = clock - 1.0f;
        }
    }
    // A rate of 0 has no emission grid and a burst length of 0 no bursts.
    if (period <= 0.0f || (d.onTime <= 0.0f && d.onRandom <= 0.0f))
        return;
    float t = inst.emitTime + period;
    const float end = clock + frameTime;
    int32_t passes = 0;
    while (t < end && passes < kMaxPasses) {
        bool stop = false;
        // True when a burst has run out or a pause is over. One frame can hold several short
        // bursts, so this repeats until t lies in the current one or the frame is used up.
        while (inst.burstEnd <= t && inst.burstStart < t) {
            if (t >= end || ++passes >= kMaxPasses) {
                stop = true;
                break;
            }
            if (inst.burstStart < inst.burstEnd) {
                inst.burstStart = inst.burstEnd + d.offTime + TimedFx_Random() * d.offRandom;
                // Jumps over the pause. The start must be strictly before t for the next turn to
                // open the burst, hence the 0.001.
                t = inst.burstStart + 0.001f;
                inst.emitTime = t - period + 0.001f;
                if (inst.state == 2)
                    inst.state = 0;
                if (inst.hasSound && inst.state != 0)
                    PlaySounds(d, 2, inst.position, &inst.voice);
            } else {
                inst.burstEnd = inst.burstStart + d.onTime + TimedFx_Random() * d.onRandom;
                if (inst.hasSound && inst.state != 0)
                    PlaySounds(d, 1, inst.position, &inst.voice);
                // Counted as a burst opens, with 0 meaning endless. TimedFx_Start sets its first
                // burst running without passing here, so repeats of 1 plays that burst and frees
                // the instance when the second would begin.
                if (inst.repeats != 0 && --inst.repeats == 0) {
                    TimedFx_FreeInstance(index);
                    return;
                }
            }
        }
        if (stop)
            break;
        if (t < end) {
            // Switched off or too far away, the instance makes nothing, yet emitTime still
            // advances below, so missed parts are not made up later. An auxDistance of 0 means no
            // limit.
            if (inst.state != 0 && (d.auxDistance == 0.0f || inst.cameraDistance < d.auxDistance)) {
                MakeInstancePart(inst, d, inst.definition);
                PlaySounds(d, 3, inst.position, &inst.voice);
                d.lastEmitTime = t;
            }
            inst.emitTime = t;
            t += period;
        }
        ++passes;
    }
}

} // namespace

void TimedFx_PlaySample(int32_t sample, const float* position, int32_t* voice)
{
    if (!gSoundSystem || !voice)
        return;
    // The caller's voice goes in as the handle and takes back the result, so each owner follows
    // one voice.
    uint32_t handle = uint32_t(*voice);
    Sfx_Play(gSoundSystem, sample, position, &handle, 1.0f, 1.0f, -1, 0, 8);
    *voice = int32_t(handle);
}

float TimedFx_Random()
{
    // The multiplication wraps at 32 bits. The upper 24 bits fit a float exactly, so the result
    // runs from 0 up to but never reaching 1.
    timedFx.seed = timedFx.seed * 1664525u + 1013904223u;
    return float(timedFx.seed >> 8) * (1.0f / 16777216.0f);
}

int32_t TimedFx_AddInstance(int32_t definition, const float* position)
{
    if (timedFx.instanceCount >= TIMED_FX_INSTANCES || !TimedFx_DefInUse(definition) || !position)
        return -1;
    int32_t i = 0;
    while (i < TIMED_FX_INSTANCES && timedFx.instances[i].definition != -1)
        ++i;
    if (i == TIMED_FX_INSTANCES)
        return -1;
    const TimedFxDef& d = timedFx.defs[definition];
    TimedFxInstance& inst = timedFx.instances[i];
    const uint8_t hasSound = inst.hasSound;
    const int32_t voice = inst.voice;
    inst = TimedFxInstance{};
    inst.hasSound = hasSound; // kept from the record's last occupant
    inst.voice = voice;
    std::memcpy(inst.position, position, sizeof inst.position);
    inst.definition = definition;
    RyStrNCpy(inst.definitionName, d.name, 16);
    PlaceBurst(inst, d, timedFx.clock);
    Identity(inst.matrix);
    inst.fileSlot = d.fileSlot;
    // Starts far off, so a camera already within the limit counts as arriving at the first update
    // and sets off a gated effect.
    inst.cameraDistance = 9999.9f;
    inst.state = 1;
    inst.colour[0] = inst.colour[1] = inst.colour[2] = 1.0f;
    // Each instance spends its own copy of the quotas; the definition's stay whole.
    std::memcpy(inst.quota, d.instanceBytes, sizeof inst.quota);
    ++timedFx.instanceCount;
    return i;
}

int32_t TimedFx_Start(int32_t definition, const float* position, int32_t repeats)
{
    if (definition == -1 || !TimedFx_DefInUse(definition))
        return -1;
    const int32_t i = TimedFx_AddInstance(definition, position);
    if (i < 0)
        return -1;
    const TimedFxDef& d = timedFx.defs[definition];
    TimedFxInstance& inst = timedFx.instances[i];
    const float now = timedFx.clock;
    inst.repeats = repeats;
    // Replaces the grid timing from TimedFx_AddInstance, so the burst starts now and the first
    // part is due at once.
    inst.burstStart = now;
    inst.burstEnd = now + d.onTime + TimedFx_Random() * d.onRandom;
    inst.emitTime = now - Period(d);
    return i;
}

void TimedFx_FreeInstance(int32_t index)
{
    // A record already free is left alone, so a second call cannot lower the count twice.
    if (index < 0 || index >= TIMED_FX_INSTANCES || timedFx.instances[index].definition == -1)
        return;
    timedFx.instances[index].definition = -1;
    if (timedFx.instanceCount > 0)
        --timedFx.instanceCount;
}

void TimedFx_Housekeeping(float frameTime)
{
    timedFx.clock += frameTime;
    if (timedFx.clock > kRebaseAt) {
        timedFx.clock -= kRebaseBy;
        for (TimedFxInstance& inst : timedFx.instances) {
            // The pending times drop by the same amount as the clock, so every wait left keeps its
            // length.
            if (inst.definition == -1)
                continue;
            inst.emitTime -= kRebaseBy;
            inst.burstStart -= kRebaseBy;
            inst.burstEnd -= kRebaseBy;
        }
        for (int32_t i = 0; i < TIMED_FX_DEFS; ++i)
            if (TimedFx_DefInUse(i))
                timedFx.defs[i].lastEmitTime -= kRebaseBy;
    }
    // Every sixth call looks at one definition, so the search for idle copies is spread over many
    // frames.
    if (++timedFx.housekeepingCalls < 6)
        return;
    timedFx.housekeepingCalls = 0;
    const int32_t k = timedFx.housekeepingCursor;
    timedFx.housekeepingCursor = (k + 1) % TIMED_FX_DEFS;
    TimedFxDef& d = timedFx.defs[k];
    if (!TimedFx_DefInUse(k) || timedFx.clock - d.lastEmitTime <= 5.0f || d.auxOne == 1.0f)
        return;
    // A scaled copy that has stopped emitting.
    for (int32_t i = 0; i < TIMED_FX_INSTANCES; ++i)
        if (timedFx.instances[i].definition == k)
            TimedFx_FreeInstance(i);
    d.name[0] = '\0';
    d.objectHandles[0] = -1;
    if (timedFx.defCount > 0)
        --timedFx.defCount;
}

namespace {

// A scaled copy carries its scale in `auxOne` (1.0 for a definition as read)
// and its unscaled definition in `auxZero`.
bool IsScaledCopy(const TimedFxDef& d) { return d.auxOne != 1.0f; }

} // namespace

int32_t TimedFx_GetScaledDef(int32_t definition, float scale)
{
    if (!TimedFx_DefInUse(definition))
        return -1;
    int32_t base = definition;
    // A copy is traced back to its original, so scales are measured from that and never multiply
    // up.
    if (IsScaledCopy(timedFx.defs[definition])) {
        base = int32_t(timedFx.defs[definition].auxZero);
        if (!TimedFx_DefInUse(base))
            return -1;
    }
    if (scale == 1.0f && base != 0)
        return base;
    if (scale < 0.01f)
        scale = 0.01f;
    int32_t best = base;
    float bestMismatch = std::fabs(scale / timedFx.defs[base].auxOne - 1.0f);
    for (int32_t i = 0; i < TIMED_FX_DEFS; ++i) {
        const TimedFxDef& c = timedFx.defs[i];
        if (i == base || !TimedFx_DefInUse(i) || !IsScaledCopy(c) || int32_t(c.auxZero) != base)
            continue;
        const float mismatch = std::fabs(scale / c.auxOne - 1.0f);
        if (mismatch < bestMismatch) {
            best = i;
            bestMismatch = mismatch;
        }
    }
    // The mismatch is relative: a copy at 3.0 asked for 3.2 is off by 0.07 and is reused, while
    // the original asked for 3.0 is off by 2 and is not.
    if (best != 0 && bestMismatch < 1.1f)
        return best;
    int32_t slot = -1;
    for (int32_t i = 0; i < TIMED_FX_DEFS && slot < 0; ++i)
        if (!TimedFx_DefInUse(i))
            slot = i;
    if (slot <= 0)
        return best;
    const TimedFxDef& from = timedFx.defs[base];
    TimedFxDef& d = timedFx.defs[slot];
    d = from;
    for (float* v : {&d.auxPair[0], &d.auxPair[1], &d.speedY, &d.gravity, &d.posJitter[0], &d.posJitter[1],
                     &d.posJitter[2], &d.speedJitter[0], &d.speedJitter[1], &d.speedJitter[2], &d.auxDistance})
        *v *= scale;
    // Gives the new copy its full 5 seconds before TimedFx_Housekeeping may retire it.
    d.lastEmitTime = timedFx.clock;
    d.auxOne = scale;
    d.auxZero = float(base);
    char stem[13];
    // Twelve characters, three digits and the terminator make 16 bytes. The copy is ended by hand
    // so that the format never reads past the stem.
    std::memcpy(stem, from.name, 12);
    stem[12] = '\0';
    std::snprintf(d.name, sizeof d.name, "%.12s%03d", stem, int(slot % 1000));
    ++timedFx.defCount;
    return slot;
}

void TimedFx_UpdateInstances(float frameTime)
{
    SwitchWrite writes[32];
    int32_t writeCount = 0;
    for (int32_t i = 0; i < TIMED_FX_INSTANCES; ++i)
        PlayInstance(i, frameTime, writes, writeCount);
    // Applied in instance order, so the last write to a switch stands.
    for (int32_t i = 0; i < writeCount; ++i)
        timedFx.switches[writes[i].index] = writes[i].value;
}

int32_t TimedFx_EmitAtRate(int32_t definition, const float* position, float rate, float window,
                           const float* matrix)
{
    if (!TimedFx_DefInUse(definition) || !position)
        return 0;
    TimedFxDef& d = timedFx.defs[definition];
    if (rate < 0.0f)
        rate = d.rate;
    if (!(rate > 0.0f))
        return 0;
    float m[16];
    if (matrix)
        std::memcpy(m, matrix, sizeof m);
    else
        Identity(m);
    m[12] = m[13] = m[14] = 0.0f;
    const float period = 1.0f / rate;
    const float clock = timedFx.clock;
    // Starts at the first grid time after the clock, with no state kept between calls. At clock 3
    // with rate 20 and window 0.5 the parts fall at 3.05 to 3.5, and a call at 3.5 goes on from
    // 3.55.
    float t = period + std::trunc(clock / period) * period;
    int32_t made = 0;
    while (t <= clock + window && made < kMaxPasses) {
        TimedFxPart part;
        Describe(part, d, position, m);
        const int32_t count = d.objectCount;
        // There is no instance to hold a cycle or quotas, so modes 0 and 1 both pick at random.
        const int32_t object =
            count == 0 || d.variantMode > 1 ? 0 : int32_t(std::trunc(TimedFx_Random() * 65535.0f)) % count;
        SetModel(part, d, object);
        part.definition = definition;
        CreatePart(part, d.fileSlot);
        PlaySounds(d, 3, part.position, &timedFx.scratchVoice);
        d.lastEmitTime = t;
        t += period;
        ++made;
    }
    return made;
}
