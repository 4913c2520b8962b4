/*
 * Exercises the movie player, the counted toolbox entry and the toolbox's own loading, drawing and
 * ending, on small movies and tones made at run time. Tests that need a movie file write it to the
 * temporary directory and remove it at the end. Playback moves forward either through RunUntil,
 * which pumps the event loop and the movie task, or by hand on a replaced event clock. Tests that
 * call the toolbox without a player bracket the work with QuickTimeEnter(1) and QuickTimeExit(1).
 * The entry count is shared by the process, so those calls must balance.
 */
#include "platform/media/movies/CMoviePlayer.h"

#include "host/events/EventLoop.h"
#include "host/sound/SoundManager.h"
#include "platform/media/movies/MovieFixtures_test.h"
#include "platform/media/movies/SoundPlayers.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using movietest::MovieSpec;

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name;
}

// Runs the event loop (timers and the movie task) until done or a bound
// generous enough for a loaded machine.
constexpr double kGenerousSeconds = 60.0;
// The condition is tested before each pump, so one that already holds returns true without running
// anything. The deadline is read from the event clock: on a clock that stands still, such as
// StillClock, it would never arrive.
template <typename F>
bool RunUntil(F done, double seconds)
{
    const double end = host::events::GetCurrentEventTime() + seconds;
    while (!done()) {
        if (host::events::GetCurrentEventTime() > end)
            return false;
        host::events::LoopEvent e;
        // The result is ignored: whether an event came or the short wait ran out, the movies are
        // given time next.
        host::events::ReceiveNextEvent(nullptr, 0, 0.01, &e);
        movies::MoviesTask(nullptr);
    }
    return true;
}

// Holds the event clock still while it lives: a movie's time does not move.
class StillClock {
public:
    // Only the constancy of the value matters. The destructor takes the replacement out again,
    // also when a failed ASSERT leaves the test early.
    StillClock() { host::events::SetEventClock([] { return 100.0; }); }
    ~StillClock() { host::events::SetEventClock(nullptr); }
};

// Keeps the messages in the order they arrive. The parameter stays a bare pointer, so it can still
// be compared after its object is gone, but not followed.
class Listener : public CMsgListener {
public:
    std::vector<std::pair<UInt32, void*>> messages;
    void ListenToMessage(UInt32 message, void* parameter) override { messages.push_back({message, parameter}); }
};

TEST(MovieToolboxEntry, TwoMoviesEnterOnceAndTheLastExitLeaves)
{
    // The start count keeps growing over the life of the process, so the test compares against its
    // value now instead of a fixed number.
    const UInt32 startsBefore = movies::GetMoviesStartCount();
    // The exact counts below hold only from zero; an entry left open by an earlier test stops this
    // one here.
    ASSERT_EQ(GetQuickTimeEntryCount(), 0);
    QuickTimeEnter(1);  // the shell's own entry
    {
        CQuickTimeMovie a;
        CQuickTimeMovie b;
        // One explicit entry and two constructors make 3, yet only the step from 0 to 1 starts the
        // toolbox.
        EXPECT_EQ(GetQuickTimeEntryCount(), 3);
        EXPECT_EQ(movies::GetMoviesStartCount(), startsBefore + 1);
        EXPECT_EQ(GetQuickTimeState() & 1, 1u);
    }
    // The two destructors brought the count from 3 to 1, so the shell's entry still keeps the
    // toolbox open.
    EXPECT_TRUE(movies::AreMoviesEntered());
    QuickTimeEnter(0);  // bit 0 clear: not counted
    EXPECT_EQ(GetQuickTimeEntryCount(), 1);
    QuickTimeExit(1);
    EXPECT_FALSE(movies::AreMoviesEntered());
    EXPECT_EQ(GetQuickTimeState() & 1, 0u);
    QuickTimeExit(1);  // one exit too many changes nothing
    EXPECT_EQ(GetQuickTimeEntryCount(), 0);
}

