/*
 * Runs CFile against real files in a TempDir and checks both its return codes and what is left on
 * disk. Items are reached through FileAt, while WriteFile, ReadFile and std::filesystem prepare
 * and inspect the disk independently of CFile. Many tests keep one CFile through several steps,
 * because the object has to follow its item as that is created, renamed, moved or deleted; their
 * statements build on each other. The move test also needs a second file system and skips that
 * part when there is none.
 */
#include "platform/foundation/files/CFile.h"

#include "platform/foundation/files/FilesTestSupport.h"
#include "platform/foundation/strings/CData.h"

#include "host/fs/Volumes.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace hfs = host::fs;
namespace stdfs = std::filesystem;
using namespace ry::test;

namespace {

// Resolves links in the temporary folder's path, so that the expected strings match what GetPath
// returns even if that folder is reached through a link.
std::string Real(const TempDir& dir)
{
    return stdfs::canonical(dir.path()).string();
}

TEST(CFile, PendingItemResolvesWhenCreatedByOthers)
{
    TempDir dir;
    // The folder exists but the item does not: such a CFile is valid, has a name and path, and
    // reports 0 as its node ID.
    CFile file = FileAt(dir / "later.txt");
    EXPECT_TRUE(file.IsValid());
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(UTF8FromString(file.GetName()), "later.txt");
    EXPECT_EQ(UTF8FromString(file.GetPath(kCFURLPOSIXPathStyle)), Real(dir) + "/later.txt");
    EXPECT_EQ(file.GetNodeID(), 0u);
    EXPECT_EQ(file.GetFileType(), kUnknownType);

    WriteFile(dir / "Later.TXT", "made elsewhere");
    EXPECT_TRUE(file.Exists());  // found without re-targeting, case ignored
    EXPECT_TRUE(file.IsFile());
    EXPECT_EQ(UTF8FromString(file.GetName()), "Later.TXT");
    EXPECT_NE(file.GetNodeID(), 0u);

    // With the parent folder missing there is nothing to attach the name to, so the object is not
    // even pending.
    EXPECT_FALSE(FileAt(dir / "no/such/file").IsValid());  // missing folder: empty
    EXPECT_EQ(UTF8FromString(FileAt(dir / "no/such/file").GetName()), "");
}

TEST(CFile, PathsInThreeStyles)
{
    TempDir dir;
    stdfs::create_directory(dir / "Folder");
    WriteFile(dir / "Folder/a:b.txt", "x");
    std::string real = Real(dir);
    // The expected HFS prefix is computed, since the volume name depends on the machine.
    std::string hfsRoot = hfs::POSIXToHFS(real);

    CFile folder = FileAt(dir / "Folder");
    EXPECT_EQ(UTF8FromString(folder.GetPath(kCFURLPOSIXPathStyle)), real + "/Folder/");
    EXPECT_EQ(UTF8FromString(folder.GetPath(kCFURLHFSPathStyle)), hfsRoot + ":Folder:");
    // Two rules meet here: '/' in the catalog name stands for ':' on disk, and case is ignored. So
    // "A/B.TXT" finds the file "a:b.txt".
    CFile file(folder, CString("A/B.TXT"));
    ASSERT_TRUE(file.Exists());
    EXPECT_EQ(UTF8FromString(file.GetName()), "a/b.txt");  // ':' on disk reads as '/' in a catalog name
    EXPECT_EQ(UTF8FromString(file.GetPath(kCFURLHFSPathStyle)), hfsRoot + ":Folder:a/b.txt");
    EXPECT_EQ(UTF8FromString(file.GetExtension()), "txt");

    CFile again(StringFromUTF8(hfsRoot + ":folder:A/B.txt"), kCFURLHFSPathStyle);
    EXPECT_TRUE(again == file);
    CFile url;
    ASSERT_EQ(url.SetURL(file.CopyURL()), 0);
    EXPECT_TRUE(url == file);
    // A folder's URL ends in a slash, like its POSIX path.
    EXPECT_EQ(UTF8FromString(folder.CopyURL()).back(), '/');

    FSSpec spec;
    ASSERT_EQ(file.GetFSSpec(spec), 0);
    // The name in an FSSpec is a Pascal string: byte 0 holds the length and the text starts at
    // byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "a/b.txt");
    CFile fromSpec(spec);
    EXPECT_TRUE(fromSpec == file);
    // An FSSpec can also describe an item that does not exist yet, and a CFile made from it is
    // pending again.
    CFile pending(folder, CString("missing"));
    ASSERT_EQ(pending.GetFSSpec(spec), 0);
    CFile pendingFromSpec(spec);
    EXPECT_FALSE(pendingFromSpec.Exists());
    EXPECT_EQ(UTF8FromString(pendingFromSpec.GetPath(kCFURLPOSIXPathStyle)), real + "/Folder/missing");

    EXPECT_EQ(GetPathSeparator(kCFURLHFSPathStyle), u':');
    EXPECT_EQ(GetPathSeparator(kCFURLWindowsPathStyle), u'\\');
    // A style that is not known falls back to the slash.
    EXPECT_EQ(GetPathSeparator(7), u'/');
    EXPECT_TRUE(CFile(CString("/"), kCFURLPOSIXPathStyle).IsVolumeRoot());
    EXPECT_FALSE(folder.IsVolumeRoot());
    EXPECT_TRUE(folder.GetParent() == FileAt(dir.path()));
}

TEST(CFile, RelativePathsStartAtTheBundle)
{
    // In HFS style a leading colon marks a relative path; in POSIX style it is the missing leading
    // slash, as for Info.plist below.
    CFile resources(CString(":Contents:Resources"), kCFURLHFSPathStyle);
    ASSERT_TRUE(resources.IsFolder());
    EXPECT_EQ(UTF8FromString(resources.GetPath(kCFURLPOSIXPathStyle)), ry::test::BundlePath().string() + "/Contents/Resources/");
    CFile info(CString("Contents/Info.plist"), kCFURLPOSIXPathStyle);
    EXPECT_TRUE(info.IsFile());
}

TEST(CFile, CreateFolderAndFileCodes)
{
    TempDir dir;
    CFile folder = FileAt(dir / "new");
    EXPECT_EQ(folder.CreateFolder(), 0);
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_EQ(folder.CreateFolder(), hfs::dupFNErr);
    CFile file(folder, CString("f"));
    EXPECT_EQ(file.Create(hfs::FourCC("crea"), hfs::FourCC("type"), kDataForkSelector, -1), 0);
    EXPECT_EQ(file.GetFileType(), hfs::FourCC("type"));
    EXPECT_EQ(file.GetCreator(), hfs::FourCC("crea"));
    // The code depends on what is in the way: an existing folder gives dupFNErr, an existing file
    // fnfErr.
    EXPECT_EQ(file.CreateFolder(), hfs::fnfErr);
    EXPECT_EQ(file.Create(hfs::FourCC("crea"), hfs::FourCC("type"), kDataForkSelector, -1), hfs::dupFNErr);
    // A bad fork selector gives paramErr although the file exists as well.
    EXPECT_EQ(file.Create(hfs::FourCC("crea"), hfs::FourCC("type"), 5, -1), hfs::paramErr);
    // A resource map can be added once.
    EXPECT_EQ(file.Create(hfs::FourCC("crea"), hfs::FourCC("type"), kResourceForkSelector, -1), 0);
    EXPECT_EQ(file.GetForkSize(kResourceForkSelector), 286);
    EXPECT_EQ(file.Create(hfs::FourCC("crea"), hfs::FourCC("type"), kResourceForkSelector, -1), hfs::dupFNErr);
    // An empty CFile has no place to create anything in.
    EXPECT_EQ(CFile().Create(0, 0, kDataForkSelector, -1), hfs::fnfErr);
}

TEST(CFile, ForksOpenOnceAndCopiesStartClosed)
{
    TempDir dir;
    WriteFile(dir / "f", "0123456789");
    CFile file = FileAt(dir / "f");
    SInt16 ref = file.OpenFork(kDataForkSelector, hfs::fsRdWrPerm, false);
    ASSERT_NE(ref, -1);
    // One object opens a fork once. The second attempt fails and leaves the first reference number
    // in force.
    EXPECT_EQ(file.OpenFork(kDataForkSelector, hfs::fsRdPerm, false), -1);
    EXPECT_EQ(file.GetForkRefNum(kDataForkSelector), ref);
    EXPECT_EQ(file.OpenFork(4, hfs::fsRdPerm, false), -1);

    // An open fork belongs to the object that opened it. Copying or assigning carries over the
    // item alone, so a copy's end cannot close the original's fork.
    CFile copy(file);
    EXPECT_FALSE(copy.IsForkOpen(kDataForkSelector));
    EXPECT_TRUE(file.IsForkOpen(kDataForkSelector));
    CFile assigned;
    assigned = file;
    EXPECT_FALSE(assigned.IsForkOpen(kDataForkSelector));

    char buf[4] = {};
    UInt64 count = 4;
    // Reading 4 bytes from offset 2 leaves the mark at 6, which is where the next write starts.
    EXPECT_EQ(file.ReadFork(buf, count, 2, hfs::fsFromStart), 0);
    EXPECT_EQ(std::string(buf, 4), "2345");
    EXPECT_EQ(file.GetForkPosition(kDataForkSelector), 6);
    count = 2;
    // Writing 2 bytes at mark 6 with the last argument true ends the file there: 6 + 2 = 8 bytes
    // instead of 10, and the old "89" is gone.
    EXPECT_EQ(file.WriteFork("ab", count, 0, hfs::fsAtMark, true), 0);
    EXPECT_EQ(file.GetForkSize(kDataForkSelector), 8);
    EXPECT_EQ(file.CloseFork(kDataForkSelector), 0);
    // The fork is closed already, so there is nothing left to close.
    EXPECT_EQ(file.CloseFork(kDataForkSelector), hfs::fnfErr);
    EXPECT_EQ(ReadFile(dir / "f"), "012345ab");
    // A closed fork is opened read-only for the call, so the size stays.
    EXPECT_NE(file.SetForkSize(kDataForkSelector, hfs::fsFromStart, 2), 0);
    EXPECT_EQ(file.GetForkSize(kDataForkSelector), 8);
    // A closed fork has no mark, and -1 says so, as 0 would be a real position.
    EXPECT_EQ(file.GetForkPosition(kDataForkSelector), -1);
}

TEST(CFile, DeleteOfABusyFileStillDeletes)
{
    TempDir dir;
    WriteFile(dir / "busy", "data");
    CFile file = FileAt(dir / "busy");
    // The copy gets its own open fork, which makes the file busy while the original deletes it.
    CFile other = file;
    ASSERT_NE(other.OpenFork(kDataForkSelector, hfs::fsRdPerm, false), -1);
    EXPECT_EQ(file.Delete(false), 0);
    EXPECT_FALSE(stdfs::exists(dir / "busy"));
    // After the deletion the object goes back to pending: valid, but without an item.
    EXPECT_TRUE(file.IsValid());
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(UTF8FromString(file.GetName()), "busy");  // still names the deleted item
    char buf[4];
    UInt64 count = 4;
    EXPECT_EQ(other.ReadFork(buf, count, 0, hfs::fsFromStart), 0);  // the reader keeps its data
    EXPECT_EQ(FileAt(dir / "none").Delete(false), hfs::fnfErr);
}

TEST(CFile, RecursiveDeleteRemovesLinksNotTheirTargets)
{
    TempDir dir;
    WriteFile(dir / "outside/keep.txt", "keep");
    WriteFile(dir / "tree/sub/file", "x");
    // One link to a folder and one to a file both lead out of the tree. A delete that followed
    // them would destroy keep.txt.
    stdfs::create_directory_symlink(dir / "outside", dir / "tree/sub/link");
    stdfs::create_symlink(dir / "outside/keep.txt", dir / "tree/filelink");
    CFile tree = FileAt(dir / "tree");
    EXPECT_EQ(tree.Delete(true), 0);
    EXPECT_FALSE(stdfs::exists(dir / "tree"));
    EXPECT_EQ(ReadFile(dir / "outside/keep.txt"), "keep");
}

TEST(CFile, RenameKeepsItemsSafe)
{
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "b.txt", "b");
    CFile a = FileAt(dir / "a.txt");
    // Without permission to replace, a taken name is refused and both files keep their contents.
    EXPECT_EQ(a.Rename(CString("b.txt"), false), hfs::dupFNErr);
    EXPECT_EQ(ReadFile(dir / "b.txt"), "b");
    // Since names ignore case, the lookup for the new name finds the file itself. Treating that as
    // a clash and replacing it would delete the very item being renamed.
    EXPECT_EQ(a.Rename(CString("A.TXT"), true), 0);  // only the case changes: nothing is deleted
    EXPECT_EQ(ReadFile(dir / "A.TXT"), "a");
    // Here the name belongs to another file, b.txt, which is replaced; the new spelling is the one
    // that stays on disk.
    EXPECT_EQ(a.Rename(CString("B.txt"), true), 0);
    EXPECT_EQ(ReadFile(dir / "B.txt"), "a");
    EXPECT_FALSE(stdfs::exists(dir / "b.txt"));
    EXPECT_EQ(UTF8FromString(a.GetName()), "B.txt");
    // Nothing exists on disk yet, so the rename succeeds by changing the pending name.
    CFile pending = FileAt(dir / "p");
    EXPECT_EQ(pending.Rename(CString("q"), false), 0);
    EXPECT_EQ(UTF8FromString(pending.GetName()), "q");
}

