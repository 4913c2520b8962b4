#include "game/actions/Sonar.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Flocks.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<CharacterInstance*> gHit;
FlockRecord gFlocks[8];
FlockBoid gBoids[8 * kSonarBatMembers];

struct SonarTest : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    SonarServices savedServices = gSonarServices;
    ExtrasState savedExtras = gExtras;
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedCount = gCharacterCount;
    int32_t savedBuilder = gBuilderMode;
    PlayerTable savedTable = gPlayerTable;
    ExtraDefinition definitions[3] = {{"DOVAD_UDURA_ZUZARED", nullptr, 0}, {"CHEAT_AREA_EFFECT", nullptr, 0},
                                      {"CHEAT_SONARBATS", nullptr, 0}};
    ExtraRecord extras[3];
    CharListEntry entries[2];
    CharacterParams params[2];
    GamePadState pad;
    FlockLevelData flocks;
    WorldInfo world;
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(3);
    CharacterInstance* c = &pool[0];

    SonarTest()
    {
        Game_FrameTime = 0.1f;
        gHit.clear();
        // The level's pool of spawned flocks: two records, boids for eight swarms.
        flocks.spawned = gFlocks;
        flocks.spawnedCapacity = 2;
        flocks.spawnedBoids = gBoids;
        flocks.spawnedBoidCapacity = uint16_t(std::size(gBoids));
        world.flocks = &flocks;
        gSonarServices = SonarServices{};
        gSonarServices.takeHit = [](CharacterInstance*, CharacterInstance* v) {
            gHit.push_back(v);
            return int32_t(1);
        };
        gSonarServices.rateCount = [](float, float) { return int32_t(1); };
        gSonarServices.playGameSound = [](int32_t, const float*) {};
        for (int32_t i = 0; i < 3; ++i)
            extras[i].definition = &definitions[i];
        gExtras.list = extras;
        gExtras.count = 3;
        gBuilderMode = 0;
        gPlayerTable.count = 2;
        for (int32_t i = 0; i < 2; ++i)
            entries[i].params = &params[i];
        entries[1].kindFlags = 1u << 28; // armed: a bat target
        gCharacterInstances = pool.get();
        gCharacterCount = 3;
        for (int32_t i = 0; i < 3; ++i) {
            CharacterInstance& k = pool[i];
            k.stateFlags = kCharStateMask;
            k.entry = &entries[i == 0 ? 0 : 1];
            k.typeBlock.action.id = -1;
            k.onGround = 1;
            k.playerIndex = -1;
            k.sideFlags = kCharSideBaddie;
        }
        c->playerIndex = 0;
        c->stateFlags |= kCharPlayerControlled;
        c->typeBlock.control = &pad;
        Place(1, 0.0f, 1.05f); // straight ahead (yaw 0 looks along +z)
        Place(2, 50.0f, 0.0f);
    }
    ~SonarTest() override
    {
        Game_FrameTime = savedFrameTime;
        gSonarServices = savedServices;
        gExtras = savedExtras;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        gBuilderMode = savedBuilder;
        gPlayerTable = savedTable;
        for (SonarSwarm& r : gSonarSwarms)
            r = SonarSwarm{};
    }
    void Place(int32_t i, float x, float z)
    {
        pool[i].centre[0] = pool[i].position[0] = x;
        pool[i].centre[2] = pool[i].position[2] = z;
    }
    void Extra(int32_t i, bool on) { extras[i].on = on ? 1 : 0; }
    // Frames of the sonar with the action button held (pressed on the first).
    void Hold(int32_t frames, WorldInfo* level = nullptr)
    {
        for (int32_t i = 0; i < frames; ++i) {
            pad.requested = i == 0 ? 0x20u : 0u;
            pad.words[1] = 0x20u;
            CharAbility_Sonar(level, c);
        }
        pad.requested = pad.words[1] = 0;
    }
};

TEST_F(SonarTest, TheLevelBuildersPlayModeCannotStartTheSonar)
{
    gBuilderMode = 1;
    Hold(1);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    gBuilderMode = 0;
    c->onGround = 0;
    Hold(1);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "nor in the air";
    c->onGround = 1;
    Hold(1);
    EXPECT_EQ(c->typeBlock.action.id, kActionSonar);
    EXPECT_EQ(c->typeBlock.action.animation, kAnimSonar);
}

