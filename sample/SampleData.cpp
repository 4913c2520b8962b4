#include "sample/SampleData.h"

#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/pickups/GizmoPickup.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfilehostroot.h"
#include "ry2api/ry3d/rybuiltindata.h"
#include "sample/SampleArena.h"
#include "sample/SampleBuilder.h"
#include "sample/SampleBuilderSet.h"
#include "sample/SampleCourtyard.h"
#include "sample/SampleCellar.h"
#include "sample/SampleYard.h"
#include "sample/SampleCharacter.h"
#include "sample/SampleGizmos.h"
#include "sample/SampleHub.h"
#include "sample/SampleLighting.h"
#include "sample/SampleCutscene.h"
#include "sample/SampleMovie.h"
#include "sample/SampleHubShop.h"
#include "sample/SampleSpellBolt.h"
#include "sample/SampleWorkshop.h"
#include "sample/writers/GUIBlockWriter.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"
#include "sample/writers/RyTextureWriter.h"
#include "sample/writers/StringTableWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace sample {
namespace {

using ry::test::SceneFile;
using ry::test::SceneNames;
using ry::test::SceneSpecial;

constexpr const char* kLevelFolder = "levels\\sample\\";
constexpr const char* kGizmoPath = "levels\\sample\\sample.giz";
constexpr const char* kFlowPath = "levels\\sample\\sample.git";
constexpr const char* kLightingPath = "levels\\sample\\sample.led";

// The level's layout, in world units: a floor about the origin, the player's
// start on one side, the door on the other and the platform to the right;
// the door's entry stands a short walk in front of the platform.
constexpr float kStart[3] = {0.0f, 0.0f, -6.0f};
constexpr float kDoor[3] = {0.0f, 0.0f, 4.0f};
constexpr float kDoorEntry[3] = {5.0f, 0.0f, -3.0f};
constexpr float kPlatform[3] = {5.0f, 0.0f, 0.0f};
// A silver coin floating beside the start at the walker's middle, off its way
// to the door.
constexpr float kCoin[3] = {-2.0f, 0.5f, -4.0f};
constexpr uint8_t kPlatformHeight = 4;
// The platform's top: a square slab, its upper face at its origin.
constexpr float kPlatformTopHalf = 0.5f;
constexpr float kPlatformTopThickness = 0.1f;

// Specials of a level that is not built of sets are looked up with this prefix.
constexpr const char* kLevelSpecialPrefix = "boo_";

// The set's fixed palette (0xAARRGGBB).
constexpr uint32_t kPaletteFloor = 0xFF7A8A6Au;
constexpr uint32_t kPaletteRed = 0xFFC8503Cu;
constexpr uint32_t kPaletteBlue = 0xFF3C64C8u;
constexpr uint32_t kPaletteYellow = 0xFFE0C040u;
constexpr uint32_t kPaletteCoin = 0xFF40C8C8u;
constexpr uint32_t kPaletteHeart = 0xFFE0183Cu;
// The character token's model, which the hub's token draws with.
constexpr uint32_t kPaletteToken = 0xFFC86428u;

// The level's drawable geometry: the floor and two boxes, one material each.
ry::test::SceneGeometry LevelGeometry()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-kSampleFloorHalf, -kSampleFloorHalf, kSampleFloorHalf, kSampleFloorHalf, 0.0f, kPaletteFloor));
    g.meshes.push_back(ry::test::BoxMesh(kSampleBoxA, kSampleBoxHalf, kPaletteRed));
    g.meshes.push_back(ry::test::BoxMesh(kSampleBoxB, kSampleBoxHalf, kPaletteBlue));
    g.materials = {0, 1, 2};
    g.materialCount = 3;
    return g;
}

// The level's physics file: fixed boxes under the floor's face and in the
// two boxes' places, so that characters stand on the floor and meet the
// boxes; and the platform's top, a keyframed slab whose upper face is its
// origin, which each platform clones and moves to its height.
std::string LevelPhysics()
{
    ry::test::KineBox floor{"floor", {0.0f, -0.5f, 0.0f}, {kSampleFloorHalf, 0.5f, kSampleFloorHalf}, 0};
    ry::test::KineBox boxA{"box_a", {kSampleBoxA[0], kSampleBoxA[1], kSampleBoxA[2]}, {kSampleBoxHalf[0], kSampleBoxHalf[1], kSampleBoxHalf[2]}, 0};
    ry::test::KineBox boxB{"box_b", {kSampleBoxB[0], kSampleBoxB[1], kSampleBoxB[2]}, {kSampleBoxHalf[0], kSampleBoxHalf[1], kSampleBoxHalf[2]}, 0};
    ry::test::KineBox top{std::string(kLevelSpecialPrefix) + kPlatformPieceTable[0].modelName,
                          {kPlatform[0], kPlatform[1], kPlatform[2]},
                          {kPlatformTopHalf, kPlatformTopThickness * 0.5f, kPlatformTopHalf},
                          2,
                          {0.0f, -kPlatformTopThickness * 0.5f, 0.0f}};
    return ry::test::KineBoxFile({floor, boxA, boxB, top});
}

// A named path: its name and its points.
struct NamedPath {
    std::string name;
    std::vector<std::array<float, 3>> points;
};

std::string SceneOfSpecials(const std::vector<std::pair<std::string, const float*>>& named,
                            const ry::test::SceneGeometry* geometry = nullptr,
                            const std::vector<NamedPath>& paths = {})
{
    SceneFile f;
    SceneNames names;
    std::vector<SceneSpecial> specials;
    for (const auto& [name, position] : named) {
        SceneSpecial s;
        s.name = names.Add(name);
        std::copy(position, position + 3, s.position);
        specials.push_back(s);
    }
    std::vector<ry::test::ScenePath> splines;
    for (const NamedPath& p : paths) splines.push_back({names.Add(p.name), p.points});
    f.splines = ry::test::SplineList(splines);
    f.names = names.Chunk();
    if (geometry)
        geometry->Apply(f, specials);
    else
        f.display = ry::test::DisplayWithSpecials(specials);
    return f.Bytes();
}

