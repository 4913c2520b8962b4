#include "game/combat/ThrownDetonators.h"
#include "game/characters/CharacterThrownDetonators.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"

#include "game/actions/CharActionRoutines.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterInstance.h"
#include "game/combat/Blasts.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/levels/Terrain.h"
#include "gameapi/effects/objects/part/PartPoolScope_test.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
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

// Throws on the real part pool, with the detonator's body among the level's
// loaded things and its samples on the real sound player.
struct ThrownDetonatorsTest : ::testing::Test {
    FixedActionIds savedIds = gFixedActions;
    float savedFrame = Game_FrameTime;
    WorldInfo* savedWorld = gCurrentWorld;
    partest::PartPoolScope pool;
    std::unique_ptr<ry::test::SoundScope> sounds;
    std::vector<uint8_t> names;
    std::vector<SpecialHandle> things;
    RySpecial body{};
    WorldInfo world;

    void SetUp() override
    {
        pad = GamePadState{};
        Blasts_Clear();
        sounds = std::make_unique<ry::test::SoundScope>(
            // Sample 0 first: the game sounds left at 0 (the blast's) are none of these.
            std::vector<std::string>{"none", "Detonator_Beep", "Detonator_Stick", "Detonator_Bounce"});
        ASSERT_TRUE(sounds->ok());
        names.assign(kSpecialNamePoolBytes + 64, 0);
        uint8_t* cursor = names.data();
        SpecialNames_Init(kBuiltInSpecialNames, &cursor, names.data() + names.size(), kSpecialNameCapacity,
                          kSpecialNamePoolBytes);
        things.assign(size_t(SpecialNames_Count()), SpecialHandle{});
        ASSERT_GT(things.size(), size_t(kThrownDetonatorBody));
        things[kThrownDetonatorBody].resolved = 1;
        things[kThrownDetonatorBody].special.special = &body;
        world.specialHandles = things.data();
        gCurrentWorld = &world;
        gFixedActions.throwDetonator = 45;
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        pool.Clear();
        gCurrentWorld = savedWorld;
        SpecialNames_Reset();
        sounds.reset();
        gFixedActions = savedIds;
        Game_FrameTime = savedFrame;
        Blasts_Clear();
    }
    // The voices started of the named sample.
    int32_t Played(const char* name) const
    {
        const int32_t sample = sounds->Index(name);
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sounds->sound()->voices)
            n += slot.object && slot.object->sampleAsked == sample;
        return n;
    }
    static bool Live(const EffectPart* p) { return (p->flags & PART_STATE_LIVE) != 0; }
    // The thrown parts, oldest first.
    std::vector<EffectPart*> Parts() const
    {
        std::vector<EffectPart*> out;
        for (const EffectPart* p : pool.Made())
            out.push_back(const_cast<EffectPart*>(p));
        return out;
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
    ASSERT_EQ(Parts().size(), 1u);
    EffectPart& p = *Parts()[0];
    EXPECT_EQ(p.kind, kThrownDetonatorKind);
    EXPECT_FLOAT_EQ(p.lifeLeft, 10.0f);
    EXPECT_FLOAT_EQ(p.gravity, -5.0f);
    EXPECT_EQ(p.partFlags, 0x292u); // thrown in the action, without the scratch byte bits

    // Flying: a press does nothing.
    Press(true);
    EXPECT_EQ(Character_UpdateThrowDetonator(&c, 0), 0);
    EXPECT_TRUE(Live(&p));
    // At rest: the next press sets it off at once, and the explosion credits the player.
    p.flags |= kThrownAtRest;
    EXPECT_EQ(Character_UpdateThrowDetonator(&c, 0), 1);
    EXPECT_FALSE(Live(&p));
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

// A creature no player steers, sent into the throw by its script, attacks
// with the spread: three at once, the middle one out in front and the two
// beside it thrown back over its shoulders; a player's throw stays one.
TEST_F(ThrownDetonatorsTest, ACreaturesThrowInTheRoutinesIsASpreadOfThree)
{
    CharacterInstance creature;
    creature.stateFlags = 3u;
    creature.playerIndex = -1;
    CharActionBlock& a = creature.typeBlock.action;
    Character_SetAction(&a, gFixedActions.throwDetonator);
    a.timer = 1.0f; // without a throw animation it throws once less than 1.5 s remain
    CharAction_RunRoutines(nullptr, &creature);
    const std::vector<EffectPart*> parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    const float z[3] = {-3.0f, 3.0f, -3.0f}; // spread values -6, 0 and 6, facing +z
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_FLOAT_EQ(parts[i]->gravity, -7.5f) << i;
        EXPECT_EQ(parts[i]->partFlags, 0x390u) << i;
        EXPECT_NEAR(parts[i]->velocity[1], 5.4f, 1e-4f) << i;
        EXPECT_NEAR(parts[i]->velocity[2], z[i], 1e-4f) << i;
    }
    for (int i = 0; i < 90 && a.id != -1; ++i)
        CharAction_RunRoutines(nullptr, &creature);
    EXPECT_EQ(a.id, -1);
    EXPECT_EQ(Parts().size(), 3u) << "one spread an action";

    CharacterInstance player;
    Player(player);
    Character_SetAction(&player.typeBlock.action, gFixedActions.throwDetonator);
    player.typeBlock.action.timer = 1.0f;
    Press(false);
    CharAction_RunRoutines(nullptr, &player);
    EXPECT_EQ(Parts().size(), 4u) << "a player's character throws one";
}

