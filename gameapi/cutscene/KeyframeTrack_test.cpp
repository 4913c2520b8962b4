// Keyframe tracks: scalar evaluation and its writes, rotations, composite
// tracks through real property references, and the stream form.
#include "gameapi/cutscene/KeyframeTrack.h"

#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/scene/PlaceableClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using ed::test::MemoryFile;
using ed::test::RegistryScope;

// Output buffers start at this value, which no test key uses, so a result still equal to it means
// Apply wrote nothing.
constexpr float kNothing = -999.0f;

// The key class follows the track's own type, so one helper serves scalar, integer and composite
// tracks. Appended keys are not deleted by the tests; only keys that never reach a track are.
void AddKey(KeyframeTrack* track, float frame, float value, int32_t transition = kTransitionLinear)
{
    track->AppendKey(Keyframe_Create(track->type, track, frame, value, transition));
}

// Works only for rotation tracks, because the cast relies on kTrackRotation producing a
// KeyframeVector. Creation ignores the value and transition for such keys, so both are set on the
// key afterwards, before it is appended.
void AddVectorKey(KeyframeTrack* track, float frame, float x, float y, float z,
                  int32_t transition = kTransitionLinear)
{
    auto* key = static_cast<KeyframeVector*>(Keyframe_Create(kTrackRotation, track, frame, 0.0f, 0));
    key->FrameValueVec[0] = x;
    key->FrameValueVec[1] = y;
    key->FrameValueVec[2] = z;
    key->TransitionType = transition;
    track->AppendKey(key);
}

float ApplyFloat(KeyframeTrack* track, float frame)
{
    float out = kNothing;
    track->Apply(frame, &out);
    return out;
}

// The transition stored on a key shapes the segment that ends at it, so just the second key
// varies. Halfway, linear gives 2 + (8 - 2) * 0.5 = 5. Snap holds 2 right up to frame 20. Spline
// also gives 5, since untouched handles equal their key values: 2 * (0.125 + 0.375) + 8 * (0.375 +
// 0.125).
TEST(KeyframeTrack, ScalarSegmentsByTransition)
{
    struct Case {
        int32_t transition;
        float frame;
        float expected;
    };
    // Frame 5 lies before the first key, where a scalar track leaves its target alone; frame 25
    // lies past the last key, whose value is held.
    const Case cases[] = {
        {kTransitionLinear, 5.0f, kNothing}, {kTransitionLinear, 10.0f, 2.0f}, {kTransitionLinear, 15.0f, 5.0f},
        {kTransitionLinear, 20.0f, 8.0f},    {kTransitionLinear, 25.0f, 8.0f}, {kTransitionSnap, 10.0f, 2.0f},
        {kTransitionSnap, 19.99f, 2.0f},     {kTransitionSnap, 20.0f, 8.0f},   {kTransitionSpline, 15.0f, 5.0f},
        {kTransitionSpline, 10.0f, 2.0f},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
        AddKey(track.get(), 10.0f, 2.0f);
        AddKey(track.get(), 20.0f, 8.0f, c.transition);
        EXPECT_FLOAT_EQ(ApplyFloat(track.get(), c.frame), c.expected)
            << "transition " << c.transition << " frame " << c.frame;
    }
}

TEST(KeyframeTrack, SplineUsesTheHandles)
{
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    AddKey(track.get(), 0.0f, 0.0f);
    AddKey(track.get(), 10.0f, 1.0f, kTransitionSpline);
    // The segment takes the outgoing handle of its first key and the incoming handle of its
    // second. Creation set them to 0 and 1, which would give 0.5 here; raising the outgoing one to
    // 1 adds 3 * 0.5 * 0.25 = 0.375 and makes 0.875.
    track->keyframes.First()->Spline_Out = 1.0f;
    track->keyframes.Last()->Spline_In = 1.0f;
    // (1-t)^3*0 + 3t(1-t)^2*1 + 3t^2(1-t)*1 + t^3*1 at t = 0.5
    EXPECT_FLOAT_EQ(ApplyFloat(track.get(), 5.0f), 0.875f);
}

