/*
 * Checks the camera maths by filling a record, running an update and comparing the derived fields
 * with hand-worked numbers or with the same products computed again. The fixture starts each of
 * its tests from one simple camera and a default ryFrameState, which the tests then alter. Bitwise
 * comparison is used where both sides run identical arithmetic, and tolerances where they do not.
 * The last two tests work without the fixture.
 */
#include "ry2api/rycore/rycamera.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265f;

class RyCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame state is global, so it is reset before and after each test; otherwise a
        // quarter turn or aspect mode set by one test would change the results of the next.
        ryFrameState = RyFrameState{};
        // Zero is meaningful here: orthoWidth 0 selects perspective, and zero overrides select the
        // camera's own clip distances.
        std::memset(&camera_, 0, sizeof camera_);
        // An identity world puts the camera at the origin facing +Z, so world and camera space
        // coincide. Several tests below rely on that.
        RyMtxSetIdentity(camera_.world);
        camera_.fov = kPi / 2.0f;
        camera_.aspect = 0.75f;
        camera_.nearDist = 1.0f;
        camera_.farDist = 100.0f;
    }
    void TearDown() override { ryFrameState = RyFrameState{}; }

    // Plane entry e of a column-stored plane set.
    static void Plane(const float* set, int e, float* out)
    {
        for (int k = 0; k < 4; ++k)
            out[k] = set[k * 4 + e];
    }
    // Positive on the inner side of the plane and negative outside. The result is a distance only
    // when the plane's normal has unit length.
    static float Side(const float* plane, const float* p)
    {
        return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
    }

    RYCAMERA camera_;
};

// Mode 3 takes the reciprocal of the screen ratio, because aspect is height over width. Modes 0
// and 7 both go through the default branch.
TEST_F(RyCameraTest, DefaultAspectFollowsScreenAspectMode)
{
    struct Case {
        int32_t mode;
        float ratio;
        float aspect;
    } cases[] = {{1, 0, 0.5625f}, {2, 0, 0.625f}, {3, 1.6f, 1.0f / 1.6f}, {0, 0, 0.75f}, {7, 0, 0.75f}};
    for (const Case& c : cases) {
        ryFrameState.aspectMode = c.mode;
        ryFrameState.screenRatio = c.ratio;
        // Has to be cleared on each pass, since the previous update stored its default in the
        // record and a non-zero aspect is kept.
        camera_.aspect = 0.0f;
        RyCameraUpdate(&camera_, 0);
        EXPECT_EQ(camera_.aspect, c.aspect) << "mode " << c.mode;
    }
    // A set aspect is kept.
    camera_.aspect = 0.3f;
    ryFrameState.aspectMode = 1;
    RyCameraUpdate(&camera_, 0);
    EXPECT_EQ(camera_.aspect, 0.3f);
}

TEST_F(RyCameraTest, MatricesAreTheProductsTheyName)
{
    // A turned and shifted camera makes the view differ from the identity, so a product that left
    // the view out or multiplied in the wrong order would show.
    RyMtxSetRotationY(camera_.world, 0x1234);
    camera_.world[12] = 3;
    camera_.world[13] = -2;
    camera_.world[14] = 7;
    // A viewport matrix that is not the identity.
    const float vp[16] = {2048, 0, 0, 0, 0, -2048, 0, 0, 0, 0, 1, 0, 2048, 2048, 0, 1};
    std::memcpy(ryFrameState.viewportMatrix, vp, sizeof vp);
    RyCameraUpdate(&camera_, 0);

    float m[16];
    RyMtxInvertRigid(m, camera_.world);
    // Bitwise equality holds because the test calls the same routines on the same inputs.
    EXPECT_EQ(std::memcmp(m, camera_.view, sizeof m), 0);
    RyMtxMulFull(m, camera_.view, camera_.projection);
    EXPECT_EQ(std::memcmp(m, camera_.viewProj, sizeof m), 0);
    EXPECT_EQ(std::memcmp(vp, camera_.viewport, sizeof vp), 0);
    RyMtxMulFull(m, camera_.projection, camera_.viewport);
    EXPECT_EQ(std::memcmp(m, camera_.projViewport, sizeof m), 0);
    // The screen matrix is compared as view x (projection x viewport). Grouping the factors the
    // other way may round differently and fail this bitwise check.
    RyMtxMulFull(m, camera_.view, camera_.projViewport);
    EXPECT_EQ(std::memcmp(m, camera_.screen, sizeof m), 0);
}

