// The GUI drawn on the real emulated device: a page with a flat panel and a
// boxed text object, read by the GUI thing from files and a font written
// into a temporary data root, rendered through the primitive batches into
// the frame's main layer, presented, and the picture read back.
#include "gameapi/gui/GUIAsset.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0xFF3366CCu;

class GUIEndToEnd : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    static uint32_t At(int x, int y) { return ry::test::PresentedAt(x, y); }

    DeviceFrame rig_;
};

TEST_F(GUIEndToEnd, APageReadFromFilesIsDrawnByTheGUIThingIntoTheFrame)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBackground));

    ry::test::FileLayerRoot files;
    files.Write("gui\\font\\main_RUV.ft2",
                std::string(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize));
    const std::string font = GUIBlock("font", {{"Name", "\"Main\""}, {"FullPath", "\"gui\\font\\main.ft2\""},
                                               {"DefaultFont", "1"}, {"EditorOnly", "0"}, {"ForExport", "1"},
                                               {"Language", "-1"}, {"Platforms", "-1"}});
    // The panel over the middle of the view, the text above it.
    const std::string panel = GUIBlock("panel", {{"Name", "\"Panel\""}, {"Colour", "255 255 128 64"},
                                                 {"HorizontalAlign", "Centre"}, {"VerticalAlign", "Centre"},
                                                 {"Scale", "0.1 0.1 1"}});
    const std::string text = GUIBlock("text", {{"Name", "\"Label\""}, {"Text", "\"AB~1CD\""},
                                               {"Position", "0 -0.1 0"}, {"SmartTextMaxWidth", "1.2"}, {"Scale", "5 5 1"}});
    // A smaller green panel on a page of its own, over the middle of the first.
    const std::string over = GUIBlock("panel", {{"Name", "\"Over\""}, {"Colour", "255 0 255 0"},
                                                {"HorizontalAlign", "Centre"}, {"VerticalAlign", "Centre"},
                                                {"Scale", "0.05 0.05 1"}});
    const std::string pages =
        GUIBlock("page", {{"Name", "\"Main\""}}, "begin\nobjects\n" + panel + text + "end\n") +
        GUIBlock("page", {{"Name", "\"Modal\""}}, "begin\nobjects\n" + over + "end\n");
    const std::string collection = GUIBlock("collection", {{"Name", "\"C\""}}, "begin\nPages\n" + pages + "end\n");
    files.Write("gui\\e2e.gix", "FileVersion 40\nbegin\ngui\n" + font + "begin\nPageCollections\n" + collection +
                                    "end\nend\n");

    auto* gui = new GameGUIThing;
    // The load itself loads the fonts the file names.
    ASSERT_NE(gui->LoadGUIFile("gui\\e2e.gix", false, false), nullptr);
    ASSERT_NE(gGUIDefaultFont, nullptr);
    ASSERT_NE(gGUIDefaultFont->layerFonts[0], nullptr) << "the font file loads";
    gui->skipCounter = 0;
    GUIPage* page = PlayEngine::ShowPage("Main", false, true, 0, false);
    ASSERT_NE(page, nullptr);

    auto frame = [&] {
        ASSERT_TRUE(rig_.Frame([gui] { gui->RenderFrame(); }, true)) << "one scene recorded";
        ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    };
    frame();
    const uint32_t background = kBackground & 0xFFFFFFu;
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFFu); };
    // The panel, 0.1 units across the middle of the GUI view (rows 24-39,
    // columns 26-37), in its colour halved by the primitive batch for an
    // untextured material and doubled by the shader (255, 128, 64 draws as
    // 254, 128, 64).
    int inside = 0, outside = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x >= 28 && x <= 35 && y >= 26 && y <= 37 && At(x, y) == 0xFE8040u)
                ++inside;
            if ((x < 24 || x > 39 || y < 22) && At(x, y) != background)
                ++outside;
        }
    EXPECT_EQ(inside, 8 * 12) << "every pixel of the panel's rectangle";
    EXPECT_EQ(outside, 0) << "nothing outside it";
    // The text below it: its box is not background, its white part lighter
    // than the background in every channel, the part after "~1" red.
    int drawn = 0, white = 0, red = 0;
    for (int y = 42; y < 58; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t c = At(x, y);
            if (c == background)
                continue;
            ++drawn;
            const int r = channel(c, 16), g = channel(c, 8), b = channel(c, 0);
            if (r > channel(background, 16) + 16 && g > channel(background, 8) + 8 && b > channel(background, 0))
                ++white;
            if (x >= 32 && r > channel(background, 16) + 16 && g < channel(background, 8) - 24 &&
                b < channel(background, 0) - 48)
                ++red;
        }
    EXPECT_GT(drawn, 20) << "the text's box";
    EXPECT_GT(white, 5) << "the text before the colour code";
    EXPECT_GT(red, 5) << "the text after it";

    // The page made the modal root is drawn by the overlay over the finished
    // frame, in the same frame: its panel covers the middle of the first.
    GUIDrawObject* modal = gui->FindDrawObject("Modal");
    ASSERT_NE(modal, nullptr);
    PlayEngine::roots[PlayEngine::kModalRoot] = modal;
    frame();
    PlayEngine::roots[PlayEngine::kModalRoot] = nullptr;
    int green = 0, panelLeft = 0;
    for (int y = 26; y <= 37; ++y)
        for (int x = 28; x <= 35; ++x) {
            green += At(x, y) == 0x00FE00u;
            panelLeft += At(x, y) == 0xFE8040u;
        }
    EXPECT_GT(green, 8) << "the modal page's panel";
    EXPECT_GT(panelLeft, 8) << "over the main page's panel, which shows around it";
    EXPECT_EQ(At(2, 2), background) << "the background elsewhere";
    frame();
    EXPECT_EQ(At(31, 31), 0xFE8040u) << "with no modal root the overlay draws nothing";

    PlayEngine::ClearDisplay(-1);
    delete gui;
    GUI_Fonts().assets.DeleteAll();
    GUI_PendingAssets().clear();
    gGUIDefaultFont = nullptr;
}

