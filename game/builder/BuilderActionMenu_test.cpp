/*
 * Tests the action menu, its item lists and the item page against a small fixture level. A test
 * places gizmos, sets the target, layout, availability and cursor of player 0 by hand, and then
 * runs one update with a button pressed. It checks the outcome through the player state, the
 * recorded sounds, the gizmo fields and the number of listed gizmos. Two item table rows are
 * global and are borrowed by the item page fixture, which has to put them back.
 */
#include "game/builder/BuilderActionMenu.h"

#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/items/ItemTypes.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

namespace {

// Puts player 0 in the action menu with four commands, all available. Tests choose one by its row
// through pageCursor and must set the target themselves.
struct ActionMenuFixture : BuilderPageFixture {
    // The first byte of each entry is the command: row 0 holds 13, which deletes, and row 2 holds
    // 12, which opens the items page.
    uint8_t layout[3 * 4] = {13, 0, 1, 9, 1, 1, 12, 2, 1, 5, 3, 1};

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        builder->menuLayout[0] = layout;
        builder->menuCount[0] = 4;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->playerState[0] = kBuilderStateActionMenu;
    }
    // Runs a single update with the button down and releases it afterwards, so that a press cannot
    // carry over into a later call. In these tests 0x1 goes back and 0x8 selects.
    int32_t Press(uint32_t button)
    {
        pressed = button;
        const int32_t r = Builder_ActionMenuUpdate(builder.get(), &world, Player(0));
        pressed = 0;
        return r;
    }
};

TEST_F(ActionMenuFixture, BackClosesTheSubWheelFirst)
{
    // With a real target in place, it is the back button and not a missing target that closes the
    // menu.
    builder->targetGizmo[0] = Place(1, 0.0f, 0.0f, 0.0f);
    builder->radial[0].open = 2;
    Press(0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);
    EXPECT_EQ(builder->radial[0].open, -1);
    sounds.clear();
    Press(0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(sounds, std::vector<int32_t>{70});
    // Both presses record the page, yet the history keeps a single entry for it.
    ASSERT_EQ(builder->historyCount[0], 1);
    EXPECT_EQ(builder->history[0][0].pageId, -102);
}

TEST_F(ActionMenuFixture, ItemListsByPieceFlags)
{
    // The fields stop and emit tell whether entries 32 and 31 are expected in the list: the list
    // of 14 has lost 32, and the list of 13 has lost both.
    struct Case {
        uint32_t flags;
        int32_t count;
        bool stop, emit;
    } cases[] = {{0, 15, true, true}, {kPieceCanContainItem, 14, false, true}, {kPieceItemContainer, 13, false, false}};
    for (const Case& k : cases) {
        BuilderPiece piece{};
        piece.flags = k.flags;
        int32_t count = 0;
        const uint8_t* list = Builder_ItemListFor(&piece, &count);
        EXPECT_EQ(count, k.count);
        bool stop = false, emit = false;
        for (int32_t i = 0; i < count; ++i) {
            stop |= list[3 * i] == 32;
            emit |= list[3 * i] == 31;
        }
        EXPECT_EQ(stop, k.stop) << k.flags;
        EXPECT_EQ(emit, k.emit) << k.flags;
    }
    // The items command opens that list on the piece.
    pieces[1].flags = kPieceCanContainItem;
    builder->targetGizmo[0] = Place(1, 0.0f, 0.0f, 0.0f);
    // Row 2 of the fixture layout is the items command.
    builder->pageCursor[0] = 2;
    Press(0x8);
    EXPECT_EQ(builder->playerState[0], kBuilderStateItems);
    EXPECT_EQ(builder->menuCount[0], 14);
    // The list of 14 skips entry 32, so it begins with 31.
    EXPECT_EQ(builder->menuLayout[0][0], 31);
}

TEST_F(ActionMenuFixture, DeletingACheckpointDeletesItsRace)
{
    pieces[5].flags = kPieceRaceStart;
    pieces[6].flags = kPieceRaceCheckpoint;
    GizmoBase* start = Place(5, 0.0f, 0.0f, 0.0f);
    GizmoBase* gate = Place(6, 1.0f, 0.0f, 0.0f);
    Place(2, 3.0f, 0.0f, 0.0f); // an unrelated piece stays
    // Using group 2 makes the search go past the groups in front of it.
    BuilderObstacleGroup& group = builder->obstacleGroups[2];
    group.gates[0] = start;
    group.gates[1] = gate;
    group.gateCount = 2;
    builder->targetGizmo[0] = gate;
    builder->pageCursor[0] = 0;
    EXPECT_EQ(Press(0x8), 1);
    // Three pieces were placed and one was targeted, but two are gone, because the group takes the
    // start along with the checkpoint.
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(group.gateCount, 0);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
}

TEST_F(ActionMenuFixture, UnavailableCommandIsRefused)
{
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    builder->targetGizmo[0] = g;
    // The index is the command number 13, not row 0 where that command sits in the layout.
    builder->available[0][13] = 0;
    builder->pageCursor[0] = 0;
    sounds.clear();
    EXPECT_EQ(Press(0x8), 0);
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{71});
    // A refused command neither runs nor closes the menu.
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);
}

