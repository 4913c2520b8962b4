#include "game/app/GameCoreTestSupport_test.h"

#include "game/app/Pause.h"

#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/PlayModes.h"
#include "game/app/GameIdTables.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/front-end/GameMenus.h"
#include "game/levels/LevelHelpers.h"
#include "game/app/PlayFrameSteps.h"
#include "gameapi/framework/FrameworkText.h"
#include "game/front-end/MenuPages.h"
#include "gameapi/sound/SoundInterface.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using game_test::GameCoreTest;
using game_test::gRecorder;

// The pause over the real neighbours: a display of the display manager (in
// its opening transition or idle), the framework's music player, and the
// game's menus registered with the menu stack (the pause menu among them).
class PauseTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        gPause = PauseState{};
        GameServices& s = gGameServices;
        s.playGameSound = [](int32_t id) { gRecorder->Note("sound " + std::to_string(id)); };
        keptDisplays_ = theInteractiveDisplayManager.displays;
        keptDisplayCount_ = theInteractiveDisplayManager.count;
        display_.stateTime = kDisplayIdleStateTime;
        theInteractiveDisplayManager.displays = displayList_;
        theInteractiveDisplayManager.count = 1;
        keptSound_ = gSoundSystem;
        gSoundSystem = &sound_;
        keptPauseMenu_ = MenuIdTable[kMenuIdPauseEntry];
        MenuIdTable[kMenuIdPauseEntry] = kMenuIdTableValues[kMenuIdPauseEntry];
        keptPages_ = gMenuPageServices;
        GameMenus_Register();
        Menu_ResetStack();
    }
    void TearDown() override
    {
        gPause = PauseState{};
        Menu_ResetStack();
        gMenuPageServices = keptPages_;
        MenuIdTable[kMenuIdPauseEntry] = keptPauseMenu_;
        gSoundSystem = keptSound_;
        theInteractiveDisplayManager.displays = keptDisplays_;
        theInteractiveDisplayManager.count = keptDisplayCount_;
        GameCoreTest::TearDown();
    }
    // The music's fade: its target volume and the rate per second.
    std::pair<float, float> Fade() const { return {sound_.music.targetVolume, sound_.music.fadeRate}; }

    InteractiveDisplay display_;
    InteractiveDisplay* displayList_[1] = {&display_};
    InteractiveDisplay** keptDisplays_ = nullptr;
    uint32_t keptDisplayCount_ = 0;
    SoundInterface sound_;
    SoundInterface* keptSound_ = nullptr;
    int32_t keptPauseMenu_ = 0;
    MenuPageServices keptPages_{};
};

TEST_F(PauseTest, APauseWaitsForOpenDisplaysAndFadesTheMusicOut)
{
    display_.stateTime = 0.5f; // still opening
    sound_.music.targetVolume = 1.0f;
    Pause_Begin(0, 2, 1);
    EXPECT_TRUE(rec_.Steps().empty());
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
    EXPECT_EQ(gPause.pad, -1);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(sound_.music.targetVolume, 1.0f);

    display_.stateTime = kDisplayIdleStateTime;
    Pause_Begin(0, 2, 1);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 1);
    EXPECT_EQ(gPause.renderPaused, 1);
    EXPECT_EQ(gPause.menuFlag, 1);
    EXPECT_EQ(gPause.pad, 2);
    EXPECT_EQ(Fade(), (std::pair<float, float>{0.0f, 2.0f})) << "out in half a second";
    EXPECT_EQ(Menu_Depth(), 1);
    EXPECT_EQ(Menu_GetCurrentId(), kMenuIdTableValues[kMenuIdPauseEntry]) << "the pause menu on the stack";
    EXPECT_EQ(rec_.Steps(), (std::vector<std::string>{"sound 75"}));

    // Without the menu byte no menu is pushed.
    Menu_ResetStack();
    Pause_Begin(0, 1, 0);
    EXPECT_EQ(Menu_Depth(), 0);
}

