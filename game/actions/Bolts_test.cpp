#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"

#include "game/characters/CharacterServices.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/combat/Blasts.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/app/DovanConfig.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/actions/Freezing.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"
#include "game/actions/TargetRecord.h"
#include "game/spells/TargetRules.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryrandom.h"

#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The index of the terrain table's surface of that name, -1 for none.
int32_t TerrainIndex(const char* name)
{
    for (int32_t i = 0; i < kTerrainCount; ++i)
        if (std::strcmp(gTerrain[i].name, name) == 0)
            return i;
    ADD_FAILURE() << "no surface " << name;
    return -1;
}

RySpecial* const kModel = reinterpret_cast<RySpecial*>(uintptr_t(0x40));

struct Recorded {
    std::vector<int32_t> sounds;
    int32_t ends = 0; // the types' end callbacks
    int32_t lookAheadHits = 0;
};
Recorded* gRec = nullptr;
constexpr uint8_t kHitPoints = 20;
int32_t Lost(const CharacterInstance* c) { return kHitPoints - c->hitPoints; }

class BoltsTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gBoltTypeTable);
        Keep(gBoltWorldServices);
        Keep(gBoltHooks);
        Keep(gBolts);
        Keep(gBoltCursor);
        Keep(gBoltNextMute);
        Keep(gBoltNextSpeed);
        Keep(gBoltNextDuration);
        Keep(gCurrentWorld);
        Keep(gGameSfx);
        Keep(gCharacterSight); // a player's shots note attack events naming this test's characters
        // The types' hit debris is a real particle type: its emitters show the impacts.
        debris_.emplace(kDebrisSlot);
        ASSERT_TRUE(debris_->ok());
        debrisType_ = gEffectSlots[kDebrisSlot].index;
        gCurrentWorld = nullptr;
        // The game's own bolt sounds and two more, each a resident sample of its own.
        sounds_.emplace(std::initializer_list<int32_t>{kSampleBoltHit, kSampleBoltRicochet, kSampleBoltDeflect, 44, 77});
        ASSERT_TRUE(sounds_->ok());
        gRec = &rec;
        pool_.assign(kBoltSlots, Bolt{});
        gBolts = pool_.data();
        gBoltCursor = 0;
        gBoltHooks = BoltHooks{};
        types_.assign(4, BoltType{});
        for (int32_t i = 0; i < 4; ++i) {
            snprintf(types_[i].name, sizeof types_[i].name, "t%d", i);
            types_[i].model.special = kModel;
            types_[i].speed = 10.0f;
            types_[i].duration = 1.0f;
            types_[i].hitDebris[0] = int16_t(debrisType_);
        }
        table_ = BoltTypeTable{types_.data(), nullptr, 4};
        gBoltTypeTable = &table_;
        Game_FrameTime = 1.0f / 60.0f;
        MakeScene();
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld_);
        gRec = nullptr;
        sounds_.reset();
        debris_.reset();
        CharacterLevelTest::TearDown();
    }

    // The game sounds played so far, in the order they started.
    std::vector<int32_t>& Heard()
    {
        for (const std::string& name : sounds_->TakeStarted())
            if (name.rfind("sfx", 0) == 0 && name != "sfxnone")
                rec.sounds.push_back(std::stoi(name.substr(3)));
        return rec.sounds;
    }
    // The sample the game sound id plays.
    static int16_t Sample(int32_t id) { return gGameSfx.samples[id]; }

    // Walls stand centred on the bolts' flight height: the engine's swept-sphere
    // cast misses a box it passes off its centre height.
    RigidBody* Box(float x, float y, float z, float hx, float hy, float hz)
    {
        RigidBody* b = kinetest::MakeBoxBody(KineVec(hx, hy, hz, 0), KineIdentityAt(x, y, z), 0.0f);
        b->layer = 5; // the level-geometry layers a bolt's cast keeps (its mask drops 0-4 and 8-15)
        scene->AddEntity(b);
        owned.push_back(b);
        return b;
    }
    void RemoveBox(RigidBody* b)
    {
        scene->RemoveEntity(b);
        owned.erase(std::find(owned.begin(), owned.end(), b));
        delete b;
    }

    CharacterInstance* Character(float x, float y, float z, int8_t player = -1)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->framesAlive = 1; // set up in the world
        c->playerIndex = player;
        c->position[0] = x, c->position[1] = y, c->position[2] = z;
        std::memcpy(c->centre, c->position, sizeof c->centre);
        c->halfWidth = 0.3f;
        c->halfHeight = 0.5f;
        c->scaledRadius = 0.3f;
        c->hitPoints = static_cast<int8_t>(kHitPoints);
        c->maxHitPoints = kHitPoints;
        for (int i = 0; i < 3; ++i) {
            c->boxMin[i] = c->position[i] - (i == 1 ? 0.5f : 0.3f);
            c->boxMax[i] = c->position[i] + (i == 1 ? 0.5f : 0.3f);
        }
        return c;
    }

    // Along +Z, or turned by yaw.
    Bolt* Fire(int32_t type, float x = 0.0f, float y = 1.0f, float z = 0.0f, CharacterInstance* owner = nullptr)
    {
        float m[16];
        Bolt_PitchYawMatrix(m, 0, 0);
        const float at[3] = {x, y, z};
        return Bolt_Fire(owner, at, m, type, 0, 0);
    }

    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Bolts_Update(nullptr);
    }

    // A pool of four still live parts; each part's end reason goes to killedParts_.
    void StartPartPool()
    {
        Keep(effectParts);
        Keep(partModule);
        effectParts = EffectPartPool{};
        partMemory_.assign(sizeof(EffectPart) * 4 + 16, 0);
        uint8_t* bump = partMemory_.data();
        Parts_Init(4, &bump, partMemory_.data() + partMemory_.size(), 0);
        killedParts_.clear();
    }
    EffectPart* MakePart(float x, float z, uint32_t flags)
    {
        const float at[3] = {x, 1.0f, z}, still[3] = {};
        PartDesc d;
        d.position = at;
        d.velocity = still;
        d.radius = 0.3f;
        d.gravity = 0.0f;
        d.flags = flags;
        d.callbacks.onEnd = [](EffectPart*, int32_t reason) { killedParts_.push_back(reason); };
        return Part_Create(&d, 0);
    }

    // The impacts shown so far: each type's hit debris starts an emitter at every impact.
    int32_t Impacts() const { return int32_t(debris_->Started().size()); }
    // The debris type's particles in play: the z of each one's birth point.
    std::vector<float> DebrisZ() const
    {
        std::vector<float> out;
        const ParticleType* t = Particles_TypeAt(debrisType_);
        for (int32_t i = 0; t && i < particleModule.emitterCount; ++i)
            if (ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == debrisType_)
                for (int32_t slot = 0; slot < e->capacity; ++slot)
                    out.push_back(ParticleEmitter_Slot(e, t, slot)->position[2]);
        return out;
    }
    // The debris particles born since the last call, by birth point.
    std::vector<float> NewDebris()
    {
        std::vector<float> now = DebrisZ(), fresh;
        std::sort(now.begin(), now.end());
        std::set_difference(now.begin(), now.end(), debrisSeen_.begin(), debrisSeen_.end(), std::back_inserter(fresh));
        debrisSeen_ = now;
        return fresh;
    }
    std::vector<float> debrisSeen_;

    static constexpr int32_t kDebrisSlot = 1;
    Recorded rec;
    std::optional<game::test::GameSounds> sounds_;
    std::optional<game::test::EffectSlotScope> debris_;
    int32_t debrisType_ = -1;
    std::vector<uint8_t> partMemory_;
    static inline std::vector<int32_t> killedParts_;
    std::vector<Bolt> pool_;
    std::vector<BoltType> types_;
    BoltTypeTable table_;
    KineScene* previousWorld_ = nullptr;
};

TEST_F(BoltsTest, FiringTakesTheSlotsInTurnAndPlayerBoltsAreNeverStolen)
{
    types_[0].callbacks.end = [](Bolt*) { ++gRec->ends; };
    Bolt* first = nullptr;
    for (int32_t i = 0; i < 32; ++i) {
        Bolt* b = Fire(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->slot, i);
        first = first ? first : b;
    }
    EXPECT_EQ(Fire(0), first) << "the 33rd reuses slot 0";
    EXPECT_EQ(Impacts(), 1) << "the replaced bolt shows its impact, without its end hooks";
    EXPECT_EQ(rec.ends, 0);

    Bolts_Reset();
    CharacterInstance* player = Character(0, 1, -5, 0);
    player->stateFlags |= kCharPlayerControlled;
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_NE(Fire(0, 0, 1, 0, player), nullptr);
    EXPECT_EQ(gBolts[3].flags & (kBoltNoSteal | kBoltNoOffscreenCull | kBoltFiredByPlayer0),
              kBoltNoSteal | kBoltNoOffscreenCull | kBoltFiredByPlayer0);
    EXPECT_EQ(Fire(0), nullptr);
    EXPECT_EQ(Fire(99), nullptr) << "an unknown type fires nothing";
    types_[1].model.special = nullptr;
    Bolts_Reset();
    EXPECT_EQ(Fire(1), nullptr) << "a type without a model fires nothing";
}