// A GUI project whose one page collection holds the pages given.
std::string GUIPages(const std::string& fonts, const std::string& collection, const std::string& pages)
{
    return GUIProjectFile(fonts + "begin\nPageCollections\n" +
                          GUIBlock("collection", {{"Name", "\"" + collection + "\""}}, "begin\nPages\n" + pages + "end\n") +
                          "end\n");
}

// An object of a keyword by its name, holding the objects given.
std::string Named(const char* keyword, const char* name, const std::string& children = "")
{
    return GUIBlock(keyword, {{"Name", std::string("\"") + name + "\""}},
                    children.empty() ? std::string() : "begin\nobjects\n" + children + "end\n");
}

std::string GUIPage(const char* name, const std::string& objects = "")
{
    return Named("page", name, objects);
}

// A text object that shows its own words, centred on its position, in the
// colour given ("alpha red green blue").
std::string Label(const char* name, const char* words, const char* position, const char* colour = "255 0 0 0",
                  const char* scale = "2 2 1")
{
    return GUIBlock("text", {{"Name", std::string("\"") + name + "\""},
                             {"Text", std::string("\"") + words + "\""},
                             {"Position", position},
                             {"Scale", scale},
                             {"Colour", colour},
                             {"HorizontalAlign", "Centre"},
                             {"VerticalAlign", "Centre"},
                             {"SmartTextMaxWidth", "1.5"}});
}

// The press-start page the front end opens on, with its (empty) start menu.
std::string PressStartPage()
{
    return GUIBlock("page", {{"Name", "\"PressStartScreen\""}, {"Layer", "1"}},
                    "begin\nobjects\n" + Label("PressStartText", "Press Start", "0 0 0", "255 255 255 0", "3 3 1") +
                        GUIBlock("Menu", {{"Name", "\"StartScreenMenu\""}}) + "end\n");
}

// A row template of a menu: its highlight clip with a bar, and a text the
// menu writes the entry's label into; extra texts as given.
std::string MenuRow(const std::string& name, const std::vector<std::string>& texts = {})
{
    // The bar underlines the row's label: drawn over the text, it must not hide it.
    const std::string bar = GUIBlock("panel", {{"Name", "\"Bar\""}, {"HorizontalAlign", "Centre"},
                                               {"VerticalAlign", "Centre"}, {"Scale", "0.2 0.006 1"},
                                               {"Position", "0 -0.022 0"}, {"MultiplyColByParent", "1"}});
    // The menu writes the labels; the row's texts only place and colour them.
    std::string more = Label("Text", "", "0 0 0", "255 0 0 0", "1.5 1.5 1");
    float x = 0.18f;
    for (const std::string& t : texts) {
        more += Label(t.c_str(), "", (std::to_string(x) + " 0 0").c_str(), "255 0 0 0", "1 1 1");
        x += 0.25f;
    }
    return Named("clip", name.c_str(),
                 Named("clip", "MenuEntry") +
                     GUIBlock("clip", {{"Name", "\"MenuEntryX\""}, {"Colour", "255 63 191 255"}},
                              "begin\nobjects\n" + bar + "end\n") +
                     more);
}

// A menu of fixed entries, each drawn by the row template of its name.
std::string FixedMenu(const char* name, const std::vector<std::string>& entries,
                      std::map<std::string, std::string> more = {})
{
    // Each entry's label: its name in words.
    static const std::map<std::string, std::string> kWords = {
        {"NewGame", "New Game"}, {"LoadGame", "Load Game"}, {"QuitGame", "Quit Game"}, {"RowOK", "OK"},   {"RowYes", "Yes"},
        {"RowNo", "No"},         {"RowOne", "One"},         {"RowTwo", "Two"}, {"RowThree", "Three"}};
    std::string list;
    for (const std::string& e : entries) {
        std::map<std::string, std::string> entry = {{"Name", "\"" + e + "\""}};
        if (auto words = kWords.find(e); words != kWords.end())
            entry["String"] = "\"" + words->second + "\"";
        list += GUIBlock("MenuEntry", entry);
    }
    more["Name"] = std::string("\"") + name + "\"";
    if (!more.count("EntryOffset"))
        more["EntryOffset"] = "0 0.06 0";
    return GUIBlock("Menu", more, "begin\ninstances\n" + list + "end\n");
}

// The message page's clip: the text, and the OK, yes/no and three-way menus
// the message states choose from.
std::string MessageClip()
{
    return Named("clip", "APIMenuPageClip",
                 Label("FullScreen", "", "0 0.08 0") + FixedMenu("OKMenu", {"RowOK"}) +
                     FixedMenu("YesNoMenu", {"RowYes", "RowNo"}) +
                     FixedMenu("TriMenu", {"RowOne", "RowTwo", "RowThree"}));
}

// The save-slot list: one row template for every slot, filled by the slot functions.
std::string SlotMenu()
{
    return FixedMenu("SaveSlotsMenu", {"RowSlot"},
                     {{"DynamicMenu", "1"},
                      {"GetDynamicEntryCountFunc", "\"OnSaveSlotsMenuGetCount\""},
                      {"GetDynamicEntryFunc", "\"OnSaveSlotsMenuEntry\""},
                      {"OnGUIEventFunc", "\"OnSaveSlotsMenu\""}});
}

// The row templates of every menu, on a page of their own. It comes first:
// a menu's entries find their templates by name, and the rows a menu builds
// carry the same names.
std::string MenuRowsPage()
{
    std::string rows;
    for (const char* row : {"RowOK", "RowYes", "RowNo", "RowOne", "RowTwo", "RowThree", "NewGame", "LoadGame", "QuitGame"})
        rows += MenuRow(row);
    // The slot's date (or its state) beside its title, in the picture; the rest lies beyond it.
    rows += MenuRow("RowSlot", {"SlotDateText", "SlotTitleText", "SlotProgressText"});
    return GUIBlock("page", {{"Name", "\"MenuRows\""}, {"Layer", "15"}}, "begin\nobjects\n" + rows + "end\n");
}

