/*
 * Evaluates cutscene entries, objects and cameras at a given time, samples object visibility and
 * resolves pending scene references. Entries, objects and packed cameras get their channels
 * through Sample; absent channels fall back to defaults or static fields. The sampled rotation and
 * position then form a matrix, which Cutscene_MirrorZ flips in z before a base or parent transform
 * is applied. Blends slerp rotations, lerp most numbers and take discrete values from one side.
 * Cameras keep their shot, event cursor and previous orientation between calls, so their result
 * depends on earlier calls as well as on the time.
 */
#include "gameapi/cutscene/CutsceneAnimation.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// While this is null, CutObject_ResolveReferences returns at once and leaves the request pending.
const CutsceneReferenceScene* (*gCutsceneSceneLookup)(int32_t slot) = nullptr; // optional: the game's look-up

namespace {

constexpr double kRadiansToAngle = 10430.378; // 65536 / 2 pi

// Halves round away from zero: 1.5 gives 2 and -1.5 gives -2.
int32_t Nearest(float v) { return static_cast<int32_t>(std::lround(v)); }

// Channel values of the data at a time; channels past the data's count stay unset.
int32_t Sample(const CutsceneAnimData* data, float time, float* channels, uint32_t* integerMask,
               int32_t capacity)
{
    *integerMask = 0;
    // A return of 0 channels makes the callers use their fallbacks, so they need no null check of
    // their own.
    if (!data || !data->sample)
        return 0;
    const int32_t count = std::clamp(data->channelCount, 0, capacity);
    float scratch[32] = {};
    data->sample(data, time, scratch, integerMask);
    // The sampler is not told the caller's capacity, so it fills the scratch array; copying just
    // count values keeps extra channels out of a shorter caller array.
    std::memcpy(channels, scratch, sizeof(float) * static_cast<size_t>(count));
    return count;
}

// The X, Y, Z order of the calls is part of the result. QuatOfRadians goes through here too, so
// blended and unblended rotations read the angles alike.
void RotationFromRadians(const float* radians, float* m)
{
    RyMtxSetIdentity(m);
    RyMtxRotateX(m, Cutscene_AngleFromRadians(radians[0]));
    RyMtxRotateY(m, Cutscene_AngleFromRadians(radians[1]));
    RyMtxRotateZ(m, Cutscene_AngleFromRadians(radians[2]));
}

// Values as decoded, before mirroring and placing: the rotation is still in radians and the
// position still in the data's own space, which is where two samples are blended.
struct EntrySample {
    float position[3] = {};
    float rotation[3] = {};
    bool rotated = false;
    int32_t state = 0;
    uint8_t index = 255;
    uint32_t wordB = 0;
    float valueA = 0.0f;
    float valueC = 0.0f;
    int32_t valueD = -1;
    float valueE = 1.0f;
};

// Each field is tested against the channel count on its own, so shorter data still works. With 9
// channels, valueA comes from channel 8 while wordB falls back to the entry's field.
EntrySample SampleEntry(const CutsceneEntry* e, float time)
{
    EntrySample s;
    float ch[kCutsceneEntryChannels] = {};
    uint32_t integers = 0;
    const int32_t n = Sample(e->data, time, ch, &integers, kCutsceneEntryChannels);
    for (int i = 0; i < 3 && i < n; ++i)
        s.position[i] = ch[i];
    s.rotated = e->data && (e->data->flags & 1) && n > 5;
    if (s.rotated)
        std::memcpy(s.rotation, ch + 3, sizeof s.rotation);
    // Without channel 6, flag 0x20 wins over bit 0: flags 0x21 give state 2, 0x01 gives 1 and 0
    // gives 0.
    s.state = n > 6 ? Nearest(ch[6]) : ((e->flags & 0x20) ? 2 : static_cast<int32_t>(e->flags & 1));
    if (n > 7) {
        const int32_t index = Nearest(ch[7]);
        // Out-of-range values become 255 instead of wrapping; a plain cast would turn 300 into 44.
        s.index = index < 0 || index > 255 ? 255 : static_cast<uint8_t>(index);
    } else {
        s.index = e->index;
    }
    s.valueA = n > 8 ? ch[8] : static_cast<float>(e->byteA);
    s.wordB = n > 9 ? static_cast<uint32_t>(Nearest(ch[9])) : e->wordB;
    // Indices 0 and 255 count as no index, and valueC then comes from the entry's byte even when
    // channel 10 exists.
    const bool indexValid = s.index != 0 && s.index != 255;
    s.valueC = n > 10 && indexValid ? ch[10] : static_cast<float>(e->byteC);
    if (n > 11)
        s.valueD = (integers & (1u << 11)) ? static_cast<int32_t>(ch[11]) : Nearest(ch[11]);
    s.valueE = n > 12 ? ch[12] : 1.0f;
    return s;
}

void EntryMatrix(const CutsceneEntry* e, const float* position, const float* rotation, bool rotated, float* out)
{
    alignas(16) float m[16];
    if (rotated)
        RotationFromRadians(rotation, m);
    else
        RyMtxSetIdentity(m);
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    // Mirroring comes before the multiplication, so it affects the sampled transform alone and
    // e->base is applied as stored.
    Cutscene_MirrorZ(m);
    alignas(16) float placed[16];
    RyMtxMul(placed, m, e->base);
    std::memcpy(out, placed, sizeof placed);
}

void QuatOfRadians(const float* radians, float* q)
{
    alignas(16) float m[16];
    RotationFromRadians(radians, m);
    RyMtxToQuat(m, q);
}

void Store(const EntrySample& s, CutsceneEntryValues* out)
{
    out->state = s.state;
    out->index = s.index;
    out->wordB = s.wordB;
    out->valueA = s.valueA;
    out->valueC = s.valueC;
    out->valueD = s.valueD;
    out->valueE = s.valueE;
}

float Lerp(float a, float b, float w) { return a + (b - a) * w; }

} // namespace

