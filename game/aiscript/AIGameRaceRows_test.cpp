// Race rows through the game's action table: a race line of real AI locators,
// boost areas of the level's AI data, and the move requests recorded.

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIMoveOrdersTestSupport_test.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Each test runs the rows against a small level of its own: a world, AI data with one line of five
// locators, and a character pool. The globals that SetUp replaces are kept and put back in
// TearDown, so one test does not disturb the next.
class AIGameRaceRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptFrame_ = Game_FrameTime;
        keptWorld_ = gCurrentWorld;
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        Game_FrameTime = 0.5f;
        gCurrentWorld = &world_;
        system_.levelData = &data_;
        // The true argument also installs the look-up by type name, which the word opponent=Rival
        // relies on.
        characters_.emplace(true);
        self_ = characters_->Add("Racer", kCharInUse | kCharActive);
        orders_.Arm(&self_->ai.creature);
        // The line: x = 0, 10, 20, 30, 40 at z = 0, round and back again.
        line_ = new AIConvexLocatorSet;
        line_->name = ShortString_Create("Track");
        data_.locatorSets.Append(line_);
        for (int32_t i = 0; i < 5; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "t%d", i);
            AIConvexLocatorSet_AddLocator(line_, Locator(name, float(i) * 10.0f, 0.0f));
        }
    }
    void TearDown() override
    {
        characters_.reset();
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        // An area is unlinked before it is deleted, so the list does not keep a freed entry.
        for (AIConvexArea* a : areas_) {
            data_.areas.Unlink(a);
            delete a;
        }
        gCurrentWorld = keptWorld_;
        Game_FrameTime = keptFrame_;
    }
    AIConvexLocator* Locator(const char* name, float x, float z)
    {
        auto* l = new AIConvexLocator(-1);
        l->SetName(name);
        const float at[3] = {x, 0.0f, z};
        l->SetPosition(at);
        l->radius = 2.0f;
        data_.locators.Append(l);
        return l;
    }
    AIConvexArea* Area(const char* name)
    {
        auto* a = new AIConvexArea();
        a->name = ShortString_Create(name);
        data_.areas.Append(a);
        areas_.push_back(a);
        return a;
    }
    // The words come by value because the handler takes writable char pointers; the copies live
    // until the call is over. Pass first as 0 to run a later call, which keeps what an earlier one
    // stored.
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1)
    {
        const AIScriptCommand* entry = nullptr;
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name && !entry; ++r)
            if (std::strcmp(r->name, row) == 0)
                entry = r;
        EXPECT_NE(entry, nullptr) << row;
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        const int32_t done =
            entry ? entry->handler(&system_, &instance_, &self_->ai.creature, argv.data(), int32_t(argv.size()), first)
                  : -1;
        orders_.Take(&self_->ai.creature);
        return done;
    }
    // The value for no move is far off the line, so it cannot match an expected x by chance.
    float LastX() const { return moves_.empty() ? -1.0e9f : moves_.back().point[0]; }

    float keptFrame_ = 0.0f;
    WorldInfo* keptWorld_ = nullptr;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    WorldInfo world_;
    AIManager data_;
    AISystem system_{};
    std::vector<AIConvexArea*> areas_;
    AIConvexLocatorSet* line_ = nullptr;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    AIScriptInstance instance_{};
    // The moves the rows leave with the AI system, one per call.
    aitest::MoveOrders orders_;
    std::vector<aitest::GivenMove>& moves_ = orders_.moves;
};

TEST_F(AIGameRaceRows, FollowRaceLocSetSteersAheadOnTheLine)
{
    self_->vehicleFlags = 0x40;
    EXPECT_EQ(Run("FollowRaceLocSet", {"LocatorSet=Nowhere"}), 1);
    EXPECT_EQ(self_->vehicleFlags & 0x40, 0u) << "no set: the boost bit is cleared";

    // Entry 1 at x = 10 is nearest. The character is 1 along the segment and the reach is 1.5 +
    // 0.5 = 2, so the point lies 3 along it, at 13.
    self_->position[0] = 11.0f;
    self_->scaledRadius = 0.5f;
    EXPECT_EQ(Run("FollowRaceLocSet", {"LocatorSet=Track"}), 0);
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_FLOAT_EQ(LastX(), 11.0f + 1.5f + 0.5f) << "the look-ahead plus the radius past its place";
    // Now 9 along plus 2 gives 11, past the segment's length of 10. On the segment from x = 20 the
    // character is at -1, and -1 + 2 = 1 puts the point at 21.
    self_->position[0] = 19.0f;
    Run("FollowRaceLocSet", {"LocatorSet=Track"}, 0);
    EXPECT_FLOAT_EQ(LastX(), 21.0f) << "on into the next segment";

    self_->position[0] = 11.0f;
    Run("FollowRaceLocSet", {"LocatorSet=Track", "LookAhead=-4"});
    EXPECT_FLOAT_EQ(LastX(), 11.5f) << "a negative look-ahead is 0";
    // The segment now runs from entry 1 back to entry 0, so x = 11 is 1 behind its start: -1 + 2.5
    // = 1.5 along, and 10 - 1.5 = 8.5.
    Run("FollowRaceLocSet", {"LocatorSet=Track", "LookAhead=2", "Reverse"});
    EXPECT_FLOAT_EQ(LastX(), 8.5f) << "backwards along the line";
    self_->position[0] = 8.0f;
    // A first call without the words drops both Reverse and the look-ahead of 2. From entry 1, -2
    // + 2 = 0 along.
    Run("FollowRaceLocSet", {"LocatorSet=Track"});
    EXPECT_FLOAT_EQ(LastX(), 10.0f) << "behind the current entry: the entry itself";
}

