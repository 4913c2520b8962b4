/*
 * Tests stream files against real files in a temporary root: read-ahead, looping, seeking,
 * closing, and files that shrink while open. The reader runs on its own thread, so tests that
 * depend on how far it has got first wait for the ring to fill. Contents come from Pattern, which
 * lets each test compare what it read with the same range of the source.
 */
#include "ry2api/rycore/ryfile/ryfilestream.h"

#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Pattern(size_t n)
{
    std::string s(n, 0);
    // The i / 997 term breaks the 256 byte period of i * 13. Byte 0 is 0 while byte 32768 is 32,
    // so data from the wrong block shows up as a mismatch.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + i / 997) & 0xFF);
    return s;
}

struct StreamTest : ::testing::Test {
    ry::test::FileLayerRoot files;

    // The kind is checked because the cast below is not. A null file comes back as null, which the
    // tests stop on with ASSERT_NE.
    RyFileStream* StreamOf(uint32_t handle)
    {
        RyFile* file = RyFileFromHandle(handle);
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(file ? file->m_kind : 0, RY_FILE_KIND_STREAM);
        return static_cast<RyFileStream*>(file);
    }
    bool RingFull(RyFileStream* s)
    {
        // Eight filled blocks are the whole ring, after which the reader has nothing to do until a
        // block is consumed.
        return ry::test::Eventually([&] { return s->m_stream.m_ring.filledBlocks->count.load() == 8; });
    }
};

} // namespace

TEST_F(StreamTest, ReadsAheadAndEndsAtTheFileEnd)
{
    const std::string data = Pattern(100000);
    files.Write("stream.bin", data);
    EXPECT_EQ(RyFileOpenStream("missing.bin", 0), 0u);
    uint32_t h = RyFileOpenStream("stream.bin", 0);
    RyFileStream* stream = StreamOf(h);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->m_name, "RyFileStream");
    // Eight blocks of 32768 bytes.
    EXPECT_EQ(stream->BlockSize() * stream->BlockCount(), 262144u);
    EXPECT_EQ(RyFileGetSize(h), 100000);
    EXPECT_EQ(RyFileOpenCount(), 2); // the stream and its inner file
    std::string out(65536, 0);
    EXPECT_EQ(RyFileRead(h, out.data(), 65536), 65536);
    EXPECT_EQ(out, data.substr(0, 65536));
    // The second read gets what is left, 100000 - 65536 = 34464 bytes, and the next one gets 0.
    EXPECT_EQ(RyFileRead(h, out.data(), 65536), 34464);
    EXPECT_EQ(out.substr(0, 34464), data.substr(65536));
    EXPECT_EQ(RyFileRead(h, out.data(), 65536), 0);
    EXPECT_EQ(RyFileWrite(h, "x", 1), 0);
    RyFileClose(h);
    EXPECT_EQ(RyFileOpenCount(), 0); // closing the stream closed the inner file
}

TEST_F(StreamTest, LoopingStreamWrapsAndSeeksGiveTheFirstBytesAgain)
{
    const std::string data = Pattern(40000);
    files.Write("loop.bin", data);
    RyFile* inner = RyFileOpenObj("loop.bin", 0);
    ASSERT_NE(inner, nullptr);
    RyFile* stream = RyFileStreamCreate(inner, true);
    ASSERT_NE(stream, nullptr);
    std::string out(50000, 0);
    // The read crosses the end of the 40000 byte file: 40000 bytes, then the first 10000 again.
    // Tell gives the position within the file, so it is 10000 rather than 50000.
    EXPECT_EQ(stream->Read(out.data(), 50000), 50000);
    EXPECT_EQ(out.substr(0, 40000), data);
    EXPECT_EQ(out.substr(40000), data.substr(0, 10000));
    EXPECT_EQ(stream->Tell(), 10000);
    auto* s = static_cast<RyFileStream*>(stream);
    // Waits until the reader is seven blocks beyond the 50000 bytes consumed, that is at 279376,
    // so the seek has to deal with data read ahead from elsewhere in the file.
    ASSERT_TRUE(ry::test::Eventually([&] { return s->m_stream.m_ring.writePosition >= 50000 + 7 * 32768; }));
    EXPECT_EQ(stream->Seek(0, 0), 0);
    EXPECT_EQ(stream->Read(out.data(), 100), 100);
    EXPECT_EQ(out.substr(0, 100), data.substr(0, 100));
    delete stream;
    EXPECT_EQ(RyFileStreamCreate(nullptr, false), nullptr);
}

