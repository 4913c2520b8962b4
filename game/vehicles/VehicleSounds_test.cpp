#include "game/controls/GamePads.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharList.h"
#include "game/levels/LevelTable.h"
#include "game/levels/GameWorld.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct SoundEvent {
    std::string what; // "play" or "stop"
    int32_t sound;
    float volume;
    float pitch;
};
std::vector<SoundEvent> gEvents;

class VehicleSoundsTest : public ::testing::Test {
protected:
    std::unique_ptr<VehicleInstance> vi = std::make_unique<VehicleInstance>();
    CharacterInstance c;
    uint16_t soundSet[24] = {};
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad; // the character's pad record, not valid until a test says
    LevelRecord level;
    LevelRecord* keptLevels = nullptr;
    int32_t keptLevelCount = 0, keptLevelIndex = -1;
    VehicleServices saved;
    float savedDt = 0.0f;

    void SetUp() override
    {
        saved = gVehicleServices;
        savedDt = Game_FrameTime;
        Game_FrameTime = 0.05f;
        Vehicle_BuildFrameFactors(0.05f);
        gEvents.clear();
        // The current level, its first flag word clear.
        keptLevels = gLevels;
        keptLevelCount = gLevelCount;
        keptLevelIndex = gCurrentLevelIndex;
        level = LevelRecord{};
        gLevels = &level;
        gLevelCount = 1;
        gCurrentLevelIndex = 0;
        gVehicleServices.playVoice = [](int32_t s, uint8_t, const float*, uint32_t* voice, float v, float p,
                                        uint32_t) {
            *voice = uint32_t(s) + 1;
            gEvents.push_back({"play", s, v, p});
        };
        gVehicleServices.stopVoice = [](uint32_t voice) { gEvents.push_back({"stop", int32_t(voice) - 1, 0, 0}); };
        // The definition's sound set: idle loop 501, rev loop 502, no horn of its own.
        std::fill(std::begin(soundSet), std::end(soundSet), uint16_t(0xFFFF));
        soundSet[8] = 501;
        soundSet[6] = 502;
        params.sounds = soundSet;
        entry.params = &params;
        c.entry = &entry;
        c.typeBlock.control = &pad;
        gVehicleServices.typeSound = [](const CharacterInstance*) { return int16_t(600); };
        vi->character = &c;
        vi->baseTopSpeed = 20.0f;
    }
    void TearDown() override
    {
        gVehicleServices = saved;
        gLevels = keptLevels;
        gLevelCount = keptLevelCount;
        gCurrentLevelIndex = keptLevelIndex;
        Game_FrameTime = savedDt;
    }
    const SoundEvent* Played(int32_t sound) const
    {
        for (const SoundEvent& e : gEvents)
            if (e.what == "play" && e.sound == sound)
                return &e;
        return nullptr;
    }
};

TEST_F(VehicleSoundsTest, TheEngineIdlesStandingAndRevsAtFullFraction)
{
    Vehicle_PlayEngineSound(vi.get());
    ASSERT_NE(Played(501), nullptr);
    EXPECT_FLOAT_EQ(Played(501)->volume, 0.5f);
    EXPECT_FLOAT_EQ(Played(501)->pitch, 0.8f);
    EXPECT_EQ(Played(502), nullptr) << "rev silent";

    gEvents.clear();
    vi->type = VEHICLE_BOAT;
    vi->forwardSpeed = 20.0f;
    vi->engineFraction = 1.0f;
    Vehicle_PlayEngineSound(vi.get());
    EXPECT_EQ(Played(501), nullptr) << "idle silent";
    ASSERT_NE(Played(502), nullptr);
    EXPECT_FLOAT_EQ(Played(502)->volume, 1.0f);
    EXPECT_FLOAT_EQ(Played(502)->pitch, 1.25f);

    gEvents.clear();
    level.flags = 1u << 6;
    Vehicle_PlayEngineSound(vi.get());
    EXPECT_TRUE(gEvents.empty()) << "no engine loop in such a level";
}

