/*
 * Samples ordered key lists at a frame time and writes the resulting number, rotation, colour or
 * matrix to plain memory or through a property reference. A scalar track finds the two keys around
 * the frame, blends them by the later key's transition and narrows the result to the track's type.
 * Colour and matrix tracks hold part tracks that have no property by default, so the parts write
 * into the parent's buffers and the parent makes one combined property write. KeyframeTrack_Create
 * picks the class from the type code and sets the scene slot last, through a virtual call that
 * also reaches the parts.
 */
#include "gameapi/cutscene/KeyframeTrack.h"

#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/ry3d/ryanimjoints.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// A full turn is 65536 units, so 90 degrees becomes 16384.
constexpr float kDegreesToAngle = 65536.0f / 360.0f;
constexpr float kAngleToDegrees = 360.0f / 65536.0f;

// Bytes a stream has left to read, or a large number when it cannot tell.
int64_t StreamBytesLeft(EdStream* stream)
{
    // Other stream kinds give null here, so the size checks in Serialise let them pass and only
    // Failed() ends their read loops.
    if (auto* file = dynamic_cast<EdFileInputStream*>(stream))
        return file->Remaining();
    return INT64_MAX;
}

// One call serves both directions, which keeps the read and write order the same. A short read
// zeroes the word, so a key count that is cut off becomes 0 and adds no keys.
void MoveWord(EdStream* stream, void* value)
{
    if (stream->IsWriting())
        stream->Write(value, 4, 1);
    else if (stream->Read(value, 4, 1) != 4)
        std::memset(value, 0, 4);
}

// The keys before and after a frame: prev the last key below it, next the
// first at or above it.
void FindSegment(const CSListHeader<Keyframe>& keys, float frame, Keyframe** prev, Keyframe** next)
{
    *prev = nullptr;
    *next = nullptr;
    // Needs ascending frames, as it stops at the first hit. With keys at 0, 10 and 20, frame 10
    // gives prev 0 and next 10, frame 25 gives prev 20 and no next, and frame 0 gives no prev.
    // Since prev lies strictly below the frame, the two never share a frame, even among duplicate
    // keys, and callers can divide by their distance.
    for (Keyframe* key = keys.First(); key; key = CSListHeader<Keyframe>::Next(key)) {
        if (key->Frame >= frame) {
            *next = key;
            return;
        }
        *prev = key;
    }
}

// A failed allocation ends the copy early and leaves the target with the keys made so far.
void CopyKeys(const KeyframeTrack& source, KeyframeTrack* target)
{
    for (Keyframe* key = source.keyframes.First(); key; key = CSListHeader<Keyframe>::Next(key)) {
        Keyframe* copy = Keyframe_Create(source.type == kTrackRotation ? kTrackRotation : 0, target, key->Frame,
                                         key->FrameValue, key->TransitionType);
        if (!copy)
            return;
        // Keyframe_Create sets both handles to the value and ignores value and transition for
        // rotation keys, so the fields are copied again here. Without this a copied spline would
        // lose its shape.
        copy->Spline_In = key->Spline_In;
        copy->Spline_Out = key->Spline_Out;
        copy->FrameValue = key->FrameValue;
        copy->TransitionType = key->TransitionType;
        copy->sceneSlot = key->sceneSlot;
        auto* from = dynamic_cast<KeyframeVector*>(key);
        auto* to = dynamic_cast<KeyframeVector*>(copy);
        if (from && to)
            std::memcpy(to->FrameValueVec, from->FrameValueVec, sizeof to->FrameValueVec);
        target->AppendKey(copy);
    }
}

void DropLone(KeyframeTrack* track, int32_t mode)
{
    // Only a track whose single key sits at frame 0 loses it; a lone key at frame 5 stays.
    if (mode == 2 || track->keyframes.count != 1)
        return;
    Keyframe* key = track->keyframes.First();
    if (key->Frame == 0.0f) {
        track->keyframes.Unlink(key);
        delete key;
    }
}

} // namespace

