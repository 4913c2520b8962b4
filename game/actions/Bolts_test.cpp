#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"
#include "game/actions/BoltsTestSupport_test.h"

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

using namespace bolts_test;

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

// A character's position is at its feet: a bolt at the height of its upper
// body hits it, one over its head passes.
TEST_F(BoltsTest, ABoltHitsAStandingCharacterAboutItsMiddleNotItsFeet)
{
    for (const auto& [height, hits] : {std::pair{0.75f, true}, std::pair{1.3f, false}}) {
        Bolts_Reset();
        CharacterInstance* victim = Character(0, 0, 1.5f);
        victim->boxMin[1] = 0.0f, victim->boxMax[1] = 1.0f;
        Bolt* b = Fire(0, 0, height, -1.0f);
        ASSERT_NE(b, nullptr);
        for (int32_t i = 0; i < 60 && (b->state & kBoltLive); ++i)
            Frames(1);
        EXPECT_EQ(Lost(victim) > 0, hits) << "a bolt at " << height;
    }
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

} // namespace