// The system menu flow's pages, each under the name its handler answers to:
// the composite that every message state is shown on, the message page and
// the save-slot list whose clips the composite takes in, the prompts, the
// press-start page and the main menu, whose menu takes the input when its
// page plays.
std::string SystemMenuPages()
{
    // Each page shown beside another takes a display layer of its own; the
    // composite takes the front end's, so that a message or the slot list
    // replaces the page it was opened from instead of drawing over it.
    return MenuRowsPage() +
           GUIBlock("page", {{"Name", "\"APIMenuComposite\""}, {"Layer", "1"}},
                    "begin\nobjects\n" + Named("clip", "PageClip") + "end\n") +
           GUIPage("APIMenuPage", MessageClip()) +
           GUIPage("SaveSlotsPage", Named("clip", "SaveSlotsPageClip", Label("Title", "", "0 0.17 0", "255 255 255 0", "2.5 2.5 1") + SlotMenu())) +
           GUIBlock("page", {{"Name", "\"PromptsPage\""}, {"Layer", "2"}},
                    "begin\nobjects\n" + Label("SelectPrompt", "", "-0.2 -0.21 0") + Label("CancelPrompt", "", "0.2 -0.21 0") +
                        "end\n") +
           PressStartPage() +
           GUIBlock("page", {{"Name", "\"MainMenuScreen\""}, {"Layer", "1"}, {"InputFocus", "\"MainMenu\""}},
                    "begin\nobjects\n" + Label("MainMenuTitle", "Main Menu", "0 0.15 0", "255 255 255 0", "3 3 1") +
                        FixedMenu("MainMenu", {"NewGame", "LoadGame", "QuitGame"}, {{"Position", "0 0.02 0"}}) + "end\n");
}

// The GUI's start-up files: the framework's own project with its font and
// message group, the system menu's project, the library, and the boot and
// legal pages.
std::vector<SampleFile> GUIFiles()
{
    const std::string font = GUIBlock("font", {{"Name", "\"FONT\""}, {"FullPath", "\"gui\\font\\font.ft2\""},
                                               {"DefaultFont", "1"}, {"EditorOnly", "0"}, {"ForExport", "1"},
                                               {"Language", "-1"}, {"Platforms", "-1"}});
    return {
        {"framework-data\\GUI\\GameFramework.gix",
         GUIPages(font, "Framework", GUIPage("Framework", GUIBlock("group", {{"Name", "\"PopupMessage\""}})))},
        {"framework-data\\GUI\\APIMenu.gix", GUIPages("", "APIMenu", SystemMenuPages())},
        {"Library.gil", GUIProjectFile("begin\nLibraryPages\n" + GUIBlock("group", {{"Name", "\"Shared\""}}) + "end\n")},
        {"gui\\boot.gix", GUIPages("", "Boot", GUIPage("Boot"))},
        // A second long: its end moves the start-up on, so the logo movie gets its turn first.
        {"gui\\legal.gix", GUIPages("", "Legal", GUIBlock("page", {{"Name", "\"Legal\""}, {"FPS", "30"}, {"FinishFrame", "30"}}))},
    };
}