TEST_F(StreamTest, SeekAfterTheRingFilled)
{
    const std::string data = Pattern(1 << 20);
    files.Write("big.bin", data);
    uint32_t h = RyFileOpenStream("big.bin", 0);
    RyFileStream* stream = StreamOf(h);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(RingFull(stream));
    std::string out(1000, 0);
    // The cases run in order on one handle, and each is followed by a 1000 byte read. The last one
    // is relative: the seek to 0 and its read leave the position at 1000, so 300000 more gives
    // 301000. The third adds -1000 to the file size.
    struct Case {
        int64_t offset;
        int origin;
        int64_t at;
    } cases[] = {{0, 0, 0}, {500000, 0, 500000}, {-1000, 2, (1 << 20) - 1000}, {0, 0, 0}, {300000, 1, 301000}};
    for (const Case& c : cases) {
        EXPECT_EQ(RyFileSeek(h, c.offset, c.origin), c.at);
        ASSERT_EQ(RyFileRead(h, out.data(), 1000), 1000);
        EXPECT_EQ(out, data.substr(static_cast<size_t>(c.at), 1000)) << c.at;
    }
    RyFileClose(h);
}

TEST_F(StreamTest, ClosingWhileTheReaderWaitsEndsItsThread)
{
    files.Write("wait.bin", Pattern(1 << 20));
    // Taken before the stream opens, so that threads already running do not affect the comparison.
    int records = RyThreadRecordsInUse();
    uint32_t h = RyFileOpenStream("wait.bin", 0);
    RyFileStream* stream = StreamOf(h);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(RyThreadRecordsInUse(), records + 1);
    ASSERT_TRUE(RingFull(stream)); // the reader now waits for a free block
    RyFileClose(h);
    // Polled, to give the reader thread time to finish and hand back its record.
    EXPECT_TRUE(ry::test::Eventually([&] { return RyThreadRecordsInUse() == records; }));
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(StreamTest, AShortInnerReadIsTheEndAndNobodyWaitsForEver)
{
    files.Write("shrinks.bin", Pattern(1 << 20));
    uint32_t h = RyFileOpenStream("shrinks.bin", 0);
    RyFileStream* stream = StreamOf(h);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(RingFull(stream));
    // The file loses most of its bytes under the reader.
    std::filesystem::resize_file(files.root() / "shrinks.bin", 300000);
    EXPECT_EQ(RyFileGetSize(h), 1 << 20); // the size seen at creation
    std::string out(1 << 20, 0);
    int32_t total = 0;
    // The 262144 bytes already in the ring come from the file as it was; the other 37856 are read
    // after the cut, up to the new end at 300000. The loop finishes only if the stream reports the
    // end with 0 instead of waiting for the missing bytes.
    for (int32_t n; (n = RyFileRead(h, out.data() + total, (1 << 20) - total)) > 0;) total += n;
    EXPECT_EQ(total, 300000);
    EXPECT_EQ(RyFileRead(h, out.data(), 10), 0);
    // A seek starts over.
    EXPECT_EQ(RyFileSeek(h, 0, 0), 0);
    EXPECT_EQ(RyFileRead(h, out.data(), 10), 10);
    RyFileClose(h);
}

TEST_F(StreamTest, ALoopingStreamOverAnEmptiedFileDoesNotSpin)
{
    files.Write("vanishes.bin", Pattern(1 << 20));
    RyFile* inner = RyFileOpenObj("vanishes.bin", 0);
    ASSERT_NE(inner, nullptr);
    auto* stream = static_cast<RyFileStream*>(RyFileStreamCreate(inner, true));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(RingFull(stream));
    std::filesystem::resize_file(files.root() / "vanishes.bin", 0);
    std::string out(1 << 20, 0);
    int32_t total = 0;
    // A looping stream normally never returns 0, so this loop relies on the reader noticing that
    // the file has nothing left to wrap to.
    for (int32_t n; (n = stream->Read(out.data() + total, (1 << 20) - total)) > 0;) total += n;
    EXPECT_EQ(total, 8 * 32768); // what was read ahead before the file emptied
    EXPECT_TRUE(ry::test::Eventually([&] { return stream->m_stream.m_ring.end.load() == 1; }));
    delete stream;
}
