/*
 * Checks the description formatters against fixed inputs, with the host name as the one value
 * taken from the running machine.
 */
#include "Tevra/Source/Direct3D/TvrSystemDescription.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemDescription, ClockAndMemoryFigures)
{
    const std::pair<int32_t, const char*> clocks[] = {{2000, "2.0"}, {2660, "2.66"}, {999, "999"}, {0, "0"},
                                                      {3333, "3.333"}};
    for (const auto& [mhz, text] : clocks)
        EXPECT_EQ(Tevra::TvrFormatProcessorClock(mhz), text) << mhz;
    // The last two cases pin the rounding: five bytes above 1023 megabytes are dropped, so the
    // figure stays below the switch to gigabytes.
    const std::pair<uint64_t, const char*> memory[] = {
        {2048ull << 20, "2.0"}, {1536ull << 20, "1.5"}, {1023ull << 20, "1023"}, {(1023ull << 20) + 5, "1023"}};
    for (const auto& [bytes, text] : memory)
        EXPECT_EQ(Tevra::TvrFormatMemory(bytes), text) << bytes;
}

TEST(SystemDescription, RendererNamesLoseVendorWords)
{
    EXPECT_EQ(Tevra::TvrTrimRendererName("NVIDIA GeForce 8800 GT OpenGL Engine"), "GeForce 8800 GT");
    EXPECT_EQ(Tevra::TvrTrimRendererName("ATI Radeon X1600 OpenGL Engine"), "Radeon X1600");
    // No vendor word matches here, so only the length limit acts: the first 31 characters end at
    // "bits" and the closing bracket is lost.
    EXPECT_EQ(Tevra::TvrTrimRendererName("llvmpipe (LLVM 15.0.6, 256 bits) and more"), "llvmpipe (LLVM 15.0.6, 256 bits");
}

TEST(SystemDescription, LineFormat)
{
    EXPECT_EQ(Tevra::TvrBuildSystemDescription("Game", "1.2", "Linux 6.1", "2.0", "4.0", "; 256; llvmpipe"),
              "Game/1.2 (Linux 6.1; 2.0; 4.0; 256; llvmpipe)");
    EXPECT_EQ(Tevra::TvrBuildSystemDescription("Game", "", "Linux 6.1", "999", "512", ""),
              "Game (Linux 6.1; 999; 512)");
    // The space proves that uname succeeded, since the fallback "unknown" has none.
    const std::string host = Tevra::TvrHostSystemName();
    EXPECT_NE(host.find(' '), std::string::npos) << host;
}

} // namespace
