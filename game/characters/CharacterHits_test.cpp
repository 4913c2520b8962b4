#include "game/characters/CharacterHits.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/basics/GameRandom.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/HeardScriptTestSupport_test.h"
#include "game/app/PlayModes.h"
#include "game/app/GameRules.h"
#include "game/extras/Extras.h"
#include "game/characters/HitPoints.h"
#include "game/characters/CharacterTint.h"
#include "game/levels/CharacterLighting.h"
#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/LightBeamCharacter.h"
#include "game/actions/ActionIds.h"
#include "game/actions/CharActionHitSteps.h"
#include "game/actions/CharControl.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/FixedActionIds.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/AnimationIds.h"
#include "game/pickups/StudValues.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

using chartest::CharacterLevelTest;
using chartest::Calls;

namespace {

// The script states the next victim's script has, besides the death and
// deactivation states; each state it enters is recorded.
std::set<std::string>& States()
{
    static std::set<std::string> states;
    return states;
}
// The game's random numbers: the seed whose next draw is the value.
void NextDraw(uint32_t value)
{
    for (uint32_t seed = 0; seed < 0x10000u; ++seed)
        if (((seed * 9421u + 1u) & 0xFFFFu) == value) {
            Game_SetRandomSeed(seed);
            return;
        }
}

// The current world while it lives: the loaded level's, in a bonus area, which drops coins.
struct CoinArea {
    explicit CoinArea(LevelRecord* level)
    {
        area.flags = kAreaBonus;
        world.area = &area;
        world.level = level;
        world.specialHandles = kept->specialHandles; // the level's things, loaded
        gCurrentWorld = &world;
    }
    ~CoinArea() { Leave(); }
    void Leave() { gCurrentWorld = kept; }
    WorldInfo* const kept = gCurrentWorld;
    WorldInfo world{};
    AreaRecord area{};
};

class CharacterHitsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gAdaptive);
        Keep(gCurrentWorld);
        Keep(gHitSettings);
        Keep(gFightSettings);
        Keep(gHitSideChannel);
        Keep(gHitActions);
        Keep(gVehicleAreaFlag);
        Keep(gFixedActions);
        States() = {"TakenHit", "TakenHitFromPlayer", "LostHitPoints", "JustBeenStunned"};
        // The victims' model has these animations.
        model_ = std::make_unique<actiontest::TypeAnims>();
        Anims({63, 173, 183});
        keptSeed_ = Game_GetRandomSeed();
        NextDraw(40000);
        gVehicleAreaFlag = 0;
        gHitSettings = HitSettings{};
        gHitSideChannel = HitSideChannel{};
        gHitActions.takeHit = 40;
        gHitActions.stunned = 41;
        gHitActions.block = 42;
        // A hub level: creatures hurt each other here.
        level_.flags = kLevelHub;
        world_.level = &level_;
        gCurrentWorld = &world_;
    }

    CharacterInstance* Victim(int8_t hitPoints)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharInUse | kCharActive;
        c->hitPoints = hitPoints;
        c->maxHitPoints = 8;
        c->typeBlock.action.id = -1;
        model_->Give(c);
        // Its own script, of the states the test names now.
        std::vector<std::string> names = {"BeenKilled", "BeenDeactivated", "FreeWhipTied"};
        names.insert(names.end(), States().begin(), States().end());
        scripts_.push_back(std::make_unique<chartest::HeardScript>(names, &Calls()));
        scripts_.back()->Give(c);
        return c;
    }
    std::vector<std::unique_ptr<chartest::HeardScript>> scripts_;
    LevelRecord level_;
    WorldInfo world_;
    // Exactly these animations in the victims' model.
    void Anims(std::initializer_list<int32_t> actions) { model_->Have(actions); }
    std::unique_ptr<actiontest::TypeAnims> model_;
    uint32_t keptSeed_ = 0;
    void TearDown() override
    {
        scripts_.clear(); // before the pool its characters live in goes
        Game_SetRandomSeed(keptSeed_);
        CharacterLevelTest::TearDown();
    }
    CharacterInstance* Player()
    {
        CharacterInstance* p = Victim(4);
        p->playerIndex = 0;
        return p;
    }
    static bool Sent(const std::string& m) { return std::count(Calls().begin(), Calls().end(), m) > 0; }
    // The game's extras as a list holding the adaptive-difficulty extra, on or off.
    void AdaptiveExtra(bool on)
    {
        static const ExtraDefinition kAdaptive{"CHEAT_ADAPTIVE_DIFFICULTY"};
        if (!extras_[0].definition) {
            Keep(gExtras);
            extras_[0].definition = &kAdaptive;
            Extras_Init(extras_);
        }
        Extras_SetOn(&kAdaptive, on ? 1 : 0);
    }
    ExtraRecord extras_[2];
};

