/*
 * Checks the builder's grid arithmetic, piece look-up, pivots and footprints against hand-worked
 * cells. The fixture puts one named piece in a world's chain, makes that world current and offers
 * a free gizmo of the same name, so the snap tests resolve a piece without binding anything.
 * Positions in the cell and snap tests are written as multiples of the stud, plate and base-plate
 * sizes, so the expected cells do not depend on the stud scale. The footprint tests need no world
 * and use plain integers.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// One piece in a world's chain and a free gizmo of its name.
struct GridFixture : ::testing::Test {
    WorldInfo world;
    BuilderPiece piece{};
    GizmoBase gizmo;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    float S = Builder_StudSize();
    float H = Builder_PlateHeight();

    void SetUp() override
    {
        std::strcpy(piece.name, "Brick2x4");
        piece.studSnap = 1;
        // The chain points straight at the fixture's own piece, so a test changes the snap rule by
        // editing that member.
        world.builderPieces = &piece;
        std::strcpy(gizmo.name, "Brick2x4");
        // The snap and pivot functions pass no world, so their look-up falls back to this global.
        gCurrentWorld = &world;
    }
    void TearDown() override { gCurrentWorld = savedWorld; }
    // Initialised while the fixture is constructed, before SetUp replaces the global, so it holds
    // the world that TearDown must put back.
    WorldInfo* savedWorld = gCurrentWorld;
};

// With 160 as stud 0, 2.995 plus the 0.01 tolerance floors to 3 and gives 163. At the negative
// end, -1.02 becomes -1.01, floors to -2 and gives 158.
TEST_F(GridFixture, StudCellsFloorDownwardsAndKeepLinesAFloatErrorBelow)
{
    struct Case {
        float studs;
        int32_t cell;
    } cases[] = {
        {-0.5f, 159}, {0.0f, 160}, {3.0f, 163}, {2.995f, 163}, {2.98f, 162}, {-1.0f, 159}, {-1.02f, 158},
    };
    for (const Case& c : cases) {
        const float p[3] = {c.studs * S, 0.0f, c.studs * S};
        int32_t x = 0, z = 0;
        Builder_StudCellAt(p, &x, &z);
        EXPECT_EQ(x, c.cell) << c.studs;
        EXPECT_EQ(z, c.cell) << c.studs;
    }
    EXPECT_FLOAT_EQ(Builder_FloorTo(-0.5f, 1.0f), -1.0f);
    EXPECT_FLOAT_EQ(Builder_FloorTo(2.5f, 1.0f), 2.0f);
}

TEST_F(GridFixture, SnapUsesThePieceSnapAndMapOffset)
{
    piece.studSnap = 2;
    piece.mapOffsetX = 1;
    // In x, 3.2 studs plus offset 1 is 4.2, which lies in the third pair of studs (index 2): 160 -
    // 1 + 2 * 2 = 163, at position 4 - 1 = 3.
    const float in[3] = {3.2f * S, 2.5f * H, -0.5f * S};
    float out[3];
    BuilderSnap snap{};
    // The plate bit starts set so that the last check shows the snap clears it for an ordinary
    // piece.
    snap.flags = 1;
    Builder_SnapToGrid(builder.get(), nullptr, &gizmo, in, out, &snap);
    EXPECT_EQ(snap.studX, 163);
    EXPECT_NEAR(out[0], 3.0f * S, 1e-5f);
    EXPECT_EQ(snap.level, 2);
    EXPECT_NEAR(out[1], 2.0f * H, 1e-5f);
    EXPECT_EQ(snap.studZ, 158); // snap 2, no z offset: the pair of cells 158-159
    EXPECT_NEAR(out[2], -2.0f * S, 1e-5f);
    EXPECT_EQ(snap.plateX, 5);
    // Half a stud below zero is about -0.016 of a plate, more than the 0.01 tolerance, so it falls
    // in plate -1 and gives 5 - 1 = 4.
    EXPECT_EQ(snap.plateZ, 4);
    EXPECT_EQ(snap.flags & 1, 0);

    // Without a piece: snap 1 and no offsets.
    Builder_SnapToGrid(builder.get(), nullptr, nullptr, in, out, &snap);
    EXPECT_EQ(snap.studX, 163);
    EXPECT_NEAR(out[0], 3.0f * S, 1e-5f);
    // This is the value that tells the two snaps apart: -0.5 floors to stud -1 with snap 1, but to
    // -2 with snap 2.
    EXPECT_EQ(snap.studZ, 159);
}

// A base plate carried by a character lands centred on the plate cell under
// the carrier, at the plate level under its feet, wherever the ghost point
// was; set down (no carrier) it keeps the stud rule but is marked a plate.
TEST_F(GridFixture, ACarriedBasePlateSnapsToThePlateCellUnderItsCarrier)
{
    const float B = Builder_BasePlateSize();
    // The class masks are global, so they are saved here and restored on the last line for the
    // tests that follow.
    const BuilderClassMasks saved = gBuilderClassMasks;
    gBuilderClassMasks = BuilderClassMasks{0x1, 0x2, 0x10, 0x400, 0x20, 0x1200}; // as the builder's start-up sets them
    gizmo.builderClass = gBuilderClassMasks.basePlates;
    CharacterInstance carrier;
    // Expected results: x 1.3 plates is in cell 1, centre 1.5; height 2.6 floors to level 2; z
    // -0.2 is in cell -1, centre -0.5.
    carrier.position[0] = 1.3f * B;
    carrier.position[1] = 2.6f * H;
    carrier.position[2] = -0.2f * B;
    const float ghost[3] = {5.0f * B, 0.0f, 5.0f * B};
    float out[3];
    BuilderSnap snap{};
    Builder_SnapToGrid(builder.get(), &carrier, &gizmo, ghost, out, &snap);
    EXPECT_NEAR(out[0], 1.5f * B, 1e-4f);
    EXPECT_NEAR(out[1], 2.0f * H, 1e-5f);
    EXPECT_NEAR(out[2], -0.5f * B, 1e-4f);
    EXPECT_EQ(snap.flags & 1, 1);
    EXPECT_EQ(snap.plateX, 6);
    EXPECT_EQ(snap.plateZ, 4);
    EXPECT_EQ(snap.studX, 0);
    EXPECT_EQ(snap.studZ, 0);

    // Not carried: the stud rule at the point, still marked a plate.
    snap = BuilderSnap{};
    Builder_SnapToGrid(builder.get(), nullptr, &gizmo, ghost, out, &snap);
    EXPECT_EQ(snap.flags & 1, 1);
    // The ghost point already lies on a stud line, so it stays at 5 plates; the carried rule would
    // have centred the plate on a half.
    EXPECT_NEAR(out[0], 5.0f * B, 1e-3f);
    // Any other piece carried keeps the stud rule.
    gizmo.builderClass = gBuilderClassMasks.propsAndMechanical;
    snap = BuilderSnap{};
    Builder_SnapToGrid(builder.get(), &carrier, &gizmo, ghost, out, &snap);
    EXPECT_EQ(snap.flags & 1, 0);
    EXPECT_NEAR(out[0], 5.0f * B, 1e-3f);
    gBuilderClassMasks = saved;
}

TEST_F(GridFixture, LookUpWalksTheChainByRootTemplateOrName)
{
    BuilderPiece second{};
    std::strcpy(second.name, "Other");
    piece.next = &second;
    GizmoBase root;
    // The root shares no name with a piece, so a hit on the instance can come only from the
    // template pointer.
    std::strcpy(root.name, "unrelated");
    second.templateGizmo = &root;
    GizmoBase instance;
    instance.templateGizmo = &root;

    EXPECT_EQ(Builder_FindPiece(builder.get(), &instance, &world), &second);
    // The second piece in the chain has index 1.
    EXPECT_EQ(builder->piecePosition, 1);
    EXPECT_EQ(instance.builderPiece, nullptr); // the look-up never caches
    std::strcpy(gizmo.name, "BRICK2X4");
    EXPECT_EQ(Builder_FindPiece(builder.get(), &gizmo, &world), &piece);
    std::strcpy(gizmo.name, "none");
    EXPECT_EQ(Builder_FindPiece(builder.get(), &gizmo, &world), nullptr);
    // The name still matches nothing and the world is null, so the cached pointer alone must give
    // the answer.
    gizmo.builderPiece = &second;
    EXPECT_EQ(Builder_FindPiece(builder.get(), &gizmo, nullptr), &second);
}

TEST_F(GridFixture, PivotRoundTripLeavesTheGizmoInPlace)
{
    // The first offset mixes in a negative zero, which must still count as no offset.
    const float offsets[][3] = {{0.0f, 0.0f, -0.0f}, {0.1f, 0.02f, -0.3f}};
    for (const auto& offset : offsets) {
        std::memcpy(piece.global, offset, sizeof piece.global);
        // Not a quarter turn, so the offset's x and z both mix into the turned result.
        gizmo.angleY = 12000;
        const float start[3] = {1.25f, 0.5f, -2.0f};
        std::memcpy(gizmo.position, start, sizeof start);
        float pivot[3];
        Builder_GetPivot(builder.get(), &gizmo, pivot);
        // A zero offset must leave the position identical bit for bit; a real one must move the
        // pivot sideways, or the round trip would prove nothing.
        if (offset[0] == 0.0f)
            EXPECT_EQ(std::memcmp(pivot, start, sizeof pivot), 0);
        else
            EXPECT_GT(std::fabs(pivot[0] - start[0]) + std::fabs(pivot[2] - start[2]), 0.1f);
        Builder_SetPivot(builder.get(), &gizmo, pivot);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(gizmo.position[i], start[i], 1e-6f);
    }
}

TEST(BuilderFootprint, ExtentsFollowTheQuarterTurn)
{
    int32_t minX, maxX, minZ, maxZ;
    Builder_FootprintExtents(4, 2, 1, 0, 170, 170, 0, &minX, &maxX, &minZ, &maxZ);
    EXPECT_EQ(minX, 169);
    EXPECT_EQ(maxX, 172);
    EXPECT_EQ(minZ, 170);
    EXPECT_EQ(maxZ, 171);
    // A quarter turn swaps the sides: the 4 by 2 footprint becomes 2 wide and 4 deep. Cell (0, 0)
    // lands on (170, 170) and cell (3, 1) on (171, 167).
    Builder_FootprintExtents(4, 2, 1, 0, 170, 170, 16384, &minX, &maxX, &minZ, &maxZ);
    EXPECT_EQ(minX, 170);
    EXPECT_EQ(maxX, 171);
    EXPECT_EQ(minZ, 167);
    EXPECT_EQ(maxZ, 170);
}

TEST(BuilderFootprint, RotationRules)
{
    // The cases sit on both sides of the rounding limits. Yaw 60000 under rule 0 rounds up to
    // 65536 and must wrap to 0; rule 3 has no case of its own and gives 0.
    struct Case {
        uint8_t rule;
        uint16_t yaw, angle;
    } cases[] = {
        {2, 20000, 32768}, {2, 10000, 0},     {3, 40000, 0},     {0, 8191, 0},     {0, 8192, 16384},
        {0, 60000, 0},     {1, 1000, 16384}, {1, 40000, 49152}, {0, 49000, 49152},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Builder_FootprintAngle(c.rule, c.yaw), c.angle) << int(c.rule) << " " << c.yaw;
    int32_t s, c;
    Builder_QuarterTurn(49152, &s, &c);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(c, 0);
    // Between quarter turns the sine is about 0.82 and the cosine about 0.57, and both truncate to
    // 0.
    Builder_QuarterTurn(10000, &s, &c);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(c, 0);
}

} // namespace