TEST(KeyframeTrack, IntegerTracksTruncateAndKeepTheirWidth)
{
    std::unique_ptr<KeyframeTrack> ints(KeyframeTrack_Create(kTrackInt, 0, nullptr, nullptr));
    AddKey(ints.get(), 0.0f, 1.0f);
    AddKey(ints.get(), 10.0f, 2.0f);
    int32_t i = -1;
    // Nine tenths of the way from 1 to 2 is 1.9, which must be stored as 1 and not rounded to 2.
    ints->Apply(9.0f, &i);
    EXPECT_EQ(i, 1);

    std::unique_ptr<KeyframeTrack> chars(KeyframeTrack_Create(kTrackChar, 0, nullptr, nullptr));
    AddKey(chars.get(), 0.0f, 0.0f);
    AddKey(chars.get(), 10.0f, -100.0f);
    // The filler bytes show how wide the write is: a four-byte store of -50 would turn the second
    // byte into 0xFF.
    uint8_t bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    chars->Apply(5.0f, bytes);
    EXPECT_EQ(static_cast<int8_t>(bytes[0]), -50);
    EXPECT_EQ(bytes[1], 0xAA) << "a char track writes one byte";

    std::unique_ptr<KeyframeTrack> shorts(KeyframeTrack_Create(kTrackShort, 0, nullptr, nullptr));
    AddKey(shorts.get(), 0.0f, 0.0f);
    AddKey(shorts.get(), 10.0f, 3.0f);
    // The midpoint of 0 and 3 is 1.5 and is cut to 1. The second element must stay 7, as a wider
    // write would spill into it.
    int16_t s[2] = {7, 7};
    shorts->Apply(5.0f, s);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 7);
}

TEST(KeyframeTrack, RelativeTracksAddTheFirstValue)
{
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    // With absolute at 0 the first key's value is added to the evaluated one, even at the first
    // key itself: 5 + 5 = 10 at frame 0, and past the end 7 + 5 = 12.
    track->absolute = 0;
    AddKey(track.get(), 0.0f, 5.0f);
    AddKey(track.get(), 10.0f, 7.0f);
    EXPECT_FLOAT_EQ(ApplyFloat(track.get(), 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(ApplyFloat(track.get(), 30.0f), 12.0f);
}

TEST(KeyframeTrack, PlaceholderKeysAndKeyRemoval)
{
    struct Case {
        float frame;
        int32_t mode;
        uint32_t left;
    };
    // A single key at frame 0 is dropped in modes 0 and 1 and kept in mode 2. A single key at
    // frame 3 stays even in mode 0, so the frame matters as well as the count.
    for (const Case& c : {Case{0.0f, 0, 0}, Case{0.0f, 1, 0}, Case{0.0f, 2, 1}, Case{3.0f, 0, 1}}) {
        std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
        AddKey(track.get(), c.frame, 1.0f);
        track->DropPlaceholderKey(c.mode);
        EXPECT_EQ(track->keyframes.count, c.left) << "frame " << c.frame << " mode " << c.mode;
    }
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    AddKey(track.get(), 0.0f, 1.0f);
    // Appending does not merge or replace keys on an equal frame, so both values stay in the list
    // in the order they were added.
    AddKey(track.get(), 0.0f, 2.0f);
    track->DropPlaceholderKey(0);
    EXPECT_EQ(track->keyframes.count, 2u) << "only a lone key is a placeholder";
    // One call removes one key, not all those on the frame, and the result tells whether a key was
    // found.
    EXPECT_TRUE(track->RemoveKeyAtFrame(0.0f));
    ASSERT_EQ(track->keyframes.count, 1u);
    EXPECT_FLOAT_EQ(track->keyframes.First()->FrameValue, 2.0f) << "the first key of the frame goes";
    EXPECT_FALSE(track->RemoveKeyAtFrame(5.0f));
}

TEST(KeyframeTrack, KeysCopyTheTrackSlotAndHandles)
{
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 7, nullptr, nullptr));
    // The key takes slot 7 from the track passed in, and both spline handles start at the key's
    // value, so a spline with untouched handles does not overshoot its keys. Creating a key does
    // not append it, which is why this test deletes it.
    Keyframe* key = Keyframe_Create(kTrackFloat, track.get(), 3.0f, 4.0f, kTransitionSnap);
    EXPECT_EQ(key->sceneSlot, 7);
    EXPECT_FLOAT_EQ(key->Spline_In, 4.0f);
    EXPECT_FLOAT_EQ(key->Spline_Out, 4.0f);
    // Negative frames are clamped to 0.
    key->SetFrame(-2.0f);
    EXPECT_FLOAT_EQ(key->Frame, 0.0f);
    delete key;
    // The type argument picks the key class, not the track, which is a float track here. The 9 and
    // the 2 passed in are dropped: a vector key starts with a zero scalar value and transition 0.
    auto* vector = dynamic_cast<KeyframeVector*>(Keyframe_Create(kTrackRotation, track.get(), 1.0f, 9.0f, 2));
    ASSERT_NE(vector, nullptr);
    EXPECT_FLOAT_EQ(vector->FrameValue, 0.0f);
    EXPECT_EQ(vector->TransitionType, 0);
    // The vector must sit on a 16-byte boundary even in a heap-allocated key, so a change to the
    // key's layout or allocation has to keep that.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vector->FrameValueVec) % 16, 0u);
    delete vector;
}