// The cast truncates toward zero: 1.5707964 radians comes out just under 16384 and gives 16383.
int32_t Cutscene_AngleFromRadians(float radians)
{
    // In double precision, so a quarter turn stays below 16384.
    return static_cast<int32_t>(static_cast<double>(radians) * kRadiansToAngle);
}

void Cutscene_MirrorZ(float* m)
{
    // Negates the third row and third column. Element 10 lies in both, so its two sign changes
    // cancel and it is left out. A translation of (3, 4, 5) becomes (3, 4, -5), and a second call
    // restores the matrix.
    for (int i : {2, 6, 8, 9, 11, 14})
        m[i] = -m[i];
}

// Inserts the one-based part number before the first dot: "walk.dat" with counter 0 gives
// "walk1.dat", and a name without a dot gets the number at its end. Counters from 0 to 98 are
// accepted. On failure a usable buffer holds an empty string.
bool Cutscene_PartFileName(const char* dataName, int32_t partCounter, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    out[0] = '\0';
    const int32_t part = partCounter + 1;
    if (!dataName || part < 1 || part > 99)
        return false;
    const char* dot = std::strchr(dataName, '.');
    const size_t stem = dot ? static_cast<size_t>(dot - dataName) : std::strlen(dataName);
    const int n = std::snprintf(out, size, "%.*s%d%s", static_cast<int>(stem), dataName, part, dot ? dot : "");
    // snprintf returns the length it needed, so a value of size or more means the name was cut
    // short. It is cleared so that no partial name is used.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void CutsceneEntry_Evaluate(const CutsceneEntry* entry, float time, CutsceneEntryValues* out,
                            const CutsceneEntry* second, float secondTime, float weight)
{
    if (!entry || !out)
        return;
    // The blended function is entered only with a second entry that can be sampled, and it calls
    // back without one, so the two cannot recurse endlessly.
    if (second && second->data && second->data->sample) {
        CutsceneEntry_EvaluateBlended(entry, time, second, secondTime, weight, out);
        return;
    }
    const EntrySample s = SampleEntry(entry, time);
    EntryMatrix(entry, s.position, s.rotation, s.rotated, out->matrix);
    Store(s, out);
}

