/*
 * Tests the flock section reader, the buffer set-up, the progress masks and the extras text.
 * Sections are built in memory by a small writer that mirrors the reader's field order, then read
 * into level data made in the fixture's buffer. Resolvers and the scene loader are replaced by
 * lambdas, so no game assets are needed. The cases lean on limits: full capacities, cut sections,
 * overlong names and the 16-flock bound.
 */
#include "game/levels/Flocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes GizFlock sections field by field, little-endian.
struct Section {
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void S16(int16_t v)
    {
        U8(uint8_t(v));
        U8(uint8_t(uint16_t(v) >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(uint8_t(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        U32(b);
    }
    void Floats(int n, float v)
    {
        for (int i = 0; i < n; ++i)
            F32(v);
    }
    void Text(const std::string& s)
    {
        // The reader takes this byte as signed, so strings passed here must stay within 127
        // characters to be readable.
        U8(uint8_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    struct Volume {
        uint8_t kind, flags;
        std::string name;
    };
    // Writes one flock in exactly the order Flock_ReadSection takes it; a field added or moved
    // there has to change here as well. Each group of fields gets its own value, so a slip in the
    // order shows up as a wrong number.
    void Flock(int version, const std::string& name, int16_t boids, const std::vector<Volume>& volumes = {},
               uint8_t action = 0)
    {
        Text(name);
        // The model name is empty, which makes the reader use "Bat_Special".
        Text("");
        S16(boids);
        U32(1u << 16); // a stored model bit is not trusted
        Floats(3, 1.0f);
        // Covers both wobble pairs, which the reader takes as two and two.
        Floats(4, 0.5f);
        if (version >= 2)
            Floats(4, 7.0f);
        S16(3);
        Floats(5, 2.0f);
        if (version >= 2)
            F32(0.25f);
        Floats(5, 3.0f);
        F32(4.0f);
        Floats(3, 5.0f);
        F32(0.1f);
        Text("");
        // Spline speed, spline tolerance, flee scale and attract scale, in that order.
        Floats(4, 6.0f);
        S16(int16_t(volumes.size()));
        for (const Volume& v : volumes) {
            U8(v.kind);
            U8(v.flags);
            Text(v.name);
            Floats(3, 8.0f);
            // Kinds other than 0 get three floats here, while the reader takes three for kind 1
            // only, so tests should keep to kinds 0 and 1.
            Floats(v.kind == 0 ? 1 : 3, 9.0f);
        }
        U8(action);
        U8(0);
        Floats(3, 0.0f);
        // Only actions 2 and 4 get their extra fields. The reader expects the same for 3 and 5, so
        // a test using those would need them written too.
        if (action == 2)
            F32(2.5f);
        if (action == 4) {
            F32(1.0f);
            F32(4.0f);
            F32(2.0f);
        }
    }
};

class FlocksTest : public ::testing::Test {
protected:
    FlockLevelData* Make(uint16_t flocks, uint16_t boids, uint16_t volumes)
    {
        // Each call starts again at the front of the buffer, so level data from an earlier Make in
        // the same test is overwritten and must not be used any more.
        uint8_t* cursor = buffer_.data();
        return Flock_CreateLevelData(&cursor, buffer_.data() + buffer_.size(), flocks, boids, volumes);
    }
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 16);
    FlockResolvers resolve_;
};

TEST_F(FlocksTest, VersionOneReadsWithoutFlightTimesAndSpawnIntervalAndLaterVersionsReadAsTwo)
{
    for (int version : {1, 2, 3}) {
        FlockLevelData* data = Make(4, 16, 4);
        ASSERT_NE(data, nullptr);
        Section s;
        s.U32(uint32_t(version));
        s.U32(2);
        s.Flock(version, "first", 4, {}, 2);
        // The second flock proves the first was read to its exact end, including its one-float
        // action; a wrong field size in either version would garble this name.
        s.Flock(version, "second", 4, {}, 4);
        ASSERT_TRUE(Flock_ReadSection(data, s.bytes.data(), uint32_t(s.bytes.size()), resolve_)) << version;
        ASSERT_EQ(data->flockCount, 2);
        const FlockRecord& f = data->flocks[1];
        EXPECT_STREQ(f.name, "second");
        EXPECT_FLOAT_EQ(f.flightTimes[0], version >= 2 ? 7.0f : 0.0f);
        EXPECT_FLOAT_EQ(f.spawnInterval, version >= 2 ? 0.25f : 0.0f);
        EXPECT_EQ(f.crowdLimit, 3);
        EXPECT_FLOAT_EQ(f.homingWeight, 0.1f);
        // The action box is written as 1, 4, 2, with the largest in the middle so that taking the
        // first or last would fail.
        EXPECT_FLOAT_EQ(f.actionRadius, 4.0f) << "the largest half-extent";
        EXPECT_FLOAT_EQ(data->flocks[0].actionRadius, 2.5f);
        // The writer stores bit 16 in every flock, and no resolver is set here, so a clear result
        // shows the reader dropped it.
        EXPECT_EQ(f.flags & (kFlockModelExtra | kFlockModelCharacter), 0u) << "no model found";
    }
}

TEST_F(FlocksTest, ModelsResolveAsExtrasFirstThenCharacterTypes)
{
    FlockLevelData* data = Make(2, 8, 0);
    resolve_.findExtra = [](const char* name, RyHSpecial*, float* speed) {
        *speed = 24.0f;
        // Matches only because the reader puts the default name in place of the empty model text.
        return std::strcmp(name, "Bat_Special") == 0;
    };
    Section s;
    s.U32(2);
    s.U32(1);
    s.Flock(2, "bats", 2);
    ASSERT_TRUE(Flock_ReadSection(data, s.bytes.data(), uint32_t(s.bytes.size()), resolve_));
    EXPECT_EQ(data->flocks[0].flags & (kFlockModelExtra | kFlockModelCharacter), kFlockModelExtra);
    EXPECT_FLOAT_EQ(data->flocks[0].modelAnimSpeed, 24.0f);
    resolve_.findExtra = nullptr;
    resolve_.characterType = [](const char* name) { return std::strcmp(name, "Bat_Special") == 0 ? 5 : -1; };
    // Reads into the same level data again: the extra bit of the first read must be gone, which
    // depends on the record being reset.
    ASSERT_TRUE(Flock_ReadSection(data, s.bytes.data(), uint32_t(s.bytes.size()), resolve_));
    EXPECT_EQ(data->flocks[0].flags & (kFlockModelExtra | kFlockModelCharacter), kFlockModelCharacter);
    EXPECT_EQ(data->flocks[0].characterType, 5);
}

// A level without flocks (the sample level's own record) takes only the head:
// each empty array is no object, and a section read into it stops at once.
TEST_F(FlocksTest, EmptyArraysAreNoObjectAndTakeNoBuffer)
{
    struct Case {
        uint16_t flocks, boids, volumes;
    };
    // Each array is left empty in some case and, apart from the first case, one of them has room,
    // so a null check on the wrong count would show.
    for (const Case c : {Case{0, 0, 0}, Case{0, 8, 0}, Case{2, 0, 0}, Case{0, 0, 3}}) {
        uint8_t* cursor = buffer_.data();
        FlockLevelData* data =
            Flock_CreateLevelData(&cursor, buffer_.data() + buffer_.size(), c.flocks, c.boids, c.volumes);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->flocks == nullptr, c.flocks == 0);
        EXPECT_EQ(data->boids == nullptr, c.boids == 0);
        EXPECT_EQ(data->volumes == nullptr, c.volumes == 0);
        EXPECT_EQ(data->flockCapacity, c.flocks);
        if (!c.flocks && !c.boids && !c.volumes) {
            EXPECT_LE(size_t(cursor - buffer_.data()), sizeof(FlockLevelData) + 16) << "the head only";
        }
        Section s;
        s.U32(2);
        s.U32(1);
        s.Flock(2, "a", 4);
        Flock_ReadSection(data, s.bytes.data(), uint32_t(s.bytes.size()), resolve_);
        // Without flock capacity the read loop does not start. With two flocks and no boids or
        // volumes the record is still kept, its boid count cut to 0.
        EXPECT_EQ(data->flockCount, c.flocks ? 1 : 0);
    }
    EXPECT_EQ(Flock_ConstructArray<FlockRecord>(nullptr, 4), nullptr);
    EXPECT_EQ(Flock_ConstructArray<FlockRecord>(buffer_.data(), 0), nullptr);
}

TEST_F(FlocksTest, CapacitiesStopFlocksBoidsAndVolumes)
{
    FlockLevelData* data = Make(2, 5, 2);
    Section s;
    s.U32(2);
    s.U32(3);
    // Flock a takes 4 of the 5 boids and both volume slots. Volume v3 of flock b then finds no
    // room but must still be skipped over correctly, and flock c is not reached.
    s.Flock(2, "a", 4, {{0, 0, "v1"}, {1, 1, "late"}});
    s.Flock(2, "b", 4, {{0, 0, "v3"}});
    s.Flock(2, "c", 4);
    // Running out of room is no error: the read returns true with what fitted.
    ASSERT_TRUE(Flock_ReadSection(data, s.bytes.data(), uint32_t(s.bytes.size()), resolve_));
    EXPECT_EQ(data->flockCount, 2);
    EXPECT_EQ(data->flocks[0].boidCount, 4);
    EXPECT_EQ(data->flocks[1].boidCount, 1) << "the boids left";
    EXPECT_EQ(data->flocks[1].boids, data->boids + 4);
    // Two volumes fit; the second-list one moved behind the first list.
    EXPECT_EQ(data->volumeCount, 1);
    EXPECT_EQ(data->secondVolumeCount, 1);
    EXPECT_STREQ(data->volumes[0].name, "v1");
    EXPECT_STREQ(data->volumes[1].name, "late");
    // The flock's pointer must lead into the level's array again, not the temporary one used for
    // sorting, and its count covers only the first-list volume.
    EXPECT_EQ(data->flocks[0].volumes, data->volumes);
    EXPECT_EQ(data->flocks[0].volumeCount, 1);
    // A box keeps its three half-extents through the move to the back of the array.
    EXPECT_FLOAT_EQ(data->volumes[1].halfExtents[2], 9.0f);
}

TEST_F(FlocksTest, MalformedSectionsAreRefusedWithinTheirSize)
{
    FlockLevelData* data = Make(4, 8, 4);
    // A negative text length refuses the section.
    Section neg;
    neg.U32(2);
    neg.U32(1);
    // As a signed byte this is -128, in the place of the flock name's length.
    neg.U8(0x80);
    EXPECT_FALSE(Flock_ReadSection(data, neg.bytes.data(), uint32_t(neg.bytes.size()), resolve_));
    EXPECT_EQ(data->flockCount, 0);
    // A long name is read and cut to its field.
    Section longName;
    longName.U32(2);
    longName.U32(1);
    // Lengths 100 and 60 exceed the fields of 31 and 33 but not the reader's limit of 127. The
    // volume name comes out right only if all 100 characters of the flock name were consumed.
    longName.Flock(2, std::string(100, 'n'), 1, {{0, 0, std::string(60, 'v')}});
    ASSERT_TRUE(Flock_ReadSection(data, longName.bytes.data(), uint32_t(longName.bytes.size()), resolve_));
    EXPECT_EQ(std::strlen(data->flocks[0].name), size_t(kFlockNameChars));
    EXPECT_EQ(std::strlen(data->volumes[0].name), size_t(kFlockVolumeNameChars));
    // Every cut of a good section fails cleanly, reading nothing past the size.
    for (size_t n = 0; n < longName.bytes.size(); ++n) {
        // Copied into a vector of just n bytes, so a read past the size would leave the data and a
        // memory checker could report it. The full length is excluded, as that one succeeds.
        std::vector<uint8_t> cut(longName.bytes.begin(), longName.bytes.begin() + long(n));
        EXPECT_FALSE(Flock_ReadSection(data, cut.data(), uint32_t(cut.size()), resolve_)) << n;
    }
}

TEST_F(FlocksTest, ProgressCoversOnlyTheFirstSixteenFlocks)
{
    FlockLevelData* data = Make(20, 0, 2);
    // Set by hand, as no section is read in this test; save and load go by this count, not the
    // capacity.
    data->flockCount = 20;
    for (int i = 0; i < 20; ++i)
        data->flocks[i].runtimeFlags = 0x3 | 0x8;
    uint32_t masks[4];
    Flock_SaveProgress(data, masks);
    EXPECT_EQ(masks[0], 0xFFFFu);
    EXPECT_EQ(masks[2], 0u);
    EXPECT_EQ(masks[3], 0xFFFFu);
    const uint32_t cleared[4] = {0, 0, 0, 0};
    // Loading walks only the counted first list, so without this the volume flags below would not
    // change.
    data->volumeCount = 2;
    data->volumes[0].flags = 2;
    data->volumes[1].flags = 4;
    Flock_LoadProgress(data, cleared);
    EXPECT_EQ(data->flocks[15].runtimeFlags, 0u);
    EXPECT_EQ(data->flocks[16].runtimeFlags, 0xBu) << "past the 16th keeps its state";
    EXPECT_EQ(data->volumes[0].flags, 6) << "starts triggered";
    EXPECT_EQ(data->volumes[1].flags, 0);
    Flock_ResetProgress(masks);
    EXPECT_EQ(masks[0], 0xFFFFFFFFu);
    EXPECT_EQ(masks[3], 0u);
}

TEST_F(FlocksTest, TheExtrasTextStopsAfterFiveEntriesAndAddsTheSwarmOnlyWhenAsked)
{
    // Static because the loader hook is a plain function pointer: its lambda cannot capture, but
    // it can use a static. It also outlives the test body, hence the clear.
    static std::vector<std::string> loaded;
    loaded.clear();
    // The hook is a global shared with other tests, so the original is put back at the end.
    auto saved = gFlockLoadScene;
    gFlockLoadScene = [](uint8_t**, uint8_t*, const char* path) -> RyGScene* {
        loaded.push_back(path);
        // A null scene does not stop an entry from counting, so the counts below hold without real
        // scenes.
        return nullptr;
    };
    std::string text;
    // Speeds run from 1 to 6, so the entry at index 4 must show 5.
    for (int i = 0; i < 6; ++i)
        text += "flock_extra_start\nname e" + std::to_string(i) + "\nanim_speed " + std::to_string(i + 1) +
                "\nflock_extra_end\n";
    FlockLevelData* data = Make(0, 0, 0);
    uint8_t* cursor = nullptr;
    // The swarm is wanted and not named in the text, yet the five entries fill the table, so no
    // further load happens. The null buffer is fine because the replaced loader ignores it.
    Flock_LoadExtras(data, text.c_str(), true, &cursor, nullptr);
    EXPECT_EQ(data->extraCount, 5);
    EXPECT_EQ(loaded.size(), 5u) << "a sixth entry is not read";
    EXPECT_EQ(loaded[4], "stuff\\extras\\e4.gsc");
    EXPECT_FLOAT_EQ(data->extras[4].animSpeed, 5.0f);
    data = Make(0, 0, 0);
    loaded.clear();
    // With room left, the swarm follows the bird at index 1 with its fixed speed of 24.
    Flock_LoadExtras(data, "flock_extra_start\nname bird\nflock_extra_end\n", true, &cursor, nullptr);
    ASSERT_EQ(data->extraCount, 2);
    EXPECT_EQ(loaded.back(), "stuff\\extras\\BatSwarm.gsc");
    EXPECT_FLOAT_EQ(data->extras[1].animSpeed, 24.0f);
    data = Make(0, 0, 0);
    // The text names the swarm itself, so a second one must not be added.
    Flock_LoadExtras(data, "flock_extra_start\nname BatSwarm\nflock_extra_end\n", true, &cursor, nullptr);
    EXPECT_EQ(data->extraCount, 1);
    gFlockLoadScene = saved;
}

} // namespace
