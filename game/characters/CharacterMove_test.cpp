#include "game/characters/CharacterMove.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/LinkViewTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/levels/Terrain.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/ActionIds.h"
#include "game/actions/ActionTypes.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/LinkTraversal.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/ConvexCells_test.h"
#include "game/hud/GameTimers.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Character.h"
#include "game/camera/GameCamera.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/LevelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

// The mark a hit that got through leaves on its victim.
bool WasHit(const CharacterInstance* c) { return (c->flags4532 & 0x2u) != 0; }

class CharacterMoveTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        MakeScene();
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        Game_FrameTime = 1.0f / 60.0f;
        // Play is past its first two frames, in which nothing rests.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 100;
    }

    // The death state (the top byte of the state flags) a kill leaves.
    static bool Dying(const CharacterInstance* c) { return (c->stateFlags >> 24) != 0; }

    CharacterInstance* Walker(float x)
    {
        CharacterInstance* c = Take();
        c->sideFlags |= kCharAIControlled;
        c->lifeScale = 1.0f;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, 0.5f, 0.0f};
        Character_SetPosition(c, p);
        Character_UpdateCentrePoint(c); // its box, whose top the deadly volumes test
        return c;
    }
};

TEST_F(CharacterMoveTest, WalkingCharacterSweepsOverTheFloorAndFindsIt)
{
    CharacterInstance* c = Walker(0.0f);
    ASSERT_NE(c->body, nullptr);
    ASSERT_EQ(c->body->scene, scene);
    c->velocity[0] = 3.0f;
    for (int32_t f = 0; f < 60; ++f) {
        c->velocity[0] = 3.0f;
        c->velocity[1] -= 9.8f * Game_FrameTime;
        Character_MoveStep(c);
    }
    // A second of walking: about 3 units along x, standing on the floor.
    EXPECT_NEAR(c->position[0], 3.0f, 0.2f);
    EXPECT_EQ(c->onGround, 0x3) << "touching the ground and near it";
    EXPECT_GT(c->position[1], -0.1f);
    EXPECT_EQ(c->stateFlags & kCharResting, 0u);
}

TEST_F(CharacterMoveTest, TheCapsuleSpansTheBodyAndItsFeetStandOnTheFloor)
{
    // The physics capsule runs from position + bottom to position + top, around
    // the centre point, whatever the two are; standing, the feet (position +
    // bottom) rest on the floor and gravity piles up in no speed while the body rests.
    const struct {
        float bottom, top;
    } cases[] = {{-0.5f, 0.5f}, {0.0f, 1.8f}, {-1.0f, 0.2f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "bottom " << k.bottom << " top " << k.top);
        entries[0].bottom = k.bottom;
        entries[0].top = k.top;
        CharacterInstance* c = Walker(0.0f);
        const float p[3] = {0.0f, 0.3f - k.bottom, 0.0f};
        Character_Teleport(c, p);
        Character_UpdateCentrePoint(c);
        const Character* body = static_cast<const Character*>(c->body);
        EXPECT_NEAR(body->matrix.row[3].y, c->centre[1], 1e-4f);
        EXPECT_NEAR(body->matrix.row[3].y + body->GetFootOffset(), p[1] + k.bottom, 1e-4f);
        for (int32_t f = 0; f < 120; ++f) {
            c->velocity[1] -= 9.8f * Game_FrameTime;
            Character_MoveStep(c);
        }
        EXPECT_EQ(c->onGround, 0x3) << "touching the ground and near it";
        EXPECT_NEAR(c->position[1] + k.bottom, 0.0f, 0.01f);
        EXPECT_EQ(c->velocity[1], 0.0f);
        Character_UpdateCentrePoint(c);
        EXPECT_NEAR(body->matrix.row[3].y, c->centre[1], 0.01f);
        Character_ResetPhysicsBody(c, 0);
    }
}

TEST_F(CharacterMoveTest, RestingCharacterIsNotProbedForGround)
{
    CharacterInstance* c = Walker(0.0f);
    c->onGround = 1;
    c->sched |= kCharSafeThisFrame;
    c->groundHeight = 123.0f;
    Character_MoveStep(c);
    EXPECT_NE(c->stateFlags & kCharResting, 0u);
    EXPECT_EQ(c->groundHeight, 123.0f);
    // Any speed wakes it.
    c->horizontalSpeed = 1.0f;
    Character_MoveStep(c);
    EXPECT_EQ(c->stateFlags & kCharResting, 0u);
    EXPECT_NE(c->groundHeight, 123.0f);
}

TEST_F(CharacterMoveTest, DoomedCharacterIsFinishedUndrawnOrAfterFiveSecondsOrWhenItsFallIsOver)
{
    gFixedActions.doomed = 42;
    game::test::GameSounds sounds({219}); // the sinking sound
    ASSERT_TRUE(sounds.ok());
    struct Case {
        const char* label;
        uint8_t mode;
        uint8_t drawn;
        float time;
        float height;        // where the character stands: 0.5 on the floor, 3 in the air
        float dyingAboveTop; // the surface it sinks below, against the body top
        bool finished;
    } cases[] = {
        {"sinking, drawn", 2, 1, 4.9f, 0.5f, -0.1f, false},
        {"sinking for five seconds", 2, 1, 5.0f, 0.5f, -0.1f, true},
        {"undrawn", 2, 0, 0.0f, 0.5f, -0.1f, true},
        {"sunk below the surface", 2, 1, 1.0f, 0.5f, 0.1f, true},
        {"falling in a kill volume", 1, 1, 1.0f, 3.0f, 0.0f, false},
        {"landed in a kill volume", 1, 1, 1.0f, 0.5f, 0.0f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        Calls().clear();
        CharacterInstance* c = Walker(0.0f);
        const float p[3] = {0.0f, k.height, 0.0f};
        Character_Teleport(c, p);
        c->typeBlock.action.id = 42;
        c->typeBlock.action.mode = k.mode;
        c->visible = k.drawn;
        c->typeBlock.action.timer = k.time;
        c->boxMax[1] = k.height + 0.5f;
        c->dyingHeight = c->boxMax[1] + k.dyingAboveTop;
        Character_MoveStep(c);
        EXPECT_EQ(Dying(c), k.finished);
        EXPECT_TRUE(sounds.Playing().empty()) << "the sinking sound is a player's";
        Character_ResetPhysicsBody(c, 0);
    }

    // A sinking player is heard every step; asked to lose its hearts it loses
    // them instead of dying, and a partner that keeps it spares it.
    CharacterInstance* c = Walker(0.0f);
    c->playerIndex = 0;
    c->typeBlock.action.id = 42;
    c->typeBlock.action.mode = 2;
    c->visible = 1;
    c->hitPoints = 3;
    c->flags4564 |= 0x2000;
    c->typeBlock.action.timer = 5.0f;
    Calls().clear();
    Character_MoveStep(c);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{219});
    EXPECT_FALSE(Dying(c));
    EXPECT_EQ(c->hitPoints, 0);
    c->flags4564 = 0;
    CharacterInstance* keeper = Walker(3.0f);
    keeper->flags4532 |= 0x08000000;
    c->pairPartner = keeper;
    Character_MoveStep(c);
    EXPECT_FALSE(Dying(c)) << "kept by its partner";
    c->pairPartner = nullptr;
    Character_MoveStep(c);
    EXPECT_TRUE(Dying(c));
}

