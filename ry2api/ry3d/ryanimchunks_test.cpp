/*
 * Builds scene files byte by byte with the sample writers, loads them through RySceneLoadFile and
 * compares the decoded records with the values written. The fixture installs the chunk readers
 * before each test, then releases the scenes it loaded and empties the reader table. Marker words
 * placed after a chunk show whether a reader consumed exactly its share. The joint override test
 * works on plain arrays without a file, another test goes on to pose a loaded skeleton, and the
 * last one writes sample files to disk on request.
 */
#include "ry2api/ry3d/ryanimchunks.h"

#include "sample/writers/RyAnimWriter.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace ry::test;

namespace {

class AnimChunks : public testing::Test {
protected:
    void SetUp() override { RyAnimChunkReadersInstall(); }
    void TearDown() override
    {
        for (RyGScene* s : loaded_) {
            // The slot is copied out of the scene first, so nothing has to read the scene once its
            // release has begun.
            RyArena* slot = s->arenaSlot;
            RySceneReleaseHeapBlocks(s);
            RySceneArenaSlotRelease(slot);
        }
        // The reader table is shared by the whole process; resetting it keeps the hooks from SetUp
        // out of later tests.
        rySceneChunkReaders = RySceneChunkReaders();
    }
    RyGScene* Load(const SceneFile& file)
    {
        // The file is opened over the string's own memory, so the bytes must outlive the load;
        // bytes_ holds them as long as the fixture.
        bytes_.push_back(file.Bytes());
        std::string& b = bytes_.back();
        RyGScene* s = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(b.data(), uint32_t(b.size()), 0));
        // A failed load gives null and is not kept, so TearDown meets real scenes alone.
        if (s) loaded_.push_back(s);
        return s;
    }
    std::vector<std::string> bytes_;
    std::vector<RyGScene*> loaded_;
};

// A scene whose "TANB" chunk is present and empty.
SceneFile Scene()
{
    SceneFile f;
    f.tanb = StreamBytes().chunk("TANB", 4).null().s;
    return f;
}

TEST_F(AnimChunks, TextureAnimationBlocksByVersionAndTheirCurveSet)
{
    // Stream codes {7, 6, 11}: four u16, one u32 and four u32 in 28 bytes.
    StreamBytes items;
    items.u16(0x0102).u16(0x0304).u16(0x0506).u16(0x0708).u32(0xA1B2C3D4);
    for (uint32_t w = 0; w < 4; ++w) items.u32(0x10 + w);
    for (uint32_t version : {3u, 4u}) {
        SceneFile f;
        f.tanb = Tanb(version, CurveSet({7, 6, 11}, items.s),
                      Channel(0x40000000, 0x80) + Channel(5, 0x01) + Channel(6, 0x7F), 3);
        f.tanbWord = StreamBytes().u32(0xCAFEF00D).s;
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr) << version << ": " << rySceneLoadError;
        EXPECT_EQ(s->tanbWord, 0xCAFEF00Du); // the chunk took exactly its bytes
        ASSERT_EQ(s->texAnimBlockCount, 1u);
        const RyTanbBlock& b = s->texAnimBlocks[0];
        EXPECT_EQ(b.id, 0x1234u);
        EXPECT_EQ(b.kind, 7);
        // Version 3 stores slots 1 to 4 and leaves the rest to the reader's defaults. Version 4
        // stores different values in each table, 10 to 17, 0 to 7 and 8 to 15, so tables read in
        // the wrong order would show.
        for (int i = 0; i < 8; ++i) {
            if (version == 3) {
                EXPECT_EQ(b.slots[i], i < 4 ? i + 1 : -1);
                EXPECT_EQ(b.bytesA[i], i & 3);
                EXPECT_EQ(b.bytesB[i], i & 3);
            } else {
                EXPECT_EQ(b.slots[i], 10 + i);
                EXPECT_EQ(b.bytesA[i], i);
                EXPECT_EQ(b.bytesB[i], 8 + i);
            }
        }
        ASSERT_EQ(b.channels.count, 3u);
        // The channels were written with 0x80, 0x01 and 0x7F, which come back as loop 0, 1 and 1:
        // a top bit on its own does not count as true.
        EXPECT_EQ(b.channels.data[0].loop, 0);
        EXPECT_EQ(b.channels.data[1].loop, 1);
        EXPECT_EQ(b.channels.data[2].loop, 1);
        EXPECT_EQ(b.channels.data[0].wrapBefore, 0);
        EXPECT_EQ(b.channels.data[0].type, 11);
        EXPECT_EQ(b.channels.data[0].start, 3);
        ASSERT_NE(b.curveSet, nullptr);
        const RyAnimCurveSet& c = *b.curveSet;
        ASSERT_EQ(c.streamSize, 28u);
        // Code 7 fills bytes 0 to 7, code 6 bytes 8 to 11 and code 11 bytes 12 to 27, so the last
        // word, 0x13, sits at 24.
        RyLoadedBlock k{c.stream, c.streamSize};
        EXPECT_EQ(k.U16(0), 0x0102);
        EXPECT_EQ(k.U16(6), 0x0708);
        EXPECT_EQ(k.U32(8), 0xA1B2C3D4u);
        EXPECT_EQ(k.U32(12), 0x10u);
        EXPECT_EQ(k.U32(24), 0x13u);
    }
}

