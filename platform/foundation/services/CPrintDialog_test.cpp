#include "platform/foundation/services/CPrintDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(CPrintDialog, StartsWithNothingMadeAndNoTimer)
{
    CPrintDialog dialog;
    EXPECT_EQ(dialog.GetParentWindow(), nullptr);
    EXPECT_EQ(dialog.GetResult().reserved, 0u);
    EXPECT_EQ(dialog.GetResult().kind, 0u);
    EXPECT_EQ(dialog.GetResult().accepted, 0);
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_FALSE(dialog.HasPrintingObjects());
    EXPECT_FALSE(dialog.IsInstalled());
    EXPECT_TRUE(dialog.IsBroadcasting());
    EXPECT_FALSE(dialog.HasListeners());
}

TEST(CPrintDialog, FiringTakesTheTimerAwayAndShowsNothingWithoutPrinting)
{
    CPrintDialog dialog;
    ASSERT_EQ(dialog.Install(60.0, 0.0), 0);
    ASSERT_TRUE(dialog.IsInstalled());
    dialog.Fire();
    EXPECT_FALSE(dialog.IsInstalled());
    EXPECT_EQ(dialog.GetResult().kind, 0u);
    EXPECT_FALSE(dialog.HasPrintingObjects());
}

} // namespace
