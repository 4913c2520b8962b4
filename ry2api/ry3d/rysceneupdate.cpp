/*
 * Advances a scene's animations by a time step. RySceneUpdate turns the step into frames, moves
 * the texture animations first and then each locator, whose pose, visibility and opacity are
 * carried over to its special. Curves and joints are read through rySceneUpdateSamplers, so the
 * sampling can be replaced. The TexAnim functions and RySceneRestartAnim sample nothing: they set
 * times and flags that the next update acts on. The time scale and the locator switch are shared
 * by all scenes.
 */
#include "ry2api/ry3d/rysceneupdate.h"

#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/rytexanimset.h"

#include <cmath>
#include <cstdint>
#include <cstring>

float ryGlobalSceneRate = 1.0f;

namespace {

float g_timeScale = 0.0f;
int g_locatorAnimation = 1;

// The word holds the bits of a float, so it is copied, not converted. RySceneGetRate checks first
// that the word is in use.
float RateWord(const RyGScene* s)
{
    float f;
    std::memcpy(&f, &s->tanbWord, sizeof f);
    return f;
}

// Finds the locator's special, track and player, advances its time, samples the pose if it
// changed, and then builds the world matrix. Frames count from 1 to frameCount. The caller has
// checked that the scene has a locator set.
void UpdateLocator(RyGScene* s, RyAnimLocator& l, float step)
{
    const RySceneDisplay* r = s->displayRecord;
    RySpecial* special = nullptr;
    if (r && r->specialCount && l.specialIndex != 0xFFFF && l.specialIndex < r->specialCount)
        special = &r->specials[l.specialIndex];
    // Leaving before the time moves lets a frozen special go on later from the same frame.
    if (special && (special->flags & RY_SPECIAL_FROZEN))
        return;
    const bool live = !special || (special->flags & (RY_SPECIAL_KEEP_UPDATING | RY_SPECIAL_VISIBLE));
    const RyLocatorAnimSet* set = s->locatorAnims;
    const RyVisibilityTrack* track = nullptr;
    // The track number counts from 1, and 0 means none.
    if (l.visibilityTrack && set->tracks.count && l.visibilityTrack <= set->tracks.count)
        track = &set->tracks.data[l.visibilityTrack - 1];
    // A hidden special with a track must still be updated, or the track could never show it again.
    if (!track && !live)
        return;
    RySceneAnimView* player = nullptr;
    if (l.playerIndex != 0xFFFF && l.playerIndex < s->curveSetCount && s->curveSetViews)
        player = s->curveSetViews[l.playerIndex];
    if (l.frameCount == 0)
        return;

    const float frames = float(l.frameCount);
    // A locator that is not playing takes its stored time as its pose, so a time set from
    // elsewhere is still posed.
    float pose = l.time;
    bool posed = true;
    if (l.flags & RY_LOCATOR_PLAYING) {
        l.time += step * l.speed;
        if (l.flags & RY_LOCATOR_DELAY) {
            if (l.time >= l.startDelay) {
                // The moment the delay ends becomes frame 1 and any overshoot is kept: time 6 with
                // a delay of 5 gives 6 - (5 - 1) = 2.
                l.time -= l.startDelay - 1.0f;
                l.flags &= ~RY_LOCATOR_DELAY;
            } else {
                posed = false; // stays as it was posed last
            }
        }
        if (posed) {
            const float end = frames + l.holdFrames;
            bool held = false;
            if (l.time >= end) {
                if (l.flags & RY_LOCATOR_LOOP) {
                    // One round is end - 1 frames long. With 30 frames and a hold of 10, time 41.5
                    // gives floor(40.5 / 39) = 1 round, and 41.5 - 39 = 2.5.
                    const float f = (l.time - 1.0f) / (end - 1.0f);
                    l.time -= std::floor(f) * (frames + l.holdFrames - 1.0f);
                } else {
                    l.flags &= ~RY_LOCATOR_PLAYING;
                    // The time goes back to the last real frame, not to the end of the hold.
                    l.time = frames;
                }
            } else if (l.time > frames) {
                // Within the hold the time runs on while the pose stays at the last frame.
                held = true;
            }
            if (l.time < 1.0f) {
                if (l.flags & RY_LOCATOR_LOOP) {
                    l.time = l.time + end - 1.0f;
                } else {
                    l.time = 1.0f;
                    l.flags &= ~RY_LOCATOR_PLAYING;
                }
            }
            pose = held ? frames : l.time;
            // Only the pose is mirrored; the time keeps counting up. Time 5 of 30 frames poses
            // frame 26.
            if (l.flags & RY_LOCATOR_REVERSE)
                pose = frames + 1.0f - pose;
        }
    }

    if (posed && pose != l.lastPosedTime) {
        if (track) {
            // The track's cursor lives in bits 16 to 23 of the locator's flags, so it is taken out
            // for the step and put back without touching the other bits.
            uint8_t cursor = uint8_t(l.flags >> 16), value = 0;
            const int changed = RyAnimTrackStep(track, &cursor, &value, pose);
            l.flags = (l.flags & ~0xFF0000u) | (uint32_t(cursor) << 16);
            if (changed && special) {
                if (value)
                    special->flags |= RY_SPECIAL_VISIBLE;
                else
                    special->flags &= ~RY_SPECIAL_VISIBLE;
            }
        }
        if (player) {
            float opacity = 1.0f;
            rySceneUpdateSamplers.jointMatrixAt(player, 0, pose, &l.local.m[0][0], &opacity);
            if (special) {
                // Exactly 1 means no opacity: the flag is cleared and the old byte stays behind
                // unused.
                if (opacity != 1.0f) {
                    // A sampled value outside 0..1 is held to it.
                    const float o = std::isfinite(opacity) ? std::fmin(std::fmax(opacity, 0.0f), 1.0f) : 0.0f;
                    // Bits 17 to 24 hold the opacity, rounded down: 0.5 * 255 = 127.5 becomes 127.
                    const uint32_t byte = uint32_t(o * 255.0f) & 0xFFu;
                    special->flags = (special->flags & ~(0xFFu << 17)) | RY_SPECIAL_OPACITY | (byte << 17);
                } else {
                    special->flags &= ~RY_SPECIAL_OPACITY;
                }
            }
        }
        l.lastPosedTime = pose;
    }

    // Done even when the pose is unchanged, because the special's own matrix may have moved since
    // the last update.
    if (player) {
        if (special && (l.flags & RY_LOCATOR_FOLLOW)) {
            l.world = special->matrix;
        } else {
            l.world = l.local;
            if (special)
                for (int k = 0; k < 3; ++k)
                    l.world.m[3][k] += special->matrix.m[3][k];
        }
    }
}

} // namespace

