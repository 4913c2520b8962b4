/*
 * Builds small folder trees in a TempDir, scans them with CFileList and compares the resulting
 * names, then looks up the special folders under a test home. Names turns a list into plain
 * strings, so one comparison covers both membership and order. NoFolders serves as the filter and
 * counts its calls through the user data pointer. The special-folder test removes a folder and
 * looks it up again, so its statements depend on their order.
 */
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/files/CFileList.h"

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

std::vector<std::string> Names(const CFileList& list)
{
    std::vector<std::string> names;
    for (const CFile& item : list)
        names.push_back(UTF8FromString(item.GetName()));
    return names;
}

// The user data must point to an int, which goes up once per call whether or not the item is kept.
Boolean NoFolders(const CFile& item, void* calls)
{
    ++*static_cast<int*>(calls);
    return !item.IsFolder();
}

TEST(CFileList, ListsInCatalogOrderWithContentsBeforeTheirFolder)
{
    TempDir dir;
    WriteFile(dir / "f", "");
    WriteFile(dir / "B/g", "");
    WriteFile(dir / "a", "");
    EXPECT_EQ(Names(CFileList(FileAt(dir.path()), false)), (std::vector<std::string>{"a", "B", "f"}));
    EXPECT_EQ(Names(CFileList(FileAt(dir.path()), true)), (std::vector<std::string>{"a", "g", "B", "f"}));

    int calls = 0;
    CFileList files(FileAt(dir.path()), true, NoFolders, &calls);
    EXPECT_EQ(Names(files), (std::vector<std::string>{"a", "g", "f"}));  // still descends into B
    // The filter sees a, g, B and f. Rejecting B drops the folder's own entry, not the scan of its
    // contents.
    EXPECT_EQ(calls, 4);

    // Scanning something that is not a folder gives an empty list.
    CFileList none(FileAt(dir / "f"), true);
    EXPECT_TRUE(none.empty());
    CFileList list;
    list.Scan(FileAt(dir / "B"), false);
    list.Scan(FileAt(dir / "B"), false);
    // B holds just g, so two scans give 1 + 1 = 2 entries: Scan appends and does not clear the
    // list first.
    EXPECT_EQ(list.size(), 2u);
    for (const CFile& item : list)
        EXPECT_FALSE(item.IsForkOpen(kDataForkSelector));
}

TEST(CFileList, AliasesAreListedAsTargetsAndLoopsEnd)
{
    TempDir dir;
    WriteFile(dir / "top/real.txt", "r");
    stdfs::create_symlink(dir / "top/real.txt", dir / "top/z-alias");
    // The link leads back to the folder being scanned, so a scan that followed it blindly would
    // not end.
    stdfs::create_directory_symlink(dir / "top", dir / "top/loop");
    CFileList list(FileAt(dir / "top"), true);
    std::vector<std::string> names = Names(list);
    // loop → top (not entered again), real.txt, z-alias → real.txt
    EXPECT_EQ(names, (std::vector<std::string>{"top", "real.txt", "real.txt"}));
}

TEST(SpecialFolders, FoundCreatedAndKept)
{
    std::string home = (ry::test::FilesRoot() / "home").string();
    CFile support = GetApplicationSupportFolder();
    ASSERT_TRUE(support.IsFolder());
    EXPECT_EQ(UTF8FromString(support.GetPath(kCFURLPOSIXPathStyle)), home + "/.local/share/");
    stdfs::remove_all(home + "/.local/share");
    EXPECT_TRUE(GetApplicationSupportFolder().IsFolder());  // made again
    EXPECT_TRUE(GetPreferencesFolder().IsFolder());
    EXPECT_EQ(UTF8FromString(GetPreferencesFolder().GetPath(kCFURLPOSIXPathStyle)), home + "/.config/");
    EXPECT_EQ(UTF8FromString(GetPicturesFolder().GetPath(kCFURLPOSIXPathStyle)), home + "/Pictures/");
    EXPECT_EQ(UTF8FromString(GetDownloadsFolder().GetPath(kCFURLPOSIXPathStyle)), home + "/Downloads/");
    EXPECT_TRUE(GetSharedDataFolder().IsFolder());

    // The named subfolder is added to the path but not created, which is why the path ends without
    // a slash.
    CFile sub = CFile::FindFolder(hfs::kUserDomain, hfs::FourCC("asup"), true, CString("Game Settings"));
    EXPECT_FALSE(sub.Exists());
    EXPECT_EQ(UTF8FromString(sub.GetPath(kCFURLPOSIXPathStyle)), home + "/.local/share/Game Settings");
    EXPECT_FALSE(CFile::GetDesktopFolder(hfs::kUserDomain).IsValid());  // not created
    EXPECT_FALSE(CFile::FindFolder(hfs::kUserDomain, hfs::FourCC("none"), true).IsValid());
}

} // namespace
