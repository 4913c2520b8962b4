/*
 * Runs the trace against real files in the Apps folder of the test root and reads them back while
 * the trace is still open. Whether a trace opens depends on which files or folders a test creates
 * first, so the fixture removes them after each test; a leftover would switch the trace on for the
 * next one.
 */
#include "platform/foundation/network/CDataDump.h"

#include "platform/foundation/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class DataDump : public ::testing::Test {
protected:
    static fs::path Beside(const char* name) { return ry::test::FilesRoot() / "Apps" / name; }
    void TearDown() override
    {
        for (const char* name : {"trace.log", "trace.log1", "trace.log2", "Traces"}) {
            // The error_code overloads keep names that a test never created from throwing here.
            std::error_code ignored;
            fs::permissions(Beside(name), fs::perms::owner_all, ignored);
            fs::remove_all(Beside(name), ignored);
        }
    }
};

TEST_F(DataDump, OffWithoutItsFile)
{
    CDataDump dump(CString("trace.log"));
    EXPECT_FALSE(dump.IsOpen());
    dump.Printf("* %d, SendMessageTo(%d) [%d->%d]", 1, 2, 3, 4);
    dump.HexDump(4, "abcd", '>', false);
    EXPECT_FALSE(fs::exists(Beside("trace.log")));
}

TEST_F(DataDump, LinesAreOnDiskWhenTheCallReturns)
{
    std::ofstream(Beside("trace.log")) << "old contents\n";
    CDataDump dump(CString("trace.log"));
    ASSERT_TRUE(dump.IsOpen());
    EXPECT_EQ(ReadAll(Beside("trace.log")), ""); // opened truncated
    dump.Printf("* %d, SendMessageTo(%d) [%d->%d]", 7, -1, 1, 2);
    EXPECT_EQ(ReadAll(Beside("trace.log")), "* 7, SendMessageTo(-1) [1->2]\n");
    dump.Printf("* Sent %d bytes, flags %d, result %d", 64, 0, 0);
    // A zero length gives no dump lines, so only Printf's own line feed reaches the file. It is
    // the empty line that ends the expected text below.
    dump.HexDump(0, "", '>', false);
    EXPECT_EQ(ReadAll(Beside("trace.log")), "* 7, SendMessageTo(-1) [1->2]\n* Sent 64 bytes, flags 0, result 0\n\n");

    // Nineteen characters and the terminating zero make 20 bytes, which at 16 bytes a line take
    // two lines, of 16 and 4.
    const char bytes[20] = "0123456789abcdefghi";
    dump.HexDump(sizeof bytes, bytes, '<', false);
    const std::string text = ReadAll(Beside("trace.log"));
    // The first double line feed in the file closes the zero-length dump, so what follows it is
    // exactly the second dump.
    const std::string dumped = text.substr(text.find("\n\n") + 2);
    EXPECT_EQ(dumped.substr(0, 2), "< ");
    EXPECT_EQ(dumped.find("\n< "), dumped.find('\n')); // the second line has its marker too
    EXPECT_EQ(dumped.substr(dumped.size() - 2), "\n\n");
    dump.Close();
    EXPECT_FALSE(dump.IsOpen());
    dump.Printf("after close");
    EXPECT_EQ(ReadAll(Beside("trace.log")), text);
}

TEST_F(DataDump, FolderIsCreatedIntoOnlyWhenItExists)
{
    CDataDump dump{CString()};
    dump.SetFolder(CString("Traces"));
    dump.Open(CString("trace.log"));
    EXPECT_FALSE(dump.IsOpen()); // no such folder
    fs::create_directories(Beside("Traces"));
    dump.SetFolder(CString("Traces"));
    dump.Open(CString("trace.log"));
    ASSERT_TRUE(dump.IsOpen());
    dump.PrintString(CString("line"));
    EXPECT_EQ(ReadAll(Beside("Traces") / "trace.log"), "line\n");
    // Back to no folder: the file beside the application decides again.
    dump.SetFolder(CString());
    EXPECT_FALSE(dump.IsOpen());
    dump.Open(CString("trace.log"));
    EXPECT_FALSE(dump.IsOpen());
}

TEST_F(DataDump, UnwritableFileSendsTheTraceToTheNextName)
{
    // Read-only for a user; for the super-user, whom permissions do not bind,
    // a program that is running cannot be opened for writing either.
    std::optional<ry::test::RunningProgram> busy;
    if (geteuid() == 0) {
        busy.emplace(Beside("trace.log"));
    } else {
        std::ofstream(Beside("trace.log")) << "kept\n";
        fs::permissions(Beside("trace.log"), fs::perms::owner_read);
    }
    // Taken from the file itself, so one comparison serves both set-ups, whether it holds a
    // program or "kept".
    const std::string before = ReadAll(Beside("trace.log"));
    CDataDump dump(CString("trace.log"));
    // The program only has to run while the constructor tries trace.log; the fallback file is
    // already open by now.
    busy.reset();
    ASSERT_TRUE(dump.IsOpen());
    dump.Printf("moved");
    EXPECT_EQ(ReadAll(Beside("trace.log")), before);
    EXPECT_EQ(ReadAll(Beside("trace.log1")), "moved\n");
}

TEST_F(DataDump, LinesFromManyThreadsStayWhole)
{
    // An empty file is enough to turn the trace on. Printf writes the text and its line feed in
    // separate calls, so without the lock another thread's text could land between them and change
    // the line lengths checked below.
    std::ofstream(Beside("trace.log")) << "";
    CDataDump dump(CString("trace.log"));
    ASSERT_TRUE(dump.IsOpen());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&dump, t] {
            for (int i = 0; i < 200; ++i)
                dump.Printf("writer %d line %03d %s", t, i, "................................................");
        });
    for (std::thread& w : writers)
        w.join();
    std::istringstream lines(ReadAll(Beside("trace.log")));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.size(), 66u) << line;
    }
    // 4 threads times 200 lines.
    EXPECT_EQ(count, 800);
}

} // namespace
