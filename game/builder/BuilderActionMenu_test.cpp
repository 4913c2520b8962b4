#include "game/builder/BuilderActionMenu.h"

#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/terrain/BuilderTerrain.h"

namespace {

struct ActionMenuFixture : BuilderPageFixture {
    uint8_t layout[3 * 4] = {13, 0, 1, 9, 1, 1, 12, 2, 1, 5, 3, 1};

    void SetUp() override
    {
        BuilderPageFixture::SetUp();
        builder->menuLayout[0] = layout;
        builder->menuCount[0] = 4;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->playerState[0] = kBuilderStateActionMenu;
    }
    SwitchGizmo* PlaceSwitches(int32_t i)
    {
        auto* g = new SwitchGizmo();
        std::strcpy(g->name, pieces[i].name);
        g->templateGizmo = templates[i].get();
        g->manager = managers[0].get();
        g->builderClass = 0x1200;
        managers[0]->gizmos.Append(g);
        return g;
    }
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
    builder->targetGizmo[0] = Place(1, 0.0f, 0.0f, 0.0f);
    builder->radial[0].open = 2;
    Press(0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);
    EXPECT_EQ(builder->radial[0].open, -1);
    sounds.clear();
    Press(0x1);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(sounds, std::vector<int32_t>{70});
    ASSERT_EQ(builder->historyCount[0], 1);
    EXPECT_EQ(builder->history[0][0].pageId, -102);
}

TEST_F(ActionMenuFixture, ItemListsByPieceFlags)
{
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
    builder->pageCursor[0] = 2;
    Press(0x8);
    EXPECT_EQ(builder->playerState[0], kBuilderStateItems);
    EXPECT_EQ(builder->menuCount[0], 14);
    EXPECT_EQ(builder->menuLayout[0][0], 31);
}

TEST_F(ActionMenuFixture, DeletingACheckpointDeletesItsRace)
{
    pieces[5].flags = kPieceRaceStart;
    pieces[6].flags = kPieceRaceCheckpoint;
    GizmoBase* start = Place(5, 0.0f, 0.0f, 0.0f);
    GizmoBase* gate = Place(6, 1.0f, 0.0f, 0.0f);
    Place(2, 3.0f, 0.0f, 0.0f); // an unrelated piece stays
    BuilderObstacleGroup& group = builder->obstacleGroups[2];
    group.gates[0] = start;
    group.gates[1] = gate;
    group.gateCount = 2;
    builder->targetGizmo[0] = gate;
    builder->pageCursor[0] = 0;
    EXPECT_EQ(Press(0x8), 1);
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(group.gateCount, 0);
    EXPECT_EQ(builder->playerState[0], kBuilderStateRoaming);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
}

TEST_F(ActionMenuFixture, UnavailableCommandIsRefused)
{
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    builder->targetGizmo[0] = g;
    builder->available[0][13] = 0;
    builder->pageCursor[0] = 0;
    sounds.clear();
    EXPECT_EQ(Press(0x8), 0);
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(sounds, std::vector<int32_t>{71});
    EXPECT_EQ(builder->playerState[0], kBuilderStateActionMenu);
}

TEST_F(ActionMenuFixture, BasePlateCells)
{
    const float plate = 32.0f * Builder_Stud();
    EXPECT_EQ(Builder_BasePlateCell(0.0f), 5);
    EXPECT_EQ(Builder_BasePlateCell(plate - plate / 200.0f), 6) << "just below an edge clears the plate above it";
    EXPECT_EQ(Builder_BasePlateCell(plate), 6);
    EXPECT_EQ(Builder_BasePlateCell(-0.5f * plate), 4);
}

// The option commands flip the piece's option parts and ledges; a refusal sounds 71.
TEST_F(ActionMenuFixture, OptionCommandsFlipThePiecesSwitches)
{
    SwitchGizmo* g = PlaceSwitches(1);
    g->parts = 0xF;
    g->ledges = 0;
    builder->targetGizmo[0] = g;
    uint8_t options[3 * 5] = {0, 0, 1, 1, 1, 1, 2, 2, 1, 3, 3, 1, 4, 4, 1};
    builder->menuLayout[0] = options;
    builder->menuCount[0] = 5;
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
    for (int32_t cursor = 0; cursor < 5; ++cursor) {
        builder->playerState[0] = kBuilderStateActionMenu;
        std::memset(builder->available[0], 1, sizeof builder->available[0]);
        builder->pageCursor[0] = cursor;
        sounds.clear();
        Press(0x8);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), 71) << cursor;
    }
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
    pieces[1].embed = 2;
    pieces[1].flatten = 1;
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    Builder_UpdatePlacement(builder.get(), g, &world);
    const auto* r = static_cast<const BuilderPlacement*>(g->builderRecord);
    ASSERT_NE(r, nullptr);
    const int32_t bottom = r->bottom;
    const float S = Builder_StudSize();
    const float under[3] = {(r->minX - kBuilderStudOrigin + 0.5f) * S, 0.0f, (r->minZ - kBuilderStudOrigin + 0.5f) * S};
    int32_t i = -1, j = -1;
    ASSERT_TRUE(BuilderTerrain_WorldToCell(&terrain, under, &i, &j));
    builder->targetGizmo[0] = g;
    builder->pageCursor[0] = 0; // delete
    EXPECT_EQ(Press(0x8), 1);
    EXPECT_EQ(Listed(), 0);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(terrain.target[i][j][k], bottom + 2) << "corner " << k;
    world.builderTerrain = nullptr;
    BuilderTerrain_Release(&terrain);
}

} // namespace
