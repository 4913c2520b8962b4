/*
 * Checks the sampling and blending calls on small animations built in memory, where each channel
 * holds one known constant, so every expected value can be worked out by hand. The fixture gives
 * the scratch area a buffer and resets both pools around each test, because the exhaustion test
 * leaves them failing on purpose.
 */
#include "ry2api/ry3d/rychanset.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A key-track record of constant channels: items x channels values.
struct Constants {
    // Value number i is base + i, laid out item by item: 2 items of 3 channels from base 1 hold 1,
    // 2, 3 and then 4, 5, 6. The header fields are filled in last, once the offsets of the values
    // and of the kind bytes are known.
    Constants(int items, int channels, float base, float end = 10.0f)
    {
        bytes.assign(RY_KEYTRACK_HEADER, 0);
        const uint32_t words = static_cast<uint32_t>(bytes.size());
        for (int i = 0; i < items * channels; ++i) {
            const float v = base + static_cast<float>(i);
            uint8_t b[4];
            std::memcpy(b, &v, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
        const uint32_t kinds = static_cast<uint32_t>(bytes.size());
        bytes.resize(bytes.size() + static_cast<size_t>(items * channels) + 4, 0);
        const int16_t n = static_cast<int16_t>(items), c = static_cast<int16_t>(channels), blocks = 1;
        std::memcpy(&bytes[0], &end, 4);
        std::memcpy(&bytes[4], &n, 2);
        std::memcpy(&bytes[6], &c, 2);
        std::memcpy(&bytes[8], &blocks, 2);
        std::memcpy(&bytes[12], &words, 4);
        std::memcpy(&bytes[16], &kinds, 4);
        // The block keeps the address of the vector's data, so it can be set only after the last
        // resize, and the vector must not grow afterwards.
        block = {bytes.data(), static_cast<uint32_t>(bytes.size())};
        EXPECT_TRUE(RyKeyTrackFromBlock(block, 0, &anim));
    }
    std::vector<uint8_t> bytes;
    RyLoadedBlock block;
    RyKeyTrackAnim anim;
};

class ChanSets : public testing::Test {
protected:
    void SetUp() override
    {
        RyScratchSetBuffer(scratch_.data());
        RyScratchReset();
        RyAnimPtrPoolReset();
    }
    void TearDown() override
    {
        RyScratchReset();
        RyAnimPtrPoolReset();
    }
    std::vector<uint8_t> scratch_ = std::vector<uint8_t>(RY_SCRATCH_BYTES + 64);
};

TEST_F(ChanSets, SamplesHolesEmptyRecordsAndBlends)
{
    Constants a(2, 3, 1.0f);
    // Covers an item, a hole, an item past the end and item 0. Item 1 holds 4, 5, 6, so its
    // channel 2 reads 6.
    const int16_t list[] = {1, -1, 5, 0};
    uint32_t** r = RyChanAnimSample(4, list, &a.anim, 2.0f, nullptr, 0.0f);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r[0], nullptr);
    EXPECT_EQ(r[0][0], 0u);
    EXPECT_EQ(r[0][1], 3u);
    EXPECT_EQ(RyChanValuesData(r[0])[2], 6.0f);
    EXPECT_EQ(r[1], nullptr);
    ASSERT_NE(r[2], nullptr);
    EXPECT_EQ(r[2][1], 0u);
    EXPECT_EQ(RyChanValuesData(r[3])[0], 1.0f);

    // Blending into the records; weight 0 samples afresh.
    Constants b(2, 3, 11.0f);
    EXPECT_EQ(RyChanAnimSample(4, list, &b.anim, 2.0f, r, 0.5f), r);
    // Half of the old 6 plus half of b's 16 gives 11.
    EXPECT_EQ(RyChanValuesData(r[0])[2], 11.0f);
    uint32_t** fresh = RyChanAnimSample(4, list, &b.anim, 2.0f, r, 0.0f);
    EXPECT_NE(fresh, r);
    EXPECT_EQ(RyChanValuesData(fresh[0])[2], 16.0f);
    EXPECT_EQ(RyChanAnimSample(4, list, nullptr, 2.0f, nullptr, 0.0f), nullptr);
    EXPECT_EQ(RyChanAnimSample(0, list, &a.anim, 2.0f, nullptr, 0.0f), nullptr);
    // Without a list the count of 9 is ignored: just one address slot is taken, so only one[0] may
    // be read.
    uint32_t** one = RyChanAnimSample(9, nullptr, &a.anim, 2.0f, nullptr, 0.0f);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one[0][1], 3u);
}