// The text table's key of an area's name.
std::string AreaNameKey(const char* folder)
{
    std::string key = std::string("AREA_") + folder;
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// The framework's string table ("stuff\\text\\text.csv"): the words of the
// system menus' texts and the pause page's, the same in English and American.
std::string TextTable()
{
    static const char* const kTexts[][2] = {
        {"GAMENAME", "Sample"},
        {"GAMETITLE", "Sample"},
        {"GEN_YES", "Yes"},
        {"GEN_NO", "No"},
        {"GEN_OK", "OK"},
        {"GEN_CANCEL", "Cancel"},
        {"GEN_RETRY", "Retry"},
        {"GAME_SLOT", "Game slot"},
        {"SAVE_GAME_NUM", "Save %d"},
        {"SAVE_GAME_SLOT_NUM", "Slot %d"},
        {"GEN_PRESENT", "Present"},
        {"GEN_EMPTY", "Empty"},
        {"GEN_NOSPACE", "No space to save."},
        {"GEN_CONTINUE", "Continue"},
        {"GEN_SAVEGAME", "Save Game"},
        {"GEN_LOADGAME", "Load Game"},
        {"GEN_DELETEGAME", "Delete Game"},
        {"GEN_GAMESAVED", "Game saved."},
        {"GEN_GAMEOVERWRITTEN", "Game saved."},
        {"GEN_GAMELOADED", "Game loaded."},
        {"GEN_DELETING", "Deleting..."},
        {"GEN_FORMATTING", "Formatting..."},
        {"GEN_GAMEOVERWRITING", "Saving..."},
        {"GEN_CORRUPTLOAD", "This game cannot load."},
        {"GEN_CORRUPTED", "Damaged"},
        {"GEN_CONFIRMLOAD", "Load this game?"},
        {"GEN_CONFIRMSAVE", "Save the game here?"},
        {"GEN_CONFIRMOVERWRITE", "Save over this game?"},
        {"GEN_DOYOUWANTTOSTART", "Start without saving?"},
        {"GEN_DOYOUWANTTOABORT", "Stop saving?"},
        {"GEN_DOYOUWANTTOABORTLOAD", "Stop loading?"},
        {"GEN_DOYOUWANTTOABORTFORMAT", "Stop formatting?"},
        {"GEN_CONTINUEWITHOUTSAVING", "Continue without saving?"},
        {"GEN_NEWSAVE", "New save"},
        {"GEN_CONTINUEWITHOUTLOADING", "Continue without loading?"},
        {"GEN_COMPLETED", "Completed"},
        {"GEN_SELECT", "Select"},
        {"GEN_BACK", "Back"},
        {"GEN_VIBRATION", "Vibration"},
        {"GEN_CONFIRMDELETE", "Delete this game?"},
        {"GEN_PROGRESS", "Progress"},
        {"GEN_TIMEPLAYED", "Time played"},
        {"PC_CONTROLLERREMOVED", "Controller removed."},
        {"GEN_PRESSSTART", "Press Start"},
        {"GEN_OVERWRITEWARNING", "The old game will be lost."},
        {"GEN_CONFIRMDISABLESAVE", "Play without saving?"},
        {"PLAY_WITHOUT_SAVING", "Play without saving"},
        {"PC_GAMESAVING", "Saving..."},
        {"PC_GAMELOADING", "Loading..."},
        {"PC_FAILEDTOLOAD", "Could not load."},
        {"PC_FAILEDTOSAVE", "Could not save."},
        {"PC_FAILEDTOOVERWRITE", "Could not save over it."},
        {"PC_NODATAAVAILABLE", "No saved games."},
        {"PC_AUTOSAVE_ENABLED", "Saves as you play."},
        {"PC_FORMATTINGCOMPLETE", "Formatting done."},
        {"PC_DELETECOMPLETE", "Game deleted."},
        {"PC_NOTENOUGHSPACE", "No space to save."},
        {"PRESS_START_SHORT", "Press Start"},
        {"PRESS_START_TITLES", "Press Start"},
        {"PCSTRING_YES", "Yes"},
        {"PCSTRING_NO", "No"},
        {"PCSTRING_OK", "OK"},
        {"PCSTRING_CANCEL", "Cancel"},
        {"PCSTRING_BACK", "Back"},
        {"PCSTRING_ON", "On"},
        {"PCSTRING_OFF", "Off"},
        {"PCSTRING_RESUME", "Resume"},
        {"PCSTRING_QUIT", "Quit"},
        // The tag prompts: the level's second character can be played.
        {"PROMPT_01", "Tag to play the other character"},
        {"PROMPT_02", "Tag again to swap back"},
        // The hub's title and its leave lines.
        {"HUB", "The Yard"},
        {"EXIT_HUB", "Leave the yard"},
        {"EXIT_TO_HUB", "Back to the yard"},
    };
    // The game's own texts the pause page shows, of the game text's type.
    static const char* const kGameTexts[][2] = {
        {"RESUME", "Resume"},
        {"OPTIONS", "Options"},
        {"EXTRAS", "Extras"},
        {"DROP_OUT", "Drop out"},
        {"QUIT_STORY", "Quit story"},
        {"QUIT_TO_HUB", "Quit"},
        {"LOADING_GAME", "Leave"},
        {"EXIT_LEVEL", "Exit level"},
        // The cutscenes' skip prompt.
        {"SKIP", "Skip"},
    };
    std::vector<StringTableRow> rows;
    for (const auto& t : kTexts) rows.push_back({t[0], {t[1], t[1]}});
    // Each area's name, which the hub's door panels show: its folder with a capital.
    for (const SampleLevel& l : kSampleLevels) {
        std::string name = l.folder;
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        rows.push_back({AreaNameKey(l.folder), {name, name}});
    }
    for (const auto& t : kGameTexts) rows.push_back({t[0], {t[1], t[1]}, "All", "KuboAPI"});
    SampleBuilderSet_Texts(&rows);
    return StringTableText({"ENGLISH", "AMERICAN"}, rows);
}

std::string LevelScene()
{
    static const float origin[3] = {0.0f, 0.0f, 0.0f};
    std::vector<std::pair<std::string, const float*>> named = {{"start", kStart}};
    // The platform's piece models: the top, where the platform stands (its
    // body in the physics file is there too), then the column pieces of 1,
    // 2, 4 and 8 steps.
    for (const PlatformPiece& piece : kPlatformPieceTable)
        named.push_back({piece.modelName, piece.steps == 0 ? kPlatform : origin});
    for (auto& entry : named) entry.first = kLevelSpecialPrefix + entry.first;
    const ry::test::SceneGeometry geometry = LevelGeometry();
    // The players' start path: where the first player stands, then the point it faces (the door).
    const NamedPath start{"start", {{kStart[0], kStart[1], kStart[2]}, {kStart[0], kStart[1], kStart[2] + 1.0f}}};
    return SceneOfSpecials(named, &geometry, {start});
}

// The permanent things scene: its own small yellow box, so that it has
// something to draw, the coin's model, a cyan box that only the pickups
// draw: each of the silver and the gold coin's four variants names it, and
// the spell bolt's orange box.
std::string ThingsScene()
{
    using ry::test::DisplayCommand;
    using ry::test::DisplayLevel;
    const float centre[3] = {0.0f, 0.25f, 0.0f}, half[3] = {0.25f, 0.25f, 0.25f};
    static const float kNoOffset[3] = {0.0f, 0.0f, 0.0f}, kHeartHalf[3] = {0.012f, 0.012f, 0.004f};
    // Level 0 is the scene's own geometry, level 1 the coin's, level 2 the heart's, level 3 the token's, level 4
    // the bolt's; each level's material is its own.
    const std::vector<ry::test::SceneMesh> meshes = {ry::test::BoxMesh(centre, half, kPaletteYellow),
                                                     ry::test::BoxMesh(centre, half, kPaletteCoin),
                                                     ry::test::BoxMesh(kNoOffset, kHeartHalf, kPaletteHeart),
                                                     ry::test::BoxMesh(centre, half, kPaletteToken),
                                                     ry::test::BoxMesh(kNoOffset, kSpellBoltHalf, kPaletteSpellBolt)};
    std::vector<DisplayCommand> commands;
    for (uint32_t i = 0; i < meshes.size(); ++i)
        commands.push_back({ry::test::kDisplayMaterial, i});
    std::vector<DisplayLevel> levels(meshes.size());
    for (uint32_t i = 0; i < meshes.size(); ++i) {
        commands.push_back({ry::test::kDisplayMatrix, 0});
        levels[i].items.push_back(static_cast<uint32_t>(commands.size()));
        commands.push_back({ry::test::kDisplayMesh, i});
        levels[i].materials.push_back(i);
    }
    SceneFile f;
    SceneNames names;
    std::vector<SceneSpecial> specials;
    for (const char* name : {"silver_coin1", "silver_coin2", "silver_coin3", "silver_coin4", "gold_coin1", "gold_coin2",
                             "gold_coin3", "gold_coin4"}) {
        SceneSpecial s;
        s.name = names.Add(name);
        std::copy(half, half + 3, s.halfExtent);
        s.position[1] = centre[1];
        s.firstLevel = 1;
        specials.push_back(s);
    }
    // The heart the HUD draws a player's hit points with: a flat tile on its
    // origin, sized for the screen, where the HUD's hearts stand 0.06 apart.
    SceneSpecial heart;
    heart.name = names.Add("heart");
    std::copy(kHeartHalf, kHeartHalf + 3, heart.halfExtent);
    heart.firstLevel = 2;
    specials.push_back(heart);
    // The character token's model (a token is taken only once it is drawn).
    SceneSpecial token;
    token.name = names.Add("spellPickup_BASE");
    std::copy(half, half + 3, token.halfExtent);
    token.position[1] = centre[1];
    token.firstLevel = 3;
    specials.push_back(token);
    // The spell bolt's model, on its origin: the bolt's matrix places it.
    SceneSpecial bolt;
    bolt.name = names.Add(kSpellBoltModel);
    std::copy(kSpellBoltHalf, kSpellBoltHalf + 3, bolt.halfExtent);
    bolt.firstLevel = 4;
    specials.push_back(bolt);
    f.names = names.Chunk();
    f.meshes = ry::test::MeshChunk(meshes);
    f.materials =
        ry::test::PlainMaterials({kPaletteYellow, kPaletteCoin, kPaletteHeart, kPaletteToken, kPaletteSpellBolt});
    f.display = ry::test::DisplayChunk(commands, levels, specials, {ry::test::PackedIdentity()});
    return f.Bytes();
}

// The walker's HUD icon: a tile on its origin that the HUD draws at the
// player's corner, the only special of its icon scene, under its icon name.
std::string WalkerIconScene()
{
    using ry::test::DisplayCommand;
    using ry::test::DisplayLevel;
    static const float kCentre[3] = {0.0f, 0.0f, 0.0f}, kHalf[3] = {0.2f, 0.2f, 0.02f};
    const std::vector<ry::test::SceneMesh> meshes = {ry::test::BoxMesh(kCentre, kHalf, kSampleWalkerIconColour)};
    std::vector<DisplayCommand> commands = {{ry::test::kDisplayMaterial, 0}, {ry::test::kDisplayMatrix, 0}};
    std::vector<DisplayLevel> levels(1);
    levels[0].items.push_back(static_cast<uint32_t>(commands.size()));
    commands.push_back({ry::test::kDisplayMesh, 0});
    levels[0].materials.push_back(0);
    SceneFile f;
    SceneNames names;
    SceneSpecial icon;
    icon.name = names.Add(kSampleWalkerIcon);
    std::copy(kHalf, kHalf + 3, icon.halfExtent);
    f.names = names.Chunk();
    f.meshes = ry::test::MeshChunk(meshes);
    f.materials = ry::test::PlainMaterials({kSampleWalkerIconColour});
    f.display = ry::test::DisplayChunk(commands, levels, {icon}, {ry::test::PackedIdentity()});
    return f.Bytes();
}

// The blob shadows' gradient: white, its alpha falling from the centre to
// nothing at the edge.
std::string GradientTexture()
{
    constexpr uint32_t kSize = 16;
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float dx = (float(x) + 0.5f) / kSize * 2.0f - 1.0f, dy = (float(y) + 0.5f) / kSize * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const uint32_t alpha = d >= 1.0f ? 0u : uint32_t((1.0f - d) * 255.0f);
            pixels.push_back(alpha << 24 | 0xFFFFFFu);
        }
    return ry::test::TextureFileARGB(kSize, kSize, pixels);
}