TEST_F(AnimChunks, StreamLayoutsReserveAndSkip)
{
    // Expected sizes: {0, 6} is 3 reserved bytes plus 4, with the u32 at offset 3; {2, 12, 6} is
    // 4, as the first two codes take nothing; {8, 5} is 4 plus 3 reserved at the end.
    struct Case {
        std::initializer_list<uint32_t> codes;
        std::string items;
        uint32_t size;
        uint32_t u32At;
    } cases[] = {
        {{0, 6}, StreamBytes().u32(0x55667788).s, 7, 3},
        {{2, 12, 6}, StreamBytes().u32(0x01020304).s, 4, 0},
        {{8, 5}, StreamBytes().u8(1).u8(2).u8(3).u8(4).s, 7, 0},
    };
    for (const Case& c : cases) {
        SceneFile f;
        f.tanb = Tanb(4, CurveSet(c.codes, c.items), "", 0);
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr) << rySceneLoadError;
        const RyAnimCurveSet& cs = *s->texAnimBlocks[0].curveSet;
        EXPECT_EQ(cs.streamSize, c.size);
        RyLoadedBlock k{cs.stream, cs.streamSize};
        // Picks out the first case. The third also has size 7 and four item bytes, but it begins
        // with code 8.
        if (c.size == 7 && c.items.size() == 4 && *c.codes.begin() == 0) {
            EXPECT_EQ(k.U32(c.u32At), 0x55667788u);
        }
    }
    // No stream codes: no block.
    SceneFile f;
    f.tanb = Tanb(4, CurveSet({}, ""), "", 0);
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->texAnimBlocks[0].curveSet->streamSize, 0u);
    EXPECT_EQ(s->texAnimBlocks[0].curveSet->stream, nullptr);

    // A block count of 0 ends the chunk after the count.
    SceneFile empty;
    empty.tanb = StreamBytes().chunk("TANB", 4).null().s;
    empty.tanbWord = StreamBytes().u32(77).s;
    RyGScene* e = Load(empty);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texAnimBlockCount, 0u);
    EXPECT_EQ(e->tanbWord, 77u);
}

// The chunk readers drop the results of their nested readers, so these cases also show that a
// failure recorded deep inside still makes the whole load return null.
TEST_F(AnimChunks, MalformedChunksFailTheLoad)
{
    const std::string cases[] = {
        StreamBytes().chunk("TANB", 4).count(0x7FFFFFF).s,                       // count past the stream
        Tanb(4, CurveSet({11, 11, 11}, StreamBytes().u32(1).s), "", 0),            // stream items cut short
        StreamBytes().chunk("TANB", 4).count(1).u32(1).s,                           // block cut short
    };
    for (const std::string& t : cases) {
        SceneFile f;
        f.tanb = t;
        EXPECT_EQ(Load(f), nullptr);
    }
    SceneFile f = Scene();
    // At 48 bytes or more apiece, 5000000 skeletons would need 240000000 bytes, far beyond the end
    // of this file.
    f.skeletons = StreamBytes().count(5000000).s;
    EXPECT_EQ(Load(f), nullptr);
}

