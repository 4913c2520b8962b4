#include "game/characters/ActionRules.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPredicates.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

namespace {

TEST(ActionRules, SnowballRideAnimation)
{
    ActionRuleServices saved = gActionRules;
    gActionRules.snowball = 40;
    gActionRules.broom = 41;
    gActionRules.hasFrameOnChannel = [](const CharacterInstance*, int32_t channel) { return channel == 0 ? 1 : 0; };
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
    EXPECT_EQ(animation, 137);
    c.typeId = 99;
    animation = -5;
    Ride_ChooseAnimation(&animation, nullptr, &c);
    EXPECT_EQ(animation, -5);
    gActionRules = saved;
}

TEST(ActionRules, DoomedRecoveryNeedsItsExtra)
{
    ExtrasState savedExtras = gExtras;
    ActionRuleServices saved = gActionRules;
    static float target[3];
    gActionRules.startMoveTo = [](CharacterInstance*, const float point[3], float, float) {
        target[0] = point[0];
        target[1] = point[1];
        target[2] = point[2];
    };
    ExtraDefinition doomed{"CHEAT_DOOMEDRECOVERY", nullptr, 0};
    ExtraRecord list[2];
    list[0].definition = &doomed;
    gExtras = ExtrasState{};
    gExtras.list = list;
    gExtras.count = 1;
    CharacterInstance c;
    c.safePosition[1] = 2.0f;
    EXPECT_EQ(Character_DoomedRecovery(&c), 0);
    EXPECT_EQ(c.recovering, 0);
    list[0].on = 1;
    EXPECT_EQ(Character_DoomedRecovery(&c), 1);
    EXPECT_EQ(c.recovering, 1);
    EXPECT_FLOAT_EQ(target[1], 2.1f);
    gExtras = savedExtras;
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

int gStartles = 0;
int gSounds = 0;

class GhostAndEmote : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gActionRules;
        savedFrame_ = Game_FrameTime;
        Game_FrameTime = 0.25f;
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gActionRules = ActionRuleServices{};
        gActionRules.hasAnim = [](const CharacterInstance*, int32_t) { return 1; };
        gActionRules.animLength = [](const CharacterInstance*, int32_t) { return 3.0f; };
        gActionRules.playSound = [](int32_t sound, const float*) {
            EXPECT_EQ(sound, kGhostScareSound);
            ++gSounds;
        };
        gActionRules.startle = [](CharacterInstance*, const CharacterInstance*) { ++gStartles; };
        // The ghost is the player, in no action (which lets it act); the others are
        // visible creatures in play.
        savedTypes_ = gActionTypes;
        savedTypeCount_ = gActionTypeCount;
        gActionTypes = const_cast<ActionType*>(ActionTypes_GameTable()) + 1;
        gActionTypeCount = kActionTypeCount;
        ghost_.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
        ghost_.playerIndex = 0;
        ghost_.typeBlock.action.id = -1;
        ASSERT_TRUE(Character_ActionAllowsUse(&ghost_));
        for (CharacterInstance* other : {&near_, &far_}) {
            other->stateFlags = kCharInUse | kCharActive;
            other->visible = 1;
            other->playerIndex = -1;
        }
        near_.position[0] = 1.0f; // squared distance 1.0
        far_.position[0] = 1.5f;  // 2.25
        // The game's character list, the ghost's pad on the real action mask.
        gCharacterInstances = scene_;
        gCharacterCount = 3;
        ghost_.typeBlock.control = &pad_;
        gStartles = gSounds = 0;
        Hold(false);
    }
    void TearDown() override
    {
        gActionRules = saved_;
        gActionTypes = savedTypes_;
        gActionTypeCount = savedTypeCount_;
        Game_FrameTime = savedFrame_;
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
    }
    void Hold(bool held) { pad_.words[1] = held ? gPadMasks[3] : 0u; }
    ActionRuleServices saved_;
    ActionType* savedTypes_ = nullptr;
    int32_t savedTypeCount_ = 0;
    float savedFrame_ = 0.0f;
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
    CharacterInstance scene_[3];
    CharacterInstance& ghost_ = scene_[0];
    CharacterInstance& near_ = scene_[1];
    CharacterInstance& far_ = scene_[2];
    GamePadState pad_;
};

