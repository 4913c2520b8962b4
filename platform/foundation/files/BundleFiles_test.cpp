/*
 * Runs the bundle and folder functions against the prepared test bundle, its neighbours in Apps
 * and temporary folders. Results are compared mostly as POSIX paths, in which an existing folder
 * ends with a slash and a missing item does not.
 */
#include "platform/foundation/files/BundleFiles.h"

#include "platform/foundation/files/FilesTestSupport.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "host/fs/Volumes.h"

namespace hfs = host::fs;
using namespace ry::test;

namespace {

std::string PathOf(const CFile& file)
{
    return UTF8FromString(file.GetPath(kCFURLPOSIXPathStyle));
}

TEST(BundleFiles, InfoValuesAndResources)
{
    EXPECT_EQ(UTF8FromString(GetBundleInfoValue(nullptr, CString("TKRegistryPath"))), "Software\\Test");
    EXPECT_EQ(UTF8FromString(GetBundleInfoValue(nullptr, CString("Number"))), "");  // not a string
    EXPECT_EQ(UTF8FromString(GetBundleInfoValue(nullptr, CString("Missing"))), "");
    std::string resources = (BundlePath() / "Contents/Resources").string();
    EXPECT_EQ(PathOf(GetBundleResourcesFolder()), resources + "/");
    EXPECT_EQ(PathOf(GetBundleResource(CString("Data"), CString("img"), CString())), resources + "/Data.img");
    // Climbing out of Resources finds nothing, whether the ".." stands in the name or in the
    // subfolder, although Info.plist does exist one level up.
    EXPECT_FALSE(GetBundleResource(CString("../Info.plist"), CString(), CString()).IsValid());
    EXPECT_FALSE(GetBundleResource(CString("Info.plist"), CString(), CString("..")).IsValid());

    // Resources first, then beside the application.
    EXPECT_EQ(PathOf(FindApplicationFile(CString("Data.img"))), resources + "/Data.img");
    EXPECT_EQ(PathOf(FindApplicationFile(CString("Only Beside.txt"))),
              (ry::test::FilesRoot() / "Apps/Only Beside.txt").string());
    // A name found in neither place still yields a path beside the application, so callers have to
    // ask Exists.
    CFile missing = FindApplicationFile(CString("Nowhere"));
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(PathOf(missing), (ry::test::FilesRoot() / "Apps/Nowhere").string());
}

TEST(BundleFiles, BundleExecutable)
{
    CFile bundle = FileAt(BundlePath());
    EXPECT_EQ(UTF8FromString(FindBundleExecutable(bundle, 2).GetName()), "Game");
    EXPECT_EQ(UTF8FromString(FindBundleExecutable(bundle, 1).GetName()), "Game");  // the executable one
    // Kind 0 looks in a folder of its own and does not fall back to MacOS; 7 is outside the range
    // of kinds.
    EXPECT_FALSE(FindBundleExecutable(bundle, 0).IsValid());
    EXPECT_FALSE(FindBundleExecutable(bundle, 7).IsValid());

    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "X.app/Contents/Info.plist",
                        "<plist><dict><key>CFBundleExecutable</key><string>tool</string></dict></plist>");
    ry::test::WriteFile(dir / "X.app/Contents/MacOS/Tool", "");
    EXPECT_FALSE(FindBundleExecutable(FileAt(dir / "X.app"), 2).IsValid());  // case differs
    CFile typed = FileAt(dir / "X.app/Contents/MacOS/Tool");
    // The creator comes first, so 0 is the creator here and the application code is the type. That
    // type alone is enough for kind 1 to pick the item.
    typed.SetTypeAndCreator(0, kApplicationType);
    EXPECT_TRUE(FindBundleExecutable(FileAt(dir / "X.app"), 1) == typed);
}

TEST(BundleFiles, PathExtension)
{
    // A final dot and no dot both give an empty extension, and a leading dot counts like any
    // other.
    struct Case {
        const char* name;
        const char* extension;
    } cases[] = {{"archive.tar.gz", "gz"}, {"noextension", ""}, {"ends.", ""}, {".hidden", "hidden"}};
    for (const Case& c : cases)
        EXPECT_EQ(UTF8FromString(GetPathExtension(CString(c.name))), c.extension) << c.name;
}

TEST(BundleFiles, BesideTheApplication)
{
    CFile beside = GetFileBesideApplication(CString("Data.img"));
    // Resources holds a Data.img as well; the content shows that the one in Apps is a different
    // file.
    EXPECT_EQ(ReadFile(ry::test::FilesRoot() / "Apps/Data.img"), "beside");
    EXPECT_EQ(PathOf(beside), (ry::test::FilesRoot() / "Apps/Data.img").string());
}

TEST(BundleFiles, TrashOfAVolume)
{
    // The boot volume keeps its trash under the home folder, another volume in a folder at its
    // root that carries the user's number.
    std::string trash = (ry::test::FilesRoot() / "home/.local/share/Trash/files").string();
    std::filesystem::create_directories(trash);
    EXPECT_EQ(PathOf(GetTrashFolder(hfs::kBootVolumeRefNum)), trash + "/");
    ry::test::TempDir dir;
    // Resolved first, so that links in the temporary path cannot make the expected paths differ
    // from the reported ones.
    std::string root = std::filesystem::canonical(dir.path()).string();
    ASSERT_EQ(hfs::RegisterVolume("Stick", root), 0);
    SInt16 volume = hfs::VolumeOfPath(root).refNum;
    EXPECT_FALSE(GetTrashFolder(volume).IsValid());  // never created
    std::string own = root + "/.Trash-" + std::to_string(getuid()) + "/files";
    std::filesystem::create_directories(own);
    EXPECT_EQ(PathOf(GetTrashFolder(volume)), own + "/");
    // The registration outlives the temporary folder unless it is taken back here.
    hfs::UnregisterVolume("Stick");
}

} // namespace
