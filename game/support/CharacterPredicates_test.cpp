/*
 * Checks the yes-or-no questions asked about a character: exemption from harm and kill water,
 * target flags, the air death roll, and whether its action allows use or falling. The answers
 * depend on a small action table, on fixed action ids, on game settings and on service hooks, all
 * global. SetUp replaces them and creates a victim and an attacker, a test then changes one input
 * at a time, and TearDown puts the globals and the random seed back. Keywords and punch chances
 * come from gKeywords, which the hooks search by character address.
 */
#include "game/support/CharacterPredicates.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/support/FixedActionIds.h"
#include "game/support/GameRandom.h"
#include "game/support/GameRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// Which type keywords each test character carries, by character.
struct Keywords {
    const CharacterInstance* who = nullptr;
    std::set<std::string> words;
    uint8_t chance = 0;
};

// Global because the hooks are plain function pointers and carry no state. Entry 0 belongs to the
// victim and entry 1 to the attacker.
Keywords gKeywords[2];

// The address and the word must match in the same entry, so the victim's keywords never leak to
// the attacker. An unknown character has none.
bool HasKeyword(const CharacterInstance* c, const char* word)
{
    for (const Keywords& k : gKeywords)
        if (k.who == c && k.words.count(word))
            return true;
    return false;
}

uint8_t PunchChance(const CharacterInstance* c)
{
    for (const Keywords& k : gKeywords)
        if (k.who == c)
            return k.chance;
    return 0;
}

// The values serve both as action ids and as indices into rows, so their order must match;
// kRowCount stays last because it sizes the table.
enum : int16_t { kRow0, kRowUse, kRowNoHarm, kRowLandRoll, kRowShuffle, kRowFall, kRowCount };

struct PredicateTest : ::testing::Test {
    void SetUp() override
    {
        savedServices = gCharPredicateServices;
        savedIds = gFixedActions;
        savedTypes = gActionTypes;
        savedTypeCount = gActionTypeCount;
        savedBuilder = gBuilderMode;
        savedDieAir = gGameConfig.dieAirMode;
        savedSeed = Game_GetRandomSeed();

        rows[kRowUse].flags = 0x4;
        rows[kRowNoHarm].flags = 0x2000000;
        rows[kRowLandRoll].flags = 0x1000;
        // This row carries the same 0x4 as kRowUse, so a refusal while shuffling can only come
        // from the wallShuffle id.
        rows[kRowShuffle].flags = 0x4;
        rows[kRowFall].flags = 0x8;
        gActionTypes = rows;
        gActionTypeCount = kRowCount;
        gFixedActions.landCombatRoll = kRowLandRoll;
        gFixedActions.wallShuffle = kRowShuffle;
        gBuilderMode = 0;

        // Default services first, so that no hook from outside the test stays in place; a test
        // adds further hooks where it needs them.
        gCharPredicateServices = CharPredicateServices{};
        gCharPredicateServices.hasKeyword = HasKeyword;
        gCharPredicateServices.punchChance = PunchChance;
        gCharPredicateServices.hasAnim = [](const CharacterInstance*, int32_t a) -> int32_t { return a == kAnimFall; };

        victim = std::make_unique<CharacterInstance>();
        attacker = std::make_unique<CharacterInstance>();
        // An index of -1 marks a character as no player, which the keyword and die-air rules
        // depend on.
        victim->playerIndex = -1;
        attacker->playerIndex = -1;
        gKeywords[0] = Keywords{victim.get(), {}, 0};
        gKeywords[1] = Keywords{attacker.get(), {}, 0};
    }
    void TearDown() override
    {
        gCharPredicateServices = savedServices;
        gFixedActions = savedIds;
        gActionTypes = savedTypes;
        gActionTypeCount = savedTypeCount;
        gBuilderMode = savedBuilder;
        gGameConfig.dieAirMode = savedDieAir;
        Game_SetRandomSeed(savedSeed);
        // The entries point at characters that are destroyed with the fixture after this, so the
        // addresses must not stay behind.
        gKeywords[0] = gKeywords[1] = Keywords{};
    }

    ActionType rows[kRowCount];
    CharPredicateServices savedServices;
    FixedActionIds savedIds;
    ActionType* savedTypes = nullptr;
    int32_t savedTypeCount = 0;
    int32_t savedBuilder = 0;
    int32_t savedDieAir = 0;
    uint32_t savedSeed = 0;
    std::unique_ptr<CharacterInstance> victim, attacker;
};

} // namespace