// Position, scale and colour channel types have no case of their own and are floats, like any
// unknown code.
int32_t KeyframeTrack_ValueKind(int32_t type)
{
    switch (type) {
    case kTrackMatrix:
        return ED_TYPE_MTX;
    case kTrackInt:
        return ED_TYPE_INT;
    case kTrackChar:
        return ED_TYPE_CHAR;
    case kTrackShort:
        return ED_TYPE_SHORT;
    case kTrackRotation:
        return ED_TYPE_VEC4;
    case kTrackColour:
        return ED_TYPE_COLOUR3;
    default:
        return ED_TYPE_FLOAT;
    }
}

// Goes through the value kind, so both functions agree on every type: kTrackShort gives
// ED_TYPE_SHORT and 2 bytes, kTrackColour three floats and 12 bytes. Int and float share the
// default of 4.
int32_t KeyframeTrack_ValueSize(int32_t type)
{
    switch (KeyframeTrack_ValueKind(type)) {
    case ED_TYPE_MTX:
        return 64;
    case ED_TYPE_CHAR:
        return 1;
    case ED_TYPE_SHORT:
        return 2;
    case ED_TYPE_VEC4:
        return 16;
    case ED_TYPE_COLOUR3:
        return 12;
    default:
        return 4;
    }
}

Keyframe* Keyframe_Create(int32_t type, KeyframeTrack* track, float frame, float value, int32_t transition)
{
    Keyframe* key;
    // The value and transition arguments are not used for rotations; such a key keeps its
    // defaults, a zero vector and a linear transition.
    if (type == kTrackRotation) {
        key = new (std::nothrow) KeyframeVector;
        if (!key)
            return nullptr;
    } else {
        key = new (std::nothrow) Keyframe;
        if (!key)
            return nullptr;
        key->FrameValue = value;
        key->TransitionType = transition;
        key->Spline_In = value;
        key->Spline_Out = value;
    }
    key->Frame = frame;
    key->owner = track;
    key->sceneSlot = track ? track->sceneSlot : 255;
    return key;
}

// ---- the base track ---------------------------------------------------------------

KeyframeTrack::KeyframeTrack(int32_t t, EdRef* p) : property(p), type(t) {}

// The list link is built afresh rather than copied, so the copy does not take over the source's
// neighbours in a track list. The property pointer is shared between both tracks.
KeyframeTrack::KeyframeTrack(const KeyframeTrack& source)
    : CSListLink<KeyframeTrack>(), property(source.property), type(source.type), absolute(source.absolute),
      sceneSlot(source.sceneSlot)
{
    CopyKeys(source, this);
}

KeyframeTrack::~KeyframeTrack() { DeleteKeys(); }

// The track owns its keys, so they must come from new and belong to one track only. Each is
// unlinked before the delete because the link is part of the key itself.
void KeyframeTrack::DeleteKeys()
{
    while (Keyframe* key = keyframes.First()) {
        keyframes.Unlink(key);
        delete key;
    }
    keyframes.first = keyframes.last = nullptr;
    keyframes.count = 0;
}

// Virtual so that EvaluateScalar gets the truncating version on whole-number tracks.
float KeyframeTrack::Lerp(float a, float b, float t) { return (b - a) * t + a; }

// A cubic Bezier over values only: t is the plain time fraction, so the handles bend the value and
// not the timing. With handles equal to their key values, going from 0 to 10 at t = 0.25 gives
// 1.5625 where a linear blend gives 2.5, a soft start and end.
float KeyframeTrack::SplineInterp(float a, float aOut, float b, float bIn, float t)
{
    const float s = 1.0f - t;
    return s * s * s * a + 3.0f * t * s * s * aOut + 3.0f * t * t * s * bIn + t * t * t * b;
}