TEST_F(SonarTest, ATapGivesAThreeTenthsSecondSonarThatStunsNothing)
{
    Extra(0, true);
    Hold(1);
    ASSERT_EQ(c->typeBlock.action.id, kActionSonar);
    int32_t frames = 1;
    while (c->typeBlock.action.id == kActionSonar && frames < 20) {
        CharAbility_Sonar(nullptr, c);
        ++frames;
    }
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4) << "about 0.3 s";
    EXPECT_TRUE(gHit.empty()) << "over before the 0.5 s wind-up";
}

TEST_F(SonarTest, TheConeStunsAheadNotAsideUnlessTheAreaEffectIsOn)
{
    Extra(0, true);
    struct Case {
        float x, z;
        bool area;
        bool stunned;
    } cases[] = {{0.0f, 1.05f, false, true}, {1.05f, 0.0f, false, false}, {1.05f, 0.0f, true, true},
                 {0.0f, 1.2f, true, false}};
    for (const Case& k : cases) {
        gHit.clear();
        Extra(1, k.area);
        Place(1, k.x, k.z);
        c->typeBlock.action.id = -1;
        Hold(8);
        EXPECT_EQ(!gHit.empty(), k.stunned) << k.x << "," << k.z << " area " << k.area;
        if (!gHit.empty()) {
            EXPECT_EQ(gHit[0], &pool[1]);
            EXPECT_EQ(pool[1].yaw, pool[1].facingYaw) << "turned towards the sonar";
        }
    }
}

TEST_F(SonarTest, TheBatSwarmsAreFlocksOfTenAndSkipStunnedEnemies)
{
    SonarBats_Init(&world);
    ASSERT_EQ(flocks.spawnedCount, 2) << "one per player slot";
    EXPECT_EQ(gSonarSwarms[0].flock, &gFlocks[0]);
    EXPECT_EQ(gFlocks[0].boidCount, kSonarBatMembers);
    EXPECT_EQ(gFlocks[0].spawnRadius, kSonarBatSize);
    EXPECT_EQ(gFlocks[0].runtimeFlags & 0xFu, 0u) << "switched off";

    Extra(2, true);
    Place(1, 0.0f, 3.0f);
    Place(2, 0.0f, 6.0f);
    pool[1].typeBlock.action.id = 86; // already Stunned
    Hold(1, &world);
    SonarSwarm& r = gSonarSwarms[0];
    EXPECT_EQ(r.owner, c);
    // The search runs one found candidate a frame, then the swarm attacks.
    for (int32_t i = 0; i < 4 && r.state == 1; ++i) {
        pad.words[1] = 0x20u;
        CharAbility_Sonar(&world, c);
    }
    ASSERT_EQ(r.state, 2);
    EXPECT_EQ(gFlocks[0].runtimeFlags & 0xFu, 0x7u) << "switched on";
    gHit.clear();
    for (int32_t i = 0; i < 30; ++i) {
        pad.words[1] = 0x20u;
        CharAbility_Sonar(&world, c);
    }
    EXPECT_FLOAT_EQ(gFlocks[0].actionPoint[2], 6.0f) << "the stunned enemy is never its target";
    for (CharacterInstance* v : gHit)
        EXPECT_NE(v, &pool[1]);

    // The sonar ends: the swarm leaves and is idle 2 s later.
    pad.words[1] = 0;
    for (int32_t i = 0; i < 40 && c->typeBlock.action.id == kActionSonar; ++i)
        CharAbility_Sonar(&world, c);
    CharAbility_Sonar(&world, c);
    EXPECT_EQ(r.state, 3);
    for (int32_t i = 0; i < 25; ++i)
        CharAbility_Sonar(&world, c);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.owner, nullptr);
    EXPECT_EQ(gFlocks[0].runtimeFlags & 0xFu, 0x8u | (0x7u & ~0x3u));

    // A restart of the level keeps its swarms' flocks: the pool is not spent again.
    SonarBats_Init(&world);
    EXPECT_EQ(flocks.spawnedCount, 2);
    EXPECT_EQ(gSonarSwarms[0].flock, &gFlocks[0]);
    EXPECT_EQ(gSonarSwarms[1].flock, &gFlocks[1]);
    EXPECT_EQ(gSonarSwarms[0].state, 0);
}

} // namespace

// The pulse over a level's real breakable gizmos: the walk of the BlowUp
// manager picks what gives way to the sonar.


