
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/Hanging.h"
#include "game/characters/CharacterHanging.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/levels/LevelPaths.h"
#include "game/actions/WallContact.h"
#include "game/characters/PushAndWall.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using chartest::CharacterLevelTest;

class MovementServicesTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gWallServices);
        Keep(gHangServices);
        Keep(gCurrentWorld);
        gCurrentWorld = nullptr;
        gWallServices = WallServices{};
        gHangServices = HangServices{};
        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }
    KineScene* previousWorld = nullptr;
};

TEST_F(MovementServicesTest, EmptyEntriesGetTheGamesOwnAnswersAndSetOnesAreKept)
{
    // The surface table's flags, none outside it.
    EXPECT_EQ(Hang_SurfaceFlagWord(20), gTerrain[20].flags);
    EXPECT_EQ(Hang_SurfaceFlagWord(kTerrainCount), 0u);
    // The row's flag byte says which ceilings hold a hanging character.
    const uint8_t savedByte = gTerrain[20].phobiaBits;
    gTerrain[20].phobiaBits = kSurfaceHangable;
    EXPECT_EQ(Hang_SurfaceFlagByte(20), kSurfaceHangable);
    gTerrain[20].phobiaBits = savedByte;
    EXPECT_EQ(Hang_SurfaceFlagByte(-1), 0);
    EXPECT_EQ(Hang_SurfaceFlagByte(kTerrainCount), 0);

    // The type's values and flags by keyword.
    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    params[0].jumpSpeed = 4.25f;
    Character_StartModeAction(c, kJumpModeQuiet6, -1);
    EXPECT_FLOAT_EQ(c->velocity[1], 4.25f) << "a jump leaves at the type's \"jump_speed\"";
    entries[0].kindFlags |= 1u << 3; // "magic"
    EXPECT_TRUE(Character_HasKeyword(c, "magic"));
    EXPECT_FALSE(Character_HasKeyword(c, "high_jump"));

    // The ledge probe finds the floor under a point just above it and nothing off it.
    float height = -1.0f, normalY = 0.0f;
    const float above[3] = {1.0f, 0.05f, 1.0f};
    ASSERT_TRUE(Hang_FindGround(above, &height, &normalY));
    EXPECT_NEAR(height, 0.0f, 1e-4f);
    EXPECT_NEAR(normalY, 1.0f, 1e-4f);
    const float off[3] = {500.0f, 0.05f, 0.0f};
    EXPECT_FALSE(Hang_FindGround(off, &height, &normalY));

    // Without a grip bone the hands hold at the head's height, where the grip was probed.
    c->position[0] = 1.0f;
    c->position[1] = 2.0f;
    c->position[2] = 3.0f;
    c->capsuleBottom = -0.5f;
    c->capsuleTop = 1.5f;
    c->lifeScale = 1.0f;
    float grip[3];
    Hang_GripPoint(c, grip);
    EXPECT_FLOAT_EQ(grip[0], 1.0f);
    EXPECT_FLOAT_EQ(grip[1], 3.5f);
    EXPECT_FLOAT_EQ(grip[2], 3.0f);

    // No level: no pushblock takes the push.
    EXPECT_FALSE(Wall_PushblockTryStart(c));

    // A pushed obstacle's shake shakes the default game camera.
    GameCamera camera{};
    GameCamera* const savedCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    Wall_CameraShake(0.75f, 1.0f, 0.5f);
    gGameCamDefault = savedCamera;
    EXPECT_FLOAT_EQ(camera.shakeStrength, 0.75f);
    EXPECT_FLOAT_EQ(camera.shakeTimeLeft, 1.0f);
    EXPECT_FLOAT_EQ(camera.shakeSpeed, 0.5f);

    // A type that climbs anything may hang from any surface; its other flags do not count.
    const uint32_t savedWordE = params[0].flagWords[kFlagWordE];
    params[0].flagWords[kFlagWordE] = 0x1u;
    const uint8_t savedBits3 = gTerrain[3].phobiaBits;
    gTerrain[3].phobiaBits = 0; // a surface no one hangs from
    EXPECT_EQ(Hang_AbilityFlags(c), 0u);
    EXPECT_EQ(Character_CanHangOnSurface(c, 3), 0);
    params[0].flagWords[kFlagWordE] = 0x8u; // "climb_anything"
    EXPECT_EQ(Hang_AbilityFlags(c), 0x8u);
    EXPECT_EQ(Character_CanHangOnSurface(c, 3), 1);
    params[0].flagWords[kFlagWordE] = savedWordE;
    gTerrain[3].phobiaBits = savedBits3;
}

// A push-obstacle path near the pusher becomes its guide path, the push
// steers onto it once and forgets it; a farther path or another kind is no
// guide. A type that keeps its facing leaves a wall shuffle without turning.
TEST_F(MovementServicesTest, ThePushFollowsANearPushPathAndAKeepFacingTypeDoesNotTurnAbout)
{
    Keep(gPathKindPushObstacle);
    gPathKindPushObstacle = 7;
    std::vector<RyPoint3> points = {{0, 0, 0}, {10, 0, 0}};
    RySceneSpline spline;
    spline.points.data = points.data();
    spline.points.count = uint32_t(points.size());
    RyGScene levelScene{};
    PathRecord record{&spline, nullptr, nullptr, 7, 0};
    WorldInfo world;
    world.levelScene = &levelScene;
    world.paths = &record;
    world.pathCount = 1;
    gCurrentWorld = &world;

    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    const struct {
        float z;
        uint16_t kind;
        bool guided;
    } cases[] = {{0.1f, 7, true}, {0.3f, 7, false}, {0.1f, 3, false}};
    for (const auto& k : cases) {
        record.kind = k.kind;
        c->centre[0] = 5.0f;
        c->centre[1] = 0.0f;
        c->centre[2] = k.z;
        c->facingYaw = 0;
        EXPECT_EQ(Wall_FindPushGuidePath(c), k.guided) << k.z << " " << k.kind;
        float rates[3] = {};
        EXPECT_EQ(ActionHandler_Push(c, 0, nullptr, 0.0f, rates), 1u);
        // Facing +z the push asks for 1.0 along z; the path pulls back by ten times the gap.
        EXPECT_NEAR(c->desiredVelocity[2], k.guided ? 1.0f - 10.0f * k.z : 1.0f, 1e-4f) << k.z << " " << k.kind;
        EXPECT_EQ(c->guidePath, nullptr) << "the push forgets the path";
        EXPECT_EQ(Wall_PushGuidePath(c), nullptr);
    }
    gCurrentWorld = nullptr;

    c->facingYaw = 0x1000;
    Character_TurnAbout(c);
    EXPECT_EQ(c->facingYaw, 0x9000);
    params[0].flagWords[kFlagWordD] |= 1u << 2; // what "wall_shuffle_face_wall" in the type's text sets
    Character_TurnAbout(c);
    EXPECT_EQ(c->facingYaw, 0x9000) << "the type keeps its facing";
    params[0].flagWords[kFlagWordD] &= ~(1u << 2);
}

} // namespace
