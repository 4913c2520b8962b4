/*
 * Runs the builder's update, draw, template and capacity hooks against a small fixture level and
 * checks what they leave in the builder's fields and in captured drawing. A test places gizmos,
 * sets player states and gBuilderMode, calls a hook and then reads targets, lists, counters or
 * recorded quads, markers, ghosts and text. Much of the state is global (mode, surface, camera,
 * type numbers, character array), so a test that points a global at its own locals has to put the
 * old value back before those locals die. Mode 1 stands for editing in these tests, mode 2 for
 * test play and mode 0 for plain play.
 */
#include "game/builder/BuilderCapacity.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderLevelFixture_test.h"
#include "game/builder/BuilderMarkersTestSupport_test.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderSteps.h"
#include "game/characters/Players.h"
#include "game/characters/CharacterPool.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/CameraUpdate.h"
#include "game/gizmos/BeamQuadsTestSupport_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelTable.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include <cmath>

namespace {

// The frame hooks on the fixture level, a builder level that is running,
// with its two players.
struct FrameFixture : BuilderLevelFixture {
    // Lives in the fixture because world.level keeps pointing at it for the whole test; tests
    // clear its flags2 to turn the level into one the builder did not make.
    LevelRecord record;
    // Copied when the fixture object is constructed, before SetUp runs, so it holds the surface as
    // it was before the test touched it.
    BuilderSurfaceState keptSurface = gBuilderSurface;
    static inline CharacterInstance* who[2] = {};
    static inline BuilderEditor* editor = nullptr;

    // The base SetUp has to come first, since the lines after it use the builder, the world and
    // the players it prepares. Both the level flag and levelRunning are then set: the hooks are
    // expected to do nothing when the level is not running or is not a builder level.
    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        record.flags2 = kLevel2BuiltByBuilder;
        world.level = &record;
        builder->levelRunning = 1;
        who[0] = Player(0);
        who[1] = Player(1);
        editor = builder.get();
        PlayerSlots[0] = who[0];
        PlayerSlots[1] = who[1];
    }
    // Puts the surface back because gBuilderSurface is a global that the surface tests write
    // directly; left alone, its height and kind would carry over into the next test.
    void TearDown() override
    {
        gBuilderSurface = keptSurface;
        BuilderLevelFixture::TearDown();
    }
};

TEST_F(FrameFixture, PlayerClocksWrapAndTheHintRunsOut)
{
    // The clock wraps at 100 and keeps the remainder: 99.9 plus a frame of 0.2 is 100.1, which
    // must read 0.1 and not 0. The second clock starts far from the wrap, so its 10.0 to 10.1
    // shows the halved rate alone.
    builder->playerClock[0] = 99.9f;
    builder->playerClock[1] = 10.0f;
    builder->playerClockRate[1] = 1;
    builder->hintMessage = "hint";
    builder->hintTime = 0.01f;
    Builder_WorldUpdate(builder.get(), &world, 0.2f);
    EXPECT_NEAR(builder->playerClock[0], 0.1f, 1e-4f);
    EXPECT_NEAR(builder->playerClock[1], 10.1f, 1e-4f) << "a rate-1 request runs the clock at half speed";
    EXPECT_EQ(builder->hintMessage, nullptr) << "0.01 s left and a frame of 0.02 clears the hint";
    // The time left stops at zero instead of going negative when the frame is longer than what
    // remained.
    EXPECT_EQ(builder->hintTime, 0.0f);
    // Nothing runs before the level is up, or outside builder levels.
    builder->levelRunning = 0;
    // A clock that still ran would read 0.3 here, so an unchanged 0.1 proves that the whole step
    // was skipped.
    Builder_WorldUpdate(builder.get(), &world, 0.2f);
    EXPECT_NEAR(builder->playerClock[0], 0.1f, 1e-4f);
}

TEST_F(FrameFixture, APieceAnotherPlayerHoldsIsNeverTheTarget)
{
    PlayerSlots[1] = nullptr; // player 2 is away, its last piece stays
    // Two pieces in the same direction at 0.3 and 0.6: the nearer wins while nobody holds it, and
    // the farther one is there to be picked once the nearer is excluded.
    GizmoBase* near = Place(0, 0.0f, 0.0f, 0.3f);
    GizmoBase* far = Place(1, 0.0f, 0.0f, 0.6f);
    Builder_FrameUpdate(builder.get(), &world, 0.01f);
    EXPECT_EQ(builder->targetGizmo[0], near);
    EXPECT_EQ(builder->targetPiece[0], &pieces[0]);
    // A last piece counts as held even though its player's slot is empty, so the search has to go
    // by lastPiece and not by who is present.
    builder->lastPiece[1] = near; // player 2 created it last
    Builder_FrameUpdate(builder.get(), &world, 0.01f);
    EXPECT_EQ(builder->targetGizmo[0], far);
    EXPECT_TRUE(near->flags & kGizmoVisible) << "the search leaves the held piece as it was";
    // Outside build mode nobody has a target.
    gBuilderMode = 2;
    // The target was set by the frame before, so this also shows that leaving build mode clears an
    // old target and does not merely stop the search.
    Builder_FrameUpdate(builder.get(), &world, 0.01f);
    EXPECT_EQ(builder->targetGizmo[0], nullptr);
}