// Each step counts the body's hold down and keeps the body's ground snap off
// only while the character hovers.
TEST_F(CharacterMoveTest, TheStepCountsTheBodyHoldDownAndFollowsTheHoverWithTheGroundSnap)
{
    CharacterInstance* c = Walker(0.0f);
    c->holdTimer = 2.0f;
    Character_MoveStep(c);
    EXPECT_FLOAT_EQ(c->holdTimer, 2.0f - Game_FrameTime);
    const Character* body = static_cast<const Character*>(c->body);
    EXPECT_NE(body->flags & 0x4u, 0u);
    c->hoverHeight = 0.3f;
    Character_MoveStep(c);
    EXPECT_EQ(body->flags & 0x4u, 0u) << "hovering: no snap";
    c->hoverHeight = 0.0f;
    Character_MoveStep(c);
    EXPECT_NE(body->flags & 0x4u, 0u);
}

TEST_F(CharacterMoveTest, DeadlyTerrainStartsTheDoomedFallInItsMode)
{
    Terrain_ResetBuiltIns();
    gFixedActions.doomed = 42;
    Keep(gCharacterLevel.levelWord84);
    Keep(GameCam_TransitionState);
    constexpr uint8_t kKill = 3, kUpKill = 5, kMud = 6;
    struct Case {
        uint8_t terrain;
        float surfaceHeight; // above the feet
        uint8_t contactSurface; // 0 plain, 1 deadly, 32 none
        uint32_t levelWord;
        int32_t blendState;
        int32_t mode; // 0: no fall
        bool hit;
    } cases[] = {
        {kMud, 0.3f, 1, 0, 0, 2, false},
        {kMud, 0.3f, 32, 0, 0, 2, false},
        {kMud, 0.3f, 0, 0x2, 0, 2, false},
        {kMud, 0.3f, 0, 0, 0, 0, true},  // safe ground under the mud: a hit only
        {kMud, 0.3f, 0, 0, 1, 2, false}, // while the camera blends it sinks
        {kMud, -0.3f, 1, 0, 0, 0, false}, // the surface is below the feet
        {kKill, 0.3f, 0, 0, 0, 1, false},
        {kUpKill, 0.4f, 0, 0, 0, 0, false}, // below the body top
        {kUpKill, 0.7f, 0, 0, 0, 3, false},
    };
    for (const Case& k : cases) {
        GameCam_TransitionState = k.blendState;
        gCharacterLevel.levelWord84 = k.levelWord;
        CharacterInstance* c = Walker(0.0f);
        c->visible = 1;
        c->terrain = k.terrain;
        // "upkill" is measured from the body top (0.5 above the position here).
        c->terrainHeight =
            k.terrain == kUpKill ? c->boxMax[1] + k.surfaceHeight - 0.5f : c->position[1] + k.surfaceHeight;
        c->surface = k.contactSurface;
        Character_MoveStep(c);
        const std::string label = std::to_string(k.terrain) + " " + std::to_string(k.surfaceHeight) + " " +
                                  std::to_string(k.contactSurface);
        if (k.mode) {
            EXPECT_EQ(c->typeBlock.action.id, 42) << label;
            EXPECT_EQ(c->typeBlock.action.mode, k.mode) << label;
            EXPECT_EQ(c->dyingHeight, c->terrainHeight) << label;
            if (k.mode == 2) {
                EXPECT_EQ(c->velocity[1], -0.25f) << label;
            }
        } else {
            EXPECT_NE(c->typeBlock.action.id, 42) << label;
        }
        EXPECT_EQ(WasHit(c), k.hit) << label;
        c->stateFlags = 0;
    }
}

TEST_F(CharacterMoveTest, AStepCollectsAtMostEightContacts)
{
    // A ring of twelve posts pressing on the capsule.
    for (int32_t i = 0; i < 12; ++i) {
        const float a = i * 6.2831853f / 12.0f;
        RigidBody* post = kinetest::MakeBoxBody(KineVec(0.1f, 1.0f, 0.1f, 0),
                                                KineIdentityAt(0.35f * std::sin(a), 1.0f, 0.35f * std::cos(a)), 0.0f);
        scene->AddEntity(post);
        owned.push_back(post);
    }
    CharacterInstance* c = Walker(0.0f);
    int32_t most = 0;
    for (int32_t f = 0; f < 10; ++f) {
        c->velocity[0] = 2.0f;
        c->velocity[1] = -1.0f;
        Character_MoveStep(c);
        most = std::max(most, c->contactCount);
    }
    EXPECT_GT(most, 0);
    EXPECT_LE(most, kMoveContacts);
}

TEST_F(CharacterMoveTest, FacingFollowsTheYaw)
{
    CharacterInstance* c = Walker(0.0f);
    c->yaw = 0x4000;
    Character_MoveStep(c);
    EXPECT_NEAR(c->facing[0], 1.0f, 1e-6f);
    EXPECT_NEAR(c->facing[2], 0.0f, 1e-6f);
}

