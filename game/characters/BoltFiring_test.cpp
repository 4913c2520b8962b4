#include "game/characters/BoltFiring.h"

#include "game/actions/Bolts.h"
#include "game/actions/BoltsTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

using namespace bolts_test;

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
