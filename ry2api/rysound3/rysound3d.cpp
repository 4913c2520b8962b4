/*
 * Computes how loud a positioned sound is for the nearer of two listeners and keeps one looping
 * voice per sound and position. RySound3DPlay scales the volume by the master setting, attenuates
 * it through RySound3DAttenuate, then either refreshes the voice already playing for that position
 * or allocates and starts a new one. The near, far and roll-off settings are globals that are read
 * during the call, so they must be set before it.
 */
#include "ry2api/rysound3/rysound3d.h"

#include "Tevra/Source/DirectSound/IDirectSoundBuffer.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

float rySound3DNear;
float rySound3DFar;
int32_t rySound3DRollOff;

namespace {

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const float sq = dx * dx + dy * dy + dz * dz;
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

// relative[i] = r . row i of M.
void IntoRows(float* relative, const float* r, const float* m)
{
    // The matrix holds four floats per row, and the fourth of each row is not used here.
    for (int i = 0; i < 3; ++i) relative[i] = r[0] * m[i * 4 + 0] + r[1] * m[i * 4 + 1] + r[2] * m[i * 4 + 2];
}

float DecibelsOf(int32_t a)
{
    // An index outside the table falls back to entry 0, the silence level.
    return rySound.decibels[(a >= 0 && a < RY_SOUND_DECIBEL_ENTRIES) ? a : 0];
}

} // namespace

