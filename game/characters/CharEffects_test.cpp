#include "game/characters/CharEffects.h"

#include "game/actions/ActionSteps.h"
#include "game/characters/BladeSweep.h"
#include "game/actions/Bolts.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/HomingPart.h"
#include "game/characters/CharacterPredicates.h"
#include "game/combat/Blasts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPose.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/WorldText.h"
#include "game/basics/GameRandom.h"
#include "game/extras/Extras.h"
#include "game/characters/Streaks.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/app/KuboGameFramework.h"
#include "game/controls/GamePads.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/kine/CollisionQueries.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/ry3d/ryeffectbeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The level's particle types up to the strike effects' ids, loaded from a
// file of the test's own in a level that counts as loaded: the emitters of a
// type show where its effects started.
class StrikeEffectTypes {
public:
    StrikeEffectTypes() : keptWorld_(gCurrentWorld)
    {
        gCurrentWorld = &world_;
        std::vector<std::string> names;
        for (int32_t i = 0; i <= kEffectStrikeHit; ++i)
            names.push_back("fx" + std::to_string(i));
        loaded_ = ptltest::LoadPlainTypes(root_.root(), "stuff\\strikes.ptl", names) >= 0;
    }
    ~StrikeEffectTypes() { gCurrentWorld = keptWorld_; }
    StrikeEffectTypes(const StrikeEffectTypes&) = delete;
    StrikeEffectTypes& operator=(const StrikeEffectTypes&) = delete;

    bool ok() const { return loaded_ && Particles_TypeAt(kEffectStrikeHit) && Particles_TypeAt(kEffectStrikeMiss); }
    // How many effects of the type are in use.
    static int32_t Started(int32_t type)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                ++n;
        return n;
    }

private:
    ry::test::FileLayerRoot root_;
    ParticleSystemScope particles_;
    WorldInfo world_;
    WorldInfo* keptWorld_;
    bool loaded_ = false;
};

// A thin slab of level geometry (a layer the blade's cast takes) across the
// test's blade from (0, 0, 0) to (1, 1, 1), as the collision world.
class BladeSlab {
public:
    BladeSlab()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene_ = new KineScene(64);
        KineMatrix at = KineIdentity();
        at.row[3] = KineVec(0.5f, 0.5f, 0.5f);
        slab_ = kinetest::MakeBoxBody(KineVec(2.0f, 0.1f, 2.0f, 0.0f), at, 0.0f);
        slab_->layer = 5;
        scene_->AddEntity(slab_);
        Collision_SetWorld(scene_);
    }
    ~BladeSlab()
    {
        Collision_SetWorld(kept_);
        scene_->RemoveEntity(slab_);
        delete slab_;
        delete scene_;
    }
    BladeSlab(const BladeSlab&) = delete;
    BladeSlab& operator=(const BladeSlab&) = delete;

private:
    KineScene* const kept_ = Collision_GetWorld();
    KineScene* scene_ = nullptr;
    RigidBody* slab_ = nullptr;
};

struct EffectsRig {
    int32_t sparks = 0;
};
EffectsRig* gFx = nullptr;

class CharEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFx_ = gCharEffectsServices;
        savedWorld_ = gBoltWorldServices;
        savedClank_ = gBladeClankTimer;
        gFx = &rig;
        gBladeClankTimer = 0.0f;
        // The game's extras list with the hit-bubbles extra, off.
        keptExtras_ = gExtras;
        bubbles = ExtraRecord{};
        bubbles.definition = &bubblesExtra_;
        gExtras = ExtrasState{};
        gExtras.list = &bubbles;
        gExtras.count = 1;
        gCharEffectsServices = CharEffectsServices{};
        gBoltWorldServices = BoltWorldServices{};
        // No type data marks a blade yet: this one has one, its contact sparks counted.
        CharEffectsServices& s = gCharEffectsServices;
        s.hasBlade = [](const CharacterInstance*) { return int32_t(1); };
        s.contactSparks = [](CharacterInstance*, const float*) { ++gFx->sparks; };
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = 3 | kCharPlayerControlled;
        c->playerIndex = 0;
        c->visible = 1; // drawn this frame
        // The model has locators 0 to 7: the hit locator 3 and the blade's
        // end 1 at (1, 1, 1), its start 0 at the origin; the type's first
        // trail pair is the blade, from 0 to 1.
        c->record = &model_.record;
        for (int32_t l : {1, 3})
            for (int32_t k = 12; k < 15; ++k)
                c->typeBlock.locators[l][k] = 1.0f;
        bladeType_.streakLocators[0][0] = 0;
        bladeType_.streakLocators[0][1] = 1;
        bladeEntry_.params = &bladeType_;
        c->entry = &bladeEntry_;
        // The world text the comic words go up in.
        keptTextPool_ = gWorldTextPool;
        uint8_t* cursor = textPool_.data();
        uint8_t* end = textPool_.data() + textPool_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        // Posed in this frame of the framework.
        keptFramework_ = gGameFramework;
        keptFrames_ = gKuboGameFramework.frame.frameCount;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 7;
        c->posedFrame = 8;
        // The one character is the level's pool.
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = c.get();
        gCharacterCount = 1;
    }
    void TearDown() override
    {
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        gCharEffectsServices = savedFx_;
        gBoltWorldServices = savedWorld_;
        gBladeClankTimer = savedClank_;
        gExtras = keptExtras_;
        Game_SetRandomSeed(keptSeed_);
        gKuboGameFramework.frame.frameCount = keptFrames_;
        gGameFramework = keptFramework_;
        gWorldTextPool = keptTextPool_;
        gWorldTextCursor = 0;
        gFx = nullptr;
    }
    // The comic words up in the world text.
    static std::vector<std::string> Words()
    {
        std::vector<std::string> found;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            for (const char* w : kComicWords)
                if (gWorldTextPool[i].inUse && std::string(gWorldTextPool[i].text) == w)
                    found.push_back(w);
        return found;
    }
    // The game's random numbers: the seed whose next draw is the value.
    static void NextDraw(uint32_t value)
    {
        for (uint32_t seed = 0; seed < 0x10000u; ++seed)
            if (((seed * 9421u + 1u) & 0xFFFFu) == value) {
                Game_SetRandomSeed(seed);
                return;
            }
    }
    void Strike(bool reached)
    {
        c->hitLocator = 3;
        c->strikeHit = reached ? 1 : 0;
    }

    EffectsRig rig;
    game::test::LocatorModel model_{8};
    CharacterParams bladeType_;
    CharListEntry bladeEntry_;
    std::unique_ptr<CharacterInstance> c;
    ExtraRecord bubbles; // the hit-bubbles extra

