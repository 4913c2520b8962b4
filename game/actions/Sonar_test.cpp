/*
 * Drives CharAbility_Sonar and SonarBats_Init frame by frame with a hand-set pad and frame time,
 * then checks the action, the stuns, the bat swarms and the broken objects. One fixture builds a
 * player and two enemies with their extras and flock pool; the other runs the pulse over BlowUp
 * gizmos made in a gizmo system. Both work on the game's globals, so they save what they replace
 * and put it back afterwards. A frame is 0.1 s, so durations in the rules turn into numbers of
 * calls. Stuns and breaks are drawn by chance, which is why those tests fix the random seed first.
 */
#include "game/actions/Sonar.h"

#include "game/actions/CharAction.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterHits.h"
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
#include "game/basics/GameAngles.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

FlockRecord gFlocks[8];
FlockBoid gBoids[8 * kSonarBatMembers];
constexpr int16_t kStunnedAction = 86;
bool Stunned(const CharacterInstance& k) { return k.typeBlock.action.id == kStunnedAction; }

// The player is pool[0], at the origin and looking along +z; pool[1] and pool[2] are enemies that
// share entries[1]. The saved members are filled by their initialisers, so they hold the globals
// as they were before the constructor body changes them.
struct SonarTest : ::testing::Test {
    // Stays the first member: it is built before the snapshots below are taken and destroyed after
    // the destructor body has written them back.
    GameActionsInUse inUse;
    // The enemies' type has a stun animation, so the real hit can stun them.
    actiontest::TypeAnims anims;
    HitActionIds savedHitActions = gHitActions;
    float savedFrameTime = Game_FrameTime;
    ExtrasState savedExtras = gExtras;
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedCount = gCharacterCount;
    int32_t savedBuilder = gBuilderMode;
    PlayerTable savedTable = gPlayerTable;
    // The order matters, since Extra() switches by index: 0 is the extra the cone's stun needs, 1
    // the area effect, 2 the bats.
    ExtraDefinition definitions[3] = {{"DOVAD_UDURA_ZUZARED", nullptr, 0}, {"CHEAT_AREA_EFFECT", nullptr, 0},
                                      {"CHEAT_SONARBATS", nullptr, 0}};
    ExtraRecord extras[3];
    CharListEntry entries[2];
    CharacterParams params[2];
    GamePadState pad;
    FlockLevelData flocks;
    WorldInfo world;
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(3);
    // Points into pool, so it must be declared after it.
    CharacterInstance* c = &pool[0];

    SonarTest()
    {
        Game_FrameTime = 0.1f;
        anims.Add(173, 0.5f);
        gHitActions.stunned = kStunnedAction;
        // The level's pool of spawned flocks: two records, boids for eight swarms.
        flocks.spawned = gFlocks;
        flocks.spawnedCapacity = 2;
        flocks.spawnedBoids = gBoids;
        flocks.spawnedBoidCapacity = uint16_t(std::size(gBoids));
        world.flocks = &flocks;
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
            k.record = &anims.record;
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
        gHitActions = savedHitActions;
        gExtras = savedExtras;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        gBuilderMode = savedBuilder;
        gPlayerTable = savedTable;
        // A swarm keeps a pointer to its owner, which lies in this test's pool; left in the global
        // table it would dangle once the pool is freed.
        for (SonarSwarm& r : gSonarSwarms)
            r = SonarSwarm{};
    }
    // Sets centre and position together so that both agree on where the character is; the height
    // is left alone.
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
            // requested carries the press and is set on the first frame alone, while words[1]
            // carries the held button on each frame.
            pad.requested = i == 0 ? 0x20u : 0u;
            pad.words[1] = 0x20u;
            CharAbility_Sonar(level, c);
        }
        // Releases the button, so a test that goes on calling CharAbility_Sonar itself must set
        // words[1] again to keep the sonar held.
        pad.requested = pad.words[1] = 0;
    }
};

TEST_F(SonarTest, TheLevelBuildersPlayModeCannotStartTheSonar)
{
    // The same press is made three times with one condition changed each time. The last one
    // starting the sonar shows that the two refusals came from the builder mode and from being off
    // the ground.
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
    // Counts the call already made by Hold(1). The limit of 20 below ends the loop even if the
    // action never finishes.
    int32_t frames = 1;
    while (c->typeBlock.action.id == kActionSonar && frames < 20) {
        CharAbility_Sonar(nullptr, c);
        ++frames;
    }
    // Three steps of 0.1 s make 0.3 s, but float rounding may leave the sum just short and cost
    // one more frame, so 3 and 4 both pass.
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4) << "about 0.3 s";
    EXPECT_FALSE(Stunned(pool[1])) << "over before the 0.5 s wind-up";
}

