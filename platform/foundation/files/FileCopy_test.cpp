/*
 * Runs copies and deletes on real files in a temporary directory, then checks the result code and
 * what the disk holds. Tests build the source tree and the destination first, turn paths into
 * references and pass null for outputs they don't need. The one filter used here writes its log
 * through userData, so the order of reported items can be compared afterwards. Counting directory
 * entries catches leftovers that reading single files would miss.
 */
#include "platform/foundation/files/FileCopy.h"

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/files/FilesTestSupport.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace hfs = host::fs;
namespace stdfs = std::filesystem;
using namespace ry::test;

namespace {

TEST(FileCopy, RefusesToCopyAFolderIntoItself)
{
    TempDir dir;
    WriteFile(dir / "src/sub/file", "x");
    EXPECT_EQ(CopyFSObject(RefAt(dir / "src"), RefAt(dir / "src/sub"), 0, kDuplicateNone, nullptr, nullptr, nullptr, nullptr),
              kDestinationInsideSourceErr);
    EXPECT_EQ(CopyFSObject(RefAt(dir / "src"), RefAt(dir / "src"), 0, kDuplicateNone, nullptr, nullptr, nullptr, nullptr),
              kDestinationInsideSourceErr);
    // The refusal has to come before anything is made in the destination, so no half-started src
    // may appear inside sub.
    EXPECT_FALSE(stdfs::exists(dir / "src/sub/src"));
    // A file as destination gives errFSNotAFolder, even when it is the source itself, and not the
    // inside-source error.
    EXPECT_EQ(CopyFSObject(RefAt(dir / "src/sub/file"), RefAt(dir / "src/sub/file"), 0, kDuplicateNone, nullptr, nullptr,
                           nullptr, nullptr),
              hfs::errFSNotAFolder);
    EXPECT_EQ(CopyFSObject(FSRef(), RefAt(dir / "src"), 0, kDuplicateNone, nullptr, nullptr, nullptr, nullptr), hfs::paramErr);
}

TEST(FileCopy, DuplicateNamesAreNumberedReplacedOrRefused)
{
    TempDir dir;
    WriteFile(dir / "a.txt", "new");
    WriteFile(dir / "plain", "new");
    WriteFile(dir / "dest/a.txt", "old");
    // With a.txt and a 1.txt both taken, numbering has to go on to 2. The number goes before the
    // extension, or at the end for plain, which has none.
    WriteFile(dir / "dest/a 1.txt", "old 1");
    WriteFile(dir / "dest/plain", "old");
    FSRef dest = RefAt(dir / "dest"), made;
    EXPECT_EQ(CopyFSObject(RefAt(dir / "a.txt"), dest, 0, kDuplicateNone, nullptr, nullptr, nullptr, nullptr), hfs::dupFNErr);
    EXPECT_EQ(CopyFSObject(RefAt(dir / "a.txt"), dest, 0, kDuplicateNumber, nullptr, nullptr, &made, nullptr), 0);
    EXPECT_EQ(ReadFile(dir / "dest/a 2.txt"), "new");
    EXPECT_EQ(made.path, RefAt(dir / "dest/a 2.txt").path);
    EXPECT_EQ(CopyFSObject(RefAt(dir / "plain"), dest, 0, kDuplicateNumber, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(dir / "dest/plain 1"), "new");
    EXPECT_EQ(CopyFSObject(RefAt(dir / "a.txt"), dest, 0, kDuplicateReplace, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(dir / "dest/a.txt"), "new");
    // Three items at the start plus "a 2.txt" and "plain 1" make 5; the replace swaps a.txt and
    // adds nothing.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "dest"), stdfs::directory_iterator()), 5);
}

// Logs each reported item as name@level and answers ioErr for deep.txt, which stops the copy from
// inside the tree. An earlier error is handed back unchanged. The filter must set wantName,
// because the log reads the name.
OSErr StopAtDeep(bool, UInt32 level, OSErr error, const hfs::CatalogInfo*, const FSRef*, const FSSpec*,
                 const CString* name, void* calls)
{
    static_cast<std::vector<std::string>*>(calls)->push_back(UTF8FromString(*name) + "@" + std::to_string(level));
    if (error)
        return error;
    return name && UTF8FromString(*name) == "deep.txt" ? hfs::ioErr : hfs::noErr;
}

TEST(FileCopy, AFailingReplaceLeavesTheExistingItem)
{
    TempDir dir;
    WriteFile(dir / "tree/one.txt", "1");
    WriteFile(dir / "tree/sub/deep.txt", "2");
    WriteFile(dir / "dest/tree/old.txt", "keep me");
    std::vector<std::string> calls;
    CopyFilter filter;
    filter.callback = StopAtDeep;
    filter.wantName = true;
    filter.userData = &calls;
    EXPECT_EQ(CopyFSObject(RefAt(dir / "tree"), RefAt(dir / "dest"), 0, kDuplicateReplace, nullptr, &filter, nullptr, nullptr),
              hfs::ioErr);
    EXPECT_EQ(ReadFile(dir / "dest/tree/old.txt"), "keep me");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "dest"), stdfs::directory_iterator()), 1);
    // A folder is reported before its contents. The copied folder and its direct children both
    // count as level 0, so deep.txt inside sub is level 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"tree@0", "one.txt@0", "sub@0", "deep.txt@1"}));
}