private:
    CharEffectsServices savedFx_;
    BoltWorldServices savedWorld_;
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    float savedClank_ = 0.0f;
    ExtrasState keptExtras_;
    uint32_t keptSeed_ = Game_GetRandomSeed();
    GameFramework* keptFramework_ = nullptr;
    uint32_t keptFrames_ = 0;
    std::vector<uint8_t> textPool_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* keptTextPool_ = nullptr;
    ExtraDefinition bubblesExtra_{"CHEAT_HITBUBBLES", nullptr, 0};
};

TEST_F(CharEffectsTest, APlayersStrikeSpawnsTheHitOrMissEffect)
{
    StrikeEffectTypes fx;
    ASSERT_TRUE(fx.ok());
    Strike(true);
    Characters_UpdateEffects();
    EXPECT_EQ(fx.Started(kEffectStrikeHit), 1);
    EXPECT_EQ(fx.Started(kEffectStrikeMiss), 0);
    Strike(false);
    Characters_UpdateEffects();
    EXPECT_EQ(fx.Started(kEffectStrikeHit), 1);
    EXPECT_EQ(fx.Started(kEffectStrikeMiss), 1);
    EXPECT_TRUE(Words().empty()) << "no word without the extra";

    c->playerIndex = -1; // a computer character's strike spawns neither
    c->stateFlags &= ~kCharPlayerControlled;
    bubbles.on = 1;
    Strike(true);
    Characters_UpdateEffects();
    EXPECT_EQ(fx.Started(kEffectStrikeHit), 1);
    EXPECT_EQ(fx.Started(kEffectStrikeMiss), 1);
    EXPECT_TRUE(Words().empty());
}

TEST_F(CharEffectsTest, TheComicWordComesFromTheRandomNumber)
{
    bubbles.on = 1;
    const struct {
        uint32_t random;
        const char* word;
    } cases[] = {{65535, "Crack!"}, {4681, "Pow!"}, {4682, "Smack!"}, {0, "Pow!"}};
    for (const auto& k : cases) {
        WorldText_Clear();
        NextDraw(k.random);
        Strike(true);
        Characters_UpdateEffects();
        ASSERT_EQ(Words().size(), 1u);
        EXPECT_EQ(Words()[0], k.word) << k.random;
    }
    WorldText_Clear();
    Strike(false);
    Characters_UpdateEffects();
    EXPECT_TRUE(Words().empty()) << "a miss shows no word";
}

TEST_F(CharEffectsTest, TwoBladeContactsWithinTheClankTimeClankOnce)
{
    std::vector<std::string> samples; // the clank is sample 90 of the level's table
    for (int32_t i = 0; i <= kSfxBladeClank; ++i)
        samples.push_back("s" + std::to_string(i));
    ry::test::SoundScope sound(samples);
    ASSERT_TRUE(sound.ok());
    const std::string clank = "s" + std::to_string(kSfxBladeClank);
    BladeSlab slab; // across the blade: its rays touch it both ways
    c->bladeIntensity = 1.0f;
    NextDraw(0); // the timer becomes 0.3 s
    Characters_UpdateEffects();
    EXPECT_FLOAT_EQ(gBladeClankTimer, 0.3f);
    EXPECT_EQ(sound.Voices(clank.c_str()), 1);
    gBladeClankTimer -= 0.2f; // the world update counts it down
    Characters_UpdateEffects();
    EXPECT_EQ(rig.sparks, 4) << "both rays spark both times";
    EXPECT_FLOAT_EQ(gBladeClankTimer, 0.1f) << "no second clank within the clank time";
    EXPECT_EQ(sound.Voices(clank.c_str()), 1) << "one clank within the clank time";
    gBladeClankTimer = 0.0f;
    NextDraw(0);
    Characters_UpdateEffects();
    EXPECT_FLOAT_EQ(gBladeClankTimer, 0.3f);
    EXPECT_EQ(sound.Voices(clank.c_str()), 2) << "the time out: it clanks again";
    c->bladeIntensity = 0.99f;
    Characters_UpdateEffects();
    EXPECT_EQ(rig.sparks, 6) << "a blade not fully out touches nothing";
}

TEST_F(CharEffectsTest, ACharacterNotDrawnGetsNoEffects)
{
    StrikeEffectTypes fx;
    ASSERT_TRUE(fx.ok());
    c->visible = 0;
    bubbles.on = 1;
    c->bladeIntensity = 1.0f;
    int32_t hooks = 0;
    static int32_t* gHooks = nullptr;
    gHooks = &hooks;
    gCharEffectsServices.characterHook = [](CharacterInstance*) { ++*gHooks; };
    Strike(true);
    Characters_UpdateEffects();
    EXPECT_EQ(fx.Started(kEffectStrikeHit), 0);
    EXPECT_TRUE(Words().empty());
    EXPECT_EQ(rig.sparks, 0);
    EXPECT_EQ(hooks, 0) << "nor are its bolts of the frame fired";
    c->visible = 1;
    Characters_UpdateEffects();
    EXPECT_EQ(hooks, 1);
    gHooks = nullptr;
}

} // namespace

