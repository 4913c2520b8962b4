#include "Tevra/Source/DirectSound/CSoundMixer.h"

#include "platform/foundation/system/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

struct MixerTest : ::testing::Test {
    void SetUp() override { host::sound::SetManualOutput(true); }
};

uint32_t Left(uint32_t gain)
{
    return gain & 0xFFFF;
}
uint32_t Right(uint32_t gain)
{
    return gain >> 16;
}
uint32_t Units(float g)
{
    return static_cast<uint32_t>(g * 256.0f);
}

std::vector<float> RenderFrames(size_t frames, uint32_t rate)
{
    std::vector<float> out(frames * 2);
    host::sound::Render(out.data(), frames, rate);
    return out;
}

int g_done = 0;
uintptr_t g_doneId = 0;
void Done(uint32_t, uintptr_t id, void*)
{
    ++g_done;
    g_doneId = id;
}

const SoundMixerRange kOnce{1, 0, 0, 0, 0, 0};

} // namespace

TEST_F(MixerTest, GainFollowsTheDistanceLawAndTheListener)
{
    CSoundMixer mixer(4, 22050, false, 0, true);
    ASSERT_EQ(mixer.Init(), noErr);
    const float V = 0.8f;
    mixer.SetVolume(0, V, true);
    // 3-D off: the plain volume on both sides.
    mixer.SetMode(0, 2, true);
    EXPECT_EQ(mixer.ComputeGain(0), (Units(V) << 16) | Units(V));
    // 3-D on without distances: plain too, whatever the position.
    mixer.SetMode(0, 3, true);
    mixer.SetPosition(0, {5, 0, 5}, true);
    EXPECT_EQ(mixer.ComputeGain(0), (Units(V) << 16) | Units(V));

    mixer.SetMinDistance(0, 2.0f, true);
    mixer.SetMaxDistance(0, 10.0f, true);
    struct Case {
        const char* name;
        SoundMixerVector position;
        uint32_t mode;
        uint32_t left;
        uint32_t right;
    };
    const float g3 = V / ((3.0f / 2.0f - 1.0f) * 1.0f + 1.0f);
    const float g12 = V / ((12.0f / 2.0f - 1.0f) * 1.0f + 1.0f);
    const float pow5 = V * std::pow((10.0f - 5.0f) / (10.0f - 2.0f), 1.0f);
    const Case cases[] = {
        {"at the minimum distance", {2, 0, 0}, 3, Units(V), Units(V)},
        {"right, beyond the minimum", {3, 0, 0}, 3, Units(g3 * 0.8f), Units(g3)},
        {"left", {-3, 0, 0}, 3, Units(g3), Units(g3 * 0.8f)},
        {"behind", {0, 0, -3}, 3, Units(g3 * 0.9f * 0.8f), Units(g3 * 0.9f)},
        {"past the maximum, inverse law", {12, 0, 0}, 3, Units(g12 * 0.8f), Units(g12)},
        {"power law at five", {5, 0, 0}, 9, Units(pow5 * 0.8f), Units(pow5)},
        {"power law at the maximum", {10, 0, 0}, 9, 0, 0},
        {"floor gain at the maximum", {0, 0, 12}, 5, Units(0.00390625f * 0.8f), Units(0.00390625f)},
    };
    for (const Case& c : cases) {
        mixer.SetMode(0, c.mode, true);
        mixer.SetPosition(0, c.position, true);
        const uint32_t gain = mixer.ComputeGain(0);
        EXPECT_EQ(Left(gain), c.left) << c.name;
        EXPECT_EQ(Right(gain), c.right) << c.name;
    }

    // The listener turns world positions into its own frame.
    mixer.SetListenerPosition({1, 2, 3}, true);
    mixer.SetListenerOrientation({1, 0, 0}, {0, 1, 0}, true); // facing +x: right is -z
    const float* m = mixer.GetListenerMatrix();
    const SoundMixerVector p{4, 2, 3};
    const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
    const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(z, 3.0f); // straight ahead
    const SoundMixerVector q{1, 2, 0};
    EXPECT_FLOAT_EQ(q.x * m[0] + q.y * m[4] + q.z * m[8] + m[12], 3.0f); // -z is to the right
}

