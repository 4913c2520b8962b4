// The rows on the level scene's objects and the characters' places: standing
// on a named object, the place across a sock, a path that has run out and a
// special's animation. Each case is an "If" line's words, set up and
// compared as the script runs them, on characters of the real pool.

#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/levels/GameWorld.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryspline.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AIGameSceneObjectRows : public testing::Test {
protected:
    void SetUp() override
    {
        keptWorld_ = gCurrentWorld;
        keptFocus_[0] = PlayerFocus1;
        keptFocus_[1] = PlayerFocus2;
        characters_.emplace();
        self_ = characters_->Add("Guard", kCharInUse | kCharActive);
        player1_ = characters_->Add("Hero", kCharInUse | kCharActive);
        player2_ = characters_->Add("Sidekick", kCharInUse | kCharActive);
        ASSERT_NE(player2_, nullptr);
        PlayerFocus1 = player1_;
        PlayerFocus2 = player2_;
        const char* names[] = {"crate", "raft", "door"};
        for (int32_t i = 0; i < 3; ++i)
            specials_[i].namePtr = names[i];
        specials_[2].linkPtr = &doorAnim_;
        display_.specialCount = 3;
        display_.specials = specials_;
        scene_.displayRecord = &display_;
        world_.levelScene = &scene_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        characters_.reset();
        PlayerFocus1 = keptFocus_[0];
        PlayerFocus2 = keptFocus_[1];
        gCurrentWorld = keptWorld_;
    }
    // One "If" line of the creature's script (null: a level script); 1 when it holds.
    int32_t Line(const std::string& text, CharacterInstance* self)
    {
        std::istringstream in(text);
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return AIScript_EvaluateConditionWords(nullptr, self ? &self->ai.creature : nullptr, &instance_, argv.data(),
                                               int32_t(argv.size()), 0);
    }
    struct Case {
        const char* line;
        CharacterInstance* self;
        int32_t holds;
    };
    void Run(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Line(c.line, c.self), c.holds) << c.line;
    }
    static void Stand(CharacterInstance* c, int32_t id, int32_t last)
    {
        c->onGround = 1;
        c->groundObjectId = id;
        c->lastGroundObjectId = last;
    }

    AIGameScript tables_;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    CharacterInstance* player1_ = nullptr;
    CharacterInstance* player2_ = nullptr;
    CharacterInstance* keptFocus_[2] = {};
    WorldInfo* keptWorld_ = nullptr;
    WorldInfo world_;
    RyGScene scene_;
    RySceneDisplay display_{};
    RySpecial specials_[3] = {};
    RyAnimLocator doorAnim_{};
    AIScriptInstance instance_{};
};

TEST_F(AIGameSceneObjectRows, StandingOnTheNamedObject)
{
    Stand(self_, 1, 1);      // the raft, the scene's second special
    Stand(player1_, 0, 0);   // the crate: the first special is a real object too
    Stand(player2_, 1, 2);   // just stepped across from another object
    Run({
        {"OnObject raft == 1", self_, 1},
        {"OnObject RAFT == 1", self_, 1},
        {"OnObject crate == 1", self_, 0},
        {"OnObject nothing == 1", self_, 0}, // no such object: nobody stands on it
        {"OnObject raft == 1", nullptr, 0},  // a level script has no character
        {"PlayerOnObject crate == 1", self_, 1},
        {"PlayerOnObject crate == 1", nullptr, 1}, // the player row needs no creature
        {"PlayerOnObject raft == 1", self_, 0},
        {"EitherPlayerOnObject crate == 1", self_, 1},
        {"EitherPlayerOnObject raft == 1", self_, 0}, // its last object differs
    });
    player2_->lastGroundObjectId = 1;
    EXPECT_EQ(Line("EitherPlayerOnObject raft == 1", self_), 1);
    self_->onGround = 0;
    EXPECT_EQ(Line("OnObject raft == 1", self_), 0) << "in the air";
    self_->onGround = 1;
    self_->groundObjectId = self_->lastGroundObjectId = -1;
    EXPECT_EQ(Line("OnObject nothing == 1", self_), 0) << "no object and no name do not match";
    gCurrentWorld = nullptr;
    EXPECT_EQ(Line("PlayerOnObject crate == 1", self_), 0) << "no level scene to find the name in";
}