TEST_F(RyCameraTest, PerspectiveAndItsFrustumExtents)
{
    float p[16];
    // A 90 degree fov makes the cotangent 1, and scales of 2 cancel the factor 0.5, leaving p[0] =
    // aspect and p[5] = 1. The depth entry is 101 / (101 - 1) = 1.01.
    RyMtxPerspective(p, kPi / 2.0f, 0.75f, 1.0f, 101.0f, 0.0f, 1.0f, 2.0f, 2.0f);
    EXPECT_NEAR(p[0], 0.75f, 1e-5f);
    EXPECT_NEAR(p[5], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p[10], 1.01f);
    EXPECT_EQ(p[11], 1.0f);
    EXPECT_FLOAT_EQ(p[14], -1.01f);
    EXPECT_EQ(p[15], 0.0f);

    float l, r, b, t, n, f;
    RyMtxGetFrustum(p, &l, &r, &b, &t, &n, &f);
    EXPECT_NEAR(n, 1.0f, 1e-5f);
    EXPECT_NEAR(f, 101.0f, 1e-3f);
    // The half-width at the near plane is 1 / 0.75 = 1.3333 and the half-height 1 / 1 = 1.
    EXPECT_NEAR(l, -1.3333f, 1e-4f);
    EXPECT_NEAR(r, 1.3333f, 1e-4f);
    EXPECT_NEAR(b, -1.0f, 1e-4f);
    EXPECT_NEAR(t, 1.0f, 1e-4f);
    // Out parameters may be null.
    float onlyFar = 0;
    RyMtxGetFrustum(p, nullptr, nullptr, nullptr, nullptr, nullptr, &onlyFar);
    EXPECT_EQ(onlyFar, f);

    // Degenerate projections give the defined zeros.
    float zero[16] = {};
    RyMtxGetFrustum(zero, &l, &r, &b, &t, &n, &f);
    // The near distance comes out as negative zero, which EXPECT_EQ treats as equal to 0, so the
    // sign needs its own check.
    EXPECT_TRUE(std::signbit(n));
    EXPECT_EQ(n, 0.0f);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(t, 0.0f);
}

TEST_F(RyCameraTest, OrthographicProjectionAndTangents)
{
    // Width 10 and aspect 0.5 make the height 5, so the scales are 2 / 10 and 2 / 5. Depth spans
    // 12 - 2 = 10, giving 0.1 and an offset of -2 / 10.
    camera_.orthoWidth = 10.0f;
    camera_.aspect = 0.5f;
    camera_.nearDist = 2.0f;
    camera_.farDist = 12.0f;
    RyCameraUpdate(&camera_, 0);
    EXPECT_FLOAT_EQ(camera_.projection[0], 0.2f);
    EXPECT_FLOAT_EQ(camera_.projection[5], 0.4f);
    EXPECT_FLOAT_EQ(camera_.projection[10], 0.1f);
    EXPECT_FLOAT_EQ(camera_.projection[14], -0.2f);
    EXPECT_EQ(camera_.projection[15], 1.0f);
    // In orthographic mode these hold the full width and height, not tangents of half angles.
    EXPECT_EQ(camera_.tangents[0], 10.0f);
    EXPECT_EQ(camera_.tangents[1], 5.0f);
}

