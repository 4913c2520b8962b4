/*
 * Checks RyParticleCameraBox with an unturned camera, first with the matrix following the view and
 * then with it frozen. Both steps run in one test because the second relies on the matrix left by
 * the first. The fixture saves and restores the two globals involved.
 */
#include "ry2api/ry3d/ryparticlebox.h"

#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ParticleBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedState = ryRenderState;
        savedCamera = ryParticleCamera;
    }
    void TearDown() override
    {
        ryRenderState = savedState;
        ryParticleCamera = savedCamera;
    }
    // A view of a camera at the position looking along +z without turning.
    static void PlaceCamera(float x, float y, float z)
    {
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        // The view is the inverse of the camera's world matrix, so the code under test has to
        // invert it back to find the position in elements 12 to 14.
        RyMtxInvertRigid(ryRenderState.view, world);
    }
    RyRenderState savedState{};
    RyParticleCamera savedCamera{};
};

TEST_F(ParticleBoxTest, TheBoxIsCentredInFrontOfTheCameraAndAFrozenMatrixStays)
{
    PlaceCamera(10, 20, 30);
    ryParticleCamera.frozen = 0;
    const float size[3] = {4, 8, 10};
    RyParticleCameraBox(size);
    EXPECT_FLOAT_EQ(ryParticleCamera.matrix[12], 10.0f);
    // z runs from -0.5 to 8 in front of the camera: centre 3.75.
    const float origin[3] = {10 - 2, 20 - 4, 30 + 3.75f - 5};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(ryParticleCamera.origin[a], origin[a], 1e-4f) << a;
        EXPECT_FLOAT_EQ(ryParticleCamera.size[a], size[a]);
        EXPECT_FLOAT_EQ(ryParticleCamera.reciprocal[a], 1.0f / size[a]);
    }

    ryParticleCamera.frozen = 1;
    PlaceCamera(-100, 0, 0);
    const float flat[3] = {2, 2, 0};
    RyParticleCameraBox(flat);
    EXPECT_FLOAT_EQ(ryParticleCamera.matrix[12], 10.0f); // the frozen matrix is kept
    // Still centred on x 10, less half the new size of 2.
    EXPECT_NEAR(ryParticleCamera.origin[0], 9.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ryParticleCamera.reciprocal[2], 0.0f);
}

} // namespace