TEST_F(CharacterHitsTest, AKillGoesThroughTheHurtCooldownButNotThroughProtection)
{
    CharacterInstance* v = Victim(3);
    v->hurtCooldown = 1.0f;
    EXPECT_EQ(Character_TakeHit(nullptr, v, -1, kHitFromNonPlayer, 0), 2);
    EXPECT_EQ(v->hitPoints, 0);
    EXPECT_EQ(v->stateFlags >> 24, 3u); // dying
    EXPECT_TRUE(Sent("BeenKilled"));

    CharacterInstance* w = Victim(3);
    w->protectionTimer = 1.0f;
    EXPECT_EQ(Character_TakeHit(nullptr, w, -1, kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(w->hitPoints, 3);
    EXPECT_EQ(Character_TakeHit(nullptr, w, -1, kHitFromNonPlayer | kHitThroughProtection, 0), 2);
    EXPECT_EQ(w->hitPoints, 0);
}

TEST_F(CharacterHitsTest, StunOnlyHitsOnCrittersAndOnCharactersThatCannotBeStunned)
{
    CharacterInstance* critter = Victim(3);
    params[0].traits |= kTypeCritter;
    EXPECT_EQ(Character_TakeHit(nullptr, critter, 1, kHitStunOnly, 0), 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"TakenHit"});
    EXPECT_EQ(critter->hitPoints, 3);
    params[0].traits = 0;
    Calls().clear();
    CharacterInstance* frozen = Victim(3);
    frozen->flags4544 |= 0x80000; // frozen-like: cannot be stunned
    EXPECT_EQ(Character_TakeHit(nullptr, frozen, 1, kHitStunOnly, 0), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CharacterHitsTest, PunchAlwaysStunStunsANonPlayerButAPlayerGoesOnToDamage)
{
    gFightSettings.alwaysStun = 1;
    CharacterInstance* attacker = Player();
    CharacterInstance* v = Victim(3);
    EXPECT_EQ(Character_TakeHit(attacker, v, 1, kHitPunch | kHitFromPlayer, 0), 1);
    EXPECT_EQ(v->typeBlock.action.id, 41); // Stunned
    EXPECT_EQ(v->hitPoints, 3);
    EXPECT_TRUE(Sent("JustBeenStunned"));
    EXPECT_FALSE(Sent("TakenHit"));
    EXPECT_FALSE(Sent("LostHitPoints"));
    Calls().clear();
    CharacterInstance* player = Player();
    EXPECT_EQ(Character_TakeHit(attacker, player, 1, kHitPunch | kHitFromPlayer, 0), 1);
    EXPECT_NE(player->typeBlock.action.id, 41);
    EXPECT_EQ(player->hitPoints, 3);
    EXPECT_TRUE(Sent("LostHitPoints"));
    EXPECT_FALSE(Sent("JustBeenStunned"));
}

TEST_F(CharacterHitsTest, ABlockableHitIsBlockedOnlyFromTheFront)
{
    CharacterInstance* attacker = Victim(3);
    CharacterInstance* v = Victim(3);
    v->typeBlock.action.id = 42; // Block
    attacker->bodyYaw = 0;
    struct Case {
        uint16_t yaw;
        bool blocked;
    };
    for (const Case& k : {Case{32768, true}, Case{16385, true}, Case{16384, false}, Case{0, false}}) {
        v->bodyYaw = k.yaw;
        v->hitPoints = 3;
        v->protectionTimer = 0.0f;
        v->hurtCooldown = 0.0f;
        v->typeBlock.action.id = 42;
        Character_TakeHit(attacker, v, 1, kHitBlockable | kHitFromNonPlayer, 0);
        EXPECT_EQ(v->hitPoints == 3, k.blocked) << k.yaw;
    }
}

TEST_F(CharacterHitsTest, TheSideChannelIsClearedByEveryCallPastTheFirstStepEvenWhenRefused)
{
    static const HitBolt bolt{};
    static const float push[3] = {1, 0, 0};
    auto fill = [] {
        gHitSideChannel = HitSideChannel{&bolt, 1, 1, 1, 1, 1, push};
    };
    CharacterInstance* v = Victim(3);
    params[0].traits |= kTypeGhost; // refused at the immunities
    fill();
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(gHitSideChannel.bolt, nullptr);
    EXPECT_EQ(gHitSideChannel.noHurtVoice, 0);
    EXPECT_EQ(gHitSideChannel.noHitSound, 0);
    EXPECT_EQ(gHitSideChannel.noAttackerRumble, 0);
    EXPECT_EQ(gHitSideChannel.piecesLaunch, 0);
    EXPECT_EQ(gHitSideChannel.noStunBeforeDeath, 0);
    EXPECT_EQ(gHitSideChannel.pushDirection, nullptr);
    fill();
    v->stateFlags = 0; // refused at the first step: left for the next call
    Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer, 0);
    EXPECT_EQ(gHitSideChannel.bolt, &bolt);
}

TEST_F(CharacterHitsTest, MessagesOfAPlayersHit)
{
    CharacterInstance* attacker = Player();
    CharacterInstance* v = Victim(3);
    States().erase("TakenHitFromPlayer");
    CharacterInstance* plain = Victim(3); // its script has no player-hit state
    EXPECT_EQ(Character_TakeHit(attacker, plain, 1, kHitFromPlayer, 0), 1);
    EXPECT_FALSE(Sent("TakenHitFromPlayer"));
    EXPECT_TRUE(Sent("TakenHit")) << "the plain hit in its place";
    States().insert("TakenHitFromPlayer");
    Calls().clear();
    EXPECT_EQ(Character_TakeHit(attacker, v, 1, kHitFromPlayer, 0), 1);
    EXPECT_TRUE(Sent("TakenHitFromPlayer"));
    EXPECT_FALSE(Sent("TakenHit"));
    // Damage 0 from a player: the reaction, result 1, no points lost.
    States().insert("TakenHitFromPlayer");
    Calls().clear();
    CharacterInstance* w = Victim(3);
    w->lastBoltType = gBasicBoltType; // its reaction picks among the hurt animations it has
    EXPECT_EQ(Character_TakeHit(attacker, w, 0, kHitFromPlayer, 0), 1);
    EXPECT_TRUE(Sent("TakenHitFromPlayer"));
    EXPECT_FALSE(Sent("TakenHit"));
    EXPECT_FALSE(Sent("LostHitPoints"));
    EXPECT_EQ(w->typeBlock.action.id, 40); // TakeHit
    EXPECT_EQ(w->typeBlock.action.animation, 63);
    EXPECT_EQ(w->hitPoints, 3);
}

TEST_F(CharacterHitsTest, AOnePointVictimLosesExactlyOneToAKill)
{
    CharacterInstance* v = Victim(3);
    v->flags4564 |= 0x2000; // +4565 bit 5
    EXPECT_EQ(Character_TakeHit(nullptr, v, -1, kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 2);
}

TEST_F(CharacterHitsTest, HitSoundsInAndOutOfVehicleAreas)
{
    game::test::GameSounds sounds({113, 61, 117});
    ASSERT_TRUE(sounds.ok());
    CharacterInstance* attacker = Player();
    struct Case {
        int32_t vehicle;
        uint32_t flags;
        int32_t sound;
    };
    for (const Case& k : {Case{0, kHitPunch, 113}, Case{1, kHitPunch, 61}, Case{1, kHitPunch | kHitHeavy, 117},
                          Case{0, kHitHeavy, 117}}) {
        gVehicleAreaFlag = k.vehicle;
        sounds.TakeStarted();
        CharacterInstance* v = Victim(5);
        Character_TakeHit(attacker, v, 1, k.flags | kHitFromPlayer, 0);
        const std::vector<std::string> started = sounds.TakeStarted();
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.front(), game::test::GameSounds::Name(k.sound)) << k.vehicle << " " << k.flags;
    }
}

// ---- reactions, stuns and shields -------------------------------------------

TEST_F(CharacterHitsTest, APlayerHitByABoltWithoutAHurtAnimationShowsNoReaction)
{
    // A bolt-type table whose type 3 binds no hit animation.
    BoltType records[4];
    records[3].animation = 0;
    BoltTypeTable table{records, nullptr, 4};
    BoltTypeTable* savedTable = gBoltTypeTable;
    gBoltTypeTable = &table;
    CharacterInstance* p = Player();
    p->lastBoltType = 3;
    p->typeBlock.action.id = 7;
    Character_HitReaction(p, nullptr, 1, 1);
    EXPECT_EQ(p->typeBlock.action.id, 7);
    // A type that binds one the model has makes the player react with it.
    records[3].animation = 445;
    Anims({445});
    Character_HitReaction(p, nullptr, 1, 1);
    EXPECT_EQ(p->typeBlock.action.animation, 445);
    // A bolt type the table does not hold binds nothing: no reaction either.
    CharacterInstance* q = Player();
    q->lastBoltType = 9;
    q->typeBlock.action.id = 7;
    Character_HitReaction(q, nullptr, 1, 1);
    EXPECT_EQ(q->typeBlock.action.id, 7) << "no such bolt type";
    gBoltTypeTable = savedTable;
}

TEST_F(CharacterHitsTest, AVictimWithoutHurtAnimationsKeepsItsAction)
{
    Anims({});
    CharacterInstance* v = Victim(3);
    v->typeBlock.action.id = 7;
    v->lastBoltType = -1;
    Character_HitReaction(v, nullptr, 1, 1);
    EXPECT_EQ(v->typeBlock.action.id, 7);
    Anims({445});
    v->lastBoltType = gBasicBoltType;
    Character_HitReaction(v, nullptr, 1, 1);
    EXPECT_EQ(v->typeBlock.action.id, 40);
    EXPECT_EQ(v->typeBlock.action.animation, 445);
    // A punch draws no hurt animation of the basic bolt's list.
    v->typeBlock.action.id = 7;
    CharacterInstance* puncher = Victim(2);
    gHitActions.punch = 43;
    puncher->typeBlock.action.id = gHitActions.punch;
    Character_HitReaction(v, puncher, 1, 1);
    EXPECT_EQ(v->typeBlock.action.id, 7);
}

TEST_F(CharacterHitsTest, AHitReactionTurnsTheVictimToItsAttackerOnlyWhenAskedAndTheVictimTurnsToAttackers)
{
    Anims({445});
    struct Case {
        int32_t turn;
        bool turnsToAttackers;
        int attacker; // 0 none, 1 another, 2 the victim itself
        bool turns;
    };
    const Case cases[] = {
        {1, true, 1, true},
        {0, true, 1, false},  // not asked to
        {1, false, 1, false}, // not a victim that turns
        {1, true, 0, false},  // no one to face
        {1, true, 2, false},  // its own blow
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << k.turn << " turns " << k.turnsToAttackers << " attacker "
                                        << k.attacker);
        CharacterInstance* v = Victim(3);
        CharacterInstance* other = Victim(3);
        v->lastBoltType = gBasicBoltType;
        v->sched = k.turnsToAttackers ? kCharTurnsToAttackers : 0u;
        v->centre[0] = 1.0f, v->centre[2] = 1.0f;
        other->centre[0] = 3.0f, other->centre[2] = 1.0f; // due +x: yaw 16384
        v->yaw = v->targetYaw = v->bodyYaw = 0;
        CharacterInstance* attacker = k.attacker == 1 ? other : k.attacker == 2 ? v : nullptr;
        Character_HitReaction(v, attacker, 0, k.turn);
        ASSERT_EQ(v->typeBlock.action.id, gHitActions.takeHit);
        EXPECT_EQ(v->yaw, k.turns ? 16384 : 0);
        EXPECT_EQ(v->bodyYaw, k.turns ? 16384 : 0);
    }
}