TEST_F(ChanSets, TwoAnimationsBlendToTheLargerChannelCount)
{
    Constants a(1, 2, 1.0f), b(1, 4, 10.0f);
    uint32_t** r = RyChanAnimSampleBlend(1, nullptr, &a.anim, 1.0f, &b.anim, 1.0f, 0.25f);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r[0][1], 4u);
    const float* v = RyChanValuesData(r[0]);
    // Channel 0 mixes 10 x 0.25 + 1 x 0.75 = 3.25. Channel 3 is missing from a, so only 13 x 0.25
    // remains.
    EXPECT_FLOAT_EQ(v[0], 10.0f * 0.25f + 1.0f * 0.75f);
    EXPECT_FLOAT_EQ(v[3], 13.0f * 0.25f);
    EXPECT_EQ(RyChanAnimSampleBlend(1, nullptr, nullptr, 1.0f, nullptr, 1.0f, 0.5f), nullptr);
    uint32_t** onlyB = RyChanAnimSampleBlend(1, nullptr, nullptr, 1.0f, &b.anim, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(RyChanValuesData(onlyB[0])[1], 11.0f);
}

TEST_F(ChanSets, ExhaustedPoolsFailForTheRestOfTheFrame)
{
    Constants a(1, 1, 1.0f);
    // Every call takes one address slot. Running out of values would not end the loop, since that
    // nulls the entry and not the returned array, so the count is exactly the number of slots.
    int got = 0;
    while (RyChanAnimSample(1, nullptr, &a.anim, 1.0f, nullptr, 0.0f)) ++got;
    EXPECT_EQ(got, RY_ANIM_PTR_POOL_SLOTS);
    EXPECT_EQ(RyChanAnimSample(1, nullptr, &a.anim, 1.0f, nullptr, 0.0f), nullptr);
    RyAnimPtrPoolReset();
    // Now the value pool runs out first: entries become null, later ones too.
    const int16_t list[] = {0};
    uint32_t** r = nullptr;
    // 3000 calls stay below the 4096 slots, so the array itself is still returned while its entry
    // is null.
    for (int i = 0; i < 3000; ++i) r = RyChanAnimSample(1, list, &a.anim, 1.0f, nullptr, 0.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], nullptr);
    EXPECT_LT(RyScratchRemaining, 0);
    // Only the value pool needs the reset; 1096 address slots are still left.
    RyScratchReset();
    r = RyChanAnimSample(1, list, &a.anim, 1.0f, nullptr, 0.0f);
    EXPECT_NE(r[0], nullptr);
}

TEST_F(ChanSets, TimesClampToTheEndAndToFrameOne)
{
    RyAnimKeyPos p;
    Constants a(1, 1, 1.0f, 40.0f);
    RyAnimGetKeyPos(&a.anim, 100.0f, &p);
    EXPECT_NEAR(p.time, 39.99f, 1e-4f);
    // With an end of 1 the clamp just below the end would fall short of frame one, so the time is
    // held at 1.
    Constants one(1, 1, 1.0f, 1.0f);
    RyAnimGetKeyPos(&one.anim, 5.0f, &p);
    EXPECT_EQ(p.time, 1.0f);
    EXPECT_EQ(p.mask, 1u);
}

} // namespace
