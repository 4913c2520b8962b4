#include "ry2api/rysound3/rystreamthread.h"

#include "host/events/EventLoop.h"
#include "ry2api/rysound3/RySoundDoubles_test.h"
#include "ry2api/rysound3/ryjobworker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

// The sound system's refill and buffer rebuild, recorded.
namespace {
struct RefillCall {
    uint32_t bytes;
    uint32_t mode;
};
std::mutex g_refillLock;
std::vector<RefillCall> g_refills;
std::atomic<bool> g_endOnTickRefill{false};
std::atomic<int> g_reformats{0};

std::vector<RefillCall> Refills()
{
    std::lock_guard<std::mutex> g(g_refillLock);
    return g_refills;
}
} // namespace

int32_t RyStreamPlayerRefill(RyStreamPlayer* player, uint32_t bytes, uint32_t mode)
{
    std::lock_guard<std::mutex> g(g_refillLock);
    g_refills.push_back({bytes, mode});
    if (mode == 0 && g_endOnTickRefill) player->endWord = 1;
    return 1;
}

void RyStreamPlayerReformat(RyStreamPlayer* player, const WAVEFORMATEX* format)
{
    ++g_reformats;
    player->bufferFormat = *format;
}

namespace {

class RecordingDecoder : public RyStreamDecoder {
public:
    int32_t Open(int32_t, const char* name, WAVEFORMATEX* format, int32_t) override
    {
        Note(std::string("Open ") + name);
        if (openResult >= 0) *format = streamFormat;
        return openResult;
    }
    void Close() override { Note("Close"); }
    void Rewind() override { Note("Rewind"); }
    int32_t Seek(int32_t position) override
    {
        Note("Seek " + std::to_string(position));
        return position + 1;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
    int32_t openResult = 0;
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
        {
            std::lock_guard<std::mutex> g(g_refillLock);
            g_refills.clear();
        }
        g_endOnTickRefill = false;
        g_reformats = 0;
        ASSERT_TRUE(RyStreamPlayerInitSync(&player_));
        player_.buffer = &buffer_;
        player_.decoder = &decoder_;
        player_.bufferFormat = {1, 2, 44100, 176400, 4, 16, 0};
        player_.bufferSeconds = 3;
        std::strcpy(player_.requestedName, "music\\theme.ogg");
        player_.requestedStart = 7;
    }
    void TearDown() override
    {
        if (thread_.joinable()) Quit();
        RyStreamPlayerFreeSync(&player_);
    }
    void Start()
    {
        thread_ = std::thread([this] { result_ = RyStreamThreadMain(&player_); });
    }
    void Quit()
    {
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
    RecordingSoundBuffer buffer_;
    RecordingDecoder decoder_;
    std::thread thread_;
    uint32_t result_ = 99;
};

TEST_F(StreamThreadTest, PlayBeforeAnOpenDoesNothing)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    Quit();
    EXPECT_EQ(result_, 0u);
    EXPECT_EQ(player_.quitWord, 0);
    EXPECT_TRUE(buffer_.Calls().empty());
    EXPECT_TRUE(decoder_.Calls().empty());
    EXPECT_EQ(player_.timer, 0u);
    EXPECT_EQ(player_.playState, RY_STREAM_STOPPED);
}

TEST_F(StreamThreadTest, OpenAndPlayQueuedBeforeTheWakeRunInOrder)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_QUIT, 0);
    Start();
    thread_.join();
    const std::vector<std::string> decoded = {"Close", "Open music\\theme.ogg", "Rewind", "Seek 7"};
    EXPECT_EQ(decoder_.Calls(), decoded);
    EXPECT_STREQ(player_.currentName, "music\\theme.ogg");
    EXPECT_EQ(player_.openState, 1);
    EXPECT_EQ(player_.streamPosition, 8);
    const std::vector<std::string> buffered = {"SetCurrentPosition 0", "SetCurrentPosition 0", "Play 1"};
    EXPECT_EQ(buffer_.Calls(), buffered);
    const auto refills = Refills();
    ASSERT_EQ(refills.size(), 1u);
    EXPECT_EQ(refills[0].bytes, 3000u * 176400u / 2000u); // half the buffer
    EXPECT_EQ(refills[0].mode, 2u);
    EXPECT_EQ(player_.playState, RY_STREAM_PLAYING);
    EXPECT_EQ(player_.playingFlag, 1);
    EXPECT_NE(player_.timer, 0u);
    EXPECT_EQ(g_reformats, 0);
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
    buffer_.playResult = -1;
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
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
    EXPECT_EQ(g_reformats, 1);
    EXPECT_EQ(player_.bufferFormat.nSamplesPerSec, 22050u);
}

