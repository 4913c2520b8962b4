/*
 * Exercises the icon and character scene tables, the icon draw with its fallbacks, the HUD's icon
 * slots and the moving icon, using scene files written to a temporary data root. The main fixture
 * installs its own character list and name table, writes the scenes, then runs the init calls.
 * Tests load through the real functions and judge the outcome by the scenes still held, the
 * objects recorded as drawn and the letters printed. A derived fixture adds render services and a
 * loaded record so that model draws can be captured as well. Both put the replaced global state
 * back at teardown.
 */
#include "game/chartypes/CharIcons.h"
#include "game/pickups/CrestIcons.h"
#include "game/pickups/GizmoPickup.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharMovingIcons.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/chartypes/IconScenesTestSupport_test.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include "game/front-end/AreaCharacterLoad.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Four listed characters: a and b share the icon "icon_x", c has "plain", d none. The icon and
// character scenes are written below a data root and loaded by the game's own scene load; every
// object draw of them is read back from the loaded scenes' material lists.
struct CharIconsTest : ::testing::Test {
    ry::test::FileLayerRoot root;
    CharListEntry entries[4];
    CharacterParams params[4];
    // Icon 1 steps to 2 for its alternative. No scene below holds an object called plain_alt, so a
    // draw that steps there finds nothing by name.
    const CharIconName names[3] = {{0, "icon_x"}, {0, "plain"}, {0, "plain_alt"}};
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
    // The engine's state the draws set, kept for after them.
    RYCAMERA keptCamera = ryFrameState.currentCamera;
    decltype(RyEngineSettings.shadowsEnabled) keptShadowsOn = RyEngineSettings.shadowsEnabled;
    decltype(RyEngineSettings.shadowMethod) keptShadowMethod = RyEngineSettings.shadowMethod;
    decltype(ryRenderOptions) keptOptions = ryRenderOptions;
    // The scene files and the objects each holds (no two alike, so a loaded scene tells its file).
    const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
        {"stuff\\icons\\icon_x.gsc", {"icon_x", "hat_x"}},
        {"stuff\\icons\\plain.gsc", {"hat_plain"}},
        {"stuff\\icons\\icons_all.gsc", {"plain"}},
        {"chars\\f\\b.gsc", {"a", "b"}},
    };
    // Read when the fixture is built, before a test loads anything, so that scenes held earlier
    // are left out of LoadedPaths and SceneOf.
    const uint32_t scenesBefore = rySceneDisplayCount;
    chartypes::test::SceneObjectDraws draws;
    // Kept apart from the tables under test, whose release calls know nothing of these scenes.
    std::vector<RyGScene*> ownScenes; // loaded by the test itself
    struct Drawn {
        std::string name;
        float alpha;
    };
    std::vector<Drawn> drawn_;
    // The icon objects drawn, in draw order, since the list was last cleared.
    std::vector<Drawn>& drawn()
    {
        for (const chartypes::test::SceneObjectDraw& d : draws.Draws())
            drawn_.push_back({d.name, d.opacity});
        draws.Clear();
        return drawn_;
    }
    game::test::PrintedText printed; // the customiser's letters, read back from the real printer
    void SetUp() override
    {
        savedList = gCharList;
        savedCount = gCharListCount;
        const uint16_t icons[4] = {0, 0, 1, 0xFFFF};
        for (int i = 0; i < 4; ++i) {
            entries[i].name[0] = char('a' + i);
            std::strcpy(entries[i].folder, "f");
            entries[i].icon = icons[i];
            entries[i].params = &params[i];
        }
        // The list goes in before the two init calls below, which size their tables from its
        // count.
        gCharList = entries;
        gCharListCount = 4;
        gCharIconNames = names;
        gCharIconNameCount = 3;
        for (const auto& [path, objects] : files)
            chartypes::test::WriteDrawnIconScene(path, objects);
        // A null folder keeps the icons folder already set.
        IconScenes_Init(nullptr, nullptr, nullptr);
        CharScenes_Init();
    }
    void TearDown() override
    {
        // The releases run while the fixture's list is still installed, because clearing the hat
        // handles looks up each character's params through it.
        IconScenes_ReleaseGlobal();
        CharScenes_ReleaseGlobal();
        for (RyGScene* s : ownScenes)
            RySceneRelease(s);
        gCharIconNames = nullptr;
        gCharIconNameCount = 0;
        gCharList = savedList;
        gCharListCount = savedCount;
        ryFrameState.currentCamera = keptCamera;
        RyEngineSettings.shadowsEnabled = keptShadowsOn;
        RyEngineSettings.shadowMethod = keptShadowMethod;
        ryRenderOptions = keptOptions;
    }
    // The file a loaded scene was read from, told by its objects.
    std::string PathOf(const RyGScene* scene) const
    {
        if (!scene)
            return "";
        const std::vector<std::string> objects = chartypes::test::SceneObjects(scene);
        for (const auto& [path, held] : files)
            if (held == objects)
                return path;
        return "?";
    }
    // The files of the scenes loaded since set-up and still held, in load order.
    std::vector<std::string> LoadedPaths() const
    {
        std::vector<std::string> out;
        for (RyGScene* s : chartypes::test::ScenesLoadedSince(scenesBefore))
            out.push_back(PathOf(s));
        return out;
    }
    // The held scene of the file, loaded by the test when nothing holds it.
    RyGScene* SceneOf(const char* path)
    {
        for (RyGScene* s : chartypes::test::ScenesLoadedSince(scenesBefore))
            if (PathOf(s) == path)
                return s;
        RyGScene* s = RySceneLoad(nullptr, nullptr, path);
        EXPECT_NE(s, nullptr) << path;
        if (s)
            ownScenes.push_back(s);
        return s;
    }
};

