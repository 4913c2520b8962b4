/*
 * Checks sprite set drawing from the outside: a test fills a set, sends it through
 * RyDListAddFaceOnItem and reads back the commands, the matrix pair and the raw vertex bytes. The
 * quads depend on the global ryFrameState.currentCamera, so the fixture swaps in a known camera
 * before a test and restores the old one afterwards. Draw gathers the pointers held in the command
 * operands, and the tests compare the data behind them with corners worked out by hand.
 */
#include "ry2api/rymesh/ryspriteset.h"
#include "ry2api/rymesh/rymeshitems.h"

#include "ry2api/rymesh/RyMeshFrameSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using rymeshtest::Commands;
using rymeshtest::Opcodes;
using rymeshtest::ReadFloats;
using rymeshtest::VertexBytes;

class SpriteSetTest : public rymeshtest::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        saved_ = ryFrameState.currentCamera;
        // A camera turned a quarter about Y: right along -Z, up along +Y, looking along +X.
        RYCAMERA& c = ryFrameState.currentCamera;
        c = RYCAMERA{};
        const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        std::memcpy(c.world, world, sizeof world);
        // The view matrix is its inverse: camera-space x, y, z in the columns.
        const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
        // With row vectors the world point (1, 0, 0) picks the first row and becomes (0, 0, 1),
        // one unit ahead of the camera. The camera sits at the origin, so the last row adds no
        // offset.
        std::memcpy(c.view, view, sizeof view);
    }
    void TearDown() override
    {
        ryFrameState.currentCamera = saved_;
        FrameFixture::TearDown();
    }
    struct Drawn {
        std::vector<RyDListCmd> commands;
        const float* pair = nullptr;
        const RyRenderMesh* mesh = nullptr;
        const RyVertexBuffer* vb = nullptr;
    };
    Drawn Draw(const RySpriteSet& set, const float* world, const float* previous = nullptr, float opacity = 1.0f)
    {
        RYDLIST list;
        // The item and the mesh command it leads to share opcode 181, but the operand here is the
        // sprite set and there a RyRenderMesh.
        const RyDListCmd item{181, 3, 0, 0, RyDListOperand(&set)};
        RyDListAddFaceOnItem(&item, &list, world, previous, opacity);
        Drawn d;
        d.commands = Commands(list);
        // With any other number of commands the pointers stay null, which the callers' ASSERT_NE
        // checks catch.
        if (d.commands.size() == 2) {
            d.pair = RyDListOperandPtr<const float>(d.commands[0].operand);
            d.mesh = RyDListOperandPtr<const RyRenderMesh>(d.commands[1].operand);
            d.vb = d.mesh->bufferCount ? d.mesh->buffers[0].buffer : nullptr;
        }
        return d;
    }
    static void Position(const Drawn& d, uint32_t vertex, float out[3]) { ReadFloats(VertexBytes(d.vb, vertex), out, 3); }

    RYCAMERA saved_;
    std::vector<RySprite> sprites_;
};

// The set borrows the vector's storage, so the vector must stay alive and keep its size until the
// draw has returned.
RySpriteSet SetOf(std::vector<RySprite>& sprites, uint32_t axisLock)
{
    RySpriteSet set{};
    set.axisLock = axisLock;
    set.sprites.data = sprites.data();
    set.sprites.count = uint32_t(sprites.size());
    return set;
}

TEST_F(SpriteSetTest, AnEmptySetStillAppendsBothCommands)
{
    std::vector<RySprite> none;
    const Drawn d = Draw(SetOf(none, 0), nullptr);
    ASSERT_EQ(d.commands.size(), 2u);
    EXPECT_EQ(d.commands[0].opcode, 178);
    EXPECT_EQ(d.commands[1].opcode, 181);
    ASSERT_NE(d.vb, nullptr);
    EXPECT_EQ(d.vb->vertexCount, 0u);
    EXPECT_EQ(d.mesh->primitiveType, 0u);
}

