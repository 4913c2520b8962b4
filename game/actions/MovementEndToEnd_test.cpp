// A player in a real physics scene (a floor, a wall along +x, and far off the
// floor a platform and a raised ledge over open space) driven by
// its pad at 1/60 s through the game's own frame: the control routine and the
// action update inside the character update, then the per-character routine
// list (the push step, the jump controller). The movement services are the
// game's own, installed as at start-up; the type comes from its own text.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/CharControl.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/chartypes/CharText.h"
#include "game/levels/Terrain.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/basics/GameAngles.h"
#include "game/controls/GamePads.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/Shooting.h"
#include "game/app/NeighbourSteps.h"
#include "game/actions/TargetRecord.h"
#include "game/actions/WallContact.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using chartest::CharacterLevelTest;

uint32_t& gFrame = gKuboGameFramework.frame.frameCount;

constexpr float kWallFace = 3.0f; // the wall's face, at x

class MovementEndToEnd : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gJumpAnims);
        Keep(gWallServices);
        Keep(gHangServices);
        Keep(gHangAnims);
        MakeScene();
        AddBox(KineVec(0.5f, 3.0f, 3.0f, 0.0f), kWallFace + 0.5f, 3.0f, 0.0f);

        // A walker one unit tall whose type text asks for the high jump (the
        // air jump reaches the high-jump height again).
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        const std::string text = "walk_speed 1\nrun_speed 2\nair_gravity -9.8\njump_speed 4\njump_2_speed 3.5\n"
                                 "acceleration 8\nturn_rate 0.5\nhigh_jump\n";
        CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr);
        // The control routine reads the high jump from the type's abilities.
        params[0].namedAbilities |= kTypeAbilityHighJump;

        ActionTypes_Install();
        Game_FrameTime = 1.0f / 60.0f;
        gFrame = 0;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
        gJumpAnims = JumpAnimIds{};
        gWallServices = WallServices{};
        gHangServices = HangServices{};
        gHangAnims = HangAnimIds{};
        CharControl_InstallRoutines();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
    }

    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }

    void AddBox(const KineVec4& half, float x, float y, float z)
    {
        RigidBody* box = kinetest::MakeBoxBody(half, KineIdentityAt(x, y, z), 0.0f);
        scene->AddEntity(box);
        owned.push_back(box);
    }

    CharacterInstance* StandingPlayer(float x = 0.0f, float y = 0.0f)
    {
        CharacterInstance* c = Take();
        if (!c)
            return nullptr;
        c->lifeScale = 1.0f;
        c->visible = 1;
        c->typeBlock.control = &pad;
        c->stateFlags |= kCharPlayerControlled;
        c->playerIndex = 0;
        c->typeBlock.action.id = -1;
        PlayerSlots[0] = c;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        c->baseIdle = 1;
        const float start[3] = {x, y + 1.1f, 0.0f};
        Character_Teleport(c, start);
        for (int32_t f = 0; f < 30; ++f)
            Frame();
        return (c->onGround & 1) ? c : nullptr;
    }

    void Frame()
    {
        Character_Update();
        CharActions_RoutinesStep();
        pad.requested = 0;
        ++gFrame;
    }

    void Press(uint32_t buttons)
    {
        pad.requested |= buttons;
        pad.words[1] |= buttons;
    }
    void Release(uint32_t buttons) { pad.words[1] &= ~buttons; }

    bool InJump(const CharacterInstance* c) const { return FixedAction_Is(c->typeBlock.action.id, gFixedActions.jump); }

    // Frames until the character stands again (at most limit); the highest point on the way.
    float UntilLanded(CharacterInstance* c, int32_t limit, int32_t* frames = nullptr)
    {
        float top = c->position[1];
        int32_t f = 0;
        for (; f < limit && (f < 5 || !(c->onGround & 1)); ++f) {
            Frame();
            top = std::max(top, c->position[1]);
        }
        if (frames)
            *frames = f;
        return top;
    }

    KineScene* previousWorld = nullptr;
    GamePadState pad;
};

