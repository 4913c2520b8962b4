#include "game/characters/CharacterMove.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/levels/Terrain.h"
#include "game/support/LinkTraversal.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

class CharacterMoveTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        MakeScene();
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        Game_FrameTime = 1.0f / 60.0f;
        gCharacterServices.killCharacter = [](CharacterInstance* c, int32_t cause) {
            Calls().push_back("kill " + std::to_string(c->index) + " " + std::to_string(cause));
        };
    }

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
    static std::vector<int32_t> sounds;
    gCharacterServices.playSound = [](int32_t sound, const float*) { sounds.push_back(sound); };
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
        sounds.clear();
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
        EXPECT_EQ(Calls().size(), k.finished ? 1u : 0u);
        EXPECT_TRUE(sounds.empty()) << "the sinking sound is a player's";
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
    sounds.clear();
    Character_MoveStep(c);
    EXPECT_EQ(sounds, std::vector<int32_t>{219});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(c->hitPoints, 0);
    c->flags4564 = 0;
    CharacterInstance* keeper = Walker(3.0f);
    keeper->flags4532 |= 0x08000000;
    c->pairPartner = keeper;
    Character_MoveStep(c);
    EXPECT_TRUE(Calls().empty()) << "kept by its partner";
    c->pairPartner = nullptr;
    Character_MoveStep(c);
    EXPECT_EQ(Calls().size(), 1u);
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
    static int32_t blend = 0;
    gCharacterServices.cameraBlendState = [] { return blend; };
    gCharacterServices.takeHit = [](CharacterInstance*) { Calls().push_back("hit"); };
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
        {kMud, 0.3f, 0, 0, 1, 0, false}, // not even that while the camera blends
        {kMud, -0.3f, 1, 0, 0, 0, false}, // the surface is below the feet
        {kKill, 0.3f, 0, 0, 0, 1, false},
        {kUpKill, 0.4f, 0, 0, 0, 0, false}, // below the body top at 1.0
        {kUpKill, 0.7f, 0, 0, 0, 3, false},
    };
    for (const Case& k : cases) {
        Calls().clear();
        blend = k.blendState;
        gCharacterLevel.levelWord84 = k.levelWord;
        CharacterInstance* c = Walker(0.0f);
        c->visible = 1;
        c->terrain = k.terrain;
        c->terrainHeight = c->position[1] + k.surfaceHeight;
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
        EXPECT_EQ(Calls() == std::vector<std::string>{"hit"}, k.hit) << label;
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
    const LinkTraversalServices savedServices = gLinkTraversalServices;
    const float savedAllowance = gAIWarpAllowance;
    float savedPoint[3];
    std::copy(gLastWarpPoint, gLastWarpPoint + 3, savedPoint);
    Brain brain(&c->ai.creature);
    c->brain = &brain;
    *LinkTraversal_State(c) = LinkTraversalState{};
    gAIWarpAllowance = 1.0f;
    // The game's own services, with a link that stands out of every view.
    gLinkTraversalServices = LinkTraversalServices{};
    LinkTraversal_InstallNavigator();
    gLinkTraversalServices.linkState = [](CharacterInstance*, AILinkState* out) {
        *out = AILinkState{};
        out->link = out;
        out->objectBound = 1;
        return true;
    };
    gLinkTraversalServices.sphereVisible = [](const float*, float) { return false; };
    gLinkTraversalServices.detach = nullptr;
    gLinkTraversalServices.resetAction = nullptr;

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
    c->brain = nullptr;
    gLinkTraversalServices = savedServices;
    gAIWarpAllowance = savedAllowance;
    std::copy(savedPoint, savedPoint + 3, gLastWarpPoint);
}

// A character put down where it was moved to stands on the ground under its
// new place, not on the ground it probed before; with nothing under it, it
// stays where it is. Lifted, its body goes with it and a step keeps it there.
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

} // namespace