TEST_F(BoltsTest, NextLaunchValuesReplaceTheTypesOnlyTogether)
{
    gBoltNextSpeed = 7.0f;
    gBoltNextDuration = 3.0f;
    Bolt* b = Fire(0);
    EXPECT_EQ(b->speed, 7.0f);
    EXPECT_EQ(b->endTime, 3.0f);
    gBoltNextDuration = 0.0f;
    b = Fire(0);
    EXPECT_EQ(b->speed, 10.0f);
    EXPECT_EQ(b->endTime, 1.0f);
    EXPECT_FLOAT_EQ(b->velocity[2], 10.0f);
    EXPECT_FLOAT_EQ(b->direction[2], 1.0f);
}

TEST_F(BoltsTest, AMuzzleInsideAWallEndsTheBoltAtOnce)
{
    Box(0, 1, 1.5f, 5, 2, 0.5f); // faces at z = 1.0 and 2.0
    CharacterInstance* owner = Character(0, 0.5f, 0.0f);
    owner->scaledRadius = 1.0f;
    Bolt* b = Fire(0, 0, 1, 1.05f, owner);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state & kBoltLive, 0u);
    EXPECT_LE(b->endTime, 0.0f);
    EXPECT_EQ(Impacts(), 1);
    EXPECT_EQ(Heard(), std::vector<int32_t>{kSampleBoltHit});

    // A type of speed 0 ("speed 0" in the file) gets a finite impact time.
    types_[1].speed = 0.0f;
    b = Fire(1, 0, 1, 1.05f, owner);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(std::isfinite(b->endTime));
    EXPECT_GE(b->endTime, 0.0f);
}

// The shooter's own body in the physics world is out of its bolt's casts: the
// bolt leaves from inside it and flies; the body is back in the world after.
TEST_F(BoltsTest, TheShootersOwnBodyDoesNotStopItsBolt)
{
    CharacterInstance* shooter = Character(0, 1, 0);
    RigidBody* own = Box(0, 1, 0, 0.4f, 0.6f, 0.4f);
    shooter->body = own;
    Bolt* b = Fire(0, 0, 1, 0, shooter);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->state & kBoltLive) << "the muzzle look-ahead ignored the shooter's body";
    EXPECT_FLOAT_EQ(b->endTime, types_[0].duration);
    EXPECT_EQ(own->scene, scene) << "put back after the cast";
    // Another character's body in the same place stops a bolt at once.
    shooter->body = nullptr;
    b = Fire(0, 0, 1, 0, shooter);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->state & kBoltLive);
    shooter->body = nullptr;
}

TEST_F(BoltsTest, ALookAheadHitEndsTheBoltAtTheImpactEvenWhenTheWallGoes)
{
    static int32_t lookAheadHits = 0;
    lookAheadHits = 0;
    types_[0].callbacks.lookAheadHit = [](Bolt*) { ++lookAheadHits; };
    RigidBody* wall = Box(0, 1, 3.5f, 5, 2, 0.5f); // its face 3 units ahead
    Bolt* b = Fire(0);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->state & kBoltLive);
    EXPECT_EQ(b->endTime, 1.0f) << "the muzzle look-ahead covers 0.2 s only";
    Frames(13); // the look-ahead from 0.2 s on finds the wall about 0.1 s ahead
    ASSERT_EQ(lookAheadHits, 1);
    const float impact = b->endTime;
    EXPECT_NEAR(impact, (3.0f - b->castRadius) / 10.0f, 0.005f);
    RemoveBox(wall);
    int32_t frames = 0;
    while ((b->state & kBoltLive) && frames < 120) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(b->state & kBoltLive);
    EXPECT_GE(b->age, impact);
    EXPECT_LT(b->age, impact + 1.5f / 60.0f);
    EXPECT_NEAR(b->position[2], 3.0f, 0.2f);
    EXPECT_EQ(Impacts(), 1);
}

TEST_F(BoltsTest, AHomingBoltWaitsForItsDelayAndFliesOnPastItsDuration)
{
    gBoltHooks.homingDelay = 0.15f;
    gBoltHooks.homingTurnRate = 0.25f;
    types_[0].flags2 |= kBolt2Homing;
    types_[0].speed = 4.0f;
    // The target is a character far ahead and aside, aimed at its centre; it has
    // a body of its own, so the bolt does not land on it.
    CharacterInstance* mark = Character(3.0f, 1.0f, 60.0f);
    mark->physicsObjectId = 1;
    CharacterInstance* owner = Character(0, 1, -3);
    owner->targetRecord.object = mark;
    owner->targetRecord.word = kBoltTargetIsCharacter;
    Bolt* b = Fire(0, 0, 1, 0, owner);
    ASSERT_TRUE(b->flags2 & kBolt2Homing);
    ASSERT_EQ(b->target.object, mark);
    Frames(8); // 0.133 s
    EXPECT_EQ(b->direction[0], 0.0f);
    Frames(3);
    EXPECT_GT(b->direction[0], 0.0f) << "homing from 0.15 s on";
    while ((b->state & kBoltLive) && b->age < 10.0f)
        Frames(1);
    EXPECT_NEAR(b->age, 1.0f + 4.0f, 1.5f / 60.0f);
}

// Without a point of its own to go by, a homing bolt steers at the aim point
// the targeting code gives for its character target, and follows it.
TEST_F(BoltsTest, AHomingBoltSteersAtTheCharacterItTargetsAndFollowsIt)
{
    gBoltHooks.homingDelay = 0.0f;
    gBoltHooks.homingTurnRate = 0.25f;
    types_[0].flags2 |= kBolt2Homing;
    types_[0].speed = 2.0f;
    types_[0].duration = 5.0f;
    CharacterInstance* owner = Character(0, 1, -3);
    CharacterInstance* target = Character(3, 1, 6);
    owner->targetRecord.object = target;
    owner->targetRecord.word = kTargetCharacter;
    Bolt* b = Fire(0, 0, 1, 0, owner);
    ASSERT_EQ(b->target.object, target);
    Frames(5);
    EXPECT_GT(b->direction[0], 0.05f) << "turning towards the target's side";
    target->centre[0] = -3.0f;
    Frames(30);
    EXPECT_LT(b->direction[0], -0.05f) << "the target moved across";
    EXPECT_TRUE(b->state & kBoltLive);
}

// The level's contact surfaces decide what an object hit does to a bolt:
// "deflecto" sends a wandering copy off, "trampoline" an exact mirror, plain
// ground nothing; "reflect" only mirrors the bolt's picture.
TEST_F(BoltsTest, TheContactSurfacesOfTheTerrainTableDecideRicochets)
{
    const auto surface = [](const char* name) {
        for (int32_t i = 0; i < kTerrainCount; ++i)
            if (std::strcmp(gTerrain[i].name, name) == 0)
                return i;
        ADD_FAILURE() << name;
        return 0;
    };
    struct Case {
        const char* name;
        bool copy;
        bool exact;
    } cases[] = {{"deflecto", true, false}, {"trampoline", true, true}, {"default", false, false},
                 {"reflect", false, false}, {"killreflect", false, false}};
    for (const Case& k : cases) {
        Bolts_Reset();
        Bolt* b = Fire(0);
        b->hitSurface = uint8_t(surface(k.name));
        b->hitNormal[2] = -1.0f;
        EXPECT_EQ(Bolt_HitObject(b, nullptr), 0);
        ASSERT_EQ((gBolts[1].state & kBoltLive) != 0, k.copy) << k.name;
        if (k.exact) {
            EXPECT_NEAR(gBolts[1].direction[2], -1.0f, 1e-5f) << k.name;
        }
    }
}

// A bolt flying over a "reflect" or "killreflect" floor takes the floor as its
// mirror plane at its next look-ahead; over plain ground it has none.
TEST_F(BoltsTest, ABoltOverAReflectingFloorIsMirroredInIt)
{
    types_[0].duration = 2.0f;
    types_[0].speed = 2.0f;
    Entity* floor = owned[0]; // the level's floor, its top at 0
    for (const char* name : {"reflect", "killreflect", "default"}) {
        int32_t surface = -1;
        for (int32_t i = 0; i < kTerrainCount; ++i)
            if (std::strcmp(gTerrain[i].name, name) == 0)
                surface = i;
        ASSERT_GE(surface, 0) << name;
        floor->geom->material = int8_t(surface);
        Bolts_Reset();
        Bolt* b = Fire(0, 0, 0.5f, 0);
        Frames(15);
        ASSERT_TRUE(b->state & kBoltLive) << name;
        if (std::strcmp(name, "default") != 0) {
            EXPECT_NEAR(b->reflectionHeight, 0.0f, 1e-3f) << name;
        } else {
            EXPECT_EQ(b->reflectionHeight, kBoltNoHeight);
        }
    }
}

TEST_F(BoltsTest, AFirerIsHitOnlyByPlayerDeflectBoltsAfterAQuarterSecond)
{
    CharacterInstance* owner = Character(0, 1, 0);
    Bolt* b = Fire(0, 0, 1, 0, owner);
    ASSERT_NE(b, nullptr);
    b->age = 1.0f;
    EXPECT_EQ(Bolt_TestCharacter(b, owner, &b->points, b->halfLength), 0);
    types_[0].flags2 |= kBolt2PlayerDeflect;
    b->age = 0.2f;
    EXPECT_EQ(Bolt_TestCharacter(b, owner, &b->points, b->halfLength), 0);
    b->age = 0.25f;
    EXPECT_EQ(Bolt_TestCharacter(b, owner, &b->points, b->halfLength), 1);
    EXPECT_FALSE(b->state & kBoltLive) << "the hit ends the bolt";
    EXPECT_EQ(owner->lastBoltType, 0);
}