// The support pass walks at most 50 pieces a frame: 60 unplaced pieces on the
// pending list settle on the second frame. The snapshot (which clears the
// dirty layout) waits for that and for every player to be free.
TEST_F(FrameFixture, OneSnapshotOnceTheSupportPassHasSettledAndNobodyIsBusy)
{
    // Owns the gizmos while the pending list only points at them, which is why the list is freed
    // at the end of the test, before this vector goes away.
    std::vector<std::unique_ptr<GizmoBase>> loose;
    for (int32_t i = 0; i < 60; ++i) {
        loose.push_back(std::make_unique<GizmoBase>());
        ASSERT_TRUE(Builder_ListAppend(builder->pendingList, loose.back().get()));
    }
    // Two separate flags are followed here: changed stays up until the support pass is through,
    // and layoutDirty until the snapshot. With 60 pieces the first frame handles 50 and leaves 10,
    // so changed may drop only on the second frame.
    builder->changed = 1;
    builder->layoutDirty = 1;
    builder->playerState[1] = 4; // in the action menu
    Builder_FrameUpdate(builder.get(), &world, 0.01f);
    EXPECT_EQ(builder->changed, 1) << "a support pass is pending";
    EXPECT_EQ(builder->layoutDirty, 1);
    Builder_FrameUpdate(builder.get(), &world, 0.01f);
    EXPECT_EQ(builder->changed, 0);
    EXPECT_EQ(builder->layoutDirty, 1) << "a player is busy";
    // State 1 is the free state. With the support pass already settled, this is the one condition
    // left, so the next frame must take the snapshot.
    builder->playerState[1] = 1;
    Builder_FrameUpdate(builder.get(), &world, 0.01f);
    EXPECT_EQ(builder->layoutDirty, 0) << "the snapshot is taken";
    Builder_FreeList(builder->pendingList);
}

TEST_F(FrameFixture, CursorYawByRotationRule)
{
    // Rule 2 chooses between 0 and 0x8000, and the pair 0x3FFF and 0x4000 pins the exact yaw where
    // it flips. Rule 3 ignores the character and hands back the current yaw, 0x1234. Rule 1 turns
    // 0xC123 into 0x8000, and rule 0 turns 0x5FFF into 0x4000.
    EXPECT_EQ(Builder_CursorYaw(2, 0x3FFF, 0x1234), 0);
    EXPECT_EQ(Builder_CursorYaw(2, 0x4000, 0x1234), 0x8000);
    EXPECT_EQ(Builder_CursorYaw(3, 0x4000, 0x1234), 0x1234);
    EXPECT_EQ(Builder_CursorYaw(1, 0xC123, 0), 0x8000);
    EXPECT_EQ(Builder_CursorYaw(0, 0x5FFF, 0), 0x4000);
}

TEST_F(FrameFixture, SurfacesTakeTheHighestRequestAndShowAFallingKindLate)
{
    // Reset and frame start come before the requests so that no height or kind from earlier can
    // compete with them.
    Builder_ResetSurface(builder.get(), &world);
    Builder_SurfaceFrameStart(&world);
    Builder_RequestSurface(2, 1.0f);
    Builder_RequestSurface(2, 2.0f);
    // This request is the last and has the higher kind, but its 1.5 is below the 2.0 already asked
    // for. Height decides, and the kind stays with the request that won, so the result is 2.0 with
    // kind 2.
    Builder_RequestSurface(3, 1.5f);
    EXPECT_EQ(gBuilderSurface.targetHeight, 2.0f);
    EXPECT_EQ(gBuilderSurface.requestedKind, 2);
}

TEST_F(FrameFixture, UnderWaterOnlyWhilePlayingAndMoreThanATenthBelow)
{
    BuilderLevelRecord levelRecord;
    world.builderRecord = &levelRecord;
    gBuilderSurface.shownKind = 2;
    // With the surface at 1.0, a point at 0.95 is only 0.05 under and does not count, while 0.8 is
    // 0.2 under and does. The margin keeps a character at the waterline from being treated as
    // submerged.
    gBuilderSurface.currentHeight = 1.0f;
    gBuilderMode = 0;
    EXPECT_EQ(Builder_UnderWater(&world, 0.95f, true), 0);
    EXPECT_EQ(Builder_UnderWater(&world, 0.8f, true), 1);
    EXPECT_EQ(Builder_UnderWater(&world, 0.8f, false), 0) << "a character that cannot drown";
    gBuilderMode = 1;
    EXPECT_EQ(Builder_UnderWater(&world, 0.8f, true), 0) << "never while editing";
    gBuilderMode = 0;
    EXPECT_EQ(Builder_InDeadlySurface(&world, 0.8f, true), 0) << "water is not deadly";
    // Same height and same point as before, only the kind differs: kind 2 is water and kind 3 is
    // deadly, so the answer must come from the shown kind.
    gBuilderSurface.shownKind = 3;
    EXPECT_EQ(Builder_InDeadlySurface(&world, 0.8f, true), 1);
    const float point[3] = {0.0f, 0.8f, 0.0f};
    EXPECT_EQ(Builder_PointAboveSurface(point), 0);
    // The record is a local of this test, so the world must let go of it before the test returns.
    world.builderRecord = nullptr;
}