void CutsceneEntry_EvaluateBlended(const CutsceneEntry* a, float ta, const CutsceneEntry* b, float tb, float w,
                                   CutsceneEntryValues* out)
{
    if (!a || !out)
        return;
    const bool second = b && b->data && b->data->sample;
    // From weight 1 on, b is evaluated alone and placed by its own base; below that the blend is
    // placed by a's base.
    if (second && w >= 1.0f) {
        CutsceneEntry_Evaluate(b, tb, out);
        return;
    }
    if (!second) {
        CutsceneEntry_Evaluate(a, ta, out);
        return;
    }
    const EntrySample sa = SampleEntry(a, ta);
    const EntrySample sb = SampleEntry(b, tb);
    // Fields that cannot be mixed, such as state, index and valueD, come whole from b at a weight
    // of 0.5 or more and from a below it. The numeric fields are overwritten next.
    EntrySample s = w >= 0.5f ? sb : sa;
    for (int i = 0; i < 3; ++i)
        s.position[i] = Lerp(sa.position[i], sb.position[i], w);
    s.valueA = Lerp(sa.valueA, sb.valueA, w);
    // Blended as a number and rounded: 10 and 20 at weight 0.25 give 12.5, stored as 13.
    s.wordB = static_cast<uint32_t>(Nearest(Lerp(static_cast<float>(sa.wordB), static_cast<float>(sb.wordB), w)));
    s.valueC = Lerp(sa.valueC, sb.valueC, w);
    s.valueE = Lerp(sa.valueE, sb.valueE, w);
    alignas(16) float m[16];
    RyMtxSetIdentity(m);
    // A side without rotation still has zero angles, so the blend turns from or towards no
    // rotation.
    if (sa.rotated || sb.rotated) {
        float qa[4];
        float qb[4];
        QuatOfRadians(sa.rotation, qa);
        QuatOfRadians(sb.rotation, qb);
        // q and -q are the same rotation; matching the signs makes the slerp take the shorter way
        // round.
        if (RyQuatDot(qa, qb) < 0.0f)
            RyQuatNegate(qb, qb);
        float q[4];
        RyQuatSlerp(q, qa, qb, w);
        RyQuatNormalise(q, q);
        RyQuatToMtx(q, m);
    }
    m[12] = s.position[0];
    m[13] = s.position[1];
    m[14] = s.position[2];
    m[15] = 1.0f;
    Cutscene_MirrorZ(m);
    RyMtxMul(out->matrix, m, a->base);
    Store(s, out);
}

// ---- objects ------------------------------------------------------------------------------

namespace {

constexpr int32_t kObjectChannels = 10;

// The defaults are neutral, so data without scale or alpha channels leaves size and opacity
// unchanged.
struct ObjectSample {
    bool animated = false;
    float position[3] = {};
    float rotation[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float alpha = 1.0f;
};

// Channels 0 to 2 are position, 3 to 5 rotation, 6 to 8 scale and 9 alpha. Components are copied
// one by one: with 8 channels the x and y scale are read and z stays 1.
ObjectSample SampleObject(const CutsceneObject* o, float time)
{
    ObjectSample s;
    float ch[kObjectChannels] = {};
    uint32_t integers = 0;
    const int32_t n = Sample(o->data, time, ch, &integers, kObjectChannels);
    s.animated = n > 0;
    for (int i = 0; i < 3 && i < n; ++i)
        s.position[i] = ch[i];
    for (int i = 0; i < 3 && 3 + i < n; ++i)
        s.rotation[i] = ch[3 + i];
    for (int i = 0; i < 3 && 6 + i < n; ++i)
        s.scale[i] = ch[6 + i];
    if (n > 9)
        s.alpha = ch[9];
    return s;
}

// The order matters: scale is applied before the position is written, so it does not scale the
// translation, and the base is added after the mirror, so it is not flipped. A sampled z of 5 with
// a base z of 10 ends at 5.
void Place(const CutsceneObject* o, const ObjectSample& s, float* out)
{
    alignas(16) float m[16];
    if (o->data && (o->data->flags & 1))
        RotationFromRadians(s.rotation, m);
    else
        RyMtxSetIdentity(m);
    if (o->data && (o->data->flags & 8))
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r * 4 + c] *= s.scale[r];
    m[12] = s.position[0];
    m[13] = s.position[1];
    m[14] = s.position[2];
    Cutscene_MirrorZ(m);
    m[12] += o->baseTranslation[0];
    m[13] += o->baseTranslation[1];
    m[14] += o->baseTranslation[2];
    std::memcpy(out, m, sizeof m);
}

} // namespace

