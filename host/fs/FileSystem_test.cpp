/*
 * Runs the catalog, forks, names, volumes and special folders against the real file system, with
 * temporary folders for the tests that touch the disk. Most steps turn a path into a reference,
 * pass it to the call under test, then check the result code and what is on disk. A reference goes
 * stale when its item is renamed, so later steps use the one the call handed back. Volumes, the
 * mount base, the bundle path and environment variables outlive a single call, so the tests that
 * change them also put them back or clear them.
 */
#include "host/fs/Catalog.h"
#include "host/fs/FileErrors.h"
#include "host/fs/Names.h"
#include "host/fs/Process.h"
#include "host/fs/SpecialFolders.h"
#include "host/fs/Volumes.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = host::fs;
namespace stdfs = std::filesystem;

namespace {

// Builds the reference with EXPECT, since gtest's ASSERT macros only work in functions that return
// void. A failure is recorded with the path and the caller carries on with the reference as it
// stands.
fs::ItemRef Ref(const stdfs::path& path)
{
    fs::ItemRef ref;
    EXPECT_EQ(fs::MakeRef(path.string(), ref), fs::noErr) << path;
    return ref;
}

// Restores an environment variable when the test ends.
using ry::test::ScopedEnv;

TEST(FileErrors, ErrnoTable)
{
    // EPROTO has no entry in the table, so the last row covers the ioErr fallback, while EIO gets
    // the same code from its own entry.
    struct Case {
        int error;
        fs::OSErr code;
    } cases[] = {
        {0, fs::noErr},          {ENOENT, fs::fnfErr},     {EEXIST, fs::dupFNErr},   {ENOTDIR, fs::dirNFErr},
        {EACCES, fs::permErr},   {EPERM, fs::permErr},     {EBUSY, fs::fBsyErr},     {ENOTEMPTY, fs::fBsyErr},
        {EXDEV, fs::diffVolErr}, {ENOSPC, fs::dskFulErr},  {EROFS, fs::vLckdErr},    {EMFILE, fs::tmfoErr},
        {ENAMETOOLONG, fs::bdNamErr}, {EIO, fs::ioErr},    {EPROTO, fs::ioErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::FromErrno(c.error), c.code) << "errno " << c.error;
}

TEST(FileErrors, MissingParentIsFolderNotFound)
{
    // The errno is the same in both calls; only the parent differs. The temporary folder exists,
    // "none" does not, and that alone turns fnfErr into dirNFErr.
    ry::test::TempDir dir;
    EXPECT_EQ(fs::FromErrnoOnPath(ENOENT, (dir / "file").c_str()), fs::fnfErr);
    EXPECT_EQ(fs::FromErrnoOnPath(ENOENT, (dir / "none/file").c_str()), fs::dirNFErr);
}

TEST(Names, FoldingAndOrder)
{
    EXPECT_TRUE(fs::NamesEqualNoCase("Readme.TXT", "readme.txt"));
    // Folding must work on whole UTF-8 characters, not just ASCII bytes. The hex escapes end where
    // they should because t and T are no hex digits; a letter from a to f there would be read as
    // part of the escape.
    EXPECT_TRUE(fs::NamesEqualNoCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));  // Été / éTÉ
    EXPECT_FALSE(fs::NamesEqualNoCase("a", "b"));
    // Plain byte order would fail here, because 'B' (0x42) sorts before 'a' (0x61).
    EXPECT_LT(fs::CompareNames("apple", "Banana"), 0);
    EXPECT_GT(fs::CompareNames("banana", "Apple"), 0);
    EXPECT_NE(fs::CompareNames("a", "A"), 0);  // stable order for case twins
    // A slash cannot stand in a POSIX name, so it becomes a colon. The colon already there is
    // kept, so the result no longer tells which of the two was a slash.
    EXPECT_EQ(fs::CatalogToPosixName("a/b:c"), "a:b:c");
    EXPECT_EQ(fs::PosixToCatalogName("a:b"), "a/b");
    EXPECT_FALSE(fs::IsUsableName(".."));
    EXPECT_FALSE(fs::IsUsableName(""));
}

TEST(Volumes, HFSPathsMapOntoPOSIX)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "Data/Level One/map.bin", "x");
    ASSERT_EQ(fs::RegisterVolume("TestData", dir.path().string()), fs::noErr);
    // Volume names clash without regard to case, even for the same folder.
    EXPECT_EQ(fs::RegisterVolume("testdata", dir.path().string()), fs::dupFNErr);

    // Results are compared as strings, so the expected paths start from the folder with its links
    // resolved.
    std::string real = stdfs::canonical(dir.path()).string();
    std::string posix;
    // Names are matched without case where the items exist; the rest is kept.
    ASSERT_EQ(fs::HFSToPOSIX("testdata:DATA:level one:MAP.BIN", posix), fs::noErr);
    EXPECT_EQ(posix, real + "/Data/Level One/map.bin");
    // The last item does not exist, yet the path converts: the folders before it must be found,
    // and the slash in the new name becomes a colon on disk.
    ASSERT_EQ(fs::HFSToPOSIX("TestData:Data:new/file", posix), fs::noErr);
    EXPECT_EQ(posix, real + "/Data/new:file");
    // An empty part between two colons goes up one folder: from "Level One" back to "Data". No
    // map.bin exists there, and the result is still noErr.
    ASSERT_EQ(fs::HFSToPOSIX("TestData:Data:Level One::map.bin", posix), fs::noErr);
    EXPECT_EQ(posix, real + "/Data/map.bin");
    EXPECT_EQ(fs::POSIXToHFS(real + "/Data/new:file"), "TestData:Data:new/file");
    EXPECT_EQ(fs::POSIXToHFS(real), "TestData");

    std::string boot = fs::BootVolumeName();
    ASSERT_EQ(fs::HFSToPOSIX(boot + ":tmp", posix), fs::noErr);
    EXPECT_EQ(posix, "/tmp");
    EXPECT_EQ(fs::POSIXToHFS("/usr/lib"), boot + ":usr:lib");
    EXPECT_EQ(fs::HFSToPOSIX("NoSuchVolume:x", posix), fs::nsvErr);
    EXPECT_EQ(fs::HFSToPOSIX(":relative", posix), fs::bdNamErr);
    // ".." is refused as a name, so the double colon is the way to go up.
    EXPECT_EQ(fs::HFSToPOSIX(boot + ":tmp:..:etc", posix), fs::bdNamErr);

    // The path lies below both the boot volume's root and the registered one, and the registered
    // volume wins. Once it is unregistered, the same root belongs to the boot volume again.
    fs::VolumeInfo volume = fs::VolumeOfPath(real + "/Data");
    EXPECT_EQ(volume.name, "TestData");
    fs::VolumeInfo byNumber;
    ASSERT_TRUE(fs::FindVolumeByRefNum(volume.refNum, byNumber));
    EXPECT_EQ(byNumber.root, real);
    fs::UnregisterVolume("TestData");
    EXPECT_EQ(fs::VolumeOfPath(real).refNum, fs::kBootVolumeRefNum);
}

