/*
 * Checks how GUI file keywords turn into objects, by calling GUIParser::Create and GUIParser::Copy
 * directly and by parsing small files written into a temporary data root. Objects made by Create
 * or Copy belong to the test, apart from the shared ones (the asset lists, the default light and
 * the project properties), which Create hands out by address and which must not be deleted.
 * Objects that come from Load stay with the GUI thing's parser until its unclaimed objects are
 * deleted, so a pointer from one Load is dead after the next. Assets live in global lists that
 * outlast a GUI thing, and the fixture empties them.
 */
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIAsset.h"
#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObjectClipper.h"
#include "gameapi/gui/GUIFmv.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIParticle.h"
#include "gameapi/gui/GUIRenderCallback.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A GUI thing, a data root, and the shared asset lists emptied afterwards.
struct GUIFactoryTest : testing::Test {
    // Members are initialised before this body runs, so the reset comes after the GUI thing has
    // been constructed.
    GUIFactoryTest() { PlayEngine::Reset(); }
    ~GUIFactoryTest() override
    {
        // Read objects go first: a panel gives back its use of a bitmap when it is deleted, so the
        // bitmap must still exist then.
        if (gui)
            gui->parser.DeleteUnclaimedObjects();
        delete gui;
        GUI_Bitmaps().assets.DeleteAll();
        GUI_Fonts().assets.DeleteAll();
        GUI_Scenes().assets.DeleteAll();
        PlayEngine::Reset();
    }
    // Loads the blocks under the root of a file with the GUI thing's parser;
    // the first object read directly under the root, unclaimed objects kept
    // until the next load.
    ISerialise* Load(const std::string& body, const char* version = "40")
    {
        // Deletes what the previous Load returned; shared objects and listed assets survive this.
        gui->parser.DeleteUnclaimedObjects();
        // With the old nodes gone, First below can find a node of this load and not one left from
        // an earlier one.
        ParseNode_FreeList(&gui->parser.root.children);
        files.Write("gui\\f.gix", std::string("FileVersion ") + version + "\nbegin\ngui\n" + body + "end\n");
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_EQ(gui->parser.Load("gui\\f.gix"), 1);
        ParseNode* first = gui->parser.root.children.First();
        // Null when nothing was read under the root; the callers' dynamic_cast passes the null on
        // to their ASSERT_NE.
        return first ? first->object : nullptr;
    }
    // Declared before the GUI thing, so the data root is there when the thing is constructed and
    // goes away after the destructor body has deleted it.
    ry::test::FileLayerRoot files;
    GameGUIThing* gui = new GameGUIThing;
};

TEST_F(GUIFactoryTest, EveryKeywordMakesItsClassAndCopiesAsTheTableSays)
{
    struct Row {
        const char* keyword;
        bool copies;
    } rows[] = {{"panel", true},    {"3DModel", true},    {"Camera", true},     {"Light", true},
                {"Particle", true}, {"Menu", true},       {"MenuEntry", true},  {"Fmv", true},
                {"Spline", true},   {"RenderCallback", true}, {"DrawObjectClipper", true}};
    for (const Row& row : rows) {
        std::unique_ptr<ISerialise> made(GUIParser::Create(row.keyword));
        ASSERT_NE(made, nullptr) << row.keyword;
        EXPECT_STREQ(made->type->name.Text(), row.keyword);
        EXPECT_EQ(made->parent, nullptr) << row.keyword;
        // The copy must share the very type record of its source and have the same dynamic class,
        // which typeid on the dereferenced pointers compares.
        std::unique_ptr<ISerialise> copy(GUIParser::Copy(made.get()));
        ASSERT_NE(copy, nullptr) << row.keyword;
        EXPECT_EQ(copy->type, made->type) << row.keyword;
        EXPECT_EQ(typeid(*copy), typeid(*made)) << row.keyword;
    }
    // The temporary unique_ptr lives to the end of the full expression, so the cast pointer is
    // compared before the page is deleted.
    EXPECT_NE(dynamic_cast<GUIPage*>(std::unique_ptr<ISerialise>(GUIParser::Create("Page")).get()), nullptr);
    std::unique_ptr<ISerialise> collection(GUIParser::Create("collection"));
    // A collection can be made by keyword but has no copy: Copy answers null instead of a partial
    // object.
    EXPECT_EQ(GUIParser::Copy(collection.get()), nullptr);
    EXPECT_EQ(GUIParser::Create("nothing"), nullptr);
    // A new object that has not been read carries its type's name as its own.
    EXPECT_STREQ(std::unique_ptr<ISerialise>(GUIParser::Create("Particle"))->Name(), "Particle");
}