TEST_F(RyCameraTest, DepthPlanesOfACameraLookingDownZ)
{
    RyCameraUpdate(&camera_, 0);
    float farPlane[4], nearPlane[4], absFar[4], absNear[4];
    Plane(camera_.depthPlanes, 0, farPlane);
    Plane(camera_.depthPlanes, 1, nearPlane);
    Plane(camera_.depthPlanes, 2, absFar);
    Plane(camera_.depthPlanes, 3, absNear);
    // At the origin facing +Z the far plane is 100 - z >= 0 and the near plane z - 1 >= 0. The
    // negative zeros compare equal to positive ones, so their sign is not tested.
    const float expectFar[4] = {-0.0f, -0.0f, -1, 100};
    const float expectNear[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(farPlane[k], expectFar[k]);
        EXPECT_EQ(nearPlane[k], expectNear[k]);
        EXPECT_EQ(absFar[k], std::fabs(expectFar[k]));
        EXPECT_EQ(absNear[k], std::fabs(expectNear[k]));
    }
    // Moved and turned: the planes follow the world matrix.
    RyMtxSetRotationY(camera_.world, 0x4000); // forward is now +X
    camera_.world[12] = 5;
    RyCameraUpdate(&camera_, 0);
    Plane(camera_.depthPlanes, 0, farPlane);
    // With the camera at x = 5, the far plane lies at x = 105: the first point is 55 inside it and
    // the second 1 beyond it.
    const float inside[3] = {50, 0, 0}, beyond[3] = {106, 0, 0};
    EXPECT_GT(Side(farPlane, inside), 0.0f);
    EXPECT_LT(Side(farPlane, beyond), 0.0f);
}

