/*
 * Drives the per-frame vehicle manager update and checks what it leaves in the manager: the active
 * list, the clock, the resolved effect ids, the emitter records and the sound marks. The fixture
 * builds a manager by hand, marks it loaded and loads a one-entry particle type file, so the first
 * update can resolve a real effect id. Emitter tests therefore run an update before they refresh
 * any effect. Code that reads the global manager is tested by pointing gVehicleManager at the
 * fixture's own and restoring it at the end.
 */
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameMaths.h"
#include "game/app/KuboGameFramework.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleSteps.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "gameapi/sound/SoundInterface.h"
#include "game/sound/GameSoundsScope_test.h"

#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using vehicletest::At;

// The particle system as the vehicle code sees it: live handles.

class VehicleManagerFrame : public ::testing::Test {
protected:
    std::unique_ptr<VehicleManager> m = std::make_unique<VehicleManager>();
    // Owns what the instances' character pointers refer to. Held by unique_ptr so that growth of
    // the vector does not move a character an instance already points to.
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    float savedDt = 0.0f;
    ed::test::DataRoot root_;
    // Declared after root_, so it is destroyed before the data root is.
    ParticleSystemScope particles_;
    int32_t sandType_ = -1;

    void SetUp() override
    {
        savedDt = Game_FrameTime;
        // A fixed step, since the clock test computes its expected value from it.
        Game_FrameTime = 1.0f / 30.0f;
        // The level's particle types hold the sand trail; no timed effect is defined.
        using namespace ptltest;
        std::vector<TypeFields> types(1);
        types[0].name = "J_L_SAND_01";
        const PtlBytes file = ptltest::File(51, types);
        std::filesystem::create_directories(root_.root() / "stuff");
        FILE* f = std::fopen((root_.root() / "stuff" / "vehicle.ptl").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.b.data(), 1, file.b.size(), f);
        std::fclose(f);
        ASSERT_GE(Particles_LoadTypeFile("stuff\\vehicle.ptl", 2, nullptr), 0);
        sandType_ = Particles_FindType("J_L_SAND_01");
        // The tests compare this index with effectIds and with the emitters' type, so without a
        // valid one they would prove nothing.
        ASSERT_GT(sandType_, 0);
        // Assigned, not or-ed: VEHICLE_MANAGER_EFFECTS_RESOLVED stays clear, so the first update
        // looks the effect names up.
        m->flags = VEHICLE_MANAGER_LOADED;
        m->freeCount = 0;
        for (VehicleInstance& vi : m->instances)
            vi.manager = m.get();
    }
    void TearDown() override
    {
        Game_FrameTime = savedDt;
    }
    // The particle system's emitters of the sand trail in use.
    int32_t LiveSand() const
    {
        // Counts by type as well as by use, so emitters of other types could not disturb the
        // expected numbers.
        int32_t n = 0;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == sandType_)
                ++n;
        return n;
    }
    // n active vehicles, each with a character in play of the vehicle's name.
    void Activate(int32_t n)
    {
        // Takes instances from 0 but appends at activeCount. A test that calls this again must set
        // activeCount to 0 first, or the same instances are listed twice.
        for (int32_t i = 0; i < n; ++i) {
            VehicleInstance& vi = m->instances[i];
            // Lower case here against "JEEP" below: a vehicle that stays active shows that the
            // name comparison ignores case.
            std::snprintf(vi.name, sizeof vi.name, "jeep");
            characters.push_back(std::make_unique<CharacterInstance>());
            characters.back()->stateFlags = kCharActive;
            characters.back()->typeName = "JEEP";
            vi.character = characters.back().get();
            m->active[m->activeCount++] = &vi;
        }
    }
};

