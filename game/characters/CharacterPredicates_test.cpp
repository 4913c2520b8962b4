#include "game/characters/CharacterPredicates.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GamePart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

enum : int16_t { kRow0, kRowUse, kRowNoHarm, kRowLandRoll, kRowShuffle, kRowFall, kRowCount };

struct PredicateTest : ::testing::Test {
    void SetUp() override
    {
        savedIds = gFixedActions;
        savedTypes = gActionTypes;
        savedTypeCount = gActionTypeCount;
        savedBuilder = gBuilderMode;
        savedDieAir = gGameConfig.dieAirMode;
        savedSeed = Game_GetRandomSeed();

        rows[kRowUse].flags = 0x4;
        rows[kRowNoHarm].flags = 0x2000000;
        rows[kRowLandRoll].flags = 0x1000;
        rows[kRowShuffle].flags = 0x4;
        rows[kRowFall].flags = 0x8;
        gActionTypes = rows;
        gActionTypeCount = kRowCount;
        gFixedActions.landCombatRoll = kRowLandRoll;
        gFixedActions.wallShuffle = kRowShuffle;
        gBuilderMode = 0;


        victim = std::make_unique<CharacterInstance>();
        attacker = std::make_unique<CharacterInstance>();
        victim->playerIndex = -1;
        attacker->playerIndex = -1;
        // Both characters' type has the fall animation.
        anims.Have({kAnimFall});
        anims.Give(victim.get());
        anims.Give(attacker.get());
    }
    void TearDown() override
    {
        gFixedActions = savedIds;
        gActionTypes = savedTypes;
        gActionTypeCount = savedTypeCount;
        gBuilderMode = savedBuilder;
        gGameConfig.dieAirMode = savedDieAir;
        Game_SetRandomSeed(savedSeed);
    }

    ActionType rows[kRowCount];
    FixedActionIds savedIds;
    ActionType* savedTypes = nullptr;
    int32_t savedTypeCount = 0;
    int32_t savedBuilder = 0;
    int32_t savedDieAir = 0;
    uint32_t savedSeed = 0;
    actiontest::TypeAnims anims;
    std::unique_ptr<CharacterInstance> victim, attacker;
    // A type of each character's own, given with its first keyword; its type values are 0.
    CharacterParams victimParams{}, attackerParams{};
    CharListEntry victimType, attackerType;
    void Give(CharacterInstance* c, const char* keyword, bool on = true)
    {
        const bool isVictim = c == victim.get();
        CharListEntry& type = isVictim ? victimType : attackerType;
        CharacterParams& params = isVictim ? victimParams : attackerParams;
        if (c->entry != &type) {
            params.dieAirPunchChance = 0;
            type.params = &params;
            c->entry = &type;
        }
        chartypes::test::SetKeyword(type, keyword, on);
    }
};


// A type whose body bottom is 1.0 below the position at scale 1, with air gravity -20.
struct JumpTest : PredicateTest {
    void SetUp() override
    {
        PredicateTest::SetUp();
        params.airGravity = -20.0f;
        entry.bottom = -1.0f;
        entry.params = &params;
        victim->entry = &entry;
        victim->scale = 1.0f;
        victim->position[1] = 3.0f; // bottom at 2.0
    }
    CharacterParams params;
    CharListEntry entry;
};

TEST_F(JumpTest, TheSpeedReachesTheHeightAboveTheReference)
{
    float reference = 1.0f;
    // Bottom 2.0, reference 1.0, height 3.0: 2.0 still to rise, v = sqrt(2 x 20 x 2).
    EXPECT_FLOAT_EQ(Character_JumpToHeight(victim.get(), 3.0f, 0, &reference), 4.0f);
    EXPECT_FLOAT_EQ(victim->velocity[1], std::sqrt(80.0f));
    // A faster climb is kept unless forced.
    victim->velocity[1] = 50.0f;
    Character_JumpToHeight(victim.get(), 3.0f, 0, &reference);
    EXPECT_FLOAT_EQ(victim->velocity[1], 50.0f);
    Character_JumpToHeight(victim.get(), 3.0f, 1, &reference);
    EXPECT_FLOAT_EQ(victim->velocity[1], std::sqrt(80.0f));
    // Without a reference the action's kept height stands for it.
    victim->typeBlock.action.height = 2.0f;
    victim->velocity[1] = 0.0f;
    EXPECT_FLOAT_EQ(Character_JumpToHeight(victim.get(), 1.5f, 0, nullptr), 3.5f);
    EXPECT_FLOAT_EQ(victim->velocity[1], std::sqrt(40.0f * 1.5f));
}