TEST_F(PauseTest, AResumeAsksForItsSoundAndTheMenusOnlyWhenTold)
{
    gKuboGameFramework.frame.paused = 1;
    gPause.renderPaused = gPause.menuFlag = 1;
    Menu_PushPause();
    ASSERT_EQ(Menu_Depth(), 1);
    Pause_End(0, 0, 0);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
    EXPECT_EQ(gPause.renderPaused, 0);
    EXPECT_EQ(gPause.menuFlag, 0);
    EXPECT_EQ(Fade(), (std::pair<float, float>{1.0f, 2.0f})) << "back in half a second";
    EXPECT_EQ(Menu_Depth(), 1) << "the menus stay";
    EXPECT_TRUE(rec_.Steps().empty());
    Pause_End(0, 1, 1);
    EXPECT_EQ(Menu_Depth(), 0) << "the menus' state goes back";
    EXPECT_EQ(rec_.Steps(), (std::vector<std::string>{"sound 76"}));

    // Clearing the state also frees a pending pause record.
    thing_.pauseRequest = new KuboGameThingPauseRequest;
    gKuboGameFramework.frame.paused = 1;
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
    const Case cases[] = {{0.0f, true}, {0.19f, true}, {0.21f, false}, {0.29f, false}, {0.31f, true}, {3.15f, true},
                          {3.25f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Challenge_TimeShown(c.timer), c.shown) << c.timer;
}

// The challenge screen's draw, recorded: each line is what one draw was given.
class ChallengeScreenTest : public ::testing::Test {
protected:
    static std::vector<std::string>* sDraws;
    void SetUp() override
    {
        savedDraw_ = gChallengeScreenDraw;
        savedTimers_ = gGameTimers;
        savedMode_ = gPlayState.challengeMode;
        savedWorld_ = gCurrentWorld;
        gChallengeScreen = ChallengeScreenState{};
        sDraws = &draws_;
        gChallengeScreenDraw.printText = [](const char* text, float hs, float vs, float r, float g, float b,
                                            uint8_t alpha, uint8_t shadow) {
            char line[128];
            std::snprintf(line, sizeof line, "text %s %.3f %.1f %.1f %.1f %.1f %d %d", text, hs, vs, r, g, b, alpha,
                          shadow);
            sDraws->push_back(line);
        };
        gChallengeScreenDraw.printBox = [](const char* text, float hs, float vs, float colour, uint8_t alpha,
                                           uint8_t shadow, float size) {
            char line[160];
            std::snprintf(line, sizeof line, "box %s %.3f %.1f %.1f %d %d %.1f", text, hs, vs, colour, alpha, shadow,
                          size);
            sDraws->push_back(line);
        };
        gChallengeScreenDraw.drawCounter = [](float x, float y, int32_t value, int32_t total) {
            char line[64];
            std::snprintf(line, sizeof line, "counter %.2f %.2f %d/%d", x, y, value, total);
            sDraws->push_back(line);
        };
        area_.timeTrialTime = 90;
        world_.area = &area_;
        gCurrentWorld = &world_;
        gPlayState.challengeMode = 2;
        gChallengeScreen.counterPosition[0] = 0.25f;
        gChallengeScreen.counterPosition[1] = -0.5f;
        gChallengeScreen.shownValue = 7;
    }
    void TearDown() override
    {
        gChallengeScreenDraw = savedDraw_;
        gGameTimers = savedTimers_;
        gPlayState.challengeMode = savedMode_;
        gCurrentWorld = savedWorld_;
        gChallengeScreen = ChallengeScreenState{};
        sDraws = nullptr;
    }
    std::string Time(float seconds)
    {
        char text[32];
        FormatTime(seconds, 0, 1, 1, text, sizeof text);
        return text;
    }
    std::vector<std::string> draws_;
    ChallengeScreenDraw savedDraw_{};
    GameTimerSet savedTimers_{};
    int32_t savedMode_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    AreaRecord area_;
    WorldInfo world_;
};
std::vector<std::string>* ChallengeScreenTest::sDraws = nullptr;

TEST_F(ChallengeScreenTest, TheTimedModeBlinksTheTimeTheAreaHasLeftNeverBelowZero)
{
    struct Case {
        float playTimer, challengeTimer;
        bool shown;
        float left;
    };
    const Case cases[] = {
        {0.1f, 30.0f, true, 60.0f},   // first 0.2 s of the 0.3 s
        {0.25f, 30.0f, false, 0.0f},  // the dark tenth
        {3.05f, 89.5f, true, 0.5f},
        {6.0f, 120.0f, true, 0.0f},   // past the limit: 0, not negative
    };
    for (const Case& c : cases) {
        draws_.clear();
        gGameTimers.play.time = c.playTimer;
        gGameTimers.areaChallenge.time = c.challengeTimer;
        Challenge_DrawTimer();
        std::vector<std::string> expected;
        if (c.shown)
            expected.push_back("text " + Time(c.left) + " 0.745 1.0 0.6 0.6 0.6 255 191");
        expected.push_back("counter 0.25 -0.50 7/10");
        EXPECT_EQ(draws_, expected) << c.playTimer << " " << c.challengeTimer;
    }

    // No area: a limit of 0.
    draws_.clear();
    world_.area = nullptr;
    gGameTimers.play.time = 0.0f;
    Challenge_DrawTimer();
    ASSERT_EQ(draws_.size(), 2u);
    EXPECT_EQ(draws_[0], "text " + Time(0.0f) + " 0.745 1.0 0.6 0.6 0.6 255 191");
}

TEST_F(ChallengeScreenTest, OtherModesShowTheTextOnlyWhenSwitchedOnAndTheOverlayHidesAllButTheCounter)
{
    const std::string text = GameText_Get(kChallengeText);
    gPlayState.challengeMode = 1;
    gGameTimers.play.time = 0.1f;
    Challenge_DrawTimer();
    EXPECT_EQ(draws_, (std::vector<std::string>{"counter 0.25 -0.50 7/10"}));

    draws_.clear();
    gChallengeScreen.textSwitch = 1;
    Challenge_DrawTimer();
    gChallengeScreen.brightText = 1;
    Challenge_DrawTimer();
    EXPECT_EQ(draws_, (std::vector<std::string>{"box " + text + " 0.745 1.0 1.0 191 31 1.7", "counter 0.25 -0.50 7/10",
                                                "box " + text + " 0.745 1.0 1.0 255 63 1.7",
                                                "counter 0.25 -0.50 7/10"}));

    for (int32_t mode : {1, 2}) {
        draws_.clear();
        gPlayState.challengeMode = mode;
        gChallengeScreen.overlayWord = 1;
        Challenge_DrawTimer();
        EXPECT_EQ(draws_, (std::vector<std::string>{"counter 0.25 -0.50 7/10"})) << mode;
    }
}

} // namespace
