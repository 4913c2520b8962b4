// An actor's tracks read from a ".cu2" image and sampled: running values
// between keys, held values, blending with a source, the joint output of an
// instance and its step, and malformed track blocks refused at load.
#include "gameapi/cutscene/SceneObjSample.h"

#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using cu2test::Cu2;
using Key = Cu2::ActorKey;

// Two keys: walks from x 0 to x 10 over frames 1..11 turning a quarter turn,
// fading in, and switching to action 3 at frame 11.
const std::vector<Key> kWalk = {
    {1.0f, 0.0f, 0.0f, 5.0f, 0.0f, 1, 0, 1.0f, 0.0f, 1.0f, 0.0f, 0},
    {11.0f, 10.0f, 2.0f, 5.0f, 1.5707964f, 2, 3, 4.0f, 6.0f, 3.0f, 1.0f, 0x5},
};

// Holds its own copy of the image bytes along with the scene loaded from them. The destructor body
// runs before members are destroyed, so the bytes outlive the release. A refused image leaves data
// null, which the malformed cases look for.
struct Loaded {
    explicit Loaded(Cu2& image) : bytes(image.bytes)
    {
        data = CutScene_FromImage(bytes.data(), uint32_t(bytes.size()), nullptr, nullptr, 1);
    }
    ~Loaded() { CutScene_ReleaseData(data); }
    std::vector<uint8_t> bytes;
    CutSceneData* data = nullptr;
};

// Only actor 0 gets tracks. Actor 1 stays on its record's matrix, and the tests rely on this
// order.
Cu2 TwoActors()
{
    Cu2 image(12);
    image.Actors({{"walker", CU2_ACTOR_INITIAL}, {"still", CU2_ACTOR_INITIAL}});
    image.ActorTracks(0, kWalk);
    return image;
}

TEST(SceneObjSample, AnActorWithoutTracksKeepsItsRecordAndTheFixedValues)
{
    Cu2 image = TwoActors();
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    // The null track pointer is what sends the sampler to its fixed values, so it is checked
    // before them; the time of 7 then has no effect.
    ASSERT_EQ(l.data->actors[1].tracks, nullptr);
    SceneObjActorValues v;
    SceneObj_SampleActor(&l.data->actors[1], 7.0f, &v);
    EXPECT_FLOAT_EQ(v.root[12], 2.0f); // the record's own x
    EXPECT_FLOAT_EQ(v.root[0], 1.0f);
    EXPECT_EQ(v.show, 1);
    EXPECT_EQ(v.action, 0);
    EXPECT_FLOAT_EQ(v.startFrame, 1.0f);
    EXPECT_FLOAT_EQ(v.blendTime, 0.0f);
    EXPECT_FLOAT_EQ(v.speed, 1.0f);
    EXPECT_FLOAT_EQ(v.opacity, 1.0f);
    EXPECT_EQ(v.meshMask, 0u);
}

TEST(SceneObjSample, TracksRunBetweenKeysAndHoldTheirStepValues)
{
    Cu2 image = TwoActors();
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    ASSERT_NE(l.data->actors[0].tracks, nullptr);
    // Expected numbers follow from kWalk. At time 6, t is (6 - 1) / (11 - 1) = 0.5, which gives x
    // 5, y 1, opacity 0.5 and speed 1 + (3 - 1) * 0.5 = 2, while show, action and mask still come
    // from the first key.
    struct Case {
        float time, x, y, heading, opacity, speed;
        uint8_t show, action;
        uint32_t mask;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1, 0, 0},  // before the first key: the first key
        {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1, 0, 0},
        {6.0f, 5.0f, 1.0f, 0.7853982f, 0.5f, 2.0f, 1, 0, 0}, // halfway: running values halfway, held ones the first
        {11.0f, 10.0f, 2.0f, 1.5707964f, 1.0f, 3.0f, 2, 3, 0x5},
        {40.0f, 10.0f, 2.0f, 1.5707964f, 1.0f, 3.0f, 2, 3, 0x5}, // past the last key: the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        SceneObjActorValues v;
        SceneObj_SampleActor(&l.data->actors[0], c.time, &v);
        EXPECT_NEAR(v.root[12], c.x, 1e-5f);
        EXPECT_NEAR(v.root[13], c.y, 1e-5f);
        // Both keys have z 5, so interpolation must leave it alone.
        EXPECT_NEAR(v.root[14], 5.0f, 1e-5f);
        // Rows right, up, forward: a heading h about y turns forward to (sin h, 0, cos h).
        EXPECT_NEAR(v.root[8], std::sin(c.heading), 1e-5f);
        EXPECT_NEAR(v.root[10], std::cos(c.heading), 1e-5f);
        EXPECT_NEAR(v.root[0], std::cos(c.heading), 1e-5f);
        // The up row stays (0, 1, 0) because heading turns about y only.
        EXPECT_NEAR(v.root[5], 1.0f, 1e-6f);
        EXPECT_NEAR(v.opacity, c.opacity, 1e-5f);
        EXPECT_NEAR(v.speed, c.speed, 1e-5f);
        EXPECT_EQ(v.show, c.show);
        EXPECT_EQ(v.action, c.action);
        EXPECT_EQ(v.meshMask, c.mask);
    }
    // Start frame and blend time are not in the table above. At exactly frame 11 the second key
    // already applies, so they are 4 and 6 rather than the first key's 1 and 0.
    SceneObjActorValues at;
    SceneObj_SampleActor(&l.data->actors[0], 11.0f, &at);
    EXPECT_FLOAT_EQ(at.startFrame, 4.0f);
    EXPECT_FLOAT_EQ(at.blendTime, 6.0f);
}

