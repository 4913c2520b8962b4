#include "ry2api/ry3d/ryringeffectanim.h"

#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RingEffectAnimation, ChannelsEaseIntoTheirRanges)
{
    RyRingEffectParams params;
    params.SetDefaults();
    RyRingEffectState state{};
    RyRandSeed(1234);
    // The phase wraps past 1.
    state.phase = 0.99f;
    RyRingEffectAnimate(&state, &params, 0.1f);
    EXPECT_NEAR(state.phase, 0.99f + 3.0f * 0.1f * 0.06f - 1.0f, 1e-6f);
    // The first step draws a target and starts easing from the old value.
    const RyRingEffectChannel& colour = state.channels[0];
    EXPECT_GE(colour.to, 0.6f);
    EXPECT_LT(colour.to, 0.8f);
    EXPECT_GE(colour.speed, 1.0f / 0.5f);
    EXPECT_LE(colour.speed, 1.0f / 0.3f);
    EXPECT_NEAR(colour.t, 1.0f - 0.3f * colour.speed, 1e-5f);
    const float w = (1.0f - std::cos(3.14159265f * colour.t)) / 2.0f;
    EXPECT_NEAR(colour.value, (1.0f - w) * colour.to, 1e-5f);

    // Over many frames every channel stays inside its range.
    for (int frame = 0; frame < 2000; ++frame) {
        RyRingEffectAnimate(&state, &params, 1.0f / 60.0f);
        const RyRingEffectChannel* c = state.channels;
        for (int i = 0; i < 2; ++i) {
            EXPECT_GE(c[i].value, 0.0f);
            EXPECT_LE(c[i].value, 0.8f);
        }
        EXPECT_LE(c[2].value, 2.2f);
        EXPECT_LE(std::fabs(c[4].value), 0.1f + 1e-6f);
        EXPECT_LE(std::fabs(c[7].value), 0.002f + 1e-7f);
        EXPECT_NEAR(c[3].targetMin, c[2].value - 0.3f, 1e-6f);
        EXPECT_GE(state.phase, 0.0f);
        EXPECT_LE(state.phase, 1.0f);
    }
    // A zero duration ends the ease in one step.
    params.speedMinTime = params.speedMaxTime = 0.0f;
    state.channels[6].t = 0.0f;
    RyRingEffectAnimate(&state, &params, 1.0f / 60.0f);
    EXPECT_EQ(state.channels[6].t, 0.0f);
    EXPECT_EQ(state.channels[6].value, state.channels[6].to);
}

} // namespace