TEST_F(AnimChunks, LocatorSetsByVersion)
{
    for (uint32_t version : {1u, 2u}) {
        // Ties the sample writer to the 101-byte minimum the reader passes for a locator; version
        // 2 adds the two bytes of the low flag half.
        EXPECT_EQ(Locator(version, {1, 0, 1, 0, 1}).size(), version == 2 ? 103u : 101u);
        StreamBytes b;
        b.newObject().chunk("ALA3", version);
        // The second locator starts with 0x80, which must read as a clear flag, so bit 24 is
        // expected to stay off below.
        b.count(2).bytes(Locator(version, {1, 0, 1, 0, 1})).bytes(Locator(version, {0x80, 1, 0, 1, 0}));
        // One track in the reader's order: its word, then the counted times 1 and 5, then the
        // counted values 1 and 0.
        b.count(1).u16(40).count(2).f32(1.0f).f32(5.0f).count(2).u8(1).u8(0);
        b.count(1).bytes(CurveSet({11}, StreamBytes().u32(0).u32(0).u32(0).u32(0).s, 1, {14, 14, 14, 14, 14, 14, 14, 14, 14}, {0}));
        SceneFile f = Scene();
        f.locators = b.s;
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr) << version << ": " << rySceneLoadError;
        ASSERT_NE(s->locatorAnims, nullptr);
        const RyLocatorAnimSet& set = *s->locatorAnims;
        ASSERT_EQ(set.locators.count, 2u);
        const RyAnimLocator& l = set.locators.data[0];
        EXPECT_EQ(l.flags & 0x1F000000u, (1u << 24) | (1u << 26) | (1u << 28));
        // Only version 2 stores the low half; in version 1 the reader has to supply 0.
        EXPECT_EQ(l.flags & 0xFFFFu, version == 2 ? 0xBEEFu : 0u);
        EXPECT_EQ(l.flags >> 31, 0u);
        EXPECT_EQ(set.locators.data[1].flags & 0x1F000000u, (1u << 25) | (1u << 27));
        EXPECT_EQ(l.speed, 1.5f);
        EXPECT_EQ(l.time, 4.0f);
        EXPECT_EQ(l.word0, 9u);
        EXPECT_EQ(l.visibilityTrack, 1u);
        EXPECT_EQ(l.playerIndex, 0);
        EXPECT_EQ(l.specialIndex, 0xFFFF);
        EXPECT_EQ(l.world.m[1][1], 1.0f);
        ASSERT_EQ(set.tracks.count, 1u);
        EXPECT_EQ(set.tracks.data[0].word, 40);
        EXPECT_EQ(set.tracks.data[0].times.data[1], 5.0f);
        ASSERT_EQ(set.curveSets.count, 1u);
        EXPECT_EQ(set.curveSets.data[0].streamSize, 16u);
        // The set has two locators, so index 1 is the last valid one and index 2, equal to the
        // count, gives null.
        EXPECT_EQ(rySceneChunkReaders.locatorAt(s, 1), &set.locators.data[1]);
        EXPECT_EQ(rySceneChunkReaders.locatorAt(s, 2), nullptr);
    }
}

