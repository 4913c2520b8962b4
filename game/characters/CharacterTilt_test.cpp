#include "game/characters/CharacterTilt.h"

#include "game/characters/CharacterQueries.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartest::CharacterLevelTest;

constexpr float kRamp = 0.5235988f; // 30 degrees
constexpr int32_t kRampUnits = 5461;

class CharacterTiltTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gFixedActions);
        Game_FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        if (scene)
            Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }

    // The floor at y = 0 and, from x = 0 on, a 30-degree ramp rising along x.
    void MakeGround()
    {
        MakeScene();
        KineMatrix m = KineIdentity();
        const float s = std::sin(kRamp), co = std::cos(kRamp);
        m.row[0] = KineVec(co, s, 0);
        m.row[1] = KineVec(-s, co, 0);
        m.row[3] = KineVec(0.5f * s, -0.5f * co, 0);
        RigidBody* ramp = kinetest::MakeBoxBody(KineVec(5, 0.5f, 5, 0), m, 0.0f);
        scene->AddEntity(ramp);
        owned.push_back(ramp);
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
    }

    CharacterInstance* Walker(uint32_t traits, float x, float y)
    {
        CharacterInstance* c = Take();
        params[0].traits = traits;
        c->lifeScale = 1.0f;
        c->position[0] = x;
        c->position[1] = y;
        c->previousPosition[0] = x;
        c->previousPosition[1] = y;
        c->placementByte = 2;
        c->onGround = 1;
        c->groundHeight = y;
        c->boxMax[1] = y + 1.0f;
        for (auto& f : c->footProbes)
            f.height = y;
        return c;
    }

    CharacterInstance* FourLegged(float x, float y)
    {
        params[0].footRect[0] = -0.3f;
        params[0].footRect[1] = -0.5f;
        params[0].footRect[2] = 0.3f;
        params[0].footRect[3] = 0.5f;
        return Walker(kTypeFourPointTilt | kTypeSlopeTilt | kTypeGroundHugTilt, x, y);
    }

    KineScene* previousWorld = nullptr;
};

int32_t Signed(uint16_t a) { return static_cast<int16_t>(a); }

TEST_F(CharacterTiltTest, AFourLeggedCharacterFollowsTheGroundUnderItsFeet)
{
    MakeGround();
    CharacterInstance* flat = FourLegged(-20.0f, 0.0f);
    for (int32_t i = 0; i < 10; ++i)
        Character_UpdateTilt(flat, 2);
    EXPECT_NEAR(flat->fourPointNormal[0], 0.0f, 1e-5f);
    EXPECT_NEAR(flat->fourPointNormal[1], 1.0f, 1e-5f);
    EXPECT_NEAR(flat->fourPointNormal[2], 0.0f, 1e-5f);
    EXPECT_EQ(flat->pitch, 0);
    EXPECT_EQ(flat->roll, 0);

    const float y = 2.0f * std::tan(kRamp);
    CharacterInstance* c = FourLegged(2.0f, y);
    Character_UpdateTilt(c, 2);
    const int32_t first = Signed(c->roll);
    // The low feet are still falling onto the ramp, and the tilt eases.
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kRampUnits / 2);
    for (int32_t i = 0; i < 30; ++i)
        Character_UpdateTilt(c, 2);
    // Settled normal: one frame at rate 10 covers a third of what is left.
    c->roll = 0;
    Character_UpdateTilt(c, 2);
    EXPECT_NEAR(Signed(c->roll), kRampUnits / 3, 4);
    for (int32_t i = 0; i < 60; ++i)
        Character_UpdateTilt(c, 2);
    EXPECT_NEAR(c->fourPointNormal[0], -std::sin(kRamp), 1e-3f);
    EXPECT_NEAR(c->fourPointNormal[1], std::cos(kRamp), 1e-3f);
    EXPECT_NEAR(Signed(c->roll), kRampUnits, 8);
    EXPECT_NEAR(Signed(c->pitch), 0, 8);
}

TEST_F(CharacterTiltTest, SteepGroundLimitsTheTiltOnlyWhereTheKindSaysSo)
{
    struct Case {
        float normalY;
        uint32_t traits;
        bool tilted;
    } cases[] = {
        {0.70f, kTypeSlopeTilt, false}, // kind 1: too steep
        {0.71f, kTypeSlopeTilt, true},
        {0.70f, kTypeSlopeTilt | kTypeGroundHugTilt, true}, // kind 2 close to the ground
        {0.71f, 0, false},              // a type that never leans
    };
    for (const Case& k : cases) {
        CharacterInstance* c = Walker(k.traits, 0.0f, 0.0f);
        c->groundNormal[0] = -std::sqrt(1.0f - k.normalY * k.normalY);
        c->groundNormal[1] = k.normalY;
        Character_UpdateTilt(c, 1);
        const int32_t expected = static_cast<int32_t>(std::lround(std::atan2(-c->groundNormal[0], k.normalY) * 10430.378f));
        EXPECT_EQ(Signed(c->slopeAngles[1]), expected) << k.normalY;
        EXPECT_EQ(Signed(c->roll), k.tilted ? expected : 0) << k.normalY << " traits " << k.traits;
    }
}

