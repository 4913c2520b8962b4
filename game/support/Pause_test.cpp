/*
 * Runs the pause transitions with services that only write notes to a recorder, so a test can
 * compare the exact calls and their order as strings. The pause words are read straight from
 * gPause and the framework. The challenge timer is tested without the fixture, since it depends
 * only on its arguments.
 */
#include "game/support/GameCoreTestSupport_test.h"

#include "game/support/Pause.h"

#include <string>

namespace {

using game_test::GameCoreTest;
using game_test::gRecorder;

// A global because the captureless lambda in SetUp has to read it.
int32_t gDisplayOpen = 0;

class PauseTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        // gPause outlives each test, so it starts from defaults here and is reset again in
        // TearDown.
        gPause = PauseState{};
        gDisplayOpen = 0;
        GameServices& s = gGameServices;
        s.interactiveDisplayOpen = [] { return gDisplayOpen; };
        s.musicFade = [](float volume, float seconds, uint32_t kinds, int32_t pause) {
            gRecorder->Note("fade " + std::to_string(volume) + " " + std::to_string(seconds) + " " +
                            std::to_string(kinds) + (pause ? " pause" : " resume"));
        };
        s.pushPauseMenu = [] { gRecorder->Note("pushPauseMenu"); };
        s.restoreMenus = [] { gRecorder->Note("restoreMenus"); };
        s.playGameSound = [](int32_t id) { gRecorder->Note("sound " + std::to_string(id)); };
    }
    void TearDown() override
    {
        gPause = PauseState{};
        GameCoreTest::TearDown();
    }
};

TEST_F(PauseTest, APauseWaitsForOpenDisplaysAndFadesTheMusicOut)
{
    gDisplayOpen = 1;
    Pause_Begin(0, 2, 1);
    EXPECT_TRUE(rec_.Steps().empty());
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
    // Still the default pad: a refused pause must not record who asked.
    EXPECT_EQ(gPause.pad, -1);

    gDisplayOpen = 0;
    Pause_Begin(0, 2, 1);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 1);
    EXPECT_EQ(gPause.renderPaused, 1);
    EXPECT_EQ(gPause.menuFlag, 1);
    EXPECT_EQ(gPause.pad, 2);
    // The order matters here: the fade comes first, then the menu, then the sound. std::to_string
    // prints floats with six decimals, hence 0.500000.
    EXPECT_EQ(rec_.Steps(),
              (std::vector<std::string>{"fade 0.000000 0.500000 16 pause", "pushPauseMenu", "sound 75"}));
}

TEST_F(PauseTest, AResumeAsksForItsSoundAndTheMenusOnlyWhenTold)
{
    // The paused state is set by hand instead of through Pause_Begin, so the recorder holds only
    // the steps of Pause_End.
    gKuboGameFramework.frame.paused = 1;
    gPause.renderPaused = gPause.menuFlag = 1;
    Pause_End(0, 0, 0);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
    EXPECT_EQ(gPause.renderPaused, 0);
    EXPECT_EQ(gPause.menuFlag, 0);
    EXPECT_EQ(rec_.Steps(), (std::vector<std::string>{"fade 1.000000 0.500000 16 resume"}));
    // Emptied so that the second resume is compared on its own.
    rec_.steps.clear();
    Pause_End(0, 1, 1);
    EXPECT_EQ(rec_.Steps(),
              (std::vector<std::string>{"restoreMenus", "fade 1.000000 0.500000 16 resume", "sound 76"}));

    // Clearing the state also frees a pending pause record.
    thing_.pauseRequest = new KuboGameThingPauseRequest;
    gKuboGameFramework.frame.paused = 1;
    // The call deletes the record allocated above, so the test must not delete it too.
    Pause_ClearState(&thing_);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
}

TEST(ChallengeTimer, NeverNegativeAndShownTwoThirdsOfTheTime)
{
    EXPECT_EQ(Challenge_RemainingTime(60.0f, 75.0f), 0.0f);
    EXPECT_EQ(Challenge_RemainingTime(60.0f, 15.0f), 45.0f);
    struct Case {
        float timer;
        bool shown;
    };
    // The pairs sit on either side of the 0.2 and 0.3 edges, and the last two repeat the check ten
    // cycles later, at remainders of about 0.15 and 0.25.
    const Case cases[] = {{0.0f, true}, {0.19f, true}, {0.21f, false}, {0.29f, false}, {0.31f, true}, {3.15f, true},
                          {3.25f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Challenge_TimeShown(c.timer), c.shown) << c.timer;
}

} // namespace
