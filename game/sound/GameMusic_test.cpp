// The level music's choice of tracks and its calm/action switching.

#include "game/sound/GameMusic.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/AudioOptions.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"
#include "game/extras/Extras.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Swaps the globals the music code works on for known values and puts the old ones back after each
// test. Tests start from a default GameMusicState, with no titles level, no players and a small
// track list parsed from text.
class GameMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are copied before the resets below overwrite them, since TearDown has only
        // these copies to restore from.
        savedState_ = gGameMusic;
        savedDefaults_[0] = gGameConfig.defaultMusic[0];
        savedDefaults_[1] = gGameConfig.defaultMusic[1];
        savedDefaults_[2] = gGameConfig.defaultMusic[2];
        savedSound_ = gSoundSystem;
        savedTitles_ = gTitlesLevel;
        savedCurrent_ = RyMusicCurrent;
        for (int i = 0; i < 2; ++i)
            savedSlots_[i] = PlayerSlots[i];
        savedFrame_ = Game_FrameTime;
        gGameMusic = GameMusicState{};
        gTitlesLevel = nullptr;
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        // A fixed frame of 1/60 s lets the tests turn update counts into seconds: 120 updates are
        // 2 s.
        Game_FrameTime = 1.0f / 60.0f;

        sound_ = std::make_unique<SoundInterface>();
        const std::string text = "ALBUM level\nQUIET calm.ogg\nQUIET Xmas\nQUIET default.ogg\nACTION fight.ogg\n"
                                 "ACTION defaultfight.ogg\n";
        uint8_t* cursor = bytes_.data();
        // A failed assertion here skips the test body, but gtest still runs TearDown, so the saved
        // globals come back.
        ASSERT_EQ(RyMusicLoadListText(&sound_->music, text.data(), uint32_t(text.size()), &cursor,
                                      bytes_.data() + bytes_.size(), "ENG"),
                  1);
        gSoundSystem = sound_.get();
        // Kind 1 finds the QUIET tracks and kind 2 the ACTION ones, the same values the selection
        // returns in the tests below.
        calm_ = RyMusicFindTrack(&sound_->music, 1, "calm.ogg");
        fight_ = RyMusicFindTrack(&sound_->music, 2, "fight.ogg");
        ASSERT_GE(calm_, 0);
        ASSERT_GE(fight_, 0);
        // Each default is looked up in its own kind; the third slot gets -1 and so names no track.
        gGameConfig.defaultMusic[0] = {RyMusicFindTrack(&sound_->music, 1, "default.ogg"), -1};
        gGameConfig.defaultMusic[1] = {RyMusicFindTrack(&sound_->music, 2, "defaultfight.ogg"), -1};
        gGameConfig.defaultMusic[2] = {-1, -1};
        level_.flags = 0x2; // level music
        on_.levelMusic = 1;
    }
    void TearDown() override
    {
        gGameMusic = savedState_;
        for (int k = 0; k < 3; ++k)
            gGameConfig.defaultMusic[k] = savedDefaults_[k];
        // sound_ lives until the fixture is destroyed, which is after TearDown, so the global
        // stops pointing at it first.
        gSoundSystem = savedSound_;
        gTitlesLevel = savedTitles_;
        RyMusicCurrent = savedCurrent_;
        for (int i = 0; i < 2; ++i)
            PlayerSlots[i] = savedSlots_[i];
        Game_FrameTime = savedFrame_;
    }

    // Declared before sound_, so it is destroyed after the music data that was loaded with it as
    // the buffer.
    std::vector<uint8_t> bytes_ = std::vector<uint8_t>(120000);
    std::unique_ptr<SoundInterface> sound_;
    LevelRecord level_;
    AudioOptions on_{10, 10, 10, 1};
    int32_t calm_ = -1, fight_ = -1;
    GameMusicState savedState_;
    MusicSlot savedDefaults_[3];
    SoundInterface* savedSound_ = nullptr;
    LevelRecord* savedTitles_ = nullptr;
    RyMusicPlayer* savedCurrent_ = nullptr;
    CharacterInstance* savedSlots_[2] = {};
    float savedFrame_ = 0.0f;
};

TEST_F(GameMusicTest, WithLevelMusicOffTheChosenKindIs32WhateverTheFight)
{
    level_.music[0][0] = calm_;
    level_.music[1][0] = fight_;
    AudioOptions off{10, 10, 10, 0};
    // The applied flag is set by hand, so the selection is tested without a fight or an update.
    gGameMusic.actionApplied = 0;
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &off), 32u);
    gGameMusic.actionApplied = 1;
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &off), 32u);
    // The same level and flag give 2 once level music is on, so the 32 above came from the option
    // alone.
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &on_), 2u);
    gGameMusic.actionApplied = 0;
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &on_), 1u);
}

TEST_F(GameMusicTest, AFightEndingTwoSecondsInKeepsTheActionTrackSixSecondsInAll)
{
    auto hero = std::make_unique<CharacterInstance>();
    auto foe = std::make_unique<CharacterInstance>();
    PlayerSlots[0] = hero.get();
    hero->fightOpponent = foe.get();
    GameMusic_Update(&level_, &on_, 0);
    EXPECT_EQ(gGameMusic.actionApplied, 1);
    // Starts at 1 because the update above already counted as a frame.
    int frames = 1;
    for (; frames < 120; ++frames) // the fight lasts 2 s
        GameMusic_Update(&level_, &on_, 0);
    hero->fightOpponent = nullptr;
    // The cap ends the loop if the action flag never drops; 1000 frames are about 16.7 s, which
    // the check on 6 s would then reject.
    for (; gGameMusic.actionApplied && frames < 1000; ++frames)
        GameMusic_Update(&level_, &on_, 0);
    EXPECT_EQ(gGameMusic.actionWanted, 0);
    // A frame and a half of tolerance accepts 359 to 361 updates around the expected 360.
    EXPECT_NEAR(frames / 60.0f, 6.0f, 1.5f / 60.0f); // the action track held 6 s in all
    EXPECT_FLOAT_EQ(gGameMusic.holdTimer, 1.0f);     // calm holds one second
    hero->fightOpponent = foe.get();
    GameMusic_Update(&level_, &on_, 0);
    EXPECT_EQ(gGameMusic.actionApplied, 0); // not yet: the calm hold runs
}

