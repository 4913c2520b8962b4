/*
 * Checks when CCachedFile touches the fork, using the count of fork writes, the result 1 of a
 * cache hit and the content of the file on disk. The sizes are chosen around the 65,536-byte
 * buffers and around the end of the fork. In each test the OpenFork is declared before the cache,
 * so the cache is destroyed first and its last flush still finds the fork open.
 */
#include "platform/foundation/files/CCachedFile.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/system/CDebugLog.h"

#include "platform/foundation/files/FilesTestSupport.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace hfs = host::fs;
using namespace ry::test;

namespace {

// Repeats every 23 bytes, which does not divide 65,536, so data taken from a wrong offset is
// unlikely to match.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// Owns the open fork through its CFile, whose destructor closes it. A ref of -1 means that opening
// failed.
struct OpenFork {
    explicit OpenFork(const TempDir& dir, const std::string& content, SInt8 permission = hfs::fsRdWrPerm)
        : file(FileAt(dir / "fork"))
    {
        WriteFile(dir / "fork", content);
        // Looked up again now that the file has been written, so the object refers to the existing
        // item.
        file = FileAt(dir / "fork");
        ref = file.OpenFork(kDataForkSelector, permission, false);
    }
    CFile file;
    SInt16 ref = -1;
};

TEST(CCachedFile, WritesReachTheForkInLargePieces)
{
    TempDir dir;
    OpenFork fork(dir, "");
    ASSERT_NE(fork.ref, -1);
    std::string a = Pattern(40000), b(40000, 'B'), big(100000, 'C');
    UInt64 calls = hfs::ForkWriteCalls();
    {
        CCachedFile cached(fork.ref);
        UInt32 written = 0;
        EXPECT_EQ(cached.Write(a.data(), 40000, &written), 0);
        EXPECT_EQ(written, 40000u);
        EXPECT_EQ(hfs::ForkWriteCalls(), calls);  // buffered
        // 80,000 bytes do not fit into 65,536, so the first block goes out and the second takes
        // its place in the buffer.
        EXPECT_EQ(cached.Write(b.data(), 40000, &written), 0);
        EXPECT_EQ(hfs::ForkWriteCalls(), calls + 1);  // the first 40,000 bytes
        EXPECT_EQ(ReadFile(dir / "fork"), a);
        EXPECT_EQ(cached.Write(big.data(), 100000, &written), 0);  // flushes, then straight through
        EXPECT_EQ(written, 100000u);
        // Two more calls: one for the waiting second block and one for the large block, which is
        // bigger than the buffer.
        EXPECT_EQ(hfs::ForkWriteCalls(), calls + 3);
        EXPECT_EQ(cached.GetPosition(), 180000);
        UInt32 tiny = 0;
        EXPECT_EQ(cached.Write("z", 1, &tiny), 0);
    }  // the last byte goes when the object does
    EXPECT_EQ(ReadFile(dir / "fork"), a + b + big + "z");
}

TEST(CCachedFile, ReadsAtTheCacheEdges)
{
    TempDir dir;
    std::string content = Pattern(100000);
    OpenFork fork(dir, content, hfs::fsRdPerm);
    CCachedFile cached(fork.ref);
    char buf[16];
    UInt32 got = 0;
    EXPECT_EQ(cached.Read(buf, 10, &got), 0);  // fills 65,536 bytes
    EXPECT_EQ(std::string(buf, 10), content.substr(0, 10));
    EXPECT_EQ(cached.Read(buf, 10, &got), 1);  // from the cache
    EXPECT_EQ(std::string(buf, 10), content.substr(10, 10));
    EXPECT_EQ(cached.SetPosition(1, 70000), 0);
    // 70,000 lies outside the cached 0 to 65,535. The fill asks for 65,536 bytes, gets the last
    // 30,000 and passes on the end-of-file result.
    EXPECT_EQ(cached.Read(buf, 10, &got), hfs::eofErr);  // refill reaches the end
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::string(buf, 10), content.substr(70000, 10));
    EXPECT_EQ(cached.Read(buf, 10, &got), 1);
    EXPECT_EQ(std::string(buf, 10), content.substr(70010, 10));
    // Later fills read at most the 30,000 bytes of the last one.
    EXPECT_EQ(cached.SetPosition(1, 0), 0);
    EXPECT_EQ(cached.Read(buf, 10, &got), 0);
    EXPECT_EQ(cached.SetPosition(1, 29995), 0);
    // 29,995 + 10 = 30,005, five bytes more than the cache holds, so the result is 0 and not 1.
    EXPECT_EQ(cached.Read(buf, 10, &got), 0);  // past the 30,000 cached: a new fill
    EXPECT_EQ(std::string(buf, 10), content.substr(29995, 10));

