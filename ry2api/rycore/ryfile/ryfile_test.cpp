/*
 * Exercises the file layer mostly through its handle calls, on real files under a test root and on
 * small memory blocks. The tests cover handle layout and reuse, the root folder, write and append,
 * a full table, memory file limits and load errors. The open-file table is shared by the whole
 * process and some checks expect particular entries or counts, so every test closes what it opens.
 */
#include "ry2api/rycore/ryfile/ryfile.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct FileLayerTest : ::testing::Test {
    ry::test::FileLayerRoot files;

    std::string ReadAll(uint32_t handle)
    {
        std::string out;
        char buffer[4096];
        // Stops at the first result of 0 or less, so an empty file and a handle that names nothing
        // both give an empty string.
        for (int32_t n; (n = RyFileRead(handle, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
        return out;
    }
};

} // namespace

TEST_F(FileLayerTest, HandlesCarryTheEntryAndASerialThatWraps)
{
    char block[4] = {};
    uint32_t a = RyFileMemOpen(block, 4, 0);
    uint32_t b = RyFileMemOpen(block, 4, 0);
    ASSERT_EQ(a & 0xFF, 1u); // the lowest free entry
    ASSERT_EQ(b & 0xFF, 2u);
    // Bit 31 and bits 8 to 15 must stay clear: the entry sits in the low byte and the serial in
    // bits 16 to 30.
    EXPECT_EQ(a & 0x8000FF00u, 0u);
    EXPECT_EQ((b >> 16), ((a >> 16) + 1) & 0x7FFF);
    RyFileClose(a);
    RyFileClose(b);
    // 32,768 registrations bring the serial round to where it was.
    uint32_t first = RyFileMemOpen(block, 4, 0);
    RyFileClose(first);
    // The first open took one serial and these take 32,767 more, 2 to the power 15 in total.
    // Closing before the next open keeps the entry number the same, so the whole handle repeats.
    for (int i = 1; i < 32768; ++i) RyFileClose(RyFileMemOpen(block, 4, 0));
    uint32_t again = RyFileMemOpen(block, 4, 0);
    EXPECT_EQ(again, first);
    RyFileClose(again);
}

TEST_F(FileLayerTest, StaleAndForeignHandlesReachNothingOrTheNewFile)
{
    char one[4] = {'1', '1', '1', '1'};
    char two[4] = {'2', '2', '2', '2'};
    uint32_t a = RyFileMemOpen(one, 4, 0);
    RyFileClose(a);
    char c = 0;
    EXPECT_EQ(RyFileRead(a, &c, 1), 0); // an empty entry
    RyFileClose(a);                     // nothing happens
    uint32_t b = RyFileMemOpen(two, 4, 0);
    ASSERT_EQ(b & 0xFF, a & 0xFF);
    EXPECT_EQ(RyFileRead(a, &c, 1), 1); // the file that took the entry
    EXPECT_EQ(c, '2');
    // Entry 0 is reserved, 32 and 200 lie past the table, and the last value shows that a
    // plausible serial does not rescue a bad entry.
    for (uint32_t foreign : {0u, 32u, 200u, 0xFFu | (5u << 16)}) {
        EXPECT_EQ(RyFileFromHandle(foreign), nullptr) << foreign;
        EXPECT_EQ(RyFileGetSize(foreign), 0) << foreign;
    }
    RyFileClose(b);
}

TEST_F(FileLayerTest, RootFolderAndRelativePathsReachTheDataFolder)
{
    files.Write("data/a/c.txt", "inside a");
    RyFileSetRootDir("data");
    EXPECT_STREQ(RyFileGetRootDir(), "data\\");
    // Folder b is never created; the ".." cancels it, which leaves a/c.txt below the data root.
    uint32_t h = RyFileOpen("a/b/../c.txt", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(RyFileGetSize(h), 8);
    EXPECT_EQ(ReadAll(h), "inside a");
    RyFileClose(h);
    // A root that already ends in a slash is kept as given, with no second separator.
    RyFileSetRootDir("data/");
    EXPECT_STREQ(RyFileGetRootDir(), "data/");
    RyFileSetRootDir("");
    EXPECT_STREQ(RyFileGetRootDir(), "");
    EXPECT_EQ(RyFileOpen("", 0), 0u);
    EXPECT_EQ(RyFileOpen("missing.txt", 0), 0u);
}

TEST_F(FileLayerTest, WriteTruncatesAndAppendAddsAtTheEnd)
{
    files.Write("log.txt", "old contents");
    uint32_t w = RyFileOpen("log.txt", 1);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(RyFileWrite(w, "abc", 3), 3);
    RyFileClose(w);
    EXPECT_EQ(files.Read("log.txt"), "abc");
    uint32_t a = RyFileOpen("log.txt", 2);
    ASSERT_NE(a, 0u);
    // The position is already 3 before anything is written, because opening for append seeks to
    // the end.
    EXPECT_EQ(RyFileGetPos(a), 3);
    EXPECT_EQ(RyFileWrite(a, "def", 3), 3);
    RyFileClose(a);
    EXPECT_EQ(files.Read("log.txt"), "abcdef");
    // Append also creates a file that does not exist yet.
    uint32_t created = RyFileOpen("new.txt", 2);
    ASSERT_NE(created, 0u);
    RyFileWrite(created, "x", 1);
    RyFileClose(created);
    EXPECT_EQ(files.Read("new.txt"), "x");
}

TEST_F(FileLayerTest, AThirtySecondOpenFailsCleanly)
{
    files.Write("f.bin", "0123456789");
    std::vector<uint32_t> open;
    // Entry 0 is not handed out, so 31 opens fill the table.
    for (int i = 0; i < 31; ++i) {
        uint32_t h = RyFileOpen("f.bin", 0);
        ASSERT_NE(h, 0u) << i;
        open.push_back(h);
    }
    EXPECT_EQ(RyFileOpenCount(), 31);
    EXPECT_EQ(RyFileOpenObj("f.bin", 0), nullptr);
    char block[4];
    EXPECT_EQ(RyFileMemCreate(block, 4, 0), nullptr);
    // The refused objects were destroyed with handle 0, which must leave the entries of the other
    // files untouched.
    EXPECT_EQ(RyFileOpenCount(), 31);
    RyFileClose(open.back());
    open.pop_back();
    // The refused object went back to its list and serves the next open.
    uint32_t h = RyFileOpen("f.bin", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(ReadAll(h), "0123456789");
    open.push_back(h);
    for (uint32_t x : open) RyFileClose(x);
    // Every host handle was closed: the file can be replaced.
    uint32_t w = RyFileOpen("f.bin", 1);
    ASSERT_NE(w, 0u);
    RyFileClose(w);
    EXPECT_EQ(RyFileOpenCount(), 0);
}

TEST_F(FileLayerTest, MemoryFilesReadSeekAndStopAtTheirEnds)
{
    char block[10];
    for (int i = 0; i < 10; ++i) block[i] = static_cast<char>('a' + i);
    // Mode 2, append, is not offered for memory files.
    EXPECT_EQ(RyFileMemCreate(block, 10, 2), nullptr);
    RyFile* file = RyFileMemCreate(block, 10, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_kind, RY_FILE_KIND_MEMORY);
    EXPECT_EQ(std::strncmp(file->m_name, "memfile(0x", 10), 0);
    uint32_t h = file->m_handle;
    char out[16];
    EXPECT_EQ(RyFileRead(h, out, 16), 10);
    EXPECT_EQ(RyFileRead(h, out, 16), 0);
    // Four back from the end of 10 is 6, so the next read returns only the last four letters,
    // starting at 'g'.
    EXPECT_EQ(RyFileSeek(h, -4, 2), 6);
    EXPECT_EQ(RyFileRead(h, out, 16), 4);
    EXPECT_EQ(out[0], 'g');
    EXPECT_EQ(RyFileGetSize(h), 10);
    // Sought before its start, a memory file moves nothing either way.
    EXPECT_EQ(RyFileSeek(h, -5, 0), -5);
    EXPECT_EQ(RyFileRead(h, out, 4), 0);
    EXPECT_EQ(RyFileWrite(h, "zz", 2), 0);
    // The seek counts from the cursor's place before the block: -5 + 3 = -2.
    EXPECT_EQ(RyFileSeek(h, 3, 1), -2);
    EXPECT_EQ(RyFileRead(h, out, -1), 0);
    // Writes never grow the block.
    RyFileSeek(h, 8, 0);
    // From position 8 only two of the three bytes fit: X lands at 8, Y at 9, and Z is dropped.
    EXPECT_EQ(RyFileWrite(h, "XYZ", 3), 2);
    EXPECT_EQ(block[9], 'Y');
    RyFileClose(h);
}

TEST_F(FileLayerTest, LoadFileReportsItsErrorsAndLeavesTheBufferAlone)
{
    files.Write("full.bin", "12345");
    files.Write("empty.bin", "");
    // A maximum equal to the file size is enough, and one byte less fails with -1 instead of
    // loading a part. Empty and missing files also return 0, so RyFileLastError is what tells them
    // apart: -1 against -3.
    struct Case {
        const char* path;
        int32_t maximum;
        int32_t result;
        int32_t error;
    } cases[] = {
        {"full.bin", 16, 5, 0},
        {"full.bin", 5, 5, 0},
        {"full.bin", 4, 0, -1},
        {"empty.bin", 16, 0, -1},
        {"missing.bin", 16, 0, -3},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The fill character reveals a write to the start of the buffer by a load that failed.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(RyFileLoad(c.path, buffer, c.maximum), c.result) << c.path << c.maximum;
        EXPECT_EQ(RyFileLastError, c.error) << c.path << c.maximum;
        EXPECT_EQ(buffer[0], c.result ? '1' : '#') << c.path;
    }
    EXPECT_EQ(RyFilePathExists("full.bin"), 1);
    EXPECT_EQ(RyFilePathExists("empty.bin"), 0);
    EXPECT_EQ(RyFilePathExists("missing.bin"), 0);
    EXPECT_EQ(RyFilePathSize("full.bin"), 5);
    // A null or empty path and a null device all give a size of -1, not 0.
    EXPECT_EQ(RyFileHostDevice.FileSize(nullptr), -1);
    EXPECT_EQ(RyFileHostDevice.FileSize(""), -1);
    EXPECT_EQ(RyFileDeviceFileSize(nullptr, "full.bin"), -1);
    EXPECT_EQ(RyFileOpenCount(), 0);
}