TEST_F(MixerTest, IdleChangesWaitForTheNextBlockAndRatesAreFixedPoint)
{
    CSoundMixer mixer(2, 22050, false, 0, true);
    ASSERT_EQ(mixer.Init(), noErr);
    // 16-bit stereo, 4000 bytes: the byte size drops one sample, 999 frames.
    std::vector<int16_t> samples(2000, 1000);
    SoundMixerNode node{};
    ASSERT_EQ(mixer.QueueBuffer(1, samples.data(), 4000, 2, 16, 22050, 7, kOnce, nullptr, &node, 0, nullptr, nullptr),
              noErr);
    EXPECT_EQ(node.header.numFrames, 999u);
    EXPECT_EQ(node.state, kSoundNodePlaying);
    EXPECT_EQ(mixer.GetCreatedChannelCount(), 1u);
    mixer.StopChannel(1, false);
    host::sound::ChannelState before{};
    ASSERT_TRUE(host::sound::GetChannelState(mixer.GetSoundChannel(1), &before));

    // An idle channel only marks its changes ...
    mixer.SetVolume(1, 0.5f, true);
    mixer.SetFrequency(1, 33075, true);
    host::sound::ChannelState idle{};
    ASSERT_TRUE(host::sound::GetChannelState(mixer.GetSoundChannel(1), &idle));
    EXPECT_FLOAT_EQ(idle.left, before.left);
    EXPECT_EQ(idle.multiplier, before.multiplier);
    SoundMixerNode second{};
    mixer.QueueBuffer(1, samples.data(), 4000, 2, 16, 22050, 8, kOnce, nullptr, &second, 0, nullptr, nullptr);
    // ... and sends both when its next block starts: ratio 1.5 as 1 and 32767.
    const SoundMixerChannelValues* v = mixer.GetChannelValues(1);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->volume, 0.5f);
    host::sound::ChannelState s{};
    ASSERT_TRUE(host::sound::GetChannelState(mixer.GetSoundChannel(1), &s));
    EXPECT_EQ(s.multiplier, (1u << 16) | 32767u);
    EXPECT_FLOAT_EQ(s.left, 0.5f);
    EXPECT_FLOAT_EQ(s.right, 0.5f);
    std::vector<float> out = RenderFrames(1, 22050);
    EXPECT_FLOAT_EQ(out[0], 0.5f * 1000 / 32768.0f);
    mixer.StopChannel(1, false);
}

TEST_F(MixerTest, PositionFollowsTheFirstPassAndTheLoop)
{
    CSoundMixer mixer(1, 22050, false, 0, true);
    ASSERT_EQ(mixer.Init(), noErr);
    EXPECT_EQ(mixer.GetPosition(0, false), 0u); // nothing plays
    std::vector<uint8_t> samples(10000, 128);
    SoundMixerNode node{};
    // 1000 frames a second, mono 8-bit: a first pass of 100 frames, then a
    // loop over frames 200-300 forever.
    const SoundMixerRange range{1, -1, 0, 100, 200, 300};
    mixer.QueueBuffer(0, samples.data(), 10001, 1, 8, 1000, 1, range, nullptr, &node, 0, nullptr, nullptr);
    // The position as of `back` ms after the start, and how many ms later
    // the call may have read the clock.
    auto position = [&](uint32_t back, bool inMilliseconds) {
        const uint32_t before = static_cast<uint32_t>(GetMilliseconds());
        node.startTime = before - back;
        const uint32_t at = mixer.GetPosition(0, inMilliseconds);
        return std::pair<uint32_t, uint32_t>(at, static_cast<uint32_t>(GetMilliseconds()) - before);
    };
    auto [first, late] = position(50, false);
    EXPECT_GE(first, 50u);
    EXPECT_LE(first, 50u + late);
    // 150 frames past the first pass: 50 into the loop, or later, wrapped.
    for (bool inMilliseconds : {false, true}) {
        auto [looped, after] = position(250, inMilliseconds);
        EXPECT_GE(looped, 200u) << inMilliseconds;
        EXPECT_LT(looped, 300u) << inMilliseconds;
        if (after < 50) { // not yet wrapped
            EXPECT_GE(looped, 250u) << inMilliseconds;
            EXPECT_LE(looped, 250u + after) << inMilliseconds;
        }
    }
    mixer.StopChannel(0, false);
    EXPECT_EQ(mixer.GetPosition(0, false), 0u);
}

