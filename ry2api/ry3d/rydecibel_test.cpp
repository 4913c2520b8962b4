/*
 * Runs configuration text through the real parser with the album keyword table, and calls the
 * decibel, logarithm and power functions directly. ReadAlbum drives the keyword tests: it
 * dispatches each line into an Album, whose fields the test then inspects.
 */
#include "ry2api/ry3d/rydecibel.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A player reading its configuration, with room for its start points and a current track.
struct Album {
    RyMusicPlayer player{};
    RyMusicTrack track{};
    // Player and track point into this one array, so a test can read the stored points here
    // whichever of the two they were written through.
    std::vector<float> starts = std::vector<float>(RY_MUSIC_MAX_STARTS);
    Album()
    {
        track.duckLevel = track.duckSecond = track.attenuation = 1.0f;
        track.starts = starts.data();
        player.starts = starts.data();
        player.currentTrack = &track;
        player.globalAttenuation = 1.0f;
    }
};

// Reads album text through the parser with the album keywords.
void ReadAlbum(const std::string& text, Album* album)
{
    RyMemInit();
    // The parser works on a writable copy, which has to live until RyParClose.
    std::string copy = text;
    RyParser* p = RyParOpenMem("album.cfg", copy.data(), (uint32_t)copy.size());
    ASSERT_NE(p, nullptr);
    RyParPushCommandsEx(p, ryMusicAlbumKeywords);
    while (RyParNextLine(p)) {
        RyParNextWord(p);
        RyParDoCommandEx(p, &album->player);
    }
    RyParClose(p);
}

TEST(MusicKeywords, DuckAttenuationAndPath)
{
    Album album;
    // -6 dB is 10^-0.3, about 0.501; the 2 is stored without the decibel rule; -100 sits on the
    // muting limit and gives exactly 0.
    ReadAlbum("DUCK -6 2\nGLOBALATTENUATION -100\nPATH /music/album\n", &album);
    EXPECT_NEAR(album.track.duckLevel, 0.501f, 0.001f);
    EXPECT_FLOAT_EQ(album.track.duckSecond, 2.0f);
    // Still the value set by Album, so DUCK left the track's own attenuation alone.
    EXPECT_FLOAT_EQ(album.track.attenuation, 1.0f);
    EXPECT_EQ(album.player.globalAttenuation, 0.0f);
    EXPECT_STREQ(album.player.baseFolder, "music/album");

    Album linear;
    // A path of one separator is stripped to an empty folder.
    ReadAlbum("GLOBALATTENUATION 0.5\nPATH \\\n", &linear);
    EXPECT_FLOAT_EQ(linear.player.globalAttenuation, 0.5f);
    EXPECT_STREQ(linear.player.baseFolder, "");
}

TEST(MusicKeywords, IndexPointsAreExpressionsAndAFullListIsRefused)
{
    Album album;
    ReadAlbum("INDEX 1.5\nIX 2\nSTARTPOINT 1.5*2\n", &album);
    EXPECT_EQ(album.player.startCount, 3u);
    EXPECT_EQ(album.track.startCount, 3);
    EXPECT_FLOAT_EQ(album.starts[0], 1.5f);
    EXPECT_FLOAT_EQ(album.starts[2], 3.0f);
    EXPECT_EQ(album.player.overflowed, 0);

    Album full;
    std::string text;
    // The <= writes one point more than fits, so the last one must be refused and flagged.
    for (uint32_t i = 0; i <= RY_MUSIC_MAX_STARTS; ++i) text += "IX " + std::to_string(i) + "\n";
    ReadAlbum(text, &full);
    EXPECT_EQ(full.player.startCount, RY_MUSIC_MAX_STARTS);
    EXPECT_EQ(full.player.overflowed, 1);
}

TEST(MusicKeywords, ALongPathIsCutToTheField)
{
    Album album;
    ReadAlbum("PATH " + std::string(400, 'p') + "\n", &album);
    // One byte of the field is kept for the terminating null.
    EXPECT_EQ(std::strlen(album.player.baseFolder), (size_t)RY_MUSIC_FOLDER_BYTES - 1);
}

TEST(DecibelRule, LinearDecibelsMuteAndNotANumber)
{
    EXPECT_EQ(RyMusicDecibelRule(0.0f), 0.0f);
    EXPECT_EQ(RyMusicDecibelRule(3.0f), 3.0f);
    EXPECT_EQ(RyMusicDecibelRule(-100.0f), 0.0f);
    EXPECT_EQ(RyMusicDecibelRule(-250.0f), 0.0f);
    EXPECT_NEAR(RyMusicDecibelRule(-20.0f), 0.1f, 1e-4f);
    EXPECT_TRUE(std::isnan(RyMusicDecibelRule(NAN)));
}

TEST(RyLog10, TableValues)
{
    struct Case {
        float x, expected, tolerance;
    };
    // 100000 is scaled to 10000 and takes the last return of RyLog10; 9999.5 falls on the final
    // table entry, which has no neighbour to blend with, hence its wider tolerance.
    const Case cases[] = {
        {1000.0f, 3.0f, 0.0f},   {0.5f, -0.30103f, 1e-5f}, {10000.0f, 4.0f, 0.0f}, {100000.0f, 5.0f, 0.0f},
        {1.0f, 0.0f, 0.0f},      {2.0f, 0.30103f, 1e-5f},  {9999.5f, 3.99998f, 1e-4f},
        {1e-20f, -20.0f, 1e-3f}, {3.0e38f, 38.4771f, 1e-3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(RyLog10(c.x), c.expected, c.tolerance) << c.x;
    EXPECT_EQ(RyLog10(0.0f), FLT_MAX);
    EXPECT_EQ(RyLog10(-3.0f), FLT_MAX);
}

TEST(RyPowf, ThroughTheTables)
{
    EXPECT_EQ(RyPowf(0.0f, 2.0f), 0.0f);
    EXPECT_NEAR(RyPowf(4.0f, 0.5f), 2.0f, 1e-3f);
    EXPECT_NEAR(RyPowf(10.0f, 3.0f), 1000.0f, 0.5f);
    // Covers a base below 1, whose logarithm is negative, with a fractional exponent.
    EXPECT_NEAR(RyPowf(0.5f, 2.2f), 0.217638f, 1e-4f);
}

} // namespace