TEST_F(ActionMenuFixture, BasePlateCells)
{
    const float plate = 32.0f * Builder_Stud();
    EXPECT_EQ(Builder_BasePlateCell(0.0f), 5);
    EXPECT_EQ(Builder_BasePlateCell(plate - plate / 200.0f), 6) << "just below an edge clears the plate above it";
    EXPECT_EQ(Builder_BasePlateCell(plate), 6);
    // Here -0.5 plates plus the tolerance is -0.49, which floors to -1 and gives 4; truncating
    // towards zero would give 5.
    EXPECT_EQ(Builder_BasePlateCell(-0.5f * plate), 4);
}

// The option commands flip the piece's option parts and ledges; a refusal sounds 71.
TEST_F(ActionMenuFixture, OptionCommandsFlipThePiecesSwitches)
{
    SwitchGizmo* g = PlaceAs<SwitchGizmo>(1);
    // Gives the gizmo all four option parts, so that each of the four option commands has
    // something to flip.
    g->parts = 0xF;
    g->ledges = 0;
    builder->targetGizmo[0] = g;
    uint8_t options[3 * 5] = {0, 0, 1, 1, 1, 1, 2, 2, 1, 3, 3, 1, 4, 4, 1};
    builder->menuLayout[0] = options;
    builder->menuCount[0] = 5;
    // The cases build on each other, since the same gizmo is used throughout: each row expects the
    // switches set by the rows before it plus its own, and the last row changes the ledges alone.
    struct Case {
        int32_t cursor;
        uint32_t states;
        int32_t ledges;
    } cases[] = {{0, 1u << kOptionBlowUp, 0},
                 {1, (1u << kOptionBlowUp) | (1u << kOptionBuildIt), 0},
                 {2, (1u << kOptionBlowUp) | (1u << kOptionBuildIt) | (1u << kOptionDigIt), 0},
                 {3, 0xFu, 0},
                 {4, 0xFu, 1}};
    for (const Case& k : cases) {
        builder->playerState[0] = kBuilderStateActionMenu;
        // An accepted blow-up command refills the availability row, so it is opened up again
        // before each press to keep the later commands selectable.
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->pageCursor[0] = k.cursor;
        sounds.clear();
        Press(0x8);
        EXPECT_EQ(g->states, k.states) << k.cursor;
        EXPECT_EQ(g->ledges, k.ledges) << k.cursor;
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), 69) << k.cursor;
    }
    // Refused: nothing changes and the refusal sounds.
    g->refuse = true;
    // A refusal has to sound 71 for all five commands, the ledges included.
    for (int32_t cursor = 0; cursor < 5; ++cursor) {
        builder->playerState[0] = kBuilderStateActionMenu;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->pageCursor[0] = cursor;
        sounds.clear();
        Press(0x8);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), 71) << cursor;
    }
    // Still the values that the last accepted case left behind.
    EXPECT_EQ(g->states, 0xFu);
    EXPECT_EQ(g->ledges, 1);
}

} // namespace

namespace {

TEST_F(ActionMenuFixture, DeletingAnEmbeddedPieceHandsItsEmbeddingBackToTheTerrain)
{
    BuilderTerrain terrain;
    const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
    BuilderTerrain_Init(&terrain, nullptr, kTerrainDefaultGrid, 4, origin);
    world.builderTerrain = &terrain;
    // An embed of 2 is what the final check on the terrain corners adds to the bottom of the
    // piece.
    pieces[1].embed = 2;
    pieces[1].flatten = 1;
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    // The placement record has to exist before the delete, as the piece's position in the grid is
    // read from it.
    Builder_UpdatePlacement(builder.get(), g, &world);
    const auto* r = static_cast<const BuilderPlacement*>(g->builderRecord);
    ASSERT_NE(r, nullptr);
    // Copied out along with the stud position below, so that the record is not needed once the
    // piece is deleted.
    const int32_t bottom = r->bottom;
    const float S = Builder_StudSize();
    // Goes from grid to world: the stud origin is taken off, half a stud is added to reach the
    // middle of the first stud, and the result is scaled by the stud size.
    const float under[3] = {(r->minX - kBuilderStudOrigin + 0.5f) * S, 0.0f, (r->minZ - kBuilderStudOrigin + 0.5f) * S};
    int32_t i = -1, j = -1;
    ASSERT_TRUE(BuilderTerrain_WorldToCell(&terrain, under, &i, &j));
    builder->targetGizmo[0] = g;
    builder->pageCursor[0] = 0; // delete
    EXPECT_EQ(Press(0x8), 1);
    EXPECT_EQ(Listed(), 0);
    // Each of the four corners of the cell under the piece must end up 2 above its bottom; a
    // bottom of 3 would give 5.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(terrain.target[i][j][k], bottom + 2) << "corner " << k;
    // The terrain is a local of this test, so the world lets go of it before it is released.
    world.builderTerrain = nullptr;
    BuilderTerrain_Release(&terrain);
}

} // namespace

