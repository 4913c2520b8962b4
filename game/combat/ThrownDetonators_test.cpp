#include "game/combat/ThrownDetonators.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"

#include "game/actions/CharActionRoutines.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/Blasts.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/levels/Terrain.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

struct ThrownDetonatorsTest : ::testing::Test {
    ThrownDetonatorServices saved = gThrownDetonatorServices;
    BlastServices savedBlasts = gBlastServices;
    FixedActionIds savedIds = gFixedActions;
    float savedFrame = Game_FrameTime;
    static inline std::deque<EffectPart> parts;
    static inline int32_t beeps = 0, kills = 0;

    void SetUp() override
    {
        parts.clear();
        pad = GamePadState{};
        beeps = kills = 0;
        Blasts_Clear();
        gBlastServices = BlastServices{};
        gThrownDetonatorServices = ThrownDetonatorServices{};
        ThrownDetonatorServices& s = gThrownDetonatorServices;
        s.bodyLoaded = [] { return true; };
        s.createPart = [](const PartDesc* d) {
            parts.emplace_back();
            EffectPart& p = parts.back();
            std::memset(static_cast<void*>(&p), 0, sizeof p);
            p.flags = PART_FLAG_ACTIVE;
            p.owner = d->owner;
            p.lifeLeft = d->life;
            p.partFlags = d->flags;
            p.gravity = d->gravity;
            p.callbacks = d->callbacks;
            std::memcpy(p.position, d->matrix + 12, sizeof p.position);
            std::memcpy(p.velocity, d->velocity, sizeof p.velocity);
            return &p;
        };
        s.findOwned = [](int32_t kind, const CharacterInstance* owner) -> EffectPart* {
            for (EffectPart& p : parts)
                if ((p.flags & PART_FLAG_ACTIVE) && p.kind == kind && p.owner == reinterpret_cast<uintptr_t>(owner))
                    return &p;
            return nullptr;
        };
        s.killPart = [](EffectPart* p, int32_t reason) {
            ++kills;
            p->flags = 0;
            ThrownDetonator_OnEnd(p, reason);
        };
        s.playSample = [](int32_t which, const float*) { beeps += which == 0; };
        gFixedActions.throwDetonator = 45;
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        gThrownDetonatorServices = saved;
        gBlastServices = savedBlasts;
        gFixedActions = savedIds;
        Game_FrameTime = savedFrame;
        Blasts_Clear();
    }
    // A player of a type with "use_special", on the test's pad.
    void Player(CharacterInstance& c)
    {
        c.stateFlags = 3u | kCharPlayerControlled;
        c.playerIndex = 0;
        c.typeBlock.action.id = -1;
        params.flagWords[kFlagWordB] |= 1u << 1; // "use_special"
        entry.params = &params;
        c.entry = &entry;
        c.typeBlock.control = &pad;
    }
    // The special button pressed this frame, or not.
    void Press(bool on) { pad.requested = on ? 0x20u : 0u; }
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
};

TEST_F(ThrownDetonatorsTest, ATapThrowsItAndASecondTapAtRestSetsItOff)
{
    CharacterInstance c;
    Player(c);
    Press(true);
    EXPECT_EQ(Character_UpdateThrowDetonator(&c, 0), 0);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.throwDetonator);
    Press(false);
    for (int i = 0; i < 90 && c.typeBlock.action.id != -1; ++i)
        Character_UpdateThrowDetonator(&c, 0);
    ASSERT_EQ(parts.size(), 1u);
    EffectPart& p = parts[0];
    EXPECT_EQ(p.kind, kThrownDetonatorKind);
    EXPECT_FLOAT_EQ(p.lifeLeft, 10.0f);
    EXPECT_FLOAT_EQ(p.gravity, -5.0f);
    EXPECT_EQ(p.partFlags, 0x292u); // thrown in the action, without the scratch byte bits

    // Flying: a press does nothing.
    Press(true);
    EXPECT_EQ(Character_UpdateThrowDetonator(&c, 0), 0);
    EXPECT_EQ(kills, 0);
    // At rest: the next press sets it off at once, and the explosion credits the player.
    p.flags |= kThrownAtRest;
    EXPECT_EQ(Character_UpdateThrowDetonator(&c, 0), 1);
    EXPECT_EQ(kills, 1);
    const Blast* b = Blasts_Get(0);
    EXPECT_FLOAT_EQ(b->radius, 0.75f);
    EXPECT_EQ(b->options, 0x227u | kBlastRumble);
    EXPECT_EQ(b->playerIndex, 0);
}

