/*
 * Runs the start-up task over GUI files written for each test and plays the game's part by hand. A
 * test makes the GUI thing, starts the task on another thread or calls a loader directly, and runs
 * frames until the stage word reaches the point where the task holds; raising the word lets it go
 * on. The GUI thing, the page roots, the message objects and the stage word are globals, so
 * TearDown puts them back for the next test.
 */
#include "gameapi/gui/GUIStartup.h"

#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/gui/GUIAsset.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

// The text of a GUI file with one collection. `pages` has to be whole blocks: the "end" right
// after it closes Pages, and the last two close PageCollections and gui.
std::string Project(const std::string& pages)
{
    return "FileVersion 40\nbegin\ngui\nbegin\nPageCollections\n" +
           GUIBlock("collection", {{"Name", "c"}}, "begin\nPages\n" + pages + "end\n") + "end\nend\n";
}

// Counts events of type 0x20001; the first test expects just one, by the time its page has
// finished.
struct EndWatcher : IFrameworkEventListener {
    EndWatcher() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData*) override
    {
        if (type == 0x20001)
            ++ends;
        return 1;
    }
    int ends = 0;
};

class GUIStartupTest : public FrameworkTest {
protected:
    // The stage word goes back to -1, the value the language-select test expects to find untouched
    // after a failed load.
    void TearDown() override
    {
        delete GameGUIThing::Instance();
        gGameGUIThing = nullptr;
        gGUIPopupMessage = gGUISubtitleMessage = nullptr;
        PlayEngine::Reset();
        gFrameworkThing.startupState.store(-1);
        FrameworkTest::TearDown();
    }
    // Runs GUI frames until the condition holds; false when it never does.
    bool FramesUntil(const std::function<bool()>& condition)
    {
        // Bounds the wait: 20000 frames with a sleep of 1 ms each give a stuck task at least 20
        // seconds before the test fails instead of hanging. The sleep also lets the loading thread
        // run and take the GUI lock between frames.
        for (int frame = 0; frame < 20000; ++frame) {
            if (condition())
                return true;
            GameGUIThing::Instance()->UpdateFrame(1.0f / 30);
            GameGUIThing::Instance()->RenderFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    ry::test::FileLayerRoot files;
};

// The whole path: files on the background thread, the hold for the game at stage 4, then a loaded
// page played to its end.
TEST_F(GUIStartupTest, TheStartUpTaskLoadsTheFrameworkGUIAndItsPagesPlay)
{
    // One track from 0 at frame 0 to 100 at frame 10, interpolated, so that any frame in between
    // gives a value strictly between the two. It drives position[0] of "Mover".
    const std::string keyframes =
        "begin\nSingleKeyframes\n" +
        GUIBlock("KeyframeList", {{"Type", "0"}},
                 "begin\nKeyframes\n" +
                     GUIBlock("SingleKeyframe", {{"Frame", "0"}, {"FrameValue", "0"}, {"TransitionType", "Interpolate"}}) +
                     GUIBlock("SingleKeyframe", {{"Frame", "10"}, {"FrameValue", "100"}, {"TransitionType", "Interpolate"}}) +
                     "end\n") +
        "end\n";
    // No load names this file directly; finding "Shared" later shows that it came in with the
    // framework's files.
    files.Write("Library.gil", "FileVersion 40\nbegin\ngui\nbegin\nLibraryPages\n" +
                                   GUIBlock("group", {{"Name", "Shared"}}) + "end\nend\n");
    files.Write("framework-data\\GUI\\GameFramework.gix",
                Project(GUIBlock("page", {{"Name", "Framework"}},
                                 "begin\nobjects\n" + GUIBlock("group", {{"Name", "PopupMessage"}}) + "end\n")));
    // FinishFrame 10 is where the track ends, and Layer 2 is the root the page is expected in.
    files.Write("framework-data\\GUI\\APIMenu.gix",
                Project(GUIBlock("page", {{"Name", "Intro"}, {"FinishFrame", "10"}, {"Layer", "2"}},
                                 "begin\nobjects\n" + GUIBlock("group", {{"Name", "Mover"}}, keyframes) + "end\n")));
    gGameFramework = framework;
    EndWatcher watcher;
    CMListBase::PushBack(&framework->listeners, &watcher);

    ry::test::EnsureMainThread();
    // Background processing may already be running from an earlier test in the same process.
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    // 63 is the last of the 64 slots, so 64 and -1 are the nearest indices outside the range.
    GUIFixedString_Assign(GUI_TextSlot(63), "left over");
    GUI_CreateThing();
    EXPECT_EQ(GUI_TextSlot(63)->Length(), 0u);
    EXPECT_EQ(GUI_TextSlot(64), nullptr);
    EXPECT_EQ(GUI_TextSlot(-1), nullptr);
    GameGUIThing* gui = GameGUIThing::Instance();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gGameGUIThing, gui);
    EXPECT_EQ(gui->skipCounter, 6);
    // Made again (a framework started again), the thing already made stays, its slots emptied again.
    gui->skipCounter = 0;
    GUIFixedString_Assign(GUI_TextSlot(0), "again");
    GUI_CreateThing();
    EXPECT_EQ(GameGUIThing::Instance(), gui);
    EXPECT_EQ(gGameGUIThing, gui);
    EXPECT_EQ(gui->skipCounter, 6);
    EXPECT_EQ(GUI_TextSlot(0)->Length(), 0u);
    // The start-up's last step: the GUI's files load on the background thread.
    RyBgProcPost(GUI_LoadStartupFiles, nullptr, nullptr, 0);

    // The task holds at stage 4 once the system menu file is in, until the game says 5.
    ASSERT_TRUE(FramesUntil([&] {
        // The loads run on the other thread, so pages are looked up under the GUI lock.
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        // The stage alone will not do: 4 is set before the menu file loads, so the page has to be
        // there too.
        return gFrameworkThing.startupState.load() >= 4 && PlayEngine::FindPage("intro");
    }));
    EXPECT_EQ(gFrameworkThing.startupState.load(), 4);
    // The game's answer, without which the task would stay in its wait.
    gFrameworkThing.startupState.store(5);
    ASSERT_TRUE(FramesUntil([] { return gFrameworkThing.startupState.load() == 7; }));
    RyBgProcFlush();
    ASSERT_NE(gGUIPopupMessage, nullptr);
    EXPECT_STREQ(gGUIPopupMessage->Name(), "PopupMessage");
    EXPECT_NE(gui->FindDrawObject("Shared"), nullptr);
    // The start-up skip counter runs out in the frames that follow.
    EXPECT_TRUE(FramesUntil([gui] { return gui->skipCounter == 0; }));
    // The system menus loaded: the flow was asked for its start page.
    EXPECT_EQ(framework->apiMenuFlow.requestedPage, 3);

    // The file calls the page "Intro"; finding it as "intro" shows that page names ignore case.
    GUIPage* intro = PlayEngine::ShowPage("intro", false, true, 2, false);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(PlayEngine::roots[2], intro);
    auto* mover = static_cast<GUIDrawObject*>(intro->children.First());
    float halfway = -1;
    ASSERT_TRUE(FramesUntil([&] {
        // Sampled once, at the first frame seen from 4 on. At frame 4 the track would be near 40,
        // but a later frame may be the first one seen, so the checks ask only for a value between
        // 0 and 100.
        if (halfway < 0 && intro->CurrentFrame() >= 4)
            halfway = mover->position[0];
        return watcher.ends > 0;
    }));
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 100.0f);
    EXPECT_EQ(intro->playState, uint32_t(kGUIFinished));
    // One more frame leaves the mover on its last key and must not send the end event again.
    gui->UpdateFrame(1.0f / 30);
    EXPECT_FLOAT_EQ(mover->position[0], 100.0f);
    EXPECT_EQ(watcher.ends, 1);
    // The watcher lives on this test's stack and has to leave the framework's list before it goes.
    FrameworkListenerList_Remove(&framework->listeners, &watcher);
}