// A ledge whose top is at 0 up to x = 1, then lower ground at -drop.
class CharacterEdgeTest : public CharacterMoveTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        Game_FrameTime = 1.0f / 60.0f;
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        gCharacterLevel.physics = scene;
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        actions[0].flags3 = 0x1; // stops at edges
        gActionTypes = actions;
        gActionTypeCount = 2;
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        CharacterMoveTest::TearDown();
    }
    void Build(float drop)
    {
        RigidBody* ledge = kinetest::MakeBoxBody(KineVec(1.5f, 0.5f, 5, 0), KineIdentityAt(-0.5f, -0.5f, 0), 0.0f);
        RigidBody* low = kinetest::MakeBoxBody(KineVec(5, 0.5f, 5, 0), KineIdentityAt(6, -0.5f - drop, 0), 0.0f);
        for (RigidBody* b : {ledge, low}) {
            scene->AddEntity(b);
            owned.push_back(b);
        }
    }
    // Walks along +x in the given action for two seconds; the final x.
    float Walk(int16_t action)
    {
        CharacterInstance* c = Walker(0.2f);
        c->typeBlock.action.id = action;
        for (int32_t f = 0; f < 120; ++f) {
            c->velocity[0] = 1.5f;
            c->velocity[1] -= 9.8f * Game_FrameTime;
            Character_MoveStep(c);
            c->onGround = c->onGround || f == 0;
        }
        return c->position[0];
    }
    KineScene* previousWorld = nullptr;
    ActionType actions[2];
};

// Lifted at a steady speed under a roof, a character slows and stops short of it, its head about
// 0.3 below; the level's roof height holds it the same way where there is no geometry; with
// neither (and a stale roof below it) it rises on at its speed.
TEST_F(CharacterEdgeTest, ARisingCharacterStopsShortOfTheRoofOverIt)
{
    constexpr float kRoof = 3.0f, kHead = 0.5f, kRise = 2.0f;
    CharacterParams params;
    params.airGravity = -5.0f;
    entries[0].params = &params;
    LevelRecord level;
    Keep(gLevels);
    Keep(gLevelCount);
    Keep(gCurrentLevelIndex);
    gLevels = &level;
    gLevelCount = 1;
    gCurrentLevelIndex = 0;
    struct Case {
        bool roofBox;
        float levelRoof;
        bool held;
    };
    float x = 0.0f; // each case well clear of the last one's roof
    for (const Case& k : {Case{true, kNoCoordinate, true}, Case{false, kRoof, true}, Case{false, kNoCoordinate, false}}) {
        SCOPED_TRACE(testing::Message() << "box " << k.roofBox << " level roof " << k.levelRoof);
        x += 10.0f;
        level.roofY = k.levelRoof;
        if (k.roofBox) {
            RigidBody* roof = kinetest::MakeBoxBody(KineVec(2, 0.25f, 2, 0), KineIdentityAt(x, kRoof + 0.25f, 0), 0.0f);
            scene->AddEntity(roof);
            owned.push_back(roof);
        }
        CharacterInstance* c = Walker(x);
        c->groundProbes[1] = 0.0f; // a roof probed before it was moved up here is none
        float highest = c->position[1];
        for (int32_t f = 0; f < 180; ++f) {
            c->velocity[1] = kRise; // a steady lift, as a hover gives
            Character_MoveStep(c);
            highest = std::max(highest, c->position[1]);
        }
        if (k.roofBox)
            EXPECT_NEAR(c->groundProbes[1], kRoof, 1e-4f) << "the roof the probe found is the character's";
        else
            EXPECT_EQ(c->groundProbes[1], kNoCoordinate);
        if (k.held) {
            EXPECT_NEAR(c->position[1] + kHead, kRoof - 0.3f, 0.05f) << "held where the lift and gravity meet";
            EXPECT_LT(highest + kHead, kRoof - 0.2f) << "the head never met the roof";
        } else {
            EXPECT_NEAR(c->position[1], 0.5f + kRise * 3.0f, 0.01f) << "nothing over it";
        }
        Character_ResetPhysicsBody(c, 0);
    }
}

TEST_F(CharacterEdgeTest, EdgeSafeActionStopsAtADeepDrop)
{
    Build(0.25f);
    EXPECT_LT(Walk(0), 1.05f);
}

TEST_F(CharacterEdgeTest, EdgeSafeActionWalksDownAShallowDrop)
{
    Build(0.15f);
    EXPECT_GT(Walk(0), 2.5f);
}

TEST_F(CharacterEdgeTest, OrdinaryActionWalksOffADeepDrop)
{
    Build(0.25f);
    EXPECT_GT(Walk(1), 2.5f);
}

// A character warped over a link out of view takes its body along: the next
// move step finds it where it was put, on the ground there.
TEST_F(CharacterEdgeTest, AWarpedCharacterTakesItsBodyAlong)
{
    Build(0.5f);
    CharacterInstance* c = Walker(0.0f);
    for (int32_t f = 0; f < 10; ++f) {
        c->velocity[1] -= 9.8f * Game_FrameTime;
        Character_MoveStep(c);
    }
    const float standing = c->position[1]; // on the high floor, its top at 0
    const float savedAllowance = gAIWarpAllowance;
    float savedPoint[3];
    std::copy(gLastWarpPoint, gLastWarpPoint + 3, savedPoint);
    ASSERT_NE(c->brain, nullptr) << "every record has its brain";
    *LinkTraversal_State(c) = LinkTraversalState{};
    gAIWarpAllowance = 1.0f;
    // Its brain's route stands at a link, out of every view.
    AIRoute* const keptRoute = c->brain->route;
    c->brain->route = new AIRoute;
    ConvexLink link;
    auto* point = new AIRoutePoint;
    point->item = &link;
    c->brain->route->AppendPoint(point);
    c->brain->route->current = point;
    LinkView view;
    view.Look(false);

    const float over[3] = {6.0f, -0.5f, 0.0f}; // the point on the low floor
    EXPECT_EQ(LinkTraversal_WarpIfUnseen(c, over, nullptr), 1);
    EXPECT_NEAR(c->position[1], 0.0f, 1e-3f) << "its feet placed on the low floor";
    for (int32_t f = 0; f < 30; ++f) {
        c->velocity[0] = c->velocity[2] = 0.0f;
        c->velocity[1] -= 9.8f * Game_FrameTime;
        Character_MoveStep(c);
    }
    EXPECT_NEAR(c->position[0], 6.0f, 0.05f) << "the body went with it";
    EXPECT_NEAR(c->position[1], standing - 0.5f, 0.01f) << "standing on the low floor as it stood on the high one";
    EXPECT_EQ(c->onGround, 0x3) << "touching the ground and near it";

    *LinkTraversal_State(c) = LinkTraversalState{};
    delete c->brain->route;
    c->brain->route = keptRoute;
    gAIWarpAllowance = savedAllowance;
    std::copy(savedPoint, savedPoint + 3, gLastWarpPoint);
}