// The rope: bands of the palette's yellow, light and dark.
std::string RopeTexture()
{
    constexpr uint32_t kWidth = 4, kHeight = 16;
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            pixels.push_back(ry::test::ShadeColour(kPaletteYellow, (y / 2) % 2 ? 0.6f : 1.0f));
    return ry::test::TextureFileARGB(kWidth, kHeight, pixels);
}

// A table the sample has no entries for: one comment line, since the parser
// takes a file of no bytes for a missing one.
constexpr const char* kNone = "; none in the sample\n";

// The level, area and episode tables, from the set's list of levels.
std::vector<SampleFile> LevelTables()
{
    std::string levels, areas, episode = "episode_start\n";
    for (const SampleLevel& l : kSampleLevels) {
        const std::string folder = l.folder;
        levels += "; the " + folder + ": " + l.about + "\nlevel_start\ndir " + folder + "\nfile " + folder + "\n" +
                  l.levelWords + "level_end\n";
        areas += "area_start\ndir " + folder + "\nfile " + folder + "_area\nlevel " + folder + "\nname " +
                 AreaNameKey(l.folder) + "\n" + l.areaWords + "area_end\n";
        if (l.inEpisode)
            episode += "area " + folder + "_area\n";
    }
    levels += SampleBuilderSet_LevelRows();
    return {{"levels\\levels.txt", levels}, {"levels\\areas.txt", areas},
            {"levels\\episodes.txt", episode + "episode_end\n"}};
}

