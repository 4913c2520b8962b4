/*
 * Checks the building of grapple links and the choice of their owners against a faked graph. The
 * fixture replaces the hooks in gGrappleAIGraph with lambdas that capture nothing and so record
 * into file-level variables. SetUp clears the link and probe records, and TearDown puts the former
 * hooks back for later tests.
 */
#include "game/gizmos/GizmoGrappleAI.h"

#include "game/gizmos/GizmoGrapple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
struct Recorded {
    void* from;
    void* to;
    bool whip;
};
std::vector<Recorded> gLinks;
std::vector<float> gProbeX;
int32_t gLeft = 1, gRight = 2;
void* gOwner = nullptr;

class GrappleAITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gGrappleAIGraph;
        gGrappleAIGraph = GrappleAIGraphHooks{};
        gLinks.clear();
        gProbeX.clear();
        // Ground only beyond 1.0 either side on x; nothing on z.
        gGrappleAIGraph.nodeBelow = [](uint32_t, const float* at, const float* down) -> void* {
            EXPECT_FLOAT_EQ(down[1], -3.0f); // the rope's length and one more
            if (at[2] != 0.0f)
                return nullptr;
            gProbeX.push_back(at[0]);
            // With the hook at x 0, steps of 0.4 first pass the 1.0 limit at the third probe, 1.2,
            // on either side.
            return at[0] > 1.0f ? static_cast<void*>(&gRight) : at[0] < -1.0f ? static_cast<void*>(&gLeft) : nullptr;
        };
        gGrappleAIGraph.link = [](uint32_t, void* a, void* b, float width, bool whip, GizmoGrapple*, void*) {
            EXPECT_FLOAT_EQ(width, 0.1f);
            gLinks.push_back({a, b, whip});
        };
    }
    void TearDown() override { gGrappleAIGraph = saved_; }
    GrappleAIGraphHooks saved_{};
};

TEST_F(GrappleAITest, LinksAcrossTheHookWhereGroundLiesOnBothSides)
{
    GizmoGrapple g;
    g.ropeLength = 2.0f;
    GizmoGrapple_BuildAIEdges(1, &g);
    ASSERT_EQ(gLinks.size(), 2u);
    EXPECT_EQ(gLinks[0].from, &gRight);
    EXPECT_EQ(gLinks[0].to, &gLeft);
    EXPECT_EQ(gLinks[1].from, &gLeft);
    EXPECT_FALSE(gLinks[0].whip);
    // Probes stop at the first hit: 0.4, 0.8, 1.2 out, then -0.4 ... -1.2.
    ASSERT_EQ(gProbeX.size(), 6u);
    EXPECT_NEAR(gProbeX[2], 1.2f, 1e-5f);
    EXPECT_NEAR(gProbeX[5], -1.2f, 1e-5f);

    gLinks.clear();
    g.kindBits = kGrappleWhipHook;
    // To the right 0.6 + 0.8 passes 1.0, but the farthest left probe is 0.6 - 1.6 = -1.0, which is
    // not below -1.0.
    g.hookPoint[0] = 0.6f; // ground on one side only
    GizmoGrapple_BuildAIEdges(1, &g);
    EXPECT_TRUE(gLinks.empty());
    g.hookPoint[0] = 0.0f;
    GizmoGrapple_BuildAIEdges(1, &g);
    ASSERT_EQ(gLinks.size(), 2u);
    EXPECT_TRUE(gLinks[0].whip); // whip hooks swing
}

TEST_F(GrappleAITest, UnownedLinksGoToTheNearestGrapplePoint)
{
    GizmoGrappleManager m;
    GizmoGrapple near, far;
    near.position[0] = 1.0f;
    far.position[0] = 10.0f;
    m.gizmos.Append(&far);
    m.gizmos.Append(&near);
    gGrappleAIGraph.graphLink = [](uint32_t, int32_t i, float* a, float* b, bool* owned) -> void* {
        // Index 0 is unowned, index 1 is owned and must be passed over, and null from 2 on ends
        // the caller's loop.
        if (i > 1)
            return nullptr;
        // The middle lies at x 1, so near is 0 away and far is 81 in squared distance.
        a[0] = 0.0f;
        b[0] = 2.0f;
        a[1] = a[2] = b[1] = b[2] = 0.0f;
        *owned = i == 1;
        return &gLeft;
    };
    gGrappleAIGraph.setLinkOwner = [](void*, GizmoGrapple* owner) { gOwner = owner; };
    GizmoGrapple_AssignAIOwners(1, &m);
    EXPECT_EQ(gOwner, &near);
    // Locals are destroyed in reverse order, near and far before m, so both leave its list first.
    m.gizmos.Unlink(&far);
    m.gizmos.Unlink(&near);
}
} // namespace
