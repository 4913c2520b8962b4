/*
 * Checks the lighting blend, the order of the tint rules, the one-shot tint and light factor, and
 * the 16-bit sine with the tinted copy. The fixture fixes the frame time so that blend results are
 * exact fractions, and puts the shared tint globals back after each test.
 */
#include "game/levels/CharacterLighting.h"
#include "game/characters/CharacterTint.h"

#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Holds the frame time at 0.1 s and undoes changes to the tint globals, which would otherwise leak
// into the next test through the rule ladder.
class CharacterLightingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = 0.1f;
    }
    void TearDown() override
    {
        Game_FrameTime = savedFrame_;
        // A tint left by a failed test would win over the other rules in the next one.
        for (float& t : gCharacterOneShotTint)
            t = 1.0f;
        gCharacterLightFactor = 1.0f;
        gCharacterFlickerTest = nullptr;
        gCharacterRandom = nullptr;
        gCharacterLightingTime = 0.0f;
    }
    // Three unit directions along different axes, with colours and ambient at 1, so a blended
    // value from zero equals the fraction travelled.
    static void Target(CharacterLighting& l)
    {
        const float dirs[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) {
                l.target.directions[i][c] = dirs[i][c];
                l.target.colours[i][c] = 1.0f;
            }
        for (float& a : l.target.ambient)
            a = 1.0f;
    }
    float savedFrame_ = 0.0f;
};

TEST_F(CharacterLightingTest, ANewInstanceTakesTheTargetDirectionsAndColoursBlendAtTheGroundRate)
{
    CharacterLighting l;
    Target(l);
    // The directions start at zero and blend to half length, for example (0, -0.5, 0); normalising
    // makes them equal the target after a single step.
    CharacterLighting_Blend(&l, false);
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(l.directions[i][c], l.target.directions[i][c], 1e-6f) << i << c;
    // Rate 5.0 over a 0.1 s frame goes half way.
    EXPECT_NEAR(l.ambient[0], 0.5f, 1e-6f);
    EXPECT_NEAR(l.colours[2][1], 0.5f, 1e-6f);

    CharacterLighting high;
    Target(high);
    // The character stands 0.8 above its ground with bit 14 set in the flags, which counts as
    // high: rate 0.5 over 0.1 s covers 0.05 of the way.
    CharacterLighting_Blend(&high, Character_IsHighAboveGround(10.8f, 10.0f, 1u << 14) != 0);
    EXPECT_NEAR(high.ambient[0], 0.05f, 1e-6f);

    CharacterLighting snapped;
    Target(snapped);
    snapped.snap = 1;
    // The slow rate is passed on purpose: with the snap flag set the values still arrive at once,
    // and the flag is cleared.
    CharacterLighting_Blend(&snapped, true);
    EXPECT_EQ(snapped.ambient[1], 1.0f);
    EXPECT_EQ(snapped.colours[1][2], 1.0f);
    EXPECT_EQ(snapped.snap, 0);
}

TEST_F(CharacterLightingTest, TheMultipliersFollowTheFirstRuleThatApplies)
{
    struct Case {
        const char* what;
        CharacterTintInputs in;
        float expected[3];
    };
    // Each input sets only what its rule needs, so the earlier rules in the ladder do not apply.
    CharacterTintInputs hit;
    hit.hitTime = 0.4f;
    CharacterTintInputs white = hit;
    white.whiteFlash = true;
    CharacterTintInputs blueHit = hit;
    // The blue switch acts after the hit tint (2, 0, 0), so only the third component changes.
    blueHit.blue = true;
    CharacterTintInputs blink;
    blink.player = true;
    // At 2.0 and above the blink is steady, with no off phase.
    blink.blinkTime = 2.5f;
    CharacterTintInputs blinkOff = blink;
    blinkOff.blinkTime = 0.5f; // fmod 0.1, below 0.2
    CharacterTintInputs blink2 = blink;
    blink2.playerIndex = 1;
    // With the global factor at 1 the non-player tint comes through unchanged.
    CharacterTintInputs factor;
    factor.lightFactor = true;
    CharacterTintInputs red;
    red.redFlash = 0.5f;
    CharacterTintInputs pulse;
    pulse.player = true;
    pulse.hitTime = -0.75f; // cos of half a turn: c = 0.333
    pulse.pulseMode = 1;
    pulse.pulseCount = 2;
    const Case cases[] = {
        {"hit", hit, {2, 0, 0}},
        {"white hit", white, {2, 2, 2}},
        {"blue", blueHit, {2, 0, 2}},
        {"blink", blink, {1.4f, 1.85f, 2.0f}},
        {"blink off phase", blinkOff, {1, 1, 1}},
        {"second player's blink", blink2, {1.7f, 2.0f, 1.4f}},
        {"light factor", factor, {1.4f, 1.85f, 2.0f}},
        {"red", red, {1.5f, 0.5f, 0.5f}},
        {"hit pulse", pulse, {1.333f, 0.667f, 0.667f}},
        {"plain", CharacterTintInputs{}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        float m[3];
        CharacterLighting_Multipliers(c.in, nullptr, m);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m[i], c.expected[i], 2e-3f) << c.what << " " << i;
    }
}

