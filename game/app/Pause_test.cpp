/*
 * Checks the pause and the challenge screen by their visible effects: the paused words, the
 * music's fade, the sounds playing, the menu stack and the printed text runs. PauseTest puts one
 * display of its own into the display manager, and its state time decides whether a pause is let
 * through. ChallengeScreenTest points the current world and the text printer at its own members
 * and reads each drawn line back as text plus colour. Both fixtures change globals, so each SetUp
 * keeps the old values for TearDown to put back.
 */
#include "game/app/GameCoreTestSupport_test.h"

#include "game/app/Pause.h"
#include "game/hub/HubScreens.h"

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
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/sound/SoundInterface.h"

#include "gameapi/gui/DrawnTextTestSupport_test.h"
#include "gameapi/gui/GUITestFont_test.h"
#include "ry2api/ry3d/ryqfonttext.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using game_test::GameCoreTest;
using game_test::gRecorder;

// The pause over the real neighbours: a display of the display manager (in
// its opening transition or idle), the framework's sound thing with its music
// player and the pause's two sounds, and the game's menus registered with the
// menu stack (the pause menu among them).
class PauseTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        gPause = PauseState{};
        // Only the two ids the pause code plays are asked for, so Played() can be compared with
        // exact lists.
        sounds_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{75, 76});
        ASSERT_TRUE(sounds_->ok());
        keptDisplays_ = theInteractiveDisplayManager.displays;
        keptDisplayCount_ = theInteractiveDisplayManager.count;
        // Idle counts as not open, so a pause goes through unless a test moves the state time.
        display_.stateTime = kDisplayIdleStateTime;
        theInteractiveDisplayManager.displays = displayList_;
        theInteractiveDisplayManager.count = 1;
        keptPauseMenu_ = MenuIdTable[kMenuIdPauseEntry];
        MenuIdTable[kMenuIdPauseEntry] = kMenuIdTableValues[kMenuIdPauseEntry];
        GameMenus_Register();
        Menu_ResetStack();
    }
    // The display list is a member of this fixture, so the manager must get its old list back
    // before the fixture goes. The base fixture is taken down last, as it was set up first.
    void TearDown() override
    {
        gPause = PauseState{};
        Menu_ResetStack();
        MenuIdTable[kMenuIdPauseEntry] = keptPauseMenu_;
        sounds_.reset();
        theInteractiveDisplayManager.displays = keptDisplays_;
        theInteractiveDisplayManager.count = keptDisplayCount_;
        GameCoreTest::TearDown();
    }
    // The music's fade: its target volume and the rate per second.
    static std::pair<float, float> Fade() { return {gSoundSystem->music.targetVolume, gSoundSystem->music.fadeRate}; }
    std::vector<int32_t> Played() const { return sounds_->Playing(); }

    // The manager takes an array of display pointers, hence the one-entry list beside the display
    // itself.
    InteractiveDisplay display_;
    InteractiveDisplay* displayList_[1] = {&display_};
    InteractiveDisplay** keptDisplays_ = nullptr;
    uint32_t keptDisplayCount_ = 0;
    std::unique_ptr<game::test::GameSounds> sounds_;
    int32_t keptPauseMenu_ = 0;
};

TEST_F(PauseTest, APauseWaitsForOpenDisplaysAndFadesTheMusicOut)
{
    display_.stateTime = 0.5f; // still opening
    // Starts at full volume so that a fade begun by the refused pause would show in the target
    // checked below.
    gSoundSystem->music.targetVolume = 1.0f;
    Pause_Begin(0, 2, 1);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
    EXPECT_EQ(gPause.pad, -1);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gSoundSystem->music.targetVolume, 1.0f);

    display_.stateTime = kDisplayIdleStateTime;
    Pause_Begin(0, 2, 1);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 1);
    EXPECT_EQ(gPause.renderPaused, 1);
    EXPECT_EQ(gPause.menuFlag, 1);
    EXPECT_EQ(gPause.pad, 2);
    // A full volume step of 1 over 0.5 s is a rate of 2 per second.
    EXPECT_EQ(Fade(), (std::pair<float, float>{0.0f, 2.0f})) << "out in half a second";
    EXPECT_EQ(Menu_Depth(), 1);
    EXPECT_EQ(Menu_GetCurrentId(), kMenuIdTableValues[kMenuIdPauseEntry]) << "the pause menu on the stack";
    // One sound for two calls: the refused pause played none.
    EXPECT_EQ(Played(), (std::vector<int32_t>{75}));

    // Without the menu byte no menu is pushed.
    Menu_ResetStack();
    // The earlier pause is still on and Pause_Begin runs in full again; the stack was emptied
    // first so that its menu does not count here.
    Pause_Begin(0, 1, 0);
    EXPECT_EQ(Menu_Depth(), 0);
}

