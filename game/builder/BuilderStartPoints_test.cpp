// Start points, the pull onto them and the race gates, on the builder fixture level.

#include "game/builder/BuilderStartPoints.h"
#include "game/builder/BuilderSteps.h"

#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderLevelStart.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/levels/LevelTable.h"
#include "game/gizmos/BeamQuadsTestSupport_test.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoObstacle.h"
#include "ry2api/ry3d/rymaterial.h"
#include "game/basics/GameMaths.h"

namespace {

// Builder fixture with both characters in the player slots, a fixed frame time and helpers for
// named starts and race gates.
struct StartPointFixture : BuilderLevelFixture {
    static inline CharacterInstance* gPlayers[2] = {};
    // Read when the fixture is constructed, before SetUp changes the global, so TearDown can put
    // the old value back.
    float keptFrameTime = Game_FrameTime;
    // Owns the gates, while a group holds plain pointers to them. Each gate is allocated
    // separately, so growth of the vector does not move it.
    std::vector<std::unique_ptr<GizmoObstacle>> gates;

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        gPlayers[0] = Player(0);
        gPlayers[1] = Player(1);
        PlayerSlots[0] = gPlayers[0];
        PlayerSlots[1] = gPlayers[1];
        // A fixed step makes the pull's blend factor 8/30 on whatever machine runs the tests.
        Game_FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        Game_FrameTime = keptFrameTime;
        BuilderLevelFixture::TearDown();
    }
    // Places a piece at ground level and overwrites its name, since the choice of start points
    // reads the name for both "Start" and the player. The name has to fit the gizmo's buffer.
    GizmoBase* Named(int32_t piece, const char* name, float x, float z, uint16_t yaw = 0)
    {
        GizmoBase* g = Place(piece, x, 0.0f, z);
        std::strcpy(g->name, name);
        g->angleY = yaw;
        return g;
    }
    void ExpectAt(int32_t p, const float* at)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(gBuilderStartPoints.position[p][i], at[i], 1e-4f) << "player " << p << " axis " << i;
    }
    // A gate at x on the z = 0 line, facing along z.
    GizmoObstacle* Gate(BuilderObstacleGroup& group, float x, float allowance)
    {
        // Yaw is left alone, so the posts stand at x - 0.4 and x + 0.4. The order of calls is the
        // order of the race, because each gate is appended to the group.
        gates.push_back(std::make_unique<GizmoObstacle>());
        GizmoObstacle* g = gates.back().get();
        g->position[0] = x;
        g->raceAllowance = allowance;
        group.gates[group.gateCount++] = g;
        return g;
    }
    // Player 1 walks through the line z = 0.05 at x, at height y, this frame.
    void Walk(float x, float y = 0.4f)
    {
        CharacterInstance* c = Player(0);
        const float from[3] = {x, y, -0.5f}, to[3] = {x, y, 0.5f};
        std::memcpy(c->previousPosition, from, sizeof from);
        std::memcpy(c->position, to, sizeof to);
    }
    // With equal positions the movement is zero, and the gate test drops the player as if moving
    // parallel to the gate.
    void Stand()
    {
        CharacterInstance* c = Player(0);
        std::memcpy(c->previousPosition, c->position, sizeof c->position);
    }
};

// Player 2 has no start here and falls back on player 1's list. That list has a single entry, so
// the random draw cannot alter the result.
TEST_F(StartPointFixture, OnePlayerOneStartServesBothPlayers)
{
    EXPECT_EQ(Builder_ChooseStartPoints(builder.get(), &world), 0) << "no start piece";
    // The tree is placed first to show that a piece without "Start" in its name is not a
    // candidate.
    Named(0, "Tree_Ob", 0.0f, 0.0f);
    GizmoBase* start = Named(1, "StartP1_Ob", 1.0f, 2.0f, 0x2000);
    ASSERT_EQ(Builder_ChooseStartPoints(builder.get(), &world), 1);
    const float at[3] = {1.0f, 2.0f * Builder_PlateHeight(), 2.0f};
    ExpectAt(0, at);
    ExpectAt(1, at);
    EXPECT_EQ(gBuilderStartPoints.yaw[0], start->angleY);
    EXPECT_EQ(gBuilderStartPoints.yaw[1], start->angleY);
}

