/*
 * Runs the line, disc and clipping code against a real vertex buffer and a simple camera, then
 * reads back the bytes or the quad's fields. The fixture supplies the globals that drawing depends
 * on: vertex formats, mesh arena, dynamic vertex buffer, primitive contexts and default materials.
 * Tests note the buffer's used count before a draw and look for their vertices from there.
 */
#include "ry2api/ry3d/ryviewquad.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

class ViewQuads : public testing::Test {
protected:
    void SetUp() override
    {
        RyPrimInitFormats();
        arenaCursor_ = arenaBytes_.data();
        // The arena works through arenaCursor_ and ends at the end of arenaBytes_, so both must
        // outlive its use; TearDown clears the global pointer to it.
        arena_ = RyMemArena{&arenaCursor_, arenaBytes_.data() + arenaBytes_.size()};
        ryFrameMeshArena = &arena_;
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        // The frame pool an earlier test set up goes before this test's own replaces it.
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(1 << 16, 1));
        ryDynamicVertexBuffer.capacity = 1 << 16;
        // Fresh contexts keep a batch or write pointer of an earlier test from reaching into the
        // buffer just freed.
        for (auto& c : g_PrimContext) c = RyPrimContext{};
        material_ = RYMTL{};
        // Draws with a null material fall back to these defaults, which is how changing material_
        // steers the tests.
        ryPrimDefaultMaterial3D = &material_;
        ryViewQuadDefaultMaterial = &material_;
        savedCamera_ = ryFrameState.currentCamera;
        RYCAMERA& c = ryFrameState.currentCamera;
        c = RYCAMERA{};
        const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(c.world, world, sizeof world);
        // A 90 degree field of view with aspect 1, looking along +z from the origin: at depth z
        // the view spans -z to z on both axes.
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearDist = 0.1f;
        c.farDist = 100.0f;
        RyCameraUpdateMatrices(&c);
        RyCameraUpdateFrustum(&c);
    }
    void TearDown() override
    {
        ryFrameMeshArena = nullptr;
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial3D = nullptr;
        ryViewQuadDefaultMaterial = nullptr;
        ryFrameState.currentCamera = savedCamera_;
    }
    // Copies the four bytes out, so the offset need not be aligned.
    static uint32_t Word(uint32_t at)
    {
        uint32_t w;
        std::memcpy(&w, ryDynamicVertexBuffer.base + at, 4);
        return w;
    }
    FrameMemory memory_;
    MaterialPool pool_;
    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 18);
    uint8_t* arenaCursor_ = nullptr;
    RyMemArena arena_{};
    RYMTL material_{};
    RYCAMERA savedCamera_;
};

TEST_F(ViewQuads, LineColoursAndSecondAlpha)
{
    const PrimVertexFormat& f = g_PrimVertexFormats[37];
    struct Case {
        uint32_t colour;
        uint32_t halve;
        uint32_t stored;
        // The alphas sit on both sides of the cap: 0x80 doubles to 256 and stops at 255, while
        // 0x20 gives 0x40. The halved case shows that alpha itself is not halved.
        uint32_t second;
    } cases[] = {{0xFFFFFFFFu, 0, 0xFFFFFFFFu, 255}, {0xFFFFFFFFu, 1, 0xFF7F7F7Fu, 255},
                 {0x80102030u, 0, 0x80302010u, 255}, {0x20102030u, 0, 0x20302010u, 0x40}};
    for (const Case& c : cases) {
        RyLineVertex v[2] = {};
        v[0].colour = v[1].colour = c.colour;
        v[1].position[0] = 1.0f;
        v[1].u = 0.5f;
        // Kind 168 draws at full intensity; an untextured material at half.
        material_.kind = c.halve ? 0 : 168;
        const uint32_t start = ryDynamicVertexBuffer.used;
        EXPECT_EQ(RyPrimDrawLine(v, nullptr, nullptr), 1);
        EXPECT_EQ(g_PrimContext[0].halveColours, c.halve);
        EXPECT_EQ(Word(start + f.colour), c.stored) << std::hex << c.colour;
        EXPECT_EQ(Word(start + f.normal) >> 24, c.second);
        float u;
        // One stride on is the second vertex, the only one given a u other than zero.
        std::memcpy(&u, ryDynamicVertexBuffer.base + start + f.stride + f.texcoord, 4);
        EXPECT_EQ(u, 0.5f);
        // Exactly two vertices are used up, so each case starts where the one before ended.
        EXPECT_EQ(ryDynamicVertexBuffer.used - start, 2u * f.stride);
    }
}

