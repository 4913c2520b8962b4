// The duel's messages and roles over plain character records: the locked
// duel and the frames outside it, the result of a loser, the hero's part
// passing to another player's duel stance, and the effects through a
// recording table.

#include "game/levels/Duel.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/Debris.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* gCalls = nullptr;
CharacterInstance* gHero = nullptr;
CharacterInstance* gBoss = nullptr;
bool gFree = false;

class DuelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gDuelServices;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        gCalls = &calls_;
        gHero = &hero_;
        gBoss = &boss_;
        gFree = false;
        std::snprintf(heroEntry_.name, sizeof heroEntry_.name, "DovanRobes");
        std::snprintf(otherEntry_.name, sizeof otherEntry_.name, "Friend");
        hero_.entry = &heroEntry_;
        other_.entry = &otherEntry_;
        boss_.position[0] = 2.0f;
        boss_.yaw = 0x1000;
        for (CharacterInstance* c : {&hero_, &boss_, &other_}) {
            c->stateFlags = kCharInUse | kCharActive, c->typeBlock.action.id = -1;
            // Upright world matrices at the positions: the wand tips stand 0.08 above.
            c->model[0] = c->model[5] = c->model[10] = c->model[15] = 1.0f;
            for (int k = 0; k < 3; ++k)
                c->model[12 + k] = c->position[k];
        }
        DuelServices s;
        s.findHero = [] { return gHero; };
        s.findBoss = [] { return gBoss; };
        s.freePlay = [] { return gFree; };
        s.humanControlled = [](const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; };
        s.live = [](const CharacterInstance*) { return true; };
        s.bossPush = [](const CharacterInstance*) { return 0.25f; };
        s.startCentre = [](const float* at) {
            gCalls->push_back("centre at " + std::to_string(at[0]).substr(0, 4));
            return 7;
        };
        s.centreAlive = [](int32_t) { return true; };
        s.moveCentre = [](int32_t, const float*) { gCalls->push_back("move"); };
        s.stopCentre = [](int32_t id) { gCalls->push_back("stop " + std::to_string(id)); };
        s.pushAway = [](CharacterInstance*, const float*, float r) {
            gCalls->push_back("push " + std::to_string(r).substr(0, 3));
        };
        gDuelServices = s;
        gDuel = DuelState{};
        Duel_BeginPlay(nullptr);
    }
    void TearDown() override
    {
        gDuelServices = savedServices_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        gCalls = nullptr;
        for (KUBOMessage* m : {gDuel.tugOfWar, gDuel.result, gDuel.bossActive, gDuel.specialMove})
            if (m)
                m->value = 0.0f;
        gDuel = DuelState{};
    }
    void Lock()
    {
        hero_.typeBlock.action.id = kDuelHeroLocked;
        boss_.typeBlock.action.id = kDuelBossLocked;
    }

    DuelServices savedServices_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::vector<std::string> calls_;
    CharListEntry heroEntry_, otherEntry_;
    CharacterInstance hero_, boss_, other_;
};

TEST_F(DuelTest, TheLockedDuelRunsTheTugAndOutsideItTheCentreGoes)
{
    Lock();
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.tugOfWar->value, 1.0f);
    EXPECT_EQ(gDuel.result->value, 0.0f);
    // The beams meet a quarter of the way back from the boss.
    EXPECT_FLOAT_EQ(gDuel.meeting[0], 1.5f);
    EXPECT_EQ(calls_, (std::vector<std::string>{"centre at 1.50"}));
    calls_.clear();
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(calls_, (std::vector<std::string>{"move"}));

    boss_.typeBlock.action.id = -1;
    for (int32_t frame = 0; frame < 2; ++frame) {
        calls_.clear();
        Duel_PlayUpdate(nullptr);
        EXPECT_EQ(gDuel.tugOfWar->value, 0.0f) << frame;
    }
    EXPECT_EQ(gDuel.centre, -1);
    EXPECT_TRUE(calls_.empty()) << "stopped once";
}

// The default push is the boss's side of its tug-of-war move (1 less the
// move's meter), kept while the boss runs another move, and back to the
// middle at each start of play.
TEST_F(DuelTest, TheBossesPushIsItsSideOfTheTugOfWarItRuns)
{
    const SpecialMoveTable savedMoves = gSpecialMoves;
    SpecialMove moves[2];
    moves[1].flags = kSmTugOfWar;
    gSpecialMoves = SpecialMoveTable{moves, 2};
    gDuelServices.bossPush = DuelServices_Defaults().bossPush;
    Lock();
    struct Case {
        int32_t move;
        float meter, meeting;
    } cases[] = {
        {1, 0.2f, 0.4f},  // the hero near losing: the beams meet near his tip
        {1, 0.75f, 1.5f},
        {0, 0.0f, 1.5f},  // not a tug: the last push is kept
        {1, -3.0f, 0.0f}, // the push stays within 0..1
        {1, 4.0f, 2.0f},
    };
    for (const Case& c : cases) {
        boss_.specialMove.move = c.move;
        boss_.specialMove.meter = c.meter;
        Duel_PlayUpdate(nullptr);
        EXPECT_NEAR(gDuel.meeting[0], c.meeting, 1e-5f) << c.move << " " << c.meter;
    }
    Duel_BeginPlay(nullptr);
    boss_.specialMove.move = 0;
    Duel_PlayUpdate(nullptr);
    EXPECT_NEAR(gDuel.meeting[0], 1.0f, 1e-5f) << "a new start meets in the middle";
    gSpecialMoves = savedMoves;
}