TEST_F(FrameFixture, CapacityMeterFromTheCountsAndTheLastBlock)
{
    // The figures fit a meter on which 1800 gizmos are 100 percent: 900 give 50, and the 2000
    // reached after the second loop give 111.
    for (int32_t i = 0; i < 900; ++i)
        Place(i % kPieces, 0.0f, 0.0f, 0.0f, 0x1200, i % 2);
    EXPECT_EQ(Builder_CountCapacity(builder.get(), &world), 50);
    EXPECT_EQ(builder->capacity, 50);
    for (int32_t i = 0; i < 1100; ++i)
        Place(0, 0.0f, 0.0f, 0.0f);
    // The returned value is the true percentage and may pass 100, while the capacity field kept
    // for display is capped. A caller that needs to know by how much the level is over must use
    // the return value.
    EXPECT_EQ(Builder_CountCapacity(builder.get(), &world), 111);
    EXPECT_EQ(builder->capacity, 100) << "shown as 100";
    gBuilderMode = 2;
    EXPECT_EQ(Builder_CountCapacity(builder.get(), &world), 0);
    EXPECT_EQ(builder->capacity, 0) << "test play reads 0";
}

TEST_F(FrameFixture, CapacityOfTheLastBlockAndTheCharacters)
{
    // There are no placed gizmos yet, so the length of the last packed block alone has to lift the
    // meter to at least 50; the gizmo count is not its only input.
    builder->packedBlockLength = 24576;
    Builder_CountCapacity(builder.get(), &world);
    EXPECT_GE(builder->capacity, 50);
    GizmoBase* a = Place(0, 0.0f, 0.0f, 0.0f);
    GizmoBase* b = Place(1, 0.0f, 0.0f, 0.0f);
    for (GizmoBase* g : {a, b}) {
        auto* piece = static_cast<BuilderPiece*>(g == a ? &pieces[0] : &pieces[1]);
        // Both pieces name the same two characters, 1 and 2, and the expected count is still 4:
        // characters are counted per placed piece, two for a couple, without removing duplicates.
        piece->character = 1;
        piece->coupleCharacter = 2;
        g->builderPiece = piece;
    }
    std::strcpy(pieces[1].name, "AgeLineFence");
    Builder_CountCapacity(builder.get(), &world);
    EXPECT_EQ(builder->characterCount, 4);
    EXPECT_EQ(builder->ageLineCount, 1);
}

TEST_F(FrameFixture, ALaterTemplateOfTheSameTypeAndNameReplacesTheEarlier)
{
    for (GizmoTypeRecord& r : records)
        r.hooks.flags |= kGizmoTypeBuilderPiece;
    // The type is part of a template's identity, and a gizmo gets its type through its manager;
    // index 1 sets the second manager apart from the first, so the two gizmos named Arch do not
    // collide.
    managers[1]->typeIndex = 1;
    GizmoBase arch, upper, other;
    std::strcpy(arch.name, "Arch");
    std::strcpy(upper.name, "ARCH");
    std::strcpy(other.name, "Arch");
    arch.manager = upper.manager = managers[0].get();
    other.manager = managers[1].get();
    for (GizmoBase* g : {&arch, &upper, &other})
        g->flags |= kGizmoReferenceable;
    builder->templates = BuilderPointerList{};
    Builder_AddTemplate(builder.get(), &arch);
    Builder_AddTemplate(builder.get(), &other);
    // ARCH matches Arch because names are compared without regard to case. The earlier entry is
    // taken out and the new one goes to the end, so the order changes from arch, other to other,
    // upper rather than upper taking the first place.
    Builder_AddTemplate(builder.get(), &upper);
    ASSERT_EQ(builder->templates.count, 2);
    EXPECT_EQ(static_cast<BuilderListNode*>(builder->templates.head)->item, &other);
    EXPECT_EQ(static_cast<BuilderListNode*>(builder->templates.tail)->item, &upper);
    // Gizmos not marked referenceable (an instance among them) and types
    // that are not builder types are no templates.
    GizmoBase instance, unmarked;
    instance.manager = unmarked.manager = managers[0].get();
    instance.templateGizmo = &arch;
    std::strcpy(unmarked.name, "Gate");
    Builder_AddTemplate(builder.get(), &instance);
    Builder_AddTemplate(builder.get(), &unmarked);
    records[0].hooks.flags = 0;
    GizmoBase plain;
    plain.manager = managers[0].get();
    Builder_AddTemplate(builder.get(), &plain);
    EXPECT_EQ(builder->templates.count, 2);
    // Resetting the players also empties the template list, which matters here because its entries
    // point at gizmos local to this test.
    Builder_ResetPlayers(builder.get());
    EXPECT_EQ(builder->templates.count, 0);
    EXPECT_EQ(builder->templates.head, nullptr);
}

