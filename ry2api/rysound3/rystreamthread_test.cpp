/*
 * Drives the streamed player's real thread against recording doubles of the decoder, sound buffer
 * and sound device. The fixture wires these into one player, and each threaded test queues
 * commands, starts the body on its own std::thread, ends it with the quit command and then
 * compares the recorded calls and player fields. Commands run in queue order, so once the join
 * returns, those queued before the quit have been handled and the fields can be read without a
 * lock. While the thread still runs, tests read the play state under its lock and wait by pumping
 * the main event loop.
 */
#include "ry2api/rysound3/rystreamthread.h"

#include "host/events/EventLoop.h"
#include "ry2api/rysound3/RySoundDoubles_test.h"
#include "ry2api/rysound3/ryjobworker.h"
#include "ry2api/rysound3/rysoundreader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Three seconds at 176400 bytes per second: 529200 bytes. The tests' lock sizes follow from it:
// half is 264600, a quarter 132300.
constexpr DWORD kBufferBytes = 3 * 176400;

// A reader that records what the thread asks of it and reads a byte pattern.
class RecordingDecoder : public WavReader {
public:
    int32_t Open(const RySoundArchiveList*, const char* name, WAVEFORMATEX* format, uint32_t*) override
    {
        Note(std::string("Open ") + name);
        // The format is handed over only on success, and it decides whether the player keeps its
        // buffer or builds another.
        if (openResult >= 0) *format = streamFormat;
        return openResult;
    }
    int32_t Close() override
    {
        Note("Close");
        return 0;
    }
    int32_t Rewind() override
    {
        Note("Rewind");
        return 0;
    }
    int32_t SetPosition(float seconds) override
    {
        // 7.5 is recorded as "Seek 7" and returns 8. The extra one makes the returned value
        // traceable in streamPosition.
        Note("Seek " + std::to_string(int(seconds)));
        return int(seconds) + 1;
    }
    uint32_t GetSizeBytes() override { return sizeBytes; }
    int32_t Read(void* buffer, uint32_t bytes, uint32_t* got) override
    {
        // A non-zero pattern, so that stream data in the buffer can be told from silence, which is
        // 0.
        std::memset(buffer, 0x11, bytes);
        *got = bytes;
        return 0;
    }
    std::vector<std::string> Calls()
    {
        // Copies under the lock, because the stream thread may be appending while the test looks.
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c != "Read") out.push_back(c);
        return out;
    }
    int32_t openResult = 0;
    // Atomic because a test changes it while the thread runs. About 100 MB is far more than the
    // buffer, so no track ends by accident.
    std::atomic<uint32_t> sizeBytes{100u << 20};
    WAVEFORMATEX streamFormat = {1, 2, 44100, 176400, 4, 16, 0};

private:
    void Note(const std::string& s)
    {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(s);
    }
    std::mutex lock;
    std::vector<std::string> calls;
};

// Waits (bounded) until the condition holds, pumping the main event loop.
bool WaitFor(const std::function<bool()>& done)
{
    // The cap of 400 rounds turns a condition that never comes true into a failed assertion
    // instead of a hang.
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        host::events::LoopEvent event;
        host::events::ReceiveNextEvent(nullptr, 0, 0.01, &event);
    }
    return done();
}

class StreamThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RyStreamPlayerInitSync(&player_));
        // The player gets a reference of its own, which TearDown or a buffer rebuild may give up
        // while tests still read through buffer_.
        buffer_->AddRef();
        player_.buffer = buffer_;
        player_.decoder = &decoder_;
        player_.directSound = &device_;
        // Equal to the decoder's default streamFormat, so a plain open keeps this buffer and
        // device_.created stays 0.
        player_.bufferFormat = {1, 2, 44100, 176400, 4, 16, 0};
        player_.bufferSeconds = 3;
        player_.bufferDescription.dwBufferBytes = kBufferBytes;
        std::strcpy(player_.requestedName, "music\\theme.ogg");
        player_.requestedStart = 7.5f;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early with the thread running. It must end before the
        // locks are freed, and destroying a joinable std::thread would terminate the program.
        if (thread_.joinable()) Quit();
        RyStreamPlayerFreeSync(&player_);
        if (player_.buffer) player_.buffer->Release();
    }
    void Start()
    {
        thread_ = std::thread([this] { result_ = RyStreamThreadMain(&player_); });
    }
    void Quit()
    {
        // Needs a free slot in the ring: a dropped quit would leave the join waiting forever.
        RyStreamPlayerSend(&player_, RY_STREAM_CMD_QUIT, 0);
        thread_.join();
    }
    int32_t State()
    {
        EnterCriticalSection(&player_.stateLock);
        int32_t s = player_.playState;
        LeaveCriticalSection(&player_.stateLock);
        return s;
    }

    RyStreamPlayer player_;
    RecordingSoundBuffer* buffer_ = new RecordingSoundBuffer(kBufferBytes);
    RecordingDecoder decoder_;
    RecordingDirectSound device_;
    std::thread thread_;
    // Starts at a value other than 0, so the check for 0 proves that the thread body returned it.
    uint32_t result_ = 99;
};

