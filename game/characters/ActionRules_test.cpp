#include "game/characters/ActionRules.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ActionRules, SnowballRideAnimation)
{
    ActionRuleServices saved = gActionRules;
    gActionRules.snowball = 40;
    gActionRules.broom = 41;
    CharacterInstance c;
    GamePadState pad;
    c.typeBlock.control = &pad;
    c.typeId = 40;
    int32_t animation = -1;
    pad.stickMagnitude = 0.0f;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, 376);
    pad.stickMagnitude = 0.01f;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, 373);
    c.typeId = 41;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, 373) << "no channel has a frame: the broom keeps the ride's animation";
    c.typeId = 99;
    animation = -5;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, -5);
    gActionRules = saved;
}

TEST(ActionRules, FlashTimer)
{
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.25f;
    CharacterInstance c;
    c.flashTime = 2.0f;
    c.noFlash = 1;
    for (int i = 0; i < 20; ++i)
        Character_StepFlashTimer(&c);
    EXPECT_FLOAT_EQ(c.flashTime, 2.0f);
    EXPECT_EQ(c.drawModes[0] | c.drawModes[1], 0u);
    c.noFlash = 0;
    Character_StepFlashTimer(&c); // int(8) even: the second word flashes
    EXPECT_EQ(c.drawModes[1], 0x400u);
    EXPECT_EQ(c.drawModes[0], 0u);
    Character_StepFlashTimer(&c); // int(7) odd
    EXPECT_EQ(c.drawModes[0], 0x400u);
    EXPECT_EQ(c.drawModes[1], 0u);
    for (int i = 0; i < 10; ++i)
        Character_StepFlashTimer(&c);
    EXPECT_EQ(c.flashTime, 0.0f);
    EXPECT_EQ(c.drawModes[0], 0u);
    EXPECT_EQ(c.drawModes[1], 0x400u);
    EXPECT_EQ(Hook_AlwaysTrue(), 1);
    Game_FrameTime = savedFrame;
}

} // namespace

namespace {

// The ghost and two creatures made on the real character table; the ghost's
// type plays the scare and the four emotes (each 3 s long), and the scare's
// sound plays a resident sample of its own.
class GhostAndEmote : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gActionRules);
        Keep(gExtras);
        Game_FrameTime = 0.25f;
        gActionRules = ActionRuleServices{};
        ActionTypes_Install();
        scareSound_ = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{kGhostScareSound});
        ASSERT_TRUE(scareSound_->ok());
        CharAnimInfo threeSeconds;
        threeSeconds.time = 3.0f;
        for (int32_t a : {kGhostScareAnimation, 8, 101, 102, 103})
            for (int32_t type : {0, 1})
                chartest::DeclareAnim(type, a, threeSeconds);
        // The ghost is the player, in no action (which lets it act); the others are
        // visible creatures in play.
        ghost_ = Make(0);
        near_ = Make(1, 1.0f); // squared distance 1.0
        far_ = Make(1, 1.5f);  // 2.25
        ASSERT_TRUE(ghost_ && near_ && far_);
        ghost_->stateFlags |= kCharInUse | kCharActive | kCharPlayerControlled;
        ghost_->playerIndex = 0;
        ghost_->typeBlock.action.id = -1;
        ASSERT_TRUE(Character_ActionAllowsUse(ghost_));
        for (CharacterInstance* other : {near_, far_}) {
            other->stateFlags |= kCharInUse | kCharActive;
            other->stateFlags &= ~kCharPlayerControlled;
            other->visible = 1;
            other->playerIndex = -1;
        }
        ghost_->typeBlock.control = &pad_;
        Hold(false);
    }
    void TearDown() override
    {
        scareSound_.reset();
        CharacterMakeTest::TearDown();
    }
    void Hold(bool held) { pad_.words[1] = held ? gPadMasks[3] : 0u; }
    // The scare sounds heard since the last call.
    int32_t Scares()
    {
        int32_t n = 0;
        for (int32_t id : scareSound_->Playing())
            n += id == kGhostScareSound;
        const int32_t heard = n - heard_;
        heard_ = n;
        return heard;
    }
    CharacterInstance* ghost_ = nullptr;
    CharacterInstance* near_ = nullptr;
    CharacterInstance* far_ = nullptr;
    GamePadState pad_;
    std::unique_ptr<game::test::GameSounds> scareSound_;
    int32_t heard_ = 0;
};

// With its extra on, a doomed character's body is reset and it leaps back to
// its safe point by the real big jump.
TEST_F(GhostAndEmote, DoomedRecoveryNeedsItsExtraAndLeapsToTheSafePoint)
{
    ASSERT_NE(gFixedActions.bigJump, -1);
    ExtraDefinition doomed{"CHEAT_DOOMEDRECOVERY", nullptr, 0};
    ExtraRecord list[2];
    list[0].definition = &doomed;
    gExtras = ExtrasState{};
    gExtras.list = list;
    gExtras.count = 1;
    CharacterInstance& c = *near_;
    c.safePosition[0] = 3.0f;
    c.safePosition[1] = 2.0f;
    EXPECT_EQ(Character_DoomedRecovery(&c), 0);
    EXPECT_EQ(c.recovering, 0);
    EXPECT_NE(c.typeBlock.action.id, gFixedActions.bigJump);
    list[0].on = 1;
    EXPECT_EQ(Character_DoomedRecovery(&c), 1);
    EXPECT_EQ(c.recovering, 1);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.bigJump);
    EXPECT_FLOAT_EQ(c.typeBlock.action.point[0], 3.0f);
    EXPECT_FLOAT_EQ(c.typeBlock.action.point[1], 2.1f) << "just above the safe point";
}

