/*
 * Checks what the builder's grids draw by reading the printed texts and the icon draws back in
 * order. MenuGridFixture gives the world an icon for each command row, tagged by number, and a
 * level record; tests either ask Builder_WheelItemInfo directly or draw a grid and compare the
 * results. Two fixtures build on it, one for the character page and one for the palette and change
 * pages. The game state involved is global, so the fixtures save what they replace and put it
 * back. Draws pile up until Clear, which a test calls before it looks at the next one alone.
 */
#include "game/builder/BuilderMenuGrid.h"

#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/hud/GameTimers.h"
#include "game/builder/BuilderPlayerMenu.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/hud/Panel.h"
#include "game/builder/BuilderPrintsTestSupport_test.h"
#include "game/hub/DrawnIconsTestSupport_test.h"

#include <optional>
#include <string>

namespace {

// One drawn thing, icon or text, in a form that tests can compare. For an icon, colour stays 0.
struct Drawn {
    std::string what; // icon handle's tag or "char N" or printed text
    float x, y, size, alpha;
    uint32_t colour = 0; // a text's, as the printer keeps it
};

// Icon handles tell themselves apart by their object: "tag<n>" of the drawn
// icons' scene, so their draws are read back beside the characters' icons.
std::vector<std::string> TagNames()
{
    std::vector<std::string> names;
    // Covers the hand-picked tags below 1000 as well as the command icons, which are numbered 1000
    // plus their row.
    for (int32_t n = 0; n < 1000 + kBuilderItemRows; ++n)
        names.push_back("tag" + std::to_string(n));
    return names;
}
// Points into the running fixture's drawnIcons, so Tagged and Tag work only between that object's
// creation in SetUp and its reset in TearDown.
hubtest::DrawnIcons* gTagged = nullptr;
BuilderIconHandle Tagged(intptr_t n)
{
    const RyHSpecial h = gTagged->Object("tag" + std::to_string(n));
    return BuilderIconHandle{h.scene, h.special};
}
// The special alone, for comparing with the handle that a command returned.
void* Tag(intptr_t n) { return Tagged(n).special; }

// Base of the grid tests: a level with tagged command icons, the clock at 0 and the narrow layout
// off. With the clock at 0 the pulse is exactly 0.9, which keeps the highlighted cell's size
// predictable.
struct MenuGridFixture : BuilderLevelFixture {
    PanelLayout keptLayout = gPanelLayout;
    CharacterInstance* keptSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    // What the grids print and the icons they draw, read back from the printer
    // and the icon draw: a tagged handle as "icon <n>", type t's icon as "char <t>".
    std::optional<buildertest::BuilderPrints> prints;
    std::optional<hubtest::DrawnIcons> drawnIcons;
    GameTimerSet keptTimers = gGameTimers;
    // The game's timers the grid's cycling and pulses read.
    static void SetClock(float t) { gGameTimers.play.time = gGameTimers.unpaused[0].time = t; }
    BuilderIconHandle icons[kBuilderItemRows];
    // Left empty on purpose: off toggles and unavailable commands then show by half alpha, and a
    // test fills in an entry to see the other behaviour.
    BuilderIconHandle lit[kBuilderItemRows];
    BuilderLevelRecord record;

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        prints.emplace();
        drawnIcons.emplace(64, TagNames());
        // Has to come before the icon loop, because Tagged looks its objects up through this
        // pointer.
        gTagged = &*drawnIcons;
        SetClock(0.0f);
        gBuilderWheelCentreScale = 0.0f;
        gPanelLayout.narrow = 0;
        for (int32_t i = 0; i < kBuilderItemRows; ++i)
            icons[i] = Tagged(1000 + i);
        world.builderIcons = icons;
        world.builderIconsHighlighted = lit;
        world.builderRecord = &record;
    }
    void TearDown() override
    {
        drawnIcons.reset();
        gTagged = nullptr;
        prints.reset();
        gGameTimers = keptTimers;
        gPanelLayout = keptLayout;
        PlayerSlots[0] = keptSlots[0];
        PlayerSlots[1] = keptSlots[1];
        // The arrays and the record belong to the fixture, so the world must not keep pointers to
        // them after the test.
        world.builderIcons = world.builderIconsHighlighted = nullptr;
        world.builderRecord = nullptr;
        BuilderLevelFixture::TearDown();
    }

