// The first screens end to end: the framework's two GUI files written into a
// temporary data root, the real start-up task loading them, the system menu
// flow taking its pages, the warning page letting the task finish, the main
// menu built from its file and driven by a pad record, and "LoadGame" going
// through the device pages to the slot list against the real save core with
// one slot saved in a private profile folder.
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIStartup.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rypad.h"
#include "sample/writers/GUIBlockWriter.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Named(const char* keyword, const std::string& name, const std::string& children = "",
                  std::map<std::string, std::string> more = {})
{
    more["Name"] = "\"" + name + "\"";
    return GUIBlock(keyword, more, children.empty() ? std::string() : "begin\nobjects\n" + children + "end\n");
}

std::string Project(const std::string& pages)
{
    return GUIProjectFile("begin\nPageCollections\n" +
                          GUIBlock("collection", {{"Name", "\"c\""}}, "begin\nPages\n" + pages + "end\n") + "end\n");
}

constexpr const char* kEntries[] = {"ContinueGame", "NewGame", "FreePlay", "ViewTrailer",
                                    "LoadGame",     "OnlineGame", "Options", "QuitGame"};

// The main menu's eight entries, each standing for the template clip of its
// name, which holds the row's "MenuEntry" clip and its "MenuEntryX"
// highlight, blue until the row is selected.
std::string MainMenu()
{
    std::string entries;
    for (const char* name : kEntries)
        entries += GUIBlock("MenuEntry", {{"Name", std::string("\"") + name + "\""}});
    return GUIBlock("Menu", {{"Name", "\"MainMenu\""}, {"EntryOffset", "0 -0.1 0"}},
                    "begin\ninstances\n" + entries + "end\n");
}

std::string SystemMenuFile()
{
    std::string rows;
    for (const char* name : kEntries)
        rows += Named("clip", name,
                      Named("clip", "MenuEntry") +
                          Named("clip", "MenuEntryX", Named("panel", "Bar"), {{"Colour", "255 63 191 255"}}));
    return Project(Named("page", "Templates", rows, {{"Layer", "15"}}) +
                   Named("page", "MainMenuScreen", MainMenu(), {{"Layer", "1"}, {"InputFocus", "\"MainMenu\""}}) +
                   Named("page", "PromptsPage", "", {{"Layer", "2"}}) +
                   Named("page", "APIMenuComposite", Named("clip", "PageClip"), {{"Layer", "3"}}) +
                   Named("page", "APIMenuPage", Named("clip", "APIMenuPageClip", Named("text", "FullScreen"))) +
                   Named("page", "SaveSlotsPage", Named("clip", "SaveSlotsPageClip")));
}

class FirstScreens : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        savedListeners_ = RyApiEventListeners;
        savedCore_ = RySave.core;
        savedPad_ = RyPadRecords[0];
    }
    void TearDown() override
    {
        if (core_) {
            RySaveCoreStop(core_);
            delete core_;
        }
        RySave.core = savedCore_;
        RyApiEventListeners = savedListeners_;
        RyPadRecords[0] = savedPad_;
        delete GameGUIThing::Instance();
        gGameGUIThing = nullptr;
        gGUIPopupMessage = gGUISubtitleMessage = nullptr;
        PlayEngine::Reset();
        gFrameworkThing.startupState.store(-1);
        gAPIMenuFlow = nullptr;
        RyUserDataSetIdentity("Vendrel", "GameTitle", 1);
        std::error_code error;
        if (!companyFolder_.empty())
            std::filesystem::remove_all(companyFolder_, error);
        FrameworkTest::TearDown();
    }

    // A private profile with slot 1 saved by the save core's own thread.
    void SaveOneSlot()
    {
        static ry::test::TempDir home;
        if (!getenv("RY_SAVE_TEST_HOME")) {
            setenv("RY_SAVE_TEST_HOME", home.path().c_str(), 1);
            setenv("HOME", home.path().c_str(), 1);
            setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        }
        ry::test::EnsureMainThread();
        const std::string company = "FirstScreens" + std::to_string(::getpid());
        RyUserDataSetIdentity(company.c_str(), "First Screens", 1);
        std::memcpy(RyBuildId, "0123456789ABCDEF", 16);
        char folder[1024];
        RyUserDataPath(folder);
        ASSERT_TRUE(folder[0]);
        std::string posix;
        ASSERT_TRUE(RySavePosixPath(folder, posix));
        companyFolder_ = std::filesystem::path(posix).parent_path();
        RySave.readIndex = 0;
        RySave.writeIndex = 0;
        RySave.error = 0;
        core_ = static_cast<RySaveCore_pc*>(RySaveCoreCreate());
        ASSERT_NE(core_, nullptr);
        const RySaveFileSet kinds[2] = {{0, 1, "Progress", 0, 16, 16, 1}, {1, 1, "Extra", 0, 16, 16, 1}};
        RySaveCoreSetKinds(core_, &kinds[0], &kinds[1]);
        staging_.assign(256, 0);
        uintptr_t at = reinterpret_cast<uintptr_t>(staging_.data());
        RySaveCoreStart(core_, &at, 0);
        ASSERT_TRUE(ry::test::Eventually([&] { return core_->running.load() != 0; }));
        RySave.core = core_;
        core_->selectedSlot = 0;
        core_->currentSlotValue = 0.5f;
        const uint8_t payload[16] = {1, 2, 3, 4};
        ASSERT_TRUE(RySaveRequestSave(core_, payload, 0, 0));
        ASSERT_TRUE(ry::test::Eventually([&] { return !core_->IsBusy(); }));
        ASSERT_EQ(RySave.error.load(), 0u);
        core_->selectedSlot = -1;
    }

    // One framework frame of the GUI and the flow, with the first pad's record.
    void Frame()
    {
        GameGUIThing* gui = GameGUIThing::Instance();
        std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
        framework->apiMenuFlow.Update(nullptr, nullptr, 0);
        void* pads[1] = {&RyPadRecords[0]};
        gui->UpdateFrame(1.0f / 30, pads, 1);
        gui->RenderFrame();
        RyPadRecords[0].pressed = 0;
    }
    bool FramesUntil(const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 20000; ++frame) {
            if (condition())
                return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }
    void Press(uint32_t bits)
    {
        RyPadRecords[0].connected = 1;
        RyPadRecords[0].pressed = bits;
        Frame();
    }
    // The rows whose highlight is white, in the order shown.
    static std::vector<int32_t> WhiteRows(GUIMenu* menu)
    {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < menu->VisibleCount(); ++i) {
            auto* x = dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(menu->VisibleAt(i), "MenuEntryX"));
            if (x && x->colour[0] == 255.0f && x->colour[1] == 255.0f && x->colour[2] == 255.0f)
                rows.push_back(i);
        }
        return rows;
    }

    ry::test::FileLayerRoot files;
    RyApiEventListenerTable savedListeners_{};
    RySaveCore* savedCore_ = nullptr;
    RySaveCore_pc* core_ = nullptr;
    RyPadRecord savedPad_{};
    std::vector<uint8_t> staging_;
    std::filesystem::path companyFolder_;
};