TEST(KeyframeTrack, RotationsBlendAlongTheShortArc)
{
    struct Case {
        float fromY;
        float toY;
        float expectY;
    };
    // From 350 to 10 the short way is 20 degrees through 0, so halfway is 0; blending the plain
    // numbers would give 180.
    for (const Case& c : {Case{0.0f, 90.0f, 45.0f}, Case{350.0f, 10.0f, 0.0f}, Case{0.0f, 60.0f, 30.0f}}) {
        std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackRotation, 0, nullptr, nullptr));
        AddVectorKey(track.get(), 0.0f, 0.0f, c.fromY, 0.0f);
        AddVectorKey(track.get(), 10.0f, 0.0f, c.toY, 0.0f);
        float out[4] = {};
        track->Apply(5.0f, out);
        // Equal turns may come back as different numbers, such as 359.99 or -0.01. Folding into 0
        // to 360 and then moving anything above 180 down by 360 brings both close to 0, so they
        // can be compared with a tolerance.
        float y = std::fmod(out[1] + 360.0f, 360.0f);
        if (y > 180.0f)
            y -= 360.0f;
        EXPECT_NEAR(y, c.expectY, 0.05f) << c.fromY << " to " << c.toY;
        EXPECT_NEAR(out[0], 0.0f, 0.05f);
        EXPECT_NEAR(out[2], 0.0f, 0.05f);
        // A blended rotation fills a fourth component with 1, so the target of a rotation track
        // needs room for four floats.
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
    // Before the first key the first vector, as it is.
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackRotation, 0, nullptr, nullptr));
    // Unlike a scalar track, a rotation track does write before its first key. The nines in the
    // buffer make that write visible.
    AddVectorKey(track.get(), 5.0f, 1.0f, 2.0f, 3.0f);
    float out[4] = {9, 9, 9, 9};
    track->Apply(0.0f, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 3.0f);
}

// A placeable that records the timed matrix sets it receives.
class RecordingPlaceable : public PlaceableStub {
public:
    // Keeps the last matrix in the inherited member, where the tests read it back, and adds one
    // entry to each list per call, so the length of steps is also the number of calls.
    void SetMatrixTimed(const float* m, float step, float second) override
    {
        std::memcpy(matrix, m, sizeof matrix);
        steps.push_back(step);
        seconds.push_back(second);
    }
    std::vector<float> steps;
    std::vector<float> seconds;
};

class CompositeTracks : public ::testing::Test {
protected:
    RegistryScope scope;
    // Must stay declared after scope: members are built in order and destroyed in reverse, so the
    // registry this property is given exists for its whole life.
    EdRefPlaceable mtx{scope.get(), "Mtx", "Mtx", kPlaceableMatrix, 64, 0};
};

