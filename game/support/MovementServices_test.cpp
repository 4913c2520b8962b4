#include "game/support/MovementServices.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/support/CharacterPredicates.h"
#include "game/support/Hanging.h"
#include "game/support/Jumping.h"
#include "game/support/WallContact.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

namespace {

using chartest::CharacterLevelTest;

class MovementServicesTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCharPredicateServices);
        Keep(gJumpServices);
        Keep(gWallServices);
        Keep(gHangServices);
        Keep(gCurrentWorld);
        gCurrentWorld = nullptr;
        gCharPredicateServices = CharPredicateServices_Defaults(); // its keyword answer is the type's text flags
        gJumpServices = JumpServices_Defaults();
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
    gWallServices.surfaceFlags = [](int32_t) { return 7u; };
    MovementServices_Install();
    EXPECT_EQ(gWallServices.surfaceFlags(20), 7u) << "a set entry is kept";

    // The surface table's flags, none outside it.
    ASSERT_NE(gHangServices.surfaceFlagWord, nullptr);
    EXPECT_EQ(gHangServices.surfaceFlagWord(20), gTerrain[20].flags);
    EXPECT_EQ(gHangServices.surfaceFlagWord(kTerrainCount), 0u);
    // The row's flag byte says which ceilings hold a hanging character.
    ASSERT_NE(gHangServices.surfaceFlagByte, nullptr);
    const uint8_t savedByte = gTerrain[20].phobiaBits;
    gTerrain[20].phobiaBits = kSurfaceHangable;
    EXPECT_EQ(gHangServices.surfaceFlagByte(20), kSurfaceHangable);
    gTerrain[20].phobiaBits = savedByte;
    EXPECT_EQ(gHangServices.surfaceFlagByte(-1), 0);
    EXPECT_EQ(gHangServices.surfaceFlagByte(kTerrainCount), 0);

    // The type's values and flags by keyword.
    CharacterInstance* c = Take();
    ASSERT_NE(c, nullptr);
    params[0].jumpSpeed = 4.25f;
    ASSERT_NE(gJumpServices.value, nullptr);
    EXPECT_FLOAT_EQ(gJumpServices.value(c, "jump_speed"), 4.25f);
    EXPECT_FLOAT_EQ(gJumpServices.value(c, "no_such_value"), 0.0f);
    ASSERT_NE(gCharPredicateServices.hasKeyword, nullptr);
    entries[0].kindFlags |= 1u << 3; // "magic"
    EXPECT_TRUE(gCharPredicateServices.hasKeyword(c, "magic"));
    EXPECT_FALSE(gCharPredicateServices.hasKeyword(c, "high_jump"));

    // The ledge probe finds the floor under a point just above it and nothing off it.
    ASSERT_NE(gHangServices.findGround, nullptr);
    float height = -1.0f, normalY = 0.0f;
    const float above[3] = {1.0f, 0.05f, 1.0f};
    ASSERT_TRUE(gHangServices.findGround(above, &height, &normalY));
    EXPECT_NEAR(height, 0.0f, 1e-4f);
    EXPECT_NEAR(normalY, 1.0f, 1e-4f);
    const float off[3] = {500.0f, 0.05f, 0.0f};
    EXPECT_FALSE(gHangServices.findGround(off, &height, &normalY));

    // Without a grip bone the hands hold at the head's height, where the grip was probed.
    c->position[0] = 1.0f;
    c->position[1] = 2.0f;
    c->position[2] = 3.0f;
    c->capsuleBottom = -0.5f;
    c->capsuleTop = 1.5f;
    c->lifeScale = 1.0f;
    float grip[3];
    ASSERT_TRUE(gHangServices.gripPoint(c, grip));
    EXPECT_FLOAT_EQ(grip[0], 1.0f);
    EXPECT_FLOAT_EQ(grip[1], 3.5f);
    EXPECT_FLOAT_EQ(grip[2], 3.0f);

    // No level: no pushblock takes the push.
    ASSERT_NE(gWallServices.pushblockTryStart, nullptr);
    EXPECT_FALSE(gWallServices.pushblockTryStart(c));

    // A pushed obstacle's shake shakes the default game camera.
    ASSERT_NE(gWallServices.cameraShake, nullptr);
    GameCamera camera{};
    GameCamera* const savedCamera = gGameCamDefault;
    gGameCamDefault = &camera;
    gWallServices.cameraShake(0.75f, 1.0f, 0.5f);
    gGameCamDefault = savedCamera;
    EXPECT_FLOAT_EQ(camera.shakeStrength, 0.75f);
    EXPECT_FLOAT_EQ(camera.shakeTimeLeft, 1.0f);
    EXPECT_FLOAT_EQ(camera.shakeSpeed, 0.5f);
    // The special surface's grab test is the default rule.
    EXPECT_EQ(gHangServices.specialGrab, &Surface_SpecialGrabDefault);
}

} // namespace