// A collected character's pickup shows the object of its icon name in its loaded icon scene.
TEST_F(CharIconsTest, APickupsCharacterIconIsTheIconObjectOfItsLoadedScene)
{
    EXPECT_EQ(CharacterIcon_Special(0), nullptr) << "no icon scene loaded yet";
    // Character 3 is flagged as well, but its icon of 0xFFFF gives no name, so the load passes
    // over it.
    const CharIdItem list[] = {{0, 1, 0}, {3, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(list, 0, nullptr, nullptr);
    const auto* icon = static_cast<const RyHSpecial*>(CharacterIcon_Special(0));
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(RySpecialGetName(icon), "icon_x");
    EXPECT_EQ(CharacterIcon_Special(3), nullptr) << "a character without an icon";
    EXPECT_EQ(CharacterIcon_Special(-1), nullptr);
}

// A broken or missing icon scene file fails its load: the characters of it are left without an
// icon scene, icon or hat, nothing is drawn for them, and the other icons load as before.
TEST_F(CharIconsTest, ABrokenIconSceneLeavesItsCharactersWithoutAnIcon)
{
    const std::string whole = chartypes::test::DrawnIconSceneBytes({"icon_x", "hat_x"});
    const struct {
        const char* what;
        // "-" asks for the file to be removed; an empty string writes a file of no bytes.
        std::string bytes;
    } kBroken[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"not a scene", std::string(64, '\x5a')},
        {"empty", ""},
        {"missing", "-"},
    };
    for (const auto& broken : kBroken) {
        SCOPED_TRACE(broken.what);
        if (broken.bytes == "-")
            std::filesystem::remove(root.root() / "stuff/icons/icon_x_ruv.gsc");
        else
            ry::test::TestFileWrite("stuff\\icons\\icon_x_ruv.gsc", broken.bytes);
        const CharIdItem list[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {kCharIdListEnd, 0, 0}};
        CharIcons_LoadForList(list, 0, nullptr, nullptr);
        // Characters 0 and 1 share the broken file, so only character 2's scene is left.
        EXPECT_EQ(LoadedPaths(), std::vector<std::string>{"stuff\\icons\\plain.gsc"});
        EXPECT_EQ(CharIcon_GetScene(0), nullptr);
        EXPECT_EQ(CharIcon_GetScene(1), nullptr);
        EXPECT_EQ(CharacterIcon_Special(0), nullptr);
        // Binding a node without a scene returns before the hat is looked up.
        EXPECT_EQ(params[0].hatHandle.special, nullptr);
        ASSERT_NE(CharIcon_GetScene(2), nullptr);
        EXPECT_STREQ(RySpecialGetName(&params[2].hatHandle), "hat_plain");
        // With level icons on, the draw goes through the level, global and default scenes before
        // it gives up.
        gCharIconDrawOptions.levelIcons = true;
        EXPECT_EQ(CharIcon_Draw(nullptr, 0, nullptr, 0, 0, 0, 1, -1, 1, 1, 1, nullptr), 0);
        EXPECT_TRUE(drawn().empty());

        CharLevelIcons level;
        // The level keeps its own path list, so it loads plain.gsc again although the global table
        // already holds that file.
        level.ids = {0, 2};
        IconScenes_InitLevel(&level, "stuff\\icons\\");
        IconScenes_LoadLevel(&level, nullptr, nullptr);
        EXPECT_EQ(level.scenes[0], nullptr);
        EXPECT_EQ(PathOf(level.scenes[1]), "stuff\\icons\\plain.gsc");
        IconScenes_ReleaseLevel(&level);
        // Empties the path list for the next round. A node left from a failed load would stop the
        // file from being tried again, and the next kind of damage would go untested.
        IconScenes_ReleaseGlobal();
        EXPECT_TRUE(LoadedPaths().empty());
    }
}

// On its draw event a pickup of a collected character draws that character's icon at a third of
// the pickup's size, just in front of it, faded by the pickup's alpha.
TEST_F(CharIconsTest, APickupDrawsItsCharactersIconOnlyOnItsEvent)
{
    const CharIdItem list[] = {{0, 1, 0}, {3, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(list, 0, nullptr, nullptr);
    // A uniform scale of 2 with the translation (1, 2, 3).
    float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    GizmoPickup pickup;
    pickup.characterId = 0;
    // These three calls must each draw nothing, for a different reason: the wrong event, no
    // character, and a character without an icon.
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent - 1, m, 0.5f); // another event
    pickup.characterId = -1;
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent, m, 0.5f); // no character
    pickup.characterId = 3;
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent, m, 0.5f); // no icon found
    EXPECT_TRUE(draws.Draws().empty());
    pickup.characterId = 0;
    Pickup_DrawCharacterIcon(&pickup, kPickupDrawEvent, m, 0.5f);
    const std::vector<chartypes::test::SceneObjectDraw> d = draws.Draws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].name, "icon_x") << "the icon object, not the hat";
    // 0.68 for a matrix of scale 2 is a factor of 0.34.
    EXPECT_FLOAT_EQ(d[0].scale, 0.68f);
    EXPECT_FLOAT_EQ(d[0].scaleY, 0.68f);
    EXPECT_FLOAT_EQ(d[0].at[0], 1.0f);
    EXPECT_FLOAT_EQ(d[0].at[1], 2.0f);
    // The matrix has z at 3, so the icon sits 0.01 nearer.
    EXPECT_FLOAT_EQ(d[0].at[2], 2.99f);
    EXPECT_FLOAT_EQ(d[0].opacity, 0.5f);
}