// A set's gizmo comes without a class word: registering it as a template
// gives it the class of the level's piece of its name (its palette's), so
// the binding takes it; a class it has already is kept, and a gizmo that no
// piece names stays without one.
TEST_F(FrameFixture, ATemplateTakesTheClassOfThePieceOfItsName)
{
    for (GizmoTypeRecord& r : records)
        r.hooks.flags |= kGizmoTypeBuilderPiece;
    // Each row sets the menu of the piece, the class the gizmo has before it is registered (0 for
    // none) and the class it must have afterwards. The last row repeats menu 6 with a class preset
    // to show that the menu does not override it.
    const struct {
        uint8_t menu;
        uint32_t preset, expected;
    } cases[] = {
        {6, 0, 0x1000},  // bricks: props
        {4, 0, 0x1000},  // props
        {16, 0, 0x1},    // blank base plates
        {18, 0, 0x1},    // complex base plates
        {11, 0, 0x10},   // creatures
        {13, 0, 0x10},   // enemies
        {6, 0x200, 0x200}, // its own class stays
    };
    for (const auto& c : cases) {
        // Starts from an empty list in every round, so that a gizmo of the previous round, already
        // destroyed, can never be matched.
        builder->templates = BuilderPointerList{};
        pieces[0].menu = c.menu;
        GizmoBase set, unnamed;
        std::strcpy(set.name, "PIECE0");
        std::strcpy(unnamed.name, "NoPiece");
        set.manager = unnamed.manager = managers[0].get();
        set.builderClass = c.preset;
        set.flags |= kGizmoReferenceable;
        unnamed.flags |= kGizmoReferenceable;
        Builder_AddTemplate(builder.get(), &set);
        Builder_AddTemplate(builder.get(), &unnamed);
        EXPECT_EQ(set.builderClass, c.expected) << "menu " << int(c.menu);
        EXPECT_EQ(unnamed.builderClass, 0u);
        // Binding follows registration because it relies on the class that registration filled in.
        // It links both ways: the piece gets the gizmo as its template and the gizmo gets the
        // piece.
        Builder_BindPieces(builder.get(), &world);
        EXPECT_EQ(pieces[0].templateGizmo, &set) << "menu " << int(c.menu);
        EXPECT_EQ(set.builderPiece, &pieces[0]);
        Builder_ResetPlayers(builder.get());
        // Binding has pointed a piece at a gizmo that dies at the end of this round, so the
        // fixture's own templates are put back.
        for (int32_t i = 0; i < kPieces; ++i)
            pieces[i].templateGizmo = templates[i].get();
    }
}

