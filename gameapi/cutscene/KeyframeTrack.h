#pragma once

// Keyframe tracks: one animated property of a level object, as an ordered
// list of keys evaluated at a frame time and written through the property's
// reference. Scalar tracks (float, int, short, char) use one key list; a
// colour is three channel tracks, a matrix seven component tracks.

#include "gameapi/framework/CSList.h"

#include <cstdint>

class EdRef;
class EdStream;
class KeyframeTrack;

// Track type codes.
enum KeyframeTrackType : int32_t {
    kTrackPositionX = 0,
    kTrackPositionY = 1,
    kTrackPositionZ = 2,
    kTrackScaleX = 3,
    kTrackScaleY = 4,
    kTrackScaleZ = 5,
    kTrackMatrix = 9,
    kTrackInt = 11,
    kTrackChar = 12,
    kTrackShort = 13,
    kTrackRotation = 14,
    kTrackColour = 15,
    kTrackColourR = 16,
    kTrackColourG = 17,
    kTrackColourB = 18,
    kTrackFloat = 19, // any code without a meaning of its own
};

// Transition types: how the segment that ends at a key is interpolated.
enum KeyframeTransition : int32_t {
    kTransitionLinear = 0,
    kTransitionSpline = 1,
    kTransitionSnap = 2,
};

// The value kind a track of a type writes (a built-in type id) and its size.
int32_t KeyframeTrack_ValueKind(int32_t type);
int32_t KeyframeTrack_ValueSize(int32_t type);

// The value kind with which composite tracks hand a matrix to a property:
// 16 floats followed by a time step and a second word (placeables take the
// timed set, plain properties the 16 floats).
constexpr int32_t kKeyframeTimedMatrixKind = 3;
constexpr float kKeyframeTimeStep = 1.0f / 30.0f;

class Keyframe : public CSListLink<Keyframe> {
public:
    Keyframe() = default;
    Keyframe(const Keyframe&) = delete;
    Keyframe& operator=(const Keyframe&) = delete;
    virtual ~Keyframe() = default;

    // Negative frames are stored as 0.
    void SetFrame(float frame) { Frame = frame < 0.0f ? 0.0f : frame; }

    float Spline_In = 0.0f;
    float Spline_Out = 0.0f;
    float Frame = 0.0f;
    float FrameValue = 0.0f;
    int32_t TransitionType = kTransitionLinear;
    KeyframeTrack* owner = nullptr;
    uint8_t sceneSlot = 255;
};

// The keys of rotation tracks: Euler angles in degrees (x, y, z, w).
class alignas(16) KeyframeVector : public Keyframe {
public:
    alignas(16) float FrameValueVec[4] = {};
};

// A key for a track of the type: a vector key for rotations (frame only,
// zero vector), else a plain key with the value, the transition and both
// spline handles equal to the value. Not linked; the caller appends it.
Keyframe* Keyframe_Create(int32_t type, KeyframeTrack* track, float frame, float value, int32_t transition);

// A memory image of the tracks' original values: measured (mode 0), saved
// (mode 1) or restored (mode 2), one 4-byte cell per word.
struct ValueSnapshot {
    int32_t byteCount = 0;
    int32_t mode = 0;
    int32_t spare = 0;
    uint32_t* cursor = nullptr;
};

class KeyframeTrack : public CSListLink<KeyframeTrack> {
public:
    KeyframeTrack(int32_t type, EdRef* property);
    // Copies type, property, absolute flag, scene slot and every key.
    KeyframeTrack(const KeyframeTrack& source);
    KeyframeTrack& operator=(const KeyframeTrack&) = delete;

    // Deletes every key.
    virtual ~KeyframeTrack();
    // Evaluates the track at the frame and writes the value: into the object
    // through the property when the track has one, else into the value
    // destination.
    virtual void Apply(float frame, void* destination);
    virtual float Lerp(float a, float b, float t);
    virtual float SplineInterp(float a, float aOut, float b, float bIn, float t);
    // The track through an edit stream or a memory image (one of them non-null).
    virtual void Serialise(EdStream* stream, ValueSnapshot* snapshot);
    virtual void CaptureValue(void* object);
    virtual void Reserved();
    virtual void SetSceneSlot(uint8_t slot);
    virtual int IsEmpty();
    // A lone key at frame 0 is a placeholder: removed unless the mode is 2.
    virtual void DropPlaceholderKey(int32_t mode);

    // The names other callers use for the same operations.
    void Evaluate(float frame, void* destination) { Apply(frame, destination); }
    float Interpolate(float a, float b, float t) { return Lerp(a, b, t); }
    float InterpolateBezier(float a, float aOut, float b, float bIn, float t)
    {
        return SplineInterp(a, aOut, b, bIn, t);
    }
    void SetLedFile(uint8_t slot) { SetSceneSlot(slot); }
    void DropLoneStartKey(int32_t mode) { DropPlaceholderKey(mode); }

