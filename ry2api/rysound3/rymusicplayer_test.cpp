/*
 * Parses track lists from text and checks the resulting record, then plays generated Ogg tracks
 * through the sound system and follows the two channels through their states. A successful load
 * places its data in a caller's arena and registers the list in the global RyMusicCurrent, which
 * has to be cleared before the player goes away. The playing tests share a fixture that registers
 * the sound files before it loads the list, so that tracks can find their sample numbers. Channel
 * states and stream statuses are waited for by pumping host events, mostly together with player
 * updates.
 */
#include "ry2api/rysound3/rymusicplayer.h"

#include "host/events/EventLoop.h"
#include "host/sound/SoundManager.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rysound3/SoundTestSupport_test.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using ry::test::MakeOgg;

namespace {

// The cursor points into the vector's own storage, so bytes has to be declared first, and a copied
// Arena would still point into the original. end() is computed on each call and follows a resize.
struct Arena {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(120000);
    uint8_t* cursor = bytes.data();
    uint8_t* end() { return bytes.data() + bytes.size(); }
};

// Loading registers the list as the engine's music player: not past the test.
struct RegisteredPlayerReset {
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~RegisteredPlayerReset() { RyMusicCurrent = nullptr; }
};

// Passes the cursor by address: a successful load moves it past the memory used, a refused one
// leaves it where it was. The text goes in with its size.
int32_t Load(RyMusicPlayer* list, Arena& arena, const std::string& text, const char* language = "ENG")
{
    return RyMusicLoadListText(list, text.data(), uint32_t(text.size()), &arena.cursor, arena.end(), language);
}

TEST(MusicList, ATrackLineBuildsItsPathIdentifierAndAttributes)
{
    RegisteredPlayerReset reset;
    Arena arena;
    RyMusicPlayer list;
    // Negative levels are decibels: -6 gives 10^(-6/20) = 0.501, and -120 becomes exactly 0.
    // Positive ones such as 0.5 are taken as they are. The semicolon ends its line, so INDEX 9
    // adds no third start point, and the negative DELAY is raised to 0.
    ASSERT_EQ(Load(&list, arena,
                   "PATH \\sound\\\n"
                   "ALBUM Level1\n"
                   "ACTION music\\boss_$LANG.ogg ATTENUATION -6 INDEX 1.5 IX 3 ; INDEX 9\n"
                   "QUIET music\\calm.ogg ATTENUATION 0.5 DUCK -120 0.25 NODUCK ID calm\n"
                   "SIGNATURE music\\sting.ogg\n"
                   "SIGNATURE music\\sting.ogg LOOP DELAY -2 NOMUSIC music\\silent_$lang.ogg\n"
                   "QUIET music\\calm.ogg NOLOOP ATTENUATION -120 DELAY 1.5\n"),
              1);
    EXPECT_GT(arena.cursor, arena.bytes.data());
    ASSERT_EQ(list.albumCount, 1u);
    ASSERT_EQ(list.trackCount, 5u);
    const RyMusicAlbum& b = list.albums[0];
    EXPECT_STREQ(b.name, "Level1");
    EXPECT_EQ(b.trackCount, 5u);
    const RyMusicTrack* t = b.tracks;
    EXPECT_STREQ(t[0].path0, "sound\\music\\boss_ENG.ogg");
    // Without an ID word the identifier is the file name with its extension; the second track
    // shows ID replacing it.
    EXPECT_STREQ(t[0].ident, "boss_ENG.ogg");
    EXPECT_EQ(t[0].kind, 2u);
    EXPECT_NEAR(t[0].attenuation, 0.501f, 0.001f);
    ASSERT_EQ(t[0].startCount, 2);
    EXPECT_FLOAT_EQ(t[0].starts[1], 3.0f);
    EXPECT_FLOAT_EQ(t[0].nextStart, 1.5f);
    EXPECT_TRUE(t[0].flags & RY_MUSIC_TRACK_LOOPING);

    EXPECT_FLOAT_EQ(t[1].attenuation, 0.5f);
    EXPECT_FLOAT_EQ(t[1].duckLevel, 0.0f);
    EXPECT_FLOAT_EQ(t[1].duckSecond, 0.25f);
    EXPECT_TRUE(t[1].flags & RY_MUSIC_TRACK_NO_DUCK);
    EXPECT_STREQ(t[1].ident, "calm");

    // A signature track does not loop unless LOOP asks for it, while the action track above loops
    // without being told.
    EXPECT_FALSE(t[2].flags & RY_MUSIC_TRACK_LOOPING);
    EXPECT_TRUE(t[3].flags & RY_MUSIC_TRACK_LOOPING);
    EXPECT_FLOAT_EQ(t[3].delay, 0.0f);
    EXPECT_STREQ(t[3].path1, "sound\\music\\silent_ENG.ogg");
    // Compares the pointers, not the characters: equal paths have to share one copy in the string
    // pool.
    EXPECT_EQ(t[2].path0, t[3].path0); // one pooled string
    EXPECT_EQ(t[1].path0, t[4].path0);
    EXPECT_FALSE(t[4].flags & RY_MUSIC_TRACK_LOOPING);
    EXPECT_FLOAT_EQ(t[4].attenuation, 0.0f);
    EXPECT_FLOAT_EQ(t[4].delay, 1.5f);
    // The first track of each kind is the block's current one.
    EXPECT_EQ(b.current[1], &t[0]);
    EXPECT_EQ(b.current[0], &t[1]);
    EXPECT_EQ(b.current[2], &t[2]);
    EXPECT_EQ(b.current[3], nullptr);
}

// A refused load has to leave no trace: the arena cursor stays at the start and no album is
// counted, whichever reason stopped it.
TEST(MusicList, ListsThatNeedMoreRoomThanTheyHaveAreRefused)
{
    RegisteredPlayerReset reset;
    std::string tracks = "ALBUM a\n";
    for (int i = 0; i < 513; ++i) tracks += "QUIET t" + std::to_string(i) + ".ogg\n";
    std::string starts = "ALBUM a\n";
    // 57 tracks with 9 start points each make 513 starts, while the track count stays far below
    // that of the list before. The next list has only 200 tracks, but each name is distinct and
    // over 100 characters long, so pooling cannot merge them.
    for (int t = 0; t < 57; ++t) starts += "QUIET t.ogg IX 1 IX 2 IX 3 IX 4 IX 5 IX 6 IX 7 IX 8 IX 9\n";
    std::string strings = "ALBUM a\n";
    for (int i = 0; i < 200; ++i) strings += "QUIET " + std::string(100, char('a' + i % 26)) + std::to_string(i) + "\n";
    const std::string cases[] = {"ALBUM a\nALBUM b\n", tracks, starts, strings, "QUIET before.ogg\n", ""};
    for (const std::string& text : cases) {
        Arena arena;
        RyMusicPlayer list;
        EXPECT_EQ(Load(&list, arena, text), 0) << text.substr(0, 40);
        EXPECT_EQ(arena.cursor, arena.bytes.data());
        EXPECT_EQ(list.albumCount, 0u);
    }
    // The list itself is valid; only the 1000 bytes of the arena make it fail.
    Arena small;
    small.bytes.resize(1000);
    small.cursor = small.bytes.data();
    RyMusicPlayer list;
    EXPECT_EQ(Load(&list, small, "ALBUM a\nQUIET x.ogg\n"), 0);
}

// An unknown word is skipped both inside a track line and as a line of its own, and the track is
// still added. The unreadable level becomes 0, not full volume.
TEST(MusicList, StrictListsIgnoreUnknownWordsAndBadLevelsReadZero)
{
    RegisteredPlayerReset reset;
    Arena arena;
    RyMusicPlayer list;
    ASSERT_EQ(Load(&list, arena, "STRICT\nALBUM a\nQUIET x.ogg SPARKLE ATTENUATION abc\nWHATEVER\n"), 1);
    EXPECT_EQ(list.strict, 1);
    ASSERT_EQ(list.trackCount, 1u);
    EXPECT_FLOAT_EQ(list.tracks[0].attenuation, 0.0f);
}

// Runs at most 600 rounds with a wait of up to 5 ms, about 3 seconds. The condition is tested
// before the first round, so one that already holds costs no update, and once more after the last.
// Without a player only host events are pumped.
bool WaitFor(const std::function<bool()>& done, RyMusicPlayer* player = nullptr)
{
    for (int i = 0; i < 600; ++i) {
        if (done()) return true;
        host::events::LoopEvent event;
        host::events::ReceiveNextEvent(nullptr, 0, 0.005, &event);
        // The player's clock moves a fixed 0.005 seconds per round, even when an event ends the
        // wait early.
        if (player) RyMusicUpdate(player, 0.005f);
    }
    return done();
}

// The player over the sound system with four real tracks.
class MusicPlayerTest : public ::testing::Test {
protected:
    // The order matters: the files are written and registered first, then the sound system starts,
    // and the list is loaded last, because loading looks up each track's sample number. These
    // follow the order of registration: a is 0, b is 1, boss is 2 and over is 3.
    void SetUp() override
    {
        host::sound::SetManualOutput(true);
        const char* names[] = {"music\\a", "music\\b", "music\\boss", "music\\over"};
        RySoundRegistryInit(false);
        for (const char* n : names) {
            std::string path = std::string(n) + ".ogg";
            // The files on the host need forward slashes, while the registry and the list keep the
            // backslash names.
            for (char& c : path)
                if (c == '\\') c = '/';
            data_.Write(path, MakeOgg(2, 44100, 22050));
            ASSERT_GE(RySoundRegisterFile(n, 1, 0), 0);
        }
        RySoundRegisterFile(nullptr, 1, 0);
        RySoundInit(3, 1, 1, 0);
        ASSERT_EQ(rySoundInitialised, 1);
        const std::string text = "ALBUM level\n"
                                 "QUIET music\\a.ogg\nQUIET music\\b.ogg\n"
                                 "ACTION music\\a.ogg\n"
                                 "CUTSCENE music\\boss.ogg\n"
                                 "OVERLAY music\\over.ogg\n";
        ASSERT_EQ(Load(&player_, arena_, text), 1);
        ASSERT_EQ(player_.tracks[0].sample0, 0);
        ASSERT_EQ(player_.tracks[1].sample0, 1);
    }
    // The sound system is shut down while the player, its arena and the data files still exist,
    // since the members are destroyed only after this returns.
    void TearDown() override
    {
        RySoundDestroy(&rySoundSystem);
        RySoundRegistryFree();
        RyMusicCurrent = nullptr;
    }
    int32_t State(int slot) const { return player_.channels[slot].state; }
    // Hands the player to WaitFor, because a channel moves on through its updates.
    bool Settle(int slot, int32_t state)
    {
        return WaitFor([&] { return State(slot) == state; }, &player_);
    }