TEST_F(MixerTest, BlocksFinishThroughTheSoundCallbackAndNotify)
{
    CSoundMixer mixer(1, 22050, false, 0, true);
    ASSERT_EQ(mixer.Init(), noErr);
    std::vector<int16_t> a(11, 100), b(11, 200);
    SoundMixerNode first{}, second{};
    g_done = 0;
    mixer.QueueBuffer(0, a.data(), 22, 1, 16, 1000, 11, kOnce, nullptr, &first, 2, &Done, nullptr);
    mixer.QueueBuffer(0, b.data(), 22, 1, 16, 1000, 22, kOnce, nullptr, &second, 2, &Done, nullptr);
    EXPECT_EQ(second.state, kSoundNodeQueued);
    EXPECT_EQ(mixer.GetPlayingId(0), 11u);
    // Ten frames each (one sample dropped); the second follows at once.
    std::vector<float> out = RenderFrames(25, 1000);
    EXPECT_FLOAT_EQ(out[2 * 9], 100 / 32768.0f);
    EXPECT_FLOAT_EQ(out[2 * 10], 200 / 32768.0f);
    EXPECT_FLOAT_EQ(out[2 * 20], 0.0f);
    EXPECT_EQ(g_done, 2);
    EXPECT_EQ(g_doneId, 22u);
    mixer.Service(0);
    EXPECT_EQ(mixer.GetPlayingId(0), 0u);
}

TEST_F(MixerTest, PauseTwiceThenResumeOnceLeavesChannelsPaused)
{
    CSoundMixer mixer(2, 22050, false, 0, false); // every sound channel at once
    ASSERT_EQ(mixer.Init(), noErr);
    EXPECT_EQ(mixer.GetCreatedChannelCount(), 2u);
    std::vector<int16_t> a(100, 100);
    SoundMixerNode node{};
    mixer.QueueBuffer(0, a.data(), 200, 1, 16, 1000, 1, kOnce, nullptr, &node, 0, nullptr, nullptr);
    EXPECT_EQ(CSoundMixer::PauseAll(), noErr);
    EXPECT_EQ(CSoundMixer::PauseAll(), noErr);
    EXPECT_EQ(CSoundMixer::ResumeAll(), noErr);
    EXPECT_FLOAT_EQ(RenderFrames(4, 1000)[0], 0.0f); // still paused, and quiet
    // One pause and one resume: the cut block's callback runs and the channel goes on.
    CSoundMixer other(1, 22050, false, 0, false);
    ASSERT_EQ(other.Init(), noErr);
    mixer.DisposeChannels();
    SoundMixerNode looped{};
    const SoundMixerRange twice{1, 2, 0, 0, 0, 0}; // a first pass and one more
    other.QueueBuffer(0, a.data(), 200, 1, 16, 1000, 2, twice, nullptr, &looped, 0, nullptr, nullptr);
    EXPECT_EQ(CSoundMixer::PauseAll(), noErr);
    EXPECT_EQ(CSoundMixer::ResumeAll(), noErr);
    EXPECT_FLOAT_EQ(RenderFrames(4, 1000)[0], 100 / 32768.0f); // the next pass
}
