/*
 * Checks the movie stream calls at their edges: arguments that open nothing, null handles, and a
 * handle whose context has no player. No movie file is needed.
 */
#include "ry2api/ryfmv/rymovie.h"

#include "ry2api/ryfmv/ryfmvfile.h"

#include <gtest/gtest.h>

namespace {

// The three opens fail for different reasons: a file that is not there, an empty name, and a
// buffer word that holds null.
TEST(MovieStreams, AMissingFileOrBufferOpensNothingAndNullStreamsAreIgnored)
{
    uint8_t block[64];
    uint8_t* buffer = block;
    EXPECT_EQ(RyMovieOpen("movies\\nothere.bik", &buffer, block + sizeof block, 1, 0), nullptr);
    EXPECT_EQ(RyMovieOpen("", &buffer, block + sizeof block, 1, 0), nullptr);
    uint8_t* none = nullptr;
    EXPECT_EQ(RyMovieOpen("movies\\a.bik", &none, nullptr, 1, 0), nullptr);
    RyMoviePlay(nullptr);
    RyMovieSetVolume(nullptr, 0.5f);
    RyMovieSetScale(nullptr, 2.0f, 2.0f);
    RyMovieClose(nullptr);
    EXPECT_EQ(RyMovieGetState(nullptr), RY_MOVIE_WAITING);
    EXPECT_EQ(RyMovieReopen(nullptr, "x", 0), -1);
}

// The handle and its context live on the stack, so RyMovieClose must not be called here: it would
// delete the handle.
TEST(MovieStreams, AStreamWithoutAPlayerWaitsAndKeepsItsScaleAndVolume)
{
    RyFmvTarget target{{1.0f, 1.0f}};
    RyFmvStreamContext context{&target, 0, nullptr, nullptr};
    RyMovieStream stream;
    stream.context = &context;
    RyMoviePlay(&stream);
    EXPECT_EQ(RyMovieGetState(&stream), RY_MOVIE_WAITING) << "no player: no picture ever";
    RyMovieSetScale(&stream, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(target.textureScale[0], 0.5f) << "the scale reaches the stream's target";
    EXPECT_FLOAT_EQ(target.textureScale[1], 2.0f);
    RyMovieSetVolume(&stream, 0.25f);
    EXPECT_FLOAT_EQ(stream.volume, 0.25f);
    EXPECT_EQ(RyMovieReopen(&stream, "movies\\b.bik", 0), -1) << "only a stream with a player reopens";
}

} // namespace