    ry::test::SoundDataRoot data_;
    Arena arena_;
    RyMusicPlayer player_{};
};

TEST_F(MusicPlayerTest, AnImposedPauseResumesWhatItPausedAndShutdownStopsBothStreams)
{
    ASSERT_EQ(RyMusicPlay(&player_, 1, 0), 1);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_PLAYING));
    ASSERT_EQ(State(1), RY_MUSIC_SLOT_IDLE);
    RyStreamPlayerPause(&player_);
    EXPECT_EQ(State(0), RY_MUSIC_SLOT_CUED);
    // Bit 0 marks channel 0 as paused by the imposed page, and the resume clears the mark again.
    EXPECT_NE(player_.imposePaused & 1, 0);
    ASSERT_TRUE(WaitFor([] { return RyStreamStatus(0) != 2; }, &player_));
    RyStreamPlayerResume(&player_);
    EXPECT_EQ(State(0), RY_MUSIC_SLOT_PLAYING);
    EXPECT_EQ(player_.imposePaused, 0);
    ASSERT_TRUE(WaitFor([] { return RyStreamStatus(0) == 1; }, &player_));
    RyStreamPlayerPause(nullptr); // no player: nothing

    RyShutdownPrepare();
    // No player is passed, so both streams have to stop without further player updates.
    ASSERT_TRUE(WaitFor([] { return RyStreamStatus(0) == 0 && RyStreamStatus(1) == 0; }));
}

