// The main menu of the system menu flow drawn on the emulated device: its
// pages read from the framework's GUI file in a temporary data root, the
// flow showing state 5, the picture read back with the highlighted row's bar
// white and the others blue, and a "down" of an SDL virtual joystick, read
// through the engine's pad layer, moving the white row down.
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/rycore/RyPadTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "sample/writers/GUIBlockWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0xFF3366CCu;
// An untextured panel's colour as it reaches the frame: halved by the
// primitive batch, doubled by the material shader (0x80 is full): white, and
// the front end's deselected blue (63, 191, 255).
constexpr uint32_t kWhite = 0xFEFEFEu;
constexpr uint32_t kBlue = 0x3EBEFEu;

std::string Named(const char* keyword, const std::string& name, const std::string& children = "",
                  std::map<std::string, std::string> more = {})
{
    more["Name"] = "\"" + name + "\"";
    return GUIBlock(keyword, more, children.empty() ? std::string() : "begin\nobjects\n" + children + "end\n");
}

// The main menu's eight rows 0.04 apart downwards from 0.15 above the middle,
// each a white bar tinted by its "MenuEntryX" highlight, blue until selected.
std::string SystemMenuFile()
{
    static const char* const kEntries[] = {"ContinueGame", "NewGame", "FreePlay", "ViewTrailer",
                                           "LoadGame",     "OnlineGame", "Options", "QuitGame"};
    std::string rows, entries;
    for (const char* name : kEntries) {
        const std::string bar = Named("panel", "Bar", "",
                                      {{"HorizontalAlign", "Centre"}, {"VerticalAlign", "Centre"},
                                       {"Scale", "0.1 0.02 1"}, {"MultiplyColByParent", "1"}});
        rows += Named("clip", name, Named("clip", "MenuEntry") +
                                        Named("clip", "MenuEntryX", bar, {{"Colour", "255 63 191 255"}}));
        entries += GUIBlock("MenuEntry", {{"Name", std::string("\"") + name + "\""}});
    }
    const std::string menu = GUIBlock("Menu", {{"Name", "\"MainMenu\""}, {"EntryOffset", "0 0.04 0"},
                                               {"Position", "0 0.15 0"}},
                                      "begin\ninstances\n" + entries + "end\n");
    const std::string pages = Named("page", "Templates", rows, {{"Layer", "15"}}) +
                              Named("page", "MainMenuScreen", menu, {{"Layer", "1"}, {"InputFocus", "\"MainMenu\""}}) +
                              Named("page", "PromptsPage", "", {{"Layer", "2"}});
    return GUIProjectFile("begin\nPageCollections\n" +
                          GUIBlock("collection", {{"Name", "\"c\""}}, "begin\nPages\n" + pages + "end\n") + "end\n");
}

// The framework with its recording bridge, and the virtual pads with their
// controller, each run by hand inside the device fixture.
struct Framework : FrameworkTest {
    void TestBody() override {}
    using FrameworkTest::framework;
    using FrameworkTest::SetUp;
    using FrameworkTest::TearDown;
};
struct Pads : padtest::PadFixture {
    void TestBody() override {}
    using padtest::PadFixture::Attach;
    using padtest::PadFixture::Pump;
    using padtest::PadFixture::SetUp;
    using padtest::PadFixture::Start;
    using padtest::PadFixture::Sync;
    using padtest::PadFixture::TearDown;
    using padtest::PadFixture::WaitFor;
    using padtest::PadFixture::WriteDescription;
    bool Connected() { return controller_ && controller_->IsConnected(0); }
};