TEST_F(ViewQuads, RadialDiscWritesNinetySixVertices)
{
    RyViewQuad q{};
    q.texSize[0] = q.texSize[1] = 1.0f;
    const uint32_t start = ryDynamicVertexBuffer.used;
    // A null matrix skips the projection check, so the disc is drawn whatever the camera.
    RySpriteDrawRadial(&q, nullptr, 1.0f, 0, 0);
    const PrimVertexFormat& f = g_PrimVertexFormats[61];
    ASSERT_EQ(ryDynamicVertexBuffer.used - start, 96u * f.stride);
    const uint32_t rgb = g_PrimContext[0].halveColours ? 0x404040u : 0x808080u;
    for (uint32_t i = 0; i < 96; ++i) {
        EXPECT_EQ(Word(start + i * f.stride + f.colour), 0x80000000u | rgb) << i;
        // Read as a little-endian word: bytes 7F, 7F, FE for the direction, then FF, the doubled
        // and capped 0x80.
        EXPECT_EQ(Word(start + i * f.stride + f.normal), 0xFFFE7F7Fu) << i;
    }
    // Triangle 0 has no area; rim point 1 runs counter-clockwise unless reversed.
    float p1[3];
    // Vertex 5 is the last of triangle 1, rim point 1. Its angle is about 0.203, so x is near 0.1,
    // and the reversed draw below negates it.
    std::memcpy(p1, ryDynamicVertexBuffer.base + start + 5 * f.stride + f.position, sizeof p1);
    EXPECT_GT(p1[0], 0.0f);
    const uint32_t again = ryDynamicVertexBuffer.used;
    RySpriteDrawRadial(&q, nullptr, 1.0f, 0, 1);
    std::memcpy(p1, ryDynamicVertexBuffer.base + again + 5 * f.stride + f.position, sizeof p1);
    EXPECT_LT(p1[0], 0.0f);
}

TEST_F(ViewQuads, ClipRectOfAQuadSeenWholeAndOneBehind)
{
    RyViewQuad q{};
    const float corners[4][4] = {{-1, -1, 5, 1}, {1, -1, 5, 1}, {1, 1, 5, 1}, {-1, 1, 5, 1}};
    // At depth 5 the view reaches from -5 to 5, so the quad from -1 to 1 is untouched by clipping
    // and keeps its four points.
    EXPECT_EQ(RySpriteClipRect(&q, nullptr, corners, nullptr, nullptr), 4);
    EXPECT_NEAR(q.visible[0], 0.0f, 1e-4f);
    EXPECT_NEAR(q.visible[1], 0.0f, 1e-4f);
    EXPECT_NEAR(q.visible[2], 1.0f, 1e-4f);
    EXPECT_NEAR(q.visible[3], 1.0f, 1e-4f);

    RyViewQuad behind{};
    const float back[4][4] = {{-1, -1, -5, 1}, {1, -1, -5, 1}, {1, 1, -5, 1}, {-1, 1, -5, 1}};
    EXPECT_EQ(RySpriteClipRect(&behind, nullptr, back, nullptr, nullptr), 0);
    // Clipping returned before the visible range was written, so it is still zero.
    EXPECT_EQ(behind.visible[2], 0.0f);
    const uint32_t seen = ryViewQuadsSeen;
    RySpriteUpdate(&behind, nullptr, back, nullptr, nullptr);
    EXPECT_EQ(behind.active, 0u);
    RySpriteUpdate(&q, nullptr, corners, nullptr, nullptr);
    EXPECT_EQ(q.active, 1u);
    // Two updates but one count: the quad behind the camera adds nothing.
    EXPECT_EQ(ryViewQuadsSeen, seen + 1);

    // Half the quad off the right of the view: the visible part is its left.
    RyViewQuad half{};
    // At depth 2 the view ends at x = 2, halfway along a quad running from 0 to 4, hence a visible
    // width of 0.5.
    const float wide[4][4] = {{0, -1, 2, 1}, {4, -1, 2, 1}, {4, 1, 2, 1}, {0, 1, 2, 1}};
    RySpriteClipRect(&half, nullptr, wide, nullptr, nullptr);
    EXPECT_NEAR(half.visible[0], 0.0f, 1e-4f);
    EXPECT_NEAR(half.visible[2], 0.5f, 1e-3f);
}

} // namespace