TEST_F(BoltsTest, WithFriendlyFireOffAPlayersBoltPassesTheOtherPlayer)
{
    gBoltWorldServices.friendlyFireOff = [] { return int32_t(1); };
    CharacterInstance* shooter = Character(0, 1, -2, 0);
    CharacterInstance* other = Character(0, 1, 1.5f, 1);
    CharacterInstance* behind = Character(0, 1, 3.5f);
    Bolt* b = Fire(0, 0, 1, -1.0f, shooter);
    for (int32_t i = 0; i < 60 && (b->state & kBoltLive); ++i)
        Frames(1);
    EXPECT_EQ(Lost(other), 0);
    EXPECT_GT(Lost(behind), 0);
}

// The hit takes the type's damage off a character (exactly 1 off a player's),
// and a freezing bolt freezes instead of hurting.
TEST_F(BoltsTest, DamageAndFreezeOnTheRealCharacter)
{
    types_[0].damage = 5;
    types_[1].flags |= kBoltFreeze;
    Keep(gFixedActions);
    gFixedActions.frozen = 30;
    struct Case {
        int32_t type;
        bool player;
        int32_t lost;
        bool frozen;
    } cases[] = {
        {0, false, 5, false},
        {0, true, 1, false},
        {1, false, 0, true},
    };
    for (const Case& k : cases) {
        CharacterInstance* victim = Character(0, 1, 0.2f);
        victim->stateFlags = (victim->stateFlags & ~kCharPlayerControlled) | (k.player ? kCharPlayerControlled : 0);
        Bolt* b = Fire(k.type);
        ASSERT_NE(b, nullptr);
        Bolt_HitCharacter(b, victim, &b->points, 1);
        EXPECT_FALSE(b->state & kBoltLive);
        EXPECT_EQ(Lost(victim), k.lost) << "type " << k.type << " player " << k.player;
        EXPECT_EQ((victim->statusBits2 & kStatus2Frozen) != 0, k.frozen) << "type " << k.type;
        EXPECT_EQ(victim->lastBoltType, k.type);
    }
}

TEST_F(BoltsTest, RicochetsMirrorOffBounceSurfacesAndWanderOffOthers)
{
    // A bounce surface and a ricochet one of the terrain table.
    int32_t surface = TerrainIndex("trampoline");
    uint32_t seed = 0;
    auto bounceOnce = [&](float* out) {
        Bolts_Reset();
        Bolt* b = Fire(0);
        b->hitSurface = uint8_t(surface);
        Game_SetRandomSeed(seed);
        const float d[3] = {0.6f, 0.0f, 0.8f}, n[3] = {0.0f, 0.0f, -1.0f};
        Bolt_Ricochet(b, d, n);
        Bolt* copy = &gBolts[1];
        ASSERT_TRUE(copy->state & kBoltLive);
        EXPECT_TRUE(copy->flags & kBoltDeflectedCopy);
        EXPECT_EQ(copy->owner, nullptr);
        std::memcpy(out, copy->direction, sizeof(float) * 3);
    };
    float r[3];
    bounceOnce(r);
    EXPECT_NEAR(r[0], 0.6f, 1e-3f);
    EXPECT_NEAR(r[1], 0.0f, 1e-3f);
    EXPECT_NEAR(r[2], -0.8f, 1e-3f);
    surface = TerrainIndex("deflecto");
    // A seed whose next two draws (the pitch's and the yaw's) both lie in [lo, hi].
    auto seedDrawing = [](uint32_t lo, uint32_t hi) {
        for (uint32_t s = 0; s < 65536; ++s) {
            Game_SetRandomSeed(s);
            const uint32_t a = Game_Random() & 0xFFFF, b = Game_Random() & 0xFFFF;
            if (a >= lo && a <= hi && b >= lo && b <= hi)
                return s;
        }
        ADD_FAILURE() << "no seed draws twice in " << lo << ".." << hi;
        return 0u;
    };
    for (const auto& [lo, hi] : {std::pair{0u, 1500u}, std::pair{64035u, 65535u}}) {
        SCOPED_TRACE(lo);
        seed = seedDrawing(lo, hi);
        bounceOnce(r);
        const float cosine = r[0] * 0.6f + r[2] * -0.8f;
        EXPECT_LT(cosine, std::cos(20.0f * 3.14159265f / 180.0f));
        EXPECT_GT(cosine, std::cos(45.0f * 3.14159265f / 180.0f)) << "about 30 degrees off in yaw and pitch";
    }
    seed = seedDrawing(32268, 33268);
    bounceOnce(r);
    EXPECT_GT(r[0] * 0.6f + r[2] * -0.8f, std::cos(2.0f * 3.14159265f / 180.0f)) << "middle draws: the mirror";
}

TEST_F(BoltsTest, RampedMovingDebrisStartsLateAndReachesTheFullRate)
{
    // The debris is the real particle type: 600 a second, ten particles in a frame of 1/60 s at the full rate.
    types_[0].movingDebris[0] = int16_t(debrisType_);
    types_[0].movingDebrisRate[0] = 600;
    Bolt* watched = Fire(0);
    watched->flags2 |= kBolt2DebrisRamp;
    bool ramped = false;
    for (int32_t frame = 0; frame < 30; ++frame) {
        Bolts_Update(nullptr);
        const float age = watched->age;
        const int32_t born = int32_t(NewDebris().size());
        SCOPED_TRACE(age);
        if (age < 0.1f) {
            EXPECT_EQ(born, 0) << "no debris for the first tenth of a second";
        } else if (age < 0.3f) {
            const float expected = float(int32_t(600 * (age - 0.1f) / 0.2f)) * Game_FrameTime;
            EXPECT_NEAR(float(born), expected, 1.0f);
            ramped |= born > 0 && born < 9;
        } else {
            EXPECT_NEAR(born, 10, 1);
        }
    }
    EXPECT_TRUE(ramped) << "frames between the start and the full rate emit part of it";
    EXPECT_NEAR(debrisSeen_.back(), watched->position[2], 1.0f) << "along the flight";
}

TEST_F(BoltsTest, DetonatingBoltsExplodeWithTheOwnersOptionsAndTheFramesScale)
{
    Keep(gBoltExplosionScale);
    // The explosions in the blast ring, in order: their options (the rumble every explosion adds aside) and radius.
    Blasts_Clear();
    const auto blasts = [] {
        std::vector<std::pair<uint32_t, float>> out;
        for (int32_t i = 0; i < Blasts_NextIndex(); ++i)
            out.push_back({Blasts_Get(i)->options & ~uint32_t(kBlastRumble), Blasts_Get(i)->radius});
        return out;
    };
    Keep(gExtras);
    ExtraDefinition superDetonators{"CHEAT_SUPERDETONATORS", nullptr, 0};
    ExtraRecord extra;
    extra.definition = &superDetonators;
    extra.on = 1;
    gExtras.list = &extra;
    gExtras.count = 1;
    CharacterInstance* player = nullptr;
    types_[0].flags2 |= kBolt2ImpactDetonate;
    types_[0].duration = 0.05f;
    player = Character(10, 0, 0, 0);
    player->stateFlags |= kCharPlayerControlled;
    CharacterInstance* other = Character(-10, 0, 0);

    Fire(0, 0, 1, 0, other);
    for (int32_t i = 0; i < 5; ++i) {
        gBoltExplosionScale = 2.0f;
        Frames(1);
    }
    Fire(0, 0, 1, 0, player);
    Frames(5);
    ASSERT_EQ(blasts().size(), 2u);
    EXPECT_EQ(blasts()[0].first, 0x227u);
    EXPECT_FLOAT_EQ(blasts()[0].second, 1.5f) << "the scale stands for the update it was set before";
    EXPECT_EQ(blasts()[1].first, 0x1227u) << "a player's bolt with the explosive extra";
    EXPECT_FLOAT_EQ(blasts()[1].second, 0.75f * 1.75f) << "the update put the scale back; a big one grows";
    EXPECT_FLOAT_EQ(gBoltExplosionScale, 1.0f);
    extra.on = 0;
    Fire(0, 0, 1, 0, player);
    Frames(5);
    ASSERT_EQ(blasts().size(), 3u);
    EXPECT_EQ(blasts()[2].first, 0x227u) << "the extra switched off";

    types_[0].flags2 |= kBolt2Torpedo;
    Bolt* old = Fire(0, 0, 1, 0, other);
    old->age = 10.5f;
    Bolt_End(old, 1);
    EXPECT_EQ(blasts().size(), 3u) << "a torpedo past its lifetime goes out quietly";
    Blasts_Clear();
}

TEST_F(BoltsTest, ADetonatingBoltsBlastGoesOffInTheBlastRingInTheOwnersName)
{
    Blasts_Clear();
    types_[0].flags2 |= kBolt2ImpactDetonate;
    types_[0].duration = 0.05f;
    CharacterInstance* owner = Character(10, 0, 0, 1);
    Bolt* b = Fire(0, 0, 1, 0, owner);
    ASSERT_NE(b, nullptr);
    Frames(5);
    ASSERT_FALSE(b->state & kBoltLive);
    ASSERT_EQ(Blasts_NextIndex(), 1) << "one blast from the bolt's end";
    const Blast* blast = Blasts_Get(0);
    EXPECT_EQ(blast->source, owner);
    EXPECT_EQ(blast->playerIndex, 1);
    EXPECT_EQ(blast->options & 0x227u, 0x227u);
    EXPECT_NEAR(blast->centre[0], b->position[0], 1e-4f);
    EXPECT_NEAR(blast->centre[2], b->position[2], 1e-4f);
    Blasts_Clear();
}

