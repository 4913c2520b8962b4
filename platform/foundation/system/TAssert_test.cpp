/*
 * Runs LogMessage with a presenter that records the alert texts and returns a preset answer, so no
 * window is needed. The log goes to the console output, which is captured from stderr and searched
 * for the expected lines. The fixture puts the globals, the suppression table and the alert switch
 * into a known state before each test.
 */
#include "platform/foundation/system/TAssert.h"

#include "platform/foundation/system/CDebugLog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Shown {
    std::string errorText;
    std::string explanation;
};
std::vector<Shown> gShown;
TAssert::AlertChoice gAnswer = TAssert::kAlertContinue;
SDL_Keymod gModsWhileAnswering = KMOD_NONE;

TAssert::AlertChoice Answer(const char* errorText, const char* explanation)
{
    gShown.push_back({errorText, explanation});
    // Set during the alert because ShowAlert looks at the Option key only after the presenter has
    // returned.
    SDL_SetModState(gModsWhileAnswering);
    return gAnswer;
}

class TAssertTest : public testing::Test {
protected:
    void SetUp() override
    {
        gShown.clear();
        gAnswer = TAssert::kAlertContinue;
        gModsWhileAnswering = KMOD_NONE;
        // Decisions outlive a test, as the table belongs to the process; a place suppressed
        // earlier would stay silent here.
        TAssert::ResetSuppressions();
        TAssert::SetAlertPresenter(&Answer);
        TAssert::SetShowAlerts(true);
        CDebugLog::GetInstance()->SetOutputs(kLogConsole);
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Ends the capture SetUp began; the next test starts its own.
        testing::internal::GetCapturedStderr();
        CDebugLog::GetInstance()->SetOutputs(0);
        TAssert::SetShowAlerts(false);
        TAssert::SetAlertPresenter(nullptr);
        SDL_SetModState(KMOD_NONE);
    }
    // Debug log output since the last call.
    std::string Log()
    {
        // Fetching the output ends the capture, so a new one starts at once. TearDown relies on a
        // capture still running.
        std::string out = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return out;
    }
};

TEST_F(TAssertTest, WritesFileLineAndMessageAtErrorLevel)
{
    // The directory must vanish from both the alert and the log line.
    TAssert::LogMessage("/src/deep/Shader.cpp", 42, "bad register %d of %s", 7, "r0");
    std::string out = Log();
    EXPECT_NE(out.find(" E: Shader.cpp, 42, bad register 7 of r0\n"), std::string::npos) << out;
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].errorText, "Shader.cpp (line 42)");
    EXPECT_EQ(gShown[0].explanation, "bad register 7 of r0");
}

TEST_F(TAssertTest, NoAlertWhileAlertsAreOff)
{
    TAssert::SetShowAlerts(false);
    EXPECT_FALSE(TAssert::GetShowAlerts());
    gAnswer = TAssert::kAlertSuppress;
    TAssert::LogMessage("a.cpp", 1, "quiet");
    EXPECT_TRUE(gShown.empty());
    // The table was not touched: switched on, the same assertion asks.
    TAssert::SetShowAlerts(true);
    TAssert::LogMessage("a.cpp", 1, "asks");
    EXPECT_EQ(gShown.size(), 1u);
    EXPECT_NE(Log().find("a.cpp, 1, quiet\n"), std::string::npos);
}

TEST_F(TAssertTest, SuppressedAssertionsAreStillLogged)
{
    gAnswer = TAssert::kAlertSuppress;
    TAssert::LogMessage("b.cpp", 9, "first");
    TAssert::LogMessage("b.cpp", 9, "second text, same place");
    TAssert::LogMessage("b.cpp", 10, "other line");
    EXPECT_EQ(gShown.size(), 2u);
    std::string out = Log();
    EXPECT_NE(out.find("b.cpp, 9, first\n"), std::string::npos);
    EXPECT_NE(out.find("b.cpp, 9, second text, same place\n"), std::string::npos);
    EXPECT_TRUE(TAssert::GetShowAlerts());
}

TEST_F(TAssertTest, ContinueAndDebugAskAgain)
{
    // Continue, Debug and Failed are each followed by another call from the same place. Four
    // alerts from four calls show that none of these answers is remembered as a suppression.
    TAssert::LogMessage("c.cpp", 3, "x");
    gAnswer = TAssert::kAlertDebug; // no debugger attached: carries on
    TAssert::LogMessage("c.cpp", 3, "x");
    gAnswer = TAssert::kAlertFailed;
    TAssert::LogMessage("c.cpp", 3, "x");
    TAssert::LogMessage("c.cpp", 3, "x");
    EXPECT_EQ(gShown.size(), 4u);
}

TEST_F(TAssertTest, SuppressWithOptionHeldStopsAllAlerts)
{
    gAnswer = TAssert::kAlertSuppress;
    gModsWhileAnswering = KMOD_LALT;
    TAssert::LogMessage("d.cpp", 1, "one");
    EXPECT_FALSE(TAssert::GetShowAlerts());
    // Another file and line, so its silence comes from the switch and not from the suppression of
    // d.cpp.
    TAssert::LogMessage("e.cpp", 2, "two");
    EXPECT_EQ(gShown.size(), 1u);
    EXPECT_NE(Log().find("e.cpp, 2, two\n"), std::string::npos);
}

TEST_F(TAssertTest, OtherThreadsOnlyLog)
{
    // Joined before the checks, so the worker has finished logging when the results are read.
    std::thread([] { TAssert::LogMessage("f.cpp", 5, "from a worker"); }).join();
    EXPECT_TRUE(gShown.empty());
    EXPECT_NE(Log().find("f.cpp, 5, from a worker\n"), std::string::npos);
}

TEST_F(TAssertTest, OverlongMessagesAreReplaced)
{
    // Ten bytes more than the whole buffer, so the text cannot fit and the overflow note takes its
    // place in both the log and the alert.
    std::string huge(TAssert::kMessageBufferSize + 10, 'm');
    TAssert::LogMessage("g.cpp", 6, "%s", huge.c_str());
    EXPECT_NE(Log().find("g.cpp, 6, ** TAssert::LogMessage overflow **\n"), std::string::npos);
    ASSERT_EQ(gShown.size(), 1u);
    // A message that fits is cut to 255 bytes in the alert only.
    std::string longText(400, 'k');
    // Plain ASCII, so the cut falls at exactly 255 bytes with no character to keep whole; the log
    // still gets all 400.
    TAssert::LogMessage("g.cpp", 7, "%s", longText.c_str());
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[1].explanation.size(), 255u);
    EXPECT_NE(Log().find("g.cpp, 7, " + longText + "\n"), std::string::npos);
}

} // namespace