TEST(MoviePlayer, WithoutAMovieTheCallsSayInvalidMovie)
{
    CMoviePlayer player;
    EXPECT_EQ(player.Play(0), movies::invalidMovie);
    EXPECT_EQ(player.Seek(100), movies::invalidMovie);
    EXPECT_EQ(player.Stop(), noErr);  // not playing: nothing to stop
    EXPECT_EQ(player.GetPosition(), 0);
    // 18 is the length of the text without its terminating null.
    EXPECT_NE(player.OpenFromMemory("not a movie at all", 18, CString("video/quicktime")), noErr);
    EXPECT_FALSE(player.GetMovie().HasMovie());
    // A refused open leaves the player just as empty as before, so Play gives the same error as at
    // the start.
    EXPECT_EQ(player.Play(0), movies::invalidMovie);
    EXPECT_EQ(player.GetTimerInterval(), 0.5);
}

// The same WAV bytes go into each player, so the MIME type alone makes the difference. Even under
// "video/mp4" the open succeeds, with no video frames, because the data itself is readable.
TEST(MoviePlayer, MimeTypesMakeSoundOnlyPlayersWhateverTheirCase)
{
    const std::vector<uint8_t> wav = movietest::MakeToneWav(0.2, 440, 22050);
    struct Case {
        const char* mime;
        bool soundOnly;
    };
    const Case cases[] = {{"audio/x-wav", true}, {"AUDIO/MPEG", true}, {"Audio/X-WAV", true}, {"video/mp4", false}};
    for (const Case& c : cases) {
        CMoviePlayer player;
        EXPECT_EQ(player.OpenFromMemory(wav.data(), UInt32(wav.size()), CString(c.mime)), noErr) << c.mime;
        EXPECT_EQ(player.IsSoundOnly(), c.soundOnly) << c.mime;
        EXPECT_TRUE(player.GetMovie().HasMovie()) << c.mime;
        EXPECT_EQ(player.GetVideoFrameCount(), 0u);
    }
}

// Seek and GetPosition count milliseconds while the movie counts ticks of its own scale: 10000 ms
// at 600 ticks a second is 10000 * 600 / 1000 = 6000 ticks.
TEST(MoviePlayer, SeekUsesTheMovieTimeScaleAndCountsFrames)
{
    const std::string path = TempPath("seek_scale.mov");
    MovieSpec spec;
    spec.container = "mov";
    spec.width = 16;
    spec.height = 16;
    spec.timeBase = 600;
    spec.frameTicks = 600;  // one frame a second
    spec.frames.assign(12, movietest::Colour{10, 200, 30});
    std::string why;
    ASSERT_TRUE(movietest::WriteMovie(path, spec, &why)) << why;
    // Declared before the player, so the bytes are destroyed after it; a movie opened from memory
    // reads them in place.
    const std::vector<uint8_t> bytes = movietest::ReadFile(path);

    CMoviePlayer player;
    ASSERT_EQ(player.OpenFromMemory(bytes.data(), UInt32(bytes.size()), CString("video/quicktime")), noErr);
    movies::Movie movie = player.GetMovie().GetMovie();
    ASSERT_EQ(movies::GetMovieTimeScale(movie), 600);
    EXPECT_EQ(player.GetVideoFrameCount(), 12u);
    EXPECT_EQ(player.Seek(10000), noErr);
    EXPECT_EQ(movies::GetMovieTime(movie), 6000);
    EXPECT_EQ(player.GetPosition(), 10000);
    // Twelve frames have eleven gaps of 600 ticks between them, which makes 6600. The bound
    // therefore holds whether or not the duration includes the length of the last frame.
    EXPECT_GE(player.GetMovie().GetStopTime(), 6600);
    std::remove(path.c_str());
}

// Follows a short sound to its natural end. The end is announced to listeners but does not clear
// the playing flag; PauseAll does that, and because the movie is done it does not mark the player
// for resuming.
TEST(MoviePlayer, TheEndBroadcastsAndPauseAllThenClearsAJustEndedPlayer)
{
    host::sound::SetManualOutput(true);
    const std::vector<uint8_t> wav = movietest::MakeToneWav(0.15, 440, 22050);
    // Made with new so that it can be destroyed while the listener is still alive to hear of it.
    auto* player = new CMoviePlayer;
    Listener listener;
    player->AddListener(&listener);
    ASSERT_EQ(player->OpenFromMemory(wav.data(), UInt32(wav.size()), CString("audio/x-wav")), noErr);
    ASSERT_EQ(player->Play(0), noErr);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->IsInstalled());
    ASSERT_TRUE(RunUntil([&] { return !listener.messages.empty(); }, kGenerousSeconds));
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].first, kMsgMovieAtEnd);
    EXPECT_EQ(listener.messages[0].second, player);
    EXPECT_FALSE(player->IsInEndCallback());
    // The end alone leaves the flag; the next pause finds the movie done.
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(CMoviePlayer::PauseAll(), noErr);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->WasPlaying());
    // Nothing was marked as playing, so resuming must not start the finished sound again.
    EXPECT_EQ(CMoviePlayer::ResumeAll(), noErr);
    EXPECT_FALSE(player->IsPlaying());
    delete player;
    ASSERT_EQ(listener.messages.size(), 2u);
    // The listener was never removed by hand, so the player's destruction reaches it as the second
    // message.
    EXPECT_EQ(listener.messages[1].first, kMsgBroadcasterDied);
}