namespace {

// A piece whose blow-up parts hold an item record.
struct ItemOptionGizmo : SwitchGizmo {
    GizmoOptionRecord record;
    // Only the blow-up parts have a record; other options answer null.
    GizmoOptionRecord* GetOptionRecord(int32_t k) override { return k == kOptionBlowUp ? &record : nullptr; }
};

// The item page on the fixture level: rows 40 and 41 name the item types of
// index 0 ("TestItemA") and 1 ("Elsewhere", which no row names), and show the
// icons "IconA" and "IconB".
struct ItemPageFixture : BuilderPageFixture {
    // Choose takes a row of this layout: row 0 is coins, row 1 is no item, and rows 2 and 3 are
    // the two item types.
    uint8_t layout[3 * 4] = {31, 0, 1, 32, 1, 1, 40, 2, 1, 41, 3, 1};
    // Copies of the global rows, taken before SetUp changes them and written back by TearDown, so
    // that later tests find the table as it was.
    BuilderItemRow keptRows[2] = {gBuilderItemTable[40], gBuilderItemTable[41]};
    ItemType types[2];
    ItemTypeTable table{types, 2};
    // The icons' special objects of a scene, named as the palette shows them.
    char iconNames[2][8] = {"IconA", "IconB"};
    RySpecial iconSpecials[2] = {};
    RyGScene iconScene{};

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        ListTemplates();
        // The level's item types: the first found by its name, the second by its object's name.
        std::strcpy(types[0].name, "TestItemA");
        std::strcpy(types[1].name, "Elsewhere");
        std::strcpy(types[1].objName, "elsewhere-not");
        ItemTypes_AddContainer(&world, &table);
        for (int32_t i = 0; i < 2; ++i)
            iconSpecials[i].namePtr = iconNames[i];
        // The case differs from the type's own name on purpose, as the lookup is expected to
        // ignore it. Row 41 matches only the object name of the second type.
        gBuilderItemTable[40].itemType = "testitema";
        gBuilderItemTable[41].itemType = "elsewhere-not";
        gBuilderItemTable[40].icon = "iconA";
        gBuilderItemTable[41].icon = "iconB";
    }
    void TearDown() override
    {
        // The table belongs to this fixture, so the world must drop it before the fixture goes
        // away.
        ItemTypes_RemoveLevel(&world);
        gBuilderItemTable[40] = keptRows[0];
        gBuilderItemTable[41] = keptRows[1];
        BuilderPageFixture::TearDown();
    }
    // Selects layout entry `entry` on the page open over g (piece i).
    int32_t Choose(GizmoBase* g, int32_t i, int32_t entry, GizmoBase** replaced = nullptr)
    {
        builder->playerState[0] = kBuilderStateItems;
        builder->targetGizmo[0] = g;
        builder->targetPiece[0] = &pieces[i];
        builder->menuLayout[0] = layout;
        builder->menuCount[0] = 4;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->pageCursor[0] = entry;
        sounds.clear();
        pressed = 0x8;
        // The result is 1 when the piece itself was replaced or removed, with the new gizmo, if
        // there is one, in replaced. A mere change of the item gives 0.
        const int32_t r = Builder_ItemPage(builder.get(), &world, Player(0), replaced);
        pressed = 0;
        return r;
    }
};