    // The outputs of one Builder_WheelItemInfo call, starting from what the function expects of
    // its caller: character -1 and full alpha.
    struct Info {
        int32_t character = -1, option = -1;
        float alpha = 1.0f;
        BuilderIconHandle icon, item;
        char label[160] = {};
    };
    // Plays the part of the selector: it fills the label with the command's text first, then lets
    // the call extend or replace it.
    Info Ask(int32_t command, GizmoBase* g = nullptr, int32_t player = 0)
    {
        Info i;
        std::snprintf(i.label, sizeof i.label, "%s", gBuilderItemTable[command].text);
        Builder_WheelItemInfo(builder.get(), command, g, Player(player), &i.character, &i.option, &i.alpha, &i.icon,
                              &i.item, i.label, sizeof i.label);
        return i;
    }
    // The icons drawn, in order: tagged handles and characters' icons.
    std::vector<Drawn> Icons() const
    {
        std::vector<Drawn> out;
        for (const hubtest::DrawnIcons::Icon& i : drawnIcons->icons()) {
            // A type of 0 or more is a character's icon. Otherwise the object's name tells the
            // icon, "tag1153" becoming "icon 1153".
            const std::string what = i.type >= 0 ? "char " + std::to_string(i.type)
                                     : i.name.rfind("tag", 0) == 0 ? "icon " + i.name.substr(3)
                                                                   : i.name;
            out.push_back({what, i.x, i.y, i.scale, i.alpha});
        }
        return out;
    }
    // The texts printed, in order, each at the screen place it was asked for.
    std::vector<Drawn> Prints() const
    {
        std::vector<Drawn> out;
        for (const buildertest::Printed& p : prints->All()) {
            const buildertest::BuilderPrints::Given at = buildertest::BuilderPrints::Place(p);
            // The printer's alpha runs to 128, so it is scaled back to the 0 to 1 range that the
            // grids are given.
            out.push_back({p.text, at.x, at.y, at.scale, p.alpha / 128.0f, p.colour});
        }
        return out;
    }
    void Clear()
    {
        prints->Clear();
        drawnIcons->icons().clear();
    }
};

TEST_F(MenuGridFixture, UndoAndRedoDimWhenNoStepIsLeftInTheirDirection)
{
    // The cases are a single level, the newest of three, the oldest of three and one in between,
    // so each direction is seen both dimmed and lit.
    struct Case {
        int32_t count, step;
        float undo, redo;
    } cases[] = {{1, 0, 0.5f, 0.5f}, {3, 0, 1.0f, 0.5f}, {3, 2, 0.5f, 1.0f}, {3, 1, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        builder->undoCount = c.count;
        builder->undoStep = c.step;
        EXPECT_FLOAT_EQ(Ask(22).alpha, c.undo) << c.count << "," << c.step;
        EXPECT_FLOAT_EQ(Ask(23).alpha, c.redo) << c.count << "," << c.step;
        EXPECT_STREQ(Ask(22).label, gBuilderItemTable[22].text) << "undo gets no suffix";
    }
    // The grid's label counts the steps left.
    builder->undoCount = 5;
    builder->undoStep = 1;
    builder->playerState[0] = kBuilderStateOptions;
    const uint8_t layout[] = {22, 255, 1, 23, 255, 1};
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, 0, layout, 2, nullptr, nullptr, 0, 1.0f, nullptr);
    ASSERT_FALSE(Prints().empty());
    // The highlighted entry's label is printed after all the cells, so it is the last text.
    EXPECT_EQ(Prints().back().what, std::string(gBuilderItemTable[22].text) + " (3)");
    Clear();
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, 0, layout, 2, nullptr, nullptr, 1, 1.0f, nullptr);
    EXPECT_EQ(Prints().back().what, std::string(gBuilderItemTable[23].text) + " (1)");
}

