// The irradiance modifier, the platform suffix substitution and the closest
// point on a segment.

#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IrradianceModifier, TheNewestIsCurrentAndDestroyingAnyLeavesNone)
{
    ryIrradianceDefaults.first[0] = 0.25f;
    {
        RyIrradianceModifier first;
        EXPECT_EQ(ryCurrentIrradianceModifier, &first);
        EXPECT_EQ(first.keep, 0);
        EXPECT_EQ(first.values.first[0], 0.25f);
        {
            RyIrradianceModifier second;
            EXPECT_EQ(ryCurrentIrradianceModifier, &second);
        }
        // The previous modifier is not restored.
        EXPECT_EQ(ryCurrentIrradianceModifier, nullptr);
        RyIrradianceModifier kept;
        kept.keep = 1;
        ryCurrentIrradianceModifier = &first;
    }
    EXPECT_EQ(ryCurrentIrradianceModifier, nullptr);
    ryIrradianceDefaults = RyIrradianceValues{};
}

TEST(PlatformSuffix, NamesTakeThisPlatformsSuffixOfTheirGroup)
{
    struct Case {
        const char* source;
        const char* result;
        int32_t returned;
    } cases[] = {
        {"levels/town_ruv.ghg", "levels/town_ruv.ghg", 1}, // already this platform's
        {"levels/town_wii.ghg", "levels/town_ruv.ghg", 1},
        {"LEVELS/TOWN_WII.GHG", "LEVELS/TOWN_ruv.ghg", 1}, // compared without case
        {"sounds/fx.xma", "sounds/fx.wav", 1},
        {"data_ps2.pak", "data_pc.pak", 1},
        {"notes.txt", "notes.txt", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        char out[64] = "garbage";
        EXPECT_EQ(RyFileSetPlatformExt(out, sizeof out, c.source), c.returned) << c.source;
        EXPECT_EQ(std::string(out), c.result) << c.source;
    }
    char small[8];
    EXPECT_EQ(RyFileSetPlatformExt(small, sizeof small, "long_wii.ghg"), 0);
    EXPECT_EQ(std::string(small), "long_wi");
    char out[16];
    EXPECT_EQ(RyFileSetPlatformExt(out, sizeof out, nullptr), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(SegmentClosestPoint, EndsInteriorAndDegenerateSegments)
{
    struct Case {
        float a[3], b[3], p[3];
        float point[3];
        float distance;
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 0, 0}, 9},
        {{0, 0, 0}, {10, 0, 0}, {-2, 1, 0}, {0, 0, 0}, 5},
        {{0, 0, 0}, {10, 0, 0}, {12, 0, 2}, {10, 0, 0}, 8},
        {{1, 2, 3}, {1, 2, 3}, {4, 6, 3}, {1, 2, 3}, 25}, // a = b: the squared distance to a
    };
    for (const Case& c : cases) {
        float point[3] = {-1, -1, -1};
        EXPECT_FLOAT_EQ(RySegmentClosestPoint(c.a, c.b, c.p, point), c.distance);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(point[i], c.point[i]);
        EXPECT_FLOAT_EQ(RySegmentClosestPoint(c.a, c.b, c.p, nullptr), c.distance);
    }
}

} // namespace
