/*
 * Draws through the utility routines into the shared dynamic vertex buffer, then decodes the
 * written bytes through g_PrimVertexFormats and compares positions, colours, packed normals and
 * texture coordinates. A decode has to name the format that the routine drew with: 37 for polygon
 * strips and billboards, 5 for lines, 61 for quads. Decoding starts at offset 0, so a test that
 * draws again after a draw that wrote vertices first sets ryDynamicVertexBuffer.used back to 0;
 * otherwise the earlier vertices would come out in front of the new ones.
 */
#include "ry2api/ry3d/ryprim_gen.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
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

// One decoded vertex; attributes that its format lacks keep these zero defaults.
struct V {
    float p[3];
    uint32_t colour = 0;
    uint32_t normal = 0;
    uint32_t tangent = 0;
    float uv[2] = {0, 0};
};

class UtilityDrawTest : public PrimBatchTest {
protected:
    // The vertices written since the given offset, all of one format.
    static std::vector<V> Vertices(uint32_t from, uint32_t format)
    {
        const PrimVertexFormat& f = g_PrimVertexFormats[format];
        std::vector<V> out;
        // Stops at the last whole vertex below used: three vertices of format 37 fill 84 bytes and
        // are read at 0, 28 and 56.
        for (uint32_t at = from; at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            const uint8_t* b = ryDynamicVertexBuffer.base + at;
            V v;
            std::memcpy(v.p, b + f.position, sizeof v.p);
            // An offset of 0 means that the format lacks the attribute; copying from there would
            // read position bytes instead.
            if (f.colour) std::memcpy(&v.colour, b + f.colour, 4);
            if (f.normal) std::memcpy(&v.normal, b + f.normal, 4);
            if (f.tangent) std::memcpy(&v.tangent, b + f.tangent, 4);
            if (f.texcoord) std::memcpy(v.uv, b + f.texcoord, sizeof v.uv);
            out.push_back(v);
        }
        return out;
    }
    static void ExpectAt(const V& v, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(v.p[0], x, 1e-5f) << what;
        EXPECT_NEAR(v.p[1], y, 1e-5f) << what;
        EXPECT_NEAR(v.p[2], z, 1e-5f) << what;
    }

    FrameMemory memory_;
    MaterialPool pool_;
};

TEST_F(UtilityDrawTest, PolyStripsNeedThreeVerticesAndCarryTheirColours)
{
    RyPolyVertex v[3] = {};
    for (int i = 0; i < 3; ++i) {
        v[i].position[0] = float(i);
        v[i].colour = 0x40112233u; // alpha 0x40
        v[i].uv[0] = 0.5f * float(i);
    }
    // The result is 1 even when nothing is drawn, so the untouched buffer is the real check.
    EXPECT_EQ(RyPrimDrawPoly(v, 2, nullptr, &material_), 1);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u) << "fewer than three vertices draw nothing";
    EXPECT_EQ(RyPrimDrawPoly(v, 3, nullptr, &material_), 1);
    const std::vector<V> out = Vertices(0, 37);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].p[0], 2.0f);
    EXPECT_EQ(out[1].uv[0], 0.5f);
    // Red 0x33 moves up and blue 0x11 moves down, while green and the alpha 0x40 keep their
    // places.
    EXPECT_EQ(out[0].colour, 0x40332211u) << "stored form";
    EXPECT_EQ(out[0].normal >> 24, 0x80u) << "twice the alpha";
}

TEST_F(UtilityDrawTest, AxesAreThreeLinesAndThreeArrowheads)
{
    RyDrawAxes(nullptr, 10.0f, &material_);
    const std::vector<V> out = Vertices(0, 5);
    // Three lines of two vertices come first (0 to 5), then three heads of three: x from 6, y from
    // 9, z from 12.
    ASSERT_EQ(out.size(), 15u);
    ExpectAt(out[1], 10, 0, 0, "x line end");
    EXPECT_EQ(out[1].colour, 0xFFFF0000u);
    EXPECT_EQ(out[3].colour, 0xFF00FF00u);
    EXPECT_EQ(out[5].colour, 0xFF0000FFu);
    EXPECT_EQ(out[0].normal >> 24, 255u);
    // At length 10 the head starts at 8 and reaches 1 to either side, with its tip on the line's
    // end.
    ExpectAt(out[6], 8, -1, 0, "x head 0");
    ExpectAt(out[7], 10, 0, 0, "x head 1");
    ExpectAt(out[8], 8, 1, 0, "x head 2");
    ExpectAt(out[11], 0, 8, -1, "y head 2");
    ExpectAt(out[12], 0, 1, 8, "z head 0");

    // A material that halves colours gets the halved debug colours.
    RYMTL plain{};
    ryDynamicVertexBuffer.used = 0;
    RyDrawAxes(nullptr, 10.0f, &plain);
    EXPECT_EQ(Vertices(0, 5)[0].colour, 0xFF7F0000u);
}