TEST_F(CharIconsTest, CharactersOfOneIconShareOneSceneAndBindTheirHats)
{
    // Characters 0 and 1 both have icon index 0, so four flagged characters come down to two
    // files.
    const CharIdItem list[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(list, 0, nullptr, nullptr);
    EXPECT_EQ(LoadedPaths(), (std::vector<std::string>{"stuff\\icons\\icon_x.gsc", "stuff\\icons\\plain.gsc"}))
        << "one load per path, in list order";
    EXPECT_EQ(CharIcon_GetScene(0), SceneOf("stuff\\icons\\icon_x.gsc"));
    EXPECT_EQ(CharIcon_GetScene(1), CharIcon_GetScene(0));
    EXPECT_EQ(CharIcon_GetScene(3), nullptr) << "no icon";
    EXPECT_EQ(CharIcon_GetScene(9), nullptr);
    ASSERT_TRUE(params[0].hatHandle.special);
    EXPECT_STREQ(RySpecialGetName(&params[0].hatHandle), "hat_x") << "the icon_ prefix is dropped";
    EXPECT_STREQ(RySpecialGetName(&params[2].hatHandle), "hat_plain") << "no prefix: the whole name";

    IconScenes_ReleaseGlobal();
    EXPECT_TRUE(LoadedPaths().empty()) << "both scenes released";
    EXPECT_EQ(CharIcon_GetScene(0), nullptr);
    // The handle pointed into the released scene, so it has to be cleared along with it.
    EXPECT_EQ(params[0].hatHandle.special, nullptr);

    // The second value is the load flag; at 0 the character is skipped although it has an icon.
    const CharIdItem unflagged[] = {{0, 0, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(unflagged, 0, nullptr, nullptr);
    EXPECT_TRUE(LoadedPaths().empty()) << "only characters loaded with their models";
    EXPECT_EQ(CharIcon_GetScene(0), nullptr);
}

TEST_F(CharIconsTest, LevelIconsLoadEachPathOnceAndIconsAllServesIndexedIcons)
{
    CharLevelIcons level;
    // Id 7 lies beyond the four listed characters, so it has no icon name and its entry stays
    // null.
    level.ids = {0, 1, 2, 7};
    IconScenes_InitLevel(&level, "stuff\\icons\\");
    IconScenes_LoadLevel(&level, nullptr, nullptr);
    EXPECT_EQ(LoadedPaths(), (std::vector<std::string>{"stuff\\icons\\icon_x.gsc", "stuff\\icons\\plain.gsc"}));
    EXPECT_EQ(level.scenes[1], level.scenes[0]);
    EXPECT_EQ(level.scenes[3], nullptr) << "outside the list";
    // The last argument leaves the character slots out, so the answer can come only from the
    // level's tables.
    EXPECT_EQ(CharIcon_GetLevelScene(&level, 2, 0, 1), SceneOf("stuff\\icons\\plain.gsc"));
    // Character 3 is in the character list but has no entry in the level.
    EXPECT_EQ(CharIcon_GetLevelScene(&level, 3, 0, 1), nullptr);
    IconScenes_ReleaseLevel(&level);
    EXPECT_TRUE(LoadedPaths().empty()) << "both scenes released";

    CharLevelIcons all;
    all.ids = {kCharIconsAll};
    // No init call comes first: the load sizes the scene table itself and uses the folder set
    // before.
    IconScenes_LoadLevel(&all, nullptr, nullptr);
    all.specials.resize(3);
    // Only icon 1 gets a valid special. Character 2 has that icon and is served by the shared
    // scene; character 0 has icon 0 and is not.
    RySpecialFind(all.scenes[0], &all.specials[1], "plain");
    EXPECT_EQ(CharIcon_GetLevelScene(&all, 2, 0, 1), all.scenes[0]) << "its special for the icon is valid";
    // With the shared scene ignored, only an entry of id 2 could match, and the level's single id
    // is the marker.
    EXPECT_EQ(CharIcon_GetLevelScene(&all, 2, 1, 1), nullptr);
    EXPECT_EQ(CharIcon_GetLevelScene(&all, 0, 0, 1), nullptr);
    IconScenes_ReleaseLevel(&all);
}

// The area's load reads its characters' icon scenes; a draw given no level
// tables of its own (the HUD's) finds the icon in them, until the area goes.
TEST_F(CharIconsTest, TheAreasCharactersIconsServeDrawsWithoutTablesOfTheirOwn)
{
    gCharIconDrawOptions.levelIcons = true;
    EXPECT_EQ(CharIcon_Draw(nullptr, 0, nullptr, 0, 0, 0, 1, -1, 1, 1, 1, nullptr), 0) << "nothing loaded";
    // Character 0 has an icon and character 3 has none, so one scene is expected for the two ids.
    const int16_t ids[] = {0, 3};
    AreaCharacters_LoadIcons(ids, 2, nullptr, nullptr);
    EXPECT_EQ(LoadedPaths(), std::vector<std::string>{"stuff\\icons\\icon_x.gsc"}) << "the one with an icon";
    ASSERT_NE(gCharLoadedIcons, nullptr);
    // Set again because the draw above used it up, even though it found nothing.
    gCharIconDrawOptions.levelIcons = true;
    EXPECT_EQ(CharIcon_Draw(nullptr, 0, nullptr, 0, 0, 0, 1, -1, 1, 1, 1, nullptr), 1);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].name, "icon_x");

    // One held path after the second load shows that the first area's scene was let go and not
    // kept beside the new one.
    AreaCharacters_LoadIcons(ids, 1, nullptr, nullptr);
    EXPECT_EQ(LoadedPaths(), std::vector<std::string>{"stuff\\icons\\icon_x.gsc"}) << "the next area's own, once";
    AreaCharacters_Release();
    EXPECT_EQ(gCharLoadedIcons, nullptr);
    EXPECT_TRUE(LoadedPaths().empty()) << "released with the area";
}

TEST_F(CharIconsTest, DrawingFindsTheIconAndPrintsTheCustomiserLetter)
{
    const CharIdItem list[] = {{0, 1, 0}, {2, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(list, 0, nullptr, nullptr);
    // Second letter: 'A' + 2 - 1 is 'B'.
    params[0].customisable = 2;
    gCharIconDrawOptions.levelIcons = true;
    // The icon's alpha is 0.5, while the letter is expected at 255 below: it does not fade with
    // the icon.
    EXPECT_EQ(CharIcon_Draw(nullptr, 0, nullptr, 1, 2, 3, 2.0f, -1, 0.5f, 1.0f, 1, nullptr), 1);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].name, "icon_x");
    ASSERT_EQ(printed.Texts(), std::vector<std::string>{"B"});
    const game::test::PrintedText::Run& letter = printed.runs()[0];
    // Its grey-blue (128, 128, 150), halved where the printer halves colours.
    const int shift = GUIText_State().halveColour ? 1 : 0;
    EXPECT_EQ(letter.Red(), 128 >> shift);
    EXPECT_EQ(letter.Green(), 128 >> shift);
    EXPECT_EQ(letter.Blue(), 150 >> shift);
    EXPECT_EQ(letter.Alpha(), 255);

    drawn().clear();
    EXPECT_EQ(CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, -1, 1, 1, 1, nullptr), 0)
        << "the options were one-shot: without level icons and a level nothing is found";
    // Character 2's scene holds only hat_plain, so the search for "plain" fails throughout and the
    // hat option decides.
    gCharIconDrawOptions.levelIcons = true;
    gCharIconDrawOptions.hat = true;
    EXPECT_EQ(CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, -1, 1, 1, 1, nullptr), 1);
    EXPECT_EQ(drawn().back().name, "hat_plain") << "no icon object: the hat";

    CharLevelIcons level;
    level.specials.resize(3);
    // Only icon 2 gets a special, and its object is named unlike the icon, so a draw of hat_x can
    // come from nowhere but this table entry.
    RySpecialFind(SceneOf("stuff\\icons\\icon_x.gsc"), &level.specials[2], "hat_x");
    params[2].variant = 0; // a variant group 0 character steps to the next icon
    drawn().clear();
    // Background 2 is drawn at the background alpha of 0.25. With drawIcon at 0 the call still
    // returns 0, since the result speaks only of the icon.
    EXPECT_EQ(CharIcon_Draw(&level, 2, nullptr, 0, 0, 0, 1, 2, 1, 0.25f, 0, nullptr), 0);
    ASSERT_EQ(drawn().size(), 1u) << "the background only";
    EXPECT_FLOAT_EQ(drawn()[0].alpha, 0.25f);
    // Level icons are off, so only the level's specials are consulted. Character 2's icon 1 steps
    // to 2 and finds the entry set above.
    EXPECT_EQ(CharIcon_Draw(&level, 2, nullptr, 0, 0, 0, 1, -1, 1, 1, 1, nullptr), 1);
    EXPECT_EQ(drawn().back().name, "hat_x") << "the level's special of icon 2";
}

