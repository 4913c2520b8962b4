// The duel's messages and roles over the level's characters: the locked
// duel and the frames outside it, the result of a loser, the hero's part
// passing to another player's duel stance, the centre effect on the level's
// effect player and the pushes on the other players.

#include "game/levels/Duel.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/Debris.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelVfx.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterPool.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void NoMark(void*, float) {}

// The duellists among the level's characters, found by the AI's own name lookup; the centre effect
// from the level's effect player.
class DuelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        savedAI_ = gLevelAISystem;
        savedWorld_ = gCurrentWorld;
        savedFreePlay_ = gPlayState.freePlay;
        savedFrame_ = Game_FrameTime;
        savedMoves_ = gSpecialMoves;
        gPlayState.freePlay = 0;
        Game_FrameTime = 1.0f / 60.0f;
        std::snprintf(heroEntry_.name, sizeof heroEntry_.name, "Dovan");
        std::snprintf(bossEntry_.name, sizeof bossEntry_.name, "Boss");
        std::snprintf(otherEntry_.name, sizeof otherEntry_.name, "Friend");
        hero().entry = &heroEntry_;
        boss().entry = &bossEntry_;
        other().entry = &otherEntry_;
        boss().position[0] = 2.0f;
        boss().yaw = 0x1000;
        for (CharacterInstance& c : chars_) {
            c.stateFlags = kCharInUse | kCharActive, c.typeBlock.action.id = -1;
            // Upright world matrices at the positions: the wand tips stand 0.08 above.
            c.model[0] = c.model[5] = c.model[10] = c.model[15] = 1.0f;
            for (int k = 0; k < 3; ++k)
                c.model[12 + k] = c.position[k];
        }
        gCharacterInstances = chars_;
        gCharacterCount = 3;
        gLevelAISystem = &ai_;
        AIGame_SetCharacterLookup(AIGame_FindCharacterByName);
        // The boss runs the tug of war with a meter of 0.75: its push is 0.25.
        moves_[1].flags = kSmTugOfWar;
        gSpecialMoves = SpecialMoveTable{moves_, 2};
        boss().specialMove.move = 1;
        boss().specialMove.meter = 0.75f;

        EffectScriptTest_LoadWithMark(std::string("Begin ") + kDuelCentreEffect + "\nCallback Mark 0\nWaitUntil 100\nEnd\n",
                                      NoMark);
        thing_ = new VfxThing(&container_);
        thing_->set = VfxSet_Create();
        container_.vfxThing = thing_;
        world_.container = &container_;
        gCurrentWorld = &world_;
        gDuel = DuelState{};
        Duel_BeginPlay(nullptr);
    }
    void TearDown() override
    {
        for (KUBOMessage* m : {gDuel.tugOfWar, gDuel.result, gDuel.bossActive, gDuel.specialMove})
            if (m)
                m->value = 0.0f;
        gDuel = DuelState{};
        world_.container = nullptr;
        container_.vfxThing = nullptr;
        delete thing_;
        EffectScript_Release();
        AIGame_SetCharacterLookup(nullptr);
        gSpecialMoves = savedMoves_;
        Game_FrameTime = savedFrame_;
        gPlayState.freePlay = savedFreePlay_;
        gCurrentWorld = savedWorld_;
        gLevelAISystem = savedAI_;
        gCharacterCount = savedCount_;
        gCharacterInstances = savedInstances_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
    }
    void Lock()
    {
        hero().typeBlock.action.id = kDuelHeroLocked;
        boss().typeBlock.action.id = kDuelBossLocked;
    }
    CharacterInstance& hero() { return chars_[0]; }
    CharacterInstance& boss() { return chars_[1]; }
    CharacterInstance& other() { return chars_[2]; }
    // The running instances of the centre effect.
    std::vector<const VfxInstance*> Centres() const
    {
        std::vector<const VfxInstance*> out;
        for (const VfxInstance& i : thing_->set->instances)
            if (i.definition >= 0)
                out.push_back(&i);
        return out;
    }

    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
    AISystem* savedAI_ = nullptr;
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedFreePlay_ = 0;
    float savedFrame_ = 0.0f;
    SpecialMoveTable savedMoves_;
    SpecialMove moves_[2];
    AISystem ai_{};
    CharListEntry heroEntry_, bossEntry_, otherEntry_;
    CharacterInstance chars_[3];
    LevelContainer container_{"Level", nullptr};
    VfxThing* thing_ = nullptr;
    WorldInfo world_;
};

TEST_F(DuelTest, TheLockedDuelRunsTheTugAndOutsideItTheCentreGoes)
{
    EXPECT_EQ(gDuel.hero, &hero());
    EXPECT_EQ(gDuel.boss, &boss());
    Lock();
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.tugOfWar->value, 1.0f);
    EXPECT_EQ(gDuel.result->value, 0.0f);
    // The beams meet a quarter of the way back from the boss, where the centre effect starts.
    EXPECT_FLOAT_EQ(gDuel.meeting[0], 1.5f);
    ASSERT_EQ(Centres().size(), 1u);
    EXPECT_FLOAT_EQ(Centres()[0]->matrix[12], 1.5f);
    const int32_t centre = gDuel.centre;
    EXPECT_TRUE(LevelVfx_IsAlive(centre));
    // The boss steps back: the same effect follows the meeting point.
    boss().model[12] = 4.0f;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.centre, centre);
    ASSERT_EQ(Centres().size(), 1u);
    EXPECT_FLOAT_EQ(Centres()[0]->matrix[12], 3.0f);

    boss().typeBlock.action.id = -1;
    for (int32_t frame = 0; frame < 2; ++frame) {
        Duel_PlayUpdate(nullptr);
        EXPECT_EQ(gDuel.tugOfWar->value, 0.0f) << frame;
    }
    EXPECT_EQ(gDuel.centre, -1);
    EXPECT_FALSE(LevelVfx_IsAlive(centre));
    EXPECT_TRUE(Centres().empty());
}

