// The music track player over recorded stream operations: deferred starts,
// ignored requests, the cross-fade and the held states.
#include "gameapi/sound/MusicTrackPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fake operations write each command here as text, so a test can compare both the commands and
// their order.
std::vector<std::string> gCalls;
int32_t gBusy[2] = {0, 0};

void Stop(int32_t c) { gCalls.push_back("stop " + std::to_string(c)); }
void Cmd4(int32_t c) { gCalls.push_back("cmd4 " + std::to_string(c)); }
void Cmd5(int32_t c) { gCalls.push_back("cmd5 " + std::to_string(c)); }
void Start(int32_t t, int32_t c, int32_t) { gCalls.push_back("start " + std::to_string(t) + " on " + std::to_string(c)); }
void SetVolume(int32_t c, int32_t v) { gCalls.push_back("vol " + std::to_string(c) + " " + std::to_string(v)); }
int32_t State(int32_t c) { return gBusy[c] ? 2 : 0; }
// Not recorded, so the expected lists hold only commands that address a channel.
void Update() {}
uint32_t TestWord() { return 0; }

// Replaces the global operation table with the recording one and puts it back afterwards. The
// player state is global too and is reset on both sides of a test.
class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gMusicStreamOps;
        gMusicStreamOps = {Stop, Cmd4, Cmd5, Start, SetVolume, State, Update, TestWord};
        gCalls.clear();
        gBusy[0] = gBusy[1] = 0;
        Music_SetTrackTable(tracks_, 3);
        // The reset keeps the table set just before it.
        Music_Reset();
        gMusicMasterVolume = 1.0f;
    }
    void TearDown() override
    {
        gMusicStreamOps = saved_;
        // The player holds a pointer to tracks_, which dies with the fixture, so it must be
        // dropped here.
        Music_SetTrackTable(nullptr, 0);
        Music_Reset();
    }
    int Starts()
    {
        int n = 0;
        for (const std::string& c : gCalls)
            n += c.rfind("start", 0) == 0;
        return n;
    }
    // Three different volumes, so a recorded volume tells which track it belongs to.
    MusicTrackEntry tracks_[3] = {{100}, {200}, {50}};
    MusicStreamOps saved_{};
};

TEST_F(MusicPlayerTest, ASecondRequestWaitsForSixtyFourFrames)
{
    gMusicPlayer.state = 4;
    // More than 64 frames have passed, so the first request starts at once, on channel 1 because
    // the current channel is 0.
    gMusicPlayer.frames = 100;
    Music_PlayTrack(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 1", "start 1 on 1"}));
    EXPECT_EQ(gMusicPlayer.startingChannel, 1);
    gCalls.clear();
    // The start has just cleared the frame counter, so this request can only be recorded.
    Music_PlayTrack(2);
    EXPECT_EQ(gMusicPlayer.pendingStart, 1);
    EXPECT_EQ(Starts(), 0);
    int frame = 0;
    // The limit of 200 ends the loop if the start never comes.
    while (Starts() == 0 && frame < 200) {
        Music_Update(1.0f / 60.0f);
        ++frame;
    }
    EXPECT_EQ(frame, 65); // started once more than 64 frames had passed
    EXPECT_EQ(gCalls.back(), "start 2 on 1");
    EXPECT_EQ(gMusicPlayer.pendingStart, 0);
}

TEST_F(MusicPlayerTest, RequestsThatDoNothing)
{
    gMusicPlayer.state = 4;
    gMusicPlayer.frames = 100;
    Music_PlayTrack(0);
    gCalls.clear();
    // Set back to 100 so that the silence below cannot come from the frame spacing.
    gMusicPlayer.frames = 100;
    // Track 0 is already requested, -1 and 3 lie just outside the table, and 70000 would become
    // 4464 if it were narrowed to 16 bits before the check.
    for (int32_t t : {0, -1, 3, 70000})
        Music_PlayTrack(t);
    EXPECT_TRUE(gCalls.empty());
    // Without a table nothing starts.
    Music_SetTrackTable(nullptr, 5);
    // The count of 5 given with the null table is stored as 0.
    Music_PlayTrack(1);
    EXPECT_TRUE(gCalls.empty());
    // Frame time 0 or the disabled word: no update.
    Music_SetTrackTable(tracks_, 3);
    // In this state an update of 0.25 would raise the fade by 0.5, so a fade still at 0 proves
    // that both calls returned early.
    gMusicPlayer.state = 6;
    Music_Update(0.0f);
    gMusicPlayer.disabled = 1;
    Music_Update(0.25f);
    EXPECT_EQ(gMusicPlayer.fade, 0.0f);
}

TEST_F(MusicPlayerTest, AFastCrossFadeTakesTwoQuarterSecondFrames)
{
    gMusicPlayer.state = 6;
    gMusicPlayer.main = 1;
    gMusicPlayer.fadingOut = 0;
    gMusicPlayer.channel = 0;
    Music_Update(0.25f);
    EXPECT_FLOAT_EQ(gMusicPlayer.fade, 0.5f);
    EXPECT_EQ(gMusicPlayer.state, 6);
    // At the halfway point track 1 has 200 * 0.5 = 100 and track 0 has 100 * 0.5 = 50.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"vol 0 100", "vol 1 50"}));
    gCalls.clear();
    Music_Update(0.25f);
    EXPECT_EQ(gMusicPlayer.state, 4);
    EXPECT_EQ(gMusicPlayer.fade, 1.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"cmd4 1", "vol 0 200", "vol 1 0"}));
    // The slow fade of state 7 stops the other channel at its end.
    gCalls.clear();
    gMusicPlayer.state = 7;
    // A step of 0.25 * 0.2 = 0.05 takes the fade to its end in one update.
    gMusicPlayer.fade = 0.95f;
    Music_Update(0.25f);
    EXPECT_EQ(gCalls.front(), "stop 1");
}

TEST_F(MusicPlayerTest, HeldStatesWaitForTheHoldAndTheOtherStream)
{
    uint32_t hold = 2;
    gMusicPlayer.state = 11;
    gMusicPlayer.main = 2;
    gMusicPlayer.holdFlags = &hold;
    // Twenty frames are more than the nine needed, so only the hold can be keeping state 11.
    for (int i = 0; i < 20; ++i)
        Music_Update(0.1f);
    EXPECT_EQ(gMusicPlayer.state, 11);
    hold = 0;
    // The hold is gone, but a busy other stream also keeps the wait at zero.
    gBusy[1] = 1;
    Music_Update(0.1f);
    EXPECT_EQ(gMusicPlayer.waitFrames, 0);
    gBusy[1] = 0;
    for (int i = 0; i < 8; ++i)
        Music_Update(0.1f);
    EXPECT_EQ(gMusicPlayer.state, 11);
    Music_Update(0.1f); // the ninth free frame
    EXPECT_EQ(gMusicPlayer.state, 4);
    EXPECT_EQ(gMusicPlayer.requested, kMusicNoTrack);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 1", "cmd5 0", "vol 0 50"}));
    // State 12 ends in silence.
    gCalls.clear();
    gMusicPlayer.state = 12;
    // The wait counts as over, so a single update ends the state.
    gMusicPlayer.waitFrames = 20;
    Music_Update(0.1f);
    EXPECT_EQ(gMusicPlayer.state, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop 0", "stop 1", "vol 0 50"}));
}

} // namespace
