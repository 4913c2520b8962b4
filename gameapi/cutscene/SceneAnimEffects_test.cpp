// Particle effects of a scene animation against a recording particle
// system, and the eye controller's look and blink.
#include "gameapi/cutscene/SceneAnimEffects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> started, released;
int32_t emitted = 0;

class SceneEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        started.clear();
        released.clear();
        emitted = 0;
        gSceneAnimParticles.startEmitter = [](uint16_t type, float, const float*) {
            started.push_back(type);
            return 5;
        };
        gSceneAnimParticles.createEmitter = [](uint16_t, float) { return 9; };
        gSceneAnimParticles.moveEmitter = [](int32_t, const float*) {};
        gSceneAnimParticles.releaseEmitter = [](int32_t h) { released.push_back(h); };
        gSceneAnimParticles.emit = [](uint16_t, float, float, const float*, uint16_t) { ++emitted; };
        gSceneAnimParticles.typeCount = [](uint16_t) { return 10; };
    }
    void TearDown() override { gSceneAnimParticles = {}; }
};

TEST_F(SceneEffectsTest, OneShotFiresOnceWhileTheRateStaysUpAndAgainAfterItFell)
{
    SceneAnimEffectState s;
    const float m[16] = {};
    for (float rate : {0.5f, 0.5f, 2.0f})
        SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, 3, rate, 1.0f, m, 0);
    EXPECT_EQ(started, std::vector<int32_t>{3});
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, 3, 0.1f, 1.0f, m, 0);
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, 3, 0.5f, 1.0f, m, 0);
    EXPECT_EQ(started, (std::vector<int32_t>{3, 3}));
    // Frozen and typeless effects do nothing.
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, 3, 0.0f, 1.0f, m, 1);
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, 0xFFFF, 0.0f, 1.0f, m, 0);
    EXPECT_EQ(s.state, 1);
}

TEST_F(SceneEffectsTest, PersistentEmittersAreReleasedAndPlainOnesEmitAShareOfTheCount)
{
    SceneAnimEffectState s;
    const float m[16] = {};
    SceneAnim_EvalParticleEffect(&s, kSceneEffectPersistent, 1, 1.0f, 1.0f, m, 0);
    EXPECT_EQ(s.handle, 9);
    SceneAnim_EvalParticleEffect(&s, kSceneEffectPersistent, 1, 0.05f, 1.0f, m, 0);
    EXPECT_EQ(released, std::vector<int32_t>{9});
    EXPECT_EQ(s.handle, -1);
    SceneAnim_EvalParticleEffect(&s, 0, 1, -0.05f, 1.0f, m, 0); // -0.05 x 10 = 0.5
    EXPECT_EQ(emitted, 1);
}

TEST(EyeControllerTest, LookClampsAndBlinkFollowsTheStepDelta)
{
    float x = 0.3f, y = 0.5f;
    EyeController_ClampLook(&x, &y);
    EXPECT_FLOAT_EQ(x, 0.24f);
    EXPECT_NEAR(y, 0.0043f, 0.0005f);
    x = 0.0f;
    y = -1.0f;
    EyeController_ClampLook(&x, &y);
    EXPECT_NEAR(y, -0.18f, 1e-5f);

    EyeController e;
    EyeController_Evaluate(&e, 0, 0, 1, 1.0f);
    EXPECT_FLOAT_EQ(e.blink, 3.0f);
    EXPECT_EQ(e.eyelidFrame, 3);
    EyeController_Evaluate(&e, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(e.blink, 0.0f);
    int closing = 0, opening = 0;
    while (e.blink < 3.0f && closing < 20) {
        EyeController_Evaluate(&e, 0, 0, 1, 0.05f);
        ++closing;
    }
    while (e.blink > 0.0f && opening < 20) {
        EyeController_Evaluate(&e, 0, 0, 0, 0.05f);
        ++opening;
    }
    EXPECT_EQ(closing, 2);
    EXPECT_EQ(opening, 6);
    // The iris moves an eighth of the way each time.
    EyeController f;
    EyeController_Evaluate(&f, 0.16f, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(f.iris[0], 0.02f);
}

} // namespace