TEST_F(CompositeTracks, MatrixTrackDrivesAPlaceableWithTheTimeStep)
{
    RecordingPlaceable object;
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackMatrix, 3, &mtx, nullptr));
    auto* matrix = dynamic_cast<KeyframeTrackMatrix*>(track.get());
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->PositionX.sceneSlot, 3) << "the slot reaches the components";
    // Rotation is embedded in the matrix track, so its alignment depends on that of the whole
    // object as well as on its own offset.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(static_cast<KeyframeTrack*>(&matrix->Rotation)) % 16, 0u);
    // The casts give the list one element type, which the range loop needs to deduce it. Scale has
    // to be keyed because it comes out as zero otherwise.
    for (KeyframeTrack* s : {static_cast<KeyframeTrack*>(&matrix->ScaleX), static_cast<KeyframeTrack*>(&matrix->ScaleY),
                             static_cast<KeyframeTrack*>(&matrix->ScaleZ)})
        AddKey(s, 0.0f, 2.0f);
    AddKey(&matrix->PositionX, 0.0f, 0.0f);
    AddKey(&matrix->PositionX, 10.0f, 10.0f);
    AddVectorKey(&matrix->Rotation, 0.0f, 0.0f, 0.0f, 0.0f);
    // The target is passed as untyped storage, so the pointer is converted to Placeable* first;
    // the address of the derived object need not be the same if the class layout changes.
    track->Apply(5.0f, static_cast<Placeable*>(&object));
    ASSERT_EQ(object.steps.size(), 1u);
    EXPECT_NEAR(object.steps[0], 0.0333333f, 1e-6f);
    EXPECT_FLOAT_EQ(object.seconds[0], 0.0f);
    EXPECT_FLOAT_EQ(object.matrix[0], 2.0f);
    EXPECT_FLOAT_EQ(object.matrix[5], 2.0f);
    // Elements 12 to 14 hold the position; frame 5 lies halfway between 0 and 10. With no turn,
    // the scale of 2 stands alone on the diagonal.
    EXPECT_FLOAT_EQ(object.matrix[12], 5.0f);
    EXPECT_FLOAT_EQ(object.matrix[15], 1.0f);
}

TEST_F(CompositeTracks, MatrixWithoutKeysWritesZeroScaleUnlessCaptured)
{
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackMatrix, 0, nullptr, nullptr));
    auto* matrix = static_cast<KeyframeTrackMatrix*>(track.get());
    float m[16];
    matrix->BuildMatrix(m);
    EXPECT_FLOAT_EQ(m[0], 0.0f);
    EXPECT_FLOAT_EQ(m[5], 0.0f);

    // Capturing a placed object's matrix keeps it through an apply.
    RecordingPlaceable object;
    // The first three rows each have length 3, hence a scale of 3, and the x axis points along y,
    // a quarter turn about z. The last row is the position 4, 5, 6.
    const float placed[16] = {0, 3, 0, 0, -3, 0, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1};
    std::memcpy(object.matrix, placed, sizeof placed);
    KeyframeTrackMatrix captured(&mtx);
    captured.CaptureValue(static_cast<Placeable*>(&object));
    EXPECT_FLOAT_EQ(captured.scaleValue[0], 3.0f);
    EXPECT_FLOAT_EQ(captured.positionValue[2], 6.0f);
    // Either sign of the angle is accepted here; the element-by-element comparison after the apply
    // settles the direction.
    EXPECT_NEAR(std::fabs(captured.rotationValue[2]), 90.0f, 0.05f);
    // No component has keys, so the captured scale, rotation and position are what gets written
    // back; without the capture the scale would be zero.
    captured.Apply(1.0f, static_cast<Placeable*>(&object));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(object.matrix[i], placed[i], 1e-3f) << i;
    // With no property nothing is written and nothing fails.
    track->Apply(0.0f, static_cast<Placeable*>(&object));
    // The single recorded call came from captured.Apply. Neither the capture nor the track without
    // a property adds another.
    EXPECT_EQ(object.steps.size(), 1u);
}

TEST_F(CompositeTracks, TheMatrixOutputStepTurnsScalesAndPlaces)
{
    RecordingPlaceable object;
    KeyframeTrackMatrix track(&mtx);
    const float scale[3] = {1, 1, 1}, turn[3] = {0, 90, 0}, at[3] = {4, 5, 6};
    for (int a = 0; a < 3; ++a) {
        track.scaleValue[a] = scale[a];
        track.rotationValue[a] = turn[a];
        track.positionValue[a] = at[a];
    }
    // Calls the output step directly, so the component values set by hand above are used without
    // evaluating keys.
    KeyframeTrackMatrix_Apply(&track, static_cast<Placeable*>(&object));
    const float rows[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 5, 6, 1}; // x turns onto -z
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(object.matrix[i], rows[i], 1e-4f) << i;
    // 360 degrees is the same turn as 0.
    float full[16], none[16];
    // Compared with a tolerance, since the sine of a full turn in floating point need not be
    // exactly 0.
    track.rotationValue[1] = 360.0f;
    track.BuildMatrix(full);
    track.rotationValue[1] = 0.0f;
    track.BuildMatrix(none);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(full[i], none[i], 1e-4f) << i;
    // A null track or a null target must be ignored; getting past both calls is the whole check.
    KeyframeTrackMatrix_Apply(nullptr, &object);
    KeyframeTrackMatrix_Apply(&track, nullptr);
}

