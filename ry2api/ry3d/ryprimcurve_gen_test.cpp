/*
 * Checks the curve ribbon by reading back the vertices it writes to the dynamic vertex buffer.
 * Some tests draw whole curves and look at the reserved and drawn counts, the wireframe lines and
 * the refused inputs. Others call RyPrimCurveSegment directly inside a batch they open and close
 * themselves, passing v, the state and the vertex count along as the draw function would. The
 * fixture resets the shared curve state before each test.
 */
#include "ry2api/ry3d/ryprimcurve_gen.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include "ry2api/ry3d/RyPrimBatchTest_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

// One vertex unpacked from the buffer into a fixed layout, whatever offsets the vertex format
// uses.
struct BandVertex {
    float p[4];
    uint32_t normal, colour;
    float uv[2];
};

class CurveTest : public PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        ryPrimCurve = RyPrimCurveState{};
        ryCurveSegment = RyCurveSegmentState{};
        // Half of 2 is 1, so the draw function's division by half the screen width leaves the
        // widths unchanged.
        ryScreenWidth = 2;
    }
    static std::vector<BandVertex> Band(uint32_t from = 0)
    {
        const PrimVertexFormat& f = g_PrimVertexFormats[38];
        std::vector<BandVertex> out;
        // Stops before a vertex that would run past the used bytes, so a partly filled tail is not
        // read.
        for (uint32_t at = from; at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            const uint8_t* b = ryDynamicVertexBuffer.base + at;
            BandVertex v{};
            std::memcpy(v.p, b + f.position, sizeof v.p);
            std::memcpy(&v.normal, b + f.normal, 4);
            std::memcpy(&v.colour, b + f.colour, 4);
            std::memcpy(v.uv, b + f.texcoord, sizeof v.uv);
            out.push_back(v);
        }
        return out;
    }
    static size_t Drawn(const std::vector<BandVertex>& band)
    {
        // Padding is written with colour 0 and the tests draw in white, so a non-zero colour marks
        // a vertex of the ribbon.
        size_t n = 0;
        for (const BandVertex& v : band) n += v.colour != 0;
        return n;
    }
    // A 2-D batch on context 0 in clip-space mode for direct segment calls.
    void OpenBatch(uint32_t n)
    {
        RyPrimCoordModePush(1, 0);
        RyPrimBegin2D(0, 38, &material_, n, 0);
    }
    void CloseBatch()
    {
        RyPrimEnd2D(0);
        RyPrimCoordModePop(0);
    }

    FrameMemory memory_;
    MaterialPool pool_;
};

TEST_F(CurveTest, TheVertexBudgetIsReservedAndPadded)
{
    struct Case {
        int32_t count, pieces;
        float width;
        size_t reserved, drawn;
    };
    // The reserve is (count * 6 - 6) * pieces + 6: 3 points give 12 * 3 + 6 = 42 and 2 points give
    // 6 * 3 + 6 = 24.
    const Case cases[] = {
        {3, 3, 1.0f, 42, 24}, // first piece, three arc pieces, last piece: four emit
        {2, 3, 1.0f, 24, 6},  // first and last piece only
        {3, 3, 0.0f, 42, 24}, // no width: the whole budget still reserved and padded
    };
    // The fourth float is 0 on purpose of no effect: the transform ignores it, and the identity
    // matrix gives w = 1 and a depth of 1.
    const float points[3][4] = {{0, 0, 1, 0}, {0.5f, 0, 1, 0}, {0.5f, 0.5f, 1, 0}};
    for (const Case& c : cases) {
        // Runs the set-up again so each case starts from fresh curve state and its vertices are
        // counted alone.
        SetUp();
        // Both distances are 0, which the function replaces with 1e6, so no case is cut short.
        const int32_t result = RyPrimCurveDrawWithMatrix(RyMtxIdentity, 0, &points[0][0], c.count, c.pieces, c.width,
                                                         c.width, 1.0f, &material_, 0xFFFFFFFFu, 0, 0, 1.0f);
        const std::vector<BandVertex> band = Band();
        EXPECT_EQ(band.size(), c.reserved) << c.count << " points";
        EXPECT_EQ(Drawn(band), c.drawn) << c.count << " points";
        EXPECT_EQ(result, 1);
        // The last vertex must be padding, as every case reserves more than it draws.
        EXPECT_EQ(band.back().normal, 0u);
        EXPECT_EQ(band.back().uv[0], 0.0f);
        EXPECT_EQ(ryPrimCoordModes[0].count, 0) << "the mode is popped again";
    }
}