// The game's default icon scene serves backgrounds and icons the level and
// the character's own scenes lack; frame modes draw one of two frame icons.
TEST_F(CharIconsTest, TheDefaultSceneAndTheFramesFillInAroundTheIcon)
{
    // The fixture's teardown does not restore these globals, so the test keeps and restores them
    // itself.
    RyGScene* const keptScene = gCharIconDefaultScene;
    const RyHSpecial keptFrames[2] = {gCharIconFrames[0], gCharIconFrames[1]};
    gCharIconDefaultScene = SceneOf("stuff\\icons\\icons_all.gsc"); // holds "plain"
    // Variant 1 holds the index at 1, "plain". At 0 it would step to plain_alt, which the default
    // scene lacks.
    params[2].variant = 1;
    gCharIconDrawOptions.levelIcons = true;
    // Background index 1 is also "plain", so one object is drawn twice. The alphas 0.25 and 0.5
    // tell the background from the icon and show that the background comes first.
    EXPECT_EQ(CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, 1, 0.5f, 0.25f, 1, nullptr), 1);
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_EQ(drawn()[0].name, "plain") << "the background by its icon name";
    EXPECT_FLOAT_EQ(drawn()[0].alpha, 0.25f);
    EXPECT_EQ(drawn()[1].name, "plain") << "the icon itself from the default scene";
    EXPECT_FLOAT_EQ(drawn()[1].alpha, 0.5f);
    drawn().clear();
    EXPECT_EQ(CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, 1, 0.5f, 0.25f, 1, nullptr), 0)
        << "without level icons neither is looked up there";
    EXPECT_TRUE(drawn().empty());

    RySpecialFind(SceneOf("stuff\\icons\\icon_x.gsc"), &gCharIconFrames[0], "icon_x");
    gCharIconFrames[1] = RyHSpecial{nullptr, nullptr};
    // Mode 1 takes the first frame by rule; mode 2 wants the second and falls back while that is
    // not valid.
    for (const int32_t mode : {1, 2}) {
        drawn().clear();
        gCharIconDrawOptions.frameMode = mode;
        // With no background and drawIcon at 0 the frame is the only draw, and it uses the
        // background alpha of 0.75.
        CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, -1, 1, 0.75f, 0, nullptr);
        ASSERT_EQ(drawn().size(), 1u) << mode;
        EXPECT_EQ(drawn()[0].name, "icon_x") << "the first frame, the second not being valid";
        EXPECT_FLOAT_EQ(drawn()[0].alpha, 0.75f);
    }
    // Now that the second frame is valid, mode 2 must choose it.
    RySpecialFind(SceneOf("stuff\\icons\\icon_x.gsc"), &gCharIconFrames[1], "hat_x");
    drawn().clear();
    gCharIconDrawOptions.frameMode = 2;
    CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, -1, 1, 1, 0, nullptr);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].name, "hat_x");
    drawn().clear();
    CharIcon_Draw(nullptr, 2, nullptr, 0, 0, 0, 1, -1, 1, 1, 0, nullptr);
    EXPECT_TRUE(drawn().empty()) << "the frame mode was one-shot";
    gCharIconDefaultScene = keptScene;
    gCharIconFrames[0] = keptFrames[0];
    gCharIconFrames[1] = keptFrames[1];
}

