/*
 * Checks the per-view value stacks and the render-state stack at their limits: full, empty, nested
 * and out of range. Both live in process-wide storage, so each view test pops what it pushed, and
 * the render-state tests share a fixture that copies the globals before a test and puts them back
 * afterwards. The fixture keeps its own copies instead of relying on the stack under test.
 */
#include "ry2api/ry3d/ryviewstack.h"

#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ViewStack, PushesPastTheDepthAreDroppedAndTheirPopsIgnored)
{
    constexpr int32_t view = 5;
    ASSERT_EQ(RyViewStackDepth(view), 0);
    // Fills the stack with 100 to 115, so the top value also tells how many entries are left: 115
    // when full, 114 after one real pop.
    for (int32_t i = 0; i < RY_VIEW_STACK_DEPTH; ++i)
        RyViewStackPush(view, 100u + uint32_t(i));
    RyViewStackPush(view, 999u); // full: not kept
    RyViewStackPush(view, 998u);
    EXPECT_EQ(RyViewStackDepth(view), RY_VIEW_STACK_DEPTH);
    EXPECT_EQ(RyViewStackTop(view), 100u + RY_VIEW_STACK_DEPTH - 1);
    // The two pops of the dropped pushes leave the kept values in place.
    RyViewStackPop(view);
    RyViewStackPop(view);
    EXPECT_EQ(RyViewStackTop(view), 100u + RY_VIEW_STACK_DEPTH - 1);
    RyViewStackPop(view);
    EXPECT_EQ(RyViewStackTop(view), 100u + RY_VIEW_STACK_DEPTH - 2);
    // Leaves the view empty, since its stack outlives this test.
    while (RyViewStackDepth(view) > 0)
        RyViewStackPop(view);
    RyViewStackPop(view); // an empty stack stays empty
    EXPECT_EQ(RyViewStackDepth(view), 0);
    EXPECT_EQ(RyViewStackTop(view), 0u);
}

TEST(ViewStack, ViewsAreSeparateAndOutOfRangeViewsKeepNothing)
{
    RyViewStackPush(1, 7u);
    RyViewStackPush(2, 8u);
    // The indices -1 and 16 lie just outside the valid range 0 to 15, one on each side.
    RyViewStackPush(-1, 9u);
    RyViewStackPush(RY_VIEW_STACK_VIEWS, 9u);
    EXPECT_EQ(RyViewStackTop(1), 7u);
    EXPECT_EQ(RyViewStackTop(2), 8u);
    EXPECT_EQ(RyViewStackDepth(-1), 0);
    EXPECT_EQ(RyViewStackDepth(RY_VIEW_STACK_VIEWS), 0);
    RyViewStackPop(RY_VIEW_STACK_VIEWS);
    RyViewStackPop(2);
    EXPECT_EQ(RyViewStackDepth(2), 0);
    EXPECT_EQ(RyViewStackTop(1), 7u);
    RyViewStackPop(1);
}

// What a client's drawing may change, put back by the pop.
class RenderStateStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMode_ = ryQFntState.mode;
        savedFlags_ = ryQFntState.flags;
        std::memcpy(savedTransform_, ryPrim2DTransform, sizeof savedTransform_);
        for (int32_t i = 0; i < RY_PRIM_CONTEXT_COUNT; ++i)
            savedHalve_[i] = g_PrimContext[i].halveColours;
    }
    void TearDown() override
    {
        // Pop writes to the same globals, so the stack is drained before the saved copies go back.
        // Refused pushes are used up before the depth falls, so a depth of zero leaves none
        // outstanding.
        while (RyRenderStateStack::Depth() > 0)
            RyRenderStateStack::Pop();
        RyQFntSetMode(savedMode_);
        ryQFntState.flags = savedFlags_;
        std::memcpy(ryPrim2DTransform, savedTransform_, sizeof savedTransform_);
        for (int32_t i = 0; i < RY_PRIM_CONTEXT_COUNT; ++i)
            g_PrimContext[i].halveColours = savedHalve_[i];
    }
    int32_t savedMode_ = 0;
    uint32_t savedFlags_ = 0;
    float savedTransform_[16] = {};
    uint32_t savedHalve_[RY_PRIM_CONTEXT_COUNT] = {};
};

TEST_F(RenderStateStackTest, PopGivesBackTheFontModeFlagsTransformAndHalving)
{
    RyQFntSetMode(4);
    ryQFntState.flags = 0x5u;
    ryPrim2DTransform[12] = 0.25f;
    g_PrimContext[0].halveColours = 1;
    g_PrimContext[1].halveColours = 0;
    ASSERT_EQ(RyRenderStateStack::Push(), 1);
    EXPECT_EQ(RyRenderStateStack::Depth(), 1);

    // Every saved value is changed, and the two contexts swap their halving, so a restore that
    // skipped a field or mixed up the contexts would show.
    RyQFntSetMode(3);
    ryQFntState.flags = 0;
    ryPrim2DTransform[12] = -9.0f;
    g_PrimContext[0].halveColours = 0;
    g_PrimContext[1].halveColours = 1;
    RyRenderStateStack::Pop();

    EXPECT_EQ(RyRenderStateStack::Depth(), 0);
    EXPECT_EQ(ryQFntState.mode, 4);
    EXPECT_EQ(ryQFntState.flags, 0x5u);
    EXPECT_EQ(ryPrim2DTransform[12], 0.25f);
    EXPECT_EQ(g_PrimContext[0].halveColours, 1u);
    EXPECT_EQ(g_PrimContext[1].halveColours, 0u);
}

TEST_F(RenderStateStackTest, NestedPushesUnwindInOrderAndAFullStackSavesNothing)
{
    for (int32_t i = 0; i < RyRenderStateStack::kDepth; ++i) {
        // Each entry carries its own index in the flags, so the pops below can prove the order 7
        // down to 0.
        ryQFntState.flags = uint32_t(i);
        ASSERT_EQ(RyRenderStateStack::Push(), 1) << i;
    }
    ryQFntState.flags = 77u;
    EXPECT_EQ(RyRenderStateStack::Push(), 0) << "full";
    EXPECT_EQ(RyRenderStateStack::Depth(), RyRenderStateStack::kDepth);
    ryQFntState.flags = 78u;
    RyRenderStateStack::Pop(); // matches the refused push: restores nothing
    EXPECT_EQ(ryQFntState.flags, 78u);
    EXPECT_EQ(RyRenderStateStack::Depth(), RyRenderStateStack::kDepth);
    for (int32_t i = RyRenderStateStack::kDepth - 1; i >= 0; --i) {
        RyRenderStateStack::Pop();
        EXPECT_EQ(ryQFntState.flags, uint32_t(i));
    }
    ryQFntState.flags = 79u;
    RyRenderStateStack::Pop(); // empty: nothing
    EXPECT_EQ(ryQFntState.flags, 79u);
}

} // namespace