TEST_F(MenuGridFixture, TogglesShowTheirStateInIconAndLabel)
{
    SwitchGizmo g;
    g.parts = 0xF;
    g.states = 1u << kOptionBlowUp; // blow-up on, the others off
    g.ledges = 0;
    Info on = Ask(kCmdBlowUp, &g);
    EXPECT_FLOAT_EQ(on.alpha, 1.0f);
    EXPECT_EQ(std::string(on.label), std::string(gBuilderItemTable[0].text) + " (~2BUILDER_ON~~)");
    // Off without a highlighted icon: half alpha; with one: that icon.
    Info off = Ask(kCmdDigIt, &g);
    EXPECT_FLOAT_EQ(off.alpha, 0.5f);
    EXPECT_EQ(std::string(off.label), std::string(gBuilderItemTable[2].text) + " (~1BUILDER_OFF~~)");
    // With an entry in the highlighted set, the off ledges keep full alpha and show that icon
    // instead of being dimmed.
    lit[kCmdLedges] = Tagged(7);
    Info ledges = Ask(kCmdLedges, &g);
    EXPECT_FLOAT_EQ(ledges.alpha, 1.0f);
    EXPECT_EQ(ledges.icon.special, Tag(7));
    // Without a gizmo a toggle is a plain command.
    EXPECT_EQ(std::string(Ask(kCmdDigIt).label), gBuilderItemTable[2].text);
}

TEST_F(MenuGridFixture, CategoryCommandsStepThroughTheirCharacterPieces)
{
    // Cycling depends on this: with a world icon present the command gives no character, as the
    // end of the test shows.
    icons[157] = BuilderIconHandle{}; // the world has no creature icon
    // Command 157 reads palette menu 11, so a piece needs both that menu and a character to take
    // part.
    pieces[2].menu = 11;
    pieces[2].character = 40;
    EXPECT_EQ(Ask(157).character, 40);
    // One piece has a period of half a second: 7.3 leaves a remainder of 0.3, a fraction of 0.6,
    // and so still index 0.
    SetClock(7.3f);
    EXPECT_EQ(Ask(157).character, 40) << "one piece always shows";
    pieces[4].menu = 11;
    pieces[4].character = 41;
    pieces[6].menu = 11;
    pieces[6].character = 42;
    const struct {
        float t;
        int32_t id;
    } steps[] = {{0.1f, 40}, {0.6f, 41}, {1.2f, 42}, {1.6f, 40}};
    // Three pieces share a period of 1.5 seconds, half a second each. Clock 0.6 gives 3 * 0.4 =
    // 1.2, the second piece; 1.6 wraps to 0.1 and is back at the first.
    for (const auto& s : steps) {
        SetClock(s.t);
        EXPECT_EQ(Ask(157).character, s.id) << s.t;
    }
    // A world icon of its own stops the cycling.
    icons[157] = Tagged(5);
    EXPECT_EQ(Ask(157).character, -1);
}

TEST_F(MenuGridFixture, OptionAndCharacterCommandsReadTheLevelRecord)
{
    record.player1Character = 12;
    record.player2Character = 13;
    EXPECT_EQ(Ask(kCmdPlayer1).character, 12);
    EXPECT_EQ(Ask(kCmdPlayer2).character, 13);
    record.sessionOption = 4; // lava: the layer page's row 78
    Info layer = Ask(18);
    EXPECT_EQ(layer.option, 78);
    // No character is set for this command, so the option's row text follows the command's own
    // after " - ".
    EXPECT_EQ(std::string(layer.label), std::string(gBuilderItemTable[18].text) + " - " + gBuilderItemTable[78].text);
    record.sessionOption = 9; // out of range counts as none
    EXPECT_EQ(Ask(18).option, 76);
    // A command with no option shows the null icon.
    EXPECT_EQ(Ask(kCmdCopy).icon.special, Tag(1000 + 163));
}