TEST_F(FrameFixture, ReleasingPieceInstancesCountsTheChainAndClearsEveryPiecePointer)
{
    // Zero-initialised, so the twelfth piece has a null next and ends the chain; the loop below
    // links just the first eleven.
    BuilderPiece chain[12] = {};
    for (int32_t i = 0; i + 1 < 12; ++i)
        chain[i].next = &chain[i + 1];
    world.builderPieces = chain;
    for (int32_t i = 0; i < 12; ++i)
        Place(0, 0.0f, 0.0f, 0.0f)->builderPiece = &chain[i];
    // A wrong starting value on purpose: the release must replace it with the number of pieces in
    // the chain, 12, and not add to it, which would give 15.
    builder->piecePosition = 3;
    Builder_ReleasePieceInstances(builder.get(), &world);
    EXPECT_EQ(builder->piecePosition, 12);
    for (GizmoBase* g = managers[0]->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        EXPECT_EQ(g->builderPiece, nullptr);
}

TEST_F(FrameFixture, PlacedListForgetsGizmosAsTheyGo)
{
    GizmoBase* g = Place(0, 0.0f, 0.0f, 0.0f);
    GizmoBase* h = Place(1, 0.0f, 0.0f, 0.0f);
    // An update of the placement puts the gizmo on the pending list; the second gizmo never gets
    // this call, so removing it must find no node and leave the count at 1.
    Builder_UpdatePlacement(builder.get(), g, &world);
    ASSERT_EQ(builder->pendingList.count, 1);
    Builder_RemovePlaced(builder.get(), h);
    EXPECT_EQ(builder->pendingList.count, 1) << "a gizmo without a node changes nothing";
    // Nothing here calls the removal hook for this gizmo. Deleting it has to reach the builder by
    // itself, otherwise the list would keep a pointer to a destroyed gizmo.
    GizmoManager::DeleteGizmo(g->manager, g, 0);
    EXPECT_EQ(builder->pendingList.count, 0) << "the gizmo's end takes its node";
    EXPECT_EQ(builder->pendingList.head, nullptr);
}

// The ground under the character, in a real physics scene: one fixed slab
// whose top stands at the height given.
struct GroundSlab {
    // The box is given by half extents, so its centre lies 0.25 below the wanted top: for a top of
    // 1.5 the centre is at 1.25. The scene becomes the collision world for as long as the slab
    // object lives.
    explicit GroundSlab(float top)
    {
        Collision_SetWorld(&scene);
        slab.SetGeom(new BoxGeom(KineVec(20.0f, 0.25f, 20.0f)));
        slab.SetPosition(KineVec(0.0f, top - 0.25f, 0.0f));
        slab.layer = 5; // one of the layers the builder's probe stops on
        scene.AddEntity(&slab);
    }
    // Takes the slab out of the scene and clears the global collision world before the members are
    // destroyed, so that no later query reaches a scene that is gone. The tests put each slab in a
    // block of its own for this reason.
    ~GroundSlab()
    {
        scene.RemoveEntity(&slab);
        Collision_SetWorld(nullptr);
    }
    KineScene scene{16};
    RigidBody slab{MOTION_FIXED};
};

TEST_F(FrameFixture, FocusProbeStandsOnTheGroundCappedByTheRaisedTerrain)
{
    // No definition keyword sets the ground-focus flag: the test's character has it.
    gBuilderPlayerServices.groundFocus = [](const CharacterInstance*) { return 1; };
    CharacterInstance* c = Player(0);
    c->position[0] = c->position[1] = c->position[2] = 0.0f;
    float out[3];
    {
        GroundSlab ground(-0.4f);
        ASSERT_EQ(Builder_GetFocusPosition(builder.get(), &world, c, out), 1);
        EXPECT_EQ(out[1], 0.0f) << "ground below 0 counts as 0";
    }
    {
        // The same ground at 1.5 is probed again once a terrain grid exists. The two results, 0
        // and then 1.5, show that the cap and not the probe decides here.
        GroundSlab ground(1.5f);
        Builder_GetFocusPosition(builder.get(), &world, c, out);
        EXPECT_EQ(out[1], 0.0f) << "without a terrain grid the cap is 0";
    }
    auto terrain = std::make_unique<BuilderTerrain>();
    // The cap is read from raisedBounds[4] and needs raisedValid set. The height is held between 0
    // and that cap: with 2.5, ground at 1.5 stays 1.5 and ground at 3.0 becomes 2.5.
    terrain->raisedValid = 1;
    terrain->raisedBounds[4] = 2.5f;
    world.builderTerrain = terrain.get();
    {
        GroundSlab ground(1.5f);
        Builder_GetFocusPosition(builder.get(), &world, c, out);
        EXPECT_NEAR(out[1], 1.5f, 1e-3f) << "the top the sphere touched";
    }
    {
        GroundSlab ground(3.0f);
        Builder_GetFocusPosition(builder.get(), &world, c, out);
        EXPECT_NEAR(out[1], 2.5f, 1e-5f) << "capped by the raised terrain";
    }
    {
        GroundSlab ground(-40.0f); // beyond the probe's reach
        Builder_GetFocusPosition(builder.get(), &world, c, out);
        EXPECT_EQ(out[1], 0.0f) << "no ground answers 0";
    }
    // Detached before the grid's owner goes out of scope.
    world.builderTerrain = nullptr;
    gBuilderMode = 2;
    EXPECT_EQ(Builder_GetFocusPosition(builder.get(), &world, c, out), 0);
}

// The game camera frames what a build-mode player works on: its focus is drawn
// towards the target piece, and stays on the player in other states and out of build mode.
TEST_F(FrameFixture, TheCameraFramesThePieceABuildModePlayerWorksOn)
{
    CharacterInstance* c = who[0];
    c->stateFlags |= kCharActive;
    c->position[0] = c->position[1] = c->position[2] = 0.0f;
    // The target stays set through every case, so the state and the mode alone decide whether the
    // camera is drawn to it.
    builder->targetGizmo[0] = Place(1, 6.0f, 0.0f, 0.0f);
    const float eye[3] = {0.0f, 4.0f, -10.0f};
    // The last row uses a state that does frame the piece in build mode and changes only the mode,
    // which shows that the mode is checked as well as the state.
    const struct {
        int32_t state, mode;
        bool framesPiece;
    } kCases[] = {
        {kBuilderStateChange, 1, true},  {kBuilderStateRotate, 1, true},   {kBuilderStatePlayMenu, 1, true},
        {kBuilderStateRoaming, 1, false}, {kBuilderStateCarrying, 1, false}, {kBuilderStateChange, 2, false},
    };
    for (const auto& k : kCases) {
        builder->playerState[0] = k.state;
        gBuilderMode = k.mode;
        // A fresh record for each case, so that a secondary point from the case before cannot
        // linger and pass as a result.
        CamPlayer p{};
        ASSERT_EQ(GameCam_ReadPlayer(0, &p), 1);
        float focus[3];
        GameCam_CharacterFocusPoint(p, focus, eye);
        // The piece travels as the player's secondary point. The focus must land between the
        // player at x 0 and the piece at x 6, so both stay in view; without a secondary point it
        // is exactly the player's position.
        if (k.framesPiece) {
            EXPECT_EQ(p.hasSecondary, 1) << k.state;
            EXPECT_GT(focus[0], 1.0f) << "drawn towards the piece, state " << k.state;
            EXPECT_LT(focus[0], 6.0f) << "but not onto it, state " << k.state;
        } else {
            EXPECT_EQ(p.hasSecondary, 0) << k.state << " mode " << k.mode;
            EXPECT_EQ(focus[0], 0.0f) << k.state << " mode " << k.mode;
        }
    }
}

TEST_F(FrameFixture, WiringBeamsLeaveOutSocketsAndOneComplexGizmo)
{
    auto graph = std::make_unique<GIZFLOW>();
    GIZFLOW* const flow = graph.get();
    GIZFLOW* const keptFlow = world.flow;
    world.flow = flow;
    // The wires' beams are the light beams' quads, read back from the frame.
    gizmo_test::PrimFrame frame;
    GizmoLightBeamManager lightBeams;
    lightBeams.materials[0] = &frame.material;
    const int32_t keptBeamType = GizmoLightBeam_TypeId;
    // Wraps one gizmo in a flow box: the box's payload is a set, and the set holds a reference
    // with the gizmo's handle. The drawing has to follow this path from a wire's end back to a
    // gizmo and its position.
    auto box = [&](GizmoBase* g) {
        auto* b = new FLOWBOX();
        auto* set = new FLOWGIZMOSET();
        auto* ref = new FLOWGIZMO();
        ref->gizmo = Gizmo_Handle(g);
        set->gizmos.Append(ref);
        b->payload = set;
        flow->boxes.Append(b);
        return b;
    };
    auto wire = [](FLOWBOX* from, FLOWBOX* to) {
        auto* link = new FLOWLINK();
        link->box = to;
        from->children.Append(link);
    };
    GizmoBase* lever = Place(0, 0.0f, 0.0f, 0.0f);
    GizmoBase* door = Place(1, 1.0f, 0.0f, 0.0f);
    GizmoBase* socket = Place(2, 2.0f, 0.0f, 0.0f, 0x1200, 1);
    for (GizmoBase* g : {lever, door, socket})
        g->managed = 1;
    const int32_t keptSocketType = gGizmoSocketType;
    // Declares type 1 to be the socket type, and the next line gives the second manager that
    // index, so the gizmo placed there counts as a socket.
    gGizmoSocketType = 1;
    managers[1]->typeIndex = 1;
    FLOWBOX* a = box(lever);
    FLOWBOX* b = box(door);
    FLOWBOX* s = box(socket);
    wire(a, b);
    wire(s, b);
    // The light beams answer for type 0 while the wires draw.
    GizmoManager* const keptManager = slots[0].manager;
    // Slot 0 normally belongs to the placed pieces' manager. It is lent to the light beams only
    // for the draw call and given back at once, because the beam lookup goes through the type id
    // and its slot.
    auto drawWires = [&] {
        slots[0].manager = &lightBeams;
        GizmoLightBeam_TypeId = 0;
        Builder_DrawConnections(builder.get(), &world);
        slots[0].manager = keptManager;
        GizmoLightBeam_TypeId = keptBeamType;
        return frame.Quads();
    };
    const std::vector<gizmo_test::DrawnQuad> quads = drawWires();
    ASSERT_EQ(quads.size(), 1u) << "the socket's wire draws no beam";
    EXPECT_NEAR(quads[0].width, 0.1f, 1e-5f) << "width 1, the light beams' tenth";
    EXPECT_EQ(quads[0].colour, RyPrimColour(0xBFBFBFFFu, 0));
    EXPECT_NEAR(quads[0].length, 1.0f, 1e-5f) << "from the door to the lever";
    EXPECT_NEAR(quads[0].from[1], 0.1f, 1e-5f) << "a little above the pieces";
    int32_t groupWord = 0;
    // The record is nothing but the address of a local word. Lever and door count as one complex
    // gizmo because they carry the same pointer.
    GizmoGroup* group = reinterpret_cast<GizmoGroup*>(&groupWord);
    lever->groupRecord = door->groupRecord = group;
    // The frame keeps the quad of the first pass, so a total still at 1 means that this pass added
    // none; a second beam would make it 2.
    EXPECT_EQ(drawWires().size(), 1u) << "two parts of one complex gizmo draw no more";
    lever->groupRecord = door->groupRecord = nullptr;
    gGizmoSocketType = keptSocketType;
    // The graph is a local of this test, so the world gets its former flow back before the graph
    // is destroyed.
    world.flow = keptFlow;
}

TEST_F(FrameFixture, DrawPassShowsNothingOfAPlayerInAMenuAndClipsLabels)
{
    GiveBuilderClass(0x1200);
    buildertest::StudMarkersDrawn markers;
    BuilderPieceManager::ghost = {};
    // The game camera looks straight down: screen x is world x plus the shift, screen y world z.
    const RYCAMERA keptCamera = gameCamera;
    // Builds a matrix for row vectors: world x goes to screen x, world z to screen y, world y to
    // depth, and w is always 1, so there is no perspective. The shift in the last row moves
    // everything sideways by a known amount, which lets a label be set just inside or outside the
    // clip limit.
    auto lookDown = [](float shift) {
        float* m = gameCamera.viewProj;
        std::fill(m, m + 16, 0.0f);
        m[0 * 4 + 0] = 1.0f;
        m[2 * 4 + 1] = 1.0f;
        m[1 * 4 + 2] = 1.0f;
        m[3 * 4 + 0] = shift;
        m[3 * 4 + 3] = 1.0f;
    };
    game::test::PrintedText printed;
    // Counts over all text printed since the test began, not per draw, so a clipped label shows as
    // a count that does not grow.
    auto labels = [&] {
        int32_t n = 0;
        for (const std::string& t : printed.Texts())
            n += t == "BUILDER_BASEPLATE";
        return n;
    };
    GizmoBase* target = Place(0, 0.0f, 0.0f, 0.5f);
    // Both players go through these states together, so neither can hide a marker or ghost that
    // the other would draw.
    for (int32_t state = 2; state <= 16; ++state) {
        builder->playerState[0] = builder->playerState[1] = static_cast<uint8_t>(state);
        builder->targetGizmo[0] = target;
        Builder_Draw(builder.get(), &world);
    }
    EXPECT_TRUE(markers.Draws().empty()) << "no footprint in a menu";
    EXPECT_EQ(BuilderPieceManager::ghost.count, 0) << "no ghost in a menu";
    builder->playerState[0] = 20;
    Builder_Draw(builder.get(), &world);
    const std::vector<ry::test::SceneDraw> footprint = markers.Draws();
    ASSERT_FALSE(footprint.empty()) << "a nudged piece shows its footprint";
    for (const ry::test::SceneDraw& d : footprint)
        EXPECT_NEAR(d.at[2], 0.5f, 0.2f) << "under the piece";
    EXPECT_EQ(gBuilderRenderState, 0) << "the bracket is closed after the pass";

    // Both players on one base plate: one label, unless it projects at 1.1 or beyond.
    templates[1]->builderClass = gBuilderClassMasks.basePlates;
    // The plate stands at x 0.5, so a shift of 0.58 projects it to 1.08, under the limit of 1.1,
    // and a shift of 0.62 to 1.12, beyond it.
    Place(1, 0.5f, 0.0f, 0.5f, gBuilderClassMasks.basePlates);
    builder->playerState[0] = builder->playerState[1] = 1;
    lookDown(0.58f); // the plate's label at x 1.08
    Builder_Draw(builder.get(), &world);
    ASSERT_EQ(labels(), 1);
    const game::test::PrintedText::Run label = printed.runs().back();
    // The alpha swings between 0.8 and 1.0 of 128, one full wave every half second: at clock 0.125
    // the sine is 1 and the alpha 128, at 0.375 it is -1 and the alpha 102. The comparison holds
    // because the game clock has not moved since the draw.
    const float pulse = (0.9f + 0.1f * std::sin(6.2831853f * std::fmod(Builder_GameClock(), 0.5f) * 2.0f)) * 128.0f;
    EXPECT_EQ(label.Alpha(), static_cast<uint8_t>(pulse)) << "the pulsing alpha, not held opaque";
    lookDown(0.62f); // at x 1.12
    Builder_Draw(builder.get(), &world);
    EXPECT_EQ(labels(), 1);
    gameCamera = keptCamera;
}

// A carried piece's ghost is its template's own preview, drawn by the
// template's manager at the cursor with the cursor's yaw, at scale 1 in the
// player's colour.
TEST_F(FrameFixture, TheCarriedGhostIsTheTemplatesOwnPreview)
{
    GiveBuilderClass(0x1200);
    BuilderPieceManager::ghost = {};
    GizmoBase* carried = Place(2, 0.0f, 0.0f, 0.5f);
    builder->playerState[0] = kBuilderStateCarrying;
    builder->lastPiece[0] = carried;
    builder->cursorPosition[0][0] = 1.5f;
    builder->cursorPosition[0][2] = -2.0f;
    builder->cursorYaw[0] = 0x4000;
    Builder_Draw(builder.get(), &world);
    // A reference to the manager's static record, so the checks after the second draw see its
    // current count and not a copy.
    const BuilderPieceManager::Ghost& ghost = BuilderPieceManager::ghost;
    ASSERT_EQ(ghost.count, 1);
    EXPECT_FLOAT_EQ(ghost.at[0], 1.5f);
    EXPECT_FLOAT_EQ(ghost.at[2], -2.0f);
    EXPECT_EQ(ghost.yaw, 0x4000);
    EXPECT_EQ(ghost.pitch, 0);
    EXPECT_FLOAT_EQ(ghost.scale, 1.0f);
    EXPECT_EQ(ghost.colour, PlayerColours[0]);
    // A template without a manager has no ghost to draw.
    templates[2]->manager = nullptr;
    Builder_Draw(builder.get(), &world);
    EXPECT_EQ(ghost.count, 1);
    templates[2]->manager = managers[0].get();
}

// The game's builder event step hands every character of the level to the
// builder's input handler, which takes only live builder players; outside a
// builder level it does nothing.
TEST_F(FrameFixture, TheEventStepRunsTheInputHandlerForTheLevelsPlayers)
{
    // The level's walls: the handler puts a player it takes back inside them.
    WalledTerrain walled;
    BuilderTerrain& terrain = walled.terrain;
    BuilderLevelRecord levelRecord;
    world.builderTerrain = &terrain;
    world.builderRecord = &levelRecord;
    CharacterInstance characters[3];
    // Only the first character passes both tests. The second has the player-active flag but index
    // -1, and the third has a player index but lacks the 0x200 bit.
    characters[0].playerIndex = 1;
    characters[0].stateFlags = 0x202; // active player
    characters[1].playerIndex = -1;
    characters[1].stateFlags = 0x202;
    characters[2].playerIndex = 0;
    characters[2].stateFlags = 0x2; // not player-active
    // Puts the three characters just beyond the wall at x -2, so that being moved back inside
    // reveals which of them the handler took.
    const auto outside = [&characters] {
        for (CharacterInstance& c : characters) {
            c.typeBlock.action.id = -1;
            c.baseRadius = 0.25f;
            c.position[0] = -2.01f;
            c.position[2] = 1.0f;
        }
    };
    const auto taken = [&characters] {
        std::vector<CharacterInstance*> out;
        // An exact comparison is right here: a character the handler skipped still holds the very
        // float that was stored.
        for (CharacterInstance& c : characters)
            if (c.position[0] != -2.01f)
                out.push_back(&c);
        return out;
    };
    // The event step takes no arguments and walks the global character array, so that array is
    // pointed at the local characters and restored before they go away.
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    gCharacterInstances = characters;
    gCharacterCount = 3;
    outside();
    Builder_EventStep();
    ASSERT_EQ(taken(), std::vector<CharacterInstance*>{&characters[0]});
    // The wall at -2.0 plus a margin of 0.05 plus the radius of 0.25 gives -1.70, so the body and
    // not just its centre ends up inside.
    EXPECT_NEAR(characters[0].position[0], -2.0f + 0.05f + 0.25f, 1e-5f);
    // Sends the first character out again; without this it would already be inside, and a handler
    // that wrongly ran could go unnoticed.
    outside();
    record.flags2 = 0;
    Builder_EventStep();
    EXPECT_TRUE(taken().empty()) << "not a builder level";
    record.flags2 = kLevel2BuiltByBuilder;
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
    world.builderTerrain = nullptr;
    world.builderRecord = nullptr;
}

} // namespace

