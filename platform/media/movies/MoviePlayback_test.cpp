/*
 * Generates small movies, plays them through the movie player and checks what came out: pixels,
 * texture size, OpenGL state, sound samples and log lines. The playback fixture sets up a
 * temporary home, a window with a context and a stepped clock. A hook installed before each play
 * reads the frame back after it is drawn and before it is shown, and appends it to a record that
 * the test inspects once the play call returns. Clock, hook, registry and input state belong to
 * the whole process, so the fixture resets them around each test. Picture placement and the
 * continue test are checked without playing a movie.
 */
#include "platform/media/movies/MoviePlayback.h"

#include "Pellum/CHWindow.h"
#include "Pellum/CWindowManager.h"
#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/events/EventLoop.h"
#include "host/fs/SpecialFolders.h"
#include "host/gl/GLContext.h"
#include "host/sound/SoundManager.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/movies/CQuickTimeMovie.h"
#include "platform/media/movies/MovieFixtures_test.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using movietest::Colour;
using movietest::MovieSpec;

// Expected values follow from scale, then centring. The 300 by 600 movie is scaled by 768 / 600 =
// 1.28 to 384 by 768, so left is (1024 - 384) / 2 = 320 and right is 320 + 384 = 704.
TEST(MoviePicture, FitsTheMovieIntoTheTargetKeepingItsShape)
{
    struct Case {
        const char* name;
        Rect target;  // top, left, bottom, right
        float movieW, movieH;
        bool shrinkOnly;
        // Fractions are dropped from origin and size separately: 720 by 400 at 1024 / 720 is 568.9
        // high with a margin of 99.6, which gives top 99 and bottom 99 + 568 = 667, not 668.
        Rect expected;
    };
    // In the last case the 2048 wide target shrinks by half to 1024 by 384, and the movie fits
    // into that as 512 by 384. The leftover height would centre it at 192; half of that gives top
    // 96 and bottom 480.
    const Case cases[] = {
        {"4:3 fills the window", {0, 0, 768, 1024}, 640, 480, false, {0, 0, 768, 1024}},
        {"wide gets bands", {0, 0, 768, 1024}, 720, 400, false, {99, 0, 667, 1024}},
        {"shrink-only keeps a small movie", {0, 0, 768, 1024}, 320, 240, true, {264, 352, 504, 672}},
        {"shrink-only still shrinks", {0, 0, 768, 1024}, 2048, 1536, true, {0, 0, 768, 1024}},
        {"tall gets side bands", {0, 0, 768, 1024}, 300, 600, false, {0, 320, 768, 704}},
        // The target is scaled into the port; the margin counts half.
        {"target wider than the port", {0, 0, 768, 2048}, 640, 480, false, {96, 256, 480, 768}},
    };
    for (const Case& c : cases) {
        // Sizes go in width first, while the Rect values above start with top, so 768 comes first
        // there and second here.
        const Rect r = ComputeMoviePictureRect(c.target, 1024, 768, c.movieW, c.movieH, c.shrinkOnly);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
    // 700 lies between 43 * 16 = 688 and 44 * 16 = 704 and goes up; an exact multiple stays as it
    // is.
    EXPECT_EQ(MovieBufferWidth(700), 704);
    EXPECT_EQ(MovieBufferWidth(704), 704);
    EXPECT_EQ(MovieBufferWidth(1), 16);
}

// The event clock of the playback tests moves a small step each time the main
// thread reads it, so a movie's time follows the player's own progress rather
// than the machine's load: no frame is late unless a test moves the clock on.
constexpr double kClockStep = 0.0005;
// Atomic because threads other than the main one may read the clock while the main thread counts.
std::atomic<uint64_t> gClockReads{0};
std::atomic<double> gClockAhead{0};  // seconds a test moved the clock on

// Other threads see the current time without moving it; if their reads counted too, movie time
// would depend on thread scheduling. fetch_add returns the old count, hence the + 1. 200 reads on
// the main thread make 0.1 seconds.
double SteppedClock()
{
    const uint64_t reads = host::events::IsMainThread() ? gClockReads.fetch_add(1) + 1 : gClockReads.load();
    return double(reads) * kClockStep + gClockAhead.load();
}

// A window, its OpenGL context and the Win32 layer's input, for movies.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home and data folders must point into the temporary directory before the registry
        // file is opened in the user domain, or the test would work on the real user's files.
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        ASSERT_EQ(OpenRegistryFile("Movie Tests:Input.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        // Input left over from an earlier test would make the continue test report a held key or
        // button.
        host::events::FlushEvents();
        ResetInputState();
        context_ = std::make_unique<COpenGLContext>();
        ASSERT_NE(context_->Create(8, 8, 8, 8, 24, 8, 0, COpenGLContext::kDoubleBuffered, nullptr, false), nullptr)
            << host::gl::LastError();
        window_ = context_->GetAGLContext()->CreateCompatibleWindow(kPortW, kPortH);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(context_->SetDrawable(window_, true));
        // The frame hook and the tests call OpenGL directly, so this context has to be current on
        // the test's thread.
        ASSERT_TRUE(SetCurrentGLContext(context_.get()));
        // Both parts of the time go back to zero before the clock is installed, so each test
        // starts from the same moment.
        gClockReads = 0;
        gClockAhead = 0;
        host::events::SetEventClock(&SteppedClock);
    }
    // Runs even when an assertion in SetUp failed, so it has to cope with a fixture that is half
    // built.
    void TearDown() override
    {
        host::events::SetEventClock(nullptr);
        // The hook's data pointer refers to a local of the test body, which is gone by now.
        SetMovieFrameDrawnProc(nullptr, nullptr);
        // The context is made non-current before it is destroyed, and destroyed before the window
        // it draws into.
        SetCurrentGLContext(nullptr);
        context_.reset();
        // Still null if SetUp stopped before the window was created.
        if (window_)
            SDL_DestroyWindow(window_);
        // Saving is off during the close and on again afterwards, because the registry object is
        // shared with the tests that follow.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
    // path comes back even if writing failed, with the failure already recorded.
    std::string Write(const char* name, const MovieSpec& spec)
    {
        const std::string path = (temp_.path() / name).string();
        std::string why;
        EXPECT_TRUE(movietest::WriteMovie(path, spec, &why)) << why;
        return path;
    }
    // The opaque handle is the SDL window pointer itself, cast.
    WindowRef Window() const { return reinterpret_cast<WindowRef>(window_); }
    static Rect Port() { return Rect{0, 0, kPortH, kPortW}; }

    // A 4:3 port. The pixel positions in Capture are fixed numbers for this size, so they must
    // change with it.
    static constexpr int kPortW = 160;
    static constexpr int kPortH = 120;
    ry::test::TempDir temp_;
    std::unique_ptr<COpenGLContext> context_;
    SDL_Window* window_ = nullptr;
};

// What the hook recorded, one entry per drawn frame in drawing order; the hook's data pointer
// refers to it.
struct Seen {
    struct Frame {
        UInt8 centre[4];
        UInt8 band[4];
        GLint textureWidth;
        // Horizontal texture coordinate at the picture's far edge, in texels, since rectangle
        // textures do not use the 0 to 1 range.
        float lastS;
    };
    std::vector<Frame> frames;
};

// Must run while the player's texture and vertex arrays are still bound and before the buffers are
// swapped, as it asks OpenGL for the current state of each.
void Capture(UInt32, void* data)
{
    auto* seen = static_cast<Seen*>(data);
    Seen::Frame f{};
    glReadPixels(80, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, f.centre);
    // OpenGL counts rows from the bottom, so row 3 is near the lower edge. A 2:1 movie fills 160
    // by 80 of the port and leaves bands of 20 rows, and row 3 lies in the lower one.
    glReadPixels(80, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, f.band);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_WIDTH, &f.textureWidth);
    void* pointer = nullptr;
    // The coordinates are read straight from client memory. Vertices are five floats apart, so
    // float 5 from the first s is the s of the next vertex.
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    if (pointer)
        std::memcpy(&f.lastS, static_cast<const float*>(pointer) + 5, sizeof(float));  // vertex 1's s
    seen->frames.push_back(f);
}

// Samples of a 16-bit output file louder than a quiet floor.
size_t LoudSamples(const std::vector<uint8_t>& written)
{
    // Takes the bytes as signed samples in the machine's byte order; a trailing odd byte is left
    // out by the division by two.
    const auto* samples = reinterpret_cast<const int16_t*>(written.data());
    size_t loud = 0;
    for (size_t i = 0; i < written.size() / 2; ++i)
        loud += std::abs(samples[i]) > 3000 ? 1 : 0;
    return loud;
}

// Captures like Capture; at the last frame it waits, the movie still playing,
// until the output's own thread has written the tone to the output file.
struct SeenWithTone : Seen {
    std::string audioFile;
    // The hook waits when this many frames have been recorded, so it must match the number the
    // movie will draw.
    size_t frameCount = 0;
};

// Loud samples in the file, read from its start until more than `enough`
// are found (the tone starts with the file; the silence after it is long).
size_t LoudSamplesUpTo(const std::string& path, size_t enough)
{
    // A file that cannot be opened counts as silent, which lets the polling caller simply try
    // again.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::vector<uint8_t> chunk(64 * 1024);
    size_t loud = 0;
    size_t got = 0;
    while (loud <= enough && (got = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
        // Drops half a sample at the end of what has been written so far: 4097 bytes read become
        // 4096.
        chunk.resize(got & ~size_t(1));
        loud += LoudSamples(chunk);
        // Back to full size, because the next read takes its length from the vector.
        chunk.resize(64 * 1024);
    }
    std::fclose(f);
    return loud;
}

void CaptureAndAwaitTone(UInt32 frame, void* data)
{
    // Capture casts the same untyped pointer to Seen, so Seen has to remain the first base at the
    // start of the derived object.
    Capture(frame, data);
    auto* seen = static_cast<SeenWithTone*>(data);
    if (seen->frames.size() != seen->frameCount)
        return;
    // Real time, not the stepped clock: the main thread is held here and does not read the event
    // clock, so movie time stands still and the movie cannot end. The bound turns a missing tone
    // into a failed check instead of a hang.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LoudSamplesUpTo(seen->audioFile, 1000) <= 1000 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Compares red, green and blue and ignores alpha. The tolerance absorbs the loss from encoding and
// colour conversion, yet is far smaller than the distance between the colours a test tells apart.
bool Near(const UInt8* got, Colour want, int tolerance = 24)
{
    return std::abs(got[0] - want.r) <= tolerance && std::abs(got[1] - want.g) <= tolerance &&
           std::abs(got[2] - want.b) <= tolerance;
}

TEST_F(PlaybackTest, PlaysColoursIntoThePictureAndLeavesTheStateAsItWas)
{
    const std::string audioFile = (temp_.path() / "movie_sound.raw").string();
    // SDL's disk driver writes the samples to a file instead of a device. The variables have to be
    // set before the output is opened.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    host::sound::SetManualOutput(false);

    // 2:1 in a 4:3 port: bands above and below.
    MovieSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.timeBase = 600;
    // 90 of 600 ticks is 0.15 seconds a frame, so six frames last 0.9 seconds, as long as the
    // tone.
    spec.frameTicks = 90;
    const Colour red{230, 20, 20}, green{20, 220, 40}, blue{30, 40, 220};
    spec.frames = {red, red, green, green, blue, blue};
    spec.toneSeconds = 0.9;
    spec.toneHz = 660;
    const CFile file(CString(Write("colours.nut", spec).c_str()), kCFURLPOSIXPathStyle);

    // State the caller had set.
    COpenGLStateCache& cache = context_->StateCache();
    // These values differ from OpenGL's defaults, so a player that reset the state instead of
    // restoring it would be noticed.
    cache.SetEnable(GL_DEPTH_TEST, true);
    cache.SetEnable(GL_BLEND, true);
    cache.SetClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    cache.SetColor(0.5f, 0.25f, 0.75f, 1.0f);
    cache.SetViewport(1, 2, 30, 40);
    glMatrixMode(GL_TEXTURE);
    GLfloat projectionBefore[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);

    // Which texture path the frames took.
    RecordProperty("ycbcr_texture", context_->IsExtensionSupported(CString("GL_MESA_ycbcr_texture")) ? 1 : 0);
    SeenWithTone seen;
    seen.audioFile = audioFile;
    seen.frameCount = spec.frames.size();
    SetMovieFrameDrawnProc(&CaptureAndAwaitTone, &seen);
    PlayMovieFile(file, Window(), Port(), false, nullptr, context_.get());
    // Closed before the sound file is read below, so that nothing is still writing to it.
    host::sound::CloseOutput();
    host::sound::SetManualOutput(true);

    // On the stepped clock no frame is late: each is drawn once, in order.
    ASSERT_EQ(seen.frames.size(), spec.frames.size());
    for (size_t i = 0; i < spec.frames.size(); ++i)
        EXPECT_TRUE(Near(seen.frames[i].centre, spec.frames[i])) << "frame " << i;
    bool sawRed = false, sawGreen = false, sawBlue = false;
    for (const Seen::Frame& f : seen.frames) {
        sawRed |= Near(f.centre, red);
        sawGreen |= Near(f.centre, green);
        sawBlue |= Near(f.centre, blue);
        // The caller's clear colour is a dark blue, so black bands show that the player cleared
        // with its own. The tolerance is tight because no decoded colour is involved here.
        EXPECT_TRUE(Near(f.band, Colour{0, 0, 0}, 2)) << int(f.band[0]) << " " << int(f.band[1]);
        EXPECT_EQ(f.textureWidth, 64);
        EXPECT_EQ(f.lastS, 64.0f);
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawGreen);
    EXPECT_TRUE(sawBlue);

    // The context's state is what it was.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // The player needs texture and arrays for its quad; they were off before and must be off
    // again.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    GLfloat clear[4], colour[4], projection[16];
    GLint viewport[4], mode = 0, texture = -1;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &texture);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(clear[1], 0.3f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(mode, GL_TEXTURE);
    EXPECT_EQ(texture, 0);
    // An exact comparison, as a restored matrix should hold the same bits, not merely close
    // values.
    EXPECT_EQ(std::memcmp(projection, projectionBefore, sizeof(projection)), 0);
    glMatrixMode(GL_MODELVIEW);
    // OpenGL keeps an error until it is asked for, so this covers the playback as well as the
    // queries above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The tone reached the output.
    const std::vector<uint8_t> written = movietest::ReadFile(audioFile);
    ASSERT_GT(written.size(), 4000u);
    EXPECT_GT(LoudSamples(written), 1000u);
}

// The centre of the picture as the window's surface holds it, for movies
// played without a context.
struct SeenOnSurface : Seen {
    SDL_Window* window = nullptr;
};

// Counterpart of Capture for playback without a context. Without a surface it still records a
// frame, all zero, so the frame count holds and the colour check fails.
void CaptureSurface(UInt32, void* data)
{
    auto* seen = static_cast<SeenOnSurface*>(data);
    SDL_Surface* surface = SDL_GetWindowSurface(seen->window);
    Seen::Frame f{};
    if (surface) {
        SDL_LockSurface(surface);
        // Rows are pitch bytes apart, which may be more than width times pixel size.
        const auto* row = static_cast<const UInt8*>(surface->pixels) + size_t(surface->h / 2) * size_t(surface->pitch);
        Uint32 pixel = 0;
        // Copies just the bytes a pixel has into a zeroed value, as the surface may use fewer than
        // four.
        std::memcpy(&pixel, row + size_t(surface->w / 2) * surface->format->BytesPerPixel,
                    surface->format->BytesPerPixel);
        SDL_GetRGBA(pixel, surface->format, &f.centre[0], &f.centre[1], &f.centre[2], &f.centre[3]);
        SDL_UnlockSurface(surface);
    }
    seen->frames.push_back(f);
}

TEST_F(PlaybackTest, AMovieThatEndsLateStillDrawsItsLastFrame)
{
    // The machine stalls after the first frame, past the movie's end: the
    // frames between are skipped, and the task that ends the movie puts the
    // last one into the buffer.
    MovieSpec spec;
    const Colour first{100, 100, 100}, last{30, 40, 220};
    spec.frames.assign(8, Colour{220, 40, 40});
    spec.frames.front() = first;
    spec.frames.back() = last;
    const CFile file(CString(Write("late.nut", spec).c_str()), kCFURLPOSIXPathStyle);
    for (const bool withContext : {true, false}) {
        // The first round left the clock two minutes ahead; the second starts without that lead.
        gClockAhead = 0;
        SeenOnSurface seen;
        seen.window = window_;
        // Static, so that the lambda can use it without a capture; one with a capture would not
        // convert to the plain function pointer the hook takes.
        static MovieFrameDrawnProc capture;
        capture = withContext ? &Capture : &CaptureSurface;
        SetMovieFrameDrawnProc(
            [](UInt32 frame, void* data) {
                capture(frame, data);
                // One minute is far beyond the end of eight frames. Frame one is drawn, the clock
                // jumps, and the next drawing is the last frame, which makes two in all.
                gClockAhead = gClockAhead + 60.0;
            },
            &seen);
        PlayMovieFile(file, Window(), Port(), false, nullptr, withContext ? context_.get() : nullptr);
        ASSERT_EQ(seen.frames.size(), 2u) << "with a context: " << withContext;
        EXPECT_TRUE(Near(seen.frames[0].centre, first)) << "with a context: " << withContext;
        EXPECT_TRUE(Near(seen.frames[1].centre, last)) << "with a context: " << withContext;
    }
}

// The texture is 704 wide but the coordinate stops at 700, so the four padding columns never
// appear in the picture.
TEST_F(PlaybackTest, AWideMovieUsesABufferRoundedToSixteen)
{
    MovieSpec spec;
    spec.width = 700;
    spec.height = 16;
    spec.frames.assign(2, Colour{200, 200, 200});
    const CFile file(CString(Write("wide.nut", spec).c_str()), kCFURLPOSIXPathStyle);
    Seen seen;
    SetMovieFrameDrawnProc(&Capture, &seen);
    PlayMovieFile(file, Window(), Port(), false, nullptr, context_.get());
    ASSERT_FALSE(seen.frames.empty());
    EXPECT_EQ(seen.frames[0].textureWidth, 704);
    EXPECT_EQ(seen.frames[0].lastS, 700.0f);
}

// The lines the shared log writes to the console while a call runs that
// name the word.
int LoggedLines(const std::function<void()>& call, const std::string& word)
{
    // Console output is on just for the call and the log is left with no outputs afterwards.
    CDebugLog::GetInstance()->SetOutputs(kLogConsole);
    testing::internal::CaptureStderr();
    call();
    CDebugLog::GetInstance()->SetOutputs(0);
    const std::string text = testing::internal::GetCapturedStderr();
    int n = 0;
    // Counts occurrences, so the word passed should be one that a log line contains once.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

TEST_F(PlaybackTest, FilesThatCannotBePlayedReturnAtOnce)
{
    Seen seen;
    SetMovieFrameDrawnProc(&Capture, &seen);
    // A file the decoder cannot open, whole or cut from a real movie, is
    // refused with one log line; a missing one with none.
    MovieSpec spec;
    spec.container = "mp4";
    spec.frames.assign(4, Colour{200, 40, 40});
    const std::vector<uint8_t> whole = movietest::ReadFile(Write("whole.m4v", spec));
    // Makes sure the 40 bytes taken below are a real cut and stay inside the vector.
    ASSERT_GT(whole.size(), 64u);
    const struct {
        const char* what;
        // Built from a range and written by size, so zero bytes inside the movie data survive.
        std::string bytes;
    } bad[] = {
        {"words", "this is no movie"},
        {"the first 40 bytes of a movie", std::string(whole.begin(), whole.begin() + 40)},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        const std::string junk = (temp_.path() / "junk.m4v").string();
        FILE* f = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(b.bytes.data(), 1, b.bytes.size(), f);
        std::fclose(f);
        EXPECT_EQ(LoggedLines(
                      [&] {
                          PlayMovieFile(CFile(CString(junk.c_str()), kCFURLPOSIXPathStyle), Window(), Port(), false,
                                        nullptr, context_.get());
                      },
                      "junk.m4v refused"),
                  1);
    }
    EXPECT_EQ(LoggedLines(
                  [&] {
                      PlayMovieFile(CFile(CString((temp_.path() / "missing.m4v").c_str()), kCFURLPOSIXPathStyle),
                                    Window(), Port(), false, nullptr, context_.get());
                  },
                  "refused"),
              0);
    MovieSpec soundOnly;
    // Zero width gives a movie with sound and no picture, for which the hook must not be called.
    soundOnly.width = 0;
    soundOnly.toneSeconds = 0.2;
    PlayMovieFile(CFile(CString(Write("sound.nut", soundOnly).c_str()), kCFURLPOSIXPathStyle), Window(), Port(), false, nullptr,
                  context_.get());
    // The same record was installed for all the plays above, so one check covers them all.
    EXPECT_TRUE(seen.frames.empty());
}

TEST_F(PlaybackTest, AKeyOrTheMouseButtonDownStopsTheMovieAndIsNotPassedOn)
{
    WNDCLASSEXA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MovieInputWindow";
    RegisterClassExA(&wc);
    HWND hWnd = CreateWindowExA(0, "MovieInputWindow", "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    CWindowManager::Get().SetActiveWindow(WindowFromHandle(hWnd));
    // SDL input events name their window by id, so the made-up events need the id of the SDL
    // window behind this handle.
    const Uint32 id = SDL_GetWindowID(Pellum_SDLWindow(Pellum_GetMacWindow(hWnd)));
    // Fetching messages is what carries pushed SDL events into the input state; the messages
    // themselves are discarded.
    auto drain = [] {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    };
    // Drains before returning, so the key state is already up to date when the continue test is
    // asked.
    auto key = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        e.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&e);
        drain();
    };
    auto click = [&](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        SDL_PushEvent(&e);
        drain();
    };
    drain();
    EXPECT_TRUE(MovieContinueCheck());
    key(SDL_KEYDOWN);
    EXPECT_FALSE(MovieContinueCheck());
    key(SDL_KEYUP);
    EXPECT_TRUE(MovieContinueCheck());
    click(SDL_MOUSEBUTTONDOWN);
    EXPECT_FALSE(MovieContinueCheck());
    click(SDL_MOUSEBUTTONUP);
    EXPECT_TRUE(MovieContinueCheck());

    // Held before the movie starts: it stops after its first pass.
    MovieSpec spec;
    // Three seconds: the first frame grey, the rest (the last drawn even when
    // late ones are skipped) another colour.
    const Colour first{100, 100, 100};
    spec.frames.assign(30, Colour{220, 40, 40});
    spec.frames[0] = first;
    const CFile file(CString(Write("long.nut", spec).c_str()), kCFURLPOSIXPathStyle);
    key(SDL_KEYDOWN);
    Seen seen;
    SetMovieFrameDrawnProc(&Capture, &seen);
    PlayMovieFile(file, Window(), Port(), false, &MovieContinueCheck, context_.get());
    // Stopping before the first drawing or right after it are both accepted.
    EXPECT_LE(seen.frames.size(), 1u);
    for (const Seen::Frame& f : seen.frames)
        EXPECT_TRUE(Near(f.centre, first)) << "a later frame was drawn";
    key(SDL_KEYUP);

    // The button is down; its release waits in the queue when the movie
    // starts. The movie ends at once and the release is dropped with it.
    click(SDL_MOUSEBUTTONDOWN);
    SDL_Event up{};
    up.type = SDL_MOUSEBUTTONUP;
    up.button.windowID = id;
    up.button.button = SDL_BUTTON_LEFT;
    // Pushed without draining, unlike in click, so the input state still has the button down when
    // the movie starts.
    SDL_PushEvent(&up);
    PlayMovieFile(file, Window(), Port(), false, &MovieContinueCheck, context_.get());
    host::events::LoopEvent left;
    const host::events::EventTypeSpec mouse[] = {{host::events::kEventClassMouse, host::events::kEventMouseDown},
                                                 {host::events::kEventClassMouse, host::events::kEventMouseUp}};
    // A zero timeout looks at the queue without waiting; timing out means that no mouse event was
    // left for the caller.
    EXPECT_EQ(host::events::ReceiveNextEvent(mouse, 2, 0, &left), host::events::kEventLoopTimedOutErr);
    // The release never reached the input state, so the button would otherwise still count as
    // held.
    ResetInputState();
    DestroyWindow(hWnd);
}

} // namespace

// The pad part of the continue test, on a virtual pad.
#include "Tevra/Source/DirectInput/GamePadTestSupport.h"

namespace {

// Needs neither window nor context, since it asks the continue test directly and plays nothing.
class MoviePadTest : public padtest::PadFixture {};

TEST_F(MoviePadTest, APadButtonDownStopsTheMovie)
{
    // The two ids must equal those passed to Attach, or the description would not belong to the
    // pad.
    WriteDescription("pad.plist", {padtest::Num("VendorID", 0x1234), padtest::Num("ProductID", 0x5678),
                                   padtest::Str("CGPDeviceType", "XBox"), padtest::Str("ButtonA", "9:1")});
    Start();
    padtest::VirtualPad& pad = Attach(0x1234, 0x5678, 1, 1, 0);
    Sync();
    ResetInputState();
    EXPECT_TRUE(MovieContinueCheck());
    // A virtual button's new value takes effect when SDL next updates its joysticks, so Pump has
    // to come before the check.
    SDL_JoystickSetVirtualButton(pad.joystick, 0, 1);
    Pump();
    EXPECT_FALSE(MovieContinueCheck());
    SDL_JoystickSetVirtualButton(pad.joystick, 0, 0);
    Pump();
    EXPECT_TRUE(MovieContinueCheck());
}

} // namespace