RySceneUpdateSamplers rySceneUpdateSamplers = {RyAnimJointMatrixAt, RyCurveSetSample};

int RySpecialEvalAnimMatrix(const RyHSpecial* h, float frame, float* out, int addParentOffset)
{
    const auto* l = h && out ? static_cast<const RyAnimLocator*>(RySpecialGetLink(h)) : nullptr;
    const RyGScene* s = h ? h->scene : nullptr;
    if (!l || !s || !s->curveSetViews || l->playerIndex == 0xFFFF || l->playerIndex >= s->curveSetCount)
        return 0;
    RySceneAnimView* player = s->curveSetViews[l->playerIndex];
    if (!player)
        return 0;
    // Needed by the sampler's signature; the sampled opacity is dropped.
    float opacity = 1.0f;
    rySceneUpdateSamplers.jointMatrixAt(player, 0, frame, out, &opacity);
    // Elements 12 to 14 of the flat matrix are the translation row, m[3][0] to m[3][2].
    if (addParentOffset)
        for (int k = 0; k < 3; ++k)
            out[12 + k] += h->special->matrix.m[3][k];
    return 1;
}

// Returns the new scale, unlike RySetLocatorAnimation, which returns the previous value so that a
// caller can restore it.
float RySetTimeScale(float scale)
{
    g_timeScale = scale;
    return scale;
}

float RyGetTimeScale() { return g_timeScale; }

float RySceneGetRate(const RyGScene* s)
{
    if (!s)
        return ryGlobalSceneRate;
    return s->version > 5 && s->tanbWord != 0 ? RateWord(s) : ryGlobalSceneRate;
}

int RySetLocatorAnimation(int on)
{
    const int previous = g_locatorAnimation;
    g_locatorAnimation = on;
    return previous;
}

void RySceneUpdate(RyGScene* s, float dt)
{
    if (!s)
        return;
    const float scaled = RySceneGetRate(s) * dt;
    // The time scale replaces the scene's rate instead of multiplying it, and only for locators.
    // With rate 2, scale 0.5 and dt 1, locators advance 0.5 and textures 2.
    const float step = g_timeScale != 0.0f ? dt * g_timeScale : scaled;
    RyTexAnimUpdate(static_cast<RyTexAnimSet*>(s->animTexSet), nullptr, scaled, false);
    RyLocatorAnimSet* set = s->locatorAnims;
    if (!g_locatorAnimation || !set || !set->locators.count)
        return;
    for (uint32_t i = 0; i < set->locators.count; ++i)
        UpdateLocator(s, set->locators.data[i], step);
}