TEST_F(JumpTest, AlreadyHighEnoughLeavesTheSpeedUnlessForced)
{
    float reference = 0.0f;
    victim->velocity[1] = -3.0f;
    // Bottom exactly at reference + height.
    EXPECT_FLOAT_EQ(Character_JumpToHeight(victim.get(), 2.0f, 0, &reference), 2.0f);
    EXPECT_FLOAT_EQ(victim->velocity[1], -3.0f);
    EXPECT_FLOAT_EQ(Character_JumpToHeight(victim.get(), 2.0f, 1, &reference), 2.0f);
    EXPECT_FLOAT_EQ(victim->velocity[1], 0.0f);
    // No gravity gives no root: the speed 0 does not beat a rising one.
    params.airGravity = 0.0f;
    victim->velocity[1] = 1.0f;
    Character_JumpToHeight(victim.get(), 5.0f, 0, &reference);
    EXPECT_FLOAT_EQ(victim->velocity[1], 1.0f);
}

// The predicates read the type's list entry and game record and the
// character's own guard and status bytes.
TEST_F(PredicateTest, TheGameDefaultsReadTheTypeRecordAndTheCharactersBytes)
{
    CharacterParams params;
    params.airGravity = -20.0f;
    params.dieAirPunchChance = 40;
    CharListEntry entry;
    entry.bottom = -1.0f;
    entry.params = &params;
    victim->entry = &entry;
    victim->scale = 1.0f;
    victim->position[1] = 3.0f;
    float reference = 1.0f;
    EXPECT_FLOAT_EQ(Character_JumpToHeight(victim.get(), 3.0f, 0, &reference), 4.0f);
    EXPECT_FLOAT_EQ(victim->velocity[1], std::sqrt(80.0f));

    // The attacker's type gives the DieAir punch chance: the rolls 0..40 of 0..100 win.
    attacker->entry = &entry;
    victim->typeBlock.action.id = kRow0;
    int wins = 0;
    for (uint32_t seed = 0; seed < 0x10000; ++seed) {
        Game_SetRandomSeed(seed);
        wins += Character_RollDieAir(0x40, victim.get(), attacker.get());
    }
    EXPECT_NEAR(wins / 65536.0, 41.0 / 100.0, 0.01);
    victim->knockDownGuard = 0x20;
    // A heavy guard keeps the victim out of the DieAir fall.
    attacker->stateFlags |= kCharPlayerControlled;
    EXPECT_EQ(Character_RollDieAir(0x40, victim.get(), attacker.get()), 0);
    // No one operates a plain character: its own flags stand.
    EXPECT_EQ(Character_TechnoOperator(victim.get()), nullptr);
    EXPECT_EQ(Character_GetTargetFlags(victim.get()) & kTargetNotPlayerLike, kTargetNotPlayerLike);
    // Without a list entry the type values read 0.
    attacker->entry = nullptr;
    EXPECT_FLOAT_EQ(Character_TypeMinY(attacker.get()), 0.0f);
    EXPECT_FLOAT_EQ(Character_AirGravity(attacker.get()), 0.0f);
}

TEST_F(PredicateTest, GroundPointsSitUnderThePositionAtTheLastGroundHeight)
{
    CharacterInstance& c = *victim;
    c.position[0] = 1.0f, c.position[1] = 2.0f, c.position[2] = 3.0f;
    c.centre[0] = 5.0f, c.centre[1] = 6.0f, c.centre[2] = 7.0f;
    c.previousGroundHeight = -4.0f;
    float out[3], second[3] = {9.0f, 9.0f, 9.0f};
    Character_GetGroundPoints(&c, out, second);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1.0f, -4.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(second, second + 3), (std::vector<float>{1.0f, -4.0f, 3.0f}));
    // The second point is optional; a null character or output writes nothing.
    c.position[0] = -2.0f;
    Character_GetGroundPoints(&c, out, nullptr);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{-2.0f, -4.0f, 3.0f}));
    Character_GetGroundPoints(nullptr, out, second);
    Character_GetGroundPoints(&c, nullptr, second);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{-2.0f, -4.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(second, second + 3), (std::vector<float>{1.0f, -4.0f, 3.0f}));
}

