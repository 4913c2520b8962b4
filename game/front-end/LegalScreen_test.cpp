/*
 * Drives the legal screen frame by frame through its states, with a real page collection loaded
 * from a test file root. Page events go in through the game's own event handler, so the path from
 * a finished page to the state change is covered too. The tests vary what arrives first: the page,
 * the OpenGL context, the page event, the cutscene or the loaded data. The last test checks when
 * the loading text is drawn and how its alpha pulses.
 */
#include "game/app/GameCoreTestSupport_test.h"

#include "game/app/GameIdentity.h"
#include "game/front-end/LegalPageTestSupport_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/KuboapiText.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIClipNotice.h"
#include "gameapi/gui/PlayEngine.h"

#include <cstring>

#include <thread>

namespace {

using game_test::GameCoreTest;

class LegalScreenTest : public GameCoreTest {
protected:
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            LegalScreen_Update();
    }
    // Sends the event through KuboGameThing_HandleGameEvent instead of calling
    // LegalScreen_OnPageEvent directly.
    void PageEvent(const char* page)
    {
        // The notice a finishing page sends names the page itself.
        GUIClip clip;
        GUIString_Assign(&clip.name, page, uint32_t(strlen(page)));
        FrameworkEventGUIData event;
        GUIClip_FillNotice(&event, &clip);
        KuboGameThing_HandleGameEvent(KuboGameThing_Instance(), 0x20001, &event);
    }
    // The legal collection as the permanent load reads it.
    void LoadLegalPage()
    {
        PageCollection* legal = GameGui_LoadPageCollection("gui\\legal.gix");
        ASSERT_NE(legal, nullptr);
        KuboGameThing_Instance()->legalPage.store(legal);
    }
    ry::test::FileLayerRoot files_;
    // The GUI writes its page into files_ while it is constructed, so it has to be declared after
    // it.
    game::test::LegalPageGui gui_{files_};
};

TEST_F(LegalScreenTest, APageThatNeverLoadsKeepsStateOne)
{
    // The first frame sets the GUI's platform to the PC's, once.
    const int32_t keptPlatform = PlayEngine::platform;
    PlayEngine::platform = 3;
    Frames(1);
    EXPECT_EQ(PlayEngine::platform, kGUIPlatformPc);
    // The value is spoiled again, and 49 more frames must leave it at 3, because only state 0 sets
    // the platform.
    PlayEngine::platform = 3;
    Frames(49);
    EXPECT_EQ(PlayEngine::platform, 3);
    PlayEngine::platform = keptPlatform;
    EXPECT_EQ(gLegalScreenState, 1);
    EXPECT_FALSE(game::test::LegalPageGui::Shown());
}

TEST_F(LegalScreenTest, APageEventBeforeTheLogoMovieMeansTheMovieNeverPlays)
{
    LoadLegalPage();
    // The third update already runs in state 2, but without a context it can only wait there.
    Frames(3); // 0 -> 1 -> 2, no OpenGL context yet
    EXPECT_EQ(gLegalScreenState, 2);
    EXPECT_TRUE(game::test::LegalPageGui::Shown());
    PageEvent("LEGAL");
    EXPECT_EQ(gLegalScreenState, 3);
    EXPECT_EQ(KuboGameThing_Instance()->legalPage.load(), nullptr); // handed to the system menu
    gGameServices.frameworkHasGLContext = [] { return int32_t{1}; };
    Frames(5);
    EXPECT_FALSE(rec_.Saw("Movie:orvex"));
    // No start-up cutscene and the data not loaded: it waits in 3.
    EXPECT_EQ(gLegalScreenState, 3);
    PermData_SetLoaded(true);
    Game_SetMode(KuboGameThing_Instance(), kModeLegal);
    // The first update goes from 3 to 4 on the loaded data alone, and the second starts the game
    // and sets 5.
    Frames(2);
    EXPECT_EQ(gLegalScreenState, 5);
    EXPECT_EQ(KuboGameThing_Instance()->mode, kModeStartGame);
}

TEST_F(LegalScreenTest, TheLogoMoviePlaysOnceAndTheCutsceneIsLetStart)
{
    gGameServices.frameworkHasGLContext = [] { return int32_t{1}; };
    LoadLegalPage();
    // Two updates reach state 2 and the other four run in it with a context, yet the movie is
    // started only once.
    Frames(6);
    EXPECT_EQ(rec_.Count("Movie:orvex"), 1);
    // The event carries another page's name and still ends state 2.
    PageEvent("Nunchuk");
    StartupCutscene cutscene;
    gStartupCutscene.store(&cutscene);
    Frames(1);
    EXPECT_EQ(gLegalScreenState, 4);
    EXPECT_EQ(cutscene.flags.load() & 2u, 2u);
    Frames(3);
    EXPECT_EQ(gLegalScreenState, 4); // waits for the loaded flag
    PermData_SetLoaded(true);
    Frames(1);
    EXPECT_EQ(gLegalScreenState, 5);
    // The cutscene is a local, so the global pointer is cleared before it goes out of scope.
    gStartupCutscene.store(nullptr);
}

TEST_F(LegalScreenTest, WithoutTheStartupCutsceneFlagThePageEventGoesToFour)
{
    gStartupCutsceneFlag = 0;
    LegalScreen_OnPageEvent();
    EXPECT_EQ(gLegalScreenState, 4);
}

TEST_F(LegalScreenTest, LoadingTextIsNeverDrawnForGameIdsOneAndTwoAndPulsesOtherwise)
{
    game::test::PrintedText printed;
    const auto alphasOfText17 = [&] {
        std::vector<int32_t> alphas;
        for (const game::test::PrintedText::Run& run : printed.runs()) {
            EXPECT_EQ(run.text, GameText_Get(17));
            alphas.push_back(run.Alpha());
        }
        return alphas;
    };
    const int32_t savedId = GameId_Index;
    gLegalScreenState = 2;
    for (int32_t id : {1, 2}) {
        GameId_Index = id;
        EXPECT_EQ(LoadingText_Draw(), 0);
    }
    EXPECT_TRUE(printed.runs().empty());
    GameId_Index = 0;
    gKuboGameFramework.frame.frameTime = 1.0f / 60.0f;
    // 120 frames of a sixtieth make two seconds, or four pulses of about 30 samples each.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(LoadingText_Draw(), 1);
    gKuboGameFramework.frame.frameTime = 0.0f;
    GameId_Index = savedId;
    const std::vector<int32_t> alphas = alphasOfText17();
    ASSERT_FALSE(alphas.empty());
    const int32_t low = *std::min_element(alphas.begin(), alphas.end());
    const int32_t high = *std::max_element(alphas.begin(), alphas.end());
    EXPECT_GE(low, 32);
    // The samples may fall just beside the peak and the trough, so the limits leave a little room;
    // the exact 64 and 32 are checked by phase below.
    EXPECT_LE(low, 33);
    EXPECT_GE(high, 62);
    EXPECT_LE(high, 64);
    EXPECT_EQ(LoadingText_Alpha(0.125f), 64);
    EXPECT_EQ(LoadingText_Alpha(0.375f), 32);
    EXPECT_EQ(LoadingText_Alpha(0.625f), 64); // the phase wraps at 0.5
    // State 1 and 3 draw nothing.
    gLegalScreenState = 3;
    EXPECT_EQ(LoadingText_Draw(), 0);
    for (float phase : {0.0f, 0.125f, 0.25f, 0.375f, 0.49f}) {
        const int32_t a = LoadingText_Alpha(phase);
        EXPECT_GE(a, 32);
        EXPECT_LE(a, 64);
    }
}

} // namespace
