/*
 * Drives CWinResourceFile with small PE images that pe::BuildImage assembles in memory from a
 * type, name and language tree. Most tests start from the same sample tree and either look
 * resources up in it or overwrite chosen bytes and check how reading ends. The overwriting tests
 * depend on the layout of the built image: the PE header sits at 0x40 and the resource section
 * starts at 0x200, so a change to the builder's layout moves their offsets too. The last test
 * repeats the main checks through files on disk, where opening, failing and closing also matter.
 */
#include "platform/foundation/system/CWinResource.h"

#include "platform/foundation/system/PEImageWriter.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pe::Id;

std::string Text(const CString& s)
{
    return s.GetStdString(kCFStringEncodingUTF8);
}

const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Three types with two leaves each, so a full walk lists six resources. The order of entries
// matters: "Logo" stands before "LOGO" and language 1033 before 1031, and the lookup tests expect
// the earlier one to be found.
std::vector<pe::Type> SampleTree()
{
    return {
        {Id::Num(3), {{Id::Num(1), {{Id::Num(1033), "icon-bytes"}}}, {Id::Num(2), {{Id::Num(1033), "icon2"}}}}},
        {Id::Name(u"PNG"),
         {{Id::Name(u"Logo"), {{Id::Num(1033), "first"}}}, {Id::Name(u"LOGO"), {{Id::Num(1031), "second"}}}}},
        {Id::Num(6), {{Id::Num(7), {{Id::Num(1033), "english"}, {Id::Num(1031), "deutsch"}}}}},
    };
}

TEST(CWinResourceID, NumbersAndNames)
{
    // A pointer value that fits in 16 bits is a number rather than an address, as with
    // MAKEINTRESOURCE in Win32; 0xFFFF is the largest such value.
    CWinResourceID number(reinterpret_cast<const char*>(uintptr_t(0xFFFF)));
    EXPECT_TRUE(number.IsNumber());
    EXPECT_EQ(number.GetNumber(), 0xFFFFu);

    CWinResourceID wide(u"ICON");
    CWinResourceID narrow("icon");
    EXPECT_TRUE(wide.IsName());
    // Equality ignores both the letter case and the form, UTF-16 or narrow, that the name was
    // given in.
    EXPECT_TRUE(wide == narrow);
    // Win32's own FindResource would read "#12" as the number 12.
    CWinResourceID hashName("#12");
    EXPECT_TRUE(hashName.IsName());  // stays a name

    CWinResourceID five;
    five.SetNumber(5);
    CWinResourceID fiveName;
    fiveName.SetName(CString("5"));
    // A number and a name never match here, even when the name spells the same digits.
    EXPECT_FALSE(five == fiveName);
    CWinResourceID n101;
    n101.SetNumber(101);
    EXPECT_EQ(Text(n101.ToString()), "101");
    EXPECT_EQ(Text(wide.ToString()), "ICON");

    CWinResourceID big;
    // Only the low 16 bits reach the Win32 pointer form: 0x12345 becomes 0x2345.
    big.SetNumber(0x12345);
    EXPECT_EQ(big.GetWin32Pointer(false), reinterpret_cast<const void*>(uintptr_t(0x2345)));
    // The argument picks the character type behind the returned pointer: false gives char text,
    // true gives UTF-16, so the cast must agree with it.
    EXPECT_STREQ(static_cast<const char*>(narrow.GetWin32Pointer(false)), "icon");
    const auto* w = static_cast<const char16_t*>(wide.GetWin32Pointer(true));
    EXPECT_EQ(std::u16string(w), u"ICON");

    CWinResourceInfo info;
    EXPECT_TRUE(info.GetType().IsNumber());
    EXPECT_EQ(info.GetOffset(), 0u);
    info.SetType(wide);
    info.SetSize(9);
    CWinResourceInfo copy(info);
    EXPECT_TRUE(copy.GetType() == narrow);
    EXPECT_EQ(copy.GetSize(), 9u);
}

TEST(CWinResourceFile, WalksTheTreeInDirectoryOrder)
{
    const std::string image = pe::BuildImage(SampleTree());
    CWinResourceFile file;
    ASSERT_EQ(file.ReadResources(Bytes(image), image.size()), noErr);
    ASSERT_EQ(file.GetResources().size(), 6u);

    CWinResourceInfo found;
    CWinResourceID icon;
    icon.SetNumber(3);
    CWinResourceID two;
    two.SetNumber(2);
    ASSERT_TRUE(file.FindResource(icon, two, found));
    // Resource data is raw bytes with no terminator to rely on, so the text is built from the
    // pointer and the recorded size.
    EXPECT_EQ(std::string(static_cast<const char*>(file.GetResourceData(found)), found.GetSize()), "icon2");

    // Names that differ only in case: the first in directory order, for either form.
    for (const char16_t* name : {u"logo", u"LOGO", u"Logo"}) {
        ASSERT_TRUE(file.FindResource(CWinResourceID(u"png"), CWinResourceID(name), found));
        EXPECT_EQ(std::string(static_cast<const char*>(file.GetResourceData(found)), found.GetSize()), "first");
    }
    // The language is not compared: the first language wins.
    CWinResourceID strings, seven;
    strings.SetNumber(6);
    seven.SetNumber(7);
    ASSERT_TRUE(file.FindResource(strings, seven, found));
    EXPECT_EQ(found.GetLanguage().GetNumber(), 1033u);
    // Type 6 exists but holds no entry 3, so a match on the type alone is not enough.
    EXPECT_FALSE(file.FindResource(strings, icon, found));
    // The name "6" does not find the type numbered 6.
    EXPECT_FALSE(file.FindResource(CWinResourceID(u"6"), seven, found));
}