TEST_F(VehicleSoundsTest, ANewSurfaceStopsTheSkidBeforeItsOwnStarts)
{
    vi->wheelSkid = 0.8f;
    vi->surfaceKind = vi->previousSurfaceKind = 9;
    Vehicle_PlaySkidSound(vi.get());
    ASSERT_EQ(gEvents.size(), 1u);
    EXPECT_EQ(gEvents[0].sound, 207);
    EXPECT_FLOAT_EQ(gEvents[0].volume, 0.64f);
    EXPECT_FLOAT_EQ(gEvents[0].pitch, 1.2f);
    gEvents.clear();
    vi->surfaceKind = 4;
    Vehicle_PlaySkidSound(vi.get());
    ASSERT_EQ(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0].what, "stop");
    EXPECT_EQ(gEvents[0].sound, 207);
    EXPECT_EQ(gEvents[1].what, "play");
    EXPECT_EQ(gEvents[1].sound, 206);
    gEvents.clear();
    vi->wheelSkid = 0.1f;
    vi->previousSurfaceKind = 4;
    Vehicle_PlaySkidSound(vi.get());
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(VehicleSoundsTest, ImpactsSoundByStrengthAndNotTwiceWithinTheCooldown)
{
    struct Case {
        float speed;
        float volume; // < 0: nothing
    };
    for (const Case& k : {Case{4.2f, 1.0f}, Case{2.2f, 0.5f}, Case{0.19f, -1.0f}}) {
        gEvents.clear();
        vi->impactCooldown = 0.0f;
        vi->contactCount = 1;
        vi->strongestContact = 0;
        vi->contacts[0].impactSpeed = k.speed;
        Vehicle_UpdateSounds(vi.get());
        const SoundEvent* e = Played(196);
        if (k.volume < 0.0f) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr) << k.speed;
        EXPECT_FLOAT_EQ(e->volume, k.volume);
        // 0.1 s later a second hit is silent.
        gEvents.clear();
        vi->contacts[0].impactSpeed = 5.0f;
        Vehicle_UpdateSounds(vi.get());
        Vehicle_UpdateSounds(vi.get());
        EXPECT_EQ(Played(196), nullptr);
    }
}

TEST_F(VehicleSoundsTest, TheHornWaitsHalfASecondBetweenPresses)
{
    vi->flags = VEHICLE_PLAYER_DRIVEN;
    vi->secondFlags = 0x20;
    pad.valid = 1;
    pad.requested = 0x80;
    int plays = 0;
    for (int frame = 0; frame < 12; ++frame) { // 0.6 s of presses every frame
        gEvents.clear();
        Vehicle_PlayHorn(vi.get());
        if (Played(600))
            ++plays;
        if (frame > 0 && frame < 10) {
            EXPECT_EQ(Played(600), nullptr) << frame;
        }
    }
    EXPECT_EQ(plays, 2);
    vi->secondFlags = 0;
    vi->hornCooldown = 0.0f;
    gEvents.clear();
    Vehicle_PlayHorn(vi.get());
    EXPECT_TRUE(gEvents.empty()) << "no horn without its permission";
}

TEST_F(VehicleSoundsTest, TheEventAndStartSoundsPlayOnce)
{
    soundSet[7] = 77; // the start sound
    vi->secondFlags = 0x10;
    vi->flags = VEHICLE_PLAYER_DRIVEN;
    Vehicle_UpdateSounds(vi.get());
    EXPECT_NE(Played(215), nullptr);
    EXPECT_NE(Played(77), nullptr);
    EXPECT_EQ(vi->secondFlags & 0x10u, 0u);
    gEvents.clear();
    vi->flags |= VEHICLE_WAS_PLAYER_DRIVEN;
    Vehicle_UpdateSounds(vi.get());
    EXPECT_EQ(Played(215), nullptr);
    EXPECT_EQ(Played(77), nullptr);
}

} // namespace
