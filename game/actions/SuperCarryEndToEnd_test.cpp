// A player on a real physics floor walks to a big item by pad, takes it up
// with the special button held, carries it, throws it on a press and watches
// it fly, bounce and come to rest. The flying part is a real pool part that the
// test moves (it falls and bounces on the floor plane); the item gizmo and its
// scene object, the character frame, its pad reading, the use record and the
// marker are the game's own.

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterUpdate.h"
#include "game/gizmos/GizmoUse.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/app/GameIdentity.h"
#include "game/app/GameRules.h"
#include "game/actions/Jumping.h"
#include "game/app/KuboGameFramework.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/actions/SuperCarryTestSupport_test.h"
#include "game/app/NeighbourSteps.h"
#include "game/characters/UseTargets.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"

#include "game/sound/GameSoundsScope_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

using chartest::CharacterLevelTest;

uint32_t& gFrame = gKuboGameFramework.frame.frameCount;
std::unique_ptr<CarryCrate> gCrate;
std::unique_ptr<LevelItems> gLevelItems; // the crate's level, the current world
GizItem& Crate() { return gCrate->item; }
bool gRested = false;

// The pool's live part the throw made, null none.
EffectPart* FlyingPart()
{
    for (int32_t i = 0; effectParts.parts && i < effectParts.count; ++i)
        if ((effectParts.parts[i].flags & PART_STATE_LIVE) && SuperCarry_Flight(&effectParts.parts[i]))
            return &effectParts.parts[i];
    return nullptr;
}

// The flying part: gravity, a bounce on the floor plane, rest when slow.
void StepPart()
{
    EffectPart* flying = FlyingPart();
    if (!flying || gRested)
        return;
    EffectPart& p = *flying;
    const float dt = Game_FrameTime;
    p.age += dt;
    p.velocity[1] += p.gravity * dt;
    for (int k = 0; k < 3; ++k)
        p.position[k] += p.velocity[k] * dt;
    if (p.position[1] < p.radiusA) {
        p.position[1] = p.radiusA;
        p.contactNormal[1] = 1.0f;
        p.velocity[1] = -p.velocity[1] * p.bounce;
        p.velocity[0] *= 0.6f;
        p.velocity[2] *= 0.6f;
        if (p.callbacks.onHit)
            p.callbacks.onHit(&p);
        const float speed = std::sqrt(p.velocity[0] * p.velocity[0] + p.velocity[1] * p.velocity[1] +
                                      p.velocity[2] * p.velocity[2]);
        if (speed < 0.5f) {
            gRested = true;
            std::memset(p.velocity, 0, sizeof p.velocity);
            if (p.callbacks.onRest)
                p.callbacks.onRest(&p);
        }
    }
    std::memcpy(p.matrix + 12, p.position, sizeof p.position);
    if (p.callbacks.onWorldUpdate)
        p.callbacks.onWorldUpdate(&p);
}

class SuperCarryEndToEnd : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gSuperCarryServices);
        Keep(gSuperCarry);
        Keep(gSuperCarryIds);
        Keep(gGameConfig);
        MakeScene();
        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        params[0].walkSpeed = 1.0f;
        params[0].runSpeed = 2.0f;
        Game_FrameTime = 1.0f / 60.0f;
        gFrame = 0;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
        gGameConfig.superCarryThrow = 1;

        gCrate = std::make_unique<CarryCrate>();
        Crate().current[0] = 1.6f;
        Crate().current[1] = 0.3f;
        Crate().radius = 0.3f;
        Crate().centreHeight = 0.2f;
        for (int k = 0; k < 3; ++k)
            gCrate->boxMin[k] = -0.3f, gCrate->boxMax[k] = 0.3f;
        gRested = false;

        gSuperCarryServices = SuperCarryServices{};
        Keep(gCurrentWorld);
        gLevelItems = std::make_unique<LevelItems>();
        gLevelItems->Add(&Crate());
        gCurrentWorld = &gLevelItems->world;
    }

    void TearDown() override
    {
        if (EffectPart* p = FlyingPart())
            Part_Kill(p, PART_KILL_SILENT);
        // The crate's special looks the current level up as it goes: no level is current by then.
        gCurrentWorld = nullptr;
        gLevelItems.reset();
        gCrate.reset();
        CharacterLevelTest::TearDown();
    }

    void Frame()
    {
        Character_Update();
        StepPart();
        ++gFrame;
    }

    GamePadState pad;
    partest::PartPoolScope pool;
};

// The play frame as the game runs it: the game's own action update moves the
// character inside the character update, and the play frame's routine step
// then runs the jump controller and the super-carry for every live character.
class PlayFrameRoutines : public SuperCarryEndToEnd {
protected:
    void SetUp() override
    {
        SuperCarryEndToEnd::SetUp();
        Keep(gJumpAnims);
        ActionTypes_Install();
        gJumpAnims = JumpAnimIds{};
        params[0].airGravity = -9.8f;
        params[0].acceleration = 8.0f;
        params[0].jumpSpeed = 4.0f;
        params[0].turnRate = 0.5f;
        CharControl_InstallRoutines();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
    }

    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        SuperCarryEndToEnd::TearDown();
    }

    KineScene* previousWorld = nullptr;

    CharacterInstance* Player()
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
        const float start[3] = {0.0f, 1.1f, 0.0f};
        Character_Teleport(c, start);
        return c;
    }

    // A player settled on the floor, or null.
    CharacterInstance* StandingPlayer()
    {
        CharacterInstance* c = Player();
        for (int32_t f = 0; c && f < 30; ++f)
            PlayFrame(c);
        return c && (c->onGround & 1) ? c : nullptr;
    }

    void PlayFrame(CharacterInstance*)
    {
        Character_Update();
        CharActions_RoutinesStep();
        StepPart();
        ++gFrame;
    }
};