TEST_F(BoltsTest, TorpedoesKeepToTheWaterAndOwnersLendTheirSpeedByTheirFlags)
{
    CharacterInstance* player = nullptr;
    gBoltWorldServices.torpedoWaterHeight = [](const WorldInfo*, const CharacterInstance*, float* h) {
        *h = 0.25f;
        return int32_t(1);
    };
    player = Character(5, 0, 0, 0);
    player->stateFlags |= kCharPlayerControlled;
    CharacterInstance* other = Character(-5, 0, 0);
    // Both run at 2 along their facing, with a sideways drift the bolt does not take.
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    for (CharacterInstance* c : {player, other}) {
        c->entry = &entry;
        c->yaw = 16384;
        c->velocity[0] = 2.0f, c->velocity[2] = 0.5f;
    }
    struct Case {
        uint32_t flags;
        bool byPlayer;
        float speed;
    } cases[] = {
        {0, true, 10.0f},
        {kBoltInheritSpeed, false, 12.0f},
        {kBoltInheritSpeedPlayer, false, 10.0f},
        {kBoltInheritSpeedPlayer, true, 12.0f},
    };
    for (const Case& k : cases) {
        params.inheritSpeed = uint8_t(k.flags);
        Bolt* b = Fire(0, 0, 1, 0, k.byPlayer ? player : other);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->speed, k.speed) << k.flags << " " << k.byPlayer;
    }
    other->velocity[0] = -2.0f;
    params.inheritSpeed = kBoltInheritSpeed;
    EXPECT_FLOAT_EQ(Fire(0, 0, 1, 0, other)->speed, 10.0f) << "backing away lends nothing";
    for (CharacterInstance* c : {player, other}) {
        c->entry = nullptr;
        c->velocity[0] = c->velocity[2] = 0.0f;
    }
    Bolts_Reset();
    types_[1].flags2 |= kBolt2Torpedo;
    Bolt* torpedo = Fire(1, 0, 1, 0, other);
    Bolt* plain = Fire(0, 0, 1, 0, other);
    Frames(2);
    EXPECT_FLOAT_EQ(torpedo->position[1], 0.25f);
    EXPECT_FLOAT_EQ(plain->position[1], 1.0f);
}

// A current world whose level container has an effect player, for the test's length.
struct EffectLevel {
    EffectLevel()
    {
        thing->set = VfxSet_Create();
        container.vfxThing = thing;
        world.container = &container;
        gCurrentWorld = &world;
    }
    ~EffectLevel()
    {
        gCurrentWorld = nullptr;
        container.vfxThing = nullptr;
        delete thing;
    }
    LevelContainer container{"Level", nullptr};
    VfxThing* thing = new VfxThing(&container);
    WorldInfo world;
};

TEST_F(BoltsTest, StreakBoltsDragTheirTraceAndEmitFromIt)
{
    // Both types' debris is the real particle type, one particle a frame; its birth points show where it came from.
    types_[0].flags2 |= kBolt2Streaks;
    types_[0].movingDebris[0] = int16_t(debrisType_);
    types_[0].movingDebrisRate[0] = 60;
    types_[1].movingDebris[0] = int16_t(debrisType_);
    types_[1].movingDebrisRate[0] = 60;
    // Without the level's placed effects a streak bolt drags no trace.
    Bolt* early = Fire(0);
    Bolts_Update(nullptr);
    EXPECT_EQ(early->traceHandle, -1);
    Bolts_Reset();
    // The level's placed effects hold "ZapTrace".
    EffectScriptTest_LoadWithMark("Begin ZapTrace\nCallback Mark 0\nWaitUntil 100\nEnd\n", [](void*, float) {});
    EffectLevel level;
    Bolt* streak = Fire(0);
    Bolt* plain = Fire(1, 0.0f, 1.0f, 5.0f);
    NewDebris();
    Bolts_Update(&level.world);
    const std::vector<float> first = NewDebris();
    ASSERT_GE(streak->traceHandle, 0) << "started on the first frame";
    EXPECT_EQ(plain->traceHandle, -1) << "only the streak bolt has a trace";
    const int32_t handle = streak->traceHandle;
    const VfxInstance* trace = VfxInstance_Find(level.thing->set, handle);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->definition, EffectScript_Find("ZapTrace"));
    const float firstZ = trace->matrix[14];
    EXPECT_FLOAT_EQ(firstZ, streak->position[2]);
    Bolts_Update(&level.world);
    const std::vector<float> second = NewDebris();
    EXPECT_EQ(streak->traceHandle, handle) << "then moved";
    EXPECT_GT(trace->matrix[14], firstZ);
    EXPECT_FLOAT_EQ(trace->matrix[14], streak->position[2]);
    // The streak bolt's debris comes from its trace, the other's from itself.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FLOAT_EQ(first[0], firstZ);
    EXPECT_GT(first[1], 5.0f);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_FLOAT_EQ(second[0], trace->matrix[14]);
    EXPECT_FLOAT_EQ(second[1], plain->position[2]);
    EffectScript_Release();
}

TEST_F(BoltsTest, ABoltSteeredAtASceneObjectEndsOnIt)
{
    // A breakable of the level with no body of its own: the look-ahead cannot meet it, so the bolt ends at its
    // centre.
    BlowUp breakable;
    breakable.centre[0] = 3.0f, breakable.centre[1] = 2.0f, breakable.centre[2] = 1.0f;
    types_[0].duration = 0.05f;
    types_[0].flags2 |= kBolt2IgnoreOthers;
    const BoltTarget target{&breakable, kBoltTargetIsObject};
    float m[16];
    Bolt_PitchYawMatrix(m, 0, 0);
    const float start[3] = {0, 1, 0};
    Bolt_Launch(&gBolts[0], nullptr, start, m, 0, 0, &target);
    Frames(5);
    EXPECT_FALSE(gBolts[0].state & kBoltLive);
    EXPECT_FLOAT_EQ(gBolts[0].position[0], 3.0f);
    EXPECT_FLOAT_EQ(gBolts[0].points.p[1][0], 3.0f);
    EXPECT_FLOAT_EQ(gBolts[0].points.p[2][2], 1.0f);
    EXPECT_FLOAT_EQ(gBolts[0].box[4], 2.0f);
}

// A level breakable taking the hit is checked on a real level (BlowUpLevel);
// here no gizmo takes it, so a deflecting surface sends a copy back.
TEST_F(BoltsTest, AnObjectHitNoGizmoTakesRicochetsOffADeflectingSurface)
{
    const int32_t deflecting = TerrainIndex("deflecto");
    Bolt* b = Fire(0);
    b->collisionMask |= 0x800;
    b->hitSurface = uint8_t(deflecting);
    b->hitNormal[2] = -1.0f;
    Heard().clear();
    EXPECT_EQ(Bolt_HitObject(b, nullptr), 0);
    EXPECT_TRUE(gBolts[1].state & kBoltLive);
    EXPECT_EQ(Heard(), (std::vector<int32_t>{kSampleBoltHit, kSampleBoltRicochet}));
    types_[0].flags |= kBoltNoDeflect;
    Bolts_Reset();
    b = Fire(0);
    b->hitSurface = uint8_t(deflecting);
    EXPECT_EQ(Bolt_HitObject(b, nullptr), 0);
    EXPECT_FALSE(gBolts[1].state & kBoltLive) << "a no_deflect type stops";
}

// A player's bolt flying through a live part of the level's pool kills it in
// the player's name and ends there; parts without the hittable flags let it by.
TEST_F(BoltsTest, APlayersBoltKillsTheLivePartItMeetsAndEndsThere)
{
    StartPartPool();
    std::vector<int32_t>& killed = killedParts_;
    auto make = [this](float z, uint32_t flags) { return MakePart(0.0f, z, flags); };
    EffectPart* passed = make(1.5f, 0x2u); // only one of the two flags
    EffectPart* hit = make(3.0f, 0x2u | 0x8u);
    ASSERT_NE(passed, nullptr);
    ASSERT_NE(hit, nullptr);
    CharacterInstance* player = Character(0, 1, -1, 0);
    player->stateFlags |= kCharPlayerControlled;
    Bolt* b = Fire(0, 0, 1, 0, player);
    ASSERT_NE(b, nullptr);
    for (int32_t i = 0; i < 60 && (b->state & kBoltLive); ++i)
        Frames(1);
    EXPECT_FALSE(b->state & kBoltLive);
    EXPECT_NEAR(b->position[2], 3.0f, 0.5f) << "it ends on the part";
    EXPECT_EQ(killed, std::vector<int32_t>{4}) << "the hitter kind of player 0";
    EXPECT_TRUE(passed->flags & PART_STATE_LIVE);
    EXPECT_FALSE(hit->flags & PART_STATE_LIVE);
    EXPECT_EQ(Impacts(), 1);
    EXPECT_EQ(Heard().back(), kSampleBoltHit);
    Parts_Reset();
}

