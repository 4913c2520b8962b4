// Cut-scene animation data: angles, part file names, blended entries and
// objects, camera records, object visibility and reference resolution.
#include "gameapi/cutscene/CutsceneAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Channels from a table of constant values (the user pointer).
void ConstantChannels(const CutsceneAnimData* data, float, float* channels, uint32_t* integers)
{
    // The time is ignored, so a value can differ between results only through blending, versions
    // or flags, not through the sampler. The user pointer must reach at least channelCount floats.
    const auto* values = static_cast<const float*>(data->user);
    std::memcpy(channels, values, sizeof(float) * static_cast<size_t>(data->channelCount));
    *integers = 0;
}

// The record keeps the pointer to the values, not a copy, so the array passed in must outlive
// every evaluation that uses the record.
CutsceneAnimData Channels(const float* values, int32_t count, int32_t version = 10, uint32_t flags = 0)
{
    CutsceneAnimData d;
    d.version = version;
    d.flags = flags;
    d.channelCount = count;
    d.sample = ConstantChannels;
    d.user = values;
    return d;
}

TEST(CutsceneAnimation, AnglesAndMirror)
{
    // The angle is cut towards zero, so the negative quarter turn gives -16383, the exact opposite
    // of the positive one; rounding down would break that symmetry.
    EXPECT_EQ(Cutscene_AngleFromRadians(1.5707963267948966f), 16383);
    EXPECT_EQ(Cutscene_AngleFromRadians(0.0f), 0);
    EXPECT_EQ(Cutscene_AngleFromRadians(-1.5707963267948966f), -16383);
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    Cutscene_MirrorZ(m);
    // Six elements change sign. Element (2,2), value 11, keeps its sign because mirroring z on
    // both sides negates it twice.
    const float expected[16] = {1, 2, -3, 4, 5, 6, -7, 8, -9, -10, 11, -12, 13, 14, -15, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], expected[i]) << i;
}

TEST(CutsceneAnimation, PartFileNames)
{
    struct Case {
        const char* name;
        int32_t counter;
        size_t size;
        const char* expected; // null: refused
    };
    // The number is the counter plus one: 9 gives part 10, while 99 would need the three digits of
    // 100 and is refused, as is -1. "base1.ext" has nine characters and a terminator, so a buffer
    // of 9 is one byte short. "a.b.c" shows that the first dot is where the number goes in.
    const Case cases[] = {
        {"base.ext", 0, 64, "base1.ext"}, {"base.ext", 9, 64, "base10.ext"}, {"a.b.c", 0, 64, "a1.b.c"},
        {"plain", 1, 64, "plain2"},       {"base.ext", 99, 64, nullptr},     {"base.ext", 0, 9, nullptr},
        {"base.ext", -1, 64, nullptr},
    };
    for (const Case& c : cases) {
        char out[64];
        // The filler makes the refusal check meaningful: a refused name must leave an empty
        // string, not merely an untouched buffer.
        std::memset(out, 'x', sizeof out);
        const bool ok = Cutscene_PartFileName(c.name, c.counter, out, c.size);
        EXPECT_EQ(ok, c.expected != nullptr) << c.name << " " << c.counter;
        if (c.expected)
            EXPECT_STREQ(out, c.expected);
        else
            EXPECT_EQ(out[0], '\0');
    }
}

TEST(CutsceneAnimation, BlendedEntriesSwitchDiscreteChannelsAtHalf)
{
    // Channel 0 becomes matrix[12], channel 6 the state, 7 the index, 8 valueA and 11 valueD. The
    // two tables differ in all of these, so the source of a result can be told from its value.
    float first[13] = {0, 0, 0, 0, 0, 0, 1, 3, 10, 100, 20, 7, 1};
    float second[13] = {10, 0, 0, 0, 0, 0, 0, 5, 30, 300, 40, 9, 3};
    const CutsceneAnimData da = Channels(first, 13);
    const CutsceneAnimData db = Channels(second, 13);
    CutsceneEntry a;
    a.data = &da;
    CutsceneEntry b;
    b.data = &db;
    struct Case {
        float w;
        int32_t state;
        uint8_t index;
        int32_t d;
        float x;
    };
    // State, index and valueD can't be mixed, so they come from the first entry below a weight of
    // 0.5 and from the second from 0.5 on. The continuous channels are interpolated: at 0.49, x is
    // 4.9 and valueA is 10 + 20 * 0.49 = 19.8.
    for (const Case& c : {Case{0.49f, 1, 3, 7, 4.9f}, Case{0.5f, 0, 5, 9, 5.0f}, Case{1.0f, 0, 5, 9, 10.0f}}) {
        CutsceneEntryValues v{};
        CutsceneEntry_Evaluate(&a, 0.0f, &v, &b, 0.0f, c.w);
        EXPECT_EQ(v.state, c.state) << c.w;
        EXPECT_EQ(v.index, c.index) << c.w;
        EXPECT_EQ(v.valueD, c.d) << c.w;
        EXPECT_NEAR(v.matrix[12], c.x, 1e-4f) << c.w;
        EXPECT_NEAR(v.valueA, 10.0f + 20.0f * c.w, 1e-4f) << c.w;
    }
}

