/*
 * Checks the WAV and Ogg readers against files that each test writes through data_ and then opens
 * by name. The WAV tests rest on one rule: the last frame of the data chunk is left out of the
 * size and of what can be read. The Ogg tests share one cache that outlives each reader, so SetUp
 * empties it and TearDown checks that each entry was given back. Tests of cache replacement depend
 * on the order of opens and on the clock moving between them.
 */
#include "ry2api/rysound3/rysoundreader.h"

#include "Pellum/Win32Time.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/SoundTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using ry::test::Chunk;
using ry::test::MakeOgg;
using ry::test::MakeWav;
using ry::test::WavSpec;

namespace {

// Byte i is i * 7 + 3 cut to eight bits, so the data starts 3, 10, 17. As 7 is odd, the pattern
// repeats only after 256 bytes, and a read that starts a few bytes off shows up in a comparison.
std::string Ramp(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) s[i] = char(i * 7 + 3);
    return s;
}

// Waits until the millisecond clock that stamps each use of a cache entry has
// moved on, so that the next use is stamped later.
void NextTick()
{
    const DWORD now = timeGetTime();
    while (timeGetTime() == now) std::this_thread::yield();
}

class SoundReaderTest : public ::testing::Test {
protected:
    // The cache lives for the process and knows its files by name: names
    // kept from an earlier test stand for that test's folder, so each test
    // starts from an empty cache.
    void SetUp() override
    {
        // RyOggCache() is null until a first OggReader has been constructed, so this object must
        // come before the loop that indexes the cache.
        OggReader made; // makes the cache on first use
        for (int i = 0; i < RY_OGG_CACHE_ENTRIES; ++i) {
            RyOggCacheEntry& e = RyOggCache()[i];
            ASSERT_EQ(e.inUse, 0) << "entry " << i;
            // The file copy belongs to the entry, so it is freed before the entry is overwritten
            // with zeros; the other order would lose the pointer.
            if (e.data) RyMemFree(0, e.data);
            e = RyOggCacheEntry{};
        }
    }
    // Runs after the test body's own readers are destroyed, so a count above zero means that a
    // reader went away without giving its entry back.
    void TearDown() override
    {
        // Entries left by a test would be taken by the next one.
        if (RyOggCacheEntry* cache = RyOggCache()) {
            for (int i = 0; i < RY_OGG_CACHE_ENTRIES; ++i) EXPECT_EQ(cache[i].inUse, 0) << "entry " << i;
        }
    }
    ry::test::SoundDataRoot data_;
};

TEST_F(SoundReaderTest, WavOpensTheNameWithItsExtensionAndReadsTheDataChunk)
{
    WavSpec spec;
    spec.data = Ramp(4000);
    spec.between = Chunk("LIST", "abc"); // odd size, no pad byte
    data_.Write("sfx/hit.wav", MakeWav(spec));

    WavReader r;
    WAVEFORMATEX format = {};
    uint32_t info[3] = {};
    // The file was written as "sfx/hit.wav", so this open covers three things at once: the
    // backslash, the other letter case and the appended extension.
    ASSERT_EQ(r.Open(nullptr, "sfx\\HIT", &format, info), 0);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(info[2], 22050u);
    // 4000 bytes at 4 bytes a frame are 1000 frames. The end frame is 999 and is itself not read,
    // which leaves 999 * 4 = 3996 bytes.
    EXPECT_EQ(r.endFrame, 999);
    EXPECT_EQ(r.GetSizeBytes(), 3996u);

    std::vector<char> out(5000, 'x');
    uint32_t got = 0;
    ASSERT_EQ(r.Read(out.data(), 5000, &got), 0);
    EXPECT_EQ(got, 3996u);
    EXPECT_EQ(std::string(out.data(), 3996), spec.data.substr(0, 3996));
    // Reading at the end is a success with a count of zero, not a failure; callers have to look at
    // the count.
    EXPECT_EQ(r.Read(out.data(), 5000, &got), 0);
    EXPECT_EQ(got, 0u);

    // Half a second in: 11025 frames, clamped to the last frame.
    EXPECT_EQ(r.SetPosition(0.1f), 2205 * 0 + 999 * 4);
    EXPECT_EQ(r.Rewind(), 0);
    ASSERT_EQ(r.Read(out.data(), 10, &got), 0);
    // Ten bytes hold two whole frames of 4 bytes, and the remaining 2 bytes are not filled.
    EXPECT_EQ(got, 8u); // whole frames only
    EXPECT_EQ(r.Close(), 0);
    // A closed reader reports failure for a second Close and for a Read, and the failed Read still
    // sets the count to zero.
    EXPECT_EQ(r.Close(), RY_SOUND_READ_FAILED);
    EXPECT_EQ(r.Read(out.data(), 10, &got), RY_SOUND_READ_FAILED);
    EXPECT_EQ(got, 0u);
}

