/*
 * Checks the outline that ledge pieces give the AI graph, using pieces created through a real
 * ledge manager in a small gizmo system. The fixture registers the ledge type, which changes a
 * global id, and puts the old id back afterwards. The single test covers a straight piece, an end
 * piece and a corner with one and then two neighbours.
 */
#include "game/gizmos/GizmoLedgeAI.h"

#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using namespace gizmo_test;

// The order matters: the ledge type sits in row 1, the index Ledges() asks for.
constexpr GizmoTypeTableRow kLedgeTypes[] = {{RegisterTestA, nullptr}, {Ledge_Register, nullptr}, {nullptr, nullptr}};

// The spline points of ledge pieces; the graph the passes build from them is the AI graph test's.
class LedgeAITest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kLedgeTypes; }
    void SetUp() override
    {
        // Saved before the base set-up, which works with the type table and may change the global.
        savedId_ = GizmoLedge_TypeId;
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        GizmoLedge_TypeId = savedId_;
    }
    GizmoLedgeManager* Ledges() { return static_cast<GizmoLedgeManager*>(GizmoSys_GetManager(sys, 1)); }
    GizmoLedge* Make(char key, float y = 1.0f)
    {
        const float at[3] = {0.0f, y, 0.0f};
        auto* g = static_cast<GizmoLedge*>(GizmoManager::CreateGizmo(Ledges(), &world, at, 0, 0));
        g->key = static_cast<uint8_t>(key);
        std::strcpy(g->name, "ledge");
        // The key has to be set before this call, because GizmoLedge_SplinePoints reads the kind
        // without resolving it from the key.
        g->Reset(&world);
        return g;
    }

private:
    int32_t savedId_ = -1;
};

TEST_F(LedgeAITest, SplinesLieUnderStraightPiecesAndJoinedCorners)
{
    GizmoLedge* four = Make('4');
    float p[4][3];
    ASSERT_TRUE(GizmoLedge_SplinePoints(four, p));
    // The height is 1.0 less the 0.05 drop, and the z values are the half width, 20 * 0.00762 =
    // 0.1524.
    const float expected[4][3] = {
        {-0.1524f, 0.95f, -0.1524f}, {-0.1524f, 0.95f, 0.1524f}, {0.1524f, 0.95f, 0.1524f}, {0.1524f, 0.95f, -0.1524f}};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(p[i][c], expected[i][c], 1e-5f) << i << "," << c;
    EXPECT_FALSE(GizmoLedge_SplinePoints(Make('e'), p));
    GizmoLedge* corner = Make('i');
    corner->startNeighbour = four;
    EXPECT_FALSE(GizmoLedge_SplinePoints(corner, p)); // one neighbour: no route past it
    // One piece can stand in for both neighbours, since only their presence is tested.
    corner->endNeighbour = four;
    ASSERT_TRUE(GizmoLedge_SplinePoints(corner, p));
    EXPECT_NEAR(p[0][0], 0.1524f, 1e-5f);
    EXPECT_NEAR(p[0][2], 0.1524f, 1e-5f);
    // Points 0 and 2 are opposite corners of the square, so their signs differ.
    EXPECT_NEAR(p[2][0], -0.1524f, 1e-5f);
}

} // namespace