TEST_F(CharacterTiltTest, NoTiltOffThePlacedGroundOrWhileClimbing)
{
    gFixedActions.climb = 7;
    CharacterInstance* c = Walker(kTypeSlopeTilt | kTypeGroundHugTilt, 0.0f, 0.0f);
    c->groundNormal[0] = -0.5f;
    c->groundNormal[1] = 0.8660254f;
    c->roll = 1234;
    c->typeBlock.action.id = 7;
    Character_UpdateTilt(c, 1);
    EXPECT_EQ(c->roll, 0);
    c->typeBlock.action.id = 0;
    c->placementByte = 0;
    c->roll = 1234;
    Character_UpdateTilt(c, 2); // eases the slope angles only
    EXPECT_EQ(c->roll, 1234);
    EXPECT_NE(c->slopeAngles[1], 0);
    Character_UpdateTilt(nullptr, 2);
}

} // namespace

namespace {

TEST_F(CharacterTiltTest, AGrappleLeansTowardsItsPointAndAHoverMarkKeepsItsFixedTilt)
{
    gFixedActions.grapple = 11;
    Keep(gGrappleHangIds);
    Keep.Later([] { GrappleCharacter_Clear(); });
    gGrappleHangIds.grappleAction = 11;
    CharacterInstance* g = Walker(kTypeSlopeTilt, 0.0f, 0.0f);
    // It hangs on a grapple whose rope ends up and to the -x side: a roll of an eighth of a turn.
    GizmoGrapple grapple;
    GrappleHanger* hanger = Character_GrappleHanger(g);
    hanger->actionObject = &grapple;
    hanger->grappleRopeDistance = 0.5f;
    grapple.hookPoint[0] = g->centre[0] - 1.0f;
    grapple.hookPoint[1] = g->centre[1] + 1.5f;
    grapple.hookPoint[2] = g->centre[2];
    g->groundNormal[0] = -0.5f;
    g->groundNormal[1] = 0.8660254f;
    g->typeBlock.action.id = 11;
    Character_UpdateTilt(g, 1);
    EXPECT_NEAR(Signed(g->roll), 8192, 2);
    EXPECT_EQ(g->pitch, 0);
    g->typeBlock.action.subState = 1; // past the throw: the ground again
    Character_UpdateTilt(g, 1);
    EXPECT_NEAR(Signed(g->roll), 5461, 2);

    // A hovering non-player over surface 7 holds its fixed angles; over raised
    // ground its type may level it out.
    params[1].traits = kTypeSlopeTilt;
    params[1].tiltFlags = kTiltActionHover | kTiltHoverMarkDrops;
    CharacterInstance* h = Walker(kTypeSlopeTilt, 0.0f, 0.0f);
    h->entry = &entries[1];
    h->hoverHeight = 0.5f;
    h->surface = 7;
    h->fixedTilt[0] = 300;
    h->fixedTilt[1] = 600;
    h->groundProbes[0] = kCollisionNoGround;
    Character_UpdateTilt(h, 1);
    EXPECT_EQ(h->pitch, 300);
    EXPECT_EQ(h->roll, 600);
    Game_FrameTime = 1.0f; // the ease reaches its goal in one frame
    h->groundProbes[1] = 1.0f; // a roof over it is no second ground
    Character_UpdateTilt(h, 2);
    EXPECT_EQ(h->pitch, 300);
    EXPECT_EQ(h->roll, 600);
    h->groundProbes[0] = 1.0f; // the second ground 1.0 above the feet
    Character_UpdateTilt(h, 2);
    EXPECT_EQ(h->pitch, 0);
    EXPECT_EQ(h->roll, 0);
    h->surface = 3; // not a hover surface: the ground's tilt, hover kind 2
    Character_UpdateTilt(h, 1);
    EXPECT_EQ(Signed(h->roll), 0) << "flat ground";
}

TEST_F(CharacterTiltTest, FloatingVehicleAreasLeanFlaggedTypesOnlyOnFlaggedTerrain)
{
    const TerrainEntry kept = gTerrain[4];
    gFixedActions.wheelie = 12;
    params[0].tiltFlags = kTiltInFloatingAreas;
    CharacterInstance* c = Walker(kTypeSlopeTilt, 0.0f, 0.0f);
    c->groundNormal[0] = -0.5f;
    c->groundNormal[1] = 0.8660254f;
    c->surface = 4;
    gTerrain[4].flags = 0;
    gCharacterLevel.floatingVehicleArea = 1;
    c->roll = 99;
    Character_UpdateTilt(c, 1);
    EXPECT_EQ(c->roll, 99) << "unflagged terrain: nothing changes";
    gTerrain[4].flags = 0x200;
    Character_UpdateTilt(c, 1);
    EXPECT_NEAR(Signed(c->roll), 5461, 2);

    // A wheelie in a driving area keeps its tilt as it is.
    gCharacterLevel.floatingVehicleArea = 0;
    gCharacterLevel.drivingVehicleArea = 1;
    c->typeBlock.action.id = 12;
    c->typeBlock.action.flags = 0x240;
    c->roll = 77;
    Character_UpdateTilt(c, 1);
    EXPECT_EQ(c->roll, 77);
    c->typeBlock.action.flags = 0x40;
    Character_UpdateTilt(c, 1);
    EXPECT_NEAR(Signed(c->roll), 5461, 2);
    gTerrain[4] = kept;
}

} // namespace