TEST(Volumes, MountBaseFoldersAreVolumes)
{
    ry::test::TempDir dir;
    // "Stick" is never registered; lying directly in the mount base is enough to make it a volume.
    stdfs::create_directories(dir / "Stick/docs");
    std::string old = fs::MountBase();
    std::string base = stdfs::canonical(dir.path()).string();
    fs::SetMountBase(base);
    std::string posix;
    EXPECT_EQ(fs::HFSToPOSIX("stick:DOCS", posix), fs::noErr);
    EXPECT_EQ(posix, base + "/Stick/docs");
    EXPECT_EQ(fs::POSIXToHFS(base + "/Stick/docs"), "Stick:docs");
    fs::SetMountBase(old);
}

TEST(Catalog, LookupIgnoresCaseAndIdentitySurvivesRename)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "Folder/Report.TXT", "data");
    fs::ItemRef folder = Ref(dir / "Folder"), item;
    ASSERT_EQ(fs::LookupChild(folder, "report.txt", item), fs::noErr);
    EXPECT_EQ(stdfs::path(item.path).filename(), "Report.TXT");
    EXPECT_EQ(fs::LookupChild(folder, "missing", item), fs::fnfErr);
    fs::ItemRef file = Ref(dir / "Folder/Report.TXT");
    EXPECT_EQ(fs::LookupChild(file, "x", item), fs::dirNFErr);

    // Creating a name that differs only in case is a clash, as on HFS.
    EXPECT_EQ(fs::CreateFile(folder, "REPORT.txt", nullptr), fs::dupFNErr);

    fs::ItemRef renamed;
    // The new name matches the item itself when case is ignored, and that must not count as a
    // clash.
    ASSERT_EQ(fs::RenameObject(file, "report.txt", &renamed), fs::noErr);  // case-only rename
    // The old reference still holds the path ending in "Report.TXT". The inode is unchanged, but
    // the check fails because nothing is at that path any more.
    EXPECT_EQ(fs::CheckRef(file), fs::fnfErr);  // seen where it was before
    EXPECT_EQ(renamed.inode, file.inode);
    std::string name;
    ASSERT_EQ(fs::GetName(renamed, name), fs::noErr);
    EXPECT_EQ(name, "report.txt");

    ASSERT_EQ(fs::CreateFile(folder, "other", nullptr), fs::noErr);
    // "OTHER" and "other" could exist side by side on a case-sensitive file system, so the clash
    // has to come from the lookup that ignores case, not from the rename call.
    EXPECT_EQ(fs::RenameObject(renamed, "OTHER", nullptr), fs::dupFNErr);
    EXPECT_TRUE(stdfs::exists(dir / "Folder/other"));
}