// Goes through the free functions for sound players, which must reach a CMoviePlayer too. Pausing
// takes the player out of its installed state and remembers where it stood.
TEST(MoviePlayer, PauseAllSavesThePositionAndResumeAllGoesOnFromIt)
{
    host::sound::SetManualOutput(true);
    const std::vector<uint8_t> wav = movietest::MakeToneWav(3.0, 440, 22050);
    const StillClock still;  // the position is where Play put it, however slow the machine
    CMoviePlayer player;
    ASSERT_EQ(player.OpenFromMemory(wav.data(), UInt32(wav.size()), CString("audio/x-wav")), noErr);
    ASSERT_EQ(player.Play(1000), noErr);
    // Exact equality is possible only because the clock stands still between Play and this call.
    EXPECT_EQ(player.GetPosition(), 1000);
    PauseSoundPlayers();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.WasPlaying());
    EXPECT_EQ(player.GetResumePosition(), 1000u);
    EXPECT_FALSE(player.IsInstalled());
    ResumeSoundPlayers();
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_GE(player.GetPosition(), 1000);
    EXPECT_EQ(player.Stop(), noErr);
}

TEST(MoviePlayer, TheShutterSoundPlaysFromMemoryOnASoundChannel)
{
    host::sound::SetManualOutput(true);
    const std::vector<uint8_t> wav = movietest::MakeToneWav(0.3, 1000, 22050);
    CMoviePlayer player;
    ASSERT_EQ(player.OpenFromMemory(wav.data(), UInt32(wav.size()), CString("audio/x-wav")), noErr);
    // Taken after the open and before Play, so the one extra channel is the work of Play.
    const UInt32 channelsBefore = host::sound::GetChannelCount();
    ASSERT_EQ(player.Play(0), noErr);
    EXPECT_EQ(host::sound::GetChannelCount(), channelsBefore + 1);
    // Pull the mix by hand: the tone is in it.
    std::vector<float> mix(2 * 4096);
    // 4096 frames of two samples each at 44100 Hz are about 93 ms, well inside the 300 ms tone, so
    // the whole buffer should hold sound.
    host::sound::Render(mix.data(), 4096, 44100);
    double energy = 0;
    for (float s : mix)
        energy += double(s) * s;
    // The mean square of the mix. A sine with a peak of 12000 out of 32768 has about 0.067 at full
    // level, so 0.01 leaves room for a lower volume but not for silence.
    EXPECT_GT(energy / mix.size(), 0.01);
    // The tone has not finished here, so it is Close, not the end of the sound, that gives the
    // channel back.
    player.Close();
    EXPECT_EQ(host::sound::GetChannelCount(), channelsBefore);
}

