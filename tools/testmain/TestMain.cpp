#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests never need a real display or sound device; a caller may still override.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The programs the tests start (the application, probes) report leaks
    // with the same suppressions.
    setenv("LSAN_OPTIONS", "suppressions=" RY_LSAN_SUPPRESSIONS, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