TEST_F(CharacterHitsTest, StunsOfPlayersNeedTheirFlagAndOneCandidateDrawsNoRandomNumber)
{
    CharacterInstance* p = Player();
    EXPECT_EQ(Character_Stun(p, nullptr, 1.0f, 0, 13, -1, 0.0f), 0);
    EXPECT_EQ(Character_Stun(p, nullptr, 1.0f, kHitStunsPlayers, 13, -1, 0.0f), 1);
    // Two candidates draw one random number more than one does.
    const auto draws = [this](std::initializer_list<int32_t> anims) {
        Anims(anims);
        CharacterInstance* w = Victim(3);
        const uint32_t before = Game_GetRandomSeed();
        EXPECT_EQ(Character_Stun(w, nullptr, 1.0f, 0, 13, -1, 0.0f), 1);
        const uint32_t after = Game_GetRandomSeed();
        int32_t n = 0;
        for (uint32_t seed = before; seed != after && n < 100; ++n)
            seed = (seed * 9421u + 1u) & 0xFFFFu;
        return n;
    };
    const int32_t two = draws({175, 176});
    const int32_t one = draws({175});
    EXPECT_EQ(two, one + 1);
    CharacterInstance* v = Victim(3);
    EXPECT_EQ(Character_Stun(v, nullptr, 1.0f, 0, 13, -1, 0.0f), 1);
    EXPECT_EQ(v->typeBlock.action.animation, 175);
    EXPECT_EQ(Character_TakeHitEx(v, nullptr, 1.0f, kHitNeverStun, 13, -1, 0.0f), 0);
    EXPECT_EQ(Character_StunTest(v, 0, nullptr, 0), 1);
}

// The stun's phase, length and slide by its animation: a plain stun turns the
// victim to its attacker and slides it back for the animation's length (a
// looping one for the stun time); a held one and a forced one start in the
// stunned phase without sliding or turning.
TEST_F(CharacterHitsTest, AStunTurnsToTheAttackerAndSlidesForItsAnimationUnlessHeld)
{
    gFightSettings.stunTime = 3.0f;
    struct Case {
        int32_t animation;
        int32_t forced;
        bool cycle;
        float zSpeed;
        uint8_t phase;
        float timer, slide;
        bool turns;
    } const cases[] = {
        {kAnimStun, -1, false, 0.0f, 0, 0.5f, 1.0f, true},      // no speed of its own: 1.0
        {kAnimStun, -1, false, 0.3f, 0, 0.5f, 0.8f, true},      // a slow one is brisker
        {kAnimStun, -1, false, 1.6f, 0, 0.5f, 1.6f, true},      // a fast one keeps its speed
        {kAnimStun, -1, true, 0.0f, 0, 2.0f, 1.0f, true},       // a looping one lasts the stun time asked for
        {kAnimStunned, -1, false, 0.0f, 1, 0.5f, 1.0f, false},  // held: its own length
        {kAnimStun, kAnimStun, false, 0.0f, 1, 3.0f, 0.0f, false}, // forced: the game's stun time, still
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << k.animation << " forced " << k.forced << " cycle " << k.cycle
                                        << " speed " << k.zSpeed);
        model_->Have({k.animation}, 0.5f);
        model_->Data(k.animation).zSpeed = k.zSpeed;
        const_cast<CharAnimEntry*>(CharDef_AnimEntry(&model_->definition, k.animation))->cycle = k.cycle;
        CharacterInstance* v = Victim(3);
        CharacterInstance* attacker = Victim(3);
        v->centre[0] = 1.0f, v->centre[2] = 1.0f;
        attacker->centre[0] = 3.0f, attacker->centre[2] = 1.0f; // due +x: yaw 16384
        v->yaw = v->targetYaw = v->bodyYaw = 0;
        ASSERT_EQ(Character_Stun(v, attacker, 2.0f, 0, 1, k.forced, 0.0f), 1);
        const CharActionBlock& a = v->typeBlock.action;
        EXPECT_EQ(a.id, gHitActions.stunned);
        EXPECT_EQ(a.animation, k.animation);
        EXPECT_EQ(a.subState, k.phase);
        EXPECT_NEAR(a.timer, k.timer, 0.04f);
        EXPECT_FLOAT_EQ(a.velocityZ, k.slide);
        EXPECT_EQ(v->targetYaw, k.turns ? 16384 : 0);
        EXPECT_EQ(v->bodyYaw, k.turns ? 16384 : 0);
        // Its movement handler slides it straight back, away from the attacker, while it slides at all.
        CharAction_StunnedMove(v, 0, nullptr, 0.0f, nullptr);
        EXPECT_NEAR(v->desiredVelocity[0], k.phase == 0 ? -k.slide : 0.0f, 1e-3f);
        EXPECT_NEAR(v->desiredVelocity[2], 0.0f, 1e-3f);
    }
}

// A player's stun may make the victim fall: with a full "stun_die_chance" its
// stun-and-fall animation is the one chosen, with none the stun pairs are.
TEST_F(CharacterHitsTest, TheStunDieChanceChoosesTheStunAndFallAnimation)
{
    model_->Have({209, kAnimStun}, 0.5f);
    CharacterInstance* p = Player();
    p->centre[0] = 2.0f;
    for (const uint8_t chance : {uint8_t(128), uint8_t(0)}) {
        params[0].stunDieChance = chance;
        CharacterInstance* v = Victim(3);
        ASSERT_EQ(Character_Stun(v, p, 2.0f, 0, 2, -1, 0.0f), 1);
        EXPECT_EQ(v->typeBlock.action.animation, chance ? 209 : kAnimStun) << int(chance);
    }
}