// Opens a movie cut off at several lengths. A cut may be refused, with the movie pointer left
// null, or accepted, and then playback must still reach its end within the time bound.
TEST(MovieToolbox, UnreadableAndTruncatedDataEndsQuietly)
{
    MovieSpec spec;
    spec.frames.assign(6, movietest::Colour{255, 0, 0});
    spec.toneSeconds = 0.5;
    const std::string path = TempPath("truncated.nut");
    ASSERT_TRUE(movietest::WriteMovie(path, spec));
    const std::vector<uint8_t> whole = movietest::ReadFile(path);
    QuickTimeEnter(1);
    // Every prefix of the file either opens or is refused; none reads past it.
    for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(40), whole.size() / 3, whole.size() / 2,
                       whole.size() - 5}) {
        // A copy of exactly the cut length, so that a read past the cut is also a read past the
        // allocation. It lives until after DisposeMovie, as the movie reads it in place.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + std::min(cut, whole.size()));
        movies::Movie movie = nullptr;
        const OSErr err =
            movies::NewMovieFromMemory(part.empty() ? nullptr : part.data(), part.size(), "video/x-nut", &movie);
        if (err != noErr) {
            EXPECT_EQ(movie, nullptr) << cut;
            continue;
        }
        // The default MovieSpec picture, 64 by 48, at four bytes a pixel.
        std::vector<UInt8> pixels(64 * 48 * 4);
        movies::SetMovieVideoOutput(movie, pixels.data(), 64 * 4, movies::PixelFormat::kBGRA);
        movies::StartMovie(movie);
        const bool ended = RunUntil([&] { return movies::IsMovieDone(movie); }, kGenerousSeconds);
        EXPECT_TRUE(ended) << cut;
        movies::DisposeMovie(movie);
    }
    // The size field after RIFF is little-endian 0x7FFFFFFF, far more than the few bytes that
    // follow. The literal is split because A is a hexadecimal digit: joined, it would be read as
    // part of the \x7f escape.
    const char junk[] = "RIFF\xff\xff\xff\x7f" "AVI LIST";
    movies::Movie movie = nullptr;
    EXPECT_EQ(movies::NewMovieFromMemory(junk, sizeof(junk), "video/avi", &movie), movies::noMovieFound);
    EXPECT_EQ(movies::NewMovieFromFile(TempPath("no such movie.m4v"), &movie), movies::noMovieFound);
    QuickTimeExit(1);
    // These are the complete bytes, so the error can come only from the toolbox having been left.
    EXPECT_EQ(movies::NewMovieFromMemory(whole.data(), whole.size(), nullptr, &movie),
              movies::movieToolboxUninitialized);
    std::remove(path.c_str());
}

// A frame reaches only the pixels of the caller's rows: the bytes between
// rows and after the last one keep what they held, at widths that are no
// multiple of the scaler's blocks.
TEST(MovieToolbox, FramesWriteOnlyInsideTheCallersRows)
{
    for (const int width : {8, 10, 30}) {
        MovieSpec spec;
        spec.width = width;
        spec.height = 6;
        spec.rawVideo = true;
        spec.frames.assign(2, movietest::Colour{0, 200, 0});
        const std::string path = TempPath("rows.nut");
        std::string why;
        ASSERT_TRUE(movietest::WriteMovie(path, spec, &why)) << why;
        QuickTimeEnter(1);
        movies::Movie movie = nullptr;
        ASSERT_EQ(movies::NewMovieFromFile(path, &movie), noErr);
        // The same movie plays twice, first with rows that touch, where only the guard can show a
        // stray write, then with a 12-byte gap after each row.
        for (const int padding : {0, 12}) {
            // Width 10 with padding 12 gives rows of 52 bytes, of which the first 40 are pixels.
            const int rowBytes = width * 4 + padding;
            constexpr size_t kGuard = 256;
            std::vector<UInt8> pixels(size_t(rowBytes) * 6 + kGuard, 0xEE);
            movies::SetMovieVideoOutput(movie, pixels.data(), rowBytes, movies::PixelFormat::kBGRA);
            // The first pass leaves the movie at its end, so it has to be wound back before the
            // second.
            movies::SetMovieTimeValue(movie, 0);
            movies::StartMovie(movie);
            EXPECT_TRUE(RunUntil([&] { return movies::IsMovieDone(movie); }, kGenerousSeconds));
            size_t outside = 0, green = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                // With 52-byte rows, byte 45 lies past the 40 pixel bytes and counts as outside,
                // and so does everything after the sixth row.
                const bool inRow = i < size_t(rowBytes) * 6 && int(i % size_t(rowBytes)) < width * 4;
                // Row lengths here are multiples of 4, so i % 4 names the same channel in every
                // row; in BGRA, 1 is green.
                if (!inRow)
                    outside += pixels[i] != 0xEE;
                else if (i % 4 == 1)
                    green += pixels[i] > 150;
            }
            EXPECT_EQ(outside, 0u) << width << " " << padding;
            EXPECT_EQ(green, size_t(width) * 6) << width << " " << padding;
        }
        movies::DisposeMovie(movie);
        QuickTimeExit(1);
        std::remove(path.c_str());
    }
}

