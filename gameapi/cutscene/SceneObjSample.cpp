/*
 * Turns packed key tracks into actor values or a camera lens at a given time, reading the track
 * bytes in place. An actor goes through Values, which takes either Sample and FromKey or the
 * defaults in Fixed; a blend source goes the same way and is then mixed in. SceneObj_SampleJoints
 * repeats the actor path for an instance's scene, while the camera has its own shorter keys and
 * builds a look-at matrix. The samplers count on blocks that SceneObj_CheckTracks would accept,
 * with at least one key and frames in order. No state is kept between calls.
 */
#include "gameapi/cutscene/SceneObjSample.h"

#include "gameapi/cutscene/CutScenePlayer.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Copying the bytes works at any alignment and keeps clear of the aliasing rules a pointer cast
// would break.
float F32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t U32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Key {
    float frame, pos[3], heading;
    uint8_t show, action;
    float startFrame, blendTime, speed, opacity;
    uint32_t meshMask;
};

Key ReadKey(const uint8_t* k)
{
    Key out;
    out.frame = F32(k);
    for (int i = 0; i < 3; ++i)
        out.pos[i] = F32(k + 4 + 4 * i);
    out.heading = F32(k + 16);
    out.show = k[20];
    out.action = k[21];
    out.startFrame = F32(k + 24);
    out.blendTime = F32(k + 28);
    out.speed = F32(k + 32);
    out.opacity = F32(k + 36);
    out.meshMask = U32(k + 40);
    return out;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Writes rows right, up, forward and position. A heading of pi/2 gives c 0 and s 1, so right
// becomes (0, 0, -1) and forward (1, 0, 0).
void Place(float* m, const float* pos, float heading)
{
    const float c = std::cos(heading), s = std::sin(heading);
    const float rows[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, pos[0], pos[1], pos[2], 1};
    std::memcpy(m, rows, sizeof rows);
}

// The running values between the keys about the time, the held ones from
// the key at or before it.
Key Sample(const CutSceneActor& a, float time)
{
    const uint32_t count = U32(a.tracks);
    const uint8_t* keys = a.tracks + kActorTrackHeader;
    uint32_t i = 0;
    // Testing the next key before stepping keeps i at count - 1 or less. With keys at 1 and 11,
    // time 6 stays on key 0 and time 11 moves to key 1; of keys sharing a frame the last one wins.
    while (i + 1 < count && F32(keys + (i + 1) * kActorTrackKeyBytes) <= time)
        ++i;
    Key k = ReadKey(keys + i * kActorTrackKeyBytes);
    // A time before the first key must not extrapolate: at time 0 with keys at 1 and 11, t would
    // be -0.1.
    if (i + 1 < count && time > k.frame) {
        const Key n = ReadKey(keys + (i + 1) * kActorTrackKeyBytes);
        const float span = n.frame - k.frame;
        const float t = span > 0.0f ? (time - k.frame) / span : 0.0f;
        for (int c = 0; c < 3; ++c)
            k.pos[c] = Lerp(k.pos[c], n.pos[c], t);
        // Heading is not wrapped: keys of 3.0 and -3.0 pass through 0, so a track crossing pi the
        // short way needs headings that keep counting up.
        k.heading = Lerp(k.heading, n.heading, t);
        k.speed = Lerp(k.speed, n.speed, t);
        k.opacity = Lerp(k.opacity, n.opacity, t);
    }
    return k;
}

void Fixed(const CutSceneActor& a, SceneObjActorValues* out)
{
    // The first 64 bytes of the record are taken as the root matrix. Without a record, heading 0
    // at the origin gives the identity.
    if (a.record)
        std::memcpy(out->root, a.record, sizeof out->root);
    else
        Place(out->root, std::array<float, 3>{}.data(), 0.0f);
    out->show = 1;
    out->action = 0;
    out->startFrame = 1.0f;
    out->blendTime = 0.0f;
    out->speed = 1.0f;
    out->opacity = 1.0f;
    out->meshMask = 0;
}

void FromKey(const Key& k, SceneObjActorValues* out)
{
    Place(out->root, k.pos, k.heading);
    out->show = k.show;
    out->action = k.action;
    out->startFrame = k.startFrame;
    out->blendTime = k.blendTime;
    out->speed = k.speed;
    out->opacity = k.opacity;
    out->meshMask = k.meshMask;
}

// Both branches fill every field of out, so callers may pass an uninitialised struct.
void Values(const CutSceneActor& a, float time, SceneObjActorValues* out)
{
    if (a.tracks)
        FromKey(Sample(a, time), out);
    else
        Fixed(a, out);
}

} // namespace

