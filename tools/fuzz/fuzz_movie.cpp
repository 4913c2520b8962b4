// Movies from memory: demuxed, decoded and converted for a while on a clock
// that runs fast, so every frame of a short input is reached.
#include "host/events/EventLoop.h"
#include "host/sound/SoundManager.h"
#include "platform/media/movies/CQuickTimeMovie.h"
#include "platform/media/movies/MovieToolbox.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Opens the input as a movie, points its video at a buffer sized from the movie box and plays it
// on a clock moved by hand. FuzzClock is installed once as the event clock, and gClock runs on
// from one input to the next.
double gClock = 0;
double FuzzClock()
{
    return gClock;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const bool ready = [] {
        host::sound::SetManualOutput(true);
        QuickTimeEnter(1);
        host::events::SetEventClock(&FuzzClock);
        return true;
    }();
    (void)ready;
    static const char* const kHints[] = {nullptr, "video/quicktime", "audio/x-wav", "video/x-nut", "video/avi"};
    // The hint byte is also the first byte of the movie data, since the whole input is passed on.
    const char* hint = size > 0 ? kHints[data[0] % 5] : nullptr;
    movies::Movie movie = nullptr;
    if (movies::NewMovieFromMemory(data, size, hint, &movie) != noErr)
        return 0;
    Rect box;
    movies::GetMovieBox(movie, &box);
    // Four bytes per pixel match the BGRA stride; the extra 4 keep the buffer non-empty for an
    // empty box.
    std::vector<uint8_t> pixels(size_t(box.right) * size_t(box.bottom) * 4 + 4);
    movies::SetMovieVideoOutput(movie, pixels.data(), box.right * 4, movies::PixelFormat::kBGRA);
    movies::CountMovieVideoFrames(movie);
    movies::StartMovie(movie);
    // The cap of 200 steps, 10 clock units in all, ends the loop for a movie that never reports
    // done.
    for (int i = 0; i < 200 && !movies::IsMovieDone(movie); ++i) {
        gClock += 0.05;
        movies::MoviesTask(movie);
    }
    movies::SetMovieTimeValue(movie, movies::GetMovieDuration(movie) / 2);
    movies::MoviesTask(movie);
    movies::DisposeMovie(movie);
    return 0;
}