float Cutscene_ReportedAlpha(float alpha, int32_t version)
{
    if (version <= 9)
        return 1.0f;
    // The factor lets values just below full reach it: 0.995 becomes 1.00495 and is clamped to 1,
    // while 0.5 becomes 0.505.
    return std::clamp(1.01f * alpha, 0.0f, 1.0f);
}

void CutsceneObject_Evaluate(const CutsceneObject* object, float time, float* out)
{
    if (!object || !out)
        return;
    // The static matrix is copied as stored, with neither the mirror nor the base translation
    // applied.
    if (!object->data || !object->data->sample) {
        std::memcpy(out, object->staticMatrix, sizeof object->staticMatrix);
        return;
    }
    Place(object, SampleObject(object, time), out);
}

void CutsceneObject_EvaluateBlended(const CutsceneObject* a, float ta, float* out, float* alpha,
                                    const CutsceneObject* b, float tb, float w)
{
    if (!a || !out)
        return;
    // Unlike CutsceneObject_Evaluate, this gives the identity and not the static matrix when a has
    // no sampler, whatever b holds.
    if (!a->data || !a->data->sample) {
        RyMtxSetIdentity(out);
        if (alpha)
            *alpha = 1.0f;
        return;
    }
    ObjectSample sa = SampleObject(a, ta);
    const int32_t version = a->data->version;
    const bool blend = b && b->data && b->data->sample && w > 0.0f;
    if (!blend) {
        Place(a, sa, out);
        if (alpha)
            *alpha = Cutscene_ReportedAlpha(sa.alpha, version);
        return;
    }
    const ObjectSample sb = SampleObject(b, tb);
    // Alpha is blended only when both sides are above version 9; otherwise a's own alpha goes on
    // to the reported value.
    if (version > 9 && b->data->version > 9)
        sa.alpha = w * sb.alpha + (1.0f - w) * sa.alpha;
    // Positions meet in world space: mirrored and placed, lerped, then back.
    float pa[3];
    float pb[3];
    for (int i = 0; i < 3; ++i) {
        const float sign = i == 2 ? -1.0f : 1.0f;
        // With a at z 5 and base 10, and b at z 1 and base 0, the placed values are 5 and -1, and
        // weight 0.5 gives 2.
        pa[i] = sa.position[i] * sign + a->baseTranslation[i];
        pb[i] = sb.position[i] * sign + b->baseTranslation[i];
    }
    alignas(16) float m[16];
    RyMtxSetIdentity(m);
    const bool rotated = (a->data->flags & 1) || (b->data->flags & 1);
    if (rotated) {
        float qa[4];
        float qb[4];
        QuatOfRadians(sa.rotation, qa);
        QuatOfRadians(sb.rotation, qb);
        if (RyQuatDot(qa, qb) < 0.0f)
            RyQuatNegate(qb, qb);
        float q[4];
        RyQuatSlerp(q, qa, qb, w);
        RyQuatNormalise(q, q);
        RyQuatToMtx(q, m);
        // Done while the translation is still zero; pa and pb are mirrored already, and a later
        // call would flip their z again.
        Cutscene_MirrorZ(m);
    }
    if (a->data->flags & 8)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r * 4 + c] *= Lerp(sa.scale[r], sb.scale[r], w);
    for (int i = 0; i < 3; ++i)
        m[12 + i] = Lerp(pa[i], pb[i], w);
    m[15] = 1.0f;
    std::memcpy(out, m, sizeof m);
    if (alpha)
        *alpha = Cutscene_ReportedAlpha(sa.alpha, version);
}

// ---- cameras -------------------------------------------------------------------------------