TEST_F(VehicleManagerFrame, WithVehiclesDisabledNothingChangesAndNoMatrixIsFollowed)
{
    Activate(1);
    m->flags = 0;
    // A wrecked vehicle would be released by a working update, so an active count still at 1 shows
    // that the update stopped before the list.
    m->instances[0].flags = VEHICLE_WRECKED;
    Vehicles_UpdateManager(m.get());
    EXPECT_EQ(m->activeCount, 1);
    EXPECT_FLOAT_EQ(m->clock, 0.0f);
    EXPECT_EQ(m->flags & VEHICLE_MANAGER_EFFECTS_RESOLVED, 0u);
    VehicleManager* saved = gVehicleManager;
    gVehicleManager = m.get();
    float out[16] = {};
    EXPECT_EQ(Vehicle_FollowMatrix(characters[0].get(), out), 0);
    gVehicleManager = nullptr;
    EXPECT_EQ(Vehicle_FollowMatrix(characters[0].get(), out), 0) << "no manager";
    Vehicles_Update(); // tolerated without a manager
    gVehicleManager = saved;
}

TEST_F(VehicleManagerFrame, ReleasesCompactTheActiveListByTheLastVehicle)
{
    // Starting from {0, 1, 2}, releasing 0 moves the last vehicle, 2, into its slot and leaves {2,
    // 1}. With 0 and 2 both released, 2 must not survive by having been moved into slot 0 during
    // the same pass. Releasing 1 gives {0, 2}.
    struct Case {
        std::vector<int> release;
        std::vector<int> left; // instances left, in list order
    };
    for (const Case& c : {Case{{0}, {2, 1}}, Case{{0, 2}, {1}}, Case{{1}, {0, 2}}}) {
        // The list is emptied before the characters it leads to are destroyed; Activate then gives
        // all three instances new ones.
        m->activeCount = 0;
        characters.clear();
        Activate(3);
        // No case clears this flag itself. The third expects 0 and 2 to stay although earlier
        // cases wrecked them, so it also relies on a release resetting the flags.
        for (int r : c.release)
            m->instances[r].flags |= VEHICLE_WRECKED;
        Vehicles_UpdateManager(m.get());
        ASSERT_EQ(m->activeCount, int32_t(c.left.size()));
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(m->active[i], &m->instances[c.left[i]]) << i;
        EXPECT_EQ(m->freeCount, int32_t(c.release.size()));
        for (int r : c.release)
            EXPECT_EQ(m->instances[r].character, nullptr) << "reset";
        m->freeCount = 0;
    }
}

TEST_F(VehicleManagerFrame, ACharacterTurnedIntoAnotherTypeOrOutOfPlayLosesItsVehicleThatFrame)
{
    // One vehicle for each outcome: 0 gets a character of another type, 1 is left alone, 2 has its
    // character taken out of play.
    Activate(3);
    characters[0]->typeName = "Tractor";
    characters[2]->stateFlags = 0;
    Vehicles_UpdateManager(m.get());
    ASSERT_EQ(m->activeCount, 1);
    EXPECT_EQ(m->active[0], &m->instances[1]) << "same name in another case stays";
}

TEST_F(VehicleManagerFrame, TheClockWrapsAndTheEffectNamesAreResolvedOnce)
{
    // 9.99 + 0.0333 passes 10, so the clock must come out near 0.0233: the excess is kept, not
    // dropped to 0.
    m->clock = 9.99f;
    Vehicles_UpdateManager(m.get());
    EXPECT_NEAR(m->clock, 9.99f + 1.0f / 30.0f - 10.0f, 1e-5f);
    EXPECT_EQ(m->effectIds[16], uint32_t(sandType_)) << "J_L_SAND_01";
    EXPECT_EQ(m->effectIds[9], 0xFFFFu) << "not found";
    // A timed effect of the name is found before a particle type.
    const TimedFxDef keptDef = timedFx.defs[2];
    // timedFx is global, so the entry is copied beforehand and put back at the end of the test.
    timedFx.defs[2] = TimedFxDef{};
    std::strcpy(timedFx.defs[2].name, "VEH_SAND_01");
    Vehicles_UpdateManager(m.get());
    EXPECT_EQ(m->effectIds[9], 0xFFFFu) << "not looked up again";
    // Clearing the flag is what makes the next update repeat the lookup; the new definition is not
    // noticed before that.
    m->flags &= ~VEHICLE_MANAGER_EFFECTS_RESOLVED;
    Vehicles_UpdateManager(m.get());
    // The low part is the index 2 in timedFx.defs. Bit 16 tells a timed effect from a particle
    // type, whose id in slot 16 is the bare type index.
    EXPECT_EQ(m->effectIds[9], 2u | 0x10000u) << "a timed effect first";
    EXPECT_EQ(m->effectIds[16], uint32_t(sandType_));
    timedFx.defs[2] = keptDef;
}