// A character put down where it was moved to stands on the ground under its
// new place, not on the ground it probed before; with nothing under it, it
// stays where it is. Lifted, its body goes with it and a step keeps it there.
// Below the level's kill height a player, or a character with nowhere to go
// back to, dies; one with a return point is hurt (when its type asks) and
// walks back; the level's word and the never-falls-out bit keep it alive.
TEST_F(CharacterEdgeTest, FallingOutOfTheLevelKillsOrSendsBackToTheReturnPoint)
{
    static const float home[3] = {0.0f, 0.5f, 0.0f};
    struct Case {
        const char* label;
        float y;
        bool player, returns;
        uint32_t levelWord80, flags4532;
        bool dies, hit;
    } cases[] = {
        {"above the kill height", -3.5f, true, false, 0, 0, false, false},
        {"a player below it", -4.5f, true, false, 0, 0, true, false},
        {"nowhere to go back to", -4.5f, false, false, 0, 0, true, false},
        {"with a return point", -4.5f, false, true, 0, 0, false, true},
        {"a level that keeps its fallers", -4.5f, true, false, 0x20, 0, false, false},
        {"never falls out", -4.5f, true, false, 0, 0x02000000, false, false},
    };
    float x = -20.0f;
    for (const Case& k : cases) {
        gCharacterLevel.levelWord80 = k.levelWord80;
        x -= 3.0f;
        CharacterInstance* c = Walker(x);
        if (k.player)
            c->stateFlags |= kCharPlayerControlled;
        c->returnPoint = k.returns ? home : nullptr;
        c->flags4536 |= 0x80000; // hurt on the way back
        c->flags4532 = k.flags4532;
        const float at[3] = {x, k.y, 0.0f};
        Character_SetPosition(c, at);
        Character_MoveStep(c);
        EXPECT_EQ((c->stateFlags >> 24) != 0, k.dies) << k.label;
        EXPECT_EQ(WasHit(c), k.hit) << k.label;
    }
}

TEST_F(CharacterEdgeTest, PlacingOnTheGroundTakesTheGroundUnderTheNewPlace)
{
    Build(0.5f); // the high floor's top at 0 up to x = 1, the low one's at -0.5 beyond
    CharacterInstance* c = Walker(0.0f);
    struct Case {
        const char* what;
        float x, y;
        int32_t mode;
        float ground, placed;
    };
    // Its position is 0.5 above its feet.
    for (const Case& k : {Case{"a little above the high floor", 0.0f, 0.8f, 0, 0.0f, 0.5f},
                          Case{"sunk into the low floor", 6.0f, -0.3f, 0, -0.5f, 0.0f},
                          Case{"lifted off the low floor", 6.0f, 0.2f, 1, -0.5f, 0.02f},
                          Case{"over nothing", 40.0f, 3.0f, 0, kNoCoordinate, 3.0f}}) {
        const float p[3] = {k.x, k.y, 0.0f};
        Character_SetPosition(c, p);
        c->groundHeight = 0.25f; // what it probed before it was moved
        c->groundNormal[0] = 0.6f, c->groundNormal[1] = 0.8f;
        Character_AlignToGround(c);
        Character_PlaceOnGround(c, k.mode, 1);
        EXPECT_NEAR(c->groundHeight, k.ground, 1e-3f) << k.what;
        EXPECT_NEAR(c->position[1], k.placed, 1e-3f) << k.what;
        if (k.ground != kNoCoordinate) {
            EXPECT_NEAR(c->groundNormal[1], 1.0f, 1e-4f) << k.what << ": the floor's own normal";
        }
    }
    // The lifted one's body went with it: a still step finds it on the floor.
    const float p[3] = {6.0f, 0.2f, 0.0f};
    Character_SetPosition(c, p);
    Character_AlignToGround(c);
    Character_PlaceOnGround(c, 2, 1);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    Character_MoveStep(c);
    EXPECT_NEAR(c->position[1], 0.01f, 0.015f) << "on the floor, not back up at 0.2 where it was put";
}

} // namespace

namespace {

TEST_F(CharacterMoveTest, TheContactFacingTheVelocityIsKeptWithItsSurface)
{
    CharacterInstance* c = Walker(0.0f);
    for (int32_t f = 0; f < 5; ++f) {
        c->velocity[1] = -1.0f;
        Character_MoveStep(c);
    }
    const uint8_t floorOnly = c->contactsFlag;
    EXPECT_EQ(c->wallContact, 0) << "standing on the floor touches no wall";
    // A wall of surface 12 across +x, walked into.
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(0.5f, 2, 5, 0), KineIdentityAt(1.0f, 1, 0), 0.0f);
    wall->geom->surfaceTag = 12;
    scene->AddEntity(wall);
    owned.push_back(wall);
    for (int32_t f = 0; f < 30; ++f) {
        c->velocity[0] = 3.0f;
        c->velocity[1] = -1.0f;
        Character_MoveStep(c);
    }
    ASSERT_EQ(c->contactsFlag, 1);
    EXPECT_EQ(c->storedContact.surface, 12);
    EXPECT_LT(c->storedContact.normal[0], -0.9f) << "the wall's normal faces back along the velocity";
    EXPECT_NEAR(c->storedContact.point[0], 0.5f, 0.05f);
    EXPECT_EQ(c->wallContact, 1);
    if (floorOnly) {
        EXPECT_NE(c->storedContact.surface, 0) << "the wall beats the floor";
    }
    // Stepped away into the open: no contact is left flagged.
    const float away[3] = {-20.0f, 5.0f, 0.0f};
    Character_SetPosition(c, away);
    c->velocity[0] = 0.0f;
    c->velocity[1] = -0.1f;
    Character_MoveStep(c);
    EXPECT_EQ(c->contactsFlag, 0);
    EXPECT_EQ(c->wallContact, 0);
}

