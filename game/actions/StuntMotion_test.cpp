#include "game/actions/StuntMotion.h"
#include "game/characters/StuntTilt.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/TractorBeam.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The characters, pads and tables the stunt and beam tests share.
struct StuntMotionState {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    CharListEntry* savedList = gCharList;
    int32_t savedCount = gCharListCount;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    StuntMotionState()
    {
        Game_FrameTime = 0.1f;
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        Identity(c->model);
    }
    virtual ~StuntMotionState()
    {
        Game_FrameTime = savedFrameTime;
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    void Text(const std::string& text)
    {
        ASSERT_GE(CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr),
                  0);
    }
    bool Untouched(const float* m)
    {
        float id[16];
        Identity(id);
        for (int32_t i = 0; i < 16; ++i)
            if (std::fabs(m[i] - id[i]) > 1e-6f)
                return false;
        return true;
    }
};

struct StuntMotionTest : ::testing::Test, StuntMotionState {};

TEST_F(StuntMotionTest, TheEaseRunsSmoothlyFromNoughtToOne)
{
    EXPECT_NEAR(Stunt_Ease(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(Stunt_Ease(0.5f), 0.5f, 1e-4f);
    EXPECT_NEAR(Stunt_Ease(1.0f), 1.0f, 1e-4f);
    EXPECT_LT(Stunt_Ease(0.1f), 0.1f) << "slow at the start";
}

TEST_F(StuntMotionTest, ALiftedTurnTiltsNothingWhileMoreThanNinetyFivePerCentIsLeft)
{
    c->hoverHeight = 1.0f;
    c->typeBlock.action.id = 41;
    c->typeBlock.action.value = 2.0f;
    float m[16];
    struct Case {
        float timer;
        bool tilted;
    } cases[] = {{2.0f, false}, {1.95f, false}, {1.89f, true}, {0.1f, true}};
    for (const Case& k : cases) {
        gStuntRenderWord = 0;
        Identity(m);
        c->typeBlock.action.timer = k.timer;
        Character_ApplyStuntTilt(c.get(), m);
        EXPECT_EQ(!Untouched(m), k.tilted) << k.timer;
        EXPECT_EQ(gStuntRenderWord, 200) << "the render values are written while lifted";
    }
    // On the ground the turn spins half a turn about Y.
    c->hoverHeight = 0.0f;
    c->typeBlock.action.timer = 0.0f;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_NEAR(m[0], -1.0f, 1e-3f);
    EXPECT_NEAR(m[10], -1.0f, 1e-3f);
    EXPECT_NEAR(m[5], 1.0f, 1e-3f);
    // Other actions draw no tilt.
    c->typeBlock.action.id = -1;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_TRUE(Untouched(m));
}

TEST_F(StuntMotionTest, ABarrelRollRollsOnceAroundAndTheOtherWayInItsSecondPhase)
{
    c->typeBlock.action.id = 57;
    c->typeBlock.action.value = 1.0f;
    c->typeBlock.action.timer = 0.5f; // half way: half a roll
    float m[16];
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_NEAR(m[0], -1.0f, 1e-3f);
    EXPECT_NEAR(m[5], -1.0f, 1e-3f);
    c->typeBlock.action.timer = 0.75f;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    const float first = m[1];
    c->typeBlock.action.subState = 1;
    Identity(m);
    Character_ApplyStuntTilt(c.get(), m);
    EXPECT_NEAR(m[1], -first, 1e-5f);
}

TEST_F(StuntMotionTest, ARollerAlongZKeepsHeadingNoughtAndAStillOneDoesNotTurn)
{
    params.acceleration = 0.0f; // keeps the velocity it has
    c->scaledRadius = 0.5f;
    c->velocity[2] = 1.0f;
    Character_RollLocomote(c.get());
    EXPECT_EQ(c->yaw, 0);
    EXPECT_NE(c->pitch, 0) << "it rolled about X";
    const float* zAxis = &c->model[8];
    EXPECT_NEAR(zAxis[0], 0.0f, 1e-5f) << "no turn about Y";

    c->velocity[2] = 0.0f;
    Identity(c->model);
    c->pitch = 0;
    Character_RollLocomote(c.get());
    EXPECT_TRUE(Untouched(c->model));
    EXPECT_EQ(c->pitch, 0);
}

TEST_F(StuntMotionTest, RollingCharactersSlowToTheirStopAtTheirAcceleration)
{
    params.acceleration = 5.0f;
    c->scaledRadius = 0.5f;
    c->velocity[0] = 2.0f;
    Character_RollLocomote(c.get());
    EXPECT_FLOAT_EQ(c->velocity[0], 1.0f);
}

TEST_F(StuntMotionTest, TheSonarTurnFinishesTowardsTheLastStickHeadingAtHalfATurnASecond)
{
    c->typeBlock.action.id = 60;
    pad.stickMagnitude = 1.0f;
    pad.stickAngle = 0x7000;
    CharAction_TurnToStick(c.get(), 0, &pad, 1.0f, nullptr);
    EXPECT_NEAR(float(c->facingYaw), 3276.8f, 1.0f) << "32768 a second";
    EXPECT_EQ(c->targetYaw, c->facingYaw);
    pad.stickMagnitude = 0.0f;
    for (int32_t i = 0; i < 7; ++i)
        CharAction_TurnToStick(c.get(), 0, &pad, 0.0f, nullptr);
    EXPECT_NEAR(float(c->facingYaw), 8.0f * 3276.8f, 8.0f) << "released, it goes on at the same rate";
    CharAction_TurnToStick(c.get(), 0, &pad, 0.0f, nullptr);
    CharAction_TurnToStick(c.get(), 0, &pad, 0.0f, nullptr);
    EXPECT_EQ(c->facingYaw, 0x7000) << "and stops at the last target";
    EXPECT_EQ(c->targetYaw, 0x7000);
}

// The tractor beam.

// The beam's sounds play on the real sound thing.
struct TractorBeamTest : actiontest::ActionNeighboursTest, StuntMotionState {
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedInstanceCount = gCharacterCount;
    ExtrasState savedExtras = gExtras;
    CharacterInstance* savedSlot = PlayerSlots[0];
    CharListEntry entries[2];
    CharacterParams typeParams[2];
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(3);
    ExtraDefinition beam{"CHEAT_TRACTORBEAM", nullptr, 0};
    ExtraRecord extra;
    AreaRecord area;
    WorldInfo world;
    WorldInfo* savedWorld = gCurrentWorld;
    TractorBeamTest()
    {
        // The current area lets vehicles use the beam.
        area.flags = kAreaVehicle;
        world.area = &area;
        gCurrentWorld = &world;
        extra.definition = &beam;
        extra.on = 1;
        gExtras.list = &extra;
        gExtras.count = 1;
        entries[0].kindFlags = 1u << 13; // the puller: a vehicle type
        entries[1].kindFlags = 1u << 2;  // pullable
        entries[0].params = &typeParams[0];
        entries[1].params = &typeParams[1];
        gCharacterInstances = pool.get();
        gCharacterCount = 3;
        for (int32_t i = 0; i < 3; ++i) {
            CharacterInstance& k = pool[i];
            k.stateFlags = kCharStateMask;
            k.entry = &entries[i == 0 ? 0 : 1];
            k.scaledRadius = 0.5f;
            k.playerIndex = -1;
            k.typeBlock.action.id = -1;
        }
        pool[0].stateFlags |= kCharPlayerControlled;
        pool[0].playerIndex = 0;
        PlayerSlots[0] = &pool[0];
        pool[1].centre[2] = 4.0f; // range 5
        pool[2].centre[2] = -4.0f;
    }
    ~TractorBeamTest() override
    {
        gCurrentWorld = savedWorld;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedInstanceCount;
        gExtras = savedExtras;
        PlayerSlots[0] = savedSlot;
    }
};

TEST_F(TractorBeamTest, ThePullIsNoughtAtTheEdgeAndFullAtThePuller)
{
    EXPECT_FLOAT_EQ(TractorBeam_PullStrength(25.0f, 25.0f), 0.0f);
    EXPECT_NEAR(TractorBeam_PullStrength(24.999f, 25.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(TractorBeam_PullStrength(0.0f, 25.0f), 1.0f, 1e-4f);
    EXPECT_LT(TractorBeam_PullStrength(12.5f, 25.0f), 0.5f) << "1 - cos: slow to grow";
    EXPECT_EQ(TractorBeam_PullStrength(30.0f, 25.0f), 0.0f);
}

TEST_F(TractorBeamTest, AirborneCharactersArePulledButNotGroundedOnesOrPlayers)
{
    const int32_t beam = UseParticleTypes({"TractorBeam"})[0];
    ASSERT_GT(beam, 0);
    const int32_t savedBeam = gTractorBeamEffect;
    gTractorBeamEffect = beam;
    ASSERT_TRUE(EmittersOf(beam).empty());
    pool[2].onGround = 1;
    Character_TractorBeamUpdate(&pool[0]);
    const auto shown = EmittersOf(beam);
    gTractorBeamEffect = savedBeam;
    EXPECT_EQ(pool[1].typeBlock.action.id, 63);
    EXPECT_LT(pool[1].velocity[2], 0.0f) << "towards the puller";
    EXPECT_FALSE(shown.empty()) << "the beam shows";
    EXPECT_EQ(pool[2].typeBlock.action.id, -1) << "on the ground";
    pool[2].onGround = 0;
    pool[2].playerIndex = 1;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[2].typeBlock.action.id, -1) << "holds a player slot";
    // An area without the vehicle flag has no beam.
    area.flags = 0;
    pool[1].typeBlock.action.id = -1;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, -1);
    area.flags = kAreaVehicle;
    // Nothing without the extra or a power-up, or for a computer driver.
    extra.on = 0;
    pool[1].typeBlock.action.id = -1;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, -1);
    pool[0].powerUpTimer = 1.0f;
    pool[0].stateFlags &= ~kCharPlayerControlled;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, -1);
}