TEST(CFile, ChecksumCoversWholeBlocksOnly)
{
    TempDir dir;
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    WriteFile(dir / "big", bytes);
    WriteFile(dir / "small", std::string(100, 'x'));
    // Of the 70000 bytes, the first 65536 count; the remaining 4464 do not fill a block and are
    // left out.
    uLong expected = adler32(adler32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), 65536);
    EXPECT_EQ(FileAt(dir / "big").GetChecksum(), UInt32(expected));
    // 100 bytes hold no whole block, so the result is the Adler-32 start value, 1. A folder gives
    // 0, which tells the two cases apart.
    EXPECT_EQ(FileAt(dir / "small").GetChecksum(), 1u);
    EXPECT_EQ(FileAt(dir.path()).GetChecksum(), 0u);
}

TEST(CFile, WholeFileReadsAndWrites)
{
    TempDir dir;
    CFile file = FileAt(dir / "text");
    // The last character takes two bytes in UTF-8 and one in Mac Roman, so the file gets 4 bytes.
    // Writing also creates the file, which did not exist.
    EXPECT_EQ(file.WriteString(CString("Caf\xC3\xA9", -1, kCFStringEncodingUTF8), kCFStringEncodingMacRoman), 0);
    EXPECT_EQ(ReadFile(dir / "text"), "Caf\x8E");  // Mac Roman
    EXPECT_EQ(file.GetFileType(), kTextType);
    EXPECT_EQ(file.GetCreator(), 0u);
    EXPECT_EQ(UTF8FromString(file.ReadString(kCFStringEncodingMacRoman)), "Caf\xC3\xA9");

    CData data;
    data.Append(3, "xyz");
    // The old 4 bytes become 3. Without cutting the file, a byte of the earlier text would remain
    // behind "xyz".
    EXPECT_EQ(file.WriteAll(data), 0);  // shorter: the file ends with the data
    EXPECT_EQ(ReadFile(dir / "text"), "xyz");
    CData back(100);
    // The buffer is larger than the file: the data goes to its front, and the size does not tell
    // how much was read.
    EXPECT_EQ(file.ReadAll(back), 0);
    EXPECT_EQ(back.GetSize(), 100u);  // never shrunk
    EXPECT_EQ(std::string(static_cast<char*>(back.GetPtr(0)), 3), "xyz");
    WriteFile(dir / "empty", "");
    CData none;
    // An empty file reads successfully, unlike a missing one.
    EXPECT_EQ(FileAt(dir / "empty").ReadAll(none), 0);
    EXPECT_EQ(FileAt(dir / "missing").ReadAll(none), hfs::fnfErr);
}