bool KeyframeTrack::EvaluateScalar(float frame, float* value)
{
    Keyframe* first = keyframes.First();
    if (!first)
        return false;
    Keyframe* prev;
    Keyframe* next;
    FindSegment(keyframes, frame, &prev, &next);
    float v;
    if (!prev) {
        // Before the first key nothing is written and the target keeps its value; only an exact
        // hit counts. With the first key at 10, frame 9 returns false and frame 10 returns that
        // key's value.
        if (frame != first->Frame)
            return false;
        v = first->FrameValue;
    } else if (!next) {
        // Past the last key its value is held.
        v = prev->FrameValue;
    } else {
        // Above 0 and at most 1, since prev is strictly below the frame and next at or above it. A
        // frame exactly on a later key arrives here with u = 1.
        const float u = (frame - prev->Frame) / (next->Frame - prev->Frame);
        // The key that ends the segment decides how it is blended, not the one that starts it.
        switch (next->TransitionType) {
        case kTransitionLinear:
            v = Lerp(prev->FrameValue, next->FrameValue, u);
            break;
        case kTransitionSpline:
            v = SplineInterp(prev->FrameValue, prev->Spline_Out, next->FrameValue, next->Spline_In, u);
            break;
        default:
            // Holds the old value until the next key is reached: with 3 at frame 10 and 8 at frame
            // 20, frame 19 gives 3 and frame 20 gives 8. Any unknown transition code acts the same
            // way.
            v = u == 1.0f ? next->FrameValue : prev->FrameValue;
            break;
        }
    }
    // In relative mode the first key's value is the base that the sample is added to: a base of 5
    // and a sample of 2 give 7.
    if (absolute == 0)
        v += first->FrameValue;
    *value = v;
    return true;
}

void KeyframeTrack::Apply(float frame, void* destination)
{
    float v;
    if (!destination || !EvaluateScalar(frame, &v))
        return;
    // All members start at the same address, so one pointer with a size of 1, 2 or 4 hands over
    // the right bytes for each type.
    union {
        int8_t c;
        int16_t s;
        int32_t i;
        float f;
    } local{};
    switch (type) {
    case kTrackChar:
        // The second cast keeps only the low byte, so a whole number of 200 is stored as -56.
        local.c = static_cast<int8_t>(EdFloatToInt32(v));
        break;
    case kTrackShort:
        local.s = static_cast<int16_t>(EdFloatToInt32(v));
        break;
    case kTrackInt:
        local.i = EdFloatToInt32(v);
        break;
    default:
        local.f = v;
        break;
    }
    const int32_t size = KeyframeTrack_ValueSize(type);
    // Without a property the destination is plain memory and must have room for size bytes. The
    // parts of colour and matrix tracks write into their parent's buffers this way.
    if (property)
        property->SetValue(destination, KeyframeTrack_ValueKind(type), &local, size);
    else
        std::memcpy(destination, &local, static_cast<size_t>(size));
}

void KeyframeTrack::Serialise(EdStream* stream, ValueSnapshot* snapshot)
{
    Keyframe* first = keyframes.First();
    // A snapshot takes precedence over a stream when both are given. Modes 0, 1 and 2 must visit
    // the same tracks in the same order, because cells carry no tag that says whose they are.
    if (snapshot) {
        switch (snapshot->mode) {
        case 0:
            snapshot->byteCount += 4;
            break;
        case 1: {
            const float v = first ? first->FrameValue : 0.0f;
            std::memcpy(snapshot->cursor++, &v, 4);
            break;
        }
        default:
            // The original value is the first key's, not a field to restore.
            ++snapshot->cursor;
            break;
        }
        return;
    }
    if (!stream)
        return;
    // When reading, this word is taken off the stream and dropped, since the first key brings the
    // value back.
    float original = first ? first->FrameValue : 0.0f;
    MoveWord(stream, &original);
    // Streams up to version 10 do not hold the flag; reading one leaves absolute as it is, which
    // is 1 on a new track.
    if (stream->version > 10)
        MoveWord(stream, &absolute);
    int32_t count = static_cast<int32_t>(keyframes.count);
    MoveWord(stream, &count);
    if (stream->IsWriting()) {
        for (Keyframe* key = first; key; key = CSListHeader<Keyframe>::Next(key)) {
            stream->Write(&key->Frame, 4, 1);
            stream->Write(&key->FrameValue, 4, 1);
            stream->Write(&key->TransitionType, 4, 1);
        }
        return;
    }
    if (stream->Failed() || count <= 0)
        return;
    // Each key takes 12 bytes: frame, value and transition. Checking first keeps a bad count from
    // allocating keys without end, and the 64-bit product avoids overflow: 400000000 keys would
    // need 4800000000 bytes, too many for 32 bits.
    if (static_cast<int64_t>(count) * 12 > StreamBytesLeft(stream)) {
        stream->MarkFailed();
        return;
    }
    // Keys are appended to those already present, so a track should be empty before it is read.
    for (int32_t i = 0; i < count && !stream->Failed(); ++i) {
        Keyframe* key = Keyframe_Create(type, this, 0.0f, 0.0f, 0);
        if (!key)
            return;
        MoveWord(stream, &key->Frame);
        MoveWord(stream, &key->FrameValue);
        MoveWord(stream, &key->TransitionType);
        AppendKey(key);
    }
}