TEST_F(MusicPlayerTest, AStartOfTheSameKindCrossFadesToTheOtherSlot)
{
    ASSERT_EQ(RyMusicPlay(&player_, 1, 0), 1);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_PLAYING));
    RyMusicUpdate(&player_, 1.0f); // faded in
    EXPECT_FLOAT_EQ(player_.channels[0].fadeLevel, 1.0f);
    EXPECT_EQ(RyMusicGetTrackState(&player_, 1, -1), 4);
    // The found number makes b.ogg the current quiet track, which the next start of that kind
    // picks up.
    ASSERT_EQ(RyMusicSetKindTrack(&player_, 1, RyMusicFindTrack(&player_, 1, "b.ogg")), 1);
    ASSERT_EQ(RyMusicPlay(&player_, 1, 0), 1);
    EXPECT_EQ(player_.channels[1].mainTrack, &player_.tracks[1]);
    EXPECT_FLOAT_EQ(player_.channels[0].fadeSpeed, -1.0f);
    EXPECT_EQ(player_.channels[0].stopAfterFade, 1);
    // Half a second in, slot 0 is half way down.
    RyMusicUpdate(&player_, 0.5f);
    EXPECT_NEAR(player_.channels[0].fadeLevel, 0.5f, 0.02f);
    EXPECT_EQ(State(0), RY_MUSIC_SLOT_PLAYING);
    // 0.5 - 0.6 would be -0.1, but the level stops at 0. As stopAfterFade is set, the end of the
    // fade moves the channel on to stopping.
    RyMusicUpdate(&player_, 0.6f);
    EXPECT_EQ(player_.channels[0].fadeLevel, 0.0f);
    EXPECT_EQ(State(0), RY_MUSIC_SLOT_STOPPING);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_IDLE));
    ASSERT_TRUE(Settle(1, RY_MUSIC_SLOT_PLAYING));
}

