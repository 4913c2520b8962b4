// The attack rows on records of the real character pool, reached through the
// game's action table by name: who is attacked, how the creature is steered,
// and when the fire buttons are pressed.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIMoveOrdersTestSupport_test.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/actions/ActionIds.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The record is file-wide and gMoves refers to the vector inside it, so gMoves.clear() in a test
// empties the record itself. SetUp clears it as well, because orders would otherwise carry over
// from one test to the next.
aitest::MoveOrders gOrders;
std::vector<aitest::GivenMove>& gMoves = gOrders.moves;

// The rows read global state, so SetUp keeps the old globals and sets known values, and TearDown
// puts the kept ones back. A typical test makes its characters with Make, links them with Oppose,
// drives a row with Run, then reads the pad, gMoves and instance_.lookAt.
class AIGameAttackRows : public testing::Test {
protected:
    void SetUp() override
    {
        characters_.emplace(true);
        ASSERT_NE(characters_->pool, nullptr);
        keptWorld_ = gAIGameWorld;
        keptSightPool_ = gCharacterLevel.pool;
        gCharacterLevel.pool = characters_->pool; // whose line-of-sight table the rows read
        keptFrame_ = Game_FrameTime;
        keptSeed_ = Game_GetRandomSeed();
        // The player slots start out empty, so a character counts as a player on the line of fire
        // only when a test puts it into a slot itself.
        for (int i = 0; i < kMaxPlayers; ++i)
            keptSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        gAIGameWorld = AIGameWorldState{};
        gAIGameAllowFightingInMiniCut = 0;
        gAIGameAttacking = 0;
        // Timers advance by a tenth of a second per update, so 40 updates stand for four seconds.
        // The fixed seed below makes the random part of the firing intervals the same on each run.
        Game_FrameTime = 0.1f;
        Game_SetRandomSeed(1);
        gOrders.Clear();
    }
    void TearDown() override
    {
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots_[i];
        Game_SetRandomSeed(keptSeed_);
        Game_FrameTime = keptFrame_;
        gAIGameWorld = keptWorld_;
        // The global pool pointer goes back before reset() destroys the object that supplied the
        // test pool, so it isn't left pointing into a destroyed pool.
        gCharacterLevel.pool = keptSightPool_;
        characters_.reset();
    }
    // An active character at (x, 0, z) with a pad of its own.
    CharacterInstance* Make(const char* name, float x, float z)
    {
        CharacterInstance* c = characters_->Add(name, kCharInUse | kCharActive);
        c->ai.spawnerSlot = 255;
        // Position, previous position and centre agree, so the character starts at rest. Tests
        // that move someone later often change position alone, and set centre too in some of the
        // shooting cases.
        c->position[0] = c->previousPosition[0] = c->centre[0] = x;
        c->position[2] = c->previousPosition[2] = c->centre[2] = z;
        c->scaledRadius = 0.25f;
        c->onScreen = 1;
        // No action is under way at -1; tests write a stun or a hit here to see the rows hold
        // back, and -1 again to end it.
        c->typeBlock.action.id = -1;
        pads_.emplace_back();
        c->typeBlock.control = &pads_.back();
        gOrders.Arm(&c->ai.creature);
        return c;
    }
    // The opponent, seen by the pool's line-of-sight table.
    void Oppose(CharacterInstance* self, CharacterInstance* other)
    {
        // The link is one-way: self gets an opponent and a sight bit in its own entry, while other
        // learns nothing of self. The bit is ORed in, so earlier sight bits survive; a test hides
        // the opponent by writing 0 over the entry.
        self->ai.creature.opponent = &other->ai.creature;
        characters_->pool->sight[self->index] |= Character_Bit(other->index);
    }
    static uint32_t Pressed(const CharacterInstance* c) { return c->typeBlock.control->requested; }
    // Both words are zeroed so that a press left by an earlier Run can't pass for a new one.
    static void Clear(CharacterInstance* c) { c->typeBlock.control->requested = c->typeBlock.control->flags = 0; }
    // With first = 1 the row starts afresh and takes its words; with first = 0 it carries on from
    // what instance_ holds, which is why the follow-up calls pass no words. The result is 1 once
    // the row is done, otherwise 0. A null self stands for a level script and has no move orders
    // to collect.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        const int32_t done = AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
        if (self)
            gOrders.Take(&self->ai.creature);
        return done;
    }

    std::optional<AIGameTestCharacterPool> characters_;
    // A deque keeps its elements in place when it grows at the end, so the control pointers handed
    // out by Make stay valid. A vector could move the pads and leave them dangling.
    std::deque<GamePadState> pads_;
    AIScriptInstance instance_{};
    AIGameWorldState keptWorld_;
    CharacterPool* keptSightPool_ = nullptr;
    float keptFrame_ = 0.0f;
    uint32_t keptSeed_ = 0;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
};