TEST(FileCopy, LevelLimitAndExactSizes)
{
    TempDir dir;
    // 1000 is no multiple of 512, so a copy padded to whole blocks would show in the size.
    WriteFile(dir / "tree/f1000", std::string(1000, 'x'));
    WriteFile(dir / "tree/sub/inner", "i");
    stdfs::create_directory(dir / "out");
    ASSERT_EQ(CopyFSObject(RefAt(dir / "tree"), RefAt(dir / "out"), 1, kDuplicateNone, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(stdfs::file_size(dir / "out/tree/f1000"), 1000u);
    EXPECT_TRUE(stdfs::is_directory(dir / "out/tree/sub"));
    // With maxLevels 1, sub itself is made but its contents are left out.
    EXPECT_TRUE(stdfs::is_empty(dir / "out/tree/sub"));
    CString renamed("copy");
    ASSERT_EQ(CopyFSObject(RefAt(dir / "tree"), RefAt(dir / "out"), 0, kDuplicateNone, &renamed, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(dir / "out/copy/sub/inner"), "i");
}

TEST(FileCopy, TheFirstItemErrorIsKeptWithoutAFilter)
{
    TempDir dir;
    // Names that differ only in case clash in the copy, as they would on HFS.
    WriteFile(dir / "tree/A", "upper");
    // Needs a case-sensitive file system under the test directory; otherwise this write would
    // overwrite A and nothing would clash.
    WriteFile(dir / "tree/a", "lower");
    WriteFile(dir / "tree/z", "z");
    stdfs::create_directory(dir / "out");
    EXPECT_EQ(CopyFSObject(RefAt(dir / "tree"), RefAt(dir / "out"), 0, kDuplicateNone, nullptr, nullptr, nullptr, nullptr),
              hfs::dupFNErr);
    EXPECT_EQ(ReadFile(dir / "out/tree/z"), "z");  // the other items were still copied
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "out/tree"), stdfs::directory_iterator()), 2);
}

TEST(FileCopy, DeleteRemovesTreesButNotWhatLinksPointTo)
{
    TempDir dir;
    WriteFile(dir / "keep/file", "k");
    WriteFile(dir / "tree/a/b/c", "x");
    // The link sits inside the tree, so it is met while the delete walks down, where following it
    // would empty keep.
    stdfs::create_directory_symlink(dir / "keep", dir / "tree/a/link");
    EXPECT_EQ(DeleteFolderContents(RefAt(dir / "tree")), 0);
    EXPECT_TRUE(stdfs::is_empty(dir / "tree"));
    EXPECT_EQ(DeleteFSObject(RefAt(dir / "tree")), 0);
    EXPECT_EQ(ReadFile(dir / "keep/file"), "k");
    EXPECT_EQ(DeleteFSObject(FSRef()), hfs::paramErr);
}

} // namespace