TEST_F(CharacterHitsTest, AOnePointShieldHitForThreeBreaksAndTheNextHitReachesTheHitPoints)
{
    CharacterInstance* v = Victim(3);
    v->typeBlock.shield = 1.0f;
    v->typeBlock.shieldHitPoints = 1;
    EXPECT_EQ(Character_TakeHit(nullptr, v, 3, kHitBlockable | kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(v->typeBlock.shield, 0.0f);
    EXPECT_EQ(v->typeBlock.shieldHitPoints, 0);
    EXPECT_EQ(v->hitPoints, 3);
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitBlockable | kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 2);
}

TEST_F(CharacterHitsTest, DeactivationKeepsTheShieldAndEndsThroughTheReactivation)
{
    gFixedActions.deactivated = 50;
    gHitActions.activate = 51;
    Anims({67, 133});
    CharacterInstance* v = Victim(3);
    v->typeBlock.shield = 2.0f;
    EXPECT_EQ(Character_StartDeactivated(v, 5.0f), 1);
    EXPECT_EQ(v->typeBlock.action.id, 50);
    EXPECT_EQ(v->typeBlock.action.animation, 67);
    EXPECT_FLOAT_EQ(v->typeBlock.action.remaining, 5.0f);
    EXPECT_FLOAT_EQ(v->typeBlock.shield, 2.0f);
    EXPECT_TRUE(Sent("BeenDeactivated"));
    EXPECT_EQ(Character_Disable(v, 4.0f), 0); // not longer than it has left
    EXPECT_EQ(Character_Disable(v, 9.0f), 1);
    v->typeBlock.action.subState = 3;
    Character_Enable(v);
    EXPECT_TRUE(Sent("FreeWhipTied"));
    EXPECT_EQ(v->typeBlock.action.id, 51);
    EXPECT_EQ(v->typeBlock.action.subState, 3);
    CharacterInstance* p = Player();
    p->hurtCooldown = 1.0f;
    EXPECT_EQ(Character_StartDeactivated(p, 5.0f), 0);
    Anims({});
    CharacterInstance* w = Victim(3);
    EXPECT_EQ(Character_StartDeactivated(w, 5.0f), 0);
    // A lethal hit on a character that is switched off instead of dying.
    Anims({67});
    CharacterInstance* x = Victim(1);
    x->flags4760 |= 0x8;
    CharacterInstance* mount = Victim(3);
    x->typeBlock.controller = mount; // riding nothing, it would take no damage at all
    EXPECT_EQ(Character_TakeHit(nullptr, x, -1, kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(x->stateFlags >> 24, 0u);
    EXPECT_EQ(x->hitPoints, 8);
    EXPECT_EQ(x->typeBlock.action.id, 50);
    EXPECT_FLOAT_EQ(x->typeBlock.action.remaining, 1.0e9f);
}

TEST_F(CharacterHitsTest, FinishingHitsNeedAFullStunClockAndLaunchesNeverCostPoints)
{
    CharacterInstance* v = Victim(5);
    v->stunClock = 4.0f;
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFinishing | kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(v->hitPoints, 5);
    EXPECT_NE(v->flags4564 & 0x10u, 0u);
    v->stunClock = 4.5f;
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFinishing | kHitFromNonPlayer, 0), 2);
    EXPECT_EQ(v->stunClock, 0.0f);

    // A launch takes the charged clock; no launch routine moves the victim.
    CharacterInstance* w = Victim(5);
    w->launchClock = 2.9f;
    EXPECT_EQ(Character_TakeHit(nullptr, w, 3, kHitLaunch | kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(w->noFrozenBlock, 0);
    EXPECT_FLOAT_EQ(w->launchClock, 2.9f);
    w->launchClock = 3.0f;
    const float before[3] = {w->position[0], w->position[1], w->position[2]};
    EXPECT_EQ(Character_TakeHit(nullptr, w, 3, kHitLaunch | kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(w->noFrozenBlock, 1);
    EXPECT_EQ(w->launchClock, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w->position[i], before[i]);
    EXPECT_EQ(w->hitPoints, 5);
}

TEST_F(CharacterHitsTest, AOnePointVictimInItsHurtActionGetsLongerProtection)
{
    CharacterInstance* v = Victim(3);
    v->flags4564 |= 0x2000;
    v->typeBlock.action.id = 40; // TakeHit
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer, 0), 0);
    EXPECT_FLOAT_EQ(v->protectionTimer, 2.5f);
    EXPECT_EQ(v->hitPoints, 3);
}

// A blow that costs hit points flashes its victim: drawn, its lighting is
// tinted full red, and the flash runs down to nothing over its length. A hit
// that costs nothing (turned away by the protection the blow left) starts none.
TEST_F(CharacterHitsTest, ABlowThatCostsHitPointsFlashesTheVictimRedUntilTheFlashRunsDown)
{
    CharacterInstance* v = Victim(3);
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 2);
    EXPECT_FLOAT_EQ(v->lighting.switches.hitTime, kCharacterHitFlashTime);
    CharacterTintInputs in;
    in.hitTime = v->lighting.switches.hitTime;
    float m[3] = {};
    CharacterLighting_Multipliers(in, v, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[1], 0.0f);
    EXPECT_FLOAT_EQ(m[2], 0.0f);
    Character_StepHitFlash(v, 0.3f);
    EXPECT_NEAR(v->lighting.switches.hitTime, 0.1f, 1e-6f);
    Character_StepHitFlash(v, 0.3f);
    EXPECT_EQ(v->lighting.switches.hitTime, 0.0f) << "ends at 0, not below (a hit pulse)";

    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer, 0), 0) << "still protected";
    EXPECT_EQ(v->hitPoints, 2);
    EXPECT_EQ(v->lighting.switches.hitTime, 0.0f);
}

TEST_F(CharacterHitsTest, HitsThatDoNoDamageStillSendTheirMessages)
{
    level_.flags = 0; // creatures hurt no one here
    CharacterInstance* v = Victim(3);
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 3);
    EXPECT_TRUE(Sent("TakenHit"));
    EXPECT_FALSE(Sent("LostHitPoints"));
    CharacterInstance* goodie = Victim(3);
    goodie->sideFlags = kCharAIControlled;
    CharacterInstance* player = Player();
    Character_TakeHit(player, goodie, 1, kHitFromPlayer, 0);
    EXPECT_EQ(goodie->hitPoints, 3);
    gHitSettings.playerHitSwitch = 1;
    goodie->protectionTimer = 0.0f;
    Character_TakeHit(player, goodie, 1, kHitFromPlayer, 0);
    EXPECT_EQ(goodie->hitPoints, 2);
    EXPECT_EQ(Character_TakeHit(nullptr, v, 1, kHitFromNonPlayer | kHitThroughProtection, 0), 1);
    EXPECT_EQ(v->hitPoints, 2);
}

