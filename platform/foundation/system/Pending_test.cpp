#include "platform/foundation/system/Pending.h"

#include <gtest/gtest.h>

namespace {

bool NotBuiltYet()
{
    PENDING("NotBuiltYet");
    return false;
}

TEST(Pending, ReportsEachSiteOnce)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(NotBuiltYet());
    EXPECT_FALSE(NotBuiltYet());
    PENDING("OtherSite");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "pending: NotBuiltYet\npending: OtherSite\n");
}

} // namespace
