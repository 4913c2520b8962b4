/*
 * Exercises DebugShow through what it leaves behind: the raw files in the current folder, and the
 * title and size of the window it opens. The fixture moves each test into a temporary folder, so a
 * relative file name lands there and can be found by its extension. The window test queues its
 * click beforehand, because DebugShow blocks until one arrives.
 */
#include "platform/media/images/CImageBuffer.h"

#include "host/events/EventLoop.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs in a temporary current folder, where the raw files go.
class DebugShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        fs::current_path(temp_.path());
    }
    // Leaves the temporary folder before temp_ is destroyed, since members are destroyed only
    // after TearDown has run.
    void TearDown() override { fs::current_path(previous_); }
    std::vector<fs::path> RawFiles() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp_.path()))
            if (entry.path().extension() == ".raw")
                found.push_back(entry.path());
        return found;
    }
    static std::vector<uint32_t> Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Whole 32-bit words only; up to three leftover bytes would be dropped. The words are in
        // native order, just as DebugShow wrote them.
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
        return words;
    }

    ry::test::TempDir temp_;
    fs::path previous_;
};

TEST_F(DebugShowTest, SmallBuffersAreMagnifiedFirstAndEmptyOnesWriteNothing)
{
    std::vector<uint32_t> pixels(20 * 50);
    // Red holds x and blue holds y, so every pixel is unique and a misplaced sample shows up.
    for (uint32_t y = 0; y < 50; ++y)
        for (uint32_t x = 0; x < 20; ++x)
            pixels[y * 20 + x] = 0x80000000u | (x << 16) | y;
    CImageBuffer buffer(20, 50, kPixelFormatARGB32, 20 * 4, pixels.data());
    buffer.DebugShow(false, true, false);
    const auto files = RawFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // 20x50 doubles twice, to 80x200, where the height passes 127.
    EXPECT_NE(name.find("_80x200.raw"), std::string::npos) << name;
    const std::vector<uint32_t> raw = Read(files[0]);
    // Colour half only, four times the size each way, nearest neighbour.
    ASSERT_EQ(raw.size(), 80u * 200u);
    EXPECT_EQ(raw[0], pixels[0]);
    EXPECT_EQ(raw[3], pixels[0]);
    // Each source pixel covers four columns, so column 3 still belongs to pixel 0 and column 4
    // starts pixel 1. The last sample, column 79 of row 199, maps to 79 / 4 = 19 and 199 / 4 = 49.
    EXPECT_EQ(raw[4], pixels[1]);
    EXPECT_EQ(raw[80 * 199 + 79], pixels[49 * 20 + 19]);
    fs::remove(files[0]);

    // One side is zero in each case while the address and row bytes stay usable, so the size alone
    // must stop the output.
    for (auto [w, h] : {std::pair{0u, 50u}, std::pair{20u, 0u}}) {
        CImageBuffer empty(w, h, kPixelFormatARGB32, 20 * 4, pixels.data());
        empty.DebugShow(false, true, true);
        EXPECT_TRUE(RawFiles().empty()) << w << "x" << h;
    }
}

TEST_F(DebugShowTest, RawFilesHoldTheRowsTopToBottomOrFlipped)
{
    // Both sides are at least 128, so nothing is magnified and the file can be compared with the
    // source pixel by pixel.
    const uint32_t w = 130, h = 140;
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x);  // blue
            p[1] = uint8_t(y);  // green
            p[2] = 7;           // red
            p[3] = 0;           // unused in XRGB
        }
    CImageBuffer buffer(w, h, kPixelFormatXRGB32, w * 4, pixels.data());
    for (bool flip : {false, true}) {
        buffer.DebugShow(false, true, flip);
        const auto files = RawFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_NE(files[0].filename().string().find("_130x140.raw"), std::string::npos);
        const std::vector<uint32_t> raw = Read(files[0]);
        ASSERT_EQ(raw.size(), size_t(w) * h);
        const uint32_t firstRowSource = flip ? h - 1 : 0;
        // The top byte is masked off because reading XRGB sets it to 255. Green holds the source
        // row, so the first value carries 0 unflipped and 139 flipped.
        EXPECT_EQ(raw[0] & 0x00FFFFFFu, (7u << 16) | (firstRowSource << 8) | 0u) << flip;
        EXPECT_EQ(raw[5] & 0xFFu, 5u);
        // Removed so that the next pass again finds exactly one file.
        fs::remove(files[0]);
    }
}

struct ShownWindow {
    std::string title;
    int width = 0, height = 0;
};

// Runs while DebugShow is still blocking, which is the time to ask for title and size: the window
// is gone once the call returns. SDL ignores the return value of an event watch.
int WatchWindows(void* data, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN)
        if (SDL_Window* window = SDL_GetWindowFromID(event->window.windowID)) {
            auto* shown = static_cast<ShownWindow*>(data);
            shown->title = SDL_GetWindowTitle(window);
            SDL_GetWindowSize(window, &shown->width, &shown->height);
        }
    return 0;
}

TEST_F(DebugShowTest, TheWindowShowsColourAndAlphaSideBySideUntilAClick)
{
    // Window surfaces in memory: the accelerated path would load and unload
    // the OpenGL driver around each window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    host::events::FlushEvents();
    struct Case {
        uint32_t format;
        // ARGB32 has alpha, so the picture is 2 * 130 = 260 wide; XRGB32 has none and stays at
        // 130.
        int expectedWidth;
    };
    // Large enough not to be magnified.
    for (const Case c : {Case{kPixelFormatARGB32, 260}, Case{kPixelFormatXRGB32, 130}}) {
        std::vector<uint32_t> pixels(130 * 130, 0xFF336699u);
        CImageBuffer buffer(130, 130, c.format, 130 * 4, pixels.data());
        ShownWindow shown;
        SDL_AddEventWatch(WatchWindows, &shown);
        // The click is waiting already: the call returns after it.
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            // Press must be queued before release, as DebugShow ignores a release with no press
            // before it.
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            SDL_PushEvent(&e);
        }
        buffer.DebugShow(true, false, false);
        // The watch holds a pointer to the local variable shown, so it has to be removed before
        // the loop body ends.
        SDL_DelEventWatch(WatchWindows, &shown);
        EXPECT_EQ(shown.title, "CImageBuffer");
        EXPECT_EQ(shown.width, c.expectedWidth);
        EXPECT_EQ(shown.height, 130);
        EXPECT_TRUE(RawFiles().empty());
    }
}

} // namespace