void KeyframeTrack::CaptureValue(void*) {}

void KeyframeTrack::Reserved() {}

// Reaches keys created for this track afterwards; keys already in the list keep their own slot.
void KeyframeTrack::SetSceneSlot(uint8_t slot) { sceneSlot = slot; }

int KeyframeTrack::IsEmpty() { return keyframes.count == 0 ? 1 : 0; }

void KeyframeTrack::DropPlaceholderKey(int32_t mode) { DropLone(this, mode); }

bool KeyframeTrack::RemoveKeyAtFrame(float frame)
{
    for (Keyframe* key = keyframes.First(); key; key = CSListHeader<Keyframe>::Next(key)) {
        // The match is exact, so a frame of 10.001 does not remove a key at 10, and of two keys at
        // one frame the second stays.
        if (key->Frame == frame) {
            keyframes.Unlink(key);
            delete key;
            // Must leave the loop here, as its step would read the link of the deleted key.
            return true;
        }
    }
    return false;
}

// Scans the whole list, so the result does not depend on key order.
float KeyframeTrack::LastKeyFrame() const
{
    float last = 0.0f;
    for (Keyframe* key = keyframes.First(); key; key = CSListHeader<Keyframe>::Next(key))
        if (key->Frame > last)
            last = key->Frame;
    return last;
}

// Halfway from 0 to -5 gives -2, not -3. Only linear segments pass through here.
float KeyframeTrackInt::Lerp(float a, float b, float t) { return std::trunc((b - a) * t + a); }

// ---- rotations -----------------------------------------------------------------------

void KeyframeRotationMatrix(const float* degrees, float* out)
{
    // The three turns build on each other in place, so their order matters. The casts drop
    // fractions of a unit, about 0.0055 degrees each.
    RyMtxSetIdentity(out);
    RyMtxRotateX(out, static_cast<int32_t>(degrees[0] * kDegreesToAngle));
    RyMtxRotateY(out, static_cast<int32_t>(degrees[1] * kDegreesToAngle));
    RyMtxRotateZ(out, static_cast<int32_t>(degrees[2] * kDegreesToAngle));
}

// Goes from angles to matrix to quaternion, blends, and comes back the same way. Whole turns are
// lost: 0 to 360 degrees is the same rotation at both ends and does not spin. Even at t = 1 the
// angles are worked out anew and may differ from b's while meaning the same rotation.
void KeyframeInterpolateEuler(const float* a, const float* b, float t, float* out)
{
    alignas(16) float ma[16];
    alignas(16) float mb[16];
    KeyframeRotationMatrix(a, ma);
    KeyframeRotationMatrix(b, mb);
    float qa[4];
    float qb[4];
    RyMtxToQuat(ma, qa);
    RyMtxToQuat(mb, qb);
    float q[4];
    RyQuatSlerp(q, qa, qb, t);
    // The blend is not of unit length; the angles want a pure rotation.
    RyQuatNormalise(q, q);
    alignas(16) float m[16];
    RyQuatToMtx(q, m);
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    RyMtxGetEulerAngles(m, &x, &y, &z);
    out[0] = static_cast<float>(x) * kAngleToDegrees;
    out[1] = static_cast<float>(y) * kAngleToDegrees;
    out[2] = static_cast<float>(z) * kAngleToDegrees;
    out[3] = 1.0f;
}

// The base constructor copies the keys; the original angles exist only when the source is a
// rotation track too, and otherwise stay zero.
KeyframeTrackRotation::KeyframeTrackRotation(const KeyframeTrack& source) : KeyframeTrack(source)
{
    if (auto* rotation = dynamic_cast<const KeyframeTrackRotation*>(&source))
        std::memcpy(OriginalValueVec, rotation->OriginalValueVec, sizeof OriginalValueVec);
}

