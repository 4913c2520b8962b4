/*
 * Drives the hub-screen table through the play mode's update and checks when the challenge's end
 * screen appears, what it sets off and when it goes. The fixture gives one area a 30 s limit, and
 * each Frame call sets the frame time and runs one play update, which steps the screens. The tests
 * write the challenge clock by hand and read the outcome from shared globals such as gHubScreen
 * and gLevelExit. Those globals are reset or restored around each test, so a screen left up by one
 * does not reach the next.
 */
#include "game/hub/HubScreens.h"

#include "game/app/GameCoreTestSupport_test.h"
#include "game/app/GameModes.h"
#include "game/app/PlayFrame.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelExit.h"
#include "game/levels/LevelExitTables_test.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game_test::GameCoreTest;

// The hub screens over the play frame: a challenge area with a 30 s limit whose level is played,
// the frame's own hub-screen step and the level change's close running for real, the challenge's
// end sound on the framework's sound thing.
class HubScreenPlayTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        rec_.real = {"HubScreens_Step", "HubScreen_Close"};
        tables_.Install();
        tables_.areas[1].timeTrialTime = 30;
        tables_.world.levelIndex = 1;
        gLevelExit = LevelExitState{};
        gHubScreen = HubScreenState{};
        savedTimers_ = gGameTimers;
        savedFrameTime_ = Game_FrameTime;
        Game_SetMode(&thing_, kModePlay);
    }
    void TearDown() override
    {
        gHubScreen = HubScreenState{};
        gLevelExit = LevelExitState{};
        gGameTimers = savedTimers_;
        Game_FrameTime = savedFrameTime_;
        tables_.Uninstall();
        GameCoreTest::TearDown();
    }
    void Frame(float dt)
    {
        Game_FrameTime = dt;
        Game_PlayModeUpdate(&thing_);
    }
    game_test::ExitLevelTables tables_;
    GameTimerSet savedTimers_{};
    float savedFrameTime_ = 0.0f;
};

TEST_F(HubScreenPlayTest, AChallengeOutOfTimeShowsItsEndScreenWhichSoundsThenFinishesTheLevel)
{
    game::test::GameSounds sounds({64});
    ASSERT_TRUE(sounds.ok());
    gPlayState.challengeMode = 1;
    // The limit is 30 s, so 29.5 is still short of it, while the 30.0 set further down already
    // counts as run out.
    gGameTimers.areaChallenge.time = 29.5f;
    Frame(0.5f);
    EXPECT_EQ(gHubScreen.shown, -1) << "time is left";

    gGameTimers.areaChallenge.time = 30.0f;
    Frame(0.5f);
    ASSERT_EQ(gHubScreen.shown, kHubScreenChallengeEnd);
    // The watch comes before the frame within one step, so the frame that shows the screen also
    // moves its timer from 0 to 0.5.
    EXPECT_FLOAT_EQ(gHubScreen.timer, 0.5f);
    // Steps of 0.5 are exact in a float, so the loop ends on exactly 1.5. Silence there and the
    // sound at 2.0 mean the timer has to pass 1.5, not just reach it.
    while (gHubScreen.timer < 1.5f)
        Frame(0.5f);
    EXPECT_TRUE(sounds.Playing().empty()) << "the sound waits for 1.5 s";
    Frame(0.5f);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{64}));
    EXPECT_EQ(gPlayState.challengeEndSound, 1);
    // This loop likewise ends on exactly 4.5 with the level unfinished; the next frame, at 5.0,
    // finishes it.
    while (gHubScreen.timer < 4.5f)
        Frame(0.5f);
    EXPECT_EQ(gLevelExit.endWord, 0);
    EXPECT_EQ(tables_.times[1].flags, 0u);

    Frame(0.5f);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{64})) << "once per challenge";
    EXPECT_EQ(gLevelExit.endWord, 1);
    EXPECT_EQ(tables_.times[1].flags, 1u << 25) << "a challenge is no story play";
    EXPECT_EQ(gCurrentLevelIndex, 2) << "the area's first level is chosen";
    EXPECT_EQ(gHubScreen.shown, kHubScreenChallengeEnd) << "up until the level is left";

    Game_LevelChange(&thing_);
    EXPECT_EQ(gHubScreen.shown, -1);
}

TEST_F(HubScreenPlayTest, NoEndScreenWithoutAChallengeOrATimeLimit)
{
    struct Case {
        int32_t mode;
        uint16_t limit;
        bool area;
    } cases[] = {{0, 30, true}, {1, 0, true}, {1, 30, false}};
    // Each row takes away one condition (challenge mode, limit, area) and keeps the other two,
    // with the clock at 40 s, well past a limit of 30.
    for (const Case& c : cases) {
        gHubScreen = HubScreenState{};
        gPlayState.challengeMode = c.mode;
        tables_.areas[1].timeTrialTime = c.limit;
        tables_.world.area = c.area ? &tables_.areas[1] : nullptr;
        gGameTimers.areaChallenge.time = 40.0f;
        Frame(0.5f);
        EXPECT_EQ(gHubScreen.shown, -1) << c.mode << " " << c.limit << " " << c.area;
    }
    HubScreen_Show(3); // a screen the table does not fill
    EXPECT_EQ(gHubScreen.shown, -1);
    EXPECT_EQ(HubScreen_Find(3), nullptr);
}

} // namespace
