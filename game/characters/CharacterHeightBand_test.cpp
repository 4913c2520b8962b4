/*
 * Checks the height bands at, below and above their limits, and the top band given when the
 * record, character or point is missing.
 */
#include "game/characters/CharacterHeightBand.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CharacterHeightBand, APointFallsInTheThirdOfTheLoadedRecordsHeightsItReaches)
{
    auto c = std::make_unique<CharacterInstance>();
    const float point[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_EQ(Character_HeightBand(c.get(), point), 1.0f) << "no loaded record";
    CharRecord record;
    record.heights[0] = 0.25f, record.heights[1] = 1.0f, record.heights[2] = 1.75f; // means 0.625 and 1.375
    c->record = &record;
    // Each limit is tried on the midpoint and just past it. The midpoints 0.625 and 1.375 are
    // exact in binary floats, so rounding cannot tip the cases that lie on them.
    const struct {
        float y, band;
    } cases[] = {{-5.0f, 0.33333334f}, {0.625f, 0.33333334f}, {0.63f, 0.6666667f},
                 {1.375f, 0.6666667f}, {1.38f, 1.0f},         {40.0f, 1.0f}};
    for (const auto& k : cases) {
        const float at[3] = {3.0f, k.y, -2.0f};
        EXPECT_EQ(Character_HeightBand(c.get(), at), k.band) << k.y;
    }
    EXPECT_EQ(Character_HeightBand(nullptr, point), 1.0f);
    EXPECT_EQ(Character_HeightBand(c.get(), nullptr), 1.0f);
}

} // namespace