// A blast that hits flying parts kills the live part inside its box with a
// stand-in bolt of type 1 in the source's name; a part outside the box and a
// part without the hittable flags stay.
TEST_F(BoltsTest, ABlastKillsTheHittablePartInsideItsBox)
{
    StartPartPool();
    std::vector<int32_t>& killed = killedParts_;
    auto make = [this](float x, uint32_t flags) { return MakePart(x, 0.0f, flags); };
    EffectPart* inside = make(1.0f, 0x2u | 0x8u);
    EffectPart* unflagged = make(0.5f, 0x2u);
    EffectPart* outside = make(6.0f, 0x2u | 0x8u);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(unflagged, nullptr);
    ASSERT_NE(outside, nullptr);
    PadPlayerInSlot player;
    PadRumbleRecorder rumble;
    Blasts_Clear();
    const float at[3] = {0.0f, 1.0f, 0.0f};
    Blast_Add(at, 2.0f, 0.5f, nullptr, -1, kBlastParts | kBlastRumble, 255);
    for (int32_t i = 0; i < 40 && killed.empty(); ++i)
        Blasts_Update();
    EXPECT_EQ(killed, std::vector<int32_t>{3}) << "killed by an ordinary hitter";
    EXPECT_FALSE(inside->flags & PART_STATE_LIVE);
    EXPECT_TRUE(unflagged->flags & PART_STATE_LIVE);
    EXPECT_TRUE(outside->flags & PART_STATE_LIVE);
    ASSERT_EQ(rumble.calls.size(), 1u) << "a hit rumbles the pads";
    EXPECT_EQ(rumble.calls[0].pad, &player.pad.record);
    EXPECT_EQ(rumble.calls[0].level, 127);
    EXPECT_FLOAT_EQ(rumble.calls[0].seconds, 0.1f);
    EXPECT_EQ(Impacts(), 1) << "the stand-in bolt's impact effects play at the part";
    Blasts_Clear();
    Parts_Reset();
}

// A character busy in its action blocks a bolt instead of taking it (the
// default deflect test); the same character idle takes the hit.
TEST_F(BoltsTest, ABusyCharacterBlocksTheBoltAndAnIdleOneTakesIt)
{
    Keep(gActionTypes);
    Keep(gActionTypeCount);
    ActionType actions[2];
    actions[1].flags = kActionBusy;
    gActionTypes = actions;
    gActionTypeCount = 2;
    types_[0].damage = 2;
    for (const int16_t action : {int16_t(1), int16_t(0)}) {
        SCOPED_TRACE(action);
        Bolts_Reset();
        Heard().clear();
        CharacterInstance* c = Character(0, 1, 2.0f);
        c->typeBlock.action.id = action;
        Bolt* b = Fire(0, 0, 1, 0);
        for (int32_t i = 0; i < 60 && (b->state & kBoltLive); ++i)
            Frames(1);
        EXPECT_FALSE(b->state & kBoltLive);
        const bool busy = action == 1;
        EXPECT_EQ(Lost(c), busy ? 0 : 2);
        const std::vector<int32_t>& heard = Heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), kSampleBoltDeflect), busy ? 1 : 0);
        c->stateFlags = 0;
    }
}

// A character holding its ground deflects the bolt and turns to it with its
// hit reaction; out of the hold it deflects without turning.
TEST_F(BoltsTest, AHoldingCharacterTurnsToTheBoltItDeflects)
{
    Keep(gActionTypes);
    Keep(gActionTypeCount);
    Keep(gFixedActions);
    ActionType actions[3];
    actions[1].flags = kActionBusy;
    actions[2].flags = kActionBusy;
    gActionTypes = actions;
    gActionTypeCount = 3;
    gFixedActions.hold = 1;
    constexpr int16_t kReaction = 120;
    actiontest::TypeAnims model;
    model.Have({kReaction});
    for (const int16_t action : {int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(action);
        Bolts_Reset();
        CharacterInstance* c = Character(2.0f, 1.0f, 2.0f);
        model.Give(c);
        c->hitAnims[0] = kReaction;
        c->typeBlock.action.id = action;
        c->targetYaw = 0x1234;
        Bolt* b = Fire(0, 2.0f, 1.0f, 0.0f);
        for (int32_t i = 0; i < 60 && (b->state & kBoltLive); ++i)
            Frames(1);
        EXPECT_FALSE(b->state & kBoltLive);
        EXPECT_EQ(Lost(c), 0) << "deflected";
        const bool holding = action == 1;
        EXPECT_EQ(c->typeBlock.action.animation, holding ? kReaction : 0);
        // The bolt came from -z: facing it is half a turn.
        EXPECT_EQ(c->targetYaw, holding ? 0x8000 : 0x1234);
        EXPECT_EQ(c->typeBlock.action.id, action);
        c->stateFlags = 0;
    }
}

TEST_F(BoltsTest, FindLiveAndThreats)
{
    types_[2].flags = kBoltFreeze;
    types_[3].flags = 0;
    types_[3].flags2 = 0;
    types_[0].flags2 = kBolt2Torpedo;
    Fire(0, 0, 1, 0);
    Fire(2, 0, 1, 5);
    Fire(3, 0, 1, 9);
    EXPECT_EQ(Bolts_FindLive(-1, nullptr, nullptr, 0, 0), &gBolts[0]);
    EXPECT_EQ(Bolts_FindLive(2, nullptr, nullptr, 0, 0), &gBolts[1]);
    const float near9[3] = {0, 1, 8};
    EXPECT_EQ(Bolts_FindLive(-1, near9, nullptr, 0, 0), &gBolts[2]);
    EXPECT_EQ(Bolts_FindLive(-1, nullptr, nullptr, kBoltFreeze, 0), &gBolts[1]);
    const float far[3] = {0, 1, 5000};
    EXPECT_EQ(Bolts_FindLive(-1, far, nullptr, 0, 0), nullptr);
    EXPECT_EQ(Bolts_FindLive(-1, nullptr, nullptr, 0, kBolt2Torpedo), &gBolts[0]);
    EXPECT_EQ(Bolts_FindLive(0, nullptr, nullptr, kBoltFreeze, 0), nullptr);
    EXPECT_EQ(Bolts_FindLive(3, nullptr, nullptr, kBoltFreeze, 0), &gBolts[2]) << "a type without flags qualifies";

    CharacterInstance* c = Character(0, 1, 3);
    EXPECT_EQ(Bolts_FindThreat(c, 0, 1), &gBolts[0]);
    EXPECT_TRUE(c->stateFlags & 0x8000);
    CharacterInstance* aside = Character(2, 1, 3);
    EXPECT_EQ(Bolts_FindThreat(aside, 0, 0), nullptr);

    static int marker;
    gBolts[1].target = BoltTarget{&marker, kBoltTargetIsObject | kBoltTargetSet};
    gBolts[1].flags2 |= kBolt2Homing;
    Bolts_ClearTarget(&marker);
    EXPECT_EQ(gBolts[1].target.object, nullptr);
    EXPECT_FALSE(gBolts[1].flags2 & kBolt2Homing);
}

} // namespace

