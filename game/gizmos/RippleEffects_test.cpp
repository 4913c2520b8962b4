/*
 * Draws diamonds through the engine's primitive drawing and checks the vertices that reach the
 * frame's dynamic vertex buffer. The fixture supplies the batch set-up and a material, and the
 * test decodes the buffer into plain vertices with the engine's own format table. Since the buffer
 * holds the vertices in drawing order, the first four belong to the first call and the next four
 * to the second.
 */
#include "game/gizmos/RippleEffects.h"

#include "ry2api/ry3d/RyPrimBatchTest_test.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kStripFormat = 37; // the engine's strip batches: position, colour, texture coordinates

// A vertex of the engine's strip batches, read back from the frame's dynamic vertex buffer.
struct Strip {
    float position[3];
    uint32_t colour;
    float uv[2];
};

class RippleTest : public ry::test::PrimBatchTest {
protected:
    static std::vector<Strip> Drawn()
    {
        const PrimVertexFormat& f = g_PrimVertexFormats[kStripFormat];
        std::vector<Strip> out;
        // The bound on at + stride leaves out a tail shorter than one vertex, and an empty buffer
        // gives an empty list.
        for (uint32_t at = 0; at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            // Offsets come from the format table and the bytes are copied out, so neither the
            // layout nor the alignment of Strip has to match the buffer's.
            const uint8_t* b = ryDynamicVertexBuffer.base + at;
            Strip v{};
            std::memcpy(v.position, b + f.position, sizeof v.position);
            std::memcpy(&v.colour, b + f.colour, sizeof v.colour);
            std::memcpy(v.uv, b + f.texcoord, sizeof v.uv);
            out.push_back(v);
        }
        return out;
    }
};

TEST_F(RippleTest, ARippleIsADiamondAtItsRadiusAndColour)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(RippleEffects_Enabled());
    RippleEffects_DrawOne(identity, 2.0f, 0xFF00FF00, &material_);
    // Its four bytes all differ, so a swapped channel shows; 0xFF00FF00 reads the same with red
    // and blue exchanged.
    RippleEffects_DrawOne(identity, 0.0f, 0x11223344, &material_);
    const std::vector<Strip> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 8u) << "two strips of four";
    const float corners[4][2] = {{0, 2}, {-2, 0}, {2, 0}, {0, -2}};
    const float uv[4][2] = {{1, 0}, {0, 0}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(drawn[k].position[0], corners[k][0]);
        EXPECT_EQ(drawn[k].position[1], corners[k][1]);
        EXPECT_EQ(drawn[k].position[2], 0.0f);
        EXPECT_EQ(drawn[k].colour, 0xFF00FF00u);
        EXPECT_EQ(drawn[k].uv[0], uv[k][0]);
        EXPECT_EQ(drawn[k].uv[1], uv[k][1]);
    }
    // Radius 0: a degenerate diamond at the origin; red and blue swapped into the stored form.
    for (int k = 4; k < 8; ++k) {
        EXPECT_EQ(drawn[k].position[0], 0.0f);
        EXPECT_EQ(drawn[k].position[1], 0.0f);
        EXPECT_EQ(drawn[k].colour, 0x11443322u);
    }
}
} // namespace