TEST_F(MenuGridFixture, KeyboardRowsShowTheTypedNameWithVisibleSpaces)
{
    std::strcpy(builder->keyboardField[0], "MY LEVEL");
    builder->keyboardLength[0] = 20;
    // The typed name replaces the row's text completely and its space shows as an underscore.
    EXPECT_STREQ(Ask(100).label, "MY_LEVEL");
}

TEST_F(MenuGridFixture, GridCellsFollowTheAlignmentFlags)
{
    // This state together with builder mode 1 counts as an open menu page. Otherwise the grid
    // would add its own bottom alignment and the cases below would not test the flags alone.
    builder->playerState[0] = kBuilderStateItems;
    const int32_t mode = gBuilderMode;
    gBuilderMode = 1;
    const uint8_t layout[] = {5, 255, 1, 6, 255, 1, 7, 255, 1, 8, 255, 1};
    // Fixes two columns and two rows, so entry 1 is the right neighbour of entry 0 and entry 2 is
    // below it.
    const uint8_t shape[2] = {2, 2};
    struct Case {
        uint32_t flags;
        float x0, y0;
    } cases[] = {{0, -0.075f, 0.1f}, {kGridTop | kGridLeft, 0.0f, 0.0f}, {kGridBottom | kGridRight, -0.15f, 0.2f}};
    for (const Case& c : cases) {
        Clear();
        Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, c.flags, layout, 4, nullptr, shape, 3, 1.0f,
                             nullptr);
        const std::vector<Drawn> cells = Icons();
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_NEAR(cells[0].x, c.x0, 1e-5f) << c.flags;
        EXPECT_NEAR(cells[0].y, c.y0, 1e-5f) << c.flags;
        EXPECT_NEAR(cells[1].x - cells[0].x, 0.15f, 1e-5f);
        // Rows run downwards, so the second row has the smaller y.
        EXPECT_NEAR(cells[2].y - cells[0].y, -0.2f, 1e-5f);
        EXPECT_NEAR(cells[0].size, 0.16f, 1e-5f);
        // Clock 0 makes the pulse 0.9, so the highlighted cell is 0.16 * 1.25 * 0.9 = 0.18.
        EXPECT_NEAR(cells[3].size, 0.16f * 1.25f * 0.9f, 1e-5f) << "the highlight at the pulse's low point";
    }
    // Outside a menu page the grid sits above its point.
    builder->playerState[0] = kBuilderStateRoaming;
    Clear();
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, 0, layout, 4, nullptr, shape, -1, 1.0f, nullptr);
    // Roaming is not a menu page, so the last of the two rows is at y 0 and the first is 0.2 above
    // it.
    EXPECT_NEAR(Icons()[0].y, 0.2f, 1e-5f);
    // Wide-screen layout narrows the columns and the icons.
    gPanelLayout.narrow = 1;
    gPanelLayout.aspectSetting = 1;
    Clear();
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, kGridLeft, layout, 4, nullptr, shape, -1, 1.0f,
                         nullptr);
    // The aspect factor is 0.75 with these settings, which gives a column step of 0.1125; the
    // icons shrink by their own factor to 0.14.
    EXPECT_NEAR(Icons()[1].x - Icons()[0].x, 0.15f * 0.75f, 1e-5f);
    EXPECT_NEAR(Icons()[0].size, 0.16f * 0.875f, 1e-5f);
    gBuilderMode = mode;
}