TEST(Catalog, RenameReplacingIsOneStep)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "new", "new");
    ry::test::WriteFile(dir / "Old", "old");
    fs::ItemRef moved;
    // "old" matches the existing "Old", whose item is replaced. The new spelling stays, so "Old"
    // must be gone too and not left beside it.
    ASSERT_EQ(fs::RenameReplacing(Ref(dir / "new"), "old", &moved), fs::noErr);
    EXPECT_EQ(ry::test::ReadFile(dir / "old"), "new");
    EXPECT_FALSE(stdfs::exists(dir / "Old"));
    EXPECT_FALSE(stdfs::exists(dir / "new"));
}

TEST(Catalog, ListingIsInCatalogOrder)
{
    ry::test::TempDir dir;
    for (const char* name : {"beta", "Alpha", "gamma", "Delta", "b:c"})
        ry::test::WriteFile(dir / name, "");
    stdfs::create_directory(dir / "Charlie");
    std::vector<fs::DirEntry> entries;
    ASSERT_EQ(fs::ListFolder(Ref(dir.path()), entries), fs::noErr);
    std::vector<std::string> names;
    for (const fs::DirEntry& e : entries)
        names.push_back(e.name);
    // Capitals do not sort first as they would by bytes, and "b:c" on disk is listed as "b/c". It
    // comes before "beta" because '/' sorts before 'e'.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "b/c", "beta", "Charlie", "Delta", "gamma"}));
    // Index 3 is "Charlie" in the order checked above, the one folder among the items.
    EXPECT_TRUE(entries[3].isFolder);
}