TEST_F(CharacterLightingTest, TheOneShotTintLastsOneDrawAndTheLightFactorIsCapped)
{
    // One component away from 1 is enough to make the one-shot tint active.
    gCharacterOneShotTint[0] = 0.5f;
    float m[3];
    CharacterLighting_Multipliers(CharacterTintInputs{}, nullptr, m);
    EXPECT_EQ(m[0], 0.5f);
    // The first call has reset the tint, so the same inputs now give the plain result.
    CharacterLighting_Multipliers(CharacterTintInputs{}, nullptr, m);
    EXPECT_EQ(m[0], 1.0f);

    gCharacterLightFactor = 1.5f;
    CharacterTintInputs player;
    // A player skips the non-player tint, so its base of 1 is scaled to 1.5, under the cap.
    player.player = true;
    player.lightFactor = true;
    CharacterLighting_Multipliers(player, nullptr, m);
    EXPECT_FLOAT_EQ(m[0], 1.5f);
    CharacterTintInputs other;
    other.lightFactor = true;
    CharacterLighting_Multipliers(other, nullptr, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f); // 1.4 x 1.5, limited
    EXPECT_FLOAT_EQ(m[2], 2.0f);

    // The flicker: bright below half the random range, dark above; red off without white flash.
    gCharacterFlickerTest = [](const CharacterInstance*) { return 1; };
    // 40000 is in the upper half of the range, so each component is 0.5 before red is cleared.
    gCharacterRandom = [] { return 40000; };
    CharacterLighting_Multipliers(CharacterTintInputs{}, nullptr, m);
    EXPECT_EQ(m[0], 0.0f);
    EXPECT_EQ(m[1], 0.5f);
}

TEST_F(CharacterLightingTest, TheSixteenBitSineAndTheTintedCopy)
{
    EXPECT_NEAR(Angle16_Sin(0.25f), 1.0f, 1e-5f);
    EXPECT_NEAR(Angle16_Sin(0.75f), -1.0f, 1e-5f);
    // A negative angle has to wrap to three quarters of a turn.
    EXPECT_NEAR(Angle16_Sin(-0.25f), -1.0f, 1e-5f);
    EXPECT_NEAR(Angle16_Cos(0.5f), -1.0f, 1e-5f);
    // The step visits all four quadrants at uneven places, which tests the folding as well as the
    // polynomial.
    for (float t = 0.0f; t < 1.0f; t += 0.037f)
        EXPECT_NEAR(Angle16_Sin(t), std::sin(t * 6.2831853f), 2e-4f) << t;

    CharacterLighting l;
    l.ambient[0] = l.ambient[2] = 0.5f;
    l.colours[1][2] = 0.25f;
    l.directions[0][1] = -1.0f;
    // One factor each for scaling up, leaving alone and clearing: ambient 0.5 becomes 1.0 in red
    // and 0 in blue, while the direction is untouched.
    const float m[3] = {2.0f, 1.0f, 0.0f};
    CharacterLightData out{};
    CharacterLighting_Tinted(l, m, &out);
    EXPECT_EQ(out.ambient[0], 1.0f);
    EXPECT_EQ(out.ambient[2], 0.0f);
    EXPECT_EQ(out.colours[1][2], 0.0f);
    EXPECT_EQ(out.directions[0][1], -1.0f);
}

} // namespace