// The character's per-frame routines run the throw: its button starts it.
TEST_F(ThrownDetonatorsTest, TheCharactersRoutinesRunTheThrow)
{
    CharacterInstance c;
    Player(c);
    Press(true);
    CharAction_RunRoutines(nullptr, &c);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.throwDetonator);
}

// The throw animation: "throw3" in ground mode 1, else "throw2" with the pose
// bit, else "throw"; "throw" whenever the character lacks the one chosen.
TEST_F(ThrownDetonatorsTest, TheThrowAnimationFollowsTheGroundModeAndThePose)
{
    static bool hasOthers = true;
    gThrownDetonatorServices.hasAnim = [](const CharacterInstance*, int32_t anim) {
        return anim == kAnimThrow || hasOthers;
    };
    struct Case {
        const char* what;
        uint8_t groundMode;
        uint32_t pose;
        bool others;
        int32_t anim;
    } cases[] = {{"standing", 0, 0, true, kAnimThrow},
                 {"with the pose bit", 0, 0x200000, true, kAnimThrow2},
                 {"in ground mode 1", 1, 0x200000, true, kAnimThrow3},
                 {"in ground mode 2", 2, 0, true, kAnimThrow},
                 {"in ground mode 1 without throw3", 1, 0, false, kAnimThrow},
                 {"with the pose bit without throw2", 0, 0x200000, false, kAnimThrow}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hasOthers = k.others;
        CharacterInstance c;
        Player(c);
        c.groundMode = k.groundMode;
        c.flags4536 = k.pose;
        Press(true);
        Character_UpdateThrowDetonator(&c, 0);
        EXPECT_EQ(c.typeBlock.action.id, gFixedActions.throwDetonator);
        EXPECT_EQ(c.typeBlock.action.animation, k.anim);
    }
}

TEST_F(ThrownDetonatorsTest, AtRestItBeepsOnceInItsLastSecondThenExplodes)
{
    CharacterInstance c;
    Player(c);
    EffectPart* p = Character_ThrowDetonator(&c);
    ASSERT_NE(p, nullptr);
    p->flags |= kThrownAtRest;
    p->callbacks.onRest(p);
    EXPECT_FLOAT_EQ(p->lifeLeft, kThrownDetonatorRestLife);
    int frames = 0;
    while (p->flags & PART_FLAG_ACTIVE) {
        p->lifeLeft -= Game_FrameTime; // the part module's countdown
        p->callbacks.onUpdate(p);
        if (p->lifeLeft <= 0.0f)
            gThrownDetonatorServices.killPart(p, 0);
        ++frames;
    }
    EXPECT_EQ(beeps, 1);
    EXPECT_NEAR(frames * Game_FrameTime, 5.0f, 2.0f * Game_FrameTime);
    EXPECT_GT(Blasts_Get(0)->duration, 0.0f);
}

TEST_F(ThrownDetonatorsTest, WaterEndsItAtTheNextBounceAndAWallTurnsTheThrow)
{
    CharacterInstance c;
    Player(c);
    EffectPart* p = Character_ThrowDetonator(&c);
    gThrownDetonatorServices.water = [](const float*) { return 5.0f; };
    p->callbacks.onUpdate(p);
    EXPECT_TRUE(p->flags & kThrownUnderWater);
    p->callbacks.onHit(p);
    EXPECT_EQ(kills, 1);

    // A hand inside a wall: from the centre, away from the wall at 2.0.
    gThrownDetonatorServices.throwLocator = [](const CharacterInstance*, float m[16]) {
        m[12] = 0.0f, m[13] = 1.0f, m[14] = 0.5f;
        return true;
    };
    gThrownDetonatorServices.castRay = [](const float*, const float*, float hit[3]) {
        hit[0] = 0.0f, hit[1] = 1.0f, hit[2] = 0.4f; // the wall in front (+z)
        return 1;
    };
    c.centre[1] = 1.0f;
    EffectPart* q = Character_ThrowDetonator(&c);
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->position[2], 0.0f);
    EXPECT_NEAR(q->velocity[2], -2.0f, 1e-5f);
    EXPECT_NEAR(q->velocity[0], 0.0f, 1e-5f);
}

