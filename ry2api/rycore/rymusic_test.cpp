/*
 * Tests the music list loader from the outside, with a small command table and a stream set-up
 * that merely counts calls and takes some memory. Each test writes a list file, loads it into the
 * fixture's memory block and compares the player's tables and the cursor. The accepted lists check
 * linking, defaults and name sharing; the refused ones check that the cursor stays and no stream
 * set-up runs. The handlers and the current player are globals, so the fixture installs and clears
 * them around each test.
 */
#include "ry2api/rycore/rymusic.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ry::test;

namespace {

// A stand-in for the music player's own handlers: enough to fill the tables.
template <uint32_t Kind>
void Track(RyParser* p, void* arg)
{
    auto* player = static_cast<RyMusicPlayer*>(arg);
    // When the track is refused, its name is not read or pooled.
    if (RyMusicTrack* t = RyMusicAddTrack(player, Kind)) {
        RyParNextWord(p);
        t->path0 = RyMusicAddName(player, p->wordPtr);
    }
}
void Album(RyParser* p, void* arg)
{
    RyParNextWord(p);
    RyMusicNewAlbum(static_cast<RyMusicPlayer*>(arg), p->wordPtr);
}
void Strict(RyParser*, void* arg)
{
    static_cast<RyMusicPlayer*>(arg)->strict = 1;
    // Left installed on purpose at the end of the list, so that the first test can check that the
    // loader takes it out again.
    RyParSetUnknownHandler([](RyParser*) {});
}
const RyParCommandEx kCommands[] = {
    {"ALBUM", Album},
    {"ACTION", Track<RY_MUSIC_ACTION>},
    {"QUIET", Track<RY_MUSIC_QUIET>},
    {"OVERLAY", Track<RY_MUSIC_OVERLAY>},
    {"SIGNATURE", Track<RY_MUSIC_SIGNATURE>},
    {"CUTSCENE", Track<RY_MUSIC_CUTSCENE>},
    {"NOMUSIC", Track<RY_MUSIC_NOMUSIC>},
    {"STRICT", Strict},
    {nullptr, nullptr},
};

int g_streamSetups;
void StreamSetup(RyMusicPlayer* player, uint8_t** cursor, uint8_t*)
{
    ++g_streamSetups;
    // The entries are never written, so the tests may compare only the table's address and count,
    // not its contents.
    player->streams = reinterpret_cast<RyMusicStreamEntry*>(*cursor);
    player->streamCount = player->trackCount;
    *cursor += 64;
}

class RyMusicTest : public ::testing::Test {
protected:
    ry::test::FileLayerRoot files_;

    void SetUp() override
    {
        ry::test::TestFilesClear();
        RyMusicSetHandlers(kCommands, StreamSetup);
        g_streamSetups = 0;
        // The nonzero fill exposes memory the loader fails to clear. With 8-byte pointers a track
        // takes 88 bytes and the tables 63560 of these 65536, so a track record grown to 96 bytes
        // would no longer fit and each list would be refused.
        memory_.assign(64 * 1024, 0xAB);
        cursor_ = memory_.data();
    }
    void TearDown() override
    {
        RyMusicSetHandlers(nullptr, nullptr);
        // player_ dies with the fixture, so the global must not go on pointing at it.
        RyMusicCurrent = nullptr;
        RyParSetUnknownHandler(nullptr);
        ry::test::TestFilesClear();
    }
    uint8_t* End() { return memory_.data() + memory_.size(); }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_;
    RyMusicPlayer player_{};
};

TEST_F(RyMusicTest, AlbumLinksItsFirstTrackOfEachKind)
{
    ry::test::TestFileWrite("audio\\music.cfg", "STRICT\nALBUM Hub\nACTION fight.ogg\nQUIET calm.ogg\nACTION fight2.ogg\n"
                                      "PATH \"audio\\music\"\nGLOBALATTENUATION 0.5\n");
    EXPECT_EQ(RyMusicInit(&player_, "audio\\music.cfg", 77, &cursor_, End()), 1);
    EXPECT_EQ(RyMusicCurrent, &player_);
    ASSERT_EQ(player_.albumCount, 1u);
    ASSERT_EQ(player_.trackCount, 3u);
    const RyMusicAlbum& album = player_.albums[0];
    EXPECT_STREQ(album.name, "Hub");
    EXPECT_EQ(album.trackCount, 3u);
    // Index 1 stands for kind 2. Track 2 is also an action track, but the first one must win.
    EXPECT_EQ(album.current[1], &player_.tracks[0]); // action
    EXPECT_EQ(album.current[0], &player_.tracks[1]); // quiet
    for (int k : {2, 3, 4, 5})
        EXPECT_EQ(album.current[k], nullptr) << k;
    EXPECT_STREQ(player_.tracks[2].path0, "fight2.ogg");
    EXPECT_EQ(player_.currentAlbum, &player_.albums[0]);
    EXPECT_EQ(player_.strict, 1);
    EXPECT_EQ(g_streamSetups, 1);
    // A lower bound: the name pool, 64 bytes for each of the 512 tracks, and the start points. The
    // album and the 64 bytes of the stream set-up come on top.
    EXPECT_GT(cursor_, memory_.data() + 16384 + 32768 + 2048);
    EXPECT_EQ(player_.albumTable, player_.albums);
    EXPECT_EQ(player_.callerValue, 77u);
    EXPECT_EQ(player_.sizeWord, 4096u);
    for (int c : {0, 1}) {
        EXPECT_EQ(player_.channels[c].stream, c);
        EXPECT_EQ(player_.channels[c].state, RY_MUSIC_SLOT_IDLE);
        EXPECT_EQ(player_.channels[c].fadeLevel, 1.0f);
        EXPECT_EQ(player_.channels[c].fadeSpeed, -1.0f);
    }
    EXPECT_EQ(player_.masterFactor, 1.0f);
    EXPECT_EQ(player_.fadeRate, 0.0f);
    EXPECT_EQ(player_.levels[2], 0.5f);
    EXPECT_EQ(player_.factorA, 1.0f);
    EXPECT_EQ(player_.ownTracks, player_.tracks);
    EXPECT_EQ(player_.ownTrackCount, 3);
    RyMusicStreamEntry* table = nullptr;
    uint32_t count = 0;
    RyMusicGetStreams(&player_, &table, &count);
    EXPECT_EQ(table, player_.streams);
    EXPECT_EQ(count, 3u);
    // Both outputs held real values from the call above, so this shows that a null player
    // overwrites them.
    RyMusicGetStreams(nullptr, &table, &count);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0u);
    // The unknown-word handler that STRICT installed is cleared afterwards.
    EXPECT_EQ(RyParSetUnknownHandler(nullptr), nullptr);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(RyMusicTest, NoAlbumLeavesTheCursor)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
    } cases[] = {
        {"no album", "ACTION a.ogg\nQUIET b.ogg\n"},
        {"album without tracks", "ALBUM Empty\n"},
        {"missing file", nullptr},
    };
    for (const Case& c : cases) {
        ry::test::TestFilesClear();
        if (c.text)
            ry::test::TestFileWrite("audio\\music.cfg", c.text);
        // One cursor serves the three cases, since each must leave it unmoved for the next.
        uint8_t* start = cursor_;
        RyMusicLoadConfig(&player_, "audio\\music.cfg", &cursor_, End());
        EXPECT_EQ(cursor_, start) << c.name;
        EXPECT_EQ(player_.albumCount, 0u) << c.name;
        EXPECT_EQ(player_.trackCount, 0u) << c.name;
        EXPECT_EQ(player_.albums, nullptr) << c.name;
        EXPECT_EQ(g_streamSetups, 0) << c.name;
    }
}

