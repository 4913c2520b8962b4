/*
 * Checks how engine paths turn into device paths, which device serves a path, and what the host
 * device does with real files. Resolution and device choice use a device that opens nothing, so
 * those tests work on strings and the rule table. The listing, information and open tests put
 * files under the fixture's folder and compare the engine's answers with what is on disk. Path
 * rules, the device table and the find slots are global, so a test has to give back what it takes.
 */
#include "ry2api/rycore/ryfile/ryfiledevice.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "platform/foundation/files/CMacFilePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A device that opens nothing, for resolution and device choice.
class NamedDevice : public RyFileDevice {
public:
    explicit NamedDevice(uint32_t type) : RyFileDevice(type, 0, "test device") {}
    RyFile* Open(const char*, int) override { return nullptr; }
};

struct DeviceTest : ::testing::Test {
    ry::test::FileLayerRoot files;
    // The rules point at char arrays local to a test, so a count left above zero would let the
    // next test match against text that is gone.
    void TearDown() override { RyFilePathRuleCount = 0; }

    std::string Resolve(RyFileDevice& device, const char* path)
    {
        char out[RY_DEVICE_MAX_PATH];
        EXPECT_EQ(device.ResolvePath(out, sizeof out, path), 1) << path;
        return out;
    }
};

} // namespace

TEST_F(DeviceTest, ResolvePathAppliesTheRootAndDevicePrefixes)
{
    NamedDevice device(RY_DEVICE_HOST);
    std::strcpy(device.m_rootDir, "data\\");
    // "b" and ".." cancel out, slashes become the device's separator and the root goes in front:
    // "a\c.txt" becomes "data\a\c.txt".
    EXPECT_EQ(Resolve(device, "a/b/../c.txt"), "data\\a\\c.txt");
    EXPECT_EQ(Resolve(device, "\\abs\\x"), "\\abs\\x"); // separator first: no root
    EXPECT_EQ(Resolve(device, "upd:\\PATCH.DAT"), "upd:\\PATCH.DAT");
    // Without a separator after the prefix the path is relative, so the root goes between the two:
    // "upd:" + "\" + "data\" + "PATCH.DAT". The case above has the separator and gets no root.
    EXPECT_EQ(Resolve(device, "upd:PATCH.DAT"), "upd:\\data\\PATCH.DAT");
    std::strcpy(device.m_rootDir, "");
    EXPECT_EQ(Resolve(device, "System:Users:me:a.bin"), "System:Users:me:a.bin"); // no root: kept whole
    EXPECT_EQ(Resolve(device, "upd:PATCH.DAT"), "upd:PATCH.DAT");
    std::strcpy(device.m_rootDir, "data\\");
    // Upper-casing covers the root as well as the path: "data\" comes out as "DATA\".
    device.m_flags = RY_DEVICE_UPPER_CASE;
    EXPECT_EQ(Resolve(device, "a/b.txt"), "DATA\\A\\B.TXT");
    device.m_flags = 0;
    device.m_separator = "/";
    // The root still holds a backslash here, so this also shows that separators inside the root
    // are converted.
    EXPECT_EQ(Resolve(device, "a/b/../c.txt"), "data/a/c.txt");
    device.m_mount = "mnt:";
    // The mount takes the place of the path's own prefix: "disk:" goes, and "mnt:" + "/" + "data/"
    // + "x" remains.
    EXPECT_EQ(Resolve(device, "disk:x"), "mnt:/data/x");
    char small[8];
    // "data\a\long\name" needs 16 characters and a terminator; with 8 bytes the call reports 0.
    EXPECT_EQ(device.ResolvePath(small, sizeof small, "a\\long\\name"), 0);
}