TEST(Catalog, FinderInfoAndForksLiveInExtendedAttributes)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "file", "data bytes");
    fs::ItemRef file = Ref(dir / "file");
    uint8_t info[16];
    ASSERT_EQ(fs::GetFinderInfo(file, info), fs::noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info), 16), std::string(16, '\0'));  // absent reads as empty
    // Ten bytes are given and the other six are zero; the comparison below covers all sixteen.
    uint8_t set[16] = {'T', 'E', 'X', 'T', 'o', 'w', 'n', 'r', 0x40, 0x00};
    ASSERT_EQ(fs::SetFinderInfo(file, set), fs::noErr);
    ASSERT_EQ(fs::GetFinderInfo(file, info), fs::noErr);
    EXPECT_EQ(0, memcmp(info, set, 16));

    int16_t rsrc = 0;
    ASSERT_EQ(fs::OpenFork(file, fs::kResourceForkName, fs::fsRdWrPerm, rsrc), fs::noErr);
    uint64_t done = 0;
    ASSERT_EQ(fs::WriteFork(rsrc, fs::fsFromStart, 0, 5, "rsrc!", &done), fs::noErr);
    EXPECT_EQ(done, 5u);
    ASSERT_EQ(fs::CloseFork(rsrc), fs::noErr);
    ASSERT_EQ(fs::CreateFork(file, "extra"), fs::noErr);
    EXPECT_EQ(fs::CreateFork(file, "extra"), fs::errFSForkExists);

    std::vector<fs::ForkEntry> forks;
    ASSERT_EQ(fs::ListForks(file, forks), fs::noErr);
    // The data fork, the resource fork and "extra", which is listed although nothing was written
    // to it.
    ASSERT_EQ(forks.size(), 3u);
    EXPECT_EQ(forks[0].name, "");
    EXPECT_EQ(forks[0].size, 10u);
    fs::CatalogInfo catalog;
    ASSERT_EQ(fs::GetCatalogInfo(file, catalog), fs::noErr);
    EXPECT_EQ(catalog.resourceSize, 5u);
    EXPECT_EQ(catalog.dataSize, 10u);
    EXPECT_EQ(catalog.nodeFlags & fs::kNodeIsDirectory, 0);

    // Zeroed and longer than the fork, so the five bytes read are followed by a zero that ends the
    // string.
    char back[8] = {};
    ASSERT_EQ(fs::OpenFork(file, fs::kResourceForkName, fs::fsRdPerm, rsrc), fs::noErr);
    // Asking for 8 bytes of a 5-byte fork still delivers the 5; eofErr here means a short read,
    // not a lost one.
    EXPECT_EQ(fs::ReadFork(rsrc, fs::fsFromStart, 0, 8, back, &done), fs::eofErr);
    EXPECT_EQ(done, 5u);
    EXPECT_EQ(std::string(back), "rsrc!");
    EXPECT_EQ(fs::WriteFork(rsrc, fs::fsAtMark, 0, 1, "x", &done), fs::wrPermErr);
    fs::CloseFork(rsrc);
    EXPECT_EQ(fs::CloseFork(rsrc), fs::rfNumErr);
}

TEST(Catalog, DataForkPositionsAndSizes)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "file", "0123456789");
    int16_t fork = 0;
    ASSERT_EQ(fs::OpenFork(Ref(dir / "file"), "", fs::fsRdWrPerm, fork), fs::noErr);
    char buf[4] = {};
    uint64_t done = 0;
    // The fork has 10 bytes, so -3 from the end starts at 7. Reading 3 bytes gives "789" and
    // leaves the mark at 10.
    ASSERT_EQ(fs::ReadFork(fork, fs::fsFromLEOF, -3, 3, buf, &done), fs::noErr);
    EXPECT_EQ(std::string(buf, 3), "789");
    int64_t mark = 0;
    fs::GetForkPosition(fork, mark);
    EXPECT_EQ(mark, 10);
    // Before the start is posErr and past the end is eofErr: setting the position does not extend
    // the fork.
    EXPECT_EQ(fs::SetForkPosition(fork, fs::fsFromStart, -1), fs::posErr);
    EXPECT_EQ(fs::SetForkPosition(fork, fs::fsFromStart, 20), fs::eofErr);
    ASSERT_EQ(fs::SetForkPosition(fork, fs::fsFromStart, 4), fs::noErr);
    // The cache flag is combined with the position mode, giving 0x23, and must be masked off
    // before the mode is compared. Written from mark 4, "ab" covers bytes 4 and 5 and leaves the
    // mark at 6.
    ASSERT_EQ(fs::WriteFork(fork, fs::fsFromMark | fs::noCacheMask, 0, 2, "ab", &done), fs::noErr);
    // The size is taken from the mark, so the fork is cut to 6 bytes and "6789" is dropped,
    // leaving "0123ab".
    ASSERT_EQ(fs::SetForkSize(fork, fs::fsAtMark, 0), fs::noErr);
    int64_t size = 0;
    fs::GetForkSize(fork, size);
    EXPECT_EQ(size, 6);
    // A second writer is refused; a reader is not.
    int16_t second = 0;
    EXPECT_EQ(fs::OpenFork(Ref(dir / "file"), "", fs::fsRdWrPerm, second), fs::opWrErr);
    ASSERT_EQ(fs::OpenFork(Ref(dir / "file"), "", fs::fsRdPerm, second), fs::noErr);
    EXPECT_EQ(fs::SetForkSize(second, fs::fsFromStart, 0), fs::wrPermErr);
    fs::CloseFork(second);
    fs::CloseFork(fork);
    EXPECT_EQ(ry::test::ReadFile(dir / "file"), "0123ab");
}