// The states a hit leaves run on in the action's hit step, frame by frame:
// the flinch and the stun last their half-second animation, and the flight
// of a death in the air goes on past its first frame.
TEST_F(CharacterHitsTest, TheReactionStunAndFlightAHitStartsLastInTheActionsHitStep)
{
    Keep(gGameConfig);
    Keep(Game_FrameTime);
    Keep(gActionTypes);
    Keep(gActionTypeCount);
    ActionTypes_Install(); // the game's own rows of the hit states
    gHitActions.takeHit = kActionTakeHit;
    gHitActions.stunned = kActionStunned;
    gHitActions.dieAir = kActionDieAir;
    model_->Have({63, 173, 207}, 0.5f);
    Game_FrameTime = 1.0f / 60.0f;
    const auto framesIn = [](CharacterInstance* c, int16_t action) {
        int frames = 0;
        while (c->typeBlock.action.id == action && c->hitPoints > 0 && frames < 600) {
            CharAction_HitStep(c);
            ++frames;
        }
        return frames;
    };
    CharacterInstance* flinch = Victim(3);
    flinch->lastBoltType = gBasicBoltType; // its reaction picks among the hurt animations it has
    Character_HitReaction(flinch, nullptr, 1, 1);
    ASSERT_EQ(flinch->typeBlock.action.id, kActionTakeHit);
    // The type's animation choice keeps the flinch the hit chose playing.
    CharAnimRoutine_Default(flinch);
    EXPECT_EQ(flinch->animation.next, 63);
    EXPECT_NEAR(framesIn(flinch, kActionTakeHit), 30, 2);

    CharacterInstance* stun = Victim(3);
    const_cast<CharAnimEntry*>(CharDef_AnimEntry(&model_->definition, 173))->cycle = 0; // played once
    ASSERT_EQ(Character_Stun(stun, nullptr, 0.0f, 0, 1, -1, 0.0f), 1);
    ASSERT_EQ(stun->typeBlock.action.id, kActionStunned);
    CharAnimRoutine_Default(stun);
    EXPECT_EQ(stun->animation.next, 173);
    EXPECT_NEAR(framesIn(stun, kActionStunned), 30, 2) << "its stun has no stunned partner: over with its animation";

    CharacterInstance* attacker = Player();
    attacker->stateFlags |= kCharPlayerControlled;
    params[1].dieAirPunchChance = 100;
    attacker->entry = &entries[1];
    gGameConfig.dieAirMode = 1;
    gGameConfig.dieAirSpeed = 2.0f;
    actiontest::TypeAnims flyer(2); // with the fall and the die-in-the-air animations
    flyer.Have({kAnimFall, 207}, 0.5f);
    CharacterInstance* flung = Victim(1);
    flyer.Give(flung);
    flung->sideFlags = kCharSideBaddie;
    ASSERT_EQ(Character_TakeHit(attacker, flung, 1, kHitFromPlayer | kHitPunch | kHitNeverStun, 0), 0);
    ASSERT_EQ(flung->typeBlock.action.id, kActionDieAir);
    CharAction_HitStep(flung);
    EXPECT_EQ(flung->hitPoints, 1) << "still in the air after a frame";
    EXPECT_EQ(flung->typeBlock.action.id, kActionDieAir);
}

TEST_F(CharacterHitsTest, ALethalPunchSendsTheVictimFlyingOnlyWithDieAirOn)
{
    Keep(gGameConfig);
    gHitActions.dieAir = 60;
    Anims({207});
    // The victims' type has the fall and the die-in-the-air animations.
    actiontest::TypeAnims model(2);
    model.Have({kAnimFall, 207});
    CharacterInstance* attacker = Player();
    attacker->stateFlags |= kCharPlayerControlled;
    params[1].dieAirPunchChance = 100;
    attacker->entry = &entries[1];
    gGameConfig.dieAirMode = 0;
    CharacterInstance* v = Victim(1);
    model.Give(v);
    v->sideFlags = kCharSideBaddie;
    EXPECT_EQ(Character_TakeHit(attacker, v, 1, kHitFromPlayer | kHitPunch | kHitNeverStun, 0), 2);
    gGameConfig.dieAirMode = 1;
    gGameConfig.dieAirSpeed = 2.0f;
    CharacterInstance* w = Victim(1);
    model.Give(w);
    w->sideFlags = kCharSideBaddie;
    w->centre[2] = 3.0f;
    EXPECT_EQ(Character_TakeHit(attacker, w, 1, kHitFromPlayer | kHitPunch | kHitNeverStun, 0), 0);
    EXPECT_EQ(w->typeBlock.action.id, 60);
    EXPECT_EQ(w->typeBlock.action.animation, 207);
    EXPECT_EQ(w->hitPoints, 1);
    EXPECT_GT(w->typeBlock.action.velocityZ, 0.0f); // away from the attacker
    EXPECT_NEAR(w->typeBlock.action.velocityX, 0.0f, 1e-5f);
    // No special death: it dies.
    CharacterInstance* x = Victim(1);
    model.Give(x);
    x->sideFlags = kCharSideBaddie;
    EXPECT_EQ(Character_TakeHit(attacker, x, 1, kHitFromPlayer | kHitPunch | kHitNeverStun, 1), 2);
}

// The die-in-the-air roll refuses, and the lethal punch kills: a player's
// character steered by the computer, a frozen victim, a heavy victim, a
// victim whose type cannot fall.
TEST_F(CharacterHitsTest, TheDieInTheAirRollRefusesWhatThePunchCannotThrow)
{
    Keep(gGameConfig);
    gHitActions.dieAir = 60;
    Anims({207});
    gGameConfig.dieAirMode = 1;
    actiontest::TypeAnims model(2);
    model.Have({kAnimFall, 207});
    actiontest::TypeAnims stiff(3);
    stiff.Have({207});
    params[1].dieAirPunchChance = 100;
    struct Case {
        const char* what;
        bool steered, frozen, heavy, cannotFall;
    } cases[] = {{"thrown", false, false, false, false},
                 {"steered player", true, false, false, false},
                 {"frozen", false, true, false, false},
                 {"heavy", false, false, true, false},
                 {"cannot fall", false, false, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CharacterInstance* attacker = Player();
        attacker->entry = &entries[1];
        if (!k.steered)
            attacker->stateFlags |= kCharPlayerControlled;
        CharacterInstance* v = Victim(1);
        (k.cannotFall ? stiff : model).Give(v);
        v->sideFlags = kCharSideBaddie;
        if (k.frozen) {
            gFixedActions.frozen = 45;
            v->statusBits2 |= 0x80000u;
        }
        if (k.heavy)
            v->knockDownGuard |= 0x20;
        const bool thrown = std::string(k.what) == "thrown";
        EXPECT_EQ(Character_TakeHit(attacker, v, 1, kHitFromPlayer | kHitPunch | kHitNeverStun, 0), thrown ? 0 : 2);
        EXPECT_EQ(v->typeBlock.action.id, thrown ? 60 : -1);
        gFixedActions.frozen = -1;
    }
}

} // namespace

