// The sample table's read accessors.
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

TEST(SfxSampleAccessors, LoopFlagAndNameOrTheirRefusals)
{
    auto sound = ry::test::SampleTableOf({"door", "hum"});
    // Only "hum" is given the loop flag; "door" keeps the answer 0.
    sound->samples[1].flags |= kSfxLoop;
    EXPECT_EQ(Sfx_IsSampleLooped(sound.get(), 0), 0);
    EXPECT_EQ(Sfx_IsSampleLooped(sound.get(), 1), 1);
    // The answer -1 keeps a refused index apart from 0, which means a record that does not loop.
    EXPECT_EQ(Sfx_IsSampleLooped(sound.get(), -1), -1);
    EXPECT_EQ(Sfx_GetSampleFlag(sound.get(), 1), 1);
    EXPECT_EQ(Sfx_GetSampleFlag(sound.get(), -1), -1);
    EXPECT_STREQ(Sfx_GetSampleName(sound.get(), 1), "hum");
    EXPECT_EQ(Sfx_GetSampleName(sound.get(), -1), nullptr);
    // Before the sample list is read every index is refused.
    SoundInterface empty{};
    // Index 0 would be valid in a table with records. It is refused here because there is no
    // sample array at all.
    for (int32_t i : {-1, 0, 5}) {
        EXPECT_EQ(Sfx_IsSampleLooped(&empty, i), -1) << i;
        EXPECT_EQ(Sfx_GetSampleName(&empty, i), nullptr) << i;
    }
}

} // namespace