TEST(CWinResourceFile, EmptyRootOpensWithNoResources)
{
    // The resource directory is present and merely has no entries. That is a success, unlike an
    // image whose directory address is zero, which HeaderErrors expects to be refused.
    const std::string image = pe::BuildImage({});
    CWinResourceFile file;
    EXPECT_EQ(file.ReadResources(Bytes(image), image.size()), noErr);
    EXPECT_TRUE(file.GetResources().empty());
}

TEST(CWinResourceFile, HeaderErrors)
{
    const std::string good = pe::BuildImage(SampleTree());
    // Each row overwrites `bytes` bytes at offset `at` of a good image. Offset 60 is e_lfanew;
    // from the signature at 0x40, +6 is the section count, +20 the optional header's size, +24 its
    // magic and +136 the resource directory's address (24 + 96 + 2 * 8). An optional header of 100
    // bytes ends before that last entry, which needs 120, and 90 section headers of 40 bytes take
    // 3600 bytes.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        int bytes;
        OSErr expected;
    } cases[] = {
        {"DOS magic", 0, 'X', 1, CWinResourceFile::kNotResourceFile},
        {"PE signature", 0x40, 'X', 1, CWinResourceFile::kNotResourceFile},
        {"PE32+", 0x40 + 24, 0x20B, 2, CWinResourceFile::kImage64Bit},
        {"e_lfanew past the end", 60, 0x7FFFFFF0, 4, CWinResourceFile::kNotResourceFile},
        {"e_lfanew at the very end", 60, uint32_t(good.size() - 2), 4, CWinResourceFile::kNotResourceFile},
        {"no resource directory", 0x40 + 136, 0, 4, CWinResourceFile::kNotResourceFile},
        {"directory in no section", 0x40 + 136, 0x9000, 4, CWinResourceFile::kNotResourceFile},
        {"97 sections", 0x40 + 6, 97, 2, CWinResourceFile::kNotResourceFile},
        {"section table past the end", 0x40 + 6, 90, 2, CWinResourceFile::kNotResourceFile},
        {"optional header too small", 0x40 + 20, 100, 2, CWinResourceFile::kNotResourceFile},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps the patches from adding up, so a failure belongs to one
        // field.
        std::string bad = good;
        if (c.bytes == 1)
            bad[c.at] = char(c.value);
        else if (c.bytes == 2)
            pe::Put16(bad, c.at, c.value);
        else
            pe::Put32(bad, c.at, c.value);
        CWinResourceFile file;
        EXPECT_EQ(file.ReadResources(Bytes(bad), bad.size()), c.expected) << c.what;
        // A refused image must not leave a partly filled list behind.
        EXPECT_TRUE(file.GetResources().empty()) << c.what;
    }
    CWinResourceFile file;
    // The buffer is good, but the stated size of 10 is less than the 64 bytes of a DOS header; the
    // size passed in is what has to count.
    EXPECT_EQ(file.ReadResources(Bytes(good), 10), CWinResourceFile::kNotResourceFile);
}

TEST(CWinResourceFile, MalformedDirectoriesNeverReadOutside)
{
    const std::string good = pe::BuildImage(SampleTree());
    // Every truncation and every byte of the section set to 0xFF: refused or
    // read, never outside the image (the sanitizer watches the reads).
    for (size_t n = 0x200; n < good.size(); n += 3) {
        std::string cut = good.substr(0, n);
        CWinResourceFile file;
        // The result is ignored on purpose, since either outcome is allowed; only the ranges
        // handed out afterwards are checked.
        file.ReadResources(Bytes(cut), cut.size());
        for (const CWinResourceInfo& info : file.GetResources()) {
            if (const void* data = file.GetResourceData(info)) {
                // Data may end exactly at the end of the image, hence less or equal.
                EXPECT_LE(static_cast<const uint8_t*>(data) + info.GetSize(), Bytes(cut) + cut.size());
            }
        }
    }
    for (size_t at = 0x200; at < good.size(); ++at) {
        // 0x80 sets just the top bit, which in the high byte of a directory entry's field marks a
        // name string or a subdirectory; zero clears counts and offsets.
        for (char v : {'\xFF', '\x80', '\x00'}) {
            std::string bad = good;
            bad[at] = v;
            CWinResourceFile file;
            file.ReadResources(Bytes(bad), bad.size());
            for (const CWinResourceInfo& info : file.GetResources()) {
                if (const void* data = file.GetResourceData(info)) {
                    EXPECT_LE(static_cast<const uint8_t*>(data) + info.GetSize(), Bytes(bad) + bad.size());
                }
            }
        }
    }
}