TEST_F(CharacterHitsTest, ActionImmunitiesAndWhatPassesThem)
{
    Keep(gActionTypes);
    Keep(gActionTypeCount);
    static ActionType actions[60];
    actions[50].flags2 = 0x4; // a casting action
    gActionTypes = actions;
    gActionTypeCount = 60;
    gHitActions.grabThrow = 43;
    gHitActions.landLunge = 44;
    gHitActions.landSlam = 45;
    gHitActions.landJump = 46;
    gFixedActions.jump = 47;
    gFixedActions.specialMoveAttacker = 48;
    gFixedActions.deactivated = 49;
    struct Case {
        int16_t action;
        uint8_t subState;
        int16_t animation;
        int32_t damage;
        uint32_t flags;
        int32_t hit;
    } cases[] = {
        {43, 0, 0, 1, kHitFromNonPlayer, 0},             // GrabThrow
        {44, 0, 0, 1, kHitFromNonPlayer, 0},             // LandLunge
        {45, 0, 0, -1, kHitFromNonPlayer | kHitSlam, 1}, // a slam kill passes
        {47, 3, 0, 1, kHitFromNonPlayer, 0},             // Jump, rising
        {47, 1, 0, 1, kHitFromNonPlayer, 1},
        {46, 0, 91, 1, kHitFromNonPlayer, 0},            // LandJump 91 with "super_strength"
        {46, 0, 90, 1, kHitFromNonPlayer, 1},
    };
    for (const Case& k : cases) {
        CharacterInstance* v = Victim(3);
        v->entry->params->traits |= kTypeSuperStrength;
        v->typeBlock.action.id = k.action;
        v->typeBlock.action.subState = k.subState;
        v->typeBlock.action.animation = k.animation;
        EXPECT_EQ(Character_TakeHit(nullptr, v, k.damage, k.flags, 0) != 0, k.hit != 0) << k.action;
        v->entry->params->traits &= ~kTypeSuperStrength;
    }
    // A player attacking in a special move with a partner is immune.
    CharacterInstance* p = Player();
    CharacterInstance* partner = Victim(3);
    p->typeBlock.action.id = 48;
    p->typeBlock.action.target = partner;
    EXPECT_EQ(Character_TakeHit(partner, p, 1, kHitFromNonPlayer, 0), 0);
    EXPECT_EQ(p->hitPoints, 4);
    // Casting players are hit only in mode 1 and by an evil player.
    CharacterInstance* caster = Player();
    caster->typeBlock.action.id = 50;
    CharacterInstance* other = Player();
    other->playerIndex = 1;
    EXPECT_EQ(Character_TakeHit(other, caster, 1, kHitFromPlayer | kHitThroughProtection, 0), 0);
    gHitSettings.castingHitMode = 1;
    EXPECT_EQ(Character_TakeHit(other, caster, 1, kHitFromPlayer | kHitThroughProtection, 0), 0);
    other->entry = &entries[1];
    params[1].flagWords[kFlagWordE] |= 1u << 25; // its type is "evil"
    EXPECT_EQ(Character_TakeHit(other, caster, 1, kHitFromPlayer | kHitThroughProtection, 0), 1);
    EXPECT_EQ(caster->hitPoints, 3);
}

TEST_F(CharacterHitsTest, APlayerBusyAttackingTakesNothingButABoltStillHurts)
{
    gHitActions.punch = 43;
    CharacterInstance* p = Player();
    p->typeBlock.action.id = 43;
    EXPECT_EQ(Character_TakeHit(nullptr, p, 2, kHitFromNonPlayer | kHitThroughProtection, 0), 1);
    EXPECT_EQ(p->hitPoints, 4);
    EXPECT_EQ(Character_TakeHit(nullptr, p, 2, kHitFromNonPlayer | kHitThroughProtection | kHitBolt, 0), 1);
    EXPECT_EQ(p->hitPoints, 2);
}

TEST_F(CharacterHitsTest, DeathsOfAndByPlayersStepTheDifficultyAndJoltTheCamera)
{
    Keep(gGameConfig);
    gGameConfig.playerKillDifficultyStep = 0.125f;
    gGameConfig.playerKilledDifficultyStep = -0.25f;
    // With the adaptive-difficulty extra on a player's kill raises the meter
    // by its step and a player's death lowers it; off, the meter stays.
    const struct {
        bool extraOn;
        float afterKill, afterDeath;
    } cases[] = {{true, 0.875f, 0.625f}, {false, 0.75f, 0.75f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.extraOn ? "extra on" : "extra off");
        AdaptiveExtra(k.extraOn);
        gAdaptive = AdaptiveDifficulty{};
        gAdaptive.level = 1;
        gAdaptive.meter = 0.75f;
        GameCamera* camera = DefaultCameraAt(0.0f, 5.0f, -5.0f);
        CharacterInstance* player = Player();
        CharacterInstance* baddie = Victim(1);
        baddie->sideFlags |= 0x1;
        EXPECT_EQ(Character_TakeHit(player, baddie, -1, kHitFromPlayer | kHitNeverStun, 0), 2);
        EXPECT_FLOAT_EQ(gAdaptive.meter, k.afterKill);
        EXPECT_FLOAT_EQ(camera->joltAmplitude, 0.0f);
        // A non-player's kill of a non-player steps nothing.
        CharacterInstance* other = Victim(1);
        other->sideFlags |= 0x1;
        EXPECT_EQ(Character_TakeHit(nullptr, other, -1, kHitFromNonPlayer | kHitThroughProtection, 0), 2);
        EXPECT_FLOAT_EQ(gAdaptive.meter, k.afterKill);
        CharacterInstance* victim = Player();
        EXPECT_EQ(Character_TakeHit(nullptr, victim, -1, kHitFromNonPlayer | kHitThroughProtection, 0), 2);
        EXPECT_FLOAT_EQ(gAdaptive.meter, k.afterDeath);
        EXPECT_EQ(gAdaptive.level, 1);
        EXPECT_FLOAT_EQ(camera->joltAmplitude, 0.2f) << "the game camera jolts";
        camera->joltAmplitude = 0.0f;
    }
}

TEST_F(CharacterHitsTest, ADeathPaysItsRewardAndAMarkedVictimStaysAtZeroWithoutDying)
{
    // The rewards fly out as stud parts.
    pickup_test::StudsInFlight studs;
    gFixedActions.frozen = 43;
    // A frozen creature drops 50, 60, 70 or 80, as the game's random number picks.
    CharacterInstance* frozen = Victim(1);
    frozen->typeBlock.action.id = 43;
    const CharacterInstance madeFrozen = *frozen;
    std::set<uint64_t> drops;
    for (uint32_t seed = 0; seed < 24; ++seed) {
        *frozen = madeFrozen;
        studs.Clear();
        Game_SetRandomSeed(seed * 2731u);
        EXPECT_EQ(Character_TakeHit(nullptr, frozen, -1, kHitFromNonPlayer | kHitNeverStun, 0), 2);
        drops.insert(studs.Value());
        EXPECT_EQ(studs.Hearts(), 0);
    }
    EXPECT_EQ(drops, (std::set<uint64_t>{50, 60, 70, 80}));
    // In an area that drops coins the type's coin value comes first: a frozen
    // creature of a type worth nothing drops nothing.
    CoinArea coinArea(&level_);
    CharacterInstance* plain = Victim(1);
    plain->typeBlock.action.id = 43;
    studs.Clear();
    Character_TakeHit(nullptr, plain, -1, kHitFromNonPlayer | kHitNeverStun, 0);
    EXPECT_EQ(studs.Value(), 0u);
    params[plain->typeId].coinValue = 300;
    CharacterInstance* coins = Victim(1);
    Character_TakeHit(nullptr, coins, -1, kHitFromNonPlayer | kHitNeverStun, 0);
    EXPECT_EQ(studs.Value(), 300u);
    params[plain->typeId].coinValue = 0;
    coinArea.Leave();
    // A player spills its loss of the first kind from its record unless the lock is set.
    const PlayerStudRecord keptRecord = gPlayerStudRecords[0];
    gPlayerStudRecords[0] = PlayerStudRecord{};
    gPlayerStudRecords[0].studs = 1000;
    studs.Clear();
    CharacterInstance* p = Player();
    Pickups_AttachStudRecord(p, 0);
    const uint64_t lost = Character_GetStudLoss(p, 1);
    ASSERT_GT(lost, 0u);
    gPlayerStudRecords[0].studs = 1000;
    Character_TakeHit(nullptr, p, -1, kHitFromNonPlayer | kHitThroughProtection, 0);
    EXPECT_EQ(studs.Value(), lost);
    EXPECT_EQ(gPlayerStudRecords[0].studs, 1000u - lost);
    gHitSettings.studLossLock = 1;
    studs.Clear();
    CharacterInstance* q = Player();
    Pickups_AttachStudRecord(q, 0);
    Character_TakeHit(nullptr, q, -1, kHitFromNonPlayer | kHitThroughProtection, 0);
    EXPECT_TRUE(studs.Parts().empty());
    EXPECT_EQ(gPlayerStudRecords[0].studs, 1000u - lost);
    gPlayerStudRecords[0] = keptRecord;
    // Marked: it reaches zero but is not killed.
    CharacterInstance* kept = Victim(2);
    kept->flags4556 |= 0x4000;
    EXPECT_EQ(Character_TakeHit(nullptr, kept, -1, kHitFromNonPlayer | kHitNeverStun, 0), 0);
    EXPECT_EQ(kept->hitPoints, 0);
    EXPECT_EQ(kept->stateFlags >> 24, 0u);
}