TEST_F(MusicPlayerTest, AnOverlayThatEndsReturnsItsSlotToTheMainTrack)
{
    // An action track, then the overlay takes over its slot.
    ASSERT_EQ(RyMusicPlay(&player_, 2, 0), 1);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_PLAYING));
    RyMusicChannel& s = player_.channels[0];
    // The takeover is written straight into the channel: active 1 selects overlayTrack and 0
    // selects mainTrack. The main track stays stored meanwhile, so the channel can return to it.
    s.active = 1;
    s.overlayTrack = &player_.tracks[4];
    ASSERT_EQ(s.overlayTrack->kind, 8u);
    // The overlay's stream stops: the slot plays the main track again.
    RyStreamStop(0);
    ASSERT_TRUE(WaitFor([&] { return s.active == 0; }, &player_));
    EXPECT_EQ(s.mainTrack, &player_.tracks[2]);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_PLAYING));
}

TEST_F(MusicPlayerTest, ACutsceneTrackOnlyLetsOtherStartsCueUnlessForced)
{
    ASSERT_EQ(RyMusicPlay(&player_, 16, 0), 1);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_PLAYING));
    // The answer is 1 although the track is only cued, so the return value alone does not tell a
    // cue from a start.
    ASSERT_EQ(RyMusicPlay(&player_, 2, 0), 1);
    EXPECT_EQ(player_.channels[1].mainTrack, &player_.tracks[2]);
    EXPECT_EQ(State(1), RY_MUSIC_SLOT_CUE_REQUESTED); // cued, not started
    EXPECT_EQ(player_.channels[0].stopAfterFade, 0);     // the cut-scene track plays on
    ASSERT_TRUE(Settle(1, RY_MUSIC_SLOT_CUED));
    ASSERT_EQ(RyMusicPlay(&player_, 2, 1), 1); // forced
    EXPECT_EQ(State(1), RY_MUSIC_SLOT_START_REQUESTED);
    EXPECT_FLOAT_EQ(player_.channels[0].fadeSpeed, -1.0f);
}