TEST_F(CurveTest, WireframeAndTooFewPoints)
{
    const float points[3][4] = {{0, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
    EXPECT_EQ(RyPrimCurveDrawWithMatrix(RyMtxIdentity, 0, &points[0][0], 1, 3, 1, 1, 1, &material_, ~0u, 0, 0, 1), 0);
    EXPECT_EQ(RyPrimCurveDrawWithMatrix(RyMtxIdentity, 0, nullptr, 3, 3, 1, 1, 1, &material_, ~0u, 0, 0, 1), 0);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u) << "fewer than two points draw nothing";
    ryPrimCurve.wireframe = 1;
    EXPECT_EQ(RyPrimCurveDrawWithMatrix(RyMtxIdentity, 0, &points[0][0], 3, 3, 1, 1, 1, &material_, ~0u, 0, 0, 1), 0);
    const uint32_t stride = g_PrimVertexFormats[1].stride;
    // Two lines need four vertices; the upper bound leaves room for less than one further line.
    ASSERT_GE(ryDynamicVertexBuffer.used, 4u * stride) << "count - 1 lines";
    EXPECT_LT(ryDynamicVertexBuffer.used, 6u * stride);
    // The middle point appears twice, as the end of the first line and the start of the second.
    const float expected[4][3] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::memcmp(ryDynamicVertexBuffer.base + i * stride + g_PrimVertexFormats[1].position, expected[i],
                              sizeof expected[i]),
                  0)
            << i;
}

TEST_F(CurveTest, SegmentsCutAtTheVisibleLengthAndSkipPointsBehind)
{
    OpenBatch(24);
    float v = 0.0f;
    int32_t n = 0;
    const float a[4] = {0, 0, 1, 1}, b[4] = {1, 0, 1, 1}, c[4] = {2, 0, 1, 1}, behind[4] = {3, 0, -1, 1};
    // Width 0: the edges are the centre points themselves.
    EXPECT_EQ(RyPrimCurveSegment(0, 0, a, b, 0, 0, 4, &v, 0, 2, nullptr, ~0u, 0, 1e6f, 1e6f, 1, &n), 1);
    EXPECT_EQ(n, 0) << "the first call records the edge only";
    EXPECT_FLOAT_EQ(v, 0.5f);

    // Copy of the stored edge, compared byte for byte below to show that a refused piece leaves it
    // alone.
    const RyCurveSegmentState saved = ryCurveSegment;
    // The end point has depth -1, so the piece is skipped, but v still grows by 2 / 4 = 0.5.
    EXPECT_EQ(RyPrimCurveSegment(1, 0, b, behind, 0, 0, 4, &v, 0, 2, nullptr, ~0u, 2, 1e6f, 1e6f, 1, &n), 0);
    EXPECT_FLOAT_EQ(v, 1.0f) << "behind the camera: only v moves on";
    EXPECT_EQ(std::memcmp(&saved, &ryCurveSegment, sizeof saved), 0);
    // Undoes that step so the later checks start from the v of the recorded edge.
    v = 0.5f;

    // The fraction is (1 - (5 - 2)) / 2 = -1, so nothing is drawn and v does not move.
    EXPECT_EQ(RyPrimCurveSegment(1, 0, b, c, 0, 0, 4, &v, 0, 2, nullptr, ~0u, 5, 1.0f, 1e6f, 1, &n), 0)
        << "beyond the visible length";
    EXPECT_EQ(std::memcmp(&saved, &ryCurveSegment, sizeof saved), 0);

    // distance 1 = 1, running 2, previous length 2: f = 0.5.
    EXPECT_EQ(RyPrimCurveSegment(1, 0, b, c, 0, 0, 4, &v, 0, 2, nullptr, ~0u, 2, 1.0f, 1e6f, 1, &n), 1);
    EXPECT_EQ(n, 6);
    const std::vector<BandVertex> band = Band();
    CloseBatch();
    ASSERT_GE(band.size(), 6u);
    EXPECT_FLOAT_EQ(band[0].p[0], 0.0f) << "the previous edge";
    EXPECT_FLOAT_EQ(band[1].p[0], 0.5f) << "halfway to its own edge";
    EXPECT_FLOAT_EQ(band[1].uv[1], 0.25f) << "v moves halfway too";
    // The doubled alpha of 255 is held at 255 and lands in the top byte of the normal.
    EXPECT_EQ(band[1].normal >> 24, 255u);
}

TEST_F(CurveTest, TheTextureCoordinateWrapsByFour)
{
    OpenBatch(30);
    float v = 0.0f;
    int32_t n = 0;
    float p[6][4];
    for (int i = 0; i < 6; ++i) p[i][0] = float(i), p[i][1] = 0, p[i][2] = 1, p[i][3] = 1;
    int32_t state = 0;
    // Each piece adds 1.5 to v. The third takes it from 3 to 4.5, which wraps to 0.5 while the
    // stored edge moves from 3 to -1.
    for (int i = 0; i + 1 < 6; ++i)
        state = RyPrimCurveSegment(state, 0, p[i], p[i + 1], 0.1f, 0.1f, 1, &v, 0, 1.5f, nullptr, ~0u, 1.5f * i, 1e6f,
                                   1e6f, 1, &n);
    const std::vector<BandVertex> band = Band();
    CloseBatch();
    EXPECT_LE(v, 4.0f);
    EXPECT_GT(v, 0.0f);
    // Five pieces give four quads, because the first only records its edge.
    ASSERT_EQ(Drawn(band), 24u);
    for (size_t s = 0; s < 24; s += 6)
        EXPECT_FLOAT_EQ(band[s + 1].uv[1] - band[s].uv[1], 1.5f) << "each pair of edges keeps its difference, segment "
                                                                  << s / 6;
}

} // namespace
