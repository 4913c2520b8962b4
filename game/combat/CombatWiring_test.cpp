// The fighting, shooting, water and jump routines' default neighbours answer
// from a character made by the game: its type's loaded animations, its
// animation controller, its pad, its text keywords and its params.

#include "game/combat/CombatWiring.h"
#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/BoltTypes.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/CharacterPose.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharEffects.h"
#include "game/actions/Bolts.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/Combo.h"
#include "game/actions/Punch.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/chartypes/CharText.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/characters/MeleeContact.h"
#include "game/characters/AnimationNames.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/RangedTargeting.h"
#include "game/characters/CharacterRangedTargeting.h"
#include "game/characters/Shooting.h"
#include "game/actions/TargetRecord.h"
#include "game/actions/Targets.h"
#include "game/characters/Water.h"
#include "game/actions/SurfaceWater.h"
#include "game/actions/WandLight.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/characters/Players.h"
#include "game/levels/Terrain.h"

#include <gtest/gtest.h>

namespace {

using chartest::CharacterMakeTest;

class CombatWiringTest : public CharacterMakeTest {
protected:
    // Type 0 with a half-second punch (30 frames a second, exit frame 16)
    // whose game data puts its hit at frame 6 and its breakout at frame 9.
    CharacterInstance* MakePuncher()
    {
        CharAnimInfo punch;
        punch.time = 0.5f;
        punch.fps = 30.0f;
        chartest::DeclareAnim(0, kAnimPunch1_1, punch);
        world.params[0].walkSpeed = 1.5f;
        CharacterInstance* c = Make(0);
        const CharDefinition* d = world.records[0].definition;
        chartest::MakeEntries(d);
        auto* entry = const_cast<CharAnimEntry*>(CharDef_AnimEntry(d, kAnimPunch1_1));
        data.keyFrames[0] = 6;
        data.keyFrames[3] = 9;
        entry->gameData.classRecord = &world.gameDataClass;
        entry->gameData.object = &data;
        return c;
    }
    // Type 0's half-second "shoot" (30 frames a second); its action id, -1 without one.
    int32_t DeclareShoot()
    {
        AnimationNames_Install();
        const int32_t shoot = CharAnim_FindActionByName("shoot");
        if (shoot < 0)
            return -1;
        CharAnimInfo info;
        info.time = 0.5f;
        info.fps = 30.0f;
        chartest::DeclareAnim(0, shoot, info);
        return shoot;
    }
    GameAnimData data;
};

TEST_F(CombatWiringTest, TheComboAndTheCombatRoutinesReadTheLoadedAnimationAndItsController)
{
    CharacterInstance* c = MakePuncher();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Combo_HasAnim(c, kAnimPunch1_1), 1);
    EXPECT_EQ(Combo_HasAnim(c, kAnimPunch1_2), 0);
    EXPECT_FLOAT_EQ(Combo_AnimTime(c, kAnimPunch1_1), 0.5f);
    float k[4];
    Combo_KeyFrames(c, kAnimPunch1_1, k);
    EXPECT_EQ(k[0], 6.0f);
    EXPECT_EQ(k[3], 9.0f);

    c->typeBlock.action.animation = kAnimPunch1_1;
    c->animation.current = kAnimPunch1_1;
    c->animation.frame = 10.0f;
    c->animation.state = 0;
    EXPECT_EQ(Combo_AnimFrame(c), 10.0f);
    EXPECT_EQ(Combo_Playing(c, kAnimPunch1_1), 1);
    EXPECT_NEAR(Combo_TimeToExit(c), 0.2f, 1e-6f) << "six frames to the exit at 30 a second";
    c->animation.events = 1;
    EXPECT_EQ(Combo_AnimFinished(c), 1);
    c->animation.state = 0x10; // blending into something else
    c->animation.target = kAnimIdle;
    EXPECT_EQ(Combo_Playing(c, kAnimPunch1_1), 0);
    EXPECT_EQ(Combo_AnimFrame(c), -1.0f) << "no frame of the punch while another plays";

    EXPECT_EQ(CharDef_GetAnimKeyFrame(c->record, kAnimPunch1_1, 3), 9.0f);
    int16_t attacks[15];
    EXPECT_EQ(Character_ChooseAttackAnims(c, -1, nullptr, 0, attacks, 15, 0x10), 0) << "no item in hand";
    EXPECT_EQ(Combat_HeldItemMask(c), 0u);
}