TEST_F(GUIFactoryTest, SharedBlocksReadIntoTheGUIsObjects)
{
    // These results are compared as plain addresses and not held in a unique_ptr, since they are
    // existing objects. "FONT" finding the font list shows that the keyword's case does not
    // matter.
    EXPECT_EQ(GUIParser::Create("bitmap"), &GUI_Bitmaps());
    EXPECT_EQ(GUIParser::Create("FONT"), &GUI_Fonts());
    EXPECT_EQ(GUIParser::Create("SceneGSC"), &GUI_Scenes());
    EXPECT_EQ(GUIParser::Create("ProjectProperties"), &gui->projectProperties);
    EXPECT_EQ(GUIParser::Create("DefaultLight"), &gui->defaultLight);
    EXPECT_EQ(GUIParser::Copy(&gui->projectProperties), nullptr);

    // A copy of the default light is a plain light with its values.
    gui->defaultLight.ambientColour[1] = 0.75f;
    std::unique_ptr<ISerialise> copy(GUIParser::Copy(&gui->defaultLight));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(GUILight));
    EXPECT_STREQ(copy->type->name.Text(), "Light");
    EXPECT_FLOAT_EQ(static_cast<GUILight*>(copy.get())->ambientColour[1], 0.75f);

    // The pointer is nulled so that the fixture's destructor could not delete the thing twice.
    delete gui;
    gui = nullptr;
    // Both keywords lead to members of the living GUI thing, so without one there is nothing to
    // return.
    EXPECT_EQ(GUIParser::Create("DefaultLight"), nullptr);
    EXPECT_EQ(GUIParser::Create("ProjectProperties"), nullptr);
    gui = new GameGUIThing;
}

TEST_F(GUIFactoryTest, ADefaultLightBlockChangesTheGUIsLightAndNewLightsStartWithItsValues)
{
    // Made before any block is read, so it shows the default light's starting values. The third
    // direction, (0.5, 0, -0.8660254), has length 1: 0.25 + 0.75.
    auto* light = static_cast<GUILight*>(GUIParser::Create("Light"));
    for (const auto& colour : light->directionalColour)
        for (float channel : colour)
            EXPECT_NEAR(channel, 0.4980392f, 1e-6f);
    EXPECT_FLOAT_EQ(light->direction[2][0], 0.5f);
    EXPECT_FLOAT_EQ(light->direction[2][1], 0.0f);
    EXPECT_NEAR(light->direction[2][2], -0.8660254f, 1e-6f);
    EXPECT_FLOAT_EQ(light->direction[2][3], 1.0f);
    EXPECT_FLOAT_EQ(light->ambientColour[0], 0.3f);
    delete light;

    ISerialise* read = Load(GUIBlock("DefaultLight", {{"Name", "sun"}, {"Direction1", "1 2 3 4"},
                                                      {"AmbientColour", "0.1 0.2 0.3"}}));
    // The block is read into the GUI thing's own member, so the object under the root is that
    // member and no new light.
    EXPECT_EQ(read, &gui->defaultLight);
    EXPECT_STREQ(gui->defaultLight.Name(), "sun");
    EXPECT_FLOAT_EQ(gui->defaultLight.direction[0][0], 1.0f);
    EXPECT_FLOAT_EQ(gui->defaultLight.direction[0][3], 4.0f);
    EXPECT_FLOAT_EQ(gui->defaultLight.ambientColour[2], 0.3f);
    gui->parser.DeleteUnclaimedObjects();
    EXPECT_STREQ(gui->defaultLight.Name(), "sun"); // the GUI's, not the file's

    // A file light whose block ends early keeps the defaults of the lines it lacks.
    std::string lamp = GUIBlock("Light", {{"Name", "lamp"}, {"Direction2", "0 0 1 0"}});
    // Cuts the block at the end of its Direction2 line and closes it there, so lines that would
    // follow are absent from the file.
    lamp = lamp.substr(0, lamp.find('\n', lamp.find("Direction2"))) + "\nend\n";
    auto* fileLight = dynamic_cast<GUILight*>(Load(lamp));
    ASSERT_NE(fileLight, nullptr);
    // Array indices are one below the keyword's number: Direction2 "0 0 1 0" lands in
    // direction[1], whose element 2 is 1.
    EXPECT_FLOAT_EQ(fileLight->direction[1][2], 1.0f);
    EXPECT_FLOAT_EQ(fileLight->direction[2][0], 0.5f);
    EXPECT_NEAR(fileLight->directionalColour[1][2], 0.4980392f, 1e-6f);
}