constexpr uint32_t kAction = 0x80, kSpecial = 0x20;

TEST_F(AIGameAttackRows, AttackOpponentWithoutAnOpponentIsNeverDone)
{
    CharacterInstance* self = Make("guard", 0, 0);
    for (int32_t first : {1, 0, 0}) {
        // Lowered before each call, so the check below proves that this very call raised it, on
        // the starting update and on both later ones.
        gAIGameAttacking = 0;
        EXPECT_EQ(Run("AttackOpponent", {"return_when_attack"}, self, first), 0);
        EXPECT_EQ(gAIGameAttacking, 1) << "every call raises the fighting switch";
    }
    EXPECT_EQ(Pressed(self), 0u);
    EXPECT_TRUE(gMoves.empty());
}

TEST_F(AIGameAttackRows, AttackOpponentClosesInAndStrikesWithinReach)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 0, 5);
    Oppose(self, foe);
    // Reach is 0.25 + 0.2 + 0.25 = 0.7. At distance 5 the foe is beyond both that and the goal
    // range of 1.0, so the row moves and presses nothing.
    EXPECT_EQ(Run("AttackOpponent", {"goalrange=1.0", "return_when_attack", "attack_override=PUNCH_2"}, self), 0);
    ASSERT_EQ(gMoves.size(), 1u);
    EXPECT_EQ(gMoves[0].mode, 1) << "approaches the target's last position";
    EXPECT_FLOAT_EQ(gMoves[0].point[2], 5.0f);
    EXPECT_EQ(Pressed(self), 0u) << "out of reach";
    EXPECT_EQ(self->attackOverride, 2);
    EXPECT_NE(self->behaviourFlags[0] & (1u << 12), 0u) << "attacking";

    // Within target radius + attack range (0.2) + own radius: it strikes.
    foe->position[2] = 0.6f;
    gMoves.clear();
    // At 0.6 the foe is inside the reach of 0.7 and the goal range of 1.0, so the row presses and
    // orders no move. The goal range and return_when_attack still hold from the first call.
    EXPECT_EQ(Run("AttackOpponent", {}, self, 0), 1) << "return_when_attack: done on the press";
    EXPECT_EQ(Pressed(self) & kAction, kAction);
    EXPECT_TRUE(gMoves.empty()) << "within the goal range it only looks";
    // The look target is a pointer to the foe's own position, so this compares addresses, not
    // coordinates.
    EXPECT_EQ(instance_.lookAt, foe->position);

    // A stunned target is not struck.
    Clear(self);
    foe->typeBlock.action.id = kActionStunned;
    EXPECT_EQ(Run("AttackOpponent", {}, self, 0), 0);
    EXPECT_EQ(Pressed(self), 0u);
}