TEST_F(GUIStartupTest, TheLanguageSelectScreenPointsItsMenuAndShowsItsPage)
{
    gGameFramework = framework;
    GUI_CreateThing();
    GameGUIThing* gui = GameGUIThing::Instance();
    FrameworkLanguageSelect& screen = framework->languageSelect;
    // 23 ends the list, so the count expected below is 3; language 2 is the second entry.
    const int32_t languages[] = {4, 2, 5, 23};
    // The file has not been written yet: the load fails, and stage 1, which would tell the game
    // that the page is up, must not be set.
    EXPECT_FALSE(GUI_LoadLanguageSelect(&screen, languages, 2));
    EXPECT_EQ(gFrameworkThing.startupState.load(), -1);

    files.Write("framework-data\\gui\\languageselect.gix",
                Project(GUIBlock("page", {{"Name", "LanguageSelect"}},
                                 "begin\nobjects\n" + GUIBlock("Menu", {{"Name", "LSMenu"}}) + "end\n")));
    ASSERT_TRUE(GUI_LoadLanguageSelect(&screen, languages, 2));
    EXPECT_EQ(gFrameworkThing.startupState.load(), 1);
    EXPECT_EQ(screen.languageCount, 3);
    EXPECT_EQ(screen.languages, languages);
    // The page gives no Layer and lands in root 0.
    EXPECT_EQ(PlayEngine::roots[0], PlayEngine::FindPage("LanguageSelect"));
    // The failed call above had already added the screen, so adding it again must not list it
    // twice.
    EXPECT_EQ(std::count(gui->users.begin(), gui->users.end(), &screen), 1);

    // The front end's file, only while the engine's front-end switch is on.
    files.Write("GUI\\Frontend.gix", Project(GUIBlock("page", {{"Name", "Front"}})));
    // The file exists by now, so the null comes from the switch alone.
    EXPECT_EQ(GUI_LoadFrontend(&screen), nullptr);
    gEngineFrontEndGUI = 1;
    PageCollection* front = GUI_LoadFrontend(&screen);
    // Put back at once, as the switch is a global that TearDown does not reset.
    gEngineFrontEndGUI = 0;
    ASSERT_NE(front, nullptr);
    EXPECT_STREQ(front->pages.First()->Name(), "Front");
    EXPECT_EQ(framework->apiMenuFlow.frontEndCollection, nullptr) << "another screen's file is not the flow's";
}