TEST(CFile, FinderInformationAndVisibility)
{
    TempDir dir;
    WriteFile(dir / "f", "");
    CFile file = FileAt(dir / "f");
    EXPECT_TRUE(file.IsVisible());
    // An existing file without a type gives 0, whereas a pending item gives kUnknownType.
    EXPECT_EQ(file.GetFileType(), 0u);  // never set
    UInt8 info[16] = {};
    // The first eight bytes hold type and creator; the Finder flags start at byte 8.
    info[8] = 0x40;  // invisible
    EXPECT_EQ(file.SetFinderInfo(info), 0);
    EXPECT_FALSE(file.IsVisible());
    EXPECT_EQ(file.SetTypeAndCreator(hfs::FourCC("CREA"), hfs::FourCC("TYPE")), 0);
    // Setting type and creator must leave the flags next to them untouched.
    EXPECT_FALSE(file.IsVisible());
    EXPECT_EQ(file.GetFileType(), hfs::FourCC("TYPE"));
    EXPECT_EQ(FileAt(dir / "none").SetTypeAndCreator(0, 0), hfs::fnfErr);
}

TEST(CFile, CopyKeepsForksFinderInfoAndLinks)
{
    TempDir dir;
    WriteFile(dir / "src/data.bin", std::string(300000, 'd'));
    stdfs::create_symlink("data.bin", dir / "src/link");
    CFile source = FileAt(dir / "src/data.bin");
    source.SetTypeAndCreator(hfs::FourCC("Crea"), hfs::FourCC("Type"));
    ASSERT_EQ(source.Create(0, 0, kResourceForkSelector, -1), 0);
    // Done last, because the type, the creator and the resource fork must be written while the
    // file is still writable.
    stdfs::permissions(dir / "src/data.bin", stdfs::perms::owner_read | stdfs::perms::group_read);

    CFile target = FileAt(dir / "copy.bin");
    ASSERT_EQ(source.CopyTo(target), 0);
    EXPECT_EQ(ReadFile(dir / "copy.bin"), std::string(300000, 'd'));
    EXPECT_EQ(target.GetFileType(), hfs::FourCC("Type"));
    EXPECT_EQ(target.GetCreator(), hfs::FourCC("Crea"));
    EXPECT_EQ(target.GetForkSize(kResourceForkSelector), 286);
    EXPECT_EQ(stdfs::status(dir / "copy.bin").permissions(), stdfs::perms::owner_read | stdfs::perms::group_read);
    // The target exists now, and copying does not overwrite.
    EXPECT_EQ(source.CopyTo(target), hfs::dupFNErr);

    CFile treeCopy = FileAt(dir / "tree");
    ASSERT_EQ(FileAt(dir / "src").CopyTo(treeCopy), 0);
    // Inside a copied folder a link stays a link with the same relative text, so it refers to the
    // copied data.bin and not to the source's.
    EXPECT_TRUE(stdfs::is_symlink(dir / "tree/link"));
    EXPECT_EQ(stdfs::read_symlink(dir / "tree/link"), "data.bin");
    EXPECT_EQ(CFile(treeCopy, CString("data.bin")).GetFileType(), hfs::FourCC("Type"));
}