TEST_F(SpriteSetTest, QuadsFaceTheCameraAndScaleWithTheObject)
{
    // Right (0, 0, -1) and up (0, 1, 0) from the view matrix's first two columns.
    struct Case {
        float world[16];
        RySprite sprite;
        float centre[3];
        float halfRight, halfUp;
    };
    // The second case scales by 2 and moves by (1, 2, 3): centre (1, 1, 0) lands on (3, 4, 3), and
    // the half-extents 0.5 and 2 become 1 and 4.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {{0, 0, 0}, 1, 1, 0xFF112233u}, {0, 0, 0}, 1, 1},
        {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}, {{1, 1, 0}, 0.5f, 2, 0x80FFFFFFu}, {3, 4, 3}, 1, 4},
    };
    for (const Case& c : cases) {
        std::vector<RySprite> sprites{c.sprite};
        const Drawn d = Draw(SetOf(sprites, 0), c.world);
        ASSERT_NE(d.vb, nullptr);
        ASSERT_EQ(d.vb->vertexCount, 6u);
        EXPECT_EQ(d.vb->stride, RY_SPRITE_VERTEX_BYTES);
        EXPECT_EQ(d.vb->flags, uint32_t(RYVB_FRAME_POOL));
        // Corner signs (right, up) and texture coordinates of the six vertices.
        const float corner[6][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {-1, -1, 0, 1}, {-1, -1, 0, 1}, {1, 1, 1, 0}, {1, -1, 1, 1}};
        for (int v = 0; v < 6; ++v) {
            float p[3], uv[2];
            uint32_t normal, colour;
            Position(d, uint32_t(v), p);
            // Three position floats end at byte 12; two four-byte words and two floats then fill
            // the stride of 28.
            std::memcpy(&normal, VertexBytes(d.vb, uint32_t(v)) + 12, 4);
            std::memcpy(&colour, VertexBytes(d.vb, uint32_t(v)) + 16, 4);
            ReadFloats(VertexBytes(d.vb, uint32_t(v)) + 20, uv, 2);
            // Right is -Z, so a positive right sign lowers z. Vertex 0 of the second case, signs
            // (-1, 1), is expected at (3, 8, 4).
            const float expect[3] = {c.centre[0], c.centre[1] + corner[v][1] * c.halfUp,
                                     c.centre[2] - corner[v][0] * c.halfRight};
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(p[k], expect[k]) << v << "," << k;
            EXPECT_EQ(uv[0], corner[v][2]);
            EXPECT_EQ(uv[1], corner[v][3]);
            EXPECT_EQ(normal, c.sprite.colour);
            EXPECT_EQ(colour, c.sprite.colour);
        }
    }
}

TEST_F(SpriteSetTest, AxisLockTurnsAboutTheObjectYAxis)
{
    std::vector<RySprite> sprites{{{0, 0, 0}, 1, 1, 0xFFFFFFFFu}};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Looking along +X: X = normalise(Y x V) = (0, 0, -1).
    Drawn d = Draw(SetOf(sprites, 1), identity);
    float p[3];
    // Vertex 0 is the centre minus X plus Y, so with X = (0, 0, -1) it lies at (0, 1, 1).
    Position(d, 0, p);
    EXPECT_FLOAT_EQ(p[0], 0.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    EXPECT_FLOAT_EQ(p[2], 1.0f);
    // Looking down the object's Y axis: no side axis, the quads collapse to lines.
    float* dir = &ryFrameState.currentCamera.world[8];
    // Only the world matrix changes, not the view matrix, so the collapse also shows that the
    // axis-locked path takes its direction from the world matrix's third row. Y x (0, -1, 0) is
    // the zero vector, which has no length to normalise by; the side axis must come out as zero,
    // not NaN.
    dir[0] = 0, dir[1] = -1, dir[2] = 0;
    d = Draw(SetOf(sprites, 1), identity);
    for (uint32_t v = 0; v < 6; ++v) {
        Position(d, v, p);
        EXPECT_EQ(p[0], 0.0f) << v;
        EXPECT_EQ(p[2], 0.0f) << v;
        EXPECT_EQ(std::fabs(p[1]), 1.0f) << v;
    }
}

TEST_F(SpriteSetTest, OpacityIsClampedIntoThePair)
{
    std::vector<RySprite> sprites{{{0, 0, 0}, 1, 1, 0}};
    float previous[16];
    for (int i = 0; i < 16; ++i)
        previous[i] = float(i);
    struct Case {
        float opacity, stored;
        uint8_t blur;
    };
    // The first two cases overshoot each bound with blur off, where the second matrix ends in -1;
    // the last lies within the range with blur on, where previous[15], here 15, is kept.
    const Case cases[] = {{1.5f, 1.0f, 0}, {-0.2f, 0.0f, 0}, {0.25f, 0.25f, 1}};
    for (const Case& c : cases) {
        RyRenderSetOptionByte(c.blur);
        const Drawn d = Draw(SetOf(sprites, 0), nullptr, previous, c.opacity);
        ASSERT_NE(d.pair, nullptr);
        EXPECT_EQ(d.pair[15], c.stored);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(d.pair[i], i % 5 == 0 ? 1.0f : 0.0f) << i; // the identity
        EXPECT_EQ(d.pair[16 + 1], previous[4]);                   // transposed
        EXPECT_EQ(d.pair[31], c.blur ? previous[15] : -1.0f);
    }
    // NaN compares false against both bounds, so it is expected to come through the clamp
    // unchanged.
    const Drawn nan = Draw(SetOf(sprites, 0), nullptr, nullptr, std::nanf(""));
    EXPECT_TRUE(std::isnan(nan.pair[15]));
}

} // namespace