TEST_F(CharIconsTest, CharacterScenesGlobalFirstThenTheLevels)
{
    // Bit 10 of this flag word marks a type with a character scene; only character 1 gets it.
    params[1].flagWords[kFlagWordB] = 1u << 10;
    CharLevelScenes level;
    // The level uses characters 0 and 1, so the missing flag alone keeps character 0 from loading.
    level.usesCharacter = [](int32_t id) { return id <= 1 ? 1 : 0; };
    CharScenes_LoadLevel(&level, nullptr, nullptr);
    EXPECT_EQ(LoadedPaths(), (std::vector<std::string>{"chars\\f\\b.gsc"})) << "only the type with a scene element";
    const RyHSpecial* object = CharScene_GetSpecial(&level, 1);
    ASSERT_NE(object, nullptr);
    // The file holds objects "a" and "b"; the one named like the character must be picked, not the
    // first.
    EXPECT_STREQ(RySpecialGetName(object), "b");
    EXPECT_EQ(CharScene_GetSpecial(&level, 0), nullptr);
    // Without a level only the global table is searched, and this test loads nothing there.
    EXPECT_EQ(CharScene_GetSpecial(nullptr, 1), nullptr);
    CharScenes_ReleaseLevel(&level);
    EXPECT_TRUE(LoadedPaths().empty()) << "the scene released";
    // The release resets the entries but keeps their number, so the lookup still indexes the table
    // and finds no valid object.
    EXPECT_EQ(CharScene_GetSpecial(&level, 1), nullptr);
}

