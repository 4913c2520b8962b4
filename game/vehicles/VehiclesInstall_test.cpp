// The vehicles' sounds through the game's own wiring: the game sound table
// and the real sound-effect player over the DirectSound emulation.

#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/specials/FloatingBricks.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/hud/WorldText.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/characters/CharacterPredicates.h"
#include "game/levels/LevelPaths.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class VehicleSoundPlayer : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSfx_ = gGameSfx;
        savedDt_ = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        gGameSfx.samples[196] = int16_t(Index("hit"));  // impacts
        gGameSfx.samples[215] = int16_t(Index("loop")); // jump and reset events
    }
    void TearDown() override
    {
        gGameSfx = savedSfx_;
        Game_FrameTime = savedDt_;
        SoundPlayerTest::TearDown();
    }
    SoundObject* Voice(uint32_t handle)
    {
        return SfxHandle_Generation(handle) ? sound_->voices[SfxHandle_Slot(handle)].object : nullptr;
    }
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

namespace {

// The installed services read the definition's "not_drivable" byte and the
// character's two paths: a water vehicle keeps inside its second path (the
// play area's boundary, slot 19) and out of its first (the keep-out zone,
// slot 18); a plain vehicle has only a keep-out zone (slot 20).
TEST_F(VehicleSoundPlayer, TheDefinitionsNotDrivableByteAndTheCharactersPathsReachTheVehicleCode)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    c.entry = &entry;
    EXPECT_FALSE(Vehicles_DefinitionNotDrivable(&c));
    params.notDrivable = 1;
    EXPECT_TRUE(Vehicles_DefinitionNotDrivable(&c));

    std::vector<RyPoint3> points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}};
    RySceneSpline square;
    square.points.data = points.data();
    square.points.count = uint32_t(points.size());
    std::vector<PathRecord> paths(21, PathRecord{nullptr, nullptr, nullptr, 0, 0});
    paths[19].path = paths[20].path = &square;
    WorldInfo world;
    world.paths = paths.data();
    world.pathCount = int32_t(paths.size());
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = &world;

    float a[3] = {}, b[3] = {};
    c.centre[0] = 2.0f, c.centre[2] = 2.0f;
    EXPECT_TRUE(Vehicles_InsideKeepOut(&c)) << "a plain vehicle inside slot 20";
    c.centre[0] = 10.0f, c.centre[2] = 3.0f;
    EXPECT_FALSE(Vehicles_InsideKeepOut(&c));
    EXPECT_FALSE(Vehicles_OutsideBoundary(&c, a, b)) << "a plain vehicle has no boundary";

    chartypes::test::SetKeyword(entry, "water_vehicle");
    ASSERT_TRUE(Vehicles_OutsideBoundary(&c, a, b));
    EXPECT_FLOAT_EQ(b[0], 4.0f) << "the nearest boundary edge, in point order";
    EXPECT_FLOAT_EQ(b[2], 0.0f);
    EXPECT_FLOAT_EQ(a[0], 4.0f);
    EXPECT_FLOAT_EQ(a[2], 4.0f);
    EXPECT_FALSE(Vehicles_InsideKeepOut(&c)) << "its keep-out zone, slot 18, is absent";
    c.centre[0] = 2.0f, c.centre[2] = 2.0f;
    EXPECT_FALSE(Vehicles_OutsideBoundary(&c, a, b));

    gCurrentWorld = savedWorld;
}

// The marker's objects are entries of the level's global specials, present
// only once their object is loaded; a character the scripts made take no
// damage keeps its vehicle from wrecking at no hit points.
TEST_F(VehicleSoundPlayer, TheLevelsGlobalSpecialsAndTheNoDamageBitReachTheVehicleCode)
{
    std::vector<uint8_t> arena(kSpecialNamePoolBytes + 64 * 1024);
    uint8_t* cursor = arena.data();
    SpecialNames_Init(kBuiltInSpecialNames, &cursor, arena.data() + arena.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    std::vector<SpecialHandle> handles(static_cast<size_t>(SpecialNames_Count()));
    ASSERT_GT(handles.size(), 154u);
    int scene = 0, special = 0;
    handles[154].special = {reinterpret_cast<RyGScene*>(&scene), reinterpret_cast<RySpecial*>(&special)};
    handles[154].resolved = 1;
    handles[7].special = handles[154].special; // named, but not resolved in this level
    WorldInfo world;
    world.specialHandles = handles.data();
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    WorldTextObject object;
    ASSERT_TRUE(Vehicles_GlobalSpecial(154, &object));
    EXPECT_EQ(object.scene, &scene);
    EXPECT_EQ(object.object, &special);
    EXPECT_FALSE(Vehicles_GlobalSpecial(7, &object));
    EXPECT_FALSE(Vehicles_GlobalSpecial(-1, &object));
    EXPECT_FALSE(Vehicles_GlobalSpecial(SpecialNames_Count(), &object));
    gCurrentWorld = nullptr;
    EXPECT_FALSE(Vehicles_GlobalSpecial(154, &object)) << "no level";
    gCurrentWorld = savedWorld;
    SpecialNames_Reset();

    VehicleManager manager;
    CharacterInstance c;
    VehicleInstance& vi = manager.instances[0];
    vi.manager = &manager;
    vi.character = &c;
    vi.flags = VEHICLE_READY;
    c.hitPoints = 0;
    c.stateFlags |= kCharNoHeartLoss;
    Vehicle_CheckDestroyed(&vi, &vi);
    EXPECT_FALSE(vi.flags & VEHICLE_WRECKED);
    EXPECT_EQ(c.stateFlags >> 24, 0u) << "alive";
    c.stateFlags &= ~kCharNoHeartLoss;
    Vehicle_CheckDestroyed(&vi, &vi);
    EXPECT_TRUE(vi.flags & VEHICLE_WRECKED);
    EXPECT_EQ(c.stateFlags >> 24, 3u) << "dying";
}

} // namespace