namespace {

struct TrailCall {
    float a[3], b[3];
    float width;
    uint32_t colour;
    int32_t trail;
};

// The real ribbon trails of one character, slot 0 of a pool of one: the
// segment each of its trails 1 to 4 last grew by.
class CharacterTrails {
public:
    explicit CharacterTrails(CharacterInstance* c)
        : c_(c), keptStreaks_(gStreaks), keptPool_(gCharacterInstances), keptCount_(gCharacterCount)
    {
        uint8_t* cursor = pool_.data();
        ok_ = Streaks_Init(&cursor, pool_.data() + pool_.size(), nullptr);
        gCharacterInstances = c;
        gCharacterCount = 1;
    }
    ~CharacterTrails()
    {
        Streaks_Reset();
        for (int32_t trail = 1; trail <= 4; ++trail)
            *Character_TrailHandle(c_, trail) = nullptr;
        gCharacterInstances = keptPool_;
        gCharacterCount = keptCount_;
        gStreaks = keptStreaks_;
    }
    CharacterTrails(const CharacterTrails&) = delete;
    CharacterTrails& operator=(const CharacterTrails&) = delete;

    bool ok() const { return ok_; }
    // The newest segment of each trail grown since the last call, in trail
    // order; the trails go back to the pool.
    std::vector<TrailCall> Take()
    {
        std::vector<TrailCall> out;
        for (int32_t trail = 1; trail <= 4; ++trail) {
            StreakTrail** handle = Character_TrailHandle(c_, trail);
            const StreakTrail* t = handle ? *handle : nullptr;
            if (!t || t->handle != handle || !t->points)
                continue;
            const StreakPoint& p = *t->points;
            out.push_back({{p.edgeA[0], p.edgeA[1], p.edgeA[2]}, {p.edgeB[0], p.edgeB[1], p.edgeB[2]}, p.life,
                           t->colour, trail});
        }
        Streaks_Reset();
        return out;
    }

private:
    CharacterInstance* c_;
    StreakSystem keptStreaks_;
    CharacterInstance* keptPool_;
    int32_t keptCount_;
    std::vector<uint8_t> pool_ =
        std::vector<uint8_t>(sizeof(StreakPoint) * kStreakPoints + sizeof(StreakTrail) * kStreakTrails + 64);
    bool ok_ = false;
};

class CharEffectStepsTest : public CharEffectsTest {
protected:
    void SetUp() override
    {
        CharEffectsTest::SetUp();
        savedIds_ = gFixedActions;
        savedFrame_ = Game_FrameTime;
        gFixedActions.punch = 30;
        gFixedActions.specialMoveAttacker = 105;
        gFixedActions.combo = 31;
        gFixedActions.wheelie = 101;
        gFixedActions.deactivated = 60;
        CharEffectsServices& s = gCharEffectsServices;
        s.hasBlade = nullptr;
        // The character's type: its first trail pair of colour 1, every pair 64 wide.
        for (int32_t pair = 0; pair < 4; ++pair) {
            trailType_.streakColours[pair] = pair == 0 ? 1 : 255;
            trailType_.streakTimes[pair] = 64;
        }
        // Its first trail pair is the blade of the model's locators 0 and 1.
        trailType_.streakLocators[0][0] = 0;
        trailType_.streakLocators[0][1] = 1;
        trailEntry_.params = &trailType_;
        c->entry = &trailEntry_;
        c->typeBlock.action.id = -1;
        trails_ = std::make_unique<CharacterTrails>(c.get());
        ASSERT_TRUE(trails_->ok());
    }
    void TearDown() override
    {
        gFixedActions = savedIds_;
        Game_FrameTime = savedFrame_;
        trails_.reset();
        CharEffectsTest::TearDown();
    }
    // The segments the pass grew the character's trails by since the last call.
    std::vector<TrailCall> Trails() { return trails_->Take(); }
    std::unique_ptr<CharacterTrails> trails_;
    CharacterParams trailType_;
    CharListEntry trailEntry_;

private:
    FixedActionIds savedIds_;
    float savedFrame_ = 0.0f;
};

TEST_F(CharEffectStepsTest, BladeTrailTypesRibbonEveryPairInItsColour)
{
    gCharEffectsServices.bladeTrails = [](const CharacterInstance*) { return int32_t(1); };
    // Pair p runs from (p, 0, 0) to (p, 1, 0) between locators 2p and 2p + 1;
    // pair 2's end is a locator the model lacks.
    for (int32_t pair = 0; pair < 4; ++pair) {
        const int32_t start = 2 * pair, end = pair == 2 ? 200 : 2 * pair + 1;
        trailType_.streakLocators[pair][0] = uint8_t(start);
        trailType_.streakLocators[pair][1] = uint8_t(end);
        for (int32_t l : {start, end})
            if (l < 8) {
                std::memcpy(c->typeBlock.locators[l], RyMtxIdentity, sizeof c->typeBlock.locators[l]);
                c->typeBlock.locators[l][12] = float(pair);
                c->typeBlock.locators[l][13] = l == end ? 1.0f : 0.0f;
            }
    }
    Characters_UpdateEffects();
    const std::vector<TrailCall> trails = Trails();
    ASSERT_EQ(trails.size(), 3u) << "the pair without locators adds nothing";
    const BladeColour& row = gBladeColours[1];
    EXPECT_EQ(trails[0].colour, 0xFF000000u | uint32_t(row.blue) << 16 | uint32_t(row.green) << 8 | row.red);
    EXPECT_EQ(trails[1].colour, 0xFFFFFFFFu) << "no colour index: white";
    EXPECT_FLOAT_EQ(trails[0].width, 0.5f);
    EXPECT_EQ(trails[0].trail, 1);
    EXPECT_EQ(trails[2].trail, 4);
    EXPECT_FLOAT_EQ(trails[2].a[0], 3.0f);
    EXPECT_FLOAT_EQ(trails[2].a[1], 0.0f);
    EXPECT_FLOAT_EQ(trails[2].b[1], 1.0f);

    c->typeBlock.action.id = 60;
    Characters_UpdateEffects();
    EXPECT_TRUE(Trails().empty()) << "deactivated characters trail nothing";
}

TEST_F(CharEffectStepsTest, APunchLeavesAnUprightRibbonAtItsLocator)
{
    // The punch (30) and the special-move attack (105) animations name the
    // model's locator 3, at (1, 2, 3), as their trail locator.
    charsys::test::CharWorld world;
    EdClassRecord gameClass{};
    GameAnimData data;
    data.punchStreakLocator = 3;
    gCharSysGlobals->entryGameDataClass = &gameClass;
    for (int32_t action : {30, 105}) {
        CharAnimEntry* e = world.Add({.action = action});
        e->loaded = 1;
        e->gameData.classRecord = &gameClass;
        e->gameData.object = &data;
    }
    model_.Lend(world.definition);
    // The loan ends with the world, whatever the test's way out.
    struct LoanEnd {
        game::test::LocatorModel& model;
        ~LoanEnd() { model.borrower = nullptr; }
    } loanEnd{model_};
    CharRecord record;
    record.definition = &world.definition;
    c->record = &record;
    c->typeBlock.locators[3][12] = 1.0f, c->typeBlock.locators[3][13] = 2.0f, c->typeBlock.locators[3][14] = 3.0f;
    c->scaledRadius = 2.0f; // the character's size
    c->typeBlock.action.id = 30;
    c->typeBlock.action.animation = 30;
    Characters_UpdateEffects();
    std::vector<TrailCall> trails = Trails();
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_FLOAT_EQ(trails[0].a[1], 1.8f);
    EXPECT_FLOAT_EQ(trails[0].b[1], 2.2f);
    EXPECT_FLOAT_EQ(trails[0].width, 0.15f);
    EXPECT_EQ(trails[0].colour >> 24, 0xBFu);
    EXPECT_FLOAT_EQ(trails[0].a[0], 1.0f);
    EXPECT_FLOAT_EQ(trails[0].a[2], 3.0f);

    c->typeBlock.action.id = 105;
    c->typeBlock.action.animation = 105;
    Characters_UpdateEffects();
    trails = Trails();
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_FLOAT_EQ(trails[0].width, 0.25f);
    EXPECT_EQ(trails[0].colour >> 24, 0xFFu);

    c->typeBlock.action.animation = 31; // an animation without a trail locator
    Characters_UpdateEffects();
    EXPECT_TRUE(Trails().empty()) << "no trail locator";
    c->typeBlock.action.animation = 105;
    c->typeBlock.action.flags |= 0x40u;
    Characters_UpdateEffects();
    EXPECT_TRUE(Trails().empty()) << "a follow-through without a hit this frame";
    c->typeBlock.action.flags = 0;
    c->playerIndex = -1;
    c->stateFlags &= ~kCharPlayerControlled;
    Characters_UpdateEffects();
    EXPECT_TRUE(Trails().empty()) << "players only";
    c->record = &model_.record;
}

TEST_F(CharEffectStepsTest, TheBeamSpansToTheTarget)
{
    const RyEffectBeamBlock keptBeams = ryEffectBeams;
    ryEffectBeams.count = 0;
    gCharEffectsServices.beamEnds = [](const CharacterInstance*, float* from, float* to) {
        from[0] = from[1] = from[2] = 0.0f;
        to[0] = 3.0f, to[1] = 0.0f, to[2] = 4.0f;
        return int32_t(1);
    };
    Characters_UpdateEffects();
    // The engine's beam list holds it, from the origin to the target.
    const int32_t beams = ryEffectBeams.count;
    const RyEffectInstance beam = ryEffectBeams.records[0];
    ryEffectBeams = keptBeams;
    ASSERT_EQ(beams, 1);
    EXPECT_FLOAT_EQ(beam.start[0], 0.0f);
    EXPECT_FLOAT_EQ(beam.end[0], 3.0f);
    EXPECT_FLOAT_EQ(beam.end[2], 4.0f);
    EXPECT_FLOAT_EQ(beam.taperDistance, 5.0f) << "its length";
    EXPECT_EQ(beam.colour, 0xFF808040u);
    EXPECT_FLOAT_EQ(beam.width, 0.02f);
}

TEST_F(CharEffectStepsTest, DustFollowsTheTurnAndTheStick)
{
    static std::vector<float> rates;
    static int32_t points = 1;
    rates.clear();
    points = 1;
    gCharEffectsServices.dusty = [](const CharacterInstance*) { return int32_t(1); };
    gCharEffectsServices.groundPoints = [](const CharacterInstance*, float p[2][3]) {
        for (int i = 0; i < 2; ++i)
            p[i][0] = p[i][1] = p[i][2] = 0.0f;
        return points;
    };
    // The type runs at 2 and the pad asks for 1: the stick's share is a half.
    CharacterParams runner;
    runner.runSpeed = 2.0f;
    CharListEntry type;
    type.params = &runner;
    c->entry = &type;
    GamePadState pad;
    pad.stickMagnitude = 1.0f;
    c->typeBlock.control = &pad;
    gCharEffectsServices.emitDust = [](CharacterInstance*, const float*, float rate) { rates.push_back(rate); };
    Game_FrameTime = 0.5f;
    c->onGround = 1;
    c->previousYaw = 0;
    c->yaw = 16384; // a quarter turn in half a second: 50 per second before the stick
    Characters_UpdateEffects();
    c->yaw = 0;
    Characters_UpdateEffects(); // standing still: the floor of 10
    points = 2;
    c->yaw = 16384;
    Characters_UpdateEffects();
    c->typeBlock.action.id = 101;
    Characters_UpdateEffects();
    EXPECT_EQ(rates, (std::vector<float>{25.0f, 5.0f, 12.5f, 12.5f, 50.0f, 50.0f}));
    rates.clear();
    c->onGround = 0;
    Characters_UpdateEffects();
    EXPECT_TRUE(rates.empty());
    // Without a pad the stick asks for nothing: no dust but a wheelie's.
    c->onGround = 1;
    c->typeBlock.action.id = -1;
    c->typeBlock.control = nullptr;
    Characters_UpdateEffects();
    EXPECT_TRUE(rates.empty());
    c->entry = nullptr;
}

TEST_F(CharEffectStepsTest, AComboSwingSparksAlongABladeOfItsContactColour)
{
    // The level's particle types: each emission shows as a burst of its type.
    StrikeEffectTypes fx;
    ASSERT_TRUE(fx.ok());
    const auto burst = [](int32_t type) {
        const ParticleEmitter* e = Particles_EmitterAt(Particles_TypeAt(type)->burstEmitters[0]);
        return e ? int32_t(e->capacity) : 0;
    };
    std::vector<int32_t> emitted;
    const auto spark = [&] {
        const int32_t before[2] = {burst(5), burst(6)};
        Characters_UpdateEffects();
        for (int32_t type : {5, 6})
            if (burst(type) > before[type - 5])
                emitted.push_back(type);
    };
    Game_FrameTime = 0.1f; // ten sparks a frame at 100 a second
    gCharEffectsServices.hasBlade = [](const CharacterInstance*) { return int32_t(1); };
    const BladeColour saved = gBladeColours[2];
    gBladeColours[2].effects[0] = 5;
    gBladeColours[2].effects[1] = 6;
    c->bladeIntensity = 1.0f;
    c->bladeColour[0] = 2;
    c->playerIndex = -1; // computer characters spark too
    c->stateFlags &= ~kCharPlayerControlled;
    c->typeBlock.action.id = 31;
    c->comboStep = 2; // the well-timed second hit
    spark();
    c->comboStep = 6; // the strong last hit
    spark();
    c->comboStep = 5; // an ordinary last hit: no sparks
    spark();
    c->comboStep = 6;
    c->typeBlock.action.flags = 0x4;
    spark();
    c->typeBlock.action.flags = 0;
    c->bladeColour[0] = 255;
    spark();
    gBladeColours[2] = saved;
    EXPECT_EQ(emitted, (std::vector<int32_t>{6, 5}));
}

} // namespace