bool CutsceneCamera_ReadRecord(const RyLoadedBlock& block, uint32_t offset, int32_t version,
                               CutsceneCameraValues* out)
{
    if (!out)
        return false;
    // The whole record must lie inside the block, although just its first two floats are read. On
    // failure the caller's values stay untouched.
    const uint32_t bytes = version >= 10 ? 128 : 80;
    if (!block.data || !block.Has(offset, bytes))
        return false;
    out->lens = block.F32(offset);
    out->focus = block.F32(offset + 4);
    if (out->lens == 0.0f)
        out->lens = 35.0f;
    return true;
}

// Holds the aspect of the camera evaluated last; in a blended evaluation that is the blend source.
float gCutsceneAspect = 16.0f / 9.0f;
// Set to 1 at a cut and not cleared by CutsceneCamera_Evaluate, so it stays set until a reader
// resets it.
uint8_t gCutsceneCameraCut = 0;

namespace {

void NormaliseRows(float* m)
{
    for (int r = 0; r < 3; ++r) {
        float* row = m + r * 4;
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // A row of zero length is left as it is, to avoid dividing by zero.
        if (length > 0.0f)
            for (int c = 0; c < 3; ++c)
                row[c] /= length;
    }
}

// Keeps eventCursor equal to the number of events at or before the frame, which needs the events
// sorted by time. With times 10, 20 and 30, frame 25 moves the cursor to 2, and a jump back to
// frame 5 returns it to 0. Events crossed in either direction get flag 2 and the new cursor.
void StepEvents(CutsceneCamera* c, float frame)
{
    while (c->eventCursor < c->eventCount && c->events[c->eventCursor].time <= frame) {
        CutsceneCameraEvent& e = c->events[c->eventCursor++];
        e.flags |= 2;
        e.cursor = c->eventCursor;
    }
    while (c->eventCursor > 0 && c->events[c->eventCursor - 1].time > frame) {
        CutsceneCameraEvent& e = c->events[--c->eventCursor];
        e.flags |= 2;
        e.cursor = c->eventCursor;
    }
}

} // namespace

