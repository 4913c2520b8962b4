/*
 * Checks the checksum and folder listing against real files, links and pipes made in a temporary
 * folder. The fixture gives each test a new buffer, which matters because ChecksumDataFork may
 * enlarge the global one. Listings are compared as whole strings, so order, indentation and blank
 * lines are all fixed by these tests.
 */
#include "platform/shell/CReportGenerator.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

CFile FileAt(const fs::path& path)
{
    return CFile(CString(path.c_str()), kCFURLPOSIXPathStyle);
}

std::string Bytes(const CString& text)
{
    return text.GetStdString(kCFStringEncodingMacRoman);
}

class ReportChecksum : public ::testing::Test {
protected:
    void SetUp() override { AllocateChecksumBuffer(); }
    void TearDown() override { ReleaseChecksumBuffer(); }
    ry::test::TempDir temp_;
};

TEST_F(ReportChecksum, SumsStartAtZero)
{
    ry::test::WriteFile(temp_ / "abc", "abc");
    ry::test::WriteFile(temp_ / "empty", "");
    CFile abc = FileAt(temp_ / "abc"), empty = FileAt(temp_ / "empty");
    UInt32 sum = 1;
    EXPECT_EQ(ChecksumDataFork(abc, sum), 0);
    EXPECT_EQ(sum, 0x024A0126u);
    // Standard Adler-32 starts at 1 and would give 0x024D0127: the low half gains 1, and the high
    // half gains 1 for each of the three bytes.
    EXPECT_NE(sum, UInt32(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>("abc"), 3)));
    EXPECT_EQ(ChecksumDataFork(empty, sum), 0);
    EXPECT_EQ(sum, 0u);
    EXPECT_EQ(Bytes(FormatChecksumText(GetFileChecksum(abc))), "024A0126");
}

TEST_F(ReportChecksum, FilesThatCannotBeReadFailWithAZeroSum)
{
    CFile missing = FileAt(temp_ / "missing");
    // A start value other than 0 shows that the failing call itself clears the result.
    UInt32 sum = 7;
    EXPECT_NE(ChecksumDataFork(missing, sum), 0);
    EXPECT_EQ(sum, 0u);
    EXPECT_EQ(GetFileChecksum(missing), 0u);

    // Opening a pipe for reading waits for a writer, so a lost file-type check would hang here
    // instead of failing.
    ASSERT_EQ(mkfifo((temp_ / "pipe").c_str(), 0600), 0);
    CFile pipe = FileAt(temp_ / "pipe");
    EXPECT_NE(ChecksumDataFork(pipe, sum), 0); // never opened, so never blocks
}

TEST_F(ReportChecksum, BufferGrowsToTheLargestFileAndIsReused)
{
    EXPECT_EQ(GetChecksumBufferSize(), 1048576u);
    std::string big(1048576 + 4096, '\0');
    // Low bytes of i * 7 repeat every 256 positions, and the shifted term varies them from one
    // 512-byte block to the next. All-zero data would sum to 0, which looks the same as a failure.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + (i >> 9));
    ry::test::WriteFile(temp_ / "big", big);
    ry::test::WriteFile(temp_ / "small", "abc");
    CFile bigFile = FileAt(temp_ / "big"), smallFile = FileAt(temp_ / "small");
    EXPECT_EQ(GetFileChecksum(bigFile), UInt32(adler32(0, reinterpret_cast<const Bytef*>(big.data()), uInt(big.size()))));
    EXPECT_EQ(GetChecksumBufferSize(), big.size());
    // The buffer still holds the big file beyond its first three bytes, so a correct sum shows
    // that only the bytes just read are counted.
    EXPECT_EQ(GetFileChecksum(smallFile), 0x024A0126u);
    EXPECT_EQ(GetChecksumBufferSize(), big.size());
    ReleaseChecksumBuffer();
    EXPECT_EQ(GetChecksumBufferSize(), 0u);
    // Without a buffer one is made for the file.
    EXPECT_EQ(GetFileChecksum(smallFile), 0x024A0126u);
}