TEST_F(PlayFrameRoutines, AJumpPressLeavesTheFloorInJumpAndLandsAgain)
{
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    const float floor = c->position[1];

    pad.requested = pad.words[1] = gCharButtons.jump;
    PlayFrame(c);
    pad.requested = pad.words[1] = 0;
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.jump);
    float top = c->position[1];
    int32_t f = 0;
    for (; f < 180 && (f < 5 || !(c->onGround & 1)); ++f) {
        PlayFrame(c);
        top = std::max(top, c->position[1]);
    }
    EXPECT_GT(top, floor + 0.3f);
    EXPECT_LT(f, 180) << "never landed";
    EXPECT_NEAR(c->position[1], floor, 0.05f);
    for (int32_t i = 0; i < 60; ++i)
        PlayFrame(c);
    EXPECT_NE(c->typeBlock.action.id, gFixedActions.jump);

    // A character whose attack-item byte is 3 is left out of the jump controller.
    c->attackItem = 3;
    pad.requested = pad.words[1] = gCharButtons.jump;
    PlayFrame(c);
    pad.requested = pad.words[1] = 0;
    EXPECT_NE(c->typeBlock.action.id, gFixedActions.jump);
    EXPECT_NEAR(c->position[1], floor, 0.05f);
}

TEST_F(PlayFrameRoutines, TheStepRunsEveryLiveCharacterAndNoOther)
{
    CharacterInstance* live = Player();
    CharacterInstance* resting = Take();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(resting, nullptr);
    resting->stateFlags &= ~kCharStateMask;
    resting->stateFlags |= kCharInUse;
    for (CharacterInstance* c : {live, resting})
        Character_StartWaiting(c, -1, kWaitEndWithTime, nullptr, 0.0f);
    ASSERT_EQ(live->typeBlock.action.id, gFixedActions.waiting);
    ASSERT_EQ(resting->typeBlock.action.id, gFixedActions.waiting);
    CharActions_RoutinesStep();
    EXPECT_NE(live->typeBlock.action.id, gFixedActions.waiting); // its time was up
    EXPECT_EQ(resting->typeBlock.action.id, gFixedActions.waiting);
}

TEST_F(PlayFrameRoutines, JumpOptionsFollowTheTypeAndTheGame)
{
    CharacterInstance* c = Player();
    ASSERT_NE(c, nullptr);
    Keep(GameId_Index);
    GameId_Index = 1;
    EXPECT_EQ(CharAction_JumpOptions(c), 0x8u);
    chartypes::test::SetKeyword(*c->entry, "magic");
    EXPECT_EQ(CharAction_JumpOptions(c), 0x10u);
    GameId_Index = 2;
    EXPECT_EQ(CharAction_JumpOptions(c), 0x1Bu);
    c->entry->kindFlags |= 0x40u;
    EXPECT_EQ(CharAction_JumpOptions(c), 0x1Fu);
    c->entry->kindFlags &= ~0x40u;
    chartypes::test::SetKeyword(*c->entry, "no_jump");
    params[0].moveBits |= kMoveNoJump;
    EXPECT_EQ(CharAction_JumpOptions(c), 0x80u);
}

TEST_F(PlayFrameRoutines, WalkingToTheObjectWithSpecialHeldTakesItUpAndAPressThrowsIt)
{
    game::test::GameSounds bounces{158};
    ASSERT_TRUE(bounces.ok());
    CharacterInstance* c = StandingPlayer();
    ASSERT_NE(c, nullptr);
    // The object lies on the floor beside the standing character.
    Crate().current[1] = c->position[1] - 0.2f;
    pad.words[1] = kPadRight | 0x20;
    int32_t f = 0;
    for (; f < 240 && !Character_IsSuperCarryHolding(c); ++f)
        PlayFrame(c);
    ASSERT_TRUE(Character_IsSuperCarryHolding(c)) << "x " << c->position[0];
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.superCarry);
    EXPECT_EQ(Crate().owner, c);
    EXPECT_LT(c->position[0], Crate().current[0]);

    // Carried on by the game's own movement handler of the action.
    pad.words[1] = kPadRight;
    const float carriedFrom = c->position[0];
    for (int32_t i = 0; i < 30; ++i)
        PlayFrame(c);
    EXPECT_GT(c->position[0], carriedFrom + 0.2f);
    EXPECT_TRUE(SuperCarry_InAction(c));
    EXPECT_FALSE(gCrate->object->IsVisible());

    // A special press throws; the routine step releases it in the throw's frame.
    pad.requested = 0x20;
    PlayFrame(c);
    pad.requested = 0;
    ASSERT_NE(FlyingPart(), nullptr);
    EXPECT_FALSE(SuperCarry_InAction(c));
    EXPECT_TRUE(gCrate->State() & kCarryItemThrown);
    const float releasedAt = FlyingPart()->position[0];
    pad.words[1] = 0;
    for (int32_t i = 0; i < 600 && !gRested; ++i)
        PlayFrame(c);
    EXPECT_TRUE(gRested);
    const std::vector<int32_t> heard = bounces.Playing();
    EXPECT_NE(std::find(heard.begin(), heard.end(), 158), heard.end()) << "the landing bounces are heard";
    EXPECT_GT(Crate().current[0], releasedAt + 0.5f);
    EXPECT_EQ(gCrate->State() & (kCarryItemFree | kCarryItemAtRest), kCarryItemFree | kCarryItemAtRest);
    EXPECT_NEAR(Crate().current[1], Crate().radius, 1e-4f);
    EXPECT_EQ(Crate().respawn, 0.0f) << "a thrown object stays where it settles, not sent home";
}

} // namespace