// Outside coin areas a small drop (the character studs extra's 1250) is
// split into stud kinds at random, for the flourish; in an area that drops
// coins the type's value is split greedily, highest kind first. Either way
// the studs leave the victim's centre.
TEST_F(CharacterHitsTest, ADeathsSmallDropSplitsAtRandomOnlyOutsideCoinAreas)
{
    pickup_test::StudsInFlight studs;
    static const ExtraDefinition kStuds{"CHEAT_CHARACTER_STUDS"};
    Keep(gExtras);
    extras_[0].definition = &kStuds;
    Extras_Init(extras_);
    Extras_SetOn(&kStuds, 1);
    std::set<size_t> counts;
    CharacterInstance* v = Victim(1);
    v->centre[0] = 1.0f;
    v->centre[1] = 0.5f;
    v->centre[2] = -2.0f;
    const CharacterInstance made = *v;
    // The victim killed over 64 seeds: how many studs each drop made.
    const auto killAtEachSeed = [&] {
        counts.clear();
        for (uint32_t seed = 0; seed < 64; ++seed) {
            studs.Clear();
            *v = made;
            Game_SetRandomSeed(seed * 1021u);
            ASSERT_EQ(Character_TakeHit(nullptr, v, -1, kHitFromNonPlayer | kHitNeverStun, 0), 2);
            EXPECT_EQ(studs.Value(), 1250u);
            counts.insert(studs.Parts().size());
            for (const EffectPart* p : studs.Parts())
                for (int i = 0; i < 3; ++i)
                    EXPECT_FLOAT_EQ(p->startPosition[i], v->centre[i]) << "from the victim's centre";
        }
    };
    killAtEachSeed();
    // The greedy split is always one blue, two gold and five silver studs;
    // the random one, drawing kinds until the value is spent, often more.
    EXPECT_GT(counts.size(), 1u) << "split at random";
    Extras_SetOn(&kStuds, 0);

    CoinArea coinArea(&level_);
    params[v->typeId].coinValue = 1250;
    killAtEachSeed();
    EXPECT_EQ(counts, std::set<size_t>{8}) << "greedy in a coin area";
    // A marked victim stays at zero hit points and leaves nothing.
    studs.Clear();
    CharacterInstance* kept = Victim(1);
    kept->flags4556 |= 0x4000;
    EXPECT_EQ(Character_TakeHit(nullptr, kept, -1, kHitFromNonPlayer | kHitNeverStun, 0), 0);
    EXPECT_EQ(kept->hitPoints, 0);
    EXPECT_TRUE(studs.Parts().empty()) << "no drop without the death";
    params[v->typeId].coinValue = 0;
}

namespace {

TEST_F(CharacterHitsTest, ALethalPlayerHitMayOnlyStunAndTheSideChannelCancelsTheChance)
{
    gFightSettings.alwaysStun = 0;
    params[1].traits = kTypeSuperStrength;
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t victimState;
        int32_t noStunBeforeDeath;
        bool strongAttacker;
        std::set<int32_t> results; // over a spread of the game's random numbers
    } cases[] = {
        {"the chance", kHitFromPlayer | kHitPunch, 0, 0, false, {0, 2}},
        {"cancelled by the side channel", kHitFromPlayer | kHitPunch, 0, 1, false, {2}},
        {"never stun", kHitFromPlayer | kHitPunch | kHitNeverStun, 0, 0, false, {2}},
        {"state bit 2", kHitFromPlayer | kHitPunch, 0x4, 0, false, {2}},
        {"state bit 2, heavy", kHitFromPlayer | kHitHeavy, 0x4, 0, false, {0, 2}},
        {"a strong attacker", kHitFromPlayer | kHitPunch, 0, 0, true, {2}},
    };
    for (const Case& k : cases) {
        CharacterInstance* attacker = Player();
        if (k.strongAttacker)
            attacker->entry = &entries[1];
        CharacterInstance* v = Victim(2);
        v->stateFlags |= k.victimState;
        const CharacterInstance madeAttacker = *attacker, madeVictim = *v;
        std::set<int32_t> results;
        int32_t stuns = 0;
        constexpr int32_t kSeeds = 30;
        for (uint32_t seed = 0; seed < kSeeds; ++seed) {
            *attacker = madeAttacker;
            *v = madeVictim;
            gHitSideChannel.noStunBeforeDeath = k.noStunBeforeDeath; // one hit's
            Game_SetRandomSeed(seed * 2179u);
            const int32_t result = Character_TakeHit(attacker, v, -1, k.flags, 0);
            results.insert(result);
            if (result == 0) {
                ++stuns;
                EXPECT_EQ(v->hitPoints, 1) << k.what;
                EXPECT_EQ(v->typeBlock.action.id, gHitActions.stunned) << k.what;
                EXPECT_FLOAT_EQ(v->protectionTimer, 0.4f) << k.what;
            } else {
                EXPECT_EQ(v->stateFlags >> 24, 3u) << k.what;
            }
        }
        EXPECT_EQ(results, k.results) << k.what;
        if (k.results.count(0)) { // about one in three
            EXPECT_TRUE(stuns > kSeeds / 6 && stuns < kSeeds / 2) << k.what << " " << stuns;
        }
    }
}