TEST_F(AIGameRaceRows, FollowRaceLocSetBoostsInItsAreasAndChasesTheNearestPlayer)
{
    Area("pad_0");
    Area("pad_1");
    Area("pad_3"); // after the gap: not collected
    AIConvexArea* other = Area("dirt");
    (void)other;
    Run("FollowRaceLocSet", {"LocatorSet=Track", "BoostArea=pad"});
    EXPECT_EQ(instance_.scratch[0], 0x3u) << "pad_0 and pad_1";
    EXPECT_EQ(self_->vehicleFlags & 0x40, 0u);
    // Bit 1 is pad_1. The next call passes no words, so it depends on the mask kept from the
    // first.
    self_->areaMask = 0x2;
    Run("FollowRaceLocSet", {}, 0);
    EXPECT_NE(self_->vehicleFlags & 0x40, 0u) << "standing in a boost area";
    self_->areaMask = 0x8;
    Run("FollowRaceLocSet", {}, 0);
    EXPECT_EQ(self_->vehicleFlags & 0x40, 0u);

    // The chase turns the shorter way round towards the entry nearest the opponent.
    CharacterInstance* hero = characters_->Add("Hero", kCharInUse | kCharActive);
    PlayerSlots[0] = hero;
    // Entry 4 is nearest to the hero and entry 0 to the racer: 4 steps ahead or 1 back, hence -1.
    // The segment then runs from x = 0 to 40, and 1 + 1.5 = 2.5.
    hero->position[0] = 40.0f;
    self_->position[0] = 1.0f;
    Run("FollowRaceLocSet", {"LocatorSet=Track", "ChaseOpponent"});
    EXPECT_EQ(self_->fightOpponent, hero);
    EXPECT_EQ(int8_t(instance_.scratchBytes[0]), -1) << "from entry 0 back round to entry 4";
    EXPECT_FLOAT_EQ(LastX(), 2.5f) << "along the segment to the last entry, the short way round";

    // The rival is in no player slot, so only its name finds it, and nearest_player goes back to
    // the hero.
    CharacterInstance* rival = characters_->Add("Rival", kCharInUse | kCharActive);
    Run("FollowRaceLocSet", {"LocatorSet=Track", "opponent=Rival"});
    EXPECT_EQ(self_->fightOpponent, rival);
    Run("FollowRaceLocSet", {"LocatorSet=Track", "opponent=nearest_player"});
    EXPECT_EQ(self_->fightOpponent, hero);
}

TEST_F(AIGameRaceRows, FollowRaceLocSetHeadsForItsOwnLocatorFirst)
{
    // Entry 3 at x = 30 is nearest to this locator. From entry 1 it is 2 steps ahead or 3 back, so
    // the direction is 1.
    AIConvexLocator* pit = Locator("Pit", 31.0f, 5.0f);
    instance_.locator = pit;
    self_->position[0] = 9.0f;
    Run("FollowRaceLocSet", {"LocatorSet=Track", "GoToLocator"});
    EXPECT_EQ(int8_t(instance_.scratchBytes[0]), 1) << "forwards is the shorter way to entry 3";
    EXPECT_EQ(instance_.scratchValue, 1) << "the entry nearest the character";
    // From (31, 4) to (31, 5) is 1, inside the locator's radius of 2, so the flag is cleared.
    self_->position[0] = 31.0f;
    self_->position[2] = 4.0f;
    Run("FollowRaceLocSet", {}, 0);
    EXPECT_EQ(instance_.scratchWord & 0x2, 0u) << "arrived: the locator is done with";
}

TEST_F(AIGameRaceRows, RaceOpponentSetsUpTheRaceAndWaitsForAPath)
{
    // A start value other than 1 shows that the first call resets the factor, even though the row
    // then stops for want of a path.
    self_->typeBlock.speedFactor = 2.0f;
    EXPECT_EQ(Run("RaceOpponent", {"distance=20", "catchup_weight=0.3"}), 0);
    EXPECT_EQ(self_->racing, 1);
    EXPECT_NE(self_->behaviourFlags[0] & (1u << 21), 0u);
    EXPECT_NE(self_->behaviourFlags[2] & (1u << 28), 0u);
    EXPECT_FLOAT_EQ(self_->typeBlock.speedFactor, 1.0f);
    EXPECT_FLOAT_EQ(instance_.scratchValues[0], 20.0f);
    EXPECT_FLOAT_EQ(instance_.scratchValues[1], 0.3f);
    EXPECT_TRUE(moves_.empty()) << "no race path in the level";
    // A new first call without words brings the defaults back and does not keep 20 and 0.3.
    Run("RaceOpponent", {});
    EXPECT_FLOAT_EQ(instance_.scratchValues[0], 10.0f);
    EXPECT_FLOAT_EQ(instance_.scratchValues[1], 0.1f);
}

} // namespace