TEST_F(CombatWiringTest, TheStickTheKeywordsAndTheFreeHand)
{
    CharacterInstance* c = MakePuncher();
    ASSERT_NE(c, nullptr);
    GamePadState pad;
    c->typeBlock.control = &pad;
    EXPECT_EQ(Combo_StickPushed(c), 0);
    pad.stickMagnitude = 1.0f;
    EXPECT_EQ(Combo_StickPushed(c), 1);
    EXPECT_EQ(Combo_YawLocked(c), 0);
    c->facingLock = 1;
    EXPECT_EQ(Combo_YawLocked(c), 1);

    EXPECT_FALSE(Character_HasKeyword(c, "can_punch"));
    world.params[0].flagWords[kFlagWordE] |= 1u << 17; // what "can_punch" in the type's text sets
    EXPECT_TRUE(Character_HasKeyword(c, "can_punch"));

    EXPECT_EQ(Punch_CanPunch(c), 1) << "a hand free";
}

// The block a guard raises on deflecting a held-item blow is against the
// attacker the melee contact stored.
TEST_F(CombatWiringTest, TheGuardsDeflectBlocksTheStoredAttacker)
{
    CharacterInstance* victim = MakePuncher();
    CharacterInstance* attacker = Make(0);
    ASSERT_NE(victim, nullptr);
    ASSERT_NE(attacker, nullptr);
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.block, -1);
    victim->hitAnims[0] = kAnimPunch1_1; // the guard's reaction
    victim->lastBlockedAttacker = attacker;
    Character_StartBlock(victim); // as the melee contact's deflect starts it
    EXPECT_TRUE(FixedAction_Is(victim->typeBlock.action.id, gFixedActions.block));
    EXPECT_EQ(victim->blockedThreat, attacker);
    EXPECT_EQ(victim->typeBlock.action.animation, kAnimPunch1_1);
}

// The Waiting action plays the character's own animation at once when the
// type has it (idle when it does not) and ends when its time runs out.
TEST_F(CombatWiringTest, AWaitPlaysTheTypesAnimationAtOnceOrIdleAndEndsWithItsTime)
{
    CharacterInstance* c = MakePuncher();
    ASSERT_NE(c, nullptr);
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.waiting, -1);
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 1.0f / 60.0f;
    const struct {
        int16_t asked, played;
    } cases[] = {{kAnimPunch1_1, kAnimPunch1_1}, {kAnimPunch1_2, kAnimIdle}};
    for (const auto& k : cases) {
        Character_StartWaiting(c, k.asked, kWaitEndWithTime | kWaitStartNow, nullptr, 0.25f);
        ASSERT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.waiting));
        EXPECT_EQ(c->typeBlock.action.animation, k.played) << "asked " << k.asked;
        EXPECT_EQ(c->animation.current, k.played) << "started at once";
        int32_t frames = 0;
        for (; frames < 120 && FixedAction_Is(c->typeBlock.action.id, gFixedActions.waiting); ++frames)
            Character_UpdateWaiting(c, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(frames, 15, 1);
    }
    Game_FrameTime = savedFrame;
}

// A player's press reaches its Shoot by the bolt type's kind: a type that
// holds to fire ("poison" or "freeze") casts with the action button and
// leaves attack to the punches; any other type shoots with attack.
TEST_F(CombatWiringTest, APlayersHoldToFireBoltCastsWithTheActionButtonAndOtherTypesWithAttack)
{
    const int32_t shoot = DeclareShoot();
    ASSERT_GE(shoot, 0);
    world.params[0].boltType[1] = 0;
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    chartest::MakeEntries(world.records[0].definition);
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.shoot, -1);
    const ShootingServices savedShooting = gShootingServices;
    const RangedServices savedRanged = gRangedServices;
    BoltTypeTable* const savedTable = gBoltTypeTable;
    const float savedFrame = Game_FrameTime;
    gShootingServices = ShootingServices_Defaults();
    gRangedServices = RangedServices_Defaults();
    Game_FrameTime = 1.0f / 60.0f;
    struct Case {
        const char* kind;
        uint32_t flags, flags2;
        uint32_t button;
        bool shoots;
    } cases[] = {
        {"poison, attack", 0, kBolt2Poison, gCharButtons.attack, false},
        {"poison, action", 0, kBolt2Poison, gCharButtons.action, true},
        {"freeze, attack", kBoltFreeze, 0, gCharButtons.attack, false},
        {"freeze, action", kBoltFreeze, 0, gCharButtons.action, true},
        {"plain, attack", 0, 0, gCharButtons.attack, true},
        {"plain, action", 0, 0, gCharButtons.action, false},
    };
    for (const Case& k : cases) {
        BoltType type = kDefaultBoltType;
        type.flags = k.flags;
        type.flags2 = k.flags2;
        BoltTypeTable table{&type, nullptr, 1};
        gBoltTypeTable = &table;
        c->stateFlags |= kCharPlayerControlled;
        c->onGround = 1;
        c->shootCooldown = 0.0f;
        Character_SetAction(&c->typeBlock.action, -1);
        GamePadState pad;
        pad.requested = k.button;
        c->typeBlock.control = &pad;
        CharAction_RunRoutines(nullptr, c);
        EXPECT_EQ(FixedAction_Is(c->typeBlock.action.id, gFixedActions.shoot), k.shoots) << k.kind;
        c->typeBlock.control = nullptr;
    }
    gShootingServices = savedShooting;
    gRangedServices = savedRanged;
    gBoltTypeTable = savedTable;
    Game_FrameTime = savedFrame;
}