TEST_F(GhostAndEmote, OneScarePerActionOnTheFirstFrameBelowTwoSeconds)
{
    Hold(true);
    Character_GhostScare(ghost_); // starts with 3.0, steps to 2.75
    Hold(false);
    EXPECT_EQ(ghost_->typeBlock.action.id, kGhostScareAction);
    EXPECT_EQ(ghost_->typeBlock.action.animation, kGhostScareAnimation);
    Character_GhostScare(ghost_); // 2.5
    Character_GhostScare(ghost_); // 2.25
    Character_GhostScare(ghost_); // 2.0: not below yet
    EXPECT_EQ(Scares(), 0);
    Character_GhostScare(ghost_); // 1.75
    EXPECT_EQ(Scares(), 1) << "only the near one hears it";
    for (int i = 0; i < 7; ++i) // down to 0.0: still running, no second scare
        Character_GhostScare(ghost_);
    EXPECT_EQ(Scares(), 0);
    EXPECT_EQ(ghost_->typeBlock.action.id, kGhostScareAction);
    Character_GhostScare(ghost_);
    EXPECT_EQ(ghost_->typeBlock.action.id, -1); // ran out below 0
    ghost_->stateFlags &= ~(kCharInUse | kCharActive);
    Hold(true);
    Character_GhostScare(ghost_); // an inactive ghost does nothing
    EXPECT_EQ(ghost_->typeBlock.action.id, -1);
}

// The emote is one of four animations the type has, never 104.
TEST_F(GhostAndEmote, EmotesPickAmongTheFourTheTypeHasAndNeverPick104)
{
    gActionRules.emoteAction = 30;
    chartest::DeclareAnim(0, 104, CharAnimInfo{});
    Character_StartEmote(ghost_, 0);
    EXPECT_EQ(ghost_->typeBlock.action.id, -1) << "not pressed";
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i) {
        ghost_->typeBlock.action.id = -1;
        Character_StartEmote(ghost_, 1);
        ASSERT_EQ(ghost_->typeBlock.action.id, 30);
        const int32_t a = ghost_->typeBlock.action.animation;
        ASSERT_TRUE(a == 8 || a == 101 || a == 102 || a == 103) << a;
        seen[a == 8 ? 0 : a - 100] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // A type without the picked animation does not emote.
    for (int32_t a : {8, 101, 102, 103})
        chartest::ForgetAnim(0, a);
    ghost_->typeBlock.action.id = -1;
    for (int i = 0; i < 20; ++i)
        Character_StartEmote(ghost_, 1);
    EXPECT_EQ(ghost_->typeBlock.action.id, -1);
    // Unset emote action: nothing at all.
    chartest::DeclareAnim(0, 8, CharAnimInfo{});
    gActionRules.emoteAction = -1;
    Character_StartEmote(ghost_, 1);
    EXPECT_EQ(ghost_->typeBlock.action.id, -1);
}

// The emote is chosen with the engine's generator: the game's random
// sequence, which other rules replay, does not move.
TEST_F(GhostAndEmote, AnEmoteChoiceLeavesTheGamesRandomSequenceAlone)
{
    gActionRules.emoteAction = 30;
    const uint32_t seed = Game_GetRandomSeed();
    Character_StartEmote(ghost_, 1);
    ASSERT_EQ(ghost_->typeBlock.action.id, 30);
    EXPECT_EQ(Game_GetRandomSeed(), seed);
}

TEST_F(GhostAndEmote, AnEmoteEndsWhenItsTimeRunsOut)
{
    gActionRules.emoteAction = 30;
    Character_StartEmote(ghost_, 1);
    ASSERT_EQ(ghost_->typeBlock.action.id, 30);
    EXPECT_FLOAT_EQ(ghost_->typeBlock.action.remaining, 3.0f) << "the animation's length";
    for (int i = 0; i < 12; ++i)
        Character_StartEmote(ghost_, 0);
    EXPECT_EQ(ghost_->typeBlock.action.id, -1);
}

// The scare takes only visible non-players in play, and
// a ghost spares its own kind; only an active player that may act now emotes.
TEST_F(GhostAndEmote, TheScareSparesPlayersTheHiddenAndFellowGhostsAndOnlyPlayersEmote)
{
    world.params[0].traits |= kTypeGhost; // the ghost's type
    far_->position[0] = 0.5f; // close enough, but a player
    far_->stateFlags |= kCharPlayerControlled;
    far_->playerIndex = 0;
    const auto scare = [&] {
        Scares();
        ghost_->typeBlock.action.id = -1;
        Hold(true);
        Character_GhostScare(ghost_);
        Hold(false);
        for (int i = 0; i < 4; ++i)
            Character_GhostScare(ghost_);
        return Scares();
    };
    EXPECT_EQ(scare(), 1) << "the creature, not the player";
    near_->visible = 0;
    EXPECT_EQ(scare(), 0) << "a hidden creature";
    near_->visible = 1;
    world.params[1].traits |= kTypeGhost;
    EXPECT_EQ(scare(), 0) << "a fellow ghost";
    world.params[0].traits &= ~kTypeGhost;
    EXPECT_EQ(scare(), 1) << "a ghost-girl of no ghost type scares ghosts too";

    gActionRules.emoteAction = 30;
    near_->typeBlock.action.id = -1;
    Character_StartEmote(near_, 1);
    EXPECT_EQ(near_->typeBlock.action.id, -1) << "a creature does not emote";
}

} // namespace
