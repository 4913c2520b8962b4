#include "game/combat/Blasts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameMaths.h"
#include "game/combat/ShockWave.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/levels/EffectSlots.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The detonation slots of the game's effect table on real particle types of
// their own: the emitters in use show where each slot's effect started.
class DetonationEffects {
public:
    DetonationEffects() : keptWorld_(gCurrentWorld)
    {
        for (size_t i = 0; i < 3; ++i)
            kept_[i] = gEffectSlots[kSlots[i]];
        if (!ry::test::TestFileRoot())
            ownRoot_ = std::make_unique<ry::test::FileLayerRoot>();
        particles_ = std::make_unique<ParticleSystemScope>();
        if (!gCurrentWorld)
            gCurrentWorld = &world_; // effects start only in a loaded level
        // Type 0 stands for none: a first type holds that slot.
        const char* const names[] = {"first", "Detonate73", "Detonate74", "Detonate75"};
        EXPECT_GE(ptltest::LoadPlainTypes(ry::test::TestFileRoot()->root(), "stuff\\detonate.ptl",
                                          {std::begin(names), std::end(names)}),
                  0);
        for (size_t i = 0; i < 3; ++i) {
            types_[i] = Particles_FindType(names[i + 1]);
            EXPECT_GT(types_[i], 0) << names[i + 1];
            gEffectSlots[kSlots[i]] = EffectRef{uint16_t(types_[i] < 0 ? kEffectNone : types_[i]), 0};
        }
    }
    ~DetonationEffects()
    {
        for (size_t i = 0; i < 3; ++i)
            gEffectSlots[kSlots[i]] = kept_[i];
        gCurrentWorld = keptWorld_;
        particles_.reset();
    }
    DetonationEffects(const DetonationEffects&) = delete;
    DetonationEffects& operator=(const DetonationEffects&) = delete;

    // How many effects of each slot stand at x, in slot order.
    std::vector<int32_t> StartedAt(float x) const
    {
        std::vector<int32_t> out;
        for (int32_t type : types_) {
            int32_t n = 0;
            for (int32_t i = 0; i < particleModule.emitterCount; ++i)
                if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                    n += e->position[0] == x;
            out.push_back(n);
        }
        return out;
    }

    static constexpr int32_t kSlots[3] = {73, 74, 75};

private:
    EffectRef kept_[3];
    WorldInfo* keptWorld_;
    WorldInfo world_;
    std::unique_ptr<ry::test::FileLayerRoot> ownRoot_;
    std::unique_ptr<ParticleSystemScope> particles_;
    int32_t types_[3] = {-1, -1, -1};
};

// Blasts over real characters of the pool, hit through the game's own hit:
// what a blast did shows on the characters themselves.
struct BlastsTest : chartest::CharacterLevelTest {
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Blasts_Clear();
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        Blasts_Clear();
        CharacterLevelTest::TearDown();
    }
    CharacterInstance& Place(int index, float x)
    {
        CharacterInstance* made = Take();
        EXPECT_NE(made, nullptr);
        CharacterInstance& c = *made;
        c.stateFlags = kCharInUse | kCharActive;
        c.playerIndex = -1;
        c.typeBlock.action.id = -1;
        c.identity = Character_Bit(static_cast<uint32_t>(index));
        c.centre[0] = x;
        c.scaledRadius = 0.5f;
        c.halfHeight = 1.0f;
        c.boxMin[0] = x - 0.5f, c.boxMin[1] = -1.0f, c.boxMin[2] = -0.5f;
        c.boxMax[0] = x + 0.5f, c.boxMax[1] = 1.0f, c.boxMax[2] = 0.5f;
        c.hitPoints = c.maxHitPoints = 5;
        return c;
    }
    // Whether a hit landed on the character, and the points it cost.
    static bool WasHit(const CharacterInstance& c) { return (c.flags4532 & 0x2u) != 0; }
    static int32_t Lost(const CharacterInstance& c) { return 5 - c.hitPoints; }
    // Characters no longer in use are out of every blast's reach.
    void Leave(CharacterInstance& c) { c.stateFlags = 0; }
};

