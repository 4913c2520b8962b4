/*
 * Exercises the placement records, the block queries, the wall test, the footprint markers and the
 * road tutorial's checks against a small world built by hand. PlacementFixture puts its own
 * registry, managers and world into the globals, and its Place helper adds a gizmo and updates it,
 * so a test can go straight on to the record or a query. RoadFixture builds on it with base plates
 * and the tutorial switched on. Both restore the globals they replace, and terrains and level
 * records local to a test are taken off the world before it ends.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderMarkers.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderTutorial.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A level of two gizmo types, each with its manager, and pieces of 2 x 2 studs.
struct PlacementFixture : ::testing::Test {
    static constexpr int32_t kTypes = 2;
    // The globals are saved while the fixture is constructed, before SetUp overwrites them.
    GizmoTypeRegistry* keptTypes = gGizmoTypes;
    WorldInfo* keptWorld = gCurrentWorld;
    GizmoTypeRecord records[kTypes] = {};
    GizmoTypeRegistry registry{kTypes, 0, records};
    GizmoSysSlot slots[kTypes] = {};
    std::unique_ptr<GizmoManager> managers[kTypes];
    GizmoSys sys{};
    WorldInfo world;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    // All four base cells are solid at height 0, so a piece's bottom equals its level. Both pieces
    // share these arrays, and a change to one shows in each piece that still points to them.
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};
    BuilderPiece pieces[2] = {};

    void SetUp() override
    {
        gGizmoTypes = &registry;
        for (int32_t t = 0; t < kTypes; ++t) {
            managers[t] = std::make_unique<GizmoManager>();
            // The slot holds a bare pointer while the managers array owns the object, so replacing
            // a manager means setting its slot too.
            slots[t] = GizmoSysSlot{&records[t], 0, 0, nullptr, 0, managers[t].get()};
        }
        sys.slots = slots;
        world.gizmoSys = &sys;
        gCurrentWorld = &world;
        for (BuilderPiece& p : pieces) {
            p.mapSizeX = p.mapSizeZ = 2;
            p.baseMap = baseMap;
            p.heightMap = heightMap;
            p.studSnap = 1;
        }
        std::strcpy(pieces[0].name, "Jump");
        // The two kinds the queries tell apart: 2 answers as a jump block, 1 as a plain block.
        pieces[0].navMesh = 2;
        std::strcpy(pieces[1].name, "Wall");
        pieces[1].navMesh = 1;
        // Lookups by name walk this chain, so a gizmo with any other name has no piece here.
        world.builderPieces = &pieces[0];
        pieces[0].next = &pieces[1];
    }
    void TearDown() override
    {
        // The managers go while the fixture's registry and world are still the current ones; only
        // then do the globals return to their old values.
        for (auto& m : managers)
            m.reset();
        gGizmoTypes = keptTypes;
        gCurrentWorld = keptWorld;
    }
    // A placed gizmo of the piece at (x, y, z) in studs and levels.
    GizmoBase* Place(int32_t type, BuilderPiece* piece, float x, float levels, float z)
    {
        // The piece and the position must be set before the update, which derives the record from
        // them. The null world makes it use gCurrentWorld, and the manager's list is where
        // Builder_BlockAtCell finds the gizmo.
        auto* g = new GizmoBase();
        std::strcpy(g->name, piece->name);
        g->builderPiece = piece;
        const float S = Builder_StudSize(), H = Builder_PlateHeight();
        const float p[3] = {x * S, levels * H, z * S};
        std::memcpy(g->position, p, sizeof p);
        managers[type]->gizmos.Append(g);
        Builder_UpdatePlacement(builder.get(), g, nullptr);
        return g;
    }
};

TEST_F(PlacementFixture, RecordHoldsFootprintAndHeightsAndJoinsThePlacedList)
{
    // Four cells along x with an offset of 1: from stud 170 the footprint starts at 169 and ends
    // at 172. Along z it has two cells and no offset, so 170 to 171.
    pieces[1].mapSizeX = 4;
    pieces[1].mapOffsetX = 1;
    // Eight cells for the 4 x 2 footprint. The lowest filled value is 2, found both plain and as
    // 130 with the mark; the three cells of 255 are skipped.
    uint8_t base[8] = {255, 2, 130, 5, 255, 255, 7, 4};
    uint8_t height[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    pieces[1].baseMap = base;
    pieces[1].heightMap = height;
    GizmoBase* g = Place(0, &pieces[1], 10.0f, 3.0f, 10.0f);
    auto* r = static_cast<BuilderPlacement*>(g->builderRecord);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->studX, 170);
    EXPECT_EQ(r->studZ, 170);
    EXPECT_EQ(r->level, 3);
    EXPECT_EQ(r->minX, 169);
    EXPECT_EQ(r->maxX, 172);
    EXPECT_EQ(r->minZ, 170);
    EXPECT_EQ(r->maxZ, 171);
    EXPECT_EQ(r->bottom, 3 + 2); // 130 is 2 with the tile mark
    EXPECT_EQ(r->top, 3); // every height cell empty
    ASSERT_EQ(builder->pendingList.count, 1);
    EXPECT_EQ(static_cast<BuilderListNode*>(builder->pendingList.head)->item, g);

    // After a quarter turn the four cells lie along z, 167 to 170, and the two along x. The
    // pointer r stays good because an update refills the existing record and does not make a new
    // one.
    g->angleY = 16384;
    Builder_UpdatePlacement(builder.get(), g, nullptr);
    EXPECT_EQ(builder->pendingList.count, 1) << "one node per gizmo";
    EXPECT_EQ(r->minX, 170);
    EXPECT_EQ(r->maxX, 171);
    EXPECT_EQ(r->minZ, 167);
    EXPECT_EQ(r->maxZ, 170);
}

TEST_F(PlacementFixture, BlockHeightsAndTypeOrder)
{
    // At the default scale a piece 14 levels above the probe blocks, 15 does not.
    Place(0, &pieces[1], 20.0f, 14.0f, 20.0f);
    // The limit is a height of 0.45, which falls between 14 and 15 plates at this scale.
    Place(0, &pieces[1], 30.0f, 15.0f, 30.0f);
    // Lies below the probe. Only pieces too far above it are passed over, so this one still
    // blocks.
    Place(0, &pieces[1], 40.0f, -5.0f, 40.0f);
    const float S = Builder_StudSize();
    EXPECT_EQ(Builder_BlockAtCell(180, 180, 0.0f), kBuilderBlocked);
    EXPECT_EQ(Builder_BlockAtCell(190, 190, 0.0f), kBuilderNoBlock);
    EXPECT_EQ(Builder_BlockAtCell(200, 200, 0.0f), kBuilderBlocked);
    // No piece lies near this cell.
    EXPECT_EQ(Builder_BlockAtCell(100, 100, 0.0f), kBuilderNoBlock);
    EXPECT_EQ(Builder_BlockAtPoint(20.0f * S, 20.0f * S, 0.0f), kBuilderBlocked);
    // Far enough to the left to fall off the grid, which is a different answer from a free cell.
    EXPECT_EQ(Builder_BlockAtPoint(-161.5f * S, 0.0f, 0.0f), kBuilderNoCell);

    // A jump piece of type 0 and a wall of type 1 under one point answer blocked; swapped, jump.
    Place(0, &pieces[0], 50.0f, 0.0f, 50.0f);
    Place(1, &pieces[1], 50.0f, 0.0f, 50.0f);
    EXPECT_EQ(Builder_BlockAtCell(210, 210, 0.0f), kBuilderBlocked);
    // Starts both types again with empty lists. The assignment destroys the old manager, so the
    // slot has to be pointed at the new one before the next query.
    for (int32_t t = 0; t < kTypes; ++t) {
        managers[t] = std::make_unique<GizmoManager>();
        slots[t].manager = managers[t].get();
    }
    // The same two pieces with their types swapped: the wall is met first, and the jump piece of
    // the later type replaces its answer.
    Place(0, &pieces[1], 50.0f, 0.0f, 50.0f);
    Place(1, &pieces[0], 50.0f, 0.0f, 50.0f);
    EXPECT_EQ(Builder_BlockAtCell(210, 210, 0.0f), kBuilderJumpBlock);
}

TEST_F(PlacementFixture, SolidStudPiecesBlockOnlyOverTheirSolidCells)
{
    pieces[1].navMesh = 3;
    // The first cell is plain; 200 is above 127, so the other three are not solid.
    uint8_t base[4] = {0, 200, 200, 200};
    pieces[1].baseMap = base;
    Place(0, &pieces[1], 10.0f, 0.0f, 10.0f); // cells 170-171 by 170-171, solid at (170, 170)
    // The query looks at cells 169 to 170 on both axes, which takes in the solid one.
    EXPECT_EQ(Builder_BlockAtCell(170, 170, 0.0f), kBuilderBlocked);
    // Here the window is 171 to 172. It touches the rectangle, but only at (171, 171), which is
    // marked, so the cell test turns the piece down.
    EXPECT_EQ(Builder_BlockAtCell(172, 172, 0.0f), kBuilderNoBlock);
}

// The footprint must stay between the record's walls and in front of the
// terrain's front edge; every position is inside without a terrain.
TEST_F(PlacementFixture, FootprintInsideTheWallsAndTheTerrain)
{
    // Placed once only to have a gizmo with a piece. The calls below pass their own positions, and
    // the gizmo does not move.
    GizmoBase* g = Place(0, &pieces[0], 0.0f, 0.0f, 0.0f);
    const float S = Builder_StudSize();
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Builder_IsInsideTerrain(builder.get(), g, centre, 0), 1); // no terrain

    auto terrain = std::make_unique<BuilderTerrain>();
    terrain->gridSize = 10;
    terrain->cellSize = S;
    terrain->origin[2] = 0.0f; // the front edge at z = -10 studs
    BuilderLevelRecord record{};
    // Walls ten studs from the middle on three sides; the fourth side is the terrain's front edge.
    record.wallLeftX = -10.0f * S;
    record.wallRightX = 10.0f * S;
    record.wallBackZ = 10.0f * S;
    world.builderTerrain = terrain.get();
    world.builderRecord = &record;
    // Positions in studs for the 2 x 2 piece. At x = 7 its cells have their middles at 7.5 and
    // 8.5, short of the wall at 10; at x = 12 the nearer one is already at 12.5.
    struct Case {
        float x, z;
        int32_t inside;
    } cases[] = {
        {0.0f, 0.0f, 1},   {-7.0f, 0.0f, 1}, {7.0f, 0.0f, 1},  {0.0f, 7.0f, 1},   {0.0f, -7.0f, 1},
        {-12.0f, 0.0f, 0}, {12.0f, 0.0f, 0}, {0.0f, 12.0f, 0}, {0.0f, -12.0f, 0},
    };
    for (const Case& c : cases) {
        const float at[3] = {c.x * S, 0.0f, c.z * S};
        EXPECT_EQ(Builder_IsInsideTerrain(builder.get(), g, at, 0), c.inside) << c.x << ", " << c.z;
    }
    // A quarter turn swaps the footprint's sides: a 4 x 1 piece fits along x only.
    pieces[0].mapSizeX = 4;
    pieces[0].mapSizeZ = 1;
    // Unturned, the four cells from stud 8 have their middles at 8.5 to 11.5 and reach past the
    // wall at 10. Turned, they lie along z near the middle of the level, where there is room.
    const float nearSide[3] = {8.0f * S, 0.0f, 0.0f};
    const int32_t unturned = Builder_IsInsideTerrain(builder.get(), g, nearSide, 0);
    const int32_t turned = Builder_IsInsideTerrain(builder.get(), g, nearSide, 0x4000);
    EXPECT_NE(unturned, turned);
    // Is in no manager and bears a name that the chain does not hold, so no piece is found and the
    // answer is 0 even at the middle.
    GizmoBase stranger;
    std::strcpy(stranger.name, "NoSuchPiece");
    EXPECT_EQ(Builder_IsInsideTerrain(builder.get(), &stranger, centre, 0), 0); // no piece
    // Terrain and record belong to this test, so the world must drop them before they are
    // destroyed and TearDown runs.
    world.builderTerrain = nullptr;
    world.builderRecord = nullptr;
}

// Footprint markers stand on the piece's cells at its resting level: green
// where it fits (the marked cells green 4), red and blinking where it does
// not, at a forced height when one is given.
TEST_F(PlacementFixture, FootprintMarkersShowTheFitCellByCell)
{
    GizmoBase* g = Place(0, &pieces[0], 0.0f, 0.0f, 0.0f);
    const auto* record = static_cast<const BuilderPlacement*>(g->builderRecord);
    const float S = Builder_StudSize();
    BuilderFootprintMarker m[8];
    const float at[3] = {0.0f, 0.0f, 0.0f};
    // The tile mark with height 0: the cell keeps its level and changes only the kind of its
    // marker.
    baseMap[3] = 0x80;
    ASSERT_EQ(Builder_FootprintMarkers(builder.get(), g, at, 0, kBuilderRestingHeight, 0.0f, m, 8), 4);
    int32_t green4 = 0;
    for (const BuilderFootprintMarker& k : m) {
        // Only the four markers reported by the call have been written; the rest of the array must
        // not be read.
        if (&k == m + 4)
            break;
        EXPECT_TRUE(k.kind == kMarkerGreen3 || k.kind == kMarkerGreen4);
        green4 += k.kind == kMarkerGreen4;
        EXPECT_EQ(k.position[1], 0.0f);
        // Turns a marker's position back into a stud cell, undoing the half stud that puts it in
        // the middle of its cell. The result must lie within the extents of the gizmo's record,
        // with a small margin for rounding.
        const float x = k.position[0] / S + kBuilderStudOrigin - 0.5f;
        const float z = k.position[2] / S + kBuilderStudOrigin - 0.5f;
        EXPECT_GE(x, record->minX - 0.01f);
        EXPECT_LE(x, record->maxX + 0.01f);
        EXPECT_GE(z, record->minZ - 0.01f);
        EXPECT_LE(z, record->maxZ + 0.01f);
    }
    EXPECT_EQ(green4, 1);
    baseMap[3] = 0xFF; // an empty cell has no marker
    EXPECT_EQ(Builder_FootprintMarkers(builder.get(), g, at, 0, kBuilderRestingHeight, 0.0f, m, 8), 3);
    baseMap[3] = 0;
    // Four cells are filled but there is room for two, so the call stops there and returns the
    // number written.
    EXPECT_EQ(Builder_FootprintMarkers(builder.get(), g, at, 0, kBuilderRestingHeight, 0.0f, m, 2), 2) << "capacity";
    // The resting height used as the position's own height yields no markers at all.
    const float nowhere[3] = {0.0f, kBuilderRestingHeight, 0.0f};
    EXPECT_EQ(Builder_FootprintMarkers(builder.get(), g, nowhere, 0, kBuilderRestingHeight, 0.0f, m, 8), 0);

    // Outside the walls: red, shown only in the second quarter of each half second.
    auto terrain = std::make_unique<BuilderTerrain>();
    terrain->gridSize = 10;
    terrain->cellSize = S;
    BuilderLevelRecord walls{};
    // Both walls lie to the right of the piece at x = 0, so the footprint fails on the left side.
    walls.wallLeftX = 50.0f * S;
    walls.wallRightX = 60.0f * S;
    walls.wallBackZ = 10.0f * S;
    world.builderTerrain = terrain.get();
    world.builderRecord = &walls;
    // The blink repeats each half second: 1.1 is 0.1 into its period and hidden, while 1.3 is 0.3
    // into it and shown.
    EXPECT_EQ(Builder_FootprintMarkers(builder.get(), g, at, 0, kBuilderRestingHeight, 1.1f, m, 8), 0);
    ASSERT_EQ(Builder_FootprintMarkers(builder.get(), g, at, 0, kBuilderRestingHeight, 1.3f, m, 8), 4);
    EXPECT_EQ(m[0].kind, kMarkerRed3);
    // A forced height always shows green there.
    ASSERT_EQ(Builder_FootprintMarkers(builder.get(), g, at, 0, 1.5f, 1.1f, m, 8), 4);
    EXPECT_EQ(m[0].kind, kMarkerGreen3);
    EXPECT_EQ(m[0].position[1], 1.5f);
    world.builderTerrain = nullptr;
    world.builderRecord = nullptr;
}

} // namespace

namespace {

// The road tutorial's plates: each of its four cells records whether the
// right road lies there the right way; lifting the plate empties the cell.
struct RoadFixture : PlacementFixture {
    // Copies of the whole structs, taken before SetUp changes them.
    BuilderClassMasks keptMasks = gBuilderClassMasks;
    BuilderTutorialTallies keptTallies = gBuilderTutorialTallies;
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the world it builds is in place for as
        // long as the road settings are.
        PlacementFixture::SetUp();
        // The same bit that Plate gives its gizmos, which is how an update recognises them as base
        // plates.
        gBuilderClassMasks.basePlates = 0x1;
        gBuilderTutorialTallies = BuilderTutorialTallies{};
        builder->tutorialActive = 1;
        // The checks are written only while this tutorial is active.
        builder->tutorialNumber = 5;
    }
    void TearDown() override
    {
        gBuilderClassMasks = keptMasks;
        gBuilderTutorialTallies = keptTallies;
        PlacementFixture::TearDown();
    }
    // A base plate of the piece on plate cell (px, pz) at a yaw.
    GizmoBase* Plate(BuilderPiece* piece, int32_t px, int32_t pz, uint16_t yaw)
    {
        auto* g = new GizmoBase();
        std::strcpy(g->name, piece->name);
        g->builderPiece = piece;
        // Must be set before the update at the end, or the plate would not count as one and its
        // check would stay untouched.
        g->builderClass = 0x1;
        g->angleY = yaw;
        const float S = Builder_StudSize();
        // A plate is 32 studs wide, and the 16 puts the gizmo in the middle of its cell, well away
        // from the neighbouring plates.
        const float p[3] = {((px - kBuilderPlateOrigin) * 32 + 16) * S, 0.0f, ((pz - kBuilderPlateOrigin) * 32 + 16) * S};
        std::memcpy(g->position, p, sizeof p);
        managers[0]->gizmos.Append(g);
        Builder_UpdatePlacement(builder.get(), g, nullptr);
        return g;
    }
};

TEST_F(RoadFixture, RoadPlatesMarkTheirChecksByPieceAndAngle)
{
    // The checks look for RoadStraight and RoadCurve inside the name, so the prefix does no harm.
    std::strcpy(pieces[0].name, "BPGreenRoadStraight");
    std::strcpy(pieces[1].name, "BPGreenRoadCurve");
    // One plate each, with the slot it must write and the value: 1 right, 2 wrong angle, 3 wrong
    // piece. The straight road on (5, 0) fits at 16384 and 49152 but not at 0. A yaw of 1000 on
    // (3, 3) still gives 1, since the angle is brought to a quarter turn before it is compared.
    struct Case {
        int32_t piece, px, pz;
        uint16_t yaw;
        int32_t check, value;
    } cases[] = {
        {0, 5, 0, 0, 0, 2},     {0, 5, 0, 16384, 0, 1}, {0, 5, 0, 49152, 0, 1}, {1, 5, 0, 16384, 0, 3},
        {1, 6, 2, 49152, 1, 1}, {1, 6, 2, 0, 1, 2},     {0, 3, 3, 32768, 2, 1}, {0, 3, 3, 1000, 2, 1},
        {1, 5, 4, 49152, 3, 1}, {0, 5, 4, 49152, 3, 3},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the loop below can demand that the other three slots are still
        // 0.
        gBuilderTutorialTallies = BuilderTutorialTallies{};
        Plate(&pieces[c.piece], c.px, c.pz, c.yaw);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(gBuilderTutorialTallies.roadSlots[k], k == c.check ? c.value : 0)
                << pieces[c.piece].name << " at " << c.px << "," << c.pz << " yaw " << c.yaw;
    }
    // Other cells, pieces that are no base plate and other tutorials leave the checks alone.
    gBuilderTutorialTallies = BuilderTutorialTallies{};
    Plate(&pieces[0], 7, 7, 16384);
    GizmoBase* loose = Plate(&pieces[0], 5, 0, 16384);
    // Laid as a base plate first and then given another class. With the tallies emptied, the
    // second update must not write its check again, although the cell and the angle are right.
    loose->builderClass = 0x1000;
    gBuilderTutorialTallies = BuilderTutorialTallies{};
    Builder_UpdatePlacement(builder.get(), loose, nullptr);
    // Cell (6, 2) is one of the four, so only the tutorial's number keeps its slot at 0.
    builder->tutorialNumber = 7;
    Plate(&pieces[0], 6, 2, 16384);
    for (int32_t slot : gBuilderTutorialTallies.roadSlots)
        EXPECT_EQ(slot, 0);
}

TEST_F(RoadFixture, LiftingAPlateEmptiesItsCheckAndItsExtents)
{
    std::strcpy(pieces[0].name, "BPGreenRoadStraight");
    // A straight road lying correctly on each of two cells, so slots 0 and 2 both start at 1 and
    // the test can tell clearing one from clearing all.
    GizmoBase* g = Plate(&pieces[0], 5, 0, 16384);
    GizmoBase* other = Plate(&pieces[0], 3, 3, 0);
    ASSERT_EQ(gBuilderTutorialTallies.roadSlots[0], 1);
    auto* r = static_cast<BuilderPlacement*>(g->builderRecord);
    // A copy and not a pointer, because clearing changes the record in place and the old extents
    // are needed further down.
    const BuilderPlacement before = *r;
    Builder_ClearPlacement(builder.get(), g, nullptr, 0);
    EXPECT_EQ(gBuilderTutorialTallies.roadSlots[0], 0);
    EXPECT_EQ(gBuilderTutorialTallies.roadSlots[2], 1) << "the other plate's check stays";
    EXPECT_EQ(r->minX | r->maxX | r->minZ | r->maxZ | r->bottom | r->top, 0);
    EXPECT_EQ(r->studX, before.studX) << "the stud cell, level and plate cell stay";
    EXPECT_EQ(r->studZ, before.studZ);
    EXPECT_EQ(r->plateX, before.plateX);
    EXPECT_EQ(r->plateZ, before.plateZ);
    // A cleared piece no longer blocks its cells.
    EXPECT_EQ(Builder_BlockAtCell(before.minX + 1, before.minZ + 1, 0.0f), kBuilderNoBlock);
    // Without a gizmo there is no record either, so the call returns at once, even when asked to
    // restore the terrain.
    Builder_ClearPlacement(builder.get(), nullptr, nullptr, 1);
    GizmoBase loose;
    Builder_ClearPlacement(builder.get(), &loose, nullptr, 1); // no record: nothing
    EXPECT_EQ(loose.builderRecord, nullptr);
    (void)other;
}

} // namespace
