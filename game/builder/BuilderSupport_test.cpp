// Support links, stack moves, the vertical fit and the support pass, on the
// builder fixture level: 2 x 2 pieces with base 0 and top 3 plates.

#include "game/builder/BuilderSupport.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/terrain/BuilderTerrain.h"

namespace {

// Tests speak in studs from the origin and whole levels; the helpers turn these into world units.
// Placing a piece makes no links, so a test that needs them calls Builder_LinkSupports or
// Builder_RefreshPiece itself.
struct SupportFixture : BuilderLevelFixture {
    float S() const { return Builder_StudSize(); }
    float H() const { return Builder_PlateHeight(); }
    // Piece i placed with its pivot on stud (x, z) from the origin and at a level.
    GizmoBase* At(int32_t i, int32_t x, int32_t level, int32_t z, uint32_t cls = 0x1200)
    {
        GizmoBase* g = Place(i, x * S(), level * H(), z * S(), cls);
        // Writes the record at once, so the level and stud box are there for linking and fitting.
        Builder_UpdatePlacement(builder.get(), g, &world);
        return g;
    }
    int32_t Level(GizmoBase* g) const { return static_cast<BuilderPlacement*>(g->builderRecord)->level; }
    int32_t Carried(GizmoBase* a, GizmoBase* b) { return Builder_CountLinks(builder.get(), a, true, b); }
    int32_t Supports(GizmoBase* a, GizmoBase* b) { return Builder_CountLinks(builder.get(), a, false, b); }
    bool Listed(GizmoBase* g)
    {
        for (int32_t t = 0; t < kTypes; ++t)
            for (GizmoBase* q = managers[t]->gizmos.First(); q; q = CSListHeader<GizmoBase>::Next(q))
                if (q == g)
                    return true;
        return false;
    }
    int32_t Rest(GizmoBase* g, int32_t x, int32_t level, int32_t z, int32_t flags = 0)
    {
        // Always yaw 0, so a cached answer can differ only by gizmo, position and flags.
        const float p[3] = {x * S(), level * H(), z * S()};
        return Builder_FindRestHeight(builder.get(), g, p, 0, flags);
    }
    void TearDown() override
    {
        if (terrain) {
            // The world lets go of the terrain before it is released, so the base teardown cannot
            // reach it.
            world.builderTerrain = nullptr;
            BuilderTerrain_Release(terrain.get());
        }
        BuilderLevelFixture::TearDown();
    }
    void FlatTerrain()
    {
        terrain = std::make_unique<BuilderTerrain>();
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(terrain.get(), nullptr, kTerrainDefaultGrid, 4, origin);
        world.builderTerrain = terrain.get();
    }
    std::unique_ptr<BuilderTerrain> terrain;
};

TEST_F(SupportFixture, ExactlyStackedPiecesLinkAndMoveTogether)
{
    GizmoBase* lower = At(0, 0, 0, 0);
    GizmoBase* upper = At(1, 0, 3, 0);
    // Called for the lower piece, so the contact is found through its top, 0 + 3, meeting the
    // upper one's bottom at 3.
    Builder_LinkSupports(builder.get(), lower);
    EXPECT_EQ(Carried(lower, upper), 1);
    EXPECT_EQ(Supports(upper, lower), 1);
    EXPECT_EQ(Carried(upper, lower), 0);
    // Linked again from the upper piece's turn: recorded twice.
    Builder_LinkSupports(builder.get(), upper);
    EXPECT_EQ(Carried(lower, upper), 2);
    // Two links of two nodes each.
    EXPECT_EQ(builder->linkCount, 4);
    // When the upper piece moves it drops both of its links to the lower one, so the loop finds
    // the carried list empty and does not move it again.
    Builder_MoveStack(builder.get(), lower, 3 * H());
    EXPECT_EQ(Level(lower), 3);
    EXPECT_EQ(Level(upper), 6) << "moved once, not twice";
    EXPECT_EQ(Carried(lower, upper), 1) << "relinked at the new height";
    EXPECT_EQ(builder->layoutDirty, 1);
}

TEST_F(SupportFixture, CornerTouchesAndGapsDoNotLink)
{
    // The lower piece covers studs 160..161 and levels 0 to 3. The first two cases share no stud;
    // the third has its bottom at 4, not 3; the fourth has its bottom at 2, inside the lower
    // piece.
    struct Case {
        int32_t x, level, z;
        const char* what;
    } cases[] = {{2, 3, 2, "corner"}, {2, 3, 0, "side by side"}, {0, 4, 0, "one plate gap"}, {1, 2, 1, "overlapping"}};
    for (const Case& c : cases) {
        GizmoBase* lower = At(0, 0, 0, 0);
        GizmoBase* upper = At(1, c.x, c.level, c.z);
        Builder_LinkSupports(builder.get(), lower);
        Builder_LinkSupports(builder.get(), upper);
        EXPECT_EQ(builder->linkCount, 0) << c.what;
        // Both go before the next case, so that each starts from an empty level.
        Builder_RemoveGizmo(builder.get(), &world, upper);
        Builder_RemoveGizmo(builder.get(), &world, lower);
    }
    // A half overlap still shares a cell.
    GizmoBase* lower = At(0, 0, 0, 0);
    // Shifted by one stud each way, the pieces share stud (161, 161) alone, and one cell is
    // enough.
    GizmoBase* upper = At(1, 1, 3, 1);
    Builder_LinkSupports(builder.get(), upper);
    EXPECT_EQ(Carried(lower, upper), 1);
}

TEST_F(SupportFixture, MovingAPieceTakesItsStackButNotWhatItStandsOn)
{
    GizmoBase* a = At(0, 0, 0, 0);
    GizmoBase* b = At(1, 0, 3, 0);
    GizmoBase* c = At(2, 0, 6, 0);
    // Each refresh unlinks before it links, so every contact ends up with one link even though
    // both of its pieces are refreshed. The null world falls back to gCurrentWorld.
    for (GizmoBase* g : {a, b, c})
        Builder_RefreshPiece(builder.get(), g, nullptr, 0, 0);
    // c goes first, from 6 to 9, then b from 3 to 6. The top of a stays at 3, so b finds nothing
    // to link to below.
    Builder_MoveStack(builder.get(), b, 3 * H());
    EXPECT_EQ(Level(a), 0);
    EXPECT_EQ(Level(b), 6);
    EXPECT_EQ(Level(c), 9);
    EXPECT_EQ(Carried(a, b), 0);
    EXPECT_EQ(Carried(b, c), 1);
    // Lowering takes what the piece stands on.
    GizmoBase* d = At(3, 4, 0, 4);
    GizmoBase* e = At(4, 4, 3, 4);
    Builder_LinkSupports(builder.get(), e);
    // Downward the support list is followed: d goes to -1 before e goes to 2, and their faces meet
    // again.
    Builder_MoveStack(builder.get(), e, -1 * H());
    EXPECT_EQ(Level(e), 2);
    EXPECT_EQ(Level(d), -1);
}

TEST_F(SupportFixture, APiecePushedOutOfTheColumnIsRemovedAndForgotten)
{
    // One plate up, the upper piece would have its top at 118 + 3 = 121 and is removed, while the
    // lower one ends at 115 + 3 = 118 and stays.
    GizmoBase* lower = At(0, 0, 114, 0);
    GizmoBase* upper = At(1, 0, 117, 0);
    Builder_LinkSupports(builder.get(), lower);
    // References from the editor and from a race gate, to show that the removal clears them.
    builder->targetGizmo[0] = upper;
    builder->hoverGizmo[1] = upper;
    builder->obstacleGroups[0].gates[0] = upper;
    Builder_MoveStack(builder.get(), lower, H());
    EXPECT_FALSE(Listed(upper)) << "top 121 plates";
    EXPECT_TRUE(Listed(lower));
    EXPECT_EQ(Level(lower), 115);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
    EXPECT_EQ(builder->hoverGizmo[1], nullptr);
    EXPECT_EQ(builder->obstacleGroups[0].gates[0], nullptr);
    EXPECT_EQ(builder->linkCount, 0);
    for (auto* n = static_cast<BuilderListNode*>(builder->pendingList.head); n; n = n->next)
        EXPECT_NE(n->item, upper);
}

TEST_F(SupportFixture, NoLinksPastThePoolLimitOrOutsideBuildMode)
{
    GizmoBase* lower = At(0, 0, 0, 0);
    GizmoBase* upper = At(1, 0, 3, 0);
    // The count is set by hand. 4999 is over the limit and refuses the link; 4998 still lets one
    // pair through.
    builder->linkCount = 4999;
    Builder_LinkSupports(builder.get(), lower);
    EXPECT_EQ(Carried(lower, upper), 0);
    builder->linkCount = 4998;
    Builder_LinkSupports(builder.get(), lower);
    EXPECT_EQ(Carried(lower, upper), 1) << "the last pair that fits";
    builder->linkCount = 0;
    Builder_ResetLinkPool(builder.get());
    // Resetting the pool does not touch the records, so their heads are emptied by hand; otherwise
    // they would name nodes that are free again.
    static_cast<BuilderPlacement*>(lower->builderRecord)->carriedHead = 0;
    static_cast<BuilderPlacement*>(upper->builderRecord)->supportHead = 0;

    // No links are made in these modes, so the lower piece has no carried list to follow. It is
    // moved back down for the next round.
    for (int32_t mode : {2, 3}) {
        gBuilderMode = mode;
        Builder_LinkSupports(builder.get(), lower);
        EXPECT_EQ(builder->linkCount, 0);
        Builder_MoveStack(builder.get(), lower, 3 * H());
        EXPECT_EQ(Level(upper), 3) << "a moved piece moves alone";
        Builder_MoveStack(builder.get(), lower, -3 * H());
    }
}

TEST_F(SupportFixture, RestingLevelOverTerrainAndWithoutOne)
{
    GizmoBase* g = At(0, 0, 0, 0);
    // Level 0 is the only landing. From 7 the search comes down to it; from -5 it finds nothing
    // below and goes up.
    EXPECT_EQ(Rest(g, 0, 7, 0), 0) << "no terrain: level 0";
    EXPECT_EQ(Rest(g, 3, -5, 2), 0);
    FlatTerrain();
    // The cache holds only the last question, so this different position is evaluated against the
    // new terrain.
    EXPECT_EQ(Rest(g, 0, 7, 1), 0);
    // The shift raises the rest over flat ground from 0 to 3 and turns every level above into a
    // landing as well.
    pieces[0].yShift = 3;
    int32_t landing[kBuilderColumn], clearance[kBuilderColumn];
    const float p[3] = {0.0f, 9 * H(), 0.0f};
    Builder_FitColumn(builder.get(), g, p, 0, landing, clearance, 0);
    for (int32_t level = kBuilderColumnLow; level <= kBuilderColumnHigh; ++level)
        EXPECT_EQ(landing[level + 40], level >= 3 ? kLandTerrain : kLandNone) << level;
    // Levels below 3 are closed, so the request at 0 goes up, while the one at 9 is already on a
    // landing.
    EXPECT_EQ(Rest(g, 0, 0, 0), 3);
    EXPECT_EQ(Rest(g, 0, 9, 0), 9) << "such pieces float";
}

TEST_F(SupportFixture, ARequestInsideAPieceGoesUpToTheFirstFreeRest)
{
    At(0, 0, 0, 0);
    // No placement is needed for the piece being asked about, since the fit leaves it out of the
    // neighbours.
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Rest(g, 0, 1, 0), 3) << "on top of the piece";
    pieces[1].flatten = 1; // rests only on terrain or base plates
    // The piece's settings are not part of the cache key, so the old answer has to be cleared by
    // hand.
    builder->restGizmo = nullptr;
    // Level 3 is free, but its landing is a piece, so the answer is 3 + 10000.
    EXPECT_EQ(Rest(g, 0, 1, 0), 3 + kRestUnsupported);
    const float p[3] = {0.0f, 1 * H(), 0.0f};
    // Level 1 lies within the blocked levels -2 to 2.
    EXPECT_EQ(Builder_CheckFit(builder.get(), g, p, 0, 0), 0) << "inside";
    const float q[3] = {0.0f, 3 * H(), 0.0f};
    EXPECT_EQ(Builder_CheckFit(builder.get(), g, q, 0, 0), 1) << "free, but not on terrain";
}