TEST_F(VehicleManagerFrame, AContinuousEffectOutlivesOneFrameWithoutRefreshAndGoesTheNext)
{
    const float p[3] = {1, 2, 3};
    // The update comes before the refresh, as the first one has to resolve effectIds[16]. It also
    // means that frame 10 ends on a refresh, so the update of frame 11 still finds the record
    // alive and the one of frame 12 drops it.
    for (int frame = 1; frame <= 10; ++frame) {
        Vehicles_UpdateManager(m.get());
        VehicleEmitter_Refresh(m.get(), &m->effectIds[16], p, nullptr, 0x55);
    }
    EXPECT_EQ(m->emitterCount, 1);
    EXPECT_EQ(LiveSand(), 1) << "one emitter kept alive";
    Vehicles_UpdateManager(m.get()); // frame 11: no refresh
    EXPECT_EQ(m->emitterCount, 1);
    EXPECT_EQ(LiveSand(), 1);
    Vehicles_UpdateManager(m.get()); // frame 12
    EXPECT_EQ(m->emitterCount, 0);
    EXPECT_EQ(LiveSand(), 0);
    EXPECT_EQ(m->emitters[0].handle, -1);
    EXPECT_EQ(m->emitters[0].kind, 55u);

    // Owner 0 is a one-shot without a record; an unresolved name emits nothing.
    VehicleEmitter_Refresh(m.get(), &m->effectIds[16], p, nullptr, 0);
    VehicleEmitter_Refresh(m.get(), &m->effectIds[9], p, nullptr, 7);
    EXPECT_EQ(LiveSand(), 1) << "the one-shot's emitter, kept by no record";
    EXPECT_EQ(m->emitterCount, 0);
}

TEST_F(VehicleManagerFrame, TheSixtyFifthContinuousEffectIsNotStarted)
{
    Vehicles_UpdateManager(m.get());
    const float p[3] = {};
    // Each owner key gets a record of its own. Keys start at 1 because 0 would ask for a one-shot
    // without a record.
    for (uint32_t owner = 1; owner <= 65; ++owner)
        VehicleEmitter_Refresh(m.get(), &m->effectIds[16], p, nullptr, owner);
    EXPECT_EQ(m->emitterCount, 64);
    EXPECT_EQ(LiveSand(), 64);
    // A release in the middle moves the last record into its place.
    for (int32_t i = 0; i < 64; ++i)
        if (m->emitters[i].ownerKey != 10)
            m->emitters[i].framesLeft = 5;
    // Two updates without a refresh use up owner 10's record at index 9, while the others have 5
    // frames left. Owner 64, last at index 63, takes over index 9 and its old slot is marked with
    // handle -1.
    Vehicles_UpdateManager(m.get());
    Vehicles_UpdateManager(m.get());
    EXPECT_EQ(m->emitterCount, 63);
    EXPECT_EQ(m->emitters[9].ownerKey, 64u);
    EXPECT_EQ(m->emitters[63].handle, -1);
}

TEST_F(VehicleManagerFrame, PausedFrameworkStartsNoEmitter)
{
    // Resolves the ids before the pause, so an unresolved effect cannot be the reason that nothing
    // starts.
    Vehicles_UpdateManager(m.get());
    gKuboGameFramework.frame.paused = 1;
    const float p[3] = {};
    VehicleEmitter_Refresh(m.get(), &m->effectIds[16], p, nullptr, 3);
    // Owner 0 goes through the one-shot case, which has to respect the pause as well.
    VehicleEmitter_Refresh(m.get(), &m->effectIds[16], p, nullptr, 0);
    gKuboGameFramework.frame.paused = 0;
    EXPECT_EQ(m->emitterCount, 0);
    EXPECT_EQ(LiveSand(), 0);
}