// Looks for the flow's own splash handler by address. The list belongs to the GUI, so a caller
// running beside the task should hold the GUI lock.
bool SplashListed(const FrameworkAPIMenu::APIMenuFlow& flow)
{
    for (GUIPageHandler* h = gGUIPageHandlers.First(); h; h = CSListHeader<GUIPageHandler>::Next(h))
        if (h == &flow.splashPage)
            return true;
    return false;
}

// Here the flow itself is the screen, so unlike in the test before, the collection becomes the
// flow's.
TEST_F(GUIStartupTest, WithTheFrontEndSwitchOnTheTaskLoadsTheFrontEndForTheFlowUntilTheGameStarts)
{
    files.Write("framework-data\\GUI\\APIMenu.gix", Project(GUIBlock("page", {{"Name", "Intro"}})));
    files.Write("GUI\\Frontend.gix", Project(GUIBlock("page", {{"Name", "Front"}})));
    gGameFramework = framework;
    FrameworkAPIMenu::APIMenuFlow& flow = framework->apiMenuFlow;
    ASSERT_EQ(gAPIMenuFlow, &flow);
    GUI_CreateThing();
    gEngineFrontEndGUI = 1;
    // A plain thread instead of the background queue, so that the test can join it and know the
    // task has returned.
    std::thread task([] { GUI_LoadStartupFiles(nullptr); });
    // Waits for the collection as well, since stage 4 is set before either menu file is loaded.
    ASSERT_TRUE(FramesUntil([] { return gFrameworkThing.startupState.load() == 4 && gAPIMenuFlow->frontEndCollection; }));
    {
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        ASSERT_NE(flow.frontEndCollection->pages.First(), nullptr);
        EXPECT_STREQ(flow.frontEndCollection->pages.First()->Name(), "Front");
        EXPECT_TRUE(SplashListed(flow));
    }
    gFrameworkThing.startupState.store(5);
    ASSERT_TRUE(FramesUntil([] { return gFrameworkThing.startupState.load() == 7; }));
    task.join();
    gEngineFrontEndGUI = 0;
    GameGUIThing* gui = GameGUIThing::Instance();
    // The flow counts as a user of the GUI, listed once.
    EXPECT_EQ(std::count(gui->users.begin(), gui->users.end(), static_cast<const void*>(&flow)), 1);

    // The game starting lets the front end's file and its splash page go.
    framework->movieEnded = 1;
    flow.StartGame();
    EXPECT_EQ(flow.frontEndCollection, nullptr);
    EXPECT_FALSE(SplashListed(flow));
    // The pointer is cleared before the fonts are deleted, so that it cannot be left pointing at
    // one.
    gGUIFrameworkFont = nullptr;
    GUI_Fonts().assets.DeleteAll();
}