TEST(CWinResourceFile, LoopsAndDataOutsideSections)
{
    // A subdirectory entry that points back at the root.
    std::string looped = pe::BuildImage(SampleTree());
    const size_t root = 0x200;
    // A directory has a 16-byte header and 8-byte entries whose second half is the offset, so the
    // patch lands at 0x214. The top bit means subdirectory and the remaining bits, zero, are an
    // offset from the root.
    pe::Put32(looped, root + 16 + 4, 0x80000000u);  // first type's directory is the root itself
    CWinResourceFile file;
    const OSErr err = file.ReadResources(Bytes(looped), looped.size());
    // Both results are accepted; the point is that the walk comes to an end.
    EXPECT_TRUE(err == noErr || err == CWinResourceFile::kNotResourceFile);

    // A data RVA in no section: listed, with null data.
    std::vector<pe::Type> one = {{Id::Num(10), {{Id::Num(1), {{Id::Num(0), "data"}}}}}};
    std::string image = pe::BuildImage(one);
    // The single data entry follows the three directories (16 + 8 each).
    const size_t dataEntry = root + 3 * (16 + 8);
    pe::Put32(image, dataEntry, 0x50000);
    // The same object is read into again: the single resource expected below shows that a new read
    // replaces the earlier list.
    ASSERT_EQ(file.ReadResources(Bytes(image), image.size()), noErr);
    ASSERT_EQ(file.GetResources().size(), 1u);
    EXPECT_EQ(file.GetResourceData(file.GetResources()[0]), nullptr);
}

TEST(CWinResourceFile, TypeNames)
{
    struct Row {
        uint32_t number;
        const char* name;
    } rows[] = {{1, "RT_CURSOR"}, {3, "RT_ICON"}, {6, "RT_STRING"}, {12, "RT_GROUP_CURSOR"},
                {13, "RT_GROUP_ICON"}, {14, "14"}, {16, "RT_VERSION"}, {18, "18"}, {23, "RT_HTML"},
                {24, "24"}, {0, "0"}};
    // A number without a known name comes back as its decimal text, such as 18 or 0.
    for (const Row& r : rows) {
        CWinResourceID id;
        id.SetNumber(r.number);
        EXPECT_EQ(Text(CWinResourceFile::GetTypeName(id)), r.name);
    }
    // A type that is itself a name is returned as it stands.
    EXPECT_EQ(Text(CWinResourceFile::GetTypeName(CWinResourceID("PNG"))), "PNG");
}

} // namespace

namespace {

TEST(CWinResourceFile, OpensRealFiles)
{
    ry::test::TempDir dir;
    ry::test::WriteFile(dir / "game.exe", pe::BuildImage(SampleTree()));
    ry::test::WriteFile(dir / "text.txt", "MZ but nothing more");
    pe::Layout wide;
    // Only the optional header's magic changes, to the PE32+ value, which is enough for the image
    // to count as 64-bit.
    wide.optionalMagic = 0x20B;
    ry::test::WriteFile(dir / "game64.exe", pe::BuildImage(SampleTree(), wide));
    auto fileAt = [&](const char* name) {
        return CFile(CString((dir / name).c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    };

    CWinResourceFile file;
    ASSERT_EQ(file.Open(fileAt("game.exe")), noErr);
    CWinResourceInfo found;
    CWinResourceID strings, seven;
    strings.SetNumber(6);
    seven.SetNumber(7);
    ASSERT_TRUE(file.FindResource(strings, seven, found));
    EXPECT_EQ(std::string(static_cast<const char*>(file.GetResourceData(found)), found.GetSize()), "english");

    // A second open closes first; failures leave nothing open.
    EXPECT_EQ(file.Open(fileAt("text.txt")), CWinResourceFile::kNotResourceFile);
    EXPECT_TRUE(file.GetResources().empty());
    // `found` still describes a resource of the earlier file; asking for its data now must give
    // null and not a pointer into an image that is gone.
    EXPECT_EQ(file.GetResourceData(found), nullptr);
    EXPECT_EQ(file.Open(fileAt("game64.exe")), CWinResourceFile::kImage64Bit);
    EXPECT_EQ(file.Open(fileAt("missing.exe")), fnfErr);
    // A folder is reported like a missing file, whereas the empty file below exists and fails on
    // its content.
    EXPECT_EQ(file.Open(CFile(CString(dir.path().c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle)),
              fnfErr);
    ry::test::WriteFile(dir / "empty.exe", "");
    EXPECT_EQ(file.Open(fileAt("empty.exe")), CWinResourceFile::kNotResourceFile);

    ASSERT_EQ(file.Open(fileAt("game.exe")), noErr);
    file.Close();
    EXPECT_TRUE(file.GetResources().empty());
}

} // namespace