TEST_F(FirstScreens, TheStartUpReachesTheMainMenuAndLoadGameLeadsToTheSlotList)
{
    SaveOneSlot();
    RyApiEventListeners = {};
    RyAddEventCallback(FrameworkEvent_ForwardEngineEvent);
    files.Write("framework-data\\GUI\\GameFramework.gix",
                Project(Named("page", "Framework", Named("group", "PopupMessage"))));
    files.Write("framework-data\\GUI\\APIMenu.gix", SystemMenuFile());
    gGameFramework = framework;
    gAPIMenuFlow = &framework->apiMenuFlow;
    gAPIStartupWarning = -1;

    ry::test::EnsureMainThread();
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    GUI_CreateThing();
    FrameworkAPIMenu::RegisterGUICallbacks();
    GameGUIThing* gui = GameGUIThing::Instance();
    ASSERT_NE(gui, nullptr);
    // The start-up's last step: the GUI's files load on the background thread.
    RyBgProcPost(GUI_LoadStartupFiles, nullptr, nullptr, 0);

    // The task builds the flow's pages and asks for the warnings (3); with
    // none pending that page closes the flow (0) and lets the task finish.
    FrameworkAPIMenu::APIMenuFlow& flow = framework->apiMenuFlow;
    ASSERT_TRUE(FramesUntil([&] { return flow.currentPage == 3; }));
    ASSERT_TRUE(FramesUntil([&] { return flow.currentPage == 0; }));
    ASSERT_TRUE(FramesUntil([] { return gFrameworkThing.startupState.load() == 7; }));
    RyBgProcFlush();
    EXPECT_EQ(flow.mainMenuScreen.menu != nullptr, true) << "the main menu found its menu in the file";

    // State 5: the main menu, its rows built from the template, the first highlighted.
    ASSERT_TRUE(FramesUntil([&] { return gui->skipCounter == 0; }));
    flow.SetSelection(5);
    ASSERT_TRUE(FramesUntil([&] { return flow.currentPage == 5; }));
    Frame();
    GUIMenu* menu = flow.mainMenuScreen.menu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(PlayEngine::roots[1], flow.mainMenuScreen.page);
    EXPECT_EQ(PlayEngine::CurrentFocus(), menu);
    ASSERT_GE(menu->VisibleCount(), 7);
    // The saved slot is the last used: the menu opens on "LoadGame", the one white row.
    int32_t load = -1;
    for (int32_t i = 0; i < menu->VisibleCount(); ++i)
        if (GUIName_Equals(menu->VisibleAt(i)->Name(), "LoadGame"))
            load = i;
    ASSERT_GE(load, 0);
    EXPECT_EQ(menu->AbsoluteSelection(0), load);
    EXPECT_EQ(WhiteRows(menu), std::vector<int32_t>{load});

    // A "down" on the first pad moves the highlight one row down, an "up" back.
    Press(0x4000);
    EXPECT_EQ(menu->AbsoluteSelection(0), load + 1);
    EXPECT_EQ(WhiteRows(menu), std::vector<int32_t>{load + 1});
    Press(0x1000);
    ASSERT_EQ(menu->AbsoluteSelection(0), load);

    // "LoadGame": the sign-in page (14), no device (15), the slot check (16)
    // whose scan of the real core finds the saved slot, then the slot list (23).
    std::vector<int32_t> seen;
    auto note = [&] {
        if (seen.empty() || seen.back() != flow.currentPage)
            seen.push_back(flow.currentPage);
    };
    Press(0x40);
    EXPECT_EQ(flow.saveOperation, 4);
    ASSERT_TRUE(FramesUntil([&] {
        note();
        return flow.currentPage == 23;
    }));
    EXPECT_EQ(seen, (std::vector<int32_t>{5, 14, 15, 16, 23}));
    EXPECT_EQ(flow.compositePage.mode, FrameworkAPIMenu::APIMenuCompositePageHandler::kSaveSlots);
}

} // namespace
