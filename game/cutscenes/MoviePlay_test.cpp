/*
 * Checks the movie table and the playback calls against a fake platform player. The MoviePlay
 * fixture swaps gMoviePlayPlatform for a recorder, and the tests then compare the names, memory
 * context and result word it saw. The two tests outside the fixture run with the player that is
 * installed by default.
 */
#include "game/cutscenes/MovieTable.h"

#include "game/app/LevelFlow.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Globals because the player is a plain function pointer: a lambda that captures the fixture could
// not convert to one.
std::vector<std::string> gPlayed;
uint32_t gContextsWhilePlaying = 0;
std::string gContextName;

class MoviePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPlayer_ = gMoviePlayPlatform;
        gPlayed.clear();
        gMoviePlayPlatform = [](const char* name) {
            gPlayed.push_back(name);
            RyMemHeap* heap = RyMemGlobalHeap();
            gContextsWhilePlaying = heap ? heap->m_currentContext : 0;
            // The current context number counts from 1 and 0 means none, so context 1 is
            // contexts[0].
            gContextName = heap && heap->m_currentContext ? heap->contexts[heap->m_currentContext - 1].name : "";
        };
    }
    void TearDown() override
    {
        // Puts the real player back, since later tests in this process use the same pointer.
        gMoviePlayPlatform = savedPlayer_;
        gMovieResult = 0;
    }
    void (*savedPlayer_)(const char*) = nullptr;
};

TEST_F(MoviePlay, ANamedMoviePlaysUnderItsOwnMemoryContextAndANullOneNotAtAll)
{
    RyMemHeap* heap = RyMemGlobalHeap();
    const uint32_t before = heap ? heap->m_currentContext : 0;
    gMovieResult = 5;
    EXPECT_EQ(Movie_Play(nullptr, nullptr, nullptr, 0, 10, 0, 3), 0);
    EXPECT_EQ(gMovieResult, 0) << "cleared before anything else";
    EXPECT_TRUE(gPlayed.empty());
    EXPECT_EQ(Movie_Play(Movie_Name(0), nullptr, nullptr, 0, 10, 0, 3), 2);
    EXPECT_EQ(gPlayed, (std::vector<std::string>{"Attract_Mode"}));
    EXPECT_EQ(gMovieOption, 3);
    // Movie_Play pushes its context only when none was active, so the name and number can be
    // checked just in that case.
    if (heap && before == 0) {
        EXPECT_EQ(gContextsWhilePlaying, 1u);
        EXPECT_EQ(gContextName, "Movie Player");
    }
    EXPECT_EQ(heap ? heap->m_currentContext : 0, before) << "popped again";
    // A result word set by the player gives 1.
    gMoviePlayPlatform = [](const char*) { gMovieResult = 1; };
    EXPECT_EQ(Movie_Play("Trailer_One", nullptr, nullptr, 0, 10, 0), 1);
}

TEST_F(MoviePlay, TheListStartsWithSevenEntriesAndFindsNamesInAnyCase)
{
    EXPECT_EQ(kMovieBuiltIn, 7);
    EXPECT_EQ(Movie_Count() >= kMovieBuiltIn, true);
    EXPECT_STREQ(Movie_Name(3), "Ident");
    EXPECT_EQ(Movie_FindByName("attract_MODE"), 0);
    EXPECT_STREQ(Movie_Name(4), "-");
    EXPECT_EQ(Movie_FindByName(nullptr), -1);
    EXPECT_EQ(Movie_FindByName("not_a_movie"), -1);
}

TEST(MoviePlayPlatform, AMissingMovieFileReturnsAtOnce)
{
    // No player sets the result word here, so it stays 0 and the call gives 2.
    EXPECT_EQ(Movie_Play("No_Such_Movie", nullptr, nullptr, 0, 10, 0), 2);
}

TEST(MoviePlayForGame, AMovieAlwaysEndsWithItsFinishedByte)
{
    // Covers an empty name, which plays nothing yet still sets the byte, and a null finished
    // pointer.
    uint8_t finished = 0;
    Movie_PlayForGame("", nullptr, 0, 1.0f, 1, &finished);
    EXPECT_EQ(finished, 1);
    Movie_PlayForGame(nullptr, nullptr, 0, 1.0f, 1, nullptr);
}

} // namespace