TEST_F(SupportFixture, TheRestingHeightIsCachedByItsArguments)
{
    GizmoBase* base = At(0, 0, 0, 0);
    GizmoBase* g = Place(1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Rest(g, 0, 1, 0), 3);
    // The level changes, but the same question is not asked again.
    Builder_RemoveGizmo(builder.get(), &world, base);
    EXPECT_EQ(Rest(g, 0, 1, 0), 3);
    EXPECT_EQ(Rest(g, 0, 1, 0, kFitIgnorePieces), 0) << "other flags evaluate";
    // Without this mark the pass would return before it empties the cache.
    builder->changed = 1;
    Builder_SupportPass(builder.get(), &world, -1, nullptr);
    EXPECT_EQ(builder->restGizmo, nullptr) << "the pass empties the cache";
}

TEST_F(SupportFixture, RemovingTheBaseDropsTheStackUntilAPassMovesNothing)
{
    GizmoBase* a = At(0, 0, 0, 0);
    GizmoBase* b = At(1, 0, 3, 0);
    GizmoBase* c = At(2, 0, 6, 0);
    GizmoBase* aside = At(3, 6, 0, 6);
    for (GizmoBase* g : {a, b, c, aside})
        Builder_LinkSupports(builder.get(), g);
    builder->changed = 1;
    Builder_SupportPass(builder.get(), &world, -1, nullptr);
    EXPECT_EQ(builder->layoutDirty, 0) << "a settled level is not touched";
    EXPECT_EQ(builder->changed, 0);
    // Bounds are min x, max x, min z, max z. The stack starts at stud 160, and the piece at z 6
    // covers 166..167.
    EXPECT_EQ(builder->levelBounds[0], 160);
    EXPECT_EQ(builder->levelBounds[3], 167);

    Builder_RemoveGizmo(builder.get(), &world, a);
    builder->changed = 1;
    // A budget of 2 lets the pass look at no more than two list nodes.
    Builder_SupportPass(builder.get(), &world, 2, nullptr);
    EXPECT_EQ(Level(b), 0) << "one step checks one piece";
    EXPECT_EQ(Level(c), 3) << "and the stack on it went along";
    Builder_SupportPass(builder.get(), &world, -1, nullptr);
    EXPECT_EQ(Level(b), 0);
    EXPECT_EQ(Level(c), 3);
    EXPECT_EQ(Level(aside), 0);
    EXPECT_EQ(builder->changed, 0);
    EXPECT_EQ(builder->layoutDirty, 1);
}