TEST_F(GhostAndEmote, OneScarePerActionOnTheFirstFrameBelowTwoSeconds)
{
    Hold(true);
    Character_GhostScare(&ghost_); // starts with 3.0, steps to 2.75
    Hold(false);
    EXPECT_EQ(ghost_.typeBlock.action.id, kGhostScareAction);
    EXPECT_EQ(ghost_.typeBlock.action.animation, kGhostScareAnimation);
    Character_GhostScare(&ghost_); // 2.5
    Character_GhostScare(&ghost_); // 2.25
    Character_GhostScare(&ghost_); // 2.0: not below yet
    EXPECT_EQ(gStartles, 0);
    Character_GhostScare(&ghost_); // 1.75
    EXPECT_EQ(gStartles, 1); // only the near one
    EXPECT_EQ(gSounds, 1);
    for (int i = 0; i < 7; ++i) // down to 0.0: still running, no second scare
        Character_GhostScare(&ghost_);
    EXPECT_EQ(gStartles, 1);
    EXPECT_EQ(ghost_.typeBlock.action.id, kGhostScareAction);
    Character_GhostScare(&ghost_);
    EXPECT_EQ(ghost_.typeBlock.action.id, -1); // ran out below 0
    ghost_.stateFlags = 0;
    Hold(true);
    Character_GhostScare(&ghost_); // an inactive ghost does nothing
    EXPECT_EQ(ghost_.typeBlock.action.id, -1);
}

TEST_F(GhostAndEmote, EmotesNeverPick104)
{
    static int32_t picked[200];
    static int n = 0;
    n = 0;
    gActionRules.emoteAction = 30;
    gActionRules.hasAnim = [](const CharacterInstance*, int32_t animation) {
        picked[n++ % 200] = animation;
        return 0;
    };
    Character_StartEmote(&ghost_, 0);
    EXPECT_EQ(n, 0);
    for (int i = 0; i < 200; ++i)
        Character_StartEmote(&ghost_, 1);
    bool seen[4] = {};
    for (int32_t a : picked) {
        EXPECT_NE(a, 104);
        EXPECT_TRUE(a == 8 || a == 101 || a == 102 || a == 103) << a;
        seen[a == 8 ? 0 : a - 100] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    // Unset emote action: nothing at all.
    gActionRules.emoteAction = -1;
    Character_StartEmote(&ghost_, 1);
    EXPECT_EQ(n, 200);
}

// The emote is chosen with the engine's generator: the game's random
// sequence, which other rules replay, does not move.
TEST_F(GhostAndEmote, AnEmoteChoiceLeavesTheGamesRandomSequenceAlone)
{
    gActionRules.emoteAction = 30;
    const uint32_t seed = Game_GetRandomSeed();
    Character_StartEmote(&ghost_, 1);
    ASSERT_EQ(ghost_.typeBlock.action.id, 30);
    EXPECT_EQ(Game_GetRandomSeed(), seed);
}

TEST_F(GhostAndEmote, AnEmoteEndsWhenItsTimeRunsOut)
{
    gActionRules.emoteAction = 30;
    Character_StartEmote(&ghost_, 1);
    ASSERT_EQ(ghost_.typeBlock.action.id, 30);
    EXPECT_FLOAT_EQ(ghost_.typeBlock.action.remaining, 3.0f);
    for (int i = 0; i < 12; ++i)
        Character_StartEmote(&ghost_, 0);
    EXPECT_EQ(ghost_.typeBlock.action.id, -1);
}

// The scare takes only visible non-players in play, and
// a ghost spares its own kind; only an active player that may act now emotes.
TEST_F(GhostAndEmote, TheScareSparesPlayersTheHiddenAndFellowGhostsAndOnlyPlayersEmote)
{
    CharListEntry entries[2];
    CharacterParams plain, ghostly;
    ghostly.traits = kTypeGhost;
    entries[0].params = &plain;
    entries[1].params = &ghostly;
    ghost_.entry = &entries[1];
    near_.entry = &entries[0];
    far_.entry = &entries[0];
    near_.stateFlags = kCharInUse | kCharActive;
    near_.visible = 1;
    near_.playerIndex = -1;
    far_.position[0] = 0.5f; // close enough, but a player
    far_.stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    far_.visible = 1;
    far_.playerIndex = 0;
    const auto scare = [&] {
        gStartles = 0;
        ghost_.typeBlock.action.id = -1;
        Hold(true);
        Character_GhostScare(&ghost_);
        Hold(false);
        for (int i = 0; i < 4; ++i)
            Character_GhostScare(&ghost_);
        return gStartles;
    };
    EXPECT_EQ(scare(), 1) << "the creature, not the player";
    near_.visible = 0;
    EXPECT_EQ(scare(), 0) << "a hidden creature";
    near_.visible = 1;
    near_.entry = &entries[1];
    EXPECT_EQ(scare(), 0) << "a fellow ghost";
    ghost_.entry = &entries[0];
    EXPECT_EQ(scare(), 1) << "a ghost-girl of no ghost type scares ghosts too";

    gActionRules.emoteAction = 30;
    near_.typeBlock.action.id = -1;
    Character_StartEmote(&near_, 1);
    EXPECT_EQ(near_.typeBlock.action.id, -1) << "a creature does not emote";
}

} // namespace