// A text object's known string through the game's text path: the GUI file
// names the font, its load loads it, the GUI thing draws the text. Its
// glyphs are lit in the text's colour inside its box, nothing outside it,
// and the space between its words is empty. A font file that is missing is
// stood in for by the built-in font.
TEST_F(GUIEndToEnd, ATextsGlyphsAreLitInItsColourInsideItsBoxAndNothingOutside)
{
    constexpr uint32_t kBlack = 0xFF000000u;
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kBlack));
    struct Case {
        const char* name;
        bool fontWritten;
    };
    for (const Case& c : {Case{"font file", true}, Case{"missing font file", false}}) {
        ry::test::FileLayerRoot files;
        if (c.fontWritten)
            files.Write("gui\\font\\main_RUV.ft2",
                        std::string(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize));
        const std::string font = GUIBlock("font", {{"Name", "\"Main\""}, {"FullPath", "\"gui\\font\\main.ft2\""},
                                                   {"DefaultFont", "1"}, {"EditorOnly", "0"}, {"ForExport", "1"},
                                                   {"Language", "-1"}, {"Platforms", "-1"}});
        // Green, centred on the middle of the view.
        const std::string text = GUIBlock("text", {{"Name", "\"Label\""}, {"Text", "\"I I\""},
                                                   {"Colour", "255 0 255 0"}, {"HorizontalAlign", "Centre"},
                                                   {"VerticalAlign", "Centre"}, {"SmartTextMaxWidth", "1.2"},
                                                   {"Scale", "5 5 1"}});
        const std::string collection = GUIBlock(
            "collection", {{"Name", "\"C\""}},
            "begin\nPages\n" + GUIBlock("page", {{"Name", "\"Main\""}}, "begin\nobjects\n" + text + "end\n") + "end\n");
        files.Write("gui\\text.gix",
                    "FileVersion 40\nbegin\ngui\n" + font + "begin\nPageCollections\n" + collection + "end\nend\n");

        auto* gui = new GameGUIThing;
        ASSERT_NE(gui->LoadGUIFile("gui\\text.gix", false, false), nullptr) << c.name;
        ASSERT_NE(gGUIDefaultFont, nullptr) << c.name;
        ASSERT_NE(gGUIDefaultFont->layerFonts[0], nullptr) << c.name;
        gui->skipCounter = 0;
        ASSERT_NE(PlayEngine::ShowPage("Main", false, true, 0, false), nullptr) << c.name;
        ASSERT_TRUE(rig_.Frame([gui] { gui->RenderFrame(); }, true)) << c.name;
        ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);

        // The lit pixels' bounds, the green ones among them, and which
        // columns hold any.
        int lit = 0, hue = 0, green = 0, left = 64, right = -1, top = 64, bottom = -1;
        std::vector<int> columns(64, 0);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t p = At(x, y);
                if (p == 0)
                    continue;
                ++lit;
                ++columns[size_t(x)];
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                hue += r == 0 && b == 0;
                green += r == 0 && b == 0 && g > 32;
            }
        EXPECT_GT(green, 20) << c.name << ": the glyphs in the text's colour";
        EXPECT_EQ(hue, lit) << c.name << ": every lit pixel is the text's (its edges dimmer)";
        // The box: the two letters and the space, about the middle.
        EXPECT_GT(left, 12) << c.name;
        EXPECT_LT(right, 52) << c.name;
        EXPECT_GT(top, 16) << c.name;
        EXPECT_LT(bottom, 48) << c.name;
        // Two strokes with empty columns between them: the space is a space.
        int runs = 0;
        for (int x = left; x <= right; ++x)
            runs += columns[size_t(x)] != 0 && (x == left || columns[size_t(x) - 1] == 0);
        EXPECT_EQ(runs, 2) << c.name << ": two letters and the gap of the space";

        PlayEngine::ClearDisplay(-1);
        delete gui;
        GUI_Fonts().assets.DeleteAll();
        GUI_PendingAssets().clear();
        gGUIDefaultFont = nullptr;
    }
}

} // namespace