// The name holds neither P1 nor P2, which leads to the shared start. The offset of -3 studs in x,
// turned a quarter, becomes +3 studs in z for player 1 and -3 for player 2.
TEST_F(StartPointFixture, AStartWithoutAPlayerPutsThemThreeStudsEitherSide)
{
    Named(0, "Start_Ob", 1.0f, 2.0f, 0x4000); // a quarter turn: x goes to -z
    ASSERT_EQ(Builder_ChooseStartPoints(builder.get(), &world), 1);
    const float s = 3.0f * Builder_StudSize(), y = 2.0f * Builder_PlateHeight();
    const float left[3] = {1.0f, y, 2.0f + s}, right[3] = {1.0f, y, 2.0f - s};
    ExpectAt(0, left);
    ExpectAt(1, right);
    EXPECT_EQ(gBuilderStartPoints.yaw[0], 0x4000);
    EXPECT_EQ(gBuilderStartPoints.yaw[1], 0x4000);
}

TEST_F(StartPointFixture, APlayerNearAStartPointIsPulledOnAndSnappedOnce)
{
    pieces[2].flags = kPieceStartPoint;
    GizmoBase* start = Place(2, 0.0f, 0.0f, 0.0f);
    CharacterInstance* c = Player(0);
    // With the piece on the ground its point is at y 0.4, and this half height puts the
    // character's reference there too. Only the x distance is left to matter.
    c->halfHeight = 0.4f;
    // 0.1 squared is 0.01: within the reach of 0.15 but over the snap limit of 0.005625, so there
    // is a pull and no snap.
    c->position[0] = 0.1f;
    GizmoBase* out = nullptr;
    EXPECT_EQ(Builder_StartPointSnap(builder.get(), &world, c, &out), 0) << "pulled, not there yet";
    EXPECT_LT(c->velocity[0], 0.0f);
    // 0.05 squared is 0.0025, which is under the snap limit.
    c->position[0] = 0.05f;
    EXPECT_EQ(Builder_StartPointSnap(builder.get(), &world, c, &out), 1);
    EXPECT_EQ(out, start);
    EXPECT_EQ(builder->startSnapped[0], 1);
    EXPECT_EQ(Builder_StartPointSnap(builder.get(), &world, c, &out), 0) << "once";
    c->position[0] = 0.38f; // squared distance 0.1444: still near
    Builder_StartPointSnap(builder.get(), &world, c, &out);
    EXPECT_EQ(builder->startSnapped[0], 1);
    // Just past the reach, so no start is found and the flag is cleared for the next visit.
    c->position[0] = 0.3873f; // 0.15
    Builder_StartPointSnap(builder.get(), &world, c, &out);
    EXPECT_EQ(builder->startSnapped[0], 0);
}