namespace {

// A thrower and one character ahead of it in a level's pool, and a pool of
// parts the real part system steps.
class HomingThrowTest : public CharEffectsTest {
protected:
    void SetUp() override
    {
        CharEffectsTest::SetUp();
        keptFrame_ = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        parts_.assign(sizeof(EffectPart) * 4 + 16, 0);
        effectParts = EffectPartPool{};
        uint8_t* bump = parts_.data();
        Parts_Init(4, &bump, parts_.data() + parts_.size(), 0);
        for (CharacterInstance& k : pool_) {
            k.stateFlags = 3;
            k.visible = 1;
            k.typeBlock.action.id = -1;
        }
        thrower = &pool_[0];
        thrower->stateFlags |= kCharPlayerControlled;
        thrower->playerIndex = 0;
        thrower->centre[1] = 1.0f;
        thrower->throwsProjectile = 1;
        // Ahead of the thrower, a little to its side, on the other side.
        target = &pool_[1];
        target->sideFlags = 1;
        target->centre[0] = 2.0f, target->centre[1] = 1.0f, target->centre[2] = 8.0f;
        gCharacterInstances = pool_;
        gCharacterCount = 2;
        Blasts_Clear();
    }
    void TearDown() override
    {
        Parts_FreeBuffers();
        Blasts_Clear();
        effectParts = keptParts_;
        partModule = keptModule_;
        Game_FrameTime = keptFrame_;
        CharEffectsTest::TearDown();
    }
    void BeComputer()
    {
        thrower->playerIndex = -1;
        thrower->stateFlags &= ~kCharPlayerControlled;
    }
    // The live part the thrower owns (the latest when there are more).
    EffectPart* Thrown() const
    {
        EffectPart* found = nullptr;
        for (int32_t i = 0; i < effectParts.count; ++i)
            if ((effectParts.parts[i].flags & PART_STATE_LIVE) &&
                effectParts.parts[i].owner == reinterpret_cast<uintptr_t>(thrower) &&
                (!found || effectParts.parts[i].age < found->age))
                found = &effectParts.parts[i];
        return found;
    }
    static const HomingPartState* State(const EffectPart* p)
    {
        return p && p->bufferSize >= sizeof(HomingPartState) ? static_cast<const HomingPartState*>(p->buffer) : nullptr;
    }
    float FlatDistance(const EffectPart* p) const
    {
        const float dx = target->centre[0] - p->position[0], dz = target->centre[2] - p->position[2];
        return std::sqrt(dx * dx + dz * dz);
    }
    CharacterInstance pool_[2];
    CharacterInstance* thrower = nullptr;
    CharacterInstance* target = nullptr;

private:
    std::vector<uint8_t> parts_;
    EffectPartPool keptParts_ = effectParts;
    PartModuleState keptModule_ = partModule;
    float keptFrame_ = 0.0f;
};

TEST_F(HomingThrowTest, APlayerThrowsASlowPartFromTheCentreTippedUpAlongItsYaw)
{
    NextDraw(32768);
    Characters_UpdateEffects();
    EffectPart* p = Thrown();
    ASSERT_NE(p, nullptr) << "the throw-projectile bit throws a part";
    const HomingPartState* h = State(p);
    ASSERT_NE(h, nullptr);
    // Made with 0xC11B; its start callback swaps bit 14 for tumbling.
    EXPECT_EQ(p->partFlags, 0x819Bu);
    EXPECT_NEAR(h->speed, 4.0f + 2.0f * 32768.0f / 65535.0f, 1e-5f);
    EXPECT_EQ(h->target, nullptr) << "the target lies beyond a player's range of speed x 1.2";
    EXPECT_FLOAT_EQ(p->startPosition[1], 1.0f);
    EXPECT_LT(p->matrix[10], 0.0f) << "its Z axis points back along the yaw";
    EXPECT_EQ(p->yaw, thrower->yaw) << "it flies the way the thrower faces";
    EXPECT_NE(p->pitch, 0) << "tipped up";
    EXPECT_FLOAT_EQ(p->radiusA, 0.1f);
    EXPECT_FLOAT_EQ(p->lifeTotal, 4.0f);
    EXPECT_EQ(p->collisionMask, Character_GetTargetFlags(thrower));
    EXPECT_EQ(p->ownerByte1, uint8_t(thrower->sideFlags));

    thrower->throwsProjectile = 0;
    Characters_UpdateEffects();
    EXPECT_EQ(Thrown(), p) << "without the bit nothing more is thrown";
}

TEST_F(HomingThrowTest, AFullPoolOfUnrecyclablePartsThrowsNothingMore)
{
    BeComputer();
    for (int32_t frame = 0; frame < effectParts.count + 2; ++frame)
        Characters_UpdateEffects();
    int32_t live = 0;
    for (int32_t i = 0; i < effectParts.count; ++i)
        live += (effectParts.parts[i].flags & PART_STATE_LIVE) && State(&effectParts.parts[i]) ? 1 : 0;
    EXPECT_EQ(live, effectParts.count) << "every part a homing one, none thrown over another";
    EffectPart* p = Thrown();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(State(p)->target, target);
}

TEST_F(HomingThrowTest, AComputersPartHomesOnTheTargetFliesPastAndEndsAtItsTime)
{
    BeComputer();
    target->sideFlags = 0;
    Characters_UpdateEffects();
    EffectPart* mine = Thrown();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(State(mine)->target, nullptr) << "its own side is no target";
    mine->callbacks.onEnd = nullptr;
    Part_Kill(mine, PART_KILL_SILENT);

    target->sideFlags = 1;
    Characters_UpdateEffects();
    thrower->throwsProjectile = 0;
    EffectPart* p = Thrown();
    ASSERT_NE(p, nullptr);
    const HomingPartState* h = State(p);
    EXPECT_EQ(p->partFlags, 0x839Bu) << "a computer's part is never recycled";
    EXPECT_FLOAT_EQ(h->speed, 10.0f);
    ASSERT_EQ(h->target, target) << "the target is within 12 and inside the cone";

    // Stepped by the part system, it closes in until it is over the target, then flies on.
    float closest = FlatDistance(p);
    int32_t frames = 0;
    while (h->target && frames < 120) {
        Parts_Update(Game_FrameTime);
        ++frames;
        closest = std::fmin(closest, FlatDistance(p));
    }
    EXPECT_LT(frames, 120) << "it reaches the target";
    EXPECT_LT(closest, 1.0f);
    EXPECT_TRUE(h->state & kHomingPartFree);
    const float over[3] = {p->position[0], p->position[1], p->position[2]};
    for (int32_t i = 0; i < 20; ++i, ++frames)
        Parts_Update(Game_FrameTime);
    EXPECT_GT(FlatDistance(p), 1.0f) << "it flies past";
    EXPECT_GT(p->position[2], target->centre[2]) << "and on, the way it came";
    EXPECT_LT(p->position[1], over[1]) << "down towards the target's height";

    // It lives four seconds, then ends in a blast.
    const int32_t blasts = Blasts_NextIndex();
    while ((p->flags & PART_STATE_LIVE) && frames < 300) {
        Parts_Update(Game_FrameTime);
        ++frames;
    }
    EXPECT_FALSE(p->flags & PART_STATE_LIVE);
    EXPECT_NEAR(frames, 240, 1);
    EXPECT_NE(Blasts_NextIndex(), blasts);
    EXPECT_EQ(p->buffer, nullptr) << "its state went with it";
}

} // namespace