TEST_F(PredicateTest, HitPointsComeBackOnlyToTheHurtLiveUnblockedAndUnprotected)
{
    game::test::GameSounds sounds({kSoundHitPointBack});
    ASSERT_TRUE(sounds.ok());
    const float keptFrame = Game_FrameTime;
    CharacterInstance& c = *victim;
    c.maxHitPoints = 4;
    struct Case {
        int8_t hp;
        float block, protection;
        int32_t due;
        int8_t after;
    } cases[] = {
        {2, 0, 0, 1, 3}, {3, 0, 0, 2, 4}, // one point a frame however many are due
        {4, 0, 0, 1, 4}, {0, 0, 0, 1, 0}, // full, or dead
        {2, 0.1f, 0, 1, 2}, {2, 0, 0.1f, 1, 2}, {2, 0, 0, 0, 2},
    };
    int32_t expectedSounds = 0;
    for (const Case& k : cases) {
        c.hitPoints = k.hp;
        c.regenBlockTimer = k.block;
        c.protectionTimer = k.protection;
        Game_FrameTime = float(k.due); // a frame of k.due seconds: k.due points due at one a second
        Character_RegenerateHitPoints(&c);
        EXPECT_EQ(c.hitPoints, k.after) << int(k.hp) << " " << k.block << " " << k.protection << " " << k.due;
        expectedSounds += k.after != k.hp;
    }
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>(size_t(expectedSounds), kSoundHitPointBack));
    Game_FrameTime = keptFrame;
}

TEST(PartBounce, APartFliesBackBetween135And225DegreesSlowerAcrossAndUpwards)
{
    const uint32_t savedSeed = Game_GetRandomSeed();
    for (uint32_t seed = 0; seed < 65536; seed += 97) {
        Game_SetRandomSeed(seed);
        GamePart part;
        part.velocity[0] = 0.0f, part.velocity[1] = -2.0f, part.velocity[2] = 8.0f;
        part.bounce = 3;
        Part_BounceBack(&part);
        EXPECT_EQ(part.flags & kPartBouncedBack, kPartBouncedBack);
        EXPECT_EQ(part.bounce, 0u);
        EXPECT_FLOAT_EQ(part.velocity[1], 2.0f);
        // A quarter of the speed across, pointing back within 45 degrees of reverse.
        const float across = std::hypot(part.velocity[0], part.velocity[2]);
        EXPECT_NEAR(across, 2.0f, 1e-4f);
        EXPECT_LE(part.velocity[2], -2.0f * std::cos(3.14159265f / 4.0f) + 1e-3f) << seed;
    }
    Part_BounceBack(nullptr);
    Game_SetRandomSeed(savedSeed);
}

} // namespace

TEST_F(PredicateTest, BuilderPlayExemptsEveryoneAndCannotKillProtectsOnlyNonPlayers)
{
    victim->typeBlock.action.id = kRow0;
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 0);
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 0);

    gBuilderMode = 1;
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 1);
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 1);
    gBuilderMode = 0;

    Give(victim.get(), "cannot_kill");
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 1);
    victim->playerIndex = 0; // a player with "cannot_kill" can still be harmed
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 0);

    victim->typeBlock.action.id = kRowNoHarm;
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 1);

    Give(victim.get(), "cannot_kill", false);
    Give(victim.get(), "hover_over_mud");
    victim->waterSurfaceType = 6; // mud
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 1);
    victim->waterSurfaceType = 5;
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 0);
}

TEST_F(PredicateTest, TargetFlagsBySideAndControl)
{
    const struct {
        uint32_t state, side, expected;
    } cases[] = {
        {0, 0x1 | 0x4, 0x2 | 0x10},       // enemy wins over neutral
        {0, 0x10000, 0x2 | 0x10},
        {0, 0x4, 0x2 | 0x20},
        {0, 0, 0x2 | 0x8},
        {kCharPlayerControlled, 0, 0x804 | 0x8},
    };
    for (const auto& k : cases) {
        victim->stateFlags = k.state;
        victim->sideFlags = k.side;
        EXPECT_EQ(Character_GetTargetFlags(victim.get()), k.expected) << k.state << " " << k.side;
    }
    EXPECT_EQ(Character_GetTargetFlags(nullptr), 0u);
}