// A player's tap of fire with the game's own shooting neighbours: the type's
// "shoot" animation starts Shoot for its length, and its Hit key frame, once
// the animation passes it, releases one shot.
TEST_F(CombatWiringTest, ATapOfFirePlaysTheTypesShootAndItsHitKeyFrameReleasesTheShot)
{
    const int32_t shoot = DeclareShoot();
    ASSERT_GE(shoot, 0);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    const CharDefinition* d = world.records[0].definition;
    chartest::MakeEntries(d);
    auto* entry = const_cast<CharAnimEntry*>(CharDef_AnimEntry(d, shoot));
    ASSERT_NE(entry, nullptr);
    data.keyFrames[0] = 6;
    entry->gameData.classRecord = &world.gameDataClass;
    entry->gameData.object = &data;
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.shoot, -1);
    const ShootingServices savedShooting = gShootingServices;
    const RangedServices savedRanged = gRangedServices;
    gShootingServices = ShootingServices_Defaults();
    gRangedServices = RangedServices_Defaults();
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 1.0f / 60.0f;
    c->stateFlags |= kCharPlayerControlled;
    c->onGround = 1;
    c->typeBlock.action.id = -1;

    EXPECT_EQ(Character_UpdateShooting(c, nullptr, 1, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.shoot));
    EXPECT_EQ(c->typeBlock.action.animation, shoot);
    EXPECT_NEAR(c->shootCooldown, 0.5f, 0.05f);
    EXPECT_FALSE(c->rangedStatus & kFireRequested) << "the hit is at frame 6, not at the start";
    c->animation.frame = 6.5f;
    Character_UpdateShooting(c, nullptr, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(c->rangedStatus & kFireRequested);
    EXPECT_EQ(c->fireShots, 1);

    gShootingServices = savedShooting;
    gRangedServices = savedRanged;
    Game_FrameTime = savedFrame;
}

} // namespace

namespace {

// A computer shooter's shot at a target: the bolt's reach, its aim from the
// muzzle along the facing and the cone over the level's characters find the
// character of the other side in front of it, not the one behind it nor one
// of its own side, nor one beyond the default bolt's flight of 8.
TEST_F(CombatWiringTest, AComputerShootersShotFindsTheOtherSideInFrontWithinTheBoltsFlight)
{
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.shoot, -1);
    const RangedServices savedRanged = gRangedServices;
    gRangedServices = RangedServices_Defaults();
    EXPECT_FLOAT_EQ(Ranged_BoltRange(-1), 8.0f);
    struct Case {
        float targetZ;
        uint32_t targetSide;
        bool found;
    } cases[] = {
        {3.0f, 0x1u, true},   // in front, other side
        {-3.0f, 0x1u, false}, // behind
        {3.0f, 0x0u, false},  // in front, same side
        {9.0f, 0x1u, false},  // past the bolt's flight
    };
    CharacterInstance* shooter = Make(0, 0.0f, 0.0f);
    CharacterInstance* target = Make(0, 0.0f, 3.0f);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    for (const Case& k : cases) {
        target->position[2] = k.targetZ;
        Target_Clear(&shooter->targetRecord);
        shooter->yaw = 0;
        shooter->sideFlags = 0;
        target->sideFlags = k.targetSide;
        for (CharacterInstance* c : {shooter, target})
            for (int i = 0; i < 3; ++i)
                c->centre[i] = c->position[i] + (i == 1 ? 0.5f : 0.0f);
        Character_StartShotAtTarget(shooter, -1);
        EXPECT_EQ(shooter->targetRecord.object == target, k.found) << k.targetZ << " side " << k.targetSide;
        EXPECT_EQ((shooter->rangedStatus & kHasTarget) != 0, k.found) << k.targetZ;
    }
    gRangedServices = savedRanged;
}

} // namespace