// Covers the branches the first test leaves out: a language still to be chosen, a boot file, a
// framework font, and no system menu file.
TEST_F(GUIStartupTest, TheTaskWaitsForTheLanguageShowsTheBootFileAndTakesTheFrameworkFont)
{
    // This page has no "LSMenu"; the screen must come up all the same.
    files.Write("framework-data\\gui\\languageselect.gix", Project(GUIBlock("page", {{"Name", "LanguageSelect"}})));
    files.Write("gui\\boot.gix", Project(GUIBlock("page", {{"Name", "Boot"}, {"Layer", "3"}})));
    files.Write("framework-data\\GUI\\GameFramework.gix",
                "FileVersion 40\nbegin\ngui\n" + GUIBlock("font", {{"Name", "FONT"}}) + "end\n");
    gGameFramework = framework;
    framework->options.showLanguageSelect = 1;
    // Both options are needed: the screen is shown only when it is wanted and no language is set.
    framework->options.language = kLanguageNone;
    const int32_t languages[] = {2, 4, 23};
    framework->options.selectableLanguages = languages;
    GUI_CreateThing();
    // Handed over to the start-up task, which has to free it; the count of 0 at the end checks
    // that.
    GUI_AddTemporaryLoadBlock(std::malloc(64));

    std::thread task([] { GUI_LoadStartupFiles(nullptr); });
    ASSERT_TRUE(FramesUntil([] { return gFrameworkThing.startupState.load() == 1; }));
    EXPECT_EQ(PlayEngine::roots[0], PlayEngine::FindPage("LanguageSelect"));
    // The boot file comes after the language wait, so its page cannot be there yet.
    EXPECT_EQ(PlayEngine::FindPage("Boot"), nullptr);
    // Stands for the player's choice and lets the task go on.
    gFrameworkThing.startupState.store(2);
    // No system menu file: nothing to wait for after the framework's GUI.
    ASSERT_TRUE(FramesUntil([] { return gFrameworkThing.startupState.load() == 7; }));
    task.join();
    EXPECT_EQ(PlayEngine::roots[3], PlayEngine::FindPage("Boot"));
    ASSERT_NE(gGUIFrameworkFont, nullptr);
    EXPECT_STREQ(gGUIFrameworkFont->Name(), "FONT");
    // The one use is the start-up's own hold on the font.
    EXPECT_EQ(gGUIFrameworkFont->useCount, 1);
    EXPECT_EQ(GUI_TemporaryLoadBlockCount(), 0);
    // No file here has an object of that name, so the lookup leaves null.
    EXPECT_EQ(gGUIPopupMessage, nullptr);

    gGUIFrameworkFont = nullptr;
    GUI_Fonts().assets.DeleteAll();
}

} // namespace
