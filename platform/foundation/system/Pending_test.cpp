/*
 * Checks the PENDING macro by capturing what the debug log writes to stderr. The log is switched
 * on and off through its outputs.
 */
#include "platform/foundation/system/Pending.h"

#include "platform/foundation/system/CDebugLog.h"

#include <gtest/gtest.h>

namespace {

bool NotBuiltYet()
{
    PENDING("NotBuiltYet");
    return false;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(Pending, ReportsEachSiteOnceToTheDebugLog)
{
    CDebugLog* log = CDebugLog::GetInstance();
    log->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(NotBuiltYet());
    // The second call runs through the same expansion of the macro, whose static flag is already
    // set, so it adds no line.
    EXPECT_FALSE(NotBuiltYet());
    PENDING("OtherSite");
    std::string out = testing::internal::GetCapturedStderr();
    log->SetOutputs(0);
    EXPECT_EQ(Count(out, " W: pending: NotBuiltYet\n"), 1u) << out;
    EXPECT_EQ(Count(out, " W: pending: OtherSite\n"), 1u) << out;
    // Two line ends in total prove that nothing else was logged.
    EXPECT_EQ(Count(out, "\n"), 2u) << out;
}

TEST(Pending, SilentWhileTheLogIsOff)
{
    CDebugLog::GetInstance()->SetOutputs(0);
    testing::internal::CaptureStderr();
    PENDING("Quiet");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