// Runs one race twice, first into a timeout and then to the finish, which also shows that a
// timed-out race can be started again.
TEST_F(StartPointFixture, ARaceThatTimesOutResetsItsGatesAndTheLastGateFinishes)
{
    BuilderObstacleGroup& race = builder->obstacleGroups[0];
    // The gates are 5 apart and 0.8 wide, so a walk at one x crosses a single gate. The first
    // allowance is not used, because a pass loads the time of the gate that follows.
    GizmoObstacle* g[4] = {Gate(race, 0.0f, 0.0f), Gate(race, 5.0f, 4.0f), Gate(race, 10.0f, 3.0f),
                           Gate(race, 15.0f, 3.5f)};
    const float dt = 1.0f;
    Walk(0.0f);
    Builder_UpdateGates(builder.get(), &race, &world, dt);
    EXPECT_EQ(race.nextGate, 1);
    EXPECT_TRUE(g[0]->raceFlags & kRaceGateRunning);
    EXPECT_EQ(race.timer, 4.0f) << "the next gate's allowance";
    Walk(5.0f);
    Builder_UpdateGates(builder.get(), &race, &world, dt);
    Walk(10.0f);
    Builder_UpdateGates(builder.get(), &race, &world, dt);
    EXPECT_EQ(race.nextGate, 3);
    // 276 marks the first gate and 273 each one between. No countdown sound appears, since an
    // update that passes a gate returns before the clock is touched.
    EXPECT_EQ(sounds, (std::vector<int32_t>{276, 273, 273}));
    sounds.clear();
    // Player 1 stays at x 10, so the gate at 15 is not passed and its 3.5 seconds run down one
    // second per update.
    Stand();
    g[3]->raceFlags = kRaceGateRunning; // every gate up to the next one is cleared
    for (int32_t i = 0; i < 4; ++i)
        Builder_UpdateGates(builder.get(), &race, &world, dt);
    EXPECT_EQ(sounds, (std::vector<int32_t>{271, 272, 272, 275})) << "3.5 s: 2.5, 1.5, 0.5, out";
    EXPECT_EQ(race.nextGate, 0);
    EXPECT_EQ(race.timer, 0.0f);
    // Gate 0 had the flag from the start of the race and gate 3 was given it by hand; the timeout
    // has to clear both.
    for (GizmoObstacle* gate : g)
        EXPECT_FALSE(gate->raceFlags & kRaceGateRunning);

    // Run it to the end: the last gate finishes with 274, and nothing follows.
    sounds.clear();
    for (float x : {0.0f, 5.0f, 10.0f, 15.0f}) {
        Walk(x);
        Builder_UpdateGates(builder.get(), &race, &world, 0.1f);
    }
    EXPECT_EQ(sounds.back(), 274);
    EXPECT_TRUE(g[3]->raceFlags & kRaceGateFinished);
    sounds.clear();
    // The last gate is crossed again, but nextGate now equals gateCount and the update returns at
    // once.
    Walk(15.0f);
    Builder_UpdateGates(builder.get(), &race, &world, 0.1f);
    EXPECT_TRUE(sounds.empty());
}

// Drives the gates through Builder_ObstacleGroupsStep instead of calling the update directly, so
// the conditions on mode and level are covered too.
TEST_F(StartPointFixture, TheWorldUpdatesLastStepRunsTheGatesOfABuiltLevelInPlayOnly)
{
    BuilderObstacleGroup& race = builder->obstacleGroups[0];
    Gate(race, 0.0f, 0.0f);
    Gate(race, 5.0f, 4.0f);
    LevelRecord built;
    built.flags2 = kLevel2BuiltByBuilder;
    LevelRecord* const kept = world.level;
    world.level = &built;
    // Starts at 0 so that the change to 255 by the step in play can be seen.
    builder->activeGroup[1] = 0;
    Walk(0.0f);
    Builder_ObstacleGroupsStep(); // the builder is editing (mode 1): no race
    EXPECT_EQ(race.nextGate, 0);
    // The walk is unchanged from the step before, so the mode alone decides that the gate now
    // counts.
    gBuilderMode = 0;
    Builder_ObstacleGroupsStep();
    EXPECT_EQ(race.nextGate, 1);
    EXPECT_EQ(builder->activeGroup[1], 255);
    // The level record is a local, so the world must not keep pointing at it after the test.
    world.level = kept;
}

TEST_F(StartPointFixture, OnlyACrossingNearTheGateCentrePasses)
{
    BuilderObstacleGroup& race = builder->obstacleGroups[1];
    GizmoObstacle* gate = Gate(race, 0.0f, 0.0f);
    struct Case {
        float x, y;
        // In order: 0.3 to the side at centre height passes; 0.5 is beyond the post at 0.4; 0.3 to
        // the side at ground level is 0.5 from the centre, over the limit of 0.4; and -0.2 with
        // 0.1 of extra height is about 0.22 away.
        int32_t passed;
    } cases[] = {{0.3f, 0.4f, 1}, {0.5f, 0.4f, 0}, {0.3f, 0.0f, 0}, {-0.2f, 0.5f, 1}};
    for (const Case& c : cases) {
        Walk(c.x, c.y);
        EXPECT_EQ(Builder_GatePassed(builder.get(), gate), c.passed) << c.x << ", " << c.y;
    }
    Stand();
    EXPECT_EQ(Builder_GatePassed(builder.get(), gate), 0) << "standing in the gate is no crossing";
}