TEST_F(CharIconsTest, ACharactersSceneObjectIsDrawnAtEachGivenMatrix)
{
    params[1].flagWords[kFlagWordB] = 1u << 10;
    CharLevelScenes level;
    level.usesCharacter = [](int32_t id) { return id == 1 ? 1 : 0; };
    CharScenes_LoadLevel(&level, nullptr, nullptr);
    // The two matrices differ only in their x translation, 2 and -2, which tells their draws
    // apart.
    float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, 0, 0, 1};
    EXPECT_EQ(CharScene_Draw(&level, 1, a, b), 1);
    EXPECT_EQ(CharScene_Draw(&level, 1, a, nullptr), 1);
    std::vector<std::pair<std::string, float>> drawn;
    for (const chartypes::test::SceneObjectDraw& d : draws.Draws())
        drawn.push_back({d.name, d.at[0]});
    // The first call draws at both matrices in argument order; the second skips the null one, so
    // three draws are expected.
    EXPECT_EQ(drawn, (std::vector<std::pair<std::string, float>>{{"b", 2.0f}, {"b", -2.0f}, {"b", 2.0f}}))
        << "b's object";
    draws.Clear();
    EXPECT_EQ(CharScene_Draw(&level, 0, a, b), 0) << "a type without a scene object";
    EXPECT_EQ(CharScene_Draw(nullptr, 1, a, b), 0) << "no level table";
    EXPECT_TRUE(draws.Draws().empty());
    CharScenes_ReleaseLevel(&level);
}

} // namespace

TEST(CharIconCategoriesTest, TheStartUpSetsTheGamesFourteenCategories)
{
    const char* const* saved = gCharIconCategories;
    const int32_t savedCount = gCharIconCategoryCount;
    // The setter keeps the pointer and does not copy the names, so the array must outlive its use
    // as the table.
    static const char* const kNames[] = {"a", "b"};
    CharIcons_SetCategories(kNames, 2);
    EXPECT_STREQ(CharIcon_CategoryName(1), "b");
    EXPECT_EQ(CharIcon_CategoryName(2), nullptr);
    EXPECT_EQ(CharIcon_CategoryName(-1), nullptr);
    // A count of 0 clears the table even though the pointer is valid.
    CharIcons_SetCategories(kNames, 0);
    EXPECT_EQ(gCharIconCategories, nullptr);
    EXPECT_EQ(CharIcon_CategoryName(0), nullptr);
    CharIcons_SetCategoryTable();
    EXPECT_EQ(gCharIconCategories, gGameIconCategories);
    EXPECT_EQ(gCharIconCategoryCount, 14);
    // Also works when no table was set before: a null pointer puts back the empty state.
    CharIcons_SetCategories(saved, savedCount);
}