TEST_F(BlastsTest, TheNinthBlastOverwritesTheFirst)
{
    const float at[3] = {};
    Blast* first = Blast_Add(at, 1.0f, 1.0f, nullptr, -1, 0, 255);
    for (int i = 1; i < 8; ++i)
        Blast_Add(at, 1.0f + i, 1.0f, nullptr, -1, 0, 255);
    EXPECT_EQ(Blasts_NextIndex(), 0);
    Blast* ninth = Blast_Add(at, 42.0f, 1.0f, nullptr, -1, 0, 3);
    EXPECT_EQ(ninth, first);
    EXPECT_FLOAT_EQ(first->radius, 42.0f);
    EXPECT_EQ(first->damage, 1);
    EXPECT_EQ(first->playerIndex, 255);
    EXPECT_EQ(first->kind, 3);
    EXPECT_EQ(Blasts_NextIndex(), 1);
    Blasts_Clear();
    EXPECT_EQ(Blasts_NextIndex(), 0);
    for (int i = 0; i < kBlastRing; ++i)
        EXPECT_EQ(Blasts_Get(i)->duration, 0.0f);
    EXPECT_EQ(Blasts_Get(8), nullptr);
}

TEST_F(BlastsTest, TwoCharactersAreDamagedOnConsecutiveFrames)
{
    CharacterInstance& a = Place(1, 0.2f);
    CharacterInstance& b = Place(2, -0.2f);
    const float at[3] = {};
    Blast_Add(at, 3.0f, 1.0f, nullptr, -1, kBlastDamage, 255);
    Blasts_Update();
    EXPECT_TRUE(WasHit(a));
    EXPECT_EQ(Lost(a), 1);
    EXPECT_FALSE(WasHit(b)) << "one character a frame";
    Blasts_Update();
    EXPECT_TRUE(WasHit(b));
    EXPECT_EQ(Lost(b), 1);
    for (int i = 0; i < 10; ++i) {
        a.protectionTimer = b.protectionTimer = 0.0f; // the hit's own protection aside
        Blasts_Update();
    }
    EXPECT_EQ(Lost(a), 1) << "nobody twice";
    EXPECT_EQ(Lost(b), 1);
    EXPECT_EQ(Blasts_Get(0)->hitMaskA, 0x6u);
    // A character out of use is not reached.
    Blasts_Clear();
    CharacterInstance& gone = Place(3, 0.0f);
    Leave(gone);
    Blast_Add(at, 3.0f, 1.0f, nullptr, -1, kBlastDamage, 255);
    Blasts_Update();
    EXPECT_FALSE(WasHit(gone));
}

// Who a damaging blast spares: an immune character unless blasts get through
// its immunity, a type with the spared flag under that option, and, from a
// source, a character on the source's own side.
TEST_F(BlastsTest, ImmunityTheSparedTypeFlagAndTheSourcesSideSpare)
{
    struct Case {
        const char* what;
        uint32_t movement, getsThrough, kindFlags, options, victimSide, sourceSide;
        bool fromSource, hit;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, false, true},
        {"immune", 0x40000000, 0, 0, 0, 0, 0, false, false},
        {"immune, blasts get through", 0x40000000, 0x200, 0, 0, 0, 0, false, true},
        {"spared type", 0, 0, 0x10, kBlastSpareTypeFlag, 0, 0, false, false},
        {"spared type, option off", 0, 0, 0x10, 0, 0, 0, false, true},
        {"same side as the source", 0, 0, 0, 0, kCharSideBaddie, kCharSideBaddie, true, false},
        {"other side than the source", 0, 0, 0, 0, 0, kCharSideBaddie, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Blasts_Clear();
        CharListEntry entry = entries[0];
        entry.kindFlags = k.kindFlags;
        CharacterInstance& victim = Place(1, 0.0f);
        CharacterInstance& source = Place(2, 20.0f);
        victim.entry = &entry;
        victim.flags4536 = k.movement;
        victim.immunityMask = k.getsThrough;
        victim.sideFlags = k.victimSide;
        source.sideFlags = k.sourceSide;
        const float at[3] = {};
        Blast_Add(at, 3.0f, 1.0f, k.fromSource ? &source : nullptr, -1, kBlastDamage | k.options, 255);
        Blasts_Update();
        EXPECT_EQ(WasHit(victim), k.hit);
        if (!k.fromSource) {
            EXPECT_EQ(Lost(victim), k.hit ? 1 : 0);
        }
        Leave(victim);
        Leave(source);
    }
}

