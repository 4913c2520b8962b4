/*
 * Checks mixing, commands and callbacks by rendering short periods by hand at 1000 Hz, where a
 * 1000 Hz block advances one frame per output frame and the expected samples can be read off the
 * input. The last test instead runs a real SDL device with the disk driver and counts samples in
 * the file it wrote.
 */
#include "host/sound/SoundManager.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using host::sound::ChannelState;

// Keeps the SDL output closed, so no device thread takes frames between a test's own Render calls.
struct Manual : ::testing::Test {
    void SetUp() override { host::sound::SetManualOutput(true); }
};

// The result is interleaved, so frame n has its left sample at 2n and its right at 2n + 1.
std::vector<float> Render(size_t frames, UInt32 rate = 1000)
{
    std::vector<float> out(frames * 2);
    host::sound::Render(out.data(), frames, rate);
    return out;
}

SndChannelPtr NewChannel(SndCallBackProcPtr callback = nullptr)
{
    SndChannelPtr c = nullptr;
    EXPECT_EQ(SndNewChannel(&c, sampledSynth, initStereo | initNoInterp, callback), noErr);
    return c;
}

// Sent as an immediate command, so the block replaces whatever sounds and starts at the next
// rendered frame.
void Buffer(SndChannelPtr c, ExtSoundHeader& h)
{
    SndCommand command{bufferCmd, 0, reinterpret_cast<intptr_t>(&h)};
    ASSERT_EQ(SndDoImmediate(c, &command), noErr);
}

// Only points into the vector, which must outlive the playing block. The size counts samples, so 4
// samples in 2 channels make 2 frames.
ExtSoundHeader Header16(const std::vector<int16_t>& samples, UInt32 channels, UInt32 rate)
{
    ExtSoundHeader h{};
    h.samplePtr = reinterpret_cast<const UInt8*>(samples.data());
    h.numChannels = channels;
    h.sampleRate = rate << 16;
    h.sampleSize = 16;
    h.encode = extSH;
    h.numFrames = static_cast<UInt32>(samples.size() / channels);
    return h;
}

// The second half of a two-block chain: the callback queues it within the period.
std::vector<int16_t> g_second;
// Global because the callback is a plain function pointer and cannot capture a test's locals.
ExtSoundHeader g_secondHeader;
int g_callbacks = 0;
void QueueSecond(SndChannelPtr channel, SndCommand* command)
{
    ++g_callbacks;
    // param1 selects whether to chain, so the started block does not depend on a shared flag.
    if (command->param1 == 1) Buffer(channel, g_secondHeader);
}

} // namespace

TEST_F(Manual, ChannelsAreSummedWithTheirGainsAndRates)
{
    const std::vector<int16_t> a = {16384, 16384, 16384, 16384}; // 0.5, mono
    const std::vector<int16_t> b = {-8192, 8192, -8192, 8192};    // stereo: -0.25 | 0.25
    SndChannelPtr ca = NewChannel(), cb = NewChannel();
    ExtSoundHeader ha = Header16(a, 1, 1000), hb = Header16(b, 2, 1000);
    // 128 / 256 gives the right side a gain of 0.5, while 256 leaves the left at 1.0.
    SndCommand half{volumeCmd, 0, (128 << 16) | 256}; // right half as loud
    ASSERT_EQ(SndDoImmediate(ca, &half), noErr);
    Buffer(ca, ha);
    Buffer(cb, hb);
    std::vector<float> out = Render(6);
    EXPECT_FLOAT_EQ(out[0], 0.5f - 0.25f);
    // The right side is 0.5 halved by the gain, plus 0.25 from the stereo block.
    EXPECT_FLOAT_EQ(out[1], 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(out[2], 0.5f - 0.25f); // b has two frames, a four
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    EXPECT_FLOAT_EQ(out[8], 0.0f);         // a is done after four frames
    ChannelState s;
    ASSERT_TRUE(host::sound::GetChannelState(ca, &s));
    EXPECT_FALSE(s.sounding);

    // Twice the rate: every other frame, no interpolation.
    const std::vector<int16_t> ramp = {0, 3277, 6554, 9830, 13107, 16384};
    ExtSoundHeader hr = Header16(ramp, 1, 1000);
    // 2 << 16 is 2.0, so the positions are 0, 2, 4 and then 6, which lies past the last of six
    // frames and is silent.
    SndCommand twice{rateMultiplierCmd, 0, 2 << 16};
    ASSERT_EQ(SndDoImmediate(cb, &twice), noErr);
    Buffer(cb, hr);
    out = Render(4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 6554 / 32768.0f);
    EXPECT_FLOAT_EQ(out[4], 13107 / 32768.0f);
    EXPECT_FLOAT_EQ(out[6], 0.0f);
    EXPECT_EQ(SndDisposeChannel(ca, true), noErr);
    EXPECT_EQ(SndDisposeChannel(cb, true), noErr);
    // The handle is stale by now and must be refused by its address, without being read.
    EXPECT_EQ(SndDisposeChannel(ca, true), badChannel);
}

TEST_F(Manual, EightBitSamplesAreUnsigned)
{
    // 128 is the zero level: 192 gives 64 / 128 = 0.5, and 64 gives -0.5.
    const std::vector<UInt8> bytes = {128, 192, 64};
    SndChannelPtr c = NewChannel();
    ExtSoundHeader h{};
    h.samplePtr = bytes.data();
    h.numChannels = 1;
    h.sampleRate = 1000 << 16;
    h.sampleSize = 8;
    h.numFrames = 3;
    Buffer(c, h);
    std::vector<float> out = Render(3);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_FLOAT_EQ(out[4], -0.5f);
    SndDisposeChannel(c, true);
}

TEST_F(Manual, ACallbackQueuesTheNextBlockWithoutAGap)
{
    const std::vector<int16_t> first = {1000, 2000, 3000};
    g_second = {4000, 5000};
    g_secondHeader = Header16(g_second, 1, 1000);
    g_callbacks = 0;
    SndChannelPtr c = NewChannel(&QueueSecond);
    ExtSoundHeader h = Header16(first, 1, 1000);
    Buffer(c, h);
    SndCommand callback{callBackCmd, 1, 0};
    // Queued behind the sounding block, so it runs at frame 3 and the second block fills frames 3
    // and 4 of the same period.
    ASSERT_EQ(SndDoCommand(c, &callback, false), noErr);
    std::vector<float> out = Render(6);
    const float expected[] = {1000, 2000, 3000, 4000, 5000, 0};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[2 * i], expected[i] / 32768.0f) << i;
    EXPECT_EQ(g_callbacks, 1);
    SndDisposeChannel(c, true);
}

