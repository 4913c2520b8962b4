// The drifting menu camera.
#include "gameapi/cutscene/CameraDrift.h"

#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Fills m with an unrotated matrix at the given position.
void Placed(float* m, float x, float y, float z)
{
    RyMtxSetIdentity(m);
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

TEST(CameraDrift, WithoutDriftTheComputedMatrixIsUsed)
{
    CameraDrift camera;
    for (float x : {0.0f, 5.0f, -3.0f}) {
        float m[16];
        Placed(m, x, 1.0f, 2.0f);
        // This entry makes the matrix no pure rotation, so an exact match shows it was copied and
        // not rebuilt from a quaternion.
        m[1] = 0.25f;
        Camera_SetTransformDrifting(&camera, m);
        EXPECT_EQ(std::memcmp(camera.output, m, sizeof m), 0) << x;
        EXPECT_EQ(std::memcmp(camera.lastOutput, m, sizeof m), 0) << x;
        EXPECT_EQ(std::memcmp(camera.base, m, sizeof m), 0) << "the base follows while not drifting";
        EXPECT_EQ(camera.drifting, 0);
    }
}

TEST(CameraDrift, PlacingUnderAMatrixMultipliesTheBase)
{
    CameraDrift camera;
    Placed(camera.base, 1.0f, 2.0f, 3.0f);
    float identity[16];
    RyMtxSetIdentity(identity);
    // No rate is set, so the product with the identity is handed straight through and must equal
    // the base.
    Camera_PlaceUnder(&camera, identity);
    EXPECT_EQ(std::memcmp(camera.output, camera.base, sizeof identity), 0);
    EXPECT_EQ(camera.output[12], 1.0f);

    // A quarter turn about z, moved along x, with a stray fourth column.
    float m[16] = {0, 1, 0, 5, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // The 10 along x adds to the base's 1, giving 11, and the fourth column comes out as (0, 0, 0,
    // 1) despite the 5 in m.
    Camera_PlaceUnder(&camera, m);
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 11, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera.output[i], expected[i]) << i;
}

TEST(CameraDrift, StepsNeverOutrunTheSpeed)
{
    CameraDrift camera;
    float m[16];
    Placed(m, 0.0f, 0.0f, 0.0f);
    // Puts lastOutput on the identity, so the drift has a valid place to start from.
    Camera_SetTransformDrifting(&camera, m);
    camera.extraAmplitude[0] = 1.0f;
    camera.amplitude[0] = camera.amplitude[1] = camera.amplitude[2] = 50.0f;
    // Equal rates make the outcome independent of which one the random pick takes.
    camera.rates[0] = camera.rates[1] = camera.rates[2] = camera.rates[3] = 0.5f;
    camera.minimumSpeed = 0.1f;
    camera.speedGrowth = 2.0f;
    camera.nearDistance = 0.001f;
    camera.alignThreshold = 0.999f;
    camera.targetRotation[3] = 1.0f;
    // The rate is still null, so this call snaps, and the extra amplitude set above makes it pick
    // a target.
    Camera_SetTransformDrifting(&camera, m); // arms a drift
    ASSERT_EQ(camera.drifting, 1);
    ASSERT_NE(camera.blendRate, nullptr);
    const float target[3] = {camera.target[0], camera.target[1], camera.target[2]};
    float allowed = 0.1f;
    float previousSpeed = 0.0f;
    for (int frame = 0; frame < 8; ++frame) {
        float before[3];
        std::memcpy(before, camera.lastOutput + 12, sizeof before);
        Camera_SetTransformDrifting(&camera, m);
        const float* p = camera.output + 12;
        const float moved = std::sqrt((p[0] - before[0]) * (p[0] - before[0]) + (p[1] - before[1]) * (p[1] - before[1]) +
                                      (p[2] - before[2]) * (p[2] - before[2]));
        // Repeats the speed rule with this test's growth of 2 and minimum of 0.1: at most 0.1 on
        // the first frame, 0.2 on the second, 0.4 on the third.
        allowed = std::fmax(previousSpeed * 2.0f, 0.1f);
        // The small factor allows for float rounding.
        EXPECT_LE(moved, allowed * 1.0001f) << "frame " << frame;
        previousSpeed = camera.currentSpeed;
        EXPECT_NEAR(camera.currentSpeed, moved, 1e-4f);
        EXPECT_EQ(camera.target[0], target[0]) << "the target holds during the drift";
    }
}

TEST(CameraDrift, FacingNeedsAStep)
{
    CameraDrift camera;
    float m[16];
    Placed(m, 0.0f, 0.0f, 0.0f);
    // Runs before a rate is set, so it only stores the identity as the last output.
    Camera_SetTransformDrifting(&camera, m);
    // A rate of 0.001 over a distance of 5 gives a step of about 0.005, under the 0.01 that facing
    // needs.
    camera.rates[0] = 0.001f;
    camera.blendRate = &camera.rates[0];
    camera.drifting = 1;
    camera.faceMotion = 1;
    camera.minimumSpeed = 0.005f;
    camera.speedGrowth = 1.0f;
    camera.target[0] = 5.0f;
    camera.targetRotation[3] = 1.0f; // identity: the rotation stays
    // No distance is below 0, so the arrival test cannot snap this step.
    camera.nearDistance = 0.0f;
    Camera_SetTransformDrifting(&camera, m);
    // The rotation must still be the identity, although the camera moved along x with faceMotion
    // on.
    EXPECT_FLOAT_EQ(camera.output[0], 1.0f);
    EXPECT_FLOAT_EQ(camera.output[10], 1.0f);
    EXPECT_GT(camera.output[12], 0.0f);
}

} // namespace