    EXPECT_EQ(cached.SetPosition(2, 200000), hfs::eofErr);
    EXPECT_EQ(cached.GetPosition(), 0);
    EXPECT_EQ(cached.SetPosition(2, 100), 0);
    EXPECT_EQ(cached.GetPosition(), 99900);
    EXPECT_EQ(cached.SetPosition(3, 200), hfs::eofErr);
    // 99,900 + 200 lies past the end: reported, but kept. The unknown mode below leaves it
    // unchanged.
    EXPECT_EQ(cached.GetPosition(), 100100);
    EXPECT_EQ(cached.SetPosition(9, 0), hfs::paramErr);
    EXPECT_EQ(cached.GetPosition(), 100100);
    SInt32 eof = 0;
    EXPECT_EQ(cached.GetEOF(&eof), 0);
    EXPECT_EQ(eof, 100000);
}

TEST(CCachedFile, PositionsStayInsideTheSignedRange)
{
    TempDir dir;
    OpenFork fork(dir, "abc");
    CCachedFile cached(fork.ref);
    char buf[8];
    UInt32 done = 0;
    EXPECT_EQ(cached.SetPosition(1, INT32_MAX - 2), hfs::eofErr);
    // Eight bytes from here would end beyond INT32_MAX, so both calls refuse before touching the
    // fork and the position stays.
    EXPECT_EQ(cached.Read(buf, 8, &done), hfs::posErr);
    EXPECT_EQ(cached.Write("12345678", 8, &done), hfs::posErr);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(cached.SetPosition(3, 100), hfs::posErr);
    EXPECT_EQ(cached.GetPosition(), INT32_MAX - 2);
    // A negative position is accepted by the move and refused by the next transfer.
    EXPECT_EQ(cached.SetPosition(1, -5), 0);
    EXPECT_EQ(cached.Read(buf, 1, &done), hfs::posErr);
}

TEST(CCachedFile, ShortForkIsReadStraightThrough)
{
    TempDir dir;
    OpenFork fork(dir, "short");
    CCachedFile cached(fork.ref);
    char buf[16] = {};
    UInt32 got = 0;
    // 5 bytes in the fork against 16 asked for: the read skips the cache and reports the end with
    // what it got.
    EXPECT_EQ(cached.Read(buf, 16, &got), hfs::eofErr);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(std::string(buf, 5), "short");
}

TEST(CCachedFile, ReadAfterWriteSeesTheNewBytes)
{
    TempDir dir;
    OpenFork fork(dir, Pattern(1000));
    CCachedFile cached(fork.ref);
    char buf[8];
    UInt32 got = 0, put = 0;
    ASSERT_EQ(cached.Read(buf, 8, &got), 0);  // caches the whole fork
    ASSERT_EQ(cached.SetPosition(1, 4), 0);
    ASSERT_EQ(cached.Write("WXYZ", 4, &put), 0);
    ASSERT_EQ(cached.SetPosition(1, 0), 0);
    // The 1 proves that the bytes came from the cache, so the write must have updated it; a refill
    // would have returned 0.
    EXPECT_EQ(cached.Read(buf, 8, &got), 1);
    EXPECT_EQ(std::string(buf, 8), Pattern(4) + "WXYZ");
}

TEST(CCachedFile, AFailedFlushIsReported)
{
    TempDir dir;
    OpenFork fork(dir, "read only", hfs::fsRdPerm);
    CCachedFile cached(fork.ref);
    UInt32 put = 0, got = 0;
    EXPECT_EQ(cached.Write("lost", 4, &put), 0);  // buffered
    char buf[4];
    // The read stops at the failed flush of the earlier write and delivers nothing.
    EXPECT_EQ(cached.Read(buf, 4, &got), hfs::wrPermErr);
    // The flush has dropped its bytes, so this read goes ahead from position 4. It asks for 9
    // bytes, the size of the fork, and gets the remaining 5.
    EXPECT_EQ(cached.Read(buf, 4, &got), hfs::eofErr);  // the fill reached the end
    EXPECT_EQ(std::string(buf, got), " onl");  // the position moved past the lost bytes
    EXPECT_EQ(ReadFile(dir / "fork"), "read only");
}

TEST(CCachedFile, AFlushFailingAtTheEndIsLogged)
{
    TempDir dir;
    OpenFork fork(dir, "read only", hfs::fsRdPerm);
    CDebugLog* log = CDebugLog::GetInstance();
    UInt32 outputs = log->GetOutputs();
    log->SetOutputs(kLogConsole);
    // The message has to reach stderr while it is being captured, not at some later write of the
    // log.
    log->SetBuffered(false);
    testing::internal::CaptureStderr();
    {
        CCachedFile cached(fork.ref);
        UInt32 put = 0;
        cached.Write("lost", 4, &put);
    }
    std::string text = testing::internal::GetCapturedStderr();
    log->SetOutputs(outputs);
    EXPECT_NE(text.find("CCachedFile E: buffered bytes of fork"), std::string::npos) << text;
}

} // namespace