TEST_F(ReportChecksum, ListingOfAFixtureTree)
{
    const fs::path root = temp_ / "Root";
    ry::test::WriteFile(root / "b.txt", "abc");
    ry::test::WriteFile(root / "A" / "one", "");
    ry::test::WriteFile(root / "A" / "Deep" / "two", "a");
    fs::create_directories(root / "Empty");
    ry::test::WriteFile(root / ".hidden", "abc");
    const std::string text = Bytes(ListFolderWithChecksums(FileAt(root), 0, 0));
    // The first and last newlines are the root's empty heading and closing line. Files and folders
    // are mixed in one order that ignores case, so b.txt precedes Empty. For "a" both halves are
    // 97, hence 00610061, while the empty file shows zeros and not hyphens.
    const std::string expected = "\n"
                                 "024A0126    .hidden\n"
                                 "A:\n"
                                 "    A:Deep:\n"
                                 "        00610061    two\n"
                                 "    ----\n"
                                 "    00000000    one\n"
                                 "----\n"
                                 "024A0126    b.txt\n"
                                 "Empty:\n"
                                 "----\n"
                                 "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(ReportChecksum, ListingNeverFollowsLinksToFolders)
{
    const fs::path root = temp_ / "Root";
    ry::test::WriteFile(root / "Sub" / "f", "abc");
    // The link points back at the root, so entering it would never end. It is listed like a file,
    // and its folder target yields hyphens.
    fs::create_directory_symlink(root, root / "Sub" / "loop");
    fs::create_symlink(root / "Sub" / "f", root / "tofile");
    fs::create_symlink(root / "nowhere", root / "dangling");
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);
    const std::string text = Bytes(ListFolderWithChecksums(FileAt(root), 0, 0));
    const std::string expected = "\n"
                                 "--------    dangling\n"
                                 "--------    pipe\n"
                                 "Sub:\n"
                                 "    024A0126    f\n"
                                 "    --------    loop\n"
                                 "----\n"
                                 "024A0126    tofile\n"
                                 "\n";
    EXPECT_EQ(text, expected);
}

TEST_F(ReportChecksum, UnreadableFilesShowHyphensAndTheListingGoesOn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    const fs::path root = temp_ / "Root";
    ry::test::WriteFile(root / "a", "abc");
    ry::test::WriteFile(root / "b", "abc");
    ry::test::WriteFile(root / "c", "abc");
    // stat still succeeds on a file without permissions, so the failure comes from opening the
    // fork, not from the file-type check.
    chmod((root / "b").c_str(), 0);
    EXPECT_EQ(Bytes(ListFolderWithChecksums(FileAt(root), 0, 0)),
              "\n024A0126    a\n--------    b\n024A0126    c\n\n");
}

TEST_F(ReportChecksum, SectionListsTheRootWithItsPath)
{
    const fs::path root = temp_ / "Game.app";
    ry::test::WriteFile(root / "x", "abc");
    const CFile folder = FileAt(root);
    const std::string path = Bytes(folder.GetPath(kCFURLHFSPathStyle));
    // The root path already ends in a colon, so cutting off its length leaves subfolder names with
    // no leading colon.
    EXPECT_EQ(path.back(), ':');
    // Of the two newlines after x, one is the root's closing line and ends up as a blank line. The
    // single newline after them is added by DescribeDataFiles before the asterisks.
    EXPECT_EQ(Bytes(DescribeDataFiles(CString("Game"), folder)),
              "Game Data Files:\n" + path + "\n" + std::string(75, '-') + "\n\n" + "\n024A0126    x\n\n" + "\n" +
                  std::string(75, '*') + "\n\n");
    const CFile bundle = CFile::GetApplicationBundle();
    EXPECT_EQ(Bytes(GetDataFilesRoot(1).GetPath(kCFURLPOSIXPathStyle)), Bytes(bundle.GetPath(kCFURLPOSIXPathStyle)));
    EXPECT_EQ(Bytes(GetDataFilesRoot(0).GetPath(kCFURLPOSIXPathStyle)),
              Bytes(bundle.GetParent().GetPath(kCFURLPOSIXPathStyle)));
}

} // namespace
