/*
 * Checks region bookkeeping, range limits and write-back of CFileMap. The parameterised tests run
 * once with real mappings and once with the shared buffer, since callers should see the same
 * results from both. The plain tests cover what belongs to one mode: writing through to the file,
 * and regions sharing a buffer. Each test writes its own file in a TempDir and compares against
 * Content().
 */
#include "platform/foundation/files/CFileMap.h"

#include "platform/foundation/files/FilesTestSupport.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace hfs = host::fs;
using namespace ry::test;

namespace {

// 10000 bytes cover more than two 4096-byte pages and end inside one. The letters repeat every 26
// bytes, so a wrong offset shows up as a different letter.
std::string Content()
{
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

class CFileMapModes : public testing::TestWithParam<bool> {};

TEST_P(CFileMapModes, MapsWholeFilesAndRanges)
{
    TempDir dir;
    WriteFile(dir / "file", Content());
    CFileMap map(GetParam());
    EXPECT_EQ(map.Open(FileAt(dir / "missing"), 0), hfs::fnfErr);
    // A folder is refused with the same code as a missing file.
    EXPECT_EQ(map.Open(FileAt(dir.path()), 0), hfs::fnfErr);
    ASSERT_EQ(map.Open(FileAt(dir / "file"), 0), 0);
    auto* whole = static_cast<const char*>(map.Map(0, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(whole, 10000), Content());
    auto* part = static_cast<const char*>(map.Map(5003, 0, 10, 0));  // not page-aligned
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::string(part, 10), Content().substr(5003, 10));
    map.Unmap(const_cast<char*>(part) + 1);  // not a region start: ignored
    EXPECT_EQ(std::string(part, 10), Content().substr(5003, 10));
    map.Unmap(const_cast<char*>(whole));
    EXPECT_EQ(std::string(part, 10), Content().substr(5003, 10));  // the other region stays
    map.Unmap(const_cast<char*>(part));
    EXPECT_EQ(map.Map(9990, 0, 100, 0), nullptr);  // past the end of the file
    // The high word 1 puts the offset at 4294967296, far past the end.
    EXPECT_EQ(map.Map(0, 1, 10, 0), nullptr);
    map.Close();
}

TEST_P(CFileMapModes, PrivateMappingsLeaveTheFileAlone)
{
    TempDir dir;
    WriteFile(dir / "file", Content());
    CFileMap map(GetParam());
    ASSERT_EQ(map.Open(FileAt(dir / "file"), 2), 0);
    auto* bytes = static_cast<char*>(map.Map(0, 0, 0, 2));
    ASSERT_NE(bytes, nullptr);
    // In buffered mode this changes the shared buffer, which is not written back.
    std::memcpy(bytes, "changed", 7);
    EXPECT_EQ(std::string(bytes, 7), "changed");
    map.Close();
    EXPECT_EQ(ReadFile(dir / "file"), Content());
}

INSTANTIATE_TEST_SUITE_P(RealAndBuffered, CFileMapModes, testing::Values(true, false));

TEST(CFileMap, SharedMappingsWriteThrough)
{
    TempDir dir;
    WriteFile(dir / "file", Content());
    CFileMap map(true);
    ASSERT_EQ(map.Open(FileAt(dir / "file"), 1), 0);
    auto* bytes = static_cast<char*>(map.Map(4096, 0, 100, 1));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "written", 7);
    // The file is read while the map is still open, so Unmap itself must have flushed the change.
    map.Unmap(bytes);
    EXPECT_EQ(ReadFile(dir / "file").substr(4096, 7), "written");
}

TEST(CFileMap, BufferedRegionsShareOneCheckedBuffer)
{
    TempDir dir;
    WriteFile(dir / "file", Content());
    CFileMap map(false);
    EXPECT_FALSE(map.UsesMapping());
    ASSERT_EQ(map.Open(FileAt(dir / "file"), 0), 0);
    auto* first = static_cast<char*>(map.Map(0, 0, 100, 0));
    auto* second = static_cast<char*>(map.Map(200, 0, 100, 0));
    ASSERT_NE(first, nullptr);
    // Both regions point into one buffer, so their distance equals the difference of their
    // offsets.
    EXPECT_EQ(second, first + 200);
    EXPECT_EQ(map.Map(9950, 0, 100, 0), nullptr);  // runs past the end
    // The sum is 4294967380. In 32 bits it would wrap to 84 and wrongly pass the range check.
    EXPECT_EQ(map.Map(0xFFFFFFF0u, 0, 100, 0), nullptr);
    map.Unmap(first);
    // The buffer must outlive the first region as long as the second is in use.
    EXPECT_EQ(std::string(second, 3), Content().substr(200, 3));
    map.Unmap(second);
    WriteFile(dir / "file", "fresh");  // the last region gone: a new map reads again
    auto* again = static_cast<char*>(map.Map(0, 0, 5, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::string(again, 5), "fresh");
}

} // namespace
