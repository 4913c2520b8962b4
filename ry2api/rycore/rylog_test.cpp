/*
 * Checks both log initialisers against files written and read through the test file layer. Each
 * test starts from cleared files and a zeroed RyAudioLogConfig, since that global would otherwise
 * carry switches from one test into the next. The two cases that open a log close its handle
 * themselves.
 */
#include "ry2api/rycore/rylog.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ry::test;

namespace {

class RyLogTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;

    void SetUp() override
    {
        ry::test::TestFilesClear();
        RyAudioLogConfig = {};
    }
    void TearDown() override { ry::test::TestFilesClear(); }
};

TEST_F(RyLogTest, EngineLogPreparesItsPanelAndWritesNoFileByDefault)
{
    RyLog log{};
    RyLogInit(&log);
    EXPECT_EQ(log.enabled, 1);
    EXPECT_STREQ(log.fontName, "Arial");
    EXPECT_EQ(log.metricsPtr, log.metrics);
    EXPECT_EQ(log.metrics[3], 12);
    EXPECT_EQ(log.colours[1], 0xFF4C5844u);
    EXPECT_EQ(log.file, 0u);
    EXPECT_FALSE(ry::test::TestFileExists("Log.txt"));
    for (const RyLogVertex& v : log.vertices) {
        // The panel starts at 100 and the smallest inset is 1, hence 101; likewise 600 - 1 gives
        // 599 and 500 - 1 gives 499.
        EXPECT_GE(v.x, 101.0f);
        EXPECT_LE(v.x, 599.0f);
        EXPECT_GE(v.y, 101.0f);
        EXPECT_LE(v.y, 499.0f);
        EXPECT_EQ(v.z, 0.5f);
        EXPECT_EQ(v.rhw, 1.0f);
        EXPECT_NE(v.colour, 0xFFu); // the first colour is not a panel colour
    }
}

TEST_F(RyLogTest, EngineLogFileWhenSwitchedOn)
{
    RyLog log{};
    log.writeToFile = 1;
    RyLogInit(&log);
    ASSERT_NE(log.file, 0u);
    RyFileClose(log.file);
    EXPECT_EQ(ry::test::TestFileRead("Log.txt"), "-- Log Started --\n\n");
}

TEST_F(RyLogTest, AudioLogReadsItsSwitches)
{
    // Mixes a lower-case key, a hexadecimal value, a quoted word with a space and an unknown key;
    // the known ones must still arrive.
    ry::test::TestFileWrite("audio\\audiolog.cfg", "GamePlay 1\nlooping 2\nRyMusic 0x10\nOnlyPlay \"theme one\"\nBogus 5\n");
    uint32_t handle = 0;
    RyAudioLogInit(&handle, "audio.log");
    ASSERT_NE(handle, 0u);
    RyFileClose(handle);
    EXPECT_EQ(ry::test::TestFileRead("audio.log"), "====AUDIO LOG STARTED===");
    EXPECT_EQ(RyAudioLogConfig.gamePlay, 1);
    EXPECT_EQ(RyAudioLogConfig.looping, 2);
    EXPECT_EQ(RyAudioLogConfig.ryMusic, 16);
    EXPECT_EQ(RyAudioLogConfig.oneShot, 0);
    ASSERT_NE(RyAudioLogConfig.onlyPlay, nullptr);
    EXPECT_STREQ(RyAudioLogConfig.onlyPlay, "theme one");
    // The log handle is closed above, so a count of 0 shows that the switch file was closed too.
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(RyLogTest, AudioLogWithoutNameStillReadsTheConfiguration)
{
    // A key with no word must not take OneShot from the following line as its text.
    ry::test::TestFileWrite("audio\\audiolog.cfg", "OnlyPlay\nOneShot 3\n");
    // A nonzero mark shows that a null name leaves the handle alone.
    uint32_t handle = 7;
    RyAudioLogInit(&handle, nullptr);
    EXPECT_EQ(handle, 7u);
    EXPECT_EQ(RyAudioLogConfig.onlyPlay, nullptr);
    EXPECT_EQ(RyAudioLogConfig.oneShot, 3);
}

TEST_F(RyLogTest, MissingConfigurationLeavesSwitchesClear)
{
    uint32_t handle = 0;
    RyAudioLogInit(&handle, nullptr);
    EXPECT_EQ(RyAudioLogConfig.gamePlay, 0);
    EXPECT_EQ(RyAudioLogConfig.onlyPlay, nullptr);
}

} // namespace