TEST_F(CharacterHitsTest, CreaturesOutsideTheListAreHurtByOthersOnlyThroughContactHurts)
{
    level_.flags = 0; // creatures hurt no one here
    CharacterInstance* attacker = Victim(3);
    CharacterInstance* v = Victim(3);
    EXPECT_EQ(Character_TakeHit(attacker, v, 1, kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 3) << "a plain creature's blow does nothing";
    EXPECT_TRUE(Sent("TakenHit"));
    attacker->flags4556 |= 0x8000; // hurts on contact
    attacker->typeBlock.action.id = kActionDieTargeted;
    EXPECT_EQ(Character_TakeHit(attacker, v, 1, kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 2);
    EXPECT_NE(attacker->typeBlock.action.flags & 0x40u, 0u) << "marked while dying targeted";
}

TEST_F(CharacterHitsTest, AVictimOnTheDetachedPadTakesNoDamage)
{
    GamePadState pad;
    gHitSettings.detachedPad = &pad;
    CharacterInstance* v = Victim(3);
    v->typeBlock.control = &pad;
    EXPECT_EQ(Character_TakeHit(nullptr, v, 2, kHitFromNonPlayer, 0), 1);
    EXPECT_EQ(v->hitPoints, 3);
    EXPECT_TRUE(Sent("TakenHit"));
    EXPECT_EQ(Character_TakeHit(nullptr, v, 2, kHitFromNonPlayer | kHitThroughProtection, 0), 1);
    EXPECT_EQ(v->hitPoints, 1);
}

TEST_F(CharacterHitsTest, BeastsAndBackToNormalTypesAreRestoredUnlessTheHitSaysDie)
{
    entries[1].kindFlags |= 1u << 30;                     // "beast"
    params[2].flagWords[kFlagWordD] |= 1u << 10;          // "deactivate_backtonormal"
    gFixedActions.deactivated = 45;
    CharacterInstance* beast = Victim(2);
    beast->entry = &entries[1];
    EXPECT_EQ(Character_TakeHit(nullptr, beast, -1, kHitFromNonPlayer | kHitNeverStun, 0), 0);
    EXPECT_EQ(beast->hitPoints, 8);
    EXPECT_FLOAT_EQ(beast->protectionTimer, 0.4f);
    EXPECT_EQ(beast->stateFlags >> 24, 0u);
    beast->protectionTimer = 0.0f;
    EXPECT_EQ(Character_TakeHit(nullptr, beast, 1, kHitFromNonPlayer | kHitNeverStun, 0), 1);
    EXPECT_EQ(beast->hitPoints, 7) << "a hit that does not kill costs points";
    beast->protectionTimer = 0.0f;
    EXPECT_EQ(Character_TakeHit(nullptr, beast, -1, kHitFromNonPlayer | kHitNeverStun | kHitRestoresNot, 0), 2);

    CharacterInstance* machine = Victim(5);
    machine->entry = &entries[2];
    machine->typeBlock.action.id = 45;
    EXPECT_EQ(Character_TakeHit(nullptr, machine, 1, kHitFromNonPlayer | kHitNeverStun, 0), 0);
    EXPECT_EQ(machine->hitPoints, 8) << "any hit while deactivated restores it";
    EXPECT_FLOAT_EQ(machine->protectionTimer, 0.0f);
}

TEST_F(CharacterHitsTest, ALethalHitEndsATakeOverAndACreaturesCarriedStudsSpill)
{
    pickup_test::StudsInFlight studs;
    // The game's release unlinks both partners.
    CharacterInstance* rider = Victim(2);
    CharacterInstance* mount = Victim(3);
    rider->typeBlock.controller = mount;
    mount->typeBlock.controller = rider;
    EXPECT_EQ(Character_TakeHit(nullptr, rider, -1, kHitFromNonPlayer | kHitNeverStun, 0), 0);
    EXPECT_EQ(rider->typeBlock.controller, nullptr);
    EXPECT_EQ(mount->typeBlock.controller, nullptr);
    EXPECT_EQ(rider->stateFlags >> 24, 0u);

    StudContainer box;
    box.studs = 70; // seven of the smallest studs
    CharacterInstance* carrier = Victim(1);
    carrier->studContainer = &box;
    EXPECT_EQ(Character_TakeHit(nullptr, carrier, -1, kHitFromNonPlayer | kHitNeverStun, 0), 2);
    EXPECT_EQ(studs.Value(), 70u);
    EXPECT_EQ(box.studs, 0);
    gHitSettings.keepCarriedStuds = 1;
    box.studs = 70;
    CharacterInstance* keeper = Victim(1);
    keeper->studContainer = &box;
    Character_TakeHit(nullptr, keeper, -1, kHitFromNonPlayer | kHitNeverStun, 0);
    EXPECT_EQ(box.studs, 70);
    EXPECT_EQ(studs.Value(), 70u) << "nothing more spilled";
}

TEST_F(CharacterHitsTest, KillingAnUntargetableBaddieStepsNoDifficulty)
{
    AdaptiveExtra(true);
    gAdaptive = AdaptiveDifficulty{};
    gAdaptive.meter = 0.75f;
    entries[1].kindFlags |= 1u << 19; // "untargetable"
    CharacterInstance* player = Player();
    CharacterInstance* baddie = Victim(1);
    baddie->sideFlags |= 0x1;
    baddie->entry = &entries[1];
    EXPECT_EQ(Character_TakeHit(player, baddie, -1, kHitFromPlayer | kHitNeverStun, 0), 2);
    EXPECT_FLOAT_EQ(gAdaptive.meter, 0.75f);
    EXPECT_TRUE(Sent("BeenKilled"));
}

// A driven vehicle on a real vehicle manager: the armour comes off at a hit
// that reaches it, and a player's hit that empties it drops one pickup.
TEST_F(CharacterHitsTest, AHitReachingAVehicleKnocksItsArmourOffAndAPlayerEmptyingItGetsAPickup)
{
    Keep(gVehicleManager);
    pickup_test::StudsInFlight studs; // the emptied vehicle's pickup flies out as a real stud part
    auto manager = std::make_unique<VehicleManager>();
    gVehicleManager = manager.get();
    manager->flags = VEHICLE_MANAGER_LOADED;
    CharacterInstance* car = Victim(2);
    car->flags4548 |= 1u << 20;
    car->vehicleFlags |= kCharVehicleArmoured;
    VehicleInstance* vi = &manager->instances[0];
    vi->character = car;
    manager->active[manager->activeCount++] = vi;
    CharacterInstance* player = Player();
    player->stateFlags |= kCharPlayerControlled;
    const uint32_t flags = kHitFromPlayer | kHitNeverStun;

    car->protectionTimer = 1.0f;
    EXPECT_EQ(Character_TakeHit(player, car, 1, flags, 0), 0);
    EXPECT_NE(car->vehicleFlags & kCharVehicleArmoured, 0u) << "a hit stopped by protection does not reach it";
    EXPECT_EQ(vi->flags & VEHICLE_ARMOUR_OFF, 0u);

    car->protectionTimer = 0.0f;
    EXPECT_EQ(Character_TakeHit(player, car, 1, flags, 0), 1);
    EXPECT_EQ(car->vehicleFlags & kCharVehicleArmoured, 0u);
    EXPECT_NE(vi->flags & VEHICLE_ARMOUR_OFF, 0u);
    EXPECT_TRUE(studs.Parts().empty()) << "one hit point left";

    car->protectionTimer = 0.0f;
    Character_TakeHit(player, car, 1, flags, 0);
    EXPECT_LT(car->hitPoints, 1);
    EXPECT_EQ(studs.Parts().size(), 1u);
    EXPECT_EQ(studs.Value(), 10u);
    gVehicleManager = nullptr;
}

} // namespace

// A light beam's hit on a player's beam record reaches the character in that
// slot as a hit of the beam's kind; a record of no slot hits nobody.
TEST_F(CharacterHitsTest, ALightBeamsHitOnAPlayersRecordReachesTheCharacterInThatSlot)
{
    Keep(gLightBeamCharacters);
    CharacterInstance* const kept = PlayerSlots[0];
    CharacterInstance* p = Player();
    p->stunClock = 4.0f;
    PlayerSlots[0] = p;
    LightBeamCharacter_Step(nullptr, p, false);
    ASSERT_NE(gLightBeamCharacters[0], nullptr);
    LightBeamCharacter stranger;
    LightBeam_HitCharacter(&stranger, kLightDamage);
    EXPECT_EQ(p->flags4564 & 0x10u, 0u) << "not the player's record";
    LightBeam_HitCharacter(gLightBeamCharacters[0], kLightDamage);
    EXPECT_NE(p->flags4564 & 0x10u, 0u) << "a finishing hit short of the full stun clock";
    EXPECT_EQ(p->hitPoints, 4);
    p->stunClock = 4.5f;
    LightBeam_HitCharacter(gLightBeamCharacters[0], kLightDamage);
    EXPECT_EQ(p->stunClock, 0.0f);
    EXPECT_LT(p->hitPoints, 4);
    PlayerSlots[0] = kept;
}