// Names of blends start with version 2, attachments with version 3 and the two byte arrays with
// version 4. Fields stored after an optional one, such as specialB, the box and lodDistanceSq,
// would come out wrong if a version test were off.
TEST_F(AnimChunks, SkeletonChunksByVersion)
{
    for (uint32_t version : {1u, 2u, 3u, 4u}) {
        SceneFile f = Scene();
        f.skeletons = StreamBytes().count(1).bytes(Skeleton(version, 3, version >= 3)).s;
        RyGScene* s = Load(f);
        ASSERT_NE(s, nullptr) << version << ": " << rySceneLoadError;
        ASSERT_EQ(s->skeletonCount, 1u);
        const RySkeletonRecord& k = s->skeletons[0];
        EXPECT_EQ(k.version, version);
        ASSERT_EQ(k.joints.count, 3u);
        EXPECT_EQ(k.joints.data[2].parent, 1);
        EXPECT_EQ(k.jointMap.count, 4u);
        ASSERT_EQ(k.blends.count, 1u);
        EXPECT_EQ(k.blends.data[0].name, version >= 2 ? 0x77u : 0u);
        EXPECT_EQ(k.blends.data[0].specialB, 3u);
        EXPECT_EQ(k.lodDistanceSq, 100.0f);
        EXPECT_EQ(k.boxMax[2], 3.0f);
        EXPECT_EQ(k.attachments.count, version >= 3 ? 1u : 0u);
        if (version >= 3) {
            const uint32_t want[12] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11};
            const RySkeletonAttachRecord& a = k.attachments.data[0];
            ASSERT_EQ(a.recordsA.count, 1u);
            // The expected words count up in file order, so stored word 3 belongs in w[6] and
            // stored word 6 in w[3].
            for (int i = 0; i < 12; ++i) EXPECT_EQ(a.recordsA.data[0].w[want[i]], static_cast<uint32_t>(i));
            EXPECT_EQ(a.joint, 2);
        }
        // The two arrays have different lengths, one and two, which would reveal a swap.
        EXPECT_EQ(k.bytesC.count, version >= 4 ? 1u : 0u);
        EXPECT_EQ(k.bytesB.count, version >= 4 ? 2u : 0u);
        if (version >= 4) {
            EXPECT_EQ(k.bytesC.data[0], 1);
            EXPECT_EQ(k.bytesB.data[1], 3);
        }
    }
}

TEST(JointOverride, OffsetsLimitsAndSkippedOverrides)
{
    // Four joints of 12 floats each. The indices used below put translation at 0, rotation at 4
    // and scale at 8 within a joint, so joint 2 starts at 24 and its y rotation is element 29.
    std::vector<float> channels(12 * 4, 0.0f);
    std::vector<uint8_t> masks(4, 0);
    RyAnimJointState state{4, 4, 0, 0, channels.data(), masks.data()};
    RySkeletonRecord record;
    // Id 0 maps to joint 2, id 1 to 255 for no joint, and id 2 to 9, past the four joints of the
    // state. Id 7, used further down, lies past the map itself.
    uint8_t map[3] = {2, 255, 9};
    record.jointMap.data = map;
    record.jointMap.count = 3;
    RyGScene scene;
    scene.skeletons = &record;
    scene.skeletonCount = 1;

    // The expected values fit angles of 65536 steps to a turn. 3.5 radians is step 36506, or
    // 3.499969 when read back; with limits it counts as the signed value -29030, falls below -8192
    // and is held there, which is -0.7853982. An angle of 0.5 is step 5215, inside the limits, and
    // returns as 0.4999819.
    struct Case {
        float start;
        uint8_t flags;
        float want;
    } cases[] = {
        {3.5f, RY_OVERRIDE_ROTATION | (RY_OVERRIDE_LIMIT_X << 1), -0.7853982f},
        {3.5f, RY_OVERRIDE_ROTATION, 3.499969f},
        {0.5f, RY_OVERRIDE_ROTATION | (RY_OVERRIDE_LIMIT_X << 1), 0.4999819f},
        {0.5f, 0, 0.5f},
    };
    for (const Case& c : cases) {
        // The channel starts 0.25 short, and the override's offset of 0.25 brings it to start
        // before any limit applies.
        channels[12 * 2 + 5] = c.start - 0.25f;
        RyJointOverride o{};
        o.rotation[1] = 0.25f;
        o.angleMax[1] = 8192;
        o.angleMin[1] = -8192;
        o.jointId = 0;
        o.flags = c.flags;
        RyJointOverrideApply(&state, &scene, 1, &o);
        // With flags 0 nothing may be added, so the channel is expected to stay at 0.25 and the
        // want column is not used.
        EXPECT_NEAR(channels[12 * 2 + 5], c.flags ? c.want : c.start - 0.25f, 1e-6f) << c.start << " " << int(c.flags);
    }
    // Translation and scale offsets; ids mapping to 255, past the map or past the state are skipped.
    RyJointOverride o[4] = {};
    o[0].jointId = 0, o[0].flags = RY_OVERRIDE_TRANSLATION | RY_OVERRIDE_SCALE, o[0].translation[0] = 2, o[0].scale[2] = 3;
    // The overrides to be skipped carry an offset of 50, which would stand out in any channel that
    // took it.
    o[1].jointId = 1, o[1].flags = RY_OVERRIDE_TRANSLATION, o[1].translation[0] = 50;
    o[2].jointId = 2, o[2].flags = RY_OVERRIDE_TRANSLATION, o[2].translation[0] = 50;
    o[3].jointId = 7, o[3].flags = RY_OVERRIDE_TRANSLATION, o[3].translation[0] = 50;
    // The copy lets the loop below prove that elements 24 and 34, x translation and z scale of
    // joint 2, are the sole changes.
    const std::vector<float> before = channels;
    RyJointOverrideApply(&state, &scene, 4, o);
    EXPECT_EQ(channels[24], before[24] + 2);
    EXPECT_EQ(channels[24 + 10], before[24 + 10] + 3);
    for (size_t i = 0; i < channels.size(); ++i)
        if (i != 24 && i != 34) {
            EXPECT_EQ(channels[i], before[i]) << i;
        }
    // Without a skeleton there is no joint map to look ids up in, so the channel stays at its
    // earlier +2 instead of reaching +4.
    RyGScene bare;
    RyJointOverrideApply(&state, &bare, 4, o);
    EXPECT_EQ(channels[24], before[24] + 2);
}