TEST(SceneObjSample, ABlendSourceMovesTheRunningValuesByTheWeight)
{
    Cu2 image = TwoActors();
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);
    const CutSceneActor& walker = l.data->actors[0];
    const CutSceneActor& still = l.data->actors[1];
    SceneObjActorValues v;
    // A quarter of the way from the walker to the still actor takes x from 10 to 8 and speed from
    // 3 to 2.5. Opacity is 1 on both sides and cannot move. The source time of 1 is irrelevant, as
    // the still actor has no tracks.
    SceneObj_SampleActor(&walker, 11.0f, &v, &still, 1.0f, 0.25f);
    EXPECT_NEAR(v.root[12], 10.0f + (2.0f - 10.0f) * 0.25f, 1e-5f);
    EXPECT_NEAR(v.opacity, 1.0f, 1e-6f);
    EXPECT_NEAR(v.speed, 3.0f + (1.0f - 3.0f) * 0.25f, 1e-5f);
    EXPECT_EQ(v.action, 3); // held values stay the object's
    SceneObjActorValues unweighted;
    // Weight 0 returns before the source is sampled, so x stays 10.
    SceneObj_SampleActor(&walker, 11.0f, &unweighted, &still, 1.0f, 0.0f);
    EXPECT_NEAR(unweighted.root[12], 10.0f, 1e-6f);
}

TEST(SceneObjSample, TheStepWritesTheJointOutputAndTheShowTrackSetsTheVisibleBit)
{
    std::vector<Key> keys = kWalk;
    keys[0].show = 0; // hidden until frame 11
    Cu2 image(12);
    image.Actors({{"walker", CU2_ACTOR_INITIAL}, {"still", CU2_ACTOR_INITIAL}});
    image.ActorTracks(0, keys);
    Loaded l(image);
    ASSERT_NE(l.data, nullptr);

    SceneAnimInstance inst;
    // Zeroing comes first, since it would wipe the origin and pointers set below.
    std::memset(&inst, 0, sizeof inst);
    std::memcpy(inst.origin, RyMtxIdentity, sizeof inst.origin);
    inst.current = inst.base = l.data;
    // One entry per actor of the scene, in the same order; the visible bit is read back from these
    // flags.
    CutSceneActorInstance actors[2] = {};
    inst.actors = actors;
    inst.blendSlot = 255;
    float roots[2][16] = {};
    // Room for two roots, matching the two actors, so neither count cuts the other short.
    SceneObjJointOutput output{2, roots};
    inst.jointOutput = &output;
    SceneAnim_Create(&inst, 20.0f, 30.0f);
    // Set again after SceneAnim_Create so that the steps below have the output whatever the call
    // does to the field.
    inst.jointOutput = &output;
    SceneAnim_Start(&inst, 1.0f);
    inst.speed = 1.0f;

    // Sampled directly before any step: the walker is halfway at x 5 and the still actor keeps its
    // record's x 2.
    EXPECT_EQ(SceneObj_SampleJoints(&inst, 6.0f), 2u);
    EXPECT_NEAR(roots[0][12], 5.0f, 1e-5f);
    EXPECT_NEAR(roots[1][12], 2.0f, 1e-5f);

    SceneAnim_Update(&inst, 0, 0, 1.0f);
    EXPECT_EQ(actors[0].flag & 1u, 0u) << "hidden before frame 11";
    // The walk covers 10 units in the 10 frames from 1 to 11, so x equals time - 1 wherever the
    // step lands.
    EXPECT_NEAR(roots[0][12], (inst.time - 1.0f), 1e-4f) << "the step samples the joint output at its time";
    // The state test ends the loop if the animation stops before frame 11, so the test fails
    // instead of hanging.
    while (inst.time < 11.0f && (inst.state & kSceneAnimAnimating))
        SceneAnim_Update(&inst, 0, 0, 1.0f);
    // The second key's show value is 2, and it must set the visible bit just as 1 would.
    EXPECT_EQ(actors[0].flag & 1u, 1u);
    // The flag began as zero and no show track drives it, so it must still be zero.
    EXPECT_EQ(actors[1].flag & 1u, 0u) << "an actor without tracks is left alone";
    // The instance points at locals of this test, so it is taken down before they go out of scope.
    SceneAnim_Destroy(&inst);
    SceneAnim_ClearAll();
}

TEST(SceneObjSample, MalformedTrackBlocksAreRefusedAtLoad)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first three rows give a count at odds with the keys; the last three have bad frames or
    // values. In the swapped row frame 1 follows frame 11 and fails the order check.
    struct Case {
        const char* what;
        std::vector<Key> keys;
        int64_t count;
    } cases[] = {
        {"no keys", {kWalk[0]}, 0},
        {"more keys than the block holds", kWalk, 3},
        {"a count beyond the limit", kWalk, 70000},
        {"frames out of order", {kWalk[1], kWalk[0]}, -1},
        {"a frame that is not a number", {{nan, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0}}, -1},
        {"an opacity that is not a number", {{1, 0, 0, 0, 0, 1, 0, 1, 0, 1, nan, 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cu2 image(12);
        image.Actors({{"walker", CU2_ACTOR_INITIAL}});
        image.ActorTracks(0, c.keys, c.count);
        Loaded l(image);
        EXPECT_EQ(l.data, nullptr);
    }
    Cu2 outside(12);
    outside.Actors({{"walker", CU2_ACTOR_INITIAL}});
    // Overwrites the track offset at byte 68 of the actor record with a place 64 bytes past the
    // end. SceneObj_CheckTracks refuses such an offset before it reads a key count.
    outside.U32(outside.actorEntries + 68, outside.Rel(uint32_t(outside.bytes.size()) + 64));
    Loaded l(outside);
    EXPECT_EQ(l.data, nullptr) << "a block past the image";
}

} // namespace