TEST_F(ThrownDetonatorsTest, ASpreadThrowsThreeAndAnEmptyRangeNone)
{
    CharacterInstance c;
    Player(c);
    EXPECT_EQ(Character_ThrowDetonatorSpread(&c, 3, 6.0f, kThrownDetonatorBody), 3);
    for (const EffectPart& p : parts) {
        EXPECT_FLOAT_EQ(p.gravity, -7.5f);
        EXPECT_EQ(p.partFlags, 0x390u);
    }
    EXPECT_EQ(Character_ThrowDetonatorSpread(&c, 3, 0.0f, kThrownDetonatorBody), 0);
    EXPECT_EQ(Character_ThrowDetonatorSpread(&c, 1, 6.0f, kThrownDetonatorBody), 1);
}

// The game's own ground and water answers on a real collision world: a floor
// whose surface is picked per case (top at 0) and a water volume (layer 1)
// whose top is at 0.6 over x < 0.
struct ThrownDetonatorWorldTest : ThrownDetonatorsTest {
    std::unique_ptr<KineScene> scene;
    KineScene* previous = nullptr;
    std::vector<RigidBody*> bodies;
    CharacterInstance thrower;

    void SetUp() override
    {
        ThrownDetonatorsTest::SetUp();
        gThrownDetonatorServices.ground = saved.ground;
        gThrownDetonatorServices.water = saved.water;
        Terrain_ResetBuiltIns();
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = std::make_unique<KineScene>(64);
        previous = Collision_GetWorld();
        Collision_SetWorld(scene.get());
    }
    void TearDown() override
    {
        Clear();
        Collision_SetWorld(previous);
        ThrownDetonatorsTest::TearDown();
    }
    void Clear()
    {
        for (RigidBody* b : bodies) {
            scene->RemoveEntity(b);
            delete b;
        }
        bodies.clear();
    }
    static KineMatrix At(float x, float y, float z)
    {
        KineMatrix m = KineIdentity();
        m.row[3] = KineVec(x, y, z);
        return m;
    }
    static int8_t SurfaceNamed(const char* name)
    {
        for (int32_t i = 0; i < kTerrainCount; ++i)
            if (std::strcmp(gTerrain[i].name, name) == 0)
                return static_cast<int8_t>(i);
        return -1;
    }
    void Build(int8_t floorSurface)
    {
        RigidBody* floor = kinetest::MakeBoxBody(KineVec(20, 1, 20, 0), At(0, -1, 0), 0.0f);
        floor->geom->material = floorSurface;
        RigidBody* water = kinetest::MakeBoxBody(KineVec(5, 0.3f, 5, 0), At(-5.5f, 0.3f, 0), 0.0f);
        water->geom->surfaceTag = 1;
        for (RigidBody* b : {floor, water}) {
            scene->AddEntity(b);
            bodies.push_back(b);
        }
    }
    EffectPart* Thrown(float x, float y)
    {
        Player(thrower);
        EffectPart* p = Character_ThrowDetonator(&thrower);
        p->position[0] = x, p->position[1] = y, p->position[2] = 0.0f;
        p->radius = 0.1f;
        return p;
    }
};

TEST_F(ThrownDetonatorWorldTest, ADetonatorSurfaceHoldsItAndAReflectingOneMirrorsIt)
{
    struct Case {
        const char* surface;
        bool stuck, shiny;
    } cases[] = {{"detonator", true, false}, {"reflect", false, true}, {"default", false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.surface);
        const int8_t surface = SurfaceNamed(k.surface);
        ASSERT_GE(surface, 0);
        Build(surface);
        EffectPart* p = Thrown(3.0f, 0.4f);
        p->callbacks.onUpdate(p); // flying over the floor
        EXPECT_EQ((p->flags & kThrownShiny) != 0, k.shiny);
        p->position[1] = 0.1f;
        p->callbacks.onHit(p);
        EXPECT_EQ((p->flags & kThrownAtRest) != 0, k.stuck);
        EXPECT_EQ(kills, 0);
        Clear();
    }
}

TEST_F(ThrownDetonatorWorldTest, InTheWaterItGoesUnderAndEndsAtTheNextBounce)
{
    Build(0);
    EffectPart* dry = Thrown(3.0f, 0.2f);
    dry->callbacks.onUpdate(dry);
    EXPECT_FALSE(dry->flags & kThrownUnderWater);
    EffectPart* wet = Thrown(-5.5f, 0.2f); // 0.4 below the water's top
    wet->callbacks.onUpdate(wet);
    EXPECT_TRUE(wet->flags & kThrownUnderWater);
    wet->callbacks.onHit(wet);
    EXPECT_EQ(kills, 1);
}

} // namespace