TEST_F(PredicateTest, BuilderPlayExemptsEveryoneAndCannotKillProtectsOnlyNonPlayers)
{
    victim->typeBlock.action.id = kRow0;
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 0);
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 0);

    // The victim has no keyword and no protecting action here, so the exemption comes from the
    // builder mode alone.
    gBuilderMode = 1;
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 1);
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 1);
    gBuilderMode = 0;

    gKeywords[0].words = {"cannot_kill"};
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 1);
    victim->playerIndex = 0; // a player with "cannot_kill" can still be harmed
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 0);

    victim->typeBlock.action.id = kRowNoHarm;
    // The victim is still player 0: unlike the keyword, the action flag protects players too.
    EXPECT_EQ(Character_TestExemptFlag(victim.get()), 1);

    gKeywords[0].words = {"hover_over_mud"};
    // Hovering over mud helps on surface 6 only; with 5 the same character is not exempt.
    gCharPredicateServices.waterSurface = [](const CharacterInstance*) { return 6; };
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 1);
    gCharPredicateServices.waterSurface = [](const CharacterInstance*) { return 5; };
    // The action still carries the no-harm flag, so this also shows that the flag does not protect
    // from kill water.
    EXPECT_EQ(Character_IsKillWaterExempt(victim.get()), 0);
}

TEST_F(PredicateTest, TargetFlagsBySideAndControl)
{
    // The expected value joins two parts: 0x2 or, under player control, 0x804 for who controls the
    // character, and 0x10, 0x20 or 0x8 for its side.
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

    // An operated object reports its operating player's bits.
    static CharacterInstance* op;
    op = attacker.get();
    attacker->stateFlags = kCharPlayerControlled;
    victim->stateFlags = 0;
    victim->sideFlags = 0x1;
    gCharPredicateServices.technoOperator = [](const CharacterInstance*) -> const CharacterInstance* { return op; };
    // By its own flags the victim would report 0x2 | 0x10; both parts are replaced by the
    // operator's.
    EXPECT_EQ(Character_GetTargetFlags(victim.get()), 0x804u | 0x8u);
}

TEST_F(PredicateTest, AutoDieAirRaisesASuperStrongAttackersChanceTo75)
{
    gGameConfig.dieAirMode = 2;
    gKeywords[1].words = {"super_strength"};
    // The attacker's own chance is 0, so every win below comes from the raise to 75.
    gKeywords[1].chance = 0;
    victim->typeBlock.action.id = kRow0;
    // Every seed of the 16-bit generator once: the roll maps them onto 0..100.
    int wins = 0;
    // Running through the seeds makes the share a fixed number instead of a sample, so the test
    // cannot fail by chance.
    for (uint32_t seed = 0; seed < 0x10000; ++seed) {
        Game_SetRandomSeed(seed);
        wins += Character_RollDieAir(0x40, victim.get(), attacker.get());
    }
    // Rolls 0..75 win: 76 of the 101 values (the value 100 has one seed).
    const double share = wins / 65536.0;
    // The value 100 takes one seed of 65536, so the other hundred values share the rest almost
    // evenly and the divisor is 100, not 101.
    EXPECT_NEAR(share, 76.0 / 100.0, 0.01);

    // No bit 0x40, a player victim, or no fall animation: never.
    Game_SetRandomSeed(1);
    EXPECT_EQ(Character_RollDieAir(0x00, victim.get(), attacker.get()), 0);
    victim->playerIndex = 1;
    EXPECT_EQ(Character_RollDieAir(0x40, victim.get(), attacker.get()), 0);
    victim->playerIndex = -1;
    // A null hook counts as having no fall animation and is not called.
    gCharPredicateServices.hasAnim = nullptr;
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
    // The roll's row has no 0x4, so its permission in phase 1 comes from a rule of its own and not
    // from the use flag.
    for (const auto& k : cases) {
        victim->typeBlock.action.id = k.action;
        victim->typeBlock.action.subState = k.phase;
        // The phase is a uint8_t and would print as a character without the cast.
        EXPECT_EQ(Character_ActionAllowsUse(victim.get()), k.expected) << k.action << "/" << int(k.phase);
    }
    victim->typeBlock.action.id = kRowFall;
    EXPECT_EQ(Character_ActionCanFall(victim.get()), 1);
    victim->typeBlock.action.id = kRowUse;
    EXPECT_EQ(Character_ActionCanFall(victim.get()), 0);
}