TEST_F(SoundReaderTest, WavSetPositionTruncatesToWholeFrames)
{
    WavSpec spec;
    spec.rate = 100;
    spec.data = Ramp(400 * 4);
    data_.Write("a.wav", MakeWav(spec));
    WavReader r;
    ASSERT_EQ(r.Open(nullptr, "a", nullptr, nullptr), 0);
    // 1.259 s at 100 frames a second is 125.9 frames, cut to 125, so byte 500. Negative times go
    // to frame 0, and 100 s goes to the end frame, 399 of the 400 written.
    EXPECT_EQ(r.SetPosition(1.259f), 125 * 4);
    EXPECT_EQ(r.SetPosition(-3.0f), 0);
    EXPECT_EQ(r.SetPosition(100.0f), 399 * 4);
}

TEST_F(SoundReaderTest, WavFromAnArchiveStartsAtTheBaseOffset)
{
    WavSpec spec;
    spec.data = Ramp(80);
    // The RIFF header begins at byte 100, matching the archive's base offset, and more bytes
    // follow the sound so that reading past its end would be noticed.
    data_.Write("sound.dat", std::string(100, 'z') + MakeWav(spec) + "trailing");
    const RySoundArchive archive = {"sound.dat", 100};
    const RySoundArchiveList list = {1, &archive};
    WavReader r;
    ASSERT_EQ(r.Open(&list, "ignored", nullptr, nullptr), 0);
    std::vector<char> out(80);
    uint32_t got = 0;
    ASSERT_EQ(r.Read(out.data(), 80, &got), 0);
    // 80 bytes are 20 frames; without the last one, 76 bytes come back although 80 were asked for.
    EXPECT_EQ(std::string(out.data(), got), spec.data.substr(0, 76));
}

// A file that must be refused, with a label. The loops use EXPECT, which carries on after a
// failure, so the label is what tells the cases apart.
struct BadWav {
    const char* what;
    std::string bytes;
};

// Overwrites four bytes at the given offset, lowest byte first as RIFF stores its sizes: 65
// becomes 41 00 00 00 in hex. The string is taken by value, so the caller's good file stays intact
// for the next case.
std::string Patched(std::string s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
    return s;
}

TEST_F(SoundReaderTest, MalformedWavFilesAreRefusedAndTheHandleClosed)
{
    WavSpec ok;
    ok.data = Ramp(64);
    // This file is the base for the patched cases: offset 16 holds the size of the fmt chunk and
    // offset 40 that of the data chunk. With 64 data bytes, a stated size of 65 is just one too
    // many.
    const std::string good = MakeWav(ok);
    WavSpec adpcm = ok;
    adpcm.tag = 2;
    WavSpec shortFmt = ok;
    shortFmt.fmtSize = 14;
    WavSpec noChannels = ok;
    noChannels.channels = 0;
    WavSpec noAlign = ok;
    noAlign.blockAlign = 0;
    WavSpec empty = ok;
    empty.data.clear();
    const BadWav cases[] = {
        {"empty file", ""},
        {"short header", "RIFF\x10\0\0\0WA"},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"fmt size past the end", Patched(good, 16, 0x7FFFFFF0u)},
        {"data size past the end", Patched(good, 40, 65)},
        {"no data chunk", good.substr(0, 36)},
        {"fmt under 16 bytes", MakeWav(shortFmt)},
        {"non-PCM", MakeWav(adpcm)},
        {"zero channels", MakeWav(noChannels)},
        {"zero block align", MakeWav(noAlign)},
        {"empty data", MakeWav(empty)},
        {"truncated data", good.substr(0, good.size() - 10)},
    };
    ASSERT_EQ(WavReader().Open(nullptr, "missing", nullptr, nullptr), RY_SOUND_READ_FAILED);
    for (const BadWav& c : cases) {
        data_.Write("bad.wav", c.bytes);
        WavReader r;
        EXPECT_EQ(r.Open(nullptr, "bad", nullptr, nullptr), RY_SOUND_READ_FAILED) << c.what;
        // Either value counts as closed: null, or INVALID_HANDLE_VALUE when the file itself could
        // not be opened.
        EXPECT_TRUE(r.handle == nullptr || r.handle == INVALID_HANDLE_VALUE) << c.what;
        EXPECT_EQ(r.GetSizeBytes(), 0u) << c.what;
    }
    // The intact bytes open under the same name, which shows that the refusals above came from the
    // contents.
    data_.Write("bad.wav", good);
    EXPECT_EQ(WavReader().Open(nullptr, "bad", nullptr, nullptr), 0);
}