TEST_F(BlastsTest, AFinishedBlastDoesNothingMore)
{
    CharacterInstance& a = Place(1, 0.0f);
    const float at[3] = {};
    Blast* b = Blast_Add(at, 3.0f, 0.5f, nullptr, -1, kBlastDamage, 255);
    b->age = 0.5f;
    Blasts_Update();
    EXPECT_FALSE(WasHit(a));
    EXPECT_FLOAT_EQ(b->age, 0.5f);
    // The frame that reaches the duration clamps the age and resolves nothing.
    b->age = 0.49f;
    Blasts_Update();
    EXPECT_FLOAT_EQ(b->age, 0.5f);
    EXPECT_FALSE(WasHit(a));
}

TEST_F(BlastsTest, PushOnlyPushesEveryFrame)
{
    CharacterInstance& a = Place(1, 0.3f);
    CharacterInstance& centred = Place(2, 0.0f);
    const float at[3] = {};
    Blast_Add(at, 3.0f, 1.0f, nullptr, -1, kBlastPush, 255);
    for (int i = 0; i < 3; ++i) {
        a.push[0] = a.push[2] = 0.0f;
        Blasts_Update();
        EXPECT_FLOAT_EQ(a.push[0], 2.0f);
        EXPECT_FLOAT_EQ(a.push[2], 0.0f);
    }
    EXPECT_FALSE(WasHit(a) || WasHit(centred));
    EXPECT_NEAR(std::hypot(centred.push[0], centred.push[2]), 2.0f, 1e-4f); // a random way out
}

// A raised shield takes the blast (the game's shield hit: its sound, its
// points worn down) unless the blast pierces it; killing blasts take every
// point but of a special character; a harmless blast lands costing nothing.
TEST_F(BlastsTest, ShieldsPierceKillAndNoHarm)
{
    constexpr int32_t kSoundShield = 89;
    struct Case {
        const char* what;
        uint32_t options;
        float shield;
        bool hit;     // the character's own hit landed
        int32_t lost; // hit points lost
        bool special = false;
    };
    const Case cases[] = {
        {"the shield takes it", kBlastDamage, 1.0f, false, 0},
        {"pierced and killed", kBlastDamage | kBlastPierce, 1.0f, true, 5},
        {"killed", kBlastDamage | kBlastKill, 0.0f, true, 5},
        {"special status: damaged, not killed", kBlastDamage | kBlastKill, 0.0f, true, 1, true},
        {"no harm", kBlastDamage | kBlastNoHarm, 0.0f, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Blasts_Clear();
        game::test::GameSounds sounds{kSoundShield};
        ASSERT_TRUE(sounds.ok());
        CharacterInstance& a = Place(1, 0.0f);
        a.flags4556 = k.special ? kCharSpecialStatus : 0u;
        a.typeBlock.shield = k.shield;
        a.typeBlock.shieldHitPoints = 3;
        const float at[3] = {};
        Blast_Add(at, 3.0f, 1.0f, nullptr, -1, k.options, 255);
        Blasts_Update();
        EXPECT_EQ(WasHit(a), k.hit);
        EXPECT_EQ(Lost(a), k.lost);
        const bool shielded = k.shield >= 0.99f;
        EXPECT_EQ(sounds.Playing(), shielded ? std::vector<int32_t>{kSoundShield} : std::vector<int32_t>{});
        EXPECT_EQ(a.typeBlock.shieldHitPoints, shielded ? 0 : 3) << "the blast wears the shield's points";
        const int32_t lost = Lost(a);
        a.protectionTimer = 0.0f;
        Blasts_Update();
        EXPECT_EQ(Lost(a), lost) << "once only";
        EXPECT_EQ(sounds.Playing().size(), shielded ? 1u : 0u);
        Leave(a);
    }
}

TEST_F(BlastsTest, ABigExplosionGrowsToOneAndThreeQuarterRadii)
{
    // The game's camera: only the big one jolts it, along its third axis.
    GameCamera* const savedCamera = gGameCamDefault;
    GameCamera camera{};
    gGameCamDefault = &camera;
    // The explosion sound on a resident sample of its own: the voices started tell how often it played.
    game::test::GameSounds sound({kSoundExplosion});
    ASSERT_TRUE(sound.ok());
    DetonationEffects effects;
    size_t heard = 0;
    const auto played = [&] {
        const std::vector<int32_t> all = sound.Playing();
        return std::vector<int32_t>(all.begin() + std::ptrdiff_t(std::min(heard, all.size())), all.end());
    };
    const float at[3] = {1.0f, 2.0f, 3.0f};
    Game_Explosion(at, 0, 2.0f);
    EXPECT_EQ(camera.joltAxis, 0);
    Blasts_Clear();
    heard = sound.Playing().size();
    Blast* b = Game_Explosion(at, kBlastBig | kBlastDamage, 4.0f);
    EXPECT_EQ(camera.joltAxis, 2);
    EXPECT_FLOAT_EQ(camera.shakeStrength, 2.0f) << "a big explosion shakes the camera twice as hard";
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->radius, 7.0f);
    EXPECT_FLOAT_EQ(b->duration, 0.875f);
    EXPECT_EQ(b->options, kBlastBig | kBlastDamage | kBlastRumble);
    EXPECT_EQ(b->source, nullptr);
    EXPECT_EQ(played(), (std::vector<int32_t>{kSoundExplosion, kSoundExplosion})) << "a big one sounds twice";
    EXPECT_EQ(effects.StartedAt(1.0f), (std::vector<int32_t>{2, 2, 2})) << "each detonation slot's effect, twice";

    heard = sound.Playing().size();
    camera.shakeStrength = 0.0f;
    const float elsewhere[3] = {5.0f, 2.0f, 3.0f};
    EXPECT_EQ(Game_Explosion(elsewhere, 0, 0.0f), nullptr);
    EXPECT_EQ(effects.StartedAt(5.0f), (std::vector<int32_t>{1, 1, 1})) << "a blast of no size still shows";
    EXPECT_EQ(played(), std::vector<int32_t>{kSoundExplosion});
    EXPECT_FLOAT_EQ(camera.shakeStrength, 1.0f) << "the camera shakes once, at strength 1";
    Blast* small = Game_Explosion(at, 0, 2.0f);
    gGameCamDefault = savedCamera;
    ASSERT_NE(small, nullptr);
    EXPECT_FLOAT_EQ(small->duration, 0.5f);
}