// A level whose gizmos are technos, over the predicate test's characters.
constexpr GizmoTypeTableRow kTechnoTypes[] = {{GizmoTechno_Register, nullptr}, {nullptr, nullptr}};
struct OperatedTest : gizmo_test::GizmoFixtureOn<PredicateTest> {
    const GizmoTypeTableRow* Types() const override { return kTechnoTypes; }
    void SetUp() override
    {
        GizmoFixtureOn::SetUp();
        std::memcpy(keptPlayers, PlayerSlots, sizeof keptPlayers);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    }
    void TearDown() override
    {
        std::memcpy(PlayerSlots, keptPlayers, sizeof keptPlayers);
        GizmoFixtureOn::TearDown();
    }
    CharacterInstance* keptPlayers[kMaxPlayers] = {};
};

// An object a player works through a techno reports its operator's bits.
TEST_F(OperatedTest, AnOperatedCharacterReportsItsOperatingPlayersTargetFlags)
{
    auto* techno = static_cast<GizmoTechno*>(
        GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 0), &world, nullptr, 0, 0));
    techno->Reset(&world);
    techno->target = victim.get();
    techno->targetKind = kTechnoTargetCharacter;
    attacker->stateFlags = kCharPlayerControlled;
    attacker->actionGizmo = Gizmo_Handle(techno);
    PlayerSlots[1] = attacker.get();
    victim->stateFlags = 0;
    victim->sideFlags = 0x1;
    // Standing by, the player operates nothing: the victim's own bits stand.
    EXPECT_EQ(Character_TechnoOperator(victim.get()), nullptr);
    EXPECT_EQ(Character_GetTargetFlags(victim.get()), 0x2u | 0x10u);
    attacker->typeBlock.action.id = static_cast<int16_t>(gTechnoUser.technoAction);
    EXPECT_EQ(Character_TechnoOperator(victim.get()), attacker.get());
    EXPECT_EQ(Character_GetTargetFlags(victim.get()), 0x804u | 0x8u);
}

TEST_F(PredicateTest, AutoDieAirRaisesASuperStrongAttackersChanceTo75)
{
    gGameConfig.dieAirMode = 2;
    Give(attacker.get(), "super_strength"); // its type gives no chance of its own
    victim->typeBlock.action.id = kRow0;
    // Every seed of the 16-bit generator once: the roll maps them onto 0..100.
    int wins = 0;
    for (uint32_t seed = 0; seed < 0x10000; ++seed) {
        Game_SetRandomSeed(seed);
        wins += Character_RollDieAir(0x40, victim.get(), attacker.get());
    }
    // Rolls 0..75 win: 76 of the 101 values (the value 100 has one seed).
    const double share = wins / 65536.0;
    EXPECT_NEAR(share, 76.0 / 100.0, 0.01);

    // No bit 0x40, a player victim, or no fall animation: never.
    Game_SetRandomSeed(1);
    EXPECT_EQ(Character_RollDieAir(0x00, victim.get(), attacker.get()), 0);
    victim->playerIndex = 1;
    EXPECT_EQ(Character_RollDieAir(0x40, victim.get(), attacker.get()), 0);
    victim->playerIndex = -1;
    anims.Remove(kAnimFall);
    EXPECT_EQ(Character_RollDieAir(0x40, victim.get(), attacker.get()), 0);
    EXPECT_EQ(Character_RollDieAir(0x40, victim.get(), nullptr), 0);
}

TEST_F(PredicateTest, UseIsRefusedInTheFirstPhaseOfTheCombatRollAndWhileShuffling)
{
    const struct {
        int16_t action;
        uint8_t phase;
        int32_t expected;
    } cases[] = {
        {kRow0, 0, 0}, {kRowUse, 0, 1}, {kRowLandRoll, 0, 0}, {kRowLandRoll, 1, 1}, {kRowShuffle, 1, 0}, {-1, 0, 1}, // no action reads the NoContext row, which allows use
    };
    for (const auto& k : cases) {
        victim->typeBlock.action.id = k.action;
        victim->typeBlock.action.subState = k.phase;
        EXPECT_EQ(Character_ActionAllowsUse(victim.get()), k.expected) << k.action << "/" << int(k.phase);
    }
    victim->typeBlock.action.id = kRowFall;
    EXPECT_EQ(Character_ActionCanFall(victim.get()), 1);
    victim->typeBlock.action.id = kRowUse;
    EXPECT_EQ(Character_ActionCanFall(victim.get()), 0);
}