TEST_F(MovementEndToEnd, JumpsDoubleJumpsOncePerChainAndLands)
{
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    const float floor = c->position[1];
    ASSERT_EQ(CharAction_JumpOptions(c), kJumpOptAirJump | kJumpOptHighJump);

    // A first jump rises to the high-jump height over the take-off bounds and comes back down.
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    ASSERT_TRUE(InJump(c));
    int32_t single = 0;
    const float rise = UntilLanded(c, 240, &single) - floor;
    ASSERT_LT(single, 240) << "never landed";
    EXPECT_GT(rise, gJumpTuning.highJumpHeight);
    EXPECT_NEAR(c->position[1], floor, 0.05f);
    for (int32_t i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(InJump(c));

    // Pressed again on the way down, the air jump lifts it once more; a third
    // press in the same chain does nothing.
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    ASSERT_TRUE(InJump(c));
    int32_t f = 1;
    for (; f < 120 && !(c->velocity[1] < -0.8f); ++f)
        Frame();
    ASSERT_FALSE(c->onGround & 1);
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    ++f;
    EXPECT_TRUE(InJump(c));
    EXPECT_GT(c->velocity[1], 1.0f) << "no air jump";
    float top = c->position[1];
    for (; f < 240 && !(c->velocity[1] < -0.5f); ++f) {
        Frame();
        top = std::max(top, c->position[1]);
    }
    // Both aim at the same height over the same take-off point.
    EXPECT_NEAR(top - floor, rise, 0.1f);
    ASSERT_FALSE(c->onGround & 1);
    const float before = c->velocity[1];
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    ++f;
    EXPECT_LT(c->velocity[1], before) << "a third jump in one chain";
    int32_t rest = 0;
    UntilLanded(c, 300, &rest);
    ASSERT_LT(rest, 300) << "never landed";
    EXPECT_GT(f + rest, single + 10) << "the air jump kept it up longer";
    EXPECT_NEAR(c->position[1], floor, 0.05f);
    for (int32_t i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(InJump(c));
}

TEST_F(MovementEndToEnd, WalksIntoTheWallPushesAndShufflesAlongIt)
{
    // The type has the push and wall-shuffle animations; the level has no pushblock.
    actiontest::TypeAnims anims;
    anims.Have({kAnimPush, kAnimWallShuffleIdle});
    takenRecord = &anims.record;
    int32_t pushFrames = 0;
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(gFixedActions.push, -1);
    ASSERT_NE(gFixedActions.wallShuffle, -1);

    pad.words[1] = kPadRight;
    int32_t f = 0;
    for (; f < 400 && !c->wallContact; ++f)
        Frame();
    ASSERT_TRUE(c->wallContact) << "x " << c->position[0];
    EXPECT_NEAR(c->position[0] + c->scaledRadius, kWallFace, 0.1f);
    EXPECT_NEAR(c->storedContact.normal[0], -1.0f, 0.01f);
    // Pressing on: the push starts within four frames and faces the wall; no pushblock takes it.
    for (int32_t i = 0; i < 4 && c->typeBlock.pushTimer < 0.25f; ++i)
        Frame();
    EXPECT_GE(c->typeBlock.pushTimer, 0.25f);
    EXPECT_LT(std::abs(Angle_Diff16(c->facingYaw, 0x4000)), 0x200);
    EXPECT_EQ(c->controlMode, 7);

    // Held against the wall for half a second, the push turns into the shuffle.
    for (int32_t i = 0; i < 60 && !FixedAction_Is(c->typeBlock.action.id, gFixedActions.wallShuffle); ++i) {
        pushFrames += c->controlMode == 7 ? 1 : 0;
        Frame();
    }
    ASSERT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.wallShuffle));
    EXPECT_GE(c->shuffleHoldTimer, 0.5f);
    EXPECT_GT(pushFrames, 20);
    EXPECT_NEAR(c->position[0] + c->scaledRadius, kWallFace, 0.1f);

    // Letting go of the stick drops the shuffle once the push timer runs out.
    pad.words[1] = 0;
    for (int32_t i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.wallShuffle));
    EXPECT_FALSE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.push));
}

