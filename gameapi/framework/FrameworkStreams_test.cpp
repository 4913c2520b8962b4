// The music stream the game's player is not on is paused while the
// framework streams a scene animation.
#include "gameapi/framework/FrameworkStreams.h"

#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/MusicTrackPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The lambda installed as command4 captures nothing, so it reaches the test's local vector through
// this pointer.
std::vector<int32_t>* gPaused = nullptr;

TEST(FrameworkStreams, OnlyAStreamingModeWithAPlayingTrackPausesTheOtherChannel)
{
    ry::test::FrameworkGlobalsKept kept;
    auto framework = std::make_unique<GameFramework>();
    gGameFramework = framework.get();
    const MusicStreamOps savedOps = gMusicStreamOps;
    // The cases point gMusicPlayer at the local tracks array, so the saved copy must go back
    // before the test returns.
    const MusicPlayerState savedPlayer = gMusicPlayer;
    std::vector<int32_t> paused;
    gPaused = &paused;
    gMusicStreamOps.command4 = [](int32_t channel) { gPaused->push_back(channel); };
    const MusicTrackEntry tracks[2] = {{100}, {80}};
    // The first two cases pause the opposite channel, and main 0 in the second shows that index 0
    // counts as a track. The rest each break one condition: a different mode, no main track, or no
    // track table.
    struct Case {
        int32_t mode;
        bool table;
        uint16_t main, channel;
        int32_t want; // -1: nothing paused
    } const cases[] = {
        {11, true, 1, 0, 1}, {13, true, 0, 1, 0}, {12, true, 1, 0, -1},
        {0, true, 1, 0, -1}, {11, true, kMusicNoTrack, 0, -1}, {11, false, 1, 0, -1},
    };
    for (const Case& c : cases) {
        paused.clear();
        framework->streamMode = c.mode;
        gMusicPlayer.tracks = c.table ? tracks : nullptr;
        gMusicPlayer.trackCount = c.table ? 2 : 0;
        gMusicPlayer.main = c.main;
        gMusicPlayer.channel = c.channel;
        Framework_PauseOtherStream();
        EXPECT_EQ(paused, c.want < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.want}) << c.mode << " " << c.main;
    }
    // With a null framework the call has to return before it reads streamMode. Clearing the
    // pointer here also keeps it from outliving the local framework.
    gGameFramework = nullptr;
    paused.clear();
    Framework_PauseOtherStream();
    EXPECT_TRUE(paused.empty()) << "no framework";
    gMusicPlayer = savedPlayer;
    gMusicStreamOps = savedOps;
    gPaused = nullptr;
}

} // namespace