TEST_F(MenuGridFixture, UnavailableCommandsAreDimAndLabelledSo)
{
    builder->playerState[0] = kBuilderStateItems;
    const uint8_t layout[] = {9, 255, 1, 10, 255, 1};
    uint8_t available[kBuilderCommands] = {};
    // The row is indexed by command and not by position in the layout, so the first entry, command
    // 9, is unavailable and the second is not.
    available[10] = 1;
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, 0, layout, 2, available, nullptr, 0, 1.0f, nullptr);
    const std::vector<Drawn> cells = Icons();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_FLOAT_EQ(cells[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(cells[1].alpha, 1.0f);
    // The highlighted entry is the unavailable one, so its label is this text in place of the
    // command's name.
    EXPECT_EQ(Prints().back().what, "BUILDER_NOTAVAILABLE");
    // A posted title is drawn once, with the next grid only.
    Builder_PostPageTitle(0, "Items");
    Clear();
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, 0, layout, 2, available, nullptr, 1, 1.0f, nullptr);
    // The title is printed before the cells and the label, so it comes first.
    EXPECT_EQ(Prints().front().what, "Items");
    Clear();
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, 0, layout, 2, available, nullptr, 1, 1.0f, nullptr);
    // The earlier draw used the title up; the same call without a new post must not show it again.
    for (const Drawn& d : Prints())
        EXPECT_NE(d.what, "Items");
}

TEST_F(MenuGridFixture, AIPagesMarkThePiecesCurrentBehaviour)
{
    GizmoObstacle obstacle;
    obstacle.kind = 10;
    // The movement page starts at command 135, so byte 2 selects 137, which is among the six
    // entries below.
    obstacle.kind10Bytes[0] = 2; // patrol 90: row 137
    builder->playerState[0] = kBuilderStateAI;
    builder->menuCommand[0] = kCmdAIMovement;
    uint8_t layout[3 * 6];
    for (int32_t i = 0; i < 6; ++i) {
        layout[3 * i] = static_cast<uint8_t>(135 + i);
        layout[3 * i + 1] = 255;
        layout[3 * i + 2] = 1;
    }
    const int32_t mode = gBuilderMode;
    // With a menu page open the grid keeps the caller's flags; otherwise a grid over a gizmo would
    // be moved below its point.
    gBuilderMode = 1;
    Builder_DrawMenuGrid(builder.get(), Player(0), 0, 0, 1.0f, kGridTop | kGridLeft, layout, 6, nullptr, nullptr, 0,
                         1.0f, &obstacle);
    gBuilderMode = mode;
    int32_t marks = 0;
    // The comparison adds 0 or 1, so marks is the number of "$" texts printed.
    for (const Drawn& d : Prints())
        marks += d.what == "$";
    EXPECT_EQ(marks, 1);
}

TEST_F(MenuGridFixture, PlayerMenusPopInFromTheirAnchor)
{
    // The slot's earlier character is put back by the fixture's TearDown.
    PlayerSlots[0] = Player(0);
    builder->playerState[0] = kBuilderStateOptions;
    builder->menuCount[0] = 8;
    builder->menuAnchor[0][0] = 0.4f;
    builder->menuAnchor[0][1] = 0.3f;
    builder->menuOpenBits = 1;
    builder->editRamp[0] = 0.0f;
    Builder_DrawPlayerMenu(builder.get(), &world, 0, -0.5f, -0.2f, 1.0f, 1.0f);
    // A page opened this frame sits at its anchor with zero size: its centre icon shows nothing.
    EXPECT_TRUE(Icons().empty()) << "the options wheel's centre icon at zero size";
    // At zero size there is no icon to inspect, so the wheel's scale global, reset to 0 in SetUp,
    // shows that the drawing code ran.
    EXPECT_FLOAT_EQ(gBuilderWheelCentreScale, 1.325f) << "the wheel is drawn";
    Clear();
    builder->editRamp[0] = 1.0f;
    Builder_DrawPlayerMenu(builder.get(), &world, 0, -0.5f, -0.2f, 1.0f, 1.0f);
    ASSERT_EQ(Icons().size(), 1u) << "the options wheel's centre icon";
    // The centre shows the icon of command row 153, tagged 1153 by the fixture.
    EXPECT_EQ(Icons()[0].what, "icon " + std::to_string(1000 + 153));
    EXPECT_NEAR(Icons()[0].x, -0.5f, 1e-5f);
    EXPECT_NEAR(Icons()[0].size, 1.0f, 1e-4f);
    // Roaming draws no page.
    builder->playerState[0] = kBuilderStateRoaming;
    Clear();
    Builder_DrawPlayerMenu(builder.get(), &world, 0, -0.5f, -0.2f, 1.0f, 1.0f);
    EXPECT_TRUE(Prints().empty());
    EXPECT_TRUE(Icons().empty());
}