TEST_F(GUIFactoryTest, AssetBlocksFindOrMakeOneAssetPerNameAndPath)
{
    // The map is taken by value, so adding the name and path leaves the caller's extra lines
    // alone.
    auto bitmap = [](const char* name, const char* path, std::map<std::string, std::string> more = {}) {
        more["Name"] = name;
        more["FullPath"] = path;
        return GUIBlock("bitmap", more);
    };
    // Of the five bitmap blocks, the second finds the asset the first made, the third makes
    // another because its path differs, and the editor-only and Platforms 1 blocks leave nothing
    // in the list. That gives two bitmaps.
    Load(bitmap("logo", "gfx\\logo.tga", {{"DrawOnTop", "1"}}) + bitmap("logo", "gfx\\logo.tga") +
         bitmap("logo", "gfx\\other.tga") + bitmap("tool", "gfx\\tool.tga", {{"EditorOnly", "1"}}) +
         bitmap("console", "gfx\\console.tga", {{"Platforms", "1"}}) +
         GUIBlock("font", {{"Name", "big"}, {"DefaultFont", "1"}}));
    ASSERT_EQ(GUI_Bitmaps().assets.count, 2u);
    auto* logo = static_cast<GUIBitmap*>(GUI_Bitmaps().assets.First());
    EXPECT_STREQ(logo->Name(), "logo");
    // Still 1 after the second logo block, which does not ask for DrawOnTop, was matched to the
    // same asset.
    EXPECT_EQ(logo->drawOnTop, 1);
    EXPECT_EQ(logo->parent, &GUI_Bitmaps());
    EXPECT_STREQ(static_cast<GUIAsset*>(ISerialiseList::Next(logo))->fullPath.Text(), "gfx\\other.tga");
    ASSERT_EQ(GUI_Fonts().assets.count, 1u);
    EXPECT_EQ(static_cast<GameGUI::GUIFont*>(GUI_Fonts().assets.First())->defaultFont, 1);

    // A copy of an asset is a plain asset of its type; the lists are not copied.
    std::unique_ptr<ISerialise> copy(GUIParser::Copy(logo));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(GUIAsset));
    EXPECT_STREQ(static_cast<GUIAsset*>(copy.get())->fullPath.Text(), "gfx\\logo.tga");
    EXPECT_EQ(GUIParser::Copy(&GUI_Bitmaps()), nullptr);

    // A panel names its bitmap and holds one use of it; its copy another.
    auto* panel = dynamic_cast<GUIPanel*>(Load(GUIBlock("panel", {{"Name", "p"}, {"Bitmap", "LOGO"},
                                                                  {"UseAlphaMask", "1"}})));
    ASSERT_NE(panel, nullptr);
    // "LOGO" matches "logo" whatever the case, and of the two assets with that name the first in
    // the list is taken.
    EXPECT_EQ(panel->bitmap, logo);
    EXPECT_EQ(panel->panelFlags, 2u);
    // The count runs 1 for the panel read, 2 with its copy, and back to 0 once both are deleted,
    // so copying and deleting a panel must each adjust it.
    EXPECT_EQ(logo->useCount, 1);
    std::unique_ptr<ISerialise> panelCopy(GUIParser::Copy(panel));
    EXPECT_EQ(logo->useCount, 2);
    panelCopy.reset();
    gui->parser.DeleteUnclaimedObjects();
    EXPECT_EQ(logo->useCount, 0);
}