// The width goes 16 past the limit while the height stays small, so the side length alone is what
// gets the movie refused. The fixture itself must be able to write such a file.
TEST(MovieToolbox, FramesAboveTheCapAreRefusedBeforeAnyBuffer)
{
    MovieSpec spec;
    spec.width = movies::kMaxFrameSide + 16;
    spec.height = 16;
    spec.rawVideo = true;
    spec.frames.assign(1, movietest::Colour{0, 0, 0});
    const std::string path = TempPath("wide.nut");
    std::string why;
    ASSERT_TRUE(movietest::WriteMovie(path, spec, &why)) << why;
    QuickTimeEnter(1);
    movies::Movie movie = nullptr;
    EXPECT_EQ(movies::NewMovieFromFile(path, &movie), movies::movieTooLargeErr);
    EXPECT_EQ(movie, nullptr);
    QuickTimeExit(1);
    std::remove(path.c_str());
}

TEST(MovieToolbox, TheLanguageChoosesTheSoundTrackNamedForIt)
{
    // Two files, each with one track: only the track list differs.
    MovieSpec spec;
    // Zero width leaves out the video track, so the file holds the tone alone.
    spec.width = 0;
    spec.toneSeconds = 0.2;
    spec.language = "fra";
    const std::string path = TempPath("french.nut");
    ASSERT_TRUE(movietest::WriteMovie(path, spec));
    QuickTimeEnter(1);
    movies::Movie movie = nullptr;
    ASSERT_EQ(movies::NewMovieFromFile(path, &movie), noErr);
    EXPECT_TRUE(movies::MovieHasSound(movie));
    EXPECT_FALSE(movies::MovieHasVideo(movie));
    movies::SetMovieLanguage(movie, 1);  // French: the track it has already
    EXPECT_TRUE(movies::MovieHasSound(movie));
    movies::DisposeMovie(movie);
    QuickTimeExit(1);
    std::remove(path.c_str());
}

} // namespace

namespace {

// The time FastClock reports, in seconds. It moves only when the test adds to it, so the result
// does not depend on the speed of the machine.
double gFastClock = 0;
double FastClock()
{
    return gFastClock;
}

TEST(MovieToolbox, EveryFrameIsShownAndTheMovieEndsOnAFastClock)
{
    for (const char* container : {"nut", "mov", "avi"}) {
        MovieSpec spec;
        spec.container = container;
        spec.timeBase = 600;
        spec.frameTicks = 25;
        for (int i = 0; i < 24; ++i)
            spec.frames.push_back(movietest::Colour{uint8_t(i * 10), 0, 0});
        // The extension is the same for the three containers and names none of them, so the reader
        // has to recognise the content.
        const std::string path = TempPath("fast_clock.movie");
        std::string why;
        ASSERT_TRUE(movietest::WriteMovie(path, spec, &why)) << why;
        QuickTimeEnter(1);
        // Replaced before the movie is opened and started, so its whole life is measured on the
        // test's clock.
        host::events::SetEventClock(&FastClock);
        gFastClock = 0;
        movies::Movie movie = nullptr;
        ASSERT_EQ(movies::NewMovieFromFile(path, &movie), noErr) << container;
        std::vector<UInt8> pixels(64 * 48 * 4);
        movies::SetMovieVideoOutput(movie, pixels.data(), 64 * 4, movies::PixelFormat::kBGRA);
        // Static because the callback is a lambda without captures, which can reach only such a
        // variable. It is set back to 0 for each container.
        static int shown;
        shown = 0;
        // The callback counts the frame and returns 0, which is noErr, in one expression.
        movies::SetMovieDrawingCompleteProc(
            movie, [](movies::Movie, intptr_t) -> OSErr { return OSErr(++shown * 0); }, 0);
        movies::StartMovie(movie);
        // The bound of 1000 in the loop turns a movie that never ends into a failed expectation
        // instead of a hang.
        int steps = 0;
        // Half a frame a step: no frame is late, so none is skipped.
        while (!movies::IsMovieDone(movie) && steps < 1000) {
            gFastClock += 12.5 / 600.0;
            movies::MoviesTask(movie);
            ++steps;
        }
        EXPECT_TRUE(movies::IsMovieDone(movie)) << container;
        EXPECT_EQ(shown, 24) << container;
        EXPECT_LT(steps, 100) << container;
        movies::DisposeMovie(movie);
        host::events::SetEventClock(nullptr);
        QuickTimeExit(1);
        std::remove(path.c_str());
    }
}

} // namespace