// Rest needs a speed below the type's rest speed times the scale, and nothing
// that keeps the character awake.
TEST_F(CharacterMoveTest, RestingNeedsTheRestSpeedAndNothingThatKeepsItAwake)
{
    Terrain_ResetBuiltIns();
    ActionType actions[2];
    actions[1].flags3 = 0x400000; // may rest in the air
    gActionTypes = actions;
    gActionTypeCount = 2;
    gFixedActions.slide = 50;
    gFixedActions.frozen = 29;
    CharacterInstance* c = Walker(0.0f);
    GamePadState pad;
    params[0].restSpeed = 0.5f;
    struct Case {
        const char* label;
        float speed;
        void (*set)(CharacterInstance*, GamePadState*);
        bool rests;
    } cases[] = {
        {"slow", 0.8f, [](CharacterInstance*, GamePadState*) {}, true},
        {"too fast", 1.2f, [](CharacterInstance*, GamePadState*) {}, false},
        {"stick held", 0.8f, [](CharacterInstance*, GamePadState* p) { p->stickMagnitude = 0.3f; }, false},
        {"sliding", 0.8f, [](CharacterInstance* c, GamePadState*) { c->typeBlock.action.id = 50; }, false},
        {"always slides", 0.8f, [](CharacterInstance* c, GamePadState*) { c->entry->kindFlags |= 0x800; }, false},
        {"slippery ground", 0.8f, [](CharacterInstance* c, GamePadState*) { c->surface = 17; }, false},
        {"stays awake", 0.0f, [](CharacterInstance* c, GamePadState*) { c->typeBlock.flags3800 |= 0x40000000; }, false},
        {"pushed by magic", 0.0f, [](CharacterInstance* c, GamePadState*) { c->typeBlock.action.id = 27; }, false},
        {"teleporting", 0.0f, [](CharacterInstance* c, GamePadState*) { c->typeBlock.action.id = 14; }, false},
        {"frozen", 0.0f, [](CharacterInstance* c, GamePadState*) { c->typeBlock.action.id = 29; }, false},
        {"frozen state", 0.0f, [](CharacterInstance* c, GamePadState*) { c->flags4544 |= 0x80000; }, false},
        {"in the air", 0.0f, [](CharacterInstance* c, GamePadState*) { c->onGround = 0; }, false},
        {"in the air, may rest there", 0.0f,
         [](CharacterInstance* c, GamePadState*) {
             c->onGround = 0;
             c->typeBlock.action.id = 1;
         },
         true},
    };
    for (const Case& k : cases) {
        pad = GamePadState{};
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->typeBlock.flags3800 = 0;
        c->flags4544 = 0;
        c->entry->kindFlags = 0;
        c->surface = 0;
        c->scale = 2.0f; // a rest speed of 1.0
        c->onGround = 1;
        c->sched |= kCharSafeThisFrame;
        c->stateFlags &= ~kCharResting;
        c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        c->horizontalSpeed = k.speed;
        k.set(c, &pad);
        Character_MoveStep(c);
        EXPECT_EQ((c->stateFlags & kCharResting) != 0, k.rests) << k.label;
    }
    c->typeBlock.control = nullptr;
}

// A type or action that never moves stops; otherwise the held-still mark goes,
// unless a free character with its input held back keeps it.
TEST_F(CharacterMoveTest, StopOnDemandZeroesTheWalkOrLetsTheHeldStillMarkGo)
{
    ActionType actions[2];
    actions[1].flags3 = 0x100; // never moves
    gActionTypes = actions;
    gActionTypeCount = 2;
    CharacterInstance* c = Walker(0.0f);
    struct Case {
        const char* label;
        bool dontMove;
        int16_t action;
        uint32_t stateFlags;
        uint32_t word4352;
        bool stops, keepsMark;
    } cases[] = {
        {"plain", false, -1, 0, 0, false, false},
        {"a type that does not move", true, -1, 0, 0, true, true},
        {"an action that does not move", false, 1, 0, 0, true, true},
        {"input held back, free", false, -1, 0x400, 0, false, true},
        {"input held back, held", false, -1, 0x400, 1, false, false},
        {"input held back, in a techno gizmo", false, 77, 0x400, 0, false, false},
        {"input held back, pushed by magic", false, 27, 0x400, 0, false, false},
        {"input held back, no stop", false, -1, 0x400 | 0x80000, 0, false, false},
        {"no ground probe", false, -1, 0x100, 0, false, true},
    };
    for (const Case& k : cases) {
        params[0].flagWords[kFlagWordA] = k.dontMove ? 1u << 7 : 0u;
        c->typeBlock.action.id = k.action;
        c->stateFlags = (c->stateFlags & ~0xFFFFFFu & ~kCharResting) | k.stateFlags | kCharInUse | 2;
        c->word4352 = k.word4352;
        c->sched |= 0x4000;
        c->velocity[0] = 1.0f;
        c->velocity[1] = 0.0f;
        const float x = c->position[0];
        Character_MoveStep(c);
        EXPECT_EQ(c->velocity[0] == 0.0f, k.stops) << k.label;
        EXPECT_EQ(c->position[0] == x, k.stops) << k.label;
        EXPECT_EQ((c->sched & 0x4000) != 0, k.keepsMark) << k.label;
    }
}

// A puppet counts its time down and moves only while its action lets it; a
// taken-over character is steered by its rider and makes no step of its own.
TEST_F(CharacterMoveTest, APuppetCountsDownAndATakenOverCharacterIsSteered)
{
    CharacterInstance* c = Walker(0.0f);
    c->typeBlock.action.id = 141;
    c->typeBlock.action.timer = 1.0f;
    for (uint8_t moves : {0, 1}) {
        c->typeBlock.action.bytes2[1] = moves;
        const float x = c->position[0];
        c->velocity[0] = 3.0f;
        Character_MoveStep(c);
        EXPECT_EQ(c->position[0] != x, moves == 1) << int(moves);
    }
    EXPECT_FLOAT_EQ(c->typeBlock.action.timer, 1.0f - 2.0f * Game_FrameTime);

    gFixedActions.beenTakenOver = 58;
    CharacterInstance* rider = Walker(2.0f);
    c->typeBlock.action.id = 58;
    c->typeBlock.controller = rider;
    const float x = c->position[0];
    c->velocity[0] = 3.0f;
    Character_MoveStep(c);
    EXPECT_EQ(c->position[0], x);
    c->typeBlock.controller = nullptr;
    Character_MoveStep(c);
    EXPECT_NE(c->position[0], x) << "without its rider it moves again";
}

