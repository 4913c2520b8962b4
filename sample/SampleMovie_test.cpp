// The intro movie of the sample set, read back through the game's own movie
// toolbox: its picture size, its frames' colours in their steps and order,
// its length and its sound.
#include "sample/SampleMovie.h"

#include "host/events/EventLoop.h"
#include "host/sound/SoundManager.h"
#include "platform/media/movies/CQuickTimeMovie.h"
#include "platform/media/movies/MovieToolbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Seconds, moved by hand. It sits outside the test because the event clock is a plain function
// without an argument.
double gClock = 0;
double TestClock() { return gClock; }

// Handed to the drawing callback as its refCon: pixels is the buffer the movie draws into, and
// colours gains one entry per picture drawn.
struct Drawn {
    std::vector<uint32_t>* pixels;
    std::vector<sample::IntroColour> colours;
};

OSErr FrameDrawn(movies::Movie, intptr_t refCon)
{
    auto* d = reinterpret_cast<Drawn*>(refCon);
    // The middle pixel, 24 * 64 + 32 = 1568, stands for the whole picture because each is one
    // solid colour.
    const uint32_t bgra = (*d->pixels)[size_t(sample::kIntroHeight / 2) * sample::kIntroWidth + sample::kIntroWidth / 2];
    // Blue is the lowest byte, so 0xDC2828 is read as red 220, green 40, blue 40.
    d->colours.push_back({uint8_t(bgra >> 16), uint8_t(bgra >> 8), uint8_t(bgra)});
    return noErr;
}

// Allows for the rounding and loss of the colour conversion and the encoding. Neighbouring steps
// differ by over 100 in some channel, so one cannot pass for the next.
bool Near(sample::IntroColour a, sample::IntroColour b)
{
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

class SampleMovieTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set back before the clock is installed, so that a test does not start at the time an
        // earlier one ended.
        gClock = 0;
        host::sound::SetManualOutput(true);
        QuickTimeEnter(1);
        host::events::SetEventClock(&TestClock);
    }
    void TearDown() override
    {
        host::events::SetEventClock(nullptr);
        // Pairs with the QuickTimeEnter in SetUp.
        QuickTimeExit(1);
    }
};

TEST_F(SampleMovieTest, TheIntroMovieShowsItsColourStepsInOrderWithItsTone)
{
    std::string bytes, error;
    ASSERT_TRUE(sample::SampleMovie_Bytes(&bytes, &error)) << error;
    std::vector<sample::SampleFile> files;
    // Encodes the movie a second time, so the comparison below checks that two runs give equal
    // bytes.
    sample::SampleMovie_MemoryFiles(&files, &error);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].path.c_str(), sample::kIntroMoviePath);
    EXPECT_EQ(files[0].bytes, bytes) << "the same bytes every time";

    movies::Movie movie = nullptr;
    ASSERT_EQ(movies::NewMovieFromMemory(bytes.data(), bytes.size(), "video/mp4", &movie), noErr);
    Rect box;
    movies::GetMovieBox(movie, &box);
    EXPECT_EQ(box.right - box.left, sample::kIntroWidth);
    EXPECT_EQ(box.bottom - box.top, sample::kIntroHeight);
    EXPECT_TRUE(movies::MovieHasSound(movie));
    EXPECT_EQ(movies::CountMovieVideoFrames(movie), UInt32(sample::kIntroFrames));
    // The duration is in units of the time scale; the division gives seconds, expected to be 2.5
    // within 0.15.
    const double seconds = double(movies::GetMovieDuration(movie)) / movies::GetMovieTimeScale(movie);
    EXPECT_NEAR(seconds, double(sample::kIntroFrames) / sample::kIntroFramesPerSecond, 0.15);

    std::vector<uint32_t> pixels(size_t(sample::kIntroWidth) * sample::kIntroHeight);
    Drawn drawn{&pixels, {}};
    // Each row is 64 * 4 = 256 bytes, with no padding, which is what FrameDrawn's index relies on.
    movies::SetMovieVideoOutput(movie, pixels.data(), sample::kIntroWidth * 4, movies::PixelFormat::kBGRA);
    // The movie keeps the address of the local drawn, which outlives it because the movie is
    // disposed of below.
    movies::SetMovieDrawingCompleteProc(movie, &FrameDrawn, reinterpret_cast<intptr_t>(&drawn));
    movies::StartMovie(movie);
    // Run while the clock is still 0, before the loop moves it to 0.101 and on by a tenth each
    // turn.
    movies::MoviesTask(movie);
    // The tone is on its way to the sound output from the start.
    host::sound::ChannelState sound{};
    ASSERT_NE(movies::GetMovieSoundChannel(movie), nullptr);
    ASSERT_TRUE(host::sound::GetChannelState(movies::GetMovieSoundChannel(movie), &sound));
    EXPECT_TRUE(sound.sounding || sound.queued > 0);
    // One task a frame's time: every frame is due once.
    for (int i = 0; i < sample::kIntroFrames * 3 && !movies::IsMovieDone(movie); ++i) {
        // A little past each frame's time, so that rounding never makes two due at once.
        gClock = (i + 1.0) / sample::kIntroFramesPerSecond + 0.001;
        // The loop's limit of 75 turns, three times the frame count, ends the test even if the
        // movie never reports that it is done.
        movies::MoviesTask(movie);
    }
    movies::MoviesTask(movie);
    EXPECT_TRUE(movies::IsMovieDone(movie));
    movies::DisposeMovie(movie);

    // An assertion that stops the test, since the loop below indexes colours up to this count.
    ASSERT_EQ(drawn.colours.size(), size_t(sample::kIntroFrames));
    for (int i = 0; i < sample::kIntroFrames; ++i) {
        // The same division the encoder uses, so frame 12 is expected in the third colour.
        const sample::IntroColour want = sample::kIntroColours[i / sample::kIntroStepFrames];
        const sample::IntroColour got = drawn.colours[size_t(i)];
        EXPECT_TRUE(Near(got, want)) << "frame " << i << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

} // namespace