TEST_F(CharIconsTest, TheHudDrawsByIdAndThroughTheSlotsItPrepared)
{
    const CharIdItem list[] = {{0, 1, 0}, {2, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(list, 0, nullptr, nullptr);
    params[2].variant = 1;
    // This is the HUD's overload, by id and variant. It turns level icons on itself, so the test
    // sets no options.
    CharIcon_Draw(0, 0, 0.1f, 0.2f, 0.16f, 0.5f, 0);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].name, "icon_x");
    EXPECT_FLOAT_EQ(drawn()[0].alpha, 0.5f);

    EXPECT_EQ(CharIcon_IsValid(2, 0), 1);
    // Validity asks only for a name at the stepped index 2; no scene holds an object called
    // plain_alt.
    EXPECT_EQ(CharIcon_IsValid(2, 1), 1) << "plain_alt follows plain";
    EXPECT_EQ(CharIcon_IsValid(3, 0), 0) << "no icon";
    EXPECT_EQ(CharIcon_IsValid(9, 0), 0) << "not listed";

    CharacterInstance a;
    a.typeId = 0;
    drawn().clear();
    CharIcon_PrepareSlot(&a, 2);
    CharIcon_DrawSlot(2, 0, 0, 0.16f, 1.0f);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].name, "icon_x");
    // Preparing slot 4 returns before anything is stored, so the draw finds it empty. The count
    // staying at 1 covers this slot and slot 99 together.
    CharIcon_PrepareSlot(&a, 4);
    CharIcon_DrawSlot(4, 0, 0, 0.16f, 1.0f);
    CharIcon_DrawSlot(99, 0, 0, 0.16f, 1.0f);
    EXPECT_EQ(drawn().size(), 1u) << "slot 4 is never prepared; slots outside the table draw nothing";
    // A null character stores -1 in the slot, which the draw takes as empty.
    CharIcon_PrepareSlot(nullptr, 2);
    CharIcon_DrawSlot(2, 0, 0, 0.16f, 1.0f);
    EXPECT_EQ(drawn().size(), 1u) << "an emptied slot draws nothing";
    CharIcon_PrepareSlot(&a, 3);
    CharIcons_Reset();
    CharIcon_DrawSlot(3, 0, 0, 0.16f, 1.0f);
    EXPECT_EQ(drawn().size(), 1u) << "a level start empties every slot";
}

