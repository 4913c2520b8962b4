/*
 * Checks attenuation, the choice of listener and the reuse of voices against recording doubles
 * instead of a sound device. The fixture rebuilds the global voice table and sound globals before
 * each test, with one loaded sound, one unloaded sound and listener 0 at the origin. Tests then
 * change the distance settings or the master volume and look at the returned slot, the voice and
 * the values its buffer received.
 */
#include "ry2api/rysound3/rysound3d.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rysound3/RySoundDoubles_test.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class Sound3DTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The loaded entry gets the recording buffer as its source, and the voices made from it
        // are what the tests inspect.
        bank_[0].source = &source_;
        std::memset(static_cast<void*>(rySoundVoices.voices), 0, sizeof rySoundVoices.voices);
        rySoundVoices.activeVoices = 0;
        rySoundVoices.directSound = &device_;
        // Zeroed voices would carry sound id 0, which is the loaded test sound, so each gets an id
        // outside the bank.
        for (auto& v : rySoundVoices.voices) v.soundId = 0xFFFFFFFFu;
        // Fills the decibel table and marks the position slots unset; both are needed by
        // RySound3DPlay.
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
    }
    void TearDown() override
    {
        // Voices are stopped while the device and bank are still attached. The pointers are
        // cleared afterwards because they refer to members of this fixture, which is about to be
        // destroyed.
        RySoundVoicesStopAll();
        EXPECT_EQ(rySoundVoices.activeVoices, 0);
        rySoundVoices.directSound = nullptr;
        rySoundVoices.bank = nullptr;
        rySoundVoices.bankCount = 0;
    }
    LONG Volume(int slot)
    {
        // DirectSound volumes are never above 0, so a 1 that comes back shows that no volume was
        // read.
        LONG v = 1;
        EXPECT_EQ(rySoundVoices.voices[slot].buffer->GetVolume(&v), DS_OK);
        return v;
    }
    DWORD Frequency(int slot)
    {
        DWORD f = 0;
        EXPECT_EQ(rySoundVoices.voices[slot].buffer->GetFrequency(&f), DS_OK);
        return f;
    }
    RecordingDirectSound device_;
    RecordingSoundBuffer source_;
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
    // In the first row the linear factor is (15 - 8.5) / (15 - 2) = 0.5, so 10000 becomes 5000. In
    // the second, t is 13 - 10 + 1 = 4, so 16000 is divided by 16.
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
        // Holds for the rows with far 4 and near 10 as well, because the call itself raises the
        // global.
        EXPECT_GE(rySound3DFar, rySound3DNear);
    }
}

TEST_F(Sound3DTest, TheNearerListenerDecides)
{
    float listener1[16];
    std::memcpy(listener1, kIdentity, sizeof kIdentity);
    listener1[12] = 100.0f; // listener 1 at x = 100, looking along +z
    // The globals keep a pointer to the matrix pointer, so this local has to live as long as the
    // calls below.
    const float* holder = listener1;
    rySound.listener1 = &holder;
    rySound3DNear = 2.0f;
    rySound3DFar = 15.0f;
    rySound3DRollOff = 1;
    float relative[3];
    // In front of listener 1: its own distance.
    const float ahead[3] = {100.0f, 0.0f, 11.5f};
    // The linear factor is (15 - 11.5) / 13 = 0.2692, which gives 2692.
    EXPECT_NEAR(RySound3DAttenuate(relative, ahead, 10000), 2692, 1);
    EXPECT_FLOAT_EQ(relative[0], 0.0f);
    EXPECT_FLOAT_EQ(relative[2], 11.5f);
    // Behind it: measured from the reference point 3 units ahead, drawn back
    // toward the sound by 3 x s / (far + 3).
    const float behind[3] = {100.0f, 0.0f, -5.5f};
    // The reference point ends at z = 1.58333, so the distance is 7.08333 and the factor (15 -
    // 7.08333) / 13 = 0.60897, which gives 6089.
    EXPECT_NEAR(RySound3DAttenuate(relative, behind, 10000), 6089, 1);
    EXPECT_NEAR(relative[2], -7.08333f, 1e-4);
    // Listener 0 nearer: the camera's view matrix orients the position.
    const float nearZero[3] = {0.0f, 2.0f, 0.0f};
    rySound3DNear = 5.0f;
    // The sound is 2 units from listener 0 and about 100 from listener 1. With near raised to 5 it
    // lies inside the near distance and keeps its full volume.
    EXPECT_EQ(RySound3DAttenuate(relative, nearZero, 10000), 10000);
    EXPECT_FLOAT_EQ(relative[1], 2.0f);
}

TEST_F(Sound3DTest, MasterVolumeScalesBeforeAttenuation)
{
    rySound3DNear = 10.0f;
    const float p[3] = {0, 0, 1};
    // 16384 is unity: 8192 halves.
    for (auto [master, expected] : {std::pair{8192, 8191}, std::pair{16384, 16383}}) {
        // Without the stop, the second round would refresh the first round's voice instead of
        // starting a new one.
        RySoundVoicesStopAll();
        rySound.masterVolume = master;
        ASSERT_EQ(RySound3DPlay(p, 0, 16383, 0, 22050), RY_SOUND_FIRST_POSITIONAL);
        // Half of 16383 is 8191.5, which is cut to 8191. The sound lies inside the near distance,
        // so attenuation changes nothing.
        EXPECT_EQ(rySoundVoices.voices[RY_SOUND_FIRST_POSITIONAL].volume, expected);
    }
}

