/*
 * Checks the work-area lookup without a display and with a real one, resetting the shared display
 * manager in both cases.
 */
#include "Pellum/WorkArea.h"

#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <gtest/gtest.h>

namespace {

TEST(WorkArea, WithoutADisplayIsEmpty)
{
    CDisplayManager::ResetForTesting();
    // Starting at -1 proves that the zeros below were written by the call.
    std::int32_t left = -1, top = -1, right = -1, bottom = -1;
    EXPECT_FALSE(GetWorkAreaBounds(left, top, right, bottom));
    // The combined value is zero only when all four edges are zero.
    EXPECT_EQ(left | top | right | bottom, 0);
}

TEST(WorkArea, IsTheCurrentDisplaysRectangle)
{
    // The real display module on SDL's offscreen display.
    CDisplayManager::ResetForTesting();
    CDisplayManager::AddModule(2, new CDMModuleCG());
    ASSERT_EQ(CDisplayManager::Initialise(CDisplayRef::MainDisplay(), 0, nullptr), 0);
    const CDisplayRef display = GetCurrentDisplay();
    ASSERT_TRUE(display.IsValid());

    std::int32_t left = -1, top = -1, right = -1, bottom = -1;
    ASSERT_TRUE(GetWorkAreaBounds(left, top, right, bottom));
    const Rect bounds = display.GetRect();
    EXPECT_EQ(left, bounds.left);
    EXPECT_EQ(top, bounds.top);
    EXPECT_EQ(right, bounds.right);
    EXPECT_EQ(bottom, bounds.bottom);
    EXPECT_GT(right - left, 0);
    EXPECT_GT(bottom - top, 0);
    // Leaves no registered module behind for later tests.
    CDisplayManager::ResetForTesting();
}

} // namespace
