/*
 * Checks how MovieChannel_Update drives one movie channel over a real stream whose decoder state
 * the test sets by hand. An update passes the channel's scale and volume to the stream, then reads
 * back whether the movie is playing, finished or has to start again.
 */
#include "gameapi/gui/GUIFmv.h"

#include "gameapi/gui/MovieStreamTestSupport_test.h"
#include "ry2api/ryfmv/rymovie.h"

#include <gtest/gtest.h>

namespace {

using ry::test::MovieDecoderStandIn;

// The channel starts out playing, with a scale and volume that differ from the target's 1.0, so a
// handover shows.
struct MovieChannel : ::testing::Test {
    void SetUp() override
    {
        stream.context = &movie.context;
        GUIFixedString_Assign(&channel.fileName, "intro.bik");
        channel.stream = &stream;
        channel.state = RY_MOVIE_PLAYING;
        channel.scale[0] = 2.0f;
        channel.scale[1] = 0.5f;
        channel.volume = 0.75f;
        RyMoviePlay(&stream);
    }
    // Declared before the stream, which points into its context, and so destroyed after it.
    ry::test::MovieStreamOnDecoder movie;
    RyMovieStream stream;
    GUIFmvPlayer channel;
};

TEST_F(MovieChannel, AnEnabledChannelWithNoMovieWantedIsLeftUntouched)
{
    channel.running = 1; // enabled
    channel.drawCount = 0;
    channel.started = 0;
    // A stopped decoder would turn the state to finished if the update asked it.
    movie.decoder.state = MovieDecoderStandIn::kStopped;
    stream.volume = 0.3f;
    MovieChannel_Update(&channel);
    EXPECT_FLOAT_EQ(movie.target.textureScale[0], 1.0f) << "no scale handed over";
    EXPECT_FLOAT_EQ(stream.volume, 0.3f) << "no volume handed over";
    EXPECT_EQ(channel.state, RY_MOVIE_PLAYING) << "the finished stream is not asked";
}

TEST_F(MovieChannel, AStoppedStreamOfALoopingMovieStartsAgainAtTheNextUpdate)
{
    channel.running = 1;
    channel.started = 1;
    channel.loop = 1;
    movie.decoder.state = MovieDecoderStandIn::kStopped;
    MovieChannel_Update(&channel);
    EXPECT_FLOAT_EQ(movie.target.textureScale[0], 2.0f) << "the channel's scale reaches the stream's target";
    EXPECT_FLOAT_EQ(movie.target.textureScale[1], 0.5f);
    // The update that finds the movie stopped silences it and restarts it in one go.
    EXPECT_FLOAT_EQ(stream.volume, 0.0f) << "a finished movie is silent";
    EXPECT_EQ(stream.playing, 1);
    EXPECT_EQ(channel.state, RY_MOVIE_WAITING) << "reopened on its file and started";
    // Playing again from the start: the next update hands it its volume.
    movie.decoder.state = MovieDecoderStandIn::kRunning;
    MovieChannel_Update(&channel);
    EXPECT_FLOAT_EQ(stream.volume, 0.75f);
    EXPECT_EQ(channel.state, RY_MOVIE_PLAYING);
}

TEST_F(MovieChannel, AFinishedMovieThatDoesNotLoopStaysFinishedAndSilent)
{
    channel.running = channel.started = 1;
    movie.decoder.state = MovieDecoderStandIn::kStopped;
    // The first update finds the stop; the second shows that no restart follows.
    MovieChannel_Update(&channel);
    MovieChannel_Update(&channel);
    EXPECT_EQ(channel.state, RY_MOVIE_FINISHED);
    EXPECT_FLOAT_EQ(stream.volume, 0.0f);
}

} // namespace