// The icon stays set when the character is added, so the second draw shows that the character
// takes precedence. The last draw passes 0 entries instead of 5.
TEST_F(MenuGridFixture, ThePieceActionWheelCentresOnThePiecesIconOrCharacter)
{
    GizmoBase* g = Place(1, 0, 0, 0);
    pieces[1].icon = Tagged(21);
    builder->playerState[0] = kBuilderStateActionMenu;
    Builder_DrawWheel(builder.get(), Player(0), 0, 0, 1.0f, 5, 1.0f, g);
    EXPECT_TRUE(Prints().empty());
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].what, "icon 21");
    pieces[1].character = 33;
    Clear();
    Builder_DrawWheel(builder.get(), Player(0), 0, 0, 1.0f, 5, 1.0f, g);
    EXPECT_TRUE(Prints().empty());
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].what, "char 33");
    Clear();
    // Set back to 0 because the wheels above changed it; staying at 0 proves that the empty wheel
    // left it alone.
    gBuilderWheelCentreScale = 0.0f;
    Builder_DrawWheel(builder.get(), Player(0), 0, 0, 1.0f, 0, 1.0f, g);
    EXPECT_TRUE(Prints().empty());
    EXPECT_TRUE(Icons().empty());
    EXPECT_FLOAT_EQ(gBuilderWheelCentreScale, 0.0f) << "an empty wheel draws nothing";
}

} // namespace

#include "game/builder/BuilderDefaultSet.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/hub/CollectionGrid.h"
#include "game/hub/DrawnIconsTestSupport_test.h"

#include <optional>

namespace {

// The player-character page: the level's character table as the character
// grid, the row's text above and the highlighted character's name below.
struct CharacterPageDrawFixture : MenuGridFixture {
    // The kept members hold the globals that the page reads or that this fixture replaces;
    // TearDown writes them back.
    GridLayout keptLayout = gGridLayout;
    CollectionView* keptTable = gBuilderLevelObjects.characterTable;
    CharListEntry* keptList = gCharList;
    int32_t keptListCount = gCharListCount;
    AreaRecord* keptAreas = gAreas;
    int32_t keptAreaCount = gAreaCount;
    // The grid's cells, read back as the character icons drawn.
    std::optional<hubtest::DrawnIcons> icons;
    std::vector<hubtest::DrawnIcons::Icon>& Cells() { return icons->icons(); }
    CollectionRecord records[3];
    CollectionView table;
    // Deliberately not in order, so a mix-up between grid position and character id would show:
    // the cursor at 1 means id 2.
    int16_t ids[3] = {4, 2, 7};
    CharListEntry list[8];
    CharacterParams params[8];
    AreaRecord area;

    void SetUp() override
    {
        MenuGridFixture::SetUp();
        keptList = gCharList; // the grid fixture's icon list, given back before its icons go
        keptListCount = gCharListCount;
        for (int32_t i = 0; i < 3; ++i)
            records[i].type = ids[i];
        table.records = records;
        table.count = 3;
        table.columns = 2;
        table.notDebug = 3;
        gBuilderLevelObjects.characterTable = &table;
        world.builderCharacters = ids;
        world.builderCharacterCount = 3;
        // List position and id are equal here, and "Knight" is given to id 2 alone, so the printed
        // name identifies the character.
        for (int32_t i = 0; i < 8; ++i) {
            list[i].id = uint16_t(i);
            list[i].params = &params[i];
            std::strcpy(list[i].name, i == 2 ? "Knight" : "Other");
        }
        gCharList = list;
        gCharListCount = 8;
        icons.emplace();
        builder->playerState[0] = kBuilderStateCharacters;
        builder->menuCommand[0] = 15;
        builder->pageCursor[0] = 1;
    }
    void TearDown() override
    {
        // This fixture's recorder goes first, then the list the base fixture's icons used is put
        // back, and the base TearDown runs last, while that list is in place again.
        icons.reset();
        gGridLayout = keptLayout;
        gBuilderLevelObjects.characterTable = keptTable;
        gCharList = keptList;
        gCharListCount = keptListCount;
        gAreas = keptAreas;
        gAreaCount = keptAreaCount;
        world.builderCharacters = nullptr;
        world.builderCharacterCount = 0;
        world.area = nullptr;
        MenuGridFixture::TearDown();
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Drawn& d : Prints())
            out.push_back(d.what);
        return out;
    }
};

