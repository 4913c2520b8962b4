/*
 * Checks the sparkle clouds and the halo by their output alone. The fixture swaps the emit hook
 * for one that records each particle in a shared list, sets known effect ids and a fixed frame
 * time, and puts the old globals back afterwards. The cloud tests then read the list for counts,
 * effects and distances, while the halo test compares angles at two clock values.
 */
#include "game/gizmos/Sparkles.h"

#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Emitted {
    int32_t effect;
    float point[3];
};
std::vector<Emitted> gEmitted;

class Sparkles : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedEmit_ = gSparkleEmit;
        savedEffects_ = gSparkleEffects;
        savedFrame_ = Game_FrameTime;
        // The lambda captures nothing, as a plain function pointer requires, so it writes to the
        // namespace's list.
        gSparkleEmit = [](int32_t effect, const float point[3]) {
            gEmitted.push_back({effect, {point[0], point[1], point[2]}});
        };
        gSparkleEffects = {11, 12};
        Game_FrameTime = 1.0f / 60.0f;
        gEmitted.clear();
    }
    void TearDown() override
    {
        gSparkleEmit = savedEmit_;
        gSparkleEffects = savedEffects_;
        Game_FrameTime = savedFrame_;
    }
    void (*savedEmit_)(int32_t, const float*) = nullptr;
    SparkleEffects savedEffects_;
    float savedFrame_ = 0.0f;
};

TEST_F(Sparkles, RateBounds)
{
    const float centre[3] = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 20; ++i)
        Sparkles_Burst(centre, 0.5f, 1.0f, 0.0f, 0);
    EXPECT_TRUE(gEmitted.empty());
    // Rate 10000 asks for 100000 a second, about 1667 in this 1/60 s frame, so the cap of 10
    // decides.
    Sparkles_Burst(centre, 0.5f, 1.0f, 10000.0f, 1);
    EXPECT_EQ(gEmitted.size(), 10u);
    for (const Emitted& e : gEmitted)
        EXPECT_EQ(e.effect, 12);
}

TEST_F(Sparkles, ConstructionRadii)
{
    const float centre[3] = {5.0f, -1.0f, 2.0f};
    for (int i = 0; i < 30; ++i)
        Sparkles_Construction(nullptr, centre, 1.0f, 1000.0f);
    ASSERT_EQ(gEmitted.size(), 300u);
    for (const Emitted& e : gEmitted) {
        const float dx = e.point[0] - centre[0], dy = e.point[1] - centre[1], dz = e.point[2] - centre[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_GE(d, 0.75f - 1e-4f);
        EXPECT_LE(d, 1.2f + 1e-4f);
        EXPECT_EQ(e.effect, 11);
    }
}

TEST_F(Sparkles, HalosOfEvenAndOddSeedsTurnOppositeWays)
{
    auto step = [](uint32_t seed) {
        const int32_t a = static_cast<int32_t>(ItemGlow_HaloAngle(seed, 1.0f));
        const int32_t b = static_cast<int32_t>(ItemGlow_HaloAngle(seed, 1.1f));
        // Masking keeps the step right across the wrap: 0x0010 to 0xFFF0 gives 0xFFE0, which reads
        // as -0x20.
        int32_t d = (b - a) & 0xFFFF;
        return d > 0x8000 ? d - 0x10000 : d;
    };
    EXPECT_LT(step(3), 0);
    EXPECT_GT(step(4), 0);
    EXPECT_EQ(step(3), step(5));
    EXPECT_EQ(step(4), -step(3));
}

} // namespace