namespace {

// The layer table's "water" row (its flag 8) is the water a character floats
// in: a made character standing deep enough in it starts the Float action with
// the game's own water neighbours, one in the same depth of a layer that is
// not water does not.
TEST_F(CombatWiringTest, AMadeCharacterDeepInTheWaterLayerFloats)
{
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.floatAction, -1);
    Terrain_ResetBuiltIns();
    EXPECT_TRUE(Surface_IsWater(1));
    EXPECT_FALSE(Surface_IsWater(0));
    EXPECT_FALSE(Surface_IsWater(6)); // "mudkill"
    EXPECT_FALSE(Surface_IsWater(kLayerCount));
    const WaterServices savedWater = gWaterServices;
    gWaterServices = WaterServices{};
    for (const uint8_t layer : {uint8_t(1), uint8_t(0)}) {
        CharacterInstance* c = Make(0, 0.0f, 0.0f);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->entry, nullptr);
        Character_SetAction(&c->typeBlock.action, -1);
        c->onGround = 0;
        const float bottom = c->position[1] + c->entry->bottom * c->scale;
        const float height = (c->entry->top - c->entry->bottom) * c->scale;
        c->waterSurfaceType = layer;
        c->waterHeight = bottom + 0.8f * height;
        c->previousPosition[1] = c->position[1];
        Character_UpdateWater(c);
        EXPECT_EQ(FixedAction_Is(c->typeBlock.action.id, gFixedActions.floatAction), layer == 1) << int(layer);
    }
    gWaterServices = savedWater;
}

} // namespace

namespace {

// The routine list steps a Hold: it lasts its time, then ends once the action
// button is up; a character in any other action keeps it with the button up.
TEST_F(CombatWiringTest, TheRoutineListEndsAHoldOnceItsTimeIsOutAndTheButtonIsUp)
{
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.hold, -1);
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 1.0f / 60.0f;
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->typeBlock.control, nullptr);
    GamePadState& pad = *c->typeBlock.control;
    Character_SetAction(&c->typeBlock.action, gFixedActions.hold);
    c->typeBlock.action.timer = 0.05f;
    pad.words[1] = kHoldActionButton;
    for (int32_t i = 0; i < 10; ++i)
        CharAction_RunRoutines(nullptr, c);
    EXPECT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.hold)) << "held";
    pad.words[1] = 0;
    CharAction_RunRoutines(nullptr, c);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    Game_FrameTime = savedFrame;
}

} // namespace

namespace {

// A jump from the light beam's action lets the beam go: the player's beam
// record leaves the action as the jump starts.
TEST_F(CombatWiringTest, AJumpStartLetsThePlayersLightBeamGo)
{
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.jump, -1);
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    CharacterInstance* const savedSlot = PlayerSlots[0];
    LightBeamCharacter* const savedBeam = gLightBeamCharacters[0];
    LightBeamCharacter beam;
    beam.inLightBeam = true;
    gLightBeamCharacters[0] = &beam;
    PlayerSlots[0] = nullptr;
    Character_StartModeAction(c, 0, -1);
    EXPECT_TRUE(beam.inLightBeam) << "not the player's character: not its beam";
    PlayerSlots[0] = c;
    Character_StartModeAction(c, 0, -1);
    EXPECT_FALSE(beam.inLightBeam);
    EXPECT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.jump));
    PlayerSlots[0] = savedSlot;
    gLightBeamCharacters[0] = savedBeam;
}

} // namespace

namespace {

// The wand light's animation neighbours answer from the made character: its
// type's loaded animations, their length, and its controller, which plays
// the one made current.
TEST_F(CombatWiringTest, TheWandLightReadsTheLoadedAnimationsAndPlaysThemOnTheController)
{
    CharacterInstance* c = MakePuncher();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(ActionAsk_HasAnim(c, kAnimPunch1_1));
    EXPECT_FALSE(ActionAsk_HasAnim(c, kAnimPunch1_2));
    EXPECT_NEAR(ActionAsk_AnimTime(c, kAnimPunch1_1, 0.0f, 0.0f, 0), 0.5f, 1.0f / 30.0f);
    EXPECT_NE(ActionAsk_CurrentAnim(c), kAnimPunch1_1);
    ActionAsk_PlayAnim(c, kAnimPunch1_1);
    EXPECT_EQ(ActionAsk_CurrentAnim(c), kAnimPunch1_1);
    EXPECT_FALSE(Character_InFlaggedZone(c)) << "not a player's character";
}

} // namespace