// Landing from a fall on flat ground in a driving area jolts the player down.
TEST_F(CharacterMoveTest, AHardLandingInADrivingAreaPressesThePlayerDown)
{
    struct Case {
        const char* label;
        int32_t driving;
        bool player;
        uint8_t wasOnGround;
        float fall;
        bool pressed;
    } cases[] = {
        {"landing", 1, true, 0, -3.0f, true},
        {"not a driving area", 0, true, 0, -3.0f, false},
        {"not a player", 1, false, 0, -3.0f, false},
        {"on the ground already", 1, true, 1, -3.0f, false},
        {"not falling", 1, true, 0, 0.0f, false},
    };
    float x = 0.0f;
    for (const Case& k : cases) {
        gCharacterLevel.drivingVehicleArea = k.driving;
        x += 2.0f;
        CharacterInstance* c = Walker(x);
        if (k.player)
            c->stateFlags |= kCharPlayerControlled;
        const float above[3] = {x, 0.52f, 0.0f};
        Character_SetPosition(c, above);
        c->previousPosition[1] = 1.0f;
        c->previousOnGround = k.wasOnGround;
        c->verticalSpeed = k.fall;
        c->velocity[1] = -3.0f;
        Character_MoveStep(c);
        ASSERT_NE(c->onGround & 1, 0) << k.label;
        EXPECT_EQ(c->velocity[1] == -10.0f, k.pressed) << k.label;
    }
}

// The special cases of deadly terrain: who it leaves alone, who walks back to
// its return point, swamp over the head, and what the Doomed fall starts with.
TEST_F(CharacterMoveTest, DeadlyTerrainLeavesSomeAloneSendsOthersBackAndStartsTheFallClean)
{
    Terrain_ResetBuiltIns();
    gFixedActions.doomed = 42;
    gFixedActions.ballooning = 89;
    constexpr uint8_t kKill = 3, kMud = 6, kSwamp = 9;
    static const float home[3] = {5.0f, 0.5f, 0.0f};
    enum Outcome { kNothing, kDoomed, kBack, kDead };
    struct Case {
        const char* label;
        uint8_t terrain;
        void (*set)(CharacterInstance*);
        Outcome outcome;
    } cases[] = {
        {"player in kill", kKill, [](CharacterInstance* c) { c->stateFlags |= kCharPlayerControlled; }, kDoomed},
        {"hazard-proof in mud", kMud,
         [](CharacterInstance* c) {
             c->stateFlags |= kCharPlayerControlled;
             c->entry->params->flags |= kParamsHazardProtection;
         },
         kNothing},
        {"a vehicle in mud", kMud, [](CharacterInstance* c) { c->entry->kindFlags |= 0x2000; }, kNothing},
        {"ballooning", kKill, [](CharacterInstance* c) { c->typeBlock.action.id = 89; }, kNothing},
        {"never falls out", kKill, [](CharacterInstance* c) { c->flags4532 |= 0x02000000; }, kNothing},
        {"in builder play", kKill, [](CharacterInstance*) { gBuilderPlayMode = 1; }, kNothing},
        {"floating over mud", kMud, [](CharacterInstance* c) { c->entry->params->flagWords[kFlagWordC] |= 1u << 3; },
         kNothing},
        {"with a return point", kKill,
         [](CharacterInstance* c) {
             c->returnPoint = home;
             c->flags4536 |= 0x80000;
         },
         kBack},
        {"swamp over the head", kSwamp, [](CharacterInstance*) {}, kDead},
    };
    float x = 0.0f;
    for (const Case& k : cases) {
        gBuilderPlayMode = 0;
        params[0] = CharacterParams{};
        entries[0].kindFlags = 0;
        x += 4.0f;
        CharacterInstance* c = Walker(x);
        CharacterInstance* holder = Walker(x + 2.0f);
        holder->typeBlock.standOn = c;
        c->visible = 1;
        c->typeBlock.action.id = -1;
        c->dyingAnimation = 77; // the model has no such animation
        k.set(c);
        c->terrain = k.terrain;
        c->terrainHeight = c->boxMax[1] + 0.3f;
        c->surface = 32;
        c->hitPoints = 3;
        Character_MoveStep(c);
        EXPECT_EQ(c->typeBlock.action.id == 42, k.outcome == kDoomed) << k.label;
        EXPECT_EQ(WasHit(c), k.outcome == kBack) << k.label;
        EXPECT_EQ((c->stateFlags >> 24) != 0, k.outcome == kDead) << k.label;
        if (k.outcome == kDoomed) {
            EXPECT_EQ(c->typeBlock.action.animation, 5) << "the fallback dying animation";
            EXPECT_EQ(holder->typeBlock.standOn, nullptr) << "its holders let it go";
            EXPECT_EQ(c->hitPoints, 0) << "every heart lost as it starts to die";
        } else if (k.outcome == kNothing) {
            EXPECT_EQ(holder->typeBlock.standOn, c) << k.label;
        }
        holder->typeBlock.standOn = nullptr;
    }
    gBuilderPlayMode = 0;
}

// A damaging surface touched hurts the character, throws it back from the
// contact (a recoil of 0.8 up, 0.8 away for 0.3 seconds, facing the surface)
// and marks it; without a body step the contact it kept is the one examined.
// The level without knock-back hurts without the throw, and a character the
// blow killed is left to its death.
TEST_F(CharacterMoveTest, ADamagingSurfaceTouchedHurtsOnceKnocksBackAndMarksTheCharacter)
{
    Terrain_ResetBuiltIns();
    const LevelRecord* savedNoKnockBack = gNoKnockBackLevel;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount, savedIndex = gCurrentLevelIndex;
    LevelRecord level{};
    gLevels = &level;
    gLevelCount = 1;
    gCurrentLevelIndex = 0;
    struct Case {
        const char* label;
        uint8_t surface;
        uint32_t flags4536;
        float shield;
        bool noKnockBackLevel;
        uint8_t hitPoints;
        bool hit, knocked, marked;
    } cases[] = {
        {"damage", 23, 0x04000000, 0.0f, false, 3, true, true, true},
        {"damage, not tested", 23, 0, 0.0f, false, 3, false, false, false},
        {"damage, shielded", 23, 0x04000000, 1.0f, false, 3, false, false, true},
        {"damage, level without knock-back", 23, 0x04000000, 0.0f, true, 3, true, false, true},
        {"damage, the last heart", 23, 0x04000000, 0.0f, false, 1, true, false, true},
        {"plain ground", 0, 0x04000000, 0.0f, false, 3, false, false, false},
    };
    for (const Case& k : cases) {
        gNoKnockBackLevel = k.noKnockBackLevel ? &level : nullptr;
        CharacterInstance* c = Take();
        c->lifeScale = 1.0f;
        c->flags4536 = k.flags4536;
        c->typeBlock.shield = k.shield;
        c->typeBlock.action.id = -1;
        c->hitPoints = k.hitPoints;
        c->contactsFlag = 1;
        c->storedContact.surface = k.surface;
        c->storedContact.normal[0] = 1.0f; // the surface pushes along +x
        c->storedContact.normal[1] = c->storedContact.normal[2] = 0.0f;
        c->sched &= ~0x400u;
        Character_MoveStep(c);
        EXPECT_EQ(WasHit(c), k.hit) << k.label;
        EXPECT_EQ(c->typeBlock.action.id == kActionRecoil, k.knocked) << k.label;
        if (k.knocked) {
            EXPECT_FLOAT_EQ(c->recoilState.speed, 0.8f) << k.label;
            EXPECT_FLOAT_EQ(c->typeBlock.action.timer, 0.3f) << k.label;
            EXPECT_EQ(c->targetYaw, 0xC000u) << "it faces back towards the surface";
            EXPECT_EQ(c->onGround, 0) << "thrown off the ground";
        }
        EXPECT_EQ((c->sched & 0x400) != 0, k.marked) << k.label;
        if (k.hitPoints == 1) {
            EXPECT_NE(c->stateFlags >> 24, 0u) << "the blow killed it: its death is not thrown back";
        }
    }
    gNoKnockBackLevel = savedNoKnockBack;
    gLevels = savedLevels;
    gLevelCount = savedCount;
    gCurrentLevelIndex = savedIndex;
}

