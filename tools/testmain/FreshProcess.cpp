#include "tools/testmain/FreshProcess.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace ry::test {

namespace {

// In the copy: the checks' results are gathered instead of reported, written to
// the error stream for the parent to show, and give the exit code.
[[noreturn]] void RunChecksAndExit(const std::function<void()>& checks)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        checks();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", result.file_name() ? result.file_name() : "?",
                     result.line_number(), result.message());
    }
    std::fflush(stderr);
    std::_Exit(failed ? 1 : 0);
}

} // namespace

void ExpectInFreshProcess(const std::function<void()>& checks)
{
    // The copy ends without its test's tear-down: the temporary folders it makes go
    // into one of this process's, removed here.
    TempDir scratch;
    ScopedEnv tmp("TMPDIR", scratch.path().string());
    // "threadsafe" starts the program again instead of forking this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunChecksAndExit(checks), testing::ExitedWithCode(0), "");
}

} // namespace ry::test