TEST_F(RyCameraTest, SidePlanesBoundTheViewVolume)
{
    RyCameraUpdate(&camera_, 0);
    float planes[4][4];
    for (int e = 0; e < 4; ++e) {
        // Entry order is right, left, top, bottom, which the point checks below depend on.
        Plane(camera_.sidePlanes, e, planes[e]);
        EXPECT_NEAR(planes[e][0] * planes[e][0] + planes[e][1] * planes[e][1] + planes[e][2] * planes[e][2], 1.0f,
                    1e-5f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(camera_.absSidePlanes[k * 4 + e], std::fabs(planes[e][k]));
    }
    for (uint32_t w : camera_.cleared)
        EXPECT_EQ(w, 0u);
    // fov 90 degrees, aspect 0.75: half-width 4/3 and half-height 1 at depth 1.
    const float ahead[3] = {0, 0, 10};
    // At depth 10 the half-width is 13.33 and the half-height 10, so 14 and 11 fall just outside.
    // Each point is tested against the one plane it should violate.
    const float farRight[3] = {14, 0, 10}, farLeft[3] = {-14, 0, 10};
    const float high[3] = {0, 11, 10}, low[3] = {0, -11, 10};
    for (int e = 0; e < 4; ++e)
        EXPECT_GT(Side(planes[e], ahead), 0.0f) << e;
    EXPECT_LT(Side(planes[0], farRight), 0.0f);
    EXPECT_LT(Side(planes[1], farLeft), 0.0f);
    EXPECT_LT(Side(planes[2], high), 0.0f);
    EXPECT_LT(Side(planes[3], low), 0.0f);

    // The camera-space planes agree.
    float vright[4], vleft[4], vbottom[4], vtop[4];
    Plane(camera_.viewSidePlanes, 0, vright);
    Plane(camera_.viewSidePlanes, 1, vleft);
    // Here bottom comes before top, the reverse of the order in sidePlanes.
    Plane(camera_.viewSidePlanes, 2, vbottom);
    Plane(camera_.viewSidePlanes, 3, vtop);
    // World points can be used unchanged because the view is the identity. For farRight the right
    // plane (-0.6, 0, 0.8) gives -8.4 + 8 = -0.4.
    EXPECT_LT(Side(vright, farRight), 0.0f);
    EXPECT_LT(Side(vleft, farLeft), 0.0f);
    EXPECT_LT(Side(vtop, high), 0.0f);
    EXPECT_LT(Side(vbottom, low), 0.0f);
    EXPECT_GT(Side(vright, ahead), 0.0f);
}

TEST_F(RyCameraTest, TangentsPerVirtualUnitUseTheSurfaceSize)
{
    // Unequal sides tell the two divisors apart: the expected values are about 4096 * 1.3333 /
    // 1024 = 5.33 horizontally and 4096 * 1 / 512 = 8 vertically.
    ryFrameState.surfaceWidth = 1024;
    ryFrameState.surfaceHeight = 512;
    RyCameraUpdate(&camera_, 0);
    EXPECT_NEAR(camera_.tangents[1], 1.0f, 1e-5f);
    EXPECT_NEAR(camera_.tangents[0], 1.0f / 0.75f, 1e-5f);
    EXPECT_EQ(camera_.tangents[2], 4096.0f * camera_.tangents[0] / 1024.0f);
    EXPECT_EQ(camera_.tangents[3], 4096.0f * camera_.tangents[1] / 512.0f);
}

TEST_F(RyCameraTest, SkipPlanesLeavesFrustumFieldsAlone)
{
    // The fill is a marker that the update would overwrite if it computed the planes, so unchanged
    // bytes show that the frustum step did not run.
    std::memset(camera_.sidePlanes, 0x7F, sizeof camera_.sidePlanes);
    std::memset(camera_.tangents, 0x7F, sizeof camera_.tangents);
    RYCAMERA before = camera_;
    RyCameraUpdate(&camera_, 1);
    EXPECT_EQ(std::memcmp(camera_.sidePlanes, before.sidePlanes, sizeof before.sidePlanes), 0);
    EXPECT_EQ(std::memcmp(camera_.tangents, before.tangents, sizeof before.tangents), 0);
    // The projection was all zeros beforehand, so this difference shows that the matrices are
    // still built when the planes are skipped.
    EXPECT_NE(std::memcmp(camera_.projection, before.projection, sizeof before.projection), 0);
}

TEST_F(RyCameraTest, SecondAndThirdProjectionsUseOverridesScalesAndPullIn)
{
    ryFrameState.projectionScaleX = 2.0f;
    ryFrameState.projectionScaleY = 3.0f;
    // Together with the far override of 50.5 this leaves an effective far distance of 50, the
    // value used in the expected matrices.
    ryFrameState.farPullIn = 0.5f;
    // Dividing by 1800 turns this surface into scales of 2 and 0.5, so the third projection
    // differs from the second only vertically.
    ryFrameState.surfaceWidth = 3600;
    ryFrameState.surfaceHeight = 900;
    camera_.nearOverride = 2.0f;
    camera_.farOverride = 50.5f;
    RyCameraUpdate(&camera_, 0);

    // The view is the identity, so the products are the projections.
    float p[16];
    RyMtxPerspective(p, camera_.fov, camera_.aspect, 2.0f, 50.0f, -1.0f, 1.0f, 2.0f, 2.0f);
    // The frame state's scales are applied after the projection is built, in the same order as in
    // the camera code, which keeps the exact comparison valid.
    p[0] *= 2.0f;
    p[5] *= 3.0f;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera_.viewProj2[i], p[i]) << i;
    RyMtxPerspective(p, camera_.fov, camera_.aspect, 2.0f, 50.0f, -1.0f, 1.0f, 2.0f, 0.5f);
    p[0] *= 2.0f;
    p[5] *= 3.0f;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera_.viewProj3[i], p[i]) << i;
    // Depth -1 at the near plane and 1 at the far plane (z' / w with w = z).
    EXPECT_NEAR(p[10] * 2.0f + p[14], -2.0f, 1e-4f);
    // Here w is 50, so z' = 50 means a depth of 1; at the near plane w is 2 and z' = -2 means -1.
    EXPECT_NEAR(p[10] * 50.0f + p[14], 50.0f, 1e-3f);
    // Without overrides the camera's own distances less the pull-in.
    camera_.nearOverride = 0.0f;
    camera_.farOverride = 0.0f;
    RyCameraUpdate(&camera_, 0);
    // The far distance is now 100 - 0.5 = 99.5. Comparing entries 10 and 14 is enough, as the clip
    // distances affect no others.
    RyMtxPerspective(p, camera_.fov, camera_.aspect, 1.0f, 99.5f, -1.0f, 1.0f, 2.0f, 2.0f);
    EXPECT_EQ(camera_.viewProj2[10], p[10]);
    EXPECT_EQ(camera_.viewProj2[14], p[14]);
}

