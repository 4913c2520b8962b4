// Camera-facing transforms, ribbon quads and point-to-segment distances.
#include "gameapi/framework/GeometryHelpers.h"

#include "gameapi/scene/SceneNode.h"
#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Gives each test a camera at (0, 0, -10) and puts the global one back afterwards, since the
// helpers read it from ryFrameState and a moved camera would leak into other tests.
class Geometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = ryFrameState.currentCamera;
        PlaceCamera(0, 0, -10);
    }
    void TearDown() override { ryFrameState.currentCamera = saved; }
    static void PlaceCamera(float x, float y, float z)
    {
        ryFrameState.currentCamera.world[12] = x;
        ryFrameState.currentCamera.world[13] = y;
        ryFrameState.currentCamera.world[14] = z;
    }
    // Half the distance between two corners; the fourth component is left out because it carries
    // the texture coordinate.
    static float HalfWidth(const float quad[4][4], int a, int b)
    {
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k)
            d2 += (quad[a][k] - quad[b][k]) * (quad[a][k] - quad[b][k]);
        return std::sqrt(d2) * 0.5f;
    }
    RYCAMERA saved{};
};

TEST_F(Geometry, RibbonSegmentsKeepThreeQuartersEndOnAndContinueTheTexture)
{
    RibbonSettings settings{2.0f, 4.0f, 2.0f};
    float quad[4][4];
    float u = 0.0f;
    // Across the line of sight: full widths.
    PlaceCamera(1, 0, -10);
    const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {5, 0, 0};
    // The midpoint is (1, 0, 0), straight ahead of the camera, so view and direction are
    // perpendicular and the factor is 1. The half widths are 0.5 * 2 and 0.5 * 4, and length 2
    // over texture length 2 moves u to 1.
    Ribbon_SegmentQuad(&settings, a, b, &u, quad);
    EXPECT_FLOAT_EQ(HalfWidth(quad, 0, 1), 1.0f);
    EXPECT_FLOAT_EQ(HalfWidth(quad, 2, 3), 2.0f);
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_EQ(quad[0][3], 0.0f);
    EXPECT_EQ(quad[1][3], 1.0f);
    // Passing the same u continues the texture: this segment starts at 1 and adds 3 / 2.
    Ribbon_SegmentQuad(&settings, b, c, &u, quad);
    EXPECT_FLOAT_EQ(u, 2.5f);
    EXPECT_EQ(quad[0][3], 1.0f);

    // Pointing at the camera: three quarters (the side comes from a view
    // slightly off the segment's line).
    PlaceCamera(0.001f, 0, -10);
    const float near[3] = {0, 0, -1}, far[3] = {0, 0, 1};
    // The cosine is almost 1, so the factor is raised from about 0 to 0.75, giving half widths of
    // 1 * 0.75 and 2 * 0.75. A camera exactly on the line would leave no side direction to
    // measure.
    Ribbon_SegmentQuad(&settings, near, far, &u, quad);
    EXPECT_NEAR(HalfWidth(quad, 0, 1), 0.75f, 1e-4f);
    EXPECT_NEAR(HalfWidth(quad, 2, 3), 1.5f, 1e-4f);
}

TEST_F(Geometry, PointsMeasureToTheNearestPointOfTheSegment)
{
    const float s[3] = {1, 0, 0}, d[3] = {4, 0, 0};
    struct Case {
        float q[3];
        float distance;
        float closest[3];
    };
    const Case cases[] = {
        {{8, 0, 0}, 3.0f, {5, 0, 0}},  // beyond the end: S + D
        {{-1, 0, 0}, 2.0f, {1, 0, 0}}, // behind the start: S
        {{3, 2, 0}, 2.0f, {3, 0, 0}},
        {{3, 0, 0}, 0.0f, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        float closest[3];
        EXPECT_FLOAT_EQ(Segment_PointDistance(s, d, c.q, closest), c.distance) << c.q[0];
        // Exact comparison works here because the direction normalises to (1, 0, 0) and the
        // results are whole numbers.
        EXPECT_EQ(std::vector<float>(closest, closest + 3), std::vector<float>(c.closest, c.closest + 3));
    }
    // With no direction the distance is measured to s: the offset (0, 3, 4) has length 5. The null
    // closest shows that this output is optional.
    const float none[3] = {0, 0, 0}, q[3] = {1, 3, 4};
    EXPECT_FLOAT_EQ(Segment_PointDistance(s, none, q, nullptr), 5.0f);
}

TEST_F(Geometry, FacingTheCameraKeepsScaleAndPlace)
{
    float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    PlaceCamera(10, 0, 0);
    // Z becomes (1, 0, 0), X (0, 0, -1) and Y stays (0, 1, 0), each then scaled by the old axis
    // length of 2.
    Mtx_FaceCamera(m);
    EXPECT_EQ((std::vector<float>{m[8], m[9], m[10]}), (std::vector<float>{2, 0, 0}));
    EXPECT_EQ((std::vector<float>{m[4], m[5], m[6]}), (std::vector<float>{0, 2, 0}));
    EXPECT_EQ(m[15], 1.0f);
    // Straight below the camera the axes collapse.
    float below[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PlaceCamera(0, 10, 0);
    // Z is parallel to world up, so Y x Z is zero, and the Y axis rebuilt from it is zero too.
    Mtx_FaceCamera(below);
    EXPECT_EQ((std::vector<float>{below[0], below[1], below[2]}), (std::vector<float>{0, 0, 0}));
    Mtx_FaceCamera(nullptr);

    // Upright: the camera above and to the side turns only the yaw.
    float upright[16] = {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 1, 0, 1};
    PlaceCamera(5, 40, 10);
    // The offset to the camera is (0, 39, 10); dropping the height leaves (0, 0, 10), which
    // normalises to (0, 0, 1). X is then (1, 0, 0) times its old length of 3.
    RyMtxFaceCameraY(upright);
    EXPECT_EQ((std::vector<float>{upright[8], upright[9], upright[10]}), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>{upright[4], upright[5], upright[6]}), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ((std::vector<float>{upright[0], upright[1], upright[2]}), (std::vector<float>{3, 0, 0}))
        << "the first axis keeps its length";
    EXPECT_EQ((std::vector<float>{upright[12], upright[13], upright[14], upright[15]}),
              (std::vector<float>{5, 1, 0, 1}));
    RyMtxFaceCameraUpright(nullptr);

    float out[16];
    // A null node must still fill the matrix, here checked on two diagonal entries.
    Node_GetUnscaledMatrix(out, nullptr);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[5], 1.0f);
}

} // namespace