// Covers the left wall at x -2 and the back wall at z 3, with a margin of 0.3 made of the radius
// 0.25 and the fixed 0.05.
TEST_F(StartPointFixture, APlayerLeftOfTheLeftWallIsPutBackInside)
{
    WalledTerrain walled;
    BuilderTerrain& terrain = walled.terrain;
    BuilderLevelRecord record;
    CharacterInstance* c = Player(0);
    c->baseRadius = 0.25f;
    // Only 0.01 beyond the wall, yet the character is moved to -1.7, the full margin inside.
    c->position[0] = -2.01f;
    c->position[2] = 1.0f;
    Builder_ClampToWalls(builder.get(), &world, c);
    EXPECT_EQ(c->position[0], -2.01f) << "no record, no clamp";
    world.builderTerrain = &terrain;
    world.builderRecord = &record;
    Builder_ClampToWalls(builder.get(), &world, c);
    EXPECT_NEAR(c->position[0], -2.0f + 0.05f + 0.25f, 1e-5f);
    EXPECT_EQ(c->position[2], 1.0f);
    EXPECT_EQ(c->velocity[1], -0.1f);
    // The step is 0.31, under the length of 1 that separates a blended move from a cut.
    EXPECT_FLOAT_EQ(TakeCameraBlend(), 1.0f) << "the camera blends to the put-back player";
    // At -1.7 the character is within the walls, so the function returns before it reaches the
    // camera call.
    Builder_ClampToWalls(builder.get(), &world, c);
    EXPECT_EQ(TakeCameraBlend(), 0.0f) << "inside: nothing changes";
    c->position[2] = 3.5f;
    Builder_ClampToWalls(builder.get(), &world, c);
    EXPECT_NEAR(c->position[2], 3.0f - 0.3f, 1e-5f);
    // The terrain and the record are locals, so the world lets go of them before they end.
    world.builderTerrain = nullptr;
    world.builderRecord = nullptr;
    BuilderTerrain_Release(&terrain);
}

// Starts the level in modes 2 and 3. Mode 2 leaves the camera and start pieces visible, mode 3
// hides them, and a piece with neither flag stays visible in both.
TEST_F(StartPointFixture, TestPlayFromTheStartPointsHidesCameraAndStartPieces)
{
    const int32_t keptPending = gBuilderPendingMode;
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    BuilderLevelRecord record;
    world.level = &level;
    world.builderRecord = &record;
    pieces[2].flags = kPieceStartPoint;
    pieces[3].flags = kPieceCamera;
    GizmoBase* start = Place(2, 0.0f, 0.0f, 0.0f);
    GizmoBase* camera = Place(3, 1.0f, 0.0f, 0.0f);
    GizmoBase* plain = Place(4, 2.0f, 0.0f, 0.0f);
    for (int32_t mode : {2, 3}) {
        // Visibility is set again on each pass so that neither mode inherits what the other left.
        for (GizmoBase* g : {start, camera, plain})
            g->SetVisible(1);
        // The mode asked for goes in here, and Builder_OnLevelStart makes it the current one.
        gBuilderPendingMode = mode;
        Builder_OnLevelStart(builder.get(), &world, 1);
        EXPECT_EQ(gBuilderMode, mode);
        const bool shown = mode == 2;
        EXPECT_EQ((start->flags & kGizmoVisible) != 0, shown) << mode;
        EXPECT_EQ((camera->flags & kGizmoVisible) != 0, shown) << mode;
        EXPECT_NE(plain->flags & kGizmoVisible, 0u) << mode;
    }
    gBuilderPendingMode = keptPending;
    world.level = nullptr;
    world.builderRecord = nullptr;
}