TEST(CutsceneAnimation, OlderEntriesTakeTheirFixedValues)
{
    // Six channels hold position and rotation alone, so the remaining results must come from the
    // entry's own fields.
    float values[6] = {1, 2, 3, 0, 0, 0};
    const CutsceneAnimData data = Channels(values, 6);
    struct Case {
        uint32_t flags;
        int32_t state;
    };
    // Without a state channel the state follows the entry's flags: none gives 0, bit 0 gives 1 and
    // 0x20 gives 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{0x20, 2}}) {
        CutsceneEntry e;
        e.data = &data;
        e.flags = c.flags;
        e.index = 4;
        e.byteA = 6;
        e.byteC = 8;
        e.wordB = 77;
        CutsceneEntryValues v{};
        CutsceneEntry_Evaluate(&e, 0.0f, &v);
        EXPECT_EQ(v.state, c.state);
        EXPECT_EQ(v.index, 4);
        EXPECT_FLOAT_EQ(v.valueA, 6.0f);
        EXPECT_FLOAT_EQ(v.valueC, 8.0f);
        EXPECT_EQ(v.wordB, 77u);
        // The entry has no field for these two, so -1 and 1.0 are the values reported when the
        // channels are absent.
        EXPECT_EQ(v.valueD, -1);
        EXPECT_FLOAT_EQ(v.valueE, 1.0f);
        EXPECT_FLOAT_EQ(v.matrix[14], -3.0f) << "z is mirrored";
    }
    // A negative sampled index is none.
    float indexed[8] = {0, 0, 0, 0, 0, 0, 1, -2};
    // Eight channels are enough to include the state (6) and the index (7), although the full set
    // has 13.
    const CutsceneAnimData d2 = Channels(indexed, 8);
    CutsceneEntry e;
    e.data = &d2;
    CutsceneEntryValues v{};
    CutsceneEntry_Evaluate(&e, 0.0f, &v);
    EXPECT_EQ(v.index, 255);
}