// The text files: each in the keyword syntax its reader reads, in the
// smallest form that reader accepts.
const SampleFile kTextFiles[] = {
    // The level, area and episode tables, and the per-area and per-level character lists.
    {"levels\\sample\\sample_area.txt", "character walker player\n"},
    {"levels\\sample\\sample.txt", "character walker\n"},
    {"levels\\sample\\KuboSets.txt", kNone},
    {"levels\\door_networks.txt", kNone},
    // The character list and the character's own text file.
    {"chars\\chars.txt", "char_start dir walker file walker char_end\nchar_start dir prowler file prowler char_end\n"
                         "char_start dir cart file cart char_end\nchar_start dir caster file caster char_end\n"
                         "char_start dir kubo_props file kubo_props char_end\n"
                         "char_start dir kubo_bricks file kubo_bricks char_end\n"
                         "char_start dir kubo_plates file kubo_plates char_end\n"},
    // The walker's speeds (a character without them never moves) and its
    // collision capsule: radius 0.3, its centre 0.5 above the position (the
    // body point) and its top 1.0 above that, so that the capsule's foot is
    // the walker's position and it stands on the floor where it is placed.
    // Its jump clears the platform's top; its blob shadow reaches 0.3 past
    // its model's sides. It punches, and casts the spell bolt at once when
    // its button is pressed (it has no aimed casting). Its model's one
    // locator is its hand: the hand it throws from and its right hand, where
    // items are held.
    {"chars\\walker\\walker.txt",
     "tiptoe_speed 1\nwalk_speed 2\nrun_speed 4\njump_speed 3\nradius 0.3\nminy 0\nmaxy 1\nblobshadow_size 0.6\n"
     "can_punch\nicon walker_icon\nbolt_type spell\nnum_shoot_targets 0\nhand_locators 0\n"
     "define_locator right_hand 0\n"},
    // The prowler: slower than the walker, lower and wider, four hits to
    // knock down; what it carries falls when it is killed, and where coins
    // drop it leaves three silver studs. It is a baddie: the players are its
    // opponents.
    {"chars\\prowler\\prowler.txt", "tiptoe_speed 0.5\nwalk_speed 1.5\nrun_speed 3\njump_speed 3\nradius 0.4\nminy 0\n"
                                     "maxy 0.6\nblobshadow_size 0.8\nhit_points 4\ndrop_all_items_when_killed\nbaddie\ncan_punch\n"
                                     "coin_value " + std::to_string(kArenaProwlerCoinValue) + "\n"},
    // The cart: a physics vehicle (the "vehicle" kind with the two bits that
    // make it a driven car rather than a ridden one) that a player may take
    // over, a little wider than its body so that the rider's reach finds it.
    // Five hit points: a vehicle's default damage poses arm it from six on,
    // and an armoured vehicle loses its armour to a knock, never a hit point.
    {"chars\\cart\\cart.txt", "vehicle\nzipup\ncannotbigjump\ncan_take_over\ntiptoe_speed 1\nwalk_speed 3\n"
                               "run_speed 8\nradius 0.6\nminy 0\nmaxy 0.6\nhit_points 5\n"},
    {"chars\\collection.txt", SampleHubShop_Collection()},
    {"chars\\pivots.txt", kNone},
    // The item places a character type may name a locator for.
    {"chars\\defined_locators.txt", "right_hand\n"},
    {"chars\\animindexes.txt", kNone},
    {"chars\\specialmoves.txt", kNone},
    // Sound.
    {"audio\\sfx.txt", kNone},
    {"audio\\audio.cfg", kNone},
    {"audio\\music.cfg", kNone},
    // Cutscenes and clips.
    {"cut\\startcutscene.txt", kNone},
    {"cut\\cutscenes.txt", SampleCutscene_Definitions()},
    {"cut\\gizcutscenes.txt", kNone},
    {"cut\\clips.txt", kNone},
    // The global AI scripts: the list names none.
    {"scripts\\script.txt", kNone},
    // The game's tables.
    // Cutscenes may be skipped at their first viewing too; a punch stuns
    // those whose look has a stun.
    {"stuff\\game.txt", "allowcutskip 1\npunch_always_stun 1\n"},
    {"stuff\\version.txt", "sample 1\n"},
    {"stuff\\potions.txt", kNone},
    {"stuff\\ParticleEffectTypes.txt", kNone},
    {"stuff\\interactivedisplay\\interactivedisplay.txt", kNone},
    // Read from "Stuff\" under the names the start-up gives.
    {kBoltTypesPath, SampleSpellBolt_Types()},
    {"stuff\\SecurityDoorTypes.txt", kNone},
    {"stuff\\SpellShop.txt", kNone},
};

// The level's lighting data: the class editor's section with the level's
// lights, through the framework's editor stream writer.
bool LightingData(std::string* out) { return SampleLighting_Stream(out); }

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool WriteDiskFile(const std::filesystem::path& at, const std::string& bytes, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(at.parent_path(), ec);
    std::ofstream out(at, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error)
            *error = "cannot write " + at.string();
        return false;
    }
    return true;
}