// While editing, every visible start piece shows a marker 0.4 above it, of
// the player-1 kind or the other; the tutorials that hold the start points
// back show none.
TEST_F(StartPointFixture, StartPiecesShowTheirMarkersUnlessATutorialHoldsThemBack)
{
    pieces[2].flags = kPieceStartPoint | kPiecePlayer1;
    pieces[3].flags = kPieceStartPoint;
    Place(2, 1.0f, 0.0f, 0.0f)->flags |= kGizmoVisible;
    Place(3, 2.0f, 1.0f, 0.0f)->flags |= kGizmoVisible;
    // The hidden piece has the start flag as well, so visibility alone keeps it out of the count.
    Place(3, 3.0f, 0.0f, 0.0f)->flags &= ~kGizmoVisible;
    // Room for four, so a count of two comes from the pieces and not from the capacity.
    BuilderStartMarker m[4];
    ASSERT_EQ(Builder_StartPointMarkers(builder.get(), &world, m, 4), 2);
    EXPECT_EQ(m[0].kind, 0);
    EXPECT_EQ(m[1].kind, 1);
    // This piece stands at y 1, so the marker's 0.4 is added to the piece's own height.
    EXPECT_FLOAT_EQ(m[1].position[1], 1.4f);
    builder->tutorialActive = 1;
    builder->tutorialNumber = 7;
    // Tutorial 7 holds the markers back while its step is below 2, so steps 1 and 2 are the two
    // sides of that limit.
    builder->tutorialStep = 1;
    EXPECT_EQ(Builder_StartPointMarkers(builder.get(), &world, m, 4), 0);
    builder->tutorialStep = 2;
    EXPECT_EQ(Builder_StartPointMarkers(builder.get(), &world, m, 4), 2);
    Builder_DrawStartPoints(builder.get(), &world); // without the particle types: nothing to emit
}

// A wire's beam is drawn with the light beams' quad and material, a tenth of
// the width given; a level without light beams draws none.
TEST_F(StartPointFixture, BeamsUseTheLightBeamsQuadAndMaterial)
{
    gizmo_test::PrimFrame frame;
    const int32_t keptType = GizmoLightBeam_TypeId;
    const float a[3] = {0.0f, 1.0f, 0.0f}, b[3] = {2.0f, 1.0f, 0.0f};
    Builder_DrawBeam(&world, a, b, 0xBFBFBFFFu, 1.0f);
    EXPECT_TRUE(frame.Quads().empty()) << "no light beam type";

    GizmoLightBeamManager beams;
    beams.materials[0] = &frame.material; // the beams' material, colours unhalved
    GizmoManager* const keptManager = slots[1].manager;
    slots[1].manager = &beams;
    // The id is the index of the slot that was just given the beam manager, so the lookup by type
    // finds it.
    GizmoLightBeam_TypeId = 1;
    Builder_DrawBeam(&world, a, b, 0xBFBFBFFFu, 1.0f);
    Builder_DrawBeam(&world, a, b, 0x11223344u, 2.5f);
    const std::vector<gizmo_test::DrawnQuad> quads = frame.Quads();
    // Two quads for three calls: the call made without a beam type added nothing.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].width, 0.1f, 1e-5f);
    EXPECT_NEAR(quads[1].width, 0.25f, 1e-5f);
    EXPECT_NEAR(quads[1].length, 2.0f, 1e-5f) << "from one end to the other";
    EXPECT_NEAR(quads[1].from[1], 1.0f, 1e-5f);
    EXPECT_EQ(quads[1].colour, RyPrimColour(0x11223344u, 0));
    // The manager is a local, so the slot gets its old one back before the test ends.
    slots[1].manager = keptManager;
    GizmoLightBeam_TypeId = keptType;
}

} // namespace

#include "game/builder/BuilderPlayerUpdate.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"