void KeyframeTrackRotation::Apply(float frame, void* destination)
{
    // The casts in this class need every key in the list to be a KeyframeVector, so keys must be
    // created with kTrackRotation; a plain key would be read past its end.
    auto* first = static_cast<KeyframeVector*>(keyframes.First());
    if (!first || !destination)
        return;
    // Writes straight to the destination, which must hold four floats; the property is not
    // consulted.
    auto* out = static_cast<float*>(destination);
    Keyframe* prevKey;
    Keyframe* nextKey;
    FindSegment(keyframes, frame, &prevKey, &nextKey);
    auto* prev = static_cast<KeyframeVector*>(prevKey);
    auto* next = static_cast<KeyframeVector*>(nextKey);
    // Unlike scalar tracks, a frame before the first key still writes that key's angles.
    if (!prev) {
        std::memcpy(out, first->FrameValueVec, 16);
        return;
    }
    if (!next) {
        std::memcpy(out, prev->FrameValueVec, 16);
        return;
    }
    const float u = (frame - prev->Frame) / (next->Frame - prev->Frame);
    // Rotations blend only linearly; every other transition, spline included, holds the previous
    // key until the next is reached.
    if (next->TransitionType != kTransitionLinear) {
        const float* chosen = u == 1.0f ? next->FrameValueVec : prev->FrameValueVec;
        std::memcpy(out, chosen, 16);
        if (absolute == 0)
            for (int i = 0; i < 3; ++i)
                out[i] += OriginalValueVec[i];
        return;
    }
    float a[4];
    float b[4];
    std::memcpy(a, prev->FrameValueVec, sizeof a);
    std::memcpy(b, next->FrameValueVec, sizeof b);
    // The original is added to local copies, which leaves the keys unchanged, and before the
    // blend, so that each sum is treated as one rotation.
    if (absolute == 0)
        for (int i = 0; i < 3; ++i) {
            a[i] += OriginalValueVec[i];
            b[i] += OriginalValueVec[i];
        }
    KeyframeInterpolateEuler(a, b, u, out);
}

void KeyframeTrackRotation::Serialise(EdStream* stream, ValueSnapshot* snapshot)
{
    if (snapshot) {
        switch (snapshot->mode) {
        case 0:
            // Three words, x to z. All three modes must move by the same amount, while the stream
            // form below carries all four words.
            snapshot->byteCount += 12;
            break;
        case 1:
            std::memcpy(snapshot->cursor, OriginalValueVec, 12);
            snapshot->cursor += 3;
            break;
        default:
            std::memcpy(OriginalValueVec, snapshot->cursor, 12);
            snapshot->cursor += 3;
            break;
        }
        return;
    }
    if (!stream)
        return;
    for (float& word : OriginalValueVec)
        MoveWord(stream, &word);
    int32_t count = static_cast<int32_t>(keyframes.count);
    MoveWord(stream, &count);
    if (stream->IsWriting()) {
        for (Keyframe* key = keyframes.First(); key; key = CSListHeader<Keyframe>::Next(key)) {
            auto* vector = static_cast<KeyframeVector*>(key);
            stream->Write(&key->Frame, 4, 1);
            stream->Write(vector->FrameValueVec, 4, 4);
            stream->Write(&key->TransitionType, 4, 1);
        }
        return;
    }
    if (stream->Failed() || count <= 0)
        return;
    // A key takes 24 bytes: 4 for the frame, 16 for the vector and 4 for the transition.
    if (static_cast<int64_t>(count) * 24 > StreamBytesLeft(stream)) {
        stream->MarkFailed();
        return;
    }
    for (int32_t i = 0; i < count && !stream->Failed(); ++i) {
        auto* key = static_cast<KeyframeVector*>(Keyframe_Create(kTrackRotation, this, 0.0f, 0.0f, 0));
        if (!key)
            return;
        MoveWord(stream, &key->Frame);
        for (float& word : key->FrameValueVec)
            MoveWord(stream, &word);
        MoveWord(stream, &key->TransitionType);
        AppendKey(key);
    }
}

// ---- colours -------------------------------------------------------------------------

KeyframeTrackColour::KeyframeTrackColour(EdRef* p) : KeyframeTrack(kTrackColour, p) {}

KeyframeTrackColour::KeyframeTrackColour(const KeyframeTrack& source) : KeyframeTrack(kTrackColour, source.property)
{
}

void KeyframeTrackColour::Apply(float frame, void* destination)
{
    // A channel with nothing to write leaves its slot in value alone, so the last colour carries
    // over and the property gets all three channels each time.
    ColourR.Apply(frame, &value[0]);
    ColourG.Apply(frame, &value[1]);
    ColourB.Apply(frame, &value[2]);
    if (property && destination)
        property->SetValue(destination, ED_TYPE_COLOUR3, value, 12);
}