TEST(Catalog, ForksAreUsedFromSeveralThreads)
{
    ry::test::TempDir dir;
    std::vector<std::thread> threads;
    // Atomic because the four workers and the reader thread all add to it.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        ry::test::WriteFile(dir / ("f" + std::to_string(t)), "");
        threads.emplace_back([&, t] {
            int16_t fork = 0;
            if (fs::OpenFork(Ref(dir / ("f" + std::to_string(t))), "", fs::fsRdWrPerm, fork) != fs::noErr) {
                ++failures;
                return;
            }
            for (int i = 0; i < 500; ++i) {
                // The values tell the threads apart: thread 2 at step 7 writes 2007 at offset 28,
                // and no other thread uses 2000 to 2499. A call that reached another thread's fork
                // would show up as a wrong value.
                uint32_t value = uint32_t(t * 1000 + i), back = 0;
                uint64_t done = 0;
                if (fs::WriteFork(fork, fs::fsFromStart, 4 * i, 4, &value, &done) != fs::noErr ||
                    fs::ReadFork(fork, fs::fsFromStart, 4 * i, 4, &back, &done) != fs::noErr || back != value)
                    ++failures;
            }
            fs::CloseFork(fork);
        });
    }
    // One fork read by one thread while another closes it.
    ry::test::WriteFile(dir / "shared", std::string(4096, 's'));
    int16_t shared = 0;
    ASSERT_EQ(fs::OpenFork(Ref(dir / "shared"), "", fs::fsRdPerm, shared), fs::noErr);
    std::thread reader([&] {
        char buf[64];
        for (int i = 0; i < 2000; ++i) {
            // Once closed the number may name another fork; it must never crash.
            fs::OSErr err = fs::ReadFork(shared, fs::fsFromStart, 0, sizeof buf, buf, nullptr);
            // A closed number gives rfNumErr. If the number has been handed out again, it may name
            // a worker's file that is still shorter than the 64 bytes asked for, hence eofErr.
            if (err != fs::noErr && err != fs::rfNumErr && err != fs::eofErr)
                ++failures;
        }
    });
    fs::CloseFork(shared);
    // All threads use locals of this test by reference, and destroying a thread that was not
    // joined ends the process. The count is final only after the joins.
    reader.join();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(Catalog, DeleteRefusesBusyItemsAndNeverFollowsLinks)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "outside/keep", "keep");
    ry::test::WriteFile(dir / "folder/file", "x");
    fs::ItemRef folder = Ref(dir / "folder"), file = Ref(dir / "folder/file"), link;
    // The link leads to a folder with a file in it, so a delete that followed it would fail or
    // touch "outside/keep".
    ASSERT_EQ(fs::CreateAlias(folder, "link", (dir / "outside").string(), &link), fs::noErr);

    EXPECT_EQ(fs::DeleteObject(folder), fs::fBsyErr);  // not empty
    int16_t fork = 0;
    ASSERT_EQ(fs::OpenFork(file, "", fs::fsRdPerm, fork), fs::noErr);
    EXPECT_EQ(fs::DeleteObject(file), fs::fBsyErr);    // open
    fs::CloseFork(fork);
    EXPECT_EQ(fs::DeleteObject(file), fs::noErr);
    EXPECT_EQ(fs::CheckRef(file), fs::fnfErr);

    fs::ItemRef target;
    bool wasAlias = false;
    ASSERT_EQ(fs::ResolveAlias(link, target, wasAlias), fs::noErr);
    EXPECT_TRUE(wasAlias);
    // Compared by identity, not by path, because the resolved target may be spelled differently
    // from the path given to the alias.
    EXPECT_EQ(fs::CompareRefs(target, Ref(dir / "outside")), fs::noErr);
    EXPECT_EQ(fs::DeleteObject(link), fs::noErr);
    EXPECT_EQ(ry::test::ReadFile(dir / "outside/keep"), "keep");
    // This works only now that both the file and the link are gone; the same call gave fBsyErr
    // above.
    EXPECT_EQ(fs::DeleteObject(folder), fs::noErr);
}