// Far off the floor, over open space: a platform and, across a gap, a raised
// ledge (a slab with nothing below it). A running jump off the platform's edge
// meets the slab's face near the top of the jump; falling, the player grabs the
// ledge, hangs from it, and a jump press climbs it up onto the slab.
TEST_F(MovementEndToEnd, JumpsToARaisedLedgeGrabsItHangsAndClimbsUp)
{
    gHangServices.ledgeSwitch = true;
    ASSERT_NE(gFixedActions.ledgeTerrain, -1);
    constexpr float kPlatformEdge = 300.0f, kLedgeFace = 300.7f;
    AddBox(KineVec(5.0f, 0.5f, 5.0f, 0.0f), kPlatformEdge - 5.0f, -0.5f, 0.0f);
    CharacterInstance* c = StandingPlayer(kPlatformEdge - 4.0f);
    ASSERT_NE(c, nullptr);
    const float stand = c->position[1];
    const float head = Character_HeadHeight(c);
    EXPECT_NEAR(stand + c->capsuleBottom, 0.0f, 0.02f) << "the capsule's feet stand on the platform";

    // How high the head gets in a standing jump here, for the ledge's height.
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    const float rise = UntilLanded(c, 240) - stand;
    ASSERT_GT(rise, 0.5f);
    for (int32_t i = 0; i < 30; ++i)
        Frame();
    // The ledge top a little below the top of the jump; the slab reaches down
    // beside the upper body only, with nothing under it.
    const float ledgeTop = head + rise - 0.18f;
    AddBox(KineVec(5.0f, 0.225f, 5.0f, 0.0f), kLedgeFace + 5.0f, ledgeTop - 0.225f, 0.0f);

    // Run at the edge and jump from it, the stick held towards the ledge.
    pad.words[1] = kPadRight;
    int32_t f = 0;
    for (; f < 300 && c->position[0] < kPlatformEdge - 0.35f; ++f)
        Frame();
    ASSERT_TRUE(c->onGround & 1);
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    ASSERT_TRUE(InJump(c));
    const auto inLedge = [&] { return FixedAction_Is(c->typeBlock.action.id, gFixedActions.ledgeTerrain); };
    for (f = 0; f < 120 && !inLedge(); ++f)
        Frame();
    ASSERT_TRUE(inLedge()) << "no grab; x " << c->position[0] << " y " << c->position[1] << " head "
                           << Character_HeadHeight(c) << " ledge " << ledgeTop;
    EXPECT_EQ(c->groundHeight, kNoGround) << "nothing below the gap";
    EXPECT_NEAR(c->position[0] + c->scaledRadius, kLedgeFace, 0.05f);
    EXPECT_NEAR(c->typeBlock.action.point[1], ledgeTop, 0.01f);
    // The velocity is the slide along the face: within a unit or two of square to it.
    EXPECT_LE(std::abs(Angle_Diff16(c->facingYaw, 0x4000)), 2) << "facing the ledge";

    // It hangs: held with the hands at the ledge top for a second.
    for (int32_t i = 0; i < 60; ++i)
        Frame();
    ASSERT_TRUE(inLedge()) << "lost the grip; head " << Character_HeadHeight(c);
    EXPECT_NEAR(Character_HeadHeight(c), ledgeTop, 0.05f);
    EXPECT_NEAR(c->position[0] + c->scaledRadius, kLedgeFace, 0.05f);

    // A jump press lets go upwards; the stick carries it over the top onto the slab.
    Press(gCharButtons.jump);
    Frame();
    Release(gCharButtons.jump);
    EXPECT_FALSE(inLedge());
    EXPECT_GT(c->velocity[1], 0.0f) << "no climb-up jump";
    int32_t rest = 0;
    UntilLanded(c, 240, &rest);
    ASSERT_LT(rest, 240) << "never landed; y " << c->position[1];
    EXPECT_GT(c->position[0] - c->scaledRadius, kLedgeFace - 0.05f) << "not on the ledge";
    EXPECT_NEAR(c->position[1] + c->capsuleBottom, ledgeTop, 0.05f);
}