void CutsceneCamera_Evaluate(CutsceneCamera* c, float* orientation, float time)
{
    if (!c)
        return;
    c->lens = 0.0f;
    c->focus = 0.0f;
    c->flags = 0;
    c->targetFlag = 1;
    c->focusDistance = 64.0f;
    gCutsceneAspect = c->aspect != 0.0f ? c->aspect : 16.0f / 9.0f;

    // Time wraps at the shot length: 250 with a length of 100 gives frame 50. Shots, events,
    // channels and the target all use this wrapped frame.
    const float frame = c->shotLength > 0.0f ? std::fmod(time, c->shotLength) : time;
    const bool cut =
        c->shotTable.count && RyThresholdTableStep(&c->shotTable, &c->shotIndex, &c->shotValue, frame);
    StepEvents(c, frame);

    // A shot value past the count gives no shot, which means a 35 lens, no target and no blend.
    const CutsceneShot* shot = c->shotValue < c->shotCount && c->shots ? &c->shots[c->shotValue] : nullptr;
    if (cut) {
        c->cutsceneFlags |= 0x1000;
        gCutsceneCameraCut = 1;
        c->shotStart = frame;
        c->blendingIn = shot && (shot->flags & 2) ? 1 : 0;
    }
    CutsceneCameraValues values{35.0f, 0.0f};
    if (shot && CutsceneCamera_ReadRecord(c->block, shot->recordOffset, c->version, &values)) {
        c->lens = values.lens;
        c->focus = values.focus;
    } else {
        c->lens = 35.0f;
    }
    alignas(16) float m[16];
    if (c->packed && c->packed->sample) {
        float ch[11] = {};
        uint32_t integers = 0;
        const int32_t n = Sample(c->packed, frame, ch, &integers, 11);
        // A nonzero packed lens replaces the one from the shot's record; 0 keeps it.
        if (n > 0 && ch[0] != 0.0f)
            c->lens = ch[0];
        for (int i = 0; i < 3 && 1 + i < n; ++i)
            c->tint[i] = ch[1 + i];
        if (n > 4)
            c->roll = ch[4];
        if (n > 10)
            RotationFromRadians(ch + 8, m);
        else
            RyMtxSetIdentity(m);
        m[12] = n > 5 ? ch[5] : 0.0f;
        m[13] = n > 6 ? ch[6] : 0.0f;
        m[14] = n > 7 ? ch[7] : 0.0f;
        Cutscene_MirrorZ(m);
    } else {
        std::memcpy(m, c->staticMatrix, sizeof m);
    }
    if (c->transform) {
        alignas(16) float placed[16];
        RyMtxMul(placed, m, c->transform);
        std::memcpy(m, placed, sizeof m);
    }
    // A scale in the transform would distort the quaternion taken from the matrix below, so the
    // rows are brought to unit length first.
    NormaliseRows(m);

    if (shot && shot->target) {
        alignas(16) float target[16];
        CutsceneObject_Evaluate(shot->target, frame, target);
        float direction[3] = {target[12] - m[12], target[13] - m[13], target[14] - m[14]};
        const float distance = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                         direction[2] * direction[2]);
        // When camera and target coincide there is no direction to face, so the sampled
        // orientation and the default focus distance of 64 stay.
        if (distance > 0.0f) {
            for (float& d : direction)
                d /= distance;
            RyMtxAlignZ(m, direction);
            c->focusDistance = distance;
        }
        c->targetFlag = 1;
    }

    float q[4];
    RyMtxToQuat(m, q);
    if (shot && c->blendingIn) {
        const float elapsed = frame - c->shotStart;
        // Elapsed can be negative after the frame wraps or jumps back, and that ends the blend
        // just as passing blendTime does. For a blendTime of 20, 5 frames in gives a weight of
        // 0.25.
        if (shot->blendTime > 0.0f && elapsed >= 0.0f && elapsed < shot->blendTime) {
            float blended[4];
            float previous[4];
            std::memcpy(previous, c->previousOrientation, sizeof previous);
            if (RyQuatDot(previous, q) < 0.0f)
                RyQuatNegate(previous, previous);
            // previousOrientation is not updated while the blend runs, so each frame starts from
            // the same orientation held before the cut.
            RyQuatSlerp(blended, previous, q, elapsed / shot->blendTime);
            RyQuatNormalise(q, blended);
            alignas(16) float r[16];
            RyQuatToMtx(q, r);
            // Only the first three rows are replaced; the position is not blended and jumps at the
            // cut.
            for (int i = 0; i < 12; ++i)
                m[i] = r[i];
        } else {
            c->blendingIn = 0;
            std::memcpy(c->previousOrientation, q, sizeof q);
        }
    } else {
        std::memcpy(c->previousOrientation, q, sizeof q);
    }
    std::memcpy(c->matrix, m, sizeof m);
    if (orientation)
        std::memcpy(orientation, q, sizeof q);
}

void CutsceneCamera_EvaluateBlended(CutsceneCamera* c, float* orientation, float time)
{
    if (!c)
        return;
    CutsceneCamera* s = c->blendSource;
    const float w = c->blendWeight;
    if (w == 0.0f || !s) {
        CutsceneCamera_Evaluate(c, orientation, time);
        return;
    }
    float qc[4];
    float qs[4];
    // Both cameras must be evaluated before mixing, since the code below reads their fresh lens,
    // tint and matrix. The source goes through the plain function, so a blend source of its own is
    // not followed.
    CutsceneCamera_Evaluate(c, qc, time);
    CutsceneCamera_Evaluate(s, qs, time);
    c->lens = w * s->lens + (1.0f - w) * c->lens;
    c->focus = w * s->focus + (1.0f - w) * c->focus;
    c->roll = w * s->roll + (1.0f - w) * c->roll;
    c->focusDistance = w * s->focusDistance + (1.0f - w) * c->focusDistance;
    for (int i = 0; i < 3; ++i)
        c->tint[i] = Lerp(c->tint[i], s->tint[i], w);
    if (w >= 0.5f) {
        c->flags = s->flags;
        c->shotValue = s->shotValue;
        c->targetFlag = s->targetFlag;
    }
    if (RyQuatDot(qc, qs) < 0.0f)
        RyQuatNegate(qs, qs);
    float q[4];
    RyQuatSlerp(q, qc, qs, w);
    RyQuatNormalise(q, q);
    alignas(16) float r[16];
    RyQuatToMtx(q, r);
    // The position row is left alone here, because the lerp below still needs c's own position
    // from it.
    for (int i = 0; i < 12; ++i)
        c->matrix[i] = r[i];
    for (int i = 0; i < 3; ++i)
        c->matrix[12 + i] = Lerp(c->matrix[12 + i], s->matrix[12 + i], w);
    if (orientation)
        std::memcpy(orientation, q, sizeof q);
}