TEST(Catalog, MoveAcrossDevicesIsRefused)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "file", "x");
    ry::test::WriteFile(dir / "sub/file", "y");
    fs::ItemRef file = Ref(dir / "file");
    // "sub" is on the same device and already holds a "file", so the name clash is what stops this
    // move.
    EXPECT_EQ(fs::MoveObject(file, Ref(dir / "sub"), nullptr), fs::dupFNErr);
    if (!stdfs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no second file system";
    // mkdtemp writes the folder's name over the X's, so this must be a writable array, and it
    // names the folder afterwards.
    char pattern[] = "/dev/shm/rytest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::ItemRef other = Ref(pattern);
    if (other.device == file.device) {
        // Removed first, because GTEST_SKIP returns from the test at once.
        stdfs::remove_all(pattern);
        GTEST_SKIP() << "/dev/shm is on the same device";
    }
    EXPECT_EQ(fs::CompareRefs(file, other), fs::diffVolErr);
    EXPECT_EQ(fs::MoveObject(file, other, nullptr), fs::diffVolErr);
    EXPECT_TRUE(stdfs::exists(dir / "file"));
    stdfs::remove_all(pattern);
}

TEST(SpecialFolders, FollowTheXDGDirectories)
{
    ry::test::TempDir dir;
    std::string home = stdfs::canonical(dir.path()).string();
    ScopedEnv h("HOME", home);
    ScopedEnv data("XDG_DATA_HOME", home + "/data");
    ScopedEnv config("XDG_CONFIG_HOME", home + "/config");
    // A relative path is ignored, so the cache folder falls back to ".cache" in the home folder.
    ScopedEnv cache("XDG_CACHE_HOME", "relative/ignored");
    ScopedEnv tmp("TMPDIR", home + "/tmp");
    ry::test::WriteFile(dir / "config/user-dirs.dirs",
                        "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOWNLOAD_DIR=\"$HOME/\"\n");
    stdfs::create_directory(dir / "tmp");

    struct Case {
        int16_t domain;
        uint32_t type;
        std::string expected;
    } cases[] = {
        {fs::kUserDomain, fs::FourCC("asup"), home + "/data"},
        {fs::kOnSystemDisk, fs::FourCC("pref"), home + "/config"},
        {fs::kUserDomain, fs::FourCC("cach"), home + "/.cache"},
        {fs::kUserDomain, fs::FourCC("pdoc"), home + "/Bilder"},
        {fs::kUserDomain, fs::FourCC("down"), home + "/Downloads"},  // $HOME itself means unset
        {fs::kUserDomain, fs::FourCC("desk"), home + "/Desktop"},
        {fs::kUserDomain, fs::FourCC("docs"), home + "/Documents"},
        {fs::kLocalDomain, fs::FourCC("sdat"), home + "/data/Shared"},
        {fs::kOnSystemDisk, fs::FourCC("temp"), home + "/tmp"},
        {fs::kOnAppropriateDisk, fs::FourCC("flnt"), home + "/tmp"},
    };
    for (const Case& c : cases) {
        std::string path;
        // With the create flag set, a missing folder is made on the way, which the directory check
        // below relies on.
        EXPECT_EQ(fs::FindFolderPath(c.domain, c.type, true, path), fs::noErr) << c.expected;
        EXPECT_EQ(path, c.expected);
        EXPECT_TRUE(stdfs::is_directory(path)) << path;
    }
    std::string path;
    EXPECT_EQ(fs::FindFolderPath(fs::kUserDomain, fs::FourCC("zzzz"), true, path), fs::fnfErr);
    // Must come before the call that creates: without the create flag a missing Trash is reported
    // and not made.
    EXPECT_EQ(fs::FindFolderPath(fs::kOnSystemDisk, fs::FourCC("trsh"), false, path), fs::fnfErr);
    ASSERT_EQ(fs::FindFolderPath(fs::kOnSystemDisk, fs::FourCC("trsh"), true, path), fs::noErr);
    EXPECT_EQ(path, home + "/data/Trash/files");
    // Creating the trash also makes the "info" folder beside "files", which MoveToTrash needs for
    // its records.
    EXPECT_TRUE(stdfs::is_directory(home + "/data/Trash/info"));
    EXPECT_EQ(fs::FindFolderPath(fs::kSystemDomain, fs::FourCC("fram"), false, path), fs::noErr);
    for (uint32_t type : {fs::FourCC("apps"), fs::FourCC("dlib"), fs::FourCC("font"), fs::FourCC("cusr"), fs::FourCC("macs")})
        EXPECT_EQ(fs::FindFolderPath(fs::kUserDomain, type, true, path), fs::noErr) << type;
    fs::SetProcessBundlePath(home + "/Apps/Game.app");
    EXPECT_EQ(fs::FindFolderPath(fs::kUserDomain, fs::FourCC("nxtA"), true, path), fs::noErr);
    // The result is the folder that holds the bundle, not the bundle itself.
    EXPECT_EQ(path, home + "/Apps");
    fs::SetProcessBundlePath("");
}