TEST_F(CharacterPageDrawFixture, TheGridHighlightsTheCursorsCharacterBetweenTheRowAndItsName)
{
    Builder_DrawMenuPage(builder.get(), Player(0), 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, nullptr);
    ASSERT_EQ(Cells().size(), 3u);
    for (const auto& c : Cells())
        EXPECT_EQ(c.alpha == 0.5f, c.type != 2) << "only the highlighted character is lit, type " << c.type;
    const std::string row = gBuilderItemTable[15].text ? gBuilderItemTable[15].text : "";
    ASSERT_EQ(Prints().size(), 2u);
    // The order matters too: the row's text is printed first and the name second.
    EXPECT_EQ(Texts(), (std::vector<std::string>{row, "Knight"}));
    for (const auto& c : Cells()) {
        EXPECT_LT(c.y, Prints()[0].y) << "the row's text is above the grid";
        EXPECT_GT(c.y, Prints()[1].y) << "the name below it";
    }
}

TEST_F(CharacterPageDrawFixture, ACharacterThePageWouldRefuseShowsTheLockedLabel)
{
    params[2].unlockIndex = 3; // has an unlock entry and nobody has unlocked it
    area.index = 0;
    gAreas = &area;
    gAreaCount = 1;
    world.area = &area;
    Builder_DrawMenuPage(builder.get(), Player(0), 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, nullptr);
    ASSERT_EQ(Prints().size(), 2u);
    EXPECT_EQ(Prints()[1].what, "BUILDER_LOCKED");
    const uint32_t lockedColour = Prints()[1].colour;
    // An area default is never refused.
    Clear();
    // The same character with the same unlock entry, now one of the area's default players, so its
    // name must replace the locked label.
    area.builderDefaultPlayers[1] = 2;
    Builder_DrawMenuPage(builder.get(), Player(0), 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, nullptr);
    ASSERT_EQ(Prints().size(), 2u);
    EXPECT_EQ(Prints()[1].what, "Knight");
    EXPECT_NE(Prints()[1].colour, lockedColour) << "the locked label in the printer's colour 1, the name plain";
    // Without a table the texts still show.
    Clear();
    Cells().clear();
    // Taking the table away removes the cells, while both texts are still expected.
    gBuilderLevelObjects.characterTable = nullptr;
    Builder_DrawMenuPage(builder.get(), Player(0), 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, nullptr);
    EXPECT_TRUE(Cells().empty());
    EXPECT_EQ(Prints().size(), 2u);
}

} // namespace

#include "game/builder/BuilderModes.h"

namespace {

// The palette and change pages: the listed pieces' icons in a grid under the
// page's title, the highlighted piece's name (and a locked one's label or
// price) under it.
struct PiecePagesFixture : MenuGridFixture {
    uint8_t* keptUnlocks = gBuilderUnlockSet;
    uint8_t unlocks[64] = {};