TEST_F(GUIFactoryTest, ClassesReadTheirOwnLines)
{
    auto* menu = dynamic_cast<GUIMenu*>(Load(GUIBlock("Menu", {{"Name", "m"}, {"NumEntriesPerLine", "0"},
                                                               {"DynamicMenu", "1"}, {"ClipMaxY", "4"}})));
    ASSERT_NE(menu, nullptr);
    // Zero entries per line is raised to 1 on reading.
    EXPECT_EQ(menu->numEntriesPerLine, 1);
    // The test asks for DynamicMenu alone; the back sound flag is on beside it.
    EXPECT_EQ(menu->menuFlags, GUIMenuFlags::kDynamicMenu | GUIMenuFlags::kPlayBackSound);
    EXPECT_FLOAT_EQ(menu->clipping.maxY, 4.0f);
    // A menu read from a file holds its own entries: the pointer leads back to itself.
    EXPECT_EQ(menu->entryHolder, menu);

    auto* entry = dynamic_cast<GUIMenuEntry*>(Load(GUIBlock("MenuEntry", {{"Name", "e"}, {"Clip", "row"},
                                                                          {"PlayMode", "UseLabelMarkers"},
                                                                          {"String", "MENU_START"}})));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->clip.Text(), "row");
    EXPECT_EQ(entry->playMode, 3);
    EXPECT_STREQ(GUIString_Text(entry->string), "MENU_START");
    EXPECT_EQ(entry->entryFlags, GUIMenuEntryFlags::kPlaySelectSound | GUIMenuEntryFlags::kMenuEntry);

    auto* fmv = dynamic_cast<GUIFmv*>(Load(GUIBlock("Fmv", {{"Name", "movie"}, {"Filename", "\"fmv\\intro.bik\""},
                                                            {"FmvPlayer", "7"}, {"Loop", "1"}})));
    ASSERT_NE(fmv, nullptr);
    EXPECT_STREQ(fmv->filename.Text(), "fmv\\intro.bik");
    // 7 falls back to player 0, not to the nearest valid index, 1.
    EXPECT_EQ(fmv->fmvPlayer, 0); // only two players exist
    EXPECT_EQ(fmv->loop, 1);

    auto* clipper = dynamic_cast<GUIDrawObjectClipper*>(
        Load(GUIBlock("DrawObjectClipper", {{"Name", "window"}, {"MinY", "-0.5"}, {"MaxY", "0.5"}})));
    ASSERT_NE(clipper, nullptr);
    EXPECT_FLOAT_EQ(clipper->minY, -0.5f);
    EXPECT_FLOAT_EQ(clipper->maxY, 0.5f);

    // Static, so the lambda can count without a capture and still convert to a plain function
    // pointer.
    static int32_t calls = 0;
    GUIEventFunctions_Register("DrawHud", [](GUIObject*, uint32_t, void*) -> int32_t { return ++calls; });
    auto* callback = dynamic_cast<GUIRenderCallback*>(
        Load(GUIBlock("RenderCallback", {{"Name", "hud"}, {"RenderCallback", "DrawHud"}})));
    ASSERT_NE(callback, nullptr);
    ASSERT_NE(callback->renderCallback.function, nullptr);
    std::unique_ptr<ISerialise> callbackCopy(GUIParser::Copy(callback));
    EXPECT_EQ(static_cast<GUIRenderCallback*>(callbackCopy.get())->renderCallback.function,
              callback->renderCallback.function);
    // The registered functions are global and the fixture does not clear them, so the test does.
    // The next Load then deletes the callback object.
    GUIEventFunctions_Clear();

    auto* camera = dynamic_cast<GUICamera*>(Load(GUIBlock("Camera", {{"Name", "c"}, {"FOV", "1.25"}})));
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fov, 1.25f);
    EXPECT_EQ(camera->cameraFlags, 4u);
}

TEST_F(GUIFactoryTest, ProjectPropertiesLoadTheLibraryWhenTheEditorChangesItsFile)
{
    // Written first, so that the file is there when the editor's load goes for it.
    files.Write("gui\\Other.gil", "FileVersion 40\nbegin\ngui\nbegin\nLibraryPages\n" +
                                      GUIBlock("group", {{"Name", "shared"}}) + "end\nend\n");
    // The GUI's own reads take the name; loading it is the GUI thing's next step.
    EXPECT_EQ(Load(GUIBlock("ProjectProperties", {{"LibraryFile", "\"gui\\Other.gil\""}})), &gui->projectProperties);
    EXPECT_STREQ(gui->projectProperties.libraryFile.Text(), "gui\\Other.gil");
    EXPECT_EQ(gui->library.pages.count, 0u);

    // The editor's serialiser loads it at once, and only when it changed.
    GUIParser editor;
    // This parser is not the GUI thing's, so the test itself gives it the root name the file opens
    // with and mode 1, the editor's.
    editor.root.name = GUITypeTable_Intern("gui");
    editor.mode = 1;
    // The load above left the name at Other.gil; setting a different one makes the next read count
    // as a change.
    GUIFixedString_Assign(&gui->projectProperties.libraryFile, "Library.gil");
    files.Write("gui\\p.gix", "FileVersion 40\nbegin\ngui\n" +
                                  GUIBlock("ProjectProperties", {{"LibraryFile", "\"gui\\Other.gil\""}}) + "end\n");
    ASSERT_EQ(editor.Load("gui\\p.gix"), 1);
    ASSERT_EQ(gui->library.pages.count, 1u);
    EXPECT_STREQ(gui->library.pages.First()->Name(), "shared");
    // Emptied by hand, so a reload would show: the second load reads the same name, and the count
    // staying 0 proves the library was not loaded again.
    gui->library.pages.DeleteAll();
    ASSERT_EQ(editor.Load("gui\\p.gix"), 1);
    EXPECT_EQ(gui->library.pages.count, 0u);
    // The fixture clears the GUI thing's parser, not this local one.
    editor.DeleteUnclaimedObjects();
}

} // namespace