// The wave looks for its victims in the game's player slots: real characters
// of the pool with a physics body each, hit through the game's own hit; the
// ground is a real floor with its top at y = 0.
struct ShockWaveTest : chartest::CharacterLevelTest {
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gLevelScriptCharacters[2]);
        gLevelScriptCharacters[2] = nullptr;
        MakeScene();
        owned.front()->layer = 5; // a level-geometry layer the ground ray sees
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(nullptr);
        CharacterLevelTest::TearDown();
    }
    CharacterInstance* Live(float x, uint32_t flags)
    {
        CharacterInstance* c = Take();
        c->stateFlags = kCharInUse | kCharActive | flags;
        c->entry = &entries[0];
        c->hitPoints = 6;
        c->typeBlock.action.id = -1;
        c->centre[0] = x;
        c->body = kinetest::MakeBoxBody(KineVec(0.3f, 0.5f, 0.3f, 0), KineIdentityAt(x, 0.5f, 0), 1.0f);
        return c;
    }
    CharacterInstance* Player(float x)
    {
        CharacterInstance* c = Live(x, kCharPlayerControlled);
        c->playerIndex = 0;
        return c;
    }
    // Hit points lost since the character was made.
    static int32_t Lost(const CharacterInstance* c) { return 6 - c->hitPoints; }
};

TEST_F(ShockWaveTest, ItFinishesAfterItsRadiusPassesTheMaximum)
{
    ShockWaveAttack wave;
    const float at[3] = {0, 0, 0};
    ShockWave_Start(&wave, at, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 1);
    EXPECT_TRUE(wave.state & kShockWaveActive);
    int frames = 0;
    while (!(wave.state & kShockWaveFinished) && frames < 1000) {
        wave.Update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 10.0f / 6.0f, 1.0f / 60.0f);
}