TEST_F(ItemPageFixture, ACreatureDropsTheChosenItemOrCoins)
{
    pieces[1].character = 7;
    auto* o = PlaceAs<GizmoObstacle>(1);
    o->kind = 10;
    // The order is coins, type 0, no item, type 1, so the third case has to clear an item that the
    // second one set. An item of -1 means that none is set.
    struct Case {
        int32_t entry;
        int16_t item;
        int8_t coins;
        int16_t shown;
    } cases[] = {{0, -1, 1, 31}, {2, 0, 0, 40}, {1, -1, 0, -1}, {3, 1, 0, -1}};
    for (const Case& k : cases) {
        // Coins are switched on before each case, so a case that expects 0 shows that the page
        // cleared them.
        o->kind10Bytes[2] = 1;
        EXPECT_EQ(Choose(o, 1, k.entry), 0) << k.entry;
        EXPECT_EQ(o->itemTypeId, k.item) << k.entry;
        EXPECT_EQ(o->kind10Bytes[2], k.coins) << k.entry;
        EXPECT_EQ(o->shownItemRow, k.shown) << k.entry << ": a type no row names shows none";
        EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu) << "back to the piece's actions";
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), 69);
    }
}

TEST_F(ItemPageFixture, AContainerHoldsTheItemAndOtherPiecesTakeItThroughTheirBlowUpParts)
{
    pieces[2].flags = kPieceCanContainItem;
    auto* box = PlaceAs<ComplexGizmo>(2);
    EXPECT_EQ(Choose(box, 2, 2), 0);
    EXPECT_EQ(box->rewardItem, 0);
    // A container has no coin setting here: choosing coins takes the reward item from 0 back to
    // -1.
    Choose(box, 2, 0);
    EXPECT_EQ(box->rewardItem, -1);

    auto* pile = PlaceAs<ItemOptionGizmo>(3);
    // This piece has no container flag, so the item goes into the record of its blow-up parts. An
    // itemId of 0xFFFF means no item.
    pile->parts = 1u << kOptionBlowUp;
    Choose(pile, 3, 1); // no item while the parts are off: nothing changes, still 69
    EXPECT_EQ(pile->states, 0u);
    EXPECT_EQ(pile->record.itemId, 0xFFFF);
    EXPECT_EQ(sounds.back(), 69);
    // Choosing an item switches the parts on and sets the item in one step.
    Choose(pile, 3, 2);
    EXPECT_EQ(pile->states, 1u << kOptionBlowUp);
    EXPECT_EQ(pile->record.itemId, 0);
    EXPECT_EQ(pile->record.flags, kGizmoOptionItemSet);
    Choose(pile, 3, 0); // coins: the parts stay on with no item set
    EXPECT_EQ(pile->states, 1u << kOptionBlowUp);
    EXPECT_EQ(pile->record.itemId, 0xFFFF);
    EXPECT_EQ(pile->record.flags, 0u);
    Choose(pile, 3, 1);
    EXPECT_EQ(pile->states, 0u) << "no item turns the parts off";
}

// A piece of an item group is replaced by the member showing the item's
// icon, at the same pivot and angles; without such a member it is gone.
TEST_F(ItemPageFixture, AGroupPieceIsReplacedByTheMemberShowingTheItem)
{
    // Pieces 4 and 5 form one item group, with IconA on piece 4 and IconB on piece 5. Row 3 of the
    // layout is item row 41, which shows IconB, so piece 5 must take the place of piece 4.
    for (int32_t i : {4, 5}) {
        pieces[i].items = 2;
        pieces[i].icon = BuilderIconHandle{&iconScene, &iconSpecials[i - 4]};
    }
    GizmoBase* g = Place(4, 1.0f, 0.0f, 1.0f);
    // Three different angles, so that mixing up two axes would show.
    g->angleX = 0x100;
    g->angleY = 0x4000;
    g->StoreAngleZ(0x20);
    float before[3];
    Builder_GetPivot(builder.get(), g, before);
    GizmoBase* out = nullptr;
    EXPECT_EQ(Choose(g, 4, 3, &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(builder->targetGizmo[0], out);
    EXPECT_EQ(GizmoBase::GetRootTemplate(out), templates[5].get()) << "the member with IconB";
    EXPECT_EQ(out->angleX, 0x100);
    EXPECT_EQ(out->angleY, 0x4000);
    EXPECT_EQ(out->AngleZ(), 0x20);
    float after[3];
    Builder_GetPivot(builder.get(), out, after);
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(after[k], before[k]);
    // The old piece has left the list, as the replacement is not added beside it.
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);

    // No member shows coins: the piece is gone and the menu closes.
    out = nullptr;
    EXPECT_EQ(Choose(builder->targetGizmo[0], 5, 0, &out), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Listed(), 0);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
}

TEST_F(ItemPageFixture, WithoutATargetThePageCloses)
{
    // A piece is still set for the player, but the missing gizmo alone is enough to close the
    // page.
    EXPECT_EQ(Choose(nullptr, 1, 0), 0);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(Rumbles(), std::vector<int32_t>{2});
}

} // namespace