namespace {

// The types' model is a small special of a drawn scene, culled by the engine's
// own view test: the camera stands at z = 5 looking back along -z, so a bolt
// flying along +z is seen until it passes z = 5.
class BoltDrawTest : public BoltsTest {
protected:
    void SetUp() override
    {
        BoltsTest::SetUp();
        Keep(gBoltDrawServices);
        Keep(ryFrameState.currentCamera);
        gBoltDrawServices = BoltDrawServices{};
        drawn_.emplace();
        RySpecial& model = drawn_->Add();
        model.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        for (int j = 0; j < 3; ++j)
            model.extentA[j] = -0.01f, model.extentB[j] = 0.01f;
        for (BoltType& t : types_)
            t.model = drawn_->Handle(0);
        ryRndrSubmit.clipOverride = -1; // the view test itself, not a forced answer
        ryFrameState.currentCamera = ry::test::CameraAt(0.0f, 1.0f, 5.0f, 1.0f, 0.01f, true);
    }
    void TearDown() override
    {
        drawn_.reset();
        BoltsTest::TearDown();
    }
    std::optional<ry::test::DrawnScene<1>> drawn_;
};

TEST_F(BoltDrawTest, ASeenBoltLeavingTheViewEndsOneSecondLaterWithoutItsEndCallback)
{
    static int32_t endCallbacks = 0;
    endCallbacks = 0;
    types_[0].callbacks.end = [](Bolt*) { ++endCallbacks; };
    types_[0].duration = 10.0f;
    types_[0].speed = 30.0f;
    Bolt* b = Fire(0);
    int32_t frames = 0;
    while ((b->state & kBoltLive) && frames < 600) {
        Bolts_Draw();
        Bolts_Update(nullptr);
        ++frames;
    }
    ASSERT_FALSE(b->state & kBoltLive);
    EXPECT_TRUE(b->state & kBoltSeen);
    // Out of view from z = 5 on (1/6 s at 30 units a second), then 1.0 s more.
    EXPECT_NEAR(b->age, 5.0f / 30.0f + 1.0f, 3.0f / 60.0f);
    EXPECT_EQ(endCallbacks, 0);
    EXPECT_EQ(Impacts(), 0);
    EXPECT_FALSE(drawn_->Draws().empty()) << "its model went to the renderer while in view";

    // One never seen lives its normal life: the camera looks elsewhere.
    ryFrameState.currentCamera = ry::test::CameraAt(1000.0f, 1000.0f, 1000.0f, 1.0f, 0.01f);
    drawn_->Clear();
    types_[0].duration = 2.0f;
    b = Fire(0);
    for (frames = 0; (b->state & kBoltLive) && frames < 600; ++frames) {
        Bolts_Draw();
        Bolts_Update(nullptr);
    }
    EXPECT_NEAR(b->age, 2.0f, 1.5f / 60.0f);
    EXPECT_EQ(endCallbacks, 1);
    EXPECT_TRUE(drawn_->Draws().empty());
}

// In split screen a bolt out of both views counts its time off screen once a
// frame: in the pass of the framework's second view only.
TEST_F(BoltDrawTest, InSplitScreenTheSecondViewsPassCountsTheTimeOffScreen)
{
    Keep(gGameFramework);
    Keep(gKuboGameFramework.currentView);
    gGameFramework = &gKuboGameFramework;
    SplitInTwo();
    types_[0].duration = 10.0f;
    types_[0].speed = 0.0f;
    Bolt* b = Fire(0, 0.0f, 1.0f, 4.0f);
    gKuboGameFramework.currentView = 0;
    Bolts_Draw();
    ASSERT_TRUE(b->state & kBoltSeen);
    b->position[2] = 8.0f; // out of both views now
    for (int32_t view : {0, 0, 1}) {
        gKuboGameFramework.currentView = view;
        Bolts_Draw();
    }
    EXPECT_FLOAT_EQ(b->offscreenTime, Game_FrameTime) << "counted in the second view's pass alone";
    for (int32_t frame = 0; frame < 70 && (b->state & kBoltLive); ++frame)
        for (int32_t view : {0, 1}) {
            gKuboGameFramework.currentView = view;
            Bolts_Draw();
        }
    EXPECT_FALSE(b->state & kBoltLive) << "ended a second after it left the views";
}

// A bolt type with a trail effect starts it in the level's effect player
// when first drawn and moves the same instance with the bolt afterwards.
TEST_F(BoltDrawTest, TheTrailEffectStartsOnceAndFollowsTheBolt)
{
    std::string text = "Begin Sparkle\nCallback Mark 0\nWaitUntil 100\nEnd\n"
                       "Begin Trail\nCallback Mark 0\nWaitUntil 100\nEnd\n";
    EffectScriptTest_LoadWithMark(text, [](void*, float) {});
    EffectLevel level;
    VfxThing* thing = level.thing;

    types_[0].trailEffect = 1;
    types_[0].speed = 30.0f;
    Bolt* b = Fire(0, 2.0f, 1.0f, 0.0f);
    Bolts_Draw();
    const int32_t id = b->trailHandle;
    ASSERT_GE(id, 0) << "started";
    VfxInstance* trail = VfxInstance_Find(thing->set, id);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->definition, 1);
    EXPECT_FLOAT_EQ(trail->matrix[12], 2.0f);
    Bolts_Update(nullptr);
    Bolts_Draw();
    EXPECT_EQ(b->trailHandle, id) << "the same instance moves";
    EXPECT_FLOAT_EQ(trail->matrix[14], b->position[2]);
    EXPECT_GT(trail->matrix[14], 0.0f);

    EffectScript_Release();
}

// A streaks bolt is drawn where its trace instance runs in the level's effects.
TEST_F(BoltDrawTest, AStreaksBoltIsDrawnAtItsTraceInstance)
{
    std::string text = "Begin Trace\nCallback Mark 0\nWaitUntil 100\nEnd\n";
    EffectScriptTest_LoadWithMark(text, [](void*, float) {});
    EffectLevel level;
    VfxThing* thing = level.thing;

    types_[0].flags2 |= kBolt2Streaks;
    Bolt* b = Fire(0, 2.0f, 1.0f, 0.0f);
    const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7.0f, 3.0f, -2.0f, 1};
    b->traceHandle = Vfx_Start(thing, 0, at, -1, 1);
    ASSERT_GE(b->traceHandle, 0);
    float m[16];
    Bolt_WorldMatrix(b, m, nullptr);
    EXPECT_EQ((std::vector<float>{m[12], m[13], m[14]}), (std::vector<float>{7.0f, 3.0f, -2.0f}));
    // Without a running instance the bolt's own position.
    b->traceHandle = -1;
    Bolt_WorldMatrix(b, m, nullptr);
    EXPECT_EQ((std::vector<float>{m[12], m[13], m[14]}), (std::vector<float>{b->position[0], b->position[1], b->position[2]}));

    EffectScript_Release();
}

// With the "simpletargeting" setting a seen bolt ends the first time it is not drawn.
TEST_F(BoltDrawTest, WithSimpleTargetingASeenBoltEndsAsSoonAsItLeavesTheView)
{
    const uint8_t savedSimple = gDovanMagic.simpleTargeting;
    gDovanMagic.simpleTargeting = 1;
    types_[0].duration = 10.0f;
    types_[0].speed = 30.0f;
    Bolt* b = Fire(0);
    int32_t frames = 0;
    while ((b->state & kBoltLive) && frames < 600) {
        Bolts_Draw();
        Bolts_Update(nullptr);
        ++frames;
    }
    gDovanMagic.simpleTargeting = savedSimple;
    ASSERT_FALSE(b->state & kBoltLive);
    EXPECT_NEAR(b->age, 5.0f / 30.0f, 3.0f / 60.0f) << "no second out of view";
}

TEST_F(BoltDrawTest, TheModelStretchesOverTheScaleTime)
{
    types_[0].scale = 2.0f;
    types_[0].scaleTime = 0.1f;
    Bolt* b = Fire(0);
    float m[16], sy;
    b->age = 0.05f;
    Bolt_WorldMatrix(b, m, &sy);
    EXPECT_FLOAT_EQ(sy, 1.0f);
    EXPECT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), 2.0f, 1e-5f) << "full width from the start";
    EXPECT_NEAR(std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]), 1.0f, 1e-5f);
    b->age = 0.2f;
    Bolt_WorldMatrix(b, m, &sy);
    EXPECT_NEAR(std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[13], 1.0f);
}

// Characters with guns on the locators of a real model: gun g fires from
// (x + 0.2 g - 0.3, y + 1, z + 0.4) of where the character stood when armed.
class BoltFireTest : public BoltsTest {
protected:
    void SetUp() override
    {
        BoltsTest::SetUp();
        model_ = std::make_unique<game::test::LocatorModel>(8); // locators 0..7
    }
    void TearDown() override
    {
        for (CharacterInstance* c : armed_)
            c->record = nullptr, c->entry = nullptr;
        model_.reset();
        BoltsTest::TearDown();
    }
    // Guns 0..n-1 (gun 3 on gun 2's locator when shared); 0 guns takes them away.
    void Arm(CharacterInstance* c, int32_t n, bool shared = false)
    {
        gunParams_.push_back(std::make_unique<CharacterParams>());
        gunEntries_.push_back(std::make_unique<CharListEntry>());
        CharacterParams& p = *gunParams_.back();
        CharListEntry& e = *gunEntries_.back();
        e.params = &p;
        for (int32_t gun = 0; gun < 4; ++gun)
            p.weaponShootLocators[gun] = p.weaponLocators[gun] = 0xFF;
        for (int32_t gun = 0; gun < n; ++gun) {
            const int32_t id = gun == 3 && shared ? 2 : gun;
            p.weaponShootLocators[gun] = uint8_t(id);
            if (id != gun)
                continue; // the locator stays where its own gun put it
            float* m = c->typeBlock.locators[id];
            Bolt_PitchYawMatrix(m, 0, 0);
            m[12] = c->position[0] + 0.2f * float(gun) - 0.3f, m[13] = c->position[1] + 1.0f,
            m[14] = c->position[2] + 0.4f;
        }
        c->entry = &e;
        c->record = &model_->record;
        c->typeBlock.flags3804 |= kCharLocatorsCached;
        armed_.push_back(c);
    }

private:
    std::unique_ptr<game::test::LocatorModel> model_;
    std::vector<std::unique_ptr<CharacterParams>> gunParams_;
    std::vector<std::unique_ptr<CharListEntry>> gunEntries_;
    std::vector<CharacterInstance*> armed_;
};

TEST_F(BoltFireTest, EachGunLocatorFiresOneBoltWithOneLaunchSound)
{
    types_[0].shootSound = Sample(44);
    CharacterInstance* c = Character(0, 0, 0);
    c->boxMax[1] = 2.0f;
    Arm(c, 2);
    EXPECT_EQ(Character_ShootBolts(c, 0, 0), 2);
    EXPECT_TRUE(gBolts[0].state & kBoltLive);
    EXPECT_TRUE(gBolts[1].state & kBoltLive);
    EXPECT_FLOAT_EQ(gBolts[0].position[0], -0.3f);
    EXPECT_FLOAT_EQ(gBolts[1].position[0], -0.1f);
    EXPECT_EQ(Heard(), std::vector<int32_t>{44});

    Bolts_Reset();
    Arm(c, 0);
    EXPECT_EQ(Character_ShootBolts(c, 0, 0), 1) << "no locators: one bolt from the muzzle";
    EXPECT_FLOAT_EQ(gBolts[0].position[1], 1.0f);

    struct Case {
        int32_t mode;
        bool shared;
        std::vector<float> xs;
    } cases[] = {
        {1, false, {-0.3f, 0.1f, 0.3f}},
        {2, false, {-0.1f, 0.1f, 0.3f}},
        {0, true, {-0.3f, -0.1f, 0.1f}},
    };
    for (const Case& k : cases) {
        Bolts_Reset();
        Arm(c, 4, k.shared);
        ASSERT_EQ(Character_ShootBolts(c, 0, k.mode), int32_t(k.xs.size())) << "mode " << k.mode;
        for (size_t i = 0; i < k.xs.size(); ++i)
            EXPECT_NEAR(gBolts[i].position[0], k.xs[i], 1e-5f);
    }
}