namespace {

// A character with a moving icon block and a loaded record: its model is
// drawn through the render services in place of the flat icon.
struct MovingIconDrawTest : CharIconsTest {
    struct ModelDraw {
        float world[16];
        float firstJoint[16];
        int32_t joints;
        int32_t pass;
    };
    // Static because the render services below are lambdas without captures and can reach only
    // static state. SetUp therefore empties both lists for each test.
    static inline std::vector<ModelDraw> models;
    // Hides the base fixture's character params: in this fixture and its tests the name means the
    // recorded render parameters.
    static inline std::vector<std::pair<int32_t, float>> params;
    CharSysRenderServices render{};
    const CharSysRenderServices* savedRender = nullptr;
    CharDefinition definition;
    CharRecord record;
    ResourceLoader loader{};
    ResourceLoader* savedLoader = nullptr;
    ResContext level{};
    void SetUp() override
    {
        // The base goes first, since the character table below is created over the entries it
        // fills in.
        CharIconsTest::SetUp();
        savedLoader = gResourceLoader;
        loader.current = &level;
        gResourceLoader = &loader;
        models.clear();
        params.clear();
        render.scene = [](const ResourceRef*, int32_t, CharSysSceneInfo* out) {
            out->jointCount = 2;
            return true;
        };
        render.restPose = [](const ResourceRef*, int32_t, float* out, int32_t count) {
            // Each element becomes its place in its matrix plus 0.5, so element 3 of a joint reads
            // 3.5 and a pose taken from here can be recognised.
            for (int32_t j = 0; j < count * 16; ++j)
                out[j] = float(j % 16) + 0.5f;
        };
        render.drawModel = [](const CharSysModelDraw* d) {
            ModelDraw m{};
            std::memcpy(m.world, d->world, sizeof m.world);
            std::memcpy(m.firstJoint, d->jointMatrices, sizeof m.firstJoint);
            m.pass = d->pass;
            models.push_back(m);
            return int32_t(1);
        };
        render.setRenderParams = [](int32_t mode, float value) { params.push_back({mode, value}); };
        savedRender = CharSys_SetRenderServices(&render);
        ASSERT_NE(CharTable_Create(4, 878, entries, nullptr), nullptr);
        record.id = 0;
        record.context = &level;
        record.definition = &definition;
        CharTable_AddRecord(nullptr, &record);
        // The flat icon is loaded too, so a refused model shows up as a flat draw and not as
        // nothing.
        const CharIdItem list[] = {{0, 1, 0}, {kCharIdListEnd, 0, 0}};
        CharIcons_LoadForList(list, 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The global tables and services point at this fixture's members, so they are let go
        // before the base teardown and before the fixture ends.
        MovingIcons_FreeAll();
        CharTable_Destroy();
        CharSys_SetRenderServices(savedRender);
        gResourceLoader = savedLoader;
        CharIconsTest::TearDown();
    }
    int32_t Draw(int32_t noMovingIcon)
    {
        // Set for each draw, as the draw before has cleared it; the flat icon could not be found
        // by name without it.
        gCharIconDrawOptions.levelIcons = true;
        return CharIcon_Draw(nullptr, 0, nullptr, 10.0f, 20.0f, 3.0f, 2.0f, -1, 0.5f, 1.0f, 1, nullptr, noMovingIcon);
    }
};

TEST_F(MovingIconDrawTest, TheModelStandsInForTheFlatIconUnlessItIsRefusedOrForcedFlat)
{
    EXPECT_EQ(Draw(0), 1);
    EXPECT_TRUE(models.empty()) << "no block: the flat icon";
    ASSERT_EQ(drawn().size(), 1u);

    MovingIconBlock* block = MovingIcon_Begin(0);
    // At scale 2 the offset (1, 2, -3) becomes (2, 4, -6). Taken from the point (10, 20) and the
    // depth 3 + 1, that leaves (8, 16, 10), as checked below.
    block->cameraOffset[0] = 1.0f;
    block->cameraOffset[1] = 2.0f;
    block->cameraOffset[2] = -3.0f;
    block->rotationY = 3.14159265f / 2.0f;
    drawn().clear();
    EXPECT_EQ(Draw(0), 1);
    EXPECT_TRUE(drawn().empty()) << "the moving icon ends the call";
    ASSERT_EQ(models.size(), 1u);
    const ModelDraw& m = models[0];
    // A quarter turn takes the scaled x axis (2, 0, 0) to (0, 0, -2) and the z axis to (2, 0, 0),
    // while y keeps its 2.
    EXPECT_NEAR(m.world[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m.world[2], -2.0f, 1e-5f) << "turned a quarter about y at scale 2";
    EXPECT_NEAR(m.world[8], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m.world[5], 2.0f);
    EXPECT_FLOAT_EQ(m.world[12], 8.0f) << "the screen point less the camera offset at the scale";
    EXPECT_FLOAT_EQ(m.world[13], 16.0f);
    EXPECT_FLOAT_EQ(m.world[14], 10.0f) << "one in front of the depth";
    EXPECT_FLOAT_EQ(m.firstJoint[3], 3.5f) << "the model's rest pose";
    EXPECT_EQ(m.pass, 1);
    // Two parameter calls are expected for one model: mode 1 with the alpha before it and mode 0
    // to end the fade.
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0], std::make_pair(1, 0.5f)) << "faded at the icon's alpha, then reset";
    EXPECT_EQ(params[1].first, 0);

    models.clear();
    EXPECT_EQ(Draw(1), 1);
    EXPECT_TRUE(models.empty()) << "the caller refused the moving icon";
    // The flat draws are not cleared from here on, so the count grows by one with each refusal: 1,
    // 2, then 3.
    EXPECT_EQ(drawn().size(), 1u);
    block->force2d = 1;
    EXPECT_EQ(Draw(0), 1);
    EXPECT_TRUE(models.empty()) << "a block forced flat";
    EXPECT_EQ(drawn().size(), 2u);
    // Lifted again so that the missing record is the only reason left for the next flat draw.
    block->force2d = 0;
    CharTable_RemoveRecord(nullptr, &record);
    EXPECT_EQ(Draw(0), 1);
    EXPECT_TRUE(models.empty()) << "no loaded record: nothing to pose";
    EXPECT_EQ(drawn().size(), 3u);
    // Called directly, the moving icon reports 0 when it draws nothing, which is what sends
    // CharIcon_Draw on to the flat icon.
    EXPECT_EQ(MovingIcon_Draw(0, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(MovingIcon_Draw(-1, 0, 0, 0, 1, 1), 0);
}

} // namespace