TEST(CutsceneAnimation, ObjectAlphaIsReportedByVersion)
{
    // 0.995 * 1.01 is 1.00495 and is clamped to 1. Version 9 reports 1.0 whatever the alpha is,
    // and -1 is clamped up to 0.
    EXPECT_FLOAT_EQ(Cutscene_ReportedAlpha(0.995f, 10), 1.0f);
    EXPECT_NEAR(Cutscene_ReportedAlpha(0.5f, 10), 0.505f, 1e-6f);
    EXPECT_FLOAT_EQ(Cutscene_ReportedAlpha(0.2f, 9), 1.0f);
    EXPECT_FLOAT_EQ(Cutscene_ReportedAlpha(-1.0f, 12), 0.0f);

    // The alphas are blended before the 1.01 factor is applied: halfway between 0.2 and 0.6 is
    // 0.4, reported as 0.404. The x values 1 and 3 meet at 2, and z 3 comes out as -3 because of
    // the mirroring.
    float va[10] = {1, 2, 3, 0, 0, 0, 1, 1, 1, 0.2f};
    float vb[10] = {3, 2, 3, 0, 0, 0, 1, 1, 1, 0.6f};
    const CutsceneAnimData da = Channels(va, 10);
    const CutsceneAnimData db = Channels(vb, 10);
    CutsceneObject a;
    a.data = &da;
    CutsceneObject b;
    b.data = &db;
    float m[16];
    float alpha = 0.0f;
    CutsceneObject_EvaluateBlended(&a, 0.0f, m, &alpha, &b, 0.0f, 0.5f);
    EXPECT_NEAR(alpha, 0.404f, 1e-5f);
    EXPECT_NEAR(m[12], 2.0f, 1e-5f);
    EXPECT_NEAR(m[14], -3.0f, 1e-5f);
    // When the first object has no data, the alpha is 1.0 and the second object's 0.6 plays no
    // part in it.
    CutsceneObject none;
    CutsceneObject_EvaluateBlended(&none, 0.0f, m, &alpha, &b, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
}

TEST(CutsceneAnimation, CameraRecords)
{
    // 144 bytes let a 128-byte record start at 0 or at 16, the latter ending exactly at the
    // block's end. The two overlap, but the lens is a record's first float, so the one at 0 still
    // reads 0.
    std::vector<uint8_t> bytes(128 + 16, 0);
    const float lens = 50.0f;
    std::memcpy(&bytes[16], &lens, 4);
    RyLoadedBlock block{bytes.data(), uint32_t(bytes.size())};
    CutsceneCameraValues v{};
    ASSERT_TRUE(CutsceneCamera_ReadRecord(block, 0, 10, &v));
    EXPECT_FLOAT_EQ(v.lens, 35.0f) << "a lens of 0";
    ASSERT_TRUE(CutsceneCamera_ReadRecord(block, 16, 10, &v));
    EXPECT_FLOAT_EQ(v.lens, 50.0f);
    // 17 + 128 is 145, one byte past the end, while 17 + 80 is 97 and fits.
    EXPECT_FALSE(CutsceneCamera_ReadRecord(block, 17, 10, &v)) << "a 128-byte record past the block";
    EXPECT_TRUE(CutsceneCamera_ReadRecord(block, 17, 9, &v)) << "80-byte records before version 10";
    // In 32 bits 0xFFFFFFF0 + 80 wraps to 64, which would look like a place inside the block, so
    // the range check must not wrap.
    EXPECT_FALSE(CutsceneCamera_ReadRecord(block, 0xFFFFFFF0u, 9, &v));
}

float ChannelTable(const CutObjectAnim* anim, int32_t channel, float)
{
    // The frame is ignored and the channel is not checked, so the table needs a value for each
    // channel the layout can ask for.
    return static_cast<const float*>(anim->user)[channel];
}

TEST(CutsceneAnimation, ObjectVisibility)
{
    // Without an animation the result is the flag bit itself, 8 rather than 1, and the fade is the
    // object's default. With the bit clear the result is 0 and the fade is left unwritten.
    CutObject plain;
    plain.flags = 8;
    plain.defaultFade = 0.7f;
    float fade = 0.0f;
    EXPECT_EQ(CutObject_SampleVisibility(&plain, 0.0f, &fade, nullptr), 8);
    EXPECT_FLOAT_EQ(fade, 0.7f);
    plain.flags = 0;
    fade = 0.0f;
    EXPECT_EQ(CutObject_SampleVisibility(&plain, 0.0f, &fade, nullptr), 0);
    EXPECT_FLOAT_EQ(fade, 0.0f);

    struct Case {
        bool packed;
        uint16_t layout;
        float visibility;
        int32_t result;
        float fade;
        float scale;
    };
    // Packed values are rounded, with 0.6 giving 1 and 2.5 giving 3, while key tracks are
    // truncated, with 0.6 giving 0 and 1.9 giving 1. Layout 4 yields its value alone, layout 8
    // adds the fade with a scale of 1.0, and layout 12 reads the scale from channel 2. A hidden
    // packed object writes neither output, but a hidden track object still writes its scale.
    const Case cases[] = {
        {true, 8, 0.4f, 0, -1.0f, -1.0f}, {true, 8, 0.6f, 1, 0.25f, 1.0f}, {true, 12, 0.6f, 1, 0.25f, 3.0f},
        {true, 4, 2.5f, 3, -1.0f, -1.0f}, {false, 8, 0.6f, 0, -1.0f, 1.0f}, {false, 8, 1.9f, 1, 0.25f, 1.0f},
    };
    for (const Case& c : cases) {
        float channels[3] = {c.visibility, 0.25f, 3.0f};
        CutObjectAnim anim;
        anim.packed = c.packed;
        anim.layout = c.layout;
        anim.channel = ChannelTable;
        anim.user = channels;
        CutObject object;
        object.anim = &anim;
        // -1 marks an output that was not written; no case yields it as a real value.
        float f = -1.0f;
        float s = -1.0f;
        EXPECT_EQ(CutObject_SampleVisibility(&object, 1.0f, &f, &s), c.result) << c.visibility;
        EXPECT_FLOAT_EQ(f, c.fade) << c.visibility;
        EXPECT_FLOAT_EQ(s, c.scale) << c.visibility;
    }
}

// The look-up hook carries no user pointer, so the scene reaches it through this variable. The
// slot is ignored: the same scene answers for all slots.
const CutsceneReferenceScene* gScene = nullptr;
const CutsceneReferenceScene* LookUp(int32_t) { return gScene; }

TEST(CutsceneAnimation, ReferencesResolveOnceTheSceneIsThere)
{
    // Three 16-byte entries with the scene id in the first byte; the id's place in the table,
    // counted from 1, becomes the slot.
    uint8_t table[3 * 16] = {};
    table[0] = 11;
    table[16] = 22;
    table[32] = 33;
    const uint8_t parts[2] = {4, 6};
    const uint8_t materials[3] = {7, 8, 9};
    const uint16_t textures[2] = {2, 1};
    CutsceneReferenceScene scene;
    scene.partMap = parts;
    scene.partCount = 2;
    scene.materialIds = materials;
    scene.materialCount = 3;
    scene.textureMaterials = textures;
    scene.textureMaterialCount = 2;
    gScene = &scene;
    gCutsceneSceneLookup = LookUp;
    CutsceneReferenceContext context{table, 3};

    // Id 22 is the second entry, so the slot is 2. Part 1 maps to 6 and is stored as 7. Material 8
    // sits at index 1, stored as 2, and index 1 is second in the texture list, so its position is
    // 2. Material 9 gives 3, and 5 matches nothing and gives 0.
    const CutsceneReferenceDescriptor found{22, 1, 8, 9, 5};
    CutscenePendingReferences p;
    p.pending = &found;
    CutObject_ResolveReferences(&context, &p);
    EXPECT_EQ(p.pending, nullptr);
    EXPECT_EQ(p.sceneSlot, 2);
    EXPECT_EQ(p.part, 7);
    EXPECT_EQ(p.materialA, 2);
    EXPECT_EQ(p.materialAListPosition, 2);
    EXPECT_EQ(p.materialB, 3);
    EXPECT_EQ(p.materialC, 0);

    // The same record is used again to show what survives from the earlier result. Part 5 lies
    // past the two mapped parts, and material 7 at index 0 is stored as 1, which keeps it distinct
    // from 0 for none.
    const CutsceneReferenceDescriptor missing{99, 5, 7, 0, 0};
    p.pending = &missing;
    CutObject_ResolveReferences(&context, &p);
    EXPECT_EQ(p.sceneSlot, 2) << "an unknown scene id keeps the slot";
    EXPECT_EQ(p.part, 7) << "a part id past the mapping changes nothing";
    EXPECT_EQ(p.materialA, 1);

    gCutsceneSceneLookup = nullptr;
    // The descriptor must stay pending here, so that a later call can still resolve it.
    p.pending = &found;
    CutObject_ResolveReferences(&context, &p);
    EXPECT_EQ(p.pending, &found) << "nothing happens without the look-up";
}

// Two shots at 0 and 5 over 80-byte records: shot 0 lens 0, shot 1 lens 50.
class CutsceneCameraTest : public ::testing::Test {
protected:
    // The camera keeps pointers into the fixture's own arrays, so they must live as long as it
    // does. GoogleTest builds a new fixture for each test, which gives every test fresh cursors
    // and fired flags.
    void SetUp() override
    {
        bytes.assign(2 * 80, 0);
        const float lens = 50.0f;
        std::memcpy(&bytes[80], &lens, 4);
        camera.block = RyLoadedBlock{bytes.data(), uint32_t(bytes.size())};
        // Version 9 selects the 80-byte records, which is why the second one starts at byte 80.
        camera.version = 9;
        camera.shotTable = RyThresholdTable{2, thresholds, values};
        shots[0].recordOffset = 0;
        shots[1].recordOffset = 80;
        camera.shots = shots;
        camera.shotCount = 2;
        camera.events = events;
        camera.eventCount = 3;
        camera.shotLength = 10.0f;
        camera.staticMatrix[12] = 1.0f;
    }
    std::vector<uint8_t> bytes;
    const float thresholds[2] = {0.0f, 5.0f};
    const uint8_t values[2] = {0, 1};
    CutsceneShot shots[2];
    CutsceneCameraEvent events[3] = {{1.0f}, {4.0f}, {6.0f}};
    CutsceneCamera camera;
};

TEST_F(CutsceneCameraTest, ShotsRecordsAndEvents)
{
    // This global outlives a single test, so it is cleared before the cut is checked.
    gCutsceneCameraCut = 0;
    float q[4];
    // Time 2 lies in shot 0 and has passed the event at 1 but not the one at 4.
    CutsceneCamera_Evaluate(&camera, q, 2.0f);
    EXPECT_FLOAT_EQ(camera.lens, 35.0f) << "a lens of 0";
    EXPECT_FLOAT_EQ(camera.focusDistance, 64.0f);
    EXPECT_FLOAT_EQ(gCutsceneAspect, 16.0f / 9.0f);
    EXPECT_EQ(events[0].flags & 2, 2);
    EXPECT_EQ(events[1].flags & 2, 0);
    EXPECT_FLOAT_EQ(camera.matrix[12], 1.0f);
    // A quaternion and its negative are the same rotation, so the square of w is compared and
    // either sign passes.
    EXPECT_NEAR(q[3] * q[3], 1.0f, 1e-5f);

    camera.aspect = 1.25f;
    // At 6.5 shot 1 has replaced shot 0, which raises both cut flags, and all three events are
    // passed, so the cursor is 3. A null orientation is accepted.
    CutsceneCamera_Evaluate(&camera, nullptr, 16.5f); // loops to 6.5
    EXPECT_EQ(camera.shotValue, 1);
    EXPECT_FLOAT_EQ(camera.lens, 50.0f);
    EXPECT_TRUE(camera.cutsceneFlags & 0x1000);
    EXPECT_EQ(gCutsceneCameraCut, 1);
    EXPECT_FLOAT_EQ(gCutsceneAspect, 1.25f);
    EXPECT_EQ(camera.eventCursor, 3u);
    // The forward pass fired this event already; clearing the flag shows that passing it backwards
    // fires it again.
    events[1].flags = 0;
    CutsceneCamera_Evaluate(&camera, nullptr, 3.0f); // backwards over 6 and 4
    EXPECT_EQ(camera.eventCursor, 1u);
    EXPECT_EQ(events[1].flags & 2, 2);
    EXPECT_EQ(events[1].cursor, 1u);
}

TEST_F(CutsceneCameraTest, TargetsAndBlends)
{
    // The camera stands at x = 1 and the target 10 units away along z, so the distance is sqrt(1 +
    // 100) and the x part of the unit direction is -1 / sqrt(101).
    float va[10] = {0, 0, 10, 0, 0, 0, 1, 1, 1, 1};
    const CutsceneAnimData data = Channels(va, 10);
    CutsceneObject target;
    target.data = &data;
    shots[0].target = &target;
    CutsceneCamera_Evaluate(&camera, nullptr, 1.0f);
    EXPECT_NEAR(camera.focusDistance, std::sqrt(1.0f + 100.0f), 1e-4f);
    EXPECT_NEAR(camera.matrix[8], -1.0f / std::sqrt(101.0f), 1e-4f) << "the z axis points at the target";

    // The copy shares the fixture's shots and events through its pointers, so clearing the target
    // of shot 0 below affects both cameras.
    CutsceneCamera source = camera;
    source.shotTable = RyThresholdTable{2, thresholds, values};
    source.shotIndex = 0;
    source.shotValue = 0;
    source.staticMatrix[12] = 5.0f;
    shots[0].target = nullptr;
    // Linked after the copy was made, so the source has no blend source of its own.
    camera.blendSource = &source;
    // Both cursors go back to 0 so that each pass has to find shot 1 again. With x at 1 and 5, a
    // weight of 0.25 gives 2 and 0.75 gives 4.
    for (float w : {0.25f, 0.75f}) {
        camera.blendWeight = w;
        camera.shotIndex = 0;
        source.shotIndex = 0;
        CutsceneCamera_EvaluateBlended(&camera, nullptr, 6.0f);
        EXPECT_FLOAT_EQ(camera.lens, 50.0f) << "both on shot 1";
        EXPECT_EQ(camera.shotValue, 1);
        EXPECT_NEAR(camera.matrix[12], 1.0f + 4.0f * w, 1e-5f) << w;
    }
    // With a weight of 0 the camera stands alone, and it must also find its way back from shot 1
    // to shot 0, whose lens of 0 reads as 35.
    camera.blendWeight = 0.0f;
    CutsceneCamera_EvaluateBlended(&camera, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(camera.lens, 35.0f);
}

} // namespace