// The default push is the boss's side of its tug-of-war move (1 less the
// move's meter), kept while the boss runs another move, and back to the
// middle at each start of play.
TEST_F(DuelTest, TheBossesPushIsItsSideOfTheTugOfWarItRuns)
{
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
        boss().specialMove.move = c.move;
        boss().specialMove.meter = c.meter;
        Duel_PlayUpdate(nullptr);
        EXPECT_NEAR(gDuel.meeting[0], c.meeting, 1e-5f) << c.move << " " << c.meter;
    }
    Duel_BeginPlay(nullptr);
    boss().specialMove.move = 0;
    Duel_PlayUpdate(nullptr);
    EXPECT_NEAR(gDuel.meeting[0], 1.0f, 1e-5f) << "a new start meets in the middle";
}

TEST_F(DuelTest, BothDuellistsLosingInOneFrameIsTheHerosLoss)
{
    Lock();
    Duel_PlayUpdate(nullptr);
    ASSERT_EQ(gDuel.tugOfWar->value, 1.0f);
    hero().typeBlock.action.id = kDuelLoser;
    boss().typeBlock.action.id = kDuelLoser;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.result->value, -1.0f);
    EXPECT_EQ(gDuel.tugOfWar->value, 0.0f) << "no longer locked";

    gDuel.tugOfWar->value = 1.0f;
    hero().typeBlock.action.id = -1;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.result->value, 1.0f) << "the boss alone lost";
}

TEST_F(DuelTest, TheSpecialMoveTurnsTheHeroToTheBossAndEndsWithItsMessage)
{
    gDuel.specialMove->value = 1.0f;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(hero().typeBlock.action.id, kDuelSpecialMove);
    EXPECT_EQ(hero().yaw, uint16_t(0x1000 - 0x8000));
    gDuel.specialMove->value = 0.0f;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(hero().typeBlock.action.id, -1);
}

TEST_F(DuelTest, InFreePlayTheDuelStancePassesTheHerosPart)
{
    gPlayState.freePlay = 1;
    PlayerSlots[1] = &other();
    boss().typeBlock.action.id = kDuelBossLocked;
    other().typeBlock.action.id = kDuelHeroLocked;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.hero, &other());
    EXPECT_EQ(gDuel.tugOfWar->value, 1.0f);

    // Without a boss the boss-active message goes down.
    gDuel.bossActive->value = 1.0f;
    gDuel.boss = nullptr;
    Duel_PlayUpdate(nullptr);
    EXPECT_EQ(gDuel.bossActive->value, 0.0f);
}

TEST_F(DuelTest, OtherPlayersArePushedFromTheBeams)
{
    Lock();
    PlayerSlots[0] = &hero();
    PlayerSlots[1] = &other();
    // The other player stands 0.1 beside the hero's wand, within its reach of 0.2; a third is parked.
    other().position[0] = other().boxMin[0] = other().boxMax[0] = 0.1f;
    CharacterInstance parked = other();
    parked.stateFlags |= 1u << 24;
    PlayerSlots[2] = &parked;
    Duel_PlayUpdate(nullptr);
    EXPECT_GT(other().velocity[0], 0.0f) << "pushed away from the hero";
    EXPECT_EQ(hero().velocity[0], 0.0f) << "the locked hero is not pushed";
    EXPECT_EQ(hero().velocity[2], 0.0f);
    EXPECT_EQ(parked.velocity[0], 0.0f) << "a character that is not live is not pushed";
    // Beside the meeting point (reach 0.4) the push is away from it.
    other().velocity[0] = 0.0f;
    other().position[0] = other().boxMin[0] = other().boxMax[0] = 1.2f;
    Duel_PlayUpdate(nullptr);
    EXPECT_LT(other().velocity[0], 0.0f);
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
    EXPECT_FLOAT_EQ(Duel_SparkLength(0), 1.875f);
    EXPECT_FLOAT_EQ(Duel_SparkLength(1), 0.0f) << "no debris effect of the boss's name";
    const auto sparks = [index] {
        int32_t n = 0;
        for (int32_t i = 0; Particles_EmitterAt(i); ++i)
            n += Particles_EmitterAt(i)->inUse && Particles_EmitterAt(i)->type == index;
        return n;
    };
    const int32_t before = sparks();
    const float tip[3] = {1.0f, 2.0f, 3.0f};
    Duel_Spark(0, tip);
    EXPECT_EQ(sparks(), before + 1);
    Duel_Spark(1, tip);
    EXPECT_EQ(sparks(), before + 1);

    gDuel = savedDuel;
    gDebrisTable = savedTable;
}

} // namespace