TEST_F(DuelTest, BothDuellistsLosingInOneFrameIsTheHerosLoss)
{
    Lock();
    Duel_PlayUpdate(nullptr);
    ASSERT_EQ(gDuel.tugOfWar->value, 1.0f);
    hero_.typeBlock.action.id = kDuelLoser;
    boss_.typeBlock.action.id = kDuelLoser;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.result->value, -1.0f);
    EXPECT_EQ(gDuel.tugOfWar->value, 0.0f) << "no longer locked";

    gDuel.tugOfWar->value = 1.0f;
    hero_.typeBlock.action.id = -1;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.result->value, 1.0f) << "the boss alone lost";
}

TEST_F(DuelTest, TheSpecialMoveTurnsTheHeroToTheBossAndEndsWithItsMessage)
{
    gDuel.specialMove->value = 1.0f;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(hero_.typeBlock.action.id, kDuelSpecialMove);
    EXPECT_EQ(hero_.yaw, uint16_t(0x1000 - 0x8000));
    gDuel.specialMove->value = 0.0f;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(hero_.typeBlock.action.id, -1);
}

TEST_F(DuelTest, InFreePlayTheDuelStancePassesTheHerosPart)
{
    gFree = true;
    gHero = &hero_;
    PlayerSlots[1] = &other_;
    boss_.typeBlock.action.id = kDuelBossLocked;
    other_.typeBlock.action.id = kDuelHeroLocked;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.hero, &other_);
    EXPECT_EQ(gDuel.tugOfWar->value, 1.0f);

    // Without a boss the boss-active message goes down.
    gDuel.bossActive->value = 1.0f;
    gDuel.boss = nullptr;
    gBoss = nullptr;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.bossActive->value, 0.0f);
}

TEST_F(DuelTest, OtherPlayersArePushedFromTheBeams)
{
    Lock();
    PlayerSlots[0] = &hero_;
    PlayerSlots[1] = &other_;
    Duel_PlayUpdate(nullptr);
    std::vector<std::string> pushes;
    for (const std::string& c : calls_)
        if (c.rfind("push", 0) == 0)
            pushes.push_back(c);
    EXPECT_EQ(pushes, (std::vector<std::string>{"push 0.2", "push 0.2", "push 0.4"})) << "the locked hero is not pushed";
}

} // namespace

namespace {

// Each duellist's spark effect is the debris effect named after it: its
// length is the sum of the effect's burst and gap times, and a spark starts
// one emitter of it at the wand tip. A duellist without such an effect has
// none.
TEST(DuelSparks, TheSparkEffectIsTheDebrisNamedAfterTheDuellist)
{
    ParticleSystemScope scope;
    ParticleType* sparkType = Particles_CreateType();
    ASSERT_NE(sparkType, nullptr);
    int32_t index = -1;
    for (int32_t i = 0; i < PARTICLE_TYPE_SLOTS && index < 0; ++i)
        if (Particles_TypeAt(i) == sparkType)
            index = i;
    ASSERT_GE(index, 0);
    sparkType->burstBase = 0.25f;
    sparkType->burstRange = 0.5f;
    sparkType->gapBase = 1.0f;
    sparkType->gapRange = 0.125f;
    std::vector<const char*> names(size_t(index) + 1, nullptr);
    names[size_t(index)] = "DovanRobes";
    DebrisTable table;
    table.nameCount = int32_t(names.size());
    table.names = names.data();
    DebrisTable* const savedTable = gDebrisTable;
    gDebrisTable = &table;
    const DuelState savedDuel = gDuel;
    CharListEntry heroType, bossType;
    std::snprintf(heroType.name, sizeof heroType.name, "dovanrobes");
    std::snprintf(bossType.name, sizeof bossType.name, "Boss");
    CharacterInstance hero, boss;
    hero.entry = &heroType;
    boss.entry = &bossType;
    gDuel.hero = &hero;
    gDuel.boss = &boss;
    const DuelServices defaults = DuelServices_Defaults();

    EXPECT_FLOAT_EQ(defaults.sparkLength(0), 1.875f);
    EXPECT_FLOAT_EQ(defaults.sparkLength(1), 0.0f) << "no debris effect of the boss's name";
    const auto sparks = [index] {
        int32_t n = 0;
        for (int32_t i = 0; Particles_EmitterAt(i); ++i)
            n += Particles_EmitterAt(i)->inUse && Particles_EmitterAt(i)->type == index;
        return n;
    };
    const int32_t before = sparks();
    const float tip[3] = {1.0f, 2.0f, 3.0f};
    defaults.spark(0, tip);
    EXPECT_EQ(sparks(), before + 1);
    defaults.spark(1, tip);
    EXPECT_EQ(sparks(), before + 1);

    gDuel = savedDuel;
    gDebrisTable = savedTable;
}

} // namespace