TEST_F(AIGameSceneObjectRows, PlaceAcrossTheSock)
{
    // The player 4 across its sock (yaw 0); the guard 3 across a sock turned
    // a quarter, its offset along minus z.
    player1_->sockIndex = self_->sockIndex = 2;
    player1_->position[0] = 5.0f, player1_->position[2] = 3.0f;
    player1_->sockOrigin[0] = 1.0f, player1_->sockOrigin[2] = 1.0f;
    self_->position[2] = -3.0f;
    self_->sockYaw = 16384;
    Run({
        {"SockXDistanceToPlayer == 1", self_, 1},
        {"SockXDistanceToPlayer > 0.99", self_, 1},
        {"SockXDistanceToPlayer == 0", nullptr, 1}, // no creature
    });
    player1_->sockIndex = 3;
    EXPECT_EQ(Line("SockXDistanceToPlayer == 0", self_), 1) << "another sock";
    player1_->sockIndex = self_->sockIndex = 255;
    EXPECT_EQ(Line("SockXDistanceToPlayer == 0", self_), 1) << "in no sock";
    PlayerFocus1 = nullptr;
    self_->sockIndex = 2;
    EXPECT_EQ(Line("SockXDistanceToPlayer == 0", self_), 1) << "no player";
}

TEST_F(AIGameSceneObjectRows, FinishedTheSpline)
{
    float points[6] = {0, 0, 0, 0, 0, 5};
    RySpline path{"path", points, 2};
    Run({
        {"FinishedSpline == -1", nullptr, 1}, // no character
        {"FinishedSpline == 1", self_, 1},    // following no path
    });
    self_->path = &path;
    EXPECT_EQ(Line("FinishedSpline == 0", self_), 1) << "on its way";
    self_->pathFinished = 1;
    EXPECT_EQ(Line("FinishedSpline == 1", self_), 1);
    // A new path starts unfinished.
    AIGameTest_RunRowAs("SetSpline", {}, &instance_, self_);
    EXPECT_EQ(self_->pathFinished, 0);
    EXPECT_EQ(self_->path, nullptr);
}

TEST_F(AIGameSceneObjectRows, ARailSpecialRunsAtItsOwnSpeed)
{
    doorAnim_.speed = 0.25f;
    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetRailSpecial", {"playerid=0", "special=nothing"}));
    EXPECT_FLOAT_EQ(doorAnim_.speed, 0.25f);
    ASSERT_TRUE(AIGameTest_RunFlowCommand(nullptr, "SetRailSpecial", {"playerid=0", "special=door", "jump"}));
    EXPECT_FLOAT_EQ(doorAnim_.speed, 1.0f);
    doorAnim_.speed = 0.25f;
    AIGameTest_RunFlowCommand(nullptr, "SetRailSpecial", {"special=door"});
    EXPECT_FLOAT_EQ(doorAnim_.speed, 0.25f) << "no player: nothing";
    AIGameTest_RunFlowCommand(nullptr, "SetRailSpecial", {"playerid=1", "special=crate"}); // no link: nothing to set
}

TEST_F(AIGameSceneObjectRows, TheSpecialsAnimation)
{
    doorAnim_.frameCount = 30;
    doorAnim_.time = 12.0f;
    Run({
        {"AnimationFinished door == 0", self_, 1},
        {"RigidAnimFrame door == 12", self_, 1},
        {"RigidAnimFrame door == 12", nullptr, 1}, // level scripts ask too
        {"RigidAnimFrame crate == 1", self_, 1},   // no animation
        {"RigidAnimFrame nothing == 1", self_, 1},
        {"AnimationFinished crate == 0", self_, 1},
        {"AnimationFinished nothing == 0", self_, 1},
    });
    doorAnim_.time = 30.0f;
    EXPECT_EQ(Line("AnimationFinished door == 1", self_), 1) << "at its last frame";
    doorAnim_.time = 31.5f;
    EXPECT_EQ(Line("AnimationFinished door == 1", self_), 1) << "past it";
    doorAnim_.flags |= 0x1;
    EXPECT_EQ(Line("AnimationFinished door == 0", self_), 1) << "paused at its end";
    EXPECT_EQ(Line("RigidAnimFrame door == 31.5", self_), 1);
}

} // namespace
