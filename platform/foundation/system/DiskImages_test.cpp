/*
 * Exercises the disk-image stubs, volume naming, mode changes and the writability check on real
 * files in temporary folders. The volume test redirects the process-wide mount base and puts it
 * back at its end. The writability tests use a running program as the file that cannot be written,
 * because mode bits would not stop a test run as root.
 */
#include "platform/foundation/system/DiskImages.h"

#include "host/fs/Volumes.h"
#include "platform/foundation/files/FilesTestSupport.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CFile FileAt(const std::filesystem::path& p)
{
    return CFile(CString(p.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
}

mode_t ModeOf(const std::filesystem::path& p)
{
    // lstat reports a link itself and not its target. The mask keeps the permission bits along
    // with set-user, set-group and sticky.
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(DiskImages, AttachingFindsNoToolAndChangesNothing)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "Data.dmg", "image");
    CFile mount = FileAt(dir.path());
    const CString before = mount.GetPath(kCFURLPOSIXPathStyle);
    // The mount folder is passed by pointer, so its path is compared afterwards to show that the
    // failure left it alone.
    EXPECT_EQ(AttachDiskImage(FileAt(dir / "Data.dmg"), &mount, 0, true, CString("/Volumes/Data")), fnfErr);
    EXPECT_EQ(mount.GetPath(kCFURLPOSIXPathStyle), before);
    EXPECT_EQ(DetachImageIfAttached(FileAt(dir / "Data.dmg"), true), noErr);
    DetachDiskImage(CString("/Volumes/Data"), false);
}

TEST(DiskImages, VolumeNamesStartWithTheBootVolume)
{
    CString name("unchanged");
    SInt16 volume = 0;
    ASSERT_EQ(GetVolumeName(1, name, &volume), noErr);
    EXPECT_EQ(name.GetStdString(kCFStringEncodingUTF8), host::fs::BootVolumeName());
    EXPECT_EQ(volume, host::fs::kBootVolumeRefNum);

    ry::test::TempDir base;
    // Created in reverse order, so finding Archive at 2 and Backup at 3 shows the sorting by name.
    std::filesystem::create_directories(base / "Backup");
    std::filesystem::create_directories(base / "Archive");
    // From here to the restore the checks are EXPECT and not ASSERT: an early return would leave
    // later tests with a mount base inside a deleted folder.
    const std::string previous = host::fs::MountBase();
    host::fs::SetMountBase(base.path().string());
    CString second, third, past("kept");
    EXPECT_EQ(GetVolumeName(2, second, nullptr), noErr);
    EXPECT_EQ(GetVolumeName(3, third, nullptr), noErr);
    EXPECT_EQ(second.GetStdString(kCFStringEncodingUTF8), "Archive");
    EXPECT_EQ(third.GetStdString(kCFStringEncodingUTF8), "Backup");
    EXPECT_EQ(GetVolumeName(4, past, nullptr), -35);
    EXPECT_EQ(past.GetStdString(kCFStringEncodingUTF8), "kept");
    EXPECT_EQ(GetVolumeName(0, past, nullptr), -35);
    host::fs::SetMountBase(previous);
}

TEST(DiskImages, PermissionTriples)
{
    ry::test::TempDir dir;
    const auto file = dir / "shared.txt";
    ry::test::WriteFile(file, "x");
    chmod(file.c_str(), 0640);
    const PermissionTriple keep(0, 0, 0);

    EXPECT_TRUE(SetPermissions(FileAt(file), keep, keep, PermissionTriple(1, 1, 1)));
    EXPECT_EQ(ModeOf(file), 0647u);
    // Starting from 0647, the owner loses read and gains execute (6 to 3). The group keeps read,
    // has no write to lose, and the 5 leaves execute as it was, so it stays 4. The result is 0347.
    EXPECT_TRUE(SetPermissions(FileAt(file), PermissionTriple(-1, 1, 1), PermissionTriple(1, -1, 5), keep));
    EXPECT_EQ(ModeOf(file), 0347u);
    // Nothing to change: true, and the mode stays.
    EXPECT_TRUE(SetPermissions(FileAt(file), PermissionTriple(-1, 1, 1), keep, keep));
    EXPECT_EQ(ModeOf(file), 0347u);

    // An item its owner cannot read is still repaired.
    chmod(file.c_str(), 0000);
    EXPECT_TRUE(SetPermissions(FileAt(file), PermissionTriple(1, 1, 0), keep, keep));
    EXPECT_EQ(ModeOf(file), 0600u);

    // Folders too; links are left alone and their targets untouched.
    std::filesystem::create_directories(dir / "folder");
    chmod((dir / "folder").c_str(), 0700);
    // From 0700 the group gains everything and others gain read and execute, while the 0 leaves
    // their write bit clear: 0775.
    EXPECT_TRUE(SetPermissions(FileAt(dir / "folder"), keep, PermissionTriple(1, 1, 1), PermissionTriple(1, 0, 1)));
    EXPECT_EQ(ModeOf(dir / "folder"), 0775u);
    std::filesystem::create_symlink(file, dir / "link");
    // Leaving a link alone still counts as success; the target keeps its 0600.
    EXPECT_TRUE(SetPermissions(FileAt(dir / "link"), PermissionTriple(1, 1, 1), keep, PermissionTriple(1, 1, 1)));
    EXPECT_EQ(ModeOf(file), 0600u);

    EXPECT_FALSE(SetPermissions(FileAt(dir / "missing"), keep, keep, PermissionTriple(1, 1, 1)));
}

using ry::test::RunningProgram;

TEST(DiskImages, CanWriteTree)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "tree" / "a.txt", "a");
    ry::test::WriteFile(dir / "tree" / "sub" / "b.txt", "b");
    EXPECT_TRUE(CanWriteTree(FileAt(dir / "tree")));
    EXPECT_TRUE(CanWriteTree(FileAt(dir / "tree" / "a.txt")));
    EXPECT_FALSE(CanWriteTree(FileAt(dir / "missing")));

    // A FIFO is never opened (that would block), and a loop is entered once.
    ASSERT_EQ(mkfifo((dir / "tree" / "pipe").c_str(), 0600), 0);
    // The link leads back to the folder above it, so following it would recurse without end.
    std::filesystem::create_directory_symlink(dir / "tree", dir / "tree" / "sub" / "loop");
    EXPECT_TRUE(CanWriteTree(FileAt(dir / "tree")));

    // Linux refuses to open the file of an executing program for writing (ETXTBSY), even for root.
    RunningProgram busy(dir / "tree" / "sub" / "busy");
    EXPECT_FALSE(CanWriteTree(FileAt(dir / "tree" / "sub" / "busy")));
    // One such file two levels down is enough to fail the whole tree.
    EXPECT_FALSE(CanWriteTree(FileAt(dir / "tree")));
}

TEST(DiskImages, CanWriteTreeSkipsInvisibleItems)
{
    ry::test::TempDir dir;
    RunningProgram busy(dir / "busy");
    CFile item = FileAt(dir / "busy");
    EXPECT_FALSE(CanWriteTree(item));
    UInt8 info[16] = {};
    ASSERT_EQ(item.GetFinderInfo(info), noErr);
    // The flags follow the four-byte type and creator codes, high byte first, so the flag 0x4000
    // is 0x40 in byte 8.
    info[8] |= 0x40;  // kIsInvisible in the Finder flags
    ASSERT_EQ(item.SetFinderInfo(info), noErr);
    EXPECT_FALSE(item.IsVisible());
    // The program is still running, so only the invisible flag can have changed the answer, both
    // for the item itself and for the folder that holds it.
    EXPECT_TRUE(CanWriteTree(item));
    EXPECT_TRUE(CanWriteTree(FileAt(dir.path())));
}

} // namespace