#include "game/items/GizItem.h"

namespace {

// A gizmo whose owner, found through its links, the test gives.
struct OwnedGizmo : GizmoBase {
    GizmoBase* owner = nullptr;
    GizmoBase* GetGroupLeader() override { return owner; }
};

TEST_F(FrameFixture, TemplateHidingSwitchesOffInstancesThatNoPieceOwns)
{
    const int32_t keptItemType = gGizItemType;
    gGizItemType = 1;
    // Static because the gizmos that point at it are handed to the managers' lists and outlive the
    // body of this test.
    static GizmoBase partTemplate; // the template of a part, no piece's
    auto add = [&](int32_t type, GizmoBase* owner) {
        auto* g = new OwnedGizmo();
        g->manager = managers[type].get();
        g->templateGizmo = &partTemplate;
        g->owner = owner;
        managers[type]->gizmos.Append(g);
        return g;
    };
    GizmoBase* pieceOwner = Place(2, 0.0f, 0.0f, 0.0f); // found as piece 2's before it is bound
    GizmoBase* boundOwner = Place(3, 0.0f, 0.0f, 0.0f);
    // There are two ways to belong to a piece: this owner is bound through builderPiece, while
    // pieceOwner is recognised by its template. Gizmos owned by either must stay on.
    boundOwner->builderPiece = &pieces[3];
    GizmoBase* bareOwner = add(0, nullptr);
    OwnedGizmo* orphan = add(0, nullptr);
    // Having an owner is not enough: this one's owner belongs to no piece itself, so both of them
    // are switched off.
    OwnedGizmo* ownedByBare = add(0, bareOwner);
    OwnedGizmo* owned = add(0, pieceOwner);
    OwnedGizmo* ownedByBound = add(0, boundOwner);
    OwnedGizmo* temporary = add(0, nullptr);
    temporary->flags |= kGizmoTemporary;
    OwnedGizmo* item = add(1, nullptr);
    OwnedGizmo* levelOwn = add(0, nullptr);
    // Without a template it is no instance but a gizmo of the level itself, which the hiding must
    // leave alone.
    levelOwn->templateGizmo = nullptr;

    builder->tutorialActive = 1;
    // Runs first, while the gizmos are still on, since after the real pass the orphan would be off
    // whatever the tutorial did.
    Builder_HideTemplates(builder.get(), &world);
    EXPECT_TRUE(orphan->IsOn()) << "a tutorial hides nothing";

    builder->tutorialActive = 0;
    Builder_HideTemplates(builder.get(), &world);
    for (GizmoBase* g : {bareOwner, static_cast<GizmoBase*>(orphan), static_cast<GizmoBase*>(ownedByBare)})
        EXPECT_EQ(g->flags & (kGizmoActive | kGizmoVisible), 0u);
    for (GizmoBase* g : {pieceOwner, boundOwner, static_cast<GizmoBase*>(owned),
                         static_cast<GizmoBase*>(ownedByBound), static_cast<GizmoBase*>(temporary),
                         static_cast<GizmoBase*>(item), static_cast<GizmoBase*>(levelOwn)})
        EXPECT_TRUE(g->IsOn()) << g;
    gGizItemType = keptItemType;
}

} // namespace