void KeyframeTrackColour::Serialise(EdStream*, ValueSnapshot*) {}

// Each channel keeps its own slot and hands it to its new keys, so setting only the parent would
// not be enough.
void KeyframeTrackColour::SetSceneSlot(uint8_t slot)
{
    sceneSlot = slot;
    ColourR.SetSceneSlot(slot);
    ColourG.SetSceneSlot(slot);
    ColourB.SetSceneSlot(slot);
}

// The track's own key list is not looked at; only the channels count.
int KeyframeTrackColour::IsEmpty() { return ColourR.IsEmpty() && ColourG.IsEmpty() && ColourB.IsEmpty() ? 1 : 0; }

void KeyframeTrackColour::DropPlaceholderKey(int32_t mode)
{
    ColourR.DropPlaceholderKey(mode);
    ColourG.DropPlaceholderKey(mode);
    ColourB.DropPlaceholderKey(mode);
}

// ---- matrices ------------------------------------------------------------------------

KeyframeTrackMatrix::KeyframeTrackMatrix(EdRef* p) : KeyframeTrack(kTrackMatrix, p) {}

// The source's keys, absolute flag and component values are not taken over; they start at their
// defaults.
KeyframeTrackMatrix::KeyframeTrackMatrix(const KeyframeTrack& source) : KeyframeTrack(kTrackMatrix, source.property)
{
}

void KeyframeTrackMatrix::BuildMatrix(float* out) const
{
    alignas(16) float m[16];
    RyMtxSetIdentity(m);
    // Scale comes before the turns so that each factor acts along the object's own axis.
    // CaptureValue depends on this order when it reads the scale from the row lengths.
    RyMtxScaleAxes(m, scaleValue);
    RyMtxRotateX(m, static_cast<int32_t>(rotationValue[0] * kDegreesToAngle));
    RyMtxRotateY(m, static_cast<int32_t>(rotationValue[1] * kDegreesToAngle));
    RyMtxRotateZ(m, static_cast<int32_t>(rotationValue[2] * kDegreesToAngle));
    // Position is the fourth row and is written after the turns, so they do not rotate it.
    m[12] = positionValue[0];
    m[13] = positionValue[1];
    m[14] = positionValue[2];
    m[15] = 1.0f;
    // Building in an aligned local means out needs room for 16 floats but no special alignment.
    std::memcpy(out, m, sizeof m);
}

// Components without a key to apply keep their current value, so CaptureValue should run first to
// fill them from the object. On a new track they are all 0, and a scale of 0 collapses the matrix.
void KeyframeTrackMatrix::Apply(float frame, void* destination)
{
    PositionX.Apply(frame, &positionValue[0]);
    PositionY.Apply(frame, &positionValue[1]);
    PositionZ.Apply(frame, &positionValue[2]);
    Rotation.Apply(frame, rotationValue);
    ScaleX.Apply(frame, &scaleValue[0]);
    ScaleY.Apply(frame, &scaleValue[1]);
    ScaleZ.Apply(frame, &scaleValue[2]);
    KeyframeTrackMatrix_Apply(this, destination);
}

void KeyframeTrackMatrix_Apply(KeyframeTrackMatrix* track, void* object)
{
    if (!track || !track->property || !object)
        return;
    // The matrix, then the time step and the second word of the timed set.
    alignas(16) float value[18];
    track->BuildMatrix(value);
    value[16] = kKeyframeTimeStep;
    value[17] = 0.0f;
    track->property->SetValue(object, kKeyframeTimedMatrixKind, value, static_cast<int32_t>(sizeof value));
}

void KeyframeTrackMatrix::Serialise(EdStream*, ValueSnapshot*) {}

