// Movie frames at 1280 × 720: decoded, converted into the frame buffer,
// uploaded into a rectangle texture and drawn on Mesa, beside the same file
// decoded by libavcodec alone (the anchor). Compare the frames per second.

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/events/EventLoop.h"
#include "host/gl/GLContext.h"
#include "host/sound/SoundManager.h"
#include "platform/media/movies/CQuickTimeMovie.h"
#include "platform/media/movies/MovieFixtures_test.h"
#include "platform/media/movies/MovieToolbox.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <vector>

namespace {

// Plays a generated one-second clip through the whole movie path in one benchmark and through bare
// libavformat and libavcodec calls in the other. Both read the file that MovieFile writes on first
// use. In the first, a hand-driven clock replaces the event clock, so a frame falls due on each
// turn of the loop instead of after a real wait. The movie reports a finished frame through a
// callback that raises a flag, and the loop uploads and draws when it finds the flag up. Opening
// and closing the clip is part of each measured iteration on both sides.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 24;

const std::string& MovieFile()
{
    // The lambda runs on the first call only, so the clip is written once per process and later
    // calls just return its path.
    static const std::string path = [] {
        std::string p = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_movie_720p.nut";
        movietest::MovieSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.timeBase = 600;
        spec.frameTicks = 25;  // 24 frames a second
        // Each frame gets its own colour. At i = 23 the products are 230, 25 and 115, so no
        // channel wraps in its byte; more than 26 frames would.
        for (int i = 0; i < kFrames; ++i)
            spec.frames.push_back(movietest::Colour{uint8_t(i * 10), uint8_t(255 - i * 10), uint8_t(i * 5)});
        movietest::WriteMovie(p, spec);
        return p;
    }();
    return path;
}

// Playback time in seconds. It moves only when the loop moves it, so results do not depend on real
// waiting.
double gClock = 0;
double BenchClock()
{
    return gClock;
}

// Raised by FrameReady and lowered by the loop when it takes the frame; a turn without a new frame
// uploads, draws and counts nothing.
bool gFrameReady = false;
OSErr FrameReady(movies::Movie, intptr_t)
{
    gFrameReady = true;
    return noErr;
}

void BM_MovieFramesToScreen(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    host::sound::SetManualOutput(true);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    COpenGLContext context;
    if (!context.Create(8, 8, 8, 8, 0, 0, 0, COpenGLContext::kDoubleBuffered, nullptr, false)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    SDL_Window* window = context.GetAGLContext()->CreateCompatibleWindow(kWidth, kHeight);
    context.SetDrawable(window, true);
    SetCurrentGLContext(&context);
    QuickTimeEnter(1);
    host::events::SetEventClock(&BenchClock);

    // Rounds the row up to a multiple of 16 pixels: 1280 stays 1280, while a width of 1290 would
    // become 1296. Texture, row bytes and upload all use this padded width.
    const int bufferW = (kWidth + 15) / 16 * 16;
    std::vector<uint8_t> buffer(size_t(bufferW) * kHeight * 4);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    // Allocates the texture once; the loop then replaces its contents, so no storage is created
    // per frame.
    glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, bufferW, kHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 buffer.data());
    glViewport(0, 0, kWidth, kHeight);
    int64_t frames = 0;
    for (auto _ : state) {
        movies::Movie movie = nullptr;
        if (movies::NewMovieFromFile(MovieFile(), &movie) != noErr) {
            state.SkipWithError("movie not readable");
            // Leaves the loop rather than the function, so that the clean-up below still runs.
            break;
        }
        movies::SetMovieVideoOutput(movie, buffer.data(), bufferW * 4, movies::PixelFormat::kBGRA);
        movies::SetMovieDrawingCompleteProc(movie, &FrameReady, 0);
        gClock = 0;
        movies::StartMovie(movie);
        while (!movies::IsMovieDone(movie)) {
            // One frame's length, 25 ticks of 1/600 s or about 0.0417 s, so each turn makes one
            // more frame due.
            gClock += 25.0 / 600.0;
            movies::MoviesTask(movie);
            if (gFrameReady) {
                gFrameReady = false;
                glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, 0, bufferW, kHeight, GL_BGRA,
                                GL_UNSIGNED_INT_8_8_8_8_REV, buffer.data());
                glBegin(GL_QUADS);
                // Rectangle textures are addressed in texels, not 0 to 1. Row 0 goes to the top
                // edge, and stopping at kWidth keeps any padding columns off the screen.
                glTexCoord2f(0, 0);
                glVertex2f(-1, 1);
                glTexCoord2f(kWidth, 0);
                glVertex2f(1, 1);
                glTexCoord2f(kWidth, kHeight);
                glVertex2f(1, -1);
                glTexCoord2f(0, kHeight);
                glVertex2f(-1, -1);
                glEnd();
                context.GetAGLContext()->SwapBuffers();
                ++frames;
            }
        }
        // Waits for the queued drawing, so that its cost falls inside the measured time.
        glFinish();
        movies::DisposeMovie(movie);
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    glDeleteTextures(1, &texture);
    // Takes BenchClock out again, so that later benchmarks in this process do not run on a stopped
    // clock.
    host::events::SetEventClock(nullptr);
    QuickTimeExit(1);
    SetCurrentGLContext(nullptr);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_MovieFramesToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: demuxing and decoding alone.
void BM_MovieFramesDecodedOnly(benchmark::State& state)
{
    int64_t frames = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, MovieFile().c_str(), nullptr, nullptr) < 0) {
            state.SkipWithError("movie not readable");
            break;
        }
        avformat_find_stream_info(format, nullptr);
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(format, packet) >= 0) {
            // Packets of other streams are skipped. One packet may yield no frame, one or several,
            // hence the inner loop until the decoder has none left.
            if (packet->stream_index == stream && avcodec_send_packet(decoder, packet) >= 0)
                while (avcodec_receive_frame(decoder, frame) == 0)
                    ++frames;
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended, so it hands out the frames it
        // still holds back; without it they would be missing from the count.
        avcodec_send_packet(decoder, nullptr);
        while (avcodec_receive_frame(decoder, frame) == 0)
            ++frames;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieFramesDecodedOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