// The throw animation: "throw3" in ground mode 1, else "throw2" with the pose
// bit, else "throw"; "throw" whenever the character lacks the one chosen.
TEST_F(ThrownDetonatorsTest, TheThrowAnimationFollowsTheGroundModeAndThePose)
{
    actiontest::TypeAnims anims;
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
        if (k.others)
            anims.Have({kAnimThrow, kAnimThrow2, kAnimThrow3}, 2.0f);
        else
            anims.Have({kAnimThrow}, 2.0f);
        CharacterInstance c;
        Player(c);
        anims.Give(&c);
        c.groundMode = k.groundMode;
        c.flags4536 = k.pose;
        Press(true);
        Character_UpdateThrowDetonator(&c, 0);
        EXPECT_EQ(c.typeBlock.action.id, gFixedActions.throwDetonator);
        EXPECT_EQ(c.typeBlock.action.animation, k.anim);
        EXPECT_FLOAT_EQ(c.typeBlock.action.timer, 2.0f) << "the action lasts the animation";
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
            Part_Kill(p, 0);
        ++frames;
    }
    EXPECT_EQ(Played("Detonator_Beep"), 1);
    EXPECT_NEAR(frames * Game_FrameTime, 5.0f, 2.0f * Game_FrameTime);
    EXPECT_GT(Blasts_Get(0)->duration, 0.0f);
}

TEST_F(ThrownDetonatorsTest, ASpreadThrowsThreeAndAnEmptyRangeNone)
{
    CharacterInstance c;
    Player(c);
    EXPECT_EQ(Character_ThrowDetonatorSpread(&c, 3, 6.0f, kThrownDetonatorBody), 3);
    for (const EffectPart* p : Parts()) {
        EXPECT_FLOAT_EQ(p->gravity, -7.5f);
        EXPECT_EQ(p->partFlags, 0x390u);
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
        EXPECT_NE(p, nullptr);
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
        const int32_t stuckBefore = Played("Detonator_Stick"), bouncedBefore = Played("Detonator_Bounce");
        EffectPart* p = Thrown(3.0f, 0.4f);
        p->callbacks.onUpdate(p); // flying over the floor
        EXPECT_EQ((p->flags & kThrownShiny) != 0, k.shiny);
        p->position[1] = 0.1f;
        p->callbacks.onHit(p);
        EXPECT_EQ((p->flags & kThrownAtRest) != 0, k.stuck);
        EXPECT_TRUE(Live(p));
        // Sticking sounds the attach, anything else the bounce.
        EXPECT_EQ(Played("Detonator_Stick") - stuckBefore, k.stuck ? 1 : 0);
        EXPECT_EQ(Played("Detonator_Bounce") - bouncedBefore, k.stuck ? 0 : 1);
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
    EXPECT_FALSE(Live(wet));
    EXPECT_TRUE(Live(dry));
}

// A hand inside a wall: the throw starts from the centre, away from the wall
// at 2.0; with the hand in the open it starts at the hand.
TEST_F(ThrownDetonatorWorldTest, AWallBeforeTheHandTurnsTheThrow)
{
    // The type's model has the throw locator (its slot 7 names locator 3), the
    // hand 0.5 ahead of the centre.
    game::test::LocatorModel model(8);
    params.namedLocators[7] = 3;
    Player(thrower);
    thrower.record = &model.record;
    thrower.centre[1] = 1.0f;
    thrower.boxMin[1] = 0.5f, thrower.boxMax[1] = 1.5f;
    float* hand = thrower.typeBlock.locators[3];
    hand[0] = hand[5] = hand[10] = hand[15] = 1.0f;
    hand[12] = 0.0f, hand[13] = 1.0f, hand[14] = 0.5f;

    EffectPart* open = Character_ThrowDetonator(&thrower);
    ASSERT_NE(open, nullptr);
    EXPECT_FLOAT_EQ(open->position[2], 0.5f);
    EXPECT_NEAR(open->velocity[2], 2.0f, 1e-5f);

    // A wall whose face lies at z = 0.4, between the centre and the hand.
    RigidBody* wall = kinetest::MakeBoxBody(KineVec(5, 5, 0.1f, 0), At(0, 1, 0.5f), 0.0f);
    wall->layer = 5; // a layer the game's wall rays see
    scene->AddEntity(wall);
    bodies.push_back(wall);
    EffectPart* q = Character_ThrowDetonator(&thrower);
    ASSERT_NE(q, nullptr);
    EXPECT_FLOAT_EQ(q->position[2], 0.0f);
    EXPECT_NEAR(q->velocity[2], -2.0f, 1e-5f);
    EXPECT_NEAR(q->velocity[0], 0.0f, 1e-5f);
}

} // namespace