TEST_F(AIGameAttackRows, AttackOpponentHoldsOffWhenTheTargetCannotBeAttacked)
{
    CharacterInstance* self = Make("guard", 0, 0);
    // At 0.5 the foe is well within reach, so a missing press below comes from the condition under
    // test and not from distance.
    CharacterInstance* foe = Make("thief", 0, 0.5f);
    Oppose(self, foe);
    struct Case {
        const char* what;
        void (*set)(CharacterInstance*);
        std::vector<std::string> words;
    } cases[] = {
        {"player in grace time", [](CharacterInstance* t) { t->stateFlags |= kCharPlayerControlled, t->graceTimer = 2.0f; }, {}},
        {"inactive", [](CharacterInstance* t) { t->stateFlags &= ~kCharActive; }, {}},
        {"ignored boss", [](CharacterInstance* t) { t->behaviourFlags[6] |= 1u << 13; }, {"ignoreBoss"}},
    };
    for (const Case& k : cases) {
        // The whole record is saved and written back at the end of the pass, so the cases don't
        // pile up on one another.
        CharacterInstance saved = *foe;
        k.set(foe);
        Clear(self);
        // Cleared so that the later match shows this run set it, not the previous case.
        instance_.lookAt = nullptr;
        EXPECT_EQ(Run("AttackOpponent", k.words, self), 0) << k.what;
        EXPECT_EQ(Pressed(self), 0u) << k.what;
        EXPECT_EQ(instance_.lookAt, foe->position) << k.what << ": it still looks";
        *foe = saved;
    }
    // A boss is fought without "ignoreBoss"; a mini cut-scene stops the fight unless allowed.
    foe->behaviourFlags[6] |= 1u << 13;
    Clear(self);
    Run("AttackOpponent", {}, self);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
    gAIGameWorld.miniCutRunning = 1;
    Clear(self);
    EXPECT_EQ(Run("AttackOpponent", {"return_when_attack"}, self), 0);
    EXPECT_EQ(Pressed(self), 0u);
    gAIGameAllowFightingInMiniCut = 1;
    EXPECT_EQ(Run("AttackOpponent", {"return_when_attack"}, self), 1);
    // TearDown doesn't restore this switch, so the test lowers it itself.
    gAIGameAllowFightingInMiniCut = 0;
}

TEST_F(AIGameAttackRows, AttackRangeZeroForcesTheAttack)
{
    CharacterInstance* self = Make("guard", 0, 0);
    // At 20 the foe is far outside normal reach, so only the zero attack range can account for the
    // press.
    CharacterInstance* foe = Make("thief", 0, 20);
    Oppose(self, foe);
    Run("AttackOpponent", {"attackrange=0", "vedraGoodie_attack"}, self);
    EXPECT_EQ(Pressed(self) & kAction, kAction) << "pressed at any distance";
    EXPECT_NE(self->typeBlock.control->flags & (1u << 17), 0u);
    EXPECT_NE(self->behaviourFlags[0] & (1u << 17), 0u) << "a friendly fighter marks its press";
}

TEST_F(AIGameAttackRows, AttackOpponentCanTakeTheNearestOpponent)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* far = Make("thief", 0, 9);
    CharacterInstance* near = Make("thief", 0, 0.5f);
    Oppose(self, far);
    // The far thief at 9 stays the regular opponent, out of reach. A press therefore shows that
    // the row picked the near one at 0.5.
    self->ai.creature.nearestOpponent = &near->ai.creature;
    Run("AttackOpponent", {"opponent=nearest_opponent"}, self);
    EXPECT_EQ(self->fightOpponent, near);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
}

TEST_F(AIGameAttackRows, EngageOpponentFiresOnItsTimerAndIsNeverDone)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 0, 5);
    // A baddie isn't held back by players on its line of fire, which leaves the timer and the
    // range as the things tested.
    self->sideFlags = kCharSideBaddie;
    Oppose(self, foe);
    EXPECT_EQ(Run("EngageOpponent", {"firerange=10", "goalrange=6", "instant", "fireinterval=1.0"}, self), 0);
    EXPECT_EQ(Pressed(self) & kAction, kAction) << "instant: the first shot at once";
    EXPECT_EQ(self->shotTarget, foe);
    // The timer restarts at interval x (0.5 + random): no shot on the next update.
    Clear(self);
    EXPECT_EQ(Run("EngageOpponent", {}, self, 0), 0);
    EXPECT_EQ(Pressed(self), 0u);
    int32_t shots = 0;
    // With a random part from 0 to 1, shots come 0.5 to 1.5 seconds apart. Four seconds then hold
    // at least two and at most about eight, which gives the bounds below.
    for (int i = 0; i < 40; ++i) {
        Clear(self);
        EXPECT_EQ(Run("EngageOpponent", {}, self, 0), 0);
        shots += (Pressed(self) & kAction) != 0;
    }
    EXPECT_GE(shots, 2) << "about one shot a second over four seconds";
    EXPECT_LE(shots, 8);
    // Beyond the fire range nothing is fired.
    foe->position[2] = 50.0f;
    // Thirty updates are three seconds, longer than the longest wait of 1.5, so the timer has run
    // out in this time and range alone keeps the row silent.
    for (int i = 0; i < 30; ++i) {
        Clear(self);
        Run("EngageOpponent", {}, self, 0);
        EXPECT_EQ(Pressed(self), 0u);
    }
}

