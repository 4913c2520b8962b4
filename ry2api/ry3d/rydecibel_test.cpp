#include "ry2api/ry3d/rydecibel.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct Album {
    RyMusicAlbumSettings settings;
    RyMusicTrackEntry track;
    float indices[3] = {};
    Album()
    {
        settings.currentTrack = &track;
        settings.indices = indices;
        settings.indexCapacity = 3;
    }
};

// Reads album text through the parser with the album keywords.
void ReadAlbum(const std::string& text, Album* album)
{
    RyMemInit();
    std::string copy = text;
    RyParser* p = RyParOpenMem("album.cfg", copy.data(), (uint32_t)copy.size());
    ASSERT_NE(p, nullptr);
    RyParPushCommandsEx(p, ryMusicAlbumKeywords);
    while (RyParNextLine(p)) {
        RyParNextWord(p);
        RyParDoCommandEx(p, &album->settings);
    }
    RyParClose(p);
}

TEST(MusicKeywords, DuckAttenuationAndPath)
{
    Album album;
    ReadAlbum("DUCK -6 2\nGLOBALATTENUATION -100\nPATH /music/album\n", &album);
    EXPECT_NEAR(album.track.duckLevel, 0.501f, 0.001f);
    EXPECT_FLOAT_EQ(album.track.duckValue, 2.0f);
    EXPECT_FLOAT_EQ(album.track.factor, 1.0f);
    EXPECT_EQ(album.settings.globalAttenuation, 0.0f);
    EXPECT_STREQ(album.settings.path, "music/album");

    Album linear;
    ReadAlbum("GLOBALATTENUATION 0.5\nPATH \\\n", &linear);
    EXPECT_FLOAT_EQ(linear.settings.globalAttenuation, 0.5f);
    EXPECT_STREQ(linear.settings.path, "");
}

TEST(MusicKeywords, IndexPointsStopAtTheListCapacity)
{
    Album album;
    ReadAlbum("INDEX 1.5\nIX 2\nSTARTPOINT 1.5*2\nINDEX 4\n", &album); // values are expressions
    EXPECT_EQ(album.settings.indexCount, 3);
    EXPECT_EQ(album.track.indexCount, 3);
    EXPECT_FLOAT_EQ(album.indices[0], 1.5f);
    EXPECT_FLOAT_EQ(album.indices[2], 3.0f);
}

TEST(MusicKeywords, ALongPathIsCutToTheField)
{
    Album album;
    ReadAlbum("PATH " + std::string(400, 'p') + "\n", &album);
    EXPECT_EQ(std::strlen(album.settings.path), (size_t)RY_MUSIC_PATH_CHARS - 1);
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
    EXPECT_NEAR(RyPowf(0.5f, 2.2f), 0.217638f, 1e-4f);
}

} // namespace