TEST_F(SupportFixture, TestPlayFallsOweNoSnapshot)
{
    // Pieces still fall in mode 2, here from level 5 to 0, but the layout is not marked dirty.
    gBuilderMode = 2;
    At(0, 0, 0, 0);
    GizmoBase* hanging = At(1, 3, 5, 3);
    builder->changed = 1;
    Builder_SupportPass(builder.get(), &world, -1, nullptr);
    EXPECT_EQ(Level(hanging), 0);
    EXPECT_EQ(builder->layoutDirty, 0);
}

TEST_F(SupportFixture, WallLinesAndBasePlateCellsClearWhatTheyMeet)
{
    float lo[3], hi[3];
    EXPECT_EQ(Builder_GetPiecesBounds(builder.get(), lo, hi), 0) << "no pieces";
    GizmoBase* a = At(0, 0, 0, 0);   // studs 160..161
    GizmoBase* b = At(1, 3, 0, 0);   // 163..164
    ASSERT_EQ(Builder_GetPiecesBounds(builder.get(), lo, hi), 1);
    EXPECT_FLOAT_EQ(lo[0], 0.0f);
    // The last stud is 164, so the far edge is 164 - 160 + 1 = 5 studs out; along z it is 161 -
    // 160 + 1 = 2.
    EXPECT_FLOAT_EQ(hi[0], 5 * S());
    EXPECT_FLOAT_EQ(hi[2], 2 * S());
    Builder_ClearWallLine(builder.get(), &world, 0, 162);
    EXPECT_TRUE(Listed(a));
    EXPECT_TRUE(Listed(b)) << "a line one stud outside leaves them";
    Builder_ClearWallLine(builder.get(), &world, 0, 164);
    EXPECT_FALSE(Listed(b));
    EXPECT_EQ(builder->layoutDirty, 1);
    // Axis 1 compares the z range, 160..161 for this piece.
    Builder_ClearWallLine(builder.get(), &world, 1, 161);
    EXPECT_FALSE(Listed(a)) << "through the middle along z";

    // A race with one checkpoint on the cleared cell goes whole.
    pieces[4].flags = kPieceRaceCheckpoint;
    pieces[5].flags = kPieceRaceFinish;
    GizmoBase* inside = At(4, 2, 0, 2);   // plate cell (5, 5): studs 160..191
    GizmoBase* outside = At(5, 40, 0, 2); // cell (6, 5)
    GizmoBase* other = At(6, 8, 0, 8);
    // One gate lies on cell (5, 5) and one beyond it. Removing the first marks the group, and
    // deleting the group then removes the second.
    BuilderObstacleGroup& race = builder->obstacleGroups[1];
    race.gates[0] = inside;
    race.gates[1] = outside;
    race.gateCount = 2;
    Builder_ClearBasePlateCell(builder.get(), &world, 5, 5);
    EXPECT_FALSE(Listed(inside));
    EXPECT_FALSE(Listed(outside)) << "outside the cell, but in the race";
    EXPECT_FALSE(Listed(other)) << "on the cell, not in a race";
    EXPECT_EQ(race.gateCount, 0);
}

} // namespace