TEST_F(RyCameraTest, QuarterTurnSwapsAspectAndTurnsTheView)
{
    camera_.aspect = 0.5f;
    // The unturned copy must be updated before quarterTurn is set, because both cameras read the
    // same global state.
    RYCAMERA plain = camera_;
    RyCameraUpdate(&plain, 0);
    ryFrameState.quarterTurn = 1;
    RyCameraUpdate(&camera_, 0);
    // The view's first two columns are turned by (almost exactly) a quarter.
    EXPECT_NEAR(camera_.view[0], -plain.view[1], 1e-3f);
    EXPECT_NEAR(camera_.view[1], plain.view[0], 1e-3f);
    // The turn acts on x and y alone, so the depth column must match exactly.
    EXPECT_EQ(camera_.view[2], plain.view[2]);
    // fov becomes 2 atan(tan(fov/2) / aspect) and the aspect its reciprocal.
    const float f = 2.0f * std::atan(std::tan(camera_.fov / 2.0f) / 0.5f);
    float expect[16];
    // The reciprocal of aspect 0.5 is 2. The expected angle comes from the standard library's
    // functions, not the camera's own, so the results are compared with a tolerance.
    RyMtxPerspective(expect, f, 2.0f, 1.0f, 100.0f, 0.0f, 1.0f, 2.0f, 2.0f);
    EXPECT_NEAR(camera_.projection[0], expect[0], 1e-4f);
    EXPECT_NEAR(camera_.projection[5], expect[5], 1e-4f);
    EXPECT_EQ(camera_.aspect, 0.5f); // the record keeps its aspect
}

TEST(RyCameraTan, OwnTangentAndArcTangent)
{
    // The tolerance grows with 1 + tan², the slope of the tangent, because a tiny error in the
    // angle is magnified that much near pi/2.
    for (float x = -1.5f; x <= 1.5f; x += 0.001f)
        EXPECT_NEAR(RyCameraTan(x), std::tan(x), 2e-6f * (1.0f + std::tan(x) * std::tan(x))) << x;
    // Larger arguments have up to 13 multiples of pi removed. The rounding error in pi is
    // multiplied along with them, hence the looser tolerance.
    for (float x = 2.0f; x <= 40.0f; x += 0.37f)
        EXPECT_NEAR(RyCameraTan(x), std::tan(x), 1e-4f * (1.0f + std::tan(x) * std::tan(x))) << x;
    // The sweep covers both signs, arguments above 1 that are inverted, and arguments on either
    // side of the 30 degree reduction.
    for (float x = -50.0f; x <= 50.0f; x += 0.01f)
        EXPECT_NEAR(RyCameraATan(x), std::atan(x), 3e-7f) << x;
    EXPECT_EQ(RyCameraATan(0.0f), 0.0f);
    EXPECT_NEAR(RyCameraATan(1.0f), kPi / 4.0f, 1e-7f);
}

TEST(RyCamera, NamesOtherCallersUse)
{
    RYCAMERA a{}, b{};
    RyMtxSetIdentity(a.world);
    a.fov = 1.0f;
    a.aspect = 0.75f;
    a.nearDist = 1.0f;
    a.farDist = 10.0f;
    // Copied before anything is derived, so both records start with the same bits. Value
    // initialisation also zeroes the spare fields, which no update writes and which the bytewise
    // comparison includes.
    b = a;
    RyCameraUpdateMatrices(&a);
    RyCameraUpdateFrustum(&a);
    RyCameraBuildMatrices(&b);
    RyCameraBuildFrustum(&b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

} // namespace
