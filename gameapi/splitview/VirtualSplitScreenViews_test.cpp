// The players' view matrices eased toward their targets and the engine's
// viewer slots filled for a whole or a split screen.
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "gameapi/gui/GUIMatrix.h"
#include "ry2api/ry3d/ryviewslots.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// With a blend of 0.5 each easing covers half the remaining distance, and the two targets differ
// from identity only in x (2) or y (4), so expected values follow by halving. The viewer slots
// outlive a test and may point into this fixture, so they are reset before and after each one.
struct SplitViewsTest : ::testing::Test {
    VirtualSplitScreen s;
    float target[16], other[16], mainM[16], split1[16], split2[16];
    void SetUp() override
    {
        VirtualSplitScreen_Init(&s);
        s.viewCount = 2;
        s.viewBlend = 0.5f;
        for (float* m : {target, other, mainM, split1, split2})
            RyMtxSetIdentity(m);
        target[12] = 2.0f;
        other[13] = 4.0f;
        RyViewSlotsReset();
    }
    void TearDown() override { RyViewSlotsReset(); }
    // Two players are not enough for a split; one of their views also needs a weight, set here
    // through slot 1's view index.
    void MakeSplit()
    {
        VirtualSplitScreen_AddPlayer(&s, 0, 0, 0);
        VirtualSplitScreen_AddPlayer(&s, 1, 1, 0);
        s.views[s.slots[1].view].splitWeight = 0.5f;
        ASSERT_EQ(VirtualSplitScreen_IsSplit(&s), 1);
    }
    const float* Slot(int i) { return RyViewRecord(i)->matrix; }
};

// Halfway through a quarter turn is 45 degrees, whose cosine is sqrt(0.5), and the translation (4,
// 0, 8) halves to (2, 0, 4).
TEST(GUIMatrixBlend, SlerpsTheRotationAndLerpsTheTranslation)
{
    float a[16], b[16], out[16];
    RyMtxSetIdentity(a);
    RyMtxSetIdentity(b);
    // b: a quarter turn about z, at (4, 0, 8).
    b[0] = 0, b[1] = 1, b[4] = -1, b[5] = 0;
    b[12] = 4, b[14] = 8;
    a[3] = 5; // a stray fourth-column value is not carried
    GUIMatrix_Blend(out, a, b, 0.5f);
    const float c = std::sqrt(0.5f);
    // The engine's slerp is an approximation and leaves the length near 1.
    EXPECT_NEAR(out[0], c, 1e-3f);
    EXPECT_NEAR(std::fabs(out[1]), c, 1e-3f);
    EXPECT_NEAR(out[10], 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out[12], 2.0f);
    EXPECT_FLOAT_EQ(out[14], 4.0f);
    EXPECT_FLOAT_EQ(out[3], 0.0f);
    EXPECT_FLOAT_EQ(out[15], 1.0f);
}

// Matrix 0 goes from x 0 to 1 and then 1.5 on its way to 2. Matrix 1 first follows the same target
// to 1, then turns to the other one, so its x falls to 0.5 while its y rises from 0 to 2.
TEST_F(SplitViewsTest, EasingHalvesTheRemainingDistance)
{
    VirtualSplitScreen_BlendViewMatrices(&s, target, nullptr);
    EXPECT_FLOAT_EQ(s.viewMatrices[0][12], 1.0f);
    EXPECT_FLOAT_EQ(s.viewMatrices[1][12], 1.0f); // a single target steers both
    VirtualSplitScreen_BlendViewMatrices(&s, target, other);
    EXPECT_FLOAT_EQ(s.viewMatrices[0][12], 1.5f);
    EXPECT_FLOAT_EQ(s.viewMatrices[1][12], 0.5f);
    EXPECT_FLOAT_EQ(s.viewMatrices[1][13], 2.0f);
    VirtualSplitScreen_BlendViewMatrices(&s, nullptr, nullptr);
    EXPECT_FLOAT_EQ(s.viewMatrices[0][12], 1.5f);
}

TEST_F(SplitViewsTest, OnlyTheSecondPlayerUsesTheMainMatrix)
{
    MakeSplit();
    // Switched on beforehand, so the zeros expected below show that the call itself turns them
    // off.
    RyViewRecord(2)->enabled = RyViewRecord(3)->enabled = 1;
    VirtualSplitScreen_SetEngineViews(&s, nullptr, other, mainM, split1, split2);
    // Both matrices ease from y 0 halfway to 4, although no slot ends up pointing at them.
    EXPECT_FLOAT_EQ(s.viewMatrices[0][13], 2.0f);
    EXPECT_FLOAT_EQ(s.viewMatrices[1][13], 2.0f);
    EXPECT_EQ(Slot(0), mainM);
    EXPECT_EQ(RyViewRecord(0)->linked, nullptr);
    EXPECT_EQ(Slot(1), nullptr);
    EXPECT_EQ(Slot(2), nullptr);
    EXPECT_EQ(RyViewRecord(2)->enabled, 0);
    EXPECT_EQ(RyViewRecord(3)->enabled, 0);
}

TEST_F(SplitViewsTest, SplitAndWholeScreens)
{
    MakeSplit();
    VirtualSplitScreen_SetEngineViews(&s, target, other, mainM, split1, split2);
    EXPECT_EQ(Slot(0), s.viewMatrices[0]);
    EXPECT_EQ(RyViewRecord(0)->linked, RyViewRecord(2));
    EXPECT_EQ(Slot(1), s.viewMatrices[1]);
    EXPECT_EQ(RyViewRecord(1)->linked, RyViewRecord(3));
    EXPECT_EQ(Slot(2), split1);
    EXPECT_EQ(Slot(3), split2);
    EXPECT_EQ(RyViewRecord(3)->enabled, 1);
    // The slots follow later easing through their pointers.
    VirtualSplitScreen_BlendViewMatrices(&s, target, other);
    EXPECT_FLOAT_EQ(Slot(0)[12], 1.5f);

    s.mode = 3; // the split test fails
    // The weight is still 0.5, so mode 3 alone makes the first two slots share matrix 0 and the
    // link to slot 2.
    VirtualSplitScreen_SetEngineViews(&s, target, other, mainM, split1, split2);
    EXPECT_EQ(Slot(0), s.viewMatrices[0]);
    EXPECT_EQ(Slot(1), s.viewMatrices[0]);
    EXPECT_EQ(RyViewRecord(1)->linked, RyViewRecord(2));
    EXPECT_EQ(Slot(2), mainM);
    EXPECT_EQ(RyViewRecord(2)->enabled, 1);
    EXPECT_EQ(Slot(3), nullptr);
    EXPECT_EQ(RyViewRecord(3)->enabled, 0);
    // Three easings toward y 4 give 2, 3 and then 3.5.
    EXPECT_FLOAT_EQ(s.viewMatrices[1][13], 3.5f); // eased though unused
}

} // namespace