TEST_F(DeviceTest, PathRulesChooseTheDeviceAndTheLastMatchDecides)
{
    NamedDevice dat(RY_DEVICE_DAT);
    // Registration gives -1 when the table is full. The device lives on the stack, and its
    // destructor clears the table entry when the test ends.
    ASSERT_GE(RyFileDeviceRegister(&dat), 1);
    char any[] = "";
    char levels[] = "LEVELS\\";
    char climbing[] = "..\\";
    // Rows give kind, text and length. "LEVELS\" matches "levels/a.gsc", so case and the kind of
    // slash don't matter. Type 2 has no registered device: the "missing type" row gets null for
    // that reason, while the climbing rule, which names the same type, still yields the default
    // device and so must have been skipped.
    struct Case {
        const char* name;
        std::vector<RyFilePathRule> rules;
        const char* path;
        RyFileDevice* device;
    } cases[] = {
        {"no rules", {}, "levels\\a.gsc", RyFileDefaultDevice},
        {"a prefix rule", {{RY_DEVICE_DAT, levels, -2}}, "levels/a.gsc", &dat},
        {"not matching", {{RY_DEVICE_DAT, levels, -2}}, "audio\\a.wav", RyFileDefaultDevice},
        {"later rule decides", {{RY_DEVICE_DAT, any, 0}, {RY_DEVICE_DEFAULT_RULE, levels, -2}}, "levels\\x",
         RyFileDefaultDevice},
        {"missing type", {{2, any, 0}}, "x", nullptr},
        {"climbing rule ignored", {{2, climbing, 3}}, "..\\x", RyFileDefaultDevice},
    };
    for (const Case& c : cases) {
        RyFilePathRuleCount = static_cast<int32_t>(c.rules.size());
        // The table keeps the text pointers, so the arrays above must outlive the loop.
        for (size_t i = 0; i < c.rules.size(); ++i) RyFilePathRules[i] = c.rules[i];
        EXPECT_EQ(RyFileDeviceFind(c.path), c.device) << c.name;
    }
    RyFilePathRuleCount = 1;
    RyFilePathRules[0] = {2, any, 0};
    // With null as the device, opening gives a null object and the size is -1.
    EXPECT_EQ(RyFileOpenObj("x", 0), nullptr); // no device for the path
    EXPECT_EQ(RyFilePathSize("x"), -1);
    RyFilePathRuleCount = 0;
    // A device prefix picks the first registered device.
    EXPECT_EQ(RyFileDeviceFind("dat:x"), RyFileDevices[0]);
    EXPECT_EQ(RyFileDeviceFind("ab"), RyFileDefaultDevice);
}

TEST_F(DeviceTest, FindFirstListsAFolderAndRunsOutOfSlots)
{
    files.Write("dir/one.txt", "1");
    files.Write("dir/two.txt", "22");
    files.Write("dir/sub/x", "");
    // Slots are numbered from 1, which leaves 0 to mean that the search failed.
    int slot = RyFileHostDevice.FindFirst("dir");
    ASSERT_GT(slot, 0);
    std::set<std::string> names;
    RyFileInfo info;
    int n;
    while ((n = RyFileHostDevice.FindNext(slot, &info)) > 0) {
        // FindNext returns the length of the name, which is above zero for an entry and 0 at the
        // end; the loop condition relies on that.
        EXPECT_EQ(n, static_cast<int>(std::strlen(info.name)));
        names.insert(info.name);
        if (std::string(info.name) == "two.txt") {
            EXPECT_EQ(info.size, 2u);
            EXPECT_EQ(info.flags, 2u);
        }
        if (std::string(info.name) == "sub") {
            EXPECT_EQ(info.flags, 8u);
        }
    }
    EXPECT_EQ(RyFileHostDevice.FindNext(slot, &info), 0); // stays finished
    // The exact set also proves that "." and ".." are not listed. The order of entries is left
    // open.
    EXPECT_EQ(names, (std::set<std::string>{"one.txt", "two.txt", "sub"}));
    // The seven slots are shared, so keeping this one would make the seventh search below fail.
    RyFileHostDevice.FindClose(slot);

    int slots[8];
    for (int i = 0; i < 7; ++i) {
        // A trailing slash names the same folder as "dir".
        slots[i] = RyFileHostDevice.FindFirst("dir/");
        EXPECT_GT(slots[i], 0) << i;
    }
    EXPECT_EQ(RyFileHostDevice.FindFirst("dir"), 0); // the eighth
    for (int i = 0; i < 7; ++i) RyFileHostDevice.FindClose(slots[i]);
    EXPECT_EQ(RyFileHostDevice.FindFirst("nothing-here"), 0);
    slots[0] = RyFileHostDevice.FindFirst("dir");
    EXPECT_GT(slots[0], 0); // the failed search gave its slot back
    RyFileHostDevice.FindClose(slots[0]);
}

TEST_F(DeviceTest, FileInfoAndFolderCalls)
{
    files.Write("info/file.bin", std::string(1234, 'x'));
    RyFileInfo info;
    ASSERT_NE(RyFileGetInfo("info\\file.bin", &info), 0);
    // File information marks a writable file with 3, where the listing above gives 2.
    EXPECT_EQ(info.flags, 3u);
    EXPECT_EQ(info.size, 1234u);
    EXPECT_GE(info.modified.year, 2020);
    // The name is the path as it was asked for, not its last part.
    EXPECT_STREQ(info.name, "info\\file.bin");
    EXPECT_EQ(RyFileGetInfo("info\\missing", &info), 0);

    EXPECT_EQ(RyFileHostDevice.MakeDir("made"), 1);
    EXPECT_EQ(RyFileHostDevice.MakeDir("made"), 1); // an existing folder is fine
    EXPECT_TRUE(std::filesystem::is_directory(files.root() / "made"));
    files.Write("made/old", "old");
    files.Write("made/new", "new");
    // The target comes first: "made\new" moves over "made\old", so the old name holds the new
    // bytes and the source is gone.
    RyFileHostDevice.ReplaceFile("made\\old", "made\\new");
    EXPECT_EQ(files.Read("made/old"), "new");
    EXPECT_FALSE(std::filesystem::exists(files.root() / "made/new"));
    EXPECT_EQ(RyFileHostDevice.DeleteFile("made\\old"), 1);
    EXPECT_FALSE(std::filesystem::exists(files.root() / "made/old"));
    EXPECT_EQ(RyFileHostDevice.DeleteFile("made\\old"), 0);
}