TEST_F(TractorBeamTest, TouchingThePullerDestroysThePulledCharacter)
{
    pool[1].centre[2] = 0.9f;
    pool[1].hitPoints = 4;
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].hitPoints, 0) << "the hit takes every hit point";
    EXPECT_NE(pool[1].typeBlock.action.id, 63) << "destroyed, not pulled";
}

TEST_F(TractorBeamTest, APulledCharacterIsReleasedIntoTurnAfterThreeSecondsAndTakenBackInTheBeam)
{
    UseSamples({"beamturn"});
    root_.Write("audio\\sfx.txt", "char_sfx sfx_195 beamturn\n");
    GameSfx_LoadTable("audio\\sfx.txt");
    pool[1].defaultActions[12] = 77;
    pool[2].centre[2] = 100.0f; // out of range
    int32_t frames = 0;
    while (pool[1].typeBlock.action.id != 41 && frames < 100) {
        pool[1].centre[2] = 4.0f; // held where it is
        pool[1].velocity[2] = 0.0f;
        Character_TractorBeamUpdate(&pool[0]);
        ++frames;
    }
    EXPECT_GE(frames, 30) << "a little over 3 s at 0.1 s a frame";
    EXPECT_LE(frames, 31);
    EXPECT_EQ(pool[1].typeBlock.action.animation, 77);
    EXPECT_FLOAT_EQ(pool[1].typeBlock.action.timer, 1.0f);
    EXPECT_EQ(Started(), std::vector<std::string>{"beamturn"}) << "the turn sound, once";
    Character_TractorBeamUpdate(&pool[0]);
    EXPECT_EQ(pool[1].typeBlock.action.id, 63) << "still in the beam";
    EXPECT_NEAR(pool[1].typeBlock.action.timer, 0.1f, 1e-6f) << "its time restarted";
}

