#include "ry2api/rysound3/rysound3d.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rysound3/RySoundDoubles_test.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

// The voice routines of the sound system, recorded.
namespace {
struct VoiceCall {
    std::string what;
    int32_t slot;
    float relative[3];
    float decibels;
    int32_t value;
};
std::vector<VoiceCall> g_voiceCalls;
int32_t g_nextVoice = RY_SOUND_FIRST_POSITIONAL;
} // namespace

int32_t RySoundVoiceAlloc(RySoundVoiceTable* table, uint32_t soundId, bool)
{
    g_voiceCalls.push_back({"alloc", g_nextVoice, {}, 0, (int32_t)soundId});
    if (g_nextVoice >= 0) table->voices[g_nextVoice].soundId = soundId;
    return g_nextVoice;
}

int32_t RySoundVoiceSetPosition(RySoundVoiceTable*, int32_t slot, const float* p, int32_t deferred)
{
    g_voiceCalls.push_back({"position", slot, {p[0], p[1], p[2]}, 0, deferred});
    return 0;
}

void RySoundVoiceStart(RySoundVoiceTable*, int32_t slot, uint8_t loop, float decibels, int32_t)
{
    g_voiceCalls.push_back({"start", slot, {}, decibels, loop});
}

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class Sound3DTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&rySoundVoices, 0, sizeof rySoundVoices);
        for (auto& v : rySoundVoices.voices) v.soundId = 0xFFFFFFFFu;
        RySoundGlobalsInit();
        rySound.masterVolume = RY_SOUND_MASTER_UNCHANGED;
        rySound.enabled = 1;
        rySound.startedVoices = rySound.updatedVoices = 0;
        rySound.listener0 = listener0_;
        rySound.listener1 = nullptr;
        std::memcpy(listener0_, kIdentity, sizeof kIdentity);
        std::memcpy(ryFrameState.currentCamera.view, kIdentity, sizeof kIdentity);
        bank_[0].loaded = 1;
        bank_[1].loaded = 0;
        rySoundVoices.bank = bank_;
        rySoundVoices.bankCount = 2;
        rySound3DNear = 10.0f;
        rySound3DFar = 80.0f;
        rySound3DRollOff = 0;
        g_voiceCalls.clear();
        g_nextVoice = RY_SOUND_FIRST_POSITIONAL;
    }
    float listener0_[16];
    RySoundBankEntry bank_[2] = {};
};

TEST_F(Sound3DTest, DistanceAttenuationFollowsTheRollOffMode)
{
    struct Case {
        float nearDist, farDist;
        int32_t mode;
        float distance;
        int32_t volume, expected;
    };
    const Case cases[] = {
        {2.0f, 15.0f, 1, 8.5f, 10000, 5000},
        {10.0f, 80.0f, 0, 13.0f, 16000, 1000},
        {10.0f, 80.0f, 0, 5.0f, 16000, 16000}, // inside near
        {10.0f, 80.0f, 1, 80.0f, 16000, 0},    // at far
        {10.0f, 4.0f, 1, 10.0f, 16000, 0},     // far raised to near first
        {10.0f, 4.0f, 1, 9.0f, 16000, 16000},
    };
    for (const Case& c : cases) {
        rySound3DNear = c.nearDist;
        rySound3DFar = c.farDist;
        rySound3DRollOff = c.mode;
        const float p[3] = {0, 0, c.distance};
        float relative[3];
        EXPECT_EQ(RySound3DAttenuate(relative, p, c.volume), c.expected) << c.distance;
        EXPECT_GE(rySound3DFar, rySound3DNear);
    }
}

TEST_F(Sound3DTest, TheNearerListenerDecides)
{
    float listener1[16];
    std::memcpy(listener1, kIdentity, sizeof kIdentity);
    listener1[12] = 100.0f; // listener 1 at x = 100, looking along +z
    const float* holder = listener1;
    rySound.listener1 = &holder;
    rySound3DNear = 2.0f;
    rySound3DFar = 15.0f;
    rySound3DRollOff = 1;
    float relative[3];
    // In front of listener 1: its own distance.
    const float ahead[3] = {100.0f, 0.0f, 11.5f};
    EXPECT_NEAR(RySound3DAttenuate(relative, ahead, 10000), 2692, 1);
    EXPECT_FLOAT_EQ(relative[0], 0.0f);
    EXPECT_FLOAT_EQ(relative[2], 11.5f);
    // Behind it: measured from the reference point 3 units ahead, drawn back
    // toward the sound by 3 x s / (far + 3).
    const float behind[3] = {100.0f, 0.0f, -5.5f};
    EXPECT_NEAR(RySound3DAttenuate(relative, behind, 10000), 6089, 1);
    EXPECT_NEAR(relative[2], -7.08333f, 1e-4);
    // Listener 0 nearer: the camera's view matrix orients the position.
    const float nearZero[3] = {0.0f, 2.0f, 0.0f};
    rySound3DNear = 5.0f;
    EXPECT_EQ(RySound3DAttenuate(relative, nearZero, 10000), 10000);
    EXPECT_FLOAT_EQ(relative[1], 2.0f);
}