TEST_F(AIGameAttackRows, EngageOpponentKeepsItsGoalRange)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 0, 10);
    Oppose(self, foe);
    Run("EngageOpponent", {"goalrange=4"}, self);
    // Checked with ASSERT because back() on an empty vector is undefined.
    ASSERT_FALSE(gMoves.empty());
    EXPECT_EQ(gMoves.back().mode, 1) << "farther than goal + 0.5: approach";
    gMoves.clear();
    // The goal range of 4 is kept from the first call, and 4.2 lies under 4 + 0.5, so no approach
    // is ordered.
    foe->position[2] = 4.2f;
    Run("EngageOpponent", {}, self, 0);
    EXPECT_TRUE(gMoves.empty()) << "inside the band it only looks";
    EXPECT_EQ(instance_.lookAt, foe->position);
}

TEST_F(AIGameAttackRows, AGoodieDoesNotShootThroughAPlayer)
{
    CharacterInstance* self = Make("ally", 0, 0);
    CharacterInstance* foe = Make("thief", 0, 6);
    // Halfway to the foe and only 0.05 off the straight line, well within the player's radius of
    // 0.25.
    CharacterInstance* player = Make("hero", 0.05f, 3);
    PlayerSlots[0] = player;
    Oppose(self, foe);
    Run("EngageOpponent", {"instant", "firerange=20", "static"}, self);
    EXPECT_EQ(Pressed(self), 0u) << "the player stands on the line of fire";
    EXPECT_EQ(instance_.lookAt, foe->position) << "it still aims";
    // A baddie is never blocked.
    self->sideFlags = kCharSideBaddie;
    Clear(self);
    // Nothing but the side has changed since the blocked attempt. Starting the row again makes
    // "instant" count anew, so no timer can hide the shot.
    Run("EngageOpponent", {"instant", "firerange=20", "static"}, self);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
    // Moved off the line, the player no longer blocks a goodie.
    self->sideFlags = 0;
    player->position[0] = player->centre[0] = 3.0f;
    Clear(self);
    Run("EngageOpponent", {"instant", "firerange=20", "static"}, self);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
}

TEST_F(AIGameAttackRows, AnOpponentTheSightTableHidesIsNotShotUnlessTheRowSkipsTheCheck)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 0, 4);
    self->sideFlags = kCharSideBaddie;
    Oppose(self, foe);
    // Takes back the sight bit that Oppose set, while the opponent link stays: the row has a
    // target but can't see it.
    characters_->pool->sight[self->index] = 0;
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "firerange=10", "return_when_attack"}, self), 0);
    EXPECT_EQ(Pressed(self), 0u) << "hidden: no shot";
    characters_->pool->sight[self->index] = Character_Bit(foe->index);
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "firerange=10", "return_when_attack"}, self), 1);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
    // "no_los_check" shoots whatever the table says.
    characters_->pool->sight[self->index] = 0;
    Clear(self);
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "firerange=10", "return_when_attack", "no_los_check"}, self), 1);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
}

