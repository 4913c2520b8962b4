// The split-screen view shapes' vertices: polygons fanned from their first
// corner, the rectangle around the reference point, the ellipse narrowed by
// the aspect and cut by the divider line; the entry's view test.
#include "gameapi/splitview/SplitViewShapes.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Vertex {
    float x, y, u, v;
};

// The context must point to a vector of Vertex. Vertices are appended, so a second call in one
// test adds to the first unless the vector is cleared.
void Record(void* context, const float* p, const float* uv)
{
    static_cast<std::vector<Vertex>*>(context)->push_back({p[0], p[1], uv[0], uv[1]});
}

// The vertex functions read the global frame, so the fixture saves it, starts each test from zeros
// and puts it back afterwards.
class SplitViewShapesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSplitViewFrame;
        gSplitViewFrame = SplitViewFrame{};
        view_ = SplitViewRecord{};
        view_.active = 1;
        view_.texture[0] = view_.texture[1] = 1.0f;
        // A divider far off the screen.
        const float a[3] = {10.0f, 10.0f, 0.0f}, b[3] = {10.0f, 11.0f, 0.0f};
        // Stretched four times about the zero reference, this divider runs from (40, 40) to (40,
        // 44), out of reach of the small shapes at the origin; a test that wants a cut sets its
        // own.
        std::copy(a, a + 3, gSplitViewFrame.dividerA);
        std::copy(b, b + 3, gSplitViewFrame.dividerB);
    }
    void TearDown() override { gSplitViewFrame = saved_; }
    SplitViewFrame saved_{};
    SplitViewRecord view_{};
    std::vector<Vertex> out_;
};

// Two points are no polygon and emit nothing, so the list is still empty when the five-point case
// is indexed from 0.
TEST_F(SplitViewShapesTest, PolygonsFanFromTheirFirstCorner)
{
    const float points[5][4] = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 2}, {0, 1}};
    view_.points = points;
    gSplitViewFrame.layout = 2;
    view_.pointCount = 2;
    EXPECT_EQ(SplitView_RectOrPolygonVertices(&view_, Record, &out_), 0);
    view_.pointCount = 5;
    ASSERT_EQ(SplitView_RectOrPolygonVertices(&view_, Record, &out_), 9);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(out_[3 * t].x, 0.0f);
        // Triangle t is made of corners 0, t + 1 and t + 2; the last one, t = 2, uses corners 3
        // and 4.
        EXPECT_EQ(out_[3 * t + 1].x, points[t + 1][0]);
        EXPECT_EQ(out_[3 * t + 2].y, points[t + 2][1]);
        EXPECT_EQ(out_[3 * t + 2].u, out_[3 * t + 2].x); // the picture follows the corner
    }
}