TEST_F(VehicleManagerFrame, FollowMatrixLeavesAnAircraftsOutputAndStandsACharacterBelowTheSeat)
{
    Activate(2);
    VehicleManager* saved = gVehicleManager;
    gVehicleManager = m.get();
    VehicleInstance& plane = m->instances[0];
    // For an aircraft the call returns 1 yet leaves the output alone, which the fill of 42 makes
    // visible. The result goes into the vehicle's displayMatrix, built from the character's
    // position and facing.
    plane.type = VEHICLE_AIRCRAFT;
    characters[0]->position[0] = 3.0f;
    float out[16];
    for (float& f : out)
        f = 42.0f;
    EXPECT_EQ(Vehicle_FollowMatrix(characters[0].get(), out), 1);
    for (float f : out)
        EXPECT_EQ(f, 42.0f);
    EXPECT_FLOAT_EQ(plane.displayMatrix.row[0].x, -1.0f) << "a half turn of the character";
    EXPECT_FLOAT_EQ(plane.displayMatrix.row[3].x, 3.0f);

    VehicleInstance& car = m->instances[1];
    // At this point the car has neither a controller nor VEHICLE_READY.
    EXPECT_EQ(Vehicle_FollowMatrix(characters[1].get(), out), 0) << "not ready";
    auto pv = std::make_unique<poVehicle>();
    pv->bodyMatrix = At(1.0f, 2.0f, 3.0f);
    car.controller = pv.get();
    car.flags |= VEHICLE_READY;
    car.chassisOffset = 0.5f;
    ASSERT_EQ(Vehicle_FollowMatrix(characters[1].get(), out), 1);
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    EXPECT_FLOAT_EQ(out[5], 1.0f);
    EXPECT_FLOAT_EQ(out[10], -1.0f);
    EXPECT_FLOAT_EQ(out[13], 2.5f) << "raised along up by the chassis offset";
    // The seat is at 2.0 + 0.5 = 2.5 and the character is placed 0.05 below it.
    EXPECT_FLOAT_EQ(characters[1]->position[1], 2.45f);
    EXPECT_FLOAT_EQ(characters[1]->position[0], 1.0f);
    car.flags |= VEHICLE_NOT_DRIVABLE;
    EXPECT_EQ(Vehicle_FollowMatrix(characters[1].get(), out), 0);
    // Drops the pointer before pv, a local, is destroyed; the manager outlives it.
    car.controller = nullptr;
    CharacterInstance stranger;
    EXPECT_EQ(Vehicle_FollowMatrix(&stranger, out), 0);
    gVehicleManager = saved;
}

TEST_F(VehicleManagerFrame, FourteenVehicleSoundsAreMarkedEveryFrame)
{
    const std::initializer_list<int32_t> kSounds = {211, 212, 213, 214, 215, 209, 210,
                                                     208, 216, 217, 121, 205, 206, 207};
    game::test::GameSounds sounds(kSounds);
    ASSERT_TRUE(sounds.ok());
    ASSERT_NE(gSoundSystem, nullptr);
    auto needed = [](int32_t id) {
        // One bit per sample handle, sixteen to a word: handle 35 is bit 3 of word 2.
        const uint32_t h = gSoundSystem->samples[GameSfx_GetSoundId(id)].Handle();
        return (gSoundSystem->needed[h >> 4] >> (h & 15)) & 1;
    };
    // Starts from no marks, so each bit found afterwards was set by this one update.
    std::fill(std::begin(gSoundSystem->needed), std::end(gSoundSystem->needed), uint16_t(0));
    Vehicles_UpdateManager(m.get());
    for (int32_t id : kSounds)
        EXPECT_EQ(needed(id), 1) << id;
}

} // namespace