// Ground found marks the character; with the snap-back switch on, no ground
// sends it back to where it stood.
TEST_F(CharacterMoveTest, NoGroundSnapsBackOnlyWithTheSwitchAndGroundMarksTheCharacter)
{
    Keep(gSnapBack);
    for (int32_t snap : {0, 1}) {
        gSnapBack = snap;
        CharacterInstance* c = Walker(0.0f);
        for (int32_t f = 0; f < 5; ++f) {
            c->velocity[1] = -1.0f;
            Character_MoveStep(c);
        }
        EXPECT_NE(c->typeBlock.flags3800 & 0x2, 0u);
        EXPECT_NE(c->sched & 0x2, 0u);
        const float open[3] = {-20.0f, 5.0f, 0.0f};
        Character_SetPosition(c, open);
        c->previousPosition[0] = -19.0f;
        c->previousPosition[2] = 1.0f;
        c->velocity[0] = 2.0f;
        c->velocity[1] = -0.1f;
        Character_MoveStep(c);
        EXPECT_EQ(c->typeBlock.flags3800 & 0x2, 0u) << snap;
        if (snap) {
            EXPECT_FLOAT_EQ(c->position[0], -19.0f);
            EXPECT_FLOAT_EQ(c->position[2], 1.0f);
            EXPECT_EQ(c->velocity[0], 0.0f);
        } else {
            EXPECT_LT(c->position[0], -19.5f);
        }
        c->stateFlags = 0;
    }
}

} // namespace

namespace {

// Nothing rests in the level's first two frames unless it was placed to
// (control bits 0 or 2), nor in a flagged camera zone, where the rest speed is 0.
TEST_F(CharacterMoveTest, NothingRestsInTheFirstTwoFramesOrInAFlaggedCameraZone)
{
    Terrain_ResetBuiltIns();
    Keep(gCharInFlaggedCameraZone);
    uint32_t& frame = gKuboGameFramework.frame.frameCount;
    static int32_t flaggedZone = 0;
    // The game's frame counter is the framework's.
    Keep(gGameFramework);
    Keep(gKuboGameFramework.frame.frameCount);
    gGameFramework = &gKuboGameFramework;
    gCharInFlaggedCameraZone = [](const void*, const CharacterInstance*) { return flaggedZone; };
    CharacterInstance* c = Walker(0.0f);
    params[0].restSpeed = 0.5f;
    const struct {
        uint32_t frame;
        uint32_t controlFlags;
        int32_t zone;
        bool rests;
    } cases[] = {
        {0, 0, 0, false}, {1, 0, 0, false}, {1, 0x1, 0, true}, {0, 0x4, 0, true}, {2, 0, 0, true}, {5, 0, 1, false},
    };
    for (const auto& k : cases) {
        frame = k.frame;
        flaggedZone = k.zone;
        c->controlFlags = k.controlFlags;
        c->onGround = 1;
        c->sched |= kCharSafeThisFrame;
        c->stateFlags &= ~kCharResting;
        c->scale = 2.0f;
        c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        c->horizontalSpeed = 0.8f;
        Character_MoveStep(c);
        EXPECT_EQ((c->stateFlags & kCharResting) != 0, k.rests)
            << "frame " << k.frame << " control " << k.controlFlags << " zone " << k.zone;
    }
}

} // namespace

namespace {

// A floating character gliding on the navigation graph moves by its velocity
// over its AI's current cell and eases towards a tenth above it; it counts as
// on the ground and its body is not swept through the scene.
TEST_F(CharacterMoveTest, AGliderFollowsItsCellOfTheGraph)
{
    Keep(gGameTimers);
    gGameTimers.play.time = 0.0f; // the bob at its middle
    AIManager manager;
    auto* graph = new ConvexGraph;
    manager.graphs.Append(graph);
    ConvexNode* cell = ai::test::SquareCell(-5.0f, -5.0f, 10.0f, 1.0f);
    graph->AddNode(cell);
    CharacterInstance* c = Walker(0.0f); // its body point at 0
    ASSERT_NE(c->brain, nullptr) << "every record has its brain";
    Brain& brain = *c->brain;
    Brain_Register(&brain, &manager);
    brain.currentNode = cell;
    c->flags4556 |= 0x10000000;
    c->velocity[0] = 3.0f;
    c->onGround = 0;
    Character_MoveStep(c);
    EXPECT_NEAR(c->position[0], 3.0f * Game_FrameTime, 1e-5f);
    EXPECT_NEAR(c->position[1], Math_LerpFrameScaled(0.0f, 1.1f, 2.8f), 1e-5f);
    EXPECT_GT(c->position[1], 0.0f);

    // Without a cell it keeps its height and goes on.
    brain.currentNode = nullptr;
    const float y = c->position[1];
    const float x = c->position[0];
    Character_MoveStep(c);
    EXPECT_FLOAT_EQ(c->position[1], y);
    EXPECT_NEAR(c->position[0], x + 3.0f * Game_FrameTime, 1e-5f);
    Brain_Unregister(&brain, &manager);
}

} // namespace