TEST_F(UtilityDrawTest, BoxesLinesAndStrips)
{
    const float m[3] = {0, 0, 0}, M[3] = {1, 2, 3};
    RyDrawBox(m, M, nullptr, 0xFF0000FFu);
    std::vector<V> out = Vertices(0, 5);
    // A strip of 10 vertices covers 9 of the box's 12 edges; the other 3 are separate pairs, so 10
    // + 3 * 2 = 16.
    ASSERT_EQ(out.size(), 16u);
    ExpectAt(out[7], 1, 2, 3, "strip reaches M");
    ExpectAt(out[9], 0, 0, 3, "strip ends at the far face");
    ExpectAt(out[14], 1, 0, 0, "last edge");
    ExpectAt(out[15], 1, 0, 3, "last edge");
    EXPECT_EQ(out[0].colour, 0xFFFF0000u) << "caller red becomes stored red";

    ryDynamicVertexBuffer.used = 0;
    const float pts[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    RyDrawLineStrip3D(pts, 3, 0xFFFFFFFFu, 1);
    out = Vertices(0, 5);
    ASSERT_EQ(out.size(), 4u);
    ExpectAt(out[3], 0, 0, 0, "closed: the first point again");

    ryDynamicVertexBuffer.used = 0;
    RyDrawLine3D(1, 2, 3, 4, 5, 6, 0xFFFFFFFFu);
    out = Vertices(0, 5);
    ASSERT_EQ(out.size(), 2u);
    ExpectAt(out[1], 4, 5, 6, "line end");
}

TEST_F(UtilityDrawTest, BillboardsAreFlatQuadsTurnedByTheirAngles)
{
    RyBillboard board[2] = {};
    board[0].size = 1.0f;
    // The value has more than eight bits on purpose: 0x1FF must come out as alpha 0xFF.
    board[0].a = 0x1FF;
    board[0].angle = 16384; // A, a quarter turn
    board[1].size = 2.0f;
    board[1].position[1] = 5.0f;
    // The queue borrows this local array, so the pointer is set back to null below, before the
    // array goes out of scope.
    ryRenderQueues.billboards = board;
    ryRenderQueues.billboardCount = 2;
    RyBillboardsDraw(&material_);
    EXPECT_EQ(ryRenderQueues.billboardCount, 0);
    ryRenderQueues.billboards = nullptr;
    const std::vector<V> out = Vertices(0, 37);
    ASSERT_EQ(out.size(), 12u);
    // Unturned, this corner would be (-1, 0, -1), as the second board shows at its own scale; the
    // quarter turn about y takes it to z = 1.
    ExpectAt(out[0], -1, 0, 1, "first");
    ExpectAt(out[1], -1, 0, -1, "second");
    ExpectAt(out[2], 1, 0, -1, "third");
    ExpectAt(out[5], 1, 0, 1, "sixth");
    EXPECT_EQ(out[0].colour, 0xFF000000u) << "only the low byte of the alpha counts";
    EXPECT_EQ(out[0].normal >> 24, 255u);
    EXPECT_EQ(out[2].uv[0], 1.0f);
    EXPECT_EQ(out[5].uv[1], 1.0f);
    ExpectAt(out[6], -2, 5, -2, "unturned: horizontal");
}

TEST_F(UtilityDrawTest, QuadsCarryTheirOpacityAndTextureWindow)
{
    RyQuad q = {};
    q.drawable = 1;
    q.texRect[0] = 0.25f, q.texRect[1] = 0.5f, q.texRect[2] = 0.5f, q.texRect[3] = 0.25f;
    // Anchor 0 and scale 1 leave texRect as it is: s runs from 0.25 to 0.75 and t from 0.5 to
    // 0.75.
    q.window[2] = q.window[3] = 1.0f;
    q.material = &material_;
    std::memcpy(q.matrix, RyMtxIdentity, sizeof q.matrix);
    const float corners[4][4] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};

    struct Case {
        float opacity;
        uint32_t alpha, normalByte;
    };
    for (const Case c : {Case{1.0f, 128, 255}, Case{0.5f, 64, 128}}) {
        ryDynamicVertexBuffer.used = 0;
        RyQuadDrawCorners(&q, RyMtxIdentity, corners, c.opacity, 0);
        const std::vector<V> out = Vertices(0, 61);
        ASSERT_EQ(out.size(), 4u);
        // Full opacity is stored as alpha 128, and the normal's top byte holds twice that, capped:
        // 256 becomes 255, while 64 gives 128.
        EXPECT_EQ(out[0].colour >> 24, c.alpha) << c.opacity;
        EXPECT_EQ(out[0].colour & 0xFFFFFFu, 0x808080u);
        EXPECT_EQ(out[0].normal >> 24, c.normalByte) << c.opacity;
        // Packed components map 0 to 127 and 1 to 254, so this is the +z normal; the tangent below
        // is +x.
        EXPECT_EQ(out[0].normal & 0xFFFFFFu, 127u | 127u << 8 | 254u << 16);
        EXPECT_EQ(out[0].tangent & 0xFFFFFFu, 254u | 127u << 8 | 127u << 16);
        // The corners go round the quad but the vertices are in strip order, so corner 3 comes
        // before corner 2.
        ExpectAt(out[2], 0, 0, 0, "third vertex: corner 3");
        EXPECT_FLOAT_EQ(out[0].uv[0], 0.25f);
        EXPECT_FLOAT_EQ(out[1].uv[0], 0.75f);
        EXPECT_FLOAT_EQ(out[3].uv[1], 0.75f);
    }
    EXPECT_FLOAT_EQ(q.opacity, 0.5f);

    // Mirrored: s of vertices 1 and 3 exchanged with 2 and 4.
    ryDynamicVertexBuffer.used = 0;
    RyQuadDrawCorners(&q, RyMtxIdentity, corners, 1.0f, 1);
    std::vector<V> out = Vertices(0, 61);
    EXPECT_FLOAT_EQ(out[0].uv[0], 0.75f);
    EXPECT_FLOAT_EQ(out[1].uv[0], 0.25f);
    EXPECT_FLOAT_EQ(out[2].uv[0], 0.75f);

    // Centred window.
    q.window[0] = q.window[1] = 0.5f;
    // The anchor shifts the window by half its extent: s starts at 0.25 - 0.5 * 0.5 = 0 and t at
    // 0.5 - 0.5 * 0.25 = 0.375.
    ryDynamicVertexBuffer.used = 0;
    RyQuadDrawCorners(&q, RyMtxIdentity, corners, 1.0f, 0);
    out = Vertices(0, 61);
    EXPECT_FLOAT_EQ(out[0].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1].uv[0], 0.5f);
    EXPECT_FLOAT_EQ(out[0].uv[1], 0.375f);

    // Not drawable: untouched.
    q.drawable = 0;
    ryDynamicVertexBuffer.used = 0;
    RyQuadDrawCorners(&q, RyMtxIdentity, corners, 0.25f, 0);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u);
    // The stored opacity is still that of the previous draw, not the 0.25 passed here.
    EXPECT_FLOAT_EQ(q.opacity, 1.0f);

    // The object's own rectangle, rotated layout.
    q.size[0] = 2, q.size[1] = 4, q.size[2] = 1, q.size[3] = 0;
    q.rotated = 1;
    q.state[0] = 7;
    // No rewind is needed, since the draw before wrote nothing. Four vertices are expected
    // although drawable was last set to 0.
    RyQuadDraw(&q, 1.0f);
    out = Vertices(0, 61);
    ASSERT_EQ(out.size(), 4u);
    // The rectangle is centred on (ox, oy) = (1, 0): x is 1 - 2 / 2 = 0 to 2, y is 2 down to -2.
    ExpectAt(out[0], 0, 2, 0, "top left");
    ExpectAt(out[3], 2, -2, 0, "bottom right");
    EXPECT_FLOAT_EQ(out[0].uv[1], 0.75f);
    EXPECT_FLOAT_EQ(out[2].uv[0], 0.75f);
    EXPECT_EQ(q.stateCopy[0], 7u);
}

} // namespace