TEST_F(GameMusicTest, ALevelWithoutTracksUsesTheDefaultsAndAnActionOnlyLevelPlaysItInCalm)
{
    int32_t lists[3][2];
    GameMusic_GetTrackLists(&level_, lists);
    EXPECT_EQ(lists[0][0], gGameConfig.defaultMusic[0].current);
    EXPECT_EQ(lists[1][0], gGameConfig.defaultMusic[1].current);
    // One track of its own is enough to turn the defaults off for the whole level: the calm entry
    // becomes -1, not the default calm track.
    level_.music[1][0] = fight_;
    GameMusic_GetTrackLists(&level_, lists);
    EXPECT_EQ(lists[0][0], -1);
    EXPECT_EQ(lists[1][0], fight_);
    gGameMusic.actionApplied = 0;
    // Calm is applied, yet kind 2 is chosen because the level has nothing to play for kind 1.
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &on_), 2u);
    level_.flags = 0x2 | 0x20; // music bits 5-7 mute the level's own lists
    GameMusic_GetTrackLists(&level_, lists);
    EXPECT_EQ(lists[1][0], gGameConfig.defaultMusic[1].current);
    level_.flags = 0x400; // bit 10 always has music
    GameMusic_GetTrackLists(&level_, lists);
    EXPECT_EQ(lists[1][0], fight_);
}

TEST_F(GameMusicTest, TheChristmasExtraPutsTheXmasTrackInBothEntriesOfTheSet)
{
    level_.music[0][0] = calm_;
    level_.music[1][0] = fight_;
    // The fixture does not save the extras, so this test keeps its own copy and restores it while
    // the local record is still alive.
    const ExtrasState savedExtras = gExtras;
    ExtraDefinition christmas{"CHEAT_CHRISTMAS", nullptr, 0};
    ExtraRecord extra;
    extra.definition = &christmas;
    extra.on = 1;
    gExtras = ExtrasState{};
    gExtras.list = &extra;
    gExtras.count = 1;
    gGameMusic.actionApplied = 1;
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &on_), 2u);
    // The list spells the track "Xmas"; the lookup has to find it in lower case too.
    const int32_t xmas = RyMusicFindTrack(&sound_->music, 1, "xmas");
    ASSERT_GE(xmas, 0);
    // With a null name the lookup gives the track now set for that kind, which is how the test
    // sees what the selection did.
    EXPECT_EQ(RyMusicFindTrack(&sound_->music, 1, nullptr), xmas);
    EXPECT_EQ(RyMusicFindTrack(&sound_->music, 2, nullptr), xmas);
    gGameMusic.actionApplied = 0;
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &on_), 1u);
    extra.on = 0;
    EXPECT_EQ(GameMusic_SelectTracks(&level_, &on_), 1u);
    EXPECT_EQ(RyMusicFindTrack(&sound_->music, 1, nullptr), calm_) << "the extra off leaves the level's tracks";
    EXPECT_EQ(RyMusicFindTrack(&sound_->music, 2, nullptr), fight_);
    gExtras = savedExtras;
    EXPECT_EQ(GameMusic_GetTrack(&level_, 2), fight_);
    // An unknown kind and a null level both give 0, not the -1 used for an empty list entry.
    EXPECT_EQ(GameMusic_GetTrack(&level_, 8), 0);
    EXPECT_EQ(GameMusic_GetTrack(nullptr, 1), 0);
}

TEST_F(GameMusicTest, TheStartDelayHoldsTheRefreshAndTheResetClearsTheBookkeeping)
{
    GameMusic_SetStartDelay(0.25f);
    EXPECT_FLOAT_EQ(gGameMusic.startClock, 0.0f);
    // Fifteen updates of 1/60 s add up to 0.25 s; the check uses 0.24 to leave room for float
    // rounding.
    for (int i = 0; i < 15; ++i)
        GameMusic_Update(&level_, &on_, 1);
    EXPECT_GT(gGameMusic.startClock, 0.24f);
    // Values that differ from the reset state, so the checks after the reset can't pass by chance.
    gGameMusic.holdTimer = 3.0f;
    gGameMusic.cutsceneMusic = 7;
    GameMusic_Reset();
    EXPECT_FLOAT_EQ(gGameMusic.holdTimer, 0.0f);
    EXPECT_EQ(gGameMusic.cutsceneMusic, -1);
    EXPECT_EQ(gGameMusic.cutsceneMusicEnabled, 1);
    // A volume above 1 is cut to 1 before it reaches the music.
    GameMusic_SetVolume(2.0f);
    EXPECT_FLOAT_EQ(sound_->music.kindVolumes[0], 1.0f);
}

TEST(GameMusicSteps, WithoutASoundSystemTheIntroMusicIsNeverReady)
{
    // No fixture is used here, so the test saves and restores the one global it changes.
    SoundInterface* saved = gSoundSystem;
    gSoundSystem = nullptr;
    EXPECT_EQ(GameMusic_IntroReady(), 0);
    gSoundSystem = saved;
}

} // namespace