// The centre stays at 0, so positions equal the corner offsets, while the picture coordinates
// carry the reference: the first u is 0.3 - 0.25 = 0.05.
TEST_F(SplitViewShapesTest, TheRectangleShowsThePictureAroundTheReferencePoint)
{
    view_.shape = 1;
    view_.size[0] = 0.5f;
    view_.size[1] = 0.25f;
    gSplitViewFrame.reference[0] = 0.3f;
    gSplitViewFrame.reference[1] = 0.6f;
    // Layout 0 from the set-up selects the rectangle; the vertex function itself does not look at
    // the shape.
    ASSERT_EQ(SplitView_RectOrPolygonVertices(&view_, Record, &out_), 4);
    const float expected[4][2] = {{-0.25f, -0.125f}, {0.25f, -0.125f}, {-0.25f, 0.125f}, {0.25f, 0.125f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out_[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(out_[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(out_[i].u, 0.3f + expected[i][0]);
        EXPECT_FLOAT_EQ(out_[i].v, 0.6f + expected[i][1]);
    }
}

TEST_F(SplitViewShapesTest, TheEllipseIsNarrowedByTheAspectAndCutByTheDivider)
{
    view_.size[0] = view_.size[1] = 1.0f;
    // No step is cut by the distant divider, so each of the 64 gives exactly one triangle.
    ASSERT_EQ(SplitView_EllipseVertices(&view_, 16.0f / 9.0f, Record, &out_), 64 * 3);
    float maxX = 0, maxY = 0;
    for (const Vertex& v : out_)
        maxX = std::max(maxX, std::fabs(v.x)), maxY = std::max(maxY, std::fabs(v.y));
    // The half height 0.5 over the half width 0.28125 is 16:9 again. Rim points fall on both axes,
    // so the largest values are the true half sizes.
    EXPECT_NEAR(maxY / maxX, 1.7777778f, 1e-3f);

    // A divider at x = 0.1 (the line runs from R + 4 (A - R) along 4 (B - A)).
    out_.clear();
    const float a[3] = {0.025f, -0.25f, 0.0f}, b[3] = {0.025f, 0.25f, 0.0f};
    std::copy(a, a + 3, gSplitViewFrame.dividerA);
    std::copy(b, b + 3, gSplitViewFrame.dividerB);
    // Aspect 1 makes a circle of radius 0.5. The line x = 0.1 crosses two of its chords, one above
    // and one below, so those two give six vertices each and the total is 62 * 3 + 2 * 6 = 198.
    const int32_t n = SplitView_EllipseVertices(&view_, 1.0f, Record, &out_);
    EXPECT_GT(n, 64 * 3); // the cut segments give two triangles
    for (const Vertex& v : out_)
        EXPECT_LE(v.x, 0.1f + 1e-4f);
    float reachedLeft = 0;
    for (const Vertex& v : out_)
        reachedLeft = std::min(reachedLeft, v.x);
    EXPECT_NEAR(reachedLeft, -0.5f, 1e-3f); // the far side keeps its rim
    // The picture is shifted from the centre to the reference point.
    EXPECT_FLOAT_EQ(out_[0].u, 0.0f);
}

// Mode 3 alone takes the frame state's own ratio, and 2.5 differs from the fixed ratios so a
// mix-up shows. Mode 7 stands for an unknown mode, which falls back to 4:3.
TEST(SplitViewAspect, TheAspectModesGiveTheScreenRatio)
{
    const RyFrameState saved = ryFrameState;
    ryFrameState.screenRatio = 2.5f;
    const struct {
        int32_t mode;
        float ratio;
    } cases[] = {{0, 4.0f / 3.0f}, {1, 16.0f / 9.0f}, {2, 1.6f}, {3, 2.5f}, {7, 4.0f / 3.0f}};
    for (const auto& c : cases) {
        ryFrameState.aspectMode = c.mode;
        EXPECT_FLOAT_EQ(RyGetScreenAspect(), c.ratio) << c.mode;
    }
    ryFrameState = saved;
}

// The target hook is a plain function pointer without a context, so the count has to live in a
// global and be zeroed by the test.
int gTargets = 0;
void CountTarget() { ++gTargets; }

TEST_F(SplitViewShapesTest, TheOwnViewOnlySetsTheViewportAndTarget)
{
    SplitViewRecord views[1] = {view_};
    // With a blend set and both modes at 2, the view number is the one condition left to stop the
    // drawing.
    views[0].blend = 1.0f;
    SplitViewState state{{0, 0}, views, 1, 0, {2, 2}};
    void (*previous)() = gSplitViewSelectTarget;
    gSplitViewSelectTarget = CountTarget;
    const int32_t savedView = ryCurrentView;
    gTargets = 0;
    // Drawing would need view 1, as viewNumber is 0; in view 0 the entry stops after the target
    // has been selected.
    ryCurrentView = state.viewNumber; // not the split's render view
    SplitScreen_DrawViewOverlay(&state);
    EXPECT_EQ(gTargets, 1);
    // A first mode other than 2 returns before the hook is called, so the count stays at 1.
    state.modes[0] = 1;
    SplitScreen_DrawViewOverlay(&state);
    EXPECT_EQ(gTargets, 1);
    ryCurrentView = savedView;
    gSplitViewSelectTarget = previous;
}

} // namespace
