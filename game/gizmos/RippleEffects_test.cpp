#include "game/gizmos/RippleEffects.h"

#include "ry2api/ry3d/ryprim_gen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Drawn {
    std::vector<RyPolyVertex> vertices;
    const float* matrix;
    RYMTL* material;
};
std::vector<Drawn> gDrawn;
int32_t gDetail = 3;

class RippleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gRippleDraw;
        gDrawn.clear();
        gDetail = 3;
        gRippleDraw.renderDetail = [] { return gDetail; };
        gRippleDraw.drawPoly = [](const RyPolyVertex* v, int32_t n, const float* m, RYMTL* material) {
            gDrawn.push_back({std::vector<RyPolyVertex>(v, v + n), m, material});
            return 1;
        };
    }
    void TearDown() override { gRippleDraw = saved_; }

private:
    RippleDrawHooks saved_{};
};

TEST_F(RippleTest, EachActiveRippleIsADiamondAtItsRadiusAndColour)
{
    RippleEntry second{{}, reinterpret_cast<RYMTL*>(0x20), 0.0f, 0x11223344, nullptr};
    RippleEntry first{{}, reinterpret_cast<RYMTL*>(0x10), 2.0f, 0xFF00FF00, &second};
    RippleEntry unlisted{{}, nullptr, 5.0f, 0, nullptr};
    second.next = &unlisted; // past the count: not drawn
    RippleList list{2, &first};
    RippleEffects_Draw(&list);
    ASSERT_EQ(gDrawn.size(), 2u);
    const float corners[4][2] = {{0, 2}, {-2, 0}, {2, 0}, {0, -2}};
    const float uv[4][2] = {{1, 0}, {0, 0}, {1, 1}, {1, 0}};
    ASSERT_EQ(gDrawn[0].vertices.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(gDrawn[0].vertices[k].position[0], corners[k][0]);
        EXPECT_EQ(gDrawn[0].vertices[k].position[1], corners[k][1]);
        EXPECT_EQ(gDrawn[0].vertices[k].position[2], 0.0f);
        EXPECT_EQ(gDrawn[0].vertices[k].colour, 0xFF00FF00u);
        EXPECT_EQ(gDrawn[0].vertices[k].uv[0], uv[k][0]);
        EXPECT_EQ(gDrawn[0].vertices[k].uv[1], uv[k][1]);
    }
    EXPECT_EQ(gDrawn[0].matrix, first.matrix);
    EXPECT_EQ(gDrawn[0].material, first.material);
    // Radius 0: a degenerate diamond at the entry's origin.
    for (const RyPolyVertex& v : gDrawn[1].vertices) {
        EXPECT_EQ(v.position[0], 0.0f);
        EXPECT_EQ(v.position[1], 0.0f);
    }
}

TEST_F(RippleTest, LowDetailOrNoEntriesDrawNothing)
{
    RippleEntry e{{}, nullptr, 1.0f, 0, nullptr};
    RippleList list{1, &e};
    for (int32_t detail : {0, 2}) {
        gDetail = detail;
        RippleEffects_Draw(&list);
    }
    RippleList empty{0, &e};
    gDetail = 3;
    RippleEffects_Draw(&empty);
    RippleEffects_Draw(nullptr);
    EXPECT_TRUE(gDrawn.empty());
}
} // namespace
