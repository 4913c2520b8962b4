#include "gameapi/gui/GUIFmv.h"

#include "ry2api/ryfmv/rymovie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gCalls;
int32_t gState = RY_MOVIE_PLAYING;

struct MovieChannel : ::testing::Test {
    void SetUp() override
    {
        saved = GUI_MovieServices();
        GUIMovieServices& m = GUI_MovieServices();
        m.reopen = [](RyMovieStream*, const char* name, int32_t) {
            gCalls.push_back(std::string("reopen ") + name);
            return 0;
        };
        m.play = [](RyMovieStream*) { gCalls.push_back("play"); };
        m.getState = [](RyMovieStream*) { return gState; };
        m.setVolume = [](RyMovieStream*, float v) { gCalls.push_back("volume " + std::to_string(int(v * 10))); };
        m.setScale = [](RyMovieStream*, float, float) { gCalls.push_back("scale"); };
        gCalls.clear();
        channel.stream = &stream;
        GUIFixedString_Assign(&channel.fileName, "intro.bik");
        channel.state = RY_MOVIE_PLAYING;
    }
    void TearDown() override { GUI_MovieServices() = saved; }
    GUIMovieServices saved{};
    RyMovieStream stream;
    GUIFmvPlayer channel;
};

TEST_F(MovieChannel, AnEnabledChannelWithNoMovieWantedIsLeftUntouched)
{
    channel.running = 1; // enabled
    channel.drawCount = 0;
    channel.started = 0;
    gState = RY_MOVIE_FINISHED;
    MovieChannel_Update(&channel);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(channel.state, RY_MOVIE_PLAYING);
}

TEST_F(MovieChannel, AStoppedStreamOfALoopingMovieStartsAgainAtTheNextUpdate)
{
    channel.running = 1;
    channel.started = 1;
    channel.loop = 1;
    gState = RY_MOVIE_FINISHED;
    MovieChannel_Update(&channel);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"scale", "volume 0", "reopen intro.bik", "play"}));
    EXPECT_EQ(channel.state, RY_MOVIE_WAITING);
    // Playing again from the start: the next update hands it its volume.
    gCalls.clear();
    gState = RY_MOVIE_PLAYING;
    MovieChannel_Update(&channel);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"scale", "volume 10"}));
    EXPECT_EQ(channel.state, RY_MOVIE_PLAYING);
}

} // namespace