// The pass on the game's own routines: the drawn byte, the posed locator
// matrices, the extras list, the random numbers and the world text.
class CharEffectsDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFx_ = gCharEffectsServices;
        savedWorld_ = gBoltWorldServices;
        savedPool_ = gWorldTextPool;
        uint8_t* cursor = pool_.data();
        uint8_t* end = pool_.data() + pool_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        render_ = CharSys_RenderServices();
        render_.hasLocator = [](const ResourceRef*, int32_t l) { return l == 3; };
        savedRender_ = CharSys_SetRenderServices(&render_);
        savedExtras_ = gExtras;
        extras_[0].definition = &bubbles_;
        Extras_Init(extras_);
        gBoltWorldServices = BoltWorldServices{};
        record_.definition = &definition_;
        c_.stateFlags = 3 | kCharPlayerControlled;
        c_.playerIndex = 0;
        c_.record = &record_;
        c_.typeBlock.locators[3][12] = 4.0f;
        c_.typeBlock.locators[3][13] = 5.0f;
        c_.typeBlock.locators[3][14] = 6.0f;
        // The one character is the level's pool.
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = &c_;
        gCharacterCount = 1;
        savedFramework_ = gGameFramework;
        savedFrames_ = gKuboGameFramework.frame.frameCount;
    }
    void TearDown() override
    {
        gKuboGameFramework.frame.frameCount = savedFrames_;
        gGameFramework = savedFramework_;
        gExtras = savedExtras_;
        CharSys_SetRenderServices(savedRender_);
        gWorldTextPool = savedPool_;
        gWorldTextCursor = 0;
        gCharEffectsServices = savedFx_;
        gBoltWorldServices = savedWorld_;
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
    }
    // The pose pass posed the character in this frame of the framework.
    void PoseThisFrame()
    {
        gGameFramework = &gKuboGameFramework;
        c_.posedFrame = gKuboGameFramework.frame.frameCount + 1u;
    }
    // The comic words in the world text pool, with where they stand.
    std::vector<const WorldTextEntry*> Words() const
    {
        std::vector<const WorldTextEntry*> found;
        for (int32_t i = 0; i < kWorldTextEntries; ++i) {
            const WorldTextEntry& e = gWorldTextPool[i];
            for (const char* w : kComicWords)
                if (e.inUse && std::string(e.text) == w)
                    found.push_back(&e);
        }
        return found;
    }

    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    std::vector<uint8_t> pool_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    CharDefinition definition_;
    CharRecord record_;
    CharacterInstance c_;
    CharSysRenderServices render_{};
    ExtraDefinition bubbles_{"CHEAT_HITBUBBLES", nullptr, 0};
    ExtraRecord extras_[2];

