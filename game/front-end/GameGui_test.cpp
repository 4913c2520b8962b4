/*
 * Runs the game's GUI calls against a real GUI thing and small project files written to a test
 * file root. Page and ProjectFile build the file text, and the fixture starts without a GUI thing,
 * so each test decides whether one exists.
 */
#include "game/front-end/GameGui.h"

#include "game/app/NeighbourSteps.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Page(const char* name)
{
    return GUIBlock("page", {{"Name", name}}, "");
}

std::string ProjectFile(const char* collection, const std::string& pages)
{
    return "FileVersion 40\nbegin\ngui\nbegin\nPageCollections\n" +
           GUIBlock("collection", {{"Name", collection}}, "begin\nPages\n" + pages + "end\n") + "end\nend\n";
}

struct GameGuiTest : testing::Test {
    GameGuiTest() { PlayEngine::Reset(); }
    // Deleting null is harmless for the test that makes no GUI thing. The group pointer is cleared
    // too, as it may point at an object of the deleted GUI.
    ~GameGuiTest() override
    {
        delete gui;
        PlayEngine::Reset();
        gGuiDontDrawGroup = nullptr;
    }
    ry::test::FileLayerRoot files;
    GameGUIThing* gui = nullptr;
};

TEST_F(GameGuiTest, WithoutAGuiThingNothingLoadsAndNoGroupIsKept)
{
    files.Write("gui\\legal.gix", ProjectFile("legal", Page("LegalPage")));
    ASSERT_EQ(GameGUIThing::Instance(), nullptr);
    EXPECT_EQ(GameGui_LoadPageCollection("gui\\legal.gix"), nullptr);
    // A non-null dummy that is never dereferenced; it shows that the lookup overwrites an old
    // value with null.
    gGuiDontDrawGroup = reinterpret_cast<GUIDrawObject*>(&files);
    GuiSceneGroup_LookUpDontDraw();
    EXPECT_EQ(gGuiDontDrawGroup, nullptr);
}

TEST_F(GameGuiTest, ThePageCollectionAndTheDontDrawGroupComeFromTheGui)
{
    gui = new GameGUIThing;
    // The second page carries the name the lookup searches for, so it is found once the file is
    // loaded.
    files.Write("gui\\legal.gix", ProjectFile("legal", Page("LegalPage") + Page("DontDraw")));
    PageCollection* legal = GameGui_LoadPageCollection("gui\\legal.gix");
    ASSERT_NE(legal, nullptr);
    EXPECT_STREQ(legal->Name(), "legal");
    GuiSceneGroup_LookUpDontDraw();
    ASSERT_NE(gGuiDontDrawGroup, nullptr);
    EXPECT_EQ(gGuiDontDrawGroup, gui->FindDrawObject("DontDraw"));
    // A missing file gives no collection; a missing group none either.
    EXPECT_EQ(GameGui_LoadPageCollection("gui\\none.gix"), nullptr);
    EXPECT_EQ(GameGui_LoadPageCollection(nullptr), nullptr);
}

} // namespace