class FirstScreensDrawn : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        if (gui_) {
            PlayEngine::ClearDisplay(-1);
            delete gui_;
        }
        GUI_Fonts().assets.DeleteAll();
        GUI_PendingAssets().clear();
        gGUIDefaultFont = nullptr;
        PlayEngine::Reset();
        gAPIMenuFlow = nullptr;
        RyPadContext = nullptr;
        RyPadRecordsReset();
        RySystem.frameTime = savedFrameTime_;
        pads_.TearDown();
        framework_.TearDown();
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    // One frame: the pad layer polls, the flow and the GUI step, the GUI draws.
    void Frame()
    {
        ry::test::PadFrame(context_.get());
        framework_.framework->apiMenuFlow.Update(nullptr, nullptr, 0);
        void* pads[1] = {&RyPadRecords[0]};
        gui_->UpdateFrame(1.0f / 30, pads, 1);
        ASSERT_TRUE(rig_.Frame([this] { gui_->RenderFrame(); }, true)) << "one scene recorded";
    }
    // The mean picture row of the pixels of one colour, and their count.
    static std::pair<double, int> Rows(uint32_t colour)
    {
        double sum = 0;
        int count = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (ry::test::PresentedAt(x, y) == colour) {
                    sum += y;
                    ++count;
                }
        return {count ? sum / count : -1.0, count};
    }

    DeviceFrame rig_;
    Framework framework_;
    Pads pads_;
    GameGUIThing* gui_ = nullptr;
    std::unique_ptr<RyPadInputContext> context_ = std::make_unique<RyPadInputContext>();
    float savedFrameTime_ = RySystem.frameTime;
};

TEST_F(FirstScreensDrawn, TheHighlightedRowIsWhiteTheOthersBlueAndTheVirtualPadMovesItDown)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBackground));
    framework_.SetUp();
    pads_.SetUp();
    pads_.WriteDescription("pad.plist", padtest::XInputPadDescription());
    padtest::VirtualPad& pad = pads_.Attach(0x1234, 0x5678, 6, 4, 0, true);
    pads_.Start();
    ASSERT_TRUE(pads_.WaitFor([&] { return pads_.Connected(); }));
    pads_.Sync();
    ry::test::UsePadContext(context_.get());
    RySystem.frameTime = 1.0f / 60.0f;
    RyPadAssign(0, 0);

    ry::test::FileLayerRoot files;
    files.Write("framework-data\\GUI\\APIMenu.gix", SystemMenuFile());
    FrameworkAPIMenu::APIMenuFlow& flow = framework_.framework->apiMenuFlow;
    gAPIMenuFlow = &flow;
    gui_ = new GameGUIThing;
    FrameworkAPIMenu::RegisterGUICallbacks();
    ASSERT_NE(gui_->LoadGUIFile("framework-data\\GUI\\APIMenu.gix", false, true), nullptr);
    FrameworkAPIMenu::APIMenuFlow_BuildPages(&flow);
    gui_->skipCounter = 0;

    flow.SetSelection(5);
    for (int i = 0; i < 3; ++i)
        Frame();
    ASSERT_EQ(flow.currentPage, 5);
    GUIMenu* menu = flow.mainMenuScreen.menu;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->VisibleCount(), 7) << "no saved slot: \"ContinueGame\" is left out";
    const int32_t first = menu->AbsoluteSelection(0);

    const auto [whiteRow, whites] = Rows(kWhite);
    const auto [blueRow, blues] = Rows(kBlue);
    EXPECT_GT(whites, 4) << "the highlighted row's bar";
    EXPECT_GT(blues, 6 * 4) << "the six other bars";
    EXPECT_LT(whiteRow, blueRow) << "the first row is highlighted, above the others";
    EXPECT_EQ(ry::test::PresentedAt(2, 2), kBackground & 0xFFFFFFu);

    // The left stick pushed down: the pad layer reports a new "down" and the
    // play engine hands it to the focused menu.
    SDL_JoystickSetVirtualAxis(pad.joystick, 1, 32767);
    pads_.Pump();
    for (int i = 0; i < 3 && menu->AbsoluteSelection(0) == first; ++i)
        Frame();
    EXPECT_EQ(menu->AbsoluteSelection(0), first + 1);
    Frame();
    const auto [movedRow, movedWhites] = Rows(kWhite);
    EXPECT_GT(movedWhites, 4);
    EXPECT_GT(movedRow, whiteRow + 4.0) << "the white bar is one row lower";
    EXPECT_GT(Rows(kBlue).second, 6 * 4);
    SDL_JoystickSetVirtualAxis(pad.joystick, 1, 0);
    pads_.Pump();
}

} // namespace