TEST_F(Sound3DTest, ASecondCallRefreshesTheSameVoice)
{
    const float p[3] = {0, 0, 1};
    const int slot = RY_SOUND_FIRST_POSITIONAL;
    ASSERT_EQ(RySound3DPlay(p, 0, 8000, 0, 22050), slot);
    RySoundVoice& v = rySoundVoices.voices[slot];
    ASSERT_NE(v.buffer, nullptr);
    ASSERT_NE(v.buffer3D, nullptr);
    // The last duplicate the device made is the buffer of the voice just started.
    auto& positioned = device_.duplicates.back()->buffer3D;
    EXPECT_FLOAT_EQ(positioned.position.z, 1.0f);
    EXPECT_EQ(positioned.lastApply, DS3D_IMMEDIATE); // a fresh voice is placed at once
    EXPECT_EQ(positioned.mode, DS3DMODE_NORMAL);
    EXPECT_FLOAT_EQ(positioned.maxDistance, rySound.distanceMax);
    // Volume 8000 gives 2000 * log10(8000 / 16383), about -622.6, which is cut to -622 and lowered
    // to -922.
    const LONG level = LONG(rySound.decibels[8000]) - 300;
    EXPECT_EQ(Volume(slot), level);
    EXPECT_EQ(Frequency(slot), 22050u);
    DWORD status = 0;
    v.buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_LOOPING);
    EXPECT_EQ(rySound.startedVoices, 1u);
    EXPECT_EQ(rySoundVoices.activeVoices, 1);

    // The level is disturbed by hand, so the next check passes only if the refresh sends the
    // volume again.
    v.buffer->SetVolume(-5000);
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 44100), slot);
    EXPECT_EQ(Volume(slot), level);
    EXPECT_EQ(Frequency(slot), 44100u);
    // A refresh leaves its position change deferred, unlike the immediate placement of a new
    // voice.
    EXPECT_EQ(positioned.lastApply, DS3D_DEFERRED);
    EXPECT_EQ(rySound.updatedVoices, 1u);
    EXPECT_EQ(rySoundVoices.activeVoices, 1);

    // Fading: a new voice.
    v.expired = 1;
    // The expired voice no longer matches but still holds its slot, so the new one gets the next
    // slot and two are active.
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 44100), slot + 1);
    EXPECT_EQ(rySoundVoices.activeVoices, 2);
}

TEST_F(Sound3DTest, NothingPlaysWithoutALoadedSoundOrASetSlotOrAFreeVoice)
{
    const float p[3] = {0, 0, 1};
    EXPECT_EQ(RySound3DPlay(p, 1, 8000, 0, 0), -1);   // not loaded
    EXPECT_EQ(RySound3DPlay(p, 7, 8000, 0, 0), -1);   // beyond the bank
    // The address of slot 2 itself is passed, and its coordinates still equal those of slot 0.
    EXPECT_EQ(RySound3DPlay(rySound.positionSlots[2], 0, 8000, 0, 0), -1); // never set
    const float far[3] = {0, 0, 500};
    EXPECT_EQ(RySound3DPlay(far, 0, 8000, 0, 0), -1); // attenuated to 0
    rySound.enabled = 0;
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 0), -1);
    // None of the refused calls may leave a voice allocated.
    EXPECT_EQ(rySoundVoices.activeVoices, 0);
    rySound.enabled = 1;
    // Every positional voice taken by sounds at other positions.
    float places[RY_SOUND_FIRST_POSITIONAL][3];
    // The coordinates are all the same; only the addresses differ, and that is enough for each
    // call to take a voice of its own.
    for (int i = 0; i < RY_SOUND_FIRST_POSITIONAL; ++i) {
        places[i][0] = 0;
        places[i][1] = 0;
        places[i][2] = 1;
        ASSERT_EQ(RySound3DPlay(places[i], 0, 8000, 0, 0), RY_SOUND_FIRST_POSITIONAL + i);
    }
    // The address of p matches none of the voices, so this call needs a free slot and finds none.
    EXPECT_EQ(RySound3DPlay(p, 0, 8000, 0, 0), -1);
    EXPECT_EQ(rySoundVoices.activeVoices, RY_SOUND_FIRST_POSITIONAL);
}

TEST_F(Sound3DTest, VolumesOutsideTheTableUseTheSilenceEntry)
{
    const float p[3] = {0, 0, 1};
    // This call does not clamp the volume first: 20000 lies beyond the decibel table, so entry 0
    // is used.
    ASSERT_EQ(RySound3DPlay(p, 0, 20000, 0, 0), RY_SOUND_FIRST_POSITIONAL);
    EXPECT_EQ(Volume(RY_SOUND_FIRST_POSITIONAL), -10000);
}

} // namespace