TEST_F(SonarTest, TheConeStunsAheadNotAsideUnlessTheAreaEffectIsOn)
{
    Extra(0, true);
    // Five stun tries a second, each frame's by chance: a fixed seed and a long hold.
    RyRandSeed(7);
    // The cases fix the shape of the reach: 1.05 ahead is hit, 1.05 to the side is hit only with
    // the area effect, and 1.2 is too far even with it. The seed is set once, so all four share
    // one random sequence and a change of order changes the draws of the later ones.
    struct Case {
        float x, z;
        bool area;
        bool stunned;
    } cases[] = {{0.0f, 1.05f, false, true}, {1.05f, 0.0f, false, false}, {1.05f, 0.0f, true, true},
                 {0.0f, 1.2f, true, false}};
    for (const Case& k : cases) {
        Extra(1, k.area);
        Place(1, k.x, k.z);
        // Clears the sonar and the stun of the case before; the odd yaw lets the check below see
        // that the enemy really was turned.
        c->typeBlock.action.id = -1;
        pool[1].typeBlock.action.id = -1;
        pool[1].yaw = pool[1].facingYaw = 0x1234;
        // 20 frames are 2 s; after the 0.5 s wind-up about 1.5 s remain, or some seven tries at
        // five a second.
        Hold(20);
        EXPECT_EQ(Stunned(pool[1]), k.stunned) << k.x << "," << k.z << " area " << k.area;
        EXPECT_FALSE(Stunned(pool[2])) << "out of reach";
        if (k.stunned) {
            // The player stands at the origin, so the negated enemy position is the direction from
            // the enemy back to the sonar.
            EXPECT_EQ(pool[1].facingYaw, Angle_YawOfXZ(-k.x, -k.z)) << "turned towards the sonar";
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

    // Extra 0 stays off, so a stun in this test comes from the bats and not from the cone.
    Extra(2, true);
    Place(1, 0.0f, 3.0f);
    Place(2, 0.0f, 6.0f);
    // The nearer enemy is ruled out by its stun, so the swarm has to pick the one at z = 6.
    pool[1].typeBlock.action.id = kStunnedAction; // already Stunned
    // The bats leave from the camera the frame is drawn from.
    const auto savedCamera = ryFrameState.currentCamera;
    ryFrameState.currentCamera.world[12] = 3.0f;
    ryFrameState.currentCamera.world[13] = 4.0f;
    ryFrameState.currentCamera.world[14] = 5.0f;
    Hold(1, &world);
    ryFrameState.currentCamera = savedCamera;
    SonarSwarm& r = gSonarSwarms[0];
    EXPECT_EQ(r.owner, c);
    // The camera's height of 4.0 plus 0.1; the depth is taken as it is.
    EXPECT_FLOAT_EQ(r.start[1], 4.1f);
    EXPECT_FLOAT_EQ(r.start[2], 5.0f);
    // The search runs one found candidate a frame, then the swarm attacks.
    for (int32_t i = 0; i < 4 && r.state == 1; ++i) {
        // Hold(1) cleared the button, but no sonar call has run since, so setting it here keeps
        // the hold unbroken.
        pad.words[1] = 0x20u;
        CharAbility_Sonar(&world, c);
    }
    ASSERT_EQ(r.state, 2);
    EXPECT_EQ(gFlocks[0].runtimeFlags & 0xFu, 0x7u) << "switched on";
    for (int32_t i = 0; i < 30 && !Stunned(pool[2]); ++i) {
        pad.words[1] = 0x20u;
        CharAbility_Sonar(&world, c);
    }
    ASSERT_TRUE(Stunned(pool[2])) << "the bats stun their target";
    EXPECT_FLOAT_EQ(gFlocks[0].actionPoint[2], 6.0f) << "the stunned enemy is never its target";
    // With every enemy stunned the swarm comes back over its owner.
    pad.words[1] = 0x20u;
    CharAbility_Sonar(&world, c);
    // Zero is the owner's own z, where 3 or 6 would mean an enemy.
    EXPECT_FLOAT_EQ(gFlocks[0].actionPoint[2], 0.0f);

    // The sonar ends: the swarm leaves and is idle 2 s later.
    pad.words[1] = 0;
    for (int32_t i = 0; i < 40 && c->typeBlock.action.id == kActionSonar; ++i)
        CharAbility_Sonar(&world, c);
    // The loop stops on the frame that ends the action; one further call lets the swarm see this
    // and go to state 3.
    CharAbility_Sonar(&world, c);
    EXPECT_EQ(r.state, 3);
    // 25 frames are 2.5 s, comfortably past the 2 s of leaving.
    for (int32_t i = 0; i < 25; ++i)
        CharAbility_Sonar(&world, c);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(r.owner, nullptr);
    // This works out as 0x8 | 0x4 = 0xC: bits 0 and 1 are cleared, bit 2 is left from the attack
    // and bit 3 is set.
    EXPECT_EQ(gFlocks[0].runtimeFlags & 0xFu, 0x8u | (0x7u & ~0x3u));

    // A restart of the level keeps its swarms' flocks: the pool is not spent again.
    SonarBats_Init(&world);
    // The pool has room for two records and both are taken, so a second Init has to reuse them.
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

class SonarBreakablesTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kSonarGizmoTypes; }
    void SetUp() override
    {
        GizmoFixture::SetUp();
        savedFrameTime = Game_FrameTime;
        inUse = std::make_unique<GameActionsInUse>(); // the action table and its fixed ids, put back after
        Game_FrameTime = 0.1f;
        // Five tries a second at breaking something, each frame's by chance: a fixed seed.
        RyRandSeed(7);
        world.gizmoSys = sys;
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
        gCharacterInstances = savedInstances;
        gCharacterCount = savedCount;
        // Reset by hand so the action table is put back before the base TearDown, not later when
        // the members are destroyed.
        inUse.reset();
        Game_FrameTime = savedFrameTime;
        GizmoFixture::TearDown();
    }
    BlowUp* Breakable(float x, float z, uint32_t typeFlags)
    {
        // Each object gets a BlowUpData of its own, so its type flags can differ. The gizmo keeps
        // a bare pointer to it; holding the data by unique_ptr keeps that address fixed when the
        // vector grows, and kinds outlives TearDown.
        kinds.push_back(std::make_unique<BlowUpData>());
        kinds.back()->typeFlags = typeFlags;
        auto* b = static_cast<BlowUp*>(GizmoManager::CreateGizmo(BlowUp_ManagerOf(&world), &world, nullptr, 0, 0));
        b->data = kinds.back().get();
        b->flags |= kGizmoActive | kGizmoVisible;
        b->position[0] = x, b->position[2] = z;
        made.push_back(b);
        return b;
    }
    // Presses on the first frame and holds on the rest; unlike Hold, it leaves the button down at
    // the end.
    void Sonar(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            pad.requested = i == 0 ? 0x20u : 0u;
            pad.words[1] = 0x20u;
            CharAbility_Sonar(&world, c.get());
        }
    }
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
    // Shares the place of the first object, so the type flag alone decides between them.
    BlowUp* plain = Breakable(0.0f, 0.5f, 0);          // not a sonar kind
    BlowUp* beside = Breakable(0.5f, 0.0f, 1u << 16);  // beside: outside the cone
    BlowUp* beyond = Breakable(0.0f, 0.7f, 1u << 16);  // beyond 0.6
    // Already broken and nearer than the first object: it must not keep the pulse from reaching
    // the one behind it.
    BlowUp* broken = Breakable(0.0f, 0.4f, 1u << 16);
    broken->state |= kBlowUpBlownUp;
    Sonar(20);
    EXPECT_TRUE(ahead->state & kBlowUpBlownUp) << "the pulse breaks it";
    EXPECT_FALSE(ahead->flags & kGizmoActive);
    for (BlowUp* kept : {plain, beside, beyond})
        EXPECT_FALSE(kept->state & kBlowUpBlownUp);
}

// Without the stun extra the pulse breaks what gives way but stuns nobody.
TEST_F(SonarBreakablesTest, WithoutTheStunExtraThePulseBreaksObjectsButStunsNobody)
{
    BlowUp* ahead = Breakable(0.0f, 0.5f, 1u << 16);
    // enemy[0] is the one using the sonar and enemy[1] its possible victim. At 0.8 ahead the
    // victim is nearer than the 1.05 at which the cone stuns with the extra on, so distance does
    // not explain its escape.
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
    // Written out here because Sonar() drives the fixture's own character.
    for (int32_t i = 0; i < 20; ++i) {
        pad.requested = i == 0 ? 0x20u : 0u;
        pad.words[1] = 0x20u;
        CharAbility_Sonar(&world, &enemy[0]);
    }
    EXPECT_TRUE(ahead->state & kBlowUpBlownUp);
    EXPECT_NE(enemy[1].typeBlock.action.id, kStunnedAction);
}

} // namespace