// The level's gizmos through the game's own writer: a door that sends a
// character to another place of the same level, a platform of height 4 and
// a silver coin.
bool WriteGizmos(std::string* error)
{
    SampleGizmos gizmos;
    GizmoManager* doors = gizmos.Doors();
    GizmoManager* platforms = gizmos.Platforms();
    auto* door = doors ? dynamic_cast<GizmoDoor*>(GizmoManager::CreateGizmo(doors, gizmos.World(), kDoor, 0, 0)) : nullptr;
    auto* platform = platforms ? dynamic_cast<GizmoPlatform*>(
                                     GizmoManager::CreateGizmo(platforms, gizmos.World(), kPlatform, 0, 0))
                               : nullptr;
    GizmoManager* pickups = gizmos.Pickups();
    auto* coin = pickups ? dynamic_cast<GizmoPickup*>(GizmoManager::CreateGizmo(pickups, gizmos.World(), kCoin, 0, 0))
                         : nullptr;
    if (!door || !platform || !coin) {
        if (error)
            *error = "the door, platform and pickup gizmo types could not be made";
        return false;
    }
    std::strcpy(coin->name, "coin_a");
    std::copy(kCoin, kCoin + 3, coin->position);
    coin->kindCode = 's';
    std::strcpy(door->name, "door_a");
    std::copy(kDoor, kDoor + 3, door->position);
    door->width = 2.0f;
    door->height = 2.0f;
    door->size = 2.0f;
    door->doorFlags = kDoorNonPlayers;
    door->level = 0;
    door->entryCount = 1;
    std::copy(kDoorEntry, kDoorEntry + 3, door->entries[0].position);
    std::strcpy(platform->name, "platform_a");
    std::copy(kPlatform, kPlatform + 3, platform->position);
    platform->height = kPlatformHeight;
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), kGizmoPath, nullptr)) {
        if (error)
            *error = std::string("cannot write ") + kGizmoPath;
        return false;
    }
    return true;
}

// A later level's gizmos: none yet, through the same writer, so that the
// level loads a gizmo file of its own.
bool WriteEmptyGizmos(const char* path, std::string* error)
{
    SampleGizmos gizmos;
    if (!SaveGizmoSys(gizmos.System(), gizmos.World(), path, nullptr)) {
        if (error)
            *error = std::string("cannot write ") + path;
        return false;
    }
    return true;
}

// The level's flow: empty, through the flow writer's memory form.
bool FlowText(std::string* out)
{
    GIZFLOW flow;
    flow.changed = 1;
    std::string text(1 << 16, '\0');
    const int32_t n = GIZFLOW_WriteText(&flow, nullptr, text.data(), static_cast<uint32_t>(text.size()));
    if (n < 0)
        return false;
    text.resize(static_cast<size_t>(n));
    *out = text;
    return true;
}

bool FolderIsWritable(const std::filesystem::path& folder, std::string* error)
{
    const std::filesystem::path probe = folder / ".ry_sampledata.probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) {
            if (error)
                *error = "the folder " + folder.string() + " cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
}

} // namespace

int32_t SampleData_LevelIndex(const char* folder)
{
    for (int32_t i = 0; folder && i < int32_t(std::size(kSampleLevels)); ++i)
        if (std::strcmp(kSampleLevels[i].folder, folder) == 0)
            return i;
    return -1;
}

std::vector<SampleFile> SampleData_MemoryFiles(std::string* error)
{
    std::vector<SampleFile> files = LevelTables();
    files.insert(files.end(), std::begin(kTextFiles), std::end(kTextFiles));
    const std::string empty = SceneFile().Bytes();
    files.push_back({"stuff\\things_ruv.gsc", ThingsScene()});
    files.push_back({"stuff\\save_icon_ruv.gsc", empty});
    files.push_back({std::string("stuff\\icons\\") + kSampleWalkerIcon + "_ruv.gsc", WalkerIconScene()});
    files.push_back({std::string(kLevelFolder) + "sample_ruv.gsc", LevelScene()});
    files.push_back({std::string(kLevelFolder) + "sample.kne", LevelPhysics()});
    // The game font and the button font: the engine's own font, baked from a
    // Debian font with FreeType at build time, under the platform's names.
    const std::string font(reinterpret_cast<const char*>(kRyBuiltInFont), kRyBuiltInFontSize);
    files.push_back({"gui\\font\\font_RUV.ft2", font});
    for (SampleFile& f : GUIFiles()) files.push_back(std::move(f));
    files.push_back({"stuff\\text\\text.csv", TextTable()});
    files.push_back({"stuff\\text\\buttons_PC_RUV.ft2", font});
    // The GUI's button fonts: the platform's own set and the three pad sets.
    for (const char* path : {"framework-data\\gui\\Font\\buttons_PC_RUV.ft2", "Fonts\\LogitechButtons_RUV.ft2",
                             "Fonts\\PSButtons_RUV.ft2", "Fonts\\MadCatzButtons_RUV.ft2"})
        files.push_back({path, font});
    files.push_back({"stuff\\gradient_RUV.tex", GradientTexture()});
    files.push_back({"stuff\\rope_RUV.tex", RopeTexture()});
    // The second level's tables, scene, physics and scripts.
    SampleArena_MemoryFiles(&files);
    SampleCourtyard_MemoryFiles(&files);
    SampleCutscene_MemoryFiles(&files);
    SampleCellar_MemoryFiles(&files);
    SampleHub_MemoryFiles(&files);
    SampleYard_MemoryFiles(&files);
    SampleWorkshop_MemoryFiles(&files);
    SampleBuilder_MemoryFiles(&files);
    SampleBuilderSet_MemoryFiles(&files);
    // The movie the start-up plays before the press-start page.
    std::string movieFailed;
    SampleMovie_MemoryFiles(&files, &movieFailed);
    // The characters' projects, definitions, animation sets, models and animations.
    std::string failed;
    if (!SampleCharacter_Files(&files, &failed) && error)
        *error = failed;
    if (!movieFailed.empty() && error && error->empty())
        *error = movieFailed;
    return files;
}

std::vector<std::string> SampleData_Paths()
{
    std::vector<std::string> paths;
    for (const SampleFile& f : SampleData_MemoryFiles()) paths.push_back(f.path);
    paths.push_back(kLightingPath);
    paths.push_back(kFlowPath);
    paths.push_back(kGizmoPath);
    paths.push_back(kArenaLightingPath);
    paths.push_back(kArenaFlowPath);
    paths.push_back(kArenaGizmoPath);
    SampleCellar_WrittenPaths(&paths);
    SampleHub_WrittenPaths(&paths);
    paths.push_back(kYardLightingPath);
    paths.push_back(kYardFlowPath);
    paths.push_back(kYardGizmoPath);
    paths.push_back(kWorkshopLightingPath);
    paths.push_back(kWorkshopFlowPath);
    paths.push_back(kWorkshopGizmoPath);
    paths.push_back(kBuilderLightingPath);
    paths.push_back(kBuilderFlowPath);
    paths.push_back(kBuilderGizmoPath);
    paths.push_back(kBuilderSetGizmoPath);
    return paths;
}