TEST_F(CompositeTracks, ColourChannelsAndEmptiness)
{
    struct Colour {
        float rgb[3] = {};
    } value;
    EdRef colour(scope.get(), "Colour3", "Colour", 0, 12, 0);
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackColour, 0, &colour, nullptr));
    auto* c = static_cast<KeyframeTrackColour*>(track.get());
    // This key goes on the composite itself, whereas emptiness is judged by the channel tracks, so
    // it changes nothing until ColourG gets a key.
    AddKey(track.get(), 0.0f, 1.0f);
    EXPECT_EQ(track->IsEmpty(), 1) << "its own key list is not consulted";
    AddKey(&c->ColourG, 0.0f, 0.5f);
    EXPECT_EQ(track->IsEmpty(), 0);
    track->Apply(0.0f, &value);
    EXPECT_FLOAT_EQ(value.rgb[1], 0.5f);
    // The property is passed as null and so comes from the template, while the key on the
    // template's ColourG is not carried over.
    std::unique_ptr<KeyframeTrack> copy(KeyframeTrack_Create(kTrackColour, 0, nullptr, track.get()));
    EXPECT_EQ(copy->property, &colour);
    EXPECT_EQ(copy->IsEmpty(), 1) << "a composite copy takes only the property";
}

TEST(KeyframeTrack, TemplatesCopyScalarTracksWhole)
{
    std::unique_ptr<KeyframeTrack> source(KeyframeTrack_Create(kTrackShort, 4, nullptr, nullptr));
    source->absolute = 0;
    AddKey(source.get(), 1.0f, 2.0f);
    AddKey(source.get(), 3.0f, 4.0f);
    // The slot comes from the argument, 9 and not the template's 4, while the absolute flag and
    // the keys come from the template. The keys are new objects that name the copy as their owner.
    std::unique_ptr<KeyframeTrack> copy(KeyframeTrack_Create(kTrackShort, 9, nullptr, source.get()));
    EXPECT_NE(dynamic_cast<KeyframeTrackInt*>(copy.get()), nullptr);
    EXPECT_EQ(copy->absolute, 0);
    EXPECT_EQ(copy->sceneSlot, 9);
    ASSERT_EQ(copy->keyframes.count, 2u);
    EXPECT_NE(copy->keyframes.First(), source->keyframes.First());
    EXPECT_EQ(copy->keyframes.First()->owner, copy.get());
}

std::vector<uint8_t> WriteTrack(KeyframeTrack* track, int32_t version)
{
    MemoryFile file(1024);
    EdFileOutputStream out(file.handle(), false);
    // Has to be set before Serialise, since it decides which fields are written.
    out.version = version;
    track->Serialise(&out, nullptr);
    return file.Written();
}