TEST(SpecialFolders, TrashFollowsTheFreedesktopLayout)
{
    ry::test::TempDir dir;
    std::string home = stdfs::canonical(dir.path()).string();
    ScopedEnv data("XDG_DATA_HOME", home + "/data");
    std::string files;
    ASSERT_EQ(fs::FindFolderPath(fs::kOnSystemDisk, fs::FourCC("trsh"), true, files), fs::noErr);
    // An older item of the same name is already in the trash, so the new one must get another name
    // instead of replacing it.
    ry::test::WriteFile(dir / "data/Trash/files/doc.txt", "older");
    ry::test::WriteFile(dir / "work/doc.txt", "mine");

    std::string name;
    ASSERT_EQ(fs::MoveToTrash(Ref(dir / "work/doc.txt"), Ref(files), &name), fs::noErr);
    // The number goes after the whole name, extension included, and the info file below takes the
    // same name plus ".trashinfo".
    EXPECT_EQ(name, "doc.txt 1");
    EXPECT_EQ(ry::test::ReadFile(dir / "data/Trash/files/doc.txt 1"), "mine");
    std::string info = ry::test::ReadFile(dir / "data/Trash/info/doc.txt 1.trashinfo");
    // The match stops at "DeletionDate=" because the time differs on each run. The path recorded
    // is where the item was before the move.
    EXPECT_NE(info.find("[Trash Info]\nPath=" + home + "/work/doc.txt\nDeletionDate="), std::string::npos) << info;
    EXPECT_FALSE(stdfs::exists(dir / "work/doc.txt"));
}

} // namespace