TEST(CFile, MoveWithinAndAcrossVolumes)
{
    TempDir dir;
    WriteFile(dir / "file", "moving");
    stdfs::create_directory(dir / "dest");
    CFile file = FileAt(dir / "file");
    CFile dest = FileAt(dir / "dest");
    ASSERT_EQ(file.MoveTo(dest), 0);
    EXPECT_EQ(ReadFile(dir / "dest/file"), "moving");
    // The object follows the item to its new folder, so the caller need not look it up again.
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(UTF8FromString(file.GetPath(kCFURLPOSIXPathStyle)), Real(dir) + "/dest/file");
    EXPECT_EQ(FileAt(dir / "pending").MoveTo(dest), hfs::fnfErr);

    // A real second file system: /dev/shm (tmpfs).
    char pattern[] = "/dev/shm/rytest-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name from here
    // on.
    if (!mkdtemp(pattern))
        GTEST_SKIP() << "no /dev/shm";
    struct stat a, b;
    ::stat(pattern, &a);
    ::stat(dir.path().c_str(), &b);
    // On one device a move can be a plain rename, and the copy across file systems would go
    // untested. The folder is removed first because GTEST_SKIP returns from the test.
    if (a.st_dev == b.st_dev) {
        stdfs::remove_all(pattern);
        GTEST_SKIP() << "/dev/shm is on the same device";
    }
    WriteFile(dir / "tree/inner/leaf.txt", "leaf");
    CFile leaf = FileAt(dir / "tree/inner/leaf.txt");
    // The type has to survive the move to the other file system, where the leaf is read back.
    leaf.SetTypeAndCreator(hfs::FourCC("crea"), hfs::FourCC("LEAF"));
    CFile tree = FileAt(dir / "tree");
    CFile other(CString(pattern), kCFURLPOSIXPathStyle);
    ASSERT_EQ(tree.MoveTo(other), 0);
    EXPECT_FALSE(stdfs::exists(dir / "tree"));
    EXPECT_EQ(ReadFile(stdfs::path(pattern) / "tree/inner/leaf.txt"), "leaf");
    EXPECT_EQ(CFile(CString((std::string(pattern) + "/tree/inner/leaf.txt").c_str()), kCFURLPOSIXPathStyle).GetFileType(),
              hfs::FourCC("LEAF"));
    EXPECT_EQ(UTF8FromString(tree.GetPath(kCFURLPOSIXPathStyle)), std::string(pattern) + "/tree/");

    // A name taken at the destination: the copy fails and the source stays.
    WriteFile(dir / "again", "source");
    WriteFile(stdfs::path(pattern) / "again", "there");
    CFile again = FileAt(dir / "again");
    EXPECT_EQ(again.MoveTo(other), hfs::dupFNErr);
    EXPECT_EQ(ReadFile(dir / "again"), "source");
    EXPECT_EQ(ReadFile(stdfs::path(pattern) / "again"), "there");
    // The folder lies outside the TempDir, so it is removed by hand.
    stdfs::remove_all(pattern);
}

TEST(CFile, AliasesResolveToTheirTargets)
{
    TempDir dir;
    WriteFile(dir / "target", "t");
    stdfs::create_symlink(dir / "target", dir / "alias");
    stdfs::create_symlink(dir / "gone", dir / "broken");
    CFile alias = FileAt(dir / "alias");
    EXPECT_TRUE(alias.IsAliasFile());
    EXPECT_TRUE(alias.ResolveAlias());
    EXPECT_TRUE(alias == FileAt(dir / "target"));
    // The object now stands for the target, which is no alias, so there is nothing more to
    // resolve.
    EXPECT_FALSE(alias.ResolveAlias());
    CFile broken = FileAt(dir / "broken");
    // True reports that the item was an alias, not that its target was found.
    EXPECT_TRUE(broken.ResolveAlias());
    EXPECT_TRUE(broken == FileAt(dir / "broken"));  // left as it was
}

} // namespace