// Landing with jump held on ground whose surface row is a trampoline bounces
// the player up to the high bounce's apex over the take-off; on a plain floor
// the same landing is an ordinary jump again.
TEST_F(MovementEndToEnd, HoldingJumpOntoATrampolineFloorBouncesToTheHighBouncesApex)
{
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    const int32_t row = c->surface;
    ASSERT_LT(row, kTerrainCount) << "the floor has a surface row";
    const float floor = c->position[1];
    const uint32_t saved = gTerrain[row].flags;
    struct Case {
        bool trampoline;
        bool bounced;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& k : cases) {
        gTerrain[row].flags = k.trampoline ? (saved | kSurfaceTrampoline) : (saved & ~kSurfaceTrampoline);
        Press(gCharButtons.jump);
        Frame();
        Release(gCharButtons.jump);
        ASSERT_TRUE(InJump(c));
        int32_t f = 0;
        for (; f < 240 && !(c->velocity[1] < 0.0f && c->position[1] < floor + 0.3f); ++f)
            Frame();
        ASSERT_LT(f, 240);
        Press(gCharButtons.jump);
        bool landed = false, bounced = false;
        for (f = 0; f < 120 && !landed; ++f) {
            Frame();
            pad.requested = 0;
            landed = InJump(c) && c->velocity[1] > 0.0f;
            bounced = landed && (c->typeBlock.action.flags & kJumpStateHighBounce);
        }
        Release(gCharButtons.jump);
        ASSERT_TRUE(landed) << "no jump again from the landing, trampoline " << k.trampoline;
        EXPECT_EQ(bounced, k.bounced) << "trampoline " << k.trampoline;
        const float top = UntilLanded(c, 300);
        if (k.bounced) {
            EXPECT_NEAR(top - floor, gJumpTuning.highBounce, 0.1f);
        }
        for (int32_t i = 0; i < 60; ++i)
            Frame();
    }
    gTerrain[row].flags = saved;
}

// The big jump runs in the character frame: started towards a point on the
// floor, the player arrives over the point and lands there; a vehicle
// landing ends once its time has run down.
TEST_F(MovementEndToEnd, TheFrameCarriesABigJumpToItsPointAndEndsAVehicleLanding)
{
    ASSERT_NE(gFixedActions.bigJump, -1);
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    float to[3] = {-2.0f, c->position[1] + c->capsuleBottom * c->scale, 1.5f};
    ASSERT_EQ(Character_StartMoveTo(c, to, 0, 1.0f, 1.0f, 0, 0), 1);
    Frame();
    EXPECT_GT(std::fabs(c->position[0]) + std::fabs(c->position[2]), 0.0f) << "the leap did not move";
    int32_t f = 0;
    for (; f < 240 && FixedAction_Is(c->typeBlock.action.id, gFixedActions.bigJump); ++f)
        Frame();
    EXPECT_LT(f, 240) << "the big jump never ended";
    EXPECT_NEAR(c->position[0], to[0], 0.2f);
    EXPECT_NEAR(c->position[2], to[2], 0.2f);

    ASSERT_NE(gFixedActions.vehicleLand, -1);
    Character_SetAction(&c->typeBlock.action, gFixedActions.vehicleLand);
    c->typeBlock.action.timer = 0.05f;
    Frame();
    EXPECT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.vehicleLand));
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.vehicleLand));
}