std::filesystem::path SampleData_DiskPath(const std::filesystem::path& folder, const std::string& gamePath)
{
    std::string p = Lower(gamePath);
    std::replace(p.begin(), p.end(), '\\', '/');
    return folder / p;
}

bool SampleData_Write(const std::filesystem::path& folder, std::string* error)
{
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        if (error)
            *error = folder.string() + " is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = "the folder " + folder.string() + " cannot be made: " + ec.message();
        return false;
    }
    const std::filesystem::path marker = folder / kMarkerName;
    const bool marked = std::filesystem::exists(marker, ec);
    if (!marked && std::filesystem::directory_iterator(folder, ec) != std::filesystem::directory_iterator()) {
        if (error)
            *error = "the folder " + folder.string() + " holds files but no " + kMarkerName +
                     ": it is not the sample writer's, so nothing is written";
        return false;
    }
    if (!FolderIsWritable(folder, error))
        return false;
    // An interrupted write leaves no marker, so the next run writes again.
    std::filesystem::remove(marker, ec);

    std::string failed;
    const std::vector<SampleFile> files = SampleData_MemoryFiles(&failed);
    if (!failed.empty()) {
        if (error)
            *error = failed;
        return false;
    }
    for (const SampleFile& f : files)
        if (!WriteDiskFile(SampleData_DiskPath(folder, f.path), f.bytes, error))
            return false;
    std::string lighting;
    if (!LightingData(&lighting)) {
        if (error)
            *error = std::string("cannot make ") + kLightingPath;
        return false;
    }
    if (!WriteDiskFile(SampleData_DiskPath(folder, kLightingPath), lighting, error) ||
        !WriteDiskFile(SampleData_DiskPath(folder, kBuilderLightingPath), lighting, error))
        return false;
    // The arena's: the same lights, with its navigation graph, spawner and patrol path.
    std::string arena;
    if (!SampleArena_EditorData(&arena)) {
        if (error)
            *error = std::string("cannot make ") + kArenaLightingPath;
        return false;
    }
    if (!WriteDiskFile(SampleData_DiskPath(folder, kArenaLightingPath), arena, error))
        return false;
    std::string yard;
    if (!SampleYard_EditorData(&yard)) {
        if (error)
            *error = std::string("cannot make ") + kYardLightingPath;
        return false;
    }
    if (!WriteDiskFile(SampleData_DiskPath(folder, kYardLightingPath), yard, error))
        return false;
    std::string workshopLighting;
    if (!SampleWorkshop_Lighting(&workshopLighting)) {
        if (error)
            *error = std::string("cannot make ") + kWorkshopLightingPath;
        return false;
    }
    if (!WriteDiskFile(SampleData_DiskPath(folder, kWorkshopLightingPath), workshopLighting, error))
        return false;
    std::string flow;
    if (!FlowText(&flow)) {
        if (error)
            *error = std::string("cannot make ") + kFlowPath;
        return false;
    }
    if (!WriteDiskFile(SampleData_DiskPath(folder, kFlowPath), flow, error) ||
        !WriteDiskFile(SampleData_DiskPath(folder, kArenaFlowPath), flow, error) ||
        !WriteDiskFile(SampleData_DiskPath(folder, kHubFlowPath), flow, error) ||
        !WriteDiskFile(SampleData_DiskPath(folder, kYardFlowPath), flow, error) ||
        !WriteDiskFile(SampleData_DiskPath(folder, kBuilderFlowPath), flow, error))
        return false;
    std::string workshopFlow;
    if (!SampleWorkshop_FlowText(&workshopFlow)) {
        if (error)
            *error = std::string("cannot make ") + kWorkshopFlowPath;
        return false;
    }
    if (!WriteDiskFile(SampleData_DiskPath(folder, kWorkshopFlowPath), workshopFlow, error))
        return false;
    // The gizmo writer keeps backups of a file it replaces; the folder is the writer's, so the old one goes.
    for (const char* path : {kGizmoPath, kArenaGizmoPath, kYardGizmoPath, kWorkshopGizmoPath, kBuilderGizmoPath,
                             kBuilderSetGizmoPath})
        std::filesystem::remove(SampleData_DiskPath(folder, path), ec);
    if (!WriteGizmos(error) || !SampleArena_WriteGizmos(error) || !WriteEmptyGizmos(kYardGizmoPath, error) ||
        !WriteEmptyGizmos(kBuilderGizmoPath, error) || !SampleBuilderSet_WriteGizmos(error) ||
        !SampleHub_Write(folder, error) || !SampleWorkshop_WriteGizmos(error))
        return false;
    // The gizmo writer leaves its temporary file beside the real one.
    for (const char* path : {kGizmoPath, kArenaGizmoPath, kYardGizmoPath, kWorkshopGizmoPath, kBuilderGizmoPath,
                             kBuilderSetGizmoPath})
        std::filesystem::remove(SampleData_DiskPath(folder, std::string(path) + ".tmp"), ec);

    if (!SampleCellar_Write(folder, error))
        return false;

    std::string text = "written by ry_sampledata\n";
    for (const std::string& p : SampleData_Paths()) text += p + "\n";
    return WriteDiskFile(marker, text, error);
}

} // namespace sample

namespace sample {

void SampleData_RouteFileLayer(const std::filesystem::path& folder) { RyFileUseHostRoot(folder.c_str()); }

} // namespace sample