TEST_F(AIGameAttackRows, ShootAtOpponentFrontArcAndReturn)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 0, -4);
    self->sideFlags = kCharSideBaddie;
    self->yaw = 0; // facing +z: the target is straight behind
    Oppose(self, foe);
    EXPECT_EQ(Run("ShootAtOpponent", {"frontArcOnly", "instant", "firerange=10", "return_when_attack"}, self), 0);
    EXPECT_EQ(Pressed(self), 0u);
    foe->position[2] = foe->centre[2] = 4.0f;
    EXPECT_EQ(Run("ShootAtOpponent", {"frontArcOnly", "instant", "firerange=10", "return_when_attack"}, self), 1);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
    EXPECT_TRUE(gMoves.empty()) << "it never moves";
    // A character taking a hit does not shoot; an explicit target that is gone falls back to the opponent.
    Clear(self);
    self->typeBlock.action.id = kActionTakeHit;
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "firerange=10", "return_when_attack"}, self), 0);
    EXPECT_EQ(Pressed(self), 0u);
    self->typeBlock.action.id = -1;
    // No character is called "nobody", so the shot has to go to the foe set by Oppose.
    EXPECT_EQ(Run("ShootAtOpponent", {"instant", "firerange=10", "return_when_attack", "opponent=nobody"}, self), 1);
    EXPECT_EQ(self->shotTarget, foe);
}

TEST_F(AIGameAttackRows, BurstShootFiresBurstsOfTheDrawnSize)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 0, 4);
    Oppose(self, foe);
    // At 0.05 seconds per update, bullets in a burst are about 2 updates apart and bursts about
    // 20.
    Game_FrameTime = 0.05f;
    std::vector<int32_t> bursts;
    int32_t run = 0, quiet = 0;
    EXPECT_EQ(Run("BurstShoot", {"MinBullets=2", "MaxBullets=2", "BurstDelay=1.0", "BulletDelay=0.1"}, self), 0);
    // Each pass reads the pad before clearing it, so the first one sees the press made by the
    // starting call. A burst counts as over after six quiet updates, 0.3 seconds: longer than the
    // bullet delay of 0.1, shorter than the burst delay of 1.0. Testing run keeps a long silence
    // from being recorded as an empty burst.
    for (int i = 0; i < 200; ++i) {
        const bool shot = (Pressed(self) & kAction) != 0;
        if (shot) {
            run += 1;
            quiet = 0;
        } else if (++quiet > 5 && run) {
            bursts.push_back(run);
            run = 0;
        }
        Clear(self);
        EXPECT_EQ(Run("BurstShoot", {}, self, 0), 0) << "never finishes";
    }
    // Ten seconds leave room for well over four bursts. Without this check the loop below would
    // pass on an empty list.
    ASSERT_GE(bursts.size(), 4u);
    for (int32_t b : bursts)
        EXPECT_EQ(b, 2);
}

TEST_F(AIGameAttackRows, BurstShootInConeNeedsTheOpponentAhead)
{
    CharacterInstance* self = Make("guard", 0, 0);
    CharacterInstance* foe = Make("thief", 4, 0); // to the side: outside 45 degrees
    EXPECT_EQ(Run("BurstShoot", {"TargetMustBeInCone"}, self), 0);
    EXPECT_EQ(Pressed(self), 0u) << "no opponent";
    Oppose(self, foe);
    EXPECT_EQ(Run("BurstShoot", {"TargetMustBeInCone"}, self), 0);
    EXPECT_EQ(Pressed(self), 0u);
    // At (1, 4) the foe is about 14 degrees off straight ahead, inside the cone; at (4, 0) it was
    // 90 degrees off.
    foe->position[0] = 1.0f;
    foe->position[2] = 4.0f;
    Run("BurstShoot", {"TargetMustBeInCone"}, self);
    EXPECT_EQ(Pressed(self) & kAction, kAction);
    EXPECT_EQ(self->shotTarget, foe);
}

TEST_F(AIGameAttackRows, EngageObjectAndThrowPartWithoutTheirObjects)
{
    CharacterInstance* self = Make("guard", 0, 0);
    for (int32_t first : {1, 0, 0})
        EXPECT_EQ(Run("EngageObject", {"name=nowhere", "predictive"}, self, first), 0) << "waits for good";
    EXPECT_EQ(Pressed(self), 0u);
    EXPECT_EQ(self->behaviourFlags[0] & (1u << 23), 0u);
    // Unlike EngageObject, which keeps waiting for its object, this row finishes at once when the
    // named special doesn't exist.
    EXPECT_EQ(Run("ThrowPart", {"special=nothing", "target=opponent"}, self), 1);
    EXPECT_EQ(Run("AttackOpponent", {}, nullptr), 1) << "a level script has nobody to steer";
    (void)kSpecial;
}

} // namespace