TEST_F(Manual, PauseQuietAndFlush)
{
    const std::vector<int16_t> samples(100, 8192);
    SndChannelPtr c = NewChannel();
    ExtSoundHeader h = Header16(samples, 1, 1000);
    Buffer(c, h);
    SndCommand pause{pauseCmd, 0, 0}, resume{resumeCmd, 0, 0}, quiet{quietCmd, 0, 0}, flush{flushCmd, 0, 0};
    SndCommand callback{callBackCmd, 0, 0};
    SndDoImmediate(c, &pause);
    EXPECT_FLOAT_EQ(Render(4)[0], 0.0f); // paused: nothing advances
    SndDoImmediate(c, &resume);
    // 8192 / 32768 is 0.25.
    EXPECT_FLOAT_EQ(Render(4)[0], 0.25f);
    // The channel has no callback function; the command merely gives the queue something to hold.
    SndDoCommand(c, &callback, false);
    SndDoImmediate(c, &quiet); // cuts the block, keeps the queue
    ChannelState s;
    ASSERT_TRUE(host::sound::GetChannelState(c, &s));
    EXPECT_FALSE(s.sounding);
    EXPECT_EQ(s.queued, 1u);
    SndDoImmediate(c, &flush);
    ASSERT_TRUE(host::sound::GetChannelState(c, &s));
    EXPECT_EQ(s.queued, 0u);
    SndDisposeChannel(c, true);
}

TEST(SoundOutput, DiskDriverWritesTheMix)
{
    // The disk driver writes whatever the device renders to a file.
    const std::string file = ::testing::TempDir() + "sound_output.raw";
    // These must be set before the channel is created, because that opens the device.
    ry::test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ry::test::ScopedEnv diskFile("SDL_DISKAUDIOFILE", file);
    ry::test::ScopedEnv diskDelay("SDL_DISKAUDIODELAY", "0");
    host::sound::SetManualOutput(false);
    std::vector<int16_t> samples(4410, 16384);
    SndChannelPtr c = NewChannel();
    // A nonzero rate shows that the device did open, which channel creation does not report.
    ASSERT_NE(host::sound::GetOutputRate(), 0u);
    ExtSoundHeader h = Header16(samples, 1, 44100);
    Buffer(c, h);
    // Polls for at most 200 times 10 ms, about two seconds, so a stalled device cannot hang the
    // test.
    for (int i = 0; i < 200; ++i) {
        ChannelState s;
        host::sound::GetChannelState(c, &s);
        if (!s.sounding) break;
        SDL_Delay(10);
    }
    // Closing first lets the last period reach the file before it is read.
    host::sound::CloseOutput();
    SndDisposeChannel(c, true);
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int16_t> written(44100 * 2);
    const size_t got = std::fread(written.data(), 2, written.size(), f);
    std::fclose(f);
    size_t loud = 0;
    // 16384 mixes to 0.5, and 0.5 * 32767 truncates to 16383. Block and device share one rate, so
    // each of the 4410 frames appears once per side.
    for (size_t i = 0; i < got; ++i) loud += written[i] == 16383 ? 1 : 0;
    EXPECT_EQ(loud, 4410u * 2); // every frame of the block on both sides, once
    std::remove(file.c_str());
    host::sound::SetManualOutput(true);
}
