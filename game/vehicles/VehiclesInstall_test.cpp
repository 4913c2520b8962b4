// The vehicles' sounds through the game's own wiring: the game sound table
// and the real sound-effect player over the DirectSound emulation.

#include "game/support/GameMaths.h"
#include "game/support/GameSfx.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/vehicles/VehiclesInstall.h"
#include "game/specials/FloatingBricks.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class VehicleSoundPlayer : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedServices_ = gVehicleServices;
        savedNeighbours_ = gVehicleNeighbours;
        savedHooks_ = gCollisionHooks;
        savedSfx_ = gGameSfx;
        savedDt_ = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        Vehicles_InstallServices();
        gGameSfx.samples[196] = int16_t(Index("hit"));  // impacts
        gGameSfx.samples[215] = int16_t(Index("loop")); // jump and reset events
    }
    void TearDown() override
    {
        gVehicleServices = savedServices_;
        gVehicleNeighbours = savedNeighbours_;
        gCollisionHooks = savedHooks_;
        gGameSfx = savedSfx_;
        Game_FrameTime = savedDt_;
        SoundPlayerTest::TearDown();
    }
    SoundObject* Voice(uint32_t handle)
    {
        return SfxHandle_Generation(handle) ? sound_->voices[SfxHandle_Slot(handle)].object : nullptr;
    }

    VehicleServices savedServices_;
    VehicleNeighbours savedNeighbours_;
    CollisionHooks savedHooks_;
    GameSfxTable savedSfx_;
    float savedDt_ = 0.0f;
};

TEST_F(VehicleSoundPlayer, AnImpactAndAnEventPlayOnTheVehiclesVoicesAndTheReleaseStopsThem)
{
    VehicleInstance vi;
    vi.contactCount = 1;
    vi.strongestContact = 0;
    vi.contacts[0].impactSpeed = 4.2f;
    vi.secondFlags |= 0x10u;
    Vehicle_UpdateSounds(&vi);
    SoundObject* impact = Voice(vi.voices[VEHICLE_VOICE_IMPACT]);
    SoundObject* event = Voice(vi.voices[VEHICLE_VOICE_EVENT]);
    ASSERT_NE(impact, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(impact->sampleAsked, Index("hit"));
    EXPECT_EQ(event->sampleAsked, Index("loop"));
    EXPECT_EQ(vi.secondFlags & 0x10u, 0u) << "the event request is taken";
    EXPECT_EQ(Busy(), 2);

    // A second impact within 0.2 s plays nothing new.
    Vehicle_UpdateSounds(&vi);
    EXPECT_EQ(Busy(), 2);

    manager_->RunFrame(1.0f / 60.0f, false);
    VehicleInstance_StopSounds(&vi);
    EXPECT_EQ(vi.voices[VEHICLE_VOICE_IMPACT], 0u);
    EXPECT_EQ(vi.voices[VEHICLE_VOICE_EVENT], 0u);
    // The loop would live on for its keep-alive frames without the stop.
    for (int frame = 0; frame < 2; ++frame)
        manager_->RunFrame(1.0f / 60.0f, false);
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(manager_->count, 0);
}

TEST_F(VehicleSoundPlayer, TheFixedVehicleSoundsAreMarkedWantedAndUnmappedIdsAreSkipped)
{
    gGameSfx.samples[211] = int16_t(Index("ghost"));
    gGameSfx.samples[212] = -1;
    Vehicles_MarkSoundsUsed();
    const uint32_t h = Sample("ghost").Handle();
    EXPECT_TRUE((sound_->needed[h >> 4] >> (h & 15)) & 1u);
    EXPECT_EQ(Busy(), 0) << "marking plays nothing";
}

} // namespace