#include "game/gizmos/ComplexGizmos.h"

namespace {

// The parts the complex gizmos took out of their own lists are gizmos of the
// level too, and their characters count.
TEST_F(FrameFixture, CapacityCountsTheComplexGizmosParkedParts)
{
    const int32_t keptType = gComplexGizmoType;
    auto complex = std::make_unique<ComplexGizmoManager>();
    GizmoManager* kept = slots[1].manager;
    // Type 1 now names the complex gizmos, and slot 1 holds their manager, which is how the count
    // finds the parked list.
    slots[1].manager = complex.get();
    gComplexGizmoType = 1;
    GizmoBase parts[3];
    pieces[6].character = 4;
    pieces[6].coupleCharacter = 5;
    // One of the three parts has a piece, with a character and a couple character, so the expected
    // 2 comes from a parked part alone; the parts without a piece must be accepted too.
    parts[0].builderPiece = &pieces[6];
    for (GizmoBase& g : parts)
        complex->parked.Append(&g);
    Place(0, 0.0f, 0.0f, 0.0f);
    Builder_CountCapacity(builder.get(), &world);
    EXPECT_EQ(builder->characterCount, 2);
    for (int32_t i = 0; i < 896; ++i)
        Place(0, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Builder_CountCapacity(builder.get(), &world), 50) << "897 placed and 3 parked are 900 gizmos";
    // The parts are destroyed before the manager, which was declared earlier, so they are unlinked
    // first and its list is left with no pointers to dead gizmos.
    for (GizmoBase& g : parts)
        complex->parked.Unlink(&g);
    slots[1].manager = kept;
    gComplexGizmoType = keptType;
}

} // namespace