// Guns fire from the model's locators the definition names, the shoot locator
// first and the plain weapon locator where the model lacks it.
// A character's guns fire once it is set up in the world; before that its one
// bolt leaves from the muzzle. Ammunition a script gives it is what it shoots.
TEST_F(BoltFireTest, GunsWaitForTheWorldAndScriptAmmunitionIsWhatItShoots)
{
    CharacterInstance* c = Character(0, 0, 0);
    c->boxMax[1] = 2.0f;
    Arm(c, 2);
    c->framesAlive = 0;
    EXPECT_EQ(Character_ShootBolts(c, 0, 0), 1);
    EXPECT_FLOAT_EQ(gBolts[0].position[1], 1.0f) << "from the muzzle";
    Bolts_Reset();
    c->framesAlive = 1;
    EXPECT_EQ(Character_ShootBolts(c, 0, 0), 2);

    Bolts_Reset();
    EXPECT_EQ(Character_GetBoltType(c), -1);
    c->ammoType = 2;
    ASSERT_EQ(Character_GetBoltType(c), 2);
    ASSERT_EQ(Character_ShootBolts(c, Character_GetBoltType(c), 0), 2);
    EXPECT_EQ(gBolts[0].typeId, 2);
    c->ammoType = 0xFFFF;
    EXPECT_EQ(Character_GetBoltType(c), -1) << "no ammunition: its own bolt again";
}

TEST_F(BoltFireTest, GunsFireFromTheDefinitionsLocatorsOfTheModel)
{
    CharacterParams params;
    params.weaponShootLocators[0] = 5;
    params.weaponShootLocators[1] = 7; // not on the model
    params.weaponLocators[1] = 6;
    CharListEntry entry{};
    entry.params = &params;
    CharacterInstance* c = Character(0, 0, 0);
    c->entry = &entry;
    c->typeBlock.flags3804 |= kCharLocatorsCached;
    for (int32_t locator : {5, 6, 7}) {
        Bolt_PitchYawMatrix(c->typeBlock.locators[locator], 0, 0);
        c->typeBlock.locators[locator][12] = float(locator);
        c->typeBlock.locators[locator][13] = 1.0f;
    }
    game::test::LocatorModel model(7); // locators 0..6
    c->record = &model.record;
    ASSERT_EQ(Character_ShootBolts(c, 0, 0), 2);
    EXPECT_FLOAT_EQ(gBolts[0].position[0], 5.0f);
    EXPECT_FLOAT_EQ(gBolts[1].position[0], 6.0f) << "the alternative locator";
    c->record = nullptr;
    c->entry = nullptr;
}

// A character's "sfx_shoot" is its bolts' launch sound; without one, the type's.
TEST_F(BoltFireTest, TheShootersOwnShootSoundReplacesTheTypes)
{
    types_[0].shootSound = Sample(44);
    uint16_t sounds[24];
    std::fill(std::begin(sounds), std::end(sounds), uint16_t(0xFFFF));
    CharacterParams params;
    params.sounds = sounds;
    CharListEntry entry{};
    entry.params = &params;
    CharacterInstance* c = Character(0, 0, 0);
    c->entry = &entry;
    ASSERT_EQ(Character_ShootBolts(c, 0, 0), 1);
    sounds[9] = Sample(77);
    ASSERT_EQ(Character_ShootBolts(c, 0, 0), 1);
    EXPECT_EQ(Heard(), (std::vector<int32_t>{44, 77}));
    c->entry = nullptr;
}

// Unless something asks for the aim yaw, characters aim and fire along their
// facing whatever they do, turning neither for a turn nor for a float.
TEST_F(BoltFireTest, TheAimYawIsTheFacingWhateverTheAction)
{
    gFixedActions.turn = 41;
    gFixedActions.floatAction = 72;
    CharacterInstance* c = Character(0, 0, 0);
    c->yaw = 16384;
    for (const int16_t action : {int16_t(-1), int16_t(41), int16_t(72)}) {
        SCOPED_TRACE(action);
        c->typeBlock.action.id = action;
        float direction[3];
        EXPECT_EQ(Character_GetAimYaw(c, direction, &types_[0]), 16384);
        EXPECT_NEAR(direction[0], 1.0f, 1e-5f);
        EXPECT_NEAR(direction[2], 0.0f, 1e-5f);
        Bolts_Reset();
        ASSERT_EQ(Character_ShootBolts(c, 0, 0), 1);
        EXPECT_NEAR(gBolts[0].direction[0], 1.0f, 1e-3f) << "no aim target: along the facing";
        EXPECT_NEAR(gBolts[0].direction[2], 0.0f, 1e-3f);
    }
    c->typeBlock.action.id = -1;
}

// Asked for by the character or by its definition, the aim yaw replaces the
// facing: a link in mode 2 adds the linked character's, a backwards
// definition and a turning action (to three quarters through) turn it round.
TEST_F(BoltFireTest, TheAimYawTurnsForLinksBackwardsDefinitionsAndTurningActions)
{
    gFixedActions.turn = 41;
    gFixedActions.floatAction = 72;
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance* c = Character(0, 0, 0);
    CharacterInstance* partner = Character(3, 0, 0);
    c->entry = &entry;
    c->yaw = 5;
    c->aimYaw = 1000;
    struct Case {
        bool byCharacter, byDefinition;
        int16_t action;
        uint8_t subMode;
        float progress;
        uint16_t linked;
        uint8_t linkMode;
        bool backwards;
        uint16_t yaw;
    } cases[] = {
        {false, false, -1, 0, 0.0f, 0, 0, true, 5},
        {false, false, 41, 0, 0.5f, 0, 0, false, 5},
        {true, false, -1, 0, 0.0f, 0, 0, false, 1000},
        {false, true, -1, 0, 0.0f, 0, 0, false, 1000},
        {true, false, -1, 0, 0.0f, 200, 2, false, 1200},
        {true, false, -1, 0, 0.0f, 200, 1, false, 1000},
        {true, false, -1, 0, 0.0f, 0, 0, true, 33768},
        {true, false, 41, 0, 0.75f, 0, 0, false, 33768},
        {true, false, 41, 0, 0.8f, 0, 0, false, 1000},
        {true, false, 72, 2, 0.5f, 0, 0, false, 33768},
        {true, false, 72, 1, 0.5f, 0, 0, false, 1000},
        {true, false, 41, 0, 0.5f, 0, 0, true, 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.action << " " << k.progress << " " << k.linked);
        c->aimsByAimYaw = k.byCharacter;
        params.aimsByAimYaw = k.byDefinition;
        params.flagWords[kFlagWordC] = k.backwards ? kFlagCFacesBackwards : 0u;
        c->typeBlock.action.id = k.action;
        c->typeBlock.action.subState = k.subMode;
        c->typeBlock.action.progress = k.progress;
        partner->aimYaw = k.linked;
        c->aimLink = k.linkMode ? partner : nullptr;
        c->aimLinkMode = k.linkMode;
        EXPECT_EQ(Character_GetAimYaw(c, nullptr, nullptr), k.yaw);
    }
    // The shots go that way too.
    c->aimsByAimYaw = 1, params.aimsByAimYaw = 0, params.flagWords[kFlagWordC] = 0;
    c->typeBlock.action.id = -1, c->aimLink = nullptr, c->aimYaw = 16384;
    ASSERT_EQ(Character_ShootBolts(c, 0, 0), 1);
    EXPECT_NEAR(gBolts[0].direction[0], 1.0f, 1e-3f);
    EXPECT_NEAR(gBolts[0].direction[2], 0.0f, 1e-3f);
    c->entry = nullptr;
}

TEST_F(BoltFireTest, AimMode4FiresAlongTheAimMatrixTurnedAround)
{
    CharacterInstance* c = Character(0, 0, 0);
    c->aimMode = 4;
    c->aimYaw = 16384;
    std::fill(std::begin(c->aimMatrix), std::end(c->aimMatrix), 0.0f);
    c->aimMatrix[8] = 0.6f, c->aimMatrix[9] = 0.0f, c->aimMatrix[10] = -0.8f;
    float direction[3];
    EXPECT_EQ(Character_GetAimYaw(c, direction, &types_[0]), 16384);
    EXPECT_FLOAT_EQ(direction[0], -0.6f);
    EXPECT_FLOAT_EQ(direction[2], 0.8f);
    ASSERT_EQ(Character_ShootBolts(c, 0, 0), 1);
    EXPECT_NEAR(gBolts[0].direction[0], -0.6f, 1e-3f) << "no aim target: the aim direction's angles";
    EXPECT_NEAR(gBolts[0].direction[2], 0.8f, 1e-3f);
}