    void AppendKey(Keyframe* key) { keyframes.Append(key); }
    // Unlinks and deletes the first key at exactly the frame; false when none.
    bool RemoveKeyAtFrame(float frame);
    // The largest key frame (0 without keys).
    float LastKeyFrame() const;

    CSListHeader<Keyframe> keyframes;
    EdRef* property;
    int32_t type;
    int32_t absolute = 1;
    uint8_t sceneSlot = 255;

protected:
    // The scalar value at the frame; false when nothing is to be written.
    bool EvaluateScalar(float frame, float* value);
    void DeleteKeys();
};

class KeyframeTrackFloat : public KeyframeTrack {
public:
    explicit KeyframeTrackFloat(int32_t type = kTrackFloat, EdRef* property = nullptr)
        : KeyframeTrack(type, property)
    {
    }
    explicit KeyframeTrackFloat(const KeyframeTrack& source) : KeyframeTrack(source) {}
};

// Linear interpolation truncates toward zero.
class KeyframeTrackInt : public KeyframeTrack {
public:
    KeyframeTrackInt(int32_t type, EdRef* property) : KeyframeTrack(type, property) {}
    explicit KeyframeTrackInt(const KeyframeTrack& source) : KeyframeTrack(source) {}
    float Lerp(float a, float b, float t) override;
};

// Euler rotations in degrees, blended as quaternions; writes four floats.
class alignas(16) KeyframeTrackRotation : public KeyframeTrack {
public:
    explicit KeyframeTrackRotation(EdRef* property = nullptr, int32_t type = kTrackRotation)
        : KeyframeTrack(type, property)
    {
    }
    explicit KeyframeTrackRotation(const KeyframeTrack& source);
    void Apply(float frame, void* destination) override;
    void Serialise(EdStream* stream, ValueSnapshot* snapshot) override;

    // Added to the keys' x, y, z in relative mode.
    alignas(16) float OriginalValueVec[4] = {};
};

// Three float channels evaluated into a buffer, handed to the property.
class alignas(16) KeyframeTrackColour : public KeyframeTrack {
public:
    explicit KeyframeTrackColour(EdRef* property);
    // Takes only the source's property.
    explicit KeyframeTrackColour(const KeyframeTrack& source);
    ~KeyframeTrackColour() override = default;
    void Apply(float frame, void* destination) override;
    void Serialise(EdStream* stream, ValueSnapshot* snapshot) override;
    void SetSceneSlot(uint8_t slot) override;
    int IsEmpty() override;
    void DropPlaceholderKey(int32_t mode) override;

    KeyframeTrackFloat ColourR{kTrackColourR};
    KeyframeTrackFloat ColourG{kTrackColourG};
    KeyframeTrackFloat ColourB{kTrackColourB};
    float value[3] = {};
    float endFrame = 0.0f;
};

// A whole transform from position, rotation and scale components.
class alignas(16) KeyframeTrackMatrix : public KeyframeTrack {
public:
    explicit KeyframeTrackMatrix(EdRef* property);
    explicit KeyframeTrackMatrix(const KeyframeTrack& source);
    ~KeyframeTrackMatrix() override = default;
    void Apply(float frame, void* destination) override;
    void Serialise(EdStream* stream, ValueSnapshot* snapshot) override;
    void CaptureValue(void* object) override;
    void SetSceneSlot(uint8_t slot) override;
    int IsEmpty() override;
    void DropPlaceholderKey(int32_t mode) override;

    // The matrix of the current component values.
    void BuildMatrix(float* out) const;

    alignas(16) float positionValue[4] = {};
    alignas(16) float scaleValue[4] = {};
    alignas(16) float rotationValue[4] = {};
    KeyframeTrackFloat PositionX{kTrackPositionX};
    KeyframeTrackFloat PositionY{kTrackPositionY};
    KeyframeTrackFloat PositionZ{kTrackPositionZ};
    KeyframeTrackRotation Rotation;
    KeyframeTrackFloat ScaleX{kTrackScaleX};
    KeyframeTrackFloat ScaleY{kTrackScaleY};
    KeyframeTrackFloat ScaleZ{kTrackScaleZ};
    float endFrame = 0.0f;
};

// The output step of a matrix track's evaluation: the transform of its
// sampled scale, rotation (X, then Y, then Z) and position, written through
// its property into the object with the keyframe time step.
void KeyframeTrackMatrix_Apply(KeyframeTrackMatrix* track, void* object);

// A new track of the type for the property (or null); with a template the
// track copies it (matrix and colour tracks take only its property). The
// scene slot is set last. Types 9 and 15 without property or template make
// an empty composite track.
KeyframeTrack* KeyframeTrack_Create(int32_t type, uint8_t sceneSlot, EdRef* property, const KeyframeTrack* templ);

// Degrees (x, y, z) to the row-vector matrix I x Rx x Ry x Rz (16-bit angles).
void KeyframeRotationMatrix(const float* degrees, float* out);
// Blends two Euler triples as rotations; the result is (x, y, z, 1).
void KeyframeInterpolateEuler(const float* a, const float* b, float t, float* out);
