/*
 * Checks the archive reader against real files in a scratch data root and against plain memory.
 * The fixture writes a patterned file, opens it through the engine and attaches the archive. The
 * tests then compare delivered bytes, buffer counts and file positions around refills, the end of
 * the file and the hand-back of unread bytes.
 */
#include "ry2api/rycore/ryfile/ryarchive_gen.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block by one, so bytes taken
// from the wrong block do not match.
std::string Pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
    return s;
}

struct ArchiveTest : ::testing::Test {
    ry::test::FileLayerRoot files;
    // make_unique zeroes the record, so until an init call it has neither a file nor a cursor.
    std::unique_ptr<RyArchive> archive = std::make_unique<RyArchive>();

    uint32_t OpenFile(const std::string& bytes)
    {
        files.Write("archive.bin", bytes);
        uint32_t h = RyFileOpen("archive.bin", 0);
        EXPECT_NE(h, 0u);
        RyArchiveInitFile(archive.get(), h);
        return h;
    }
};

} // namespace

TEST_F(ArchiveTest, FileModeFillsTheBufferAsNeeded)
{
    const std::string data = Pattern(10000);
    OpenFile(data);
    EXPECT_EQ(archive->m_fileMaxBytes, 10000u);
    std::string out(9000, 0);
    EXPECT_EQ(RyArchiveRead(archive.get(), out.data(), 9000), 9000u);
    EXPECT_EQ(out, data.substr(0, 9000));
    // The second refill brought 10000 - 8192 = 1808 bytes, of which 808 completed the request.
    EXPECT_EQ(archive->bufferBytes, 1000u);
    EXPECT_EQ(archive->m_fileMaxBytes, 0u);
    EXPECT_EQ(RyArchiveBytesLeft(archive.get()), 1000u);
    // Skipping advances exactly as reading does.
    EXPECT_EQ(RyArchiveRead(archive.get(), nullptr, 500), 500u);
    char four[4];
    EXPECT_EQ(RyArchiveRead(archive.get(), four, 4), 4u);
    // 9000 bytes read plus 500 skipped put the next byte at 9500.
    EXPECT_EQ(std::string(four, 4), data.substr(9500, 4));
    EXPECT_EQ(RyArchiveRead(archive.get(), four, 0), 0u);
}

TEST_F(ArchiveTest, ReadingPastTheEndFailsWithoutStaleBytes)
{
    const std::string data = Pattern(10000);
    OpenFile(data);
    std::string out(12000, '#');
    // The refills bring 8192 and 1808 bytes. The third finds nothing left, so 10000 is returned.
    EXPECT_EQ(RyArchiveRead(archive.get(), out.data(), 12000), 10000u);
    EXPECT_EQ(archive->failed, 1);
    EXPECT_EQ(out.substr(0, 10000), data);
    EXPECT_EQ(out.substr(10000), std::string(2000, '#')); // nothing copied beyond the file
    EXPECT_EQ(RyArchiveRead(archive.get(), out.data(), 1), 0u);
}

TEST_F(ArchiveTest, FinishGivesBufferedBytesBackToTheFile)
{
    const std::string data = Pattern(20000);
    uint32_t h = OpenFile(data);
    char some[10];
    RyArchiveRead(archive.get(), some, 10);
    // Ten bytes were asked for, but the refill moved the file by a whole buffer. Finish seeks back
    // by the 8182 unread ones.
    EXPECT_EQ(RyFileGetPos(h), 8192);
    RyArchiveFinish(archive.get());
    EXPECT_EQ(RyFileGetPos(h), 10);
    EXPECT_EQ(RyArchiveRead(archive.get(), some, 10), 10u);
    EXPECT_EQ(std::string(some, 10), data.substr(10, 10));
}

TEST_F(ArchiveTest, MemoryModeAdvancesTheCallersCursor)
{
    std::string data = Pattern(20000);
    uint8_t* cursor = reinterpret_cast<uint8_t*>(data.data());
    RyArchiveInitMemory(archive.get(), &cursor);
    std::string out(20000, 0);
    EXPECT_EQ(RyArchiveRead(archive.get(), out.data(), 20000), 20000u);
    EXPECT_EQ(out, data);
    // 20000 bytes take three chunks (8192, 8192 and 3616), and the cursor must move by their sum.
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(data.data()) + 20000);
    uint8_t* again = reinterpret_cast<uint8_t*>(data.data());
    RyArchiveInitMemory(archive.get(), &again);
    RyArchiveRead(archive.get(), nullptr, 123);
    EXPECT_EQ(again, reinterpret_cast<uint8_t*>(data.data()) + 123);
    RyArchive empty{};
    EXPECT_EQ(RyArchiveRead(&empty, out.data(), 4), 0u); // neither file nor cursor
}