namespace {

using chartest::CharacterLevelTest;

class HoverHeightTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gAreas);
        Keep(gAreaCount);
        Keep(gCurrentAreaIndex);
        Keep(gVehicleAreaFlag);
        area.flags = (1u << 0) | (1u << 19); // a flying-vehicle area
        gAreas = &area;
        gAreaCount = 1;
        gCurrentAreaIndex = 0;
        gVehicleAreaFlag = 0;
        first = Take();
        second = Take();
        for (CharacterInstance* c : {first, second}) {
            c->hoverHeight = 1.0f;
            c->halfWidth = 0.5f;
            c->halfHeight = 0.5f;
        }
        PlayerSlots[0] = first;
        PlayerSlots[1] = second;
        PlayerFocus1 = first;
        PlayerFocus2 = second;
    }
    AreaRecord area;
    CharacterInstance* first = nullptr;
    CharacterInstance* second = nullptr;
};

} // namespace

// The tilt of a hovering type rides on this height: the override first, else the type's.
TEST_F(HoverHeightTest, TheOverrideReplacesTheTypesHeightAndPlayersArePushedApartOnlyInAFlyingArea)
{
    float shift = 9.0f;
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, &shift), 1.0f);
    EXPECT_FLOAT_EQ(shift, 0.0f) << "outside a vehicle area nobody is pushed";
    first->liftOverride = 2.5f;
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, nullptr), 2.5f);
    first->liftOverride = 1.0e9f;

    // Close together (inside the sum of the radii): 0.6 x the summed heights apart.
    gVehicleAreaFlag = 1;
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, &shift), 1.6f);
    EXPECT_FLOAT_EQ(shift, 0.6f);
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(second, &shift), 0.6f) << "lowered, but never below the shift";
    EXPECT_FLOAT_EQ(shift, -0.6f);
    // Halfway out to three times the radii the closeness falls linearly: d2 = 5 r2 gives 0.5.
    second->position[0] = std::sqrt(5.0f);
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, &shift), 1.3f);
    EXPECT_FLOAT_EQ(shift, 0.3f);
    second->position[0] = 3.5f;
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, &shift), 1.0f) << "far apart";
    second->position[0] = 0.0f;
    // A camera target marked to stay put, or a driving area, stops the push.
    PlayerFocus2->typeBlock.flags3800 |= 1u << 5;
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, &shift), 1.0f);
    PlayerFocus2->typeBlock.flags3800 = 0;
    area.flags &= ~(1u << 19);
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, &shift), 1.0f);
}

TEST_F(HoverHeightTest, APushIsMeasuredAgainstTwoThirdsOfTheRunSpeedWithoutItsAnimationsOwnSpeed)
{
    params[0].runSpeed = 3.0f;
    first->entry = &entries[0];
    first->record = nullptr;
    EXPECT_FLOAT_EQ(Character_GetReferenceSpeed(first), 2.0f);
    first->entry = nullptr;
    EXPECT_FLOAT_EQ(Character_GetReferenceSpeed(first), 0.0f);
    first->entry = &entries[0];
    first->liftOverride = 0.75f;
    EXPECT_FLOAT_EQ(Character_GetHoverHeight(first, nullptr), 0.75f) << "a lift override is the hover height";
}