    void SetUp() override
    {
        MenuGridFixture::SetUp();
        ListTemplates();
        PlayerSlots[0] = Player(0);
        gBuilderUnlockSet = unlocks;
        for (int32_t i = 0; i < kPieces; ++i) {
            pieces[i].icon = Tagged(100 + i);
            pieces[i].iconHighlighted = Tagged(200 + i);
            // Only the first three pieces are in the menu that is opened, so the others must not
            // turn up on the page.
            pieces[i].menu = i < 3 ? 3 : 9;
            std::snprintf(pieces[i].name, sizeof pieces[i].name, "Piece%d", i);
        }
        builder->paletteMenu[0] = 3;
        builder->playerState[0] = kBuilderStatePalette;
        builder->editRamp[0] = 1.0f;
    }
    void TearDown() override
    {
        gBuilderUnlockSet = keptUnlocks;
        MenuGridFixture::TearDown();
    }
    std::vector<std::string> Printed() const
    {
        std::vector<std::string> out;
        for (const Drawn& d : Prints())
            out.push_back(d.what);
        return out;
    }
    // Clears first, so the lists read afterwards hold this draw alone.
    void Draw()
    {
        Clear();
        Builder_DrawPlayerMenu(builder.get(), &world, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    }
};

TEST_F(PiecePagesFixture, ThePalettePageShowsItsMenusPiecesAndTheLockedOnesAsSuch)
{
    // The piece stays at cost 0, which makes the page print the locked label and not a price.
    pieces[1].unlock = 5; // locked, price 0
    builder->pageCursor[0] = 0;
    Draw();
    std::vector<std::string> icons;
    for (const Drawn& d : Icons())
        icons.push_back(d.what);
    EXPECT_EQ(icons, (std::vector<std::string>{"icon 100", "icon 201", "icon 102"}))
        << "the menu's three pieces; the locked one by its highlighted icon";
    const std::vector<std::string> texts = Printed();
    ASSERT_FALSE(texts.empty());
    // The cursor is on an unlocked piece, so its name is the last text and no label follows it.
    EXPECT_EQ(texts.back(), "Piece0");

    // Under the cursor the locked piece shows its own icon and the locked label.
    builder->pageCursor[0] = 1;
    Draw();
    EXPECT_EQ(Icons()[1].what, "icon 101");
    EXPECT_GT(Icons()[1].size, Icons()[0].size) << "the highlighted cell is larger";
    ASSERT_GE(Printed().size(), 2u);
    // Name first, then the label on the line below it.
    EXPECT_EQ(Printed()[Printed().size() - 2], "Piece1");
    EXPECT_EQ(Printed().back(), "BUILDER_LOCKED");

    // With a price it shows the price.
    pieces[1].cost = 250;
    Draw();
    EXPECT_EQ(Printed().back(), "250");

    // Unlocked, only its name.
    unlocks[0] = 1u << 5;
    // Sets bit 5 of the first byte, the entry matching the piece's unlock value of 5. The cost is
    // still 250, so this also shows that an unlocked piece prints no price.
    Draw();
    EXPECT_EQ(Printed().back(), "Piece1");
}

TEST_F(PiecePagesFixture, TheChangePageListsTheTargetsCategoryUnderItsTitle)
{
    // Three scattered pieces share the category, so the list has to come from the category and not
    // from the palette menu or neighbouring positions.
    for (int32_t i : {2, 4, 6})
        pieces[i].category = 7;
    GizmoBase* target = Place(4, 0.0f, 0.0f, 0.0f);
    builder->playerState[0] = kBuilderStateChange;
    // The third listed piece, pieces[6], although the target itself is pieces[4]; the name under
    // the grid follows the cursor.
    builder->pageCursor[0] = 2;
    Draw();
    EXPECT_TRUE(Icons().empty()) << "no target, no page";
    builder->targetGizmo[0] = target;
    builder->targetPiece[0] = &pieces[4];
    Draw();
    std::vector<std::string> icons;
    for (const Drawn& d : Icons())
        icons.push_back(d.what);
    EXPECT_EQ(icons, (std::vector<std::string>{"icon 102", "icon 104", "icon 106"}));
    // The title comes before the grid and the name after it, and nothing else is printed.
    EXPECT_EQ(Printed(), (std::vector<std::string>{"BUILDER_CHANGE", "Piece6"}));
    for (const Drawn& d : Icons())
        EXPECT_LT(d.y, Prints()[0].y) << "the title is above the grid";
    builder->targetGizmo[0] = nullptr;
    builder->targetPiece[0] = nullptr;
}

} // namespace
