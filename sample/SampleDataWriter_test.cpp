// The writer program and its folder rules: the whole set, the same bytes on
// every run, the marker last, and no writing into a folder that is not its own.
#include "sample/SampleData.h"
#include "sample/writers/StringTableWriter.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            out[fs::relative(e.path(), folder).string()] = ry::test::ReadFile(e.path());
    return out;
}

// The paths whose bytes differ, or that only one side holds.
std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b)
{
    std::vector<std::string> out;
    for (const auto& [path, bytes] : a)
        if (!b.count(path) || b.at(path) != bytes)
            out.push_back(path);
    for (const auto& [path, bytes] : b)
        if (!a.count(path))
            out.push_back(path);
    return out;
}

std::map<std::string, std::string> WrittenSet()
{
    ry::test::FileLayerRoot root;
    std::string error;
    EXPECT_TRUE(sample::SampleData_Write(root.root(), &error)) << error;
    return FolderBytes(root.root());
}

int RunWriter(const fs::path& folder, std::string* output)
{
    const std::string command = std::string(RY_SAMPLEDATA) + " '" + folder.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SampleDataWriter, WritesTheWholeSetWithTheSameBytesEveryTimeAndTheMarkerNamingItself)
{
    const auto first = WrittenSet();
    const auto second = WrittenSet();
    EXPECT_EQ(Differences(first, second), std::vector<std::string>{});
    for (const std::string& path : sample::SampleData_Paths())
        EXPECT_EQ(first.count(sample::SampleData_DiskPath("", path).string()), 1u) << path;
    // Nothing but the set and the marker is left behind (no temporary or backup file).
    EXPECT_EQ(first.size(), sample::SampleData_Paths().size() + 1);
    ASSERT_EQ(first.count(sample::kMarkerName), 1u);
    const std::string& marker = first.at(sample::kMarkerName);
    EXPECT_EQ(marker.rfind("written by ry_sampledata\n", 0), 0u);
    EXPECT_NE(marker.find("levels\\sample\\sample.giz\n"), std::string::npos);
}

TEST(SampleDataWriter, TheProgramWritesAnEmptyOrMarkedFolderAndRefusesAnyOther)
{
    ry::test::TempDir temp;
    std::string out;
    const fs::path fresh = temp.path() / "fresh";
    ASSERT_EQ(RunWriter(fresh, &out), 0) << out;
    const auto written = FolderBytes(fresh);
    EXPECT_EQ(written.size(), sample::SampleData_Paths().size() + 1);
    // The marker is the newest file: it was written last.
    const auto markerTime = fs::last_write_time(fresh / sample::kMarkerName);
    for (const auto& e : fs::recursive_directory_iterator(fresh)) {
        if (e.is_regular_file()) {
            EXPECT_LE(fs::last_write_time(e.path()), markerTime) << e.path();
        }
    }

    // A marked folder is written again, to the same bytes.
    ry::test::WriteFile(fresh / "stuff" / "game.txt", "changed by hand");
    out.clear();
    ASSERT_EQ(RunWriter(fresh, &out), 0) << out;
    EXPECT_EQ(Differences(FolderBytes(fresh), written), std::vector<std::string>{});

    // A folder interrupted before its marker is the user's as far as the writer knows.
    fs::remove(fresh / sample::kMarkerName);
    out.clear();
    EXPECT_EQ(RunWriter(fresh, &out), 1);
    EXPECT_NE(out.find("holds files but no ry_sampledata.marker"), std::string::npos) << out;

    const fs::path users = temp.path() / "users";
    ry::test::WriteFile(users / "levels" / "levels.txt", "mine");
    out.clear();
    EXPECT_EQ(RunWriter(users, &out), 1);
    EXPECT_NE(out.find("nothing is written"), std::string::npos) << out;
    EXPECT_EQ(FolderBytes(users).size(), 1u);
    EXPECT_EQ(ry::test::ReadFile(users / "levels" / "levels.txt"), "mine");

    out.clear();
    EXPECT_EQ(RunWriter("", &out), 2);
    EXPECT_NE(out.find("usage"), std::string::npos);

    if (geteuid() != 0) {
        const fs::path locked = temp.path() / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        out.clear();
        EXPECT_EQ(RunWriter(locked, &out), 1);
        EXPECT_NE(out.find("cannot be written"), std::string::npos) << out;
        fs::permissions(locked, fs::perms::owner_all);
    }
    const fs::path notFolder = temp.path() / "plain";
    ry::test::WriteFile(notFolder, "x");
    out.clear();
    EXPECT_EQ(RunWriter(notFolder, &out), 1);
    EXPECT_NE(out.find("is not a folder"), std::string::npos) << out;
    // A folder that cannot be made, whoever runs the test.
    out.clear();
    EXPECT_EQ(RunWriter(notFolder / "below", &out), 1);
    EXPECT_NE(out.find("cannot be made"), std::string::npos) << out;
}