TEST_F(StreamThreadTest, PlayBeforeAnOpenDoesNothing)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    Quit();
    EXPECT_EQ(result_, 0u);
    EXPECT_EQ(player_.quitWord, 0);
    EXPECT_TRUE(buffer_->Calls().empty());
    EXPECT_TRUE(decoder_.Calls().empty());
    EXPECT_EQ(player_.timer, 0u);
    EXPECT_EQ(player_.playState, RY_STREAM_STOPPED);
}

TEST_F(StreamThreadTest, OpenAndPlayQueuedBeforeTheWakeRunInOrder)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    // The quit is queued ahead of the start too, so the whole sequence is waiting before the
    // thread first looks at the ring.
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_QUIT, 0);
    Start();
    thread_.join();
    const std::vector<std::string> decoded = {"Close", "Open music\\theme.ogg", "Rewind", "Seek 7"};
    EXPECT_EQ(decoder_.Calls(), decoded);
    EXPECT_STREQ(player_.currentName, "music\\theme.ogg");
    EXPECT_EQ(player_.openState, 1);
    // Half the buffer is filled before it plays.
    const std::vector<std::string> buffered = {"SetCurrentPosition 0", "Lock 0 264600", "SetCurrentPosition 0",
                                               "Play 1"};
    EXPECT_EQ(buffer_->Calls(), buffered);
    // 8 comes from the decoder's SetPosition, 264600 from the first fill.
    EXPECT_EQ(player_.streamPosition, 8 + 264600);
    EXPECT_EQ(player_.refillWord, 264600);
    EXPECT_EQ(buffer_->memory[264599], 0x11);
    // Quitting is not stopping: state, flag and timer still read as they did while playing.
    EXPECT_EQ(player_.playState, RY_STREAM_PLAYING);
    EXPECT_EQ(player_.playingFlag, 1);
    EXPECT_NE(player_.timer, 0u);
    EXPECT_EQ(device_.created, 0);
}

TEST_F(StreamThreadTest, AFailedOpenOrPlayLeavesNoTimer)
{
    decoder_.openResult = -1;
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    Quit();
    EXPECT_EQ(player_.openState, -1);
    EXPECT_EQ(player_.timer, 0u);

    decoder_.openResult = 0;
    buffer_->playResult = -1;
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    // The first thread was joined, so a second one can run on the same player and locks.
    Start();
    Quit();
    EXPECT_EQ(player_.openState, 1);
    EXPECT_EQ(player_.timer, 0u);
    EXPECT_EQ(player_.playingFlag, 0);
}

TEST_F(StreamThreadTest, AStreamOfAnotherFormatRebuildsTheBuffer)
{
    decoder_.streamFormat = {1, 1, 22050, 44100, 2, 16, 0};
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    Start();
    Quit();
    EXPECT_EQ(device_.created, 1);
    EXPECT_EQ(player_.buffer, device_.last);
    // 22050 samples of one 2-byte channel make 44100 bytes per second, and the new buffer holds
    // four seconds of them, 176400 bytes.
    EXPECT_EQ(player_.bufferDescription.dwBufferBytes, 4u * 44100u);
    EXPECT_EQ(player_.bufferFormat.nSamplesPerSec, 22050u);
    EXPECT_EQ(player_.bufferFormat.nChannels, 1);
}

TEST_F(StreamThreadTest, PauseAndResumeActOnlyInTheirStates)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 2); // start paused
    Start();
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_PAUSED; }));
    // Drops the calls made by the open and the paused start, leaving only what the next three
    // commands cause.
    buffer_->Clear();
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PAUSE, 0); // already paused
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_RESUME, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_RESUME, 0); // already playing
    Quit();
    const std::vector<std::string> expected = {"Play 1"};
    EXPECT_EQ(buffer_->Calls(), expected);
    EXPECT_EQ(player_.playState, RY_STREAM_PLAYING);
    EXPECT_NE(player_.timer, 0u);
}

