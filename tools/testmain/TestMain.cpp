#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

int main(int argc, char** argv)
{
    // Tests never need a real display or sound device; a caller may still override.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The programs the tests start (the application, probes) report leaks
    // with the same suppressions.
    setenv("LSAN_OPTIONS", "suppressions=" RY_LSAN_SUPPRESSIONS, 0);
    // What the tests and the programs they start put in the temporary folder
    // goes into one folder of this run's, removed when the tests end, passed or
    // failed. A death test's copy of the program writes into its parent's.
    bool deathTestCopy = false;
    for (int i = 1; i < argc; ++i)
        deathTestCopy |= std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0;
    std::optional<ry::test::TempDir> scratch;
    if (!deathTestCopy) {
        scratch.emplace();
        setenv("TMPDIR", scratch->path().c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