namespace {

using namespace gizmo_test;

constexpr GizmoTypeTableRow kSonarGizmoTypes[] = {{RegisterTestA, nullptr}, {Blowup_Register, nullptr}, {nullptr, nullptr}};
std::vector<CharacterInstance*> gStunned;

class SonarBreakablesTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kSonarGizmoTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        savedServices = gSonarServices;
        savedFrameTime = Game_FrameTime;
        inUse = std::make_unique<GameActionsInUse>(); // the action table and its fixed ids, put back after
        Game_FrameTime = 0.1f;
        world.gizmoSys = sys;
        gSonarServices = SonarServices{};
        gSonarServices.rateCount = [](float, float) { return int32_t(1); };
        gSonarServices.playGameSound = [](int32_t, const float*) {};
        gSonarServices.takeHit = [](CharacterInstance*, CharacterInstance* v) {
            gStunned.push_back(v);
            return int32_t(1);
        };
        gStunned.clear();
        savedInstances = gCharacterInstances;
        savedCount = gCharacterCount;
        gCharacterInstances = c.get();
        gCharacterCount = 1;
        c = std::make_unique<CharacterInstance>();
        c->typeBlock.action.id = -1;
        c->stateFlags = kCharStateMask;
        c->onGround = 1;
        c->typeBlock.control = &pad;
    }
    void TearDown() override
    {
        for (BlowUp* b : made)
            b->special = nullptr;
        gSonarServices = savedServices;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        inUse.reset();
        Game_FrameTime = savedFrameTime;
        GizmoFixture::TearDown();
    }
    BlowUp* Breakable(float x, float z, uint32_t typeFlags)
    {
        kinds.push_back(std::make_unique<BlowUpData>());
        kinds.back()->typeFlags = typeFlags;
        auto* b = static_cast<BlowUp*>(GizmoManager::CreateGizmo(BlowUp_ManagerOf(&world), &world, nullptr, 0, 0));
        b->data = kinds.back().get();
        b->flags |= kGizmoActive | kGizmoVisible;
        b->position[0] = x, b->position[2] = z;
        made.push_back(b);
        return b;
    }
    void Sonar(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            pad.requested = i == 0 ? 0x20u : 0u;
            pad.words[1] = 0x20u;
            CharAbility_Sonar(&world, c.get());
        }
    }
    SonarServices savedServices;
    CharacterInstance* savedInstances = nullptr;
    int32_t savedCount = 0;
    std::unique_ptr<GameActionsInUse> inUse;
    float savedFrameTime = 0.0f;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    std::vector<std::unique_ptr<BlowUpData>> kinds;
    std::vector<BlowUp*> made;
};

TEST_F(SonarBreakablesTest, OnlyBreakablesOfTheSonarKindInFrontAndInReachGiveWay)
{
    BlowUp* ahead = Breakable(0.0f, 0.5f, 1u << 16);
    BlowUp* plain = Breakable(0.0f, 0.5f, 0);          // not a sonar kind
    BlowUp* beside = Breakable(0.5f, 0.0f, 1u << 16);  // beside: outside the cone
    BlowUp* beyond = Breakable(0.0f, 0.7f, 1u << 16);  // beyond 0.6
    BlowUp* broken = Breakable(0.0f, 0.4f, 1u << 16);
    broken->state |= kBlowUpBlownUp;
    Sonar(8);
    EXPECT_TRUE(ahead->state & kBlowUpBlownUp) << "the pulse breaks it";
    EXPECT_FALSE(ahead->flags & kGizmoActive);
    for (BlowUp* kept : {plain, beside, beyond})
        EXPECT_FALSE(kept->state & kBlowUpBlownUp);
}

// Without the stun extra the pulse breaks what gives way but stuns nobody.
TEST_F(SonarBreakablesTest, WithoutTheStunExtraThePulseBreaksObjectsButStunsNobody)
{
    BlowUp* ahead = Breakable(0.0f, 0.5f, 1u << 16);
    CharacterInstance enemy[2];
    enemy[0].typeBlock.action.id = -1;
    enemy[0].stateFlags = kCharStateMask;
    enemy[0].onGround = 1;
    enemy[0].typeBlock.control = &pad;
    enemy[1].stateFlags = kCharStateMask;
    enemy[1].onGround = 1;
    enemy[1].playerIndex = -1;
    enemy[1].typeBlock.action.id = -1;
    enemy[1].centre[2] = enemy[1].position[2] = 0.8f;
    gCharacterInstances = enemy;
    gCharacterCount = 2;
    for (int32_t i = 0; i < 8; ++i) {
        pad.requested = i == 0 ? 0x20u : 0u;
        pad.words[1] = 0x20u;
        CharAbility_Sonar(&world, &enemy[0]);
    }
    EXPECT_TRUE(ahead->state & kBlowUpBlownUp);
    EXPECT_TRUE(gStunned.empty());
}

} // namespace