TEST_F(TractorBeamTest, ADisorientatedCharacterWigglesAndPullsTowardsItsPoint)
{
    CharacterInstance& b = pool[1];
    b.centre[0] = b.centre[1] = b.centre[2] = 0.0f;
    // Straight ahead: the pull across is capped, the pull along it too.
    const float ahead[3] = {-0.01f, 0.0f, 5.0f};
    Character_Disorientate(&b, ahead, 25.0f);
    EXPECT_FLOAT_EQ(b.desiredVelocity[0], -100.0f);
    EXPECT_FLOAT_EQ(b.desiredVelocity[1], 0.0f);
    EXPECT_FLOAT_EQ(b.desiredVelocity[2], 100.0f);
    // Off to one side and behind: the signs follow the point, the size falls off with its distance.
    const float behind[3] = {6.0f, 0.0f, -3.0f};
    Character_Disorientate(&b, behind, 25.0f);
    EXPECT_GT(b.desiredVelocity[0], 0.0f);
    EXPECT_LT(b.desiredVelocity[2], 0.0f);
    EXPECT_LT(std::fabs(b.desiredVelocity[0]), 100.0f);
    const float nearSize = std::hypot(b.desiredVelocity[0], b.desiredVelocity[2]);
    const float far[3] = {60.0f, 0.0f, -30.0f};
    Character_Disorientate(&b, far, 25.0f);
    EXPECT_LT(std::hypot(b.desiredVelocity[0], b.desiredVelocity[2]), nearSize);
    // Every frame in the action the look yaw or the look pitch turns.
    b.lookYaw = b.lookPitch = 0;
    for (int32_t frame = 0; frame < 5; ++frame)
        Character_Disorientate(&b, nullptr, 25.0f);
    EXPECT_TRUE(b.lookYaw != 0 || b.lookPitch != 0);
}

} // namespace

// The character drawing: a barrel-rolling character half way through its
// roll is drawn upside down about its heading.
TEST_F(StuntMotionTest, TheDrawingTurnsABarrelRollersBody)
{
    CharacterInstance* const savedPool = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    gCharacterInstances = c.get(); // a pool of one
    gCharacterCount = 1;
    c->stateFlags = kCharStateMask;
    c->scale = 1.0f;
    Characters_UpdateDrawState();
    EXPECT_NEAR(c->model[5], 1.0f, 1e-4f) << "no stunt: upright";
    c->typeBlock.action.id = 57; // BarrelRoll
    c->typeBlock.action.value = 1.0f;
    c->typeBlock.action.timer = 0.5f;
    Characters_UpdateDrawState();
    EXPECT_NEAR(c->model[5], -1.0f, 1e-3f) << "half a roll: upside down";
    gCharacterInstances = savedPool;
    gCharacterCount = savedCount;
}