// The start script's data step: written when missing or empty, again only
// when the writer is newer than its marker, and never into the user's folder.
TEST(SampleDataWriter, TheStartScriptWritesTheSetOnlyWhenTheFolderIsEmptyOrItsWriterChanged)
{
    ry::test::TempDir temp;
    const fs::path data = temp.path() / "AppFolder" / "Data";
    auto prepare = [&](std::string* output) {
        const std::string command = std::string(RY_PREPARE_DATA) + " '" + RY_SAMPLEDATA + "' '" + data.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output->append(buffer, n);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out;
    ASSERT_EQ(prepare(&out), 0) << out;
    ASSERT_TRUE(fs::exists(data / sample::kMarkerName)) << out;
    const auto written = FolderBytes(data);

    // The writer has not changed: what is there stays.
    ry::test::WriteFile(data / "stuff" / "game.txt", "changed by hand");
    out.clear();
    ASSERT_EQ(prepare(&out), 0) << out;
    EXPECT_EQ(ry::test::ReadFile(data / "stuff" / "game.txt"), "changed by hand");

    // A marker older than the writer: the set is written again.
    fs::last_write_time(data / sample::kMarkerName, fs::last_write_time(RY_SAMPLEDATA) - std::chrono::hours(1));
    out.clear();
    ASSERT_EQ(prepare(&out), 0) << out;
    EXPECT_EQ(Differences(FolderBytes(data), written), std::vector<std::string>{});

    // The user's own data, however old: never written.
    fs::remove_all(data);
    ry::test::WriteFile(data / "levels" / "levels.txt", "mine");
    fs::last_write_time(data / "levels" / "levels.txt", fs::last_write_time(RY_SAMPLEDATA) - std::chrono::hours(1));
    out.clear();
    ASSERT_EQ(prepare(&out), 0) << out;
    EXPECT_NE(out.find("Using the game data"), std::string::npos) << out;
    EXPECT_EQ(FolderBytes(data).size(), 1u);

    // An empty folder is the writer's.
    fs::remove_all(data);
    fs::create_directories(data);
    out.clear();
    ASSERT_EQ(prepare(&out), 0) << out;
    EXPECT_EQ(Differences(FolderBytes(data), written), std::vector<std::string>{});
}

} // namespace

// The string table writer: every cell quoted, empty cells as a pair of
// quotes; a cell the reader would split or end early is refused.
TEST(StringTableWriter, QuotesEveryCellAndRefusesCellsTheReaderWouldBreak)
{
    using sample::StringTableRow;
    EXPECT_EQ(sample::StringTableText({"ENGLISH"}, {StringTableRow{"A", {"one, two; three"}}}),
              "LABEL PLATFORM TYPE \"ENGLISH\"\n\"A\" \"All\" \"\" \"one, two; three\"\n");
    EXPECT_EQ(sample::StringTableText({"ENGLISH"}, {StringTableRow{"A", {"say \"hi\""}}}), "");
    EXPECT_EQ(sample::StringTableText({"ENGLISH"}, {StringTableRow{"A", {"two\nlines"}}}), "");
    EXPECT_EQ(sample::StringTableText({"ENGLISH"}, {StringTableRow{"", {"no label"}}}), "");
    EXPECT_EQ(sample::StringTableText({"ENGLISH", "AMERICAN"}, {StringTableRow{"A", {"one language"}}}), "");
}