TEST_F(SoundReaderTest, AnOggReaderWithoutOggInTheNameReadsWav)
{
    WavSpec spec;
    spec.data = Ramp(40);
    data_.Write("voice.wav", MakeWav(spec));
    // The name "voice.ogx" is close to an Ogg name but must still take the WAV path, where ".wav"
    // is appended to the whole name.
    data_.Write("voice.ogx.wav", MakeWav(spec));
    OggReader r;
    ASSERT_EQ(r.Open(nullptr, "voice", nullptr, nullptr), 0);
    EXPECT_EQ(r.oggMode, 0);
    // In WAV mode the reader hands out the base class's format; in Ogg mode it hands out
    // oggFormat.
    EXPECT_EQ(r.GetFormat(), &r.format);
    EXPECT_EQ(r.GetSizeBytes(), 36u);
    EXPECT_EQ(r.Close(), 0);
    ASSERT_EQ(r.Open(nullptr, "voice.ogx", nullptr, nullptr), 0);
    EXPECT_EQ(r.oggMode, 0);
}

TEST_F(SoundReaderTest, OggDecodesInAnyLetterCaseAndPadsThePastEndWithSilence)
{
    data_.Write("music/Theme.OGG", MakeOgg(2, 22050, 4410));
    for (const char* name : {"music\\theme.ogg", "MUSIC/THEME.Ogg"}) {
        OggReader r;
        WAVEFORMATEX format = {};
        ASSERT_EQ(r.Open(nullptr, name, &format, nullptr), 0) << name;
        EXPECT_EQ(r.oggMode, 1);
        EXPECT_EQ(format.nChannels, 2);
        EXPECT_EQ(format.nSamplesPerSec, 22050u);
        EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
        EXPECT_EQ(format.nBlockAlign, 4);
        EXPECT_EQ(r.GetFormat(), &r.oggFormat);
        EXPECT_EQ(r.GetSizeBytes(), 4410u * 4);

        // The buffer is 4000 bytes longer than the 17640 bytes of sound. The count stays at 17640,
        // while the rest of the buffer has to be zeroed.
        std::vector<char> out(4410 * 4 + 4000, 'x');
        uint32_t got = 0;
        ASSERT_EQ(r.Read(out.data(), uint32_t(out.size()), &got), 0);
        EXPECT_EQ(got, 4410u * 4);
        bool loud = false;
        // Joins byte pairs, low byte first, into signed 16-bit samples. Vorbis is lossy, so the
        // test asks only for some loud sample rather than for exact values.
        for (uint32_t i = 0; i < got; i += 2) loud |= std::abs(int16_t(uint8_t(out[i]) | out[i + 1] << 8)) > 4000;
        EXPECT_TRUE(loud);
        for (size_t i = got; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;

        EXPECT_EQ(r.SetPosition(0.1f), 2205 * 4);
        EXPECT_EQ(r.Rewind(), 0);
        ASSERT_EQ(r.Read(out.data(), 400, &got), 0);
        EXPECT_EQ(got, 400u);
        EXPECT_EQ(r.Close(), 0);
        EXPECT_EQ(r.Close(), RY_SOUND_READ_FAILED);
        EXPECT_EQ(r.SetPosition(0.0f), -1);
        EXPECT_EQ(r.Read(out.data(), 4, &got), RY_SOUND_READ_FAILED);
    }
}

// The entry's index in the shared cache, found by pointer subtraction, or -1 while the reader
// holds none.
int EntryOf(const OggReader& r)
{
    return r.entry ? int(r.entry - RyOggCache()) : -1;
}

TEST_F(SoundReaderTest, TheCacheLoadsASecondCopyForASecondHolderAndReplacesTheLeastRecentlyUsed)
{
    // Six files against five entries, so the last one can be cached only by pushing another out.
    for (int i = 0; i < 6; ++i) data_.Write("t" + std::to_string(i) + ".ogg", MakeOgg(1, 8000, 800));
    {
        OggReader a, b;
        ASSERT_EQ(a.Open(nullptr, "t0.ogg", nullptr, nullptr), 0);
        ASSERT_EQ(b.Open(nullptr, "t0.ogg", nullptr, nullptr), 0);
        EXPECT_NE(EntryOf(a), EntryOf(b));
        EXPECT_EQ(RyStrICmp(a.entry->name, b.entry->name), 0);
    }
    // Fill all five with distinct files, then use the first again.
    {
        OggReader r;
        for (int i = 0; i < 5; ++i) {
            // The reader is opened again without a Close, so each Open must give back the entry
            // held before. If it did not, all five would be in use and the next open would fail.
            ASSERT_EQ(r.Open(nullptr, ("t" + std::to_string(i) + ".ogg").c_str(), nullptr, nullptr), 0);
            NextTick();
        }
        for (int i = 0; i < 5; ++i) EXPECT_EQ(RyOggCache()[i].size != 0, true);
        ASSERT_EQ(r.Open(nullptr, "t0.ogg", nullptr, nullptr), 0);
        const int t0 = EntryOf(r);
        r.Close();
        // Gives t0 a stamp older than the coming open but newer than those of t1 to t4.
        NextTick();
        ASSERT_EQ(r.Open(nullptr, "t5.ogg", nullptr, nullptr), 0);
        // t0 was used last; the oldest of the others (t1) gives way.
        EXPECT_NE(EntryOf(r), t0);
        EXPECT_EQ(RyStrICmp(RyOggCache()[t0].name, "t0.ogg"), 0);
        bool t1Left = false;
        for (int i = 0; i < 5; ++i) t1Left |= RyStrICmp(RyOggCache()[i].name, "t1.ogg") == 0;
        EXPECT_FALSE(t1Left);
    }
}

TEST_F(SoundReaderTest, AllEntriesInUseFailTheOpen)
{
    data_.Write("x.ogg", MakeOgg(1, 8000, 800));
    std::vector<std::unique_ptr<OggReader>> held;
    for (int i = 0; i < RY_OGG_CACHE_ENTRIES; ++i) {
        held.push_back(std::make_unique<OggReader>());
        ASSERT_EQ(held.back()->Open(nullptr, "x.ogg", nullptr, nullptr), 0);
    }
    OggReader extra;
    EXPECT_EQ(extra.Open(nullptr, "x.ogg", nullptr, nullptr), RY_SOUND_READ_FAILED);
    // Destroying one holder gives its entry back, and that alone lets the waiting reader open.
    held.pop_back();
    EXPECT_EQ(extra.Open(nullptr, "x.ogg", nullptr, nullptr), 0);
}

TEST_F(SoundReaderTest, LoadingFilesIntoTheCacheKeepsNoFileOpen)
{
    // More loads than the file table has entries, each of a file not cached.
    const int opened = RyFileOpenCount();
    // With three times as many loads as table slots, a load that kept its file open would run out
    // of slots or raise the final count.
    for (int i = 0; i < 3 * RY_FILE_TABLE_ENTRIES; ++i) {
        const std::string name = "load" + std::to_string(i) + ".ogg";
        data_.Write(name, MakeOgg(1, 8000, 80));
        OggReader r;
        ASSERT_EQ(r.Open(nullptr, name.c_str(), nullptr, nullptr), 0) << name;
        EXPECT_EQ(r.Close(), 0) << name;
    }
    EXPECT_EQ(RyFileOpenCount(), opened);
}

TEST_F(SoundReaderTest, RejectedOggFilesFailAndKeepTheCacheUsable)
{
    const std::string ogg = MakeOgg(1, 8000, 800);
    // The last case keeps the first 28 bytes, so the file still begins as Ogg and has to be
    // refused further in.
    const BadWav cases[] = {
        {"empty", ""},
        {"not Ogg", std::string(300, 'q')},
        {"headers cut short", ogg.substr(0, 60)},
        {"garbled pages", ogg.substr(0, 28) + std::string(ogg.size() - 28, '\x55')},
    };
    for (const BadWav& c : cases) {
        data_.Write("bad.ogg", c.bytes);
        OggReader r;
        EXPECT_EQ(r.Open(nullptr, "bad.ogg", nullptr, nullptr), RY_SOUND_READ_FAILED) << c.what;
        // A failed open must not keep an entry, or a few bad files would use up the cache.
        EXPECT_EQ(r.entry, nullptr) << c.what;
    }
    OggReader r;
    EXPECT_EQ(r.Open(nullptr, "nothing.ogg", nullptr, nullptr), RY_SOUND_READ_FAILED);
    data_.Write("fine.ogg", ogg);
    EXPECT_EQ(r.Open(nullptr, "fine.ogg", nullptr, nullptr), 0);
}

TEST_F(SoundReaderTest, TheSharedLockLastsUntilTheLastOggReaderGoes)
{
    data_.Write("a.ogg", MakeOgg(1, 8000, 800));
    auto first = std::make_unique<OggReader>();
    auto second = std::make_unique<OggReader>();
    ASSERT_EQ(first->Open(nullptr, "a.ogg", nullptr, nullptr), 0);
    ASSERT_EQ(second->Open(nullptr, "a.ogg", nullptr, nullptr), 0);
    first.reset();
    // One reader is left, so the lock must still exist; the Read below depends on it.
    EXPECT_GT(RyOggLockId(), 0);
    std::vector<char> out(100);
    uint32_t got = 0;
    EXPECT_EQ(second->Read(out.data(), 100, &got), 0);
    EXPECT_EQ(got, 100u);
    second.reset();
    EXPECT_EQ(RyOggLockId(), 0);
}

} // namespace