// Joins the two halves: a skeleton record read from a file becomes a RySkeleton, an animation
// block built in memory is decoded onto it, and the resulting matrices are compared with ones
// worked out here independently.
TEST_F(AnimChunks, CompressedAnimationPosesASkeletonLoadedFromAScene)
{
    SceneFile f = Scene();
    f.skeletons = StreamBytes().count(1).bytes(Skeleton(4, 3)).s;
    RyGScene* s = Load(f);
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    RyJointDef defs[3];
    RySkeleton skeleton;
    ASSERT_TRUE(RySkeletonFromRecord(&s->skeletons[0], defs, 3, &skeleton));

    // Three joints: translation by codes 6, 7 and 11, rotation by 11, 14 and a
    // u16 constant, scale absent.
    TestAnimSpec spec;
    spec.keyCount = 9;
    spec.frameCount = 9;
    spec.constScale = 0.001f;
    spec.u16Constants = {500};
    for (int j = 0; j < 3; ++j) {
        TestAnimJoint joint;
        joint.mask = RY_ANIM_MASK_TRANSLATION | RY_ANIM_MASK_ROTATION;
        std::vector<float> line, turn;
        for (int k = 0; k < 9; ++k) {
            // The values rise in a straight line, so interpolating halfway between two keys is
            // exact: at key 3.5 joint 0 has 0.875 and joint 1 has 1.875.
            line.push_back(static_cast<float>(k) * 0.25f + static_cast<float>(j));
            turn.push_back(0.1f * static_cast<float>(k) - 0.3f * static_cast<float>(j));
        }
        // The three translation channels carry the same line in different codes, so all of them
        // must decode to the reference value v.
        joint.c[0] = {6, line, 0.05f, -1.0f};
        joint.c[1] = {7, line, 0.001f, -2.0f};
        joint.c[2] = {11, line};
        joint.c[3] = {11, turn};
        // This channel has no keys, and the reference has no turn about y, so it must decode to
        // zero. The next one takes the u16 constant: 500 times the scale 0.001 is 0.5, the
        // reference's az.
        joint.c[4] = {14};
        joint.c[5] = {16};
        spec.joints.push_back(joint);
    }
    TestAnimWriter w(spec);
    RyAnimData anim;
    RyKeyTrackAnim keyTrack;
    ASSERT_TRUE(RyAnimFromBlock(w.Block(), 0, &anim, &keyTrack));
    ASSERT_EQ(anim.keyTrack, nullptr);

    for (uint8_t full : {0, 1}) {
        // Both decode settings have to give the same pose.
        RyAnimSetFullDecode(full);
        const float time = 4.5f; // key 3.5
        // The buffer is prefilled with 9 so that an element the sampler leaves unwritten shows up
        // as a mismatch.
        std::vector<float> out(48, 9.0f);
        RyAnimSampleJoints(&skeleton, &anim, time, 0, nullptr, out.data(), nullptr);
        // Reference: per joint the source values, X then Y then Z rotation,
        // mirrored in Z, times the parent.
        double world[3][16];
        for (int j = 0; j < 3; ++j) {
            const double v = 3.5 * 0.25 + j;
            const double ax = (0.1 * 3.5 - 0.3 * j), az = 0.5;
            const double cx = std::cos(ax), sx = std::sin(ax), cz = std::cos(az), sz = std::sin(az);
            // Rows for p' = p R with R = Rx then Rz.
            double local[16] = {cz, sz, 0, 0, -cx * sz, cx * cz, sx, 0, sx * sz, -sx * cz, cx, 0, v, v, v, 1};
            // Mirroring in Z changes the sign of the elements with either row or column 2, but not
            // both, so element 10 keeps its sign.
            for (int i : {2, 6, 8, 9, 11, 14}) local[i] = -local[i];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    double sum = 0;
                    // The joints form a chain in which joint j hangs from j - 1. Vectors are rows,
                    // so the local matrix stands on the left of the parent's world matrix, and the
                    // root uses its local matrix as it is.
                    if (j == 0) sum = local[4 * r + c];
                    else
                        for (int k = 0; k < 4; ++k) sum += local[4 * r + k] * world[j - 1][4 * k + c];
                    world[j][4 * r + c] = sum;
                }
        }
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(out[16 * static_cast<size_t>(j) + static_cast<size_t>(i)], world[j][i], 0.03) << int(full) << " " << j << " " << i;
    }
    // The setting outlives the test, so it is put back to 0 for those that follow.
    RyAnimSetFullDecode(0);
}