private:
    CharEffectsServices savedFx_;
    BoltWorldServices savedWorld_;
    WorldTextEntry* savedPool_ = nullptr;
    const CharSysRenderServices* savedRender_ = nullptr;
    ExtrasState savedExtras_;
    GameFramework* savedFramework_ = nullptr;
    uint32_t savedFrames_ = 0;
};

TEST_F(CharEffectsDefaultsTest, AStrikeUnderTheHitBubblesExtraPopsAComicWordAtTheHitLocator)
{
    c_.visible = 1;
    c_.hitLocator = 3;
    c_.strikeHit = 1;
    Characters_UpdateEffects();
    EXPECT_TRUE(Words().empty()) << "no word while the extra is off";

    Extras_SetOn(&bubbles_, 1);
    Characters_UpdateEffects();
    const std::vector<const WorldTextEntry*> words = Words();
    ASSERT_EQ(words.size(), 1u);
    EXPECT_FLOAT_EQ(words[0]->start[0], 4.0f);
    EXPECT_FLOAT_EQ(words[0]->start[1], 5.0f);
    EXPECT_FLOAT_EQ(words[0]->start[2], 6.0f);
    EXPECT_FLOAT_EQ(words[0]->endSize, 2.0f);

    c_.visible = 0; // not drawn: no effects at all
    Characters_UpdateEffects();
    EXPECT_EQ(Words().size(), 1u);
    c_.visible = 1;
    c_.hitLocator = 2; // a locator the model lacks
    Characters_UpdateEffects();
    EXPECT_EQ(Words().size(), 1u);
}