TEST_F(StreamThreadTest, PauseAndResumeActOnlyInTheirStates)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 2); // start paused
    Start();
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_PAUSED; }));
    buffer_.Clear();
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PAUSE, 0); // already paused
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_RESUME, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_RESUME, 0); // already playing
    Quit();
    const std::vector<std::string> expected = {"Play 1"};
    EXPECT_EQ(buffer_.Calls(), expected);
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
    const auto refills = Refills();
    ASSERT_EQ(refills.size(), 2u);
    EXPECT_EQ(refills[1].bytes, 3u * 176400u);
    EXPECT_EQ(refills[1].mode, 3u);
    EXPECT_EQ(player_.playState, RY_STREAM_STOPPED);
    EXPECT_EQ(player_.timer, 0u);
}

TEST_F(StreamThreadTest, AStreamThatEndsStopsAtTheNextTick)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_PLAYING; }));
    g_endOnTickRefill = true;
    buffer_.Clear();
    RyTimerThreadTick(0, 0, reinterpret_cast<DWORD_PTR>(&player_), 0, 0);
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_STOPPED; }));
    Quit();
    const std::vector<std::string> expected = {"Stop"};
    EXPECT_EQ(buffer_.Calls(), expected);
    EXPECT_EQ(player_.timer, 0u);
    const auto refills = Refills();
    ASSERT_GE(refills.size(), 2u);
    EXPECT_EQ(refills.back().bytes, 3u * 176400u / 4u); // a quarter of the buffer
    EXPECT_EQ(refills.back().mode, 0u);
}

TEST_F(StreamThreadTest, AVolumeOfOneIsReappliedAtEveryWake)
{
    player_.requestedVolume = 1;
    player_.appliedVolume = 1;
    Start();
    auto volumes = [&] {
        int n = 0;
        for (const auto& c : buffer_.Calls()) n += c == "SetVolume 1";
        return n;
    };
    RyTimerThreadTick(0, 0, reinterpret_cast<DWORD_PTR>(&player_), 0, 0);
    ASSERT_TRUE(WaitFor([&] { return volumes() >= 1; }));
    RyTimerThreadTick(0, 0, reinterpret_cast<DWORD_PTR>(&player_), 0, 0);
    ASSERT_TRUE(WaitFor([&] { return volumes() >= 2; }));
    Quit();
    EXPECT_GE(volumes(), 3);
}

TEST_F(StreamThreadTest, TheRefillTimerTicksOnTheMainEventLoop)
{
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_PLAY, 0);
    Start();
    ASSERT_TRUE(WaitFor([&] { return State() == RY_STREAM_PLAYING; }));
    auto ticks = [&] {
        int n = 0;
        for (const auto& r : Refills()) n += r.mode == 0;
        return n;
    };
    EXPECT_TRUE(WaitFor([&] { return ticks() >= 1; }));
    Quit();
}

TEST_F(StreamThreadTest, AFullRingDropsFurtherCommands)
{
    for (int i = 0; i < RY_STREAM_RING; ++i) RyStreamPlayerSend(&player_, 99, 0); // ignored codes
    RyStreamPlayerSend(&player_, RY_STREAM_CMD_OPEN, 0);                      // no room
    EXPECT_EQ(player_.queuedCount, RY_STREAM_RING);
    Start();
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