// Writes the seeds of the animation chunk fuzz target into $RY_ANIM_CHUNK_SEED_DIR.
TEST_F(AnimChunks, FuzzSeedsWrittenOnRequest)
{
    // Without the variable the test is skipped, so an ordinary run writes no files.
    const char* dir = std::getenv("RY_ANIM_CHUNK_SEED_DIR");
    if (!dir) GTEST_SKIP() << "RY_ANIM_CHUNK_SEED_DIR not set";
    StreamBytes items;
    items.u16(1).u16(2).u16(3).u16(4).u32(0x01020304);
    for (uint32_t w = 0; w < 4; ++w) items.u32(0x3F800000);
    SceneFile f = Scene();
    f.tanb = Tanb(4, CurveSet({7, 6, 11}, items.s, 1, {7, 6, 11, 14, 14, 14, 15, 15, 15}, {0x0B}),
                  Channel(5, 1), 1);
    StreamBytes loc;
    loc.newObject().chunk("ALA3", 2).count(1).bytes(Locator(2, {1, 0, 1, 0, 1}));
    loc.count(1).u16(40).count(1).f32(1.0f).count(1).u8(1);
    loc.count(1).bytes(CurveSet({11}, StreamBytes().u32(0).u32(0).u32(0).u32(0).s, 1,
                                {11, 14, 14, 14, 14, 14, 14, 14, 14}, {0x02}));
    f.locators = loc.s;
    f.skeletons = StreamBytes().count(1).bytes(Skeleton(4, 3, true)).s;
    // One seed fills all three animation chunks, the other has an empty texture-animation chunk.
    for (const auto& [name, file] : {std::pair<std::string, SceneFile>{"animated-v12", f}, {"empty-v12", Scene()}}) {
        const std::string bytes = file.Bytes();
        // Binary mode keeps the bytes unaltered. An existing file of that name is replaced, and
        // the directory must already exist.
        FILE* out = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        // Each seed must load by itself, so that the fuzz target starts from input the readers
        // accept.
        EXPECT_NE(Load(file), nullptr) << name << ": " << rySceneLoadError;
    }
}

} // namespace