void SceneObj_SampleActor(const CutSceneActor* object, float time, SceneObjActorValues* out,
                          const CutSceneActor* source, float sourceTime, float weight)
{
    if (!out)
        return;
    // A null object yields the defaults of an empty actor, and the blend source is then ignored.
    if (!object) {
        const CutSceneActor none{};
        Fixed(none, out);
        return;
    }
    Values(*object, time, out);
    // Written as a negated comparison so that a NaN weight also leaves the object's values
    // unblended.
    if (!source || !(weight > 0.0f))
        return;
    if (weight > 1.0f)
        weight = 1.0f;
    SceneObjActorValues s;
    Values(*source, sourceTime, &s);
    // The sixteen floats are mixed one by one, position included, and the rows are not
    // renormalised.
    for (int i = 0; i < 16; ++i)
        out->root[i] = Lerp(out->root[i], s.root[i], weight);
    out->speed = Lerp(out->speed, s.speed, weight);
    out->opacity = Lerp(out->opacity, s.opacity, weight);
}

uint32_t SceneObj_SampleJoints(CutScenePlayer* instance, float frame)
{
    const CutSceneData* d = instance ? instance->base : nullptr;
    auto* output = instance ? static_cast<SceneObjJointOutput*>(instance->jointOutput) : nullptr;
    if (!d || !d->actors || !output || !output->roots)
        return 0;
    uint32_t n = 0;
    // Stops at the smaller of the two counts, and roots[n] always belongs to actors[n].
    for (; n < d->actorCount && n < output->count; ++n) {
        SceneObjActorValues v;
        SceneObj_SampleActor(&d->actors[n], frame, &v);
        std::memcpy(output->roots[n], v.root, sizeof v.root);
    }
    return n;
}

bool SceneObj_SampleCamera(const CutSceneCamera* camera, float time, SceneAnimCameraLens* out)
{
    if (!camera || !camera->tracks || !out)
        return false;
    const uint32_t count = U32(camera->tracks);
    const uint8_t* keys = camera->tracks + kActorTrackHeader;
    uint32_t i = 0;
    while (i + 1 < count && F32(keys + (i + 1) * kCameraTrackKeyBytes) <= time)
        ++i;
    // A key's lens of 0 is 35 mm before it is blended with the next.
    auto value = [](const uint8_t* key, int c) {
        // Index 6 is the focal length at byte 28. Lenses of 0 and 85 blend halfway to 60, not
        // 42.5.
        const float v = F32(key + 4 + 4 * c);
        return c == 6 && v == 0.0f ? 35.0f : v;
    };
    float v[7];
    const uint8_t* k = keys + i * kCameraTrackKeyBytes;
    for (int c = 0; c < 7; ++c)
        v[c] = value(k, c);
    if (i + 1 < count && time > F32(k)) {
        const uint8_t* n = k + kCameraTrackKeyBytes;
        const float span = F32(n) - F32(k);
        const float t = span > 0.0f ? (time - F32(k)) / span : 0.0f;
        for (int c = 0; c < 7; ++c)
            v[c] = Lerp(v[c], value(n, c), t);
    }
    const float* eye = v;
    const float* target = v + 3;
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // With eye and target together there is no direction, so forward becomes +z and len 1 keeps
    // the division below defined.
    if (len < 1e-6f) {
        f[0] = f[1] = 0.0f;
        f[2] = len = 1.0f;
    }
    for (float& c : f)
        c /= len;
    // Right = up x forward with y up; straight up or down keeps x as right.
    float r[3] = {f[2], 0.0f, -f[0]};
    float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    if (rl < 1e-6f) {
        r[0] = 1.0f;
        r[2] = 0.0f;
        rl = 1.0f;
    }
    r[0] /= rl;
    r[2] /= rl;
    // Up is forward x right. Looking straight up, f (0, 1, 0) and r (1, 0, 0) give u (0, 0, -1).
    const float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const float m[16] = {r[0], r[1], r[2], 0, u[0], u[1], u[2], 0, f[0], f[1], f[2], 0, eye[0], eye[1], eye[2], 1};
    std::memcpy(out->matrix, m, sizeof m);
    std::memcpy(out->target, target, sizeof out->target);
    out->hasTarget = 1;
    out->focalLength = v[6];
    out->tracked = 1;
    return true;
}

bool SceneObj_CheckTracks(const uint8_t* block, uint64_t size, uint64_t at, uint32_t keyBytes, uint32_t floatWords)
{
    // The test of at against size comes first, since size - at would wrap around otherwise.
    if (!block || !keyBytes || at > size || size - at < kActorTrackHeader)
        return false;
    const uint32_t count = U32(block + at);
    // Dividing the room avoids an overflowing product: 100 bytes left hold (100 - 8) / 44 = 2
    // keys, so a count of 3 is refused.
    if (count == 0 || count > 65535 || (size - at - kActorTrackHeader) / keyBytes < count)
        return false;
    const uint8_t* keys = block + at + kActorTrackHeader;
    float previous = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* k = keys + i * keyBytes;
        // The limit of 32 keeps the shift of the mask within its width.
        for (uint32_t w = 0; w * 4 < keyBytes && w < 32; ++w)
            if ((floatWords >> w & 1u) && !std::isfinite(F32(k + 4 * w)))
                return false;
        // Equal frames pass. A NaN frame would pass this comparison too, so floatWords needs bit 0
        // set to catch it above.
        if (F32(k) < previous)
            return false;
        previous = F32(k);
    }
    return true;
}