int32_t RySound3DAttenuate(float* relative, const float* p, int32_t volume)
{
    // The raised far distance is written back to the global, so it stays raised for later calls
    // until the caller sets it again.
    rySound3DFar = std::max(rySound3DFar, rySound3DNear);
    const float nearDist = rySound3DNear, farDist = rySound3DFar;

    // A missing listener 0 is placed so far away that its distance overflows to infinity. Listener
    // 1 then wins if there is one; otherwise the far test below returns 0.
    static const float kNowhere[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    const float* p0 = rySound.listener0 ? &rySound.listener0[12] : kNowhere;
    const float* m1 = (rySound.listener1 && *rySound.listener1) ? *rySound.listener1 : nullptr;
    const float d0 = Distance(p, p0);
    const float d1 = m1 ? Distance(p, &m1[12]) : FLT_MAX;

    float d;
    // Equal distances go to listener 0.
    if (!m1 || d1 >= d0) {
        const float* m = m1 ? m1 : ryFrameState.currentCamera.view;
        const float r[3] = {p[0] - p0[0], p[1] - p0[1], p[2] - p0[2]};
        // Before the first camera the listener's frame is the world's.
        for (int j = 0; j < 3; ++j)
            relative[j] = m ? r[0] * m[0 * 4 + j] + r[1] * m[1 * 4 + j] + r[2] * m[2 * 4 + j] : r[j];
        d = d0;
    } else {
        const float* p1 = &m1[12];
        const float r[3] = {p[0] - p1[0], p[1] - p1[1], p[2] - p1[2]};
        IntoRows(relative, r, m1);
        d = d1;
        const float* z = &m1[8];
        const float zl = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
        const float f[3] = {zl > 0.0f ? z[0] / zl : 0.0f, zl > 0.0f ? z[1] / zl : 0.0f, zl > 0.0f ? z[2] / zl : 0.0f};
        // Listener 1 is measured from a reference point q, 3 units ahead along its normalised
        // third row. A zero row gives a zero direction, which leaves q at the listener and s at 0.
        float q[3] = {p1[0] + 3.0f * f[0], p1[1] + 3.0f * f[1], p1[2] + 3.0f * f[2]};
        const float s = (p[0] - q[0]) * z[0] + (p[1] - q[1]) * z[1] + (p[2] - q[2]) * z[2];
        if (s < 0.0f) {
            // Here s is negative, so q moves back toward the listener. With far 15, q at z = 3 and
            // the sound at z = -5.5, s is -8.5 and k is -8.5 / 18 * 3 = -1.417, so q ends at 1.583
            // and the distance is 7.083.
            const double k = (double)s / ((double)farDist + 3.0) * 3.0;
            for (int i = 0; i < 3; ++i) q[i] = (float)((double)q[i] + k * f[i]);
            d = Distance(p, q);
            const float rq[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
            IntoRows(relative, rq, m1);
        }
    }

    // Together with the near test below, this keeps near equal to far away from the linear
    // division, whose divisor would be 0.
    if (d >= farDist) return 0;
    float factor;
    if (d <= nearDist)
        factor = 1.0f;
    else if (rySound3DRollOff == 0) {
        // The added 1 makes the factor start at 1 on the near distance. With near 10 and distance
        // 13, t is 4 and the factor 1/16, so volume 16000 becomes 1000.
        const float t = d - nearDist + 1.0f;
        factor = 1.0f / (t * t);
    } else {
        // Linear, and for roll-off modes that have no factor of their own.
        factor = (farDist - d) / (farDist - nearDist);
    }
    // Written as a negated comparison so that a NaN factor also returns 0.
    if (!(factor > 0.0f)) return 0;
    factor = std::min(factor, 1.0f);
    return (int32_t)((float)volume * factor);
}

int32_t RySound3DPlay(const float* position, uint32_t soundId, int32_t volume, int32_t, int32_t frequency)
{
    RySoundVoiceTable& table = rySoundVoices;
    if (!position || !table.bank || soundId >= table.bankCount || !table.bank[soundId].loaded) return -1;
    // Slot 0 serves as the pattern of an unset slot, so the loop starts at 1. A position that
    // points at a slot still holding that pattern is refused.
    for (int s = 1; s < RY_SOUND_POSITION_SLOTS; ++s) {
        const float* slot = rySound.positionSlots[s];
        const float* unset = rySound.positionSlots[0];
        if (position == slot && slot[0] == unset[0] && slot[1] == unset[1] && slot[2] == unset[2]) return -1;
    }
    volume = RySoundApplyMaster(volume);
    rySound.distanceMin = 1.0f;
    rySound.distanceMax = 1.0e9f;

    float relative[3];
    const int32_t a = RySound3DAttenuate(relative, position, volume);
    // This return comes before the voice search, so a voice already playing for this position is
    // neither refreshed nor stopped by the call.
    if (a == 0 || !rySound.enabled) return -1;

    int32_t slot = -1;
    for (int i = 0; i < RY_SOUND_VOICES && slot < 0; ++i) {
        const RySoundVoice& v = table.voices[i];
        // The match is on the address of the position, not its coordinates. A caller must pass the
        // same pointer again to refresh a voice; a copy of the coordinates starts a second one.
        if (v.soundId == soundId && v.position == position && !v.expired) slot = i;
    }
    const bool fresh = slot < 0;
    if (fresh) {
        slot = RySoundVoiceAlloc(&table, soundId, true);
        if (slot < 0) return slot;
        if (slot >= RY_SOUND_VOICES) return -1;
    }
    RySoundVoice& v = table.voices[slot];
    v.position = position;
    v.positional = 1;
    v.nearDist = rySound3DNear;
    v.farDist = rySound3DFar;
    v.volume = volume;
    // Start time and lifetime are renewed on every successful call, for a refreshed voice as well
    // as a new one.
    v.startTime = rySound.clock;
    v.lifetime = rySound.voiceLifetime;

    if (fresh) {
        RySoundVoiceSetPosition(&table, slot, relative, 1);
        RySoundVoiceStart(&table, slot, 1, DecibelsOf(a), frequency);
        ++rySound.startedVoices;
        return slot;
    }
    RySoundVoiceSetPosition(&table, slot, relative, 0);
    v.volume = a;
    if (v.buffer) {
        // DirectSound takes volumes from -10000 to 0, so the lowered level is clamped: the silence
        // entry gives -10300, which becomes -10000.
        const int32_t level = std::clamp((int32_t)DecibelsOf(a) - 300, -10000, 0);
        v.buffer->SetVolume(level);
        if (frequency >= 0) {
            if (frequency != v.frequency) {
                v.frequency = frequency;
                v.buffer->SetFrequency((DWORD)frequency);
            }
        } else if (v.frequency >= 0) {
            // The negative value is stored as given and its magnitude sent once. Later negative
            // frequencies find a negative stored value and leave the buffer's rate alone. Widening
            // to 64 bits lets the lowest 32-bit value be negated without overflow.
            v.frequency = frequency;
            v.buffer->SetFrequency((DWORD)std::abs((int64_t)frequency));
        }
    }
    ++rySound.updatedVoices;
    return slot;
}