// The type's trail pairs on the game's own routines: the two locators of each
// pair the model has give a ribbon segment in the type's colour and width.
TEST_F(CharEffectsDefaultsTest, TheTypesTrailPairsRibbonBetweenTheModelsLocators)
{
    render_.hasLocator = [](const ResourceRef*, int32_t l) { return l == 3 || l == 5; };
    c_.typeBlock.locators[5][12] = 4.0f;
    c_.typeBlock.locators[5][13] = 7.0f;
    c_.typeBlock.locators[5][14] = 6.0f;
    CharacterParams params;
    params.streakLocators[0][0] = 3, params.streakLocators[0][1] = 5; // both in the model
    params.streakLocators[1][0] = 3, params.streakLocators[1][1] = 9; // 9 is not
    params.streakColours[0] = 1;
    params.streakTimes[0] = 64;
    CharListEntry entry{};
    entry.params = &params;
    c_.entry = &entry;
    c_.visible = 1;
    CharacterTrails trails(&c_);
    ASSERT_TRUE(trails.ok());
    // What the type's flags and the frame's pose would say.
    PoseThisFrame();
    gCharEffectsServices.bladeTrails = [](const CharacterInstance*) { return int32_t(1); };
    Characters_UpdateEffects();
    const std::vector<TrailCall> ribbons = trails.Take();
    ASSERT_EQ(ribbons.size(), 1u) << "only the pair whose locators the model has";
    EXPECT_FLOAT_EQ(ribbons[0].a[1], 5.0f);
    EXPECT_FLOAT_EQ(ribbons[0].b[1], 7.0f);
    EXPECT_FLOAT_EQ(ribbons[0].width, 0.5f);
    EXPECT_EQ(ribbons[0].colour, Trail_Colour(1, 0xFF));
    EXPECT_EQ(ribbons[0].trail, 1);

    c_.entry = nullptr;
}

// The blade's ray on a real physics scene: a blade dipping into a slab of
// level geometry touches at its top; a character's own layer is not hit.
class CharEffectsBladeRayTest : public chartest::CharacterLevelTest {};

TEST_F(CharEffectsBladeRayTest, ABladeThroughLevelGeometryTouchesItsTop)
{
    MakeScene(); // its floor, one metre down, is on layer 0, which the blade's cast drops
    RigidBody* slab = kinetest::MakeBoxBody(KineVec(1, 0.5f, 1, 0), KineIdentityAt(5, 0.5f, 0), 0.0f);
    slab->layer = 5;
    scene->AddEntity(slab);
    owned.push_back(slab);
    KineScene* previous = Collision_GetWorld();
    Collision_SetWorld(scene);
    const float high[3] = {5.0f, 2.0f, 0.0f}, low[3] = {5.0f, 0.5f, 0.0f}, above[3] = {5.0f, 1.5f, 0.0f};
    float hit[3] = {};
    EXPECT_EQ(Blade_CastLevelRay(high, low, hit), 1);
    EXPECT_NEAR(hit[1], 1.0f, 0.01f);
    EXPECT_EQ(Blade_CastLevelRay(high, above, hit), 0) << "a blade in the air touches nothing";
    const float floorHigh[3] = {0.0f, 0.5f, 0.0f}, floorLow[3] = {0.0f, -0.5f, 0.0f};
    EXPECT_EQ(Blade_CastLevelRay(floorHigh, floorLow, hit), 0) << "layer 0 is not the level's";
    Collision_SetWorld(previous);
}

// The world update ends with the clank timer's step and then the effects pass:
// the pass runs once a frame (a second run would fire the frame's bolts and
// pop its words twice).
TEST_F(CharEffectsDefaultsTest, TheWorldUpdatesEndRunsTheEffectsPassOnceAFrame)
{
    static int32_t passes;
    passes = 0;
    gCharEffectsServices.vehicleLights = [] { ++passes; };
    CharLogic_EndStep();
    CharActions_Step();
    EXPECT_EQ(passes, 1);
}