TEST(KeyframeTrack, StreamFormRoundTrips)
{
    // Version 10 is four bytes shorter because it lacks the absolute flag. The 0 set on the source
    // is therefore lost there and the track reads back as 1.
    for (int32_t version : {20, 10}) {
        std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
        track->absolute = 0;
        AddKey(track.get(), 1.0f, 2.0f, kTransitionSnap);
        AddKey(track.get(), 5.0f, 6.0f);
        const std::vector<uint8_t> bytes = WriteTrack(track.get(), version);
        EXPECT_EQ(bytes.size(), version > 10 ? 36u : 32u);
        MemoryFile file(bytes);
        EdFileInputStream in(file.handle(), false);
        // The reader must be told the same version as the writer, or it would take the following
        // fields from the wrong offsets.
        in.version = version;
        std::unique_ptr<KeyframeTrack> back(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
        back->Serialise(&in, nullptr);
        EXPECT_FALSE(in.Failed());
        EXPECT_EQ(back->absolute, version > 10 ? 0 : 1);
        ASSERT_EQ(back->keyframes.count, 2u);
        EXPECT_FLOAT_EQ(back->keyframes.First()->FrameValue, 2.0f);
        EXPECT_EQ(back->keyframes.First()->TransitionType, kTransitionSnap);
        EXPECT_FLOAT_EQ(back->keyframes.Last()->Frame, 5.0f);
    }

    std::unique_ptr<KeyframeTrack> rotation(KeyframeTrack_Create(kTrackRotation, 0, nullptr, nullptr));
    // The rotation's own vector travels in the stream beside its keys, so it is given a value to
    // find again after reading.
    static_cast<KeyframeTrackRotation*>(rotation.get())->OriginalValueVec[1] = 7.0f;
    AddVectorKey(rotation.get(), 2.0f, 1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> bytes = WriteTrack(rotation.get(), 20);
    EXPECT_EQ(bytes.size(), 16u + 4u + 24u);
    MemoryFile file(bytes);
    EdFileInputStream in(file.handle(), false);
    std::unique_ptr<KeyframeTrack> back(KeyframeTrack_Create(kTrackRotation, 0, nullptr, nullptr));
    back->Serialise(&in, nullptr);
    EXPECT_FLOAT_EQ(static_cast<KeyframeTrackRotation*>(back.get())->OriginalValueVec[1], 7.0f);
    ASSERT_EQ(back->keyframes.count, 1u);
    EXPECT_FLOAT_EQ(static_cast<KeyframeVector*>(back->keyframes.First())->FrameValueVec[2], 3.0f);
}

TEST(KeyframeTrack, MalformedStreamsMakeNoKeys)
{
    // A key count far beyond the bytes that follow.
    const std::vector<uint8_t> huge = {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    MemoryFile file(huge);
    EdFileInputStream in(file.handle(), false);
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    track->Serialise(&in, nullptr);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(track->keyframes.count, 0u);
    // A short stream leaves zeros.
    const std::vector<uint8_t> shortBytes = {0, 0, 0, 0};
    // The data ends after four bytes, before any key count; the missing count has to read as 0.
    MemoryFile shortFile(shortBytes);
    EdFileInputStream shortIn(shortFile.handle(), false);
    std::unique_ptr<KeyframeTrack> other(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    other->Serialise(&shortIn, nullptr);
    EXPECT_EQ(other->keyframes.count, 0u);
}

TEST(KeyframeTrack, SnapshotsKeepTheOriginalValues)
{
    std::unique_ptr<KeyframeTrack> scalar(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    AddKey(scalar.get(), 0.0f, 3.5f);
    std::unique_ptr<KeyframeTrack> rotation(KeyframeTrack_Create(kTrackRotation, 0, nullptr, nullptr));
    auto* r = static_cast<KeyframeTrackRotation*>(rotation.get());
    r->OriginalValueVec[0] = 1.0f;
    r->OriginalValueVec[2] = 3.0f;
    // The first pass has no buffer and just adds up sizes: 4 bytes for the scalar and 12 for the
    // rotation's three components. The check on 16 must stop the test before saving, because cells
    // has exactly that much room.
    ValueSnapshot measure;
    scalar->Serialise(nullptr, &measure);
    rotation->Serialise(nullptr, &measure);
    ASSERT_EQ(measure.byteCount, 16);
    uint32_t cells[4] = {};
    // The second field selects the pass, 1 to save and 2 to restore. Values are stored one after
    // another without labels, so both passes must visit the tracks in the same order.
    ValueSnapshot save{0, 1, 0, cells};
    scalar->Serialise(nullptr, &save);
    rotation->Serialise(nullptr, &save);
    float first;
    std::memcpy(&first, &cells[0], 4);
    EXPECT_FLOAT_EQ(first, 3.5f);
    // Overwritten after saving, so that finding 1 again proves the restore wrote it.
    r->OriginalValueVec[0] = 9.0f;
    ValueSnapshot restore{0, 2, 0, cells};
    scalar->Serialise(nullptr, &restore);
    rotation->Serialise(nullptr, &restore);
    EXPECT_FLOAT_EQ(r->OriginalValueVec[0], 1.0f);
    // One cell for the scalar and three for the rotation leave the cursor just past the buffer.
    EXPECT_EQ(restore.cursor, cells + 4);
}

} // namespace