// The spread is the game's next 16-bit draw mapped onto [-s, s].
TEST_F(BoltFireTest, TheRandomSpreadDrawsWithinTheCharactersSpreadValue)
{
    CharacterInstance* c = Character(0, 0, 0);
    const struct {
        float spread;
        uint32_t seed;
    } cases[] = {{0.0f, 3}, {0.5f, 7}, {0.5f, 12345}, {2.0f, 99}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.seed);
        c->spread = k.spread;
        Game_SetRandomSeed(k.seed);
        const uint32_t draw = Game_Random() & 0xFFFF;
        Game_SetRandomSeed(k.seed);
        const float got = Character_RandomSpread(c);
        EXPECT_NEAR(got, draw * (2.0f * k.spread / 65535.0f) - k.spread, 1e-5f);
        EXPECT_LE(std::fabs(got), k.spread + 1e-5f);
    }
    c->spread = 0.5f;
    Game_SetRandomSeed(0);
    EXPECT_NEAR(Character_RandomSpread(c), -0.5f + 1.0f / 65535.0f, 1e-5f) << "seed 0 draws 1";
}

TEST_F(BoltFireTest, AnAimedVolleyConvergesAtTheAimDistance)
{
    types_[0].speed = 10.0f;
    types_[0].duration = 2.0f;
    CharacterInstance* c = Character(0, 0, 0);
    Arm(c, 2);
    // The aim target of its ranged state, 5 from the muzzle (half the body's top) between
    // the two guns, and the target record the shots take.
    float muzzle[3];
    Character_GetMuzzlePosition(c, muzzle);
    c->rangedStatus |= kHasTarget;
    c->aimPoint[0] = muzzle[0] - 0.2f, c->aimPoint[1] = muzzle[1];
    c->aimPoint[2] = muzzle[2] + std::sqrt(25.0f - 0.04f);
    static int aimed = 0;
    c->targetRecord.object = &aimed;
    c->targetRecord.word = kBoltTargetIsObject;
    c->scaledRadius = 0.0f;
    ASSERT_EQ(Character_ShootBolts(c, 0, 0), 2);
    EXPECT_FLOAT_EQ(gBolts[0].endTime, 0.5f);
    EXPECT_FLOAT_EQ(gBolts[1].endTime, 0.5f);
    EXPECT_GT(gBolts[0].direction[0], 0.0f) << "each gun aims at the point";
    EXPECT_LT(gBolts[1].direction[0], 0.0f);
    EXPECT_EQ(gBolts[0].target.object, &aimed);
    EXPECT_EQ(gBolts[1].target.object, nullptr) << "the record is cleared after every shot";
    EXPECT_EQ(c->targetRecord.object, nullptr);
    int32_t frames = 0;
    while ((gBolts[0].state & kBoltLive) && frames < 200) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(gBolts[0].age, 0.5f, 1.5f / 60.0f);
}

// The character's shoot inaccuracy turns each shot by up to 30 degrees either
// way, by the engine's next random float: the draw is replayed from its seed.
TEST_F(BoltFireTest, TheShootInaccuracyTurnsTheShots)
{
    CharacterInstance* c = Character(0, 0, 0);
    const struct {
        uint8_t inaccuracy;
        uint32_t seed;
    } cases[] = {{0, 1}, {255, 7}, {255, 12345}, {51, 99}, {128, 4242}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.inaccuracy));
        RyRandSeed(k.seed);
        const float r = RyRandFloat();
        RyRandSeed(k.seed);
        Bolts_Reset();
        c->shootInaccuracy = k.inaccuracy;
        ASSERT_EQ(Character_ShootBolts(c, 0, 0), 1);
        const float yaw = std::atan2(gBolts[0].direction[0], gBolts[0].direction[2]) * 180.0f / 3.14159265f;
        const float expected = k.inaccuracy ? k.inaccuracy / 255.0f * (2.0f * r - 1.0f) * 30.0f : 0.0f;
        EXPECT_NEAR(yaw, expected, 0.05f);
        EXPECT_LE(std::fabs(yaw), 30.05f);
    }
}

// Firing in a real physics scene: a wall ends the first bolt at its impact
// time; a character standing in front takes the second.
TEST_F(BoltFireTest, EndToEndAWallAndACharacterInTheRealScene)
{
    types_[0].damage = 3;
    types_[0].duration = 5.0f;
    // A player's shot carries the player's hit mask into the hit.
    CharacterInstance* shooter = Character(0, 0, 0, 0);
    shooter->stateFlags |= kCharPlayerControlled;
    shooter->boxMax[1] = 2.0f;
    shooter->scaledRadius = 0.1f;
    Box(0, 1, 6.5f, 5, 2, 0.5f); // a wall 6 units ahead
    ASSERT_EQ(Character_ShootBolts(shooter, 0, 0), 1);
    Bolt* b = &gBolts[0];
    int32_t frames = 0;
    float scheduled = 1.0e9f;
    while ((b->state & kBoltLive) && frames < 400) {
        Frames(1);
        ++frames;
        if (b->endTime < scheduled)
            scheduled = b->endTime;
    }
    EXPECT_NEAR(scheduled, (6.0f - b->castRadius) / 10.0f, 0.02f);
    EXPECT_NEAR(b->age, scheduled, 1.5f / 60.0f);
    EXPECT_EQ(Impacts(), 1);
    EXPECT_NEAR(b->position[2], 6.0f, 0.2f);
    EXPECT_EQ(Lost(shooter), 0);
    // The player's shot is an attack event where it ended, for those who hear it.
    EXPECT_EQ(gCharacterSight.eventB.character, shooter);
    EXPECT_NEAR(gCharacterSight.eventB.position[2], b->position[2], 1e-4f);

    shooter->yaw = 16384; // facing +X
    CharacterInstance* target = Character(3, 1, 0);
    ASSERT_EQ(Character_ShootBolts(shooter, 0, 0), 1);
    for (frames = 0; (gBolts[1].state & kBoltLive) && frames < 120; ++frames)
        Frames(1);
    EXPECT_EQ(Lost(target), 3) << "the character takes the type's damage";
    EXPECT_EQ(target->lastBoltType, 0);
    EXPECT_LT(gBolts[1].age, 0.4f);
}

// A character's action step casts the bolt chosen for it once; the bolt then flies on.
TEST_F(BoltFireTest, TheActionStepCastsTheChosenBoltAndItFlies)
{
    types_[0].duration = 5.0f;
    CharacterInstance* caster = Character(0, 0, 0);
    caster->boxMax[1] = 2.0f;
    caster->typeBlock.action.id = -1;
    caster->castBolt = 0;
    CharAction_Update(caster);
    EXPECT_EQ(caster->castBolt, -1) << "the choice is spent by the cast";
    ASSERT_TRUE(gBolts[0].state & kBoltLive);
    EXPECT_EQ(gBolts[0].owner, caster);
    EXPECT_FALSE(gBolts[1].state & kBoltLive);
    CharAction_Update(caster);
    EXPECT_FALSE(gBolts[1].state & kBoltLive) << "no bolt chosen, no second cast";
    const float from = gBolts[0].position[2];
    Frames(30);
    EXPECT_TRUE(gBolts[0].state & kBoltLive);
    EXPECT_NEAR(gBolts[0].position[2] - from, 5.0f, 0.2f);
}

TEST_F(BoltFireTest, APlayerPressingTheCastButtonAtATargetFiresABoltThatFlies)
{
    Keep(gSpellBolts);
    Keep(gTargetServices);
    Keep(gPadMasks);
    gSpellBolts.generic = 0;
    gTargetServices.genericBolt = 0;
    gPadMasks[3] = 0x80;
    types_[0].duration = 5.0f;
    CharacterInstance* caster = Character(0, 0, 0, 0);
    caster->boxMax[1] = 2.0f;
    caster->facing[0] = 0.0f, caster->facing[1] = 0.0f, caster->facing[2] = 1.0f;
    caster->typeBlock.action.id = -1;
    CharacterInstance* target = Character(0, 0, 2.0f);
    target->visible = 1;
    GamePadState pad;
    caster->typeBlock.control = &pad;

    CharAction_Update(caster);
    EXPECT_FALSE(gBolts[0].state & kBoltLive) << "the button is not held";

    pad.words[1] = pad.requested = 0x80;
    CharAction_Update(caster);
    ASSERT_TRUE(gBolts[0].state & kBoltLive) << "the press chooses the bolt and casts it";
    EXPECT_EQ(gBolts[0].target.object, target) << "the press searches for the target; the shot takes it";
    EXPECT_EQ(caster->targetRecord.object, nullptr) << "and clears it from the caster";
    EXPECT_EQ(gBolts[0].owner, caster);
    EXPECT_EQ(caster->castBolt, -1);
    // Held on, the button casts no more: one bolt a press.
    pad.requested = 0;
    CharAction_Update(caster);
    EXPECT_FALSE(gBolts[1].state & kBoltLive) << "a held button fires no second bolt";
    pad.words[1] = 0;
    const float from = gBolts[0].position[2];
    // It flies at the target the press found and hits it.
    for (int32_t i = 0; i < 60 && (gBolts[0].state & kBoltLive); ++i)
        Frames(1);
    EXPECT_FALSE(gBolts[0].state & kBoltLive);
    EXPECT_GT(gBolts[0].position[2] - from, 1.0f);
    EXPECT_LT(gBolts[0].position[2], 2.5f);
    EXPECT_GT(Lost(target), 0);
    caster->typeBlock.control = nullptr;
}

} // namespace