TEST_F(ShockWaveTest, TheFrontHitsOnceAndProtects)
{
    CharacterInstance* c = Player(3.0f);
    ShockWaveAttack wave;
    const float at[3] = {0, 0, 0};
    ShockWave_Start(&wave, at, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 1);
    ShockWave_HitCharacter(&wave, c, at, 3.0f, 0.6f, 1, 0.0f); // exactly on the front
    EXPECT_EQ(Lost(c), 0);
    ShockWave_HitCharacter(&wave, c, at, 3.7f, 0.6f, 1, 0.0f); // the band has passed
    EXPECT_EQ(Lost(c), 0);
    ShockWave_HitCharacter(&wave, c, at, 3.01f, 0.6f, 1, 0.0f);
    EXPECT_EQ(Lost(c), 1);
    EXPECT_GT(c->protectionTimer, 0.0f) << "the hit's own protection";
    ShockWave_HitCharacter(&wave, c, at, 3.01f, 0.6f, 1, 0.0f);
    EXPECT_EQ(Lost(c), 1); // protected
    // A hit that sets no protection of its own leaves the wave's 2.5 s.
    Keep(gHitSettings.hitsDisabled);
    gHitSettings.hitsDisabled = 1;
    CharacterInstance* spared = Player(3.0f);
    ShockWave_HitCharacter(&wave, spared, at, 3.01f, 0.6f, 1, 0.0f);
    EXPECT_EQ(Lost(spared), 0);
    EXPECT_FLOAT_EQ(spared->protectionTimer, kShockWaveProtection);
    gHitSettings.hitsDisabled = 0;

    // The whole disc (thickness -1) still hits far inside; a push throws outwards and up.
    CharacterInstance* d = Player(2.0f);
    ShockWave_HitCharacter(&wave, d, at, 9.0f, -1.0f, 1, 3.0f);
    EXPECT_EQ(Lost(d), 1);
    EXPECT_FLOAT_EQ(d->velocity[1], 1.0f);
    EXPECT_NEAR(d->velocity[0], 1.0f, 1e-5f); // f = max(2 / 3, 0.5), times the push 3, over l = 2

    // A character without a physics body is not reached.
    CharacterInstance* e = Player(1.0f);
    delete e->body;
    e->body = nullptr;
    ShockWave_HitCharacter(&wave, e, at, 9.0f, -1.0f, 1, 0.0f);
    EXPECT_EQ(Lost(e), 0);
    EXPECT_FLOAT_EQ(e->protectionTimer, 0.0f);
}

TEST_F(ShockWaveTest, PlayersOnlySkipsOthersAndTheUpdateHitsTheSlots)
{
    CharacterInstance* p = Player(0.5f);
    CharacterInstance* npc = Live(0.5f, 0);
    PlayerSlots[0] = p;
    PlayerSlots[3] = npc;
    ShockWaveAttack wave;
    const float at[3] = {0, 0, 0};
    ShockWave_Start(&wave, at, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 1);
    for (int i = 0; i < 10; ++i)
        wave.Update(1.0f / 60.0f);
    EXPECT_EQ(Lost(p), 1);
    EXPECT_GT(p->protectionTimer, 0.0f);
    EXPECT_EQ(Lost(npc), 0);
    EXPECT_EQ(npc->protectionTimer, 0.0f);
}

TEST_F(ShockWaveTest, TheCentreDropsToTheGround)
{
    ShockWaveAttack wave;
    const float at[3] = {1, 0.5f, 2};
    ShockWave_Start(&wave, at, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 0);
    EXPECT_NEAR(wave.centre[1], 0.0f, 1e-3f) << "the floor's top";
    EXPECT_FLOAT_EQ(wave.centre[0], 1.0f);
    EXPECT_FLOAT_EQ(wave.centre[2], 2.0f);
    ShockWave_Start(&wave, at, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 1);
    EXPECT_FLOAT_EQ(wave.centre[1], 0.5f);
    // Over no ground within reach the centre stays where it was asked.
    const float high[3] = {1, 9.0f, 2};
    ShockWave_Start(&wave, high, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(wave.centre[1], 9.0f);
}

// Immunity spares a character unless its hits that still hurt let shock waves
// through; the level script's third character is the attacker, its mark put
// back once the hit has landed.
TEST_F(ShockWaveTest, ImmunitySparesUnlessShockWavesGetThroughAndTheScriptsThirdCharacterHits)
{
    CharacterInstance* boss = Live(20.0f, 0);
    gLevelScriptCharacters[2] = boss;
    const float at[3] = {0, 0, 0};
    ShockWaveAttack wave;
    ShockWave_Start(&wave, at, 6.0f, 10.0f, 0.6f, nullptr, 1, 1, 0.0f, 0.0f, 1);
    struct Case {
        const char* what;
        uint32_t movement, getsThrough;
        int32_t hits;
    } cases[] = {{"plain", 0, 0, 1}, {"immune", 0x40000000, 0, 0}, {"immune, waves get through", 0x40000000, 0x2000000, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharacterInstance* c = Player(1.0f);
        c->flags4536 = k.movement;
        c->immunityMask = k.getsThrough;
        ShockWave_HitCharacter(&wave, c, at, 1.2f, 0.6f, 1, 0.0f);
        EXPECT_EQ(Lost(c), k.hits);
        EXPECT_EQ(c->lastAttacker, k.hits ? boss : nullptr);
        EXPECT_FALSE(boss->flags4548 & 0x200u);
    }
}

} // namespace