// Without an override, the set advances itself. With one, the override's entries advance instead
// and report to the entries they are paired with; force counts only then.
void RyTexAnimUpdate(RyTexAnimSet* set, RyTexAnimSet* override, float dt, bool force)
{
    const bool driving = override != nullptr;
    RyTexAnimSet* advanced = driving ? override : set;
    if (!driving)
        force = false;
    if (!advanced || advanced->version < 4 || !advanced->count || !advanced->entries)
        return;
    for (uint32_t i = 0; i < advanced->count; ++i) {
        RyTexAnimEntry& e = advanced->entries[i];
        // Skipping the whole entry also stops its time, so a held entry continues where it was.
        if ((e.driven || e.held) && !driving)
            continue;
        e.time += dt;
        bool changed = false;
        for (int32_t k = 0; k < e.channelCount && e.channels; ++k) {
            RyTexAnimChannel& c = e.channels[k];
            if ((!c.active && !force) || c.length == 0 || dt == 0.0f)
                continue;
            const float length = float(c.length);
            float t = e.time - float(c.start);
            // Flag 2 wraps a time before the start, flag 1 a time past the end. With length 8, -11
            // becomes -11 + 8 + 8 = 5, and 19 becomes 19 - 16 = 3.
            if ((c.flags & 2) && t < 0.0f)
                t = t - std::trunc(t / length) * length + length;
            else if ((c.flags & 1) && t >= length)
                t = t - std::trunc(t / length) * length;
            if (t < 0.0f)
                t = 0.0f;
            if (t >= length) {
                t = length;
                // The end value is still sampled below, once, before the channel rests. A driving
                // set leaves its channels active.
                if (!driving)
                    c.active = 0;
            }
            float sample[4] = {0, 0, 0, 0};
            rySceneUpdateSamplers.curveSetSample(e.curveSet, k, t, sample);
            if (c.type < 11) {
                const float whole = std::isfinite(sample[0]) ? std::trunc(sample[0]) : 0.0f;
                // 2147483520 is the largest float below 2^31. Values from there up, or at the
                // lower limit, are pinned, because converting a float outside the int32_t range is
                // undefined.
                const int32_t v = whole >= 2147483520.0f ? INT32_MAX : whole <= -2147483648.0f ? INT32_MIN : int32_t(whole);
                if (force || v != c.value.i) {
                    c.value.i = v;
                    c.changed = 1;
                    changed = true;
                }
            } else if (force || sample[0] != c.value.f) {
                c.value.f = sample[0];
                c.changed = 1;
                changed = true;
            }
        }
        if (driving) {
            if (RyTexAnimEntry* pair = e.paired) {
                // Set even when nothing changed, so that the paired entry's own set stops
                // advancing it.
                pair->driven = 1;
                if (changed) {
                    pair->paired = &e;
                    pair->dirty = 1;
                } else {
                    pair->dirty = 0;
                }
            }
        } else if (changed) {
            e.dirty = 1;
        }
    }
}

namespace {

template <typename F> void ForTexAnimEntries(RyGScene* scene, int32_t id, F&& f)
{
    auto* set = scene ? static_cast<RyTexAnimSet*>(scene->animTexSet) : nullptr;
    // A negative id is refused before the cast, which would turn it into a large valid-looking
    // one. Several entries may share an id, and each is visited.
    if (!set || set->version < 4 || !set->entries || id < 0)
        return;
    for (uint32_t i = 0; i < set->count; ++i)
        if (set->entries[i].id == static_cast<uint32_t>(id))
            f(set->entries[i]);
}

void SetChannelsActive(RyTexAnimEntry& e, uint8_t active)
{
    for (int32_t k = 0; k < e.channelCount && e.channels; ++k)
        e.channels[k].active = active;
}

} // namespace

// The hold is not released: a paused entry that is started waits at time 0 until TexAnim_Resume.
void TexAnim_Start(RyGScene* scene, int32_t id, int32_t)
{
    ForTexAnimEntries(scene, id, [](RyTexAnimEntry& e) {
        e.time = 0.0f;
        SetChannelsActive(e, 1);
    });
}

void RySceneRestartAnim(RyGScene* scene, int32_t group, int32_t index)
{
    auto* set = scene ? static_cast<RyTexAnimSet*>(scene->animTexSet) : nullptr;
    if (!set || set->version < 4 || !set->entries)
        return;
    auto restart = [](RyTexAnimEntry& e) {
        e.time = 0.0f;
        SetChannelsActive(e, 1);
    };
    // A position past the end restarts nothing, and group is ignored once a position is given.
    if (index >= 0) {
        if (uint32_t(index) < set->count)
            restart(set->entries[index]);
        return;
    }
    for (uint32_t i = 0; i < set->count; ++i)
        if (group == -2 || (group >= 0 && set->entries[i].id == uint32_t(group)))
            restart(set->entries[i]);
}

// Only the channels rest. The entry's time still runs on with each update, in contrast to
// TexAnim_Pause, which stops the time as well.
void TexAnim_Stop(RyGScene* scene, int32_t id, int32_t)
{
    ForTexAnimEntries(scene, id, [](RyTexAnimEntry& e) { SetChannelsActive(e, 0); });
}

void TexAnim_Pause(RyGScene* scene, int32_t id, int32_t)
{
    ForTexAnimEntries(scene, id, [](RyTexAnimEntry& e) { e.held = 1; });
}

void TexAnim_Resume(RyGScene* scene, int32_t id, int32_t)
{
    ForTexAnimEntries(scene, id, [](RyTexAnimEntry& e) { e.held = 0; });
}