// The big jump flies the type's own jump: as long as a jump of its
// "jump_speed" under its "air_gravity" takes (4 / 9.8 up and as long down)
// and, at the middle, twice that jump's height (4 x t - 4.9 x t x t) above
// the straight line, times the arc scale.
TEST_F(MovementEndToEnd, ABigJumpFliesAsLongAsTheTypesJumpAndArcsTwiceItsHeight)
{
    ASSERT_NE(gFixedActions.bigJump, -1);
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    const float t = 4.0f / 9.8f;
    const float height = 4.0f * t - 4.9f * t * t;
    ASSERT_NEAR(params[0].jumpTime, 2.0f * t, 1e-4f);
    ASSERT_NEAR(params[0].jumpHeight, height, 1e-4f);
    const float startY = c->position[1];
    float to[3] = {2.0f, startY + c->capsuleBottom * c->scale, 0.0f};
    ASSERT_EQ(Character_StartMoveTo(c, to, 0, 0.5f, 1.0f, 0, 0), 1);
    EXPECT_FLOAT_EQ(c->typeBlock.action.remaining, 2.0f * t);
    float top = startY;
    int32_t flying = 0;
    while (flying < 240 && FixedAction_Is(c->typeBlock.action.id, gFixedActions.bigJump) &&
           c->typeBlock.action.subState == 1) {
        Frame();
        top = std::max(top, c->position[1]);
        ++flying;
    }
    EXPECT_NEAR(flying, 2.0f * t * 60.0f, 1.5f);
    EXPECT_NEAR(top - startY, 2.0f * height * 0.5f, 0.05f);
    EXPECT_NEAR(c->position[0], to[0], 0.05f);
}

} // namespace

// A character the action and AI update drives shoots through the routine
// list too: its Shoot runs down, a Shoot whose Hit key frame never fired
// posts the last shot, and the action ends; a player's own Shoot is the
// player controller's and is left alone by it.
TEST_F(MovementEndToEnd, ADrivenCharactersShootPostsItsLastShotAndEnds)
{
    ASSERT_NE(gFixedActions.shoot, -1);
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    c->stateFlags &= ~kCharPlayerControlled;
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    Character_SetAction(&c->typeBlock.action, gFixedActions.shoot);
    c->typeBlock.action.remaining = 0.25f;
    c->rangedStatus = 0;
    int32_t f = 0;
    for (; f < 60 && FixedAction_Is(c->typeBlock.action.id, gFixedActions.shoot); ++f)
        Frame();
    ASSERT_LT(f, 60) << "the Shoot never ended";
    EXPECT_TRUE(c->rangedStatus & kFireRequested);
    EXPECT_EQ(c->fireShots, 1);
    EXPECT_GE(f, 14) << "ended before its time ran down";
}

// A "wall_jump" type that runs and jumps into a wall of a wall-jump surface
// clings to it (the wait before the wall jump); without the keyword it does not.
TEST_F(MovementEndToEnd, ARunningJumpIntoAWallJumpWallClingsOnlyForAWallJumpType)
{
    ASSERT_NE(gFixedActions.wallJumpWait, -1);
    CharacterInstance* c = StandingPlayer(-4.0f);
    ASSERT_NE(c, nullptr);
    const int32_t row = 0; // the wall's surface tag
    const uint32_t saved = gTerrain[row].flags;
    gTerrain[row].flags = (saved | kSurfaceWallJump) & ~kSurfaceNoWallJump;
    const float start[3] = {-4.0f, c->position[1] + 0.05f, 0.0f};
    for (const bool wallJumper : {false, true}) {
        if (wallJumper)
            params[0].flagWords[kFlagWordA] |= 1u << 27; // what "wall_jump" in the type's text sets
        Character_Teleport(c, start);
        for (int32_t i = 0; i < 30; ++i)
            Frame();
        pad.words[1] = kPadRight;
        pad.stickMagnitude = 1.0f;
        int32_t f = 0;
        for (; f < 400 && c->position[0] + c->scaledRadius < kWallFace - 0.7f; ++f)
            Frame();
        ASSERT_LT(f, 400);
        Press(gCharButtons.jump);
        Frame();
        bool clung = false;
        for (f = 0; f < 90 && !clung; ++f) {
            Frame();
            clung = FixedAction_Is(c->typeBlock.action.id, gFixedActions.wallJumpWait);
        }
        Release(gCharButtons.jump);
        pad.words[1] = 0;
        EXPECT_EQ(clung, wallJumper) << "x " << c->position[0] << " speed " << c->horizontalSpeed;
        for (int32_t i = 0; i < 120; ++i)
            Frame();
    }
    params[0].flagWords[kFlagWordA] &= ~(1u << 27);
    gTerrain[row].flags = saved;
}