TEST_F(DeviceTest, ReadsStayInsideTheDataRoot)
{
    // This file sits beside the data root, one step above what engine paths may reach.
    std::filesystem::path outside = files.root().parent_path() / "secret.txt";
    ry::test::WriteFile(outside, "secret");
    EXPECT_EQ(RyFileOpen("..\\secret.txt", 0), 0u);
    EXPECT_EQ(RyFileOpen(outside.c_str(), 0), 0u);
    RyFileSetRootDir("data");
    // From the root folder "data" two steps up lead exactly to the outside file, so the open fails
    // because of the climb and not because nothing is there.
    EXPECT_EQ(RyFileOpen("../../secret.txt", 0), 0u);
    // The patch folder beside the data root is reached through "upd:".
    ry::test::WriteFile(files.root().parent_path() / "upd" / "PATCH.DAT", "patch");
    uint32_t h = RyFileOpen("upd:\\PATCH.DAT", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(RyFileGetSize(h), 5);
    RyFileClose(h);
}

// Prefixed paths open, write and read real files where the host puts them.
TEST_F(DeviceTest, PrefixedPathsOpenAndWriteTheirFiles)
{
    std::string volume = CMacFilePath::GetRootFolder().GetUTF8();
    ASSERT_FALSE(volume.empty());
    // Appending "a.bin" straight to the folder name would name a different file, so the colon is
    // added where it is missing.
    if (volume.back() != ':') volume += ':';
    const std::filesystem::path upd = files.root().parent_path() / "upd";
    // The folders exist beforehand, so the cases test where paths lead and don't depend on an open
    // creating folders.
    std::filesystem::create_directories(files.root() / "sub" / "deeper");
    std::filesystem::create_directories(upd / "sub");
    std::filesystem::create_directories(files.root() / "my.folder");
    std::filesystem::create_directories(files.root() / "sub" / ".hidden");
    // The rows mix colon paths, "upd:" with and without a separator after it, and a plain relative
    // path. Dots in "my.folder" and ".hidden" must stay part of the folder name.
    const struct {
        std::string path;
        std::filesystem::path onDisk;
    } cases[] = {
        {volume + "a.bin", files.root() / "a.bin"},
        {volume + "sub:deeper:c.bin", files.root() / "sub" / "deeper" / "c.bin"},
        {volume + "my.folder:d.bin", files.root() / "my.folder" / "d.bin"},
        {volume + "sub:.hidden:e.bin", files.root() / "sub" / ".hidden" / "e.bin"},
        {"upd:q.bin", upd / "q.bin"},
        {"upd:\\p.bin", upd / "p.bin"},
        {"upd:/sub/r.bin", upd / "sub" / "r.bin"},
        {"upd:sub\\s.bin", upd / "sub" / "s.bin"},
        {"sub\\deeper\\plain.bin", files.root() / "sub" / "deeper" / "plain.bin"},
    };
    for (const auto& c : cases) {
        // The content includes the path, so a case that landed on another case's file would show
        // up as wrong bytes.
        const std::string bytes = "bytes of " + c.path;
        RyFile* out = RyFileOpenObj(c.path.c_str(), 1);
        ASSERT_NE(out, nullptr) << c.path;
        ASSERT_NE(out->m_handle, 0u) << c.path;
        EXPECT_EQ(out->Write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size())) << c.path;
        out->Close();
        // Reading around the engine catches a write and a read that agree on the same wrong place.
        EXPECT_EQ(ry::test::ReadFile(c.onDisk), bytes) << c.path;
        RyFile* in = RyFileOpenObj(c.path.c_str(), 0);
        ASSERT_NE(in, nullptr) << c.path;
        std::string back(bytes.size(), '\0');
        EXPECT_EQ(in->GetSize(), int64_t(bytes.size())) << c.path;
        EXPECT_TRUE(in->ReadAll(back.data(), uint32_t(back.size()))) << c.path;
        in->Close();
        EXPECT_EQ(back, bytes) << c.path;
    }
}