// The frame's bolts and the per-character hook run only for a character the
// pose pass posed in this frame.
TEST_F(CharEffectsDefaultsTest, OnlyACharacterPosedThisFrameGetsThePosedEffects)
{
    GameFramework* savedFramework = gGameFramework;
    const uint32_t savedCount = gKuboGameFramework.frame.frameCount;
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.frameCount = 7;
    static int32_t hooks;
    hooks = 0;
    gCharEffectsServices.characterHook = [](CharacterInstance*) { ++hooks; };
    c_.visible = 1;
    Characters_UpdateEffects();
    EXPECT_EQ(hooks, 0) << "never posed";
    Character_PoseOne(&c_);
    Characters_UpdateEffects();
    EXPECT_EQ(hooks, 1);
    ++gKuboGameFramework.frame.frameCount; // a frame whose pose pass left it out
    Characters_UpdateEffects();
    EXPECT_EQ(hooks, 1);
    gKuboGameFramework.frame.frameCount = savedCount;
    gGameFramework = savedFramework;
}

// A player's punch on the real streaks: the trail locator of the punch
// animation's game data grows the character's ribbon trail 1 frame by frame,
// and a handle the streaks' reset left behind takes a fresh trail.
TEST(CharEffectsPunchTrail, APunchGrowsItsRibbonAtTheAnimationsTrailLocator)
{
    const CharEffectsServices savedFx = gCharEffectsServices;
    const BoltWorldServices savedWorld = gBoltWorldServices;
    const FixedActionIds savedIds = gFixedActions;
    const StreakSystem savedStreaks = gStreaks;
    {
        charsys::test::CharWorld world;
        CharAnimEntry* punch = world.Add({.action = 30});
        punch->loaded = 1;
        EdClassRecord gameClass{};
        GameAnimData data;
        data.punchStreakLocator = 3;
        gCharSysGlobals->entryGameDataClass = &gameClass;
        punch->gameData.classRecord = &gameClass;
        punch->gameData.object = &data;
        CharSysRenderServices render = CharSys_RenderServices();
        render.hasLocator = [](const ResourceRef*, int32_t l) { return l == 3; };
        const CharSysRenderServices* savedRender = CharSys_SetRenderServices(&render);

        std::vector<uint8_t> pool(sizeof(StreakPoint) * kStreakPoints + sizeof(StreakTrail) * kStreakTrails + 64);
        uint8_t* cursor = pool.data();
        ASSERT_TRUE(Streaks_Init(&cursor, pool.data() + pool.size(), nullptr));

        CharRecord record;
        record.definition = &world.definition;
        CharacterInstance c;
        CharacterInstance* const savedPool = gCharacterInstances;
        const int32_t savedCount = gCharacterCount;
        gCharacterInstances = &c; // slot 0 of a pool of one
        gCharacterCount = 1;
        c.stateFlags = 3 | kCharPlayerControlled;
        c.visible = 1;
        c.playerIndex = 0;
        c.record = &record;
        c.scaledRadius = 2.0f;
        c.typeBlock.locators[3][12] = 1.0f;
        c.typeBlock.locators[3][13] = 2.0f;
        c.typeBlock.locators[3][14] = 3.0f;
        gFixedActions.punch = 30;
        c.typeBlock.action.id = 30;
        c.typeBlock.action.animation = 30;
        gBoltWorldServices = BoltWorldServices{};

        Characters_UpdateEffects();
        StreakTrail** handle = Character_TrailHandle(&c, 1);
        ASSERT_NE(handle, nullptr);
        StreakTrail* trail = *handle;
        ASSERT_NE(trail, nullptr);
        ASSERT_NE(trail->points, nullptr);
        EXPECT_FLOAT_EQ(trail->points->edgeA[1], 1.8f);
        EXPECT_FLOAT_EQ(trail->points->edgeB[1], 2.2f);
        EXPECT_FLOAT_EQ(trail->points->life, 0.15f) << "a punch's segment lives 0.15 s";
        Characters_UpdateEffects();
        EXPECT_EQ(*handle, trail);
        ASSERT_NE(trail->points->next, nullptr) << "the next frame grows the same trail";

        Streaks_Reset();
        Characters_UpdateEffects();
        ASSERT_NE(*handle, nullptr);
        EXPECT_EQ(gStreaks.active, *handle) << "the stale handle took a trail of the pool afresh";
        EXPECT_EQ((*handle)->points->next, nullptr);

        c.typeBlock.action.animation = 31; // an animation without game data
        *handle = nullptr;
        Characters_UpdateEffects();
        EXPECT_EQ(*handle, nullptr);

        CharSys_SetRenderServices(savedRender);
        punch->gameData = {};
        Streaks_Reset();
        *handle = nullptr;
        gCharacterInstances = savedPool;
        gCharacterCount = savedCount;
    }
    gStreaks = savedStreaks;
    gFixedActions = savedIds;
    gBoltWorldServices = savedWorld;
    gCharEffectsServices = savedFx;
}

// The blade pass on the game's own routines: a character holding an item it
// fights combos with sweeps its blade from locator slot 0 to slot 1 in the
// pass (which takes its strike mark); without such an item there is no pass.
TEST_F(CharEffectsDefaultsTest, AComboItemsHolderSweepsItsBladeInThePass)
{
    PoseThisFrame();
    c_.visible = 1;
    c_.bladeIntensity = 1.0f;
    c_.bladeFlags = kBladeStruck | kBladeTouchesParts;
    c_.typeBlock.locators[0][12] = 1.0f;
    c_.typeBlock.locators[1][12] = 3.0f;
    Characters_UpdateEffects();
    EXPECT_EQ(c_.bladeFlags, kBladeStruck | kBladeTouchesParts) << "empty-handed: no blade pass";
    c_.typeBlock.items.heldAbilities = 1u << 4; // the "combo" ability
    Characters_UpdateEffects();
    EXPECT_EQ(c_.bladeFlags, kBladeTouchesParts) << "the pass took the strike mark";
    EXPECT_FLOAT_EQ(Blade_LastSegment().a[0], 1.0f);
    EXPECT_FLOAT_EQ(Blade_LastSegment().b[0], 3.0f);
    c_.typeBlock.items.heldAbilities = 0;
}