namespace {

// A computer-driven shooter whose pad presses fire runs the AI shooting step
// from the routine list: it picks the player in front of it, plays its type's
// shoot, and at the animation's hit key frame the effects pass launches its
// type's bolt from the muzzle, aimed at the player and owned by the shooter.
TEST_F(CombatWiringTest, AComputerShooterInTheRoutineListFiresItsBoltAtThePlayer)
{
    const int32_t shoot = DeclareShoot();
    ASSERT_GE(shoot, 0);
    world.params[0].boltType[1] = 0;
    CharacterInstance* shooter = Make(0, 0.0f, 0.0f);
    CharacterInstance* player = Make(0, 0.0f, 3.0f);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(player, nullptr);
    const CharDefinition* d = world.records[0].definition;
    chartest::MakeEntries(d);
    auto* entry = const_cast<CharAnimEntry*>(CharDef_AnimEntry(d, shoot));
    ASSERT_NE(entry, nullptr);
    data.keyFrames[0] = 6;
    entry->gameData.classRecord = &world.gameDataClass;
    entry->gameData.object = &data;
    ActionTypes_Install();
    ASSERT_NE(gFixedActions.shoot, -1);

    const ShootingServices savedShooting = gShootingServices;
    const RangedServices savedRanged = gRangedServices;
    Bolt* const savedPool = gBolts;
    const int32_t savedCursor = gBoltCursor;
    const float savedFrame = Game_FrameTime;
    gShootingServices = ShootingServices_Defaults();
    gRangedServices = RangedServices_Defaults();
    // The game's bolt type with a model to fly (no scene is loaded here).
    RySpecial model{};
    BoltType type = kDefaultBoltType;
    type.model.special = &model;
    BoltTypeTable table{&type, nullptr, 1};
    BoltTypeTable* const savedTable = gBoltTypeTable;
    gBoltTypeTable = &table;
    std::vector<Bolt> pool(kBoltSlots, Bolt{});
    gBolts = pool.data();
    gBoltCursor = 0;
    Game_FrameTime = 1.0f / 60.0f;

    player->stateFlags |= kCharPlayerControlled;
    player->sideFlags = 0x1u;
    shooter->sideFlags = 0;
    shooter->yaw = 0;
    shooter->typeBlock.action.id = -1;
    shooter->onGround = 1;
    shooter->framesAlive = 1;
    shooter->visible = player->visible = 1;
    for (CharacterInstance* c : {shooter, player})
        for (int i = 0; i < 3; ++i)
            c->centre[i] = c->position[i] + (i == 1 ? 0.5f : 0.0f);
    GamePadState pad;
    shooter->typeBlock.control = &pad;
    pad.requested = gCharButtons.attack;

    CharAction_RunRoutines(nullptr, shooter);
    EXPECT_TRUE(FixedAction_Is(shooter->typeBlock.action.id, gFixedActions.shoot));
    EXPECT_EQ(shooter->targetRecord.object, player);
    EXPECT_EQ(shooter->fireBoltType, -1) << "the release waits for the key frame";

    pad.requested = 0;
    shooter->animation.frame = 6.5f;
    CharAction_RunRoutines(nullptr, shooter);
    EXPECT_EQ(shooter->fireBoltType, 0);
    // The frame's pose pass, then its effects pass.
    GameFramework* const savedFramework = gGameFramework;
    gGameFramework = &gKuboGameFramework;
    Character_PoseOne(shooter);
    Characters_UpdateEffects();
    gGameFramework = savedFramework;
    ASSERT_TRUE(pool[0].state & kBoltLive) << "one bolt in flight";
    EXPECT_EQ(pool[0].owner, shooter);
    EXPECT_GT(pool[0].direction[2], 0.9f) << "towards the player";
    EXPECT_EQ(pool[0].target.object, player);

    shooter->typeBlock.control = nullptr;
    gBoltTypeTable = savedTable;
    gBolts = savedPool;
    gBoltCursor = savedCursor;
    gShootingServices = savedShooting;
    gRangedServices = savedRanged;
    Game_FrameTime = savedFrame;
}

} // namespace