namespace {

// A throttled character's update frame: its body is sent from where the last
// update left it to the point it coasted to, over the time since then.
TEST_F(CharacterMoveTest, AThrottledCharacterIsSentToThePointItCoastedTo)
{
    const float t = 3.0f / 60.0f; // three frames since the last update
    struct Case {
        const char* name;
        uint32_t sched;
        float velocity[3];
        float target[3];
        float x, z, rise;
    } cases[] = {
        {"throttled: to its coasted point", kCharUpdatedThisFrame, {5.0f, 0.0f, -5.0f}, {0.6f, 0.5f, 0.3f}, 0.6f, 0.3f,
         0.0f},
        {"full rate: by its velocity", kCharUpdatedThisFrame | kCharFullRate, {5.0f, 0.0f, -5.0f}, {0.6f, 0.5f, 0.3f},
         0.25f, -0.25f, 0.0f},
        {"throttled: rising no faster than it goes across", kCharUpdatedThisFrame, {0.0f, 30.0f, 0.0f},
         {0.3f, 0.5f, 0.4f}, 0.3f, 0.4f, 0.5f},
    };
    for (const Case& k : cases) {
        CharacterInstance* c = Walker(0.0f);
        c->sched = k.sched;
        c->updateTime = t;
        for (int32_t i = 0; i < 3; ++i) {
            c->velocity[i] = k.velocity[i];
            c->savedPosition[i] = k.target[i];
        }
        const float y0 = c->position[1];
        Game_FrameTime = t;
        Character_MoveStep(c);
        EXPECT_NEAR(c->position[0], k.x, 0.02f) << k.name;
        EXPECT_NEAR(c->position[2], k.z, 0.02f) << k.name;
        EXPECT_NEAR(c->position[1] - y0, k.rise, 0.05f) << k.name;
        Character_ResetPhysicsBody(c, 0); // out of the next case's way
    }
}

TEST_F(CharacterMoveTest, AThrottledCharacterSentToItsPointIsStoppedByAWallOnTheWay)
{
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(0.1f, 2.0f, 2.0f, 0.0f), KineIdentityAt(0.6f, 1.0f, 0.0f), 0.0f);
    scene->AddEntity(wall);
    owned.push_back(wall);
    CharacterInstance* c = Walker(0.0f);
    c->sched = kCharUpdatedThisFrame;
    c->updateTime = Game_FrameTime = 3.0f / 60.0f;
    const float target[3] = {1.2f, 0.5f, 0.0f};
    for (int32_t i = 0; i < 3; ++i)
        c->savedPosition[i] = target[i];
    Character_MoveStep(c);
    EXPECT_GT(c->position[0], 0.1f) << "it set out";
    EXPECT_LT(c->position[0], 0.5f - c->baseRadius + 0.05f) << "and stopped at the wall";
}

} // namespace

namespace {

// A level built in the level builder: one gizmo type whose manager holds the
// placed pieces, on the current world.
class CharacterOnBuiltLevelTest : public CharacterMoveTest {
protected:
    KineScene* previousWorld = nullptr;
    GizmoTypeRecord record{};
    GizmoTypeRegistry registry{1, 0, &record};
    GizmoSysSlot slot{};
    std::unique_ptr<GizmoManager> manager = std::make_unique<GizmoManager>();
    GizmoSys sys{};
    LevelRecord level{};
    WorldInfo world;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};
    BuilderPiece wall{};

    void SetUp() override
    {
        CharacterMoveTest::SetUp();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene); // the ground probe runs on the level's collision world
        Keep(gGizmoTypes);
        Keep(gCurrentWorld);
        gGizmoTypes = &registry;
        slot = GizmoSysSlot{&record, 0, 0, nullptr, 0, manager.get()};
        sys.slots = &slot;
        world.gizmoSys = &sys;
        level.flags2 = kLevel2BuiltByBuilder;
        world.level = &level;
        gCurrentWorld = &world;
        wall.mapSizeX = wall.mapSizeZ = 2;
        wall.baseMap = baseMap;
        wall.heightMap = heightMap;
        wall.studSnap = 1;
        wall.navMesh = 1; // "Block"
        std::strcpy(wall.name, "Wall");
        world.builderPieces = &wall;
    }
    void TearDown() override
    {
        manager.reset(); // the placed gizmos go with it
        Collision_SetWorld(previousWorld);
        CharacterMoveTest::TearDown();
    }
    // A wall laid on the floor at stud (x, z) of the grid.
    void PlaceWall(float x, float z)
    {
        auto* g = new GizmoBase();
        std::strcpy(g->name, wall.name);
        g->builderPiece = &wall;
        const float S = Builder_StudSize();
        const float p[3] = {x * S, 0.0f, z * S};
        std::memcpy(g->position, p, sizeof p);
        manager->gizmos.Append(g);
        Builder_UpdatePlacement(builder.get(), g, nullptr);
    }
    // The builder's answer a character standing at x, z learns from its ground probe.
    int32_t LearntAt(float x, float z)
    {
        CharacterInstance* c = Walker(x);
        const float p[3] = {x, 0.5f, z};
        Character_SetPosition(c, p);
        c->builderBlock = -1;
        for (int32_t f = 0; f < 3; ++f) {
            c->velocity[1] = -1.0f;
            Character_MoveStep(c);
        }
        return c->builderBlock;
    }
};

// The ground probe asks the builder what placed pieces make of the spot:
// a character over a wall is blocked, over an empty cell free, and where the
// point has no stud cell, or on a level the builder did not build, it hears 4.
TEST_F(CharacterOnBuiltLevelTest, TheGroundProbeLearnsWhatPlacedPiecesMakeOfTheSpot)
{
    const float S = Builder_StudSize();
    PlaceWall(20.0f, 0.0f);
    EXPECT_EQ(LearntAt(20.0f * S, 0.0f), kBuilderBlocked);
    EXPECT_EQ(LearntAt(40.0f * S, 0.0f), kBuilderNoBlock);
    // The probe point moves half a stud on: this lands it in stud column -1.
    EXPECT_EQ(LearntAt(-160.5f * S - 0.0381f, 0.0f), kBuilderNoCell);
    level.flags2 = 0;
    EXPECT_EQ(LearntAt(20.0f * S, 0.0f), kBuilderNoCell);
}

} // namespace