TEST_F(PauseTest, AResumeAsksForItsSoundAndTheMenusOnlyWhenTold)
{
    // The paused state is set by hand instead of through Pause_Begin, so no pause sound is among
    // those playing when the resume is checked.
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
    EXPECT_TRUE(Played().empty());
    // Nothing is paused any more, but Pause_End does not ask, so the sound and the menus can be
    // checked on their own.
    Pause_End(0, 1, 1);
    EXPECT_EQ(Menu_Depth(), 0) << "the menus' state goes back";
    EXPECT_EQ(Played(), (std::vector<int32_t>{76}));

    // Clearing the state also frees a pending pause record.
    thing_.pauseRequest = new KuboGameThingPauseRequest;
    // Set again because the resumes above cleared it; otherwise the last check would pass without
    // Pause_ClearState doing anything.
    gKuboGameFramework.frame.paused = 1;
    Pause_ClearState(&thing_);
    EXPECT_EQ(thing_.pauseRequest, nullptr);
    EXPECT_EQ(gKuboGameFramework.frame.paused, 0);
}

TEST(ChallengeTimer, NeverNegativeAndShownTwoThirdsOfTheTime)
{
    // 60 less 75 is -15, held at 0.
    EXPECT_EQ(Challenge_RemainingTime(60.0f, 75.0f), 0.0f);
    EXPECT_EQ(Challenge_RemainingTime(60.0f, 15.0f), 45.0f);
    struct Case {
        float timer;
        bool shown;
    };
    // The timers keep off the exact edges at 0.2 and 0.3, where float rounding would decide the
    // answer. 3.15 and 3.25 lie in the eleventh period, 0.15 and 0.25 into it.
    const Case cases[] = {{0.0f, true}, {0.19f, true}, {0.21f, false}, {0.29f, false}, {0.31f, true}, {3.15f, true},
                          {3.25f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Challenge_TimeShown(c.timer), c.shown) << c.timer;
}

// The challenge screen's draw through the real text printer and hub counter: each line is one
// printed run, its text and colour (0xAABBGGRR), in a font in memory.
class ChallengeScreenTest : public ::testing::Test {
protected:
    // The lines drawn so far, each its text and colour; a test may erase them.
    std::vector<std::string>& Draws()
    {
        // Moves the new runs into draws_ and empties the recorder, so a run is listed once however
        // often this is called. Draws().clear() therefore also drops runs not read yet.
        for (const gui::test::DrawnText::Run& r : drawn_.Runs()) {
            char colour[16];
            // One space and eight hex digits: the last nine characters of an entry are its colour,
            // which the boxed helper below relies on.
            std::snprintf(colour, sizeof colour, " %08X", unsigned(r.colour));
            draws_.push_back(r.text + colour);
        }
        drawn_.Runs().clear();
        return draws_;
    }
    void SetUp() override
    {
        savedTimers_ = gGameTimers;
        savedMode_ = gPlayState.challengeMode;
        savedWorld_ = gCurrentWorld;
        savedText_ = GUIText_State();
        savedQFnt_ = ryQFntState;
        // The text state starts from its initial values, so the font has to be set after this
        // line.
        GUIText_State() = GUITextState_Initial();
        drawn_.Watch(font_);
        GUIText_State().mainFont = &font_.font;
        ryQFntState.xUnit = 0.01f;
        ryQFntState.yUnit = -0.01f;
        gChallengeScreen = ChallengeScreenState{};
        // A limit of 90 s: the time left in the tests is 90 less the challenge timer.
        area_.timeTrialTime = 90;
        world_.area = &area_;
        gCurrentWorld = &world_;
        gPlayState.challengeMode = 2;
        gChallengeScreen.counterPosition[0] = 0.25f;
        gChallengeScreen.counterPosition[1] = -0.5f;
        gChallengeScreen.shownValue = 7;
    }
    // The current world and the main font point at members of this fixture, so both must be put
    // back before it goes.
    void TearDown() override
    {
        gGameTimers = savedTimers_;
        gPlayState.challengeMode = savedMode_;
        gCurrentWorld = savedWorld_;
        GUIText_State() = savedText_;
        ryQFntState = savedQFnt_;
        gChallengeScreen = ChallengeScreenState{};
    }
    // Formats with the same arguments as Challenge_DrawTimer, so the expected text follows the
    // formatter instead of a fixed layout.
    std::string Time(float seconds)
    {
        char text[32];
        FormatTime(seconds, 0, 1, 1, text, sizeof text);
        return text;
    }
    // The hub's counter: pink, opaque on the printer's 0..128 scale (which halves the colour too).
    static constexpr const char* kCounter = "7/10 803F007F";
    gui::test::TestFont font_{16.0f};
    // Declared after the font it watches, and so destroyed before it.
    gui::test::DrawnText drawn_;
    std::vector<std::string> draws_;
    GameTimerSet savedTimers_{};
    int32_t savedMode_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    GUITextState savedText_;
    RyQFntState savedQFnt_;
    AreaRecord area_;
    WorldInfo world_;
};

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
        Draws().clear();
        gGameTimers.play.time = c.playTimer;
        gGameTimers.areaChallenge.time = c.challengeTimer;
        Challenge_DrawTimer();
        std::vector<std::string> expected;
        // The grey byte 153 halves to 76, which is 4C, and the alpha 255 to 127, which is 7F.
        if (c.shown)
            expected.push_back(Time(c.left) + " 7F4C4C4C"); // grey 0.6 and alpha 255, halved
        // Expected in the dark part too, and last, since the counter is drawn after the time.
        expected.push_back(kCounter);
        EXPECT_EQ(Draws(), expected) << c.playTimer << " " << c.challengeTimer;
    }

    // No area: a limit of 0.
    Draws().clear();
    // The challenge timer still holds 120 from the last case, so the limit of 0 gives -120, held
    // at 0.
    world_.area = nullptr;
    gGameTimers.play.time = 0.0f;
    Challenge_DrawTimer();
    ASSERT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Draws()[0], Time(0.0f) + " 7F4C4C4C");
}