void KeyframeTrackMatrix::CaptureValue(void* object)
{
    if (!object || !property)
        return;
    // Zeroed so that the code below never reads unset memory if the property fills in nothing.
    alignas(16) float m[16] = {};
    property->GetValue(object, ED_TYPE_MTX, m, 64);
    positionValue[0] = m[12];
    positionValue[1] = m[13];
    positionValue[2] = m[14];
    positionValue[3] = m[15];
    for (int r = 0; r < 3; ++r) {
        float* row = m + r * 4;
        // The reverse of BuildMatrix: a row of (0, 2, 0) gives scale 2 and becomes (0, 1, 0). The
        // rows must have unit length before the angles are taken from them.
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        scaleValue[r] = length;
        // A row of zero length is left as it is, which avoids dividing by zero.
        if (length > 0.0f)
            for (int c = 0; c < 3; ++c)
                row[c] /= length;
    }
    scaleValue[3] = 1.0f;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    RyMtxGetEulerAngles(m, &x, &y, &z);
    rotationValue[0] = static_cast<float>(x) * kAngleToDegrees;
    rotationValue[1] = static_cast<float>(y) * kAngleToDegrees;
    rotationValue[2] = static_cast<float>(z) * kAngleToDegrees;
    rotationValue[3] = 1.0f;
}

void KeyframeTrackMatrix::SetSceneSlot(uint8_t slot)
{
    sceneSlot = slot;
    // The casts give the list a single element type, since float and rotation tracks are different
    // classes.
    for (KeyframeTrack* sub : {static_cast<KeyframeTrack*>(&PositionX), static_cast<KeyframeTrack*>(&PositionY),
                               static_cast<KeyframeTrack*>(&PositionZ), static_cast<KeyframeTrack*>(&Rotation),
                               static_cast<KeyframeTrack*>(&ScaleX), static_cast<KeyframeTrack*>(&ScaleY),
                               static_cast<KeyframeTrack*>(&ScaleZ)})
        sub->SetSceneSlot(slot);
}

int KeyframeTrackMatrix::IsEmpty()
{
    return PositionX.IsEmpty() && PositionY.IsEmpty() && PositionZ.IsEmpty() && Rotation.IsEmpty() &&
                   ScaleX.IsEmpty() && ScaleY.IsEmpty() && ScaleZ.IsEmpty()
               ? 1
               : 0;
}

// Each component is judged alone, so one may lose its placeholder while another keeps its keys.
void KeyframeTrackMatrix::DropPlaceholderKey(int32_t mode)
{
    PositionX.DropPlaceholderKey(mode);
    PositionY.DropPlaceholderKey(mode);
    PositionZ.DropPlaceholderKey(mode);
    Rotation.DropPlaceholderKey(mode);
    ScaleX.DropPlaceholderKey(mode);
    ScaleY.DropPlaceholderKey(mode);
    ScaleZ.DropPlaceholderKey(mode);
}

// ---- the factory -----------------------------------------------------------------------

KeyframeTrack* KeyframeTrack_Create(int32_t type, uint8_t sceneSlot, EdRef* property, const KeyframeTrack* templ)
{
    KeyframeTrack* track = nullptr;
    // With a template the property argument is not used. Scalar and rotation copies also keep the
    // template's own type code, while the type argument only picks the class, so the two should
    // match.
    if (templ) {
        switch (type) {
        case kTrackMatrix:
            track = new (std::nothrow) KeyframeTrackMatrix(*templ);
            break;
        case kTrackColour:
            track = new (std::nothrow) KeyframeTrackColour(*templ);
            break;
        case kTrackInt:
        case kTrackChar:
        case kTrackShort:
            track = new (std::nothrow) KeyframeTrackInt(*templ);
            break;
        case kTrackRotation:
            track = new (std::nothrow) KeyframeTrackRotation(*templ);
            break;
        default:
            track = new (std::nothrow) KeyframeTrackFloat(*templ);
            break;
        }
    } else {
        switch (type) {
        case kTrackMatrix:
            track = new (std::nothrow) KeyframeTrackMatrix(property);
            break;
        case kTrackColour:
            track = new (std::nothrow) KeyframeTrackColour(property);
            break;
        case kTrackInt:
        case kTrackChar:
        case kTrackShort:
            track = new (std::nothrow) KeyframeTrackInt(type, property);
            break;
        case kTrackRotation:
            track = new (std::nothrow) KeyframeTrackRotation(property, type);
            break;
        default:
            track = new (std::nothrow) KeyframeTrackFloat(type, property);
            break;
        }
    }
    // Null here means the allocation failed. The slot replaces the one copied from a template, but
    // the copied keys keep theirs.
    if (track)
        track->SetSceneSlot(sceneSlot);
    return track;
}