// ---- object visibility and references --------------------------------------------------------

int32_t CutObject_SampleVisibility(const CutObject* object, float frame, float* fade, float* scale)
{
    if (!object)
        return 0;
    const CutObjectAnim* anim = object->anim;
    if (!anim || !anim->channel) {
        // The result is the masked flag, so a shown object returns 8 here and not 1; callers
        // should test for nonzero.
        const int32_t shown = object->flags & 8;
        if (shown && fade)
            *fade = object->defaultFade;
        return shown;
    }
    auto channel = [&](int32_t c) { return anim->channel(anim, c, frame); };
    if (anim->packed) {
        // Layout 4 has a single value channel, which is returned directly without writing fade or
        // scale.
        if (anim->layout == 4)
            return static_cast<int32_t>(std::lround(channel(kCutChannelValue)));
        const int32_t visible = static_cast<int32_t>(std::lround(channel(kCutChannelVisibility)));
        if (visible) {
            if (fade)
                *fade = channel(kCutChannelFade);
            if (scale)
                *scale = anim->layout < 9 ? 1.0f : channel(kCutChannelScale);
        }
        return visible;
    }
    if (scale)
        *scale = 1.0f;
    if (anim->layout == 4)
        return static_cast<int32_t>(channel(kCutChannelValue));
    // Truncated here but rounded for packed data: a channel value of 0.6 means hidden here and
    // visible there.
    const int32_t visible = static_cast<int32_t>(channel(kCutChannelVisibility));
    if (visible && fade)
        *fade = channel(kCutChannelFade);
    return visible;
}

void CutObject_ResolveReferences(const CutsceneReferenceContext* context, CutscenePendingReferences* p)
{
    if (!p || !p->pending || !gCutsceneSceneLookup || !context)
        return;
    const CutsceneReferenceDescriptor d = *p->pending;
    // The request is copied and cleared before the search, so it is tried once; a scene that is
    // not found is not looked up again on the next call.
    p->pending = nullptr;
    for (uint32_t i = 0; i < context->sceneCount && context->sceneTable; ++i)
        if (context->sceneTable[i * 16] == d.sceneId) {
            // Slots are stored one-based so that 0 can mean not found; the look-up below takes the
            // zero-based index.
            p->sceneSlot = static_cast<uint16_t>(i + 1);
            break;
        }
    if (p->sceneSlot == 0)
        return;
    const CutsceneReferenceScene* scene = gCutsceneSceneLookup(p->sceneSlot - 1);
    p->scene = scene;
    if (!scene)
        return;
    if (scene->partMap && d.partId < scene->partCount)
        p->part = static_cast<uint16_t>(1 + scene->partMap[d.partId]);
    // Turns a material id into its position plus one, or 0 when absent. With ids {7, 3}, id 3
    // gives 2.
    auto material = [&](uint8_t id) -> uint16_t {
        for (uint16_t m = 0; m < scene->materialCount && scene->materialIds; ++m)
            if (scene->materialIds[m] == id)
                return static_cast<uint16_t>(m + 1);
        return 0;
    };
    p->materialA = material(d.materialA);
    p->materialAListPosition = 0;
    if (p->materialA)
        for (uint16_t t = 0; t < scene->textureMaterialCount && scene->textureMaterials; ++t)
            if (scene->textureMaterials[t] == p->materialA - 1) {
                p->materialAListPosition = static_cast<uint16_t>(t + 1);
                break;
            }
    p->materialB = material(d.materialB);
    p->materialC = material(d.materialC);
}