// The hub screens draw the challenge's end screen through the table's entry only while it is up.
TEST_F(ChallengeScreenTest, TheHubScreensDrawTheChallengeEndOnlyWhileItIsUp)
{
    gGameTimers.play.time = 0.1f;
    // 5 s past the limit of 90, so the end screen shows a time of 0.
    gGameTimers.areaChallenge.time = 95.0f;
    HubScreens_Draw();
    EXPECT_TRUE(Draws().empty());
    HubScreen_Show(kHubScreenChallengeEnd);
    HubScreens_Draw();
    EXPECT_EQ(Draws(), (std::vector<std::string>{Time(0.0f) + " 7F4C4C4C", kCounter}));
    HubScreen_Close();
    Draws().clear();
    HubScreens_Draw();
    EXPECT_TRUE(Draws().empty());
}

TEST_F(ChallengeScreenTest, OtherModesShowTheTextOnlyWhenSwitchedOnAndTheOverlayHidesAllButTheCounter)
{
    const std::string text = GameText_Get(kChallengeText);
    // An empty text would equal an empty join, and the box checks below would pass with nothing
    // drawn.
    ASSERT_FALSE(text.empty());
    gPlayState.challengeMode = 1;
    // Within the shown part of the blink, so a missing time is owed to the mode and not to the
    // dark part.
    gGameTimers.play.time = 0.1f;
    Challenge_DrawTimer();
    EXPECT_EQ(Draws(), (std::vector<std::string>{kCounter}));

    // The box's runs, joined: the text whole, white at alpha 191 or 255, halved.
    auto boxed = [&](const char* colour) {
        // Joins only the runs whose last eight characters match the colour, without their
        // nine-character tail. The counter has another colour and drops out, and a run in a wrong
        // colour leaves the join short.
        std::string joined;
        for (const std::string& d : Draws())
            if (d.size() > 9 && d.compare(d.size() - 8, 8, colour) == 0)
                joined += d.substr(0, d.size() - 9);
        return joined;
    };
    // The box may split the text into several runs, so spaces are left out of the comparison on
    // both sides.
    auto spaceless = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
        return s;
    };
    Draws().clear();
    gChallengeScreen.textSwitch = 1;
    Challenge_DrawTimer();
    // The alpha 191 halves to 95, which is 5F; the white bytes 255 halve to 7F.
    EXPECT_EQ(spaceless(boxed("5F7F7F7F")), spaceless(text));
    EXPECT_EQ(Draws().back(), kCounter);
    Draws().clear();
    gChallengeScreen.brightText = 1;
    Challenge_DrawTimer();
    EXPECT_EQ(spaceless(boxed("7F7F7F7F")), spaceless(text));
    EXPECT_EQ(Draws().back(), kCounter);

    // The text switch is still on and the play timer still in the shown part, so without the
    // overlay word either mode would draw a line besides the counter.
    for (int32_t mode : {1, 2}) {
        Draws().clear();
        gPlayState.challengeMode = mode;
        gChallengeScreen.overlayWord = 1;
        Challenge_DrawTimer();
        EXPECT_EQ(Draws(), (std::vector<std::string>{kCounter})) << mode;
    }
}

} // namespace