TEST_F(Sound3DTest, MasterVolumeScalesBeforeAttenuation)
{
    rySound3DNear = 10.0f;
    const float p[3] = {0, 0, 1};
    for (auto [master, expected] : {std::pair{8192, 4095}, std::pair{16384, 16383}}) {
        std::memset(rySoundVoices.voices, 0, sizeof rySoundVoices.voices);
        for (auto& v : rySoundVoices.voices) v.soundId = 0xFFFFFFFFu;
        rySound.masterVolume = master;
        ASSERT_EQ(RySound3DPlay(p, 0, 16383, 0, 22050), RY_SOUND_FIRST_POSITIONAL);
        EXPECT_EQ(rySoundVoices.voices[RY_SOUND_FIRST_POSITIONAL].volume, expected);
    }
}

TEST_F(Sound3DTest, ASecondCallRefreshesTheSameVoice)
{
    RecordingSoundBuffer buffer;
    const float p[3] = {0, 0, 1};
    ASSERT_EQ(RySound3DPlay(p, 0, 8000, 0, 22050), RY_SOUND_FIRST_POSITIONAL);
    ASSERT_EQ(g_voiceCalls.size(), 3u);
    EXPECT_EQ(g_voiceCalls[0].what, "alloc");
    EXPECT_EQ(g_voiceCalls[1].what, "position");
    EXPECT_EQ(g_voiceCalls[1].value, 1); // deferred
    EXPECT_EQ(g_voiceCalls[2].what, "start");
    EXPECT_FLOAT_EQ(g_voiceCalls[2].decibels, rySound.decibels[8000]);
    EXPECT_EQ(rySound.startedVoices, 1u);

    rySoundVoices.voices[RY_SOUND_FIRST_POSITIONAL].buffer = &buffer;
    rySoundVoices.voices[RY_SOUND_FIRST_POSITIONAL].frequency = 22050;
    g_voiceCalls.clear();
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 44100), RY_SOUND_FIRST_POSITIONAL);
    ASSERT_EQ(g_voiceCalls.size(), 1u);
    EXPECT_EQ(g_voiceCalls[0].what, "position");
    EXPECT_EQ(g_voiceCalls[0].value, 0);
    const int32_t level = (int32_t)rySound.decibels[8000] - 300;
    const std::vector<std::string> expected = {"SetVolume " + std::to_string(level), "SetFrequency 44100"};
    EXPECT_EQ(buffer.Calls(), expected);
    EXPECT_EQ(rySound.updatedVoices, 1u);

    // Expired: a new voice.
    rySoundVoices.voices[RY_SOUND_FIRST_POSITIONAL].expired = 1;
    g_nextVoice = RY_SOUND_FIRST_POSITIONAL + 1;
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 44100), RY_SOUND_FIRST_POSITIONAL + 1);
}

TEST_F(Sound3DTest, NothingPlaysWithoutALoadedSoundOrASetSlot)
{
    const float p[3] = {0, 0, 1};
    EXPECT_EQ(RySound3DPlay(p, 1, 8000, 0, 0), -1);   // not loaded
    EXPECT_EQ(RySound3DPlay(p, 7, 8000, 0, 0), -1);   // beyond the bank
    EXPECT_EQ(RySound3DPlay(rySound.positionSlots[2], 0, 8000, 0, 0), -1); // never set
    const float far[3] = {0, 0, 500};
    EXPECT_EQ(RySound3DPlay(far, 0, 8000, 0, 0), -1); // attenuated to 0
    rySound.enabled = 0;
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 0), -1);
    EXPECT_TRUE(g_voiceCalls.empty());
    rySound.enabled = 1;
    g_nextVoice = -3;
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 0), -3); // the allocation's answer
}

TEST_F(Sound3DTest, VolumesOutsideTheTableUseTheSilenceEntry)
{
    const float p[3] = {0, 0, 1};
    ASSERT_EQ(RySound3DPlay(p, 0, 20000, 0, 0), RY_SOUND_FIRST_POSITIONAL);
    ASSERT_EQ(g_voiceCalls.back().what, "start");
    EXPECT_FLOAT_EQ(g_voiceCalls.back().decibels, -10000.0f);
}

} // namespace