namespace {

// The level start's goal count, prompt buttons and extras.
TEST_F(StartPointFixture, TheLevelStartCountsTheGoalsTakesThePromptButtonsAndSwitchesExtrasOff)
{
    const int32_t keptPending = gBuilderPendingMode;
    const auto keptPads = gPadMasks;
    uint32_t keptButtons[4];
    std::memcpy(keptButtons, gBuilderButtonMasks, sizeof keptButtons);
    const ExtrasState keptExtras = gExtras;
    Extras_Init(Extras_GameList());
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    BuilderLevelRecord record;
    world.level = &level;
    world.builderRecord = &record;

    // The piece stored here is the one counted as a goal. Two of the three gizmos placed below are
    // of that piece, which gives the total of 2.
    world.builderSpecialPieces[kSpecialZorezir] = &pieces[5];
    Place(5, 0.0f, 0.0f, 0.0f);
    Place(5, 1.0f, 0.0f, 0.0f);
    Place(4, 2.0f, 0.0f, 0.0f);
    // Left over on purpose, so that the level start has a count to reset to 0.
    builder->goalCount = 3;
    gPadMasks[5] = 0x1000; // triangle moved to up
    gPadMasks[2] = 0x20;   // cross and circle swapped
    gPadMasks[4] = 0x40;
    const int32_t row = Extras_FindByName("CHEAT_SCOREX2");
    // The row is used as an index next, so a failed lookup has to end the test here.
    ASSERT_GE(row, 0);
    Extras_SetOn(gExtras.list[row].definition, 1);

    gBuilderPendingMode = 2; // a test play keeps the extras
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_EQ(builder->goalTotal, 2);
    EXPECT_EQ(builder->goalCount, 0);
    // The four button masks are taken from pad masks 5, 4, 3 and 2 in that order, so the remapped
    // values have to turn up at 0, 1 and 3.
    EXPECT_EQ(gBuilderButtonMasks[0], 0x1000u);
    EXPECT_EQ(gBuilderButtonMasks[1], 0x40u);
    EXPECT_EQ(gBuilderButtonMasks[2], gPadMasks[3]);
    EXPECT_EQ(gBuilderButtonMasks[3], 0x20u);
    EXPECT_EQ(Extras_IsOn("CHEAT_SCOREX2"), 1);
    EXPECT_EQ(builder->rebuildNeeded, 1);

    gBuilderPendingMode = 1; // build mode switches every extra off
    // The two goal gizmos are still in the level, but with no goal piece to compare them with the
    // total has to fall to 0.
    world.builderSpecialPieces[kSpecialZorezir] = nullptr;
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_EQ(builder->goalTotal, 0) << "no goal piece, no goals";
    EXPECT_EQ(Extras_IsOn("CHEAT_SCOREX2"), 0);

    gExtras = keptExtras;
    std::memcpy(gBuilderButtonMasks, keptButtons, sizeof keptButtons);
    gPadMasks = keptPads;
    gBuilderPendingMode = keptPending;
    world.level = nullptr;
    world.builderRecord = nullptr;
}

} // namespace

#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"

namespace {

// Back in build mode every lift stands at its full height, its parts placed again.
TEST_F(StartPointFixture, BuildModeRaisesEveryLiftToItsHeight)
{
    const int32_t keptPending = gBuilderPendingMode;
    const int32_t keptType = GizmoLift_TypeId;
    GizmoLift_TypeId = 1;
    LevelRecord level;
    level.flags2 = kLevel2BuiltByBuilder;
    BuilderLevelRecord record;
    world.level = &level;
    world.builderRecord = &record;
    auto* lift = new GizmoLift();
    lift->manager = managers[1].get();
    lift->height = 10;
    // Differs from the full height, so a raised lift can be told from an untouched one.
    lift->offset = 0.2f;
    gizmo_test::SceneSpecial platform; // the lift's platform part, at the origin
    lift->parts[0] = platform;
    managers[1]->gizmos.Append(lift);

    gBuilderPendingMode = 2;
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_FLOAT_EQ(lift->offset, 0.2f) << "test play leaves lifts where they are";
    gBuilderPendingMode = 1;
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_FLOAT_EQ(lift->offset, 10.0f * kLiftStep);
    // Element 13 of the matrix is the vertical translation: the part's own offset from the table
    // plus ten lift steps.
    EXPECT_FLOAT_EQ(platform.get()->GetMatrix()[13], kLiftPartTable[0].verticalOffset + 10.0f * kLiftStep)
        << "the platform placed at the top";
    // Moved by hand so that a second placement would show. The lift's offset is already at full
    // height, so the platform has to stay at 0.
    platform.MoveTo(0.0f, 0.0f, 0.0f);
    Builder_OnLevelStart(builder.get(), &world, 1);
    EXPECT_FLOAT_EQ(platform.get()->GetMatrix()[13], 0.0f) << "an unchanged height places nothing";

    // The lift is still in the manager's list when the local platform ends, so its reference to
    // the part is dropped first.
    lift->parts[0] = nullptr;
    GizmoLift_TypeId = keptType;
    gBuilderPendingMode = keptPending;
    world.level = nullptr;
    world.builderRecord = nullptr;
}

} // namespace