TEST_F(RyMusicTest, AConfigurationThatNeedsMoreRoomIsRefusedWhole)
{
    std::string tracks = "ALBUM One\n";
    // The <= writes 513 tracks, one more than the table holds. Their short names stay well inside
    // the pool, so the track table alone overflows.
    for (uint32_t i = 0; i <= RY_MUSIC_MAX_TRACKS; ++i)
        tracks += "QUIET t" + std::to_string(i) + ".ogg\n";
    std::string names = "ALBUM One\n";
    // Each name takes 102 to 104 bytes with its terminator, 20690 in sum against a pool of 16384,
    // while 200 tracks are far below the track limit.
    for (int i = 0; i < 200; ++i)
        names += "QUIET " + std::string(100, char('a' + i % 26)) + std::to_string(i) + "\n";
    const std::string cases[] = {"ALBUM One\nQUIET a.ogg\nALBUM Two\nQUIET b.ogg\n", tracks, names};
    for (const std::string& text : cases) {
        ry::test::TestFileWrite("audio\\music.cfg", text);
        uint8_t* start = cursor_;
        RyMusicLoadConfig(&player_, "audio\\music.cfg", &cursor_, End());
        EXPECT_EQ(cursor_, start) << text.substr(0, 30);
        EXPECT_EQ(player_.albumCount, 0u);
        EXPECT_EQ(player_.trackCount, 0u);
        EXPECT_EQ(player_.namePool, nullptr);
        EXPECT_EQ(g_streamSetups, 0);
    }

    // Memory too small for the tables: nothing is carved.
    ry::test::TestFileWrite("audio\\music.cfg", "ALBUM One\nQUIET a.ogg\n");
    // The name pool alone needs 16384 bytes, so the first carve already fails.
    std::vector<uint8_t> tiny(1000);
    uint8_t* at = tiny.data();
    RyMusicLoadConfig(&player_, "audio\\music.cfg", &at, tiny.data() + tiny.size());
    EXPECT_EQ(at, tiny.data());
    EXPECT_EQ(player_.trackCount, 0u);
}

TEST_F(RyMusicTest, NamesArePooledOnceWhateverTheirLetterCase)
{
    ry::test::TestFileWrite("audio\\music.cfg", "ALBUM Hub\nQUIET calm.ogg\nACTION CALM.OGG\nQUIET hub\n");
    RyMusicLoadConfig(&player_, "audio\\music.cfg", &cursor_, End());
    ASSERT_EQ(player_.trackCount, 3u);
    EXPECT_EQ(player_.tracks[0].path0, player_.tracks[1].path0);
    // Album and track names share one pool, so the track "hub" gets the album's "Hub".
    EXPECT_EQ(player_.tracks[2].path0, player_.albums[0].name);
    // sizeof counts the terminators, 4 + 9 = 13 bytes; the two repeated names add nothing.
    EXPECT_EQ(player_.stringBytes, uint32_t(sizeof "Hub" + sizeof "calm.ogg"));
}

} // namespace