TEST_F(MusicPlayerTest, VolumesLookupsAndResetsAnswerAtOnce)
{
    RyMusicFadeVolume(&player_, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(player_.currentVolume, 0.25f);
    EXPECT_FLOAT_EQ(player_.fadeRate, 0.0f);
    RyMusicFadeVolume(&player_, 1.0f, 4.0f);
    EXPECT_FLOAT_EQ(player_.currentVolume, 0.25f);
    // The rate is 0.25, not the remaining distance over the time, which would be (1.0 - 0.25) / 4
    // = 0.1875.
    EXPECT_FLOAT_EQ(player_.fadeRate, 0.25f);

    // A lookup takes exactly one kind, so the mask 3 finds nothing. A null name gives a track of
    // the kind, and names match without regard to case.
    EXPECT_EQ(RyMusicFindTrack(&player_, 3, nullptr), -1);
    EXPECT_EQ(RyMusicFindTrack(&player_, 1, nullptr), 0);
    EXPECT_EQ(RyMusicFindTrack(&player_, 1, "B.OGG"), 1);
    EXPECT_EQ(RyMusicFindTrack(&player_, 2, "b.ogg"), -1);
    // Both numbers name no track and answer 0. Afterwards the kind has no current track, so the
    // old choice does not survive and the play below answers -3.
    EXPECT_EQ(RyMusicSetKindTrack(&player_, 1, 4000), 0);
    EXPECT_EQ(RyMusicSetKindTrack(&player_, 1, -1), 0);
    EXPECT_EQ(RyMusicPlay(&player_, 1, 0), -3); // no current quiet track now
    EXPECT_EQ(RyMusicPlayKind(&player_, 64), -3);

    // The kinds are a mask here: 1 | 2 sets both volumes and 1.5 is cut to 1.0. The next call
    // names kind 2 alone and leaves the first volume as it was.
    RyMusicSetKindVolume(&player_, 1 | 2, 1.5f);
    EXPECT_FLOAT_EQ(player_.kindVolumes[0], 1.0f);
    RyMusicSetKindVolume(&player_, 2, -0.2f);
    EXPECT_FLOAT_EQ(player_.kindVolumes[1], 0.0f);
    EXPECT_FLOAT_EQ(player_.kindVolumes[0], 1.0f);
    // Without a registered music player these three do nothing.
    RyMusicCurrent = nullptr;
    RyMusicSetKindVolume(&player_, 1, 0.5f);
    EXPECT_FLOAT_EQ(player_.kindVolumes[0], 1.0f);
    EXPECT_EQ(RyMusicGetTrackState(&player_, 1, -1), 0);
    EXPECT_EQ(RyMusicStopKinds(&player_, 1, 0), 0);
    RyMusicCurrent = &player_;

    player_.channels[0].timeInState = 3.0f;
    player_.channels[1].timeInState = 4.0f;
    player_.channels[0].fadeLevel = 0.7f;
    RyMusicResetChannels(&player_);
    EXPECT_FLOAT_EQ(player_.channels[0].timeInState, 3.0f); // idle already: untouched
    EXPECT_FLOAT_EQ(player_.channels[0].fadeLevel, 0.0f);
    // Only a channel that really changes state restarts its time, so this one goes from 4.0 to 0.
    player_.channels[1].state = RY_MUSIC_SLOT_CUED;
    RyMusicResetChannels(&player_);
    EXPECT_EQ(State(1), RY_MUSIC_SLOT_IDLE);
    EXPECT_FLOAT_EQ(player_.channels[1].timeInState, 0.0f);
}

TEST_F(MusicPlayerTest, TheStreamTableHoldsEachTracksSamplesAndTakesItsPair)
{
    EXPECT_EQ(RyMusicCurrent, &player_);
    RyMusicStreamEntry* table = nullptr;
    uint32_t count = 0;
    RyMusicGetStreams(&player_, &table, &count);
    ASSERT_EQ(count, 5u);
    ASSERT_NE(table, nullptr);
    // One entry per track in list order: a, b, a again as the action track, boss, over. None has a
    // NOMUSIC file, so the second sample is -1.
    const int32_t samples[] = {0, 1, 0, 2, 3};
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(table[i].track, &player_.tracks[i]) << i;
        EXPECT_EQ(table[i].sample0, samples[i]) << i;
        EXPECT_EQ(table[i].sample1, -1) << i;
    }
    RySoundStreamSetPair(2, 7, 9);
    EXPECT_EQ(table[2].pair[0], 7u);
    EXPECT_EQ(table[2].pair[1], 9u);
    RySoundStreamSetPair(5, 1, 1); // past the table
    RySoundStreamSetPair(-1, 1, 1);
    rySoundOff = 1;
    RySoundStreamSetPair(0, 3, 3);
    // The flag is global and outlives this test, so it has to be put back.
    rySoundOff = 0;
    EXPECT_EQ(table[0].pair[0], 0u);
    EXPECT_EQ(table[4].pair[1], 0u);
}

TEST_F(MusicPlayerTest, ACuedTrackSettlesPausedAndPauseKindsMarkTheSlot)
{
    ASSERT_EQ(RyMusicPlayKind(&player_, 2), 1);
    EXPECT_EQ(RyMusicPlayKind(&player_, 2), 1); // already on a slot
    // The kind is not settled while its cue is still under way; -1 asks about whichever track of
    // the kind is on a channel.
    EXPECT_EQ(RyMusicIsSettled(&player_, 2, -1), 0);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_CUED));
    EXPECT_EQ(RyMusicIsSettled(&player_, 2, -1), 1);
    EXPECT_EQ(RyMusicGetTrackState(&player_, 2, -1), 2);
    ASSERT_EQ(RyMusicPlay(&player_, 2, 0), 1);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_PLAYING));
    EXPECT_EQ(RyMusicPauseKinds(&player_, 2), 1);
    // Answers 0 because the channel is already marked as paused, so nothing changes.
    EXPECT_EQ(RyMusicPauseKinds(&player_, 2), 0);
    EXPECT_EQ(RyMusicResumeKinds(&player_, 2), 1);
    EXPECT_EQ(RyMusicStopKinds(&player_, 2, 0), 1);
    EXPECT_EQ(State(0), RY_MUSIC_SLOT_STOPPING);
    ASSERT_TRUE(Settle(0, RY_MUSIC_SLOT_IDLE));
}

} // namespace