TEST_F(StreamThreadTest, StopRefillsTheWholeBufferWithSilence)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_STOP, 0);
    Start();
    Quit();
    const auto locks = buffer_->Calls("Lock");
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[1], "Lock 0 529200");
    // The first half held 0x11 from the fill, so zeros there show it was overwritten. The odd step
    // of 997 visits differing byte positions within the 4-byte frames.
    for (DWORD i = 0; i < kBufferBytes; i += 997) ASSERT_EQ(buffer_->memory[i], 0) << i;
    EXPECT_EQ(player_.playState, RY_STREAM_STOPPED);
    EXPECT_EQ(player_.timer, 0u);
}

TEST_F(StreamThreadTest, AStreamThatEndsStopsAtTheNextTick)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_PLAYING; }));
    decoder_.sizeBytes = 0; // the track has ended: only silence from now on
    buffer_->Clear();
    // A whole buffer of silence, a quarter of the buffer per tick.
    for (int tick = 0; tick < 8 && State() != RY_STREAM_STOPPED; ++tick) {
        // Waiting for this tick's own lock before sending the next keeps two ticks from merging
        // into one wake.
        const size_t before = buffer_->Calls("Lock").size();
        RyTimerThreadTick(0, 0, reinterpret_cast<DWORD_PTR>(&player_), 0, 0);
        ASSERT_TRUE(WaitFor([&] { return buffer_->Calls("Lock").size() > before || State() == RY_STREAM_STOPPED; }));
    }
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_STOPPED; }));
    Quit();
    EXPECT_EQ(buffer_->Calls("Stop").size(), 1u);
    EXPECT_EQ(player_.timer, 0u);
    const auto locks = buffer_->Calls("Lock");
    ASSERT_EQ(locks.size(), 4u);
    // Refilling goes on where the first half ended: 264600, then 396900, then 396900 + 132300 =
    // 529200 wraps to 0. The fourth lock is only counted.
    EXPECT_EQ(locks[0], "Lock 264600 132300");
    EXPECT_EQ(locks[1], "Lock 396900 132300");
    EXPECT_EQ(locks[2], "Lock 0 132300");
}

TEST_F(StreamThreadTest, AVolumeOfOneIsReappliedAtEveryWake)
{
    player_.requestedVolume = 1;
    player_.appliedVolume = 1;
    Start();
    auto volumes = [&] {
        int n = 0;
        for (const auto& c : buffer_->Calls()) n += c == "SetVolume 1";
        return n;
    };
    RyTimerThreadTick(0, 0, reinterpret_cast<DWORD_PTR>(&player_), 0, 0);
    ASSERT_TRUE(WaitFor([&] { return volumes() >= 1; }));
    RyTimerThreadTick(0, 0, reinterpret_cast<DWORD_PTR>(&player_), 0, 0);
    ASSERT_TRUE(WaitFor([&] { return volumes() >= 2; }));
    Quit();
    // Two wakes come from the ticks and the third from the quit command.
    EXPECT_GE(volumes(), 3);
}

TEST_F(StreamThreadTest, TheRefillTimerTicksOnTheMainEventLoop)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_PLAYING; }));
    // The first lock is the fill before playing; later ones come from ticks.
    EXPECT_TRUE(WaitFor([&] { return buffer_->Calls("Lock").size() >= 2; }));
    Quit();
}

TEST_F(StreamThreadTest, AFullRingDropsFurtherCommands)
{
    // These fill all 32 slots, so the open that follows is the one command too many.
    for (int i = 0; i < RY_STREAM_RING; ++i) RyStreamPlayerSend(&player_, 99, 0); // ignored codes
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);                      // no room
    EXPECT_EQ(player_.queuedCount, RY_STREAM_RING);
    Start();
    // The ring must drain before Quit, whose command would otherwise be dropped as well.
    ASSERT_TRUE(WaitFor([&] {
        EnterCriticalSection(&player_.queueLock);
        const bool empty = player_.queuedCount == 0;
        LeaveCriticalSection(&player_.queueLock);
        return empty;
    }));
    Quit();
    EXPECT_TRUE(decoder_.Calls().empty());
}

TEST(TimerThreadTick, WithoutAPlayerNothingHappens)
{
    RyTimerThreadTick(0, 0, 0, 0, 0);
}

} // namespace
